// Live segmentation of a take's frames and the notes each closed segment places.

#include "voice/takes/TakeRig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tq
{
namespace
{

using testtake::FrameTrack;
using testtake::TakeHost;

// Feeds made-up voice frames to a take and checks which notes and undo steps come out. A test
// appends frames to the track, publishes them and flushes the take, which reads them through the
// pointers handed over in SetUp and writes notes to the host's sequence. Loop, range and tempo
// reach the take in resetTakeTempo, so a test that changes them on the host has to call it again
// before it flushes or converts beats.
struct Segments : ::testing::Test
{
    TakeHost host;
    FrameTrack track;
    // Built from host, so host has to be declared above it.
    VoiceTake take { host };

    void SetUp() override
    {
        // The take goes on using these pointers while tests add more frames, so the frame storage
        // must not move once it is handed over.
        take.useFrames (track.frames.data(), &track.count, 48000.0);
        take.resetTakeTempo();
    }
    // Orders a copy by start, so front() is the earliest note and back() the latest, whatever
    // order the sequence keeps.
    NoteList sortedNotes() const
    {
        auto notes = host.sequence.getNotes();
        std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.start < b.start; });
        return notes;
    }
};

TEST_F (Segments, ThreeQuietFramesCloseASegmentAndEachSegmentIsOneUndoStep)
{
    track.add (150, 0.3f, 60.0f);
    track.add (2, 0.01f, 0.0f, 0.0f);  // a dip of two frames does not split
    track.add (150, 0.3f, 60.0f);
    track.publish();
    take.flushTakeEvents (false);
    EXPECT_EQ (host.sequence.getNumNotes(), 0);
    EXPECT_EQ (take.segmentStart, 0);
    // 150 + 2 + 150 frames are scanned although no segment has closed yet.
    EXPECT_EQ (take.scanCursor, 302);

    track.add (3, 0.01f, 0.0f, 0.0f);
    track.publish();
    take.flushTakeEvents (false);
    EXPECT_EQ (take.segmentStart, -1);
    EXPECT_EQ (host.sequence.getUndoDepth(), 1);
    // How many notes the dipped phrase yields is left open; the second phrase must add exactly one
    // to this count.
    const int first = host.sequence.getNumNotes();
    ASSERT_GE (first, 1);
    EXPECT_EQ (take.notesPlaced, first);

    track.add (150, 0.3f, 67.0f);
    track.publish();
    take.flushTakeEvents (false);
    EXPECT_EQ (host.sequence.getUndoDepth(), 1);  // still open
    // Passing true closes the open segment without waiting for three quiet frames.
    take.flushTakeEvents (true);
    EXPECT_EQ (host.sequence.getUndoDepth(), 2);
    const auto notes = sortedNotes();
    ASSERT_EQ (static_cast<int> (notes.size()), first + 1);
    EXPECT_EQ (notes.front().nn, 60);
    EXPECT_EQ (notes.back().nn, 67);
    EXPECT_FLOAT_EQ (take.takePeakLevel, 0.3f);
}

TEST_F (Segments, NothingIsPlacedWithNotesOffOrWithoutARate)
{
    track.add (150, 0.3f, 60.0f);
    track.add (3, 0.0f, 0.0f, 0.0f);
    track.publish();
    host.state.recordChoices[CaptureNotes] = false;
    take.flushTakeEvents (true);
    // With notes off the flush leaves the frames unread, so the cursor stays at 0.
    EXPECT_EQ (take.scanCursor, 0);
    // Back on, so that the zero rate alone can stop the notes.
    host.state.recordChoices[CaptureNotes] = true;
    take.useFrames (track.frames.data(), &track.count, 0.0);
    take.flushTakeEvents (true);
    EXPECT_EQ (host.sequence.getNumNotes(), 0);
}

TEST_F (Segments, ATakeInsideALoopEndsAtTheLoopEndAndRestartsAtItsStart)
{
    host.loop = { true, 0.0, 4.0 };
    // The reset in SetUp ran before the loop was set, and loopWrap only follows the host's loop on
    // a reset.
    take.resetTakeTempo();
    ASSERT_TRUE (take.loopWrap);
    // 120 BPM at 48 kHz: a frame is 1/375 beat; the phrase runs from beat 3 to beat 5.
    track.add (558, 0.0f, 0.0f, 0.0f);
    // At 2/375 beat a frame this lasts two beats and crosses the loop end about halfway: the first
    // part stays at 3 to 4, the rest lands at 0.
    track.add (375, 0.3f, 62.0f);
    track.add (3, 0.0f, 0.0f, 0.0f);
    track.publish();
    take.flushTakeEvents (true);
    const auto notes = sortedNotes();
    ASSERT_GE (notes.size(), 2u);
    EXPECT_NEAR (notes.front().start, 0.0, 0.02);
    const auto& late = notes.back();
    EXPECT_NEAR (late.start, 3.0, 0.05);
    EXPECT_NEAR (late.start + late.len, 4.0, 0.02);
    for (const auto& n : notes)
        EXPECT_LE (n.start + n.len, 4.0 + 2.0 / 375.0 + 1e-6);  // within the transcription's last frame step
    EXPECT_EQ (host.sequence.getUndoDepth(), 2);  // one per transcribed piece
}

TEST_F (Segments, WrapToLoopAndBeats)
{
    struct Case
    {
        VoiceTakeHost::BeatRange loop, range;
        double beat, wrapped;
    };
    // In the first row 7.5 is 5.5 past the start, which modulo the length 4 is 1.5, so 3.5. The
    // loop end itself already wraps: 6.0 gives 2.0. The short range counts as 0 to 9, so 10 gives
    // 1.
    const Case cases[] = {
        { { true, 2.0, 6.0 }, {}, 7.5, 3.5 },
        { { true, 2.0, 6.0 }, {}, 6.0, 2.0 },
        { { true, 2.0, 6.0 }, {}, 1.0, 1.0 },   // before the loop: unchanged
        { { true, 6.0, 2.0 }, {}, 9.0, 9.0 },   // an empty loop does not wrap
        { {}, { true, 1.0, 9.0 }, 10.0, 2.0 },  // the transport range wraps
        { {}, { true, 8.5, 9.0 }, 10.0, 1.0 },  // a range shorter than a beat starts at 0
        { {}, {}, 100.0, 100.0 },
    };
    for (const auto& c : cases)
    {
        host.loop = c.loop;
        host.range = c.range;
        take.resetTakeTempo();
        EXPECT_DOUBLE_EQ (take.wrapToLoop (c.beat), c.wrapped) << c.beat;
    }
    // A tempo of zero falls back to 120. The beat check below relies on it: 48000 samples are one
    // second, or two beats.
    host.tempo = 0.0;
    take.resetTakeTempo();
    EXPECT_DOUBLE_EQ (take.takeTempo, 120.0);
    // Without block capture: the position after the analysis window, from the take's start.
    EXPECT_NEAR (take.beatForFrame (48000 - 512), 2.0, 1e-9);
}

TEST_F (Segments, AVoicelessBurstTakesTheLastVoicedPitch)
{
    struct Case
    {
        bool sungFirst;
        int expected;
    };
    for (const auto c : { Case { true, 64 }, Case { false, 60 } })
    {
        // Each case gets its own host, track and take, since the last voiced pitch would otherwise
        // carry over from the first case.
        TakeHost h;
        FrameTrack t;
        VoiceTake k (h);
        k.useFrames (t.frames.data(), &t.count, 48000.0);
        k.resetTakeTempo();
        if (c.sungFirst)
        {
            t.add (150, 0.3f, 64.0f);
            // Twenty quiet frames close the sung segment, so pitch 64 has to outlive the segment
            // it came from.
            t.add (20, 0.0f, 0.0f, 0.0f);
        }
        t.add (100, 0.3f, 0.0f, 0.1f);  // a loud /s/
        t.add (3, 0.0f, 0.0f, 0.0f);
        t.publish();
        k.flushTakeEvents (true);
        auto notes = h.sequence.getNotes();
        ASSERT_FALSE (notes.empty()) << c.sungFirst;
        std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.start < b.start; });
        EXPECT_EQ (notes.back().nn, c.expected) << c.sungFirst;
    }
}

} // namespace
} // namespace tq
