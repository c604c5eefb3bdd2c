#pragma once

// What the Preferences pages ask about the running build: the wrapper of the roll's processor
// and whether the host is Bitwig Studio. The real checks unless replaced (a test standing in for
// a host); message thread only.

#include "processor/plugins/PluginWrapper.h"

#include <functional>

namespace tq
{

struct RollBuildChecks
{
    std::function<WrapperKind (const juce::AudioProcessor& processor)> wrapperKind;
    std::function<bool()> bitwigHost;

    WrapperKind kindOf (const juce::AudioProcessor& processor) const
    {
        return wrapperKind ? wrapperKind (processor) : wrapperKindOf (processor);
    }
    bool isBitwig() const { return bitwigHost ? bitwigHost() : isBitwigHost(); }
};

// The process-wide checks the pages use.
inline RollBuildChecks& rollBuildChecks()
{
    static RollBuildChecks checks;
    return checks;
}

} // namespace tq
