#pragma once

// The Visualizer's capture and the Wave view's window choice, without a component: a snapshot
// of the processor's capture rings each tick, the lock frequency, and which stretch of the ring
// the trace shows (triggered on a rising crossing, aligned to the beat grid, or the newest).

#include "processor/engine/ScopeCaptureRing.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tq
{

enum class WaveLock
{
    follow = 0,
    midi = 1,
    snap = 2,
    free = 3
};

// The snapshot of the two rings and the running sample count.
struct ScopeSnapshot
{
    static constexpr int kRing = ScopeCaptureRing::kSize;
    std::array<float, kRing> left{}, right{};
    int copiedWriteIndex = 0;
    std::int64_t lastWriteIndex = -1;
    std::int64_t absolutePosition = 0;
    int silentFrames = 0;

    // Copies the left ring (and the right one too when `both`) and counts the silent frames.
    void take (const ScopeCaptureRing& leftRing, const ScopeCaptureRing* rightRing);
    float at (std::int64_t ringPosition) const { return left[static_cast<size_t> (ringPosition & (kRing - 1))]; }
};

// What the window choice reads besides the snapshot.
struct WaveInputs
{
    WaveLock lock = WaveLock::follow;
    double frequency = 0.0;  // the lock frequency (Follow, MIDI)
    double sampleRate = 44100.0;
    double bpm = 120.0;
    int snapDivision = 2;  // 1/16, 1/8, 1/4, 1/2, 1 bar
    bool transportPlaying = false;
    int blockStartIndex = 0;
    double blockStartBeat = 0.0;
};

// The trigger's memory between ticks and the window it chose.
struct WaveWindow
{
    std::int64_t lastTriggerPos = -1;
    int lastPeriod = 0;
    float windowStart = 0.0f;   // ring position, may be fractional
    float windowLength = 4096.0f;
    int snapMarker = -1;        // Snap: where the new samples end in the window, -1 none

    void choose (const ScopeSnapshot& s, const WaveInputs& in);

private:
    void trigger (const ScopeSnapshot& s, const WaveInputs& in);
};

inline const char* const kLockModeTexts[] = { "Follow", "MIDI", "Snap", "Free" };
inline const char* const kSnapDivisionTexts[] = { "1/16", "1/8", "1/4", "1/2", "1 bar" };

// Beats of a snap division: 0.25, 0.5, 1, 2 or 4.
double snapDivisionBeats (int division);
// The root mean square of the left copy over [start, start + length).
float waveWindowRms (const ScopeSnapshot& s, float start, float length);
// The Follow frequency after one tick: the held note when above 20 Hz, else 4 % lower; 0 below 15.
float nextFollowFrequency (float current, float source);
// The trace colour: the custom one, else (by volume) accent -> amber -> red with the level, else the accent.
juce::Colour waveTraceColour (bool hasCustom, juce::Colour custom, bool byVolume, float rms, juce::Colour accent);
// The trace of a window drawn into an area of w x h pixels at (0, 0): glow, line and the snap marker.
void renderWaveTrace (juce::Graphics& g, const ScopeSnapshot& s, int w, int h, juce::Colour colour, float windowStart,
                      float windowLength, int snapMarker);

// Blends every pixel of an opaque (RGB) image toward a translucent colour, with the very result
// of filling the image with it, in one pass over its bytes.
void fadeOpaqueImage (juce::Image& image, juce::Colour towards);

} // namespace tq
