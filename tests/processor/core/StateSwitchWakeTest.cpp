// The message-thread side of the host's state switch: hosted, its poll always runs; in the
// standalone it wakes for a change of "state_select", completes the switch and goes idle again.

#include "support/ProcessorOfType.h"

#include "app/AppSettings.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tq
{
namespace
{

NoteData noteAt(int pitch)
{
    NoteData n;
    n.nn = pitch;
    n.start = 0.0;
    n.len = 1.0;
    return n;
}

struct SwitchRig
{
    explicit SwitchRig(juce::AudioProcessor::WrapperType type)
    {
        p = test::makeProcessorOfType(type);
        p->prepareToPlay(48000.0, 512);
        auto& seq = p->mainSequence;
        seq.setNotes({ noteAt(72) });
        first = seq.addState("A");
        seq.setNotes({ noteAt(60) });
        second = seq.addState("B");
    }
    ~SwitchRig() { AppSettings::getInstance().pluginContext = contextBefore; }

    TonquillAudioProcessor::StateSwitchAsync& async() { return p->getStateSwitchAsync(); }
    // One audio block on this thread, between turns of the message loop.
    void block()
    {
        audio.clear();
        midi.clear();
        p->processBlock(audio, midi);
    }
    // Blocks, each followed by a tick of the timer while it runs (as the message loop would),
    // until `done` holds; false when it still does not after `ticks`.
    bool settle(const std::function<bool()>& done, int ticks = 400)
    {
        for (int i = 0; i < ticks; ++i)
        {
            block();
            if (async().isPolling())
                async().timerCallback();
            if (done())
                return true;
        }
        return done();
    }
    bool switchedTo(int id) const
    {
        return p->mainSequence.getCurrentStateId() == id && p->mainSequence.getQueuedStateId() == 0;
    }

    const bool contextBefore = AppSettings::getInstance().pluginContext;
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<TonquillAudioProcessor> p;
    juce::AudioBuffer<float> audio{ 2, 512 };
    juce::MidiBuffer midi;
    int first = 0, second = 0;
};

TEST(StateSwitchWake, TheStandaloneWakesForARequestSwitchesAndGoesIdle)
{
    SwitchRig rig(juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_NE(rig.first, 0);
    ASSERT_NE(rig.second, 0);
    rig.settle([] { return false; }, 50);
    EXPECT_FALSE(rig.async().isPolling()) << "nothing asked for a switch";

    struct Ask
    {
        float value;
        int id, pitch;
    };
    for (const auto ask : { Ask{ 1.0f / 8.0f, rig.first, 72 }, Ask{ 2.0f / 8.0f, rig.second, 60 } })
    {
        const float value = ask.value;
        const int id = ask.id, pitch = ask.pitch;
        rig.p->getStateSelectParameter()->setValueNotifyingHost(value);
        EXPECT_TRUE(rig.async().isPolling()) << "a change of the parameter wakes it";
        EXPECT_TRUE(rig.settle([&] { return rig.switchedTo(id); }))
            << value << ": current " << rig.p->mainSequence.getCurrentStateId() << ", queued "
            << rig.p->mainSequence.getQueuedStateId() << ", asked " << id;
        ASSERT_FALSE(rig.p->mainSequence.getNotes().empty());
        EXPECT_EQ(rig.p->mainSequence.getNotes()[0].nn, pitch);
        EXPECT_TRUE(rig.settle([&] { return !rig.async().isPolling(); })) << "idle once the switch is done";
    }

    // "Off" asks for no state: it wakes, finds nothing and goes idle with the state kept.
    rig.p->getStateSelectParameter()->setValueNotifyingHost(0.0f);
    EXPECT_TRUE(rig.settle([&] { return !rig.async().isPolling(); }));
    EXPECT_TRUE(rig.switchedTo(rig.second));
}

TEST(StateSwitchWake, AHostedProcessorKeepsPollingForItsHost)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Undefined })
    {
        SwitchRig rig(type);
        EXPECT_TRUE(rig.async().isPolling());
        rig.settle([] { return false; }, 400);
        EXPECT_TRUE(rig.async().isPolling()) << "a host may write the parameter from any thread";

        // A value the host wrote without telling any listener is still picked up.
        static_cast<juce::AudioProcessorParameter*>(rig.p->getStateSelectParameter())->setValue(1.0f / 8.0f);
        EXPECT_TRUE(rig.settle([&] { return rig.switchedTo(rig.first); }));
    }
}

} // namespace
} // namespace tq
