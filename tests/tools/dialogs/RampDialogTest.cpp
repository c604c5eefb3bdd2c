// The Ramp Generator panel: the deferred first preview, the layout by value and by its text
// rules at UI scale 1, 1.5 and 2, the painted Start/End, TIME and toggle state by pixel, and
// every control driven by synthetic presses, each preview compared with the ramp engine.

#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/RampDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using test::kLeft;
using test::mouseAt;

// The tests drive a RampDialog through synthetic presses, slider values and typed text, and check
// its state, its pixels and the points it passes to onPreview. The fixture attaches that callback
// right after construction and then runs the message loop with pump, so one preview has already
// arrived when a test body starts. Later previews come synchronously, and tests count them against
// a saved number. expectPreviewFromEngine rebuilds the points from the panel's current controls
// with buildRampPoints and compares them with the last preview.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// The size check is an ASSERT because the loop indexes both lists. In a helper it leaves just the
// helper, so the calling test goes on after a mismatch.
void expectSamePoints (const PitchPointList& a, const PitchPointList& b)
{
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (a[i].t, b[i].t) << i;
        EXPECT_DOUBLE_EQ (a[i].p, b[i].p) << i;
        EXPECT_DOUBLE_EQ (a[i].hix, b[i].hix) << i;
        EXPECT_DOUBLE_EQ (a[i].hox, b[i].hox) << i;
        EXPECT_DOUBLE_EQ (a[i].hiy, b[i].hiy) << i;
        EXPECT_DOUBLE_EQ (a[i].hoy, b[i].hoy) << i;
    }
}

// The sum of the three channels, 0 to 765; the margins of 60 in the tests are on this scale.
int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

// The parameter is the UI scale in percent. previews counts calls of onPreview, and lastPreview
// keeps the points of the latest one.
class RampDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        dialog = std::make_unique<RampDialog>();
        dialog->setSize (units (448), units (450));
        // as the opener does: the callbacks come after construction
        dialog->onPreview = [this] (PitchPointList points) {
            ++previews;
            lastPreview = std::move (points);
        };
        // The first preview waits in the message loop. The callback must be in place before the
        // loop runs, or that preview would go uncounted.
        pump (30);
    }

    float s() const { return GetParam() / 100.0f; }
    // Fractions are cut off, so an odd length loses half a pixel at scale 1.5: units (5) is 7. The
    // lengths used in these tests are even and come out whole, such as units (10) as 15.
    int units (float u) const { return static_cast<int> (u * s()); }

    void press (juce::Point<float> at)
    {
        dialog->mouseDown (mouseAt (*dialog, at, kLeft));
        dialog->mouseUp (mouseAt (*dialog, at, {}));
    }
    void press (juce::Rectangle<float> r) { press (r.getCentre()); }

    // The preview the engine gives for what the panel shows.
    void expectPreviewFromEngine() const
    {
        RampSettings settings;
        settings.rampTime = dialog->ramp.rampTime;
        settings.extendMidi = dialog->ramp.extendMidi;
        settings.atEnd = dialog->ramp.atEnd;
        settings.randomDepth = dialog->ramp.randomDepth;
        settings.randomSeed = dialog->ramp.randomSeed;
        // Depth and shape are read from the slider and the canvas, not from ramp, so the
        // comparison follows the controls the user sees.
        settings.depth = dialog->depthSlider.getValue();
        settings.shape = rampShapeFromCanvas (dialog->shapeCanvas.points);
        expectSamePoints (lastPreview, buildRampPoints (settings, dialog->noteLength, dialog->baseValue));
    }

    // The offset is 4 pixels at every scale, not 4 units.
    juce::Colour pixelInside (const juce::Image& image, juce::Rectangle<float> r) const
    {
        return image.getPixelAt (static_cast<int> (r.getX()) + 4, static_cast<int> (r.getBottom()) - 4);
    }

    test::ScopedUiScale scale { GetParam() };
    // Members are destroyed in reverse order, so the dialog goes first, while JUCE's GUI and the
    // UI scale are still in place. Moving the dialog above these two would break that.
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<RampDialog> dialog;
    int previews = 0;
    PitchPointList lastPreview;
};

TEST_P (RampDialogTest, FirstPreviewArrivesFromTheMessageLoop)
{
    EXPECT_EQ (previews, 1);
    EXPECT_DOUBLE_EQ (dialog->depthSlider.getValue(), 7.0);
    EXPECT_DOUBLE_EQ (dialog->timeSlider.getValue(), 0.25);
    // The readout shows half the depth to either side, so 7 reads as 3.5. The two bytes are the
    // plus-minus sign in UTF-8.
    EXPECT_EQ (dialog->depthReadout.getText(), juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + "3.5");
    // A quarter beat at 120 beats per minute: 0.25 x 500 ms.
    EXPECT_EQ (dialog->timeReadout.getText(), "125ms");
    EXPECT_EQ (dialog->shapeCanvas.gridColumns, 8);
    EXPECT_EQ (dialog->shapeCanvas.gridRows, 14);
    EXPECT_TRUE (dialog->shapeButtons[0].selected);
    for (size_t k = 1; k < 5; ++k)
        EXPECT_FALSE (dialog->shapeButtons[k].selected);
    // the default rise at DEPTH 7 and TIME 1/4 on the four-beat reference note
    ASSERT_EQ (lastPreview.size(), 2u);
    // Point times are fractions of the note: 0.25 beats of 4 is 0.0625. The ramp begins half the
    // depth below, at -3.5, and arrives at 0.
    EXPECT_DOUBLE_EQ (lastPreview[0].t, 0.0);
    EXPECT_DOUBLE_EQ (lastPreview[0].p, -3.5);
    EXPECT_DOUBLE_EQ (lastPreview[1].t, 0.0625);
    EXPECT_DOUBLE_EQ (lastPreview[1].p, 0.0);
    expectPreviewFromEngine();
}

TEST_P (RampDialogTest, LayoutFollowsItsRules)
{
    auto& d = *dialog;
    const int W = d.getWidth();
    const auto header = d.headerLayout();
    EXPECT_FLOAT_EQ (header.bottom, header.help.getBottom() + 8.0f * s());
    EXPECT_FLOAT_EQ (d.dragZoneHeight, header.help.getBottom() + 2.0f * s());
    // the hint fits on the title line of a full-width panel
    EXPECT_FLOAT_EQ (header.hint.getCentreY(), header.title.getCentreY());
    // The header's height is a fraction of a pixel more or less, while child bounds are whole, so
    // the rows below start at the next whole pixel.
    const int hb = static_cast<int> (std::ceil (header.bottom));

    EXPECT_EQ (d.shapeCanvas.getBounds(), juce::Rectangle<int> (units (12), hb + units (28) + units (6), W - units (24), units (200)));
    // Two rows of 28 with gaps of 6 lie above the canvas's 200 and its gap of 10. At scale 1 this
    // puts the TIME row at hb + 278, the separator at hb + 342 and the buttons at hb + 352.
    const int timeY = hb + 2 * (units (28) + units (6)) + units (210);
    const int separator = timeY + units (28) + units (2) + units (28) + units (6);
    EXPECT_EQ (d.separatorY, separator);
    const int buttonY = separator + units (10);
    EXPECT_EQ (d.applyButton.getBounds(), juce::Rectangle<int> (W - units (12) - units (80), buttonY, units (80), units (30)));
    EXPECT_EQ (d.cancelButton.getBounds(),
               juce::Rectangle<int> (W - units (12) - 2 * units (80) - units (6), buttonY, units (80), units (30)));
    // At scale 1 this comes to hb + 392, so a taller header makes a taller panel.
    EXPECT_EQ (d.getHeight(), buttonY + units (30) + units (10));
    // The depth readout sits one row, 28 plus a gap of 6, above TIME.
    EXPECT_EQ (d.depthReadout.getBounds(), juce::Rectangle<int> (W - units (12) - units (60), timeY - units (34), units (60), units (28)));

    // Start and End: text plus padding, at least 55 and 48 units, side by side
    const auto font = makeJuraSemiBoldFont (13.0f);
    EXPECT_FLOAT_EQ (d.startSegment.getWidth(), std::max (font.getStringWidthFloat ("Start") + 22.0f * s(), 55.0f * s()));
    EXPECT_FLOAT_EQ (d.endSegment.getX(), d.startSegment.getRight());
    // five equal shape buttons ending at the right margin or just short of it
    const auto first = d.shapeButtons[0].getBounds(), last = d.shapeButtons[4].getBounds();
    EXPECT_EQ (first.getX(), static_cast<int> (std::ceil (d.endSegment.getRight())) + units (12));
    EXPECT_EQ (last.getWidth(), first.getWidth());
    EXPECT_LE (last.getRight(), W - units (12));
    // Whole-pixel widths shared among five buttons can leave up to 4 pixels over, so the right
    // edge is checked as a range.
    EXPECT_GT (last.getRight(), W - units (12) - 5);
    // TIME: FREE takes 0.19 of the slider's column, the presets share the rest
    const auto slider = d.timeSlider.getBounds().toFloat();
    EXPECT_FLOAT_EQ (d.timeSegments[0].getX(), slider.getX());
    // Segment edges are not rounded to pixels, so width and right edge are compared with a small
    // tolerance.
    EXPECT_NEAR (d.timeSegments[0].getWidth(), 0.19f * slider.getWidth(), 0.01f);
    EXPECT_NEAR (d.timeSegments[6].getRight(), slider.getRight(), 0.01f);
    EXPECT_EQ (d.timeSlider.getY(), timeY + units (28) + units (2));
    // Reseed is hidden while "Rand. depth" is off
    EXPECT_TRUE (d.reseedBox.isEmpty());
    EXPECT_FLOAT_EQ (d.randomBox.getX(), d.extendBox.getRight() + 6.0f * s());
}

TEST_P (RampDialogTest, NarrowPanelPutsTheHintOnItsOwnLine)
{
    const auto wide = dialog->headerLayout();
    // Setting the size lays the panel out again, so headerLayout now answers for 230 units, where
    // title and hint no longer fit side by side.
    dialog->setSize (units (230), dialog->getHeight());
    const auto narrow = dialog->headerLayout();
    EXPECT_FLOAT_EQ (narrow.hint.getX(), 14.0f * s());
    EXPECT_FLOAT_EQ (narrow.hint.getY(), narrow.title.getHeight() + 12.0f * s());
    EXPECT_FLOAT_EQ (narrow.help.getY(), narrow.hint.getBottom() + 4.0f * s());
    EXPECT_GT (narrow.bottom, wide.bottom);
    // The canvas moves down with the taller header.
    EXPECT_GT (dialog->shapeCanvas.getY(), static_cast<int> (wide.bottom) + units (28));
}

TEST_P (RampDialogTest, PaintedStateFollowsThePresses)
{
    auto& d = *dialog;
    auto image = test::paintToImage (d);
    // Start chosen, End not; TIME 1/4 chosen; both toggles off
    EXPECT_GT (brightness (pixelInside (image, d.startSegment)), brightness (pixelInside (image, d.endSegment)) + 60);
    // 1/4 is segment 3, because FREE is segment 0; it has to stand out from each of the other six.
    for (int j = 0; j < 7; ++j)
    {
        if (j != 3)
        {
            EXPECT_GT (brightness (pixelInside (image, d.timeSegments[3])),
                       brightness (pixelInside (image, d.timeSegments[static_cast<size_t> (j)])) + 60) << j;
        }
    }
    // inside the check box, clear of the tick
    const auto boxPixel = [&d, this] (const juce::Image& im) {
        return im.getPixelAt (static_cast<int> (d.extendBox.getX() + 9.5f * s()), static_cast<int> (d.extendBox.getCentreY() - 2.5f * s()));
    };
    // Taken before the presses, as the off state to compare with.
    const auto offBox = boxPixel (image);

    press (d.endSegment);
    press (d.timeSegments[0]);
    press (d.extendBox);
    // The three presses concern separate controls, so a single repaint shows them all.
    image = test::paintToImage (d);
    EXPECT_GT (brightness (pixelInside (image, d.endSegment)), brightness (pixelInside (image, d.startSegment)) + 60);
    EXPECT_GT (brightness (pixelInside (image, d.timeSegments[0])), brightness (pixelInside (image, d.timeSegments[3])) + 60);
    const auto onBox = boxPixel (image);
    const auto accent = getTheme().getAccentColour();
    EXPECT_NE (onBox.getARGB(), offBox.getARGB());
    // The box is compared with the theme's accent by summed channel distance, which allows for
    // blending; an exact match is not required.
    EXPECT_LT (std::abs (onBox.getRed() - accent.getRed()) + std::abs (onBox.getGreen() - accent.getGreen())
                   + std::abs (onBox.getBlue() - accent.getBlue()),
               60);
}

TEST_P (RampDialogTest, TimeSegmentsSetTimeAndTheSliderMarksFree)
{
    struct Case
    {
        int segment;
        double beats;
        const char* text;
    };
    // The texts are for 120 beats per minute, 500 ms a beat, rounded to whole milliseconds below a
    // second: 0.0625 beats is 31.25 ms and reads 31, 0.125 is 62.5 and reads 63.
    const Case cases[] = { { 1, 0.0625, "31ms" }, { 2, 0.125, "63ms" }, { 3, 0.25, "125ms" },
                           { 4, 0.5, "250ms" },   { 5, 1.0, "500ms" },  { 6, 2.0, "1.0s" } };
    for (const auto& c : cases)
    {
        const int before = previews;
        press (dialog->timeSegments[static_cast<size_t> (c.segment)]);
        EXPECT_EQ (previews, before + 1) << c.segment;
        EXPECT_DOUBLE_EQ (dialog->ramp.rampTime, c.beats);
        EXPECT_DOUBLE_EQ (dialog->timeSlider.getValue(), c.beats);
        // The press moves the slider as well, and that must not count as the user dragging it,
        // which would switch to FREE.
        EXPECT_FALSE (dialog->freeTime);
        EXPECT_EQ (dialog->selectedTimeSegment(), c.segment);
        EXPECT_EQ (dialog->timeReadout.getText(), c.text);
        // A press on a segment must not begin a move of the dialog.
        EXPECT_FALSE (dialog->dragging);
        expectPreviewFromEngine();
    }
    press (dialog->timeSegments[0]);
    EXPECT_TRUE (dialog->freeTime);
    // FREE keeps the time in force, here the 2 beats of the last case.
    EXPECT_DOUBLE_EQ (dialog->ramp.rampTime, 2.0);

    // Leaves FREE first, so that the slider change below has a state to switch.
    press (dialog->timeSegments[4]);
    EXPECT_EQ (dialog->selectedTimeSegment(), 4);
    const int before = previews;
    dialog->timeSlider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (previews, before + 1);
    EXPECT_TRUE (dialog->freeTime);
    EXPECT_EQ (dialog->selectedTimeSegment(), 0);
    EXPECT_DOUBLE_EQ (dialog->ramp.rampTime, 3.0);
    EXPECT_EQ (dialog->timeReadout.getText(), "1.5s");
    expectPreviewFromEngine();
}

TEST_P (RampDialogTest, TimeReadoutAtSeveralTempos)
{
    struct Case
    {
        double beats, tempo;
        const char* text;
    };
    // Seconds show one decimal, or two when the value needs it: 2.5 beats at 120 is 1.25 s, while
    // 2 beats read 1.0s.
    const Case cases[] = { { 0.25, 120.0, "125ms" }, { 2.0, 120.0, "1.0s" }, { 4.0, 120.0, "2.0s" },
                           { 4.0, 30.0, "8.0s" },    { 2.5, 120.0, "1.25s" }, { 4.0, 20.0, "12.0s" } };
    for (const auto& c : cases)
    {
        dialog->ramp.rampTime = c.beats;
        dialog->tempoBpm = c.tempo;
        // Both fields are written directly, so the label has to be refreshed by hand.
        dialog->updateTimeLabel();
        EXPECT_EQ (dialog->timeReadout.getText(), c.text) << c.beats << " at " << c.tempo;
    }
}

TEST_P (RampDialogTest, EndMirrorsTheShapeAndTheIcons)
{
    auto& d = *dialog;
    // A copy, since the press below replaces the button's icon.
    const auto startIcon = d.shapeButtons[3].icon;
    int before = previews;
    press (d.endSegment);
    EXPECT_TRUE (d.ramp.atEnd);
    EXPECT_EQ (previews, before + 1);
    ASSERT_EQ (d.shapeCanvas.points.size(), 2u);
    EXPECT_DOUBLE_EQ (d.shapeCanvas.points[0].t, 0.0);
    // Mirroring turns t into 1 - t and keeps v. The default rise from -1 to 0 becomes a fall from
    // 0 to -1.
    EXPECT_DOUBLE_EQ (d.shapeCanvas.points[0].v, 0.0);
    EXPECT_DOUBLE_EQ (d.shapeCanvas.points[1].t, 1.0);
    EXPECT_DOUBLE_EQ (d.shapeCanvas.points[1].v, -1.0);
    expectPreviewFromEngine();
    ASSERT_EQ (d.shapeButtons[3].icon.size(), startIcon.size());
    for (size_t i = 0; i < startIcon.size(); ++i)
    {
        // The icon's points keep their order and just x is mirrored, unlike the canvas points,
        // which are also reversed so that t still ascends.
        EXPECT_FLOAT_EQ (d.shapeButtons[3].icon[i].x, 1.0f - startIcon[i].x);
        EXPECT_FLOAT_EQ (d.shapeButtons[3].icon[i].y, startIcon[i].y);
    }

    // the chosen segment again does nothing
    before = previews;
    press (d.endSegment);
    EXPECT_EQ (previews, before);
    EXPECT_TRUE (d.ramp.atEnd);

    // a preset loaded while "End" is chosen comes mirrored; one preview per press
    d.shapeButtons[3].onClick();
    EXPECT_EQ (previews, before + 1);
    EXPECT_TRUE (d.shapeButtons[3].selected);
    EXPECT_FALSE (d.shapeButtons[0].selected);
    // Buttons count from 0 and preset shapes from 1, so button 3 loads shape 4.
    const auto preset = rampPresetShape (4);
    ASSERT_EQ (d.shapeCanvas.points.size(), preset.size());
    for (size_t i = 0; i < preset.size(); ++i)
    {
        // Point i of the canvas comes from the preset's point i counted from the back: a preset
        // point at 0.2 appears at 0.8.
        const auto& mirrored = preset[preset.size() - 1 - i];
        EXPECT_NEAR (d.shapeCanvas.points[i].t, 1.0 - mirrored.t, 1e-12);
        EXPECT_NEAR (d.shapeCanvas.points[i].v, mirrored.p, 1e-12);
    }
    expectPreviewFromEngine();

    // Mirroring a second time has to give the preset back. The tolerance is for 1 - (1 - t), which
    // may lose the last bits.
    press (d.startSegment);
    EXPECT_FALSE (d.ramp.atEnd);
    for (size_t i = 0; i < preset.size(); ++i)
        EXPECT_NEAR (d.shapeCanvas.points[i].t, preset[i].t, 1e-12);
}

TEST_P (RampDialogTest, ShapeButtonsAndCanvasEditsPreview)
{
    auto& d = *dialog;
    for (int k = 0; k < 5; ++k)
    {
        const int before = previews;
        d.shapeButtons[static_cast<size_t> (k)].onClick();
        EXPECT_EQ (previews, before + 1) << k;
        const auto preset = rampPresetShape (k + 1);
        ASSERT_EQ (d.shapeCanvas.points.size(), preset.size());
        for (size_t i = 0; i < preset.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (d.shapeCanvas.points[i].v, preset[i].p);
            EXPECT_DOUBLE_EQ (d.shapeCanvas.points[i].hox, preset[i].hox);
        }
        // The five buttons act as a radio group: the clicked one is selected and the rest are
        // cleared.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (d.shapeButtons[static_cast<size_t> (i)].selected, i == k);
        expectPreviewFromEngine();
    }
    // an edit of the curve itself
    const int before = previews;
    auto points = d.shapeCanvas.points;
    // Inserted at index 1 because the list is ordered by t, and 0.5 falls after the first point.
    points.insert (points.begin() + 1, CCPoint { 0.5, 0.5 });
    d.shapeCanvas.setPoints (points);
    // setPoints notifies the panel itself, so a curve edit gives one preview like any control.
    EXPECT_EQ (previews, before + 1);
    expectPreviewFromEngine();
}

TEST_P (RampDialogTest, DepthSetsTheGridAndTheReadout)
{
    struct Case
    {
        double depth;
        int rows;
        const char* readout;
    };
    // The rows are twice the depth with a half rounded up, and at most 24: 1.5 counts as 2 and
    // gives 4, 48 stays at 24. The readout is half the depth to one decimal, so 0.75 reads 0.8.
    const Case cases[] = { { 1.0, 2, "0.5" }, { 1.5, 4, "0.8" }, { 3.5, 8, "1.8" }, { 12.0, 24, "6.0" }, { 48.0, 24, "24.0" } };
    for (const auto& c : cases)
    {
        const int before = previews;
        // Neighbouring depths differ on purpose: a JUCE slider sends nothing when it is set to the
        // value it already has, and the count would then fail.
        dialog->depthSlider.setValue (c.depth, juce::sendNotificationSync);
        EXPECT_EQ (previews, before + 1) << c.depth;
        EXPECT_EQ (dialog->shapeCanvas.gridRows, c.rows) << c.depth;
        EXPECT_EQ (dialog->depthReadout.getText(), juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + c.readout);
        expectPreviewFromEngine();
    }
}

TEST_P (RampDialogTest, TypedDepthIsDoubledOrIgnored)
{
    const juce::String pm (juce::CharPointer_UTF8 ("\xc2\xb1"));
    struct Case
    {
        juce::String typed;
        double depth;  // 0: refused, the typed text stays
    };
    // The typed number is the half shown in the readout, so it is doubled. A leading plus-minus
    // sign and trailing text are accepted. 24 gives the largest depth, 48; 30 would give 60 and
    // 0.25 just 0.5, and both are refused.
    const Case cases[] = { { "5", 10.0 }, { pm + "4", 8.0 }, { "2.5st", 5.0 }, { "30", 0.0 }, { "", 0.0 },
                           { "0.25", 0.0 }, { "24", 48.0 }, { "abc", 0.0 } };
    for (const auto& c : cases)
    {
        // Going back to 7 before each case makes a refusal visible as 7 and not as the previous
        // case's depth.
        dialog->depthSlider.setValue (7.0, juce::sendNotificationSync);
        dialog->depthReadout.setText (c.typed, juce::sendNotificationSync);
        if (c.depth > 0.0)
        {
            EXPECT_DOUBLE_EQ (dialog->depthSlider.getValue(), c.depth) << c.typed;
            EXPECT_EQ (dialog->depthReadout.getText(), pm + juce::String (c.depth / 2.0, 1));
        }
        else
        {
            EXPECT_DOUBLE_EQ (dialog->depthSlider.getValue(), 7.0) << c.typed;
            EXPECT_EQ (dialog->depthReadout.getText(), c.typed);
        }
    }
    // the value already set: the readout still shows it
    dialog->depthReadout.setText ("3.5", juce::sendNotificationSync);
    // 3.5 doubles to 7, which the slider already holds, so no slider change would rewrite the
    // text. The added sign shows that the readout is refreshed all the same.
    EXPECT_EQ (dialog->depthReadout.getText(), pm + "3.5");
}

TEST_P (RampDialogTest, TogglesAndReseed)
{
    auto& d = *dialog;
    int before = previews;
    press (d.extendBox);
    EXPECT_TRUE (d.ramp.extendMidi);
    EXPECT_EQ (previews, before + 1);
    expectPreviewFromEngine();

    const auto seed = d.ramp.randomSeed;
    press (d.randomBox);
    EXPECT_TRUE (d.ramp.randomDepth);
    // Turning the toggle on keeps the seed; drawing a new one is left to Reseed.
    EXPECT_EQ (d.ramp.randomSeed, seed);
    // An empty box has no place to press, so the rest of the test depends on this.
    ASSERT_FALSE (d.reseedBox.isEmpty());
    EXPECT_FLOAT_EQ (d.reseedBox.getX(), d.randomBox.getRight() + 6.0f * s());
    EXPECT_LE (d.reseedBox.getRight(), static_cast<float> (d.cancelButton.getX()) - 6.0f * s());

    // a new seed on every Reseed (two draws in a row may not both repeat the old one)
    before = previews;
    press (d.reseedBox);
    const auto first = d.ramp.randomSeed;
    press (d.reseedBox);
    EXPECT_TRUE (first != seed || d.ramp.randomSeed != seed);
    // A press on Reseed gives a preview even when the drawn seed happens to equal the old one.
    EXPECT_EQ (previews, before + 2);
    expectPreviewFromEngine();

    // other controls keep the seed
    const auto kept = d.ramp.randomSeed;
    press (d.timeSegments[5]);
    press (d.endSegment);
    d.depthSlider.setValue (20.0, juce::sendNotificationSync);
    // Time, position and depth are changed above, and none of them may alter the random result the
    // user has settled on.
    EXPECT_EQ (d.ramp.randomSeed, kept);

    press (d.randomBox);
    EXPECT_FALSE (d.ramp.randomDepth);
    EXPECT_TRUE (d.reseedBox.isEmpty());
}

TEST_P (RampDialogTest, ReseedIsHiddenWhereItWouldReachCancel)
{
    auto& d = *dialog;
    press (d.randomBox);
    ASSERT_TRUE (d.ramp.randomDepth);
    // At 330 units and scale 1, Cancel starts at x 152, which leaves no room for Reseed after the
    // two toggles. Random depth itself stays on.
    d.setSize (units (330), d.getHeight());
    EXPECT_TRUE (d.reseedBox.isEmpty());
    const auto seed = d.ramp.randomSeed;
    const int before = previews;
    // where Reseed would be: a press reaches nothing
    const juce::Point<float> where { d.randomBox.getRight() + 10.0f * s(), d.randomBox.getCentreY() };
    // The spot is pressed just when it lies left of Cancel; further right it belongs to the
    // button.
    if (where.x < static_cast<float> (d.cancelButton.getX()))
        press (where);
    EXPECT_EQ (d.ramp.randomSeed, seed);
    EXPECT_EQ (previews, before);
    // Painting has to cope with an empty Reseed box while random depth is on.
    test::paintToImage (d);
}

TEST_P (RampDialogTest, HeaderPressMovesTheDialogOnly)
{
    auto& d = *dialog;
    const auto settings = d.getSettings();
    // One pixel above the lower end of the drag zone, so the zone's full height counts and not
    // just the title.
    d.mouseDown (mouseAt (d, { 30.0f, d.dragZoneHeight - 1.0f }, kLeft));
    EXPECT_TRUE (d.dragging);
    d.mouseUp (mouseAt (d, { 30.0f, d.dragZoneHeight - 1.0f }, {}));
    EXPECT_FALSE (d.dragging);
    // The one preview is the deferred first one from SetUp; moving the dialog adds none.
    EXPECT_EQ (previews, 1);
    EXPECT_DOUBLE_EQ (d.getSettings().rampTime, settings.rampTime);
}

TEST_P (RampDialogTest, ApplyAndCancelOnlyCallBack)
{
    auto& d = *dialog;
    // A JUCE component starts out invisible, so without this the visibility check at the end would
    // mean nothing.
    d.setVisible (true);
    const auto click = [] (GlowButton& b) { b.mouseUp (mouseAt (b, b.getLocalBounds().getCentre().toFloat(), {})); };
    // These two clicks come before the callbacks are set and must pass without effect.
    click (d.applyButton);
    click (d.cancelButton);
    int applies = 0, cancels = 0;
    d.onApply = [&applies] { ++applies; };
    d.onCancel = [&cancels] { ++cancels; };
    click (d.applyButton);
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 0);
    click (d.cancelButton);
    EXPECT_EQ (cancels, 1);
    // Neither button sends a preview or hides the panel; closing is left to whoever set the
    // callbacks.
    EXPECT_EQ (previews, 1);
    EXPECT_TRUE (d.isVisible());
}

// 150 is the fractional scale, where whole-pixel rounding in the layout can show.
INSTANTIATE_TEST_SUITE_P (UiScales, RampDialogTest, ::testing::Values (100, 150, 200));

} // namespace
} // namespace tq
