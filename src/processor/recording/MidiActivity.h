#pragma once

// How long ago MIDI reached the instrument, for the recording modal's activity dot: the last
// block that saw any message, or the last message of one of the enabled hardware inputs.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tq
{

class TonquillAudioProcessor;

// Milliseconds since then, or -1 when nothing arrived yet.
std::int64_t msSinceMidiSeen (const TonquillAudioProcessor& processor, const juce::StringArray& enabledInputs);

} // namespace tq
