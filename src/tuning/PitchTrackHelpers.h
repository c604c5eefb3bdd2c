#pragma once

// Per-frame and per-note rules for printing a pitch track into the roll: which frames are
// voiced, the key snap of printed notes, piece end times, curve-point positions, expression
// lane density and level mappings. Pure functions: no state, no locks, no allocation.

#include <cstdint>

namespace tq
{

// Thresholds of the voiced-frame tests, compared in single precision.
struct FrameVoicing
{
    float confidenceThreshold = 0.4f;
    float gateThreshold = 0.0f;
};

// Opens a note: confidence >= T, gate level >= G and 20 < pitch < 120. NaN fails.
bool isFrameVoicedToStart(const FrameVoicing& voicing, float pitch, float confidence, float gateLevel) noexcept;

// Keeps a note open: confidence >= 0.8 T (single-precision product), gate level >= G and
// 20 < pitch < 120. NaN fails.
bool isFrameVoicedToHold(const FrameVoicing& voicing, float pitch, float confidence, float gateLevel) noexcept;

// The voice key: bit i of the mask is the pitch class i semitones above the root; 0 = no key.
struct VoiceKey
{
    bool snapToKey = true;
    std::uint16_t mask = 0;
    int root = 0;
};

// A fractional pitch as a note number: rounded (halves away from zero), or the nearest in-key
// note within six semitones of that (the lower of two equally near) when snapping is on and
// the key has a pitch class. A non-finite pitch gives 0.
int snapPitchToKey(const VoiceKey& key, double pitch) noexcept;

// End time of a piece whose last frame has time stamp lastFrameTime, at frame index e
// (exclusive) of a note ending at frame index noteEnd: one hop after the last frame, one more
// with legato when the piece does not end the note.
double pieceEndTime(bool renoteLegato, double lastFrameTime, double hop, int e, int noteEnd) noexcept;

// Position 0..1 of a frame along its note (length above 0).
double normalisedFrameTime(double frameTime, double noteStart, double noteLength) noexcept;

// Frames per printed point of a lane: lanePointsPerBeat (0 = follow printPointsPerBeat) times
// the note length, rounded up and held to 4..512 points; at least 1.
int laneFrameStride(int printPointsPerBeat, int lanePointsPerBeat, double noteLength, int frameCount) noexcept;

// A linear level as 0..1 between loDb and hiDb (0 below a level of 0.0001; the dB value has a
// floor of -60; a range below 1 dB divides by 1).
float levelToVelocityLoudness(float level, float loDb, float hiDb) noexcept;

// The pressure lane's default: levelToVelocityLoudness between -34 and -8 dB.
float levelToPressure(float level) noexcept;

}  // namespace tq
