// The twelve pads wired to the real engine: a route pad's curve changes what its route sends for
// hand-built frames through the tracker, the INPUT pad's curve changes the gain of a block
// through the recorder, its handles read the gates and set the gate knobs, and pads rebuilt over
// the same point lists restore every curve and send it again.

#include "voice/capture/InputRecorder.h"
#include "voice/capture/RecorderCurves.h"
#include "voice/engine/TrackerRig.h"
#include "voice/panel/CurvePad.h"
#include "voice/panel/CurvePadBindings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace tq
{
namespace
{

using namespace testtracker;

// These serve as the five x positions in every setPoints call of this file and, passed as the y
// values too, as the curve that returns its input.
const float kDiagonal[5] = { 0, 0.25f, 0.5f, 0.75f, 1 };
const float kFlatLow[5] = { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f };

// The last value sent on the note channel for the controller; -1 when none.
int lastControllerValue (const Messages& sent, int controller)
{
    int v = -1;
    // There is no early exit, so each match overwrites v and the latest one wins. Status 0xBF is a
    // control change on MIDI channel 16; messages of another length, channel or controller are
    // passed over.
    for (const auto& m : sent)
        if (m.size() == 3 && m[0] == 0xBF && m[1] == controller)
            v = m[2];
    return v;
}

// Every route on, route i to controller 20 + i on the note channel only.
void routeAllToControllers (VoiceTracker& t)
{
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        // A controller of its own for each route lets lastControllerValue pick one route out of
        // the mixed output.
        auto fields = t.routeFields (i);
        fields.on->store (true);
        fields.target->store (20 + i);
        t.routeCcScope[static_cast<size_t> (i)] = 3;
    }
}

TEST (CurvePadBindings, PadOrderNamesTheRoutes)
{
    // The index is the pad and the value its route. Pad 0 shapes the input level and has no route,
    // hence the -1.
    const int expected[] = { -1, kRouteLoud, kRouteMouth, kRouteNoise, kRouteTongue, kRouteJaw,
                             kRoutePitch, kRouteGrowl, kRouteReso, kRouteBend, kRouteClip, kRoutePunch };
    for (int pad = 0; pad < kNumCurvePads; ++pad)
        EXPECT_EQ (routeOfCurvePad (pad), expected[pad]) << pad;
    // 12 is one past the last pad; an index outside the range at either end gives -1 and reads no
    // table.
    EXPECT_EQ (routeOfCurvePad (12), -1);
    EXPECT_EQ (routeOfCurvePad (-3), -1);
}

TEST (CurvePadBindings, ARoutePadsCurveChangesWhatTheRouteSends)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Routes whose source sits off 0.2 in the frame, so a flat curve at 0.2 shows.
    for (const int pad : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 11 })
    {
        const int route = routeOfCurvePad (pad);
        InputRecorder recorder;
        int sentWith[2] = {};
        for (int flat = 0; flat < 2; ++flat)
        {
            // A new rig for each curve keeps the tracker state and the messages of the diagonal
            // run out of the flat run.
            TrackerRig rig (48.0, true);
            routeAllToControllers (rig.t);
            CurvePad p;
            // Binding comes before setPoints, because the curve reaches the tracker through the
            // callback at the moment the points are set.
            bindCurvePadCallbacks (p, pad, { recorder, rig.t, {} });
            p.setPoints (kDiagonal, flat == 1 ? kFlatLow : kDiagonal);
            rig.run (expressive(), 300);
            sentWith[flat] = lastControllerValue (rig.take(), 20 + route);
        }
        EXPECT_EQ (sentWith[1], 25) << "pad " << pad;  // 0.2 x 127
        // The diagonal run must end at least 6 steps away from 25, so a curve that was never
        // applied cannot pass for the flat one.
        EXPECT_GT (std::abs (sentWith[0] - 25), 5) << "pad " << pad << " sends its source with the diagonal";
    }
}

TEST (CurvePadBindings, RoutePadsReadTheirInputAndHoldOnlyWhereTheyHaveOne)
{
    juce::ScopedJuceInitialiser_GUI gui;
    InputRecorder recorder;
    TrackerRig rig (48.0, true);
    routeAllToControllers (rig.t);
    rig.run (expressive(), 200);
    for (int pad = 1; pad < kNumCurvePads; ++pad)
    {
        // The cast to an unsigned index holds because the loop starts at pad 1; pad 0 would give
        // -1.
        const auto route = static_cast<size_t> (routeOfCurvePad (pad));
        CurvePad p;
        bindCurvePadCallbacks (p, pad, { recorder, rig.t, {} });
        ASSERT_TRUE (p.getInputLevel != nullptr);
        // Both sides read the same stored value and no frame runs in between, so exact equality is
        // right here.
        EXPECT_EQ (p.getInputLevel(), rig.t.routeInput[route].load()) << pad;
        const bool holds = pad <= 8;  // LOUD .. RESO
        EXPECT_EQ (p.isHoldActive != nullptr, holds) << pad;
        EXPECT_EQ (p.getHoldValue != nullptr, holds) << pad;
        // Handles stand for the two gates, which only the INPUT pad shows.
        EXPECT_TRUE (p.getHandleValue == nullptr) << pad;
        if (holds)
        {
            EXPECT_FALSE (p.isHoldActive()) << "a note sounds";
            EXPECT_EQ (p.getHoldValue(), rig.t.routeOutput[route].load());
        }
    }
    // Forty silent frames end the note that expressive() started, which turns the hold on.
    rig.run (silent(), 40);
    CurvePad loud;
    bindCurvePadCallbacks (loud, 1, { recorder, rig.t, {} });
    EXPECT_TRUE (loud.isHoldActive()) << "no note";
}

TEST (CurvePadBindings, TheInputPadsCurveChangesTheGainOfABlock)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto lastSampleAfterBlock = [] (bool lowered) {
        InputRecorder recorder;
        VoiceTracker tracker;
        // The block is a constant 0.1, which a high-pass would pull towards zero. With the cutoff
        // at 0 only the curve changes the level.
        recorder.hpfHz = 0.0f;
        CurvePad pad;
        bindCurvePadCallbacks (pad, kInputCurvePad, { recorder, tracker, {} });
        // Half of the pad's -60 to 0 dB scale is -30 dB, so this curve asks for -30 dB out at any
        // input level.
        const float half[5] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
        pad.setPoints (kDiagonal, lowered ? half : kDiagonal);
        EXPECT_TRUE (recorder.startCapture (48000.0, false));
        std::vector<float> block (4800, 0.1f);  // steady -20 dB
        const float* channels[] = { block.data() };
        recorder.pushInput (channels, 1, static_cast<int> (block.size()));
        // Only the newest of the 4800 samples is read, which leaves any gain movement 100 ms at 48
        // kHz to settle.
        float out[1] = {};
        recorder.copyRecentSamples (out, 1);
        return out[0];
    };
    EXPECT_NEAR (lastSampleAfterBlock (false), 0.1f, 0.002f);
    EXPECT_NEAR (lastSampleAfterBlock (true), 0.1f * std::pow (10.0f, -10.0f / 20.0f), 0.002f) << "-20 dB in, -30 dB out";
}

TEST (CurvePadBindings, InputPadReadsTheLevelAndGatesAndSetsTheGateKnobs)
{
    juce::ScopedJuceInitialiser_GUI gui;
    InputRecorder recorder;
    VoiceTracker tracker;
    juce::Slider on, off;
    for (auto* s : { &on, &off })
        s->setRange (-60.0, 0.0);
    // The knobs start away from the -30 and -45 expected below, so the later checks prove that the
    // pad moved them.
    on.setValue (-18.0, juce::dontSendNotification);
    off.setValue (-26.0, juce::dontSendNotification);
    CurvePad pad;
    bindCurvePadCallbacks (pad, kInputCurvePad, { recorder, tracker, { &on, &off } });

    tracker.gateOn = 0.1f;
    tracker.gateOff = 0.0f;
    // A gate of 0.1 is -20 dB, which lies 40 dB above the bottom of the 60 dB scale: 40 / 60.
    EXPECT_NEAR (pad.getHandleValue (0), 40.0f / 60.0f, 1e-5f);
    EXPECT_EQ (pad.getHandleValue (1), 0.0f) << "a gate at 0 sits at the bottom";
    recorder.inputLevel = 0.01f;
    // 0.01 is -40 dB, 20 dB above the bottom.
    EXPECT_NEAR (pad.getInputLevel(), 20.0f / 60.0f, 1e-5f);
    EXPECT_TRUE (pad.isHoldActive == nullptr);

    // The way back is -60 + 60 x value: 0.5 gives -30 dB and 0.25 gives -45 dB.
    pad.setHandleValue (0, 0.5f);
    pad.setHandleValue (1, 0.25f);
    EXPECT_DOUBLE_EQ (on.getValue(), -30.0);
    EXPECT_DOUBLE_EQ (off.getValue(), -45.0);
    // Moving the handle writes to the slider only. These plain sliders have no handler, so the
    // gate keeps its old value.
    EXPECT_FLOAT_EQ (tracker.gateOn.load(), 0.1f) << "the knob's own handler stores the gate";

    struct Case
    {
        float level, scale;
    };
    // 0.001 is exactly -60 dB, the bottom of the scale. 0.0001 is -80 dB and is held at 0, as is a
    // level of 0, which has no finite dB value.
    for (const auto c : { Case { 1.0f, 1.0f }, Case { 0.001f, 0.0f }, Case { 0.0f, 0.0f }, Case { 0.0001f, 0.0f }, Case { 0.1f, 40.0f / 60.0f } })
        EXPECT_NEAR (levelToPadScale (c.level), c.scale, 1e-5f) << c.level;
    EXPECT_EQ (gateToPadScale (-1.0f), 0.0f);
    EXPECT_NEAR (gateToPadScale (0.0001f), 0.0f, 1e-6f);
}

TEST (CurvePadBindings, PadsRebuiltOverTheSameListsRestoreAndResendEveryCurve)
{
    juce::ScopedJuceInitialiser_GUI gui;
    InputRecorder recorder;
    VoiceTracker tracker;
    // The lists are declared outside both builds because the pads keep pointers to them; they
    // carry the curves from the first set of pads to the second.
    std::array<PadPointList, kNumCurvePads> lists;
    const auto build = [&] {
        std::vector<std::unique_ptr<CurvePad>> pads;
        for (int i = 0; i < kNumCurvePads; ++i)
        {
            pads.push_back (std::make_unique<CurvePad>());
            // The callbacks go in before bindPoints: binding a filled list publishes its curve at
            // once, and without a callback the engine would not get it.
            bindCurvePadCallbacks (*pads.back(), i, { recorder, tracker, {} });
            pads.back()->bindPoints (&lists[static_cast<size_t> (i)]);
        }
        return pads;
    };
    {
        // In this scope the lists start empty, so binding fills them from the pads and setPoints
        // then writes through to them. The pads are gone at the closing brace.
        auto pads = build();
        for (int i = 0; i < kNumCurvePads; ++i)
        {
            // Each pad gets its own height, from 0.05 for pad 0 to 0.60 for pad 11, so a curve
            // restored to the wrong pad or route fails.
            const float y = 0.05f * static_cast<float> (i + 1);
            const float ys[5] = { y, y, y, y, y };
            pads[static_cast<size_t> (i)]->setPoints (kDiagonal, ys);
        }
    }
    // The engine's copies are wiped, for the routes here and for the input curve below, so the
    // values checked at the end can only come from the second build.
    for (auto& c : tracker.routeCurves)
        resetRouteCurve (c);
    const float identity[2] = { 0.0f, 1.0f };
    writeCurveTable65 (recorder, identity, 2);

    auto pads = build();
    for (int i = 0; i < kNumCurvePads; ++i)
    {
        const float y = 0.05f * static_cast<float> (i + 1);
        ASSERT_EQ (pads[static_cast<size_t> (i)]->points.size(), 5u);
        EXPECT_FLOAT_EQ (pads[static_cast<size_t> (i)]->points[2].y, y) << i;
        if (i == kInputCurvePad)
        {
            float table[InputRecorder::kCurvePoints];
            recorder.copyDynamicsCurve (table);
            // The curve is flat, so any table index would do; the same goes for the 0.9 looked up
            // for the routes.
            EXPECT_FLOAT_EQ (table[10], y);
        }
        else
        {
            EXPECT_FLOAT_EQ (lookupCurveTable33 (tracker.routeCurves[static_cast<size_t> (routeOfCurvePad (i))], 0.9f), y) << i;
        }
    }
}

} // namespace
} // namespace tq
