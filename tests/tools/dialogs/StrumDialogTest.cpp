// The Strum Generator panel: the first preview once the message loop runs, the layout at UI
// scale 1, 1.5 and 2, the amount readout at several tempos, presses on the direction, preset
// and end mode segments, the shape buttons, the title drag and the painted selection.

#include "tools/dialogs/PanelTestSupport.h"
#include "tools/dialogs/StrumDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::colourDistance;
using test::mouseAt;
using test::pump;

// The test parameter is the UI scale in percent. The tests read the dialog's fields directly, and
// the three counters tell how often the dialog called back.
class StrumDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Created here and not as a direct member, so the callbacks and the size are set before
        // the message loop gets a chance to run the first preview.
        dialog = std::make_unique<StrumDialog>();
        dialog->onPreview = [this] { ++previews; };
        dialog->onApply = [this] { ++applies; };
        dialog->onCancel = [this] { ++cancels; };
        dialog->setSize (u (480), u (430));
    }

    float s() const { return GetParam() / 100.0f; }
    // Scales a length and truncates it, term by term. At 150 percent u (65) is 97, so two of them
    // make 194 while u (130) is 195; the layout checks therefore have to add up the same separate
    // terms as the dialog.
    int u (float v) const { return static_cast<int> (v * s()); }
    void press (juce::Point<float> at) { test::pressAt (*dialog, at); }
    // A pixel near the bottom-left of a segment, clear of its label.
    juce::Colour sample (const juce::Image& image, const juce::Rectangle<float>& r) const
    {
        return image.getPixelAt (static_cast<int> (r.getX()) + u (5), static_cast<int> (r.getBottom()) - u (4));
    }
    // Returns the indices of the preset cells that look selected in a fresh image: the sampled
    // pixel must be clearly away from the dark background and not too far from the accent. This
    // tests the painting itself, not the field behind it.
    std::vector<int> presetsLit()
    {
        const auto image = test::paintToImage (*dialog);
        const auto accent = getTheme().getAccentColour();
        const auto cells = dialog->presetCells();
        std::vector<int> lit;
        for (int i = 0; i < 6; ++i)
            if (colourDistance (sample (image, cells[static_cast<size_t> (i)]), juce::Colour (0xFF080C14)) > 40
                && colourDistance (sample (image, cells[static_cast<size_t> (i)]), accent) < 500)
                lit.push_back (i);
        return lit;
    }

    // The order of these three members matters. The UI scale and JUCE are set up before the dialog
    // is created, and as members are destroyed in reverse, the dialog goes before JUCE shuts down
    // and before the scale is put back.
    test::ScopedUiScale scale { GetParam() };
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<StrumDialog> dialog;
    int previews = 0, applies = 0, cancels = 0;
};

TEST_P (StrumDialogTest, FirstPreviewArrivesOnceTheLoopRuns)
{
    // Creating and sizing the dialog must not preview by itself; the first one waits for the
    // message loop.
    EXPECT_EQ (previews, 0);
    EXPECT_FALSE (dialog->customAmount);
    pump (30);
    EXPECT_EQ (previews, 1);
    // The first preview leaves the amount marked as custom. That is why no preset lights up below,
    // although 0.125 is the value of the third one.
    EXPECT_TRUE (dialog->customAmount);
    EXPECT_DOUBLE_EQ (dialog->amountBeats, 0.125);
    // At 120 beats per minute a beat lasts 500 ms, so 0.125 beats are 62.5 ms, shown rounded as
    // 63.
    EXPECT_EQ (dialog->amountReadout.getText(), "63ms");
    EXPECT_EQ (presetsLit(), std::vector<int> {});
    EXPECT_EQ (dialog->direction, 0);
    EXPECT_EQ (dialog->endMode, 0);
    EXPECT_EQ (dialog->seed, 42);
    ASSERT_EQ (dialog->curveCanvas.points.size(), 2u);
    EXPECT_DOUBLE_EQ (dialog->curveCanvas.points[0].v, -1.0);
    EXPECT_DOUBLE_EQ (dialog->curveCanvas.points[1].v, 0.0);
    EXPECT_EQ (dialog->curveCanvas.gridColumns, 8);
    EXPECT_EQ (dialog->curveCanvas.gridRows, 4);
    EXPECT_FALSE (dialog->curveCanvas.tiedEndpoints);
    EXPECT_TRUE (dialog->shapeButtons[0].selected);
    EXPECT_FALSE (dialog->shapeButtons[1].selected);
}

TEST_P (StrumDialogTest, Layout)
{
    const auto& d = *dialog;
    const int W = d.getWidth(), M = u (12), R = u (32);
    const float sf = s();
    EXPECT_EQ (d.directionRowY, u (64));
    // The segments start after a label column of 92 units and the margin. At scale 1 they begin at
    // 104, 162 and 220; the last one is 72 wide instead of 58.
    EXPECT_EQ (d.directionSegments[0], juce::Rectangle<float> (92 * sf + M, u (64) + sf, 58 * sf, R - 2 * sf));
    EXPECT_FLOAT_EQ (d.directionSegments[2].getX(), 92 * sf + M + 116 * sf);
    EXPECT_FLOAT_EQ (d.directionSegments[2].getWidth(), 72 * sf);
    // Three buttons of 30 with gaps of 4 are aligned to the right margin: at scale 1 the first
    // starts at 480 - 90 - 8 - 12 = 370 and the last ends at 468.
    EXPECT_EQ (d.shapeButtons[0].getBounds(), juce::Rectangle<int> (W - 3 * u (30) - 2 * u (4) - M, u (64), u (30), R));
    EXPECT_EQ (d.shapeButtons[2].getRight(), W - M);
    const int canvasTop = u (64) + R + u (6);
    EXPECT_EQ (d.curveCanvas.getBounds(), juce::Rectangle<int> (M, canvasTop, W - 2 * M, u (110)));
    // The rows are stacked, each position built on the one before. At scale 1 the canvas starts at
    // 102, the first divider is at 218, the amount row at 228, the second divider at 264 and the
    // presets at 274.
    const int div0 = canvasTop + u (110) + u (6), amountY = div0 + u (10), div1 = amountY + R + u (4),
              presetY = div1 + u (10);
    EXPECT_EQ (d.dividerY[0], div0);
    EXPECT_EQ (d.dividerY[1], div1);
    EXPECT_EQ (d.amountReadout.getBounds(), juce::Rectangle<int> (W - u (65) - M, amountY, u (65), R));
    // the label column widens with the text of "Amount"
    const int A = std::max (u (95), static_cast<int> (makeJuraMediumFont (15.0f).getStringWidthFloat ("Amount") + 10 * sf));
    EXPECT_EQ (d.amountLabel.getBounds(), juce::Rectangle<int> (M, amountY, A, R));
    // The slider takes what is left between the label column and the readout, with a gap of 6
    // units before the readout.
    EXPECT_EQ (d.amountSlider.getX(), M + A);
    EXPECT_EQ (d.amountSlider.getRight(), W - u (6) - u (65) - M);
    EXPECT_EQ (d.presetRow, juce::Rectangle<float> (M, presetY, W - 2 * M, R - 4 * sf));
    // The preset row has a fractional height, so its bottom is cut to a whole pixel before the
    // integer gaps are added. At scale 1 this gives 302, then 306 for the divider and 316 for the
    // end mode row.
    const int div2 = static_cast<int> (presetY + R - 4 * sf) + u (4), endY = div2 + u (10);
    EXPECT_EQ (d.dividerY[2], div2);
    const float E = std::max (makeJuraMediumFont (15.0f).getStringWidthFloat ("End Mode") + 10 * sf, 100 * sf);
    EXPECT_EQ (d.endModeSegments[0], juce::Rectangle<float> (M + E + 8 * sf, endY + 3 * sf, 84 * sf, R - 6 * sf));
    EXPECT_FLOAT_EQ (d.endModeSegments[1].getX(), M + E + 92 * sf);
    const int buttonY = endY + R + u (8);
    // The two buttons are placed from the right edge without the usual margin of 12. At scale 1
    // Apply covers 244 to 354 and Cancel 364 to 474.
    EXPECT_EQ (d.applyButton.getBounds(), juce::Rectangle<int> (W - 2 * u (110) - u (16), buttonY, u (110), u (36)));
    EXPECT_EQ (d.cancelButton.getBounds(), juce::Rectangle<int> (W - u (6) - u (110), buttonY, u (110), u (36)));
    EXPECT_LE (d.cancelButton.getBottom(), d.getHeight());
    // the panel keeps the size it was given
    EXPECT_EQ (d.getHeight(), u (430));
    // Plain numbers for scale 1, as a check on the sums above that does not repeat their
    // arithmetic.
    if (GetParam() == 100)
    {
        EXPECT_EQ (div0, 218);
        EXPECT_EQ (buttonY, 356);
    }
}

TEST_P (StrumDialogTest, AmountReadoutAtSeveralTempos)
{
    struct Case
    {
        double bpm, beats;
        const char* text;
    };
    // The time is beats * 60000 / bpm. Below one second it is shown in whole milliseconds: 0.03125
    // beats at 120 are 15.625 ms, so 16ms. The last case gives 999 ms and must stay just under the
    // change to seconds. Seconds have at least one decimal, and 1166.7 ms shows two.
    const Case cases[] = { { 120, 0.03125, "16ms" }, { 120, 0.125, "63ms" }, { 120, 1, "500ms" }, { 120, 2, "1.0s" },
                           { 60, 1.5, "1.5s" },      { 60, 2, "2.0s" },       { 5, 1, "12.0s" },   { 90, 1.75, "1.17s" },
                           { 100, 1.6650, "999ms" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The fields are set directly and the label is refreshed by hand, so neither the slider
        // nor a preview takes part.
        dialog->tempoBpm = c.bpm;
        dialog->amountBeats = c.beats;
        dialog->updateAmountLabel();
        EXPECT_EQ (dialog->amountReadout.getText(), c.text);
    }
}

TEST_P (StrumDialogTest, SegmentPressesSetOneValueAndPreviewOnce)
{
    // Lets the first preview pass, so that the counts below come from the presses alone.
    pump (30);
    const auto cells = dialog->presetCells();
    struct Case
    {
        const char* name;
        juce::Rectangle<float> at;
        int direction, endMode;
        double amount;
        bool custom;
    };
    // The order of the cases matters: each one starts from the state the one before left behind
    // and lists the full state expected afterwards. That way a press that also changes another
    // value is noticed.
    const Case cases[] = {
        { "Down", dialog->directionSegments[1], 1, 0, 0.125, true },
        { "Extend", dialog->endModeSegments[1], 1, 1, 0.125, true },
        { "1/4", cells[3], 1, 1, 0.25, false },
        { "1", cells[5], 1, 1, 1.0, false },
        { "Up", dialog->directionSegments[0], 0, 1, 1.0, false },
        { "Maintain", dialog->endModeSegments[0], 0, 0, 1.0, false },
        { "1/32", cells[0], 0, 0, 0.03125, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int before = previews;
        press (c.at.getCentre());
        // one preview: the slider's own callback does not run for a preset cell
        EXPECT_EQ (previews, before + 1);
        EXPECT_EQ (dialog->direction, c.direction);
        EXPECT_EQ (dialog->endMode, c.endMode);
        EXPECT_DOUBLE_EQ (dialog->amountBeats, c.amount);
        EXPECT_DOUBLE_EQ (dialog->amountSlider.getValue(), c.amount);
        EXPECT_EQ (dialog->customAmount, c.custom);
        EXPECT_EQ (dialog->seed, 42);
    }
    // Running the loop once more shows that no late slider callback marks the amount as custom
    // again.
    pump (20);
    EXPECT_EQ (dialog->customAmount, false);
    EXPECT_EQ (dialog->amountReadout.getText(), "16ms");
}

TEST_P (StrumDialogTest, EveryPresetCellAtItsLeftEdge)
{
    pump (30);
    // The presets double from cell to cell. At 120 beats per minute they last 15.625, 31.25, 62.5,
    // 125, 250 and 500 ms, rounded here.
    const char* const readouts[] = { "16ms", "31ms", "63ms", "125ms", "250ms", "500ms" };
    const auto cells = dialog->presetCells();
    ASSERT_EQ (cells.size(), 6u);
    for (int i = 5; i >= 0; --i)
    {
        SCOPED_TRACE (i);
        const int before = previews;
        // The left edge is the boundary case: a press exactly there must count for this cell and
        // not for its neighbour.
        press ({ cells[static_cast<size_t> (i)].getX(), cells[static_cast<size_t> (i)].getCentreY() });
        EXPECT_EQ (previews, before + 1);
        EXPECT_DOUBLE_EQ (dialog->amountBeats, StrumDialog::kPresetBeats[static_cast<size_t> (i)]);
        EXPECT_EQ (dialog->amountReadout.getText(), readouts[i]);
        EXPECT_EQ (presetsLit(), std::vector<int> { i });
    }
    EXPECT_FLOAT_EQ (cells[5].getRight(), dialog->presetRow.getRight());
}

TEST_P (StrumDialogTest, RandomDrawsANewSeedOnEveryPress)
{
    pump (30);
    press (dialog->directionSegments[2].getCentre());
    // The starting seed is 42, so the first press on the random segment must already have replaced
    // it, and the second must replace it again.
    const int first = dialog->seed;
    EXPECT_EQ (dialog->direction, 2);
    EXPECT_NE (first, 42);
    press (dialog->directionSegments[2].getCentre());
    EXPECT_NE (dialog->seed, first);
    const int second = dialog->seed;
    press (dialog->directionSegments[1].getCentre());
    press (dialog->presetCells()[2].getCentre());
    // The synchronous notification runs the slider's callback inside this call. Like the direction
    // and preset presses above, it must keep the seed.
    dialog->amountSlider.setValue (1.5, juce::sendNotificationSync);
    EXPECT_EQ (dialog->seed, second);
}

TEST_P (StrumDialogTest, PresetHighlightFollowsTheLastSetter)
{
    pump (30);
    press (dialog->presetCells()[3].getCentre());
    EXPECT_EQ (presetsLit(), std::vector<int> { 3 });
    EXPECT_EQ (dialog->amountReadout.getText(), "125ms");
    // the slider landing on a preset value still clears the highlight
    const int before = previews;
    // 0.5 is exactly the value of preset 4, so a highlight chosen by comparing amounts would light
    // up here.
    dialog->amountSlider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (previews, before + 1);
    EXPECT_TRUE (dialog->customAmount);
    EXPECT_EQ (presetsLit(), std::vector<int> {});
    // The amount is already 0.5, so this press changes just who set it, and the highlight must
    // still appear.
    press (dialog->presetCells()[4].getCentre());
    EXPECT_EQ (presetsLit(), std::vector<int> { 4 });
}

TEST_P (StrumDialogTest, SelectedDirectionAndEndModeArePainted)
{
    press (dialog->directionSegments[1].getCentre());
    press (dialog->endModeSegments[1].getCentre());
    const auto image = test::paintToImage (*dialog);
    const auto accent = getTheme().getAccentColour();
    auto d = [&] (const juce::Rectangle<float>& r) { return colourDistance (sample (image, r), accent); };
    // The direction segments are compared with each other instead of with a fixed colour: the
    // chosen one must be the closest to the accent.
    EXPECT_LT (d (dialog->directionSegments[1]), d (dialog->directionSegments[0]));
    EXPECT_LT (d (dialog->directionSegments[1]), d (dialog->directionSegments[2]));
    EXPECT_LT (d (dialog->endModeSegments[1]), d (dialog->endModeSegments[0]));
    // the chosen end mode is opaque: the accent scaled between 1 / 1.1 and 1 / 1.4
    EXPECT_LT (colourDistance (sample (image, dialog->endModeSegments[1]), scaleColourChannels (accent, 1.0f / 1.35f)), 30);
}

TEST_P (StrumDialogTest, ShapeButtonsReplaceTheCurve)
{
    pump (30);
    // An extra point makes the curve differ from a preset, so a button that added to the points
    // instead of replacing them would fail the comparisons below.
    dialog->curveCanvas.points.push_back ({ 0.5, 0.7 });
    struct Case
    {
        int button;
        std::vector<double> times;
    };
    // Shape 0 comes last, so it too has to be selected by a press and cannot pass because it was
    // selected at the start.
    const Case cases[] = { { 1, { 0, 0.5, 0.8, 1 } }, { 2, { 0, 0.2, 0.5, 1 } }, { 0, { 0, 1 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        const int before = previews;
        auto& b = dialog->shapeButtons[static_cast<size_t> (c.button)];
        // The release alone is sent, as the shape buttons act on mouse up.
        b.mouseUp (mouseAt (b, b.getLocalBounds().getCentre().toFloat(), {}));
        EXPECT_EQ (previews, before + 1);
        std::vector<double> times;
        for (const auto& p : dialog->curveCanvas.points)
            times.push_back (p.t);
        EXPECT_EQ (times, c.times);
        const auto preset = StrumDialog::presetCurve (c.button);
        // The sizes must match before the loop, which reads both lists by the same index.
        ASSERT_EQ (dialog->curveCanvas.points.size(), preset.size());
        for (size_t k = 0; k < preset.size(); ++k)
            EXPECT_DOUBLE_EQ (dialog->curveCanvas.points[k].v, preset[k].v);
        // Selection is exclusive: the pressed button is lit and the other two are not.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ (dialog->shapeButtons[static_cast<size_t> (j)].selected, j == c.button);
    }
    EXPECT_EQ (dialog->shapeButtons[1].icon.size(), 5u);
    EXPECT_FLOAT_EQ (dialog->shapeButtons[2].icon[3].y, -0.02f);
}

TEST_P (StrumDialogTest, TitleAreaOnlyMovesTheDialog)
{
    // The dialog needs a parent to be dragged in, and the parent is large enough to leave room
    // around it.
    juce::Component parent;
    parent.setSize (2000, 2000);
    parent.addAndMakeVisible (*dialog);
    dialog->setTopLeftPosition (50, 60);
    pump (30);
    const int before = previews;
    // a press in the top 40 x s pixels over where the segments would be tested
    const juce::Point<float> grab (dialog->directionSegments[1].getCentreX(), 40.0f * s() - 1.0f);
    test::dragBy (*dialog, grab, { -20, 15 });
    // The drag is in plain pixels at all three scales: 50 - 20 = 30 and 60 + 15 = 75.
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (30, 75));
    EXPECT_EQ (previews, before);
    EXPECT_EQ (dialog->direction, 0);
    // The parent is a local and ends before the dialog, which belongs to the fixture, so the two
    // are separated first.
    parent.removeChildComponent (dialog.get());
}

TEST_P (StrumDialogTest, ApplyAndCancelOnlyCallBack)
{
    test::expectApplyAndCancelOnlyCallBack (*dialog);
    // With no preview callback installed, a press must still change the value.
    dialog->onPreview = nullptr;
    press (dialog->directionSegments[1].getCentre());
    EXPECT_EQ (dialog->direction, 1);
}

INSTANTIATE_TEST_SUITE_P (Scales, StrumDialogTest, ::testing::Values (100, 150, 200));

} // namespace
} // namespace tq
