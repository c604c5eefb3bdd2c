// The panel's live drawings painted into an image over a real recorder fed with a tone: meter
// fill and gate markers, scope columns and note marks, spectrum bars and filter handles, the
// pitch dial's needle, lane rows, route rows with the sweep badge; and their rules.

#include "VoicePanelRig.h"

#include "app/Theme.h"
#include "voice/panel/VoicePanelMeterRules.h"
#include "voice/panel/VoicePanelPitchRules.h"
#include "voice/panel/VoicePanelText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using testpanel::RigHost;

// The channels are bytes that widen to int before the subtraction, so the differences can go
// negative and std::abs sees them correctly. The tolerance is inclusive and alpha is not compared.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// The test parameter is the panel's scale. The probe points in the tests come from the panel's own
// layout rectangles, so the same checks hold at either scale.
class VoicePanelDrawings : public ::testing::TestWithParam<float>, protected testpanel::ScaledPanel
{
protected:
    void SetUp() override { open (GetParam(), true); }

    // A tone of the frequency and amplitude pushed through the recorder's processor-fed path.
    void pushTone (double hz, float amplitude, int samples)
    {
        // A failed ASSERT in this helper leaves the helper but not the calling test, which then
        // goes on without a tone.
        ASSERT_TRUE (host.recorder.startCapture (48000.0, false));
        std::vector<float> block (512);
        // Whole blocks are pushed, so the count rounds up to a multiple of 512: 48000 asked for
        // gives 94 blocks, or 48128 samples.
        for (int done = 0; done < samples; done += 512)
        {
            // The phase comes from done + i, not from i alone, so the sine runs on across block
            // edges without a jump that would add other frequencies.
            for (int i = 0; i < 512; ++i)
                block[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * (done + i) / 48000.0));
            const float* channels[] = { block.data() };
            host.recorder.pushInput (channels, 1, 512);
        }
    }

    // Rebuilds the bar's rectangle from the laid-out meter area. The trim and insets have to match
    // what the panel paints, or the probes in the meter test land beside the bar.
    juce::Rectangle<float> meterBar() const
    {
        const auto area = p->layoutState.meterArea;
        return area.withTrimmedRight (p->sc (52.0f)).toFloat().reduced (2.0f, 2.5f);
    }
};

TEST_P (VoicePanelDrawings, MeterFillsUpToTheLevelAndMarksTheGates)
{
    // The level and the gates are held as linear gain, while meterX takes decibels, hence the
    // conversions here.
    p->display.meterLevel = juce::Decibels::decibelsToGain (-30.0f);
    host.tracker.gateOn.store (juce::Decibels::decibelsToGain (-12.0f));
    host.tracker.gateOff.store (0.0f);
    const auto im = shot();
    const auto bar = meterBar();
    const int y = static_cast<int> (bar.getCentreY()) + 2;
    // The probes sit 5 dB on either side of the -30 dB level: -35 must be filled and -25 must not.
    // In the second check the wide tolerance makes the test stricter, as some channel has to
    // differ by more than 30.
    EXPECT_TRUE (near (im.getPixelAt (static_cast<int> (meterX (bar, -35.0f)), y), juce::Colour (0xff0e7490)));
    EXPECT_FALSE (near (im.getPixelAt (static_cast<int> (meterX (bar, -25.0f)), y), juce::Colour (0xff0e7490), 30));
    // The gate-on marker's flag hangs from the bar's top, pointing right, in the accent.
    const float gx = meterX (bar, -12.0f);
    // Rounding up picks the first whole pixel at or right of the marker's line and the first whole
    // row inside the bar, so the probe does not fall on a part-covered edge.
    EXPECT_TRUE (near (im.getPixelAt (static_cast<int> (std::ceil (gx)), static_cast<int> (std::ceil (bar.getY()))),
                       getTheme().getAccentColour(), 40));
    EXPECT_FALSE (p->layoutState.gateOnHandleArea.isEmpty());
}

TEST_P (VoicePanelDrawings, ScopeShowsTheToneAndANoteOnMark)
{
    pushTone (3000.0, 0.5f, 48000);  // every scope column spans whole cycles
    const auto P = host.recorder.getProcessedSamples();
    // More samples than the 16800 of the scope's window at this rate. The window is then full of
    // tone, and the unsigned subtraction for the event time below cannot wrap.
    ASSERT_GT (P, 20000u);
    const int N = scopeWindowSamples (48000.0);
    // One note-on is written by hand into the tracker's event slots: its time as a
    // processed-sample count, its kind, and then the head that says one event is there.
    host.tracker.noteEventTime[0].store (P - static_cast<std::uint64_t> (N / 2));
    host.tracker.noteEventKind[0].store (1);
    host.tracker.noteEventHead.store (1);
    p->setVoiceTab (2);
    const auto im = shot();
    const auto area = p->layoutState.scopeArea.reduced (2).toFloat();
    // The newest sample is at the right edge and the window spans the width. An event 8400 samples
    // old in a window of 16800 therefore lies half the width in from the right.
    const float ex = area.getRight() - static_cast<float> (N / 2) * area.getWidth() / N;
    EXPECT_TRUE (near (im.getPixelAt (static_cast<int> (ex), static_cast<int> (area.getY())), juce::Colour (0xff22c55e), 30));
    // Columns after the note-on sound lit; a quarter in, before it, they are greyed.
    const int mid = static_cast<int> (area.getCentreY()) - 4;  // beside the centre line, inside the columns' core
    // 0.8 and 0.2 of the width fall on opposite sides of the mark at 0.5. The greens are compared
    // with each other, so the check does not depend on the exact shades.
    const int lateX = static_cast<int> (area.getX() + area.getWidth() * 0.8f);
    const int earlyX = static_cast<int> (area.getX() + area.getWidth() * 0.2f);
    const auto late = im.getPixelAt (lateX, mid), early = im.getPixelAt (earlyX, mid);
    EXPECT_GT (late.getGreen(), early.getGreen() + 40);
}

TEST_P (VoicePanelDrawings, SpectrumPeaksAtTheToneAndDrawsTheLowCutHandle)
{
    pushTone (1000.0, 0.5f, 4096);
    host.recorder.hpfHz.store (120.0f);
    host.recorder.lpfHz.store (0.0f);
    p->display.showSpectrum = true;
    p->setVoiceTab (1);
    (void) shot();
    int loudest = 0;
    // The strict comparison keeps the lowest band when two are equally loud.
    for (int j = 1; j < 40; ++j)
        if (p->spectrumBandsDb[static_cast<size_t> (j)] > p->spectrumBandsDb[static_cast<size_t> (loudest)])
            loudest = j;
    // The pair is the first bin and the bin after the last. 1 kHz falls at bin 1000 / 48000 * 1024
    // = 21.33, and one bin of slack on each side allows for the tone spreading into a neighbouring
    // band.
    const auto bins = spectrumBandBins (loudest, 48000.0);
    const double bin1k = 1000.0 / 48000.0 * 1024.0;
    EXPECT_LE (bins[0] - 1, bin1k);
    EXPECT_GE (bins[1] + 1, bin1k);
    EXPECT_FALSE (p->lowCutHandleArea.isEmpty());
    EXPECT_TRUE (p->highCutHandleArea.isEmpty());

    // A cutoff of 19 Hz counts as no low cut, so its handle area must be emptied again after 120
    // Hz had filled it. Otherwise an unseen handle could still be grabbed.
    host.recorder.hpfHz.store (19.0f);
    (void) shot();
    EXPECT_TRUE (p->lowCutHandleArea.isEmpty());
}

TEST_P (VoicePanelDrawings, TheHighCutCurveBendsDownAboveItsCutoff)
{
    host.recorder.setSampleRate (48000.0);
    p->display.showSpectrum = true;
    p->setVoiceTab (1);
    // Both filters are off for the first image. The high cut is the one setting that changes
    // before the second, so a pixel that differs near the curve comes from it.
    host.recorder.lpfHz.store (0.0f);
    host.recorder.hpfHz.store (0.0f);
    const auto plain = shot();
    host.recorder.lpfHz.store (2000.0f);
    const auto cut = shot();
    const auto area = p->spectrumArea;
    ASSERT_FALSE (area.isEmpty());
    // The curve passes 8 kHz at the filter's level there.
    const double gain = filterMagnitude (2000.0, 8000.0, 48000.0, false);
    const float db = static_cast<float> (20.0 * std::log10 (gain));
    // The frequency axis is logarithmic from 60 Hz to 14 kHz: 8 kHz lies at ln(133.3) / ln(233.3),
    // about 0.90 of the width.
    const float x = area.getX() + std::log (8000.0f / 60.0f) / std::log (14000.0f / 60.0f) * area.getWidth();
    // The level axis is linear from -70 dB at the bottom to 0 dB at the top, so -35 dB would be
    // halfway up.
    const float y = area.getBottom() - (db + 70.0f) / 70.0f * area.getHeight();
    int changed = 0;
    // The truncated y can miss a thin curve by a row, so the rows above and below are looked at
    // too.
    for (int dy = -1; dy <= 1; ++dy)
        if (cut.getPixelAt (static_cast<int> (x), static_cast<int> (y) + dy) != plain.getPixelAt (static_cast<int> (x), static_cast<int> (y) + dy))
            ++changed;
    EXPECT_GT (changed, 0);
    EXPECT_FALSE (p->highCutHandleArea.isEmpty());
}

TEST_P (VoicePanelDrawings, ScopeGateLinesFollowTheGateLevels)
{
    p->setVoiceTab (2);
    const auto area = p->layoutState.scopeArea.reduced (2).toFloat();
    // A level of 1.0 reaches 0.46 of the height away from the centre line.
    const float gain = area.getHeight() * 0.46f;
    // Levels that put each gate line on a whole pixel row, 30 and 15 rows above the centre.
    const float mid = area.getCentreY();
    // Inverts y = mid - level * gain for a whole row. With mid at 100.5, 30 rows up aims at row
    // 70, so the level is 30.5 / gain. On a fractional row the line would blend over two rows and
    // could miss the colour check.
    const auto levelFor = [&] (int rowsUp) { return (mid - (std::floor (mid) - static_cast<float> (rowsUp))) / gain; };
    const auto accentNear = [&] (const juce::Image& im, float level) {
        const int yLine = juce::roundToInt (mid - level * gain);
        int n = 0;
        // Counts accent pixels along 30 columns of the line's row. The checks below ask for more
        // than 3, so the line need not be solid.
        for (int x = static_cast<int> (area.getX()) + 30; x < static_cast<int> (area.getX()) + 60; ++x)
            if (near (im.getPixelAt (x, yLine), getTheme().getAccentColour(), 50))
                ++n;
        return n;
    };
    const float high = levelFor (30), low = levelFor (15);
    host.tracker.gateOn.store (high);
    const auto highShot = shot();
    host.tracker.gateOn.store (low);
    const auto lowShot = shot();
    EXPECT_GT (accentNear (highShot, high), 3);
    EXPECT_GT (accentNear (lowShot, low), 3);
    // The row of the old level must be clear again, which shows that the line moved and was not
    // drawn a second time.
    EXPECT_EQ (accentNear (lowShot, high), 0);
}

TEST_P (VoicePanelDrawings, DialNeedleIsGreenInTuneAndYellowOff)
{
    p->display.showPitchDial = true;
    const auto area = p->layoutState.pitchViewArea.reduced (2).toFloat();
    const float R = std::min (area.getWidth(), area.getHeight()) / 2.0f - 2.0f;
    ASSERT_GE (R, 12.0f);
    struct Case { float pitch; juce::Colour needle; };
    // 60.02 is 2 cents above its note and reads as in tune; 63.2 is 20 cents off and does not.
    for (const auto c : { Case { 60.02f, juce::Colour (0xff22c55e) }, Case { 63.2f, juce::Colour (0xffeab308) } })
    {
        host.tracker.outputPitchOut.store (c.pitch);
        // -1 means the dial has no angle yet, so the needle jumps straight to the pitch. From an
        // older angle it would ease over part of the way, and both the probe and the exact
        // comparison below would fail.
        p->dialAngle = -1.0f;
        const auto im = shot();
        // The needle, just inside the ring's outer edge, at the pitch class's angle.
        const float th = std::fmod (c.pitch, 12.0f) / 12.0f * juce::MathConstants<float>::twoPi;
        const float rho = R - 2.0f;
        const auto probe = juce::Point<float> (area.getCentreX() + rho * std::sin (th), area.getCentreY() - rho * std::cos (th)).toInt();
        EXPECT_TRUE (near (im.getPixelAt (probe.x, probe.y), c.needle, 60)) << c.pitch;
        EXPECT_EQ (p->dialAngle, std::fmod (c.pitch, 12.0f));
    }
}

TEST_P (VoicePanelDrawings, TuneLaneShadesTheKeysRootRow)
{
    // Bit n stands for n semitones above the root. Bit 0 is set and bit 1 is clear, so with root 0
    // note 60 is in the scale and 61 is not.
    host.tracker.tuneScaleMask.store (0x0AB5);  // major
    host.tracker.tuneRoot.store (0);
    host.tracker.pitchRangeLow.store (0.0f);
    host.tracker.pitchRangeHigh.store (127.0f);
    p->laneCentre = 60.0f;
    p->display.laneSpanSemitones = 12.0f;
    p->setVoiceTab (3);
    const auto im = shot();
    const auto lane = p->layoutState.pitchLaneArea.reduced (1).toFloat();
    // A span of 12 centred on 60 shows notes 54 to 66, so note 60 is at half the lane's height and
    // 61 one twelfth higher.
    const auto rowY = [&] (float note) { return static_cast<int> (lane.getBottom() - (note - 54.0f) / 12.0f * lane.getHeight()); };
    const int x = static_cast<int> (lane.getX() + lane.getWidth() * 0.6f);
    const auto root = im.getPixelAt (x, rowY (60.0f)), outOfScale = im.getPixelAt (x, rowY (61.0f));
    EXPECT_GT (root.getGreen(), outOfScale.getGreen());
}

TEST_P (VoicePanelDrawings, RouteRowsShowFlipMeterAndSweep)
{
    // The slot order sets the row order: noise is row 0 and loud is row 1, which is how the layout
    // arrays are indexed below.
    host.state.routeSlots = { kRouteNoise, kRouteLoud };
    host.tracker.routeInvert[kRouteNoise].store (true);
    host.tracker.routeOutput[kRouteLoud].store (1.0f);
    host.tracker.pressureEnabled.store (true);
    p->setVoiceTab (4);
    p->learnRoute = kRouteNoise;
    const auto im = shot();
    const auto& L = p->layoutState;

    // Row 1 (LOUD): the output half of the meter is filled in the route's colour.
    const auto meter = L.routeMeterAreas[1];
    ASSERT_GE (meter.getWidth(), 8);
    EXPECT_TRUE (near (im.getPixelAt (meter.getCentreX(), meter.getBottom() - 3), voiceRouteColour (kRouteLoud), 30));

    // Row 0 (NOISE) sweeps: yellow text over its meter.
    int yellowish = 0;
    const auto sweepMeter = L.routeMeterAreas[0];
    // Where the glyphs fall depends on font and scale, so the whole meter is searched for yellow
    // instead of probing one pixel.
    for (int y = sweepMeter.getY(); y < sweepMeter.getBottom(); ++y)
        for (int x = sweepMeter.getX(); x < sweepMeter.getRight(); ++x)
            if (near (im.getPixelAt (x, y), juce::Colour (0xffeab308), 50))
                ++yellowish;
    EXPECT_GT (yellowish, 3);

    // The flipped arrow's tip points left in the route colour.
    const auto flip = L.routeFlipAreas[0];
    EXPECT_TRUE (near (im.getPixelAt (flip.getX() + 3, flip.getCentreY()), voiceRouteColour (kRouteNoise), 70));
}

TEST_P (VoicePanelDrawings, TheCalibrationCardCoversThePageWhileItRuns)
{
    host.calibration.reset();
    host.calibration.state.store (1);
    p->display.calibrationStallTicks = 7;
    const auto im = shot();
    const auto card = p->layoutState.tabPageArea.reduced (p->sc (10.0f));
    // The probe is in the card's bottom right corner, 4 pixels in, and the tight tolerance of 2
    // rules out page content showing through.
    EXPECT_TRUE (near (im.getPixelAt (card.getRight() - 4, card.getBottom() - 4), juce::Colour (0xff0b1322), 2));
    host.calibration.state.store (0);
}

// The TEST_P cases run at scales 1 and 2. The rule tests below call plain functions and need no
// panel.
INSTANTIATE_TEST_SUITE_P (Scales, VoicePanelDrawings, ::testing::Values (1.0f, 2.0f));

TEST (VoicePanelDrawingRules, MeterReadoutAndScopeWindow)
{
    EXPECT_EQ (meterReadoutText (0.0f), "--");
    EXPECT_EQ (meterReadoutColour (-100.0f, false), juce::Colour (0xff94a3b8));
    const float m29 = juce::Decibels::decibelsToGain (-2.9f);
    EXPECT_EQ (meterReadoutText (m29), "-2.9");
    struct Band { float db; juce::uint32 colour; };
    // The values fall in different colour bands, and the last two pin one limit: -39.9 is still
    // blue, while -40.0 itself is already grey.
    for (const auto b : { Band { -2.9f, 0xffef4444 }, Band { -5.0f, 0xffeab308 }, Band { -18.0f, 0xff22c55e },
                          Band { -39.9f, 0xff38bdf8 }, Band { -40.0f, 0xff94a3b8 } })
        EXPECT_EQ (meterReadoutColour (b.db, true), juce::Colour (b.colour)) << b.db;

    // A rate of 0 still gives a window above zero, so it can be divided by. Otherwise the window
    // is 0.35 s, 48000 * 0.35 = 16800, up to a cap: 192000 would give 67200 but stops at 38400.
    EXPECT_EQ (scopeWindowSamples (0.0), 15434);
    EXPECT_EQ (scopeWindowSamples (48000.0), 16800);
    EXPECT_EQ (scopeWindowSamples (192000.0), 38400);
    const juce::Rectangle<float> bar (10.0f, 0.0f, 600.0f, 10.0f);
    EXPECT_FLOAT_EQ (meterX (bar, 0.0f), 610.0f);
    EXPECT_FLOAT_EQ (meterX (bar, -60.0f), 10.0f);
    // Levels below -60 dB stay at the left edge, so a position never falls outside the bar.
    EXPECT_FLOAT_EQ (meterX (bar, -90.0f), 10.0f);
}

TEST (VoicePanelDrawingRules, SpectrumLaneAndDial)
{
    // The last argument picks the filter: true is the low cut, which passes what is above the
    // cutoff, and false is the high cut. At the cutoff itself the gain is the square root of one
    // half, about -3 dB.
    EXPECT_NEAR (filterMagnitude (500.0, 500.0, 48000.0, true), std::sqrt (0.5), 0.01);
    EXPECT_NEAR (filterMagnitude (500.0, 20000.0, 48000.0, true), 1.0, 0.02);
    EXPECT_LT (filterMagnitude (2000.0, 10000.0, 48000.0, false), 0.1);
    // At 8000 Hz and below, bands above 4 kHz read bin 511 alone.
    EXPECT_EQ (spectrumBandBins (39, 4000.0), (std::array<int, 2> { 511, 512 }));
    EXPECT_EQ (spectrumBandBins (39, 8000.0), (std::array<int, 2> { 511, 512 }));

    // A centre of -1 means none yet, and the lane jumps to the pitch.
    EXPECT_FLOAT_EQ (laneCentreStep (-1.0f, 64.0f, 24.0f), 64.0f);
    EXPECT_FLOAT_EQ (laneCentreStep (60.0f, 63.0f, 24.0f), 60.0f);  // inside the dead zone of 4.08
    // Beyond the dead zone the centre moves by 0.08 of the excess: 70 is 10 away, 5.92 past the
    // zone, so the step is about 0.47.
    EXPECT_NEAR (laneCentreStep (60.0f, 70.0f, 24.0f), 60.0f + (70.0f - 4.08f - 60.0f) * 0.08f, 1.0e-4f);

    // 59.99 is nearest to note 60, so the class must wrap to 0 and not read 12, with the cents
    // counted down from it.
    const auto r = pitchDialReading (59.99f);
    EXPECT_EQ (r.nearestClass, 0);
    EXPECT_EQ (r.cents, -1);
    EXPECT_TRUE (r.inTune);
    EXPECT_NEAR (dialAngleStep (11.5f, 0.5f), std::fmod (11.5f + 0.35f + 12.0f, 12.0f), 1.0e-4f);  // the short way round
    EXPECT_FLOAT_EQ (dialAngleStep (-1.0f, 3.0f), 3.0f);

    EXPECT_EQ (keyListeningText (1), "Listening - 1 note heard. Press again when done.");
    EXPECT_EQ (keyListeningText (2), "Listening - 2 notes heard. Press again when done.");
}

} // namespace
} // namespace tq
