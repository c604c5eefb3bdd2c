#pragma once

// The roll bound to a real processor, the way the main editor window binds it: the roll edits
// the processor's main sequence and reads and writes the processor's values.

#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "support/ProcessorOfType.h"

#include <gtest/gtest.h>

#include <memory>

namespace tq::test
{

class RollProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto& s = AppSettings::getInstance();
        saved = { s.pluginContext, s.uiScale, s.uiScaleFit, s.uiScaleDefault, s.autoExpandTimeline, s.showStartLine };
        makeProcessor (juce::AudioProcessor::wrapperType_Undefined);
    }

    void TearDown() override
    {
        roll.reset();
        processor.reset();
        auto& s = AppSettings::getInstance();
        s.pluginContext = saved.pluginContext;
        s.uiScale = saved.uiScale;
        s.uiScaleFit = saved.uiScaleFit;
        s.uiScaleDefault = saved.uiScaleDefault;
        s.autoExpandTimeline = saved.autoExpandTimeline;
        s.showStartLine = saved.showStartLine;
    }

    // A processor of the given wrapper type and a roll on its main sequence, not yet bound.
    void makeProcessor (juce::AudioProcessor::WrapperType type)
    {
        roll.reset();
        processor.reset();
        processor = test::makeProcessorOfType (type);
        roll = std::make_unique<PianoRollEditor> (processor->mainSequence);
        roll->setSize (1046, 600);
    }

    // What the owner does right after construction: the value pointers, the scan-layer list,
    // the processor last.
    void bind()
    {
        roll->outputEnabledFlag = nullptr;
        roll->scanLayers = &processor->scanLayers;
        roll->tempoSource = nullptr;
        roll->processor = processor.get();
    }

    struct SavedSettings
    {
        bool pluginContext = false;
        int uiScale = 100, uiScaleFit = 100, uiScaleDefault = 100;
        bool autoExpandTimeline = false, showStartLine = false;
    } saved;

    std::unique_ptr<TonquillAudioProcessor> processor;
    std::unique_ptr<PianoRollEditor> roll;
};

} // namespace tq::test
