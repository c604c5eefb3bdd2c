// The audio side of the effect and generator slots while the message thread changes them.

#include "processor/plugins/FxChain.h"
#include "processor/plugins/MidiGeneratorSlot.h"

#include "PluginSlotTestSupport.h"
#include "plugins/PluginDefaults.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using namespace tq;

constexpr double rate = 48000.0;
constexpr int block = 128;

class FxChainAudioThread : public ::testing::Test
{
protected:
    // The format manager takes ownership of the format.
    FxChainAudioThread() { formats.addFormat (new juce::VST3PluginFormat()); }

    // Loading finishes on the message thread, so the helper pumps messages until the callback has
    // run. It accepts success and failure alike; the test that uses it is about threads, not about
    // the result of a load.
    void load (FxChain& chain, int slot)
    {
        bool done = false;
        chain.loadSlot (slot, test::testEffectBundle().getFullPathName(), formats, [&] (bool, const juce::String&) { done = true; });
        ASSERT_TRUE (test::pumpUntil ([&] { return done; }));
    }

    // Declared first so that JUCE is running before the format manager is built and until after it
    // is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
};

// An in-process plug-in that halves its input and counts the MIDI it receives, so that the
// chain's own audio path can be checked for allocations (a real bundle allocates inside its
// own wrapper).
class HalvingInstance : public test::PluginDefaults<juce::AudioPluginInstance>
{
public:
    HalvingInstance()
        : PluginDefaults (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo()).withOutput ("Out", juce::AudioChannelSet::stereo())) {}

    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Halving"; d.pluginFormatName = "InProcess"; }
    const juce::String getName() const override { return "Halving"; }
    // Does nothing that allocates, so any allocation counted around it comes from the chain.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        buffer.applyGain (0.5f);
        midiEvents += midi.getNumEvents();
    }

    // A plain int is enough: the test calls the chain and reads the counter on the same thread.
    int midiEvents = 0;
};

// Lets loadSlot find the in-process plug-in by the identifier "halving", through the same calls it
// makes for a real format and without a file on disk.
class InProcessFormat : public juce::AudioPluginFormat
{
public:
    juce::String getName() const override { return "InProcess"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results, const juce::String& id) override
    {
        auto* d = results.add (new juce::PluginDescription());
        d->name = "Halving";
        d->pluginFormatName = getName();
        d->fileOrIdentifier = id;
    }
    bool fileMightContainThisPluginType (const juce::String& id) override { return id == "halving"; }
    juce::String getNameOfPluginFromIdentifier (const juce::String& id) override { return id; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }

private:
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }
    // Calls back before it returns; the empty string means no error.
    void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback callback) override
    {
        callback (std::make_unique<HalvingInstance>(), {});
    }
};

TEST_F (FxChainAudioThread, ProcessingAllocatesNothing)
{
    juce::AudioPluginFormatManager inProcess;
    inProcess.addFormat (new InProcessFormat());
    FxChain chain;
    chain.prepare (rate, block);
    for (int slot : { 0, 3 })
    {
        bool done = false;
        // done follows ok, so a failed load shows up as a timeout in the wait below.
        chain.loadSlot (slot, "halving", inProcess, [&] (bool ok, const juce::String&) { done = ok; });
        ASSERT_TRUE (test::pumpUntil ([&] { return done; }));
    }
    // Only slot 0 receives MIDI, so slot 3 shows that the events are kept from the others. Mix and
    // gains away from 1 bring that arithmetic into the measured part.
    chain.slots[0].recvMidi = true;
    chain.slots[0].mix = 0.5f;
    chain.slots[3].gain = 0.5f;
    chain.masterGain = 0.8f;
    chain.generatorGain = 1.2f;

    // Buffers and events are made before the counter exists, so their own memory is not counted.
    juce::AudioBuffer<float> stereo (2, block), mono (1, block);
    juce::MidiBuffer midi;
    for (int i = 0; i < 300; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), i % block);

    {
        test::AllocationCounter counter;
        for (int i = 0; i < 10; ++i)
        {
            stereo.clear();
            chain.processSlotsLocked (stereo, nullptr, &midi);
            // A mono block through a stereo plug-in has to manage without allocating as well.
            chain.processSlotsLocked (mono, nullptr, &midi);
        }
        EXPECT_EQ (counter.count(), 0);
    }
    // 10 rounds of a stereo and a mono block are 20 blocks with 300 events each. A lower count
    // would mean that some blocks skipped the slot or lost events.
    EXPECT_EQ (static_cast<HalvingInstance*> (chain.slots[0].instance.get())->midiEvents, 20 * 300);
    EXPECT_EQ (static_cast<HalvingInstance*> (chain.slots[3].instance.get())->midiEvents, 0);
}

TEST_F (FxChainAudioThread, ConcurrencyProcessingWhileSlotsChange)
{
    FxChain chain;
    chain.prepare (rate, block);
    MidiGeneratorSlot generator;
    generator.prepare (rate, block);
    // readState needs the rule: a file outside the allowed folders becomes a missing record, its
    // callback does not come, and the wait in the loop would run out.
    generator.setPluginFileRule (test::buildFolderRule());
    chain.setPluginFileRule (test::buildFolderRule());

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        // Space is reserved before the loop starts.
        midi.ensureSize (4096);
        while (running.load())
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
            buffer.clear();
            // The generator works on the MIDI buffer first and the chain then gets the same
            // buffer, if one of its slots wants MIDI.
            generator.process (midi, nullptr, block);
            chain.processSlotsLocked (buffer, nullptr, chain.wantsMidi() ? &midi : nullptr);
            for (int ch = 0; ch < 2; ++ch)
                if (! std::isfinite (buffer.getSample (ch, block - 1)))
                    ADD_FAILURE() << "not finite";
            ++blocks;
        }
    });

    // Six rounds load slots 0 and 1, 1 and 2, 2 and 3, 3 and 0, then 0 and 1, 1 and 2. From the
    // second round on, a load can also meet a slot that was filled before.
    for (int round = 0; round < 6; ++round)
    {
        load (chain, round % 4);
        load (chain, (round + 1) % 4);
        chain.slots[static_cast<size_t> (round % 4)].recvMidi = true;
        bool done = false;
        generator.loadPlugin (test::testEffectBundle().getFullPathName(), formats, [&] (bool, const juce::String&) { done = true; });
        ASSERT_TRUE (test::pumpUntil ([&] { return done; }));

        const auto saved = chain.writeState();
        const auto savedGenerator = writeMidiGeneratorState (generator);
        int restored = 0;
        chain.readState (*saved, formats, [&] { ++restored; });
        readMidiGeneratorState (generator, *savedGenerator, formats, [&] { ++restored; });
        // One callback for each saved slot plus one for the generator. Waiting for all of them
        // keeps a late restore from landing in the next round.
        ASSERT_TRUE (test::pumpUntil ([&] { return restored == saved->getNumChildElements() + 1; }));
        // Both plug-ins are removed while the other thread is still processing.
        chain.clearSlot (round % 4);
        generator.release();
    }
    // Must come before join, because the audio loop ends on nothing else.
    running = false;
    audio.join();
    // Without a processed block the test would have shown nothing about the two threads.
    EXPECT_GT (blocks.load(), 0);
}

} // namespace
