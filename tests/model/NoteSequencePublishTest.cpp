/*
 * Checks how NoteSequence passes notes and controller lanes to a reader that runs beside the
 * edits. Edits publish snapshots under rising revisions; a guard keeps the snapshot it holds
 * alive, and one that is replaced while held is retired until a later commit or flush can free it.
 * Controller output is pulled through collectCCOutput, which sends a lane's value when it differs
 * from the last one sent and leaves what does not fit for the next call. The last test runs a
 * reader against two writing threads and checks that nothing stays retired at the end.
 */
#include "model/NoteSequence.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace tq
{
namespace
{

// collectCCOutput is given no buffer size, so the event and offset arrays passed to it are made
// this long.
constexpr int kMaxEvents = NoteSequence::kMaxOutputEvents;

// The lane has no points, so its output comes from defVal and a test can choose the value
// directly.
CCAutomationLane laneAt(int cc, double value, int ch = 1)
{
    CCAutomationLane lane;
    lane.cc = cc;
    lane.ch = ch;
    lane.defVal = value;
    return lane;
}

// Collects at one beat position; returns the events written.
std::vector<NoteSequence::CCOutputEvent> collectAt(NoteSequence& seq, double beat, int offset = 0)
{
    // The beat and the offset are passed as arrays of one element. Only the first n entries belong
    // to this call, so only those are copied out.
    NoteSequence::CCOutputEvent events[kMaxEvents];
    int offsets[kMaxEvents];
    const int n = seq.collectCCOutput(&beat, &offset, 1, events, offsets);
    return { events, events + n };
}

// ---- Note snapshots ----

TEST(NoteSequencePublish, FirstSnapshotIsRevisionZero)
{
    NoteSequence seq;
    {
        // A new sequence already has a valid, empty snapshot. The inner scope releases this guard
        // before the next one is acquired.
        auto snap = seq.acquireSnapshot();
        ASSERT_TRUE(snap.isValid());
        EXPECT_EQ(snap.revision(), 0);
        EXPECT_TRUE(snap.notes().empty());
        EXPECT_EQ(snap.queuedStateNotes(), nullptr);
    }
    seq.addNote(60, 0, 1);
    auto snap = seq.acquireSnapshot();
    EXPECT_EQ(snap.revision(), 1);
    ASSERT_EQ(snap.notes().size(), 1u);
    EXPECT_EQ(snap.notes()[0].nn, 60);

    // A guard that holds nothing reports -1, which tells it apart from revision 0 of an empty
    // sequence, and notes() can still be called on it.
    NoteSequence::SnapshotGuard empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.revision(), -1);
    EXPECT_TRUE(empty.notes().empty());
}

TEST(NoteSequencePublish, HeldSnapshotSurvivesCommitsUntilReleased)
{
    NoteSequence seq;
    for (int i = 0; i < 5; ++i)
        seq.addNote(60 + i, i, 1);

    // Five added notes make five commits, hence revision 5.
    auto held = seq.acquireSnapshot();
    ASSERT_EQ(held.revision(), 5);

    seq.addNote(70, 5, 1);
    EXPECT_EQ(seq.getNumRetiredNoteSnapshots(), 1);  // revision 5, kept for the reader
    seq.addNote(71, 6, 1);
    EXPECT_EQ(seq.getNumRetiredNoteSnapshots(), 1);  // revision 6 went at once
    // Purging must respect the reader as well: the held snapshot stays retired and is not freed.
    seq.flushPendingCCLanesAndPurge();
    EXPECT_EQ(seq.getNumRetiredNoteSnapshots(), 1);

    // Still readable (AddressSanitizer would report a freed snapshot here).
    ASSERT_EQ(held.notes().size(), 5u);
    EXPECT_EQ(held.notes()[4].nn, 64);

    // The guard is empty at once. The count is read after one more commit, as commits and flushes
    // are where retired snapshots are freed.
    held.release();
    EXPECT_FALSE(held);
    seq.addNote(72, 7, 1);
    EXPECT_EQ(seq.getNumRetiredNoteSnapshots(), 0);

    // The roll's flush frees too.
    {
        auto again = seq.acquireSnapshot();
        seq.addNote(73, 8, 1);
        EXPECT_EQ(seq.getNumRetiredNoteSnapshots(), 1);
    }
    seq.flushPendingCCLanesAndPurge();
    EXPECT_EQ(seq.getNumRetiredNoteSnapshots(), 0);
}

TEST(NoteSequencePublish, MovedGuardReleasesOnce)
{
    NoteSequence seq;
    seq.addNote(60, 0, 1);
    auto a = seq.acquireSnapshot();
    auto b = std::move(a);
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    a.release();  // empty handle: must not clear the reader slot
    // b still holds revision 1, so this commit has to retire it. Had the release of the moved-from
    // guard cleared the slot, the snapshot would be freed here, the count would be 0 and b would
    // read freed memory.
    seq.addNote(61, 1, 1);
    EXPECT_EQ(seq.getNumRetiredNoteSnapshots(), 1);
    EXPECT_EQ(b.notes().size(), 1u);
}

// ---- Controller output ----

TEST(NoteSequencePublish, LaneValueIsSentOnceUntilSomethingChanges)
{
    NoteSequence seq;
    seq.addCCLane(7, "Volume");

    const double beats[3] = { 0.0, 0.5, 1.0 };
    const int offsets[3] = { 3, 40, 90 };
    NoteSequence::CCOutputEvent events[kMaxEvents];
    int eventOffsets[kMaxEvents];
    // The value is the same at all three positions, so one event comes out, carrying the offset of
    // the first position.
    ASSERT_EQ(seq.collectCCOutput(beats, offsets, 3, events, eventOffsets), 1);
    EXPECT_EQ(events[0].cc, 7);
    EXPECT_EQ(events[0].ch, 1);
    EXPECT_EQ(events[0].value, 64);
    EXPECT_EQ(eventOffsets[0], 3);

    EXPECT_TRUE(collectAt(seq, 2.0).empty());
    EXPECT_TRUE(collectAt(seq, 3.0).empty());

    // Resetting forgets what was sent, so the unchanged value 64 goes out again.
    seq.resetCCOutputCache();
    auto resent = collectAt(seq, 3.0);
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0].value, 64);

    // Any lane edit makes every lane send again.
    seq.addCCLane(1, "Mod");
    resent = collectAt(seq, 3.0);
    // Events at one position come in lane order, not in order of controller number.
    ASSERT_EQ(resent.size(), 2u);
    EXPECT_EQ(resent[0].cc, 7);
    EXPECT_EQ(resent[1].cc, 1);
}

TEST(NoteSequencePublish, LaneValuesConvertByTarget)
{
    struct Case
    {
        int cc;
        double value;
        int expected;
    };
    // The results fit scaling, adding one half and cutting toward zero. Controllers scale by 127:
    // 0.003 gives 0.381 and becomes 0, 0.004 gives 0.508 and becomes 1. Pitch bend scales by
    // 16383, so 0.5 gives 8191.5 and becomes 8192. Host parameters scale by 1000, and -0.25 gives
    // -250 + 0.5 = -249.5, cut to -249. Controllers, pressure and pitch bend are also limited to
    // their range.
    const Case cases[] = {
        { 7, 0.5, 64 },
        { 7, 1.5, 127 },
        { 7, -0.2, 0 },
        { 7, 0.003, 0 },
        { 7, 0.004, 1 },
        { CCAutomationLane::kChannelPressure, 1.0, 127 },
        { CCAutomationLane::kPitchBend, 1.0, 16383 },
        { CCAutomationLane::kPitchBend, 0.5, 8192 },
        { CCAutomationLane::kPitchBend, -1.0, 0 },
        { -1000, 0.25, 250 },
        { -1003, 2.5, 2500 },   // host parameters are not clamped
        { -1000, -0.25, -249 }, // truncation is toward zero
    };
    for (const auto& c : cases)
    {
        // A new sequence for each case, so that no value sent earlier can hold back the event.
        NoteSequence seq;
        seq.setCCLanes({ laneAt(c.cc, c.value, 5) });
        const auto events = collectAt(seq, 0.0);
        ASSERT_EQ(events.size(), 1u) << c.cc << " " << c.value;
        EXPECT_EQ(events[0].value, c.expected) << c.cc << " " << c.value;
        EXPECT_EQ(events[0].cc, c.cc);
        EXPECT_EQ(events[0].ch, 5);
    }
}

TEST(NoteSequencePublish, ValuesFollowTheLaneAcrossPositions)
{
    NoteSequence seq;
    CCAutomationLane lane = laneAt(11, 0.5);
    CCPoint a, b;
    a.t = 0.0;
    a.v = 0.0;
    b.t = 4.0;
    b.v = 1.0;
    lane.points = { a, b };
    seq.setCCLanes({ lane });

    // The second position repeats beat 0, so its value equals the one just sent and gives no
    // event. Beat 4 reaches the point with value 1 and gives 127 at offset 20.
    const double beats[3] = { 0.0, 0.0, 4.0 };
    const int offsets[3] = { 10, 15, 20 };
    NoteSequence::CCOutputEvent events[kMaxEvents];
    int eventOffsets[kMaxEvents];
    ASSERT_EQ(seq.collectCCOutput(beats, offsets, 3, events, eventOffsets), 2);
    EXPECT_EQ(events[0].value, 0);
    EXPECT_EQ(eventOffsets[0], 10);
    EXPECT_EQ(events[1].value, 127);
    EXPECT_EQ(eventOffsets[1], 20);
}

TEST(NoteSequencePublish, SurplusEventsAreDeferredToTheNextCall)
{
    NoteSequence seq;
    CCLaneList lanes;
    // The 200 lanes all differ in controller or channel: 0 to 127 on channel 1, then 0 to 71 on
    // channel 2.
    for (int k = 0; k < 200; ++k)
        lanes.push_back(laneAt(k % 128, 0.5, 1 + k / 128));
    seq.setCCLanes(lanes);

    auto first = collectAt(seq, 0.0);
    ASSERT_EQ(first.size(), 128u);
    EXPECT_EQ(first[127].cc, 127);
    EXPECT_EQ(first[127].ch, 1);

    // The first call was full after 128 events. The other 200 - 128 = 72 lanes do not count as
    // sent, so this call picks up at lane 128, which is controller 0 on channel 2.
    auto second = collectAt(seq, 0.0);
    ASSERT_EQ(second.size(), 72u);
    EXPECT_EQ(second[0].cc, 0);
    EXPECT_EQ(second[0].ch, 2);

    EXPECT_TRUE(collectAt(seq, 0.0).empty());
}

TEST(NoteSequencePublish, OnlyTheFirst1024LanesAreSent)
{
    NoteSequence seq;
    // All lanes share one controller and channel, yet each must send its own event, so the record
    // of sent values is kept per lane and not per target.
    seq.setCCLanes(CCLaneList(1100, laneAt(7, 0.25)));
    size_t total = 0;
    // Twelve calls have room for 12 * 128 = 1536 events, more than the 1100 lanes, so the total is
    // held down by the lane limit and not by the number of calls.
    for (int call = 0; call < 12; ++call)
        total += collectAt(seq, 0.0).size();
    EXPECT_EQ(total, 1024u);
}

TEST(NoteSequencePublish, NoLanesSendNothing)
{
    NoteSequence seq;
    EXPECT_TRUE(collectAt(seq, 0.0).empty());
    seq.addCCLane(7, "Volume");
    EXPECT_EQ(collectAt(seq, 0.0).size(), 1u);
    seq.setCCLanes({});
    EXPECT_TRUE(collectAt(seq, 0.0).empty());
    seq.resetCCOutputCache();
    EXPECT_TRUE(collectAt(seq, 0.0).empty());
}

TEST(NoteSequencePublish, ReaderSideDoesNotAllocate)
{
    NoteSequence seq;
    for (int i = 0; i < 16; ++i)
        seq.addNote(60 + i, i, 1);
    CCAutomationLane lane = laneAt(7, 0.5);
    CCPoint a, b;
    b.t = 8.0;
    b.v = 1.0;
    lane.points = { a, b };
    CCLaneLfo region;
    region.t0 = 2.0;
    region.t1 = 3.0;
    region.CGP = { a, b };
    lane.lfos = { region };
    seq.setCCLanes(CCLaneList(20, lane));

    double beats[64];
    int offsets[64];
    // The positions run from beat 0 to 7.875, so they cross the rising lane and also the region
    // between beats 2 and 3.
    for (int j = 0; j < 64; ++j)
    {
        beats[j] = j * 0.125;
        offsets[j] = j * 8;
    }
    NoteSequence::CCOutputEvent events[kMaxEvents];
    int eventOffsets[kMaxEvents];

    // Created after the setup, whose lists allocate, so that the count covers the reader's calls
    // alone.
    test::AllocationCounter counter;
    int sum = 0;
    {
        auto snap = seq.acquireSnapshot();
        for (const auto& n : snap.notes())
            sum += n.nn;
    }
    int sent = seq.collectCCOutput(beats, offsets, 64, events, eventOffsets);
    // Without the reset the second pass could skip values already sent; with it, the resend is
    // measured too.
    seq.resetCCOutputCache();
    sent += seq.collectCCOutput(beats, offsets, 64, events, eventOffsets);
    EXPECT_EQ(counter.count(), 0);
    // A count of zero would prove little if the calls had done no work, so the events sent and the
    // notes read are checked too.
    EXPECT_GT(sent, 0);
    EXPECT_GT(sum, 0);
}

// ---- Concurrency ----

// Every snapshot the writer publishes holds m notes with nn == m, all at the same start.
NoteList uniformNotes(int m, double start)
{
    NoteList list(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i)
    {
        // Ids start at 1, so every non-empty list has the note with id 1 that the host thread
        // edits.
        list[static_cast<size_t>(i)].id = i + 1;
        list[static_cast<size_t>(i)].nn = m;
        list[static_cast<size_t>(i)].start = start;
        // One to three points give the notes heap memory of their own. The reader checks this size
        // against 3 to notice a list that was freed or half written.
        list[static_cast<size_t>(i)].PP.resize(static_cast<size_t>(1 + i % 3));
    }
    return list;
}

TEST(NoteSequenceConcurrency, AudioReaderNeverSeesAFreedOrTornSnapshot)
{
    constexpr int kWrites = 3000;

    NoteSequence seq;
    std::atomic<bool> readerStarted { false };
    std::atomic<bool> writersDone { false };
    std::atomic<long> readerIterations { 0 };
    std::atomic<int> readerFailures { 0 };

    // The audio thread: acquires, reads every note, releases; collects controller output.
    std::thread reader([&] {
        std::int64_t lastRevision = 0;
        NoteSequence::CCOutputEvent events[kMaxEvents];
        int eventOffsets[kMaxEvents];
        const double beats[4] = { 0.0, 1.0, 2.0, 3.0 };
        const int offsets[4] = { 0, 128, 256, 384 };
        readerStarted = true;
        while (!writersDone.load())
        {
            {
                auto snap = seq.acquireSnapshot();
                const auto& notes = snap.notes();
                // The same revision may be seen again, but it must not fall. Failures are counted
                // in an atomic and asserted on the main thread after the joins.
                if (snap.revision() < lastRevision)
                    ++readerFailures;
                lastRevision = snap.revision();
                // In a whole snapshot nn equals the number of notes and all starts agree, so a mix
                // of two lists breaks one of the two conditions.
                for (const auto& n : notes)
                    if (n.nn != static_cast<int>(notes.size()) || n.start != notes.front().start
                        || n.PP.size() > 3u)
                        ++readerFailures;
            }
            const int sent = seq.collectCCOutput(beats, offsets, 4, events, eventOffsets);
            if (sent < 0 || sent > kMaxEvents)
                ++readerFailures;
            for (int e = 0; e < sent; ++e)
                if (events[e].value < 0 || events[e].value > 127)
                    ++readerFailures;
            ++readerIterations;
        }
    });

    // Writing starts once the reader is running, so that the two really overlap.
    while (!readerStarted.load())
        std::this_thread::yield();

    // A second thread under the mutex, like the host's state save; it publishes too.
    std::atomic<bool> mainWriterDone { false };
    std::thread hostThread([&] {
        int velocity = 1;
        while (!mainWriterDone.load())
        {
            const auto copy = seq.getNotes();
            // The list is empty until the first write of the main thread, and front() on an empty
            // list is undefined.
            if (!copy.empty() && copy.front().nn != static_cast<int>(copy.size()))
                ++readerFailures;
            // Runs through 1 to 127 and back to 1. Velocity takes no part in the reader's checks,
            // so these edits cannot upset them.
            velocity = velocity % 127 + 1;
            seq.setNoteVelocity(1, velocity);
        }
    });

    for (int i = 0; i < kWrites; ++i)
    {
        switch (i % 4)
        {
            case 0:
                seq.pushUndo();
                seq.setNotesKeepingIds(uniformNotes(1 + i % 40, i));
                break;
            case 1:
                // All starts in a list are equal and are scaled alike, so they stay equal and the
                // reader's check still holds.
                seq.scaleTime(0.0, 1.5);
                break;
            case 2:
                // One write in twenty undoes, against five that push an entry. Undo brings back
                // older notes, but the revision it publishes must not be lower than the last.
                if (i % 20 == 2)
                    seq.undo();
                else
                    seq.setNotesKeepingIds(uniformNotes(1 + (i * 7) % 40, i));
                break;
            default:
                if (i % 8 == 3)
                {
                    CCLaneList lanes;
                    for (int k = 0; k < 1 + i % 5; ++k)
                    {
                        lanes.push_back(laneAt(k, (i % 100) / 100.0));
                        // Fixed ids let a later round find the first lane by id 1.
                        lanes.back().id = k + 1;
                    }
                    seq.setCCLanes(lanes);
                }
                else if (auto* lane = seq.getCCLaneForEdit(1))
                {
                    // Reached when i % 8 is 7, so the lanes from i = 3 already exist. The value is
                    // written through the pointer after the lookup has returned, and the flush
                    // follows it.
                    lane->defVal = (i % 10) / 10.0;
                }
                seq.flushPendingCCLanesAndPurge();
                break;
        }
    }
    mainWriterDone = true;
    hostThread.join();

    // Let the reader finish at least one more pass over the final snapshot.
    const long seen = readerIterations.load();
    // One more pass is not enough: the pass under way when seen was read may have taken its
    // snapshot before the last write. The second one starts afterwards.
    while (readerIterations.load() < seen + 2)
        std::this_thread::yield();
    // Set after the wait, because the reader stops on this flag and the wait would not end if the
    // count stood still.
    writersDone = true;
    reader.join();

    EXPECT_EQ(readerFailures.load(), 0);
    EXPECT_GT(readerIterations.load(), 0);
    // With both threads joined no snapshot is held any more, so this flush must leave no retired
    // note or controller snapshot.
    seq.flushPendingCCLanesAndPurge();
    EXPECT_EQ(seq.getNumRetiredNoteSnapshots(), 0);
    EXPECT_EQ(seq.getNumRetiredCCSnapshots(), 0);
}

}  // namespace
}  // namespace tq
