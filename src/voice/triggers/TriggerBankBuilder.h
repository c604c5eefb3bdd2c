#pragma once

// The classifier bank from the pad list: templates, weights learned across pads, per-pad
// thresholds, level, brightness and tilt ranges and the per-kind values.

#include "voice/engine/TriggerBank.h"
#include "voice/panel/PercussiveTrigger.h"

#include <vector>

namespace tq
{

// Per-kind values of the classifier.
struct TriggerKindValues
{
    int minFrames;
    float voicedVeto, quietRangeDb, brightTolerance, decayRatio;
    bool silent;
    float thresholdMargin;
};
// A kind outside 0..5 gets Auto's values.
TriggerKindValues triggerKindValues (int kind) noexcept;

// Fills `entries` (8 of them) from the first eight pads; returns the pad count. `frameMs` is the
// analysis hop in milliseconds.
int buildTriggerBank (const std::vector<PercussiveTrigger>& pads, double frameMs, TriggerBankEntry* entries) noexcept;

// Builds and publishes the bank, then stores the triggers-live flag (active and a pad taught).
void publishTriggerBank (TriggerBank& bank, const std::vector<PercussiveTrigger>& pads, double frameMs, bool active) noexcept;

} // namespace tq
