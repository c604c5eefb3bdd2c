/*
 * Checks the parameter list a host sees and the table that maps 128 of those parameters to
 * targets. The first tests fix IDs, order, text and value conversion, which saved sessions and
 * automation depend on. The mapping tests then build a fresh processor, map slots by reset, by
 * hand or by mix allocation, and move values with setValueNotifyingHost to see whether they reach
 * the built-in synth or the effect chain. A new processor starts with no mappings, so a test that
 * needs the built-in ones calls resetParameterMappings first.
 */
#include "processor/plugins/HostParameters.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq
{
namespace
{

TEST(HostParameters, CountIdsNamesVersionsAndOrder)
{
    TonquillAudioProcessor p;
    const auto& params = p.getParameters();
    // 128 mappable parameters come first, followed by three fixed ones at indexes 128 to 130.
    ASSERT_EQ(params.size(), 131);
    for (int i = 0; i < 128; ++i)
    {
        auto* mp = dynamic_cast<MappableParameter*>(params[i]);
        ASSERT_NE(mp, nullptr) << i;
        EXPECT_EQ(mp->getParameterID(), "mappedParam" + juce::String(i));
        EXPECT_EQ(mp->getVersionHint(), 1);
        // IDs count from 0 but shown names count from 1, so mappedParam0 is "Param 1".
        EXPECT_EQ(mp->getName(100), "Param " + juce::String(i + 1));
        // Asked through the base class, where getDefaultValue is public.
        EXPECT_EQ(static_cast<juce::AudioProcessorParameter*>(mp)->getDefaultValue(), 0.0f);
        EXPECT_FLOAT_EQ(mp->range.interval, 0.0001f);
        EXPECT_EQ(p.getMappableParameter(i), mp);
    }
    struct Row { const char* id; int version; const char* name; float def; };
    // Rows stand in list order, so row k is parameter 128 + k.
    const Row rows[] = { { "_undo_guard", 0, "_internal", 0.5f }, { "play_trigger", 0, "Play Trigger", 0.0f }, { "state_select", 2, "State", 0.0f } };
    for (int k = 0; k < 3; ++k)
    {
        auto* wp = dynamic_cast<juce::AudioParameterFloat*>(params[128 + k]);
        ASSERT_NE(wp, nullptr);
        EXPECT_EQ(wp->getParameterID(), rows[k].id);
        EXPECT_EQ(wp->getVersionHint(), rows[k].version);
        EXPECT_EQ(wp->getName(100), rows[k].name);
        EXPECT_FLOAT_EQ(wp->get(), rows[k].def);
    }
    // Steps of 0.125 divide 0 to 1 into Off plus eight states.
    EXPECT_FLOAT_EQ(p.getStateSelectParameter()->range.interval, 0.125f);
    // Index 128 exists in the host's list but is the undo guard, so the mappable lookup has to
    // answer null rather than return it.
    EXPECT_EQ(p.getMappableParameter(128), nullptr);
    EXPECT_EQ(p.getMappableParameter(-1), nullptr);
}

// The value is scaled by eight, rounded and limited to 0 to 8. For example 0.06 gives 0.48, which
// rounds to Off, 0.375 gives 3, and 1.5 is held at 8.
struct TextCase { float value; const char* text; };
class StateSelectText : public ::testing::TestWithParam<TextCase> {};
TEST_P(StateSelectText, ValueToText)
{
    EXPECT_EQ(stateSelectToText(GetParam().value), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Values, StateSelectText,
                         ::testing::Values(TextCase{ 0.0f, "Off" }, TextCase{ 0.06f, "Off" }, TextCase{ -0.5f, "Off" },
                                           TextCase{ 0.125f, "1" }, TextCase{ 0.375f, "3" }, TextCase{ 1.0f, "8" },
                                           TextCase{ 1.5f, "8" }));

// Parsing ignores case and outer spaces, reads the leading number, limits it to 0 to 8 and divides
// by eight. So " 5 states" gives 5 / 8 = 0.625, "12" is held at 8 and gives 1.0, and text without
// a number gives 0.
struct ParseCase { const char* text; float value; };
class StateSelectParse : public ::testing::TestWithParam<ParseCase> {};
TEST_P(StateSelectParse, TextToValue)
{
    EXPECT_FLOAT_EQ(textToStateSelect(GetParam().text), GetParam().value);
}
INSTANTIATE_TEST_SUITE_P(Texts, StateSelectParse,
                         ::testing::Values(ParseCase{ "OFF", 0.0f }, ParseCase{ " off ", 0.0f }, ParseCase{ "3", 0.375f },
                                           ParseCase{ "12", 1.0f }, ParseCase{ "-2", 0.0f }, ParseCase{ "abc", 0.0f },
                                           ParseCase{ " 5 states", 0.625f }));

TEST(HostParameters, StateParamToIndex)
{
    EXPECT_EQ(stateParamToIndex(0.0f), 0);
    // The switch from Off to state 1 lies at half a step, 0.0625: 0.06 * 8 = 0.48 rounds down,
    // while 0.07 * 8 = 0.56 rounds up.
    EXPECT_EQ(stateParamToIndex(0.06f), 0);
    EXPECT_EQ(stateParamToIndex(0.07f), 1);
    EXPECT_EQ(stateParamToIndex(0.5f), 4);
    EXPECT_EQ(stateParamToIndex(1.0f), 8);
    EXPECT_EQ(stateParamToIndex(3.0f), 8);
    EXPECT_EQ(stateParamToIndex(-1.0f), 0);
}

TEST(HostParameters, HostSeesStateTextThroughTheParameter)
{
    TonquillAudioProcessor p;
    // Goes through the base class as a host does, so this covers the parameter's own text hooks
    // and not just the free functions.
    juce::AudioProcessorParameter* s = p.getStateSelectParameter();
    EXPECT_EQ(s->getText(0.0f, 10), "Off");
    EXPECT_EQ(s->getText(0.25f, 10), "2");
    EXPECT_FLOAT_EQ(s->getValueForText("3"), 0.375f);
}

TEST(HostParameters, BuiltInTargetValues)
{
    // Target 0 runs exponentially from 20 to 20000, so the midpoint is 20 * 1000^0.5 = 632.46 and
    // not the average of the ends.
    EXPECT_NEAR(builtInTargetValue(0, 0.5f), 632.46, 0.01);
    EXPECT_NEAR(builtInTargetValue(0, 0.0f), 20.0, 1e-9);
    EXPECT_NEAR(builtInTargetValue(0, 1.0f), 20000.0, 1e-6);
    EXPECT_NEAR(builtInTargetValue(2, 0.5f), 8.0, 1e-9);
    EXPECT_NEAR(builtInTargetValue(7, 1.0f), 6.0, 1e-5);
    EXPECT_NEAR(builtInTargetValue(13, 0.0f), -4.0, 1e-9);
    EXPECT_NEAR(builtInTargetValue(19, 0.5f), 1.5, 1e-9);
    // Index 20 has no value range behind it and gives 0 whatever the input.
    EXPECT_EQ(builtInTargetValue(20, 0.5f), 0.0);
}

TEST(ParameterMapping, DefaultsAndReset)
{
    TonquillAudioProcessor p;
    for (int i = 0; i < 128; ++i)
        ASSERT_FALSE(p.getMappableParameter(i)->isMapped()) << "the constructor maps nothing";

    // Slot 40 is outside the built-in table, so this shows that a reset also clears slots it does
    // not fill again.
    p.mapParameter(40, 3, "Some Knob", 1);
    p.resetParameterMappings();
    EXPECT_FALSE(p.getMappableParameter(40)->isMapped());
    for (const auto& row : kBuiltInMappings)
    {
        auto* mp = p.getMappableParameter(row.slot);
        EXPECT_TRUE(mp->isMapped());
        EXPECT_EQ(mp->getTargetIndex(), row.target);
        // Built-in rows carry target slot -1, whereas a mix mapping stores the effect slot it
        // belongs to.
        EXPECT_EQ(mp->getTargetSlot(), -1);
        EXPECT_EQ(mp->getName(100), row.name);
    }
    EXPECT_EQ(p.getMappableParameterName(13), "Vel Range");
    // Slot and target numbers are not the same thing: slot 13 drives target 18 and slot 14 drives
    // target 19.
    EXPECT_EQ(p.getMappableParameter(13)->getTargetIndex(), 18);
    EXPECT_EQ(p.getMappableParameterName(14), "Vel > Cutoff");
    EXPECT_EQ(p.getMappableParameter(14)->getTargetIndex(), 19);
    for (int i = 15; i < 128; ++i)
        EXPECT_FALSE(p.getMappableParameter(i)->isMapped());
}

TEST(ParameterMapping, NamesOfMappedAndUnmappedSlots)
{
    TonquillAudioProcessor p;
    p.mapParameter(0, 4, "", -1);
    // A mapping made with an empty name falls back to the numbered one.
    EXPECT_EQ(p.getMappableParameterName(0), "Param 1");
    EXPECT_EQ(p.getMappableParameter(0)->getName(100), "Param 1");
    p.mapParameter(1, 2, "Cutoff Freq", -1);
    EXPECT_EQ(p.getMappableParameterName(1), "Cutoff Freq");
    // The host's length limit cuts the name to six characters.
    EXPECT_EQ(p.getMappableParameter(1)->getName(6), "Cutoff");
    // For an unmapped or out-of-range slot this lookup gives an empty string, while the parameter
    // itself still shows the host "Param N".
    EXPECT_EQ(p.getMappableParameterName(2), "");
    EXPECT_EQ(p.getMappableParameterName(200), "");
    p.unmapParameter(1);
    EXPECT_EQ(p.getMappableParameter(1)->getName(100), "Param 2");
}

TEST(ParameterMapping, MixMappingIsFoundAgainAndNamed)
{
    TonquillAudioProcessor p;
    const int a = p.findOrAllocateMixMapping(1, "");
    // The effect slot alone identifies the mapping, so asking again returns the same index and the
    // new name is ignored. The empty name from the first call became "FX 2 Mix", counting effect
    // slots from 1.
    const int b = p.findOrAllocateMixMapping(1, "Reverb");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(p.getMappableParameter(a)->getName(100), "FX 2 Mix");
    EXPECT_EQ(p.findOrAllocateMixMapping(2, "Delay"), 1);
    EXPECT_EQ(p.getMappableParameter(1)->getName(100), "Delay Mix");

    p.getMappableParameter(1)->setValueNotifyingHost(0.25f);
    EXPECT_FLOAT_EQ(p.fxChain.getSlotMix(2), 0.25f);

    // Slots 0 and 1 hold the two mixes, so filling 2 to 127 leaves nothing free and the next
    // allocation must return -1.
    for (int i = 2; i < 128; ++i)
        p.mapParameter(i, 0, "x", -1);
    EXPECT_EQ(p.findOrAllocateMixMapping(3, "Full"), -1);
}

// Effect-mix mappings are written with the others, so reopening the sketch keeps them.
TEST(ParameterMapping, MixMappingsSurviveTheStateRoundTrip)
{
    TonquillAudioProcessor p;
    const int mix = p.findOrAllocateMixMapping(2, "Delay");
    p.mapParameter(5, 3, "Cutoff", 1);
    // Moved before saving, so the check on the effect chain below shows that the value came back
    // and not just the mapping.
    p.getMappableParameter(mix)->setValueNotifyingHost(0.25f);
    juce::MemoryBlock state;
    p.getStateInformation(state);

    TonquillAudioProcessor q;
    q.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    const auto* restored = q.getMappableParameter(mix);
    EXPECT_EQ(restored->getTargetIndex(), MappableParameter::kMixTarget);
    EXPECT_EQ(restored->getTargetSlot(), 2);
    EXPECT_EQ(restored->getName(100), "Delay Mix");
    EXPECT_FLOAT_EQ(q.fxChain.getSlotMix(2), 0.25f);
    EXPECT_EQ(q.getMappableParameter(5)->getTargetIndex(), 3);
}

// Host state is outside input: damaged bytes change nothing.
TEST(ParameterMapping, DamagedHostStateChangesNothing)
{
    TonquillAudioProcessor p;
    // Gives the saved state something to show: if damaged bytes were partly applied, slot 7 of the
    // new processor could turn up mapped.
    p.mapParameter(7, 3, "Cutoff", 1);
    juce::MemoryBlock state;
    p.getStateInformation(state);

    const std::vector<juce::MemoryBlock> damaged = {
        juce::MemoryBlock(state.getData(), state.getSize() / 2),           // cut short
        juce::MemoryBlock("VC2!\xff\xff\xff\x7f<Tonquill/>", 18),        // length past the data
        juce::MemoryBlock("not a state at all", 18),
    };
    for (const auto& bytes : damaged)
    {
        TonquillAudioProcessor q;
        q.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        EXPECT_FALSE(q.getMappableParameter(7)->isMapped());
    }
}

TEST(ParameterMapping, AutomationReachesTheBuiltInSynthOnlyWhileSelected)
{
    TonquillAudioProcessor p;
    // Maps slot 0 to the synth's filter cutoff.
    p.resetParameterMappings();
    const double before = p.builtInSynth.getFilterCutoff();
    p.getMappableParameter(0)->setValueNotifyingHost(0.5f);
    EXPECT_EQ(p.builtInSynth.getFilterCutoff(), before) << "no built-in instrument selected";

    p.setBuiltInKind(BuiltInInstrumentType::synth);
    // One step above the earlier 0.5, so the value really changes. The expected cutoff is about
    // 632.89 against 632.46 for 0.5, a gap well above the 0.01 tolerance.
    p.getMappableParameter(0)->setValueNotifyingHost(0.5f + 0.0001f);
    EXPECT_NEAR(p.builtInSynth.getFilterCutoff(), 20.0 * std::pow(1000.0, 0.5001), 0.01);
}

TEST(ParameterMapping, HostAutomatedSlotsReportTouches)
{
    TonquillAudioProcessor p;
    // Slot 70 is unmapped throughout. Touches depend on the host-automated mark and not on a
    // mapping, so this first move counts nothing.
    p.getMappableParameter(70)->setValueNotifyingHost(0.3f);
    EXPECT_EQ(p.mappingTouchCounter.load(), 0);
    p.markHostAutomated(70);
    p.getMappableParameter(70)->setValueNotifyingHost(0.4f);
    EXPECT_EQ(p.mappingTouchCounter.load(), 1);
    EXPECT_EQ(p.lastTouchedMapping.load(), 70);
    p.clearHostAutomatedMask();
    p.getMappableParameter(70)->setValueNotifyingHost(0.5f);
    EXPECT_EQ(p.mappingTouchCounter.load(), 1);
}

TEST(ParameterMapping, ClearedCallbackReachesNothing)
{
    TonquillAudioProcessor p;
    // With the synth selected and slot 0 mapped, 0.9 would move the cutoff to about 10024, so an
    // unchanged cutoff can only come from the cleared callback.
    p.setBuiltInKind(BuiltInInstrumentType::synth);
    p.resetParameterMappings();
    const double before = p.builtInSynth.getFilterCutoff();
    p.getMappableParameter(0)->clearChangeCallback();
    p.getMappableParameter(0)->setValueNotifyingHost(0.9f);
    EXPECT_EQ(p.builtInSynth.getFilterCutoff(), before);
}

// Each touch flips between 0.51 and 0.49 around the default 0.5, so two touches in a row never
// write the same value.
TEST(ParameterMapping, UndoGuardMovesAroundTheMiddle)
{
    TonquillAudioProcessor p;
    auto* g = p.getUndoGuardParameter();
    p.touchUndoGuard();
    EXPECT_FLOAT_EQ(g->get(), 0.51f);
    p.touchUndoGuard();
    EXPECT_FLOAT_EQ(g->get(), 0.49f);
    p.touchUndoGuard();
    EXPECT_FLOAT_EQ(g->get(), 0.51f);
}

}  // namespace
}  // namespace tq
