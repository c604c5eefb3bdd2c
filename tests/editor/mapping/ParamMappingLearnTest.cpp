// Learning a binding with the mapping strip, its timer driven by hand: against the test synth
// (its "Gesture" parameter answers with a gesture on "Tone") and test effects in the chain's
// slots. The slot chosen, parameters that drift on their own, effect names, the countdown, the
// time-out and its last chance, cancelling, nothing to learn from, removing, the space toggle.

#include "MappingTestSupport.h"

#ifndef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
#error "the test synth bundle path is missing"
#endif
#ifndef TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE
#error "the test effect bundle path is missing"
#endif

#include <cmath>

namespace tq
{
namespace
{

// Most tests put a plug-in into the processor, toggle Learn, and then step the strip's timer by
// hand, moving parameters between the ticks. The first eight ticks watch which parameters move by
// themselves; after that a move of a quiet parameter binds it by value, while a gesture binds at
// the next tick even during those eight. Tick 361 ends the attempt. The outcome shows in places
// that have to agree: the processor's mapping slot, the slot box, and the Learn button, whose text
// later returns to "Learn". The two strings are bundle paths set by the build.
const juce::String synthBundle = TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE;
const juce::String effectBundle = TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE;

class MappingLearn : public test::StripFixture
{
protected:
    void setSynth (const juce::String& name, float value) { processor->synthHost.setParameterValue (synthParameter (name), value); }
    // Slot s must already hold an effect and the name must be one of its parameters. setValue
    // changes the value without opening a gesture, so the strip has to notice the move by
    // comparing values.
    void setEffect (int s, const juce::String& name, float value)
    {
        auto* fx = processor->fxChain.slots[static_cast<size_t> (s)].instance.get();
        fx->getParameters()[test::findParameterNamed (*fx, name)]->setValue (value);
    }
    float effectValue (int s, const juce::String& name)
    {
        auto* fx = processor->fxChain.slots[static_cast<size_t> (s)].instance.get();
        return fx->getParameters()[test::findParameterNamed (*fx, name)]->getValue();
    }
};

TEST_F (MappingLearn, BindsTheSlotItLearnsInto)
{
    ASSERT_TRUE (adoptSynth (synthBundle));
    const int tone = synthParameter ("Tone");
    struct Case
    {
        const char* what;
        std::vector<int> premapped;
        // Box ids are slot numbers plus one, which leaves 0 free for no selection: id 5 expects
        // slot 4.
        int selectedId;  // 0: none
        int expectedSlot;
    };
    std::vector<int> all;
    for (int i = 0; i < 128; ++i)
        all.push_back (i);
    const std::vector<Case> cases = {
        { "the selected slot", { 0, 1 }, 5, 4 },
        { "selected even when mapped", { 0 }, 1, 0 },
        { "no selection: the first unmapped", { 0, 1, 3 }, 0, 2 },
        { "no selection, all mapped: slot 1", all, 0, 0 },
    };
    for (const auto& c : cases)
    {
        unmapAll();
        for (const int s : c.premapped)
            processor->mapParameter (s, 0, "Level", -1);
        strip->refreshParamNames();
        strip->slotBox.setSelectedId (c.selectedId, juce::dontSendNotification);
        // Set before Learn, so the baseline holds 0.25 and the later 0.6 counts as a move of 0.35.
        setSynth ("Tone", 0.25f);
        // From the second case on, the last "Bound: Tone" text still has its 60 ticks to run, and
        // Learn must start in spite of it.
        clickLearn();
        ASSERT_TRUE (strip->isLearnActive()) << c.what;
        ticks (9);
        setSynth ("Tone", 0.6f);
        ticks (1);
        EXPECT_FALSE (strip->isLearnActive()) << c.what;
        EXPECT_EQ (slot (c.expectedSlot).getTargetIndex(), tone) << c.what;
        EXPECT_EQ (slot (c.expectedSlot).getTargetSlot(), -1) << c.what;
        EXPECT_EQ (strip->slotBox.getSelectedId(), c.expectedSlot + 1) << c.what;
        EXPECT_EQ (strip->slotBox.getItemText (c.expectedSlot), "Tone") << c.what;
        EXPECT_EQ (learnText(), "Bound: Tone") << c.what;
        EXPECT_EQ (strip->statusTicks, 60) << c.what;
    }
}

TEST_F (MappingLearn, APluginGestureBindsAtTheNextTick)
{
    ASSERT_TRUE (adoptSynth (synthBundle));
    clickLearn();
    // One tick is well inside the baseline, which shows that a gesture does not wait for it to
    // end.
    ticks (1);
    setSynth ("Gesture", 1.0f);  // the synth answers with a gesture on "Tone", on the message thread
    // The gesture comes through the message loop. pump stops the strip's timer first, so this wait
    // adds no ticks to the count.
    pump (100);
    ticks (1);
    EXPECT_FALSE (strip->isLearnActive());
    EXPECT_EQ (slot (0).getTargetIndex(), synthParameter ("Tone"));
    EXPECT_EQ (learnText(), "Bound: Tone");
    // The status text goes back to "Learn" after its 60 ticks and the timer stops.
    ticks (59);
    EXPECT_EQ (learnText(), "Bound: Tone");
    ticks (1);
    EXPECT_EQ (learnText(), "Learn");
    EXPECT_FALSE (strip->isTimerRunning());
}

TEST_F (MappingLearn, ParametersThatDriftNeedABigMoveOnTheSynthAndAGestureOnAnEffect)
{
    ASSERT_TRUE (adoptSynth (synthBundle));
    ASSERT_NE (putEffect (1, effectBundle), nullptr);
    const int level = synthParameter ("Level");
    const int tone = synthParameter ("Tone");
    struct Case
    {
        const char* what;
        std::function<void (int tick)> baseline;  // called before each of the 8 baseline ticks
        std::function<void()> after;
        int expectedTarget;  // -1: nothing bound yet
        int expectedFxSlot;
    };
    // In the first case Level moves at one tick, from 0.5 to 0.4, and still counts as quiet, so
    // 0.43 binds it. Moves at ticks 3 and 4, to 0.43 and 0.44, make it noisy: 0.52 is just 0.08
    // away and is skipped, while 0.8 is 0.36 away and passes the 0.2 limit. An effect is treated
    // more strictly: one move of 0.01 rules it out by value, even for the jump to 0.95, while an
    // untouched one binds on a move of 0.05.
    const std::vector<Case> cases = {
        { "synth: one move is not noisy", [&] (int t) { if (t == 3) setSynth ("Level", 0.4f); }, [&] { setSynth ("Level", 0.43f); }, level, -1 },
        { "synth: two moves in a row are noisy, small moves skip it",
          [&] (int t) { if (t == 3 || t == 4) setSynth ("Level", 0.4f + 0.01f * t); }, [&] { setSynth ("Level", 0.52f); }, -1, -1 },
        { "synth: a noisy one still binds past 0.2",
          [&] (int t) { if (t == 3 || t == 4) setSynth ("Level", 0.4f + 0.01f * t); }, [&] { setSynth ("Level", 0.8f); }, level, -1 },
        { "effect: one move is noisy and never binds by value",
          [&] (int t) { if (t == 2) setEffect (1, "Offset", effectValue (1, "Offset") + 0.01f); },
          [&] { setEffect (1, "Offset", 0.95f); }, -1, -1 },
        { "effect: a quiet one binds at 0.02", [] (int) {}, [&] { setEffect (1, "Offset", effectValue (1, "Offset") + 0.05f); },
          test::findParameterNamed (*processor->fxChain.slots[1].instance, "Offset"), 1 },
    };
    for (const auto& c : cases)
    {
        unmapAll();
        // Values left by the case before would shift this one's starting point, so they are put
        // back before Learn takes its baseline.
        setSynth ("Level", 0.5f);
        setSynth ("Tone", 0.25f);
        setEffect (1, "Offset", 0.5f);
        strip->slotBox.setSelectedId (1, juce::dontSendNotification);
        clickLearn();
        for (int t = 0; t < 8; ++t)
        {
            c.baseline (t);
            ticks (1);
        }
        c.after();
        ticks (3);
        if (c.expectedTarget < 0)
        {
            EXPECT_TRUE (strip->isLearnActive()) << c.what;
            EXPECT_FALSE (slot (0).isMapped()) << c.what;
            // Learn is a toggle, so a case that stayed active must be ended here, or the next
            // case's click would cancel instead of start.
            clickLearn();  // cancel
        }
        else
        {
            EXPECT_EQ (slot (0).getTargetIndex(), c.expectedTarget) << c.what;
            EXPECT_EQ (slot (0).getTargetSlot(), c.expectedFxSlot) << c.what;
        }
        EXPECT_FALSE (strip->isLearnActive()) << c.what;
    }
    juce::ignoreUnused (tone);
}

TEST_F (MappingLearn, EffectGesturesBindWithTheSlotNumberInTheName)
{
    ASSERT_TRUE (adoptSynth (synthBundle));
    auto* fx = putEffect (1, effectBundle);
    ASSERT_NE (fx, nullptr);
    const int gain = test::findParameterNamed (*fx, "Gain");
    clickLearn();
    ticks (2);
    fx->getParameters()[gain]->beginChangeGesture();
    fx->getParameters()[gain]->endChangeGesture();
    ticks (1);
    EXPECT_FALSE (strip->isLearnActive());
    EXPECT_EQ (slot (0).getTargetIndex(), gain);
    EXPECT_EQ (slot (0).getTargetSlot(), 1);
    // Names count effects from 1, so slot 1 reads FX2, while the stored target slot stays 1.
    EXPECT_EQ (learnText(), "Bound: FX2: Gain");
    EXPECT_EQ (strip->slotBox.getItemText (0), "FX2: Gain");
    EXPECT_FALSE (processor->synthHost.isLearnActive());
    EXPECT_EQ (processor->fxChain.learnCode.load(), -1);
    EXPECT_EQ (processor->fxChain.learnSource[1], nullptr);  // the listener is off the plug-in
}

TEST_F (MappingLearn, AnEffectAloneIsEnoughToLearn)
{
    auto* fx = putEffect (3, effectBundle);
    ASSERT_NE (fx, nullptr);
    clickLearn();
    ASSERT_TRUE (strip->isLearnActive());
    // A gesture code outside the plug-in's parameters is consumed and ignored.
    processor->fxChain.learnCode.store (3 * 100000 + 99999);
    // A code is the effect slot times 100000 plus the parameter index, so 399999 names slot 3 and
    // parameter 99999. The tick resets it to -1 and learning goes on, so the real gesture that
    // follows still binds.
    ticks (1);
    EXPECT_TRUE (strip->isLearnActive());
    EXPECT_EQ (processor->fxChain.learnCode.load(), -1);
    fx->getParameters()[0]->beginChangeGesture();
    fx->getParameters()[0]->endChangeGesture();
    ticks (1);
    EXPECT_EQ (slot (0).getTargetSlot(), 3);
    EXPECT_TRUE (learnText().startsWith ("Bound: FX4: "));
}

TEST_F (MappingLearn, TheCountdownAndTheTimeOut)
{
    ASSERT_TRUE (adoptSynth (synthBundle));
    clickLearn();
    EXPECT_EQ (learnText(), "Move a knob");
    // The 360 ticks stand for 12 seconds, 30 ticks each. The text fits 12 - (n - 1) / 30 in whole
    // numbers: tick 30 gives 12, tick 31 gives 11, and ticks 331 to 360 give 1.
    const std::vector<std::pair<int, const char*>> texts = {
        { 1, "Move a knob  12s" }, { 30, "Move a knob  12s" }, { 31, "Move a knob  11s" }, { 331, "Move a knob  1s" }, { 360, "Move a knob  1s" },
    };
    int done = 0;
    for (const auto& [after, text] : texts)
    {
        ticks (after - done);
        done = after;
        EXPECT_EQ (learnText(), text) << after;
        EXPECT_TRUE (strip->isLearnActive()) << after;
    }
    ticks (1);  // the 361st tick passes 360
    EXPECT_FALSE (strip->isLearnActive());
    EXPECT_EQ (learnText(), "No knob move seen");
    EXPECT_EQ (strip->statusTicks, 45);
    EXPECT_FALSE (slot (0).isMapped());
    ticks (45);
    EXPECT_EQ (learnText(), "Learn");
    EXPECT_FALSE (strip->isTimerRunning());
}

TEST_F (MappingLearn, TheTimeOutsLastChanceIsTheSynths)
{
    ASSERT_TRUE (adoptSynth (synthBundle));
    ASSERT_NE (putEffect (0, effectBundle), nullptr);
    struct Case
    {
        const char* what;
        std::function<void()> move;
        bool bound;
    };
    // A Tone move of 0.01 is too small to bind during the countdown, but at the time-out 0.001 is
    // enough for the synth. The second move is 0.0004 and misses that too. The effect also moves
    // by 0.01, yet the final look does not bind it.
    const std::vector<Case> cases = {
        { "a small synth move binds at the end", [&] { setSynth ("Tone", 0.26f); }, true },
        { "a move below 0.001 does not", [&] { setSynth ("Tone", 0.2504f); }, false },
        { "an effect gets no last chance", [&] { setEffect (0, "Offset", effectValue (0, "Offset") + 0.01f); }, false },
    };
    for (const auto& c : cases)
    {
        unmapAll();
        setSynth ("Tone", 0.25f);
        clickLearn();
        ticks (10);
        c.move();
        // Ten ticks plus 352 make 362, one past the tick that ends the attempt, so the last one
        // already counts down the status text.
        ticks (352);
        EXPECT_FALSE (strip->isLearnActive()) << c.what;
        EXPECT_EQ (slot (0).isMapped(), c.bound) << c.what;
        EXPECT_EQ (learnText(), c.bound ? "Bound: Tone" : "No knob move seen") << c.what;
    }
}

TEST_F (MappingLearn, CancellingBindsNothingEvenWithAGesturePending)
{
    ASSERT_TRUE (adoptSynth (synthBundle));
    auto* fx = putEffect (2, effectBundle);
    clickLearn();
    ticks (2);
    fx->getParameters()[0]->beginChangeGesture();
    fx->getParameters()[0]->endChangeGesture();
    setSynth ("Gesture", 1.0f);
    pump (100);
    // No tick has run since the two gestures, so neither has been acted on when this click
    // cancels. They have to be dropped, not bound or kept for the next attempt.
    clickLearn();
    EXPECT_FALSE (strip->isLearnActive());
    EXPECT_EQ (learnText(), "Learn");
    EXPECT_FALSE (strip->isTimerRunning());
    for (int i = 0; i < 128; ++i)
        EXPECT_FALSE (slot (i).isMapped());
    EXPECT_FALSE (processor->synthHost.isLearnActive());
    EXPECT_FALSE (processor->fxChain.learnArmed);
    EXPECT_EQ (processor->fxChain.learnCode.load(), -1);
}

TEST_F (MappingLearn, NothingToLearnFrom)
{
    clickLearn();
    EXPECT_FALSE (strip->isLearnActive());
    // The click had switched the button on, so the strip has to switch it back when there is
    // neither a synth nor an effect.
    EXPECT_FALSE (strip->learnButton.getToggleState());
    EXPECT_EQ (learnText(), "Load a synth first");
    EXPECT_EQ (strip->statusTicks, 60);
    ticks (60);
    EXPECT_EQ (learnText(), "Learn");

    // Without a processor the strip does nothing.
    strip->processor = nullptr;
    clickLearn();
    EXPECT_EQ (learnText(), "Learn");
    EXPECT_FALSE (strip->learnButton.getToggleState());
    strip->removeButton.onClick();
    strip->refreshParamNames();
}

TEST_F (MappingLearn, RemoveClearsTheSelectedSlotOnly)
{
    // The arguments are slot, target index, shown name and effect slot, where -1 is the synth. The
    // name is shown as given, so the FX1 prefix is part of the text passed in.
    processor->mapParameter (2, 1, "Tone", -1);
    processor->mapParameter (5, 0, "FX1: Gain", 0);
    strip->refreshParamNames();
    EXPECT_EQ (strip->slotBox.getItemText (2), "Tone");
    EXPECT_EQ (strip->slotBox.getItemText (5), "FX1: Gain");
    EXPECT_EQ (strip->slotBox.getItemText (6), "Param 7");

    strip->slotBox.setSelectedId (0, juce::dontSendNotification);
    strip->removeButton.onClick();
    EXPECT_TRUE (slot (2).isMapped());
    EXPECT_TRUE (slot (5).isMapped());

    strip->slotBox.setSelectedId (3, juce::dontSendNotification);
    strip->removeButton.onClick();
    EXPECT_FALSE (slot (2).isMapped());
    EXPECT_TRUE (slot (5).isMapped());
    EXPECT_EQ (strip->slotBox.getItemText (2), "Param 3");
    // The text in the closed box is checked apart from the list entry, because changing an item's
    // text in a JUCE combo box does not by itself refresh what the box displays.
    EXPECT_EQ (strip->slotBox.getText(), "Param 3");
}

TEST_F (MappingLearn, TheSpaceToggleIsSaved)
{
    auto& settings = AppSettings::getInstance();
    settings.synthSpaceLock = false;
    ParamMappingStrip fresh;
    std::vector<bool> told;
    MappingStripHooks hooks;
    hooks.onSpaceLockChanged = [&] (bool on) { told.push_back (on); };
    fresh.setHooks (hooks);
    EXPECT_EQ (fresh.spaceButton.getButtonText(), "Space: Synth");
    fresh.spaceButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (settings.synthSpaceLock);
    EXPECT_EQ (fresh.spaceButton.getButtonText(), "Space: Roll");
    EXPECT_TRUE (getSettingsFile().loadFileAsString().contains ("synthSpaceLock"));
    // The value in memory is turned round so that a true must come back from the file. Loading
    // does not tell the hook, so the list at the end holds the two toggles and no more.
    settings.synthSpaceLock = false;
    settings.loadSettings();
    EXPECT_TRUE (settings.synthSpaceLock);
    fresh.spaceButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (settings.synthSpaceLock);
    EXPECT_EQ (fresh.spaceButton.getButtonText(), "Space: Synth");
    EXPECT_EQ (told, (std::vector<bool> { true, false }));
}

} // namespace
} // namespace tq
