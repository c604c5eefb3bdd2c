// The end of a take: what it prints and reports, and takes that fail to start.

#include "voice/takes/TakeRig.h"

#include "platform/AppFolders.h"
#include "support/TestSupport.h"
#include "voice/capture/TestAudioDevice.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using testtake::FrameTrack;
using testtake::TakeHost;

// Calls placeFinishedTake directly, with no audio device running. The take refers to host, and
// SetUp hands it addresses inside track, so both are declared before it and outlive it.
struct Finish : ::testing::Test
{
    TakeHost host;
    FrameTrack track;
    VoiceTake take { host };
    test::TempFolder dir;
    juce::File wav = dir.child ("take_1.wav");

    void SetUp() override
    {
        // The file has to exist but holds no audio. The notes come from the frames in track.
        ASSERT_TRUE (wav.replaceWithText ("RIFF"));
        // The take gets the address of the count, so frames published later are seen without
        // another call. The data pointer stays valid because track reserved its storage up front.
        take.useFrames (track.frames.data(), &track.count, 48000.0);
        take.resetTakeTempo();
    }
    void sing (float pitch)
    {
        // 375 frames of 128 samples are one second, or two beats at the host's 120 BPM. Three
        // silent frames, 8 ms, follow the tone.
        track.add (375, 0.3f, pitch);
        track.add (3, 0.0f, 0.0f, 0.0f);
        track.publish();
    }
    // Fills the slot at the head and then moves the head past it, so the log doesn't cover an
    // entry before it is complete.
    void logHit (double beat, int note, int velocity)
    {
        const int head = host.tracker.kitHitLogHead.load();
        host.tracker.kitHitBeat[static_cast<size_t> (head)] = beat;
        host.tracker.kitHitNote[static_cast<size_t> (head)] = note;
        host.tracker.kitHitVelocity[static_cast<size_t> (head)] = velocity;
        host.tracker.kitHitLogHead = head + 1;
    }
};

// A default take has no file. Setting an earlier file first shows that such a take doesn't
// overwrite the last good one.
TEST_F (Finish, ATooShortTakeLeavesNothing)
{
    host.state.lastTakeFile = juce::File ("/earlier.wav");
    take.placeFinishedTake ({}, 0);
    EXPECT_EQ (host.state.lastTakeFile, juce::File ("/earlier.wav"));
    EXPECT_TRUE (host.tips.empty());
    EXPECT_EQ (host.layersAdded, 0);
}

TEST_F (Finish, TitlesCountWhatWasPlaced)
{
    sing (60.0f);
    take.placeFinishedTake ({ wav, 0.0, 2.04 }, 0);
    EXPECT_EQ (host.state.lastTakeFile, wav);
    ASSERT_EQ (host.tips.size(), 1u);
    // The count is read back from the sequence, so the test depends on the title agreeing with
    // what was placed and not on how the tone is split into notes. The 2.04 seconds appear as 2.0.
    const int n = host.sequence.getNumNotes();
    ASSERT_GE (n, 1);
    EXPECT_EQ (host.tips[0].first, juce::String (n) + (n == 1 ? " note" : " notes") + " placed from voice  (2.0s take)");
    EXPECT_EQ (host.lanePrints, 1);
    EXPECT_EQ (host.layersAdded, 0);  // voice on, scan off
}

// With voice input off there are no notes to place, so the recording itself is handed on as a
// layer although scan isn't switched on. The title rounds 1.46 seconds to 1.5.
TEST_F (Finish, WithoutVoiceInputTheTakeBecomesALayer)
{
    host.voiceOn = false;
    take.placeFinishedTake ({ wav, 4.0, 1.46 }, 0);
    ASSERT_EQ (host.tips.size(), 1u);
    EXPECT_EQ (host.tips[0].first, "Take saved: take_1.wav  (1.5s)");
    EXPECT_EQ (host.tips[0].second, "Analyzing spectrogram at beat 4.00...");
    EXPECT_EQ (host.layersAdded, 1);
}

TEST_F (Finish, RecordFiltersWithNotesOff)
{
    struct Case
    {
        bool trigs, scan;
        int hits;
        const char* title;
        int layers;
    };
    // Hits count when their filter is on: the same two hits give a title and one undo step in the
    // third case and are ignored in the fourth. Scan adds a layer even when nothing was placed.
    const Case cases[] = {
        { true, false, 0, "Recorded without notes", 0 },
        { true, true, 0, "Recorded without notes", 1 },  // the layer still starts
        { true, false, 2, "2 trigger hits placed", 0 },
        { false, false, 2, "Recorded without notes", 0 },
    };
    for (const auto& c : cases)
    {
        // Local objects replace the fixture's, so tips, notes and undo steps start from zero for
        // each case. The host and the track come before the take that refers to them.
        TakeHost h;
        FrameTrack t;
        VoiceTake k (h);
        k.useFrames (t.frames.data(), &t.count, 48000.0);
        k.resetTakeTempo();
        t.add (375, 0.3f, 60.0f);
        t.publish();
        h.state.recordChoices = { false, true, c.trigs };
        h.state.scan = c.scan;
        for (int i = 0; i < c.hits; ++i)
        {
            // The hits fall on beats 1 and 2, after the take's start at 0.5, so none is dropped
            // for being early.
            h.tracker.kitHitBeat[static_cast<size_t> (i)] = 1.0 + i;
            h.tracker.kitHitNote[static_cast<size_t> (i)] = 36 + i;
            h.tracker.kitHitVelocity[static_cast<size_t> (i)] = 90;
        }
        h.tracker.kitHitLogHead = c.hits;
        k.placeFinishedTake ({ wav, 0.5, 1.0 }, 0);
        SCOPED_TRACE (c.title);
        ASSERT_EQ (h.tips.size(), 1u);
        EXPECT_EQ (h.tips[0].first, c.title);
        EXPECT_EQ (h.tips[0].second, "The RECORD matrix in OUTPUT chooses what a take prints.");
        EXPECT_EQ (h.layersAdded, c.layers);
        EXPECT_EQ (h.lanePrints, 1);
        const int placed = c.trigs ? c.hits : 0;
        EXPECT_EQ (h.sequence.getNumNotes(), placed);
        EXPECT_EQ (h.sequence.getUndoDepth(), placed > 0 ? 1 : 0);
        for (const auto& n : h.sequence.getNotes())
        {
            // A hit becomes a note of fixed length that keeps its velocity and has no pitch curve.
            EXPECT_DOUBLE_EQ (n.len, 0.15);
            EXPECT_EQ (n.vel, 90);
            EXPECT_TRUE (n.PP.empty());
        }
    }
}

TEST_F (Finish, TriggerHitsGetTheirOwnUndoStepAfterTheNotes)
{
    sing (62.0f);
    logHit (0.2, 38, 100);  // before the take's start: left out
    logHit (1.5, 40, 80);
    // The take starts at beat 1, so the hit at 0.2 is left out and the one at 1.5 is placed. Their
    // notes, 38 and 40, are far from the sung 62, so the counts below can't pick up a sung note.
    take.placeFinishedTake ({ wav, 1.0, 2.0 }, 0);
    const auto notes = host.sequence.getNotes();
    EXPECT_EQ (std::count_if (notes.begin(), notes.end(), [] (const NoteData& n) { return n.nn == 40; }), 1);
    EXPECT_EQ (std::count_if (notes.begin(), notes.end(), [] (const NoteData& n) { return n.nn == 38; }), 0);
    EXPECT_EQ (host.sequence.getUndoDepth(), 2);  // the segment, then the hits
}

TEST_F (Finish, DroppedAudioIsReported)
{
    sing (60.0f);
    // 4800 samples at 48 kHz are 100 ms. The warning is shown before the tip about the placed
    // notes, so it is the first of two.
    take.placeFinishedTake ({ wav, 0.0, 2.0 }, 4800);
    ASSERT_EQ (host.tips.size(), 2u);
    EXPECT_EQ (host.tips[0].first, "Take analysis dropped 100 ms of audio");
}

// A take armed on a test device with the given inputs, recording into a private documents folder.
struct DeviceTake
{
    explicit DeviceTake (int inputs) : devices (inputs, 2, 48000.0)
    {
        // This body runs after take has been built, but before a test can poll it, so the first
        // poll already finds the device and the armed state.
        host.devices = &devices.manager;
        host.state.recordOn = true;
    }
    // Members are destroyed in reverse order: the take goes first, while the folder redirect, the
    // host and the device are still there for it.
    test::TestDeviceManager devices;
    TakeHost host;
    test::TempFolder docs;
    const platform::ScopedFolderOverride redirect { platform::UserFolder::documents, docs.child ("Documents") };
    VoiceTake take { host };
};

// A device without inputs can't start a take. The arm is cleared in the host and in the panel
// state, and the audio settings open once.
TEST (TakeStart, AFailingDeviceDisarms)
{
    DeviceTake t (0);
    EXPECT_FALSE (t.take.pollStandalone (true, true));
    EXPECT_FALSE (t.take.isRecording());
    ASSERT_FALSE (t.host.tips.empty());
    EXPECT_EQ (t.host.tips.back().first, "Audio record failed: No input channels enabled");
    EXPECT_EQ (t.host.tips.back().second, "Enable an input in File > Audio Settings...");
    EXPECT_EQ (t.host.recordArmCleared, 1);
    EXPECT_EQ (t.host.audioSettingsShown, 1);
    EXPECT_FALSE (t.host.state.recordOn);
}

TEST (TakeStart, ATooShortTakeLeavesNoFile)
{
    DeviceTake t (1);
    t.take.pollStandalone (true, true);
    ASSERT_TRUE (t.take.isRecording());
    for (int b = 0; b < 7; ++b)  // 1792 samples, 37 ms
        t.devices.device()->pump (std::vector<float> (256, 0.2f));
    // Polling with playback stopped ends the take. At 37 ms it is dropped without a tip, and its
    // file must be gone from the recordings folder.
    t.take.pollStandalone (false, true);
    EXPECT_FALSE (t.take.isRecording());
    EXPECT_EQ (t.host.state.lastTakeFile, juce::File());
    EXPECT_TRUE (t.host.tips.empty());
    EXPECT_EQ (t.docs.child ("Documents/Tonquill Recordings").getNumberOfChildFiles (juce::File::findFiles), 0);
}

// The return value of pollStandalone says whether the preview is muted: playback mutes it unless
// preview during playback is chosen or a take is recording.
TEST (TakeStart, ThePreviewIsMutedDuringPlaybackUnlessAskedOrRecording)
{
    struct Case
    {
        bool playing, previewPlayback, armed, muted;
    };
    for (const auto c : { Case { true, false, false, true }, Case { true, true, false, false }, Case { false, false, false, false },
                          Case { true, false, true, false } })
    {
        DeviceTake t (1);
        t.host.state.recordOn = c.armed;
        if (c.armed)
        {
            // This first poll starts the recording, so the poll checked below runs with a take in
            // progress.
            ASSERT_FALSE (t.take.pollStandalone (true, true));  // the take starts
        }
        EXPECT_EQ (t.take.pollStandalone (c.playing, c.previewPlayback), c.muted);
        t.take.pollStandalone (false, true);
    }
}

TEST (TakeStart, TakeFilesAreNamedByTheLocalTime)
{
    test::TempFolder docs;
    const platform::ScopedFolderOverride redirect (platform::UserFolder::documents, docs.child ("Documents"));
    // juce::Time counts months from 0, so month 0 is January and appears as 01 in the name. The
    // last argument asks for local time.
    const auto file = makeTakeFile (juce::Time (2025, 0, 31, 15, 45, 2, 0, true));
    EXPECT_EQ (file, docs.child ("Documents").getChildFile ("Tonquill Recordings/take_20250131_154502.wav"));
}

} // namespace
} // namespace tq
