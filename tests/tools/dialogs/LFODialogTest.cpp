// The LFO Generator panel: its state after construction (with the sliders' first asynchronous
// notifications pumped), the layout at UI scale 1 and 2, the control actions, the painted
// controls driven by synthetic presses, the loaded settings and the deferred preview.

#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/LFODialog.h"

#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "tools/timing/LfoGeneratorSettings.h"
#include "voice/engine/LfoExpansion.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::kLeft;
using test::kRight;
using test::mouseAt;

// Checks the panel at two UI scales through its child controls, its painted regions and the
// RollLfoGenerator interface. SetUp builds a dialog, hooks the preview callback and runs the
// message loop for a moment, so that notifications posted by the constructor have arrived before a
// test starts. Presses on painted regions go to the dialog in its own coordinates, while clicks on
// child buttons go straight to the button. Changes are then seen in the controls, in the preview
// count or in an image of the panel. Several tests call SetUp again to get a fresh dialog for the
// next case.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// The parameter is the UI scale in percent, 100 or 200.
class LfoDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Assigning here destroys the dialog of an earlier SetUp call. The preview count is not
        // reset with it, so a test that counts sets it to 0 just before the action it measures.
        dialog = std::make_unique<LFODialog>();
        // Hooked up before the message loop runs, otherwise the previews caused by the first
        // notifications would be missed.
        dialog->onPreview = [this] (CCPointList points) {
            ++previews;
            lastPreview = std::move (points);
        };
        dialog->setSize (getLfoDialogWidth(), getLfoDialogHeight());
        pump (30);
    }

    // Turns the percentage into a factor, 200 into 2.0, for sizes given in unscaled units.
    float s() const { return GetParam() / 100.0f; }
    // For regions the dialog paints and tests itself, such as tabs, steppers and the anchor
    // selector. The position is in the dialog's coordinates, and the release carries no button.
    void press (juce::Point<int> at, juce::ModifierKeys mods = kLeft)
    {
        dialog->mouseDown (mouseAt (*dialog, at.toFloat(), mods));
        dialog->mouseUp (mouseAt (*dialog, at.toFloat(), {}));
    }
    // Sends the release alone, in the component's own coordinates, since that is the event these
    // buttons act on.
    void click (juce::Component& c)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        c.mouseUp (mouseAt (c, centre, {}));
    }
    // Returns the indices of all lit buttons rather than the first, so a comparison with { 3 }
    // also proves that the other seven are dark.
    std::vector<int> litShapes() const
    {
        std::vector<int> lit;
        for (int i = 0; i < 8; ++i)
            if (dialog->shapeButtons[static_cast<size_t> (i)].selected)
                lit.push_back (i);
        return lit;
    }

    // Member order matters: the scale and the JUCE initialiser come before the dialog, so they are
    // ready when it is built and are torn down only after it.
    test::ScopedUiScale scale { GetParam() };
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<LFODialog> dialog;
    int previews = 0;
    CCPointList lastPreview;
};

TEST_P (LfoDialogTest, StateAfterConstruction)
{
    EXPECT_EQ (dialog->getWidth(), static_cast<int> (480 * s()));
    EXPECT_EQ (dialog->getHeight(), static_cast<int> (430 * s()));
    EXPECT_DOUBLE_EQ (dialog->cyclesSlider.getValue(), 4.0);
    EXPECT_DOUBLE_EQ (dialog->depthSlider.getValue(), 2.0);
    EXPECT_EQ (dialog->cyclesValueLabel.getText(), "4.0");
    EXPECT_EQ (dialog->depthValueLabel.getText(), "2.0");
    EXPECT_EQ (litShapes(), std::vector<int> { 0 });
    EXPECT_EQ (dialog->shapeCanvas.gridRows, 4);
    EXPECT_EQ (dialog->shapeCanvas.topLabel, "+2 st");
    EXPECT_EQ (dialog->shapeCanvas.bottomLabel, "-2 st");
    EXPECT_FALSE (dialog->deleteButton.isVisible());
    EXPECT_TRUE (dialog->shapeCanvas.tiedEndpoints);
    // The readout implies a default note of 4 beats at 120 beats per minute: 4 cycles / 4 beats =
    // 1 per beat, and at 2 beats a second that is 2 Hz.
    EXPECT_EQ (dialog->rateReadout.getText(), "2.00 Hz  (1.00 cy/beat)");
    EXPECT_EQ (dialog->cyclesValueLabel.getTooltip(), "Type a number of cycles, or a rate like 5hz.");
    // the first notifications computed a preview, from the default sine
    EXPECT_GE (previews, 1);
    EXPECT_FALSE (lastPreview.empty());
    EXPECT_EQ (dialog->depthCanvas.topLabel, juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) + "1  (full depth)");
    EXPECT_EQ (dialog->presetBox.getTextWhenNothingSelected(), "Presets...");
}

TEST_P (LfoDialogTest, Layout)
{
    // One rectangle per control in dialog coordinates; the separator is only a y position.
    struct Expected
    {
        juce::Rectangle<int> preset, save, tab0, tab1, tab2, rows, columns, canvas, shape0, shape7, saved, plus, nudge,
            left, right, flip, h, v, start, end, both, rate, cyclesValue, depthValue, apply, bake, cancel;
        int separator;
    };
    // The canvas runs from y = 102 to 296, and the button row starts 4 below it at 300.
    const Expected at100 { { 10, 48, 404, 22 },  { 418, 48, 52, 22 },   { 10, 74, 112, 24 },  { 122, 74, 112, 24 },
                           { 234, 74, 112, 24 }, { 350, 74, 58, 24 },   { 412, 74, 58, 24 },  { 10, 102, 460, 194 },
                           { 10, 300, 18, 22 },  { 164, 300, 18, 22 },  { 186, 300, 56, 22 }, { 246, 300, 22, 22 },
                           { 274, 300, 38, 22 }, { 316, 300, 26, 22 },  { 346, 300, 26, 22 }, { 380, 300, 30, 22 },
                           { 414, 300, 26, 22 }, { 444, 300, 26, 22 },  { 364, 300, 35, 22 }, { 399, 300, 35, 22 },
                           { 434, 300, 36, 22 }, { 220, 274, 240, 16 }, { 422, 326, 48, 22 }, { 422, 352, 48, 22 },
                           { 90, 386, 96, 34 },  { 192, 386, 96, 34 },  { 294, 386, 96, 34 }, 378 };
    // Each number is twice its value at 100, for example the canvas 10, 102, 460, 194 becomes 20,
    // 204, 920, 388. They are written out so that a rounding slip in the layout shows up.
    const Expected at200 { { 20, 96, 808, 44 },   { 836, 96, 104, 44 },  { 20, 148, 224, 48 },  { 244, 148, 224, 48 },
                           { 468, 148, 224, 48 }, { 700, 148, 116, 48 }, { 824, 148, 116, 48 }, { 20, 204, 920, 388 },
                           { 20, 600, 36, 44 },   { 328, 600, 36, 44 },  { 372, 600, 112, 44 }, { 492, 600, 44, 44 },
                           { 548, 600, 76, 44 },  { 632, 600, 52, 44 },  { 692, 600, 52, 44 },  { 760, 600, 60, 44 },
                           { 828, 600, 52, 44 },  { 888, 600, 52, 44 },  { 728, 600, 70, 44 },  { 798, 600, 70, 44 },
                           { 868, 600, 72, 44 },  { 440, 548, 480, 32 }, { 844, 652, 96, 44 },  { 844, 704, 96, 44 },
                           { 180, 772, 192, 68 }, { 384, 772, 192, 68 }, { 588, 772, 192, 68 }, 756 };
    const auto& x = GetParam() == 100 ? at100 : at200;
    auto& d = *dialog;
    EXPECT_EQ (d.presetBox.getBounds(), x.preset);
    EXPECT_EQ (d.saveButton.getBounds(), x.save);
    EXPECT_EQ (d.tabRects[0], x.tab0);
    EXPECT_EQ (d.tabRects[1], x.tab1);
    EXPECT_EQ (d.tabRects[2], x.tab2);
    EXPECT_EQ (d.rowsStepperRect, x.rows);
    EXPECT_EQ (d.columnsStepperRect, x.columns);
    EXPECT_EQ (d.shapeCanvas.getBounds(), x.canvas);
    // The curves share one rectangle, and the active tab decides which canvas is visible.
    EXPECT_EQ (d.speedCanvas.getBounds(), x.canvas);
    EXPECT_EQ (d.shapeButtons[0].getBounds(), x.shape0);
    EXPECT_EQ (d.shapeButtons[7].getBounds(), x.shape7);
    EXPECT_EQ (d.savedButton.getBounds(), x.saved);
    EXPECT_EQ (d.addShapeButton.getBounds(), x.plus);
    EXPECT_EQ (d.nudgeLabel.getBounds(), x.nudge);
    EXPECT_EQ (d.nudgeLeftButton.getBounds(), x.left);
    EXPECT_EQ (d.nudgeRightButton.getBounds(), x.right);
    EXPECT_EQ (d.flipLabel.getBounds(), x.flip);
    EXPECT_EQ (d.flipHButton.getBounds(), x.h);
    EXPECT_EQ (d.flipVButton.getBounds(), x.v);
    EXPECT_EQ (d.speedAnchorRects[0], x.start);
    EXPECT_EQ (d.speedAnchorRects[1], x.end);
    EXPECT_EQ (d.speedAnchorRects[2], x.both);
    EXPECT_EQ (d.rateReadout.getBounds(), x.rate);
    EXPECT_EQ (d.cyclesValueLabel.getBounds(), x.cyclesValue);
    EXPECT_EQ (d.depthValueLabel.getBounds(), x.depthValue);
    EXPECT_EQ (d.applyButton.getBounds(), x.apply);
    EXPECT_EQ (d.bakeButton.getBounds(), x.bake);
    EXPECT_EQ (d.cancelButton.getBounds(), x.cancel);
    EXPECT_EQ (d.separatorY, x.separator);

    // the label column follows the width of "Depth (st)"
    const int tw = static_cast<int> (makeJuraSemiBoldFont (16.0f).getStringWidthFloat ("Depth (st)") + 8.0f * s());
    // The column is at least 72 units wide and grows when the measured text needs more. It is
    // computed here because the text width depends on the font, so a fixed number could not be
    // written in the tables.
    const int l = std::max (static_cast<int> (72 * s()), tw);
    EXPECT_EQ (d.cyclesLabel.getBounds(), juce::Rectangle<int> (x.canvas.getX(), x.cyclesValue.getY(), l, x.cyclesValue.getHeight()));
    EXPECT_EQ (d.depthSlider.getX(), x.canvas.getX() + l);
    // The slider takes what remains between the label column and the value box, less a gap of 4
    // units.
    EXPECT_EQ (d.depthSlider.getRight(), x.depthValue.getX() - static_cast<int> (4 * s()));

    // the tab moves "Saved" and "+", and "Delete" joins the button row
    d.setActiveTab (1);
    // A whole factor of 1 or 2, so the positions below are written once for both scales.
    const int k = GetParam() / 100;
    EXPECT_EQ (d.savedButton.getX(), 270 * k);
    EXPECT_EQ (d.addShapeButton.getX(), 330 * k);
    d.setHasExistingLfo (true);
    EXPECT_TRUE (d.deleteButton.isVisible());
    // The row stays centred. Four buttons of 96 with three gaps of 6 take 402 of the 480 units,
    // which leaves 39 on each side; with three buttons it was 300 and 90.
    EXPECT_EQ (d.applyButton.getX(), 39 * k);
    EXPECT_EQ (d.deleteButton.getX(), 243 * k);
    EXPECT_EQ (d.cancelButton.getX(), 345 * k);
}

TEST_P (LfoDialogTest, TallPanelGrowsTheCanvases)
{
    // Twice the normal height: at scale 100 the canvas gets 860 - 236 = 624, against 430 - 236 =
    // 194 in the default size.
    dialog->setSize (getLfoDialogWidth(), static_cast<int> (860 * s()));
    // all the rows but the canvases take 236 units
    const int expected = static_cast<int> (860 * s()) - static_cast<int> (236 * s());
    EXPECT_EQ (dialog->shapeCanvas.getHeight(), expected);
    // Far less than the fixed rows need. The canvas stops shrinking at 120 units and the rows
    // below it keep their spacing, running past the bottom edge of the panel.
    dialog->setSize (getLfoDialogWidth(), 100);
    EXPECT_EQ (dialog->shapeCanvas.getHeight(), static_cast<int> (120 * s()));
    // The button row of 22 has a gap of 4 above and below; in the default layout that is 296 + 22
    // + 8 = 326.
    EXPECT_EQ (dialog->cyclesLabel.getY(), dialog->shapeCanvas.getBottom() + static_cast<int> (22 * s()) + 2 * static_cast<int> (4 * s()));
}

TEST_P (LfoDialogTest, TitleAndShortcutHint)
{
    EXPECT_EQ (dialog->titleText(), "LFO Generator");
    dialog->setNoteCount (2);
    EXPECT_EQ (dialog->titleText(), "LFO Generator - 2 notes");
    // The key is asked from the registry, so the test holds whatever key the tool is bound to.
    const auto key = getToolRegistry().getKeyText (quickLFO);
    EXPECT_EQ (dialog->shortcutHintText(), "Quick Apply: " + key + "   Settings: Ctrl+" + key);
}

TEST_P (LfoDialogTest, TypedCyclesAndDepth)
{
    // One typed text and the state expected after it, for either of the two value labels.
    struct Case
    {
        const char* name;
        bool cycles;  // which label
        const char* typed;
        double value;          // the slider afterwards
        const char* labelText; // the label afterwards
    };
    // A rate is turned into cycles over the note: 5 Hz for 2 seconds is 10 cycles. A refused
    // cycles text falls back to the current 4.0, while the refused depth 60 leaves the slider at 2
    // and its text in place. Text that is no number is refused for cycles but taken as 0 for
    // depth.
    const Case cases[] = {
        { "a rate in hertz", true, "5hz", 10.0, "10.0" },
        { "with spaces", true, " 5 Hz ", 10.0, "10.0" },
        { "a count", true, "2.5", 2.5, "2.5" },
        { "too few", true, "0.05", 4.0, "4.0" },
        { "too many", true, "2000", 4.0, "4.0" },
        { "not a number", true, "abc", 4.0, "4.0" },
        { "a refused depth keeps its text", false, "60", 2.0, "60" },
        { "a depth", false, "12", 12.0, "12.0" },
        { "not a number reads 0", false, "abc", 0.0, "0.0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh dialog for each row, so that a refused text is measured against the defaults of
        // 4 cycles and depth 2 and not against the row before.
        SetUp();
        auto& label = c.cycles ? dialog->cyclesValueLabel : dialog->depthValueLabel;
        auto& slider = c.cycles ? dialog->cyclesSlider : dialog->depthSlider;
        // The synchronous notification runs the label's handler before setText returns, so the
        // slider can be checked on the next line.
        label.setText (c.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (slider.getValue(), c.value);
        EXPECT_EQ (label.getText(), juce::String (c.labelText));
    }
    SetUp();
    dialog->depthValueLabel.setText ("12", juce::sendNotificationSync);
    EXPECT_EQ (dialog->shapeCanvas.gridRows, 12);
    EXPECT_EQ (dialog->shapeCanvas.topLabel, "+12 st");
    dialog->depthValueLabel.setText ("abc", juce::sendNotificationSync);
    // Depth 0 still gets a usable grid: 2 rows and limits labelled as 1 st.
    EXPECT_EQ (dialog->shapeCanvas.gridRows, 2);
    EXPECT_EQ (dialog->shapeCanvas.bottomLabel, "-1 st");
}

TEST_P (LfoDialogTest, DepthSliderSetsRowsUntilSetByHand)
{
    // Depth, expected rows, expected top label. The label shows whole numbers, so 1.4 reads +1,
    // and the row count does not simply follow the depth: 20 gives 10 rows and 48 gives 12.
    const std::tuple<double, int, const char*> cases[] = { { 1.4, 2, "+1 st" }, { 20.0, 10, "+20 st" }, { 48.0, 12, "+48 st" } };
    for (const auto& [depth, rows, label] : cases)
    {
        dialog->depthSlider.setValue (depth, juce::sendNotificationSync);
        EXPECT_EQ (dialog->shapeCanvas.gridRows, rows) << depth;
        EXPECT_EQ (dialog->shapeCanvas.topLabel, juce::String (label));
    }
    // Five pixels in from the left edge is the body of the stepper, well away from the arrows at
    // its right end.
    press (dialog->rowsStepperRect.getCentre().withX (dialog->rowsStepperRect.getX() + 5));
    const int byHand = dialog->shapeCanvas.gridRows;
    EXPECT_TRUE (dialog->rowsSetByHand);
    dialog->depthSlider.setValue (2.0, juce::sendNotificationSync);
    // Depth 2 would normally bring 4 rows. Once the rows were stepped by hand the count stays, and
    // only the label follows the depth.
    EXPECT_EQ (dialog->shapeCanvas.gridRows, byHand);
    EXPECT_EQ (dialog->shapeCanvas.topLabel, "+2 st");
}

TEST_P (LfoDialogTest, ShapeButtonsAndGlyphs)
{
    // Clears the previews of the construction, so the click alone is counted.
    previews = 0;
    click (dialog->shapeButtons[3]);
    EXPECT_EQ (litShapes(), std::vector<int> { 3 });
    EXPECT_EQ (dialog->shapeCanvas.points.size(), lfoButtonShape (3).size());
    EXPECT_EQ (previews, 1);
    click (dialog->nudgeRightButton);
    // An edited curve is no longer one of the built-in shapes, so no button may stay lit.
    EXPECT_TRUE (litShapes().empty());
    EXPECT_EQ (dialog->selectedShape, -1);
    EXPECT_DOUBLE_EQ (dialog->shapeCanvas.points.front().v, -1.0);  // the square's old 0.875 starts the period

    click (dialog->shapeButtons[0]);
    click (dialog->flipVButton);
    const auto sine = makeDefaultSineShape();
    // Must be an ASSERT: the loop indexes both lists by the same i, and a shorter canvas list
    // would be read past its end.
    ASSERT_EQ (dialog->shapeCanvas.points.size(), sine.size());
    for (size_t i = 0; i < sine.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (dialog->shapeCanvas.points[i].v, -sine[i].v);
        // The offset hoy has to change sign together with v, or the mirrored curve would bend the
        // wrong way between its points.
        EXPECT_DOUBLE_EQ (dialog->shapeCanvas.points[i].hoy, -sine[i].hoy);
    }
    EXPECT_TRUE (litShapes().empty());

    // an envelope button fills the canvas of the active tab only
    dialog->setActiveTab (1);
    click (dialog->envelopeButtons[3]);
    // The clicked envelope has 3 points, which tells it apart from the 2 points the Speed curve
    // keeps.
    EXPECT_EQ (dialog->depthCanvas.points.size(), 3u);
    EXPECT_EQ (dialog->speedCanvas.points.size(), 2u);
}

TEST_P (LfoDialogTest, ManyCyclesDeferThePreview)
{
    // Moves to a high count first and then clears the counter, so that only the step to 202 is
    // measured.
    dialog->cyclesSlider.setValue (200.0, juce::sendNotificationSync);
    previews = 0;
    dialog->cyclesSlider.setValue (202.0, juce::sendNotificationSync);
    // 202 cycles over 2 seconds are 101 Hz, and over 4 beats 50.5 per beat. The readout does not
    // wait for the timer as the preview does.
    EXPECT_EQ (dialog->rateReadout.getText(), "101.00 Hz  (50.50 cy/beat)");  // at once
    EXPECT_EQ (previews, 0);
    EXPECT_TRUE (dialog->isTimerRunning());
    // Long enough for the timer to fire. The count of 1 and the stopped timer show that it runs
    // once and does not repeat.
    pump (250);
    EXPECT_EQ (previews, 1);
    EXPECT_FALSE (dialog->isTimerRunning());
    dialog->cyclesSlider.setValue (100.0, juce::sendNotificationSync);
    // At 100 cycles the preview comes at once, with no message loop in between.
    EXPECT_EQ (previews, 2);
}

TEST_P (LfoDialogTest, SteppersTabsAndSpeedAnchor)
{
    auto& d = *dialog;
    const auto rows = d.rowsStepperRect;
    const juce::Point<int> body (rows.getX() + 5, rows.getCentreY());
    press (body);
    EXPECT_EQ (d.shapeCanvas.gridRows, 6);
    // A right press on the body steps down: 6 to 4, then 4 to 3.
    press (body, kRight);
    press (body, kRight);
    EXPECT_EQ (d.shapeCanvas.gridRows, 3);
    // the rightmost 16 pixels: upper half up, lower half down, whatever the button
    press ({ rows.getRight() - 4, rows.getY() + 2 }, kRight);
    // On the arrows the position decides, so even a right press goes up here, from 3 to 4.
    EXPECT_EQ (d.shapeCanvas.gridRows, 4);
    press ({ rows.getRight() - 4, rows.getBottom() - 2 });
    EXPECT_EQ (d.shapeCanvas.gridRows, 3);
    press ({ d.columnsStepperRect.getX() + 5, d.columnsStepperRect.getCentreY() });
    EXPECT_EQ (d.shapeCanvas.gridColumns, 12);

    press (d.tabRects[2].getCentre());
    EXPECT_EQ (d.activeTab, 2);
    EXPECT_TRUE (d.speedCanvas.isVisible());
    EXPECT_FALSE (d.shapeCanvas.isVisible());
    EXPECT_TRUE (d.rateReadout.isVisible());
    EXPECT_TRUE (d.envelopeButtons[0].isVisible());
    EXPECT_FALSE (d.shapeButtons[0].isVisible());
    // Earlier presses on the Shape tab set this flag. It is cleared to show that a step on the
    // Speed tab does not set it.
    d.rowsSetByHand = false;
    press (body);
    EXPECT_EQ (d.speedCanvas.gridRows, 12);  // the Speed canvas's 8 stepped up
    EXPECT_FALSE (d.rowsSetByHand);

    previews = 0;
    press (d.speedAnchorRects[2].getCentre());
    // 0, 1 and 2 are the indices of the Start, End and Both rectangles.
    EXPECT_EQ (d.speedAnchor, 2);
    EXPECT_EQ (previews, 1);
    press (d.speedAnchorRects[2].getCentre());
    EXPECT_EQ (previews, 1);  // the same mode: nothing recomputed
    d.resetSpeedAnchor();
    EXPECT_EQ (d.speedAnchor, 0);
    // After resetSpeedAnchor the selector no longer reacts: the press on End leaves the mode at 0.
    press (d.speedAnchorRects[1].getCentre());
    EXPECT_EQ (d.speedAnchor, 0);
}

TEST_P (LfoDialogTest, TitleBarDragsThePanel)
{
    juce::Component parent;
    parent.setSize (2000, 2000);
    parent.addAndMakeVisible (*dialog);
    dialog->setTopLeftPosition (100, 100);
    // The title band is 38 pixels high at both scales: a press at y = 37 starts a drag, and one at
    // y = 38 does not.
    const juce::Point<float> inTitle (200.0f, 37.0f);
    dialog->mouseDown (mouseAt (*dialog, inTitle, kLeft));
    EXPECT_TRUE (dialog->dragging);
    // Built by hand to carry both the current position and the point of the mouse down. They
    // differ by 30 and 20, which takes the panel from 100, 100 to 130, 120.
    const auto moved = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), inTitle + juce::Point<float> (30.0f, 20.0f),
                                         kLeft, 0, 0, 0, 0, 0, dialog.get(), dialog.get(), juce::Time::getCurrentTime(), inTitle,
                                         juce::Time::getCurrentTime(), 1, false);
    dialog->mouseDrag (moved);
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (130, 120));
    dialog->mouseUp (moved);
    EXPECT_FALSE (dialog->dragging);
    dialog->mouseDown (mouseAt (*dialog, { 200.0f, 38.0f }, kLeft));
    EXPECT_FALSE (dialog->dragging);
    // The dialog belongs to the fixture and outlives the local parent, so it is taken out before
    // the parent is destroyed.
    parent.removeChildComponent (dialog.get());
}

TEST_P (LfoDialogTest, LoadSettings)
{
    // The loaded depth and anchor, with the grid and anchor expected from them.
    struct Case
    {
        const char* name;
        double depth;
        int sa;
        bool reset;
        int rows, anchor;
        const char* top;
    };
    // The anchor is held to 0..2, so 5 becomes 2 and -1 becomes 0. After a reset the stored anchor
    // is ignored and stays 0.
    const Case cases[] = {
        { "depth 2.4", 2.4, 1, false, 4, 1, "+2 st" },   { "depth 0", 0.0, 0, false, 2, 0, "+1 st" },
        { "depth 20", 20.0, 5, false, 10, 2, "+20 st" }, { "depth 48", 48.0, -1, false, 12, 0, "+48 st" },
        { "after a reset", 2.0, 2, true, 4, 0, "+2 st" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        // The reset has to come before loadSettings, since the case checks how loading behaves
        // afterwards.
        if (c.reset)
            dialog->resetSpeedAnchor();
        NoteLfo r;
        r.t0 = 0.25, r.t1 = 0.75, r.p0 = 1.0, r.p1 = 2.0;
        r.cy = 6.0, r.dp = c.depth, r.sa = c.sa, r.tied = false, r.perp = true;
        r.SP = lfoButtonShape (2);
        r.EP = lfoButtonEnvelope (1);
        const auto depthEnvelope = dialog->depthCanvas.points;
        // Cleared after the set-up, so the check further down proves that one load gives exactly
        // one preview, however many controls it fills.
        previews = 0;
        int canvasChanges = 0;
        // Replaces the dialog's own handler with a counter: filling the canvases from settings
        // must not look like an edit by the user.
        dialog->depthCanvas.onChange = [&] { ++canvasChanges; };
        dialog->loadSettings (r);
        EXPECT_EQ (dialog->shapeCanvas.gridRows, c.rows);
        EXPECT_EQ (dialog->shapeCanvas.topLabel, juce::String (c.top));
        EXPECT_EQ (dialog->speedAnchor, c.anchor);
        EXPECT_EQ (dialog->cyclesValueLabel.getText(), "6.0");
        // The loaded shape has 4 points.
        EXPECT_EQ (dialog->shapeCanvas.points.size(), 4u);
        EXPECT_EQ (dialog->depthCanvas.points.size(), depthEnvelope.size());  // empty list: kept
        EXPECT_EQ (canvasChanges, 0);
        EXPECT_EQ (previews, 1);
        // Reads the settings back from the dialog, including fields that no control on the panel
        // displays.
        const auto back = dialog->getSettings();
        EXPECT_EQ (back.t0, 0.25);
        EXPECT_EQ (back.p1, 2.0);
        EXPECT_EQ (back.cy, 6.0);
        EXPECT_FALSE (back.tied);
        EXPECT_TRUE (back.perp);
        EXPECT_EQ (back.EP.size(), 2u);
        EXPECT_TRUE (back.GP.empty());
        EXPECT_FALSE (dialog->isTied());
    }
    SetUp();
    NoteLfo empty;
    empty.SP.clear();
    // Another shape goes in first, so the sine found afterwards comes from loadSettings and is not
    // simply left over from construction. An empty shape list falls back to the default, unlike
    // the Depth curve above, which is kept.
    dialog->shapeCanvas.setPoints (lfoButtonShape (3));
    dialog->loadSettings (empty);
    EXPECT_EQ (dialog->shapeCanvas.points.size(), makeDefaultSineShape().size());
}

TEST_P (LfoDialogTest, SeamCallbacksAndReadouts)
{
    // Used through the base interface, to show that callbacks set there are the ones the dialog's
    // buttons call.
    RollLfoGenerator& seam = *dialog;
    int applied = 0, baked = 0, deleted = 0, cancelled = 0;
    seam.onApply = [&] { ++applied; };
    seam.onBake = [&] { ++baked; };
    seam.onDeleteLfo = [&] { ++deleted; };
    seam.onCancel = [&] { ++cancelled; };
    // Brings up the Delete button before it is clicked.
    seam.setHasExistingLfo (true);
    for (auto* b : { &dialog->applyButton, &dialog->bakeButton, &dialog->deleteButton, &dialog->cancelButton })
        click (*b);
    EXPECT_EQ (applied + baked + deleted + cancelled, 4);
    // Sum and product together prove one call each: 2 + 0 + 1 + 1 is also 4, but its product is 0.
    EXPECT_EQ (applied * baked * deleted * cancelled, 1);

    seam.setSpan (0.0, 0.0, 1.0, 0.0);
    // 4 beats at 120 beats per minute make a note of 2 seconds, the base of the rates below.
    seam.setNoteBeats (4.0);
    seam.setTempo (120.0);
    seam.setEngineCap (229.6875);
    // Set without a notification, so the readout changes only through the direct call that
    // follows.
    dialog->cyclesSlider.setValue (602.0, juce::dontSendNotification);
    seam.updateRateReadout (1.0);
    // 602 cycles / 2 seconds = 301 Hz, which is above the cap. The cap is cut to a whole number,
    // 229.6875 to 229, and not rounded up.
    EXPECT_EQ (dialog->rateReadout.getText(), "301.00 Hz  (150.50 cy/beat)  |  over ~229 Hz engine cap");
    seam.updateRateReadout (0.0);
    // A speed factor of 0 has its own short text, without a rate per beat or a cap note.
    EXPECT_EQ (dialog->rateReadout.getText(), "0 Hz");

    // a Speed point dragged reports its value to the readout
    dialog->cyclesSlider.setValue (4.0, juce::dontSendNotification);
    // The last argument is the dragged speed and scales the rate: 4 cycles in 2 seconds are 2 Hz,
    // times 0.5 gives 1 Hz.
    dialog->speedCanvas.onPointDragged (0, 0.0, 0.5);
    EXPECT_EQ (dialog->rateReadout.getText(), "1.00 Hz  (0.50 cy/beat)");
}

// ---- painted state -------------------------------------------------------------------------

float distanceTo (juce::Colour a, juce::Colour b)
{
    // Sum of the three channel differences, from 0 for equal colours to 3 for black against white.
    // Alpha is ignored.
    return std::abs (a.getFloatRed() - b.getFloatRed()) + std::abs (a.getFloatGreen() - b.getFloatGreen())
           + std::abs (a.getFloatBlue() - b.getFloatBlue());
}

TEST_P (LfoDialogTest, PaintedTabsAnchorAndButtons)
{
    auto& d = *dialog;
    // Samples an eighth of the width in and 3 pixels above the bottom edge, away from the text in
    // the middle. For the first tab at scale 100 that is x = 24, y = 95.
    const auto sample = [] (const juce::Image& image, juce::Rectangle<int> r) {
        return image.getPixelAt (r.getX() + r.getWidth() / 8, r.getBottom() - 3);
    };
    auto image = test::paintToImage (d);
    const auto accent = getTheme().getAccentColour();
    const auto play = getTheme().getPlayColour();
    // Compares two distances instead of expecting an exact colour, so blending or shading of the
    // fill does not break the test.
    EXPECT_LT (distanceTo (sample (image, d.tabRects[0]), accent), distanceTo (sample (image, d.tabRects[1]), accent));

    d.setActiveTab (1);
    image = test::paintToImage (d);
    EXPECT_LT (distanceTo (sample (image, d.tabRects[1]), play), distanceTo (sample (image, d.tabRects[0]), play));
    // the anchor selector shows on SPEED only
    const auto anchorPixel = sample (image, d.speedAnchorRects[1]);
    d.setActiveTab (2);
    image = test::paintToImage (d);
    const auto accent2 = getTheme().getAccent2Colour();
    EXPECT_LT (distanceTo (sample (image, d.speedAnchorRects[0]), accent2), distanceTo (sample (image, d.speedAnchorRects[1]), accent2));
    // The reference pixel was taken on the DEPTH tab, where this spot shows plain background.
    EXPECT_NE (sample (image, d.speedAnchorRects[1]), anchorPixel);
    d.resetSpeedAnchor();
    image = test::paintToImage (d);
    // Back to the background although SPEED is still the active tab: after the reset the selector
    // is not painted at all.
    EXPECT_EQ (sample (image, d.speedAnchorRects[1]), anchorPixel);

    // the lit "Apply" glows green, the unlit "Bake" stays dark
    const auto apply = image.getPixelAt (d.applyButton.getX() + 4, d.applyButton.getBottom() - 4);
    const auto bake = image.getPixelAt (d.bakeButton.getX() + 4, d.bakeButton.getBottom() - 4);
    EXPECT_GT (apply.getGreen(), 100);
    EXPECT_LT (bake.getGreen(), 40);
}

TEST_P (LfoDialogTest, SteppersPaintTheActiveCanvasCounts)
{
    auto& d = *dialog;
    // Collects the pixels of a stepper without its left 20 and right 14, so only the middle of the
    // box is compared, without the arrows.
    const auto region = [] (const juce::Image& image, juce::Rectangle<int> r) {
        juce::Array<juce::uint32> pixels;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX() + 20; x < r.getRight() - 14; ++x)
                pixels.add (image.getPixelAt (x, y).getARGB());
        return pixels;
    };
    const auto before = region (test::paintToImage (d), d.rowsStepperRect);
    // Taken before the press as well, to prove that stepping the rows leaves the columns box as it
    // was.
    const auto columnsBefore = region (test::paintToImage (d), d.columnsStepperRect);
    press ({ d.rowsStepperRect.getX() + 5, d.rowsStepperRect.getCentreY() });  // 4 -> 6
    const auto image = test::paintToImage (d);
    EXPECT_NE (region (image, d.rowsStepperRect), before);
    EXPECT_EQ (region (image, d.columnsStepperRect), columnsBefore);
    // the DEPTH tab shows its own canvas's counts (8 and 8): the rows box changes again
    d.setActiveTab (1);
    EXPECT_NE (region (test::paintToImage (d), d.rowsStepperRect), region (image, d.rowsStepperRect));
}

// Runs each test above twice; the value arrives through GetParam and sets both the UI scale and
// the factor s().
INSTANTIATE_TEST_SUITE_P (Scales, LfoDialogTest, ::testing::Values (100, 200));

} // namespace
} // namespace tq
