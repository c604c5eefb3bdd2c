/*
 * Connects the processor to CLAP: it answers which note dialects apply, passes outgoing MIDI with
 * the current bend ranges to clapOutbound, and switches note output. The dialect queries say yes
 * for outputs under Bitwig only. clapNoteOutput is the shared switch, stored by
 * setClapNoteExpressions and read by the queries and on each call that queues events.
 */
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/plugins/PluginWrapper.h"

namespace tq
{

bool TonquillAudioProcessor::offersClapNoteDialect(bool isInput) const
{
    return !isInput && isBitwigHost();
}

bool TonquillAudioProcessor::prefersClapNoteDialect(bool isInput) const
{
    return !isInput && isBitwigHost() && clapNoteOutput.load();
}

bool TonquillAudioProcessor::supportsOutboundEvents() const
{
    return clapOutbound.isNoteMode() || clapNoteOutput.load();
}

void TonquillAudioProcessor::addOutboundEventsToQueue(const clap_output_events* queue, const juce::MidiBuffer& midi,
                                                      int sampleOffset)
{
    ClapOutputRanges ranges;
    ranges.memberBend = engine.getMpeBendRange();
    ranges.managerBend = engine.getManagerBendRange();
    ranges.monoBend = engine.getMonoBendRange();
    ranges.outputMode = midiOutputMode.load();
    ranges.multiChannel = multiChannelOut.load();
    // The flags are read once, in this order: the mode switch first, then a pending reset.
    const bool noteOutput = clapNoteOutput.load();
    // The exchange takes the request and clears it in one step, so a single request resets the
    // output once.
    const bool reset = clapResetRequested.exchange(false);
    clapOutbound.addToQueue(queue, midi, sampleOffset, { noteOutput, reset, isSuspended() }, ranges);
}

// Returns true only when internalAudioEnabled was changed.
bool TonquillAudioProcessor::setClapNoteExpressions(bool on)
{
    clapNoteOutput.store(on && isBitwigHost());
    if (on)
    {
        if (!internalAudioEnabled.load())
            return false;
        internalAudioEnabled.store(false);
        // Remembers that internal audio was turned off here, so that switching note output off
        // turns it on again.
        iaOffBitwig.store(true);
        return true;
    }
    if (!iaOffBitwig.load())
        return false;
    internalAudioEnabled.store(true);
    iaOffBitwig.store(false);
    return true;
}

} // namespace tq
