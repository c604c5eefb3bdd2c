// The Quantize panel: hit rectangles in units under k = max(UI scale, 0.5) at UI scale 1 and 2,
// pills with Auto and the ringed inferred pill (also by pixel), knob drags, keys and tooltips.

#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/QuantizeDialog.h"

#include "app/Theme.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::kLeft;
using test::mouseAt;

// The tests press pills, knobs and buttons of a QuantizeDialog and check the settings it reports,
// its counters and some painted pixels. The fixture builds the dialog, connects the callbacks and
// paints it once before a test body runs. The dialog's rectangles are in units, while mouse events
// and image pixels need pixels, so the fixture's helpers multiply by k() in between. Tooltips are
// asked for in units directly. brightness takes the strongest colour channel, from 0 to 1, so a
// saturated accent counts as bright.
float brightness (juce::Colour c)
{
    return std::max ({ c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() });
}

// The parameter is the UI scale in percent. last holds a copy of the settings most recently passed
// to onChange, so the checks on it see what a listener would receive, not the dialog's own state.
class QuantizeDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        dialog = std::make_unique<QuantizeDialog>();
        dialog->onChange = [this] (const QuantizeSettings& q) { ++changes; last = q; };
        dialog->onApply = [this] { ++applies; };
        dialog->onCancel = [this] { ++cancels; };
        image = test::paintToImage (*dialog);
    }
    // The two scales used give k 1 and 2; the floor of 0.5 would apply from 50 percent downwards.
    float k() const { return std::max (static_cast<float> (GetParam()) / 100.0f, 0.5f); }
    juce::Point<float> px (juce::Point<float> units) const { return units * k(); }
    // Takes a rectangle in units and sends a press and a release at its centre; the release
    // carries no buttons.
    void press (juce::Rectangle<float> unitsRect)
    {
        const auto at = px (unitsRect.getCentre());
        dialog->mouseDown (mouseAt (*dialog, at, kLeft));
        dialog->mouseUp (mouseAt (*dialog, at, {}));
    }
    // Samples 4 units in from the left and bottom edges, which shows the pill's fill and stays
    // away from its middle.
    juce::Colour pixelIn (const juce::Image& im, juce::Rectangle<float> unitsRect) const
    {
        const auto p = px ({ unitsRect.getX() + 4.0f, unitsRect.getBottom() - 4.0f });
        return im.getPixelAt (static_cast<int> (p.x), static_cast<int> (p.y));
    }

    // Declared before the dialog so that it is destroyed after it: the dialog lives entirely under
    // the test's scale.
    test::ScopedUiScale scale { GetParam() };
    std::unique_ptr<QuantizeDialog> dialog;
    juce::Image image;
    QuantizeSettings last;
    int changes = 0, applies = 0, cancels = 0;
};

TEST_P (QuantizeDialogTest, LaysOutInUnitsUnderK)
{
    EXPECT_EQ (dialog->getWidth(), static_cast<int> (568.0f * k()));
    EXPECT_EQ (dialog->getHeight(), static_cast<int> (300.0f * k()));
    // The panel's size divided back into units, 568 by 300 at both scales. Close then starts at x
    // 530, Cancel at 390 and Apply at 474, which leaves 8 units between Cancel and Apply and 16 to
    // the right edge.
    const float W = static_cast<float> (dialog->getWidth()) / k(), H = static_cast<float> (dialog->getHeight()) / k();
    EXPECT_EQ (dialog->closeRect, juce::Rectangle<float> (W - 38.0f, 10.0f, 22.0f, 22.0f));
    EXPECT_EQ (dialog->cancelRect, juce::Rectangle<float> (W - 178.0f, H - 38.0f, 76.0f, 22.0f));
    EXPECT_EQ (dialog->applyRect, juce::Rectangle<float> (W - 94.0f, H - 38.0f, 78.0f, 22.0f));
    // Pill widths by their rule: the widest label in either face, rounded up, plus 20.
    const float P = QuantizeDialog::pillWidthFor ({ "Auto", "1/4", "1/8", "1/16", "1/32" });
    const float Q = QuantizeDialog::pillWidthFor ({ "Str", "Trip", "Auto" });
    // The actual width depends on the font's metrics, so the test checks the rule instead: a whole
    // number of units, greater than the padding of 20.
    EXPECT_EQ (P, std::floor (P));
    EXPECT_GT (P, 20.0f);
    EXPECT_GE (QuantizeDialog::pillWidthFor ({ "None", "Middle", "End" }), QuantizeDialog::pillWidthFor ({ "End" }));
    for (int i = 0; i < 5; ++i)
    {
        // The pills of a row touch: each begins where the one before it ends, starting at x 106.
        EXPECT_EQ (dialog->startPills[static_cast<size_t> (i)], juce::Rectangle<float> (106.0f + P * static_cast<float> (i), 64.0f, P, 24.0f));
        EXPECT_EQ (dialog->endPills[static_cast<size_t> (i)].getY(), 98.0f);
    }
    // The tuplet pills are set against the right margin unless that would bring them closer than
    // 76 units to the grid pills. With P at 45 and Q at 40, for example, the choice is between 432
    // and 407, and the margin decides.
    const float T = std::max (W - 16.0f - 3.0f * Q, 106.0f + 5.0f * P + 76.0f);
    EXPECT_EQ (dialog->tupletPills[0].getX(), T);
    EXPECT_GE (dialog->tupletPills[0].getX() - dialog->startPills[4].getRight(), 76.0f);
    EXPECT_EQ (dialog->knobRects[1], juce::Rectangle<float> (238.0f, 142.0f, 54.0f, 54.0f));
    EXPECT_EQ (dialog->anchorPills[0].getTopLeft(), juce::Point<float> (106.0f, 219.0f));
}

TEST_P (QuantizeDialogTest, GridPillsChooseDivisionsAndAutoRingsTheInferredOne)
{
    // The cases run in order on one dialog. An Auto case expects the division chosen just before
    // it in the same row: 1 for the starts, 2 for the ends.
    struct Case
    {
        bool endRow;
        int pill;
        bool infer;
        int division;
    };
    const Case cases[] = { { false, 3, false, 4 }, { false, 1, false, 1 }, { false, 0, true, 1 },  // Auto keeps the division
                           { true, 4, false, 8 },  { true, 2, false, 2 },  { true, 0, true, 2 } };
    for (const auto& c : cases)
    {
        const int before = changes;
        press ((c.endRow ? dialog->endPills : dialog->startPills)[static_cast<size_t> (c.pill)]);
        EXPECT_EQ (changes, before + 1);
        EXPECT_EQ (c.endRow ? last.inferEnd : last.inferStart, c.infer) << c.pill;
        EXPECT_EQ (c.endRow ? last.endDivision : last.startDivision, c.division) << c.pill;
        EXPECT_EQ (dialog->selectedPill (c.endRow), c.infer ? 0 : c.pill);
    }
    // The ring follows what the preview inferred: 1 "1/4", 2 "1/8", 4 "1/16", else "1/32".
    for (const auto& [shown, pill] : { std::pair { 1, 1 }, std::pair { 2, 2 }, std::pair { 4, 3 }, std::pair { 8, 4 }, std::pair { 3, 4 } })
    {
        // The inferred value is written directly, as a preview would report it. The start row is
        // still on Auto from the cases above, which the ring needs. A value without a pill of its
        // own, such as 3, falls to the last pill.
        dialog->shownStartDivision = shown;
        EXPECT_EQ (dialog->ringedPill (false), pill) << shown;
    }
    // The loop left 3 here; 1 puts the ring on "1/4" for the picture.
    dialog->shownStartDivision = 1;
    const auto ringed = test::paintToImage (*dialog);
    // Selected "Auto" is lit; the ringed "1/4" has an accent outline the plain "1/8" lacks.
    EXPECT_GT (brightness (pixelIn (ringed, dialog->startPills[0])), brightness (pixelIn (ringed, dialog->startPills[2])) + 0.15f);
    // Reads the last pixel row inside the bottom edge, where an outline runs. The bottom
    // coordinate itself already lies outside the pill, hence the minus one, which is in pixels and
    // not in units.
    const auto edge = [&] (const juce::Image& im, juce::Rectangle<float> r)
    {
        const auto p = px ({ r.getCentreX() + 3.0f, r.getBottom() });
        return brightness (im.getPixelAt (static_cast<int> (p.x), static_cast<int> (p.y) - 1));
    };
    EXPECT_GT (edge (ringed, dialog->startPills[1]), edge (ringed, dialog->startPills[2]) + 0.05f);
    press (dialog->startPills[3]);  // fixed: no ring
    // -1 means that no pill is ringed.
    EXPECT_EQ (dialog->ringedPill (false), -1);
}

TEST_P (QuantizeDialogTest, TupletAndAnchorPillsReportEveryClick)
{
    // The second press on 0 changes nothing in the mode but still has to be reported.
    for (int i : { 1, 2, 0, 0 })
    {
        press (dialog->tupletPills[static_cast<size_t> (i)]);
        EXPECT_EQ (last.tupletMode, i);
    }
    struct Case
    {
        int pill;
        bool middle, end;
    };
    // Middle and end exclude each other: choosing one clears the other, and pill 0 clears both.
    for (const auto& c : { Case { 1, true, false }, Case { 2, false, true }, Case { 1, true, false }, Case { 0, false, false } })
    {
        press (dialog->anchorPills[static_cast<size_t> (c.pill)]);
        EXPECT_EQ (last.anchorMiddle, c.middle);
        EXPECT_EQ (last.anchorEnd, c.end);
        EXPECT_EQ (dialog->selectedAnchor(), c.pill);
    }
    // Four tuplet presses and four anchor presses, the repeated one included.
    EXPECT_EQ (changes, 8);
}

TEST_P (QuantizeDialogTest, KnobDragsCoverTheRangeIn125Units)
{
    struct Case
    {
        int knob;
        float start, units, want;
    };
    // The value moves by units / 125 and is held within 0 to 1: 0.8 with 25 units gives 1.0, 80
    // units would give 1.44 and stop at 1.0, and -50 units give 0.4.
    const Case cases[] = { { 1, 0.8f, 25.0f, 1.0f }, { 1, 0.8f, 80.0f, 1.0f }, { 1, 0.8f, -50.0f, 0.4f },
                           { 2, 0.0f, 125.0f, 1.0f }, { 2, 0.0f, 1.0f, 0.008f }, { 2, 0.5f, -200.0f, 0.0f } };
    for (const auto& c : cases)
    {
        (c.knob == 1 ? dialog->settings.startStrength : dialog->settings.endStrength) = c.start;
        const auto from = px (dialog->knobRects[static_cast<size_t> (c.knob - 1)].getCentre());
        // Dragging up raises the value, and y grows downwards, so the distance is negated. It is
        // multiplied by k to cover the same units at both scales.
        const auto to = from.translated (0.0f, -c.units * k());
        dialog->mouseDown (mouseAt (*dialog, from, kLeft));
        dialog->mouseDrag (mouseAt (*dialog, to, kLeft));
        dialog->mouseUp (mouseAt (*dialog, to, {}));
        EXPECT_NEAR (c.knob == 1 ? last.startStrength : last.endStrength, c.want, 1e-5f) << c.knob << " " << c.units;
    }
}

TEST_P (QuantizeDialogTest, ReturnAppliesEscapeCancelsOnlyWithoutModifiers)
{
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    EXPECT_TRUE (dialog->keyPressed (K (K::returnKey)));
    EXPECT_TRUE (dialog->keyPressed (K (K::escapeKey)));
    // In JUCE a false return lets the key travel on to other components, so a combination the
    // panel does not use must not be swallowed.
    EXPECT_FALSE (dialog->keyPressed (K (K::returnKey, M (M::shiftModifier), 0)));
    EXPECT_FALSE (dialog->keyPressed (K (K::escapeKey, M (M::ctrlModifier), 0)));
    EXPECT_FALSE (dialog->keyPressed (K (K::escapeKey, M (M::altModifier), 0)));
    EXPECT_FALSE (dialog->keyPressed (K ('q')));
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 1);
    press (dialog->applyRect);
    press (dialog->cancelRect);
    press (dialog->closeRect);
    EXPECT_EQ (applies, 2);
    // Escape, Cancel and the close box share one callback, which makes three calls.
    EXPECT_EQ (cancels, 3);
}

TEST_P (QuantizeDialogTest, TooltipsByZone)
{
    // The centres go in without px(), since tooltipAt expects units.
    const auto tip = [&] (juce::Rectangle<float> r) { return dialog->tooltipAt (r.getCentre()); };
    EXPECT_EQ (tip (dialog->closeRect), "Close and restore everything (Esc)");
    EXPECT_EQ (tip (dialog->cancelRect), "Close and restore everything (Esc)");
    EXPECT_EQ (tip (dialog->applyRect), "Commit as one undo step (Enter)");
    EXPECT_EQ (tip (dialog->startPills[0]),
               "One division inferred for all starts - the coarsest that explains them. The ringed pill shows what it picked.");
    EXPECT_EQ (tip (dialog->startPills[3]), "Pull note starts to 1/16 gridlines");
    EXPECT_EQ (tip (dialog->endPills[0]),
               "One division inferred for all ends - the coarsest that explains them. The ringed pill shows what it picked.");
    EXPECT_EQ (tip (dialog->endPills[4]), "Pull note ends to 1/32 gridlines");
    EXPECT_EQ (tip (dialog->tupletPills[0]), "Straight subdivisions only");
    EXPECT_EQ (tip (dialog->tupletPills[1]), "Triplet subdivisions only");
    EXPECT_EQ (tip (dialog->tupletPills[2]),
               "Each note picks straight or triplet. Straight is favoured - triplets only win when clearly closer.");
    // The point lies 7 units above and to the left of the knob's rectangle, so the tooltip zone
    // has to be larger than the rectangle.
    EXPECT_EQ (dialog->tooltipAt (dialog->knobRects[0].getTopLeft().translated (-7.0f, -7.0f)),
               "Moves the whole note toward the grid by its start. A note that scoops into its pitch anchors on the arrival. "
               "100% lands exactly on the line.");
    EXPECT_EQ (tip (dialog->knobRects[1]),
               "Additionally pulls the note's END to the END GRID above, stretching the note. Ends usually want a finer grid "
               "than starts. Start 0 + End up = only the tails move.");
    EXPECT_EQ (tip (dialog->anchorPills[0]),
               "Anchor nothing: the whole note slides to the grid, keeping the length it was played with.");
    EXPECT_TRUE (tip (dialog->anchorPills[1]).startsWith ("Anchor each note's midpoint where it sits."));
    EXPECT_TRUE (tip (dialog->anchorPills[2]).startsWith ("Anchor the end wherever the END knob put it."));
    // A point between the controls gives an empty text.
    EXPECT_TRUE (dialog->tooltipAt ({ 400.0f, 180.0f }).isEmpty());
}

INSTANTIATE_TEST_SUITE_P (UiScales, QuantizeDialogTest, ::testing::Values (100, 200));

} // namespace
} // namespace tq
