#pragma once

// The percussive pads the voice engine matches hits against: written whole by the trigger
// panel, copied whole by the analysis thread.

#include "voice/engine/SeqRecord.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tq
{

struct TriggerBankEntry
{
    static constexpr int kDims = 33;
    static constexpr int kMaxTemplates = 12;

    float weights[kDims];                      // per dimension of the weighted cosine
    float templates[kMaxTemplates][kDims];     // 16 band means, 16 band rises, brightness x 0.25
    std::int32_t templateCount = 0;            // 0: compare with meanProfile; negative: never matches
    float meanProfile[16] = {};
    float quietestDb = -30.0f;                 // velocity floor; also sets the detection gate
    float loudestDb = -6.0f;                   // full velocity
    float riseDb = 6.0f;                       // added to the hit level before the velocity mapping
    float brightLo = 0.0f, brightHi = 1.0f;    // accepted mean centroid
    float matchThreshold = 0.7f;
    std::int32_t guardFrames = 5;
    std::int32_t minFrames = 2;
    float voicedVeto = 0.8f;                   // a hit this clear is voice
    float quietRangeDb = 20.0f;
    float tiltLo = -2.0f, tiltHi = 2.0f;
    float brightTolerance = 0.08f;
    bool cutSelf = false;
    float decayRatio = 0.0f;                   // above 0: the level must still reach this share of the peak
    bool silent = false;                       // a reject pad
    std::int32_t note = 36;
    bool velocityFromHit = true;
    bool hasProfile = false;                   // the pad takes part

    TriggerBankEntry() noexcept
    {
        for (auto& w : weights)
            w = 1.0f;
        for (auto& t : templates)
            for (auto& v : t)
                v = 0.0f;
    }
};

struct TriggerBank
{
    static constexpr int kMaxPads = 8;

    struct Pads
    {
        TriggerBankEntry entries[kMaxPads];
        std::int32_t padCount = 0;
    };

    SeqRecord<Pads> pads;                  // the sequence counter is pads.seq
    std::atomic<bool> triggersLive{ false };

    // Message thread: replaces the pads (count clamped to 0..8).
    void publish(const TriggerBankEntry* entries, int count) noexcept
    {
        Pads p;
        p.padCount = count < 0 ? 0 : (count > kMaxPads ? kMaxPads : count);
        for (int i = 0; i < p.padCount; ++i)
            p.entries[i] = entries[i];
        pads.publish(p);
    }
};

}  // namespace tq
