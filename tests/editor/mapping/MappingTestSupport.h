#pragma once

// A mapping strip on a real processor, with the test synth and test effects made from their
// bundles and put straight into the processor's slots, and the settings it changes put back.

#include "app/AppSettings.h"
#include "editor/mapping/ParamMappingStrip.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace tq::test
{

// The description of the plug-in in a bundle, or null.
inline std::unique_ptr<juce::PluginDescription> describeBundle (const juce::String& bundle)
{
    juce::OwnedArray<juce::PluginDescription> types;
    juce::VST3PluginFormat format;
    format.findAllTypesForFile (types, bundle);
    return types.isEmpty() ? nullptr : std::make_unique<juce::PluginDescription> (*types[0]);
}

// An instance of the plug-in in a bundle, or null.
inline std::unique_ptr<juce::AudioPluginInstance> makeBundleInstance (const juce::String& bundle)
{
    const auto description = describeBundle (bundle);
    juce::VST3PluginFormat format;
    juce::String error;
    return description != nullptr ? format.createInstanceFromDescription (*description, 48000.0, 512, error) : nullptr;
}

inline int findParameterNamed (juce::AudioProcessor& p, const juce::String& name)
{
    const auto& params = p.getParameters();
    for (int i = 0; i < params.size(); ++i)
        if (params[i]->getName (128) == name)
            return i;
    return -1;
}

class StripFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& s = AppSettings::getInstance();
        savedSpaceLock = s.synthSpaceLock;
        savedScale = s.uiScale;
        savedContext = s.pluginContext;
        savedPanelOpen = s.automationPanelOpen;
        processor = std::make_unique<TonquillAudioProcessor>();
        s.pluginContext = false;  // after the processor, which marks a plug-in context
        strip = std::make_unique<ParamMappingStrip>();
        strip->processor = processor.get();
        unmapAll();
    }

    void TearDown() override
    {
        strip.reset();
        processor.reset();
        auto& s = AppSettings::getInstance();
        s.synthSpaceLock = savedSpaceLock;
        s.uiScale = savedScale;
        s.pluginContext = savedContext;
        s.automationPanelOpen = savedPanelOpen;
    }

    // Makes the bundle's plug-in the hosted synth; false when it could not be made.
    bool adoptSynth (const juce::String& bundle)
    {
        const auto description = describeBundle (bundle);
        if (description == nullptr)
            return false;
        juce::String error;
        auto instance = processor->synthHost.getFormatManager().createPluginInstance (*description, 48000.0, 512, error);
        return instance != nullptr && processor->synthHost.adoptPluginInstance (std::move (instance), *description);
    }

    juce::AudioPluginInstance* putEffect (int slot, const juce::String& bundle)
    {
        auto& s = processor->fxChain.slots[static_cast<size_t> (slot)];
        s.instance = makeBundleInstance (bundle);
        if (s.instance != nullptr)
            s.name = s.instance->getName();
        return s.instance.get();
    }

    int synthParameter (const juce::String& name) const
    {
        auto& host = processor->synthHost;
        for (int i = 0; i < host.getNumParameters(); ++i)
            if (host.getParameterName (i) == name)
                return i;
        return -1;
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            strip->timerCallback();
    }

    // The Learn button as a click toggles it.
    void clickLearn() { strip->learnButton.setToggleState (! strip->learnButton.getToggleState(), juce::sendNotificationSync); }

    // Runs the message loop (a plug-in's gesture comes through it) with the strip's own timer
    // stopped, so that only the test's ticks drive it.
    void pump (int ms)
    {
        strip->stopTimer();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    // No slot bound (a new processor binds some to the built-in synth).
    void unmapAll()
    {
        for (int i = 0; i < 128; ++i)
            processor->unmapParameter (i);
        strip->refreshParamNames();
    }

    MappableParameter& slot (int i) { return *processor->getMappableParameter (i); }
    juce::String learnText() const { return strip->learnButton.getButtonText(); }

    std::unique_ptr<TonquillAudioProcessor> processor;
    std::unique_ptr<ParamMappingStrip> strip;

private:
    bool savedSpaceLock = false, savedContext = false, savedPanelOpen = false;
    int savedScale = 100;
};

} // namespace tq::test
