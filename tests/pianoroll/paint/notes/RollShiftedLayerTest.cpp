// A selection move that moves every note as one, and the Pencil's drag of a selected note with
// the others, show each step as the note layer's image of the press shifted by whole pixels, with
// the notes coming in past the edges and those held at beat 0 drawn: the roll looks as a fresh
// roll of the moved notes does. A step to other rows shifts the image too while no note shows its
// name or takes its colour from its pitch (else the layer is drawn in full), steps that leave
// notes behind draw it as usual, and the release draws it afresh.

#include "pianoroll/core/RollFixture.h"
#include "RollImageCompare.h"

#include "pianoroll/core/RollPointer.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace tq::test
{
namespace
{

class RollShiftedLayerTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        AppSettings::getInstance().autoExpandTimeline = false;
    }

    // Notes before, across and past the view (it starts at beat 8 and shows 64 beats), bent
    // and plain, on keys 50..57; with `pitchColoured`, one note's colour is read from its pitch.
    static NoteList sketch (bool pitchColoured = false)
    {
        NoteList notes;
        for (int i = 0; i < 60; ++i)
        {
            auto n = makeNote (50 + i % 8, 6.0 + i * 1.25, 1.0 + (i % 3) * 0.5);
            if (i % 2 == 0)
                for (int k = 0; k < 6; ++k)
                {
                    PitchPoint p;
                    p.t = k / 5.0;
                    p.p = std::sin (k * 0.9 + i) * 0.8;
                    n.PP.push_back (p);
                }
            notes.push_back (n);
        }
        if (pitchColoured)
            notes[30].exprCol = 3;
        return notes;
    }

    static std::unique_ptr<PianoRollEditor> makeRoll (NoteSequence& s, NoteList notes, const std::set<int>& selected)
    {
        auto r = makeWholePixelRoll (s, std::move (notes), 55.0f);
        r->viewStartBeat = 8.0f;
        r->noteLayer.enabled = true;
        r->selectedNoteIds = selected;
        r->focusedNoteId = selected.empty() ? -1 : *selected.begin();
        return r;
    }

    // The notes' phase at `scale`, of the roll and of a roll made afresh from its notes as they are now.
    juce::Image shown (float scale)
    {
        roll->refreshNoteCache();
        return paintNotesScaled (*roll, scale);
    }

    juce::Image freshPaint (float scale = 1.0f)
    {
        NoteList now;
        for (const auto& n : roll->noteCache)
            now.push_back (n);
        NoteSequence other;
        auto fresh = makeRoll (other, now, roll->selectedNoteIds);
        fresh->focusedNoteId = roll->focusedNoteId;
        fresh->viewStartBeat = roll->viewStartBeat;
        fresh->uiClean = roll->uiClean;
        fresh->refreshNoteCache();
        return paintNotesScaled (*fresh, scale);
    }

    RollPointer pressOn (int id)
    {
        const auto n = cached (id);
        RollPointer p;
        p.position = p.pressPosition = { roll->beatToX (n.start + n.len * 0.5),
                                         roll->pitchToY (n.getExactPitch()) + roll->getRowHeight() * 0.5f };
        p.modifiers = p.globalModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        return p;
    }

    RollPointer moved (const RollPointer& press, double beats, int rows)
    {
        auto q = press;
        q.position.x += roll->getPixelsPerBeat() * static_cast<float> (beats);
        q.position.y -= roll->getRowHeight() * static_cast<float> (rows);
        q.roundedDistance = static_cast<int> (std::lround (q.distanceFromPress()));
        q.largestDistance = q.distanceFromPress();
        return q;
    }

    std::set<int> allIds() const
    {
        std::set<int> ids;
        for (const auto& n : roll->noteCache)
            ids.insert (n.id);
        return ids;
    }
};

struct Step
{
    double beats;
    int rows;
    bool shiftedWithNames;  // drawn by shifting the press's image while notes show their names
};

// The moves of the tests: a step each, out and back, to other rows and to the first beat.
const Step kSteps[] = {
    { 3.0, 0, true },    // notes come in past the left edge, names move off it
    { 5.0, 0, true },
    { -4.0, 0, true },   // and past the right one, names keep to the left one
    { -1.0, 0, true },
    { -1.0, 2, false },  // two rows up: other names, the layer drawn in full; else notes in at the bottom
    { 2.0, 2, true },    // and shifted on from there
    { -3.0, -3, false }, // five rows down: notes in at the top
    { -3.0, 0, false },  // back to the press's rows
    { -9.0, 0, true },   // the first notes held at beat 0
    { -2.0, 0, true },   // and let go again
};

TEST_F (RollShiftedLayerTest, EachStepOfAMoveOfEveryNoteLooksAsAFreshRollOfTheMovedNotes)
{
    // At two scales, with the first beat in view (the notes held there seen); with the notes'
    // names, and without them (clean view), also with a note whose colour is read from its pitch.
    struct View
    {
        float scale, viewStart;
        bool clean, pitchColoured;
    };
    for (const auto& [scale, viewStart, clean, pitchColoured] :
         { View { 1.0f, 8.0f, false, false }, View { 1.5f, 8.0f, false, false }, View { 1.0f, 0.0f, false, false },
           View { 1.0f, 8.0f, true, false }, View { 1.5f, 0.0f, true, false }, View { 1.0f, 8.0f, true, true } })
    {
        SCOPED_TRACE (testing::Message() << "scale " << scale << ", view from beat " << viewStart << (clean ? ", clean" : "")
                                         << (pitchColoured ? ", a note coloured by pitch" : ""));
        roll.reset();
        roll = makeRoll (seq, sketch (pitchColoured), {});
        roll->uiClean = clean;
        roll->viewStartBeat = viewStart;
        roll->refreshNoteCache();
        roll->selectedNoteIds = allIds();
        roll->focusedNoteId = 1;
        shown (scale);
        shown (scale);

        // on a note near the middle of the view, away from the edges that scroll it
        const int pressed = viewStart > 0.0f ? 20 : 12;
        const auto press = pressOn (pressed);
        roll->beginSelectionMove (press, pressed, false);
        shown (scale);  // the press shows
        for (const auto& step : kSteps)
        {
            SCOPED_TRACE (testing::Message() << step.beats << " beats, " << step.rows << " rows");
            roll->dragAt (moved (press, step.beats, step.rows));
            EXPECT_TRUE (roll->notesMoveShift().has_value());
            const int before = roll->noteLayer.shifted.paints;
            const auto image = shown (scale);
            const bool shifted = step.shiftedWithNames || (clean && ! pitchColoured);
            EXPECT_EQ (roll->noteLayer.shifted.paints - before, shifted ? 1 : 0);
            EXPECT_LE (maxChannelDifference (image, freshPaint (scale)), kRounding);
            if (! shifted)
                shown (scale);  // the next step's base
        }
        roll->releaseAt (moved (press, -2.0, 0));
        const int before = roll->noteLayer.shifted.paints;
        EXPECT_LE (maxChannelDifference (shown (scale), freshPaint (scale)), kRounding);
        EXPECT_EQ (roll->noteLayer.shifted.paints, before);
    }
}

TEST_F (RollShiftedLayerTest, ThePencilsDragOfASelectedNoteWithTheOthersShiftsTheLayerAsTheSelectionMoveDoes)
{
    roll = makeRoll (seq, sketch(), {});
    roll->uiClean = true;  // no names: the steps to other rows shift the image too
    roll->tool = kToolPencil;
    roll->refreshNoteCache();
    roll->selectedNoteIds = allIds();
    roll->focusedNoteId = 1;
    shown (1.0f);
    shown (1.0f);
    std::map<int, std::pair<int, double>> origins;
    for (const auto& n : roll->noteCache)
        origins[n.id] = { n.nn, n.start };

    // on a plain note's body near the middle of the view
    const int pressed = 22;
    const auto press = pressOn (pressed);
    roll->pressAt (press);
    ASSERT_TRUE (roll->noteDragging);
    ASSERT_EQ (roll->pencilPress.noteDrag.noteId, pressed);
    EXPECT_EQ (roll->selectedNoteIds.size(), origins.size());
    const int undo = seq.getUndoDepth();
    shown (1.0f);
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE (testing::Message() << step.beats << " beats, " << step.rows << " rows");
        roll->dragAt (moved (press, step.beats, step.rows));
        EXPECT_TRUE (roll->notesMoveShift().has_value());
        const int before = roll->noteLayer.shifted.paints;
        const auto image = shown (1.0f);
        EXPECT_EQ (roll->noteLayer.shifted.paints - before, 1);
        EXPECT_LE (maxChannelDifference (image, freshPaint()), kRounding);
        // every note moved by the pressed note's step, held at the first beat at most
        const auto& at = origins.at (pressed);
        const double beats = cached (pressed).start - at.second;
        for (const auto& n : roll->noteCache)
        {
            const auto& o = origins.at (n.id);
            EXPECT_EQ (n.nn, o.first + step.rows) << "note " << n.id;
            EXPECT_NEAR (n.start, std::max (0.0, o.second + beats), 1.0e-9) << "note " << n.id;
        }
    }
    roll->releaseAt (moved (press, -2.0, 0));
    const int before = roll->noteLayer.shifted.paints;
    EXPECT_LE (maxChannelDifference (shown (1.0f), freshPaint()), kRounding);
    EXPECT_EQ (roll->noteLayer.shifted.paints, before);
    // one undo step puts every note back
    EXPECT_EQ (seq.getUndoDepth(), undo + 1);
    seq.undo();
    roll->refreshNoteCache();
    for (const auto& n : roll->noteCache)
        EXPECT_EQ (std::make_pair (n.nn, n.start), origins.at (n.id)) << "note " << n.id;
}

TEST_F (RollShiftedLayerTest, AMoveThatLeavesNotesBehindOrDuplicatesDrawsTheLayerAsUsual)
{
    for (const bool duplicate : { false, true })
    {
        SCOPED_TRACE (duplicate ? "duplicates" : "some notes selected");
        roll.reset();
        seq.setNotesKeepingIds ({});
        roll = makeRoll (seq, sketch(), {});
        roll->refreshNoteCache();
        auto ids = allIds();
        if (! duplicate)
            ids.erase (7);
        roll->selectedNoteIds = ids;
        roll->focusedNoteId = 1;
        shown (1.0f);
        shown (1.0f);
        auto press = pressOn (20);
        if (duplicate)
            press.modifiers = press.globalModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        roll->beginSelectionMove (press, 20, false);
        shown (1.0f);
        roll->dragAt (moved (press, 3.0, 0));
        EXPECT_FALSE (roll->notesMoveShift().has_value());
        const int before = roll->noteLayer.shifted.paints;
        EXPECT_LE (maxChannelDifference (shown (1.0f), freshPaint()), kRounding);
        EXPECT_EQ (roll->noteLayer.shifted.paints, before);
        roll->releaseAt (moved (press, 3.0, 0));
    }
}

} // namespace
} // namespace tq::test
