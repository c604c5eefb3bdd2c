// The hosted instrument slot with the built test plug-ins: the load pipeline and its files,
// notes in and audio out, several outputs, faults in block processing, insertion and
// creation, saved state and parameter learn.

#include "HostingTestSupport.h"

#include "hosting/PluginLoadFiles.h"
#include "hosting/SynthHost.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#ifndef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
#error "the build passes the test plug-ins' paths"
#endif

namespace
{

using namespace tq;

const juce::String synthPath = TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE;
const juce::String multiOutPath = TQ_VST3_TQ_TEST_MULTI_OUT_VST3_BUNDLE;
// This plug-in misbehaves only on request: through the TQ_TEST_CRASH variable while it is created
// or prepared, or through its "Crash" parameter while it plays.
const juce::String crashPath = TQ_VST3_TQ_TEST_CRASH_VST3_BUNDLE;

struct LoadResult
{
    // Tells a load that failed from one whose callback has not run; ok is false in both cases.
    bool called = false;
    bool ok = false;
    juce::String message;
};

LoadResult load (SynthHost& host, const juce::String& path)
{
    // The result is shared with the callback because a load that outlasts the wait may still call
    // back after this function has returned.
    auto result = std::make_shared<LoadResult>();
    host.loadPluginFromFile (path, [result] (bool ok, const juce::String& message) {
        result->called = true;
        result->ok = ok;
        result->message = message;
    });
    // Loads finish through the message loop, so the thread has to keep pumping it; simply blocking
    // would hold them up. After 20 seconds the result is returned as it stands.
    test::pumpUntil ([result] { return result->called; }, 20000);
    return *result;
}

int findParameter (const SynthHost& host, const juce::String& name)
{
    for (int i = 0; i < host.getNumParameters(); ++i)
        if (host.getParameterName (i) == name)
            return i;
    // Callers assert that the index is not negative before they use it.
    return -1;
}

// Plays blocks until the plug-in has been called once (the silence after insertion is over).
void passSilence (SynthHost& host, int blockSize = 512)
{
    // The 400 blocks of 512 samples are 204800 samples, about 4.6 seconds at 44100 Hz; with blocks
    // of 256 it is about 2.3 seconds.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;
    for (int i = 0; i < 400; ++i)
        host.processBlock (buffer, none);
}

class SynthHostPluginTest : public ::testing::Test
{
protected:
    SynthHostPluginTest()
    {
        // A load is refused for a bundle outside the VST3 folders and scan paths, so the folder of
        // the built plug-ins is added here.
        folders.settings.customScanPaths = { juce::File (synthPath).getParentDirectory().getFullPathName() };
        // The host keeps using this settings object, so a test can change the scan paths
        // afterwards and the next load follows them.
        host.setSettings (&folders.settings);
    }

    // The same host state as a child process of this test sees it.
    juce::StringArray childEnvironment (const char* crash) const
    {
        // The child redirects its application data to this folder, so the files it leaves behind
        // when it crashes are the ones this process finds.
        return { "TQ_HOSTING_CHILD_FOLDER=" + folders.root.getChildFile ("config").getFullPathName(),
                 juce::String ("TQ_TEST_CRASH=") + crash };
    }

    // Declared before the host so that it is destroyed after it: the host points to the settings
    // in here.
    test::ScopedHostingFolders folders;
    SynthHost host;
};

TEST_F (SynthHostPluginTest, FirstLoadScansAndCachesTheNextUsesTheCache)
{
    host.prepareToPlay (44100.0, 512);
    const auto result = load (host, synthPath);
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_TRUE (host.isPluginLoaded());
    EXPECT_EQ (host.getPluginName(), "Tonquill Test Synth");
    EXPECT_EQ (host.loadSerial.load(), 1);
    EXPECT_FALSE (host.loading.load());
    EXPECT_EQ (host.recentPaths, juce::StringArray (synthPath));
    EXPECT_EQ (host.currentFilePath, synthPath);
    EXPECT_TRUE (getCachedDescriptionFile (synthPath).existsAsFile());
    // Both records exist to survive a crash. After a completed load neither may remain, or the
    // next attempt would be taken for a repeat of one.
    EXPECT_FALSE (getLoadDeadmanFile().exists());
    EXPECT_FALSE (getScanSentinelFile (synthPath).exists());

    // The breadcrumbs of a scanned load, in order.
    const auto log = folders.readLog();
    int from = 0;
    for (const char* tag : { "[0] ", "[0b] ", "[0c] Binary scan survived - 1 description(s)", "========== Loading plugin: 'Tonquill Test Synth'",
                             "[1] ", "[2] ", "[2c] ", "[3] ", "[4] ", "[5] ", "[6] ", "[7] ", "[8] Load complete", "[8a] ",
                             "[8c] " })
    {
        // Each search starts where the previous tag was found, so a tag that is logged too early
        // counts as missing.
        const int at = log.indexOf (from, tag);
        ASSERT_GE (at, 0) << tag << "\n" << log;
        from = at;
    }
    // This tag marks a cached description, which a first load cannot have.
    EXPECT_FALSE (log.contains ("[0a]"));
    EXPECT_TRUE (log.contains ("\r\n"));

    host.unloadPlugin();
    const auto again = load (host, synthPath);
    ASSERT_TRUE (again.ok) << again.message;
    EXPECT_TRUE (folders.readLog().contains ("[0a] Cached description hit ('Tonquill Test Synth') - binary scan skipped"));
    // The first and last position being equal means that the scan step was logged once over both
    // loads.
    EXPECT_EQ (folders.readLog().indexOf ("[0b]"), folders.readLog().lastIndexOf ("[0b]"));
    EXPECT_EQ (host.getPluginNodeId().uid, 102u);
}

TEST_F (SynthHostPluginTest, OnlyTheNewestOfTwoLoadsCompletes)
{
    ASSERT_TRUE (load (host, multiOutPath).ok);  // cached from now on
    host.unloadPlugin();

    int firstCalls = 0;
    // This load is still under way when the next one starts, which makes it the outdated one.
    host.loadPluginFromFile (multiOutPath, [&] (bool, const juce::String&) { ++firstCalls; });
    const auto second = load (host, synthPath);
    // Extra time for a late callback of the outdated load to show itself.
    test::pump (200);
    EXPECT_TRUE (second.ok) << second.message;
    // An overtaken load is dropped silently; its callback gets neither success nor failure.
    EXPECT_EQ (firstCalls, 0);
    EXPECT_EQ (host.getPluginName(), "Tonquill Test Synth");
    // The serial counts completed loads: the one that filled the cache and the newest one. The
    // dropped load adds nothing.
    EXPECT_EQ (host.loadSerial.load(), 2);
    EXPECT_FALSE (getLoadDeadmanFile().exists());
}

TEST_F (SynthHostPluginTest, UnloadDuringAScanLetsTheScanFinishButLoadsNothing)
{
    int calls = 0;
    host.loadPluginFromFile (synthPath, [&] (bool, const juce::String&) { ++calls; });
    // The flag is set before loadPluginFromFile returns, so no pumping is needed to see it.
    EXPECT_TRUE (host.loading.load());
    host.unloadPlugin();
    EXPECT_FALSE (host.loading.load());
    // The cached description appears although the load was given up, so the scan's work is kept
    // for a later load.
    ASSERT_TRUE (test::pumpUntil ([] { return getCachedDescriptionFile (synthPath).existsAsFile(); }));
    test::pump (200);
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_TRUE (folders.readLog().contains ("[0c] Binary scan survived - 1 description(s)"));
    EXPECT_FALSE (folders.readLog().contains ("========== Loading plugin"));
}

TEST_F (SynthHostPluginTest, LoadingNameIsTheFileNameWithoutItsLastExtension)
{
    // The dot in "some.folder" must not count as the start of an extension, and "My.Synth.vst3"
    // loses only its last part.
    for (const auto& [path, name] : { std::pair<juce::String, juce::String> { "/some.folder/NoExtension", "NoExtension" },
                                      { "/p/My.Synth.vst3", "My.Synth" },
                                      { synthPath, "Tonquill Test Synth" } })
    {
        host.loadPluginFromFile (path, {});
        // The name is there straight after the call, before the message loop has run, and even for
        // paths that do not exist.
        EXPECT_EQ (host.loadingName, name);
        host.unloadPlugin();
    }
    // Lets the work queued by the abandoned loads run out before the host is destroyed.
    test::pump (100);
}

TEST_F (SynthHostPluginTest, NotesInAudioOut)
{
    host.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (load (host, synthPath).ok);
    EXPECT_EQ (host.getNumOutputs(), 2);
    // Without this the note below could fall into the silence that follows insertion, and the test
    // would see no sound.
    passSilence (host);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    host.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);

    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 100);
    host.processBlock (buffer, midi);
    // The note starts at sample 100, so samples 0 to 99 must be exactly silent and the remaining
    // 412 must sound.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 100), 0.0f);
    EXPECT_GT (buffer.getMagnitude (0, 100, 412), 0.3f);
    EXPECT_GT (buffer.getMagnitude (1, 100, 412), 0.3f);

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
    host.processBlock (buffer, midi);
    // The note ends at sample 0 and the test synth has no release tail, so the entire block is
    // zero.
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

// An offline render prepares the slot on its own thread for blocks larger than the device's.
// The plug-in is prepared on the message thread; until then it gets no block at all.
TEST_F (SynthHostPluginTest, PrepareOnAnotherThreadPlaysOnlyOnceThePluginIsPrepared)
{
    host.prepareToPlay (44100.0, 256);
    ASSERT_TRUE (load (host, synthPath).ok);
    passSilence (host, 256);

    const auto playNote = [this] (juce::AudioBuffer<float>& buffer) {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
        // The buffer is reused between calls; clearing it keeps an earlier note from being
        // measured again.
        buffer.clear();
        host.processBlock (buffer, midi);
        return buffer.getMagnitude (0, 0, buffer.getNumSamples());
    };

    // The message thread is busy (it waits for the thread here).
    juce::AudioBuffer<float> buffer (2, 512);
    // A peak is never negative, so -1 would show that the render thread did not get as far as
    // measuring.
    float early = -1.0f;
    std::thread render ([&] {
        host.prepareToPlay (48000.0, 512);
        early = playNote (buffer);
    });
    // Joining without pumping is what keeps the prepare from happening: it needs the message loop
    // of this very thread.
    render.join();
    EXPECT_EQ (early, 0.0f) << "the plug-in played a block before it was prepared for its size";
    EXPECT_TRUE (host.hasPendingPrepare());

    // Once the message thread has prepared it, the render's blocks play; back at the device's
    // size, a larger block plays silence.
    std::atomic<bool> done { false };
    // These two are plain variables because they are read only after the join. The done flag is
    // polled while the thread runs and therefore has to be atomic.
    bool ready = false;
    float played = 0.0f;
    render = std::thread ([&] {
        ready = host.waitUntilPrepared (nullptr, 20000);
        played = playNote (buffer);
        host.prepareToPlay (44100.0, 256);
        done = true;
    });
    // The message loop must run here. The render thread is waiting for a prepare that only this
    // thread can carry out, so joining first would hold it until its wait timed out.
    EXPECT_TRUE (test::pumpUntil ([&] { return done.load(); }, 20000));
    render.join();
    EXPECT_TRUE (ready);
    EXPECT_GT (played, 0.3f);
    // The thread's last call asked for the device's size again, which is one more prepare to
    // finish before playing.
    ASSERT_TRUE (test::pumpUntil ([&] { return ! host.hasPendingPrepare(); }, 20000));
    juce::AudioBuffer<float> live (2, 256);
    EXPECT_GT (playNote (live), 0.3f);
    // This buffer has 512 samples while the plug-in is now prepared for 256, so the host must not
    // pass the block on.
    EXPECT_EQ (playNote (buffer), 0.0f) << "a block larger than the plug-in was prepared for";

    // A cancelled wait gives up at once.
    const std::atomic<bool> cancelled { true };
    render = std::thread ([&] {
        host.releaseResources();
        // The flag is already set, so the wait returns false even though the message thread is
        // blocked in the join and cannot do the work.
        ready = host.waitUntilPrepared (&cancelled, 20000);
    });
    render.join();
    EXPECT_FALSE (ready);
    ASSERT_TRUE (test::pumpUntil ([&] { return ! host.hasPendingPrepare(); }, 20000));
    EXPECT_FALSE (host.isPrepared());
}

// A render that waited for its prepare plays the very next block: the instance is back before
// the wait ends (an export's first notes are not lost). Many rounds, each a new size.
TEST_F (SynthHostPluginTest, TheBlockAfterAPrepareWaitedForPlays)
{
    host.prepareToPlay (44100.0, 256);
    ASSERT_TRUE (load (host, synthPath).ok);
    passSilence (host, 256);

    int silent = 0, rounds = 0;
    std::atomic<bool> done { false };
    std::thread render ([&] {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
        // The counter lives outside the thread, so a wait that fails and leaves the loop shows up
        // as a total below 300.
        for (; rounds < 300; ++rounds)
        {
            // The sizes run from 512 to 960 in steps of 64 and then start over, so neighbouring
            // rounds always differ and each one needs a real prepare.
            const int size = 512 + 64 * (rounds % 8);
            juce::AudioBuffer<float> buffer (2, size);
            host.prepareToPlay (48000.0, size);
            if (! host.waitUntilPrepared (nullptr, 20000))
                break;
            buffer.clear();
            host.processBlock (buffer, midi);
            // Failures are counted rather than reported one by one, so a single run shows how
            // often the first block was lost.
            silent += buffer.getMagnitude (0, 0, size) > 0.3f ? 0 : 1;
        }
        done = true;
    });
    EXPECT_TRUE (test::pumpUntil ([&] { return done.load(); }, 120000));
    render.join();
    EXPECT_EQ (rounds, 300);
    EXPECT_EQ (silent, 0) << "blocks after a finished wait that played nothing";
}

TEST_F (SynthHostPluginTest, ExtraOutputBusesAreEnabledAndFolded)
{
    host.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (load (host, multiOutPath).ok);
    // Three stereo buses give six channels, which the host has to fold into the two of the buffer
    // below.
    EXPECT_EQ (host.getNumOutputs(), 6);
    EXPECT_TRUE (folders.readLog().contains ("[2b] Multi-bus: enabling all 3 output buses"));
    passSilence (host);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer none;
    host.processBlock (buffer, none);
    // The two sides expect different sums, so swapped channels would be noticed. Checking the
    // first sample of one and the last of the other covers both ends of the block.
    EXPECT_NEAR (buffer.getSample (0, 0), 0.09f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (1, 255), 0.12f, 1e-6f);
}

TEST_F (SynthHostPluginTest, PluginOutsideTheAllowedFoldersIsNotLoaded)
{
    folders.settings.customScanPaths.clear();
    const auto result = load (host, synthPath);
    EXPECT_FALSE (result.ok);
    EXPECT_TRUE (result.message.contains ("not inside a VST3 folder or a plugin scan path")) << result.message;
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_FALSE (host.loading.load());
    // No description was cached, so the refusal did not go through a completed scan.
    EXPECT_FALSE (getCachedDescriptionFile (synthPath).exists());
}

TEST_F (SynthHostPluginTest, FaultChild_FaultInBlockProcessingIsCaughtAndThePluginRetired)
{
    // A fault here could end the whole test program, so this runs only in the child started by
    // RunInAProcessOfTheirOwn.
    if (! test::isFaultChild())
        GTEST_SKIP() << "runs in the fault tests' own process";
    host.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (load (host, crashPath).ok);
    passSilence (host);

    juce::String faultedName;
    host.onAudioFault = [&] (const juce::String& name) { faultedName = name; };

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer none;
    host.processBlock (buffer, none);
    // The healthy plug-in puts out a constant 0.125. This shows that it is really being called
    // before the fault is triggered.
    EXPECT_NEAR (buffer.getSample (0, 0), 0.125f, 1e-6f);

    const int crash = findParameter (host, "Crash");
    ASSERT_GE (crash, 0);
    host.setParameterValue (crash, 1.0f);
    host.processBlock (buffer, none);  // faults inside the plug-in and returns
    // The buffer still held 0.125 from the block before, so silence means that the host cleared it
    // after the fault.
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    host.processBlock (buffer, none);  // not called again
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);

    // The audio call itself does not report the fault; the name arrives through the message loop,
    // which has to be pumped.
    ASSERT_TRUE (test::pumpUntil ([&] { return faultedName.isNotEmpty(); }, 2000));
    EXPECT_EQ (faultedName, "Tonquill Test Crash");
    EXPECT_FALSE (host.isPluginLoaded());
    // The faulted instance is taken out of use but kept, and is counted here.
    EXPECT_EQ (host.getNumFaultedNodes(), 1);
    const auto log = folders.readLog();
    EXPECT_TRUE (log.contains ("[AUDIO-AV] 'Tonquill Test Crash' faulted inside processBlock at Tonquill Test Crash.so+0x")) << log;
    EXPECT_TRUE (log.contains ("(sr=44100 block=512 outs=2) - unloading, instance kept alive"));

    // The instrument goes on: another plug-in loads and plays.
    ASSERT_TRUE (load (host, synthPath).ok);
    passSilence (host);
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    host.processBlock (buffer, note);
    EXPECT_GT (buffer.getMagnitude (0, 512), 0.1f);
}

TEST_F (SynthHostPluginTest, FaultChild_FaultWhileInsertingFailsTheLoadAndKeepsTheInstrumentRunning)
{
    if (! test::isFaultChild())
        GTEST_SKIP() << "runs in the fault tests' own process";
    host.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (load (host, crashPath).ok);  // scanned and cached without faults
    host.unloadPlugin();

    ::setenv ("TQ_TEST_CRASH", "prepare", 1);
    // The description is cached by now, so the load skips the scan and the fault strikes during
    // insertion. The variable is removed right afterwards so that later loads are unaffected.
    const auto result = load (host, crashPath);
    ::unsetenv ("TQ_TEST_CRASH");
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Plugin crashed during initialization. Check " + getPluginBreadcrumbFile().getFullPathName()
                                   + " for details.");
    EXPECT_FALSE (host.isPluginLoaded());
    EXPECT_FALSE (host.loading.load());
    // The process survived, so the record of a deadly load must be gone; otherwise the next
    // restore would be refused.
    EXPECT_FALSE (getLoadDeadmanFile().exists());
    EXPECT_TRUE (folders.readLog().contains ("[FAIL] Load callback failed or crashed (SEH caught)"));

    ASSERT_TRUE (load (host, synthPath).ok);
    EXPECT_TRUE (host.isPluginLoaded());
}

TEST (SynthHostFaults, RunInAProcessOfTheirOwn)
{
    // The child runs with the fault variable set. Without this check it could start children of
    // its own.
    if (test::isFaultChild())
        GTEST_SKIP();
    const char* asan = std::getenv ("ASAN_OPTIONS");
    // Options already set are kept and the new one is appended. With none set this gives
    // ":detect_leaks=0", and the leading colon is trimmed below. A faulted instance is kept alive
    // on purpose, which a leak check could report.
    const juce::String asanOptions = juce::String (asan != nullptr ? asan : "") + ":detect_leaks=0";
    const int status = test::runThisProgram ("*.FaultChild_*", { juce::String (test::faultChildVariable) + "=1",
                                                                 "ASAN_OPTIONS=" + asanOptions.trimCharactersAtStart (":") },
                                             false);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
}

// Runs only inside the child process that the crash tests start: it loads the crash plug-in,
// which takes the process down while it is scanned or created.
TEST (SynthHostCrashChild, LoadsTheCrashPlugin)
{
    const char* folder = std::getenv ("TQ_HOSTING_CHILD_FOLDER");
    if (folder == nullptr)
        GTEST_SKIP() << "runs in a child process of the crash tests";

    // This has to come before the host does any work, since its crash records are written below
    // the application data folder.
    platform::ScopedFolderOverride appData (platform::UserFolder::applicationData, juce::File (folder));
    ToolRegistry registry;
    AppSettings settings (juce::File (folder).getChildFile ("child-settings.json"), registry);
    settings.customScanPaths = { juce::File (crashPath).getParentDirectory().getFullPathName() };
    SynthHost host;
    host.setSettings (&settings);
    host.prepareToPlay (44100.0, 512);
    // The result is ignored: a load that comes back at all, with or without success, leads to exit
    // code 3.
    load (host, crashPath);
    ::_exit (3);  // still alive: the plug-in did not crash
}

TEST_F (SynthHostPluginTest, CrashWhileScanningLeavesASentinelThatSkipsTheNextScanOnce)
{
    const int status = test::runThisProgram ("SynthHostCrashChild.*", childEnvironment ("create"), true);
    // Code 0 would mean that the child skipped its test and 3 that it outlived the load. Death by
    // a signal or any other exit code counts as the crash.
    EXPECT_FALSE (WIFEXITED (status) && (WEXITSTATUS (status) == 0 || WEXITSTATUS (status) == 3)) << status;
    ASSERT_TRUE (getScanSentinelFile (crashPath).existsAsFile());
    EXPECT_FALSE (getCachedDescriptionFile (crashPath).exists());

    const auto skipped = load (host, crashPath);
    EXPECT_FALSE (skipped.ok);
    EXPECT_TRUE (skipped.message.startsWith ("This plugin crashed while being scanned last time.\n\nThe scan was skipped"));
    // The skipped attempt uses up the sentinel, so the warning is given once and the next load
    // tries again.
    EXPECT_FALSE (getScanSentinelFile (crashPath).exists());
    EXPECT_TRUE (folders.readLog().contains ("[0!] Sentinel hit - the previous scan of this plugin crashed the host; skipping this attempt: "
                                             + crashPath));

    const auto retried = load (host, crashPath);
    // The crash variable was set only for the child, so in this process the same plug-in loads
    // normally.
    EXPECT_TRUE (retried.ok) << retried.message;
}

TEST_F (SynthHostPluginTest, CrashWhileCreatingIsRefusedOnceAtTheNextRestore)
{
    host.prepareToPlay (44100.0, 512);
    // This load also caches the description. The child therefore gets past the scan and dies while
    // creating the plug-in, which leaves the load record instead of a scan sentinel.
    ASSERT_TRUE (load (host, crashPath).ok);
    const auto saved = host.saveState();
    host.unloadPlugin();

    const int status = test::runThisProgram ("SynthHostCrashChild.*", childEnvironment ("create"), true);
    EXPECT_FALSE (WIFEXITED (status) && (WEXITSTATUS (status) == 0 || WEXITSTATUS (status) == 3)) << status;
    const auto lines = readLoadDeadmanLines();
    ASSERT_EQ (lines.size(), 5) << lines.joinIntoString ("|");
    EXPECT_EQ (lines[0], "Tonquill Test Crash");
    EXPECT_EQ (lines[1], crashPath);
    EXPECT_EQ (lines[3].length(), 32);
    // The last line is the id of the process that wrote the record: the dead child, not this one.
    EXPECT_NE (lines[4], juce::String (::getpid()));

    host.restoreState (*saved);
    EXPECT_FALSE (host.loading.load());
    // Refusing consumes the record, which is why the second restore below goes ahead.
    EXPECT_FALSE (getLoadDeadmanFile().exists());
    EXPECT_TRUE (folders.readLog().contains ("RESTORE REFUSED: 'Tonquill Test Crash' crashed the process during its previous load - "
                                             "auto-reload skipped to break the crash loop. Load it manually to retry."));
    test::pump (100);
    EXPECT_FALSE (host.isPluginLoaded());
    // The refused plug-in is remembered as missing rather than forgotten.
    EXPECT_TRUE (host.hasMissingPlugin());

    host.restoreState (*saved);
    EXPECT_TRUE (host.loading.load());
    ASSERT_TRUE (test::pumpUntil ([&] { return ! host.loading.load(); }));
    EXPECT_TRUE (host.isPluginLoaded());
    EXPECT_FALSE (host.hasMissingPlugin());
}

TEST_F (SynthHostPluginTest, RestoreGoesAheadWhileAnotherLoadOfThisProcessIsInFlight)
{
    const juce::String token = makeLoadToken();
    {
        const std::lock_guard<std::mutex> lock (getInFlightLoadMutex());
        // The set of running loads is shared by the process, so it is changed under its mutex. A
        // record whose token is in the set belongs to a load still going on, not to a crash.
        getInFlightLoadTokens().insert (token);
    }
    getLoadDeadmanFile().getParentDirectory().createDirectory();
    // The null line ending leaves the CR LF pairs of the record as they are.
    getLoadDeadmanFile().replaceWithText (makeLoadDeadmanText ("Tonquill Test Synth", synthPath, token), false, false, nullptr);

    juce::XmlElement element ("HostedPlugin");
    juce::OwnedArray<juce::PluginDescription> types;
    // The description is read directly instead of through the host, because a load by the host
    // would clear the record that was just written.
    juce::VST3PluginFormat().findAllTypesForFile (types, synthPath);
    ASSERT_EQ (types.size(), 1);
    // The parent element takes ownership of the child, hence the release.
    element.addChildElement (types[0]->createXml().release());
    host.restoreState (element);
    EXPECT_TRUE (host.loading.load());
    ASSERT_TRUE (test::pumpUntil ([&] { return ! host.loading.load(); }));
    EXPECT_TRUE (host.isPluginLoaded());
    EXPECT_FALSE (folders.readLog().contains ("RESTORE REFUSED"));

    const std::lock_guard<std::mutex> lock (getInFlightLoadMutex());
    // The token is taken out again so that later tests in this process do not see a load that
    // never ends.
    getInFlightLoadTokens().erase (token);
}

TEST_F (SynthHostPluginTest, RestoreGoesAheadWhileAnotherRunningProcessLoads)
{
    auto text = makeLoadDeadmanText ("Tonquill Test Synth", synthPath, makeLoadToken());
    // The record ends in the writer's process id without a line break. It is replaced by the id of
    // the parent process, which is another process and still running.
    text = text.upToLastOccurrenceOf ("\r\n", true, false) + juce::String (::getppid());
    getLoadDeadmanFile().getParentDirectory().createDirectory();
    getLoadDeadmanFile().replaceWithText (text, false, false, nullptr);
    EXPECT_TRUE (isDeadmanOfAnotherLiveProcess (readLoadDeadmanLines()));

    ASSERT_TRUE (load (host, synthPath).ok);
    const auto saved = host.saveState();
    // The load above used the same record file, so the other process's text has to be written
    // again before the restore.
    getLoadDeadmanFile().replaceWithText (text, false, false, nullptr);
    host.unloadPlugin();

    host.restoreState (*saved);
    EXPECT_TRUE (host.loading.load());
    EXPECT_EQ (readLoadDeadmanLines().joinIntoString ("\r\n"), text);  // the check leaves the other process's record
    ASSERT_TRUE (test::pumpUntil ([&] { return ! host.loading.load(); }));
    EXPECT_TRUE (host.isPluginLoaded());
    EXPECT_FALSE (folders.readLog().contains ("RESTORE REFUSED"));
}

TEST_F (SynthHostPluginTest, StateRoundTripThroughTheSketchText)
{
    host.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (load (host, synthPath).ok);
    const int level = findParameter (host, "Level");
    ASSERT_GE (level, 0);
    host.setParameterValue (level, 0.3f);
    EXPECT_NEAR (host.getParameterValue (level), 0.3f, 1e-4f);

    // The state goes through text and back, so anything that does not survive as XML text would be
    // lost here.
    const auto text = host.saveState()->toString();
    const auto parsed = juce::parseXML (text);
    ASSERT_NE (parsed, nullptr);
    const auto* state = parsed->getChildByName ("PluginState");
    ASSERT_NE (state, nullptr);
    // The state text begins with a decimal number up to the first dot, the form in which
    // juce::MemoryBlock writes its size ahead of the encoded bytes.
    EXPECT_TRUE (state->getAllSubText().upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));
    EXPECT_EQ (parsed->getStringAttribute ("filePath"), synthPath);

    SynthHost other;
    other.setSettings (&folders.settings);
    // A different sample rate and block size show that the saved state does not depend on them.
    other.prepareToPlay (48000.0, 256);
    other.restoreState (*parsed);
    ASSERT_TRUE (test::pumpUntil ([&] { return ! other.loading.load(); }));
    ASSERT_TRUE (other.isPluginLoaded());
    EXPECT_NEAR (other.getParameterValue (findParameter (other, "Level")), 0.3f, 1e-4f);
    EXPECT_EQ (other.recentPaths, juce::StringArray (synthPath));
    EXPECT_EQ (other.loadSerial.load(), 1);
}

TEST_F (SynthHostPluginTest, LearnByValueChange)
{
    ASSERT_TRUE (load (host, synthPath).ok);
    const int tone = findParameter (host, "Tone");
    ASSERT_GE (tone, 0);
    host.beginParameterLearn();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (host.pollParameterLearn(), -1);
    host.setParameterValue (tone, 0.6f);
    juce::String name;
    EXPECT_EQ (host.pollParameterLearn (&name), tone);
    EXPECT_EQ (name, "Tone");
}

TEST_F (SynthHostPluginTest, LearnByGestureOfThePlugin)
{
    ASSERT_TRUE (load (host, synthPath).ok);
    const int tone = findParameter (host, "Tone");
    const int gesture = findParameter (host, "Gesture");
    ASSERT_GE (tone, 0);
    ASSERT_GE (gesture, 0);

    host.beginParameterLearn();
    host.setParameterValue (gesture, 1.0f);  // the plug-in answers with a gesture on "Tone"
    // The plug-in's answer arrives through the message loop, so the test waits until "Tone" has
    // reached 0.75 before it polls.
    ASSERT_TRUE (test::pumpUntil ([&] { return std::abs (host.getParameterValue (tone) - 0.75f) < 1e-4f; }, 3000));
    juce::String name;
    // The value of "Gesture" changed as well, yet "Tone" is learned: a gesture from the plug-in
    // wins over a plain value change.
    EXPECT_EQ (host.pollParameterLearn (&name), tone);
    EXPECT_EQ (name, "Tone");
}

} // namespace
