// The Join Settings panel on its own: the layout of both modes at UI scale 1 and 2, the
// readout, the stop grid and the random range driven by synthetic presses, the seed, and the
// painted selection.

#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/JoinSettingsDialog.h"

#include "app/Theme.h"

#include <gtest/gtest.h>

#include <tuple>

namespace tq
{
namespace
{

using test::kLeft;
using test::mouseAt;

// The panel edits a transition length that lives outside it. Here that is a member of the fixture,
// which lets a test check what a click wrote, or change the value behind the panel's back.
class JoinSettingsDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { open ({ &length, true, true, false, 0.01, 1.0 }); }

    // Builds a new panel, so a test can reopen it with other settings; the counters and the length
    // carry over. The pointer in the argument is always replaced by the fixture's own length,
    // which is why callers may pass null.
    void open (JoinPanelStart start)
    {
        dialog = std::make_unique<JoinSettingsDialog>();
        // The position is deliberately not the origin: setup and each mode change resize the panel
        // but must leave its corner at 5, 7.
        dialog->setBounds (5, 7, 420, 300);
        start.transitionBeats = &length;
        dialog->setup (start);
        dialog->onJoin = [this] { ++joins; };
        dialog->onDone = [this] { ++dones; };
    }
    int u (float n) const { return static_cast<int> (n * static_cast<float> (GetParam()) / 100.0f); }
    void press (juce::Point<float> at)
    {
        dialog->mouseDown (mouseAt (*dialog, at, kLeft));
        dialog->mouseUp (mouseAt (*dialog, at, {}));
    }
    void press (juce::Rectangle<int> r) { press (r.getCentre().toFloat()); }

    test::ScopedUiScale scale { GetParam() };
    // Declared before the panel, which works through a pointer to it, so it is destroyed after the
    // panel.
    double length = 0.25;
    std::unique_ptr<JoinSettingsDialog> dialog;
    int joins = 0, dones = 0;
};

TEST_P (JoinSettingsDialogTest, LaysOutBothModesRowByRow)
{
    // Fixed: grid 74, Randomize 146, Voices +34, footnote +48, buttons +24, height +48.
    const int fixedRandomize = u (146), fixedVoices = fixedRandomize + u (34), fixedFoot = fixedVoices + u (48);
    EXPECT_EQ (dialog->randomizeY, fixedRandomize);
    EXPECT_EQ (dialog->voicesY, fixedVoices);
    EXPECT_EQ (dialog->footnoteY, fixedFoot);
    // At scale 1 the footnote sits at 146 + 34 + 48 = 228, and 24 + 36 + 12 below it make the
    // height 300.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (5, 7, u (420), fixedFoot + u (24) + u (36) + u (12)));
    EXPECT_EQ (dialog->joinButton.getBounds(), juce::Rectangle<int> (u (14), fixedFoot + u (24), u (110), u (36)));
    EXPECT_EQ (dialog->doneButton.getBounds(), juce::Rectangle<int> (u (420) - u (110) - u (14), fixedFoot + u (24), u (110), u (36)));
    // The extra 1 is a plain pixel and does not grow with the scale.
    EXPECT_EQ (dialog->onRect, juce::Rectangle<int> (u (130), fixedRandomize + 1, u (50), u (28)));
    EXPECT_EQ (dialog->smartRect, juce::Rectangle<int> (u (130), fixedVoices + 1, u (65), u (28)));
    EXPECT_TRUE (dialog->seedRect.isEmpty());
    const int cellW = (u (420) - u (28)) / 4;
    // Stops fill the grid in rows of four, so cell 6 is the third column of the second row. At
    // scale 1 a cell is (420 - 28) / 4 = 98 wide, and this one starts at y 108.
    EXPECT_EQ (dialog->stopCell (6), juce::Rectangle<int> (u (14) + 2 * cellW, u (74) + u (30) + u (4), cellW, u (30)));

    press (dialog->onRect);
    ASSERT_TRUE (dialog->randomize);
    // Without the grid the Randomize row moves up to 74. At scale 1 the rows then stand at 108,
    // 156 and 190 with the footnote at 224, which gives a height of 296.
    const int voices = u (74) + u (34), minRow = voices + u (48), maxRow = minRow + u (34), foot = maxRow + u (34);
    EXPECT_EQ (dialog->voicesY, voices);
    EXPECT_EQ (dialog->minY, minRow);
    EXPECT_EQ (dialog->maxY, maxRow);
    EXPECT_EQ (dialog->seedRect, juce::Rectangle<int> (u (230), u (74) + 1, u (55), u (28)));
    EXPECT_EQ (dialog->getHeight(), foot + u (24) + u (48));
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (5, 7));
    // The range segments have fractional edges, so they are compared as floats. Only the ends of
    // the row are pinned: 56 on the left and 406 on the right, in units.
    const auto seg = dialog->rangeSegment (true, 7);
    EXPECT_FLOAT_EQ (seg.getRight(), static_cast<float> (u (420) - u (14)));
    EXPECT_FLOAT_EQ (dialog->rangeSegment (false, 0).getX(), static_cast<float> (u (14) + u (42)));
    EXPECT_FLOAT_EQ (seg.getHeight(), static_cast<float> (u (26)));

    // Going back must restore the fixed layout in full, not just clear the flag.
    press (dialog->offRect);
    EXPECT_FALSE (dialog->randomize);
    EXPECT_EQ (dialog->getHeight(), fixedFoot + u (72));
}

// Checks the heights as plain numbers, independent of the sums used in the test above, so a
// mistake shared by both sides of those sums would show here.
TEST (JoinSettingsDialogHeights, ThreeHundredFixedAndTwoNinetySixRandomAtScaleOne)
{
    // There is no fixture here, so the order of these locals does its work: scale and length come
    // before the panel and outlive it.
    test::ScopedUiScale scale { 100 };
    double length = 0.25;
    JoinSettingsDialog dialog;
    dialog.setup ({ &length, true, true, false, 0.01, 1.0 });
    EXPECT_EQ (dialog.getHeight(), 300);
    dialog.setRandomize (true);
    EXPECT_EQ (dialog.getHeight(), 296);
}

TEST_P (JoinSettingsDialogTest, AStopClickWritesTheRollsLengthAndTheReadoutFollows)
{
    struct Case
    {
        int cell;
        double beats;
        const char* readout;
    };
    // The readout has three decimals. 0.0625 is exact in binary and lies halfway between two of
    // them, and it is shown as 0.062.
    const Case cases[] = { { 0, 0.01, "Instant" }, { 1, 0.0625, "0.062 beats" }, { 3, 0.25, "0.250 beats" },
                           { 5, 1.0, "1.000 beats" }, { 7, 4.0, "4.000 beats" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cell);
        press (dialog->stopCell (c.cell));
        // The click is seen in the fixture's own variable: the panel writes through the pointer.
        EXPECT_DOUBLE_EQ (length, c.beats);
        EXPECT_EQ (dialog->selectedStop(), c.cell);
        EXPECT_EQ (dialog->readoutText(), c.readout);
    }
    length = 0.3;  // no stop
    // The length was changed without telling the panel, so both the selected stop and the readout
    // must be worked out from the current value on each call. Minus one means that no stop
    // matches.
    EXPECT_EQ (dialog->selectedStop(), -1);
    EXPECT_EQ (dialog->readoutText(), "0.300 beats");
    length = 0.049;
    // Any length this short reads as Instant, although it matches no stop; 0.0625 is already shown
    // in beats.
    EXPECT_EQ (dialog->readoutText(), "Instant");
    length = 0.1255;  // within 0.001 of 1/8
    EXPECT_EQ (dialog->selectedStop(), 2);

    dialog->setRandomize (true);
    // In random mode the readout shows the range, here the stored 0.01 and 1.0, and not the single
    // length.
    EXPECT_EQ (dialog->readoutText(), juce::String (juce::CharPointer_UTF8 ("Inst \xe2\x80\x93 1")));
    // The grid is gone: a press where a cell was changes nothing.
    length = 0.25;
    press (dialog->stopCell (7).getCentre().withY (dialog->randomizeY - 10).toFloat());
    EXPECT_DOUBLE_EQ (length, 0.25);
}

TEST_P (JoinSettingsDialogTest, MinAndMaxPushEachOther)
{
    struct Case
    {
        int min, max;
        bool maxRow;
        int index;
        int wantMin, wantMax;
        const char* readout;
    };
    // The pressed row wins and the other follows only when Min would pass Max. With 0 and 5,
    // pressing Min 6 lifts Max to 6 as well; with 1 and 5, Min 3 leaves Max alone. Equal ends are
    // allowed.
    const Case cases[] = {
        { 0, 5, false, 6, 6, 6, "2 \xe2\x80\x93 2" },    // Min "2" above Max "1" moves Max
        { 3, 5, true, 1, 1, 1, "1/16 \xe2\x80\x93 1/16" },  // Max "1/16" under Min "1/4" moves Min
        { 1, 5, false, 3, 3, 5, "1/4 \xe2\x80\x93 1" },
        { 1, 5, true, 7, 1, 7, "1/16 \xe2\x80\x93 4" },
        { 2, 4, false, 0, 0, 4, "Inst \xe2\x80\x93 1/2" },
    };
    dialog->setRandomize (true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.readout);
        // Written directly, so each row starts from its own state whatever the previous one left
        // behind.
        dialog->minIndex = c.min;
        dialog->maxIndex = c.max;
        press (dialog->rangeSegment (c.maxRow, c.index).getCentre());
        EXPECT_EQ (dialog->minIndex, c.wantMin);
        EXPECT_EQ (dialog->maxIndex, c.wantMax);
        // The lengths must follow both indices, including the one that was not pressed, and no
        // longer the values the panel was opened with.
        EXPECT_DOUBLE_EQ (dialog->getRandomMinBeats(), JoinTransitionStops[static_cast<size_t> (c.wantMin)].beats);
        EXPECT_DOUBLE_EQ (dialog->getRandomMaxBeats(), JoinTransitionStops[static_cast<size_t> (c.wantMax)].beats);
        EXPECT_EQ (dialog->readoutText(), juce::String (juce::CharPointer_UTF8 (c.readout)));
    }
}

TEST_P (JoinSettingsDialogTest, OpensOnTheStoredSettingsWithTheNearestStops)
{
    open ({ nullptr, false, false, true, 0.06, 0.9 });
    EXPECT_TRUE (dialog->isRandomize());
    EXPECT_FALSE (dialog->isSmartMode());
    // 0.06 is nearest to 1/16 (0.0625), and 0.9 is nearer to 1 than to 1/2.
    EXPECT_EQ (dialog->minIndex, 1);
    EXPECT_EQ (dialog->maxIndex, 5);
    // Untouched values go back as stored.
    EXPECT_DOUBLE_EQ (dialog->getRandomMinBeats(), 0.06);
    // The nearest stop serves only for display until something is clicked: returning 1.0 here
    // would alter the stored 0.9 just by opening the panel.
    EXPECT_DOUBLE_EQ (dialog->getRandomMaxBeats(), 0.9);
    // Lengths beyond either end fall on the outermost stop, whereas a label asked for an index
    // outside the table gives a question mark.
    EXPECT_EQ (nearestJoinStop (100.0), 7);
    EXPECT_EQ (nearestJoinStop (-1.0), 0);
    EXPECT_EQ (joinStopLabel (8), "?");
    EXPECT_EQ (joinStopLabel (-1), "?");
}

TEST_P (JoinSettingsDialogTest, SeedVoicesAndButtons)
{
    // Seed only exists in random mode.
    const int before = dialog->getSeed();
    // The seed rectangle is empty in this mode, so the spot is built by hand from the offsets the
    // random layout uses.
    press (juce::Rectangle<int> (u (230), dialog->randomizeY + 1, u (55), u (28)));
    EXPECT_EQ (dialog->getSeed(), before);
    dialog->setRandomize (true);
    int changes = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int last = dialog->getSeed();
        press (dialog->seedRect);
        changes += dialog->getSeed() != last ? 1 : 0;
    }
    // A new seed may happen to equal the old one, so one press in four is allowed to show no
    // change.
    EXPECT_GE (changes, 3);

    press (dialog->plainRect);
    EXPECT_FALSE (dialog->isSmartMode());
    press (dialog->smartRect);
    EXPECT_TRUE (dialog->isSmartMode());

    const auto centre = [] (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); };
    // Join and Done are components of their own, so the release goes to them and not through the
    // panel's handlers.
    dialog->joinButton.mouseUp (mouseAt (dialog->joinButton, centre (dialog->joinButton), {}));
    dialog->doneButton.mouseUp (mouseAt (dialog->doneButton, centre (dialog->doneButton), {}));
    EXPECT_EQ (joins, 1);
    EXPECT_EQ (dones, 1);

    // Opened without a selection: Join stays disabled through a mode change.
    joins = 0;
    // The second value says whether there is a selection; the callbacks are wired to the same
    // counters again.
    open ({ nullptr, false, true, false, 0.01, 1.0 });
    dialog->setRandomize (true);
    dialog->setRandomize (false);
    EXPECT_FALSE (dialog->joinButton.isEnabled());
    // The handler is called directly, so the disabled button has to ignore the release by itself.
    dialog->joinButton.mouseUp (mouseAt (dialog->joinButton, centre (dialog->joinButton), {}));
    EXPECT_EQ (joins, 0);
}

TEST_P (JoinSettingsDialogTest, DragsFromTheTitleStrip)
{
    juce::Component parent;
    parent.setSize (1200, 900);
    parent.addAndMakeVisible (*dialog);
    dialog->mouseDown (mouseAt (*dialog, { 100.0f, 10.0f }, kLeft));
    dialog->mouseDrag (mouseAt (*dialog, { 130.0f, 30.0f }, kLeft));
    dialog->mouseUp (mouseAt (*dialog, { 130.0f, 30.0f }, {}));
    // From 5, 7 the pointer moves 30 right and 20 down, in pixels at both scales, which gives 35,
    // 27.
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (35, 27));
    EXPECT_DOUBLE_EQ (length, 0.25);
    parent.removeChildComponent (dialog.get());
}

// The lit segment's fill lies between the colour darkened by 0.1 and by 0.4; a dark one is
// near black.
float brightness (juce::Colour c)
{
    // Only the strongest channel counts, so the limits below hold for any accent hue.
    return std::max ({ c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() });
}

TEST_P (JoinSettingsDialogTest, PaintsTheChosenStopsAndDimsExcludedSegments)
{
    // Set without telling the panel: painting has to look up the length itself.
    length = 0.5;  // cell 4
    const auto image = test::paintToImage (*dialog);
    const auto probe = [&] (juce::Rectangle<int> r) { return image.getPixelAt (r.getX() + u (6), r.getCentreY() + u (8)); };
    const float accent = brightness (getTheme().getAccentColour());
    const auto lit = probe (dialog->stopCell (4));
    // Darkening by x divides each channel by 1 + x. For an accent whose strongest channel is 0.9
    // the fill lies between 0.64 and 0.82; the extra factor of 1.2 and the 0.02 leave slack, so
    // the test accepts 0.54 to 0.84.
    EXPECT_GT (brightness (lit), accent / 1.4f / 1.2f);
    EXPECT_LT (brightness (lit), accent / 1.1f + 0.02f);
    // Includes the cells that touch the chosen one: 0 right above it and 5 beside it.
    for (const int dark : { 0, 3, 5, 7 })
        EXPECT_LT (brightness (probe (dialog->stopCell (dark))), 0.12f) << dark;
    // Off is lit in the fixed mode, On is not.
    EXPECT_GT (brightness (probe (dialog->offRect)), brightness (probe (dialog->onRect)) + 0.1f);

    dialog->setRandomize (true);
    // With Min at 3 and Max at 5, segment 4 is neither chosen nor excluded in either row, so it
    // serves as the plain reference.
    dialog->minIndex = 3;
    dialog->maxIndex = 5;
    const auto random = test::paintToImage (*dialog);
    const auto at = [&] (bool maxRow, int i)
    {
        const auto r = dialog->rangeSegment (maxRow, i).toNearestInt();
        return random.getPixelAt (r.getX() + u (4), r.getCentreY() + u (8));
    };
    EXPECT_GT (brightness (at (false, 3)), brightness (at (false, 4)) + 0.1f);
    EXPECT_GT (brightness (at (true, 5)), brightness (at (true, 4)) + 0.1f);
    // Min row: 6 and 7 lie above Max and are dimmed; Max row: 0..2 lie under Min. The outline
    // along a segment's bottom shows it.
    const auto outline = [&] (bool maxRow, int i)
    {
        const auto r = dialog->rangeSegment (maxRow, i);
        // Reads the lowest pixel row of the segment, where the outline runs, rather than the fill.
        return brightness (random.getPixelAt (static_cast<int> (r.getCentreX()) + u (3), static_cast<int> (r.getBottom()) - 1));
    };
    // Each entry names the row, an excluded segment and an ordinary one. The ordinary ones are
    // never the chosen segment, whose look would distort the comparison: in the Max row 4 and 6
    // both lie above Min 3 and differ from Max 5.
    for (const auto& [maxRow, dim, plain] : { std::tuple { false, 6, 4 }, std::tuple { false, 7, 4 },
                                              std::tuple { true, 0, 4 }, std::tuple { true, 2, 6 } })
        EXPECT_LT (outline (maxRow, dim) + 0.04f, outline (maxRow, plain)) << maxRow << " " << dim;
}

// Runs each parameterised test at both scales; the height test above sets its own scale and runs
// once.
INSTANTIATE_TEST_SUITE_P (UiScales, JoinSettingsDialogTest, ::testing::Values (100, 200));

} // namespace
} // namespace tq
