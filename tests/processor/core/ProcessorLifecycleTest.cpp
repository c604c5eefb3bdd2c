/*
 * Follows a processor through its life: what it holds straight after construction, what preparing
 * and releasing do to its buffers, how a block behaves when it cannot render, how requests to
 * switch state are carried out, and whether saved settings survive a reload. Most tests call the
 * processor directly, without a host or an editor, and read its members afterwards. State switches
 * take two steps: processBlock records the request and applyStateRequests acts on it. Two small
 * utilities, for cleaning up render files and for fitting a display, are checked at the end.
 */
#include "ProcessorTestSupport.h"
#include "processor/core/ProcessorUtilities.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/link/InstanceLinkRegistry.h"

#include <gtest/gtest.h>

#include <thread>

namespace tq
{
namespace
{

TEST(ProcessorConstruction, BusesAndDefaults)
{
    // Nothing is prepared here, so the rate of 44100 and the block size of 512 are the values in
    // force before a host has given any.
    TonquillAudioProcessor p;
    ASSERT_EQ(p.getBusCount(false), 1);
    ASSERT_EQ(p.getBusCount(true), 1);
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_TRUE(p.getBus(false, 0)->isEnabled());
    EXPECT_EQ(p.getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ(p.getBus(true, 0)->getName(), "Voice Sidechain");
    EXPECT_FALSE(p.getBus(true, 0)->isEnabledByDefault());
    EXPECT_EQ(p.getName(), "Tonquill");
    EXPECT_EQ(p.getTailLengthSeconds(), 10.0);
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_TRUE(p.producesMidi());
    EXPECT_EQ(p.getCurrentSampleRate(), 44100.0);
    EXPECT_EQ(p.getCurrentBlockSize(), 512);
    EXPECT_EQ(p.channelRemapper.getLowChannel(), 1);
    EXPECT_EQ(p.channelRemapper.getHighChannel(), 8);
    EXPECT_EQ(p.getTimeSignature(), std::make_pair(4, 4));
    EXPECT_EQ(p.tempoBpm.load(), 120.0);
    // One pattern plays the main sequence from the start.
    ASSERT_EQ(p.patternList.patterns.size(), 1u);
    // The pattern points at the processor's own sequence rather than a copy, so an edit to either
    // is an edit to both.
    EXPECT_EQ(p.patternList.patterns[0]->sequence, &p.mainSequence);
    EXPECT_EQ(p.patternList.nextPatternId, 2);
    EXPECT_FALSE(p.getLifetimeToken().expired());
    EXPECT_TRUE(InstanceLinkRegistry::getInstance().isRegistered(&p));
    EXPECT_FALSE(p.midiBridge.isThreadRunning());
    EXPECT_EQ(p.midiBridge.getThreadName(), "Tonquill MIDI out");

    auto pos = p.playHead.getPosition();
    ASSERT_TRUE(pos.hasValue());
    EXPECT_EQ(*pos->getBpm(), 120.0);
    EXPECT_EQ(*pos->getPpqPosition(), 0.0);
    EXPECT_FALSE(pos->getIsPlaying());
    // The play head gives no time signature, even though the processor itself answers 4/4 above.
    EXPECT_FALSE(pos->getTimeSignature().hasValue());
}

TEST(ProcessorConstruction, DestructionLeavesTheRegistryAndExpiresTheToken)
{
    std::weak_ptr<int> token;
    const void* address = nullptr;
    bool partnerTold = false;
    // The listener below captures the locals by reference. They are declared before the survivor,
    // so they outlive it and the listener it registered.
    TonquillAudioProcessor survivor;
    // The address is compared while the other processor is being destroyed, so it is used only as
    // an identity and never followed.
    InstanceLinkRegistry::getInstance().addPartnerGoneListener(&survivor, [&](const void* gone) { partnerTold = gone == address; });
    {
        TonquillAudioProcessor p;
        token = p.getLifetimeToken();
        address = &p;
    }
    EXPECT_TRUE(token.expired());
    EXPECT_FALSE(InstanceLinkRegistry::getInstance().isRegistered(address));
    EXPECT_TRUE(partnerTold);
}

TEST(ProcessorConstruction, BusLayouts)
{
    TonquillAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    layout.inputBuses.add(juce::AudioChannelSet::disabled());
    EXPECT_TRUE(p.isBusesLayoutSupported(layout));
    layout.inputBuses.getReference(0) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE(p.isBusesLayoutSupported(layout));
    // The stereo input was accepted a moment ago, so the refusal comes from the mono output alone.
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE(p.isBusesLayoutSupported(layout));
}

// The rows agree with a voice bus of four blocks but at least 512 samples: 100 gives 400 and is
// raised to 512, while 1024 gives 4096. The generator and effects use the host's block size,
// except that a block of 8 is raised to 16.
struct PrepareCase { int blockSize; int voiceBusSamples; int generatorBlock; };
class PrepareSizes : public ::testing::TestWithParam<PrepareCase> {};
TEST_P(PrepareSizes, BuffersFollowTheBlockSize)
{
    const auto c = GetParam();
    TonquillAudioProcessor p;  // not the standalone wrapper: behaves like a plug-in build
    p.prepareToPlay(48000.0, c.blockSize);
    EXPECT_EQ(p.getCurrentSampleRate(), 48000.0);
    EXPECT_EQ(p.getCurrentBlockSize(), c.blockSize);
    EXPECT_EQ(p.getVoiceBusBuffer().getNumChannels(), 1);
    EXPECT_EQ(p.getVoiceBusBuffer().getNumSamples(), c.voiceBusSamples);
    EXPECT_EQ(p.midiGenerator.blockSize, c.generatorBlock);
    EXPECT_EQ(p.midiGenerator.scratch.getNumSamples(), c.generatorBlock);
    EXPECT_TRUE(p.midiGenerator.prepared);
    EXPECT_EQ(p.fxChain.getBlockSize(), c.generatorBlock);
    EXPECT_TRUE(p.fxChain.isPrepared());
    EXPECT_TRUE(p.synthHost.isPrepared());
    // No block has run since the prepare, so the request is still waiting.
    EXPECT_TRUE(p.clapResetRequested.load());
    // Room for the merged notes is reserved here, ahead of the first block.
    EXPECT_GE(p.getTriggerMergedNotes().capacity(), 512u);
}
INSTANTIATE_TEST_SUITE_P(Blocks, PrepareSizes,
                         ::testing::Values(PrepareCase{ 100, 512, 100 }, PrepareCase{ 1024, 4096, 1024 },
                                           PrepareCase{ 8, 512, 16 }));

TEST(ProcessorPrepare, SecondPrepareReallocatesNothing)
{
    TonquillAudioProcessor p;
    p.prepareToPlay(44100.0, 256);
    // Unchanged addresses after a second prepare with the same rate and size show that the storage
    // was kept. For the note list this works even while it is empty, because its capacity is
    // already reserved.
    const auto* voiceBus = p.getVoiceBusBuffer().getReadPointer(0);
    const auto* generator = p.midiGenerator.scratch.getReadPointer(0);
    const auto* notes = p.getTriggerMergedNotes().data();
    p.prepareToPlay(44100.0, 256);
    EXPECT_EQ(p.getVoiceBusBuffer().getReadPointer(0), voiceBus);
    EXPECT_EQ(p.midiGenerator.scratch.getReadPointer(0), generator);
    EXPECT_EQ(p.getTriggerMergedNotes().data(), notes);
}

TEST(ProcessorPrepare, ResetsTriggerSlotsAndReleaseThenPrepareWorks)
{
    TonquillAudioProcessor p;
    p.prepareToPlay(44100.0, 256);
    for (const auto& s : p.getTriggerSlots())
    {
        EXPECT_FALSE(s.active);
        EXPECT_EQ(s.cueIndex, -1);
        EXPECT_EQ(s.gateLength, -1.0);
        // 8192 is the centre of the 14-bit pitch bend range and 64 the centre of a 7-bit
        // controller, so a fresh slot holds neutral expression.
        EXPECT_EQ(s.capturedBend, 8192);
        EXPECT_EQ(s.capturedSlide, 64);
        EXPECT_EQ(s.capturedVelocity, 100);
    }
    for (auto v : p.getNoteToSlot())
        EXPECT_EQ(v, 255);
    EXPECT_EQ(p.getHeldTriggerKeyCount(), 0);

    p.releaseResources();
    EXPECT_FALSE(p.midiGenerator.prepared);
    EXPECT_FALSE(p.fxChain.isPrepared());
    EXPECT_FALSE(p.synthHost.isPrepared());
    // The rate and block size differ from the first prepare, so the processor must take up new
    // values after a release, not just return to the old ones.
    p.prepareToPlay(96000.0, 128);
    EXPECT_TRUE(p.midiGenerator.prepared);
    EXPECT_EQ(p.getCurrentSampleRate(), 96000.0);
}

TEST(ProcessorBlock, BlockWhilePreparingIsSilent)
{
    TonquillAudioProcessor p;
    p.prepareToPlay(44100.0, 64);
    juce::AudioBuffer<float> audio(2, 64);
    // A new JUCE buffer holds whatever was in memory, so it is zeroed first. The single 0.7 sample
    // is then the signal that the block has to wipe.
    audio.applyGain(0.0f);
    audio.setSample(0, 3, 0.7f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    {
        // The block must run on another thread, because JUCE's lock is re-entrant and would let
        // this one straight through. Joining while the lock is held also proves that processBlock
        // gives up rather than waits: if it waited, the test would hang here.
        const juce::ScopedLock hold(p.getCallbackLock());
        std::thread audioThread([&] { p.processBlock(audio, midi); });
        audioThread.join();
    }
    EXPECT_EQ(audio.getMagnitude(0, 64), 0.0f);
    EXPECT_TRUE(midi.isEmpty());

    // A block of no samples has no audio to silence, but its incoming MIDI must still be removed.
    juce::AudioBuffer<float> empty(2, 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    p.processBlock(empty, midi);
    EXPECT_TRUE(midi.isEmpty());
}

TEST(ProcessorBlock, HostStateSelectRequestsAState)
{
    TonquillAudioProcessor p;
    p.prepareToPlay(44100.0, 64);
    juce::AudioBuffer<float> audio(2, 64);
    juce::MidiBuffer midi;
    // Parameter values are normalised, and 0.375 has to come out as request 3. The block only
    // leaves the number behind, so it is still there to be read afterwards.
    p.getStateSelectParameter()->setValueNotifyingHost(0.375f);
    p.processBlock(audio, midi);
    EXPECT_EQ(p.requestedHostState.load(), 3);
    EXPECT_EQ(p.lastHostStateIndex, 3);
}

class StateRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
        {
            // Another note goes in before each state is added, so the three states hold different
            // notes.
            p.mainSequence.addNote(60 + i, 0.0, 1.0);
            ASSERT_NE(p.mainSequence.addState("S" + std::to_string(i)), 0);
        }
    }
    TonquillAudioProcessor p;
};

TEST_F(StateRequests, AHostRequestQueuesTheState)
{
    const int current = p.mainSequence.getCurrentStateId();
    // Requests count from 1, so 1 means the first state in the list and 0 means that nothing is
    // requested.
    p.requestedHostState.store(1);
    p.applyStateRequests();
    const auto states = p.mainSequence.getStates();
    // Queuing the state that is already current would prove little, so the test insists that the
    // first state is a different one.
    ASSERT_NE(current, (*states)[0].id);
    EXPECT_EQ(p.mainSequence.getQueuedStateId(), (*states)[0].id);
    EXPECT_EQ(p.lastHostStateNotes.load(), (*states)[0].notes.get());
    EXPECT_EQ(p.requestedHostState.load(), 0);
}

TEST_F(StateRequests, RequestsBeyondTheStatesOrWhileBusyAreDropped)
{
    // There are three states, so 5 points past the end and must queue nothing.
    p.requestedHostState.store(5);
    p.applyStateRequests();
    EXPECT_EQ(p.mainSequence.getQueuedStateId(), 0);

    using Flag = std::atomic<bool> TonquillAudioProcessor::*;
    // Each flag is raised alone and lowered again, so every one of them is shown to block the
    // switch by itself.
    for (Flag flag : { &TonquillAudioProcessor::isRecording, &TonquillAudioProcessor::playlistActive,
                       &TonquillAudioProcessor::previewActive })
    {
        (p.*flag).store(true);
        p.requestedHostState.store(1);
        p.applyStateRequests();
        EXPECT_EQ(p.mainSequence.getQueuedStateId(), 0);
        // A refused request is used up as well. If it were kept, the state would change
        // unexpectedly as soon as the recording, playlist or preview ended.
        EXPECT_EQ(p.requestedHostState.load(), 0) << "dropped, not deferred";
        (p.*flag).store(false);
    }
    // The blocker is never taken off again, so this has to remain the last case in the test.
    p.setStateSwitchBlocker([] { return true; });
    p.requestedHostState.store(1);
    p.applyStateRequests();
    EXPECT_EQ(p.mainSequence.getQueuedStateId(), 0);
}

TEST_F(StateRequests, QueuedStateIsAppliedWithoutAnEditor)
{
    const auto states = p.mainSequence.getStates();
    p.mainSequence.queueState((*states)[0].id);
    // Both flags are set by hand because no block runs here. The call must then make the queued
    // state current and clear the first flag.
    p.queuedStateReached.store(true);
    p.hostSwitchPending.store(true);
    p.applyStateRequests();
    EXPECT_EQ(p.mainSequence.getCurrentStateId(), (*states)[0].id);
    EXPECT_FALSE(p.queuedStateReached.load());
}

TEST(ProcessorState, RoundTripOfTheOwnedSettings)
{
    TonquillAudioProcessor a;
    a.mainSequence.addNote(60, 0.0, 1.0);
    a.setBuiltInKind(BuiltInInstrumentType::sampler);
    a.mpePitchBendRange.store(24);
    a.midiOutputMode.store(1);
    a.multiChannelOut.store(true);
    a.multiChLo.store(3);
    a.multiChHi.store(9);
    a.midiBridge.rate.store(50);
    a.setTimeSignature(7, 8);
    // The second value is the end of the range and comes back below as the effective loop end of
    // 12.
    a.setTransportRange(2.0, 12.0);
    a.mapParameter(5, 17, "Env Release", -1);
    // The parameter is mapped first and then given a value, so the reload has to restore the name,
    // the target and the value together.
    a.getMappableParameter(5)->setValueNotifyingHost(0.75f);

    juce::MemoryBlock block;
    a.getStateInformation(block);
    TonquillAudioProcessor b;
    b.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_EQ(b.getBuiltInKind(), BuiltInInstrumentType::sampler);
    EXPECT_EQ(b.mpePitchBendRange.load(), 24);
    EXPECT_EQ(b.midiOutputMode.load(), 1);
    EXPECT_TRUE(b.multiChannelOut.load());
    EXPECT_EQ(b.multiChLo.load(), 3);
    EXPECT_EQ(b.multiChHi.load(), 9);
    EXPECT_EQ(b.midiBridge.rate.load(), 50);
    EXPECT_EQ(b.getTimeSignature(), std::make_pair(7, 8));
    EXPECT_EQ(b.readTransportSnapshot().loopEndEffective, 12.0);
    EXPECT_EQ(b.getMappableParameterName(5), "Env Release");
    EXPECT_EQ(b.getMappableParameter(5)->getTargetIndex(), 17);
    EXPECT_NEAR(b.getMappableParameter(5)->get(), 0.75f, 1e-4);

    // Saving the reloaded processor again covers settings that have no check of their own: one
    // that was written but not read back would make the two texts differ if it had been changed
    // from its default.
    juce::MemoryBlock again;
    b.getStateInformation(again);
    const auto text = [](const juce::MemoryBlock& m) {
        // The first 8 bytes and the last one are left out, which is why 9 is taken off the size,
        // and only the text between them is compared.
        return juce::String::fromUTF8(static_cast<const char*>(m.getData()) + 8, static_cast<int>(m.getSize()) - 9);
    };
    EXPECT_EQ(text(again), text(block));
}

TEST(ProcessorState, DamagedStateChangesNothing)
{
    TonquillAudioProcessor p;
    // The value is set by hand before the bad data arrives, so a load that fell back to defaults
    // would show up as well as one that read garbage.
    p.mpePitchBendRange.store(30);
    const char junk[] = "not a state at all";
    p.setStateInformation(junk, sizeof(junk));
    p.setStateInformation(nullptr, 0);
    EXPECT_EQ(p.mpePitchBendRange.load(), 30);
}

TEST(ProcessorUtilities, ScanRenderCleanupKeepsRecentFiles)
{
    test::ScratchFolder folder;
    // One moment serves both for the file times and for the cleanup, so the ages do not depend on
    // how long the test takes.
    const auto now = juce::Time::getCurrentTime();
    auto make = [&](const juce::String& name, double hoursAgo) {
        auto f = folder.child(name);
        f.replaceWithText("x");
        f.setLastModificationTime(now - juce::RelativeTime::hours(hoursAgo));
        return f;
    };
    const auto recent = make("scan-render-a.wav", 47);
    const auto old = make("scan-render-b.wav", 49);
    // This is the oldest file of the three, and only its name protects it. The other two lie an
    // hour either side of 48 hours.
    const auto other = make("keep-me.wav", 100);
    EXPECT_EQ(cleanupScanRenderFiles(folder.get(), now), 1);
    EXPECT_TRUE(recent.existsAsFile());
    EXPECT_FALSE(old.existsAsFile());
    EXPECT_TRUE(other.existsAsFile());
}

TEST(ProcessorUtilities, DisplayFitScale)
{
    EXPECT_EQ(displayFitScale(2560, 1440), 175);
    EXPECT_EQ(displayFitScale(3840, 2160), 200);
    EXPECT_EQ(displayFitScale(1920, 1080), 125);
    EXPECT_EQ(displayFitScale(1280, 800), 75);
    // 1560 x 840 gives exactly 100, while the slightly smaller 1280 x 800 above falls a full 25 to
    // 75.
    EXPECT_EQ(displayFitScale(1560, 840), 100);
}

}  // namespace
}  // namespace tq
