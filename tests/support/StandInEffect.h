#pragma once

// A plug-in instance that does nothing, for filling effect slots without loading a bundle.

#include "../plugins/PluginDefaults.h"

namespace tq::test
{

class StandInEffect : public PluginDefaults<juce::AudioPluginInstance>
{
public:
    explicit StandInEffect (juce::String n) : name (std::move (n)) {}
    const juce::String getName() const override { return name; }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = name; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

private:
    juce::String name;
};

} // namespace tq::test
