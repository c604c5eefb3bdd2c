// The factory the standalone holder and the plug-in wrappers call for each new instance of
// the instrument.

#include "processor/core/TonquillAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tq::TonquillAudioProcessor();
}
