#pragma once

// Modulation that the trigger routes feed into the playback engine each block.

#include <cstdint>

namespace tq
{

// Offsets and overrides for the expression of a group of notes. All zero changes nothing.
struct ExpressionModulation
{
    float pitchOffset = 0.0f;     // semitones
    float pressureOffset = 0.0f;  // 7-bit steps
    float slideOffset = 0.0f;
    bool pressureOverride = false;
    float pressureValue = 0.0f;  // 0..127
    bool slideOverride = false;
    float slideValue = 0.0f;
    bool velocityOverride = false;
    float velocityValue = 0.0f;
    float velocityOffset = 0.0f;
};

// One extra controller sent on every sounding member channel.
struct CcRoute
{
    bool active = false;
    std::int32_t cc = 1;
    std::int32_t value = 0;  // 0..127
    bool absolute = false;   // send value as is; otherwise value - centre + 64
    std::int32_t centre = 0;
};

}  // namespace tq
