/*
 * Hosts one plug-in instance: the message thread owns it through a graph node, while processBlock
 * calls it directly under a fault guard. The two sides meet in publishedInstance and audioInUse:
 * the audio thread announces what it uses, and quiesceAudio withdraws the instance and waits for
 * it to be left. Preparing, releasing and unloading therefore begin with quiesceAudio, and an
 * instance is played again only after it is republished. Prepare requests from other threads are
 * numbered and carried out on the message thread. A fault only sets a flag in processBlock; the
 * timer later reports it and unloads the plug-in.
 */
#include "hosting/SynthHost.h"

#include "app/AppSettings.h"
#include "hosting/HostedTeardown.h"
#include "hosting/PluginBreadcrumbs.h"
#include "hosting/PluginLoadFiles.h"
#include "platform/CrashGuard.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace tq
{

namespace
{

// Shared by all hosts in the process: written where the fault was caught and read later when the
// report is built. Zero means no address is known.
std::atomic<std::uintptr_t> lastFaultAddress { 0 };

// Nodes of instances that must never be deleted (they faulted, or the audio thread never
// left them); reachable for the life of the process.
void keepForever (std::vector<juce::AudioProcessorGraph::Node::Ptr>& nodes)
{
    static std::mutex mutex;
    // Allocated with new and never deleted, because a plain static vector would be destroyed at
    // process exit and would release the nodes then.
    static auto* kept = new std::vector<juce::AudioProcessorGraph::Node::Ptr>();
    const std::lock_guard<std::mutex> lock (mutex);
    for (auto& n : nodes)
        kept->push_back (std::move (n));
    nodes.clear();
}

} // namespace

// Pins each library of the plug-in so that its code stays mapped. An instance that is kept alive
// after a fault still refers to that code.
void keepPluginCodeLoaded (const juce::String& pluginPath)
{
    for (const auto& library : getPluginLibraries (pluginPath))
        platform::pinLoadedModule (library.getFullPathName().toRawUTF8());
}

namespace
{

juce::String hex (std::uintptr_t value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%" PRIxPTR, value);
    return text;
}

} // namespace

// ---- fault guard ---------------------------------------------------------------------------

int callPluginProcessBlockGuarded (juce::AudioProcessor& instance, juce::AudioBuffer<float>& buffer,
                                   juce::MidiBuffer& midiMessages)
{
    // The guarded body receives a single void pointer, so the three references travel in this
    // struct. It lives on the stack, which is enough because the call finishes before the function
    // returns.
    struct Call
    {
        juce::AudioProcessor* instance;
        juce::AudioBuffer<float>* buffer;
        juce::MidiBuffer* midi;
    } call { &instance, &buffer, &midiMessages };

    platform::FaultInfo fault;
    const bool returned = platform::runGuarded (
        [] (void* c) {
            auto* x = static_cast<Call*> (c);
            x->instance->processBlock (*x->buffer, *x->midi);
        },
        &call, platform::FaultKinds::accessViolations, &fault);
    if (returned)
        return 1;

    // The address of the faulting instruction names the module at fault, so it is preferred; the
    // data address is the fallback when the instruction is unknown.
    lastFaultAddress.store (fault.instruction != 0 ? fault.instruction : fault.data);
    // The plug-in may have stopped halfway through writing, so its partial output is replaced by
    // silence.
    buffer.clear();
    return 0;
}

// Gives the module's file name and the offset in it, which stays comparable between runs when the
// load address changes. With base 0x10000 and address 0x10a40 the text ends in "+0xa40".
juce::String formatFaultAddress (std::uintptr_t address)
{
    if (address == 0)
        return "?";
    platform::ModuleOfAddress module;
    if (platform::findModuleOfAddress (address, module))
        return juce::String (juce::CharPointer_UTF8 (module.path)).fromLastOccurrenceOf ("/", false, false) + "+0x"
               + hex (address - module.base);
    return "0x" + hex (address) + " (no module)";
}

juce::String formatFaultAddress()
{
    return formatFaultAddress (lastFaultAddress.load());
}

juce::String makeAudioFaultReport (const juce::String& name, const juce::String& location, double rate, int block,
                                   int outputs)
{
    // The stream's default format prints a rate of 44100.0 as "44100", without the decimal part.
    std::ostringstream rateText;
    rateText << rate;
    return "[AUDIO-AV] '" + name + "' faulted inside processBlock at " + location + " (sr=" + juce::String (rateText.str())
           + " block=" + juce::String (block) + " outs=" + juce::String (outputs) + ") - unloading, instance kept alive";
}

// ---- gesture listener ----------------------------------------------------------------------

void SynthHost::LearnGestureListener::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    // The slot takes an index only while it holds -1, so the first control touched wins and later
    // gestures leave it alone.
    int expected = -1;
    gestureSlot->compare_exchange_strong (expected, parameterIndex);
}

// ---- construction --------------------------------------------------------------------------

SynthHost::SynthHost()
    : alive (std::make_shared<std::atomic<bool>> (true))
{
    platform::installCrashGuard();
    formatManager.addFormat (new juce::VST3PluginFormat());
    createIONodes();
}

SynthHost::~SynthHost()
{
    stopTimer();
    // Callbacks already posted by requestPrepare hold their own reference to this flag and do
    // nothing once it is false, so they never touch the destroyed host.
    alive->store (false);

    if (pendingLoadToken.isNotEmpty())
        clearLoadDeadman (pendingLoadToken);

    quiesceAudio (2000);

    std::vector<std::thread> threads;
    {
        const std::lock_guard<std::mutex> lock (threadListMutex);
        // The list is swapped out so that the joins run without the mutex; a thread that needs it
        // in order to finish would otherwise never end.
        threads.swap (scanThreads);
    }
    for (auto& t : threads)
        if (t.joinable())
            t.join();

    graph.suspendProcessing (true);

    ++loadGeneration;
    loading = false;
    loadingName.clear();
    restoringState = false;
    releasePluginInstance();
    graph.releaseResources();
    graph.clear();

    keepForever (faultedNodes);
    // If the audio thread still announces an instance, deleting the retired nodes could free it in
    // the middle of a block, so they are kept for the life of the process.
    if (audioInUse.load() != nullptr)
        keepForever (retiredNodes);
    else
        retiredNodes.clear();

    // Stopped a second time because releasePluginInstance starts the timer again when it has to
    // retire a node.
    stopTimer();
}

PluginFileRule SynthHost::getLoadRules() const
{
    auto& settings = settingsSource != nullptr ? *settingsSource : AppSettings::getInstance();
    return PluginFileRule::forScanPaths (settings.getCustomScanPathsCopy());
}

// The node IDs are fixed, so the graph must not already contain these nodes: this runs on the new
// graph and again after graph.clear().
void SynthHost::createIONodes()
{
    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    graph.addNode (std::make_unique<IO> (IO::midiInputNode), midiInputNodeId);
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), audioOutputNodeId);
}

juce::AudioPluginInstance* SynthHost::instanceOfNode() const noexcept
{
    return pluginNode != nullptr ? dynamic_cast<juce::AudioPluginInstance*> (pluginNode->getProcessor()) : nullptr;
}

void SynthHost::publishInstance()
{
    {
        // A prepare asked for by another thread publishes the instance once it is carried out.
        const std::lock_guard<std::mutex> lock (prepareMutex);
        if (preparePending)
            return;
        publishWhileLocked();
    }
    startTimer (200);
}

// With prepareMutex held: the audio thread may take the instance up to its prepared size.
void SynthHost::publishWhileLocked()
{
    // The size is stored before the pointer, so an audio thread that sees the new instance also
    // sees its limit. An unprepared instance gets 0, which makes processBlock reject every block
    // size and output silence.
    instanceBlockSize.store (prepared ? blockSize : 0);
    publishedInstance.exchange (instanceOfNode());
}

// ---- prepare and release -------------------------------------------------------------------

bool SynthHost::isOtherThanMessageThread() noexcept
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && ! mm->isThisTheMessageThread();
}

void SynthHost::prepareToPlay (double newSampleRate, int newBlockSize)
{
    if (isOtherThanMessageThread())
    {
        requestPrepare (true, newSampleRate, newBlockSize);
        return;
    }
    markPrepareApplied (0);
    applyPrepare (newSampleRate, newBlockSize);
    if (isLoaded.load())
        publishInstance();
}

void SynthHost::releaseResources()
{
    if (isOtherThanMessageThread())
    {
        requestPrepare (false, 0.0, 0);
        return;
    }
    markPrepareApplied (0);
    applyRelease();
}

// The graph prepares and releases its nodes on the message thread only (asked from another
// thread, it leaves that for later): another thread's request waits for the message thread,
// with the instance taken away until it has been carried out.
void SynthHost::requestPrepare (bool prepare, double newSampleRate, int newBlockSize)
{
    {
        const std::lock_guard<std::mutex> lock (prepareMutex);
        requestedPrepare = { prepare, newSampleRate, newBlockSize };
        ++requestedSerial;
        // Set before quiesceAudio, so that a publishInstance running at the same time either comes
        // first and is withdrawn below, or sees the flag and leaves the instance unpublished.
        preparePending = true;
    }
    quiesceAudio (500);
    const bool posted = juce::MessageManager::callAsync ([this, alive = alive] {
        if (alive->load())
            applyRequestedPrepare();
    });
    if (! posted)
        applyRequestedPrepare();  // no message loop any more: nothing else prepares it
}

// Carries out the latest request, however many were posted. If requests 5 and 6 are both waiting,
// the first callback applies 6 and the second finds nothing pending. If 7 arrives while 6 is being
// applied, 6 is not marked as done and the callback for 7 does the work.
void SynthHost::applyRequestedPrepare()
{
    PrepareRequest request;
    std::uint64_t serial = 0;
    {
        const std::lock_guard<std::mutex> lock (prepareMutex);
        if (! preparePending)
            return;
        request = requestedPrepare;
        serial = requestedSerial;
    }
    if (request.prepare)
        applyPrepare (request.sampleRate, request.blockSize);
    else
        applyRelease();
    // The instance is back before a thread waiting for the prepare goes on to play.
    if (markPrepareApplied (serial, request.prepare && isLoaded.load()))
        startTimer (200);
}

// Serial 0: what the message thread does itself supersedes any request still pending.
bool SynthHost::markPrepareApplied (std::uint64_t serial, bool publish)
{
    {
        const std::lock_guard<std::mutex> lock (prepareMutex);
        if (serial == 0)
            serial = ++requestedSerial;
        if (serial != requestedSerial)
            return false;  // a newer request follows
        appliedSerial = serial;
        preparePending = false;
        // Published under the same lock as the serial check; otherwise a new request could slip in
        // between and have its withdrawal undone.
        if (publish)
            publishWhileLocked();
    }
    prepareDone.notify_all();
    return publish;
}

// Waits for the newest request at the time of the call, not for later ones, though a later one
// that is applied also ends the wait. Returns false on cancel or timeout; a negative timeout
// counts as zero.
bool SynthHost::waitUntilPrepared (const std::atomic<bool>* cancel, int timeoutMs)
{
    if (! isOtherThanMessageThread())
    {
        // The message thread is the one that carries requests out, so waiting here would block the
        // very work it waits for.
        applyRequestedPrepare();
        return true;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (timeoutMs, 0));
    std::unique_lock<std::mutex> lock (prepareMutex);
    const auto serial = requestedSerial;
    while (appliedSerial < serial)
    {
        if ((cancel != nullptr && cancel->load()) || std::chrono::steady_clock::now() >= end)
            return false;
        // The cancel flag has no signal of its own.
        prepareDone.wait_for (lock, std::chrono::milliseconds (20));
    }
    return true;
}

bool SynthHost::hasPendingPrepare() const
{
    const std::lock_guard<std::mutex> lock (prepareMutex);
    return preparePending;
}

void SynthHost::applyPrepare (double newSampleRate, int newBlockSize)
{
    // The audio thread touches scratch, blockViews and midi only while it has an instance, so the
    // instance is withdrawn before they are changed. It is not put back here; the callers publish
    // it afterwards.
    quiesceAudio (500);
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    prepared = true;

    // A plug-in that faulted is never called again, not even to be prepared: it leaves the
    // graph at once and waits for the monitor to unload it.
    if (faulted.load() && pluginNode != nullptr)
        graph.removeNode (pluginNode.get());

    graph.setPlayConfigDetails (0, 2, sampleRate, blockSize);
    graph.prepareToPlay (sampleRate, blockSize);

    const int channels = juce::jmax (numOutputs, 2);
    if (blockSize != scratch.getNumSamples() || channels != scratch.getNumChannels())
        scratch.setSize (channels, juce::jmax (0, blockSize), false, false, false);
    if (! scratch.hasBeenCleared())
        scratch.clear();
    // The views point into scratch's memory, so they must be rebuilt after it may have been
    // reallocated.
    rebuildBlockViews();

    // Reserves room in advance, so that adding events on the audio thread does not allocate until
    // this many bytes are exceeded.
    midi.ensureSize (65536);
}

void SynthHost::applyRelease()
{
    quiesceAudio (500);
    if (faulted.load() && pluginNode != nullptr)
        graph.removeNode (pluginNode.get());
    graph.releaseResources();
    prepared = false;
}

// Prepares one view of scratch for each possible block length, so the audio thread picks one
// instead of building it. A block size of 64 gives 65 entries: entry 0 is an empty placeholder and
// entry n covers n samples. With fewer than three outputs the list stays empty.
void SynthHost::rebuildBlockViews()
{
    blockViews.clear();
    if (numOutputs < 3 || blockSize <= 0 || scratch.getNumChannels() < numOutputs || scratch.getNumSamples() < blockSize)
        return;
    blockViews.reserve (static_cast<size_t> (blockSize) + 1);
    blockViews.emplace_back();
    auto* const* channels = scratch.getArrayOfWritePointers();
    for (int k = 1; k <= blockSize; ++k)
        blockViews.emplace_back (channels, numOutputs, k);
}

// ---- audio thread --------------------------------------------------------------------------

void SynthHost::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Whatever happens below, the audio thread leaves the instance when the block ends.
    struct Leave
    {
        std::atomic<juce::AudioPluginInstance*>& inUse;
        ~Leave() { inUse.exchange (nullptr); }
    } leave { audioInUse };

    juce::AudioPluginInstance* p = nullptr;
    if (! faulted.load())
    {
        for (;;)
        {
            p = publishedInstance.load();
            audioInUse.exchange (p);
            // The second read closes a gap: if quiesceAudio withdrew the instance between the
            // first read and the announcement, it may not have seen the announcement. The values
            // then differ and the loop tries again, ending with the new pointer or null.
            if (publishedInstance.load() == p)
                break;
        }
    }

    const auto clearBuffer = [&buffer] {
        if (! buffer.hasBeenCleared())
            buffer.clear();
    };

    if (p == nullptr || p->isSuspended())
    {
        clearBuffer();
        return;
    }

    p->setPlayHead (playHead);

    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    // A block longer than the instance was prepared for must not reach it, so it becomes silence.
    if (n <= 0 || n > instanceBlockSize.load())
    {
        buffer.clear();
        return;
    }

    int remaining = silenceSamples.load();
    while (remaining > 0)
    {
        // Counts down a requested silence: 1000 samples with blocks of 512 leave 488, then 0, so
        // two whole blocks are silent and the third plays. The exchange fails if another thread
        // changed the count meanwhile, and the loop continues with the fresh value. A pending MPE
        // configuration is not consumed by silent blocks.
        if (silenceSamples.compare_exchange_weak (remaining, juce::jmax (remaining - n, 0)))
        {
            clearBuffer();
            return;
        }
    }

    const bool wide = numOutputs > channels;
    if (wide
        && (scratch.getNumChannels() < numOutputs || scratch.getNumSamples() < n
            || n >= static_cast<int> (blockViews.size())))
    {
        buffer.clear();
        return;
    }

    midi.clear();
    // The exchange takes the request and resets it to -1, so each one is sent once.
    const int members = pendingMpeMembers.exchange (-1);
    if (members >= 0)
    {
        // This is the MPE Configuration Message on channel 1: controllers 101 and 100 select
        // registered parameter 6, controller 6 carries the number of member channels, and the last
        // two deselect the parameter so that later data entry cannot change it. It is added before
        // the block's own events, so it also comes first at sample 0.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 0x65, 0x00), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 0x64, 0x06), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 0x06, members & 0x7f), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 0x65, 0x7f), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 0x64, 0x7f), 0);
    }
    for (const auto event : midiMessages)
        if (event.samplePosition >= 0 && event.samplePosition < n)
            midi.addEvent (event.data, event.numBytes, event.samplePosition);

    if (wide)
    {
        auto& v = blockViews[static_cast<size_t> (n)];
        v.clear();
        // On a fault the guard clears the view, so the copy below yields silence, and the flag
        // keeps later blocks away from the instance.
        if (callPluginProcessBlockGuarded (*p, v, midi) == 0)
            faulted.store (true);

        for (int i = 0; i < channels; ++i)
        {
            if (v.hasBeenCleared())
            {
                if (! buffer.hasBeenCleared())
                    buffer.clear (i, 0, n);
            }
            else
            {
                buffer.copyFrom (i, 0, v, i, 0, n);
            }
        }
        if (! v.hasBeenCleared())
            for (int i = 2; i < numOutputs; i += 2)
            {
                buffer.addFrom (0, 0, v, i, 0, n, 1.0f);
                if (i + 1 < numOutputs && channels > 1)
                    buffer.addFrom (1, 0, v, i + 1, 0, n, 1.0f);
            }
    }
    else
    {
        clearBuffer();
        if (callPluginProcessBlockGuarded (*p, buffer, midi) == 0)
            faulted.store (true);
    }
}

// ---- hand-over -----------------------------------------------------------------------------

bool SynthHost::quiesceAudio (int timeoutMs)
{
    publishedInstance.exchange (nullptr);
    const auto start = juce::Time::getMillisecondCounter();
    while (audioInUse.load() != nullptr || parameterUsers.load() != 0)
    {
        // Unsigned subtraction keeps the elapsed time right even when the millisecond counter
        // wraps.
        const auto elapsed = static_cast<int> (juce::Time::getMillisecondCounter() - start);
        if (elapsed >= juce::jmax (timeoutMs, 0))
            return false;
        // A block normally ends soon, so the first milliseconds only yield; after that it sleeps
        // to spare the processor.
        if (elapsed <= 5)
            std::this_thread::yield();
        else
            juce::Thread::sleep (1);
    }
    return true;
}

void SynthHost::releasePluginInstance()
{
    if (onBeforeRelease)
        onBeforeRelease();

    detachLearnListener();
    learnActive = false;

    isLoaded = false;
    const bool ok = quiesceAudio (500);

    graph.suspendProcessing (true);
    const juce::ScopeGuard resume { [this] { graph.suspendProcessing (false); } };
    {
        const juce::ScopedLock lock (graph.getCallbackLock());
        if (pluginNode != nullptr)
        {
            // A faulted instance is never deleted, so its node is stored and its code pinned. One
            // that could not be quiesced in time is only retired, and the 50 ms timer looks for
            // the moment to let it go.
            if (faulted.load())
            {
                faultedNodes.push_back (pluginNode);
                keepPluginCodeLoaded (currentDescription.fileOrIdentifier);
            }
            else if (! ok)
            {
                retiredNodes.push_back (pluginNode);
                startTimer (50);
            }
            // The instance stays until an editor of it that is still queued is freed.
            retireHostedNode (std::move (pluginNode));
            pluginNode = nullptr;
            // This removes the input and output nodes as well, which is why createIONodes follows.
            graph.clear();
            if (prepared)
            {
                graph.setPlayConfigDetails (0, 2, sampleRate, blockSize);
                graph.prepareToPlay (sampleRate, blockSize);
            }
            createIONodes();
            // Reset only after the faulted node has left the graph, so that the next plug-in
            // starts with a clear flag.
            faulted = false;
        }
        currentDescription = juce::PluginDescription();
        currentFilePath.clear();
        numOutputs = 2;
        numParameters = 0;
    }
}

void SynthHost::unloadPlugin()
{
    ++loadGeneration;
    loading = false;
    loadingName.clear();
    restoringState = false;
    missingPlugin.reset();
    releasePluginInstance();
}

void SynthHost::sendMpeConfiguration (int memberChannels)
{
    // Only stores the count; the next block that reaches the plug-in sends it, and a newer call
    // before then replaces it. The value is limited to 0 to 15, so 20 becomes 15, which leaves -1
    // free to mean that nothing is pending.
    if (pluginNode != nullptr)
        pendingMpeMembers.store (juce::jlimit (0, 15, memberChannels));
}

// ---- queries -------------------------------------------------------------------------------

juce::String SynthHost::getPluginName() const
{
    // releasePluginInstance changes the node and the description under this lock, so the name
    // cannot be read halfway through that change.
    const juce::ScopedLock lock (graph.getCallbackLock());
    return pluginNode != nullptr ? currentDescription.name : juce::String();
}

juce::PluginDescription SynthHost::getCurrentDescription() const
{
    const juce::ScopedLock lock (graph.getCallbackLock());
    return currentDescription;
}

std::unique_ptr<juce::AudioProcessorEditor> SynthHost::createPluginEditor()
{
    auto* instance = instanceOfNode();
    // While an editor is open, createEditorIfNeeded would return that same editor, and it would
    // then have two owners.
    if (instance == nullptr || faulted.load() || ! instance->hasEditor() || instance->getActiveEditor() != nullptr)
        return {};
    return std::unique_ptr<juce::AudioProcessorEditor> (instance->createEditorIfNeeded());
}

juce::AudioPluginInstance* SynthHost::acquireForParameters() const noexcept
{
    // Counted before the pointer is read: quiesceAudio either sees the count and waits, or has
    // already withdrawn the pointer and null is returned. A caller that gets an instance must call
    // releaseForParameters; one that gets null must not, as the count is already undone.
    parameterUsers.fetch_add (1);
    auto* p = faulted.load() ? nullptr : publishedInstance.load();
    if (p == nullptr)
        parameterUsers.fetch_sub (1);
    return p;
}

int SynthHost::getInstanceLatency() const noexcept
{
    // The message thread reads the node directly, so it gets an answer even while the instance is
    // withdrawn for a prepare. Other threads get 0 during that time.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        auto* instance = instanceOfNode();
        return instance != nullptr && ! faulted.load() ? instance->getLatencySamples() : 0;
    }
    if (auto* p = acquireForParameters())
    {
        const int latency = p->getLatencySamples();
        releaseForParameters();
        return latency;
    }
    return 0;
}

void SynthHost::setParameterValue (int index, float value) noexcept
{
    const auto set = [index, value] (juce::AudioPluginInstance& instance) {
        const auto& params = instance.getParameters();
        if (index >= 0 && index < params.size())
            params[index]->setValue (juce::jlimit (0.0f, 1.0f, value));
    };
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (auto* instance = instanceOfNode(); instance != nullptr && ! faulted.load())
            set (*instance);
        return;
    }
    if (auto* p = acquireForParameters())
    {
        set (*p);
        releaseForParameters();
    }
}

float SynthHost::getParameterValue (int index) const noexcept
{
    const auto get = [index] (const juce::AudioPluginInstance& instance) {
        const auto& params = instance.getParameters();
        return index >= 0 && index < params.size() ? params[index]->getValue() : 0.0f;
    };
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        auto* instance = instanceOfNode();
        return instance != nullptr && ! faulted.load() ? get (*instance) : 0.0f;
    }
    if (auto* p = acquireForParameters())
    {
        const float v = get (*p);
        releaseForParameters();
        return v;
    }
    return 0.0f;
}

juce::String SynthHost::getParameterName (int index) const
{
    auto* instance = instanceOfNode();
    if (instance == nullptr || faulted.load() || index < 0 || index >= instance->getParameters().size())
        return {};
    return instance->getParameters()[index]->getName (128);
}

// ---- fault monitor -------------------------------------------------------------------------

void SynthHost::purgeRetiredNodes()
{
    // Converted to the base class so that it can be compared with what getProcessor returns. When
    // it is null, all retired nodes are dropped.
    const auto* inUse = static_cast<juce::AudioProcessor*> (audioInUse.load());
    retiredNodes.erase (std::remove_if (retiredNodes.begin(), retiredNodes.end(),
                                        [inUse] (const NodePtr& node) { return node->getProcessor() != inUse; }),
                        retiredNodes.end());
}

void SynthHost::timerCallback()
{
    purgeRetiredNodes();

    if (faulted.load() && pluginNode != nullptr)
    {
        // The name is copied and the report written before unloadPlugin, which resets the
        // description and the output count.
        const auto name = currentDescription.name;
        appendPluginLoadBreadcrumb (makeAudioFaultReport (name, formatFaultAddress(), sampleRate, blockSize, numOutputs));
        unloadPlugin();
        if (onAudioFault)
            onAudioFault (name);
    }

    // The timer runs only while there is a plug-in to watch or a retired node to drop; publishing
    // an instance starts it again.
    if (retiredNodes.empty() && pluginNode == nullptr)
        stopTimer();
}

} // namespace tq
