// The Equation panel: editor height and the sliders its text uses, the field parse rules, the
// chips and examples, the number fields' Space, Ctrl+Return and Return through a real window's
// key handling, the Play label on the timer, the status and caption texts and chip pixels.

#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/EquationDialog.h"

#include "app/UiStyle.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace tq
{
namespace
{

using test::kLeft;
using test::mouseAt;

// Runs the message loop for about the given number of milliseconds, so that timer ticks and posted
// messages are handled before the next expectation looks at their result.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Builds a fresh panel for each test at the UI scale given as the test parameter, in percent. The
// panel's callbacks do nothing but count their calls, so a test takes a count before an action and
// checks the difference after it.
class EquationDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // The scale is set before the panel is constructed and sized, so that whatever the panel
        // lays out in scaled units already uses the test's scale and not the one held in the
        // settings.
        scale = std::make_unique<test::ScopedUiScale> (GetParam());
        dialog = std::make_unique<EquationDialog> (EquationGen::Settings {});
        dialog->onSettingsChanged = [this] (const EquationGen::Settings&) { ++changes; };
        dialog->onLayoutChanged = [this] { ++layouts; };
        dialog->onPlace = [this] { ++places; };
        dialog->onClose = [this] { ++closes; };
        dialog->onSpaceKey = [this] { ++spaces; };
        dialog->onReturnFocus = [this] { ++focusReturns; };
        dialog->setSize (static_cast<int> (460 * s()), static_cast<int> (700 * s()));
    }

    // The scale as a factor, 1.0 for 100 and 2.0 for 200. The tests write expected geometry in
    // unscaled units and multiply by this, so one set of numbers serves both runs.
    float s() const { return GetParam() / 100.0f; }

    // Stands in for typing. setText is told not to notify, so the listener method is called by
    // hand, which makes one edit produce exactly one call. Leaving out the second line would
    // change the text without the panel parsing it.
    void type (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText (text, false);
        dialog->textEditorTextChanged (editor);
    }
    // A full click on the centre of a hit area: the button is down for the press and no button is
    // held in the release. The rectangle is taken by value, so it keeps its numbers even when the
    // press lays the panel out again.
    void press (juce::Rectangle<float> r)
    {
        dialog->mouseDown (mouseAt (*dialog, r.getCentre(), kLeft));
        dialog->mouseUp (mouseAt (*dialog, r.getCentre(), {}));
    }

    // Members are destroyed in reverse order, so the panel goes first and the saved UI scale is
    // put back after it. Swapping these two lines would change the scale under a live panel.
    std::unique_ptr<test::ScopedUiScale> scale;
    std::unique_ptr<EquationDialog> dialog;
    int changes = 0, layouts = 0, places = 0, closes = 0, spaces = 0, focusReturns = 0;
};

// Each TEST_P of this fixture runs once at 100 and once at 200 percent, which catches a length
// that was not multiplied by the scale, since at 100 percent the two look the same.
INSTANTIATE_TEST_SUITE_P (UiScales, EquationDialogTest, ::testing::Values (100, 200));

TEST_P (EquationDialogTest, EditorHeightFollowsTheLineCount)
{
    struct Case
    {
        const char* text;
        float units;
    };
    // Up to two lines take the minimum of 48 units, and each further line adds 18: three lines
    // give 48 + 18 = 66, seven give 48 + 5 * 18 = 138. Ten lines still give 138, so the height
    // stops growing at seven.
    for (const auto& c : { Case { "", 48 }, Case { "sin(x)", 48 }, Case { "u = x\ny = u", 48 }, Case { "a\nb\nc", 66 },
                           Case { "1\n2\n3\n4\n5\n6\n7", 138 }, Case { "1\n2\n3\n4\n5\n6\n7\n8\n9\n10", 138 } })
    {
        SCOPED_TRACE (c.text);
        type (dialog->getEquationEditor(), c.text);
        EXPECT_FLOAT_EQ (dialog->getEditorHeight(), c.units);
        // getEditorHeight is in unscaled units while the component's own height is in whole
        // pixels, hence the scaling and rounding here. The status line then starts at 38 + 48 + 4
        // = 90 units for a short text, which is 180 pixels at 200 percent.
        EXPECT_EQ (dialog->getEquationEditor().getHeight(), juce::roundToInt (c.units * s()));
        EXPECT_FLOAT_EQ (dialog->getHits().status.getY(), (38 + c.units + 4) * s());
    }
}

TEST_P (EquationDialogTest, SlidersFollowTheParametersTheTextUses)
{
    // The plot's position before any edit serves as the baseline. Each shown slider pushes the
    // plot down by 22 units, so two sliders move it 44 pixels at 100 percent and 88 at 200.
    const float plotBefore = dialog->getHits().plot.getY();
    struct Case
    {
        const char* text;
        std::array<bool, 4> shown;
        bool layoutChange;
    };
    // The cases run in order on one panel, and layoutChange is relative to the case before. The
    // second text shows the same two sliders as the first, so it must not ask for a new layout;
    // reordering the rows would make these flags wrong.
    const Case cases[] = {
        { "y = a*sin(b*x)", { true, true, false, false }, true },
        { "y = a*cos(b*x)", { true, true, false, false }, false },
        { "y = a*cos(b*x", { false, false, false, false }, true },  // a syntax error hides them
        { "y = c + d*x", { false, false, true, true }, true },
        { "u = a", { false, false, false, false }, true },           // no main expression
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const int before = layouts;
        type (dialog->getEquationEditor(), c.text);
        int shown = 0;
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (dialog->isSliderShown (k), c.shown[(size_t) k]) << k;
            EXPECT_EQ (dialog->getSlider (k).isVisible(), c.shown[(size_t) k]) << k;
            shown += c.shown[(size_t) k] ? 1 : 0;
        }
        // A change of the shown set reports one layout change however many sliders appear or
        // vanish; going from none to c and d is still one call.
        EXPECT_EQ (layouts - before, c.layoutChange ? 1 : 0);
        EXPECT_NEAR (dialog->getHits().plot.getY() - plotBefore, 22 * shown * s(), 0.01);
    }
    // Shown sliders stack 22 apart from the examples' bottom + 8.
    type (dialog->getEquationEditor(), "y = a*x + b");
    const float top = dialog->getHits().examples.getBottom() + 8 * s();
    EXPECT_EQ (dialog->getSlider (0).getY(), juce::roundToInt (top));
    EXPECT_EQ (dialog->getSlider (1).getY(), juce::roundToInt (top + 22 * s()));
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // setting can be read on the next line without running the message loop.
    dialog->getSlider (1).setValue (2.5, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (dialog->settings.b, 2.5);
}

TEST_P (EquationDialogTest, FieldTextsParseByTheirRules)
{
    using F = EquationDialog::Field;
    using Member = double EquationGen::Settings::*;
    struct Case
    {
        F field;
        const char* text;
        Member member;
        double expected;
        // Decides what the pitch field writes. With span fit on, its number goes to pitchSpan;
        // with it off, to semitonesPerY, as the row with 24 shows.
        bool spanFit = true;
    };
    // Untouched defaults. A row that expects a member of this object says that the text is refused
    // and the setting keeps its value.
    const EquationGen::Settings d;
    // Bars count from 1 and hold four beats here, so start bar 3 becomes (3 - 1) * 4 = 8 beats and
    // a length of 2 becomes 8. Bad input is handled per field: bar 0 and a length of -1 are
    // refused, a break of -3 becomes 0, and an empty centre gives 0. Without a pitch parser, "C4"
    // is refused like any other word.
    const Case cases[] = {
        { F::startBarField, "0", &EquationGen::Settings::startBeat, d.startBeat },
        { F::startBarField, "1", &EquationGen::Settings::startBeat, 0.0 },
        { F::startBarField, " 3 ", &EquationGen::Settings::startBeat, 8.0 },
        { F::lengthField, "2", &EquationGen::Settings::lengthBeats, 8.0 },
        { F::lengthField, "-1", &EquationGen::Settings::lengthBeats, d.lengthBeats },
        { F::pitchField, "0", &EquationGen::Settings::pitchSpan, d.pitchSpan },
        { F::pitchField, "-12", &EquationGen::Settings::pitchSpan, -12.0 },
        { F::pitchField, "24", &EquationGen::Settings::semitonesPerY, 24.0, false },
        { F::xFromField, "abc", &EquationGen::Settings::xFrom, d.xFrom },
        { F::xFromField, "1e1", &EquationGen::Settings::xFrom, 10.0 },
        { F::xToField, "-2.5", &EquationGen::Settings::xTo, -2.5 },
        { F::unitField, "0", &EquationGen::Settings::semitonesPerY, d.semitonesPerY },
        { F::unitField, "7", &EquationGen::Settings::semitonesPerY, 7.0 },
        { F::breakField, "-3", &EquationGen::Settings::breakAtJumps, 0.0 },
        { F::clipField, "36", &EquationGen::Settings::clipPastSpan, 36.0 },
        { F::clipField, "x", &EquationGen::Settings::clipPastSpan, d.clipPastSpan },
        { F::centreField, "200", &EquationGen::Settings::centrePitch, d.centrePitch },
        { F::centreField, "64.5", &EquationGen::Settings::centrePitch, 64.5 },
        { F::centreField, "", &EquationGen::Settings::centrePitch, 0.0 },
        { F::centreField, "C4", &EquationGen::Settings::centrePitch, d.centrePitch },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.field) + " '" + c.text + "'");
        // Each row starts from the defaults. Otherwise a value accepted in an earlier row would
        // still be there when a later row expects the default to survive.
        dialog->settings = {};
        dialog->settings.spanFit = c.spanFit;
        const int before = changes;
        type (dialog->getField (c.field), c.text);
        EXPECT_DOUBLE_EQ (dialog->settings.*(c.member), c.expected);
        // The change callback runs once for each edit, also when the text is refused and no
        // setting has moved.
        EXPECT_EQ (changes, before + 1);
    }

    // With a pitch parser the Centre field reads note names; plain numbers still pass.
    dialog->settings = {};
    // This parser answers -1 for anything but "E4". The field must then fall back to reading the
    // text as a number, which is how "72" still gives 72 below.
    dialog->parsePitch = [] (const juce::String& t) { return t == "E4" ? 64.0 : -1.0; };
    type (dialog->getField (F::centreField), "E4");
    EXPECT_DOUBLE_EQ (dialog->settings.centrePitch, 64.0);
    type (dialog->getField (F::centreField), "72");
    EXPECT_DOUBLE_EQ (dialog->settings.centrePitch, 72.0);
}

TEST_P (EquationDialogTest, SyncWritesFieldsInBarsAndPlainNumbers)
{
    // Numbers are shown with at most three decimals and without trailing zeros, so 0.0004 shrinks
    // to "0" and not "0.000".
    for (auto [value, text] : { std::pair { 16.0, "16" }, std::pair { 0.5, "0.5" }, std::pair { -6.283185, "-6.283" },
                                std::pair { 0.0004, "0" }, std::pair { 100.25, "100.25" } })
        EXPECT_EQ (EquationDialog::formatFieldNumber (value), text);

    // With three beats to the bar, a length of 2 bars is 6 beats. In the other direction a start
    // of 6 beats is bar 6 / 3 + 1 = 3, so both conversions depend on beatsPerBar and only the
    // start carries the offset of one.
    dialog->beatsPerBar = 3.0;
    type (dialog->getField (EquationDialog::lengthField), "2");
    EXPECT_DOUBLE_EQ (dialog->settings.lengthBeats, 6.0);
    dialog->settings.startBeat = 6.0;
    dialog->formatPitch = [] (double p) { return "pitch " + juce::String (p); };
    // The start beat was written straight into the settings, which leaves the field texts behind.
    // This call writes them again from the settings, the centre going through formatPitch.
    dialog->syncRangeFields();
    EXPECT_EQ (dialog->getField (EquationDialog::lengthField).getText(), "2");
    EXPECT_EQ (dialog->getField (EquationDialog::startBarField).getText(), "3");
    EXPECT_EQ (dialog->getField (EquationDialog::centreField).getText(), "pitch 60");
    EXPECT_EQ (dialog->getField (EquationDialog::xFromField).getText(), "-6.283");
    EXPECT_EQ (dialog->getEquationEditor().getText(), "sin(x)");
}

TEST_P (EquationDialogTest, ModeChipsMoveTheSnapUntilASnapIsChosen)
{
    const auto& h = dialog->getHits();
    press (h.notes);
    EXPECT_TRUE (dialog->settings.notesMode);
    // While no snap has been chosen by hand, the mode chips choose it: Notes sets snap 1 and Glide
    // sets it back to 0.
    EXPECT_EQ (dialog->settings.snapMode, 1);
    press (h.glide);
    EXPECT_FALSE (dialog->settings.notesMode);
    EXPECT_EQ (dialog->settings.snapMode, 0);

    // The More section's chips only react while it is open.
    press (h.snaps[2]);
    // The snap chips have hit areas even while the section is closed, so the press handler has to
    // check that it is open; a press here must leave the snap unchosen.
    EXPECT_FALSE (dialog->isSnapChosen());
    press (h.more);
    EXPECT_TRUE (dialog->isMoreOpen());
    EXPECT_EQ (layouts, 1);
    EXPECT_TRUE (dialog->getField (EquationDialog::xFromField).isVisible());
    EXPECT_FALSE (dialog->getField (EquationDialog::unitField).isVisible());  // span fit on
    press (h.snaps[2]);
    EXPECT_TRUE (dialog->isSnapChosen());
    press (h.notes);
    press (h.glide);
    // Once a snap chip has been pressed, switching modes leaves the snap alone: after Notes and
    // Glide it is still 2 and not 0.
    EXPECT_EQ (dialog->settings.snapMode, 2);

    struct Step
    {
        int chip;
        double beats;
    };
    // Each chip halves the step of the one before it, from chip 0 with one beat to chip 3 with
    // 0.125. They are pressed out of order, so a handler that merely advanced to the next step
    // would fail.
    for (const auto& c : { Step { 0, 1.0 }, Step { 3, 0.125 }, Step { 2, 0.25 }, Step { 1, 0.5 } })
    {
        press (h.steps[(size_t) c.chip]);
        EXPECT_DOUBLE_EQ (dialog->settings.stepBeats, c.beats);
    }
    press (h.perY);
    EXPECT_FALSE (dialog->settings.spanFit);
    EXPECT_TRUE (dialog->getField (EquationDialog::unitField).isVisible());
    press (h.spanFit);
    EXPECT_TRUE (dialog->settings.spanFit);
}

TEST_P (EquationDialogTest, BeatsOctavesAndExamples)
{
    // 20 is below the 60 expected after the press, so the check further down proves that the
    // toggle itself widens the clip range.
    dialog->settings.clipPastSpan = 20.0;
    press (dialog->getHits().beatsOctaves);
    EXPECT_TRUE (dialog->settings.beatsOctaves);
    EXPECT_FALSE (dialog->settings.spanFit);
    EXPECT_DOUBLE_EQ (dialog->settings.semitonesPerY, 12.0);
    EXPECT_DOUBLE_EQ (dialog->settings.xFrom, 0.0);
    EXPECT_DOUBLE_EQ (dialog->settings.clipPastSpan, 60.0);
    // The toggle turns span fit off, so the pitch field now shows semitones per y unit, 12 for an
    // octave, in place of the pitch span.
    EXPECT_EQ (dialog->getField (EquationDialog::pitchField).getText(), "12");
    EXPECT_EQ (dialog->getSubtitle(), "x = beats from the start, 1 y = an octave  -  Cmd/Ctrl+Enter: place  (Y)");
    // A second press is a toggle back: span fit returns and so does the first subtitle.
    press (dialog->getHits().beatsOctaves);
    EXPECT_FALSE (dialog->settings.beatsOctaves);
    EXPECT_TRUE (dialog->settings.spanFit);
    EXPECT_EQ (dialog->getSubtitle(), "x runs across the bars, y is pitch  -  Cmd/Ctrl+Enter: place  (Y)");

    const auto& examples = getEquationExamples();
    // An assertion and not an expectation, because the loop below uses one index for both lists
    // and would read past the chips if there were fewer of them.
    ASSERT_EQ (dialog->getHits().exampleChips.size(), examples.size());
    for (size_t i = 0; i < examples.size(); ++i)
    {
        const auto& ex = examples[i];
        SCOPED_TRACE (ex.name);
        // Lowered before each example, so that a 60 found afterwards was set by this example and
        // not left over from the one before.
        dialog->settings.clipPastSpan = 12.0;
        const int before = layouts;
        press (dialog->getHits().exampleChips[i]);
        const auto& st = dialog->settings;
        EXPECT_EQ (st.text, ex.text);
        EXPECT_EQ (dialog->getEquationEditor().getText(), juce::String (ex.text));
        EXPECT_DOUBLE_EQ (st.a, ex.a);
        EXPECT_DOUBLE_EQ (st.xTo, ex.xTo);
        EXPECT_EQ (st.beatsOctaves, ex.beatsOctaves);
        EXPECT_EQ (st.spanFit, ! ex.beatsOctaves);
        EXPECT_EQ (layouts, before + 1);
        if (ex.beatsOctaves)
        {
            EXPECT_DOUBLE_EQ (st.semitonesPerY, 12.0);
            EXPECT_DOUBLE_EQ (st.clipPastSpan, 60.0);
            EXPECT_EQ (st.notesMode, ex.notesMode);
            EXPECT_EQ (st.snapMode, ex.notesMode ? 1 : 0);
        }
    }
}

TEST_P (EquationDialogTest, ExampleChipsWrapInsideTheWidth)
{
    // Checks the flow of the chips at the panel's current width and returns the number of rows, so
    // the same rules can be tested at two widths.
    const auto check = [this]
    {
        const auto& chips = dialog->getHits().exampleChips;
        // Chips in one row share the same y, so the number of distinct values is the number of
        // rows.
        std::set<float> rows;
        const float right = dialog->getWidth() - 14 * s();
        for (size_t i = 0; i < chips.size(); ++i)
        {
            rows.insert (chips[i].getY());
            EXPECT_FLOAT_EQ (chips[i].getHeight(), 18 * s());
            if (i > 0 && chips[i].getY() == chips[i - 1].getY())
            {
                EXPECT_NEAR (chips[i].getX(), chips[i - 1].getRight() + 5 * s(), 0.01);
            }
            if (i > 0 && chips[i].getY() != chips[i - 1].getY())
            {
                EXPECT_NEAR (chips[i].getY(), chips[i - 1].getY() + 23 * s(), 0.01);
                // A chip may start a new row only if it would not have fitted behind its
                // predecessor, gap included. The small tolerance covers float rounding at an exact
                // fit.
                EXPECT_GT (chips[i - 1].getRight() + 5 * s() + chips[i].getWidth(), right - 0.01f);  // it had to wrap
            }
            // A chip at the left margin is exempt from the right limit: it already has a row to
            // itself from the start, and wrapping could not make more room for it.
            if (chips[i].getX() > 14 * s() + 0.01f)
            {
                EXPECT_LE (chips[i].getRight(), right + 0.01f);
            }
        }
        // The first row takes 18 units and each further one 23, the chip's height plus a gap of 5.
        // Three rows are 18 + 2 * 23 = 64 units, before scaling.
        EXPECT_FLOAT_EQ (dialog->getExamplesHeight(), 18 + 23 * (static_cast<float> (rows.size()) - 1));
        return rows.size();
    };
    const auto wide = check();
    dialog->setSize (static_cast<int> (300 * s()), dialog->getHeight());
    EXPECT_GT (check(), wide);
}

TEST_P (EquationDialogTest, NumberFieldsSendSpaceAndDropPastedSpaces)
{
    // Casting to a reference throws when the field is of another type, so the test fails here
    // instead of going on with an ordinary editor.
    auto& length = dynamic_cast<EquationDialog::NumberEditor&> (dialog->getField (EquationDialog::lengthField));
    length.setText ("4", false);
    EXPECT_TRUE (length.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (spaces, 1);
    // A lone space arriving as text is treated like the Space key: it is reported once and not
    // inserted. A longer text such as "1 000" only loses its spaces and reports nothing.
    length.insertTextAtCaret (" ");
    EXPECT_EQ (spaces, 2);
    EXPECT_EQ (length.getText(), "4");
    length.setText ("", false);
    length.insertTextAtCaret ("1 000");
    EXPECT_EQ (length.getText(), "1000");
    EXPECT_EQ (spaces, 2);

    auto& centre = dialog->getField (EquationDialog::centreField);
    // The Centre field is an ordinary text editor, because its text may be a note name and "C 4"
    // must keep its space.
    EXPECT_EQ (dynamic_cast<EquationDialog::NumberEditor*> (&centre), nullptr);
    centre.setText ("C", false);
    centre.moveCaretToEnd();
    centre.insertTextAtCaret (" 4");
    EXPECT_EQ (centre.getText(), "C 4");
    EXPECT_EQ (spaces, 2);
}

// The display's input focus is shared with the windows of tests running beside this one: a
// grab holds only while this window has it, so it is asked for until it holds.
bool takeFocus (juce::Component& c)
{
    // Gives up after 100 attempts with 20 ms of message loop between them, about two seconds, and
    // then returns false. The argument false means that focus held by a child component does not
    // count.
    for (int attempt = 0; attempt < 100 && ! c.hasKeyboardFocus (false); ++attempt)
    {
        c.grabKeyboardFocus();
        if (! c.hasKeyboardFocus (false))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    return c.hasKeyboardFocus (false);
}

TEST_P (EquationDialogTest, KeysThroughAWindow)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    dialog->addToDesktop (0);
    dialog->setVisible (true);
    auto* peer = dialog->getPeer();
    ASSERT_NE (peer, nullptr);
    // JUCE maps commandModifier to Cmd on macOS and to Ctrl elsewhere, so this one key press
    // covers both forms of the shortcut.
    const juce::KeyPress ctrlReturn (juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress plainReturn (juce::KeyPress::returnKey);
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    struct Case
    {
        juce::TextEditor* editor;
        bool placesOnCtrlReturn;
    };
    // Every editor is expected to place on Ctrl+Return except the Centre field, which is excluded
    // by its flag in the loop below.
    std::vector<Case> cases { { &dialog->getEquationEditor(), true } };
    for (int f = 0; f < EquationDialog::numFields; ++f)
        cases.push_back ({ &dialog->getField ((EquationDialog::Field) f), f != EquationDialog::centreField });
    dialog->setSize (dialog->getWidth(), dialog->getHeight());
    press (dialog->getHits().more);  // the More fields are shown and focusable
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (i);
        auto& c = cases[i];
        // The unit field stays hidden while span fit is on, even with the More section open, and a
        // hidden component cannot take keyboard focus.
        if (! c.editor->isVisible())
            continue;
        ASSERT_TRUE (takeFocus (*c.editor));
        const int placed = places;
        peer->handleKeyPress (ctrlReturn);
        // A text editor may pass a key on through a posted message, so the loop has to run before
        // the counters are compared.
        pump (20);
        EXPECT_EQ (places - placed, c.placesOnCtrlReturn ? 1 : 0);

        // Focus is taken again for the second key, because another window may have grabbed it
        // while the message loop was running.
        ASSERT_TRUE (takeFocus (*c.editor));
        const int closed = closes;
        peer->handleKeyPress (escape);
        pump (20);
        EXPECT_EQ (closes - closed, 1);
    }

    // A plain Return in a single-line field syncs every field and hands focus back.
    auto& start = dialog->getField (EquationDialog::startBarField);
    // Set without a notification, so the stored length is still the default of four bars. The
    // Return pressed in the start field must replace this text with "4", which shows that all
    // fields are rewritten and not just the one with focus.
    dialog->getField (EquationDialog::lengthField).setText ("oops", false);
    ASSERT_TRUE (takeFocus (start));
    const int returned = focusReturns;
    peer->handleKeyPress (plainReturn);
    pump (20);
    EXPECT_EQ (dialog->getField (EquationDialog::lengthField).getText(), "4");
    EXPECT_EQ (focusReturns - returned, 1);
    // In the equation editor Return is a new line.
    ASSERT_TRUE (takeFocus (dialog->getEquationEditor()));
    dialog->getEquationEditor().moveCaretToEnd();
    peer->handleKeyPress (plainReturn);
    pump (20);
    EXPECT_EQ (dialog->getEquationEditor().getText(), "sin(x)\n");
    dialog->removeFromDesktop();
}

TEST_P (EquationDialogTest, OnlyCtrlReturnIsConsumedByTheKeyListener)
{
    using M = juce::ModifierKeys;
    struct Case
    {
        int key;
        int mods;
        bool consumed;
    };
    // Shift may be held as well as the command key, but Return without the command key is not
    // consumed and so goes on to the editor, which needs it for a new line.
    for (const auto& c : { Case { juce::KeyPress::returnKey, M::commandModifier, true },
                           Case { juce::KeyPress::returnKey, M::commandModifier | M::shiftModifier, true },
                           Case { juce::KeyPress::returnKey, 0, false }, Case { juce::KeyPress::returnKey, M::shiftModifier, false },
                           Case { juce::KeyPress::escapeKey, M::commandModifier, false }, Case { 'y', M::commandModifier, false } })
    {
        SCOPED_TRACE (juce::String (c.key) + " " + juce::String (c.mods));
        const int before = places;
        // The listener method is called directly with the editor as the source of the key, so this
        // test needs no window or focus and also runs without a display.
        EXPECT_EQ (dialog->keyPressed (juce::KeyPress (c.key, M (c.mods), 0), &dialog->getEquationEditor()), c.consumed);
        EXPECT_EQ (places - before, c.consumed ? 1 : 0);
    }
    dialog->textEditorEscapeKeyPressed (dialog->getField (EquationDialog::centreField));
    EXPECT_EQ (closes, 1);
}

TEST_P (EquationDialogTest, PlayLabelFollowsIsPlayingOnTheTimer)
{
    bool playing = false;
    // The panel asks this callback from its timer, so changing the variable alone does not alter
    // the label. Each wait must be long enough for a tick to come before the text is read.
    dialog->isPlaying = [&] { return playing; };
    pump (150);
    EXPECT_EQ (dialog->getPlayButton().text, "Play");
    playing = true;
    pump (250);
    EXPECT_EQ (dialog->getPlayButton().text, "Stop");
    playing = false;
    pump (250);
    EXPECT_EQ (dialog->getPlayButton().text, "Play");

    int toggles = 0;
    dialog->onPlayToggle = [&] { ++toggles; };
    auto& play = dialog->getPlayButton();
    play.mouseUp (mouseAt (play, play.getLocalBounds().getCentre().toFloat(), {}));
    EXPECT_EQ (toggles, 1);
    auto& place = dialog->getPlaceButton();
    place.mouseUp (mouseAt (place, place.getLocalBounds().getCentre().toFloat(), {}));
    EXPECT_EQ (places, 1);
    EXPECT_TRUE (place.lit);
    EXPECT_EQ (place.text, "Place");
    EXPECT_EQ (dialog->getCancelButton().text, "Cancel");
}

TEST_P (EquationDialogTest, StatusLines)
{
    struct Case
    {
        size_t notes;
        bool notesMode;
        const char* message;
        const char* expected;
    };
    // The hint about breaks needs more than one note and the glide mode, so one note or notes mode
    // gives just the count. A message replaces the whole line, count included.
    const Case cases[] = {
        { 0, false, "", "0 notes" },
        { 1, false, "", "1 note" },
        { 5, false, "", "5 notes  -  breaks where the curve jumps or leaves the window" },
        { 5, true, "", "5 notes" },
        { 5, false, "Unknown name: q", "Unknown name: q" },
    };
    for (const auto& c : cases)
    {
        dialog->previewNotes.assign (c.notes, NoteData {});
        dialog->settings.notesMode = c.notesMode;
        dialog->previewMessage = c.message;
        EXPECT_EQ (dialog->getStatusText(), c.expected);
    }
}

TEST_P (EquationDialogTest, ChosenChipsAndThePlotByPixel)
{
    // Samples 3 units inside the left edge at half height, where the chip's fill can be read.
    const auto inside = [this] (juce::Rectangle<float> r) { return juce::Point<int> ((int) (r.getX() + 3 * s()), (int) r.getCentreY()); };
    dialog->previewNotes = { NoteData {} };
    dialog->previewNotes[0].len = 4.0;
    auto image = test::paintToImage (*dialog);
    const auto glide = image.getPixelAt (inside (dialog->getHits().glide).x, inside (dialog->getHits().glide).y);
    const auto notes = image.getPixelAt (inside (dialog->getHits().notes).x, inside (dialog->getHits().notes).y);
    EXPECT_GT (glide.getGreen(), notes.getGreen() + 15);  // the chosen chip is tinted green
    EXPECT_GT (glide.getGreen(), glide.getRed() + 15);

    // One flat note: a green line across the plot's middle.
    const auto plot = dialog->getHits().plot;
    const auto mid = image.getPixelAt ((int) plot.getCentreX(), (int) plot.getCentreY());
    EXPECT_GT (mid.getGreen(), 150);
    const auto above = image.getPixelAt ((int) plot.getCentreX(), (int) (plot.getY() + 10 * s()));
    EXPECT_LT (above.getGreen(), 60);

    press (dialog->getHits().notes);
    image = test::paintToImage (*dialog);
    const auto notesAfter = image.getPixelAt (inside (dialog->getHits().notes).x, inside (dialog->getHits().notes).y);
    // Compared exactly: the newly chosen chip must have the very colour that the other one had
    // while it was chosen.
    EXPECT_EQ (notesAfter, glide);
}

TEST_P (EquationDialogTest, DensePreviewsKeepEachNotesPitch)
{
    // 1,000 notes narrower than the line, alternating an octave apart, one with a bend down to
    // the middle: two green bands, dark between them except where the bend is.
    for (int i = 0; i < 1000; ++i)
    {
        NoteData n;
        // Even notes get 60 and odd ones 72. The panel is 460 pixels wide at 100 percent, so more
        // than two notes share a pixel column, and averaging their pitches would light the middle.
        n.nn = i % 2 == 0 ? 60 : 72;
        n.start = i * 0.25;
        n.len = 0.25;
        dialog->previewNotes.push_back (n);
    }
    auto& bend = dialog->previewNotes[500];
    // Note 500 is even, so it starts at 60, and the bend of 6 semitones takes it to 66, halfway
    // between the bands. It begins at beat 125 of 250, which is why the middle is sampled at 0.5
    // across.
    bend.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 6.0 } };
    const auto image = test::paintToImage (*dialog);
    const auto inner = dialog->getHits().plot.reduced (8 * s());
    // Takes fractions of the plot's inner area, with y growing downwards. The 0.999 used for the
    // lower band stays on the last pixel row, where 1.0 would land just below it.
    const auto at = [&] (float fx, float fy) { return image.getPixelAt ((int) (inner.getX() + fx * inner.getWidth()), (int) (inner.getY() + fy * inner.getHeight())); };
    EXPECT_GT (at (0.25f, 0.0f).getGreen(), 150);  // pitch 72 at the top
    EXPECT_GT (at (0.25f, 0.999f).getGreen(), 150);  // pitch 60 at the bottom
    EXPECT_LT (at (0.25f, 0.5f).getGreen(), 60);
    EXPECT_GT (at (0.5f, 0.5f).getGreen(), 150);  // the bend reaches the middle
}

TEST_P (EquationDialogTest, PressesReturnFocusFirstAndCloseAndDrag)
{
    press (dialog->getHits().close);
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (focusReturns, 1);
    const auto start = dialog->getPosition();
    const auto at = dialog->getHits().title.getCentre();
    // There is no release here, so the second focus return must come from the press itself. The
    // position check shows that a press on the title does not move the panel before a drag.
    dialog->mouseDown (mouseAt (*dialog, at, kLeft));
    EXPECT_EQ (focusReturns, 2);
    EXPECT_EQ (dialog->getPosition(), start);
}

} // namespace
} // namespace tq
