// The block calls allocate nothing and take no lock, and the note index never changes what
// the engine sends.

#define TQ_LOCK_COUNTER_MAIN
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include "processor/engine/ChannelRemapper.h"
#include "processor/core/DebugTrace.h"
#include "processor/engine/MidiEventQueue.h"
#include "processor/engine/PlaybackEngine.h"
#include "processor/trigger/TriggerPatternPlayer.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <random>

namespace tq::test
{
namespace
{

// Notes with dense curves spread over `beats`, plus `chord` notes sounding through [8, 16).
NoteList denseNotes(int count, double beats, int chord, unsigned seed)
{
    // The same seed gives the same notes, so a failing run can be repeated.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    NoteList notes;
    auto curves = [&](NoteData& n) {
        // 25 pitch points per note. The id shifts the sine, so no two notes share a curve.
        for (int i = 0; i <= 24; ++i)
            n.PP.push_back(PitchPoint{i / 24.0, 2.0 * std::sin(i * 0.7 + n.id)});
        for (int i = 0; i <= 12; ++i)
        {
            n.PressP.push_back(CCPoint{i / 12.0, unit(rng)});
            n.SlideP.push_back(CCPoint{i / 12.0, unit(rng)});
            n.PanP.push_back(CCPoint{i / 12.0, unit(rng)});
        }
        n.prEd = n.slEd = n.paEd = true;
    };
    for (int i = 0; i < count; ++i)
    {
        auto n = makeNote(i + 1, 36 + static_cast<int>(unit(rng) * 48), unit(rng) * beats, 0.1 + unit(rng) * 2.0,
                          20 + static_cast<int>(unit(rng) * 100));
        n.mp = unit(rng) - 0.5;
        if (i % 3 == 0)
            curves(n);
        n.ghosted = i % 41 == 0;
        notes.push_back(std::move(n));
    }
    for (int i = 0; i < chord; ++i)
    {
        // Ids go on from count + 1 and so stay unique. The starts are 0.01 beat apart, so the
        // notes begin one after another but then sound together.
        auto n = makeNote(count + i + 1, 50 + i, 8.0 + i * 0.01, 8.0);
        curves(n);
        notes.push_back(std::move(n));
    }
    return notes;
}

struct BlockRun
{
    // The block covers the beats from x up to e in n samples.
    double x, e;
    int n;
    bool playing;
};

// A run with steady blocks, a loop wrap, a locate, a stop and a restart.
std::vector<BlockRun> blockRuns()
{
    std::vector<BlockRun> runs;
    // 512 samples at 48 kHz last about 0.0107 s; at 2 beats per second that is about 0.0213 beats.
    const double L = 512.0 / 48000.0 * 2.0;  // 120 bpm
    for (double x = 7.0; x < 12.0; x += L)
        runs.push_back({x, x + L, 512, true});
    for (double x = 8.5; x < 9.5; x += L)  // loop back
        runs.push_back({x, x + L, 512, true});
    // A single block with the transport stopped; the next run then starts at beat 14, so the
    // restart is also a jump.
    runs.push_back({9.5, 9.5 + L, 512, false});
    for (double x = 14.0; x < 15.0; x += L)
        runs.push_back({x, x + L, 512, true});
    return runs;
}

// Shows that both counters really count. If they did not, the zeros expected in the next test
// would prove nothing.
TEST(EngineRealtime, CountersSeeAllocationsAndLocks)
{
    std::mutex m;
    AllocationCounter allocations;
    LockCounter locks;
    {
        auto p = std::make_unique<int>(3);
        const std::lock_guard<std::mutex> guard(m);
    }
    EXPECT_EQ(allocations.count(), 1);
    EXPECT_EQ(locks.count(), 1);
}

TEST(EngineRealtime, BlockCallsAllocateNothingAndTakeNoLock)
{
    // The trace log is created on first use, and registering its destructor for exit may
    // allocate; create it before counting.
    getDebugTrace();
    for (int mode : {0, 1})
        for (bool indexed : {true, false})
            for (bool tie : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " indexed " << indexed << " tie " << tie);
                // The long list goes through the index and the short one through the scan, so both
                // ways of finding notes are measured.
                const auto notes = denseNotes(indexed ? 2000 : 300, 40.0, 16, 7);
                PlaybackEngine engine;
                engine.setOutputMode(mode);
                engine.tieOnResync = tie;
                engine.ccRoutes[0] = CcRoute{true, 20, 90, false, 64};
                engine.ccRouteCount = 1;
                engine.globalModulation.pitchOffset = 0.25f;
                if (indexed)
                    engine.indexNotes(notes);
                ChannelRemapper remapper;
                juce::MidiBuffer midi;
                // Reserved before counting starts, since the blocks below must get by without
                // growing it.
                midi.ensureSize(1 << 16);
                int largest = 0;
                std::array<double, 128> offsets{};
                TriggerPatternPlayer patterns;
                // Built before the counters exist, because filling the vector allocates.
                const auto runs = blockRuns();

                // From here to the checks, whatever the loop calls is counted, so nothing that
                // allocates may be added in between.
                AllocationCounter allocations;
                LockCounter locks;
                int sent = 0;
                for (const auto& r : runs)
                {
                    midi.clear();
                    engine.renderNotesForBlock(midi, notes, r.x, r.e, r.n, r.playing);
                    // With steps of about 0.0213 beats this window catches the blocks at about
                    // 10.008 and 10.029, so a resync is asked for twice in a row while notes
                    // sound.
                    if (r.x > 10.0 && r.x < 10.05)
                        engine.requestResync();
                    if (mode == 0)
                        remapper.remapChannels(midi, &notes, &engine, 48);
                    patterns.renderBlock(r.playing, r.x, r.e - r.x, r.n, notes.data(), 64, offsets, midi);
                    sent += midi.getNumEvents();
                    largest = std::max(largest, midi.data.size());
                }
                // The closing calls are measured as well, since they also write to the block's
                // buffer.
                midi.clear();
                engine.releaseTriggerSlotNotes(midi, 3, 0);
                engine.stop(midi);
                engine.allMemberNotesOff(midi);

                EXPECT_EQ(allocations.count(), 0);
                EXPECT_EQ(locks.count(), 0);
                // Guards against a run that stays clean just because it sends almost nothing.
                EXPECT_GT(sent, 1000);
                // Neither buffer had to grow: no block needed more than both reserved (the
                // remapper swaps its own 32 KB buffer in). The framework's buffers use malloc,
                // which the counter does not see.
                EXPECT_LE(largest, 32768);
            }
}

// Random edits between blocks; an indexed and an unindexed engine must agree byte for byte.
TEST(EngineRealtime, IndexedEngineSendsExactlyWhatTheListScanSends)
{
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // The chord grows with the seed, from 3 notes to 18.
        NoteList notes = denseNotes(300, 24.0, static_cast<int>(seed) * 3, seed);
        for (size_t i = 0; i < notes.size(); i += 7)
            notes[i].start = std::floor(notes[i].start * 4.0) / 4.0;  // starts on block edges
        for (size_t i = 5; i < notes.size(); i += 50)
            notes[i].endOverride = notes[i].start + 3.0;

        PlaybackEngine indexed, scanning;
        for (auto* e : {&indexed, &scanning})
        {
            // The seeds spread the options: even ones use mode 1, 3 and 6 tie on resync, 1 and 5
            // hold edited notes.
            e->setOutputMode(seed % 2 == 0 ? 1 : 0);
            e->tieOnResync = seed % 3 == 0;
            e->holdEditedNotes = seed % 4 == 1;
        }
        indexed.indexNotes(notes);

        double x = 0.0;
        for (int b = 0; b < 400; ++b)
        {
            const double L = 0.125;
            // Blocks 96, 193, 290 and 387 are stopped, so stopping and restarting are compared
            // too.
            const bool playing = b % 97 != 96;
            juce::MidiBuffer a, s;
            indexed.renderNotesForBlock(a, notes, x, x + L, 256, playing);
            scanning.renderNotesForBlock(s, notes, x, x + L, 256, playing);
            // Stops at the first difference, since both engines carry their state on and later
            // blocks would differ as a consequence.
            ASSERT_EQ(events(a), events(s)) << "block " << b << " at " << x;
            ASSERT_EQ(indexed.getActiveMemberCount(), scanning.getActiveMemberCount());

            x += L;
            // After every 53rd block the position jumps to a whole beat from 0 to 19, backwards or
            // forwards.
            if (b % 53 == 52)
                x = std::floor(unit(rng) * 20.0);  // locate or loop
            if (b % 11 == 10)
            {
                // Edit: move a note, drop one, add one; the index follows the list.
                auto& moved = notes[static_cast<size_t>(unit(rng) * notes.size())];
                moved.start = x + unit(rng);
                notes.erase(notes.begin() + static_cast<long>(unit(rng) * notes.size()));
                // The ids start at 10000, far above those of denseNotes, and b differs at each
                // edit, so no id is used twice.
                notes.push_back(makeNote(10000 + b, 60, x + unit(rng) * 0.5, 0.3));
                // The list has changed, so the index is built again before the next block. The
                // scanning engine needs no such call, as it reads the list itself.
                indexed.indexNotes(notes);
            }
            if (b % 29 == 28)
            {
                // Both engines get the request at the same point, or their output would differ for
                // a reason other than the index.
                indexed.requestResync();
                scanning.requestResync();
            }
        }
    }
}

TEST(MidiEventQueue, MergesExactlyLikeAddingOneByOne)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 50; ++round)
    {
        juce::MidiBuffer direct, merged;
        // Between 0 and 4 events are in the buffer already, so the merge is tested against an
        // empty buffer as well as a filled one.
        const int existing = round % 5;
        for (int i = 0; i < existing; ++i)
        {
            const std::uint8_t bytes[3] = {0xb0, std::uint8_t(i), 0};
            const int s = static_cast<int>(rng() % 64);
            direct.addEvent(bytes, 3, s);
            merged.addEvent(bytes, 3, s);
        }
        MidiEventQueue queue(round % 2 == 0 ? 16 : 4096);  // small queues flush early
        queue.begin(merged);
        for (int i = 0; i < 200; ++i)
        {
            // Every third round adds in rising order, four events per sample (i = 0 to 3 at sample
            // 0, 4 to 7 at sample 1). The other rounds use random samples, so events arrive out of
            // order.
            const int s = round % 3 == 0 ? i / 4 : static_cast<int>(rng() % 64);
            // The running value marks each event, so a swap of two events on the same sample shows
            // up in the comparison.
            const auto v = static_cast<std::uint8_t>(i & 0x7f);
            // The status byte counts channels from 0, so 0xd3 is pressure on channel 4 and 0x94 a
            // note-on on channel 5, matching the queue calls below.
            const std::uint8_t cp[2] = {0xd3, v};
            const std::uint8_t on[3] = {0x94, v, 1};
            if (i % 2 == 0)
            {
                direct.addEvent(cp, 2, s);
                queue.channelPressure(s, 4, v);
            }
            else
            {
                direct.addEvent(on, 3, s);
                queue.noteOn(s, 5, v, 1);
            }
        }
        // Without this, events still held in the queue would be missing from the merged buffer.
        queue.flush();
        ASSERT_EQ(events(merged), events(direct)) << round;
    }
}

}  // namespace
}  // namespace tq::test
