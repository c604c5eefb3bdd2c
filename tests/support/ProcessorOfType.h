#pragma once

// A processor made as one build (standalone, VST3, CLAP ...) makes it.

#include "processor/core/TonquillAudioProcessor.h"

#include <memory>

namespace tq::test
{

inline std::unique_ptr<TonquillAudioProcessor> makeProcessorOfType (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<TonquillAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

} // namespace tq::test
