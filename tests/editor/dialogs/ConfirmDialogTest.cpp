// The yes/no dialog and the open-sketch dialog: the answer given once for clicks and keys,
// their geometry, and the owner's slot that removes them and deletes them later.

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "ui/ConfirmDialog.h"
#include "editor/dialogs/SketchOpenDialog.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SkinChoice.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tq
{
namespace
{

// Drives the yes/no dialog and the sketch-opening dialog with synthetic clicks, hovers and keys,
// and records what reaches their onResult callbacks. The parameter is the UI scale, set before a
// test builds its dialogs, so click points are taken from the dialogs' own bounds instead of fixed
// coordinates. Most tests rest on one rule: the first answer resolves a dialog and later input
// adds nothing. Scale and skin are global and are restored after each test. The slot tests at the
// end need no scale and cover ownership: showing, replacing, dismissing and deferred deletion.
class OverlayDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        savedScale = AppSettings::getInstance().uiScale;
        savedSkin = getTheme().current;
        AppSettings::getInstance().uiScale = GetParam();
    }
    void TearDown() override
    {
        AppSettings::getInstance().uiScale = savedScale;
        getTheme().setSkinIndex (savedSkin);
    }
    int savedScale = 100, savedSkin = 0;
};

using Where = std::function<juce::Point<float> (const ConfirmDialog&)>;

// One click and the answers expected from it. The point is a function because bounds exist only
// once the dialog has been built and sized at the current scale. Empty answers mean that the click
// must leave the dialog open.
struct ConfirmClick
{
    const char* name;
    Where where;
    std::vector<bool> answers;
};

TEST_P (OverlayDialogTest, ConfirmClicksAnswerOnceByPlace)
{
    // Button and card bounds are half-open: the left and top edges belong to the rectangle, the
    // right and bottom edges do not. So a click at confirm's getRight() lands on the card and
    // gives no answer, while one at the card's getRight() lands on the dimmed area and cancels.
    const ConfirmClick cases[] = {
        { "confirm's top-left corner", [] (const ConfirmDialog& d) { return d.getConfirmButtonBounds().getTopLeft(); }, { true } },
        { "confirm's right edge is card", [] (const ConfirmDialog& d)
          { auto r = d.getConfirmButtonBounds(); return juce::Point<float> (r.getRight(), r.getCentreY()); }, {} },
        { "confirm's bottom edge is card", [] (const ConfirmDialog& d)
          { auto r = d.getConfirmButtonBounds(); return juce::Point<float> (r.getCentreX(), r.getBottom()); }, {} },
        { "cancel's top-left corner", [] (const ConfirmDialog& d) { return d.getCancelButtonBounds().getTopLeft(); }, { false } },
        { "gap between the buttons", [] (const ConfirmDialog& d)
          { auto r = d.getCancelButtonBounds(); return juce::Point<float> (r.getRight() + 1.0f, r.getCentreY()); }, {} },
        { "title", [] (const ConfirmDialog& d) { return d.getCardBounds().getTopLeft().translated (30.0f, 20.0f); }, {} },
        { "dimmed area above the card", [] (const ConfirmDialog& d)
          { return d.getCardBounds().getTopLeft().translated (10.0f, -1.0f); }, { false } },
        { "dimmed area right of the card", [] (const ConfirmDialog& d)
          { auto r = d.getCardBounds(); return juce::Point<float> (r.getRight(), r.getCentreY()); }, { false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh dialog for each case, since one that has answered ignores further clicks.
        ConfirmDialog d ("Switch Synth?", "Replace the current synth?", "Switch", false);
        d.setSize (900, 700);
        std::vector<bool> got;
        d.onResult = [&got] (bool yes) { got.push_back (yes); };
        test::click (d, c.where (d));
        test::click (d, d.getConfirmButtonBounds().getCentre());  // later input does nothing
        test::click (d, { 1.0f, 1.0f });
        // The two extra clicks serve both kinds of case. After an answering click they must add
        // nothing. After a click that hit nothing, the confirm click gives the single true, and
        // the click at (1, 1), on the dimmed area, must not add a false.
        if (c.answers.empty())
            EXPECT_EQ (got, std::vector<bool> { true }) << "an unanswered dialog still takes the next click";
        else
            EXPECT_EQ (got, c.answers);
    }
}

// One key press with the answer expected from both dialogs. The same number serves twice: compared
// with 1 it gives the yes/no dialog's bool, and as it stands it is the open dialog's result, where
// Return means 1 (everything) and Escape 0 (cancel).
struct KeyCase
{
    const char* name;
    juce::KeyPress key;
    int answer;  // -1 none, 0 false / cancel, 1 true / everything
};

const KeyCase keyCases[] = {
    { "Return", juce::KeyPress (juce::KeyPress::returnKey), 1 },
    { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), 0 },
    { "Ctrl+Return", juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0), -1 },
    { "Shift+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), -1 },
    { "Alt+Return", juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, 0), -1 },
    { "a letter", juce::KeyPress ('a'), -1 },
    { "Space", juce::KeyPress (juce::KeyPress::spaceKey), -1 },
};

// Each key is sent twice to each dialog. Both presses must return true, even for keys that answer
// nothing or arrive after the answer, so that they don't travel on to the components behind. The
// recorded lists must still hold one answer at most.
TEST_P (OverlayDialogTest, KeysAnswerOnlyWithoutModifiersAndAreAllSwallowed)
{
    for (const auto& c : keyCases)
    {
        SCOPED_TRACE (c.name);
        ConfirmDialog confirm ("New Workspace?", "Clear everything?", "New Workspace", true);
        std::vector<bool> yesNo;
        confirm.onResult = [&yesNo] (bool yes) { yesNo.push_back (yes); };
        EXPECT_TRUE (confirm.keyPressed (c.key));
        EXPECT_TRUE (confirm.keyPressed (c.key));

        SketchOpenDialog open;
        std::vector<int> choices;
        open.onResult = [&choices] (int a) { choices.push_back (a); };
        EXPECT_TRUE (open.keyPressed (c.key));
        EXPECT_TRUE (open.keyPressed (c.key));

        if (c.answer < 0)
        {
            EXPECT_TRUE (yesNo.empty());
            EXPECT_TRUE (choices.empty());
        }
        else
        {
            EXPECT_EQ (yesNo, std::vector<bool> { c.answer == 1 });
            EXPECT_EQ (choices, std::vector<int> { c.answer });
        }
    }
}

// Clicks and keys share one resolved state: after the confirm click, neither Escape nor a click on
// cancel may add a false.
TEST_P (OverlayDialogTest, FirstAnswerWinsAcrossClicksAndKeys)
{
    ConfirmDialog d ("Deep Scan?", "Takes a while.", "Scan", false);
    d.setSize (800, 600);
    std::vector<bool> got;
    d.onResult = [&got] (bool yes) { got.push_back (yes); };
    test::click (d, d.getConfirmButtonBounds().getCentre());
    d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    test::click (d, d.getCancelButtonBounds().getCentre());
    EXPECT_EQ (got, std::vector<bool> { true });

    // Without a callback the answer is swallowed, and still counts.
    ConfirmDialog silent ("Clear all scan layers?", "", "Clear All", true);
    silent.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (silent.resolved);
    // A callback attached after the answer gets nothing: the Return below leaves the list at the
    // one entry from the first dialog.
    silent.onResult = [&got] (bool yes) { got.push_back (yes); };
    silent.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (got.size(), 1u);
}

// The factor 0.45 puts less of the free height above the card than below it. With s = 1 the
// confirm card is 380 by 150, so in 1600 by 1000 it starts at x = 610 and y = 382.5, where exact
// centring would give 425. Confirm then ends at 972, 18 inside the card's right edge, and cancel
// ends 8 before confirm begins.
TEST_P (OverlayDialogTest, CardsSitAboveCentreAtTheScale)
{
    const float s = AppSettings::getInstance().getUiScale();
    ConfirmDialog confirm ("T", "M", "OK", false);
    confirm.setSize (1600, 1000);
    const auto card = confirm.getCardBounds();
    EXPECT_FLOAT_EQ (card.getWidth(), 380.0f * s);
    EXPECT_FLOAT_EQ (card.getHeight(), 150.0f * s);
    EXPECT_FLOAT_EQ (card.getX(), (1600.0f - card.getWidth()) * 0.5f);
    EXPECT_FLOAT_EQ (card.getY(), (1000.0f - card.getHeight()) * 0.45f);
    EXPECT_FLOAT_EQ (confirm.getConfirmButtonBounds().getRight(), card.getRight() - 18.0f * s);
    EXPECT_FLOAT_EQ (confirm.getCancelButtonBounds().getRight(), confirm.getConfirmButtonBounds().getX() - 8.0f * s);

    SketchOpenDialog open;
    open.setSize (1600, 1000);
    const auto openCard = open.getCardBounds();
    EXPECT_FLOAT_EQ (openCard.getHeight(), 367.0f * s);
    EXPECT_FLOAT_EQ (openCard.getY(), (1000.0f - openCard.getHeight()) * 0.45f);
    EXPECT_FLOAT_EQ (open.getCancelBounds().getCentreX(), openCard.getCentreX());
    EXPECT_LE (open.getCancelBounds().getBottom(), openCard.getBottom());
}

// The confirm button's top row: red when destructive, else the accent of the skin in use.
TEST_P (OverlayDialogTest, ConfirmButtonColourFollowsDestructiveAndSkin)
{
    const auto topPixel = [] (ConfirmDialog& d)
    {
        const auto image = test::paintToImage (d);
        const auto r = d.getConfirmButtonBounds();
        return image.getPixelAt (juce::roundToInt (r.getX() + 8.0f), juce::roundToInt (r.getY() + 2.0f));
    };
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        // The channels are small unsigned values that are promoted to int before the subtraction,
        // so a negative difference survives until std::abs. A channel may be off by up to 23: 200
        // against 223 passes, 200 against 224 does not.
        return std::abs (a.getRed() - b.getRed()) < 24 && std::abs (a.getGreen() - b.getGreen()) < 24
               && std::abs (a.getBlue() - b.getBlue()) < 24;
    };
    ConfirmDialog red ("T", "M", "Delete", true);
    red.setSize (800, 600);
    const auto r = topPixel (red);
    // Tests dominance, not an exact shade: red must be more than twice green and more than twice
    // blue.
    EXPECT_GT (r.getRed(), 2 * r.getGreen());
    EXPECT_GT (r.getRed(), 2 * r.getBlue());

    ConfirmDialog plain ("T", "M", "OK", false);
    plain.setSize (800, 600);
    // The same dialog is painted again after each skin change, so its fill has to follow the theme
    // at paint time and not a colour kept from construction.
    for (const bool light : { false, true })
    {
        ASSERT_TRUE (test::selectSkinOfLightness (light));
        const auto expected = dialog::darkened (getTheme().getAccentColour(), 0.15f);
        EXPECT_TRUE (near (topPixel (plain), expected)) << "light " << light << " got " << topPixel (plain).toDisplayString (true)
                                                          << " expected " << expected.toDisplayString (true);
    }
}

// A click and the single result expected. Cancel and the dimmed area give 0, and the choice row
// with index i gives i + 1, so row 2 reports 3.
struct OpenClick
{
    const char* name;
    std::function<juce::Point<float> (const SketchOpenDialog&)> where;
    int answer;  // -1 none
};

TEST_P (OverlayDialogTest, OpenDialogClicksByPlace)
{
    const OpenClick cases[] = {
        { "Everything", [] (const SketchOpenDialog& d) { return d.getChoiceBounds (0).getTopLeft(); }, 1 },
        { "MIDI only", [] (const SketchOpenDialog& d) { return d.getChoiceBounds (1).getCentre(); }, 2 },
        { "Synth only", [] (const SketchOpenDialog& d) { return d.getChoiceBounds (2).getCentre(); }, 3 },
        { "Cancel", [] (const SketchOpenDialog& d) { return d.getCancelBounds().getCentre(); }, 0 },
        { "between two rows", [] (const SketchOpenDialog& d)
          { auto r = d.getChoiceBounds (0); return juce::Point<float> (r.getCentreX(), r.getBottom()); }, -1 },
        { "title", [] (const SketchOpenDialog& d) { return d.getCardBounds().getTopLeft().translated (40.0f, 20.0f); }, -1 },
        { "dimmed area", [] (const SketchOpenDialog& d)
          { auto r = d.getCardBounds(); return juce::Point<float> (r.getX() - 1.0f, r.getCentreY()); }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SketchOpenDialog d;
        d.setSize (1000, 800);
        std::vector<int> got;
        d.onResult = [&got] (int a) { got.push_back (a); };
        test::click (d, c.where (d));
        if (c.answer < 0)
            EXPECT_TRUE (got.empty());
        else
        {
            // Both inputs would answer an open dialog, with 3 and 1, so they show that the first
            // result closed it to clicks and keys alike.
            test::click (d, d.getChoiceBounds (2).getCentre());
            d.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            EXPECT_EQ (got, std::vector<int> { c.answer });
        }
        // None of the places clicked is a toggle, so both options must keep their initial false.
        EXPECT_FALSE (d.addToRoll);
        EXPECT_FALSE (d.keepLook);
    }
}

// Toggles change the dialog's public flags and leave it unanswered. The owner learns their state
// by reading those flags when the result arrives, so the callback copies them at that moment.
TEST_P (OverlayDialogTest, OpenDialogTogglesFlipWithoutAnswering)
{
    SketchOpenDialog d;
    d.setSize (1000, 800);
    std::vector<int> got;
    bool addSeen = false, lookSeen = false;
    d.onResult = [&] (int a)
    {
        got.push_back (a);
        addSeen = d.addToRoll;
        lookSeen = d.keepLook;
    };
    // Two clicks on toggle 1, at its corner and its centre, flip keepLook on and off again.
    test::click (d, d.getToggleBounds (1).getTopLeft());
    test::click (d, d.getToggleBounds (1).getCentre());
    EXPECT_FALSE (d.keepLook) << "twice is as before";
    // One unit inside the right edge still counts, so the whole width of the toggle is clickable.
    test::click (d, d.getToggleBounds (0).getCentre().withX (d.getToggleBounds (0).getRight() - 1.0f));
    EXPECT_TRUE (d.addToRoll);
    EXPECT_TRUE (got.empty());
    d.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (got, std::vector<int> { SketchOpenDialog::everything });
    EXPECT_TRUE (addSeen);
    EXPECT_FALSE (lookSeen);
}

TEST_P (OverlayDialogTest, HoverFollowsTheItemUnderThePointer)
{
    SketchOpenDialog d;
    d.setSize (1000, 800);
    // Item numbers run on across the dialog: choices are 0 to 2, cancel is 3 and the toggles
    // follow, so toggle 1 is 5. Bare card gives -1. The points can be computed once because the
    // dialog's size stays the same.
    const std::pair<juce::Point<float>, int> moves[] = {
        { d.getChoiceBounds (1).getCentre(), 1 }, { d.getCancelBounds().getCentre(), 3 },
        { d.getToggleBounds (1).getCentre(), 5 }, { d.getCardBounds().getTopLeft().translated (30.0f, 10.0f), -1 },
        { d.getChoiceBounds (0).getTopLeft(), 0 },
    };
    for (const auto& [at, item] : moves)
    {
        test::hover (d, at);
        EXPECT_EQ (d.hoveredItem, item);
    }
    // Leaving the component must clear the highlight, whatever position the event carries.
    d.mouseExit (test::mouseAt (d, { 0.0f, 0.0f }));
    EXPECT_EQ (d.hoveredItem, -1);

    ConfirmDialog c ("T", "M", "OK", false);
    c.setSize (800, 600);
    test::hover (c, c.getCancelButtonBounds().getCentre());
    // This dialog numbers differently: 0 is no button, 1 cancel and 2 confirm. The right edge is
    // exclusive here too, as it is for clicks.
    EXPECT_EQ (c.hoveredButton, 1);
    test::hover (c, c.getConfirmButtonBounds().getTopLeft());
    EXPECT_EQ (c.hoveredButton, 2);
    test::hover (c, { c.getConfirmButtonBounds().getRight(), c.getConfirmButtonBounds().getCentreY() });
    EXPECT_EQ (c.hoveredButton, 0);
}

// Runs each OverlayDialogTest case twice, at UI scales 100 and 200.
INSTANTIATE_TEST_SUITE_P (Scales, OverlayDialogTest, ::testing::Values (100, 200));

TEST (SketchOpenDialog, FileLineNameIsTheNameWithoutTheExtension)
{
    // Only the last extension goes, so demo.final.tq keeps its inner dot, and a dot in a directory
    // name has no effect on the result.
    const std::pair<const char*, const char*> cases[] = {
        { "/home/u/demo.final.tq", "demo.final" },
        { "/home/u/plain", "plain" },
        { "/home/u/song.mid", "song" },
        { "/home/u/dir.v2/take", "take" },
    };
    for (const auto& [path, name] : cases)
    {
        SketchOpenDialog d;
        d.setFile (juce::File (path));
        EXPECT_EQ (d.fileName, juce::String (name)) << path;
    }
}

// The owner keeps one dialog; answering removes it at once and deletes it from the message loop,
// never inside the answer's own call.
TEST (OverlaySlot, ReplacesRemovesAndDeletesLater)
{
    juce::Component owner;
    owner.setSize (640, 480);
    std::unique_ptr<juce::Component> slot;

    auto first = std::make_unique<ConfirmDialog> ("A", "", "Yes", false);
    // A SafePointer turns null when its component is deleted, which lets the test watch lifetimes
    // after ownership has moved into the slot.
    juce::Component::SafePointer<juce::Component> firstAlive (first.get());
    dialog::showInSlot (owner, slot, std::move (first));
    auto second = std::make_unique<ConfirmDialog> ("B", "", "Yes", false);
    auto* secondRaw = second.get();
    juce::Component::SafePointer<juce::Component> secondAlive (secondRaw);
    int answers = 0;
    bool aliveInCallback = false;
    secondRaw->onResult = [&] (bool)
    {
        ++answers;
        dialog::dismissSlot (owner, slot);
        // The callback runs inside the dialog's own mouse handling, so the dialog must outlive
        // dismissSlot while already detached from the owner. The null check comes first because
        // secondRaw may be dereferenced only while the dialog lives.
        aliveInCallback = secondAlive != nullptr && secondRaw->getParentComponent() == nullptr;
    };
    dialog::showInSlot (owner, slot, std::move (second));
    // No messages have run yet, so replacing deletes the old dialog at once, unlike dismissing.
    EXPECT_EQ (firstAlive, nullptr) << "a new dialog deletes the previous one";
    EXPECT_EQ (owner.getNumChildComponents(), 1);
    EXPECT_EQ (slot.get(), secondRaw);
    EXPECT_EQ (secondRaw->getBounds(), owner.getLocalBounds());

    test::click (*secondRaw, secondRaw->getConfirmButtonBounds().getCentre());
    EXPECT_EQ (answers, 1);
    EXPECT_TRUE (aliveInCallback);
    EXPECT_EQ (slot, nullptr);
    EXPECT_EQ (owner.getNumChildComponents(), 0);
    // The deferred deletion happens only when the message loop runs; before this the dialog is out
    // of the slot but still exists.
    test::runMessages (50);
    EXPECT_EQ (secondAlive, nullptr);
}

// Keyboard focus needs a real window, so the owner goes on the desktop and the test is skipped
// without a display. The sibling gives the order meaning: the child with the highest index is in
// front.
TEST (OverlaySlot, ShownDialogIsInFrontWithTheFocus)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::PausedLeakCheck pausedLeakCheck;
    test::ForgivingXErrors forgiving;
    juce::Component owner;
    juce::Component other;
    owner.addAndMakeVisible (other);
    owner.setBounds (50, 50, 640, 480);
    owner.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    owner.setVisible (true);
    test::runMessages (50);
    std::unique_ptr<juce::Component> slot;
    dialog::showInSlot (owner, slot, std::make_unique<SketchOpenDialog>());
    EXPECT_EQ (owner.getChildComponent (owner.getNumChildComponents() - 1), slot.get());
    // Passing false asks for focus on the dialog itself; focus on one of its children would not
    // count.
    EXPECT_TRUE (slot->hasKeyboardFocus (false));
    dialog::dismissSlot (owner, slot);
    owner.removeFromDesktop();
    // Lets the dismissed dialog's pending deletion run before the test ends.
    test::runMessages (30);
}

} // namespace
} // namespace tq
