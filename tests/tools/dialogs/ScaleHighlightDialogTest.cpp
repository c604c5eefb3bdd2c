// The Scale Highlight panel: its layout at UI scale 1 and 2, the texts (spelling, hint,
// brightness), the presses and what they call, the painted state by pixel, and the panel the
// roll opens by default.

#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/ScaleHighlightDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "files/NoteFixtures.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "tools/dialogs/GeneratorWidgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tq
{
namespace
{

using test::kLeft;
using test::mouseAt;

// Panel height at a UI scale: 456 units when on in a 12-tone grid, 404 when on in another grid and
// 176 when off, where twelve makes no difference. The product is truncated to whole pixels, so at
// scale 2 the three heights are 912, 808 and 352.
int heightFor (bool on, bool twelve, float s)
{
    return static_cast<int> ((on ? (twelve ? 456 : 404) : 176) * s);
}

// The test parameter is the UI scale in percent. The tests work on one real dialog, send mouse
// events straight to its handlers and read the results from its getters, from the recorded
// callbacks or from a painted image.
class ScaleHighlightDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // The scale has to be in force before open, because both the size given to the dialog and
        // the layout worked out from it depend on it.
        scale = std::make_unique<test::ScopedUiScale> (GetParam());
        // The three callbacks write to one list, so a test can check the order between different
        // callbacks and not just how often one ran.
        dialog.onChange = [this] { calls.push_back ("change"); };
        dialog.onResize = [this] (bool on) { calls.push_back (on ? "resize on" : "resize off"); };
        dialog.onDone = [this] { calls.push_back ("done"); };
        open (true, true);
    }

    // Loads a fresh set of values and then gives the dialog the matching height. The on argument
    // overwrites v.on, so a caller need not set it in v. It leaves the recorded calls alone: a
    // test that opens the panel again and counts calls has to clear them itself.
    void open (bool on, bool twelve, ScalePanelValues v = {}, bool guessed = false)
    {
        v.on = on;
        dialog.setup (v, guessed, twelve);
        dialog.setSize (static_cast<int> (360 * s()), heightFor (on, twelve, s()));
    }

    // The percent parameter as a factor: 200 gives 2.0.
    float s() const { return GetParam() / 100.0f; }

    // A full click sent directly to the dialog: the left button is down for the press and no
    // button is held for the release. No message loop is needed.
    void press (juce::Point<float> at)
    {
        dialog.mouseDown (mouseAt (dialog, at, kLeft));
        dialog.mouseUp (mouseAt (dialog, at, {}));
    }

    // A point two pixels inside the left edge, at mid height. Pressing there shows that a cell
    // reacts near its border and not just on the label in its middle.
    static juce::Point<float> leftOf (juce::Rectangle<float> r) { return { r.getX() + 2.0f, r.getCentreY() }; }

    // Declared before the dialog, so it is destroyed after it and the UI scale stays in force for
    // the dialog's whole teardown.
    std::unique_ptr<test::ScopedUiScale> scale;
    ScaleHighlightDialog dialog;
    std::vector<std::string> calls;
};

INSTANTIATE_TEST_SUITE_P (UiScales, ScaleHighlightDialogTest, ::testing::Values (100, 200));

TEST_P (ScaleHighlightDialogTest, CellsButtonsAndRowsSitByTheirRules)
{
    const auto l = dialog.getLayout();
    // L is the left margin and IW the width between the two margins: 360 - 36 = 324 at scale 1 and
    // 648 at scale 2. The positions below are built from these two and k.
    const float k = s(), L = 18 * k, IW = dialog.getWidth() - 36 * k;
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (i);
        // Twelve roots share one row. At scale 1 the pitch is 324 / 12 = 27, and a cell is 25
        // wide, which leaves a gap of 2.
        EXPECT_EQ (l.roots[(size_t) i], juce::Rectangle<float> (L + i * IW / 12, 104 * k, IW / 12 - 2 * k, 26 * k));
        // Scales stand in two rows of six, so the integer division i / 6 picks the row. At scale
        // 1, cell 7 is column 1 of the second row: x = 18 + 54 = 72, y = 154 + 28 = 182.
        EXPECT_EQ (l.scales[(size_t) i],
                   juce::Rectangle<float> (L + (i % 6) * IW / 6, 154 * k + (i / 6) * 28 * k, IW / 6 - 2 * k, 24 * k));
    }
    // Done is centred between the margins and hangs from the bottom edge, so it moves when the
    // panel changes height. At scale 1 and height 456 it starts at x = 132, y = 414.
    EXPECT_EQ (l.done, juce::Rectangle<float> (L + (IW - 96 * k) / 2, dialog.getHeight() - 42 * k, 96 * k, 30 * k));
    EXPECT_EQ (l.closeBox, juce::Rectangle<float> (dialog.getWidth() - 34 * k, 8 * k, 24 * k, 24 * k));
    EXPECT_EQ (l.flat.getRight(), L + IW);
    EXPECT_FLOAT_EQ (l.sharp.getRight(), l.flat.getX() - 3 * k);
    EXPECT_FLOAT_EQ (l.flat.getY(), 85 * k);

    // One label column, the widest of the four labels: the switches line up.
    const auto font = makeJuraMediumFont (14.0f);
    float widest = 0;
    for (const char* t : { "Scale", "Predictor", "Fold to Scale", "Name rows 1-7" })
        widest = std::max (widest, font.getStringWidthFloat (t));
    // The measured text is rounded up to a whole pixel before the gap of 8 units is added, so the
    // column is never narrower than its longest label.
    EXPECT_FLOAT_EQ (l.labelWidth, std::ceil (widest) + 8 * k);
    for (const auto& row : { l.predictorRow, l.foldRow, l.nameRowsRow })
    {
        EXPECT_FLOAT_EQ (row.getX(), L + l.labelWidth);
        EXPECT_FLOAT_EQ (row.getRight(), L + IW);
        EXPECT_FLOAT_EQ (row.getHeight(), 28 * k);
    }
    // The Scale row's label as wide as its own text: its switch and "On" end before Lock to Scale.
    EXPECT_FLOAT_EQ (l.scaleRow.getX(), L + std::ceil (font.getStringWidthFloat ("Scale")) + 8 * k);
    // 92 units is the room a switch takes together with its state text; the Lock to Scale check
    // below uses the same figure.
    EXPECT_LE (l.scaleRow.getX() + 92 * k, l.lockX);
    // "Lock to Scale" ends with its state text at the inner edge; "Scale" stops 4 before it.
    EXPECT_FLOAT_EQ (l.lockX + l.lockLabelWidth + 92 * k, L + IW);
    EXPECT_FLOAT_EQ (l.scaleRow.getRight(), l.lockX - 4 * k);
    // The track starts 6 units after the label column and is 56 units shorter than the space left,
    // which keeps 50 units free at its right end.
    EXPECT_EQ (l.brightnessTrack, juce::Rectangle<float> (L + l.labelWidth + 6 * k, 312 * k, IW - l.labelWidth - 56 * k, 28 * k));
    // Snap and Remove split the inner width evenly around a gap of 6 units: (324 - 6) / 2 = 159
    // each at scale 1.
    EXPECT_EQ (l.snap.getWidth(), (IW - 6 * k) / 2);
    EXPECT_FLOAT_EQ (l.remove.getX(), l.snap.getRight() + 6 * k);

    // With the panel off the Scale row reaches the inner edge, since it no longer has to stop
    // short of the Lock switch.
    open (false, true);
    EXPECT_FLOAT_EQ (dialog.getLayout().scaleRow.getRight(), L + IW);  // no Lock switch while off
    EXPECT_TRUE (dialog.getLayout().lockRow.isEmpty());
}

TEST_P (ScaleHighlightDialogTest, RootLabelsFollowTheSpelling)
{
    const char* sharps[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const char* flats[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    for (int pc = 0; pc < 12; ++pc)
    {
        // The default values spell with sharps, so these labels are checked before anything is
        // pressed.
        EXPECT_EQ (dialog.getRootLabel (pc), sharps[pc]);
    }
    press (dialog.getLayout().flat.getCentre());
    EXPECT_TRUE (dialog.getValues().flats);
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ (dialog.getRootLabel (pc), flats[pc]);
    press (dialog.getLayout().sharp.getCentre());
    EXPECT_FALSE (dialog.getValues().flats);
}

TEST_P (ScaleHighlightDialogTest, ChoosingARootOrAScaleSetsTheSpellingOfThatKey)
{
    struct Case
    {
        int root, scale;
        bool flats;
    };
    // Db major has five flats against seven sharps; F# major six against six (sharps); Bb minor
    // five flats against A# minor's seven sharps; Eb minor ties with D# minor (sharps); natural
    // roots read with sharps.
    const Case cases[] = { { 1, 0, true }, { 6, 0, false }, { 0, 0, false }, { 2, 0, false }, { 5, 0, false },
                           { 10, 1, true }, { 3, 1, false }, { 2, 1, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.root) + " " + juce::String (c.scale));
        // Opening again resets root, scale and spelling, so a spelling left by the case before
        // cannot make this one pass.
        open (true, true);
        // The scale goes first and the root second, so the spelling checked below is the one
        // worked out at the root press, with both parts of the key known.
        press (leftOf (dialog.getLayout().scales[(size_t) c.scale]));
        press (leftOf (dialog.getLayout().roots[(size_t) c.root]));
        EXPECT_EQ (dialog.getValues().root, c.root);
        EXPECT_EQ (dialog.getValues().scale, c.scale);
        EXPECT_EQ (dialog.getValues().flats, c.flats);
    }
    // A scale chosen after the root respells too: C# then Phrygian prefers sharps, Db major flats.
    open (true, true);
    press (leftOf (dialog.getLayout().roots[1]));
    EXPECT_TRUE (dialog.getValues().flats);
    press (leftOf (dialog.getLayout().scales[1]));
    // The expected spelling is computed with the shared helper from root 1 and the flags of scale
    // 1. The check is that a scale press applies that rule to the root already chosen.
    EXPECT_EQ (dialog.getValues().flats, prefersFlatSpelling (1, pitchClassMaskFromFlags (ScaleTable[1])));
}

// The hint is a fixed sentence with a guess in front of it when the values were guessed. The root
// is named in the spelling given by flats: root 3 reads Eb with flats set, root 6 reads F#
// without. Scale 2 is worded as major just like scale 0, and the last case shows that without a
// guess the first sentence is gone.
TEST_P (ScaleHighlightDialogTest, HintTextsWhileOff)
{
    struct Case
    {
        int root, scale;
        bool flats, guessed;
        const char* start;
    };
    const juce::String tail = "Turn it on to light up a key on the roll, lock notes to it, or fold away the rows outside it.";
    const Case cases[] = { { 0, 0, false, true, "Your notes look like C major. " },
                           { 9, 1, false, true, "Your notes look like A minor. " },
                           { 3, 0, true, true, "Your notes look like Eb major. " },
                           { 6, 2, false, true, "Your notes look like F# major. " },
                           { 9, 1, false, false, "" } };
    for (const auto& c : cases)
    {
        ScalePanelValues v;
        v.root = c.root, v.scale = c.scale, v.flats = c.flats;
        open (false, true, v, c.guessed);
        EXPECT_EQ (dialog.getHintText(), juce::String (c.start) + tail);
    }
}

TEST_P (ScaleHighlightDialogTest, TheScaleSwitchChangesThenResizes)
{
    open (false, true);
    // Taken while off and used again while on. That works because the left edge follows from the
    // width of the Scale label, which does not change; it is the right edge that moves in when the
    // Lock switch appears.
    const auto row = dialog.getLayout().scaleRow;
    press (row.getCentre());
    EXPECT_TRUE (dialog.getValues().on);
    // The change has to be reported before the resize. No clear is needed first, as setting up and
    // sizing the panel must not report anything.
    EXPECT_EQ (calls, (std::vector<std::string> { "change", "resize on" }));
    calls.clear();
    // The switch's label is not part of its click area.
    press ({ row.getX() - 2.0f, row.getCentreY() });
    EXPECT_TRUE (calls.empty());
    press ({ row.getX() + 1.0f, row.getCentreY() });
    EXPECT_FALSE (dialog.getValues().on);
    EXPECT_EQ (calls, (std::vector<std::string> { "change", "resize off" }));
}

TEST_P (ScaleHighlightDialogTest, WhileOffOnlyTheSwitchDoneAndCloseReact)
{
    open (false, true);
    dialog.setSize (dialog.getWidth(), heightFor (true, true, s()));  // the open layout's areas, still off
    // Read after the resize, because Done is placed from the bottom edge and would otherwise be
    // pressed at its old spot.
    const auto l = dialog.getLayout();
    for (auto p : { leftOf (l.roots[4]), leftOf (l.scales[3]), l.flat.getCentre(), l.predictorRow.getCentre(),
                    l.brightnessTrack.getCentre(), l.snap.getCentre() })
        press (p);
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (dialog.getValues().root, 0);
    press (l.closeBox.getCentre());
    press (l.done.getCentre());
    // The close box and Done both report done, and neither reports a change.
    EXPECT_EQ (calls, (std::vector<std::string> { "done", "done" }));
}

TEST_P (ScaleHighlightDialogTest, SwitchRowsToggleTheirValue)
{
    using Getter = bool (*) (const ScalePanelValues&);
    struct Case
    {
        const char* name;
        // A pointer to a member of Layout, so one loop can pick a different row rectangle for each
        // case. The getters are lambdas without captures, which convert to the plain function
        // pointer type above.
        juce::Rectangle<float> ScaleHighlightDialog::Layout::* row;
        Getter value;
    };
    const Case cases[] = {
        { "Predictor", &ScaleHighlightDialog::Layout::predictorRow, [] (const ScalePanelValues& v) { return v.predictor; } },
        { "Lock to Scale", &ScaleHighlightDialog::Layout::lockRow, [] (const ScalePanelValues& v) { return v.lock; } },
        { "Fold to Scale", &ScaleHighlightDialog::Layout::foldRow, [] (const ScalePanelValues& v) { return v.fold; } },
        { "Name rows 1-7", &ScaleHighlightDialog::Layout::nameRowsRow, [] (const ScalePanelValues& v) { return v.nameRows; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (true, true);
        // The list still holds the calls of the case before, and the count of two below is for
        // this row alone.
        calls.clear();
        const auto r = dialog.getLayout().*c.row;
        // One press near the right end turns the value on and one near the left end turns it off,
        // so the whole width of the row has to work as the switch. Two presses must give exactly
        // two calls.
        press ({ r.getRight() - 3.0f, r.getCentreY() });
        EXPECT_TRUE (c.value (dialog.getValues()));
        press (leftOf (r));
        EXPECT_FALSE (c.value (dialog.getValues()));
        EXPECT_EQ (calls.size(), 2u);
    }
}

TEST_P (ScaleHighlightDialogTest, BrightnessFollowsThePointerAcrossTheTrack)
{
    const auto t = dialog.getLayout().brightnessTrack;
    struct Case
    {
        float fraction;
        const char* readout;
    };
    // The press itself already sets the value: at the left edge of the track it reads 0% before
    // any drag.
    dialog.mouseDown (mouseAt (dialog, { t.getX(), t.getCentreY() }, kLeft));
    EXPECT_EQ (ScaleHighlightDialog::formatBrightness (dialog.getValues().brightness), "0%");
    // The track spans 0% to 300%, so half of it gives 150% and a third gives 100%. Fractions -0.5
    // and 2 lie outside the track and stop at the two ends.
    for (const auto& c : { Case { 1.0f, "300%" }, Case { 0.5f, "150%" }, Case { 1.0f / 3.0f, "100%" }, Case { -0.5f, "0%" },
                           Case { 2.0f, "300%" } })
    {
        // The drag keeps following the pointer outside the track, clamped.
        dialog.mouseDrag (mouseAt (dialog, { t.getX() + c.fraction * t.getWidth(), t.getY() - 40.0f }, kLeft));
        EXPECT_EQ (ScaleHighlightDialog::formatBrightness (dialog.getValues().brightness), c.readout);
    }
    dialog.mouseUp (mouseAt (dialog, t.getCentre(), {}));
    // Read after the release, so the check below concerns just the drag that follows: with no
    // press before it, it must leave the value alone.
    const auto before = dialog.getValues().brightness;
    dialog.mouseDrag (mouseAt (dialog, { t.getX(), t.getCentreY() }, kLeft));
    EXPECT_EQ (dialog.getValues().brightness, before);
    // The readout rounds to a whole percent: half a percent shows as 1%, and 123.4 as 123%.
    EXPECT_EQ (ScaleHighlightDialog::formatBrightness (0.005f), "1%");
    EXPECT_EQ (ScaleHighlightDialog::formatBrightness (1.234f), "123%");
}

TEST_P (ScaleHighlightDialogTest, OutOfScaleCountAndFix)
{
    std::vector<int> fixes;
    // Snap and Remove share one callback and differ in its flag. They are recorded as 0 for Snap
    // and 1 for Remove.
    dialog.onSnap = [&] (bool del) { fixes.push_back (del ? 1 : 0); };
    const auto l = dialog.getLayout();

    // No count service: no count, the buttons inactive.
    test::paintToImage (dialog);
    EXPECT_FALSE (dialog.isFixEnabled());
    press (l.snap.getCentre());
    EXPECT_TRUE (fixes.empty());

    int count = 0;
    bool selection = false;
    std::vector<std::pair<int, int>> asked;
    // The locals are captured by reference, so the test can change the answer between two paints
    // without installing the service again.
    dialog.countOutOfScale = [&] (int root, int sc, bool& hasSelection)
    {
        asked.emplace_back (root, sc);
        hasSelection = selection;
        return count;
    };
    // The service is installed but reports zero notes, which must leave the buttons as inactive as
    // having no service at all.
    test::paintToImage (dialog);
    EXPECT_FALSE (dialog.isFixEnabled());
    press (l.remove.getCentre());
    EXPECT_TRUE (fixes.empty());

    count = 3;
    press (leftOf (l.roots[2]));  // repaints are asynchronous: paint by hand
    test::paintToImage (dialog);
    ASSERT_FALSE (asked.empty());
    // Just the latest request is compared, so the test does not fix how often the panel asks. Root
    // 2 comes from the press above, scale 0 is the default.
    EXPECT_EQ (asked.back(), std::make_pair (2, 0));
    EXPECT_TRUE (dialog.isFixEnabled());
    press (l.snap.getCentre());
    press (l.remove.getCentre());
    EXPECT_EQ (fixes, (std::vector<int> { 0, 1 }));

    // Outside a 12-tone grid there is no section.
    open (true, false);
    asked.clear();
    test::paintToImage (dialog);
    EXPECT_TRUE (asked.empty());
}

// Reads one pixel; the coordinates are truncated to the pixel that contains the point.
juce::Colour pixel (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt (static_cast<int> (p.x), static_cast<int> (p.y));
}

// Compares red, green and blue separately and ignores alpha. The components are promoted to int
// before the subtraction, so a negative difference does not wrap around.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

TEST_P (ScaleHighlightDialogTest, SelectedCellsAccidentalAndSwitchesByPixel)
{
    ScalePanelValues v;
    v.root = 4;
    v.scale = 7;
    v.flats = true;
    v.predictor = true;
    open (true, true, v);
    const auto image = test::paintToImage (dialog);
    const auto l = dialog.getLayout();
    const auto a = getTheme().getAccentColour();
    // A selected cell is painted with a gradient, and at mid height its colour lies halfway
    // between the accent divided by 1.1 and by 1.4. An accent channel of 200 gives about 182 and
    // 143, so about 162 is expected.
    const auto mid = scaleColourChannels (a, 1.0f / 1.1f).interpolatedWith (scaleColourChannels (a, 1.0f / 1.4f), 0.5f);
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (i);
        const auto rootAt = pixel (image, { l.roots[(size_t) i].getX() + 3 * s(), l.roots[(size_t) i].getCentreY() });
        const auto scaleAt = pixel (image, { l.scales[(size_t) i].getX() + 3 * s(), l.scales[(size_t) i].getCentreY() });
        // Comparing with i == 4 tests both directions: the chosen cell must have the colour and
        // the other eleven must not.
        EXPECT_EQ (near (rootAt, mid, 12), i == 4);
        EXPECT_EQ (near (scaleAt, mid, 12), i == 7);
    }
    // The active accidental is filled with the accent, the other stays dark.
    const auto flatAt = pixel (image, { l.flat.getX() + 3 * s(), l.flat.getY() + 3 * s() });
    const auto sharpAt = pixel (image, { l.sharp.getX() + 3 * s(), l.sharp.getY() + 3 * s() });
    EXPECT_GT (flatAt.getBrightness(), sharpAt.getBrightness() + 0.2f);

    // Switch knobs: on at the pill's right in the row's colour, off at the left in grey.
    const auto knobPixel = [&] (float rowY, bool on)
    {
        const float pillX = 18 * s() + (rowY < 60 * s() ? l.scaleLabelWidth : l.labelWidth) + 10 * s();
        const float kx = on ? pillX + 25 * s() : pillX + 3 * s();
        return pixel (image, { kx + 12 * s(), rowY + 5 * s() + 12 * s() });
    };
    EXPECT_TRUE (near (knobPixel (216 * s(), true), juce::Colour (0xffef4444)));
    EXPECT_TRUE (near (knobPixel (248 * s(), false), juce::Colour (0xff94a3b8)));
    EXPECT_TRUE (near (knobPixel (50 * s(), true), a));
}

TEST_P (ScaleHighlightDialogTest, FixButtonsShowHoverOnlyWhileActive)
{
    const auto l = dialog.getLayout();
    const auto at = juce::Point<float> (l.snap.getX() + 4 * s(), l.snap.getCentreY());
    // Moves the pointer onto Snap or to a bare spot in the left margin, paints, and returns a
    // pixel beside the button's label, so that two results differ only through the hover state.
    const auto paintHovered = [&] (bool hovered)
    {
        dialog.mouseMove (mouseAt (dialog, hovered ? l.snap.getCentre() : juce::Point<float> (2, 60 * s()), {}));
        return pixel (test::paintToImage (dialog), at);
    };
    int count = 0;
    dialog.countOutOfScale = [&] (int, int, bool&) { return count; };
    test::paintToImage (dialog);
    EXPECT_EQ (paintHovered (true), paintHovered (false));
    count = 2;
    // This extra paint makes the panel take up the new count before the pointer moves.
    test::paintToImage (dialog);
    EXPECT_NE (paintHovered (true), paintHovered (false));
}

TEST (ScaleHighlightWithTheRoll, OpensByDefaultWithTheGuessAndKeepsTheRollInStep)
{
    // The settings are one object shared by the whole process, so the two fields this test touches
    // are saved here and put back at the end.
    auto& settings = AppSettings::getInstance();
    const auto savedBrightness = settings.scaleWashBrightness;
    const bool savedPlugin = std::exchange (settings.pluginContext, false);
    {
        // The inner scope destroys the roll and the sequence before the settings are restored.
        NoteSequence seq;
        PianoRollEditor roll (seq);
        roll.setSize (1046, 600);
        // The notes A, C and E, which the roll is expected to guess as A minor; 57 modulo 12 gives
        // the root 9 checked further down.
        for (int nn : { 57, 60, 64 })
            seq.addNoteCopy (test::makeNote (nn, 0.0, 1.0));
        roll.refreshNoteCache();

        ASSERT_TRUE (roll.commandHooks.showScaleHighlightDialog);
        roll.commandHooks.showScaleHighlightDialog();
        ScaleHighlightDialog* panel = nullptr;
        for (auto* c : roll.getChildren())
            if (auto* d = dynamic_cast<ScaleHighlightDialog*> (c))
                panel = d;
        ASSERT_NE (panel, nullptr);
        EXPECT_TRUE (panel->isGuessed());
        // The guess sentence is 30 characters long, counting the space at its end.
        EXPECT_EQ (panel->getHintText().substring (0, 30), "Your notes look like A minor. ");
        const float k = getUiScaleFactor();
        EXPECT_EQ (panel->getHeight(), heightFor (false, true, k));

        // On: the roll grows the panel and marks the key chosen; the guess stays.
        panel->mouseDown (mouseAt (*panel, panel->getLayout().scaleRow.getCentre(), kLeft));
        EXPECT_TRUE (roll.getScaleHighlight());
        EXPECT_EQ (panel->getHeight(), heightFor (true, true, k));
        EXPECT_TRUE (panel->isGuessed());
        EXPECT_EQ (roll.getScaleRoot(), 9);

        // Another root clears the guess and reaches the roll.
        const auto cell = panel->getLayout().roots[2];
        panel->mouseDown (mouseAt (*panel, { cell.getX() + 2.0f, cell.getCentreY() }, kLeft));
        EXPECT_FALSE (panel->isGuessed());
        EXPECT_EQ (roll.getScaleRoot(), 2);

        // Off again: back to the short height.
        panel->mouseDown (mouseAt (*panel, panel->getLayout().scaleRow.getCentre(), kLeft));
        EXPECT_FALSE (roll.getScaleHighlight());
        EXPECT_EQ (panel->getHeight(), heightFor (false, true, k));

        // Done leaves the roll's values and takes the panel out of the roll at once.
        panel->mouseDown (mouseAt (*panel, panel->getLayout().done.getCentre(), kLeft));
        // The panel has left the roll but is deleted later by a posted message, so the pointer can
        // still be compared here.
        EXPECT_EQ (roll.getIndexOfChildComponent (panel), -1);
        EXPECT_EQ (roll.getScaleRoot(), 2);
        // Runs the loop while the roll and the sequence still exist, so the panel's deletion does
        // not wait until after they are gone.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);  // the posted deletion
    }
    settings.scaleWashBrightness = savedBrightness;
    settings.pluginContext = savedPlugin;
}

} // namespace
} // namespace tq
