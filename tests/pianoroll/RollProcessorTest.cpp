// The roll bound to a real processor, the way the main editor window binds it: the roll edits
// the processor's main sequence and reads and writes the processor's values.

#include "app/AppSettings.h"
#include "pianoroll/PianoRollEditor.h"
#include "processor/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace tq::test
{
namespace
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
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        processor = std::make_unique<TonquillAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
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

void expectSameKey (const ScaleInfo& a, const ScaleInfo& b)
{
    EXPECT_EQ (a.letters, b.letters);
    EXPECT_EQ (a.accidentals, b.accidentals);
    EXPECT_EQ (a.preferFlats, b.preferFlats);
    EXPECT_EQ (a.root, b.root);
    EXPECT_EQ (a.enabled, b.enabled);
    EXPECT_EQ (a.mask, b.mask);
}

// ---- pitch-bend range -------------------------------------------------------------------------

struct BendCase
{
    int range;
    double unitsPerSemitone;
};

class RollBendRangeTest : public RollProcessorTest, public ::testing::WithParamInterface<BendCase>
{
};

TEST_P (RollBendRangeTest, FollowsTheProcessorsRange)
{
    const auto c = GetParam();
    bind();
    processor->mpePitchBendRange.store (c.range);
    EXPECT_DOUBLE_EQ (roll->getPitchBendUnitsPerSemitone(), c.unitsPerSemitone);

    roll->processor = nullptr;  // headless again: 48 semitones
    EXPECT_DOUBLE_EQ (roll->getPitchBendUnitsPerSemitone(), 8192.0 / 48.0);
}

INSTANTIATE_TEST_SUITE_P (Ranges, RollBendRangeTest,
                          ::testing::Values (BendCase { 48, 8192.0 / 48.0 }, BendCase { 2, 4096.0 }, BendCase { 12, 8192.0 / 12.0 },
                                             BendCase { 96, 8192.0 / 96.0 }, BendCase { 97, 8192.0 / 96.0 },
                                             BendCase { 1000, 8192.0 / 96.0 }, BendCase { 1, 8192.0 }, BendCase { 0, 8192.0 },
                                             BendCase { -12, 8192.0 }));

// ---- key record -------------------------------------------------------------------------------

TEST_F (RollProcessorTest, KeyRecordReachesTheProcessor)
{
    bind();
    roll->setScaleHighlight (true, 3, 0, true);  // E flat major
    const auto& key = roll->syncScaleSnapToProcessor();
    EXPECT_EQ (processor->keyInfo.root, 3);
    EXPECT_TRUE (processor->keyInfo.preferFlats);
    expectSameKey (processor->keyInfo, key);

    // Spelling a note name goes through the same sync, so the processor follows the key.
    roll->setScaleHighlight (true, 4, 0, false);  // E major
    EXPECT_EQ (roll->formatPitchOrFrequency (68.0), "G#5");
    EXPECT_EQ (processor->keyInfo.root, 4);
    EXPECT_FALSE (processor->keyInfo.preferFlats);
    expectSameKey (processor->keyInfo, roll->keyInfo);
}

TEST_F (RollProcessorTest, KeyRecordBuiltBeforeBindingReachesTheProcessorLater)
{
    roll->setScaleHighlight (true, 10, 0, true);  // B flat major, while headless
    roll->syncScaleSnapToProcessor();
    EXPECT_FALSE (processor->keyInfo.enabled);

    bind();
    roll->syncScaleSnapToProcessor();  // same scale: no rebuild, but the new processor gets it
    EXPECT_EQ (processor->keyInfo.root, 10);
    expectSameKey (processor->keyInfo, roll->keyInfo);

    processor->keyInfo = ScaleInfo();  // written once per processor and key, not on every call
    roll->syncScaleSnapToProcessor();
    EXPECT_FALSE (processor->keyInfo.enabled);
}

// ---- wrapper type -----------------------------------------------------------------------------

struct WrapperCase
{
    juce::AudioProcessor::WrapperType type;
    bool bound;
    float designPixelsAbovePanel;
};

class RollWrapperTest : public RollProcessorTest, public ::testing::WithParamInterface<WrapperCase>
{
};

TEST_P (RollWrapperTest, CornerButtonsStackHigherInPluginBuilds)
{
    const auto c = GetParam();
    makeProcessor (c.type);
    if (c.bound)
        bind();
    const float s = AppSettings::getInstance().getUiScale();
    EXPECT_FLOAT_EQ (roll->getBottomBarsTop(), roll->getExpressionPanelTop() - c.designPixelsAbovePanel * s);
}

INSTANTIATE_TEST_SUITE_P (Wrappers, RollWrapperTest,
                          ::testing::Values (WrapperCase { juce::AudioProcessor::wrapperType_Standalone, true, 52.0f },
                                             WrapperCase { juce::AudioProcessor::wrapperType_VST3, true, 80.0f },
                                             WrapperCase { juce::AudioProcessor::wrapperType_Undefined, true, 80.0f },
                                             WrapperCase { juce::AudioProcessor::wrapperType_VST3, false, 52.0f }));

// ---- performance trace and engine edit flag -------------------------------------------------

TEST_F (RollProcessorTest, PerfTraceFollowsTheProcessorsFlag)
{
    processor->perfTraceEnabled.store (true);
    EXPECT_FALSE (roll->isPerfTraceOn());  // not bound yet
    bind();
    EXPECT_TRUE (roll->isPerfTraceOn());
    processor->perfTraceEnabled.store (false);
    EXPECT_FALSE (roll->isPerfTraceOn());
}

TEST_F (RollProcessorTest, EditLaneSetsAndClearsTheEnginesHoldFlag)
{
    auto& hold = processor->engine.holdEditedNotes;
    roll->setEditLane (3);  // headless: nothing reaches the engine
    EXPECT_FALSE (hold.load());

    bind();
    struct Step { int mode; bool held; };
    for (const auto step : { Step { 3, true }, Step { 1, false }, Step { 4, true }, Step { 12, false }, Step { 3, true },
                             Step { 0, false }, Step { 4, true } })
    {
        roll->setEditLane (step.mode);
        EXPECT_EQ (hold.load(), step.held) << "mode " << step.mode;
    }
    roll->clearEditLane();
    EXPECT_FALSE (hold.load());
    EXPECT_EQ (roll->editMode, 0);
}

// ---- parameter lane ---------------------------------------------------------------------------

struct ParameterLaneCase
{
    int slot;
    const char* mappedName;  // null: the slot stays unmapped
    const char* givenName;
    const char* laneName;
};

class RollParameterLaneTest : public RollProcessorTest, public ::testing::WithParamInterface<ParameterLaneCase>
{
};

TEST_P (RollParameterLaneTest, LaneNameComesFromTheHostParameter)
{
    const auto c = GetParam();
    bind();
    if (c.mappedName != nullptr)
        processor->mapParameter (c.slot, 7, c.mappedName, 0);
    roll->showParameterLane (c.slot, c.givenName);

    const auto lanes = processor->mainSequence.getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].cc, CCAutomationLane::kHostParameterBase - c.slot);
    EXPECT_EQ (juce::String (lanes[0].name), juce::String (c.laneName));
    EXPECT_EQ (roll->expressionCcLaneId, lanes[0].id);
}

INSTANTIATE_TEST_SUITE_P (Names, RollParameterLaneTest,
                          ::testing::Values (ParameterLaneCase { 3, "Cutoff", "", "Cutoff" },
                                             ParameterLaneCase { 3, "Cutoff", "Filter", "Filter" },
                                             ParameterLaneCase { 5, "", "", "Param 6" },
                                             ParameterLaneCase { 127, "Drive", "", "Drive" },
                                             ParameterLaneCase { 9, nullptr, "", "Param 10" }));

} // namespace
} // namespace tq::test
