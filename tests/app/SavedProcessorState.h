#pragma once

// The state of a processor made and filled in the test, as the standalone program saves it
// for its next start; the scale values the processor sets in the process-wide settings are
// put back.

#include "app/AppSettings.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq::test
{

inline juce::MemoryBlock savedProcessorState (const std::function<void (TonquillAudioProcessor&)>& fill)
{
    auto& s = AppSettings::getInstance();
    const auto pluginContext = s.pluginContext;
    const auto uiScale = s.uiScale, uiScaleFit = s.uiScaleFit, uiScaleDefault = s.uiScaleDefault, uiScalePlugin = s.uiScalePlugin;
    const auto uiScaleChosen = s.uiScaleChosen;
    const juce::ScopeGuard restore { [&]
    {
        s.pluginContext = pluginContext;
        s.uiScale = uiScale;
        s.uiScaleFit = uiScaleFit;
        s.uiScaleDefault = uiScaleDefault;
        s.uiScalePlugin = uiScalePlugin;
        s.uiScaleChosen = uiScaleChosen;
    } };
    juce::ScopedJuceInitialiser_GUI gui;
    TonquillAudioProcessor processor;
    fill (processor);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

} // namespace tq::test
