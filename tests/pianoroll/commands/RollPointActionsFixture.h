#pragma once

// The roll on a real processor's sequence with a stepped clock and fake keys, plus small
// helpers to place notes and find them on screen.

#include "pianoroll/input/keys/RollKeyboardFixture.h"
#include "files/NoteFixtures.h"
#include "support/PointBuilders.h"

#include <initializer_list>
#include <utility>

namespace tq::test
{

class RollPointActionsTest : public RollKeyboardTest
{
protected:
    NoteSequence& seq() { return processor->mainSequence; }

    int add (NoteData n)
    {
        const int id = seq().addNoteCopy (std::move (n));
        roll->refreshNoteCache();
        return id;
    }

    static NoteData curve (int nn, double start, double len, std::initializer_list<std::pair<double, double>> points)
    {
        auto n = makeNote (nn, start, len);
        n.PP = tq::testing::pitchCurve (points);
        return n;
    }

    const NoteData* note (int id)
    {
        roll->refreshNoteCache();
        return roll->findCachedNote (id);
    }

    // The centre of a plain note's body.
    juce::Point<float> centreOf (int id)
    {
        const auto* n = note (id);
        return { roll->beatToX (n->start + n->len * 0.5), roll->pitchToY (n->nn + n->mp) + roll->getRowHeight() * 0.5f };
    }

    juce::Point<float> pointOf (int id, int index)
    {
        const auto* n = note (id);
        return roll->pitchPointPosition (*n, roll->placeNote (*n), index);
    }

    static RollPointer leftPress (juce::Point<float> at)
    {
        RollPointer p;
        p.position = p.pressPosition = at;
        p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        p.clickCount = 1;
        return p;
    }

    juce::String hint() const { return roll->hintText; }
};

} // namespace tq::test
