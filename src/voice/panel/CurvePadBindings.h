#pragma once

// What the voice panel's twelve curve pads are wired to. Pad 0 is the INPUT page's dynamics
// curve (into the recorder, with the NOTE ON and NOTE OFF gates as its two handles); pads 1..11
// are the expression routes in the panel's pad order (LOUD, MOUTH, NOISE, TONGUE, JAW, PITCH,
// GROWL, RESO, BEND, CLIP, PUNCH), each into its route's curve in the tracker.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq
{

class CurvePad;
class InputRecorder;
class VoiceTracker;

constexpr int kNumCurvePads = 12;
constexpr int kInputCurvePad = 0;

// The tracker route a pad edits (pads 1..11); -1 for the input pad and indices out of range.
int routeOfCurvePad (int pad) noexcept;

// A linear level on the pads' -60..0 dB scale (0..1): (max(20 log10 level, -60) + 60) / 60,
// with levels below 0.001 read as 0.001.
float levelToPadScale (float level) noexcept;
// A gate level on the same scale; 0 for levels at or below 0.
float gateToPadScale (float level) noexcept;
// A position on that scale as the knob's dB value: v x 60 - 60.
double padScaleToDb (float v) noexcept;

struct CurvePadTargets
{
    InputRecorder& recorder;
    VoiceTracker& tracker;
    // The "NOTE ON" and "NOTE OFF" knobs (dB); a null knob leaves its handle read-only.
    std::array<juce::Slider*, 2> gateKnobs {};
};

// Installs the pad's callbacks (curve changed, level, hold or handles) for pad index `pad`.
// Binding the points (bindPoints) is left to the caller; bind the callbacks first, so that a
// stored curve reaches the engine when the points are bound.
void bindCurvePadCallbacks (CurvePad& pad, int padIndex, const CurvePadTargets& targets);

} // namespace tq
