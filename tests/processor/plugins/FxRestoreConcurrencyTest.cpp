// A host that restores the effect and generator slots on its own thread: the read runs on the
// message thread (where plug-ins are freed and editors closed), and a save made before the
// read and its plug-ins have arrived writes the slots as they were read.

#include "processor/plugins/FxChain.h"
#include "processor/plugins/MidiGeneratorSlot.h"

#include "PluginSlotTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using namespace tq;

// Shares one chain and one generator per test, and hooks their release callbacks so a test can see
// which slots were let go and on which thread.
class FxRestoreConcurrency : public ::testing::Test
{
protected:
    FxRestoreConcurrency()
    {
        formats.addFormat (new juce::VST3PluginFormat());
        chain.setPluginFileRule (test::buildFolderRule());
        generator.setPluginFileRule (test::buildFolderRule());
        chain.onSlotWillChange = [this] (int slot)
        {
            releases.push_back (slot);
            // ANDed with the old value, so a single release off the message thread keeps the flag
            // false for the rest of the test.
            releasesOnMessageThread = releasesOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        };
        generator.onWillChange = [this]
        {
            generatorReleases++;
            releasesOnMessageThread = releasesOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        };
    }

    // Pumps the message loop until the load reports back. The callback ignores its success flag,
    // so a caller that needs the plug-in has to check the slot's instance itself.
    void loadEffect (int slot)
    {
        bool done = false;
        chain.loadSlot (slot, test::testEffectBundle().getFullPathName(), formats, [&] (bool, const juce::String&) { done = true; });
        ASSERT_TRUE (test::pumpUntil ([&] { return done; }));
    }

    // Builds a slot record as a save would hold it. Mix 0.25 and bypass 1 are chosen to stand out
    // from a fresh load, which writes mix 1. The caller owns the element until it hands it to a
    // parent with release().
    static std::unique_ptr<juce::XmlElement> slotElement (int index, const juce::String& file, const juce::String& state)
    {
        auto e = std::make_unique<juce::XmlElement> ("Slot");
        e->setAttribute ("index", index);
        e->setAttribute ("file", file);
        e->setAttribute ("name", "");
        e->setAttribute ("bypass", "1");
        e->setAttribute ("recvMidi", "1");
        e->setAttribute ("mix", "0.25");
        e->setAttribute ("gain", "0.5");
        e->setAttribute ("state", state);
        return e;
    }

    // The result points into fx, so the written tree must outlive it. A child without an index
    // counts as -1 and matches no real slot; null means the slot was not written.
    static const juce::XmlElement* writtenSlot (const juce::XmlElement& fx, int index)
    {
        for (auto* child : fx.getChildWithTagNameIterator ("Slot"))
            if (child->getIntAttribute ("index", -1) == index)
                return child;
        return nullptr;
    }

    // Joins before returning, so by-reference captures stay valid. The test thread is the message
    // thread and is blocked meanwhile, so whatever the body posts to it stays queued until the
    // test pumps. A body that waited for the message thread would hang here.
    static void onOtherThread (std::function<void()> body)
    {
        std::thread t (std::move (body));
        t.join();
    }

    // Declared first so that JUCE is up before the format manager, chain and generator are built
    // and is shut down only after they are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    FxChain chain;
    MidiGeneratorSlot generator;
    std::vector<int> releases;
    int generatorReleases = 0;
    bool releasesOnMessageThread = true;
};

TEST_F (FxRestoreConcurrency, ARestoreOnAnotherThreadEmptiesSlotsOnTheMessageThread)
{
    loadEffect (1);
    ASSERT_NE (chain.slots[1].instance, nullptr);
    // Forget anything recorded during the load, so the list checked below holds only releases
    // caused by the restore.
    releases.clear();

    // No file exists at this path, so slot 2 can't load and has to end up as missing with its
    // record kept.
    const juce::String missingFile = "/nowhere/Echo.vst3";
    juce::XmlElement saved ("FxChain");
    saved.addChildElement (slotElement (2, missingFile, "a2VwdA==").release());

    onOtherThread ([&] { chain.readState (saved, formats, {}); });

    // Nothing was freed on the restoring thread; a save now writes the read slots only.
    EXPECT_NE (chain.slots[1].instance, nullptr);
    EXPECT_TRUE (releases.empty());
    EXPECT_TRUE (chain.isRestorePending());
    {
        const auto written = chain.writeState();
        // Slot 1 still holds its live plug-in, but the read state doesn't mention it, so a save in
        // this window already leaves it out.
        EXPECT_EQ (writtenSlot (*written, 1), nullptr);
        ASSERT_NE (writtenSlot (*written, 2), nullptr);
        EXPECT_TRUE (writtenSlot (*written, 2)->isEquivalentTo (saved.getChildElement (0), false));
    }

    test::pumpBriefly();
    EXPECT_EQ (chain.slots[1].instance, nullptr);
    // Slot 2 had no plug-in to give up, so slot 1 is the one release expected.
    EXPECT_EQ (releases, std::vector<int> { 1 });
    EXPECT_TRUE (releasesOnMessageThread);
    EXPECT_TRUE (chain.slots[2].missing);
    EXPECT_FALSE (chain.isRestorePending());

    // The kept record goes out unchanged.
    const auto written = chain.writeState();
    ASSERT_NE (writtenSlot (*written, 2), nullptr);
    EXPECT_TRUE (writtenSlot (*written, 2)->isEquivalentTo (saved.getChildElement (0), false));
}

TEST_F (FxRestoreConcurrency, ASaveBeforeTheRestoredPluginArrivesWritesTheSlotAsRead)
{
    // The test effect's own state with gain 3.
    juce::MemoryBlock block;
    {
        juce::XmlElement effectState ("TestEffect");
        effectState.setAttribute ("gain", 3.0);
        effectState.setAttribute ("offset", 0.0);
        effectState.setAttribute ("transpose", 0);
        juce::AudioProcessor::copyXmlToBinary (effectState, block);
    }
    juce::XmlElement saved ("FxChain");
    saved.addChildElement (slotElement (0, test::testEffectBundle().getFullPathName(), block.toBase64Encoding()).release());

    int restored = 0;
    // Runs on the message thread this time. The plug-in arrives only once the loop is pumped, so
    // the save just below still falls inside the restore.
    chain.readState (saved, formats, [&] { ++restored; });
    {
        const auto written = chain.writeState();
        ASSERT_NE (writtenSlot (*written, 0), nullptr);
        EXPECT_TRUE (writtenSlot (*written, 0)->isEquivalentTo (saved.getChildElement (0), false));
    }

    ASSERT_TRUE (test::pumpUntil ([&] { return restored == 1; }));
    EXPECT_FALSE (chain.isRestorePending());
    const auto written = chain.writeState();
    const auto* slot = writtenSlot (*written, 0);
    ASSERT_NE (slot, nullptr);
    // The record was read with an empty name, so a filled-in name shows that this save comes from
    // the live slot and no longer from the record, while mix and bypass were carried over to it.
    EXPECT_EQ (slot->getStringAttribute ("name"), "Tonquill Test Effect");
    EXPECT_FLOAT_EQ (static_cast<float> (slot->getDoubleAttribute ("mix")), 0.25f);
    EXPECT_EQ (slot->getStringAttribute ("bypass"), "1");
}

TEST_F (FxRestoreConcurrency, AUserLoadDuringARestoreWinsOverTheReadSlot)
{
    juce::XmlElement saved ("FxChain");
    saved.addChildElement (slotElement (3, test::testEffectBundle().getFullPathName(), {}).release());
    chain.readState (saved, formats, {});
    // Nothing is pumped between readState and this load, so both compete for slot 3, and the later
    // request from the user has to win.
    loadEffect (3);

    const auto written = chain.writeState();
    const auto* slot = writtenSlot (*written, 3);
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getStringAttribute ("mix"), "1");  // the user's fresh load, not the read 0.25
    EXPECT_FALSE (chain.isRestorePending());
}

TEST_F (FxRestoreConcurrency, AGeneratorRestoreOnAnotherThreadReleasesOnTheMessageThread)
{
    bool done = false;
    generator.loadPlugin (test::testEffectBundle().getFullPathName(), formats, [&] (bool, const juce::String&) { done = true; });
    ASSERT_TRUE (test::pumpUntil ([&] { return done; }));

    juce::XmlElement saved ("MidiGenerator");
    // The record names no plug-in file, so restoring it means emptying the slot that was just
    // filled.
    saved.setAttribute ("bypass", "1");

    onOtherThread ([&] { readMidiGeneratorState (generator, saved, formats, {}); });
    EXPECT_NE (generator.instance, nullptr);
    EXPECT_EQ (generatorReleases, 0);
    // The old instance is still in place, yet a save already gives the read state: bypass and no
    // file.
    EXPECT_TRUE (writeMidiGeneratorState (generator)->isEquivalentTo (&saved, false));

    test::pumpBriefly();
    EXPECT_EQ (generator.instance, nullptr);
    EXPECT_EQ (generatorReleases, 1);
    EXPECT_TRUE (releasesOnMessageThread);
    EXPECT_TRUE (writeMidiGeneratorState (generator)->isEquivalentTo (&saved, false));
}

} // namespace
