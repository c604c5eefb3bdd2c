// The MIDI-generator slot hosting the built test effect, which sends received notes back
// out 12 semitones higher.

#include "processor/plugins/MidiGeneratorSlot.h"

#include "PluginSlotTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace tq;

// These are the values the slots are prepared with, so 128 samples is also the longest block a
// prepared slot may rewrite.
constexpr double rate = 44100.0;
constexpr int block = 128;

std::vector<int> noteNumbers (const juce::MidiBuffer& midi)
{
    std::vector<int> notes;
    for (const auto m : midi)
        notes.push_back (m.getMessage().getNoteNumber());
    return notes;
}

class MidiGeneratorSlotTest : public ::testing::Test
{
protected:
    // The format manager takes ownership of the raw pointer. Without a VST3 format in the list no
    // bundle could be opened.
    MidiGeneratorSlotTest() { formats.addFormat (new juce::VST3PluginFormat()); }

    // The result comes through a callback, so the message loop is pumped until it has run.
    // ASSERT_TRUE leaves this helper alone, not the calling test, which goes on and must check the
    // instance itself where it dereferences it.
    void load (MidiGeneratorSlot& slot)
    {
        bool done = false;
        slot.loadPlugin (test::testEffectBundle().getFullPathName(), formats, [&] (bool ok, const juce::String& error)
                         {
                             EXPECT_TRUE (ok) << error;
                             done = true;
                         });
        ASSERT_TRUE (test::pumpUntil ([&] { return done; }));
    }

    // Sends one note-on and one note-off of key 60 through the slot and returns the keys left in
    // the same buffer, which process rewrites in place. An untouched buffer gives { 60, 60 }, the
    // effect's default transposition { 72, 72 }.
    static std::vector<int> run (MidiGeneratorSlot& slot, int samples = block)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
        slot.process (midi, nullptr, samples);
        return noteNumbers (midi);
    }

    // Declared first so that JUCE's message manager is there before the formats and the slot and
    // outlives both. The member's name does not hide the namespace in the lines below, because
    // lookup before :: skips variables.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    MidiGeneratorSlot generator;
};

TEST_F (MidiGeneratorSlotTest, RewritesTheBlockMidiUnlessBypassed)
{
    // Preparing before loading is enough: the plugin loaded later processes without a second
    // prepare.
    generator.prepare (rate, block);
    EXPECT_EQ (run (generator), (std::vector<int> { 60, 60 }));  // nothing loaded

    // The hook counts instances about to go away. The first load replaces nothing and leaves it at
    // 0, the second load and the release add one each.
    int willChange = 0;
    generator.onWillChange = [&] { ++willChange; };
    load (generator);
    EXPECT_EQ (willChange, 0);
    EXPECT_EQ (generator.name, "Tonquill Test Effect");
    EXPECT_EQ (generator.revision.load(), 1);

    EXPECT_EQ (run (generator), (std::vector<int> { 72, 72 }));
    EXPECT_NE (generator.lastProcessMs.load(), 0u);

    generator.bypass = true;
    EXPECT_EQ (run (generator), (std::vector<int> { 60, 60 }));
    generator.bypass = false;
    EXPECT_EQ (run (generator, block + 1), (std::vector<int> { 60, 60 }));  // longer than prepared

    {
        // The spin lock is not re-entrant and process runs on this same thread, so a process that
        // waited for it would hang here. It has to try the lock and pass the MIDI through when
        // that fails.
        const juce::SpinLock::ScopedLockType held (generator.lock);
        EXPECT_EQ (run (generator), (std::vector<int> { 60, 60 }));
    }

    // Replacing counts as one change: revision goes from 1 to 2 here and to 3 with the release.
    // Releasing an empty slot changes nothing.
    load (generator);  // a second load replaces the first
    EXPECT_EQ (willChange, 1);
    generator.release();
    EXPECT_EQ (willChange, 2);
    EXPECT_EQ (generator.instance, nullptr);
    EXPECT_TRUE (generator.name.isEmpty());
    EXPECT_EQ (generator.revision.load(), 3);
    generator.release();
    EXPECT_EQ (generator.revision.load(), 3);
}

TEST_F (MidiGeneratorSlotTest, StateRoundTripKeepsBypassAndPluginState)
{
    generator.prepare (rate, block);
    load (generator);
    ASSERT_NE (generator.instance, nullptr);
    // The normalised value covers 48 semitone steps starting at -24, so 19/48 gives -24 + 19 = -5.
    generator.instance->getParameters()[2]->setValueNotifyingHost (19.0f / 48.0f);  // transpose -5
    generator.bypass = true;

    const auto saved = writeMidiGeneratorState (generator);
    const juce::StringArray order { "bypass", "file", "name", "state" };
    // An assertion, since the loop below indexes the attributes by the expected count.
    ASSERT_EQ (saved->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (saved->getAttributeName (i), order[i]);
    EXPECT_EQ (saved->getStringAttribute ("bypass"), "1");

    MidiGeneratorSlot restored;
    restored.setPluginFileRule (test::buildFolderRule());
    restored.prepare (rate, block);
    bool done = false;
    readMidiGeneratorState (restored, *saved, formats, [&] { done = true; });
    ASSERT_TRUE (test::pumpUntil ([&] { return done; }));
    EXPECT_TRUE (restored.bypass.load());  // bypassed again once loaded
    restored.bypass = false;
    // 60 - 5 = 55 proves that the plugin's own state came back; a freshly loaded effect would give
    // 72.
    EXPECT_EQ (run (restored), (std::vector<int> { 55, 55 }));
}

TEST_F (MidiGeneratorSlotTest, BypassOnlyWhenNothingIsLoaded)
{
    const auto saved = writeMidiGeneratorState (generator);
    EXPECT_EQ (saved->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), "<MidiGenerator bypass=\"0\"/>");

    // A loaded plugin makes sure that a restore which fails also drops the earlier instance, and
    // does so before the call returns.
    load (generator);
    const auto state = juce::parseXML (R"(<MidiGenerator bypass="1" file="/nowhere/Gone.vst3" name="Gone"/>)");
    readMidiGeneratorState (generator, *state, formats, {});
    EXPECT_EQ (generator.instance, nullptr);
    EXPECT_TRUE (generator.bypass.load());
    EXPECT_EQ (writeMidiGeneratorState (generator)->getNumAttributes(), 1);
}

// A generator that may not be loaded (outside the allowed folders) or does not load keeps
// its saved file, name and state, and the next save writes them back.
TEST_F (MidiGeneratorSlotTest, KeepsARecordOfAGeneratorItMayNotLoad)
{
    test::TempFolder allowed;
    const juce::String files[] = { test::testEffectBundle().getFullPathName(),
                                   allowed.makeBrokenBundle ("Arp").getFullPathName() };
    for (const auto& file : files)
    {
        MidiGeneratorSlot slot;
        slot.setPluginFileRule (PluginFileRule::allowingFolders ({ allowed.folder }));
        juce::StringArray reported;
        slot.onMissing = [&] (const juce::String& name) { reported.add (name); };

        juce::XmlElement state ("MidiGenerator");
        state.setAttribute ("bypass", "0");
        state.setAttribute ("file", file);
        state.setAttribute ("name", "Arp");
        state.setAttribute ("state", "3.abc");
        readMidiGeneratorState (slot, state, formats, {});
        // No completion callback was passed, so there is no flag to wait for; posted messages get
        // a short time to run.
        test::pumpBriefly();

        EXPECT_EQ (slot.instance, nullptr) << file;
        EXPECT_EQ (reported, juce::StringArray { "Arp" });
        // The second argument keeps attribute order significant, so the record must return in the
        // order it was saved.
        EXPECT_TRUE (writeMidiGeneratorState (slot)->isEquivalentTo (&state, false)) << file;
    }
}

} // namespace
