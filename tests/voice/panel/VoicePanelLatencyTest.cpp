// The round-trip test over a processor whose output comes back, delayed, into its Voice
// Sidechain: the ping and the panel read one clock that advances with the blocks.

#include "voice/panel/BehaviourRig.h"

#include "audiosend/AudioSendTestSupport.h"
#include "processor/block/BlockDriver.h"
#include "voice/panel/VoicePanelTickSteps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>

namespace tq::testpanel
{
namespace
{
// The ping clock of the first two tests, counted in JUCE's high-resolution ticks. It lives at
// namespace scope because setPingClock takes a plain function pointer, which can carry no state.
// Nothing sets it back between tests, so a test may rely on differences between readings but not
// on a starting value.
std::atomic<std::int64_t> loopClock { 1 };
std::int64_t readLoopClock() noexcept { return loopClock.load(); }

constexpr int kBlock = 320;
// 5 blocks of 320 samples are 1600 samples, or 33.3 ms at 48 kHz.
constexpr int kBlocksPerTick = 5;  // 30 ticks a second at 48 kHz

// Output delayed by `delay` samples fed back as the side-chain of the next blocks.
struct Loopback
{
    // The queue starts with `delaySamples` zeros, and block() takes out as many samples as it puts
    // in, so that count stays constant between blocks and is the loop's delay. It must be at least
    // kBlock, because a block pops 320 samples before it pushes any.
    explicit Loopback (int delaySamples) : delay (delaySamples), line (static_cast<size_t> (delaySamples), 0.0f) {}

    // Runs one block and then moves the clock. The processor works in place: the buffer goes in
    // holding the delayed samples on both channels and comes back holding the output, whose left
    // channel joins the end of the queue.
    void block (TonquillAudioProcessor& p)
    {
        juce::AudioBuffer<float> b (2, kBlock);
        for (int i = 0; i < kBlock; ++i)
        {
            const float v = line.front();
            line.pop_front();
            b.setSample (0, i, v);
            b.setSample (1, i, v);
        }
        juce::MidiBuffer midi;
        p.processBlock (b, midi);
        for (int i = 0; i < kBlock; ++i)
            line.push_back (b.getSample (0, i));
        // Time stands still while a block runs and then jumps by its length, 320 / 48000 s or
        // about 6.67 ms. A round trip is therefore known to one block at best, which sets the
        // tolerance in the loopback test.
        loopClock += static_cast<std::int64_t> (kBlock * juce::Time::getHighResolutionTicksPerSecond() / 48000);
    }

    int delay;
    std::deque<float> line;
};
} // namespace

TEST (VoicePanelLatency, ResultAndAdviceTexts)
{
    // The rows sit around the decisions. A system time of exactly 120 passes while 120.5 draws the
    // advice, yet both print 120 because ties round to even. A gap of 30 ms between synth and
    // system is accepted and one of 61 ms is reported. A system time of -1, meaning the tone was
    // not heard, drops that half of the result and also the gap advice.
    const struct
    {
        double system, synth;
        const char* result;
        const char* advice;
    } cases[] = {
        { 120.0, 150.0, "System 120 ms  |  Synth 150 ms", "Chain is healthy." },
        { 120.5, 150.0, "System 120 ms  |  Synth 150 ms", "Your AUDIO SYSTEM adds 120 ms on its own (device type / driver / speakers)." },
        { 40.0, 101.0, "System 40 ms  |  Synth 101 ms", "The SYNTH PATH adds 61 ms - check patch attack/glide and lookahead FX." },
        { -1.0, 300.0, "Synth 300 ms", "Chain is healthy." },
    };
    for (const auto& c : cases)
    {
        const auto [result, advice] = latencyResultTexts (c.system, c.synth);
        EXPECT_EQ (result, c.result);
        EXPECT_EQ (advice, c.advice);
    }
}

// Runs the whole test against a real processor: each tick feeds five blocks through the loop and
// then calls the panel's timer by hand, so no message loop or real time is involved.
TEST (VoicePanelLatency, LoopbackMeasuresTheDirectToneThenTheBeep)
{
    test::RealBusesLock lock;
    BehaviourPanel panel;
    test::BlockDriver driver (kBlock);
    auto& processor = driver.p;
    // The first input argument selects the input side, and bus 0 is enabled before prepareToPlay
    // so that the processor is prepared with it.
    processor.getBus (true, 0)->enable (true);
    processor.setBuiltInKind (BuiltInInstrumentType::synth);
    processor.prepareToPlay (48000.0, kBlock);
    processor.getInputRecorder().setPingClock (&readLoopClock);
    panel.host.processor = &processor;
    panel.open (1.0f, false);
    auto& p = *panel.p;
    auto& tracker = processor.getVoiceTracker();
    // A value that differs from the 0.99 the test run sets, so the check at the end can tell that
    // the user's setting came back.
    tracker.sensitivity = 0.45f;

    constexpr int delay = 4000;  // 83.3 ms
    Loopback loop (delay);
    p.startLatencyTest();
    EXPECT_EQ (p.latency.latencyTestState, 1);
    EXPECT_EQ (tracker.sensitivity.load(), 0.99f);
    EXPECT_EQ (p.latencyTestLabel.getText(), "waiting for quiet...");

    double toneMs = 0.0;
    // The limit is 360 ticks, 12 s of loop time, so a test that never finishes fails on the state
    // check below and does not hang.
    for (int tick = 0; tick < 30 * 12 && p.latency.latencyTestState != 0; ++tick)
    {
        for (int b = 0; b < kBlocksPerTick; ++b)
            loop.block (processor);
        p.timerCallback();
        // Keeps the first nonzero system time. A missed tone would be stored as -1 and fail the
        // range check below.
        if (toneMs == 0.0 && p.latency.systemLoopMs != 0.0)
            toneMs = p.latency.systemLoopMs;
    }
    EXPECT_EQ (p.latency.latencyTestState, 0);
    for (int tick = 0; tick < 10; ++tick)  // the beep's note-off goes 220 ms after its note-on
    {
        for (int b = 0; b < kBlocksPerTick; ++b)
            loop.block (processor);
        p.timerCallback();
    }
    const double delayMs = delay * 1000.0 / 48000.0;
    // 4000 samples are 83.33 ms. Together the two checks accept about 76.66 to 83.33 ms: the
    // reading may fall short by one block but must not exceed the true delay.
    EXPECT_NEAR (toneMs, delayMs, kBlock * 1000.0 / 48000.0 + 0.01);
    EXPECT_LE (toneMs, delayMs);
    // The beep came back after the tone's loop, and its note-off went out.
    EXPECT_TRUE (p.latencyTestLabel.getText().startsWith ("System " + juce::String (roundTiesEven (toneMs)) + " ms  |  Synth "))
        << p.latencyTestLabel.getText();
    EXPECT_EQ (panel.host.lastTip().title, p.latencyTestLabel.getText());
    EXPECT_FALSE (p.latency.beepNoteOffPending);
    const auto& posted = panel.host.posted;
    // The beep is note 81 on channel 16 at full velocity, and the note-off must match it in note
    // and channel or the beep would keep sounding.
    EXPECT_TRUE (std::any_of (posted.begin(), posted.end(), [] (const juce::MidiMessage& m) {
        return m.isNoteOn() && m.getNoteNumber() == 81 && m.getChannel() == 16 && m.getVelocity() == 127;
    }));
    EXPECT_TRUE (std::any_of (posted.begin(), posted.end(), [] (const juce::MidiMessage& m) {
        return m.isNoteOff() && m.getNoteNumber() == 81 && m.getChannel() == 16;
    }));
    EXPECT_EQ (tracker.sensitivity.load(), 0.45f);
    // The driver was declared after the panel and so is destroyed first. The panel is closed here
    // while the processor it was given still exists.
    panel.p.reset();
    processor.getInputRecorder().setPingClock (nullptr);
}

// Walks the test through both timeouts. No audio block runs, so nothing can be heard and the clock
// moves by the chosen steps alone.
TEST (VoicePanelLatency, NothingHeardEndsWithTheVolumeAdviceAndRestoresClarity)
{
    BehaviourPanel panel;
    panel.open();
    auto& p = *panel.p;
    auto& r = panel.host.recorder;
    r.setPingClock (&readLoopClock);
    // The test needs a running input; without this the start is refused, as in
    // NoInputRunningDoesNotStart.
    ASSERT_TRUE (r.startCapture (48000.0, false));
    panel.host.tracker.sensitivity = 0.5f;
    panel.host.postRefused = true;  // a full queue: the beep's note-off waits
    p.startLatencyTest();
    // By now the sensitivity already holds the raised value. Saving it a second time would make
    // the end of the test restore that value and not 0.5.
    p.startLatencyTest();  // a second start keeps the saved clarity
    const auto tick = [&] (double seconds) {
        loopClock += static_cast<std::int64_t> (seconds * juce::Time::getHighResolutionTicksPerSecond());
        p.timerCallback();
    };
    tick (0.03);  // quiet: the direct tone is armed
    EXPECT_EQ (p.latency.latencyTestState, 2);
    tick (1.0);
    EXPECT_EQ (p.latencyTestLabel.getText(), "direct tone: listening...  level 0.00 (need > 0.06)");
    // 1.0 and 3.5 s add up to 4.5 s of listening.
    tick (3.5);  // more than 4 s: on to the synth beep
    EXPECT_EQ (p.latency.systemLoopMs, -1.0);
    EXPECT_EQ (p.latencyTestLabel.getText(), "direct tone not detected - trying synth beep...");
    tick (0.03);
    EXPECT_EQ (p.latency.latencyTestState, 4);
    // 0.3 s is past the 220 ms at which the note-off is due, so the panel tries to post it and the
    // host refuses.
    tick (0.3);
    EXPECT_TRUE (p.latency.beepNoteOffPending);  // refused, kept for the next tick
    panel.host.postRefused = false;
    tick (0.03);
    EXPECT_FALSE (p.latency.beepNoteOffPending);
    tick (4.5);
    EXPECT_EQ (p.latency.latencyTestState, 0);
    EXPECT_EQ (p.latencyTestLabel.getText(), "No beep detected");
    EXPECT_EQ (panel.host.lastTip().text, "Raise speaker volume (or hold an earcup to the mic) and run it again.");
    EXPECT_EQ (panel.host.tracker.sensitivity.load(), 0.5f);
    r.setPingClock (nullptr);
}

// A refused start must leave no trace: the state stays 0 and the sensitivity is not raised, since
// no later step would put it back.
TEST (VoicePanelLatency, NoInputRunningDoesNotStart)
{
    BehaviourPanel panel;
    panel.open();
    panel.host.tracker.sensitivity = 0.5f;
    panel.p->startLatencyTest();
    EXPECT_EQ (panel.p->latency.latencyTestState, 0);
    EXPECT_EQ (panel.p->latencyTestLabel.getText(), "No input available - check the mic below");
    EXPECT_EQ (panel.host.tracker.sensitivity.load(), 0.5f);
}

} // namespace tq::testpanel
