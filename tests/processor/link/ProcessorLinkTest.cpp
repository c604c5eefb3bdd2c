// Several processors in one program: the notes link (copy in, push per exchange, refusal,
// source switch, unlink, source edits, the source going away, also on another thread) and the
// synth swap with the built test synth (its state, the 128 mappings, a built-in choice, a
// partner state that cannot be loaded).

#include "hosting/HostingTestSupport.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>

#ifndef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
#error "the build passes the test synth's path"
#endif

namespace tq
{
namespace
{

// Keeps the order of the sequence, so comparing two results checks the order as well as the
// pitches.
std::vector<int> pitchesOf(const NoteSequence& s)
{
    std::vector<int> out;
    for (const auto& n : s.getNotes())
        out.push_back(n.nn);
    return out;
}

void addNotes(TonquillAudioProcessor& p, std::initializer_list<int> pitches)
{
    double at = 0.0;
    for (const int pitch : pitches)
        p.mainSequence.addNote(pitch, at++, 1.0);
}

struct ProcessorLink : ::testing::Test
{
    // Sets up JUCE's message handling. As a base class member it is made before the processors of
    // a derived fixture or a test body and destroyed after them.
    juce::ScopedJuceInitialiser_GUI juce;
};

// Tests where an instance is destroyed on another thread (also run under the thread checker).
struct ProcessorLinkConcurrency : ProcessorLink
{
};

TEST_F(ProcessorLink, TakingNotesCopiesThemAndEveryOwnEditGoesBackAsOneUndoStep)
{
    TonquillAudioProcessor a, b;
    addNotes(a, { 60, 62 });
    addNotes(b, { 70 });
    const int aUndo = a.mainSequence.getUndoDepth();

    // b puts its own note 70 aside as the saved notes and takes a copy of a's two notes.
    b.linkNotesFrom(a);
    EXPECT_EQ(b.getLinkNotesSource(), &a);
    EXPECT_EQ(pitchesOf(b.mainSequence), (std::vector<int>{ 60, 62 }));
    ASSERT_EQ(b.getLinkSavedNotes().size(), 1u);
    EXPECT_FALSE(b.isLinkExchangeDue()) << "the copy is not pushed straight back";

    for (int step = 1; step <= 2; ++step)
    {
        b.mainSequence.pushUndo();
        b.mainSequence.addNote(72 + step, 4.0 + step, 1.0);
        ASSERT_TRUE(b.isLinkExchangeDue());
        // False means that nothing came in from the source: b's edit went out to a, as one undo
        // step there. Both are then equal, so no exchange is due until the next edit.
        EXPECT_FALSE(b.exchangeLinkedNotes());
        EXPECT_EQ(pitchesOf(a.mainSequence), pitchesOf(b.mainSequence));
        EXPECT_EQ(a.mainSequence.getUndoDepth(), aUndo + step);
        EXPECT_FALSE(b.isLinkExchangeDue());
    }

    // Undo back past the link brings the own notes back here, and the next exchange takes them to a.
    b.mainSequence.undo();
    b.mainSequence.undo();
    // The two undos above took back 74 and 73; this one takes back the copy made by the link.
    b.mainSequence.undo();
    EXPECT_EQ(pitchesOf(b.mainSequence), (std::vector<int>{ 70 }));
    b.exchangeLinkedNotes();
    EXPECT_EQ(pitchesOf(a.mainSequence), (std::vector<int>{ 70 }));
}

TEST_F(ProcessorLink, TakingTheNotesOfAnInstanceThatHoldsOursIsRefused)
{
    TonquillAudioProcessor a, b;
    addNotes(a, { 60 });
    addNotes(b, { 70 });
    b.linkNotesFrom(a);
    // b already takes its notes from a, so the reverse link would close a circle. The refusal is
    // flagged on the asking side and makes no record, so a keeps its 60.
    a.linkNotesFrom(b);
    EXPECT_TRUE(a.linkRefused.exchange(false));
    EXPECT_EQ(a.getLinkNotesSource(), nullptr);
    EXPECT_FALSE(a.hasLinkSwapRecord());
    EXPECT_EQ(pitchesOf(a.mainSequence), (std::vector<int>{ 60 }));
    EXPECT_FALSE(b.linkRefused.load());
}

TEST_F(ProcessorLink, SwitchingSourcesKeepsTheFirstBackupAndUnlinkingPushesFirst)
{
    TonquillAudioProcessor a, b, c;
    addNotes(a, { 60 });
    addNotes(b, { 70, 71 });
    addNotes(c, { 80 });
    b.linkNotesFrom(a);
    // The backup from the first link has to survive: b holds a's 60 by now, and saving again would
    // lose 70 and 71.
    b.linkNotesFrom(c);
    EXPECT_EQ(b.getLinkNotesSource(), &c);
    EXPECT_EQ(pitchesOf(b.mainSequence), (std::vector<int>{ 80 }));
    b.mainSequence.addNote(81, 2.0, 1.0);

    // The push has to come before b's own notes return, or 81 would be gone before c received it.
    b.unlinkNotes();
    EXPECT_EQ(pitchesOf(c.mainSequence), (std::vector<int>{ 80, 81 })) << "the source keeps the last edit";
    EXPECT_EQ(pitchesOf(b.mainSequence), (std::vector<int>{ 70, 71 }));
    EXPECT_EQ(pitchesOf(a.mainSequence), (std::vector<int>{ 60 }));
    EXPECT_EQ(b.getLinkNotesSource(), nullptr);
    EXPECT_FALSE(b.hasLinkSwapRecord());
}

TEST_F(ProcessorLink, SourceEditsComeInWhenOnlyTheSourceChangedAndBothChangedPushes)
{
    TonquillAudioProcessor a, b;
    addNotes(a, { 60 });
    b.linkNotesFrom(a);

    a.mainSequence.addNote(64, 1.0, 1.0);  // an edit made in the source itself
    ASSERT_TRUE(b.isLinkExchangeDue());
    // True means that notes came in: a changed and b did not, so b takes them over.
    EXPECT_TRUE(b.exchangeLinkedNotes());
    EXPECT_EQ(pitchesOf(b.mainSequence), (std::vector<int>{ 60, 64 }));
    EXPECT_FALSE(b.isLinkExchangeDue());

    const int aUndo = a.mainSequence.getUndoDepth();
    a.mainSequence.addNote(65, 2.0, 1.0);
    b.mainSequence.addNote(50, 3.0, 1.0);
    // With edits on both sides b's notes win. a's new 65 is replaced, b's 50 arrives, and a gets
    // one undo step for the change.
    EXPECT_FALSE(b.exchangeLinkedNotes());
    EXPECT_EQ(pitchesOf(a.mainSequence), (std::vector<int>{ 60, 64, 50 })) << "both changed: pushed as written";
    EXPECT_EQ(a.mainSequence.getUndoDepth(), aUndo + 1);
}

TEST_F(ProcessorLinkConcurrency, ASourceThatGoesAwayGivesTheOwnNotesBack)
{
    for (const bool onAnotherThread : { false, true })
    {
        SCOPED_TRACE(onAnotherThread ? "destroyed on a thread" : "destroyed here");
        TonquillAudioProcessor b;
        addNotes(b, { 70 });
        auto a = std::make_unique<TonquillAudioProcessor>();
        addNotes(*a, { 60 });
        b.linkNotesFrom(*a);
        // Joining first makes sure the destructor has finished. No messages are pumped before the
        // checks, so b's notes must be back by the time it returns, on whichever thread it ran.
        if (onAnotherThread)
            std::thread([&a] { a.reset(); }).join();
        else
            a.reset();
        EXPECT_EQ(b.getLinkNotesSource(), nullptr);
        EXPECT_FALSE(b.hasLinkSwapRecord());
        EXPECT_EQ(pitchesOf(b.mainSequence), (std::vector<int>{ 70 }));
    }
}

TEST_F(ProcessorLink, RequestsNamingUnregisteredOrOwnInstancesAreIgnored)
{
    TonquillAudioProcessor b;
    addNotes(b, { 70 });
    // Linking to itself must make no record, and undoing a link that does not exist must leave the
    // notes alone.
    b.linkNotesFrom(b);
    b.linkSynthFrom(b);
    b.unlinkNotes();
    b.restoreOwnSynth();
    EXPECT_FALSE(b.hasLinkSwapRecord());
    EXPECT_EQ(pitchesOf(b.mainSequence), (std::vector<int>{ 70 }));
}

// ---- synth swap with the test synth ----------------------------------------------------------

struct SynthSwap : ProcessorLink
{
    const juce::String synthPath = TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE;
    // Declared before a and b, so it is destroyed after them; their synth hosts are given the
    // address of its settings.
    test::ScopedHostingFolders folders;
    TonquillAudioProcessor a, b;

    SynthSwap()
    {
        // The folder that holds the test synth has to be listed here, since a plug-in outside the
        // permitted places is refused.
        folders.settings.customScanPaths = { juce::File(synthPath).getParentDirectory().getFullPathName() };
        for (auto* p : { &a, &b })
        {
            p->synthHost.setSettings(&folders.settings);
            p->prepareToPlay(48000.0, 512);
        }
    }
    // This body runs before any member is destroyed, so the plug-ins are unloaded while both
    // processors, the settings and JUCE's message handling still exist.
    ~SynthSwap() override
    {
        for (auto* p : { &a, &b })
        {
            p->synthHost.unloadPlugin();
            p->releaseResources();
        }
    }

    // The load reports through a callback, so messages are pumped until it arrives or the time
    // runs out. The ASSERT macros return from the function, which therefore has to be void. The
    // level on parameter 0 is a mark: finding it after a swap or a restore shows that the
    // plug-in's state came along.
    void loadTestSynth(TonquillAudioProcessor& p, float level)
    {
        p.setBuiltInKind(BuiltInInstrumentType::none);
        bool done = false, ok = false;
        p.synthHost.loadPluginFromFile(synthPath, [&](bool success, const juce::String&) { done = true; ok = success; });
        ASSERT_TRUE(test::pumpUntil([&] { return done; }, 20000));
        ASSERT_TRUE(ok);
        p.synthHost.setParameterValue(0, level);
    }
    static bool waitLoaded(TonquillAudioProcessor& p)
    {
        // Both conditions are needed, as loading being false does not tell a finished load from a
        // failed one.
        return test::pumpUntil([&] { return !p.synthHost.loading.load() && p.synthHost.isPluginLoaded(); }, 20000);
    }
    static std::vector<std::pair<int, juce::String>> mappingsOf(const TonquillAudioProcessor& p)
    {
        std::vector<std::pair<int, juce::String>> out;
        for (int i = 0; i < kNumMappableParameters; ++i)
        {
            // An unmapped slot is written as -1 with an empty name, so a leftover target in it
            // cannot make two lists differ.
            const auto* m = p.getMappableParameter(i);
            out.emplace_back(m->isMapped() ? m->getTargetIndex() : -1, m->isMapped() ? m->getTargetName() : juce::String());
        }
        return out;
    }
};

TEST_F(SynthSwap, TakingAHostedSynthLoadsItsStateAndMappingsAndRestoringGivesTheBuiltInBack)
{
    loadTestSynth(b, 0.8f);
    b.resetParameterMappings();
    b.mapParameter(0, 0, "Level", -1);
    // Slots 0 and 127 are the first and the last of the 128, so a copy that stops short shows up
    // in the comparison.
    b.mapParameter(127, 1, "Tone", -1);
    a.setBuiltInKind(BuiltInInstrumentType::synth);
    const auto ownMappings = mappingsOf(a);

    a.linkSynthFrom(b);
    // The partner is set at once, but the plug-in loads in the background, so its name and value
    // can be checked only after the wait. An empty text from the poll means there is no failure to
    // report.
    EXPECT_EQ(a.getLinkSynthPartner(), &b);
    ASSERT_TRUE(waitLoaded(a));
    EXPECT_EQ(a.pollLinkSynthSwap(), "");
    EXPECT_EQ(a.getBuiltInKind(), BuiltInInstrumentType::none);
    EXPECT_EQ(a.synthHost.getPluginName(), "Tonquill Test Synth");
    EXPECT_NEAR(a.synthHost.getParameterValue(0), 0.8f, 1e-4f) << "the partner's plug-in state came along";
    EXPECT_EQ(mappingsOf(a), mappingsOf(b));

    a.restoreOwnSynth();
    EXPECT_EQ(a.getLinkSynthPartner(), nullptr);
    EXPECT_FALSE(a.hasLinkSwapRecord());
    EXPECT_EQ(a.getBuiltInKind(), BuiltInInstrumentType::synth);
    EXPECT_FALSE(a.synthHost.isPluginLoaded());
    EXPECT_EQ(mappingsOf(a), ownMappings);
}

TEST_F(SynthSwap, TakingABuiltInSamplerUnloadsTheOwnPlugInAndRestoringReloadsIt)
{
    loadTestSynth(a, 0.3f);
    a.unmapParameter(5);
    a.mapParameter(5, 1, "Tone", -1);
    const auto ownMappings = mappingsOf(a);
    b.setBuiltInKind(BuiltInInstrumentType::sampler);
    b.resetParameterMappings();
    // With each slot of b empty, a's mapping in slot 5 has to vanish too; copying just the mapped
    // slots would leave it behind.
    for (int i = 0; i < kNumMappableParameters; ++i)
        b.unmapParameter(i);

    a.linkSynthFrom(b);
    EXPECT_FALSE(a.synthHost.isPluginLoaded());
    EXPECT_EQ(a.getBuiltInKind(), BuiltInInstrumentType::sampler);
    EXPECT_EQ(mappingsOf(a), mappingsOf(b));

    a.restoreOwnSynth();
    // Going back to a hosted plug-in means loading it again, hence the wait. The value 0.3 shows
    // that its saved state returned with it.
    ASSERT_TRUE(waitLoaded(a));
    EXPECT_EQ(a.getBuiltInKind(), BuiltInInstrumentType::none);
    EXPECT_NEAR(a.synthHost.getParameterValue(0), 0.3f, 1e-4f);
    EXPECT_EQ(mappingsOf(a), ownMappings);
}

TEST_F(SynthSwap, APartnerStateThatCannotBeLoadedPutsTheOwnSynthBack)
{
    // The partner's plug-in lives where this process may not load from: refused at once.
    auto missing = std::make_unique<juce::XmlElement>("HostedPlugin");
    missing->setAttribute("filePath", "/nonexistent/Gone.vst3");
    juce::PluginDescription d;
    d.name = "Gone";
    d.pluginFormatName = "VST3";
    d.fileOrIdentifier = "/nonexistent/Gone.vst3";
    // addChildElement takes ownership of the raw pointer, so the unique_ptr has to let go of it.
    missing->addChildElement(d.createXml().release());
    b.synthHost.restoreState(*missing);
    ASSERT_TRUE(b.synthHost.hasMissingPlugin());
    b.setBuiltInKind(BuiltInInstrumentType::none);
    InstanceLinkRegistry::getInstance().renameInstance(&b, "Keys");

    a.setBuiltInKind(BuiltInInstrumentType::soundFont);
    a.mapParameter(3, 2, "Mine", -1);
    const auto ownMappings = mappingsOf(a);

    a.linkSynthFrom(b);
    // The failure is known before linkSynthFrom returns, so the notice and the restored synth can
    // be checked without pumping messages. The text uses the name registered for b.
    EXPECT_EQ(a.takeLinkNotice(), "Couldn't load Keys's synth - your synth was restored");
    EXPECT_EQ(a.getLinkSynthPartner(), nullptr);
    EXPECT_FALSE(a.hasLinkSwapRecord());
    EXPECT_EQ(a.getBuiltInKind(), BuiltInInstrumentType::soundFont);
    EXPECT_EQ(mappingsOf(a), ownMappings);
}

TEST_F(SynthSwap, ALoadThatFailsLaterPutsTheOwnSynthBackOnThePoll)
{
    // Allowed by the load rules but no plug-in inside: the load fails on its way.
    const auto fake = folders.getRoot().getChildFile("plugins").getChildFile("Broken.vst3");
    ASSERT_TRUE(fake.getChildFile("Contents").createDirectory());
    folders.settings.customScanPaths.add(fake.getParentDirectory().getFullPathName());
    auto state = std::make_unique<juce::XmlElement>("HostedPlugin");
    state->setAttribute("filePath", fake.getFullPathName());
    juce::PluginDescription d;
    d.name = "Broken";
    d.pluginFormatName = "VST3";
    d.fileOrIdentifier = fake.getFullPathName();
    state->addChildElement(d.createXml().release());

    loadTestSynth(a, 0.6f);
    // b carries the broken state as its own (a restore that b keeps as missing, or that fails).
    b.synthHost.restoreState(*state);
    // The outcome is left open, but b's own attempt has to be over before a takes its state.
    test::pumpUntil([&] { return !b.synthHost.loading.load(); }, 20000);
    b.setBuiltInKind(BuiltInInstrumentType::none);
    // Read from the registry and not written out, since default names are numbered across the
    // whole program and depend on what was registered before.
    const auto bName = InstanceLinkRegistry::getInstance().getInstanceName(&b);

    a.linkSynthFrom(b);
    juce::String notice;
    // The poll itself puts the own synth back and returns the notice, so it is called repeatedly
    // while messages are pumped.
    ASSERT_TRUE(test::pumpUntil([&] { notice = a.pollLinkSynthSwap(); return notice.isNotEmpty(); }, 20000));
    EXPECT_EQ(notice, "Couldn't load " + bName + "'s synth - your synth was restored");
    EXPECT_EQ(a.getLinkSynthPartner(), nullptr);
    // Putting the own plug-in back is another background load, which needs a wait of its own.
    ASSERT_TRUE(waitLoaded(a));
    EXPECT_NEAR(a.synthHost.getParameterValue(0), 0.6f, 1e-4f);
}

TEST_F(SynthSwap, ANotesLinkAndASynthSwapToDifferentInstancesShareOneRecord)
{
    TonquillAudioProcessor c;
    addNotes(a, { 60 });
    addNotes(c, { 90 });
    a.setBuiltInKind(BuiltInInstrumentType::synth);
    b.setBuiltInKind(BuiltInInstrumentType::sampler);
    a.linkNotesFrom(c);
    a.linkSynthFrom(b);
    // Only the notes go back here. The synth is still swapped, so the shared record must stay
    // until restoreOwnSynth ends the second half.
    a.unlinkNotes();
    EXPECT_TRUE(a.hasLinkSwapRecord());
    EXPECT_EQ(a.getBuiltInKind(), BuiltInInstrumentType::sampler);
    a.restoreOwnSynth();
    EXPECT_FALSE(a.hasLinkSwapRecord());
    EXPECT_EQ(a.getBuiltInKind(), BuiltInInstrumentType::synth);
    EXPECT_EQ(pitchesOf(a.mainSequence), (std::vector<int>{ 60 }));
}

struct SynthSwapConcurrency : SynthSwap
{
};

TEST_F(SynthSwapConcurrency, APartnerDestroyedOnAThreadGivesTheSynthBackOnTheMessageThread)
{
    a.setBuiltInKind(BuiltInInstrumentType::synth);
    auto partner = std::make_unique<TonquillAudioProcessor>();
    partner->setBuiltInKind(BuiltInInstrumentType::soundFont);
    a.linkSynthFrom(*partner);
    ASSERT_EQ(a.getBuiltInKind(), BuiltInInstrumentType::soundFont);
    std::thread([&partner] { partner.reset(); }).join();
    // The partner is cleared by the time the destructor has finished, but the synth comes back
    // only once messages are pumped on this thread. Linked notes, by contrast, return without
    // pumping.
    EXPECT_EQ(a.getLinkSynthPartner(), nullptr);
    EXPECT_TRUE(test::pumpUntil([&] { return a.getBuiltInKind() == BuiltInInstrumentType::synth; }, 5000));
}

}  // namespace
}  // namespace tq
