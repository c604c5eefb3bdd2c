// JUCE's audio-processors module in one translation unit, as the framework builds it, with the
// process-lifetime reference to its VST3 run loop (src/hosting/Vst3RunLoop.h): the run loop's
// type is declared only inside the module.

#include <juce_audio_processors/juce_audio_processors.cpp>

namespace tq
{

void keepVst3RunLoopForProcess()
{
   #if JUCE_PLUGINHOST_VST3 && (JUCE_LINUX || JUCE_BSD)
    static const juce::SharedResourcePointer<juce::RunLoop> runLoop;
   #endif
}

} // namespace tq
