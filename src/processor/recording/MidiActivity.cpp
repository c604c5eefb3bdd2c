/*
 * Takes the smallest age among the host's MIDI and the enabled devices, so the most recent source
 * decides.
 */
#include "processor/recording/MidiActivity.h"

#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>

namespace tq
{

std::int64_t msSinceMidiSeen (const TonquillAudioProcessor& processor, const juce::StringArray& enabledInputs)
{
    std::int64_t best = -1;
    const auto keep = [&best] (std::int64_t ms)
    {
        // Negative ages mean no activity and are skipped: 500, -1 and 120 give 120.
        if (ms >= 0)
            best = best < 0 ? ms : std::min (best, ms);
    };
    // 0 stands for no host message yet, not for a time.
    if (const auto host = processor.midiInputQueue.lastMidiMessageMs.load(); host != 0)
        keep (static_cast<std::int64_t> (juce::Time::getMillisecondCounter() - host));
    for (const auto& name : enabledInputs)
        keep (processor.msSinceDeviceActivity (name, false));
    return best;
}

} // namespace tq
