// Edits of every note of an imported sketch: the selection dragged up a row, Shift+Up and the
// quick ramp each change every note in one undo step, and the store reads each note a few
// times to find them by id, however many there are. Whole transposes past the history's limit
// keep only that many steps, and Ctrl+Z walks back through them one step a press. A drag of
// every note keeps the stacked notes found at the press while nothing clamps, lands where a
// rewrite of each note from its press place puts it (clamps at beat 0 and the keys' ends too),
// with the selection's box and repeat span following, and undoes in one step; the navigation
// strip's miniature waits for the release, then shows what a fresh draw shows.

#include "RollDragFixture.h"
#include "pianoroll/input/keys/RollKeyTestKeys.h"

#include "files/MidiImport.h"
#include "pianoroll/core/RollTimerClosing.h"
#include "pianoroll/paint/notes/RollStackedNotes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <tuple>

namespace tq::test
{
namespace
{

constexpr int kNotes = 1200;

class LargeSelectionTest : public RollDragTest
{
protected:
    void SetUp() override
    {
        RollDragTest::SetUp();
        getToolRegistry().resetToDefaults();
        roll->timeSnapping = false;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("large-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory().wasOk());
        importSketch();
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        getToolRegistry().resetToDefaults();
        RollDragTest::TearDown();
    }

    // A file of `count` notes on keys 54..73, one every 16th, half of them bent, imported as the
    // File menu's Import does.
    void importSketch (int count = kNotes)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        for (int i = 0; i < count; ++i)
        {
            const int channel = 1 + i % 16;
            const int key = 54 + (i * 7) % 20;
            const double on = i * 240.0, off = on + 400.0;
            track.addEvent (juce::MidiMessage::noteOn (channel, key, static_cast<std::uint8_t> (90)), on);
            if (i % 2 == 0)
                track.addEvent (juce::MidiMessage::pitchWheel (channel, 9000), on + 120.0);
            track.addEvent (juce::MidiMessage::noteOff (channel, key), off);
            if (i % 2 == 0)
                track.addEvent (juce::MidiMessage::pitchWheel (channel, 8192), off + 1.0);
        }
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        const auto file = folder.getChildFile ("many.mid");
        file.deleteFile();  // a stream appends to a file that exists
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk() && midi.writeTo (out, 1));
        }
        const auto imported = importNotesFromMidiFile (file);
        ASSERT_EQ (imported.notes.size(), static_cast<size_t> (count));
        installImportedNotes (seq, imported.notes, NoteInstall::replace);
        roll->refreshNoteCache();
        roll->pruneStaleSelection();
    }

    bool key (const juce::KeyPress& k) { return roll->keyPressed (k); }

    // The first note in view well inside the selection's box (its edges are the box's handles).
    int firstNote() const
    {
        const NoteData* first = nullptr;
        for (const auto& n : roll->noteCache)
            if (n.start >= 2.0 && n.nn >= 60 && n.nn <= 66 && (first == nullptr || n.start < first->start))
                first = &n;
        return first != nullptr ? first->id : -1;
    }

    int cachedPitch (int id) const
    {
        for (const auto& n : roll->noteCache)
            if (n.id == id)
                return n.nn;
        return -1;
    }

    juce::File folder;
};

} // namespace

TEST_F (LargeSelectionTest, EveryNoteChangesInOneStepWithAFewLookupsPerNote)
{
    struct Case
    {
        const char* name;
        std::function<void()> edit;
        std::function<bool (const NoteData& before, const NoteData& after)> changed;
    };
    const auto upARow = [] (const NoteData& b, const NoteData& a) { return a.nn == b.nn + 1 && a.start == b.start; };
    const auto sameCurve = [] (const PitchPointList& x, const PitchPointList& y)
    {
        return std::equal (x.begin(), x.end(), y.begin(), y.end(),
                           [] (const PitchPoint& p, const PitchPoint& q) { return p.t == q.t && p.p == q.p; });
    };
    const std::vector<Case> cases {
        { "selection dragged up a row",
          [this]
          {
              key (charKey ('e'));
              press (onNote (firstNote(), 0.5f));
              ASSERT_TRUE (roll->press.selectionMove.active);
              dragTo (by (from, 0.0, 1.0));
          },
          upARow },
        { "Shift+Up", [this] { key (codeKey (juce::KeyPress::upKey, kShiftKey)); }, upARow },
        { "quick ramp",
          [this]
          {
              roll->rampDepth = 4.0;
              key (charKey ('r'));
          },
          [sameCurve] (const NoteData& b, const NoteData& a) { return ! sameCurve (a.PP, b.PP); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        seq.clearHistory();
        importSketch();
        ASSERT_TRUE (key (charKey ('a', kCtrlKey)));
        ASSERT_EQ (roll->selectedNoteIds.size(), static_cast<size_t> (kNotes));
        const auto before = seq.getNotes();
        const int undo = seq.getUndoDepth();
        const auto reads = seq.getNoteLookupReads();

        c.edit();

        // a lookup costs the same for the first note and the last: each note is read a few
        // times, never once for every other note
        EXPECT_LE (seq.getNoteLookupReads() - reads, static_cast<std::uint64_t> (6 * kNotes));
        EXPECT_EQ (seq.getUndoDepth(), undo + 1);
        const auto after = seq.getNotes();
        ASSERT_EQ (after.size(), before.size());
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i)
            changed += after[i].id == before[i].id && c.changed (before[i], after[i]) ? 1 : 0;
        EXPECT_EQ (changed, kNotes);
        auto up = pointer (from, 0);
        up.pressPosition = from;
        roll->releaseAt (up);
    }
}

TEST_F (LargeSelectionTest, HistoryHoldsItsLimitOfWholeTransposesAndCtrlZWalksBackThroughThem)
{
    constexpr int kSteps = 3 * NoteSequence::kMaxHistory;
    importSketch (200);
    ASSERT_TRUE (key (charKey ('a', kCtrlKey)));
    ASSERT_EQ (roll->selectedNoteIds.size(), 200u);
    const int first = firstNote();
    const auto pitchOfFirst = [this, first] { return cachedPitch (first); };

    // up 20 rows and down again, over and over: every step changes every note
    std::vector<std::weak_ptr<const NoteData>> before;  // one note of the list each step replaced
    std::vector<int> pitches { pitchOfFirst() };
    for (int step = 0; step < kSteps; ++step)
    {
        before.push_back (seq.shareNotes()->pointer (0));
        const bool up = (step / 20) % 2 == 0;
        ASSERT_TRUE (key (codeKey (up ? juce::KeyPress::upKey : juce::KeyPress::downKey, kShiftKey)));
        pitches.push_back (pitchOfFirst());
        ASSERT_EQ (pitches.back(), pitches[pitches.size() - 2] + (up ? 1 : -1));
    }
    EXPECT_EQ (seq.getUndoDepth(), NoteSequence::kMaxHistory);
    seq.flushPendingCCLanesAndPurge();
    roll->noteCache.releaseRetired();
    const auto held = std::count_if (before.begin(), before.end(), [] (const auto& w) { return ! w.expired(); });
    // the steps the history can give back, and no other earlier list
    EXPECT_EQ (held, NoteSequence::kMaxHistory);

    // each Ctrl+Z goes back one step, as the Undo button does, until the limit
    for (int press = 1; press <= NoteSequence::kMaxHistory + 20; ++press)
    {
        ASSERT_TRUE (key (charKey ('z', kCtrlKey)));
        const int expected = pitches[static_cast<size_t> (kSteps - std::min (press, NoteSequence::kMaxHistory))];
        ASSERT_EQ (pitchOfFirst(), expected) << "press " << press;
    }
    EXPECT_FALSE (seq.canUndo());
    EXPECT_EQ (seq.getUndoDepth(), 0);
}

TEST_F (LargeSelectionTest, DragOfEveryNoteKeepsTheStacksFoundAtThePressAndRanksTheNotesHeldAtBeatZeroAgain)
{
    // a copy on top of every 50th note, and one a 64th later; the first note's copy half a beat
    // later lies on it once both stop at beat 0
    const auto notes = seq.getNotes();
    for (size_t i = 0; i < notes.size(); i += 50)
    {
        auto n = notes[i];
        seq.addNoteCopy (n);
        n.start += 1.0 / 64.0;
        seq.addNoteCopy (n);
    }
    auto first = *std::min_element (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.start < b.start; });
    ASSERT_EQ (first.start, 0.0);
    first.start = 0.5;
    seq.addNoteCopy (first);
    roll->refreshNoteCache();
    ASSERT_TRUE (key (charKey ('a', kCtrlKey)));
    key (charKey ('e'));
    paintNotes();
    const auto fresh = [this] {
        std::set<int> under, over;
        findStackedNotes (roll->noteCache.get(), [this] (const NoteData& n) { return roll->isFocusedOrSelected (n.id); }, under,
                          over);
        return std::make_pair (under, over);
    };
    const auto atPress = fresh();
    ASSERT_FALSE (atPress.first.empty());
    ASSERT_EQ (std::make_pair (roll->notePass.stackedUnderIds, roll->notePass.stackedOverIds), atPress);
    const int undo = seq.getUndoDepth();

    press (onNote (firstNote(), 0.5f));
    ASSERT_TRUE (roll->press.selectionMove.active);
    const int searches = roll->notePass.stackedSearches;
    const int pressed = firstNote();
    const double pressedStart = cached (pressed).start;
    for (int step = 1; step <= 6; ++step)
    {
        SCOPED_TRACE (step);
        dragTo (by (from, step % 3 + 1.0, step % 2 == 0 ? 2.0 : -1.0));
        paintNotes();
        ASSERT_NE (cached (pressed).start, pressedStart);
        EXPECT_EQ (roll->notePass.stackedSearches, searches);  // the shape is the press's
        EXPECT_EQ (std::make_pair (roll->notePass.stackedUnderIds, roll->notePass.stackedOverIds), fresh());
    }

    // a beat left the first notes stop at beat 0: the notes there change shape and are ranked
    // again, the rest keep the press's stacks, all without a search of every note
    dragTo (by (from, -1.0, 0.0));
    paintNotes();
    const auto clamped = fresh();
    EXPECT_NE (clamped, atPress);
    EXPECT_EQ (std::make_pair (roll->notePass.stackedUnderIds, roll->notePass.stackedOverIds), clamped);
    for (const auto& [beats, rows] : std::vector<std::pair<double, double>> { { -2.5, 0.0 }, { -4.0, 1.0 }, { -1.5, 1.0 } })
    {
        SCOPED_TRACE (beats);
        dragTo (by (from, beats, rows));
        paintNotes();
        EXPECT_EQ (std::make_pair (roll->notePass.stackedUnderIds, roll->notePass.stackedOverIds), fresh());
    }
    // and back to a place where nothing clamps
    dragTo (by (from, 2.0, 1.0));
    paintNotes();
    EXPECT_EQ (std::make_pair (roll->notePass.stackedUnderIds, roll->notePass.stackedOverIds), fresh());
    EXPECT_EQ (fresh(), atPress);
    EXPECT_EQ (roll->notePass.stackedSearches, searches);

    auto up = pointer (by (from, 2.0, 1.0), 0);
    up.pressPosition = from;
    roll->releaseAt (up);
    EXPECT_EQ (seq.getUndoDepth(), undo + 1);
}

TEST_F (LargeSelectionTest, DragOfEveryNoteLandsAsOneRewriteFromThePressAndUndoesInOneStep)
{
    // a few notes bent far up and down, so that moves by rows clamp them at a key's end
    {
        auto notes = seq.getNotes();
        for (size_t i = 3; i < notes.size(); i += 97)
            notes[i].PP = PitchPointList { PitchPoint { 0.0, i % 2 == 0 ? 50.0 : -50.0 }, PitchPoint { 1.0, 0.0 } };
        seq.setNotes (notes);
        roll->refreshNoteCache();
    }
    ASSERT_TRUE (key (charKey ('a', kCtrlKey)));
    key (charKey ('e'));
    paintNotes();
    const auto atPress = seq.getNotes();
    const int undo = seq.getUndoDepth();
    const int pressed = firstNote();
    const auto origin = cached (pressed);
    press (onNote (pressed, 0.5f));
    ASSERT_TRUE (roll->press.selectionMove.active);

    // every note as the store puts each one from its press place, one by one
    const auto rewrite = [&atPress] (double beats, int rows) {
        NoteSequence reference;
        reference.setNotes (atPress);
        auto notes = reference.getNotes();  // under ids of its own
        for (size_t i = 0; i < notes.size(); ++i)
            reference.setNotePitchAndStartById (notes[i].id, std::clamp (atPress[i].nn + rows, 0, 127),
                                                std::max (0.0, atPress[i].start + beats));
        notes = reference.getNotes();
        for (size_t i = 0; i < notes.size(); ++i)
            notes[i].id = atPress[i].id;
        return notes;
    };
    const auto places = [] (const NoteList& notes) {
        std::vector<std::tuple<int, int, double, double>> out;
        for (const auto& n : notes)
            out.emplace_back (n.id, n.nn, n.start, n.mp);
        return out;
    };
    struct Step
    {
        const char* name;
        double beats;
        int rows;
        bool clamps;  // some note stops at beat 0 or at a key's end
    };
    // the notes' keys lie in 54..73, the first starts at beat 0 and the pressed one at 2 or later;
    // a note bent 50 semitones up stops at key 77, one bent 50 down at key 50
    const Step steps[] { { "right and up", 3.0, 2, false }, { "left past beat 0", -2.0, -1, true },
                         { "up past a key's end", 1.0, 15, true }, { "down past a key's end", 2.0, -15, true },
                         { "back right", 5.0, 0, false } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        dragTo (by (from, step.beats, step.rows));
        paintNotes();
        const double beats = cached (pressed).start - origin.start;
        const int rows = cached (pressed).nn - origin.nn;
        ASSERT_NEAR (beats, step.beats, 1.0e-9);
        ASSERT_EQ (rows, step.rows);
        const auto expected = rewrite (beats, rows);
        EXPECT_EQ (places (seq.getNotes()), places (expected));
        int clamped = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            clamped += expected[i].nn != atPress[i].nn + rows || expected[i].start != atPress[i].start + beats ? 1 : 0;
        EXPECT_EQ (clamped > 0, step.clamps);

        // the selection's box and the repeat span follow the moved notes
        SelectionExtent fresh;
        fresh.startBeat = 1.0e18;
        fresh.endBeat = -1.0e18;
        for (const auto& n : roll->noteCache)
        {
            fresh.startBeat = std::min (fresh.startBeat, n.start);
            fresh.endBeat = std::max (fresh.endBeat, n.getEnd());
        }
        const auto box = roll->getSelectionBounds();
        EXPECT_EQ (box.startBeat, fresh.startBeat);
        EXPECT_EQ (box.endBeat, fresh.endBeat);
        roll->boxes.selectionExtent = {};
        const auto anew = roll->getSelectionBounds();
        EXPECT_EQ (std::make_pair (box.lowPitch, box.highPitch), std::make_pair (anew.lowPitch, anew.highPitch));
        roll->trackRepeatSpanRange();
        EXPECT_EQ (roll->hits.repeatSpan.lastStart, fresh.startBeat);
        EXPECT_EQ (roll->hits.repeatSpan.lastEnd, fresh.endBeat);
    }

    const auto last = by (from, steps[4].beats, steps[4].rows);
    auto up = pointer (last, 0);
    up.pressPosition = from;
    roll->releaseAt (up);
    EXPECT_EQ (places (seq.getNotes()), places (rewrite (steps[4].beats, steps[4].rows)));
    EXPECT_EQ (seq.getUndoDepth(), undo + 1);
    ASSERT_TRUE (key (charKey ('z', kCtrlKey)));
    EXPECT_EQ (places (seq.getNotes()), places (atPress));
    EXPECT_EQ (seq.getUndoDepth(), undo);
}

TEST_F (LargeSelectionTest, OverviewWaitsForTheReleaseOfADragThenShowsAFreshDraw)
{
    roll->navBarVisible = true;
    roll->navFloating = false;
    roll->updateHeaderLayout();
    const auto paintAll = [this] {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    };
    ASSERT_TRUE (key (charKey ('a', kCtrlKey)));
    key (charKey ('e'));
    paintAll();
    ASSERT_FALSE (roll->nav.stripRect.isEmpty());
    const int renders = roll->nav.overviewRenders;
    ASSERT_GE (renders, 1);
    const auto strip = roll->nav.stripRect.expanded (2.0f).getSmallestIntegerContainer();

    const auto range = roll->nav.rangeVersion;
    press (onNote (firstNote(), 0.5f));
    ASSERT_TRUE (roll->press.selectionMove.active);
    for (int step = 1; step <= 5; ++step)
    {
        clock.advance (300.0);
        dragTo (by (from, step * 2.0, 3.0 * (step % 2)));
        paintAll();
        EXPECT_EQ (roll->nav.overviewRenders, renders) << "step " << step;
        EXPECT_EQ (roll->nav.rangeVersion, range) << "step " << step;
        EXPECT_FALSE (timerClosingAreas (*roll).intersects (strip)) << "step " << step;
    }
    const auto last = by (from, 10.0, 3.0);
    auto up = pointer (last, 0);
    up.pressPosition = from;
    roll->releaseAt (up);
    ASSERT_FALSE (roll->press.selectionMove.active);
    EXPECT_TRUE (timerClosingAreas (*roll).intersects (strip) || roll->nav.overviewKey.version == roll->cacheVersion);
    clock.advance (300.0);
    paintAll();
    EXPECT_EQ (roll->nav.overviewRenders, renders + 1);
    EXPECT_EQ (roll->nav.overviewKey.version, roll->cacheVersion);

    // the picture equals one drawn from scratch for the moved notes
    const auto shown = roll->nav.overview.createCopy();
    const auto rows = std::make_pair (roll->nav.lowestRow, roll->nav.highestRow);
    roll->nav.overviewValid = false;
    roll->nav.rangeVersion = std::numeric_limits<std::int64_t>::min();
    paintAll();
    EXPECT_EQ (std::make_pair (roll->nav.lowestRow, roll->nav.highestRow), rows);
    ASSERT_EQ (roll->nav.overviewRenders, renders + 2);
    const auto& again = roll->nav.overview;
    ASSERT_EQ (shown.getBounds(), again.getBounds());
    int differ = 0;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            differ += shown.getPixelAt (x, y) != again.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differ, 0);
}

} // namespace tq::test
