// The hosted instrument slot with an in-process instance: hand-over, silence after insertion,
// MPE configuration, wide outputs, retirement, faults, saved state and parameter learn.

#include "FakeInstance.h"
#include "HostingTestSupport.h"
#include "support/AllocationCounter.h"

#include "hosting/SynthHost.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace
{

using namespace tq;
using tq::test::FakeInstance;

// Each test drives a SynthHost from the test thread with a FakeInstance in its slot, and reads
// what the fake recorded straight after a block. The audio tests run in a fixed order:
// prepareToPlay, adopt, passSilence, then process with the block under test. A test must assign
// the adopted fake to current itself, because passSilence finds the end of the silence by watching
// that fake's call counter. The state and learn tests need no audio and call the host directly.
// Work that belongs to the host's timer is triggered by calling timerCallback by hand, so no
// message loop is involved.
class SynthHostTest : public ::testing::Test
{
protected:
    SynthHostTest() { host.setSettings (&folders.settings); }

    // Inserts a fake and returns it (the slot owns it).
    FakeInstance* adopt (int outputBuses = 1, int parameters = 4)
    {
        auto fake = std::make_unique<FakeInstance> (outputBuses, parameters);
        // Taken before the move, which leaves fake empty. The pointer is good only until the slot
        // destroys the instance, so tests that go on past that point first copy what they need
        // from it.
        auto* raw = fake.get();
        EXPECT_TRUE (host.adoptPluginInstance (std::move (fake), FakeInstance::describe()));
        return raw;
    }

    // Runs blocks until the silence after insertion is over; returns the silent sample count.
    int passSilence (int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer none;
        int silent = 0;
        // The limit of 200000 samples ends the loop even if the instance is never called. It
        // leaves ample room for two seconds at 44100 or 48000 Hz.
        for (int i = 0; i < 200000 / blockSize; ++i)
        {
            const auto before = lastCalls();
            host.processBlock (buffer, none);
            // The played block is not added to the count. On return it has already run, so the
            // fake's events are those of that block.
            if (lastCalls() != before)
                return silent;
            silent += blockSize;
        }
        return silent;
    }

    int lastCalls() const { return current != nullptr ? current->calls.load() : 0; }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { host.processBlock (buffer, midi); }

    // Declared before host so that it is constructed first and destroyed last, since the host
    // holds the address of its settings.
    test::ScopedHostingFolders folders;
    SynthHost host;
    FakeInstance* current = nullptr;
};

TEST_F (SynthHostTest, EmptySlotClearsTheBuffer)
{
    host.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    // A new AudioBuffer has undefined contents, so it is zeroed before one known sample is
    // planted. The zero magnitude below then shows that the host wiped that sample.
    buffer.applyGain (0.0f);
    buffer.setSample (0, 10, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    process (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    EXPECT_FALSE (host.isPluginLoaded());
    // An empty slot clears the audio but leaves the caller's MIDI as it was.
    EXPECT_EQ (midi.getNumEvents(), 1);
}

TEST_F (SynthHostTest, PluginNodesAreNumberedFrom101)
{
    adopt();
    EXPECT_EQ (host.getPluginNodeId().uid, 101u);
    host.unloadPlugin();
    adopt();
    // The number moves on after an unload; 101 is not given out again.
    EXPECT_EQ (host.getPluginNodeId().uid, 102u);
}

TEST_F (SynthHostTest, TwoSecondsOfSilenceThenTheMpeConfigurationBeforeTheBlocksEvents)
{
    host.prepareToPlay (44100.0, 512);
    current = adopt();
    // In whole blocks, 88200 / 512 is 172, so block 173 starts at sample 88064, still within the
    // two seconds, and is silent to its end. That makes 173 * 512 = 88576 silent samples.
    EXPECT_EQ (passSilence(), 88200 / 512 * 512 + 512);  // every block that began within the 88200 samples
    EXPECT_EQ (current->calls.load(), 1);                // the block that ended the silence was played

    // The configuration went with that first played block, at position 0.
    ASSERT_GE (current->events.size(), 5u);
    // The last byte of the third message is the member count, 15 here. The tests below read the
    // same byte as events[2].bytes[2].
    const juce::uint8 expected[5][3] = { { 0xb0, 0x65, 0x00 }, { 0xb0, 0x64, 0x06 }, { 0xb0, 0x06, 15 },
                                         { 0xb0, 0x65, 0x7f }, { 0xb0, 0x64, 0x7f } };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (current->events[(size_t) i].position, 0);
        EXPECT_EQ (0, std::memcmp (current->events[(size_t) i].bytes, expected[i], 3)) << i;
    }

    // Later blocks carry their own events only, those outside the block dropped.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    // Position 600 lies past the last sample of a 512 block, so only the note-on may reach the
    // instance.
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 600);
    process (buffer, midi);
    ASSERT_EQ (current->events.size(), 1u);
    EXPECT_EQ (current->events[0].bytes[0], 0x90);
    // The host filters what it passes on, not the caller's buffer, which still holds both events.
    EXPECT_EQ (midi.getNumEvents(), 2);
}

// The first two fields are the settings the host reads, and members is the count it must send for
// them. Only mode 0 with multi-channel off gives 15; the other three combinations give 0.
struct MpeMembersCase
{
    int outputMode;
    bool multiChannel;
    int members;
};

class SynthHostMpeMembers : public SynthHostTest, public ::testing::WithParamInterface<MpeMembersCase>
{
};

TEST_P (SynthHostMpeMembers, InsertionQueuesTheConfigurationForTheOutputMode)
{
    std::atomic<int> mode { GetParam().outputMode };
    std::atomic<bool> multi { GetParam().multiChannel };
    // The host is handed the addresses before the insertion, because the configuration under test
    // is the one queued by adopt.
    host.setOutputSettings (&mode, &multi);
    host.prepareToPlay (48000.0, 256);
    current = adopt();
    passSilence (256);
    ASSERT_GE (current->events.size(), 5u);
    EXPECT_EQ (current->events[2].bytes[2], GetParam().members);
}

INSTANTIATE_TEST_SUITE_P (Modes, SynthHostMpeMembers,
                          ::testing::Values (MpeMembersCase { 0, false, 15 }, MpeMembersCase { 1, false, 0 },
                                             MpeMembersCase { 0, true, 0 }, MpeMembersCase { 1, true, 0 }));

TEST_F (SynthHostTest, SendMpeConfigurationClampsAndNeedsAPlugin)
{
    host.sendMpeConfiguration (7);  // no plug-in: nothing queued
    host.prepareToPlay (44100.0, 512);
    current = adopt();
    // This also uses up the block carrying the configuration queued on insertion, so the loop
    // below starts with nothing pending.
    passSilence();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer none;
    // The count is limited to 0 to 15: 20 becomes 15, -3 becomes 0, and 9 passes unchanged.
    for (const auto& [sent, queued] : { std::pair { 20, 15 }, std::pair { -3, 0 }, std::pair { 9, 9 } })
    {
        host.sendMpeConfiguration (sent);
        process (buffer, none);
        ASSERT_EQ (current->events.size(), 5u);
        EXPECT_EQ (current->events[2].bytes[2], queued);
        // A second block without a new request must bring no events, which shows that a
        // configuration is sent once and not repeated.
        process (buffer, none);
        EXPECT_TRUE (current->events.empty());
    }
}

TEST_F (SynthHostTest, SixOutputsFoldOntoTheStereoPairWithoutAllocating)
{
    host.prepareToPlay (44100.0, 512);
    current = adopt (3);
    EXPECT_EQ (host.getNumOutputs(), 6);
    passSilence();

    // Shorter than the prepared 512, which is allowed; only a longer block is refused, as the next
    // test shows.
    juce::AudioBuffer<float> buffer (2, 300);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 5);
    {
        // The counter lives only around the process call, so building the buffers and the MIDI
        // event is not counted.
        test::AllocationCounter counter;
        process (buffer, midi);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (current->lastChannels.load(), 6);
    // Outputs 1, 3 and 5 add up on the left to 0.09, and outputs 2, 4 and 6 on the right to 0.12.
    // Checking the first sample of one side and the last of the other covers both ends of the
    // block.
    EXPECT_NEAR (buffer.getSample (0, 0), 0.01f + 0.03f + 0.05f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (1, 299), 0.02f + 0.04f + 0.06f, 1e-6f);
}

TEST_F (SynthHostTest, WideBlockLongerThanPreparedIsSilent)
{
    host.prepareToPlay (44100.0, 512);
    current = adopt (3);
    passSilence();
    const int calls = current->calls.load();

    // 600 samples exceed the prepared 512. The instance must not be called at all, and the planted
    // sample must be gone afterwards.
    juce::AudioBuffer<float> buffer (2, 600);
    buffer.applyGain (0.0f);
    buffer.setSample (0, 0, 1.0f);
    juce::MidiBuffer none;
    process (buffer, none);
    EXPECT_EQ (current->calls.load(), calls);
    EXPECT_EQ (buffer.getMagnitude (0, 600), 0.0f);
}

TEST_F (SynthHostTest, ReleaseWhileTheAudioThreadIsStuckRetiresTheInstance)
{
    host.prepareToPlay (44100.0, 64);
    current = adopt();
    passSilence (64);
    // Copied out because current dangles once the instance is destroyed, while this flag is still
    // read after that.
    const auto destroyed = current->destroyed;

    // Set before the thread starts, so its first block is sure to stop inside the instance. The
    // loop below waits until it is there.
    current->holdInside = true;
    std::thread audio ([this] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer none;
        host.processBlock (buffer, none);
    });
    while (! current->inside.load())
        std::this_thread::yield();

    // A timeout of 0 reports at once that the audio thread is still inside.
    EXPECT_FALSE (host.quiesceAudio (0));
    host.prepareToPlay (44100.0, 64);  // publishes the instance again

    const auto start = juce::Time::getMillisecondCounter();
    host.unloadPlugin();
    // The unload waits for the audio thread, but only for a limited time, and then sets the
    // instance aside instead of destroying it. The unsigned subtraction stays right even if the
    // millisecond counter wraps.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 490u);
    EXPECT_EQ (host.getNumRetiredNodes(), 1);
    EXPECT_EQ (host.getTimerInterval(), 50);

    host.timerCallback();  // still inside: kept
    EXPECT_EQ (host.getNumRetiredNodes(), 1);
    EXPECT_FALSE (destroyed->load());

    current->holdInside = false;
    // The join comes before the next timer call, so the audio thread has certainly left the
    // instance when the timer looks again. This time the instance is destroyed and, with nothing
    // left to watch, the timer stops.
    audio.join();
    host.timerCallback();
    EXPECT_EQ (host.getNumRetiredNodes(), 0);
    EXPECT_TRUE (destroyed->load());
    EXPECT_FALSE (host.isTimerRunning());
}

TEST_F (SynthHostTest, FaultChild_FaultInsideTheBlockIsCaughtReportedAndTheInstanceKept)
{
    if (! test::isFaultChild())
        GTEST_SKIP() << "runs in the fault tests' own process";
    host.prepareToPlay (44100.0, 512);
    current = adopt();
    passSilence();
    const auto destroyed = current->destroyed;

    juce::String faultedName;
    int reports = 0;
    // Captures locals by reference, so it must not be called after the test body ends.
    host.onAudioFault = [&] (const juce::String& name) {
        faultedName = name;
        ++reports;
    };

    current->faultInside = true;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer none;
    process (buffer, none);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    // The fault silences the block at once, but the slot is not emptied until timerCallback runs.
    EXPECT_TRUE (host.isPluginLoaded());

    // Never called again, even once it would not fault any more.
    current->faultInside = false;
    const int calls = current->calls.load();
    process (buffer, none);
    EXPECT_EQ (current->calls.load(), calls);

    host.timerCallback();
    // One report, although two blocks were processed since the fault was armed.
    EXPECT_EQ (reports, 1);
    EXPECT_EQ (faultedName, "Fake");
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_EQ (host.getNumFaultedNodes(), 1);
    EXPECT_FALSE (destroyed->load());
    // The address differs from run to run, so only the fixed parts of the log line are matched.
    EXPECT_TRUE (folders.readLog().contains ("[AUDIO-AV] 'Fake' faulted inside processBlock at "));
    EXPECT_TRUE (folders.readLog().contains ("+0x"));
    EXPECT_TRUE (folders.readLog().contains (" (sr=44100 block=512 outs=2) - unloading, instance kept alive"));

    // Another plug-in loads and plays normally afterwards.
    current = adopt();
    passSilence();
    EXPECT_GT (current->calls.load(), 0);
    // The flag belongs to the first, faulted instance, which must stay alive even after a second
    // one has taken the slot.
    EXPECT_FALSE (destroyed->load());
}

TEST (FaultLocation, IsAModuleAndOffsetOrABareAddress)
{
    EXPECT_EQ (formatFaultAddress (0), "?");
    EXPECT_EQ (formatFaultAddress (0x10), "0x10 (no module)");
    // The address of a C library function gives a known module, while its offset varies, so only
    // the module's name and the offset marker are checked.
    const auto inLibc = formatFaultAddress (reinterpret_cast<std::uintptr_t> (&::getpid));
    EXPECT_TRUE (inLibc.startsWith ("libc.so")) << inLibc;
    EXPECT_TRUE (inLibc.contains ("+0x")) << inLibc;
    EXPECT_EQ (makeAudioFaultReport ("S", "x", 48000.0, 256, 6),
               "[AUDIO-AV] 'S' faulted inside processBlock at x (sr=48000 block=256 outs=6) - unloading, instance kept alive");
}

// ---- state ---------------------------------------------------------------------------------

TEST_F (SynthHostTest, SavedStateCarriesDescriptionStatePathAndRecentPaths)
{
    current = adopt();
    current->state = juce::MemoryBlock ("abc", 3);
    host.addRecentPath ("/b.vst3");
    host.addRecentPath ("/a.vst3");
    // The children come in a fixed order: description, state, recent paths. The path added last is
    // listed first.
    const auto xml = host.saveState();
    ASSERT_TRUE (xml->hasTagName ("HostedPlugin"));
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PLUGIN");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "PluginState");
    EXPECT_EQ (xml->getChildElement (1)->getAllSubText(), juce::MemoryBlock ("abc", 3).toBase64Encoding());
    EXPECT_EQ (xml->getStringAttribute ("filePath"), "/fake/Fake.vst3");
    const auto* recent = xml->getChildElement (2);
    ASSERT_EQ (recent->getNumChildElements(), 2);
    EXPECT_EQ (recent->getChildElement (0)->getAllSubText(), "/a.vst3");

    // An empty state leaves the element out altogether instead of writing an empty one.
    current->state.reset();
    EXPECT_EQ (host.saveState()->getChildByName ("PluginState"), nullptr);
}

TEST_F (SynthHostTest, RecentPathsKeepTenMostRecentFirstWithoutDuplicates)
{
    // Eleven paths, /p0 to /p10, go into a list of ten, so the oldest, /p0, drops out.
    for (int i = 0; i < 11; ++i)
        host.addRecentPath ("/p" + juce::String (i));
    EXPECT_EQ (host.recentPaths.size(), 10);
    EXPECT_EQ (host.recentPaths[0], "/p10");
    EXPECT_FALSE (host.recentPaths.contains ("/p0"));

    host.addRecentPath ("/p5");
    EXPECT_EQ (host.recentPaths.size(), 10);
    EXPECT_EQ (host.recentPaths[0], "/p5");
    // Searching from index 1 shows that /p5 was moved to the front and not merely copied there.
    EXPECT_EQ (host.recentPaths.indexOf ("/p5", false, 1), -1);

    // Paths are compared with case, so /P5 is a new entry and pushes /p5 to second place.
    host.addRecentPath ("/P5");
    EXPECT_EQ (host.recentPaths[0], "/P5");
    EXPECT_EQ (host.recentPaths[1], "/p5");
}

TEST_F (SynthHostTest, RestoreWithoutAPluginKeepsEveryRecentPathAndUnloads)
{
    current = adopt();
    juce::XmlElement element ("HostedPlugin");
    auto* recent = element.createNewChildElement ("recentpaths");
    // The tag alternates and the text is padded with spaces: /r1 comes from an "Other" child, so
    // tags are not checked and the text is trimmed. All twelve stay, as the limit of ten applies
    // to adding and not to restoring.
    for (int i = 0; i < 12; ++i)
        recent->createNewChildElement (i % 2 == 0 ? "Path" : "Other")->addTextElement ("  /r" + juce::String (i) + " ");
    // A child without text adds no entry.
    recent->createNewChildElement ("Path");
    host.restoreState (element);
    EXPECT_EQ (host.recentPaths.size(), 12);
    EXPECT_EQ (host.recentPaths[1], "/r1");
    EXPECT_FALSE (host.isPluginLoaded());

    // An element with another tag is ignored, so the list is kept.
    host.restoreState (juce::XmlElement ("SomethingElse"));
    EXPECT_EQ (host.recentPaths.size(), 12);
}

TEST_F (SynthHostTest, RestoreOfAPluginOutsideTheAllowedFoldersKeepsItsStateAsMissing)
{
    current = adopt();
    juce::XmlElement element ("HostedPlugin");
    // The text begins with /tmp but the path resolves to /etc/Evil.vst3, and it differs from the
    // path in the description.
    element.setAttribute ("filePath", "/tmp/../etc/Evil.vst3");
    // addChildElement takes ownership of a raw pointer, hence the release.
    element.addChildElement (FakeInstance::describe ("/tmp/Evil.vst3").createXml().release());
    element.createNewChildElement ("PluginState")->addTextElement (juce::MemoryBlock ("xyz", 3).toBase64Encoding());

    juce::String missingName;
    host.onPluginMissing = [&] (const juce::String& name, const juce::String&) { missingName = name; };
    host.restoreState (element);
    EXPECT_FALSE (host.loading.load());
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_TRUE (host.hasMissingPlugin());
    // The name comes from the saved description, not from the file name.
    EXPECT_EQ (missingName, "Fake");
    EXPECT_TRUE (folders.readLog().contains ("RESTORE SKIPPED: 'Fake'"));

    // Saving while the plug-in is missing writes back its path, state and description unchanged,
    // so a session loses nothing by being opened and saved without it.
    const auto saved = host.saveState();
    EXPECT_EQ (saved->getStringAttribute ("filePath"), "/tmp/../etc/Evil.vst3");
    ASSERT_NE (saved->getChildByName ("PluginState"), nullptr);
    EXPECT_EQ (saved->getChildByName ("PluginState")->getAllSubText(), juce::MemoryBlock ("xyz", 3).toBase64Encoding());
    ASSERT_NE (saved->getChildByName ("PLUGIN"), nullptr);

    // An explicit unload also forgets the missing plug-in, and the next save has no children.
    host.unloadPlugin();
    EXPECT_FALSE (host.hasMissingPlugin());
    EXPECT_EQ (host.saveState()->getNumChildElements(), 0);
}

// ---- parameter learn -----------------------------------------------------------------------

class SynthHostLearn : public SynthHostTest
{
protected:
    void SetUp() override { current = adopt (1, 4); }

    // setValue does not notify listeners, so learn can find the move only by comparing values when
    // it is polled.
    void set (int index, float value) { current->getParameters()[index]->setValue (value); }

    // The eight ticks that set the baseline.
    void baselineTicks (const std::function<void (int)>& eachTick = {})
    {
        for (int tick = 0; tick < 8; ++tick)
        {
            // Runs before the poll, so a change made here is seen by that same tick.
            if (eachTick)
                eachTick (tick);
            EXPECT_EQ (host.pollParameterLearn(), -1);
        }
    }
};

TEST_F (SynthHostLearn, QuietParameterMovedIsTakenAtTheFirstWatchingTick)
{
    host.beginParameterLearn();
    baselineTicks();
    // The ninth poll is the first that can take a move. A change of about 0.03 is enough for a
    // parameter that stayed still during the baseline.
    set (2, 0.53f);
    juce::String name;
    EXPECT_EQ (host.pollParameterLearn (&name), 2);
    EXPECT_EQ (name, "Param 3");
    // A successful poll ends learn, so later polls return -1 until it is begun again.
    EXPECT_FALSE (host.isLearnActive());
    EXPECT_EQ (host.pollParameterLearn(), -1);
}

TEST_F (SynthHostLearn, DriftingParameterBecomesNoisyAndNeedsALargeMove)
{
    host.beginParameterLearn();
    // The value creeps from 0.501 to 0.508 over the eight ticks. From there 0.6 is a move of 0.092
    // and is refused, while 0.85 is one of 0.342 and is taken.
    baselineTicks ([this] (int tick) { set (1, 0.5f + 0.001f * (float) (tick + 1)); });
    set (1, 0.6f);  // 0.09 from its baseline: small for a noisy parameter
    EXPECT_EQ (host.pollParameterLearn(), -1);
    set (1, 0.85f);
    EXPECT_EQ (host.pollParameterLearn(), 1);
}

TEST_F (SynthHostLearn, AGestureWinsAtTheNextTick)
{
    host.beginParameterLearn();
    set (0, 0.9f);  // a value move would be ignored during the baseline ticks anyway
    current->getParameters()[3]->beginChangeGesture();
    current->getParameters()[3]->endChangeGesture();
    current->getParameters()[2]->beginChangeGesture();  // the slot keeps the first gesture
    current->getParameters()[2]->endChangeGesture();
    juce::String name;
    // A gesture does not wait for the baseline: the first poll returns parameter 3, ahead of the
    // larger value move on 0 and the later gesture on 2.
    EXPECT_EQ (host.pollParameterLearn (&name), 3);
    EXPECT_EQ (name, "Param 4");
}

TEST_F (SynthHostLearn, EndPicksTheLargestQuietMoveAboveTheThreshold)
{
    host.beginParameterLearn();
    juce::String name = "untouched";
    // With nothing moved the result is -1 and the caller's string is left alone.
    EXPECT_EQ (host.endParameterLearn (name), -1);
    EXPECT_EQ (name, "untouched");

    host.beginParameterLearn();
    // The moves are about 0.0005, 0.003 and 0.002, so parameter 3 wins by size. No poll has run
    // since begin, so ending learn does not depend on the baseline ticks.
    set (0, 0.5005f);
    set (3, 0.503f);
    set (1, 0.502f);
    EXPECT_EQ (host.endParameterLearn (name), 3);
    EXPECT_EQ (name, "Param 4");
}

TEST_F (SynthHostLearn, ReleasingThePluginEndsLearn)
{
    host.beginParameterLearn();
    host.unloadPlugin();
    EXPECT_FALSE (host.isLearnActive());
    EXPECT_EQ (host.pollParameterLearn(), -1);
}

// ---- hand-over under load ------------------------------------------------------------------

TEST (SynthHostConcurrency, AudioThreadNeverUsesAReleasedInstance)
{
    test::ScopedHostingFolders folders;
    SynthHost host;
    host.setSettings (&folders.settings);
    host.prepareToPlay (48000.0, 128);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, 1.0f), 3);
        while (! stop.load())
        {
            host.processBlock (buffer, midi);
            // Called from the audio thread too, so parameter access is exercised against the
            // hand-over as well as rendering.
            host.setParameterValue (0, 0.25f);
            ++blocks;
        }
    });

    for (int i = 0; i < 40; ++i)
    {
        // The output count cycles through 2, 4 and 6, so both the stereo and the wide path are
        // swapped under load. Most rounds adopt over an instance that is still loaded.
        auto fake = std::make_unique<FakeInstance> (1 + i % 3, 2);
        ASSERT_TRUE (host.adoptPluginInstance (std::move (fake), FakeInstance::describe()));
        host.sendMpeConfiguration (i % 16);
        juce::Thread::sleep (2);
        // The steps of 4 and 5 differ, so preparing and unloading fall together in some rounds and
        // apart in others.
        if (i % 4 == 0)
            host.prepareToPlay (48000.0, 128);
        if (i % 5 == 0)
            host.unloadPlugin();
    }
    // Unloaded while the audio thread is still running; only then is it stopped. No retired
    // instance at the end means that no release gave up waiting for the audio thread.
    host.unloadPlugin();
    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (host.getNumRetiredNodes(), 0);
}

} // namespace
