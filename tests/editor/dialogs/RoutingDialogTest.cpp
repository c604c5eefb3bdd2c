// The MIDI Settings dialog against a recording owner: what each drawn element does per tab
// and mode, that undrawn elements cannot be hit, the bend-range editor's typing, the input
// rows' status, the output port menu, scrolling and the panel's growth.

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/dialogs/RoutingDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tq
{
namespace
{

using Calls = std::vector<juce::String>;
using Rect = juce::Rectangle<float>;

// Records every callback as one line.
struct RecordingOwner
{
    // In order of arrival. Tests compare the whole list, so a callback too many fails as surely as
    // one that is missing.
    Calls calls;
    std::function<void (juce::PopupMenu, juce::Rectangle<int>, std::function<void (int)>)> menuShown;
    juce::PopupMenu lastMenu;
    // The dialog's own completion for the open port menu. Holding it lets a test answer late, with
    // any result, or after the dialog has been destroyed.
    std::function<void (int)> menuDone;

    // Every recording callback captures this owner by pointer, so the owner must outlive the
    // dialog's last callback. Attaching again after a new dialog is made is enough to reuse the
    // same owner.
    void attach (RoutingDialog& d)
    {
        d.onSettingsChanged = [this] { calls.push_back ("settings"); };
        d.onInputToggled = [this] (const juce::String& n, bool on) { calls.push_back ("input " + n + (on ? " on" : " off")); };
        d.onOutputPortChosen = [this] (const juce::String& n) { calls.push_back ("port '" + n + "'"); };
        d.onOutRateChanged = [this] (int r) { calls.push_back ("rate " + juce::String (r)); };
        d.onPassthroughChanged = [this] (bool on) { calls.push_back (juce::String ("passthrough ") + (on ? "on" : "off")); };
        d.onHostMuteToggled = [this] { calls.push_back ("host mute"); };
        d.onNoteExpressionsChanged = [this] (bool on) { calls.push_back (juce::String ("note expressions ") + (on ? "on" : "off")); };
        d.onTabChanged = [this] (int t) { calls.push_back ("tab " + juce::String (t)); };
        d.onClose = [this] { calls.push_back ("close"); };
        // Time stands still at 100000 ms, so what a paint shows does not depend on when the test
        // runs. The flash test puts its own clock in here.
        d.clock = [] { return juce::uint32 (100000); };
        // Stands in for the real popup: nothing appears on screen, and the choice stays open until
        // the test calls menuDone.
        d.showPortMenu = [this] (juce::PopupMenu m, juce::Rectangle<int>, std::function<void (int)> done)
        {
            calls.push_back ("menu");
            lastMenu = std::move (m);
            menuDone = std::move (done);
        };
    }
};

// Runs each test on a new dialog at the UI scale given in percent. The dialog is never put on
// screen: it is painted into an image and gets its events by direct calls.
class RoutingDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        savedScale = AppSettings::getInstance().uiScale;
        AppSettings::getInstance().uiScale = GetParam();
        // Comes after the scale is set, so the dialog is built and sized under the scale being
        // tested.
        fresh();
    }
    // Also called between the rows of the click table, so that a tab, switch or range changed by
    // one row cannot leak into the next.
    void fresh()
    {
        owner.calls.clear();
        d = std::make_unique<RoutingDialog>();
        d->setSize (1100, 1400);  // the panel whole at 1 at every scale tested
        owner.attach (*d);
        d->inputPortNames = { "Keys", "Pads", "Wind" };
        // Only the middle port, index 1, is on. The input row cases count on this: clicking row 1
        // must ask for "off", and row 2 for "on".
        d->enabledInputs = { "Pads" };
        d->outputPortNames = { "Out A", "Out B" };
    }
    void TearDown() override
    {
        // The dialog goes first, while the owner its callbacks point to is still alive and the
        // scale it was built under still holds.
        d.reset();
        AppSettings::getInstance().uiScale = savedScale;
    }

    // Painting is what fills d->hits. After any change to the dialog's fields a test has to paint
    // before it reads a hit box, or it gets the places of the previous state.
    void paint() { test::paintToImage (*d); }
    // A place in the panel's units (its hit boxes), clicked where it is drawn.
    void clickAt (juce::Point<float> p)
    {
        // Hit boxes are in panel units and mouse events in the component's, so the point is
        // multiplied by fitZoom. The paint afterwards brings the hit boxes up to date with what
        // the click changed.
        test::click (*d, p * d->fitZoom);
        paint();
    }
    // The scale as a factor, 2 at a setting of 200, for distances that grow with the panel.
    float s() const { return AppSettings::getInstance().getUiScale(); }

    std::unique_ptr<RoutingDialog> d;
    RecordingOwner owner;
    int savedScale = 100;
};

// One click and all it may cause. The place is a function rather than a point because hit boxes
// exist only after setup has run and the dialog has been painted.
struct ClickCase
{
    const char* name;
    std::function<void (RoutingDialog&)> setup;
    std::function<juce::Point<float> (const RoutingDialog&, float s)> where;
    // The complete list of expected callbacks; an empty one means the click must report nothing.
    Calls calls;
    // Optional check of the dialog's own fields; nullptr where the callbacks say enough.
    std::function<bool (const RoutingDialog&)> state;
};

TEST_P (RoutingDialogTest, ElementsFireTheirCallbacksPerTabAndMode)
{
    // Makes a setup step that only picks the tab: 0 holds the mode cards and bend ranges, 1 the
    // inputs, 2 the outputs.
    const auto tab = [] (int t) { return [t] (RoutingDialog& r) { r.activeTab = t; }; };
    // Rows start from the defaults plus their setup, so "first channel +" goes from 1-8 to 2-8.
    // Some elements only report: an input row asks the owner to switch a port and leaves
    // enabledInputs as it was. Two rows click slightly outside a hit box, since the wheel switch
    // and the channel steps accept clicks a little beyond their edges. In choosers the first index
    // is the kind (0 Pitch Wheel, 1 MPE, 2 global wheel) and the second the button, of which the
    // fifth opens the editor.
    const ClickCase cases[] = {
        { "another tab", tab (0), [] (const RoutingDialog& r, float) { return r.hits.tabs[2].getCentre(); }, { "tab 2" },
          [] (const RoutingDialog& r) { return r.activeTab == 2; } },
        { "the current tab", tab (1), [] (const RoutingDialog& r, float) { return r.hits.tabs[1].getCentre(); }, {}, nullptr },
        { "close button", tab (0), [] (const RoutingDialog& r, float) { return r.hits.close.getCentre(); }, { "close" }, nullptr },
        { "Done", tab (2), [] (const RoutingDialog& r, float) { return r.hits.done.getTopLeft(); }, { "close" }, nullptr },
        { "outside the panel", tab (1), [] (const RoutingDialog& r, float) { return r.hits.panel.getTopLeft().translated (-1, 0); }, { "close" }, nullptr },
        { "MIDI Output", tab (2), [] (const RoutingDialog& r, float) { return r.hits.toggles[0].getCentre(); }, { "settings" },
          [] (const RoutingDialog& r) { return ! r.midiOutputEnabled; } },
        { "Internal Audio", tab (2), [] (const RoutingDialog& r, float) { return r.hits.toggles[1].getCentre(); }, { "settings" },
          [] (const RoutingDialog& r) { return ! r.internalAudioEnabled; } },
        { "Passthrough", tab (2), [] (const RoutingDialog& r, float) { return r.hits.toggles[3].getCentre(); }, { "passthrough on" }, nullptr },
        { "Per-note bends", [] (RoutingDialog& r) { r.activeTab = 2; r.isBitwigClap = true; },
          [] (const RoutingDialog& r, float) { return r.hits.toggles[4].getCentre(); }, { "note expressions on" }, nullptr },
        { "DAW input", [] (RoutingDialog& r) { r.activeTab = 1; r.showHostSection = true; },
          [] (const RoutingDialog& r, float) { return r.hits.toggles[2].getCentre(); }, { "host mute" },
          [] (const RoutingDialog& r) { return r.hostMidiMuted; } },
        { "thinning 128", tab (2), [] (const RoutingDialog& r, float) { return r.hits.thinning[3].getCentre(); }, { "rate 128" },
          [] (const RoutingDialog& r) { return r.midiOutRate == 128; } },
        { "output port row", tab (2), [] (const RoutingDialog& r, float) { return r.hits.outputPort.getCentre(); }, { "menu" }, nullptr },
        { "enabled input row", tab (1), [] (const RoutingDialog& r, float) { return r.hits.inputRows[1].getCentre(); }, { "input Pads off" },
          [] (const RoutingDialog& r) { return r.enabledInputs == juce::StringArray { "Pads" }; } },
        { "disabled input row", tab (1), [] (const RoutingDialog& r, float) { return r.hits.inputRows[2].getCentre(); }, { "input Wind on" }, nullptr },
        { "selected mode card", tab (0), [] (const RoutingDialog& r, float) { return r.hits.modeCards[0].getCentre(); }, { "settings" },
          [] (const RoutingDialog& r) { return r.midiOutputMode == 0; } },
        { "Pitch Wheel card", tab (0), [] (const RoutingDialog& r, float) { return r.hits.modeCards[1].getCentre(); }, { "settings" },
          [] (const RoutingDialog& r) { return r.midiOutputMode == 1; } },
        { "wheel range preset 24", [] (RoutingDialog& r) { r.midiOutputMode = 1; },
          [] (const RoutingDialog& r, float) { return r.hits.choosers[0][2].getCentre(); }, { "settings" },
          [] (const RoutingDialog& r) { return r.monoBendRange == 24; } },
        { "MPE range preset 2", tab (0), [] (const RoutingDialog& r, float) { return r.hits.choosers[1][0].getCentre(); }, { "settings" },
          [] (const RoutingDialog& r) { return r.mpePitchBendRange == 2; } },
        { "global wheel preset 7", [] (RoutingDialog& r) { r.mpeWheelEnabled = true; },
          [] (const RoutingDialog& r, float) { return r.hits.choosers[2][2].getCentre(); }, { "settings" },
          [] (const RoutingDialog& r) { return r.mpeManagerBendRange == 7; } },
        { "wheel switch, 4 s outside its left edge", tab (0),
          [] (const RoutingDialog& r, float sc) { return r.hits.wheelSwitch.getTopLeft().translated (-4.0f * sc, 0.0f); }, { "settings" },
          [] (const RoutingDialog& r) { return r.mpeWheelEnabled; } },
        { "multi-channel switch", tab (0), [] (const RoutingDialog& r, float) { return r.hits.multiSwitch.getCentre(); }, { "settings" },
          [] (const RoutingDialog& r) { return r.multiChannelOut; } },
        { "first channel +", [] (RoutingDialog& r) { r.multiChannelOut = true; },
          [] (const RoutingDialog& r, float) { return r.hits.steps[1].getCentre(); }, { "settings" },
          [] (const RoutingDialog& r) { return r.multiChLo == 2 && r.multiChHi == 8; } },
        { "second channel -, 2 px outside", [] (RoutingDialog& r) { r.multiChannelOut = true; },
          [] (const RoutingDialog& r, float) { return r.hits.steps[2].getBottomRight().translated (1.5f, 1.5f); }, { "settings" },
          [] (const RoutingDialog& r) { return r.multiChHi == 7; } },
        { "fifth MPE button opens the editor", tab (0), [] (const RoutingDialog& r, float) { return r.hits.choosers[1][4].getCentre(); }, {},
          [] (const RoutingDialog& r) { return r.bendEditorKind == 1 && r.bendEditorText == "48"; } },
        { "panel background", tab (0), [] (const RoutingDialog& r, float) { return r.hits.panel.getBottomLeft().translated (3.0f, -3.0f); }, {}, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Replaces the dialog and empties the call list before the row's setup touches anything.
        fresh();
        c.setup (*d);
        paint();
        clickAt (c.where (*d, s()));
        EXPECT_EQ (owner.calls, c.calls);
        // An empty std::function throws when called, so rows with nullptr have to be passed over.
        if (c.state)
        {
            EXPECT_TRUE (c.state (*d));
        }
    }
}

TEST_P (RoutingDialogTest, UndrawnElementsCannotBeHit)
{
    d->activeTab = 2;
    paint();
    // Copies, not references: the next paint on another tab rewrites hits, and these old places
    // are clicked after that.
    const auto outputRow = d->hits.toggles[0];
    const auto thin = d->hits.thinning[1];
    // Without this check an element that was never drawn would make the later clicks land at a
    // meaningless place and the test would prove nothing.
    ASSERT_FALSE (outputRow.isEmpty());
    EXPECT_TRUE (d->hits.toggles[4].isEmpty()) << "no BITWIG section outside the CLAP build in Bitwig";

    d->activeTab = 0;
    paint();
    // The output tab was painted just before, so an empty box here shows that a paint clears the
    // places of elements it does not draw.
    EXPECT_TRUE (d->hits.toggles[0].isEmpty());
    EXPECT_TRUE (d->hits.choosers[2][0].isEmpty()) << "global wheel off";
    EXPECT_TRUE (d->hits.steps[0].isEmpty()) << "multi-channel off";
    EXPECT_TRUE (d->hits.choosers[0][0].isEmpty()) << "Pitch Wheel chooser only in Pitch Wheel mode";
    // Clicks where the MIDI Output switch and a thinning button stood on the other tab. The two
    // fields must keep their defaults, on and 0.
    test::click (*d, outputRow.getCentre() * d->fitZoom);
    test::click (*d, thin.getCentre() * d->fitZoom);
    EXPECT_TRUE (d->midiOutputEnabled);
    EXPECT_EQ (d->midiOutRate, 0);

    // Mode 1 is Pitch Wheel. It swaps the choosers, so the MPE range and the global wheel switch
    // must both lose their hit boxes.
    d->midiOutputMode = 1;
    paint();
    EXPECT_TRUE (d->hits.choosers[1][0].isEmpty()) << "MPE chooser only in MPE mode";
    EXPECT_TRUE (d->hits.wheelSwitch.isEmpty());

    d->activeTab = 1;
    paint();
    EXPECT_TRUE (d->hits.toggles[2].isEmpty()) << "no HOST section in the standalone program";
    EXPECT_TRUE (d->hits.modeCards[0].isEmpty());
}

TEST (RoutingDialog, BuildFlagsByWrapperAndHost)
{
    struct Case
    {
        WrapperKind kind;
        bool bitwig, bitwigSection, hostSection;
    };
    // The Bitwig section needs both the CLAP wrapper and Bitwig as host; either alone is not
    // enough. The host section depends on the wrapper alone and is there for everything except
    // standalone, "other" included.
    const Case cases[] = {
        { WrapperKind::standalone, false, false, false }, { WrapperKind::standalone, true, false, false },
        { WrapperKind::vst3, true, false, true },         { WrapperKind::clap, false, false, true },
        { WrapperKind::clap, true, true, true },          { WrapperKind::other, true, false, true },
    };
    for (const auto& c : cases)
    {
        const auto flags = routingBuildFlags (c.kind, c.bitwig);
        EXPECT_EQ (flags.isBitwigClap, c.bitwigSection) << static_cast<int> (c.kind) << " " << c.bitwig;
        EXPECT_EQ (flags.showHostSection, c.hostSection) << static_cast<int> (c.kind) << " " << c.bitwig;
    }
}

TEST (RoutingDialog, OpeningTab)
{
    // Each row is requested tab, last tab, expected tab. A valid request wins over the last tab, a
    // request too high is held to 2, and -1 means no request, so the last tab opens again.
    const std::array<int, 3> cases[] = { { 0, 2, 0 }, { 1, 0, 1 }, { 2, 0, 2 }, { 5, 0, 2 }, { -1, 0, 0 }, { -1, 2, 2 } };
    for (const auto& [requested, last, tab] : cases)
        EXPECT_EQ (routingTabToShow (requested, last), tab) << requested << " after " << last;
}

TEST_P (RoutingDialogTest, ChannelStepsStayInRange)
{
    struct Case
    {
        int lo, hi;
        size_t button;
        int outLo, outHi;
    };
    // Buttons 0 to 3 are first channel down and up, then second channel down and up. The first
    // stops at 1 and the second at 15, and neither passes the other: 4-5 may become 5-5, but from
    // 5-5 the first cannot go up nor the second down.
    const Case cases[] = {
        { 1, 8, 0, 1, 8 }, { 2, 8, 0, 1, 8 }, { 5, 5, 1, 5, 5 }, { 4, 5, 1, 5, 5 },
        { 5, 5, 2, 5, 5 }, { 3, 9, 2, 3, 8 }, { 1, 15, 3, 1, 15 }, { 1, 14, 3, 1, 15 },
    };
    for (const auto& c : cases)
    {
        d->multiChannelOut = true;
        d->multiChLo = c.lo;
        d->multiChHi = c.hi;
        // The step buttons are drawn only with multi-channel on, so the paint must follow the
        // assignments above for their boxes to exist.
        paint();
        clickAt (d->hits.steps[c.button].getCentre());
        EXPECT_EQ (d->multiChLo, c.outLo) << c.lo << "-" << c.hi << " button " << c.button;
        EXPECT_EQ (d->multiChHi, c.outHi) << c.lo << "-" << c.hi << " button " << c.button;
    }
}

// One editing session: the setting's value on opening, the keys pressed in turn, and what must be
// left in the setting, the call list and the field.
struct TypingCase
{
    const char* name;
    // Kind 0 is the Pitch Wheel range, 1 the MPE range and 2 the global wheel range. The start
    // value also fills the text field when the editor opens.
    int kind, start;
    std::vector<juce::KeyPress> keys;
    int stored;
    // Expected number of callbacks: one when Enter stores a value, none when the text is refused
    // or dropped.
    int settingsCalls;
    bool open;
    juce::String text;
};

// The text character is set along with the key code, as a real key press has it. Despite the name
// it takes any character; the last typing case passes 'x'.
juce::KeyPress digit (char c) { return juce::KeyPress (c, {}, static_cast<juce::juce_wchar> (c)); }
const juce::KeyPress backspace (juce::KeyPress::backspaceKey), enter (juce::KeyPress::returnKey), escape (juce::KeyPress::escapeKey);

TEST_P (RoutingDialogTest, BendEditorTyping)
{
    // The field holds two digits. In the third row 12 is erased, 7 and 2 make 72, the 5 finds no
    // room, and one Backspace leaves 7. Too large a number is pulled down to 96, whereas zero or
    // an empty field is not corrected to 1: Enter then closes the editor, the old value stays and
    // nobody is told.
    const TypingCase cases[] = {
        { "full field ignores a digit", 1, 48, { digit ('5') }, 48, 0, true, "48" },
        { "backspace then type", 1, 48, { backspace, digit ('7'), enter }, 47, 1, false, "" },
        { "7, 2, 5 leaves 72; backspace, Enter stores 7", 0, 12,
          { backspace, backspace, digit ('7'), digit ('2'), digit ('5'), backspace, enter }, 7, 1, false, "" },
        { "99 is stored as 96", 2, 2, { backspace, digit ('9'), digit ('9'), enter }, 96, 1, false, "" },
        { "97 is stored as 96", 0, 12, { backspace, backspace, digit ('9'), digit ('7'), enter }, 96, 1, false, "" },
        { "0 is refused", 1, 48, { backspace, backspace, digit ('0'), enter }, 48, 0, false, "" },
        { "00 is refused", 1, 24, { backspace, backspace, digit ('0'), digit ('0'), enter }, 24, 0, false, "" },
        { "empty is refused", 2, 7, { backspace, enter }, 7, 0, false, "" },
        { "Escape closes without applying", 1, 48, { backspace, digit ('3'), escape }, 48, 0, false, "" },
        { "Shift+Backspace does nothing", 1, 48,
          { juce::KeyPress (juce::KeyPress::backspaceKey, juce::ModifierKeys::shiftModifier, 0) }, 48, 0, true, "48" },
        { "letters are ignored", 0, 2, { digit ('x') }, 2, 0, true, "2" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Puts the dialog in the mode that shows the chooser in question: Pitch Wheel for kind 0,
        // MPE for the other two.
        d->midiOutputMode = c.kind == 0 ? 1 : 0;
        // settingOfKind returns a reference, so this writes the very field the editor will open on
        // and later store to.
        d->settingOfKind (c.kind) = c.start;
        // All rows share one dialog, so calls counted for the row before have to go first.
        owner.calls.clear();
        d->openBendRangeEditor (c.kind);
        for (const auto& k : c.keys)
            EXPECT_TRUE (d->keyPressed (k)) << "every key is taken while the editor is open";
        EXPECT_EQ (d->settingOfKind (c.kind), c.stored);
        EXPECT_EQ (static_cast<int> (owner.calls.size()), c.settingsCalls);
        EXPECT_EQ (d->bendEditorKind >= 0, c.open);
        EXPECT_EQ (d->bendEditorText, c.text);
        // Rows without Enter or Escape leave the editor open. It is closed by hand here, so that
        // the next row starts from the same state as the first.
        d->bendEditorKind = RoutingDialog::closedEditor;
        d->bendEditorText.clear();
    }
}

TEST_P (RoutingDialogTest, EscapeClosesTheEditorThenTheDialog)
{
    EXPECT_FALSE (d->keyPressed (digit ('4'))) << "keys pass while the editor is closed";
    d->openBendRangeEditor (RoutingDialog::mpeRange);
    EXPECT_TRUE (d->keyPressed (escape));
    EXPECT_EQ (d->bendEditorKind, RoutingDialog::closedEditor);
    // The first Escape is used up by the editor; the owner must not hear of a close yet.
    EXPECT_TRUE (owner.calls.empty());
    // The closing key is Escape without modifiers, so Ctrl+Escape passes through unused.
    EXPECT_FALSE (d->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    // With the editor gone, the same key now closes the dialog and is reported as taken.
    EXPECT_TRUE (d->keyPressed (escape));
    EXPECT_EQ (owner.calls, Calls { "close" });
}

TEST_P (RoutingDialogTest, ClicksWhileTheEditorIsOpen)
{
    // Opens the editor by its button and leaves "46" typed but not applied. The first time 48
    // loses its 8 and gains a 6; later the stored 46 loses its 6 and gets it back.
    const auto open = [this]
    {
        paint();
        clickAt (d->hits.choosers[1][4].getCentre());
        // A fatal assertion leaves only the function it stands in, here the lambda, and works only
        // where that returns void.
        ASSERT_EQ (d->bendEditorKind, RoutingDialog::mpeRange);
        ASSERT_FALSE (d->hits.apply.isEmpty());
        d->keyPressed (backspace);
        d->keyPressed (digit ('6'));
        // Painted again, so the box, Apply and Cancel can be read from hits by the caller.
        paint();
    };
    open();
    // Kept as a copy for the last step, which clicks this place with the editor open in front of
    // it.
    const auto tab = d->hits.tabs[2];
    // Two units in from the corner is inside the editor's box but on neither of its buttons.
    clickAt (d->hits.editorBox.getTopLeft().translated (2.0f, 2.0f));
    EXPECT_EQ (d->bendEditorKind, RoutingDialog::mpeRange) << "inside the box: nothing";
    clickAt (d->hits.apply.getCentre());
    EXPECT_EQ (d->mpePitchBendRange, 46);
    // One callback for the whole edit: opening the editor and typing report nothing.
    EXPECT_EQ (owner.calls, Calls { "settings" });

    open();
    clickAt (d->hits.cancel.getCentre());
    EXPECT_EQ (d->bendEditorKind, RoutingDialog::closedEditor);
    EXPECT_EQ (d->mpePitchBendRange, 46);

    open();
    clickAt (tab.getCentre());
    EXPECT_EQ (d->bendEditorKind, RoutingDialog::closedEditor) << "a click outside the box closes the editor";
    EXPECT_EQ (d->activeTab, 0) << "and reaches nothing behind it";
    // Still the single call from Apply, which shows that neither Cancel nor the click outside
    // applied the typed text.
    EXPECT_EQ (owner.calls, Calls { "settings" });
}

TEST (RoutingDialogRows, StatusTextsByActivity)
{
    struct Case
    {
        const char* name;
        bool enabled, busy;
        int channelAge, anyAge;
        const char* text;
    };
    // Ages are in milliseconds and -1 means never. The order is: in use elsewhere, then off, then
    // the last channel message, then any message. A channel message counts as receiving below 1200
    // ms; after that whole seconds are shown, so 5700 gives 5. Without a channel message, other
    // traffic such as clock keeps the row "connected" until it is 3000 ms old.
    const Case cases[] = {
        { "busy wins", true, true, 100, 100, "in use elsewhere" },
        { "busy and off", false, true, -1, -1, "in use elsewhere" },
        { "receiving", true, false, 1199, 10, "receiving" },
        { "note 5.7 s ago", true, false, 5700, 5700, "5s since last note" },
        { "note 1.2 s ago", true, false, 1200, 300, "1s since last note" },
        { "clock only", true, false, -1, 2999, "connected, idle" },
        { "silent for 3 s", true, false, -1, 3000, "on - nothing yet" },
        { "off though active", false, false, 10, 10, "off" },
    };
    const auto accent = juce::Colour (0xFF00AAFF);
    for (const auto& c : cases)
    {
        // No size and no paint are needed, since a row's status comes from the lists alone.
        RoutingDialog d;
        d.inputPortNames = { "A", "B" };
        d.enabledInputs = c.enabled ? juce::StringArray { "B" } : juce::StringArray();
        d.inputsInUseElsewhere = c.busy ? juce::StringArray { "B" } : juce::StringArray();
        // Port A gets "never" in both lists, so a status read from the wrong index would show.
        d.channelMessageAge = { -1, c.channelAge };
        d.anyMessageAge = { -1, c.anyAge };
        const auto st = d.inputRowStatus (1, accent);
        EXPECT_EQ (st.text, juce::String (c.text)) << c.name;
        // The flag is independent of the text: in "busy wins" the text says "in use elsewhere",
        // yet the flag is still expected to be true for a message 100 ms old.
        EXPECT_EQ (st.receiving, c.enabled && c.channelAge >= 0 && c.channelAge <= 1199) << c.name;
    }
    RoutingDialog shortLists;
    shortLists.inputPortNames = { "A", "B" };
    shortLists.enabledInputs = { "B" };
    // One age for two ports, and no list of other messages at all: row 1 must not read past the
    // end of either.
    shortLists.channelMessageAge = { 10 };
    EXPECT_EQ (shortLists.inputRowStatus (1, accent).text, "on - nothing yet") << "missing activity counts as never";
}

TEST_P (RoutingDialogTest, PortMenuEntriesAndResults)
{
    // The current port by name; its entry is the one that must carry the tick.
    d->outputPortName = "Out B";
    const auto menu = d->buildOutputPortMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    std::vector<std::tuple<int, juce::String, bool>> items;
    while (it.next())
        items.emplace_back (it.getItem().itemID, it.getItem().text, it.getItem().isTicked);
    // Item 1 stands for no port and port i has item i + 2, which keeps 0 free for a menu closed
    // without a choice.
    const std::vector<std::tuple<int, juce::String, bool>> expected { { 1, "None - host only", false }, { 2, "Out A", false }, { 3, "Out B", true } };
    EXPECT_EQ (items, expected);

    d->activeTab = 2;
    paint();
    // 0 is a dismissed menu and must change nothing. 1 chooses no port, reported as an empty name,
    // and so does 9, which is beyond the last entry.
    const std::pair<int, const char*> results[] = { { 0, nullptr }, { 1, "port ''" }, { 2, "port 'Out A'" }, { 3, "port 'Out B'" }, { 9, "port ''" } };
    for (const auto& [result, call] : results)
    {
        owner.calls.clear();
        clickAt (d->hits.outputPort.getCentre());
        // Stops here if no new menu came up, because menuDone would then be the completion of an
        // earlier menu.
        ASSERT_EQ (owner.calls, Calls { "menu" });
        d->outputPortNames = { "Renamed" };  // a refresh while the menu is open
        owner.calls.clear();
        // The result is looked up in the names the menu was opened with: 3 still means "Out B"
        // although the dialog's list has shrunk to one entry.
        owner.menuDone (result);
        EXPECT_EQ (owner.calls, call != nullptr ? Calls { call } : Calls {}) << result;
        EXPECT_EQ (d->outputPortName, "Out B") << "the owner sets the port";
        d->outputPortNames = { "Out A", "Out B" };
    }

    clickAt (d->hits.outputPort.getCentre());
    // The completion is taken out while the menu is open, then run once its dialog has been
    // destroyed. It must notice that by itself and touch nothing.
    auto done = owner.menuDone;
    d.reset();
    owner.calls.clear();
    done (2);
    EXPECT_TRUE (owner.calls.empty()) << "a result after the dialog is gone is ignored";
}

TEST_P (RoutingDialogTest, WheelScrollsTheListOrThePanel)
{
    d->activeTab = 1;
    // Six ports for a list that shows four, so the first visible row can be 0, 1 or 2.
    d->inputPortNames = { "P1", "P2", "P3", "P4", "P5", "P6" };
    d->setSize (1000, 100);  // shorter than the panel at its smallest: it scrolls
    paint();
    EXPECT_TRUE (d->scrollable);
    EXPECT_EQ (d->hits.inputRows.size(), 4u);
    // Sends one wheel event at a place given in panel units and repaints, so that the hit boxes
    // follow whatever was scrolled.
    const auto wheel = [this] (juce::Point<float> at, float dy)
    {
        // The braces zero the other fields, leaving a purely vertical movement.
        juce::MouseWheelDetails w {};
        w.deltaY = dy;
        d->mouseWheelMove (test::mouseAt (*d, at * d->fitZoom), w);
        paint();
    };
    const auto list = d->hits.inputList.getCentre();
    // Each event moves the list by one row whatever its size. Three of them would reach 3, but the
    // last full view starts at 2. The panel must stay still, for the list takes the wheel while it
    // has rows to scroll.
    wheel (list, -0.5f);
    wheel (list, -0.5f);
    wheel (list, -0.5f);
    EXPECT_EQ (d->firstVisibleInput, 2) << "clamped to ports - 4";
    EXPECT_EQ (d->scrollOffset, 0.0f);
    wheel (d->hits.inputList.getCentre(), 0.5f);
    EXPECT_EQ (d->firstVisibleInput, 1);

    // With four ports nothing is hidden, so the list no longer takes the wheel and the first row
    // must fall back from 1 to 0.
    d->inputPortNames = { "P1", "P2", "P3", "P4" };
    paint();
    wheel (d->hits.inputList.getCentre(), -0.5f);
    EXPECT_EQ (d->firstVisibleInput, 0);
    // The panel moves 60 per unit of wheel, so -0.5 gives 30.
    EXPECT_FLOAT_EQ (d->scrollOffset, 30.0f) << "exactly four ports: the panel scrolls";
    // From 30 a full unit upwards would give -30, which is held at 0.
    wheel ({ 5.0f, 5.0f }, 1.0f);
    EXPECT_EQ (d->scrollOffset, 0.0f) << "never below 0";

    // Now the panel fits. The offset of 40 set by hand is stale, and the paint itself must bring
    // it back to 0, without a wheel event.
    d->setSize (1000, 2000);
    d->scrollOffset = 40.0f;
    paint();
    EXPECT_FALSE (d->scrollable);
    EXPECT_EQ (d->scrollOffset, 0.0f);
    EXPECT_NEAR (d->hits.panel.getCentreY() * d->fitZoom, 1000.0f, 0.5f) << "centred in a tall window";
    wheel ({ 5.0f, 5.0f }, -1.0f);
    EXPECT_EQ (d->scrollOffset, 0.0f);
}

TEST_P (RoutingDialogTest, ShowingLineAndPanelGrowth)
{
    d->activeTab = 1;
    d->inputPortNames = { "P1", "P2", "P3", "P4", "P5", "P6" };
    paint();
    // The height measured while painting the inputs tab with six ports, as the baseline for the
    // growth below.
    const float firstHeight = d->contentHeight;
    EXPECT_GE (d->hits.panel.getHeight(), 430.0f * s());

    // The output tab with the extra Bitwig section and the blocked-echo state needs more room than
    // the inputs tab did.
    d->activeTab = 2;
    d->isBitwigClap = true;
    d->echoBlocked = true;
    paint();
    paint();  // the panel takes the new height on the next paint
    const float grown = d->contentHeight;
    EXPECT_GT (grown, firstHeight);
    EXPECT_GE (d->hits.panel.getHeight(), grown);
    // Done has to sit between the last switch and the panel's lower edge, so it must have moved
    // down with the growth.
    EXPECT_LT (d->hits.done.getBottom(), d->hits.panel.getBottom());
    EXPECT_GT (d->hits.done.getY(), d->hits.toggles[3].getBottom()) << "Done below the content";

    d->activeTab = 1;
    // An empty input list needs less height, yet the panel keeps the largest it has had, so it
    // does not jump when tabs change.
    d->inputPortNames.clear();
    paint();
    EXPECT_EQ (d->contentHeight, grown) << "never shrinks";
}

// The chooser highlights the preset equal to the value, or its fifth button for other values.
TEST_P (RoutingDialogTest, ChooserHighlightsThePresetOrTheCustomValue)
{
    // The third chooser is drawn only with the global wheel on; otherwise its boxes are empty and
    // there is nothing to sample.
    d->mpeWheelEnabled = true;
    // Tells a highlighted button from a dark one by a single pixel, 4 units in from its upper left
    // corner.
    const auto lit = [this] (const juce::Image& image, Rect r)
    {
        const auto c = image.getPixelAt (juce::roundToInt (r.getX() + 4.0f * s()), juce::roundToInt (r.getY() + 4.0f * s()));
        return c.getBrightness() > 0.2f;
    };
    // 7 and 1 are presets, the third and the first button. 24 is not one in this chooser, so the
    // fifth button lights up instead.
    const std::pair<int, std::array<bool, 5>> cases[] = {
        { 7, { false, false, true, false, false } },
        { 24, { false, false, false, false, true } },
        { 1, { true, false, false, false, false } },
    };
    for (const auto& [value, expected] : cases)
    {
        d->mpeManagerBendRange = value;
        // Painted before the boxes are read, because the call fills them. They can be used as
        // image coordinates directly since this window is large enough for fitZoom to be 1.
        const auto image = test::paintToImage (*d);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ (lit (image, d->hits.choosers[2][i]), expected[i]) << "value " << value << " button " << i;
    }
    EXPECT_GE (d->hits.choosers[2][4].getWidth(), 52.0f * s());
}

// A flashed port row is outlined in the accent for 2.6 seconds; the range hint shows while the
// typed value is outside 1-96.
TEST_P (RoutingDialogTest, FlashOutlineAndRangeHint)
{
    d->activeTab = 1;
    d->flashRow = 0;  // "Keys", not enabled: normally a dark outline
    const auto accent = getTheme().getAccentColour();
    // Paints at a chosen time and looks at the middle of the row's top edge, where the outline
    // runs. A difference of up to 39 in red and green is allowed, as a thin line blends with what
    // lies under it.
    const auto outlineIsAccent = [&] (juce::uint32 now)
    {
        d->clock = [now] { return now; };
        const auto image = test::paintToImage (*d);
        const auto row = d->hits.inputRows[0];
        const auto c = image.getPixelAt (juce::roundToInt (row.getCentreX()), juce::roundToInt (row.getY()));
        return std::abs (c.getGreen() - accent.getGreen()) < 40 && std::abs (c.getRed() - accent.getRed()) < 40;
    };
    // The end is exclusive: 2599 ms after the start the row is still lit, at 2600 ms it is not.
    d->flashStartTime = 50000;
    EXPECT_TRUE (outlineIsAccent (50000 + 2599));
    EXPECT_FALSE (outlineIsAccent (50000 + 2600));

    d->activeTab = 0;
    d->openBendRangeEditor (RoutingDialog::mpeRange);
    // Counts hint-coloured pixels in a strip 16 units high that starts 20 above the Apply button.
    // The text is set directly, without keys, so that only the drawing is tested.
    const auto amberPixels = [&] (const juce::String& typed)
    {
        d->bendEditorText = typed;
        const auto image = test::paintToImage (*d);
        const auto box = d->hits.editorBox;
        const auto area = juce::Rectangle<float> (box.getX(), d->hits.apply.getY() - 20.0f * s(), box.getWidth(), 16.0f * s()).toNearestInt();
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // The conditional binds more loosely than &&, so a pixel adds 1 only if all three
                // colour tests hold.
                count += c.getRed() > 150 && c.getGreen() > 100 && c.getBlue() < 90 ? 1 : 0;
            }
        return count;
    };
    for (const auto* bad : { "0", "00", "97", "99" })
        EXPECT_GT (amberPixels (bad), 0) << bad;
    // The empty field belongs here: it shows no hint, although Enter would refuse it just as it
    // refuses 0.
    for (const auto* fine : { "", "1", "48", "96" })
        EXPECT_EQ (amberPixels (fine), 0) << fine;
}

TEST_P (RoutingDialogTest, PollsOnItsTimer)
{
    int polls = 0;
    d->onPoll = [&polls] { ++polls; };
    test::runMessages (350);
    // Only a lower bound, since timer callbacks can come late but the interval must still fit at
    // least twice into 350 ms.
    EXPECT_GE (polls, 2);
}

INSTANTIATE_TEST_SUITE_P (Scales, RoutingDialogTest, ::testing::Values (100, 200));

} // namespace
} // namespace tq
