// The factory the VST3 wrapper calls for each new instance of the Audio Send.

#include "audiosend/VoiceSendProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tq::VoiceSendProcessor();
}
