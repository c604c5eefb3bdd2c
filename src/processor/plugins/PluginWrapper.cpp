/*
 * Works out wrapper and host from JUCE's own detection, plus two module-wide flags that
 * markClapWrapper stores for the CLAP case, which JUCE leaves undefined.
 */
#include "processor/plugins/PluginWrapper.h"

#include <atomic>

namespace tq
{

namespace
{
std::atomic<bool> clapWrapper { false };
std::atomic<bool> clapHostIsBitwig { false };
} // namespace

void markClapWrapper (const char* hostName)
{
    const juce::String name (juce::CharPointer_UTF8 (hostName != nullptr ? hostName : ""));
    // A prefix match without regard to case, so "bitwig studio 5" counts too; a null name has
    // become an empty one and gives false.
    clapHostIsBitwig.store (name.trim().startsWithIgnoreCase ("Bitwig Studio"));
    // Stored last, so that a thread which sees this flag set also sees the host flag that
    // isBitwigHost reads next.
    clapWrapper.store (true);
}

bool isClapWrapper() noexcept
{
    return clapWrapper.load();
}

WrapperKind wrapperKindOf (const juce::AudioProcessor& processor) noexcept
{
    switch (processor.wrapperType)
    {
        case juce::AudioProcessor::wrapperType_Standalone: return WrapperKind::standalone;
        case juce::AudioProcessor::wrapperType_VST3: return WrapperKind::vst3;
        case juce::AudioProcessor::wrapperType_Undefined:
            return isClapWrapper() ? WrapperKind::clap : WrapperKind::other;
        default: return WrapperKind::other;
    }
}

bool isBitwigHost()
{
    if (isClapWrapper())
        return clapHostIsBitwig.load();

    static const bool juceSaysBitwig = juce::PluginHostType().isBitwigStudio();
    return juceSaysBitwig;
}

bool isArdourHost()
{
    static const bool juceSaysArdour = juce::PluginHostType().isArdour();
    return juceSaysArdour;
}

} // namespace tq
