// What the transport buttons do on the editor's timer ticks: the record pulse, the sound level
// hysteresis, the metronome's beat flash and the loop state.

#include "editor/header/HeaderTestSupport.h"

#include "editor/header/TransportButtons.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The counter of repaint requests runs on for the button's whole life, so each step measures the
// difference across its own tick. The pointer is kept away at first, because a hover change would
// ask for a repaint of its own.
TEST (TransportTicks, RecordPulsesAndRepaintsEveryTickOnlyWhileRecording)
{
    SteppedRollClock clock;
    clock.pointerOver = false;
    RecordButton b;
    b.clock = &clock;

    struct Step
    {
        bool armed, playing;
        bool recording;
        float phase;
        int repaints;  // requested by this tick
    };
    const float twoPi = juce::MathConstants<float>::twoPi;
    // The rows are one continuous run, each starting from the state the row before left, so their
    // order matters. Recording needs both flags: row four is the first with both, and moves the
    // phase from 0 to 0.25.
    const Step steps[] = {
        { false, true, false, 0.0f, 0 },   // nothing changed
        { true, false, false, 0.0f, 1 },   // armed: one repaint
        { true, false, false, 0.0f, 0 },   // steady
        { true, true, true, 0.25f, 1 },    // recording: the pulse moves and repaints
        { true, true, true, 0.5f, 1 },
        { false, true, false, 0.5f, 1 },   // disarmed: the phase stays
        { false, true, false, 0.5f, 0 },
    };
    for (const auto& s : steps)
    {
        const int before = b.getRepaintRequests();
        b.tick (s.armed, s.playing);
        EXPECT_EQ (b.armed, s.armed);
        EXPECT_EQ (b.recording, s.recording);
        EXPECT_FLOAT_EQ (b.pulsePhase, s.phase);
        EXPECT_EQ (b.getRepaintRequests() - before, s.repaints);
    }

    // A hover change since the last paint asks for one more paint.
    clock.pointerOver = true;
    const int before = b.getRepaintRequests();
    b.tick (false, false);
    EXPECT_EQ (b.getRepaintRequests() - before, 1);
    auto image = test::paintToImage (b);
    juce::ignoreUnused (image);
    EXPECT_TRUE (b.lastPaintedHover);
    // Painting stored the hover it drew, so this tick finds nothing changed and the count since
    // the pointer arrived stays at 1.
    b.tick (false, false);
    EXPECT_EQ (b.getRepaintRequests() - before, 1) << "painted with the hover: no further repaint";

    // A step adds 0.25: two pi - 0.1 becomes two pi + 0.15 and drops to 0.15, while two pi - 0.3
    // reaches only two pi - 0.05 and is kept.
    EXPECT_NEAR (advancePulsePhase (twoPi - 0.1f), 0.15f, 1.0e-5f);
    EXPECT_NEAR (advancePulsePhase (twoPi - 0.3f), twoPi - 0.05f, 1.0e-5f) << "drops only once above two pi";
}

TEST (TransportTicks, SoundingHysteresis)
{
    struct Case
    {
        bool sounding;
        float level;
        bool expected;
    };
    // The level 0.002 lies between the two thresholds and appears with both states: it keeps a
    // sounding button on but does not switch a silent one on.
    const Case cases[] = {
        { false, 0.004f, false }, { false, 0.0041f, true }, { true, 0.002f, true },
        { true, 0.00081f, true }, { true, 0.0008f, false }, { false, 0.002f, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nextSounding (c.sounding, c.level), c.expected) << c.sounding << " " << c.level;

    SoundButton b;
    // 0.01 switches on, 0.002 and 0.001 hold it, 0.0005 switches off. The last level, 0.003, is
    // above two that held, yet too low to switch on again.
    const float levels[] = { 0.01f, 0.002f, 0.001f, 0.0005f, 0.003f };
    const bool sounding[] = { true, true, true, false, false };
    int repaints = 0;
    for (size_t i = 0; i < std::size (levels); ++i)
    {
        const int before = b.getRepaintRequests();
        b.refresh (true, levels[i]);
        EXPECT_EQ (b.sounding, sounding[i]) << i;
        repaints += b.getRepaintRequests() - before;
    }
    EXPECT_EQ (repaints, 2) << "on and off once";
    b.refresh (false, 0.0f);
    EXPECT_FALSE (b.outputOn);
}

TEST (TransportTicks, MetronomeFlashFadesAndRepaintsWithinItsWindow)
{
    SteppedRollClock clock;
    MetronomeButton b;
    b.clock = &clock;
    b.on = true;
    b.noteBeat (1000.0, 0);
    EXPECT_TRUE (b.isDownbeat);

    struct Case
    {
        double now;
        float alpha;
    };
    // The downbeat's flash falls in a straight line from 0.55 over 180 ms: halfway, at 1090, it is
    // 0.275, and 1 ms before the end 0.55 / 180. A time before the beat gives 0.
    const Case downbeat[] = { { 999.0, 0.0f }, { 1000.0, 0.55f }, { 1090.0, 0.275f }, { 1179.0, 0.55f / 180.0f }, { 1180.0, 0.0f } };
    for (const auto& c : downbeat)
        EXPECT_NEAR (b.flashAlphaAt (c.now), c.alpha, 1.0e-5) << c.now;

    b.noteBeat (2000.0, 2);
    EXPECT_FALSE (b.isDownbeat);
    EXPECT_NEAR (b.flashAlphaAt (2090.0), 0.14f, 1.0e-5);
    // 2010 is only 10 ms into the fade, so the zero can come only from the button being off.
    b.on = false;
    EXPECT_EQ (b.flashAlphaAt (2010.0), 0.0f) << "no flash while off";

    // Ticks repaint while on and less than 220 ms after the beat.
    b.on = true;
    // The beat noted at 2000 still counts. The window outlasts the 180 ms fade by 40 ms, so a tick
    // in between repaints the button with the flash gone.
    const double nows[] = { 2000.0, 2219.0, 2220.0, 3000.0 };
    const int expected[] = { 1, 1, 0, 0 };
    for (size_t i = 0; i < std::size (nows); ++i)
    {
        clock.nowMs = nows[i];
        const int before = b.getRepaintRequests();
        b.tick();
        EXPECT_EQ (b.getRepaintRequests() - before, expected[i]) << nows[i];
    }
}

TEST (TransportTicks, LoopStateReportsChanges)
{
    LoopButton b;
    EXPECT_FALSE (b.setLoopState (false, false, false));
    EXPECT_TRUE (b.setLoopState (true, false, false));
    EXPECT_FALSE (b.setLoopState (true, false, false));
    EXPECT_TRUE (b.setLoopState (true, true, true));
    EXPECT_TRUE (b.loopOn && b.canLoopSelection && b.hostInCharge);
    // Two of the four calls changed something, and an unchanged state asks for no paint.
    EXPECT_EQ (b.getRepaintRequests(), 2);
}

} // namespace
} // namespace tq
