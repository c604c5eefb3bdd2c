#pragma once

// The synth panel's control table and the edits its knobs, pads and menus make, as functions
// of the engine so that they are tested without a window. Message thread.

#include "instruments/panels/PanelDisplay.h"
#include "instruments/synth/BuiltInSynth.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

namespace synthpanel
{
constexpr int knobCount = 24;
enum Knob : int { wave = 0, octave, semitone, level, phase, randomness, voices, detune, blend, width, attack, hold,
                  decay, sustain, release, cutoff, resonance, drive, mix, macro1, macro4 = 22, glide };
}

juce::String synthKnobLabel(int id);
juce::String synthKnobValueText(const BuiltInSynth& synth, int id);
float synthKnobNorm(const BuiltInSynth& synth, int id);
// Route destination of a knob, or -1.
int synthKnobDestination(int id);
juce::String synthDestinationName(int destination);
juce::String synthSourceName(int source);
juce::Colour synthSourceColour(int source);
juce::String synthOscShapeName(int shape);

// State of a knob drag taken at the press.
struct SynthKnobDragStart
{
    float startY = 0;
    int shape = 0, octave = 0, semitone = 0, voices = 1;
};
SynthKnobDragStart takeKnobDragStart(const BuiltInSynth& synth, float y);
// dy: movement up since the previous event; up: movement up since the press.
void applySynthKnobDrag(BuiltInSynth& synth, int id, const SynthKnobDragStart& start, float dy, float up);
void resetSynthKnob(BuiltInSynth& synth, int id);

// Pads: 0 pressure, 1 slide, 2 pan, 3 velocity.
bool isPadEndHandle(int pad, const juce::Rectangle<float>& rect, float x);
void applySynthPadDrag(BuiltInSynth& synth, int pad, bool endHandle, const juce::Rectangle<float>& rect, float x, float y);
void resetSynthPad(BuiltInSynth& synth, int pad);

// Release-curve drag from the envelope graph's stored geometry.
void applyReleaseCurveDrag(BuiltInSynth& synth, float graphTop, float graphHeight, float y);

// Menu results.
void applySynthSettingsMenuResult(BuiltInSynth& synth, int result);
// Returns false when the result addressed a route outside the list (nothing to repaint).
bool applySynthRouteMenuResult(BuiltInSynth& synth, int result, int destination, int source);
juce::String synthRouteTitle(const BuiltInSynth& synth, int route, const juce::String& name);
juce::String synthVelocityTargetsText(const BuiltInSynth& synth);

}  // namespace tq
