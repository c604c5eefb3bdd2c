/*
 * Checks how a preview takes over the processor's own transport: it is started or refused,
 * stopped, ended or looped by applyPreviewWindow, and given new notes while it runs. In these
 * tests mode 0 is a dialog preview, mode 1 the roll's audition, and a stop with -1 matches either.
 * The last tests cover the equation audition, where republishNotes and
 * refreshPublishedNotesIfChanged build auditionSequence from the current notes plus the
 * candidates. No audio block runs, so the tests set and read the processor's flags themselves and
 * play the part of the audio thread by calling its methods directly.
 */
#include "processor/plugins/LoadBreadcrumbs.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <set>

namespace tq
{
namespace
{

// The id is left as NoteData sets it, so the ids checked later are the ones given out when the
// notes are put into a sequence.
NoteData note(int nn, double start, double len, int group = 0, bool ghosted = false, bool solo = false)
{
    NoteData n;
    n.nn = nn;
    n.start = start;
    n.len = len;
    n.sgrp = group;
    n.ghosted = ghosted;
    n.solo = solo;
    return n;
}

// Two notes share group 4, the first of them is ghosted and none is soloed, so a test can see that
// a preview clears the group and the ghost flag and sets solo. The third note starts half a beat
// later.
NoteList chord()
{
    return { note(60, 0.0, 1.0, 4, true), note(64, 0.0, 1.0, 4), note(67, 0.5, 0.5) };
}

// A log file that does not exist reads as an empty string, so a check that something was not
// logged also holds when nothing was written at all.
juce::String breadcrumbs()
{
    return getLoadBreadcrumbsFile().loadFileAsString();
}

class AuditionPreview : public ::testing::Test
{
protected:
    // The log is a file outside the processor and would outlive a test. A line left by an earlier
    // test could satisfy a contains() check here, so it is deleted first. The processor is a
    // member and already constructed by now, so whatever its constructor logged goes too.
    void SetUp() override { getLoadBreadcrumbsFile().deleteFile(); }

    TonquillAudioProcessor p;
};

// ---- starting ----

TEST_F(AuditionPreview, StartCopiesTheNotesAndRunsTheOwnTransport)
{
    p.togglePlayback(7.0);  // the own transport plays: the preview stops it first
    ASSERT_TRUE(p.ownTransportPlaying.load());
    // A leftover phase from the old run, so that the zero checked below shows that the preview
    // resets it.
    p.ownTransportPhase.store(3);

    ASSERT_TRUE(p.startPreview(chord(), 2.0, 0.1, false, 0));

    EXPECT_TRUE(p.previewActive.load());
    EXPECT_TRUE(p.ownTransportPlaying.load());
    // The request from stopping the old run is still set although the new run already plays. No
    // block runs here to take it up, so both flags are true together.
    EXPECT_TRUE(p.ownTransportStopRequest.load());
    EXPECT_EQ(p.ownTransportPhase.load(), 0);
    EXPECT_DOUBLE_EQ(p.ownTransportPosition.load(), 2.0);
    EXPECT_DOUBLE_EQ(p.previewStart.load(), 2.0);
    EXPECT_DOUBLE_EQ(p.previewEnd.load(), 2.25);  // at least a quarter beat
    // The first preview gets generation 1, and each accepted start adds one. Generation 0
    // therefore means that no preview was started yet.
    EXPECT_EQ(p.previewGeneration.load(), 1);
    EXPECT_FALSE(p.previewLoop.load());
    EXPECT_EQ(p.previewMode.load(), 0);
    // Zero means that no resync is waiting. A plain start leaves it so; loadPreviewSequence is
    // what stores a revision here.
    EXPECT_EQ(p.previewNotesRevision.load(), 0);
    EXPECT_FALSE(p.isPreviewPlaying());  // a dialog preview is not the roll's audition

    const auto notes = p.previewSequence.getNotes();
    ASSERT_EQ(notes.size(), 3u);
    std::set<int> ids;
    for (const auto& n : notes)
    {
        // The copies lose the group and the ghost flag that chord() gave them, and all are soloed,
        // whatever the source notes said.
        EXPECT_EQ(n.sgrp, 0);
        EXPECT_FALSE(n.ghosted);
        EXPECT_TRUE(n.solo);
        EXPECT_GT(n.id, 0);
        ids.insert(n.id);
    }
    EXPECT_EQ(ids.size(), 3u);
    // Compared by address: the preview's own sequence must be the one that is played, not a copy
    // or another sequence with equal notes.
    EXPECT_EQ(&p.sequenceToPlay(), &p.previewSequence);

    const auto log = breadcrumbs();
    // The part after the bar is the state before the start touched anything: the own transport
    // still runs at beat 7 and no stop is pending. The length is logged as given, 0.10, not as the
    // quarter beat that is played.
    EXPECT_TRUE(log.contains("startPreview: notes=3 first=60 start=2.00 len=0.10 | before: active=0 local=1 host=0 beat=7.00 pendingStop=0\r\n"))
        << log;
    // The match ends at gen=, so the number that follows is not pinned by this test.
    EXPECT_TRUE(log.contains("startPreview: STARTED, previewSeq notes=3 gen=")) << log;
}

// One attempt to start a preview: the state the processor is in, and whether startPreview should
// accept.
struct RefusalCase
{
    const char* name;
    bool emptyList;
    bool hostPlays;
    bool recording;
    // Chooses what runs before the attempt: a looping roll audition if true, the plain own
    // transport if false.
    bool previewRuns;
    bool accepted;
};

class PreviewRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

// Brings the transport into a known running state, attempts a second start, and then checks either
// that nothing moved or that the new preview took over.
TEST_P(PreviewRefusal, LeavesTheTransportAsItWas)
{
    const auto& c = GetParam();
    TonquillAudioProcessor p;
    // The first preview has to start before the host and recording flags are set below, since
    // recording would refuse it.
    if (c.previewRuns)
        ASSERT_TRUE(p.startPreview(chord(), 0.0, 2.0, true, 1));
    else
        p.togglePlayback(5.0);
    // Cleared so that a request seen after the attempt must come from the attempt itself and not
    // from the set-up.
    p.ownTransportStopRequest.store(false);
    p.hostPlaying.store(c.hostPlays);
    p.isRecording.store(c.recording);
    const int generation = p.previewGeneration.load();
    const double position = p.ownTransportPosition.load();

    // Beat 9 differs from both set-up positions, 5 and 0, so a refused start that still moved the
    // transport would show.
    const bool started = p.startPreview(c.emptyList ? NoteList{} : chord(), 9.0, 1.0, true, 0);

    EXPECT_EQ(started, c.accepted) << c.name;
    if (!c.accepted)
    {
        EXPECT_TRUE(p.ownTransportPlaying.load()) << c.name;
        EXPECT_FALSE(p.ownTransportStopRequest.load()) << c.name;
        EXPECT_EQ(p.previewGeneration.load(), generation) << c.name;
        EXPECT_DOUBLE_EQ(p.ownTransportPosition.load(), position) << c.name;
        // A refusal neither starts a preview nor ends the one that was running.
        EXPECT_EQ(p.previewActive.load(), c.previewRuns) << c.name;
    }
    else
    {
        // Replacing a running preview counts once: stopping the old one inside startPreview does
        // not raise the generation as well.
        EXPECT_EQ(p.previewGeneration.load(), generation + 1) << c.name;
        EXPECT_DOUBLE_EQ(p.ownTransportPosition.load(), 9.0) << c.name;
    }
}

// Recording refuses a preview over the plain transport but not one that replaces a running
// preview, as the third and fourth cases show. The last case shows that a playing own transport is
// no reason to refuse.
INSTANTIATE_TEST_SUITE_P(Cases, PreviewRefusal,
                         ::testing::Values(RefusalCase{ "empty", true, false, false, false, false },
                                           RefusalCase{ "host_plays", false, true, false, false, false },
                                           RefusalCase{ "recording", false, false, true, false, false },
                                           RefusalCase{ "recording_over_a_preview", false, false, true, true, true },
                                           RefusalCase{ "plain", false, false, false, false, true }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuditionPreview, RollAuditionReplacesARunningDialogPreview)
{
    ASSERT_TRUE(p.startPreview(chord(), 0.0, 4.0, true, 0));
    // Drops the lines written by the first start, so that the checks below see just what the
    // second start logs.
    getLoadBreadcrumbsFile().deleteFile();

    ASSERT_TRUE(p.startPreview({ note(72, 1.0, 1.0) }, 1.0, 1.0, true, 1));
    EXPECT_EQ(p.previewMode.load(), 1);
    EXPECT_EQ(p.previewGeneration.load(), 2);
    EXPECT_EQ(p.previewSequence.getNumNotes(), 1);
    EXPECT_TRUE(p.isPreviewPlaying());

    // The stop of the dialog preview is logged; the roll's audition itself writes nothing.
    const auto log = breadcrumbs();
    // The values are taken before the stop takes effect, hence active=1 and local=1.
    EXPECT_TRUE(log.contains("stopPreview: active=1 local=1\r\n")) << log;
    EXPECT_FALSE(log.contains("startPreview")) << log;
}

// ---- stopping ----

struct StopCase
{
    int runningMode;
    // A mode of -1 stops whichever preview runs; 0 and 1 stop just a preview of the same mode.
    int stopMode;
    bool stops;
};

class PreviewStop : public ::testing::TestWithParam<StopCase>
{
};

// A stop for the other mode must leave the preview, the transport and the stop request untouched,
// so that closing one kind of preview cannot cut off the other.
TEST_P(PreviewStop, MatchesTheMode)
{
    const auto& c = GetParam();
    TonquillAudioProcessor p;
    ASSERT_TRUE(p.startPreview(chord(), 0.0, 1.0, true, c.runningMode));
    // Cleared because the last check expects the request to be set by stopPreview alone.
    p.ownTransportStopRequest.store(false);

    p.stopPreview(c.stopMode);

    EXPECT_EQ(p.previewActive.load(), !c.stops);
    EXPECT_EQ(p.ownTransportPlaying.load(), !c.stops);
    EXPECT_EQ(p.ownTransportStopRequest.load(), c.stops);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewStop,
                         ::testing::Values(StopCase{ 0, 0, true }, StopCase{ 0, 1, false }, StopCase{ 1, 0, false },
                                           StopCase{ 1, 1, true }, StopCase{ 1, -1, true }, StopCase{ 0, -1, true }));

// The plain own transport must keep playing when a preview is stopped that does not exist, even
// with -1, and the log gets no line for it.
TEST_F(AuditionPreview, StopWithoutPreviewDoesNothing)
{
    p.togglePlayback(0.0);
    p.stopPreview(-1);
    EXPECT_TRUE(p.ownTransportPlaying.load());
    EXPECT_FALSE(p.ownTransportStopRequest.load());
    EXPECT_FALSE(breadcrumbs().contains("stopPreview"));
}

TEST_F(AuditionPreview, OwnTransportToggleAndStop)
{
    // On a stopped transport the toggle starts playback at the given beat, which becomes both the
    // start beat and the position.
    p.togglePlayback(3.5);
    EXPECT_TRUE(p.ownTransportPlaying.load());
    EXPECT_DOUBLE_EQ(p.ownTransportStartBeat, 3.5);
    EXPECT_DOUBLE_EQ(p.ownTransportPosition.load(), 3.5);

    ASSERT_TRUE(p.startPreview(chord(), 0.0, 1.0, true, 1));
    p.togglePlayback(0.0);  // stops the transport and the preview
    EXPECT_FALSE(p.ownTransportPlaying.load());
    EXPECT_FALSE(p.previewActive.load());
    EXPECT_TRUE(p.ownTransportStopRequest.load());

    ASSERT_TRUE(p.startPreview(chord(), 0.0, 1.0, true, 1));
    // The toggle above left the request set, so it is cleared before the next check.
    p.ownTransportStopRequest.store(false);
    p.ownTransportPlaying.store(false);  // the block ended the transport already
    // The transport is already down, so no new stop request is raised, but the preview flag still
    // has to be dropped. Returning early here would leave the preview marked active.
    p.stopOwnTransport();
    EXPECT_FALSE(p.previewActive.load());
    EXPECT_FALSE(p.ownTransportStopRequest.load());
}

// ---- the audio thread's end of a preview ----

struct WindowCase
{
    const char* name;
    bool loop;
    double length;
    double position;
    double expectedPosition;
    bool ends;
};

// Each case starts a preview at beat 4 and asks applyPreviewWindow about one position.
class PreviewWindow : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P(PreviewWindow, WrapsOrEnds)
{
    const auto& c = GetParam();
    TonquillAudioProcessor p;
    ASSERT_TRUE(p.startPreview(chord(), 4.0, c.length, c.loop, 1));
    p.ownTransportStopRequest.store(false);
    const int generation = p.previewGeneration.load();

    // The returned value is the position to go on from, compared with a small tolerance because
    // the wrap is computed in floating point.
    EXPECT_NEAR(p.applyPreviewWindow(c.position, generation), c.expectedPosition, 1e-12) << c.name;
    EXPECT_EQ(p.previewActive.load(), !c.ends) << c.name;
    EXPECT_EQ(p.ownTransportPlaying.load(), !c.ends) << c.name;
    EXPECT_EQ(p.ownTransportStopRequest.load(), c.ends) << c.name;
}

// The end is exclusive: with length 2 the window is 4 to 6, so 5.9 plays on and 6.0 ends, with the
// position returned unchanged. A loop keeps the remainder: 9.0 is 5 beats in, 5 modulo 2 is 1,
// giving 5.0. The quarter-beat minimum holds for loops too: 4.3 is 0.3 in, less 0.25 leaves 0.05,
// giving 4.05.
INSTANTIATE_TEST_SUITE_P(Cases, PreviewWindow,
                         ::testing::Values(WindowCase{ "inside", false, 2.0, 5.9, 5.9, false },
                                           WindowCase{ "at_the_end", false, 2.0, 6.0, 6.0, true },
                                           WindowCase{ "short_plays_a_quarter", false, 0.1, 4.2, 4.2, false },
                                           WindowCase{ "short_ends_after_a_quarter", false, 0.1, 4.25, 4.25, true },
                                           WindowCase{ "loop_wraps", true, 2.0, 6.5, 4.5, false },
                                           WindowCase{ "loop_wraps_twice", true, 2.0, 9.0, 5.0, false },
                                           WindowCase{ "short_loop", true, 0.1, 4.3, 4.05, false }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuditionPreview, NewPreviewSurvivesTheEndOfTheOldOne)
{
    ASSERT_TRUE(p.startPreview(chord(), 0.0, 1.0, false, 0));
    // Stands for the audio thread, which notes the generation when its block begins and hands it
    // back at the end.
    const int seenAtBlockStart = p.previewGeneration.load();
    ASSERT_TRUE(p.startPreview(chord(), 8.0, 1.0, false, 0));  // while the block runs

    // Beat 9.5 is past the new window of 8 to 9, so the position alone would end the preview. The
    // old generation, 1 against 2, is what prevents it; without that check a block that began
    // under the old preview would kill the new one.
    p.applyPreviewWindow(9.5, seenAtBlockStart);
    EXPECT_TRUE(p.previewActive.load());
    EXPECT_TRUE(p.ownTransportPlaying.load());

    // The same position with the current generation does end it.
    p.applyPreviewWindow(9.5, p.previewGeneration.load());
    EXPECT_FALSE(p.previewActive.load());
    EXPECT_FALSE(p.ownTransportPlaying.load());
}

// Each step switches on one more source and leaves the earlier ones on, which proves the order:
// preview over audition over playlist over main sequence.
TEST_F(AuditionPreview, SequenceToPlayPriority)
{
    EXPECT_EQ(&p.sequenceToPlay(), &p.mainSequence);
    p.playlistActive.store(true);
    EXPECT_EQ(&p.sequenceToPlay(), &p.playlistSequence);
    p.republishNotes({ note(50, 0, 1) });
    EXPECT_EQ(&p.sequenceToPlay(), &p.auditionSequence);
    ASSERT_TRUE(p.startPreview(chord(), 0.0, 1.0, true, 1));
    EXPECT_EQ(&p.sequenceToPlay(), &p.previewSequence);
}

// ---- replacing the notes of a running audition ----

TEST_F(AuditionPreview, LoadPreviewSequence)
{
    EXPECT_FALSE(p.loadPreviewSequence(chord(), 0.0, 1.0));  // nothing runs

    ASSERT_TRUE(p.startPreview(chord(), 0.0, 1.0, true, 0));
    EXPECT_FALSE(p.loadPreviewSequence(chord(), 0.0, 1.0));  // a dialog preview

    // Mode 1 is needed from here on, since the two calls above showed that notes are not replaced
    // when nothing runs or a dialog preview does.
    ASSERT_TRUE(p.startPreview(chord(), 2.0, 1.0, true, 1));
    const int generation = p.previewGeneration.load();
    const auto oldIds = p.previewSequence.getNotes();
    EXPECT_FALSE(p.loadPreviewSequence({}, 2.0, 1.0));

    // The length of 0.05 is raised to a quarter beat as in startPreview, so the end becomes 2.0 +
    // 0.25 = 2.25.
    ASSERT_TRUE(p.loadPreviewSequence({ note(70, 2.0, 0.5, 3, true), note(74, 2.0, 0.5) }, 2.0, 0.05));
    // The generation stays, because this is still the same preview: a block that began before the
    // swap may still end or wrap it.
    EXPECT_EQ(p.previewGeneration.load(), generation);
    EXPECT_DOUBLE_EQ(p.previewEnd.load(), 2.25);
    const auto notes = p.previewSequence.getNotes();
    ASSERT_EQ(notes.size(), 2u);
    for (const auto& n : notes)
    {
        EXPECT_EQ(n.sgrp, 0);
        EXPECT_FALSE(n.ghosted);
        EXPECT_TRUE(n.solo);
        // No id of the replaced notes is used again, so an old note and a new one can be told
        // apart by id.
        for (const auto& old : oldIds)
            EXPECT_NE(n.id, old.id);
    }

    const auto revision = p.previewSequence.getRevision();
    // The swap stores the revision of the new notes as a waiting resync. takePreviewResync grants
    // it once the caller's snapshot has reached that revision, and then sets it back to 0.
    EXPECT_EQ(p.previewNotesRevision.load(), revision);
    EXPECT_FALSE(p.takePreviewResync(revision - 1));  // the snapshot is older than the notes
    EXPECT_TRUE(p.takePreviewResync(revision));
    EXPECT_EQ(p.previewNotesRevision.load(), 0);
    EXPECT_FALSE(p.takePreviewResync(revision + 1));  // once only
}

// ---- equation audition ----

int maxId(const NoteList& notes)
{
    int m = 0;
    for (const auto& n : notes)
        m = std::max(m, n.id);
    return m;
}

TEST_F(AuditionPreview, AuditionCombinesCurrentAndCandidateNotes)
{
    p.mainSequence.setNotes({ note(48, 0, 1), note(52, 1, 1) });
    const auto current = p.mainSequence.getNotes();
    // The first two candidates are equal on purpose, to show that ids are not derived from the
    // content alone.
    const NoteList candidates{ note(60, 0, 1, 7, true), note(60, 0, 1, 7, true), note(62, 2, 1) };

    p.republishNotes(candidates);
    ASSERT_TRUE(p.auditionActive.load());
    const auto notes = p.auditionSequence.getNotes();
    ASSERT_EQ(notes.size(), 5u);

    std::set<int> ids;
    for (const auto& n : notes)
        ids.insert(n.id);
    EXPECT_EQ(ids.size(), 5u);  // equal candidates still get distinct ids
    // The current notes come first, so the candidates begin at index 2.
    for (size_t i = 2; i < notes.size(); ++i)
    {
        // Candidate ids begin at a high base, which keeps them clear of the ids of the current
        // notes.
        EXPECT_GE(notes[i].id, 0x10000000);
        EXPECT_GT(notes[i].id, maxId(current));
        EXPECT_EQ(notes[i].sgrp, 0);
        EXPECT_FALSE(notes[i].ghosted);
        // No current note is soloed, so the candidates are not either; the next test covers the
        // other case.
        EXPECT_FALSE(notes[i].solo);
    }
    EXPECT_EQ(notes[0].id, current[0].id);

    // The same candidates over unchanged notes build nothing new.
    const auto revision = p.auditionSequence.getRevision();
    const auto hash = p.getAuditionHash();
    p.republishNotes(candidates);
    p.refreshPublishedNotesIfChanged();
    EXPECT_EQ(p.auditionSequence.getRevision(), revision);
    EXPECT_EQ(p.getAuditionHash(), hash);

    // An edit of the current notes is followed on the next tick, with the same ids for the candidates.
    p.mainSequence.addNote(55, 3, 1);
    // The refresh has to be called for the edit to arrive; changing mainSequence does not rebuild
    // the audition by itself.
    p.refreshPublishedNotesIfChanged();
    EXPECT_NE(p.auditionSequence.getRevision(), revision);
    EXPECT_NE(p.getAuditionHash(), hash);
    const auto after = p.auditionSequence.getNotes();
    ASSERT_EQ(after.size(), 6u);
    // The added note takes index 2, so the last candidate moves from index 4 to 5 and keeps its
    // id.
    EXPECT_EQ(after[5].nn, 62);
    EXPECT_EQ(after[5].id, notes[4].id);
}

// One soloed current note is enough for a candidate to be soloed as well, although it was passed
// in without the flag.
TEST_F(AuditionPreview, SoloedSketchSolosTheCandidates)
{
    p.mainSequence.setNotes({ note(48, 0, 1, 0, false, true), note(52, 1, 1) });
    p.republishNotes({ note(60, 0, 1) });
    const auto notes = p.auditionSequence.getNotes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_TRUE(notes[2].solo);
}

TEST_F(AuditionPreview, AuditionFollowsThePlaylistAndClears)
{
    p.playlistSequence.setNotes({ note(30, 0, 1) });
    p.playlistActive.store(true);
    p.republishNotes({ note(60, 0, 1) });
    // One playlist note and one candidate; the empty main sequence plays no part while the
    // playlist is active.
    EXPECT_EQ(p.auditionSequence.getNumNotes(), 2);
    EXPECT_EQ(p.auditionSequence.getNotes()[0].nn, 30);

    p.playlistActive.store(false);
    p.refreshPublishedNotesIfChanged();
    // Back on the main sequence, which is empty, so just the candidate is left.
    EXPECT_EQ(p.auditionSequence.getNumNotes(), 1);

    // Clearing drops the candidates and sets the hash to 0, the value that stands for no audition.
    p.clearPendingNoteBuffer();
    EXPECT_FALSE(p.auditionActive.load());
    EXPECT_TRUE(p.getAuditionExtraNotes().empty());
    EXPECT_EQ(p.getAuditionHash(), 0u);
    const auto revision = p.auditionSequence.getRevision();
    p.mainSequence.addNote(55, 3, 1);
    p.refreshPublishedNotesIfChanged();  // the audition is off: nothing follows
    EXPECT_EQ(p.auditionSequence.getRevision(), revision);
}

}  // namespace
}  // namespace tq
