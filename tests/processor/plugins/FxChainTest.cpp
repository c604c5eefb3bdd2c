// The effect slots hosting the built test effect (output = input x gain + offset, 0.5 more
// per received note-on; defaults gain 2, offset 0.25).

#include "processor/plugins/FxChain.h"

#include "PluginSlotTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using namespace tq;

constexpr double rate = 48000.0;
constexpr int block = 256;

class FxChainTest : public ::testing::Test
{
protected:
    FxChainTest() { formats.addFormat (new juce::VST3PluginFormat()); }

    // Loads the test effect into the slot and waits for it.
    void loadEffect (FxChain& c, int slot)
    {
        // done and ok are separate so that a failed load is reported at once with its error text
        // and does not look like a timeout.
        bool done = false, ok = false;
        c.loadSlot (slot, test::testEffectBundle().getFullPathName(), formats,
                    [&] (bool success, const juce::String& error)
                    {
                        done = true;
                        ok = success;
                        EXPECT_TRUE (error.isEmpty()) << error;
                    });
        ASSERT_TRUE (test::pumpUntil ([&] { return done; }));
        ASSERT_TRUE (ok);
    }

    // One block of a constant signal through the chain; returns the first sample per channel.
    static std::vector<float> run (FxChain& c, float input, int channels = 2, int samples = block,
                                   const juce::MidiBuffer* midi = nullptr)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), input, samples);
        // Processes in place, so the buffer holds the output afterwards.
        c.processSlotsLocked (buffer, nullptr, midi);
        std::vector<float> firsts;
        for (int ch = 0; ch < channels; ++ch)
        {
            firsts.push_back (buffer.getSample (ch, 0));
            // Checks that the whole channel has one value; only then does the first sample
            // describe the block.
            for (int i = 1; i < samples; ++i)
                EXPECT_FLOAT_EQ (buffer.getSample (ch, i), firsts.back()) << "channel " << ch << " sample " << i;
        }
        return firsts;
    }

    // First member, so JUCE outlives the formats and the chain.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    FxChain chain;
};

TEST_F (FxChainTest, LoadsAsynchronouslyAndProcessesTheBlock)
{
    chain.prepare (rate, block);
    std::vector<int> willChange;
    chain.onSlotWillChange = [&] (int slot) { willChange.push_back (slot); };

    bool done = false;
    chain.loadSlot (2, test::testEffectBundle().getFullPathName(), formats, [&] (bool ok, const juce::String&) { done = ok; });
    // loadSlot returns before the plug-in exists. Until messages are pumped the slot is empty, the
    // revision unchanged and the callback still to come.
    EXPECT_FALSE (done);
    EXPECT_EQ (chain.slots[2].instance, nullptr);
    EXPECT_EQ (chain.revision.load(), 0);

    ASSERT_TRUE (test::pumpUntil ([&] { return done; }));
    ASSERT_NE (chain.slots[2].instance, nullptr);
    EXPECT_EQ (chain.slots[2].name, "Tonquill Test Effect");
    EXPECT_EQ (chain.slots[2].file, test::testEffectBundle().getFullPathName());
    EXPECT_EQ (chain.revision.load(), 1);
    // One element with the value 2: the slot was announced once, by its index.
    EXPECT_EQ (willChange, std::vector<int> { 2 });

    // 0.1 x 2 + 0.25 = 0.45.
    EXPECT_EQ (run (chain, 0.1f), (std::vector<float> { 0.45f, 0.45f }));
    // a mono block comes back processed
    EXPECT_EQ (run (chain, 0.1f, 1), (std::vector<float> { 0.45f }));
}

TEST_F (FxChainTest, RefusesBadSlotsAndFilesWithoutPlugins)
{
    test::TempFolder temp;
    const auto notAPlugin = temp.folder.getChildFile ("notes.txt");
    notAPlugin.replaceWithText ("hello");

    // The error text is part of the case because the callback passes it on to the caller.
    struct Case { int slot; juce::String path; juce::String error; };
    const Case cases[] = {
        { 4, test::testEffectBundle().getFullPathName(), "bad slot" },
        { -1, test::testEffectBundle().getFullPathName(), "bad slot" },
        { 0, notAPlugin.getFullPathName(), "No plugin found in notes.txt" },
        { 0, temp.makeBrokenBundle ("Broken").getFullPathName(), "No plugin found in Broken.vst3" },
    };
    for (const auto& c : cases)
    {
        bool called = false;
        chain.loadSlot (c.slot, c.path, formats, [&] (bool ok, const juce::String& error)
                        {
                            called = true;
                            EXPECT_FALSE (ok);
                            EXPECT_EQ (error, c.error);
                        });
        // No messages are pumped here, so a refusal has to call back before loadSlot returns,
        // unlike a load that goes ahead.
        EXPECT_TRUE (called) << c.path;
    }
    EXPECT_EQ (chain.revision.load(), 0);
}

// One row of settings for slot 0 and the chain, with the sample expected for a constant input.
struct MixCase
{
    const char* what;
    bool bypass;
    float mix, gain, master, generator, input, expected;
};

class FxChainMixTest : public FxChainTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P (FxChainMixTest, AppliesBypassMixAndGains)
{
    const auto& c = GetParam();
    chain.prepare (rate, block);
    loadEffect (chain, 0);
    // Set after the load, so that loading cannot change the values under test.
    chain.slots[0].bypass = c.bypass;
    chain.slots[0].mix = c.mix;
    chain.slots[0].gain = c.gain;
    chain.masterGain = c.master;
    chain.generatorGain = c.generator;

    const auto out = run (chain, c.input);
    EXPECT_NEAR (out[0], c.expected, 1e-6f);
    EXPECT_NEAR (out[1], c.expected, 1e-6f);
}

// The generator gain scales the input, the slot gives gain x (mix x wet + (1 - mix) x dry), and
// the master gain comes last. "chain gains": 0.2 x 0.5 = 0.1, the effect makes 0.45, times 2 is
// 0.9. A bypassed slot ignores its mix and gain, but the chain gains still apply. The naming
// function strips the spaces because GoogleTest does not allow them in test names.
INSTANTIATE_TEST_SUITE_P (Table, FxChainMixTest,
    ::testing::Values (MixCase { "plain", false, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.45f },
                       MixCase { "bypassed", true, 0.5f, 3.0f, 1.0f, 1.0f, 0.1f, 0.1f },
                       MixCase { "half mix of silence", false, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.125f },
                       MixCase { "quarter mix", false, 0.25f, 1.0f, 1.0f, 1.0f, 0.2f, 0.25f * 0.65f + 0.75f * 0.2f },
                       MixCase { "slot gain", false, 1.0f, 0.5f, 1.0f, 1.0f, 0.1f, 0.225f },
                       MixCase { "chain gains", false, 1.0f, 1.0f, 2.0f, 0.5f, 0.2f, 0.9f },
                       MixCase { "gains around a bypassed slot", true, 1.0f, 1.0f, 2.0f, 0.5f, 0.2f, 0.2f }),
    [] (const auto& info) { return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz").toStdString(); });

TEST_F (FxChainTest, SkipsTheSlotsForALongBlockButKeepsTheGains)
{
    // The chain is prepared for 64 samples, so the 128-sample block below is more than its
    // plug-ins were told to expect.
    chain.prepare (rate, 64);
    loadEffect (chain, 0);
    chain.masterGain = 0.5f;
    // Slots skipped: 0.2 x 0.5 = 0.1. The 64-sample block then runs the effect as well: (0.4 +
    // 0.25) x 0.5 = 0.325.
    EXPECT_EQ (run (chain, 0.2f, 2, 128), (std::vector<float> { 0.1f, 0.1f }));
    EXPECT_EQ (run (chain, 0.2f, 2, 64), (std::vector<float> { 0.325f, 0.325f }));
}

TEST_F (FxChainTest, SkipsTheSlotsWhileTheLockIsTaken)
{
    chain.prepare (rate, block);
    loadEffect (chain, 0);
    chain.masterGain = 2.0f;
    {
        // SpinLock is not re-entrant, so a chain that waited for the lock would hang here. It must
        // only try the lock and go on without the slots.
        const juce::SpinLock::ScopedLockType held (chain.slotLock);
        // Dry signal times the master gain; once the lock is free, 0.45 x 2 = 0.9.
        EXPECT_EQ (run (chain, 0.1f), (std::vector<float> { 0.2f, 0.2f }));
    }
    EXPECT_EQ (run (chain, 0.1f), (std::vector<float> { 0.9f, 0.9f }));
}

TEST_F (FxChainTest, PassesMidiOnlyToSlotsThatReceiveIt)
{
    chain.prepare (rate, block);
    loadEffect (chain, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 3);

    EXPECT_FALSE (chain.wantsMidi());
    // Silence in gives the offset alone. A note that reached the effect would have added 0.5.
    EXPECT_NEAR (run (chain, 0.0f, 2, block, &midi)[0], 0.25f, 1e-6f);

    chain.slots[0].recvMidi = true;
    EXPECT_TRUE (chain.wantsMidi());
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    chain.processSlotsLocked (buffer, nullptr, &midi);
    // Offset 0.25 plus 0.5 for the one note received.
    EXPECT_NEAR (buffer.getSample (0, 0), 0.75f, 1e-6f);
    // what the effect wrote back stays inside the chain
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ ((*midi.begin()).getMessage().getNoteNumber(), 60);

    // A bypassed slot does not count even with its MIDI flag set, so wantsMidi is about slots that
    // would use the events now.
    chain.slots[0].bypass = true;
    EXPECT_FALSE (chain.wantsMidi());
}

TEST_F (FxChainTest, NewestLoadRequestForASlotWins)
{
    chain.prepare (rate, block);
    int willChange = 0;
    chain.onSlotWillChange = [&] (int) { ++willChange; };
    // The number tells which request finished and the sign whether it succeeded.
    std::vector<int> completed;
    const auto path = test::testEffectBundle().getFullPathName();
    chain.loadSlot (1, path, formats, [&] (bool ok, const juce::String&) { completed.push_back (ok ? 1 : -1); });
    chain.loadSlot (1, path, formats, [&] (bool ok, const juce::String&) { completed.push_back (ok ? 2 : -2); });

    ASSERT_TRUE (test::pumpUntil ([&] { return ! completed.empty(); }));
    // Pumps on after the first completion, so that a late result of the other request would show
    // up in the list.
    test::pumpBriefly();
    // The first request is dropped without a word: its callback does not run, and neither the
    // announcement nor the revision counts it.
    EXPECT_EQ (completed, std::vector<int> { 2 });
    EXPECT_EQ (willChange, 1);
    EXPECT_EQ (chain.revision.load(), 1);
    // Each request takes the next ticket for its slot. A finished creation is used only if its
    // ticket is still the newest, here 2.
    EXPECT_EQ (chain.loadTicket[1].load(), 2);
    EXPECT_NE (chain.slots[1].instance, nullptr);
}

TEST_F (FxChainTest, ACreationArrivingAfterTheChainIsGoneDoesNothing)
{
    // Declared outside the inner block so that the callback would still have a valid variable to
    // write to.
    bool called = false;
    {
        FxChain shortLived;
        // The chain is destroyed with the creation still pending, so the finished plug-in arrives
        // when there is no slot to put it in.
        shortLived.loadSlot (0, test::testEffectBundle().getFullPathName(), formats, [&] (bool, const juce::String&) { called = true; });
    }
    test::pumpBriefly();
    test::pumpBriefly();
    EXPECT_FALSE (called);
}

TEST_F (FxChainTest, ClearingASlotKeepsItsSettings)
{
    chain.prepare (rate, block);
    loadEffect (chain, 3);
    chain.slots[3].mix = 0.3f;
    chain.slots[3].bypass = true;
    chain.clearSlot (3);
    // An index out of range is ignored and does not raise the revision, which ends at 2: one load
    // and one clear.
    chain.clearSlot (9);
    EXPECT_EQ (chain.slots[3].instance, nullptr);
    EXPECT_TRUE (chain.slots[3].name.isEmpty());
    EXPECT_TRUE (chain.slots[3].file.isEmpty());
    EXPECT_FLOAT_EQ (chain.slots[3].mix.load(), 0.3f);
    EXPECT_TRUE (chain.slots[3].bypass.load());
    EXPECT_EQ (chain.revision.load(), 2);
    // A slot without a plug-in is not saved, even though its mix and bypass differ from the
    // defaults.
    EXPECT_EQ (chain.writeState()->getNumChildElements(), 0);
}

TEST_F (FxChainTest, StateRoundTripRestoresPluginStateAndSettings)
{
    chain.prepare (rate, block);
    loadEffect (chain, 1);
    // The parameter is normalised: 0.75 gives a gain of 3 where the default is 2, so a restored
    // plug-in can be told from a fresh one.
    ASSERT_TRUE (chain.trySetSlotParameter (1, 0, 0.75f));  // gain 3
    chain.slots[1].bypass = true;
    chain.slots[1].recvMidi = true;
    chain.slots[1].mix = 0.5f;
    chain.slots[1].gain = 0.8f;
    chain.masterGain = 0.5f;
    chain.generatorGain = 1.5f;

    const auto saved = chain.writeState();
    EXPECT_EQ (saved->getTagName(), "FxChain");
    EXPECT_EQ (saved->getStringAttribute ("masterGain"), "0.5");
    EXPECT_EQ (saved->getStringAttribute ("generatorGain"), "1.5");
    ASSERT_EQ (saved->getNumChildElements(), 1);
    const auto* slot = saved->getChildElement (0);
    // The order of the attributes is checked too, not just their presence.
    const juce::StringArray order { "index", "file", "name", "bypass", "recvMidi", "mix", "gain", "state" };
    ASSERT_EQ (slot->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (slot->getAttributeName (i), order[i]);
    EXPECT_EQ (slot->getStringAttribute ("index"), "1");
    EXPECT_EQ (slot->getStringAttribute ("bypass"), "1");
    EXPECT_EQ (slot->getStringAttribute ("recvMidi"), "1");
    EXPECT_EQ (slot->getStringAttribute ("mix"), "0.5");
    // Written as short text: 0.8, not the longer decimal form of the nearest float.
    EXPECT_EQ (slot->getStringAttribute ("gain"), "0.8");

    FxChain restored;
    // Has to be in place before readState, which checks each saved file against it.
    restored.setPluginFileRule (test::buildFolderRule());
    restored.prepare (rate, block);
    int restoredCalls = 0;
    restored.readState (*saved, formats, [&] { ++restoredCalls; });
    // The chain's gains are set by the time readState returns; the plug-in follows through the
    // message loop.
    EXPECT_FLOAT_EQ (restored.masterGain.load(), 0.5f);
    EXPECT_FLOAT_EQ (restored.generatorGain.load(), 1.5f);
    ASSERT_TRUE (test::pumpUntil ([&] { return restoredCalls == 1; }));

    const auto& s = restored.slots[1];
    EXPECT_TRUE (s.bypass.load());
    EXPECT_TRUE (s.recvMidi.load());
    EXPECT_FLOAT_EQ (s.mix.load(), 0.5f);
    EXPECT_FLOAT_EQ (s.gain.load(), 0.8f);
    EXPECT_FALSE (s.missing);

    // the plug-in's own state came back: gain 3 instead of the default 2
    restored.slots[1].bypass = false;
    // Neutral settings, so that the output shows the plug-in alone: 0.1 x 3 + 0.25 = 0.55.
    restored.slots[1].mix = 1.0f;
    restored.slots[1].gain = 1.0f;
    restored.masterGain = 1.0f;
    restored.generatorGain = 1.0f;
    EXPECT_NEAR (run (restored, 0.1f)[0], 0.55f, 1e-6f);

    // saving again gives the same document
    chain.masterGain = 1.0f;
    // Puts back the saved values, because writeState writes the live ones.
    restored.slots[1].bypass = true;
    restored.slots[1].mix = 0.5f;
    restored.slots[1].gain = 0.8f;
    restored.masterGain = 0.5f;
    restored.generatorGain = 1.5f;
    // false means that the order of the attributes counts in the comparison.
    EXPECT_TRUE (restored.writeState()->isEquivalentTo (saved.get(), false));
}

TEST_F (FxChainTest, ReadingAStateEmptiesLoadedSlotsAndIgnoresBadIndexes)
{
    loadEffect (chain, 0);
    loadEffect (chain, 2);
    // Index 7 is out of range and the second slot has no index. Neither may end up in a slot or
    // leave a missing record.
    const auto state = juce::parseXML (R"(<FxChain><Slot index="7" file="/x.vst3" name="A"/><Slot file="/y.vst3" name="B"/></FxChain>)");
    chain.setPluginFileRule (test::buildFolderRule());
    // The callback may be empty.
    chain.readState (*state, formats, {});
    test::pumpBriefly();
    for (const auto& s : chain.slots)
    {
        // Slots 0 and 2 were loaded before, and reading a state empties them although it names
        // neither.
        EXPECT_EQ (s.instance, nullptr);
        EXPECT_FALSE (s.missing);
    }
    EXPECT_FLOAT_EQ (chain.masterGain.load(), 1.0f);
    EXPECT_EQ (chain.writeState()->getNumChildElements(), 0);
}

// The path comes from a function because the temporary folders exist only while the test runs.
struct MissingCase
{
    const char* what;
    // the file the saved slot names, made inside the test's folders
    std::function<juce::String (const test::TempFolder& allowed, const test::TempFolder& elsewhere)> file;
};

class FxChainMissingTest : public FxChainTest, public ::testing::WithParamInterface<MissingCase> {};

// The saved slot becomes a missing-plug-in record that is reported, written back unchanged
// by the next save, and replaced by a later load.
TEST_P (FxChainMissingTest, KeepsTheSavedSlotAsARecord)
{
    test::TempFolder allowed, elsewhere;
    const auto file = GetParam().file (allowed, elsewhere);

    // The attributes are written in the order and form that writeState uses, since the saved slot
    // is compared with this one below.
    auto state = std::make_unique<juce::XmlElement> ("FxChain");
    auto* slot = state->createNewChildElement ("Slot");
    slot->setAttribute ("index", 2);
    slot->setAttribute ("file", file);
    slot->setAttribute ("name", "Lost Reverb");
    slot->setAttribute ("bypass", "1");
    slot->setAttribute ("recvMidi", "1");
    slot->setAttribute ("mix", "0.25");
    slot->setAttribute ("gain", "0.75");
    slot->setAttribute ("state", "12.abcdefgh");

    // Only this folder is allowed, so the test effect itself counts as a file from elsewhere.
    chain.setPluginFileRule (PluginFileRule::allowingFolders ({ allowed.folder }));
    std::vector<std::pair<int, juce::String>> reported;
    chain.onSlotMissing = [&] (int index, const juce::String& name) { reported.emplace_back (index, name); };
    bool restored = false;
    chain.readState (*state, formats, [&] { restored = true; });
    test::pumpBriefly();

    // The callback is for slots that came back; a missing one is announced through onSlotMissing
    // instead.
    EXPECT_FALSE (restored);
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_EQ (reported[0], std::make_pair (2, juce::String ("Lost Reverb")));
    const auto& s = chain.slots[2];
    EXPECT_EQ (s.instance, nullptr);
    EXPECT_TRUE (s.missing);
    EXPECT_EQ (s.name, "Lost Reverb");
    // The settings apply to the slot even without its plug-in.
    EXPECT_FLOAT_EQ (s.mix.load(), 0.25f);

    const auto saved = chain.writeState();
    ASSERT_EQ (saved->getNumChildElements(), 1);
    // The record keeps the file and the state text as well, so saving a project while the plug-in
    // is absent loses nothing.
    EXPECT_TRUE (saved->getChildElement (0)->isEquivalentTo (slot, false)) << saved->toString();

    // The effect lies outside the allowed folder and still loads: the rule governs files named by
    // a saved state, not a direct loadSlot.
    loadEffect (chain, 2);
    EXPECT_FALSE (chain.slots[2].missing);
    // The kept state belonged to the missing plug-in and goes with the record, as does its bypass
    // setting.
    EXPECT_TRUE (chain.slots[2].keptState.isEmpty());
    EXPECT_FALSE (chain.slots[2].bypass.load());
}

INSTANTIATE_TEST_SUITE_P (Table, FxChainMissingTest,
    ::testing::Values (
        MissingCase { "deleted", [] (const test::TempFolder& a, const test::TempFolder&) { return a.folder.getChildFile ("Gone.vst3").getFullPathName(); } },
        MissingCase { "outsideTheAllowedFolders", [] (const test::TempFolder&, const test::TempFolder&) { return test::testEffectBundle().getFullPathName(); } },
        MissingCase { "climbsOutOfTheAllowedFolder", [] (const test::TempFolder& a, const test::TempFolder&)
                      {
                          // The path begins with the allowed folder and then climbs out of it to
                          // the test effect. Comparing the start of the text would let it through,
                          // so the path has to be resolved first.
                          return a.folder.getFullPathName() + "/" + test::testEffectBundle().getRelativePathFrom (a.folder);
                      } },
        MissingCase { "failsToInstantiate", [] (const test::TempFolder& a, const test::TempFolder&) { return a.makeBrokenBundle ("Lost").getFullPathName(); } }),
    [] (const auto& info) { return std::string (info.param.what); });

TEST_F (FxChainTest, MissingRecordWithoutANameShowsTheFileName)
{
    const auto state = juce::parseXML (R"(<FxChain><Slot index="0" file="/nowhere/Some Delay.vst3"/></FxChain>)");
    juce::String shown;
    chain.onSlotMissing = [&] (int, const juce::String& name) { shown = name; };
    chain.setPluginFileRule (test::buildFolderRule());
    chain.readState (*state, formats, {});
    // The file name without folder or extension stands in for the name. No messages are pumped, so
    // the report comes from within readState.
    EXPECT_EQ (shown, "Some Delay");
}

TEST (FxLearnGesture, TakesOnlyTheFirstGesture)
{
    std::atomic<int> code { -1 };
    FxChain::FxLearnGesture unregistered;
    // With no code to write to, the gesture is ignored.
    unregistered.audioProcessorParameterChangeGestureBegin (nullptr, 3);

    FxChain::FxLearnGesture gesture;
    gesture.code = &code;
    gesture.slot = 2;
    gesture.audioProcessorParameterChangeGestureBegin (nullptr, 17);
    // The slot times 100000 plus the parameter index: 2 x 100000 + 17.
    EXPECT_EQ (code.load(), 200017);
    gesture.slot = 1;
    gesture.audioProcessorParameterChangeGestureBegin (nullptr, 5);
    // The code is taken only while it is negative, so a second gesture from another slot leaves
    // the first in place.
    EXPECT_EQ (code.load(), 200017);
    // Setting -1 again makes it ready for the next gesture, which gives 1 x 100000 + 5.
    code = -1;
    gesture.audioProcessorParameterChangeGestureBegin (nullptr, 5);
    EXPECT_EQ (code.load(), 100005);
}

} // namespace
