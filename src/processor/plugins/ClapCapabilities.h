#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

struct clap_output_events;

namespace tq
{

// Optional interface of a processor run by the CLAP wrapper: the wrapper finds it with a
// dynamic_cast and asks it about ports and outgoing events. Other builds ignore it.
class ClapCapabilities
{
public:
    virtual ~ClapCapabilities() = default;

    // Whether the given input bus is the main input port.
    virtual bool isMainInputBus (int inputBusIndex) const { return inputBusIndex == 0; }

    // Whether the note port adds the CLAP note dialect to the dialects it supports.
    virtual bool offersClapNoteDialect (bool isInput) const { return false; }

    // Whether the note port announces the CLAP note dialect as the preferred one.
    virtual bool prefersClapNoteDialect (bool isInput) const { return false; }

    // Whether the processor pushes the block's outgoing events itself.
    virtual bool supportsOutboundEvents() const { return false; }

    // Pushes the block's outgoing MIDI to the host's output queue; runs on the audio thread
    // right after the block, only while supportsOutboundEvents() is true.
    virtual void addOutboundEventsToQueue (const clap_output_events* queue, const juce::MidiBuffer& midi,
                                           int sampleOffset)
    {
    }
};

} // namespace tq
