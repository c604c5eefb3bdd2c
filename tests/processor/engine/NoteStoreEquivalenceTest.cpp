// The playback list and index that the store builds with each snapshot, step by step from the
// previous ones, against a full rebuild from the snapshot's notes: same entries, same index
// answers, and byte-identical engine output, through random edits, chopped notes, stored
// states, undo and redo.

#include "EngineTestSupport.h"

#include "model/NoteSequence.h"
#include "model/xml/NoteXml.h"
#include "model/playback/PlaybackNotes.h"
#include "processor/engine/PlaybackEngine.h"

#include <gtest/gtest.h>

#include <random>

namespace tq
{
namespace
{

// Applies random edits to a NoteSequence. All draws come from one generator, so a seed repeats the
// same run in the same build, but adding or removing a single draw changes everything after it.
class RandomEditor
{
public:
    explicit RandomEditor(unsigned seed) : rng(seed) {}

    NoteData makeNote()
    {
        NoteData n;
        n.nn = pick(36, 84);
        // Starts lie on a quarter-beat grid from 0 to 15.75 and lengths run from 0.25 to 3.25. The
        // coarse grid makes equal starts common, which also tests how ties are ordered.
        n.start = pick(0, 63) * 0.25;
        n.len = 0.25 + pick(0, 12) * 0.25;
        n.vel = pick(1, 127);
        n.och = pick(0, 3);
        if (chance(0.5))
            n.PP = { { 0.0, 0.0 }, { 0.4, real(-2.0, 2.0) }, { 1.0, real(-2.0, 2.0) } };
        if (chance(0.3))
            n.PressP = { { 0.0, real(0.0, 1.0) }, { 0.5, real(0.0, 1.0) }, { 1.0, real(0.0, 1.0) } };
        if (chance(0.3))
            chop(n);
        if (chance(0.1))
            n.ghosted = true;
        return n;
    }

    void chop(NoteData& n)
    {
        n.chop = true;
        n.chopSettings.CSlice = { 0.0, 0.3, 0.6, 1.0 };
        n.chopSettings.gap = real(0.0, 0.4);
        n.chopSettings.rs = chance(0.5) ? 0.0 : 0.2;
        n.chopSettings.re = chance(0.5) ? 1.0 : 0.8;
        // When this draw fails, CVP is left alone, so a note that is chopped again can keep its
        // earlier curve.
        if (chance(0.5))
            n.chopSettings.CVP = { { 0.0, 0.2 }, { 1.0, 1.0 } };
    }

    int anyId(NoteSequence& seq)
    {
        const auto notes = seq.shareNotes();
        // An empty sequence gives -1, which step() passes on, so the edit calls also run with an
        // id that belongs to no note. The check also keeps pick() from getting an upper limit
        // below its lower one.
        if (notes->empty())
            return -1;
        return (*notes)[static_cast<size_t>(pick(0, static_cast<int>(notes->size()) - 1))].id;
    }

    void step(NoteSequence& seq)
    {
        // About three edits in ten get no undo point of their own, so undo and redo also cross
        // several edits at once.
        if (chance(0.7))
            seq.pushUndo();
        const int op = pick(0, 15);
        const int id = anyId(seq);
        switch (op)
        {
            case 0:
            case 1: seq.addNoteCopy(makeNote()); break;
            case 2: seq.removeNoteById(id); break;
            case 3: seq.setNoteVelocity(id, pick(1, 127)); break;
            case 4: seq.setNotePitchAndStartById(id, pick(36, 84), pick(0, 63) * 0.25); break;
            case 5: seq.setNoteLengthById(id, 0.25 + pick(0, 8) * 0.25); break;
            case 6:
                if (const auto notes = seq.getNotes(); !notes.empty())
                {
                    // Works on a copy that keeps its id, so replaceNote() swaps the contents of an
                    // existing note.
                    NoteData n = notes[static_cast<size_t>(pick(0, static_cast<int>(notes.size()) - 1))];
                    chop(n);
                    seq.replaceNote(n.id, n);
                }
                break;
            case 7: seq.clearNoteChop(id); break;
            case 8: seq.setSoloNotes(chance(0.5) ? std::set<int>{ id } : std::set<int>{}); break;
            case 9: seq.undo(); break;
            case 10: seq.redo(); break;
            case 11:
                // Groups one to five edits, so the next snapshot has to take in several changes
                // together. Ids are drawn anew for each edit because earlier ones may have added
                // notes.
                seq.beginUpdate();
                for (int k = pick(1, 5); k > 0; --k)
                {
                    const int other = anyId(seq);
                    if (chance(0.5))
                        seq.setNotePitchAndStartById(other, pick(36, 84), pick(0, 63) * 0.25);
                    else
                        seq.addNoteCopy(makeNote());
                }
                seq.endUpdate();
                break;
            case 12:
                // A state is added when none exists, since there would be nothing to pick from.
                // Otherwise a stored state is queued or switched to at once.
                if (chance(0.5) || seq.getStates()->empty())
                    seq.addState("");
                else
                {
                    const auto states = seq.getStates();
                    const auto& s = (*states)[static_cast<size_t>(pick(0, static_cast<int>(states->size()) - 1))];
                    if (chance(0.5))
                        seq.queueState(s.id);
                    else
                    {
                        // The caller holds the sequence's mutex around switchToState(), unlike the
                        // other edits here. The inner block releases it before the next step.
                        std::lock_guard<std::mutex> lock(seq.getMutex());
                        seq.switchToState(s.id);
                    }
                }
                break;
            case 13:
                // Replacing all notes happens in about one step in 80, or about four times in 300
                // steps, so long chains of small edits can build up in between.
                if (chance(0.2))
                {
                    NoteList fresh;
                    for (int k = pick(0, 30); k > 0; --k)
                        fresh.push_back(makeNote());
                    seq.setNotes(fresh);
                }
                break;
            case 14: seq.splitChoppedNote(id); break;
            default:
            {
                NoteList added { makeNote(), makeNote() };
                // The two ids can be equal, or both -1, so the call also sees duplicates and ids
                // without a note.
                seq.replaceNotes({ id, anyId(seq) }, added);
                break;
            }
        }
    }

    // Both limits are included and lo must not exceed hi, which is why callers rule out empty
    // lists before passing size - 1.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

private:
    std::mt19937 rng;
};

// The id is appended so that two notes with equal contents but different ids still compare as
// different.
std::string describe(const NoteData& n)
{
    return writeNotesXml(n)->toString().toStdString() + " id " + std::to_string(n.id);
}

void expectSameEntries(NoteView built, const NoteList& reference)
{
    // Stops before the loop can read past the end of the shorter list. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ(built.size(), reference.size());
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_EQ(describe(built[i]), describe(reference[i])) << "entry " << i;
}

// Asks both indexes the same random questions. It draws from the editor's generator, so the number
// of queries here also influences the edits that follow.
void expectSameIndex(const PlaybackNoteIndex& built, const NoteList& reference, RandomEditor& r)
{
    PlaybackNoteIndex fresh;
    fresh.rebuild(reference);
    // Copies the results out right away, because the next collect call on the same index may
    // overwrite them.
    const auto results = [](const PlaybackNoteIndex& index, int n) {
        return std::vector<int>(index.results(), index.results() + n);
    };
    for (int k = 0; k < 8; ++k)
    {
        // The range reaches from before the earliest start at 0 to beyond the latest at 15.75, so
        // some queries should find nothing.
        const double a = r.real(-1.0, 20.0), b = a + r.real(0.0, 4.0);
        const int n1 = built.collectStartingIn(a, b);
        const auto got = results(built, n1);
        ASSERT_EQ(got, results(fresh, fresh.collectStartingIn(a, b))) << "starting in " << a << ".." << b;
        const int n2 = built.collectSpanning(a);
        const auto spanning = results(built, n2);
        ASSERT_EQ(spanning, results(fresh, fresh.collectSpanning(a))) << "spanning " << a;
    }
    for (const auto& n : reference)
        ASSERT_EQ(built.findById(n.id), fresh.findById(n.id)) << "id " << n.id;
}

class NoteStoreEquivalence : public testing::TestWithParam<unsigned>
{
};

TEST_P(NoteStoreEquivalence, IncrementalListMatchesFullRebuild)
{
    RandomEditor r(GetParam());
    NoteSequence seq;
    for (int i = 0; i < 20; ++i)
        seq.addNoteCopy(r.makeNote());

    // Even seeds run output mode 0 and odd seeds mode 1. Both engines must use the same mode for
    // their output to be comparable.
    const int mode = static_cast<int>(GetParam() % 2);
    // Both engines live through all 300 steps, so notes held in one block carry over into later
    // edits and a wrong note-off shows up there.
    PlaybackEngine reference, incremental;
    reference.setOutputMode(mode);
    incremental.setOutputMode(mode);
    juce::MidiBuffer refMidi, newMidi;
    // Not a multiple of the quarter-beat grid, so block edges fall at changing distances from the
    // note starts.
    const double blockBeats = 0.37;
    double beat = 0.0;

    for (int stepIndex = 0; stepIndex < 300; ++stepIndex)
    {
        SCOPED_TRACE(testing::Message() << "step " << stepIndex);
        r.step(seq);

        const auto snapshot = seq.acquireSnapshot();
        // The reference is rebuilt from the snapshot's own notes each time, so it carries no error
        // over from earlier steps.
        const NoteList expected = buildPlaybackNotesCopy(snapshot.notes().toList());
        const PlaybackList& built = snapshot.playback();
        // Compares addresses, not contents: the playback list must come from this very note list
        // and not from an equal older one.
        ASSERT_EQ(built.source.get(), &snapshot.notes());
        expectSameEntries(built.view(), expected);
        // The index must belong to this view before the engine is given it below.
        ASSERT_TRUE(built.index.covers(built.view()));
        expectSameIndex(built.index, expected, r);

        if (const auto* queued = snapshot.queuedPlayback())
        {
            ASSERT_NE(snapshot.queuedStateNotes(), nullptr);
            const NoteList queuedExpected = buildPlaybackNotesCopy(*snapshot.queuedStateNotes());
            expectSameEntries(queued->view(), queuedExpected);
            expectSameIndex(queued->index, queuedExpected, r);
        }
        else
        {
            // Queued notes and their playback list must appear and disappear together.
            ASSERT_EQ(snapshot.queuedStateNotes(), nullptr);
        }

        reference.indexNotes(expected);
        // Repeated at each step because the index belongs to the current snapshot, which stays
        // alive until both blocks are rendered.
        incremental.useNoteIndex(built.index);
        for (int b = 0; b < 2; ++b)
        {
            refMidi.clear();
            newMidi.clear();
            reference.renderNotesForBlock(refMidi, expected, beat, beat + blockBeats, 512, true);
            incremental.renderNotesForBlock(newMidi, built.view(), beat, beat + blockBeats, 512, true);
            ASSERT_EQ(test::events(newMidi), test::events(refMidi)) << "block at " << beat;
            // After 49 blocks beat is 18.13 and jumps back to 0, so the 600 blocks of a run
            // include about twelve backward jumps.
            beat += blockBeats;
            if (beat > 18.0)
                beat = 0.0;
        }
    }
}

// Each seed is a test of its own, so a failure names the run to repeat. Odd and even seeds are
// both needed to cover the two output modes.
INSTANTIATE_TEST_SUITE_P(Seeds, NoteStoreEquivalence, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace tq
