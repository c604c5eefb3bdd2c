// The load pipeline of the hosted instrument slot: description cache or a guarded scan on a
// worker, the load deadman, asynchronous creation and the guarded insertion into the graph.

#include "hosting/SynthHost.h"

#include "hosting/HostedTeardown.h"
#include "hosting/PluginBreadcrumbs.h"
#include "hosting/PluginLoadFiles.h"
#include "hosting/Vst3RunLoop.h"
#include "platform/CrashGuard.h"

namespace tq
{

namespace
{

// Instances that faulted before the graph took them over: never deleted.
void keepInstanceForever (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    // The vector is allocated with new and never freed, so no static destructor touches it at
    // process exit. release() strips the unique_ptr of ownership first, so the plug-in's
    // destructor never runs. The mutex guards the push.
    static std::mutex mutex;
    static auto* kept = new std::vector<juce::AudioPluginInstance*>();
    const std::lock_guard<std::mutex> lock (mutex);
    kept->push_back (instance.release());
}

// The file name without folder and without its last extension.
juce::String loadingNameOf (const juce::String& path)
{
    auto name = path.fromLastOccurrenceOf ("/", false, false);
    // Only the last extension goes: "/x/Synth 1.2.vst3" gives "Synth 1.2". A name without a dot
    // stays whole.
    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);
    return name;
}

const juce::String bullet = juce::String::charToString (0x2022);

juce::String noPluginFoundMessage (const juce::String& path)
{
    return "No plugins found in the selected file.\n\nFile: " + path + "\n\nPossible causes:\n" + bullet
           + " The file may be corrupted or incomplete\n" + bullet
           + " It may be an AU/AAX plugin (Tonquill supports VST3 on Windows)\n" + bullet
           + " Try re-downloading the plugin from the manufacturer\n\nIf the plugin works in your DAW, try:\n"
             "  Settings > Add scan path > browse to the folder containing the .vst3";
}

const char* const sentinelMessage =
    "This plugin crashed while being scanned last time.\n\nThe scan was skipped to protect your session. Loading it "
    "again will retry once - if it keeps crashing, the plugin may need an update from its manufacturer.";

juce::String notAllowedMessage (const juce::String& path)
{
    return "This plugin is not inside a VST3 folder or a plugin scan path, so it was not loaded.\n\nFile: " + path
           + "\n\nAdd its folder with Settings > Add scan path, then load it again.";
}

// Lists the plug-in types in a file; any fault or exception while the format looks at the
// file counts as nothing found.
bool findTypesForFileGuarded (juce::AudioPluginFormat& format, const juce::String& path,
                              juce::OwnedArray<juce::PluginDescription>& results)
{
    // Exceptions are caught inside the guarded lambda and turned into this flag, so none has to
    // unwind through runGuarded. Its return value tells only whether a fault occurred, which is
    // why the result needs both tests.
    bool threw = false;
    const bool returned = platform::runGuarded (
        [&] {
            try
            {
                format.findAllTypesForFile (results, path);
            }
            catch (...)
            {
                threw = true;
            }
        },
        platform::FaultKinds::all);
    return returned && ! threw && ! results.isEmpty();
}

} // namespace

// What a scan worker needs, gathered before its thread starts. The host pointer does not own the
// host; alive is shared, so the flag can still be read after the host is gone and has to be tested
// before host is used.
struct SynthHost::ScanJob
{
    SynthHost* host = nullptr;
    std::shared_ptr<std::atomic<bool>> alive;
    juce::String path;
    PluginLoadCompletion completion;
    std::int64_t generation = 0;
};

// ---- Load from a file ---------------------------------------------------------------------

void SynthHost::loadPluginFromFile (const juce::String& path, PluginLoadCompletion completion)
{
    // Each load takes a new generation, which makes the callbacks of earlier loads stale. If this
    // load gets 6, a callback still carrying 5 fails isCurrent and returns without calling its
    // completion, so a superseded load reports neither success nor failure.
    const auto g = ++loadGeneration;
    // addPluginToGraph skips the synth defaults while this flag is set; a load from a file is no
    // restore, so it must not inherit the flag.
    restoringState = false;
    appendPluginLoadBreadcrumb ("[0] Load-from-file requested: " + path);
    loading = true;
    loadingName = loadingNameOf (path);

    auto aliveRef = alive;
    // Failures are posted, not reported directly, so the completion never runs inside
    // loadPluginFromFile itself. The alive flag is tested before isCurrent because isCurrent
    // already reads a member of the host.
    const auto fail = [this, aliveRef, g, completion] (const juce::String& message) {
        juce::MessageManager::callAsync ([this, aliveRef, g, completion, message] {
            if (! aliveRef->load() || ! isCurrent (g))
                return;
            loading = false;
            if (completion)
                completion (false, message);
        });
    };

    // Tested before the cache is read, so a cached description does not let a path past the load
    // rules.
    if (! getLoadRules().allows (path))
    {
        appendPluginLoadBreadcrumb ("[0!] Refused - not a VST3 bundle in a VST3 folder or a scan path: " + path);
        fail (notAllowedMessage (path));
        return;
    }

    // A hit needs no worker thread, yet creation is still posted. Both routes therefore reach
    // createPluginInstance from a message-thread callback that has checked the alive flag and the
    // generation.
    if (const auto cached = readCachedPluginDescription (path))
    {
        appendPluginLoadBreadcrumb ("[0a] Cached description hit ('" + cached->name + "') - binary scan skipped");
        const auto description = *cached;
        juce::MessageManager::callAsync ([this, aliveRef, g, description, path, completion] {
            if (aliveRef->load() && isCurrent (g))
                createPluginInstance (description, g, wrapFileLoadCompletion (path, g, completion));
        });
        return;
    }

    auto job = std::make_unique<ScanJob>();
    job->host = this;
    job->alive = alive;
    job->path = path;
    job->completion = std::move (completion);
    job->generation = g;

    // The lock covers scanThreads. The thread object stays in that list, and destroying a
    // std::thread that is still joinable terminates the process, so an entry has to be joined or
    // detached before it is dropped.
    const std::lock_guard<std::mutex> lock (threadListMutex);
    scanThreads.emplace_back (&SynthHost::scanBinaryGuarded, std::move (job));
}

// Runs on a worker thread and hands its outcome back through callAsync, since loading and the
// creation of the instance belong to the message thread. A superseded scan is not stopped: it
// finishes and still writes its cache entry, and only the posted callback is dropped by the
// generation test.
void SynthHost::scanBinaryGuarded (std::unique_ptr<ScanJob> job)
{
    if (! job->alive->load())
        return;

    auto* host = job->host;
    const auto path = job->path;
    const auto g = job->generation;
    const auto aliveRef = job->alive;
    const auto completion = job->completion;

    const auto sentinel = getScanSentinelFile (path);
    // A sentinel found here stands for a scan that never got as far as removing it. Deleting it
    // before giving up makes the skip last for one attempt: crash, skipped load, then a real scan
    // again.
    if (sentinel.existsAsFile())
    {
        sentinel.deleteFile();
        appendPluginLoadBreadcrumb (
            "[0!] Sentinel hit - the previous scan of this plugin crashed the host; skipping this attempt: " + path);
        juce::MessageManager::callAsync ([host, aliveRef, g, completion] {
            if (! aliveRef->load() || ! host->isCurrent (g))
                return;
            host->loading = false;
            if (completion)
                completion (false, sentinelMessage);
        });
        return;
    }

    sentinel.getParentDirectory().createDirectory();
    // Put on disk before any plug-in code is run, because a process that dies during the scan can
    // leave no other note. It is removed as soon as the scan has come back.
    sentinel.create();
    const std::lock_guard<std::mutex> scanLock (host->scanMutex);

    appendPluginLoadBreadcrumb ("[0b] No cached description - scanning binary IN-PROCESS (unguarded on this OS): " + path);

    juce::OwnedArray<juce::PluginDescription> types;
    auto& formats = host->formatManager;
    // Formats are asked in order and the first one that lists a type wins; the rest are not asked.
    for (int i = 0; i < formats.getNumFormats(); ++i)
        if (findTypesForFileGuarded (*formats.getFormat (i), path, types))
            break;

    // Second try, for a file in which the first pass listed nothing. Each format gets a fresh
    // KnownPluginList, so no earlier entry influences the scan. An exception ends the attempt and
    // leads on to the "no plugins found" message.
    if (types.isEmpty())
    {
        try
        {
            for (int i = 0; i < formats.getNumFormats(); ++i)
            {
                juce::KnownPluginList list;
                juce::OwnedArray<juce::PluginDescription> found;
                list.scanAndAddFile (path, false, found, *formats.getFormat (i));
                if (! found.isEmpty())
                {
                    // Copies are needed because found owns its descriptions and is destroyed at
                    // the end of this loop pass.
                    types.addCopiesOf (found);
                    break;
                }
            }
        }
        catch (...)
        {
        }
    }

    appendPluginLoadBreadcrumb ("[0c] Binary scan survived - " + juce::String (types.size()) + " description(s)");
    // Removed before the result is looked at: a scan that came back with nothing is an ordinary
    // failure and must not count as a crash on the next load.
    if (sentinel.isDirectory())
        sentinel.deleteRecursively();
    else
        sentinel.deleteFile();

    if (! types.isEmpty())
    {
        // Only the first type is cached and loaded, even when the file lists several.
        const auto description = *types[0];
        if (! aliveRef->load())
            return;
        writeCachedPluginDescription (path, description);
        juce::MessageManager::callAsync ([host, aliveRef, g, description, path, completion] {
            if (aliveRef->load() && host->isCurrent (g))
                host->createPluginInstance (description, g, host->wrapFileLoadCompletion (path, g, completion));
        });
        return;
    }

    const auto message = noPluginFoundMessage (path);
    juce::MessageManager::callAsync ([host, aliveRef, g, completion, message] {
        if (! aliveRef->load() || ! host->isCurrent (g))
            return;
        host->loading = false;
        if (completion)
            completion (false, message);
    });
}

// Middle layer of the completion chain. createPluginInstance wraps this result once more, so on a
// finished load the deadman is cleared first, then loading is reset and the recent path added, and
// the caller's completion runs last and sees all of that done.
PluginLoadCompletion SynthHost::wrapFileLoadCompletion (const juce::String& path, std::int64_t g,
                                                        PluginLoadCompletion completion)
{
    auto aliveRef = alive;
    return [this, aliveRef, path, g, completion] (bool success, const juce::String& message) {
        if (! aliveRef->load() || ! isCurrent (g))
            return;
        loading = false;
        if (success)
            addRecentPath (path);
        if (completion)
            completion (success, message);
    };
}

// ---- Creation -----------------------------------------------------------------------------

void SynthHost::createPluginInstance (const juce::PluginDescription& description, std::int64_t g,
                                      PluginLoadCompletion completion)
{
    if (! alive->load() || ! isCurrent (g))
        return;

    // The deadman file names the plug-in about to be loaded and is written before the old instance
    // is released and the new one created, so a crash in either step leaves it on disk. The token
    // ties the file to this one load.
    const auto token = makeLoadToken();
    const auto deadman = getLoadDeadmanFile();
    deadman.getParentDirectory().createDirectory();
    {
        const std::lock_guard<std::mutex> lock (getInFlightLoadMutex());
        getInFlightLoadTokens().insert (token);
    }
    pendingLoadToken = token;
    writeTextViaTempFile (deadman, makeLoadDeadmanText (description.name, description.fileOrIdentifier, token));

    PluginLoadCompletion wrapped = [token, completion] (bool success, const juce::String& message) {
        clearLoadDeadman (token);
        if (completion)
            completion (success, message);
    };

    // The old plug-in goes before the new one is requested, so a creation that fails does not
    // bring it back.
    releasePluginInstance();
    appendPluginLoadBreadcrumb ("========== Loading plugin: '" + description.name + "' ==========");

    auto aliveRef = alive;
    keepVst3RunLoopForProcess();
    formatManager.createPluginInstanceAsync (
        description, sampleRate, blockSize,
        [this, aliveRef, description, g, token, wrapped] (std::unique_ptr<juce::AudioPluginInstance> instance,
                                                         const juce::String& error) {
            // Creation is asynchronous, so the host may be gone or a newer load begun by now. The
            // unwanted instance is destroyed while the deadman still stands, and only then is the
            // deadman cleared. clearLoadDeadman is static and needs no living host; the completion
            // is not called.
            if (! aliveRef->load() || ! isCurrent (g))
            {
                instance.reset();
                clearLoadDeadman (token);
                return;
            }
            onPluginInstanceCreated (std::move (instance), error, description, g, token, wrapped);
        });
}

void SynthHost::onPluginInstanceCreated (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                                         const juce::PluginDescription& description, std::int64_t, const juce::String&,
                                         PluginLoadCompletion completion)
{
    // No instance was made, so there is nothing to take out of the graph. The restore flag is
    // dropped so that the next load gets its defaults, and the completion receives the format's
    // own error text.
    if (instance == nullptr)
    {
        restoringState = false;
        appendPluginLoadBreadcrumb ("  [FAIL] createPluginInstanceAsync returned nullptr: " + error);
        if (completion)
            completion (false, error);
        return;
    }

    appendPluginLoadBreadcrumb ("  [1] Plugin instance created OK (" + juce::String (instance->getBusCount (false))
                                + " output buses, " + juce::String (instance->getBusCount (true)) + " input buses)");

    if (insertCreatedInstance (std::move (instance), description))
    {
        appendPluginLoadBreadcrumb ("  [8a] Calling success callback...");
        // Raised before the completion runs, so the completion already sees the new serial.
        ++loadSerial;
        if (completion)
            completion (true, {});
        appendPluginLoadBreadcrumb ("  [8c] Success callback returned OK");
        return;
    }

    restoringState = false;
    releasePluginInstance();
    appendPluginLoadBreadcrumb ("  [FAIL] Load callback failed or crashed (SEH caught)");
    if (completion)
        completion (false, "Plugin crashed during initialization. Check " + getPluginBreadcrumbFile().getFullPathName()
                               + " for details.");
}

// Shared by asynchronous creation and adoptPluginInstance; both release the old plug-in first and,
// when this returns false, release again to clear away whatever the insertion left behind.
bool SynthHost::insertCreatedInstance (std::unique_ptr<juce::AudioPluginInstance> instance,
                                       const juce::PluginDescription& description)
{
    bool insertionFaulted = false;
    bool ok = false;
    graph.suspendProcessing (true);
    {
        // The fault guard sits inside this scope. After a fault, control comes back here, so the
        // callback lock is still released and processing resumed.
        const juce::ScopedLock lock (graph.getCallbackLock());
        ok = addPluginToGraphGuarded (instance, description, insertionFaulted);
    }
    graph.suspendProcessing (false);

    if (insertionFaulted)
    {
        // Whatever faulted is never called or deleted again: an instance the graph did not take
        // yet is kept aside, a node is released as a faulted one.
        keepPluginCodeLoaded (description.fileOrIdentifier);
        if (instance != nullptr)
            keepInstanceForever (std::move (instance));
        isLoaded = false;
        publishedInstance.exchange (nullptr);
        // A fault inside the graph's insertion leaves the node in the graph without handing it
        // back: take it from there so that it is released as a faulted one.
        if (pluginNode == nullptr)
            pluginNode = graph.getNodeForId (pluginNodeId);
        // Set only when there is a node to release. A fault during bus set-up comes before
        // addNode, so the instance was kept aside above; a fault in addNode or later concerns a
        // node.
        if (pluginNode != nullptr)
            faulted = true;
    }
    if (ok)
        missingPlugin.reset();
    return ok;
}

bool SynthHost::adoptPluginInstance (std::unique_ptr<juce::AudioPluginInstance> instance,
                                     const juce::PluginDescription& description)
{
    // Makes any load in flight stale: its callback will destroy its own instance instead of
    // replacing the adopted one.
    ++loadGeneration;
    loading = false;
    loadingName.clear();
    releasePluginInstance();
    // The slot has already been emptied at this point, so passing null leaves no plug-in loaded.
    if (instance == nullptr)
        return false;
    if (insertCreatedInstance (std::move (instance), description))
    {
        ++loadSerial;
        return true;
    }
    restoringState = false;
    releasePluginInstance();
    return false;
}

// ---- Insertion ----------------------------------------------------------------------------

bool SynthHost::addPluginToGraphGuarded (std::unique_ptr<juce::AudioPluginInstance>& instance,
                                         const juce::PluginDescription& description, bool& faultedOut)
{
    bool result = false;
    platform::FaultInfo fault;
    // The instance is passed by reference so that, after a fault, the caller can tell from it
    // whether the graph had taken ownership: still set means not yet.
    faultedOut = ! platform::runGuarded ([&] { result = addPluginToGraph (instance, description); },
                                         platform::FaultKinds::accessViolations, &fault);
    return ! faultedOut && result;
}

// Runs with graph processing suspended and the callback lock held. The order matters: buses first,
// then buffers sized from them, then the node and its connections, and publishing near the end,
// once everything it relies on is set. It returns false only when addNode yields no node.
bool SynthHost::addPluginToGraph (std::unique_ptr<juce::AudioPluginInstance>& instance,
                                  const juce::PluginDescription& description)
{
    const int before = instance->getTotalNumOutputChannels();
    const int buses = instance->getBusCount (false);

    appendPluginLoadBreadcrumb ("  [2] Configuring output buses (nativeMaxOuts=" + juce::String (before)
                                + ", buses=" + juce::String (buses) + ")...");
    // A single output bus is brought to stereo. With two or more, every bus is enabled and keeps
    // its own layout. getBus returns null for a bus that does not exist, hence the tests.
    if (buses < 2)
    {
        if (auto* bus = instance->getBus (false, 0))
        {
            bus->enable (true);
            if (bus->getCurrentLayout() != juce::AudioChannelSet::stereo())
                bus->setCurrentLayout (juce::AudioChannelSet::stereo());
        }
    }
    else
    {
        appendPluginLoadBreadcrumb ("  [2b] Multi-bus: enabling all " + juce::String (buses) + " output buses");
        for (int i = 0; i < buses; ++i)
            if (auto* bus = instance->getBus (false, i))
                bus->enable (true);
    }
    if (auto* input = instance->getBus (true, 0))
        input->enable (true);

    const int outs = instance->getTotalNumOutputChannels();
    const int ins = instance->getTotalNumInputChannels();
    appendPluginLoadBreadcrumb ("  [2c] Bus channels: before enable=" + juce::String (before)
                                + " after enable: outs=" + juce::String (outs) + " ins=" + juce::String (ins));

    // JUCE plug-ins process in place, so one buffer must hold the larger of inputs and outputs.
    // With before = 2, outs = 16 and ins = 2 this gives 16; a mono synth without inputs still gets
    // 2.
    numOutputs = juce::jmax (2, before, outs, ins);
    if (prepared)
    {
        // Reallocates only when the size differs. setSize is told neither to keep nor to zero the
        // contents, so the clear below is needed.
        if (scratch.getNumChannels() != numOutputs || scratch.getNumSamples() != blockSize)
            scratch.setSize (numOutputs, juce::jmax (0, blockSize), false, false, false);
        if (! scratch.hasBeenCleared())
            scratch.clear();
        rebuildBlockViews();
    }

    appendPluginLoadBreadcrumb ("  [3] Graph exclusively gated for node insertion...");
    // Both callers have released the old plug-in already; this handles a node that is still there.
    // It must come before pluginNodeId changes, since removal goes by the old id.
    if (pluginNode != nullptr)
    {
        appendPluginLoadBreadcrumb ("  [3b] Removing stale plugin node...");
        graph.removeNode (pluginNodeId);
        retireHostedNode (std::move (pluginNode));
        pluginNode = nullptr;
    }

    appendPluginLoadBreadcrumb ("  [4] Adding plugin to graph...");
    // The counter starts at 100, so the first plug-in gets 101, clear of the I/O nodes 1 and 2,
    // and ids are not reused. pluginNodeId is set before addNode so that insertCreatedInstance can
    // find the node by it after a fault.
    ++nextPluginNodeId;
    pluginNodeId = juce::AudioProcessorGraph::NodeID (nextPluginNodeId);
    // Read now because the move into addNode leaves instance null.
    const int parameterCount = instance->getParameters().size();
    pluginNode = graph.addNode (std::move (instance), pluginNodeId);
    if (pluginNode == nullptr)
    {
        appendPluginLoadBreadcrumb ("  [FAIL] graph.addNode returned nullptr");
        return false;
    }

    currentDescription = description;
    currentFilePath = description.fileOrIdentifier;

    appendPluginLoadBreadcrumb ("  [5] Connecting MIDI + audio...");
    using Connection = juce::AudioProcessorGraph::Connection;
    constexpr int midiChannel = juce::AudioProcessorGraph::midiChannelIndex;
    graph.addConnection (Connection { { midiInputNodeId, midiChannel }, { pluginNodeId, midiChannel } });
    // Only channels 0 and 1 reach the graph's output node, however large numOutputs is.
    graph.addConnection (Connection { { pluginNodeId, 0 }, { audioOutputNodeId, 0 } });
    graph.addConnection (Connection { { pluginNodeId, 1 }, { audioOutputNodeId, 1 } });
    // Two seconds' worth of samples: 88200 at 44.1 kHz.
    silenceSamples = static_cast<int> (sampleRate * 2.0);

    appendPluginLoadBreadcrumb ("  [6] Applying default preset...");
    const bool pitchWheel = outputMode != nullptr && outputMode->load() == 1;
    if (! pitchWheel && ! restoringState && pluginNode != nullptr)
        applyKnownSynthDefaults (description.name);
    // The flag covers one insertion only, so it is dropped once the defaults have been decided.
    restoringState = false;

    appendPluginLoadBreadcrumb ("  [7] Sending MPE configuration...");
    // 15 member channels are the most one MPE zone can have, and 0 switches the zone off. Mode 1
    // or multi-channel output gives 0; neither gives 15. An unset pointer counts as off.
    const int members = (pitchWheel || (multiChannelOut != nullptr && multiChannelOut->load())) ? 0 : 15;
    // Nothing is sent from here; the count is only left in the atomic.
    if (pluginNode != nullptr)
        pendingMpeMembers = members;
    // Stored before publishing, so a thread that picks up the new instance does not meet the
    // previous plug-in's parameter count.
    numParameters = parameterCount;
    publishInstance();
    isLoaded = true;

    appendPluginLoadBreadcrumb (juce::String (juce::CharPointer_UTF8 ("  [8] Load complete \xe2\x80\x94 success")));
    return true;
}

void SynthHost::applyKnownSynthDefaults (const juce::String& name)
{
    // The special case of one outside synth: switch its MPE mode on. (Its built-in default
    // preset is left out: the instance keeps its own default state.)
    auto* instance = instanceOfNode();
    if (instance == nullptr || ! name.toLowerCase().contains ("vital"))
        return;
    for (auto* parameter : instance->getParameters())
    {
        const auto lower = parameter->getName (128).toLowerCase();
        // The first parameter whose name holds both words is taken, in any letter case, and the
        // search ends there even if it is already on.
        if (lower.contains ("mpe") && lower.contains ("enable"))
        {
            // Parameter values run from 0 to 1, so below 0.5 a switch is off. setValue changes the
            // plug-in without notifying parameter listeners.
            if (parameter->getValue() < 0.5f)
                parameter->setValue (1.0f);
            break;
        }
    }
}

void SynthHost::clearLoadDeadman (const juce::String& token)
{
    {
        // The inner scope releases the lock before the file is read.
        const std::lock_guard<std::mutex> lock (getInFlightLoadMutex());
        getInFlightLoadTokens().erase (token);
    }
    const auto lines = readLoadDeadmanLines();
    // The fourth line holds the token of the load that wrote the file. If load A was superseded by
    // B, the file carries B's token, so A's late clean-up leaves it in place. A shorter or absent
    // file is left alone.
    if (lines.size() > 3 && lines[3] == token)
        getLoadDeadmanFile().deleteFile();
}

} // namespace tq
