// The instrument's processor factory: every build of the instrument creates its processor here.

#include "processor/TonquillAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tq::TonquillAudioProcessor();
}
