#pragma once

// The ruler above the note area: its state (collected ticks, scrub line, ruler cursor, red
// range and its close button) and the label and tick rules it draws by.

#include "processor/trigger/TriggerRecords.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq
{

struct RulerTick
{
    float x = 0.0f, top = 0.0f, bottom = 0.0f;
    juce::Colour colour;
};

struct RollRulerState
{
    // Filled by the beat-number phase, drawn by the timeline-bar phase.
    std::vector<RulerTick> ticks;
    // Right-button scrub with Alt held.
    bool scrubbing = false;
    float scrubX = 0.0f;
    // Where pasted notes and playback start; dragged from the ruler.
    double pastePosition = 0.0;
    bool pasteDragging = false;
    // The red range selection and its close button (stored on every paint, empty when not drawn).
    bool rangeOn = false;
    double rangeStart = 0.0, rangeEnd = 0.0;
    bool rangeCloseHovered = false;
    juce::Rectangle<float> rangeCloseRect;
};

// A span marked on the ruler and the note area below it (the red range, the selected cue):
// the ruler band, the area under it and 1-pixel edges at both ends, each at its own alpha.
struct RulerSpanStyle
{
    juce::Colour colour;
    float rulerAlpha = 0.0f, areaAlpha = 0.0f, edgeAlpha = 0.0f;
};
void fillRulerSpan (juce::Graphics& g, float x0, float x1, float rulerTop, float headerH, float bottom,
                    const RulerSpanStyle& style);

// The cues of the open MIDI Triggers dialog: its working copy and its selected cue.
struct RollTriggerDialogCues
{
    const TriggerCueList* cues = nullptr;
    int selected = -1;
};

// The cue palette by colour index (mod 8).
juce::Colour getTriggerCueColour (int colorIndex);
// The colour a cue is drawn in: grey when disabled, lightened when selected and enabled.
juce::Colour triggerCueDrawColour (const TriggerCue& cue, bool selected);
// The name pill's text: the cue's name, or "Trigger " and its number.
juce::String triggerCueName (const TriggerCue& cue, int index);

// One level of sub-beat ticks: the positions inside a beat, their alpha and length in pixels.
struct RulerTickLevel
{
    std::vector<double> fractions;
    float alpha = 0.0f;
    float length = 0.0f;
};

// The sub-beat tick levels shown at this zoom (pixels per beat) for the grid divisions.
std::vector<RulerTickLevel> rulerTickLevels (bool triplet, int divisionsPerBeat, float pixelsPerBeat);

// "bar.beat" of a beat, the start bar's offset (beats) added; the beat index is clamped to
// the numerator and reads 1 when negative.
juce::String rulerBeatLabel (double beat, double startOffset, int numerator, int denominator);

// The label of bar index `bar` (counted from beat 0): its bar number from the start bar, with
// ".beat" added when the start bar has a fraction.
juce::String rulerBarLabel (int bar, double startBar, int numerator, int denominator);

// Every how many bars a label is drawn: 1 when beat numbers are shown or a label fits in one
// bar, otherwise the smallest power of two up to 1024 whose bars hold it.
int rulerBarStride (float labelWidth, float uiScale, double beatsPerBar, double pixelsPerBeat,
                    bool beatNumbersShown);

// The opacity of beat numbers at this zoom: 0 at 14 x scale pixels per beat, 1 from 24 x scale.
float rulerBeatNumberFade (float pixelsPerBeat, float uiScale);

} // namespace tq
