/*
 * Stateless rules that turn tracked frames into note boundaries, pitches, curve positions and lane
 * values. Tests written as !(x > limit) are deliberate: NaN fails every comparison and so lands on
 * the lower limit.
 */
#include "tuning/PitchTrackHelpers.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

bool pitchInRange(float pitch) noexcept { return pitch > 20.0f && pitch < 120.0f; }

}  // namespace

bool isFrameVoicedToStart(const FrameVoicing& voicing, float pitch, float confidence, float gateLevel) noexcept
{
    return confidence >= voicing.confidenceThreshold && gateLevel >= voicing.gateThreshold && pitchInRange(pitch);
}

bool isFrameVoicedToHold(const FrameVoicing& voicing, float pitch, float confidence, float gateLevel) noexcept
{
    // The lower bar stops a note from breaking up when confidence wavers: with a threshold of 0.4
    // the bar is 0.32, so a frame at 0.35 holds a note but cannot open one.
    const float bar = 0.8f * voicing.confidenceThreshold;
    return confidence >= bar && gateLevel >= voicing.gateThreshold && pitchInRange(pitch);
}

int snapPitchToKey(const VoiceKey& key, double pitch) noexcept
{
    if (!std::isfinite(pitch))
        return 0;
    // Clamped first, because converting a double outside the range of int is undefined.
    const double rounded = std::round(std::clamp(pitch, -1.0e6, 1.0e6));
    const int r = static_cast<int>(rounded);
    if (!key.snapToKey || key.mask == 0)
        return r;

    int best = r;
    double bestDistance = -1.0;
    // Distances are taken from the unrounded pitch: in C major 61.4 goes to 62 (0.6 away), not 60
    // (1.4). Going upwards with a strict comparison keeps the lower of two equals.
    for (int n = r - 6; n <= r + 6; ++n)
    {
        const int pc = ((n - key.root) % 12 + 12) % 12;
        if ((key.mask & (1u << pc)) == 0)
            continue;
        const double d = std::abs(pitch - n);
        if (bestDistance < 0.0 || d < bestDistance)
            best = n, bestDistance = d;
    }
    return best;
}

double pieceEndTime(bool renoteLegato, double lastFrameTime, double hop, int e, int noteEnd) noexcept
{
    return lastFrameTime + hop + (renoteLegato && e < noteEnd ? hop : 0.0);
}

double normalisedFrameTime(double frameTime, double noteStart, double noteLength) noexcept
{
    const double x = (frameTime - noteStart) / noteLength;
    if (!(x > 0.0))
        return 0.0;
    return x < 1.0 ? x : 1.0;
}

int laneFrameStride(int printPointsPerBeat, int lanePointsPerBeat, double noteLength, int frameCount) noexcept
{
    const int perBeat = lanePointsPerBeat > 0 ? lanePointsPerBeat : printPointsPerBeat;
    const double wanted = std::ceil(static_cast<double>(perBeat) * noteLength);
    // The upper limit is tested before the cast, so a huge count never reaches int. At 32 points
    // per beat, 2 beats want 64 points, and 640 frames give a stride of 10.
    const int points = wanted >= 512.0 ? 512 : (wanted > 4.0 ? static_cast<int>(wanted) : 4);
    return std::max(frameCount / points, 1);
}

float levelToVelocityLoudness(float level, float loDb, float hiDb) noexcept
{
    if (!(level >= 0.0001f))
        return 0.0f;
    const float db = std::max(20.0f * std::log10(level), -60.0f);
    // A level of 0.1 is -20 dB, which between -34 and -8 gives 14 / 26, about 0.54.
    const float v = (db - loDb) / std::max(hiDb - loDb, 1.0f);
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

float levelToPressure(float level) noexcept { return levelToVelocityLoudness(level, -34.0f, -8.0f); }

}  // namespace tq
