#pragma once

// The timer step of the note-strike labels: while the transport plays, every note whose start
// the playhead crosses gets a label that follows its pitch, rises and fades. Only the labels'
// old and new rectangles are repainted. Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <set>

namespace tq
{

class PianoRollEditor;

class RollStrikeLabelTick
{
public:
    static constexpr int kMaxLabels = 64;
    static constexpr double kFadeMs = 550.0;
    static constexpr double kMaxLifeMs = 6000.0;

    explicit RollStrikeLabelTick (PianoRollEditor& roll);
    ~RollStrikeLabelTick();

    static void installInto (PianoRollEditor& roll);
    static RollStrikeLabelTick* of (const PianoRollEditor& roll);

    // Births, fades and removes labels; the roll's timer runs it first on every tick. Returns
    // the area it repainted (empty: none).
    juce::Rectangle<int> tickStrikeLabels();
    // Moves every label to its rectangle at `now` and repaints the old and new areas with dirty.
    juce::Rectangle<int> repaintNoteStrikes (double now, juce::Rectangle<float> dirty);

    std::set<int> seenIds;       // the note ids present at the previous tick
    double lastPlayhead = -1.0;  // -1: none
    double typicalStep = 0.05;   // beats per tick while playing normally

private:
    PianoRollEditor& roll;
};

} // namespace tq
