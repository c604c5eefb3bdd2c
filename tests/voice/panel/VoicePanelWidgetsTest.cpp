// The panel's own curve pads, vowel maps and take row over real engine objects: a curve drawn by
// mouse on a route pad changes what the route sends for hand-built frames, the INPUT pad's
// curve changes the gain of a block, its ON handle sets the NOTE ON knob, a rebuilt panel
// restores all twelve pads from the kept state and sends them again, the maps flip the tracker's
// flags and the take row offers the kept take.

#include "VoicePanelRig.h"
#include "WidgetTestSupport.h"

#include "support/TestSupport.h"
#include "voice/capture/RecorderCurves.h"
#include "voice/engine/TrackerRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tq
{
namespace
{

using testpanel::RigHost;

// Members are built top to bottom and destroyed in reverse, so JUCE and the UI scale are up before
// the host and outlast it. Each test's panel is a local object, so it is gone before the host it
// refers to.
class VoicePanelWidgets : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    test::ScopedUiScale scale { 100 };
    RigHost host;
};

TEST_F (VoicePanelWidgets, TheWidgetsTakeTheirSlotsEnabled)
{
    // The host starts with empty point lists. Building the panel fills them, which the size check
    // in the loop relies on.
    VoiceSettingsComponent panel (host);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_TRUE (panel.curvePadAt (i).isEnabled()) << i;
        EXPECT_EQ (panel.curvePadAt (i).showAxes, i == 0) << i;
        EXPECT_EQ (host.state.padPoints[static_cast<size_t> (i)].size(), 5u) << "an empty list takes the pad's points";
    }
    // These compare addresses, not values: curvePadAt must return the very pad object that the
    // route or input page owns, not a copy.
    EXPECT_EQ (&panel.curvePadAt (PadJaw), &panel.routes.routeCurvePads[kRouteJaw]);
    EXPECT_EQ (&panel.curvePadAt (PadNoise), &panel.routes.routeCurvePads[kRouteNoise]);
    EXPECT_EQ (&panel.curvePadAt (PadDyn), &panel.input.inputCurvePad);
    EXPECT_TRUE (panel.frame.vowelMapCard.isEnabled());
    EXPECT_EQ (panel.frame.vowelMapCard.getTracker(), &host.tracker);
    EXPECT_EQ (panel.routes.vowelMapRoutes.getTracker(), &host.tracker);
    EXPECT_TRUE (panel.frame.takeRow.isEnabled());
    EXPECT_TRUE (panel.input.gateOnKnob.isEnabled());
}

TEST_F (VoicePanelWidgets, ACurveDrawnOnARoutePadChangesWhatTheRouteSends)
{
    using namespace testtracker;
    host.trackerOn = true;  // the live preview runs, so route values are heard
    VoiceSettingsComponent panel (host);
    auto& pad = panel.routes.routeCurvePads[kRouteJaw];
    pad.setBounds (0, 0, 200, 150);
    // The pad starts as a diagonal of five points a quarter apart, so the press at (0.5, 0.5)
    // grabs point 2. The drag pulls it down to 0.1, and the next two checks want the change both
    // in the pad and in the kept state.
    test::dragThrough (pad, { pad.toPixel (0.5f, 0.5f), pad.toPixel (0.5f, 0.1f) });
    ASSERT_NEAR (pad.points[2].y, 0.1f, 1e-5f);
    EXPECT_NEAR (host.state.padPoints[PadJaw][2].y, 0.1f, 1e-5f);

    auto& t = host.tracker;
    t.pressureEnabled = false;
    t.slideFromBrightness = false;
    t.jawRouteOn = true;
    t.jawTarget = 30;
    t.routeCcScope[kRouteJaw] = 3;
    Messages sent;
    t.beginTake (48000.0, 128, 48.0, [&] (const juce::MidiMessage& m) {
        const auto* d = m.getRawData();
        sent.emplace_back (d, d + m.getRawDataSize());
    });
    auto frame = voiced (60.0f);
    frame.jaw = 0.3f;
    std::uint64_t pos = 1000000;
    for (int i = 0; i < 300; ++i)
    {
        pos += 128;
        // The position moves on by 128 before each frame, the same step that beginTake was given.
        t.framePos = pos;
        t.processFrame (frame);
    }
    // The last match wins, so values sent on the way to the final one don't count. 0xBF is a
    // control change on MIDI channel 16, and 30 is the controller set as jawTarget. If nothing
    // matches, -1 stays and the check below fails.
    int last = -1;
    for (const auto& m : sent)
        if (m.size() == 3 && m[0] == 0xBF && m[1] == 30)
            last = m[2];
    // Between the points (0.25, 0.25) and (0.5, 0.1), an input of 0.3 lies a fifth of the way
    // along: 0.25 - 0.15 / 5 = 0.22.
    const float expected = pad.evaluate (0.3f);  // 0.22 on the drawn curve, 0.3 on the diagonal
    EXPECT_NEAR (last, expected * 127.0f, 1.0f);
    // The drawn curve gives about 28 (0.22 * 127) and the untouched diagonal about 38, so a limit
    // of 32 tells them apart.
    EXPECT_LT (last, 32);
}

TEST_F (VoicePanelWidgets, TheInputPadsCurveChangesTheGainOfABlock)
{
    VoiceSettingsComponent panel (host);
    auto& pad = panel.input.inputCurvePad;
    pad.setBounds (0, 0, 240, 180);
    // Point 3 sits at x 0.75. Pulling it down to 0.25 makes the curve fall between 0.5 and 0.75,
    // the stretch that the test level lands in.
    test::dragThrough (pad, { pad.toPixel (0.75f, 0.75f), pad.toPixel (0.75f, 0.25f) });
    ASSERT_NEAR (pad.points[3].y, 0.25f, 1e-5f);

    auto& recorder = host.recorder;
    // The test block is one constant value, which a high-pass filter would pull towards zero, so
    // the cutoff is set to 0 before capture starts.
    recorder.hpfHz = 0.0f;
    ASSERT_TRUE (recorder.startCapture (48000.0, false));
    std::vector<float> block (4800, 0.1f);  // steady -20 dB, at 2/3 of the pad's input axis
    const float* channels[] = { block.data() };
    recorder.pushInput (channels, 1, static_cast<int> (block.size()));
    // The newest sample alone is read, so the gain has had the rest of the 4800 samples, a tenth
    // of a second, to settle.
    float out[1] = {};
    recorder.copyRecentSamples (out, 1);
    // 2/3 lies two thirds of the way from (0.5, 0.5) to (0.75, 0.25), which gives 0.5 - 0.25 * 2/3
    // = 1/3. On the pad's 60 dB scale that is 60 / 3 - 60 = -40 dB, or 0.01, where an unbent curve
    // would leave 0.1.
    const float c = pad.evaluate (2.0f / 3.0f);  // 1/3: -40 dB out
    EXPECT_NEAR (out[0], std::pow (10.0f, (60.0f * c - 60.0f) / 20.0f), 0.001f);
}

TEST_F (VoicePanelWidgets, TheOnHandleSetsTheNoteOnKnob)
{
    VoiceSettingsComponent panel (host);
    auto& pad = panel.input.inputCurvePad;
    pad.setBounds (0, 0, 240, 180);
    host.tracker.gateOn = 0.1f;  // -20 dB: 2/3 up the pad
    const float y = pad.toPixel (0, 2.0f / 3.0f).y;
    // The press lands two pixels below the handle's height, so the grab has to tolerate a near
    // miss.
    pad.mouseDown (test::widgetMouse (pad, { pad.toPixel (0.92f, 0).x, y + 2.0f }));
    ASSERT_EQ (pad.draggedHandle, 0);
    pad.mouseDrag (test::widgetMouse (pad, pad.toPixel (0.9f, 0.5f)));
    pad.mouseUp (test::widgetMouse (pad, pad.toPixel (0.9f, 0.5f), {}));
    // Halfway up the pad is 60 * 0.5 - 60 = -30 dB, and the knob holds its value in dB.
    EXPECT_NEAR (panel.input.gateOnKnob.getValue(), -30.0, 1e-3);
    // -30 dB would be a gate of about 0.032. The unchanged 0.1 shows that dragging the handle
    // moves the knob and does not write the tracker itself.
    EXPECT_FLOAT_EQ (host.tracker.gateOn.load(), 0.1f) << "the knob's handler stores the gate";
}

TEST_F (VoicePanelWidgets, ARebuiltPanelRestoresAllTwelvePadsAndSendsThemAgain)
{
    const float xs[5] = { 0, 0.25f, 0.5f, 0.75f, 1 };
    // Each pad gets its own flat level, from 0.08 for pad 0 to 0.52 for pad 11. Swapped pads would
    // show, and a flat curve gives the same answer at any input.
    const auto level = [] (int i) { return 0.04f * static_cast<float> (i + 2); };
    {
        VoiceSettingsComponent panel (host);
        for (int i = 0; i < 12; ++i)
        {
            const float y = level (i);
            const float ys[5] = { y, y, y, y, y };
            panel.curvePadAt (i).setPoints (xs, ys);
        }
    }
    // The first panel has already sent its curves to the tracker and the recorder. Both are set
    // back to straight lines here, otherwise the checks below would pass on leftovers.
    for (auto& curve : host.tracker.routeCurves)
        resetRouteCurve (curve);
    const float identity[2] = { 0.0f, 1.0f };
    writeCurveTable65 (host.recorder, identity, 2);

    VoiceSettingsComponent rebuilt (host);
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_EQ (rebuilt.curvePadAt (i).points.size(), 5u);
        EXPECT_FLOAT_EQ (rebuilt.curvePadAt (i).points[1].y, level (i)) << i;
    }
    float table[InputRecorder::kCurvePoints];
    host.recorder.copyDynamicsCurve (table);
    // A straight line would read about 0.78 at entry 50, far from this pad's flat level.
    EXPECT_FLOAT_EQ (table[50], level (PadDyn));
    // Eleven pads feed tracker routes and PadDyn feeds the recorder, checked above. The pairs are
    // spelled out so the test does not assume that pads and routes are numbered alike.
    const struct
    {
        int pad, route;
    } order[] = { { PadLoud, kRouteLoud }, { PadMouth, kRouteMouth }, { PadNoise, kRouteNoise }, { PadTongue, kRouteTongue },
                  { PadJaw, kRouteJaw }, { PadPitch, kRoutePitch }, { PadGrowl, kRouteGrowl }, { PadReso, kRouteReso },
                  { PadBend, kRouteBend }, { PadClip, kRouteClip }, { PadPunch, kRoutePunch } };
    for (const auto& o : order)
        EXPECT_FLOAT_EQ (lookupCurveTable33 (host.tracker.routeCurves[static_cast<size_t> (o.route)], 0.6f), level (o.pad)) << o.pad;
}

TEST_F (VoicePanelWidgets, VowelMapsFlipTheTrackersFlagsAndTheTakeRowOffersTheKeptTake)
{
    VoiceSettingsComponent panel (host);
    auto& map = panel.frame.vowelMapCard;
    // The map needs a size and one paint before the click, because painting is what lays out
    // toggleAreas.
    map.setBounds (0, 0, 160, 120);
    (void) test::paintWidget (map);
    map.mouseDown (test::widgetMouse (map, map.toggleAreas[1].getCentre().toFloat()));
    EXPECT_FALSE (host.tracker.mapShowMeas.load());

    test::TempFolder folder;
    const auto take = folder.child ("take_20260101_120000.wav");
    ASSERT_TRUE (take.replaceWithText ("x"));
    auto& row = panel.frame.takeRow;
    // The row reads the host's state at each call: nothing kept gives an empty string, then the
    // layer's source file is offered, and a last take goes ahead of it once set.
    EXPECT_EQ (row.getTakeFile(), juce::String());
    host.state.scanLayerSourceFile = folder.child ("layer.wav");
    EXPECT_EQ (row.getTakeFile(), folder.child ("layer.wav").getFullPathName());
    host.state.lastTakeFile = take;
    EXPECT_EQ (row.getTakeFile(), take.getFullPathName());
}

} // namespace
} // namespace tq
