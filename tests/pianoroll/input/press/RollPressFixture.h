#pragma once

// The roll of RollFixture.h with press helpers: pointer records made without a display, the
// places of cached notes, and the roll's MIDI exit captured.

#include "pianoroll/core/RollFixture.h"

#include <string>
#include <vector>

namespace tq::test
{

class RollPressTest : public RollTest
{
protected:
    using Mods = juce::ModifierKeys;
    static constexpr int kLeft = Mods::leftButtonModifier;
    static constexpr int kRight = Mods::rightButtonModifier;
    static constexpr int kMiddle = Mods::middleButtonModifier;
    static constexpr int kShift = Mods::shiftModifier;
    static constexpr int kCtrl = Mods::ctrlModifier;
    static constexpr int kAlt = Mods::altModifier;

    void SetUp() override
    {
        RollTest::SetUp();
        roll->clock = &clock;
        roll->scrollRows = 50.0f;  // notes 52 .. 77 in view
        roll->viewStartBeat = 0.0f;
        roll->midiOut = [this] (const juce::MidiMessage& m) { sent.push_back (m); };
    }

    static RollPointer pointer (juce::Point<float> at, int mods = kLeft, int clicks = 1)
    {
        RollPointer p;
        p.position = p.pressPosition = at;
        p.modifiers = Mods (mods);
        p.clickCount = clicks;
        return p;
    }

    void pressAt (juce::Point<float> at, int mods = kLeft, int clicks = 1)
    {
        roll->pressAt (pointer (at, mods, clicks));
    }

    // A note added and cached.
    int addNote (int pitch, double start, double len)
    {
        const int id = seq.addNote (pitch, start, len);
        roll->refreshNoteCache();
        return id;
    }

    // The middle of a cached note's body, at a fraction of its length.
    juce::Point<float> onNote (int id, float fraction = 0.5f)
    {
        const auto n = cached (id);
        const float left = roll->beatToX (n.start);
        const float right = roll->beatToX (n.start + n.len);
        return { left + (right - left) * fraction, roll->noteNumberToY (n.nn) + roll->getRowHeight() * 0.5f };
    }

    // An empty place of the note grid.
    juce::Point<float> emptyCanvas() const
    {
        return { roll->beatToX (6.5), roll->noteNumberToY (55) + roll->getRowHeight() * 0.5f };
    }

    int undoDepth() const { return seq.getUndoDepth(); }

    // A controller lane with these points, shown in the EXPRESSION panel; returns its id.
    int addControllerLane (CCPointList points)
    {
        const int id = seq.addCCLane (7, "Volume");
        seq.setCCLanePoints (id, points);
        seq.flushPendingCCLanesAndPurge();
        roll->expressionLaneTab = kExpressionController;
        roll->expressionCcLaneId = id;
        roll->refreshCCLaneCache();
        return id;
    }

    SteppedRollClock clock;
    std::vector<juce::MidiMessage> sent;
};

} // namespace tq::test
