#pragma once

// The Groove view's maths without a component: note starts become dots on a beat clock (the
// downbeat at the bottom, the off-beat eighth at the top), louder further out; dots fade, and
// with SUSTAIN a held note's dot travels with the playhead until its note or the transport ends.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace tq
{

// A note start reported by the roll.
struct GrooveHit
{
    float beatPhase = 0.0f;  // start beat minus its floor
    float velocity = 0.0f;   // 0..1
    double startBeat = 0.0, endBeat = 0.0;
};

struct GrooveDot
{
    float x = 0.0f, y = 1.0f;  // sin and cos of the angle
    float velocity = 0.0f;
    double timeMs = 0.0;       // made, or released
    float beatPhase = 0.0f;
    double startBeat = 0.0, endBeat = 0.0;
    bool held = false;
};

struct GrooveState
{
    static constexpr size_t kMaxDots = 160;
    std::vector<GrooveDot> dots;  // oldest first
    double lastPolledBeat = -1.0;
    double lastBeatSeen = -1.0;
    double lastBeatChangeMs = 0.0;
};

using GrooveHitsBetween = std::function<std::vector<GrooveHit> (double fromBeat, double toBeat)>;

// One 16 ms tick: new dots for the notes that started since the last poll (when both links are
// set), held dots moved or released, faded dots removed, the newest 160 kept. Returns whether
// any dot remains.
bool tickGroove (GrooveState& state, const std::function<double()>& playheadBeat, const GrooveHitsBetween& hitsBetween,
                 bool sustain, float fadeSeconds, double nowMs);

// Lets go of every held dot (SUSTAIN off).
void releaseHeldDots (GrooveState& state, double nowMs);

// 1 for a held dot, else what is left of its fade (<= 0: gone).
float grooveDotLife (const GrooveDot& dot, double nowMs, float fadeSeconds);
// The dot's distance from the centre on a clock of radius R.
float grooveDotRadius (const GrooveDot& dot, float clockRadius);
// A held dot's arc from its start angle to where it is now, within one turn (0: none).
float grooveArcSpan (const GrooveDot& dot);

// The FADE slider's value for a position x on a slider [sliderX, sliderX + width).
float fadeSecondsAt (float x, float sliderX, float width);

// Draws the clock face and the dots centred in `area`.
void drawGrooveClock (juce::Graphics& g, const GrooveState& state, juce::Rectangle<float> area, juce::Colour colour, double nowMs,
                      float fadeSeconds, float scale);

} // namespace tq
