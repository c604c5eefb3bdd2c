#pragma once

// The pad slots' share of a block: the audio thread only tries the slots' lock and skips the
// block while the voice panel holds it.

#include "processor/block/ProcessorBlockState.h"
#include "processor/trigger/TriggerCues.h"

namespace tq
{

// Frees the voices of slots replaced since the last block, then adds every sounding voice to
// the block. False (nothing mixed) while the lock is held elsewhere.
bool mixTriggerPads(TriggerPads& pads, TriggerSampleVoices& voices, juce::AudioBuffer<float>& buffer) noexcept;

}  // namespace tq
