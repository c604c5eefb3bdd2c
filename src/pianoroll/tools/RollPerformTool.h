#pragma once

// The Perform tool's press, its channel-16 audition and its paint phase: the take path, the
// status pill, the pitch guide and the "Reduction" card whose settings are shared with MPE
// recording. The take itself is the roll timer's (timerState.take).

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq
{

class PianoRollEditor;
struct RollPointer;

struct PerformCardLayout
{
    juce::Rectangle<float> button, card, slider, sliderTrack, lfoRow;
    std::array<juce::Rectangle<float>, 3> modes {};
};

class RollPerformTool
{
public:
    explicit RollPerformTool (PianoRollEditor& roll);

    void install();
    // The press chain's entry: true when the press was the card's or started a take or an audition.
    bool press (const RollPointer& p);
    void paintOverlay (juce::Graphics& g);

    // The pitch under a roll point; with the scale lock on (12-tone grid, Ctrl up) the nearest
    // scale note.
    double pitchAt (juce::Point<float> at, bool ctrlDown) const;
    // The card's place: `button` is the card button, W the roll's width.
    static PerformCardLayout layoutCard (juce::Rectangle<float> button, int keyboardWidth, int W);

    bool cardOpen = false;
    PerformCardLayout layout;

private:
    bool pressCard (const RollPointer& p);
    PianoRollEditor& roll;
};

} // namespace tq
