/*
 * Creates the plug-in scanner on the first request and returns the same one afterwards.
 */
#include "processor/core/TonquillAudioProcessor.h"

#include "app/AppSettings.h"

namespace tq
{

PluginScanner& TonquillAudioProcessor::getPluginScanner()
{
    if (pluginScanner == nullptr)
    {
        std::map<juce::String, bool> overrides;
        // The stored tier is reduced to a flag: 0 gives false, any other value true.
        for (const auto& [name, tier] : AppSettings::getInstance().synthTierOverrides)
            overrides[name] = tier != 0;
        pluginScanner = std::make_unique<PluginScanner> (std::move (overrides));
    }
    return *pluginScanner;
}

} // namespace tq
