#pragma once

// Helpers of the processor tests: a private temporary folder and MIDI buffer inspection.

#include "support/ScratchTempFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tq::test
{

class ScratchFolder
{
public:
    ScratchFolder()
        : folder(tq::test::makeUniqueTempFolder("tq-proc-test-"))
    {
    }
    ~ScratchFolder() { folder.deleteRecursively(); }
    const juce::File& get() const noexcept { return folder; }
    juce::File child(const juce::String& name) const { return folder.getChildFile(name); }

private:
    juce::File folder;
};

inline std::vector<juce::MidiMessage> messagesOf(const juce::MidiBuffer& buffer)
{
    std::vector<juce::MidiMessage> out;
    for (const auto e : buffer)
        out.push_back(e.getMessage());
    return out;
}

}  // namespace tq::test
