// The beat display on synthetic click-ring entries: due beats only, the last eight after a
// stall, clearing on stop, and the output latency the editor stores.

#include "editor/core/EditorFixture.h"

#include "pianoroll/core/RollClock.h"

namespace tq
{
namespace
{

using test::EditorTest;

// Plays the audio side's part. The entry is written before the counter is raised with release
// order, so a reader that acquires the new count also sees the entry. The ring has eight slots, so
// the ninth beat overwrites the first.
void pushBeat (MetronomeState& m, double timeMs, int beat, int perBar = 4)
{
    const auto slot = m.ringCounter.load() % 8u;
    m.ring[slot] = { timeMs, beat, perBar };
    m.ringCounter.fetch_add (1, std::memory_order_release);
}

// At 650 the beats of 100 and 600 are both due and both consumed, but only the later one is shown
// and flashed. The beat of 1100 stays unread until its time comes.
TEST (EditorBeatRing, ShowsDueBeatsAndWaitsForFutureOnes)
{
    MetronomeState m;
    BeatIndicatorState s;
    pushBeat (m, 100.0, 0);
    pushBeat (m, 600.0, 1);
    pushBeat (m, 1100.0, 2);

    auto r = readBeatRing (s, m, 650.0, true);
    EXPECT_EQ (s.beatReadCounter, 2u);
    EXPECT_EQ (s.shownBeat, 1);
    EXPECT_TRUE (r.repaintTempo);
    EXPECT_TRUE (r.flashed);
    EXPECT_EQ (r.flashTimeMs, 600.0);
    EXPECT_FALSE (r.accent);

    r = readBeatRing (s, m, 700.0, true);
    EXPECT_FALSE (r.flashed) << "the third beat is still in the future";
    EXPECT_EQ (s.beatReadCounter, 2u);

    // By 1700 the waiting beat of 1100 and this one are both due. The newer one wins, with its own
    // beats per bar.
    pushBeat (m, 1600.0, 0, 3);
    r = readBeatRing (s, m, 1700.0, true);
    EXPECT_EQ (s.shownBeat, 0);
    EXPECT_EQ (s.shownBeatsPerBar, 3);
    EXPECT_TRUE (r.accent) << "the first beat of the bar";
}

// Twenty beats at 0 to 1900 ms are all due, but the ring still holds only numbers 12 to 19. The
// reader ends level with the writer and shows the last, beat 19 % 4 = 3.
TEST (EditorBeatRing, LongStallConsidersOnlyTheLastEightBeats)
{
    MetronomeState m;
    BeatIndicatorState s;
    for (int i = 0; i < 20; ++i)
        pushBeat (m, 100.0 * i, i % 4);
    const auto r = readBeatRing (s, m, 5000.0, true);
    EXPECT_EQ (s.beatReadCounter, 20u);
    EXPECT_EQ (r.flashTimeMs, 1900.0);
    EXPECT_EQ (s.shownBeat, 19 % 4);

    // The reader never looks at an entry more than eight behind the writer: with 20 written and
    // the reader at 0, it starts at 12 (time 1200), so a future beat there stops it at once.
    MetronomeState m2;
    BeatIndicatorState s2;
    for (int i = 0; i < 20; ++i)
        pushBeat (m2, i == 12 ? 9000.0 : 100.0 * i, 1);
    const auto r2 = readBeatRing (s2, m2, 5000.0, true);
    EXPECT_FALSE (r2.flashed);
    EXPECT_EQ (s2.beatReadCounter, 12u);
}

TEST (EditorBeatRing, StoppedConsumesBeatsAndClearsTheNumberOnce)
{
    MetronomeState m;
    BeatIndicatorState s;
    pushBeat (m, 100.0, 2);
    readBeatRing (s, m, 200.0, true);
    ASSERT_EQ (s.shownBeat, 2);

    // A beat that arrives while stopped is read but not shown. Left unread, it would flash as an
    // old beat when playback starts again.
    pushBeat (m, 300.0, 3);
    auto r = readBeatRing (s, m, 400.0, false);
    EXPECT_EQ (s.beatReadCounter, 2u) << "consumed";
    EXPECT_FALSE (r.flashed);
    EXPECT_EQ (s.shownBeat, -1);
    EXPECT_TRUE (r.repaintTempo) << "cleared once";
    r = readBeatRing (s, m, 500.0, false);
    EXPECT_FALSE (r.repaintTempo);
}

// The call count lives in the indicator state and advances while stopped too: 180 calls make it
// due three times.
TEST (EditorBeatRing, LatencyIsMeasuredEverySixtiethCall)
{
    MetronomeState m;
    BeatIndicatorState s;
    int due = 0;
    for (int i = 0; i < 180; ++i)
        due += readBeatRing (s, m, 0.0, false).latencyDue ? 1 : 0;
    EXPECT_EQ (due, 3);
}

TEST_F (EditorTest, BeatIndicatorFlashesTheMetronomeAndStoresLatencyPerBuild)
{
    struct Case
    {
        const char* name;
        juce::AudioProcessor::WrapperType type;
        double expectedLatency;
    };
    const Case cases[] = {
        { "standalone takes the device's latency", juce::AudioProcessor::wrapperType_Standalone, 12.5 },
        { "plug-ins store 0", juce::AudioProcessor::wrapperType_VST3, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeProcessor (c.type);
        auto& e = openEditor();
        // The editor's own ticks would read the ring and add to the call count, so every update
        // here is made by hand.
        e.stopTicking();
        SteppedRollClock clock;
        e.clock = &clock;
        e.standaloneOutputLatencyMs = [] { return 12.5; };
        auto& m = processor->block.metronome;
        // -1 is a value neither build stores, so the plug-in's 0 is seen to have been written.
        m.latencyOffsetMs.store (-1.0);
        processor->ownTransportPlaying.store (true);
        pushBeat (m, clock.nowMs - 10.0, 0, 4);
        e.updateBeatIndicator();
        EXPECT_EQ (e.bpmDisplay.currentBeat, 0);
        EXPECT_EQ (e.bpmDisplay.beatsPerBar, 4);
        EXPECT_EQ (e.metronomeButton.lastBeatMs, clock.nowMs - 10.0);
        EXPECT_TRUE (e.metronomeButton.isDownbeat);
        // With the update above, these 59 make 60 calls, the one at which the latency is stored.
        for (int i = 0; i < 59; ++i)
            e.updateBeatIndicator();
        EXPECT_EQ (m.latencyOffsetMs.load(), c.expectedLatency);
        // The editor holds a pointer to the clock, which dies at the end of this pass, so the
        // editor has to go first.
        editor.reset();
    }
}

} // namespace
} // namespace tq
