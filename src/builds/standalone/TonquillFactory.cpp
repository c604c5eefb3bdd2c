// The factory the standalone holder calls for the instrument processor.

#include "processor/TonquillAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tq::TonquillAudioProcessor();
}
