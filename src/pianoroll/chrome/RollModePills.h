#pragma once

// The status pills at the bottom right of the note area and the playback cursor with its
// trigger-voice cursors and stop line.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tq
{

// Pill ids; pill id n stores its rectangle in slot n - 1.
enum ModePillId : int
{
    kPillTimeSnap = 1, kPillPitchSnap, kPillScaleLock, kPillPoints, kPillTuning, kPillGridDivision, kPillEdo
};

struct ModePill
{
    juce::String text;
    juce::Colour colour;
    bool dimmed = false;
    int id = 0;
};

// What the pills show, read from the roll at paint time.
struct ModePillInputs
{
    int edoDivisions = 12;
    bool timeSnap = true, pitchSnap = true;
    bool altHeld = false, ctrlHeld = false;
    bool showPoints = true;
    bool tuningLoaded = false, tuningSnap = false;
    juce::String tuningName;
    juce::String gridDivisionLabel;
    juce::String pencilLength;  // the length a Pencil click gives, when it is not one grid step
    bool scaleHighlight = false, scaleLock = false;
    juce::Colour play, accent;
};

// The Pencil's length for the grid pill ("8 beats", "0.5 beats"); empty when it is one grid step.
juce::String pencilLengthText (double length, double gridStep);

// The pills in drawing order.
std::vector<ModePill> buildModePills (const ModePillInputs& in);

// One trigger voice as the processor publishes it.
struct TriggerVoiceView
{
    bool active = false;
    double start = 0.0;      // beat the voice started at
    double offset = 0.0;     // beat of the sketch it plays from
    double length = -1.0;    // its loop length; 0 or less: plays on
    double loopStart = 0.0;  // where a repeat starts, from the offset
    int colourIndex = 0;
};

// The sketch beat a voice plays at playhead beat m; none when it has not started, has ended
// without the loop, or lies before the sketch.
std::optional<double> triggerVoiceBeat (const TriggerVoiceView& voice, double m, bool loopOn);

// The trigger cue palette, by colour index mod 8.
juce::Colour triggerCueColour (int index);

struct RollPillState
{
    std::array<juce::Rectangle<float>, 7> rects;  // by pill id - 1; empty when not drawn

    // Filled by the tuning feature: the loaded tuning's name.
    std::function<juce::String()> tuningName;
};

struct RollPlaybackCursorState
{
    double lastPlayingBeat = -1.0;
    double stopBeat = -1.0;
    // The stamp and brush panels, left out of the cursor (stored by their panels).
    juce::Rectangle<float> stampPanelRect, brushPanelRect;
};

} // namespace tq
