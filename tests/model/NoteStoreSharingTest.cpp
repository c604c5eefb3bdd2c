// Notes shared between the working list, the published snapshots, the undo history and
// shareNotes(): a list once handed out never changes, and lists taken around a one-note edit
// share every other note.

#include "model/NoteSequence.h"
#include "model/playback/PlaybackList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tq
{
namespace
{

NoteList plainNotes(int count)
{
    NoteList notes;
    for (int i = 0; i < count; ++i)
    {
        NoteData n;
        n.nn = 40 + i % 40;
        n.start = i * 0.5;
        n.vel = 100;
        if (i % 7 == 0)
        {
            n.chop = true;
            n.chopSettings.CSlice = { 0.0, 0.5, 1.0 };
        }
        notes.push_back(n);
    }
    return notes;
}

// Notes with every kind of list: curves, LFO regions, chop settings and gradient stops.
NoteList denseNotes(int count)
{
    NoteList notes;
    for (int i = 0; i < count; ++i)
    {
        NoteData n;
        n.nn = 50 + i % 20;
        n.start = i * 0.5;
        for (int k = 0; k <= 16; ++k)
        {
            const double t = k / 16.0;
            n.PP.push_back({ t, std::sin(t * 6.0 + i) });
            n.PressP.push_back({ t, 0.5 + 0.4 * std::sin(t * 9.0) });
            n.SlideP.push_back({ t, 0.5 });
            n.PanP.push_back({ t, 0.5 });
        }
        NoteLfo lfo;
        lfo.t0 = 0.25;
        lfo.t1 = 0.75;
        lfo.GP = { { 0.25, 0.0 }, { 0.5, 1.0 }, { 0.75, 0.0 } };
        n.LFO.push_back(lfo);
        ExprLfo expr;
        expr.EAP = { { 0.0, 0.2 }, { 1.0, 0.8 } };
        n.ExprLFO.push_back(expr);
        n.ExprGS = { { 0.0f, 1 }, { 1.0f, 2 } };
        if (i % 5 == 0)
        {
            n.chop = true;
            n.chopSettings.CSlice = { 0.0, 0.5, 1.0 };
            n.chopSettings.CSP = { { 0.0, 0.5 }, { 1.0, 0.5 } };
        }
        notes.push_back(n);
    }
    return notes;
}

std::vector<int> keysOf(const SharedNoteList& notes)
{
    std::vector<int> out;
    for (const auto& n : notes)
        out.push_back(n.nn);
    return out;
}

// Whether two versions of a note hold the same lists, not copies of them.
void expectListsShared(const NoteData& a, const NoteData& b)
{
    EXPECT_EQ(a.PP.data(), b.PP.data());
    EXPECT_EQ(a.PressP.data(), b.PressP.data());
    EXPECT_EQ(a.SlideP.data(), b.SlideP.data());
    EXPECT_EQ(a.PanP.data(), b.PanP.data());
    EXPECT_EQ(a.LFO.data(), b.LFO.data());
    EXPECT_EQ(a.ExprLFO.data(), b.ExprLFO.data());
    EXPECT_EQ(a.ExprGS.data(), b.ExprGS.data());
    EXPECT_EQ(a.chopSettings.CSlice.data(), b.chopSettings.CSlice.data());
    EXPECT_EQ(a.chopSettings.CSP.data(), b.chopSettings.CSP.data());
}

// Positions at which the two lists hold different note objects.
std::vector<size_t> differingNotes(const SharedNoteList& a, const SharedNoteList& b)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a.pointer(i) != b.pointer(i))
            out.push_back(i);
    return out;
}

TEST(NoteStoreSharing, OneNoteEditSharesEveryOtherNoteAndChunk)
{
    NoteSequence seq;
    seq.setNotes(plainNotes(1000));
    const auto before = seq.shareNotes();
    const int id = (*before)[500].id;

    seq.pushUndo();
    seq.setNoteVelocity(id, 7);
    const auto after = seq.shareNotes();

    ASSERT_EQ(after->size(), before->size());
    EXPECT_EQ(differingNotes(*before, *after), std::vector<size_t>{ 500 });
    EXPECT_EQ((*before)[500].vel, 100);
    EXPECT_EQ((*after)[500].vel, 7);

    size_t sharedChunks = 0;
    for (size_t c = 0; c < after->chunks().size(); ++c)
        sharedChunks += after->chunks()[c] == before->chunks()[c] ? 1 : 0;
    EXPECT_EQ(sharedChunks, after->chunks().size() - 1);

    // The snapshot and the undo entry hold the same lists.
    EXPECT_EQ(&seq.acquireSnapshot().notes(), after.get());
    seq.undo();
    EXPECT_EQ(differingNotes(*before, *seq.shareNotes()), std::vector<size_t>{});
}

// Shift+Up or Down on every note, 300 times (20 steps one way, then 20 the other): the history
// keeps its 100 steps, each holding only the keys it changed, and undo walks back through them.
TEST(NoteStoreSharing, WholeTransposesShareTheListsAndKeepTheLimitOfSteps)
{
    NoteSequence seq;
    seq.setNotes(denseNotes(130));
    std::vector<std::vector<int>> keys;  // before each step
    std::vector<std::weak_ptr<const NoteData>> replaced;
    for (int step = 0; step < 300; ++step)
    {
        const auto before = seq.shareNotes();
        keys.push_back(keysOf(*before));
        replaced.push_back(before->pointer(0));
        const int d = (step / 20) % 2 == 0 ? 1 : -1;
        seq.pushUndo();
        seq.beginUpdate();
        for (const auto& n : *before)
            seq.setNotePitchAndStartById(n.id, n.nn + d, n.start);
        seq.endUpdate();

        const auto after = seq.shareNotes();
        ASSERT_EQ(after->size(), before->size());
        for (size_t i = 0; i < after->size(); i += step % 50 == 0 ? 1 : 37)
        {
            ASSERT_EQ((*after)[i].nn, (*before)[i].nn + d) << step;
            expectListsShared((*before)[i], (*after)[i]);
        }
    }
    seq.flushPendingCCLanesAndPurge();
    EXPECT_EQ(seq.getUndoDepth(), NoteSequence::kMaxHistory);
    EXPECT_EQ(std::count_if(replaced.begin(), replaced.end(), [](const auto& w) { return !w.expired(); }),
              NoteSequence::kMaxHistory);

    const auto newest = seq.shareNotes();
    for (int k = 0; k < NoteSequence::kMaxHistory; ++k)
    {
        ASSERT_TRUE(seq.canUndo()) << k;
        seq.undo();
        ASSERT_EQ(keysOf(*seq.shareNotes()), keys[static_cast<size_t>(299 - k)]) << k;
    }
    EXPECT_FALSE(seq.canUndo());
    seq.undo();
    EXPECT_EQ(keysOf(*seq.shareNotes()), keys[200]);
    expectListsShared((*seq.shareNotes())[7], (*newest)[7]);
    while (seq.canRedo())
        seq.redo();
    EXPECT_EQ(keysOf(*seq.shareNotes()), keysOf(*newest));
}

// Notes built point by point, as a reader builds them, are stored without their lists' spare room.
TEST(NoteStoreSharing, StoredNotesHoldListsOfTheirExactSize)
{
    const NoteList notes = denseNotes(3);
    ASSERT_GT(notes[0].PP.capacity(), notes[0].PP.size());
    NoteSequence seq;
    seq.setNotes(notes);
    seq.addNoteCopy(notes[1]);
    ASSERT_EQ(seq.getNumNotes(), 4);
    for (const auto& n : *seq.shareNotes())
        for (const auto* list : { &n.PressP, &n.SlideP, &n.PanP })
        {
            EXPECT_EQ(n.PP.capacity(), n.PP.size());
            EXPECT_EQ(list->capacity(), list->size());
        }
    EXPECT_GT(notes[0].PP.capacity(), notes[0].PP.size());  // the caller's notes stay as they were
}

TEST(NoteStoreSharing, ListsHandedOutNeverChange)
{
    NoteSequence seq;
    seq.setNotes(plainNotes(100));
    const int id = seq.getNotes()[10].id;

    const auto published = seq.shareNotes();
    seq.beginUpdate();
    seq.setNoteVelocity(id, 20);
    // Inside the bracket nothing is published: sharing hands out the working notes.
    const auto mid = seq.shareNotes();
    seq.pushUndo();
    seq.setNoteVelocity(id, 30);
    if (NoteData* n = seq.findNote(id))
        n->nn = 12;
    seq.endUpdate();

    EXPECT_EQ((*published)[10].vel, 100);
    EXPECT_EQ((*mid)[10].vel, 20);
    EXPECT_EQ((*mid)[10].nn, 50);
    const auto snapshot = seq.acquireSnapshot();
    EXPECT_EQ(snapshot.notes()[10].vel, 30);
    EXPECT_EQ(snapshot.notes()[10].nn, 12);

    // Undo goes back to the notes as they were when the entry was taken, inside the bracket.
    seq.undo();
    EXPECT_EQ(seq.getNotes()[10].vel, 20);
    EXPECT_EQ((*published)[10].vel, 100);
}

// A stored note is never written again once it is shared: the point moves that wrote its
// curves leave no mark that makes every later copy copy them.
TEST(NoteStoreSharing, CopiesOfANoteWhoseCurvesWereEditedShareTheCurves)
{
    NoteSequence seq;
    seq.setNotes(denseNotes(4));
    const int id = seq.getNotes()[2].id;
    seq.movePitchPoint(id, 5, 0.3, 0.5);
    seq.beginUpdate();
    seq.movePressurePoint(id, 1, 0.4, 0.25);
    seq.endUpdate();

    const auto snapshot = seq.acquireSnapshot();
    const NoteData& stored = snapshot.notes()[2];
    ASSERT_EQ(stored.PP[5].p, 0.5);
    const NoteData copy = stored;
    EXPECT_TRUE(copy.PP.sharesBufferWith(stored.PP));
    EXPECT_TRUE(copy.PressP.sharesBufferWith(stored.PressP));
}

TEST(NoteStoreSharing, UnchangedChoppedNotesKeepTheirPlaybackPieces)
{
    NoteSequence seq;
    seq.setNotes(plainNotes(50));
    const auto first = seq.acquireSnapshot().playback().pieces;
    ASSERT_FALSE(first.empty());
    seq.setNoteVelocity(seq.getNotes()[0].id, 5);  // a chopped note
    const auto second = seq.acquireSnapshot().playback().pieces;
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first[0], second[0]);
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << i;
}

TEST(NoteStoreSharing, RemovedAndAddedNotesKeepTheIndexInStep)
{
    NoteSequence seq;
    seq.setNotes(plainNotes(300));
    const auto ids = seq.getNotes();
    seq.removeNoteById(ids[3].id);
    seq.removeNoteById(ids[200].id);
    seq.addNote(70, 1.25, 0.5);

    const auto snapshot = seq.acquireSnapshot();
    const PlaybackList& list = snapshot.playback();
    PlaybackNoteIndex fresh;
    fresh.rebuild(list.view());
    for (double a = 0.0; a < 160.0; a += 3.7)
    {
        const int n = list.index.collectStartingIn(a, a + 5.0);
        const std::vector<int> got(list.index.results(), list.index.results() + n);
        const int m = fresh.collectStartingIn(a, a + 5.0);
        EXPECT_EQ(got, std::vector<int>(fresh.results(), fresh.results() + m)) << a;
    }
    for (size_t i = 0; i < list.notes.size(); ++i)
        EXPECT_EQ(list.index.findById(list.notes[i]->id), fresh.findById(list.notes[i]->id));
}

}  // namespace
}  // namespace tq
