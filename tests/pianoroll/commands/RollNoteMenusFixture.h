/*
 * Runs menu tests against the same view and settings on each run. SetUp keeps three values of the
 * shared settings object, replaces them with known ones and fixes zoom and scroll, and TearDown
 * writes the kept values back. The position helpers turn a note id, or a beat and pitch, into a
 * canvas point under that view, and pressRight feeds such a point to the roll.
 */
#pragma once

// The headless roll with its menus and prompts answered by the test, its MIDI captured, a
// fixed view, and right presses made from synthetic mouse events.

#include "pianoroll/core/RollFixture.h"
#include "RollMenuCapture.h"
#include "pianoroll/core/RollMouseEvents.h"


namespace tq::test
{

class RollNoteMenusTest : public RollTest, protected RollMenuCapture
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& s = AppSettings::getInstance();
        // The getter gives a factor and the setter takes a percentage, so 1.25 is kept as 125.
        // Rounding keeps a float product just below a whole number from losing one percent.
        savedScale = static_cast<int> (std::lround (s.getUiScale() * 100.0f));
        savedClickMode = s.rightClickMode;
        savedPointsMode = s.rightClickPointsMode;
        s.setUiScalePercent (100);
        s.rightClickMode = 0;
        s.rightClickPointsMode = 0;
        roll->zoomX = 4.0f;
        roll->zoomY = 8.0f;
        roll->viewStartBeat = 0.0f;
        roll->scrollRows = 55.0f;
        captureMenusOf (*roll);
        roll->midiOut = [this] (const juce::MidiMessage& m) { midi.push_back (m); };
    }

    void TearDown() override
    {
        // The settings object outlives the test, so values left changed here would reach the next
        // one.
        auto& s = AppSettings::getInstance();
        s.setUiScalePercent (savedScale);
        s.rightClickMode = savedClickMode;
        s.rightClickPointsMode = savedPointsMode;
        RollTest::TearDown();
    }

    void select (std::set<int> ids, int focused = -1)
    {
        roll->selectedNoteIds = std::move (ids);
        roll->focusedNoteId = focused;
    }

    // The middle of a plain note's body.
    juce::Point<float> bodyOf (int id) const
    {
        const auto n = cached (id);
        return { roll->beatToX (n.start + n.len * 0.5), roll->pitchToY (n.getExactPitch()) + roll->getRowHeight() * 0.5f };
    }

    juce::Point<float> pointOf (int id, int index) const
    {
        const auto n = cached (id);
        return roll->pitchPointPosition (n, roll->placeNote (n), index);
    }

    juce::Point<float> at (double beat, double pitch) const
    {
        return { roll->beatToX (beat), roll->pitchToY (pitch) + roll->getRowHeight() * 0.5f };
    }

    bool pressRight (juce::Point<float> where, int extraModifiers = 0)
    {
        // The extra flags are added to the right button's, so a test can hold Ctrl or Shift during
        // the press.
        const juce::ModifierKeys mods (juce::ModifierKeys::rightButtonModifier | extraModifiers);
        return roll->pressRightOnCanvas (RollPointer::pressed (rollMouseEvent (*roll, where.x, where.y, mods), *roll->clock));
    }

    std::vector<int> ids (const RollMenuItems& items) const
    {
        std::vector<int> out;
        for (const auto& item : items)
            out.push_back (item.id);
        return out;
    }

    std::vector<juce::MidiMessage> midi;

private:
    int savedScale = 100, savedClickMode = 0, savedPointsMode = 1;
};

} // namespace tq::test
