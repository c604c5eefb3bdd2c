// The Detuned Unison panel: the first preview once the message loop runs, the self-sized
// layout at UI scale 1, 1.5 and 2, the unit pills, typed Voices and Detune values, the detent,
// the voice-spread drawing and its labels, and the title drag.

#include "tools/dialogs/PanelTestSupport.h"
#include "tools/dialogs/UnisonDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "tools/generators/DetunedUnison.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::colourDistance;
using test::mouseAt;
using test::pump;

// The end bend of 1.5 and the non-zero id are both checked later: a voice detuned by -2 must end
// at 1.5 - 2.0 = -0.5, and a generated voice must carry id 0, which could not be told from a plain
// copy if the source had id 0 too.
NoteData bentNote()
{
    NoteData n;
    n.nn = 62;
    n.start = 1.0;
    n.len = 2.0;
    n.id = 17;
    PitchPoint a, b;
    a.t = 0.0, a.p = 0.0;
    b.t = 1.0, b.p = 1.5;
    n.PP = { a, b };
    return n;
}

// Depth 1 at both ends applies the whole detune along the whole note, so tests that leave the
// envelope canvas untouched can hand this to generateUnisonVoices and expect the dialog's own
// result.
PitchPointList flatEnvelope()
{
    PitchPoint a, b;
    a.t = 0.0, a.p = 1.0;
    b.t = 1.0, b.p = 1.0;
    return { a, b };
}

// Builds a dialog around bentNote() and records what it sends to its callbacks. The parameter is
// the UI scale in percent, and expected lengths go through u() or s() so that one test body serves
// every scale. Most tests call pump (30) first, because the opening previews arrive only from the
// message loop and would otherwise be mixed with those the test causes.
class UnisonDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Order matters here: the source note is set before updatePreview() needs it, and
        // onPreview is attached only afterwards, so nothing that call does is counted and previews
        // is still 0 when a test body begins.
        dialog = std::make_unique<UnisonDialog>();
        dialog->sourceNote = bentNote();
        dialog->updatePreview();
        dialog->onPreview = [this] (std::vector<NoteData> voices) {
            ++previews;
            lastPreview = std::move (voices);
        };
        dialog->onApply = [this] { ++applies; };
        dialog->onCancel = [this] { ++cancels; };
        // The height given here is not the one the dialog ends up with: at scale 1 this asks for
        // 352 and LayoutFitsItsOwnHeight expects 349.
        dialog->setSize (u (420), u (352));
    }
    // currentModifiers is static and outlives the fixture. Clearing it here keeps an alt set by
    // one test from reaching the next, even when a failed assertion leaves the body early.
    void TearDown() override { juce::ModifierKeys::currentModifiers = {}; }

    float s() const { return GetParam() / 100.0f; }
    // Truncates each length on its own, so sums must be built from the same pieces as the layout:
    // at 1.5, u (3) + u (3) is 4 + 4 = 8 while u (6) is 9.
    int u (float v) const { return static_cast<int> (v * s()); }
    void press (juce::Point<float> at) { test::pressAt (*dialog, at); }
    juce::Image paint() { return test::paintToImage (*dialog); }
    // The synchronous notification runs the label's handlers before setText returns, so callers
    // can check the result on the next line. JUCE notifies only when the text differs from the
    // current one, so a case that types exactly what is already shown would exercise nothing.
    void type (juce::Label& readout, const juce::String& text) { readout.setText (text, juce::sendNotificationSync); }

    // Declaration order is part of the setup: the scale is in force and JUCE is initialised before
    // the dialog exists, and destruction in reverse order removes the dialog while both are still
    // there.
    test::ScopedUiScale scale { GetParam() };
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<UnisonDialog> dialog;
    int previews = 0, applies = 0, cancels = 0;
    std::vector<NoteData> lastPreview;
};

TEST_P (UnisonDialogTest, FirstPreviewArrivesOnceTheLoopRuns)
{
    // SetUp has already built, fed and sized the dialog, so a preview sent directly from any of
    // those steps after onPreview was attached would show up here.
    EXPECT_EQ (previews, 0);
    pump (30);
    // Voices and Detune both moved off their construction values
    EXPECT_EQ (previews, 2);
    EXPECT_TRUE (test::sameNotes (lastPreview, generateUnisonVoices (bentNote(), 3, 2.0, flatEnvelope())));
    ASSERT_EQ (lastPreview.size(), 3u);
    // The lowest of three voices sits at -2 semitones, and the flat envelope applies all of it to
    // the note's last bend: 1.5 - 2.0 = -0.5.
    EXPECT_DOUBLE_EQ (lastPreview[0].PP[1].p, -0.5);
    EXPECT_EQ (dialog->voicesReadout.getText(), "3");
    EXPECT_EQ (dialog->detuneReadout.getText(), "2.00 st");
    EXPECT_EQ (dialog->depthEnvelopeCanvas.points.size(), 2u);
    EXPECT_DOUBLE_EQ (dialog->depthEnvelopeCanvas.minValue, 0.0);
    EXPECT_EQ (dialog->depthEnvelopeCanvas.curveColour, juce::Colour (0xFFF59E0B));
}

TEST_P (UnisonDialogTest, LayoutFitsItsOwnHeight)
{
    const auto& d = *dialog;
    const int W = d.getWidth(), m = u (12);
    EXPECT_EQ (d.voicesLabel.getBounds(), juce::Rectangle<int> (m, u (48), u (72), u (28)));
    // The slider fills what is left between the label and the readout with its 3-unit gap. At
    // scale 1 that is 420 - 3 - 58 - 12 - 84 = 263 pixels.
    EXPECT_EQ (d.voicesSlider.getBounds(), juce::Rectangle<int> (m + u (72), u (48), W - u (3) - u (58) - m - (m + u (72)), u (28)));
    EXPECT_EQ (d.detuneReadout.getBounds(), juce::Rectangle<int> (W - u (58) - m, u (79), u (58), u (28)));
    EXPECT_EQ (d.unitSwitchY, u (110));
    EXPECT_EQ (d.separatorY[0], u (110) + u (26));
    // At scale 1 the separator is at 110 + 26 = 136, so the canvas starts at 136 + 8 + 16 = 160
    // and the next separator falls at 160 + 64 + 3 = 227.
    const int canvasTop = d.separatorY[0] + u (8) + u (16);
    EXPECT_EQ (d.caption.getBounds(), juce::Rectangle<int> (m, d.separatorY[0] + u (8), W - 2 * m, u (14)));
    EXPECT_EQ (d.depthEnvelopeCanvas.getBounds(), juce::Rectangle<int> (m, canvasTop, W - 2 * m, u (64)));
    EXPECT_EQ (d.separatorY[1], u (3) + u (64) + canvasTop);
    EXPECT_EQ (d.spreadTop, d.separatorY[1] + u (8));
    EXPECT_EQ (d.spreadHeight, u (64));
    const int buttonY = d.spreadTop + u (64) + u (6);
    // Both buttons are placed from the right edge. At scale 1 Apply spans 182 to 292 and Cancel
    // starts at 298, which leaves the 6-unit gap.
    EXPECT_EQ (d.applyButton.getBounds(), juce::Rectangle<int> (W - 2 * u (110) - u (6) - m, buttonY, u (110), u (34)));
    EXPECT_EQ (d.cancelButton.getBounds(), juce::Rectangle<int> (W - m - u (110), buttonY, u (110), u (34)));
    EXPECT_EQ (d.getHeight(), buttonY + u (34) + u (10));
    // The checks above derive each position from earlier ones, some read back from the dialog
    // itself. These literal numbers pin the chain to absolute pixels at scale 1.
    if (GetParam() == 100)
    {
        EXPECT_EQ (d.separatorY[1], 227);
        EXPECT_EQ (buttonY, 305);
        EXPECT_EQ (d.getHeight(), 349);
    }
}

TEST_P (UnisonDialogTest, PillsAreCentredAndSwitchTheUnit)
{
    // A position away from the origin, so that the check at the end can show that no press on a
    // pill moved the dialog.
    dialog->setTopLeftPosition (30, 40);
    paint();
    const auto font = makeJuraSemiBoldFont (10.0f);
    // Both pills take the width of the wider label plus 24 units, so they are equal and the pair
    // can be centred as one block of 2 * P.
    const float P = 24.0f * s() + std::max (font.getStringWidthFloat ("Cents"), font.getStringWidthFloat ("Semitones"));
    EXPECT_FLOAT_EQ (dialog->semitonesPill.getWidth(), P);
    EXPECT_FLOAT_EQ (dialog->semitonesPill.getHeight(), 20.0f * s());
    EXPECT_FLOAT_EQ (dialog->semitonesPill.getX(), (dialog->getWidth() - 2 * P) / 2);
    EXPECT_FLOAT_EQ (dialog->centsPill.getX(), dialog->semitonesPill.getRight());
    EXPECT_FLOAT_EQ (dialog->centsPill.getY(), static_cast<float> (u (110)));
    pump (30);

    struct Step
    {
        bool cents;
        double value;
        const char* readout;
    };
    // The steps build on each other: semitones to cents, cents pressed again, then back. The
    // detune stays 2 semitones throughout and only its expression changes, from 2.0 to 200 and
    // back.
    const Step steps[] = { { true, 200, "200 c" }, { true, 200, "200 c" }, { false, 2.0, "2.00 st" } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.readout);
        // Switching units changes the slider's value from 2 to 200, yet one press must give one
        // preview, not a second one for the slider's own change.
        const int before = previews;
        press ((step.cents ? dialog->centsPill : dialog->semitonesPill).getCentre());
        EXPECT_EQ (dialog->centsMode, step.cents);
        EXPECT_DOUBLE_EQ (dialog->detuneSlider.getValue(), step.value);
        EXPECT_EQ (dialog->detuneReadout.getText(), step.readout);
        EXPECT_DOUBLE_EQ (dialog->detuneSemitones(), 2.0);
        // a press on the pill already chosen reruns the preview too
        EXPECT_EQ (previews, before + 1);
        EXPECT_TRUE (test::sameNotes (lastPreview, generateUnisonVoices (bentNote(), 3, 2.0, flatEnvelope())));
        // the chosen pill is the opaque accent, the other the dark control fill
        const auto image = paint();
        const auto accent = getTheme().getAccentColour();
        // Samples near the lower left corner, 4 units in and 3 units up, to read the pill's fill
        // and not its text.
        auto at = [&] (const juce::Rectangle<float>& r) {
            return image.getPixelAt (static_cast<int> (r.getX()) + u (4), static_cast<int> (r.getBottom()) - u (3));
        };
        const auto& chosen = step.cents ? dialog->centsPill : dialog->semitonesPill;
        const auto& other = step.cents ? dialog->semitonesPill : dialog->centsPill;
        EXPECT_LT (colourDistance (at (chosen), scaleColourChannels (accent, 1.0f / 1.35f)), 30);
        EXPECT_LT (colourDistance (at (other), juce::Colour (0xFF060A12)), 30);
    }
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (30, 40));
}

TEST_P (UnisonDialogTest, TypedDetune)
{
    pump (30);
    struct Case
    {
        bool cents;
        const char* text;
        double value;
        const char* readout;
    };
    // The cases run in order and lean on each other. "20" is clamped to 12, and "abc" and "st",
    // having no digits, keep that 12. "x4" does have a digit but no leading number, and gives 0.
    // In cents, "1500 c" is clamped to 1200, "99.9c" is rounded to 100, and the empty text keeps
    // that 100.
    const Case cases[] = {
        { false, "1.5 st", 1.5, "1.50 st" }, { false, "1.5st", 1.5, "1.50 st" }, { false, "1.5", 1.5, "1.50 st" },
        { false, "  3.25  ", 3.25, "3.25 st" }, { false, "20", 12.0, "12.00 st" }, { false, "abc", 12.0, "12.00 st" },
        { false, "st", 12.0, "12.00 st" },       { false, "x4", 0.0, "0.00 st" },    { true, "750", 750, "750 c" },
        { true, "1500 c", 1200, "1200 c" },      { true, "99.9c", 100, "100 c" },     { true, "", 100, "100 c" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Switching converts the current detune, so it is done only when the unit really changes;
        // the 0 st left by "x4" is what the first cents case starts from.
        if (dialog->centsMode != c.cents)
            dialog->setCentsMode (c.cents);
        type (dialog->detuneReadout, c.text);
        EXPECT_DOUBLE_EQ (dialog->detuneSlider.getValue(), c.value);
        EXPECT_EQ (dialog->detuneReadout.getText(), c.readout);
        // The engine is asked in semitones whatever the unit, so 750 c is compared as 7.5. For a
        // rejected text this checks that the last preview still matches the value that was kept.
        EXPECT_TRUE (test::sameNotes (lastPreview, generateUnisonVoices (bentNote(), 3, dialog->detuneSemitones(), flatEnvelope())));
    }
}

TEST_P (UnisonDialogTest, TypedVoices)
{
    pump (30);
    struct Case
    {
        const char* text;
        int voices;
        const char* readout;
    };
    // Counts from 2 to 9 are taken, and a refused text keeps the previous count: "10" leaves 3,
    // while "x" and "1" leave the 7 set before them. Unlike Detune, a refused text stays in the
    // readout as typed, but "7 voices" is accepted and shortened to "7".
    const Case cases[] = { { "10", 3, "10" }, { "4", 4, "4" }, { "7 voices", 7, "7" }, { "x", 7, "x" }, { "1", 7, "1" },
                           { "9", 9, "9" },    { "2", 2, "2" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        type (dialog->voicesReadout, c.text);
        EXPECT_EQ (dialog->voiceCount(), c.voices);
        EXPECT_EQ (dialog->voicesReadout.getText(), c.readout);
        EXPECT_EQ (lastPreview.size(), static_cast<size_t> (c.voices));
    }
}

TEST_P (UnisonDialogTest, DetentOnlyWhileDraggingAndWithoutAlt)
{
    using Drag = juce::Slider::DragMode;
    struct Case
    {
        bool cents, alt;
        Drag mode;
        double attempted, snapped;
    };
    // The detent catches values near a whole semitone: 3.08 is 0.08 away and snaps, 2.85 is 0.15
    // away and does not. In cents the same holds around multiples of 100, where 290 snaps and 285
    // stays. Alt or a mode other than dragging leaves the value alone.
    const Case cases[] = {
        { false, false, juce::Slider::absoluteDrag, 2.85, 2.85 }, { false, false, juce::Slider::absoluteDrag, 2.95, 3.0 },
        { false, false, juce::Slider::velocityDrag, 3.08, 3.0 },  { false, true, juce::Slider::absoluteDrag, 2.95, 2.95 },
        { false, false, juce::Slider::notDragging, 2.95, 2.95 },  { false, false, juce::Slider::absoluteDrag, 0.04, 0.0 },
        { true, false, juce::Slider::absoluteDrag, 290, 300 },    { true, false, juce::Slider::absoluteDrag, 285, 285 },
        { true, false, juce::Slider::absoluteDrag, 1195, 1200 },  { true, true, juce::Slider::absoluteDrag, 1195, 1195 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attempted);
        dialog->setCentsMode (c.cents);
        // snapValue receives only a value and a drag mode, so alt has to reach it through JUCE's
        // global modifier state.
        juce::ModifierKeys::currentModifiers = c.alt ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();
        EXPECT_NEAR (dialog->detuneSlider.snapValue (c.attempted, c.mode), c.snapped, 1e-9);
    }
    juce::ModifierKeys::currentModifiers = {};
    // A spacing of 0 turns the detent off. The dialog is still in cents from the last case, where
    // 290 went to 300 with the detent on.
    dialog->detuneSlider.detentSpacing = 0.0;
    EXPECT_DOUBLE_EQ (dialog->detuneSlider.snapValue (290, juce::Slider::absoluteDrag), 290);
}

TEST_P (UnisonDialogTest, DraggingTheDetuneSliderSnaps)
{
    pump (30);
    auto& slider = dialog->detuneSlider;
    struct Case
    {
        double target;
        bool alt;
        double landed;
    };
    // 2.95 is tried with and without alt to show that the detent alone makes the difference. 5.5
    // is too far from a whole semitone to be caught.
    const Case cases[] = { { 2.95, false, 3.0 }, { 2.95, true, 2.95 }, { 5.5, false, 5.5 }, { 7.04, false, 7.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        juce::ModifierKeys::currentModifiers = c.alt ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();
        // Asking the slider where it would show the target turns the value into a pointer
        // position, so a press and release there is enough and no move is needed.
        const juce::Point<float> at (slider.getPositionOfValue (c.target), slider.getHeight() / 2.0f);
        slider.mouseDown (mouseAt (slider, at, test::kLeft));
        slider.mouseUp (mouseAt (slider, at, {}));
        // the press lands on the target (to the slider's step); the detent takes it to the whole semitone
        EXPECT_NEAR (slider.getValue(), c.landed, c.landed == c.target ? 0.011 : 1e-9);
        EXPECT_EQ (dialog->detuneReadout.getText(), juce::String (slider.getValue(), 2) + " st");
    }
}

TEST (UnisonSpreadLabels, WhichVoicesAreLabelled)
{
    struct Case
    {
        int voices;
        double detune;
        float width, labelWidth;
        std::vector<bool> labelled;
    };
    // Nine evenly spread voices stand about 38.5 pixels apart on a 396-pixel view, by the scale
    // the drawing test below uses. Labels 40 wide would overlap, so just the ends and the centre
    // keep theirs, while at 15 wide all nine fit. Four voices have no centre one, and the ends
    // stay labelled even when a label is wider than the view.
    const Case cases[] = {
        { 2, 2.0, 396, 40, { true, true } },
        { 3, 2.0, 396, 40, { true, true, true } },
        { 9, 0.2, 396, 40, { true, false, false, false, true, false, false, false, true } },
        { 9, 2.0, 396, 15, std::vector<bool> (9, true) },
        { 4, 1.0, 30, 40, { true, false, false, true } },  // wider than the view
    };
    for (const auto& c : cases)
        EXPECT_EQ (unisonLabelledVoices (unisonVoiceOffsets (c.voices, c.detune), c.detune, c.width, c.labelWidth), c.labelled);
}

TEST_P (UnisonDialogTest, SpreadDrawsOneBarPerVoiceAndTheGlowOnlyWhenDetuned)
{
    pump (30);
    const auto accent = getTheme().getAccentColour();
    const float x0 = static_cast<float> (u (12)), w = static_cast<float> (dialog->getWidth() - 2 * u (12));
    const float cx = x0 + w / 2, y0 = static_cast<float> (dialog->spreadTop), yb = y0 + dialog->spreadHeight - 20.0f * s();
    const float R = 0.42f * w;
    auto barPixel = [&] (const juce::Image& img, double offset, double detune) {
        // Repeats the drawing's horizontal scale: the half-width R stands for 1.08 times the
        // detune, so at scale 1 a bar at full detune lies 0.42 * 396 / 1.08 = 154 pixels from the
        // centre. The floor of 0.1 keeps the division valid at zero detune.
        const double H = std::max (0.1, detune) * 1.08;
        return img.getPixelAt (juce::roundToInt (cx + static_cast<float> (offset / H) * R), static_cast<int> (yb - 6.0f * s()));
    };
    const juce::Colour background (0xFF0D1119);

    // Two voices leave the middle free of bars, so the centre can be sampled for the glow.
    type (dialog->voicesReadout, "2");
    auto image = paint();
    // the two bars stand at plus and minus the detune, nothing at the centre but the tick
    EXPECT_GT (colourDistance (barPixel (image, -2.0, 2.0), background), 100);
    EXPECT_GT (colourDistance (barPixel (image, 2.0, 2.0), background), 100);
    // Halfway between the centre and the right bar. The glow may tint this spot, so it is only
    // required to be close to the background, not equal to it.
    const auto between = barPixel (image, 1.0, 2.0);
    EXPECT_LT (colourDistance (between, background), 40);
    // the outer bars are the second colour, not the accent
    EXPECT_LT (colourDistance (barPixel (image, 2.0, 2.0), juce::Colour (0xFFF59E0B)),
               colourDistance (barPixel (image, 2.0, 2.0), accent));
    // the glow band: faint accent between the bars above the baseline
    const auto glow = image.getPixelAt (juce::roundToInt (cx) + 3, static_cast<int> (y0 + 10.0f * s()));
    // Sampled 3 pixels right of the centre to miss the tick. Any difference from the background
    // counts, because the glow is faint.
    EXPECT_NE (glow, background);

    // At zero detune the voices would coincide, so the preview falls to a single note although
    // Voices still asks for two. It keeps the source's bend to 1.5 but has id 0 in place of 17.
    type (dialog->detuneReadout, "0");
    EXPECT_EQ (lastPreview.size(), 1u);
    EXPECT_EQ (lastPreview[0].PP.size(), 2u);
    EXPECT_DOUBLE_EQ (lastPreview[0].PP[1].p, 1.5);
    EXPECT_EQ (lastPreview[0].id, 0);
    image = paint();
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (cx) + 3, static_cast<int> (y0 + 10.0f * s())), background);
}

TEST_P (UnisonDialogTest, EnvelopeEditsReachTheEngine)
{
    pump (30);
    CCPoint a, mid, b;
    a.t = 0, a.v = 0;
    mid.t = 0.5, mid.v = 1;
    b.t = 1, b.v = 0.25;
    const int before = previews;
    // Setting the points must reach the preview through the canvas's change callback, and exactly
    // once for the whole list.
    dialog->depthEnvelopeCanvas.setPoints ({ a, mid, b });
    EXPECT_EQ (previews, before + 1);
    const auto envelope = toDepthEnvelope (dialog->depthEnvelopeCanvas.points);
    ASSERT_EQ (envelope.size(), 3u);
    EXPECT_DOUBLE_EQ (envelope[1].p, 1.0);
    EXPECT_TRUE (test::sameNotes (lastPreview, generateUnisonVoices (bentNote(), 3, 2.0, envelope)));
    // the mid point adds a point to the bent note's voices
    EXPECT_EQ (lastPreview[0].PP.size(), 3u);
}

TEST_P (UnisonDialogTest, TitleAreaMovesTheDialog)
{
    // The dialog is moved inside a plain parent, large enough that its edges play no part in a
    // 10-pixel drag.
    juce::Component parent;
    parent.setSize (2000, 2000);
    parent.addAndMakeVisible (*dialog);
    dialog->setTopLeftPosition (100, 100);
    paint();
    pump (30);
    const int before = previews;
    // One pixel above 44 units, the lowest part of the title area tried, and in line with the
    // cents pill, so the drag must move the dialog without switching the unit.
    const juce::Point<float> grab (dialog->centsPill.getCentreX(), 44.0f * s() - 1.0f);
    test::dragBy (*dialog, grab, { 10, 10 });
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (110, 110));
    EXPECT_EQ (previews, before);
    EXPECT_FALSE (dialog->centsMode);
    // The parent lives on the stack and does not own the dialog, which belongs to the fixture, so
    // the two are parted before the parent goes out of scope.
    parent.removeChildComponent (dialog.get());
}

TEST_P (UnisonDialogTest, ApplyAndCancelOnlyCallBack)
{
    test::expectApplyAndCancelOnlyCallBack (*dialog);
}

// The 1.5 scale is the one at which u() really truncates, for instance 79 units to 118 pixels from
// 118.5; at 1 and 2 whole units stay whole.
INSTANTIATE_TEST_SUITE_P (Scales, UnisonDialogTest, ::testing::Values (100, 150, 200));

} // namespace
} // namespace tq
