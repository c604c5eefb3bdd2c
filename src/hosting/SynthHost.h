#pragma once

// The hosted instrument slot: one VST3 instrument plug-in inside an AudioProcessorGraph
// (MIDI input node, the plug-in, audio output node). The message thread loads, replaces and
// unloads the plug-in; the audio thread plays it through processBlock, which calls the
// instance's own block processing directly under a fault guard.
//
// Hand-over: the message thread publishes the instance in publishedInstance; the audio
// thread announces the instance it is using in audioInUse for the length of one block. To
// take an instance away, the message thread clears publishedInstance and waits until
// audioInUse is empty. An instance whose wait timed out is retired and deleted later by the
// timer; an instance that faulted is never called or deleted again.

#include "hosting/PluginFileRule.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tq
{

class AppSettings;

using PluginLoadCompletion = std::function<void (bool success, const juce::String& message)>;

class SynthHost : public juce::Timer
{
public:
    // Reports the first parameter-change gesture of the hosted plug-in into the learn slot.
    class LearnGestureListener : public juce::AudioProcessorListener
    {
    public:
        explicit LearnGestureListener (std::atomic<int>& slot) : gestureSlot (&slot) {}
        ~LearnGestureListener() override = default;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override {}

    private:
        std::atomic<int>* gestureSlot;
    };

    SynthHost();
    ~SynthHost() override;

    SynthHost (const SynthHost&) = delete;
    SynthHost& operator= (const SynthHost&) = delete;

    // ---- callbacks and wiring ---------------------------------------------------------

    // Called at the start of every release (the editor closes the plug-in's windows).
    std::function<void()> onBeforeRelease;
    // Called by the fault monitor with the name of a plug-in that faulted and was unloaded.
    std::function<void (const juce::String&)> onAudioFault;
    // Called on the message thread when a restored state names a plug-in that is not loaded
    // (not allowed, not found or failing to load); the state is kept (see getMissingPlugin).
    std::function<void (const juce::String& name, const juce::String& path)> onPluginMissing;

    // The processor's output mode (1 = pitch-wheel output) and multi-channel output flag.
    const std::atomic<int>* outputMode = nullptr;
    const std::atomic<bool>* multiChannelOut = nullptr;
    void setOutputSettings (const std::atomic<int>* mode, const std::atomic<bool>* multiChannel) noexcept
    {
        outputMode = mode;
        multiChannelOut = multiChannel;
    }

    // The settings whose scan paths say where plug-ins may be loaded from (the process-wide
    // settings when none is given).
    void setSettings (AppSettings* settings) noexcept { settingsSource = settings; }
    PluginFileRule getLoadRules() const;

    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }

    // ---- life cycle and audio ----------------------------------------------------------

    // On the message thread these take effect at once. Another thread (an offline render) only
    // takes the instance away: the plug-in is prepared or released on the message thread, as
    // VST3 plug-ins need, and plays again once that is done.
    void prepareToPlay (double sampleRate, int blockSize);
    void prepare (double sampleRate, int blockSize) { prepareToPlay (sampleRate, blockSize); }
    void releaseResources();
    // Off the message thread: waits until the message thread has carried out the last
    // prepareToPlay or releaseResources; false when cancelled or timed out first. On the
    // message thread it carries out a pending one at once.
    bool waitUntilPrepared (const std::atomic<bool>* cancel, int timeoutMs);
    bool hasPendingPrepare() const;
    bool isPrepared() const noexcept { return prepared; }

    // Audio thread (or an offline render thread driving the instruments).
    void setPlayHead (juce::AudioPlayHead* head) noexcept { playHead = head; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages);

    bool isPluginLoaded() const noexcept { return isLoaded.load(); }
    juce::String getPluginName() const;
    juce::PluginDescription getCurrentDescription() const;
    int getNumOutputs() const noexcept { return numOutputs; }

    // The plug-in's editor, owned by the caller; none without a plug-in or editor, or while
    // the instance already has an active editor.
    std::unique_ptr<juce::AudioProcessorEditor> createPluginEditor();

    // Latency of the hosted instance in samples, 0 without one.
    int getInstanceLatency() const noexcept;
    int getLatencySamples() const noexcept { return getInstanceLatency(); }

    // Parameters of the hosted instance, usable from any thread; nothing without an instance.
    int getNumParameters() const noexcept { return numParameters.load(); }
    void setParameterValue (int index, float value) noexcept;
    float getParameterValue (int index) const noexcept;
    // The parameter's name (at most 128 characters); message thread.
    juce::String getParameterName (int index) const;

    // ---- loading -----------------------------------------------------------------------

    void loadPluginFromFile (const juce::String& path, PluginLoadCompletion completion);
    void unloadPlugin();
    void releasePluginInstance();
    bool quiesceAudio (int timeoutMs);
    void sendMpeConfiguration (int memberChannels);

    // Inserts an instance created elsewhere as if its creation had just completed (supersedes
    // any load in flight). Returns whether it was inserted.
    bool adoptPluginInstance (std::unique_ptr<juce::AudioPluginInstance> instance,
                              const juce::PluginDescription& description);

    // ---- state -------------------------------------------------------------------------

    std::unique_ptr<juce::XmlElement> saveState();
    void restoreState (const juce::XmlElement& element);
    void addRecentPath (const juce::String& path);

    // A plug-in named by a restored state that is not loaded: its saved element is kept so
    // that the next save writes it back unchanged. Cleared by a load, restore or unload.
    bool hasMissingPlugin() const { return missingPlugin != nullptr; }
    juce::String getMissingPluginName() const;

    // ---- parameter learn ---------------------------------------------------------------

    void beginParameterLearn();
    int pollParameterLearn (juce::String* nameOut = nullptr);
    int takeLearnedParameter (int index, juce::String& nameOut);
    int endParameterLearn (juce::String& nameOut);
    bool isLearnActive() const noexcept { return learnActive; }

    // ---- fault monitor -----------------------------------------------------------------

    void timerCallback() override;
    void purgeRetiredNodes();
    int getNumRetiredNodes() const noexcept { return static_cast<int> (retiredNodes.size()); }
    int getNumFaultedNodes() const noexcept { return static_cast<int> (faultedNodes.size()); }
    juce::AudioProcessorGraph::NodeID getPluginNodeId() const noexcept { return pluginNodeId; }

    // ---- state read by other parts -----------------------------------------------------

    std::atomic<std::int64_t> loadGeneration { 0 };
    std::atomic<bool> loading { false };
    juce::String loadingName;
    std::atomic<int> loadSerial { 0 };
    juce::StringArray recentPaths;
    juce::String currentFilePath;
    bool restoringState = false;

private:
    using NodePtr = juce::AudioProcessorGraph::Node::Ptr;
    struct LoadRequest;
    struct ScanJob;

    void createIONodes();
    void rebuildBlockViews();
    void publishInstance();
    void publishWhileLocked();
    static bool isOtherThanMessageThread() noexcept;
    void applyPrepare (double newSampleRate, int newBlockSize);
    void applyRelease();
    void requestPrepare (bool prepare, double newSampleRate, int newBlockSize);
    void applyRequestedPrepare();
    // True when it published the instance (asked by `publish`, and no newer request follows).
    bool markPrepareApplied (std::uint64_t serial, bool publish = false);
    juce::AudioPluginInstance* instanceOfNode() const noexcept;

    static void scanBinaryGuarded (std::unique_ptr<ScanJob> job);
    void createPluginInstance (const juce::PluginDescription& description, std::int64_t generation,
                               PluginLoadCompletion completion);
    void onPluginInstanceCreated (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                                  const juce::PluginDescription& description, std::int64_t generation,
                                  const juce::String& token, PluginLoadCompletion completion);
    bool insertCreatedInstance (std::unique_ptr<juce::AudioPluginInstance> instance,
                                const juce::PluginDescription& description);
    bool addPluginToGraphGuarded (std::unique_ptr<juce::AudioPluginInstance>& instance,
                                  const juce::PluginDescription& description, bool& faultedOut);
    bool addPluginToGraph (std::unique_ptr<juce::AudioPluginInstance>& instance,
                           const juce::PluginDescription& description);
    void applyKnownSynthDefaults (const juce::String& name);
    static void clearLoadDeadman (const juce::String& token);
    PluginLoadCompletion wrapFileLoadCompletion (const juce::String& path, std::int64_t generation,
                                                 PluginLoadCompletion completion);
    void keepMissingPlugin (const juce::XmlElement& element, const juce::String& name, const juce::String& path);
    void restoreCompleted (bool success, const juce::XmlElement& element, std::int64_t generation);
    void detachLearnListener();
    void clearLearnBuffers();
    bool isCurrent (std::int64_t generation) const noexcept { return loadGeneration.load() == generation; }

    // Any-thread users of the published instance (parameter access) register in
    // parameterUsers, which quiesceAudio waits for like the audio thread.
    juce::AudioPluginInstance* acquireForParameters() const noexcept;
    void releaseForParameters() const noexcept { parameterUsers.fetch_sub (1); }

    juce::String pendingLoadToken;
    std::shared_ptr<std::atomic<bool>> alive;
    std::mutex threadListMutex;
    std::mutex scanMutex;
    std::vector<std::thread> scanThreads;

    juce::AudioProcessorGraph graph;
    juce::AudioPluginFormatManager formatManager;
    const juce::AudioProcessorGraph::NodeID midiInputNodeId { 1 };
    const juce::AudioProcessorGraph::NodeID audioOutputNodeId { 2 };
    juce::AudioProcessorGraph::NodeID pluginNodeId { 100 };
    juce::uint32 nextPluginNodeId = 100;
    NodePtr pluginNode;
    std::atomic<bool> isLoaded { false };
    std::atomic<juce::AudioPluginInstance*> publishedInstance { nullptr };
    std::atomic<juce::AudioPluginInstance*> audioInUse { nullptr };
    mutable std::atomic<int> parameterUsers { 0 };
    std::vector<NodePtr> retiredNodes;
    std::atomic<bool> faulted { false };
    std::vector<NodePtr> faultedNodes;
    juce::AudioPlayHead* playHead = nullptr;
    juce::PluginDescription currentDescription;
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool prepared = false;

    // A prepare or release asked for by another thread, carried out on the message thread;
    // the instance is not published while one is pending.
    struct PrepareRequest
    {
        bool prepare = true;
        double sampleRate = 44100.0;
        int blockSize = 512;
    };
    mutable std::mutex prepareMutex;
    std::condition_variable prepareDone;
    PrepareRequest requestedPrepare;
    std::uint64_t requestedSerial = 0, appliedSerial = 0;
    bool preparePending = false;
    // The block size the published instance was prepared for (larger blocks play silence).
    std::atomic<int> instanceBlockSize { 0 };
    std::atomic<int> silenceSamples { 0 };
    juce::AudioBuffer<float> scratch;
    std::vector<juce::AudioBuffer<float>> blockViews;
    int numOutputs = 2;
    std::atomic<int> numParameters { 0 };
    juce::MidiBuffer midi;
    std::atomic<int> pendingMpeMembers { -1 };
    AppSettings* settingsSource = nullptr;
    std::unique_ptr<juce::XmlElement> missingPlugin;

    // parameter learn
    bool learnActive = false;
    std::vector<float> learnBaseline;
    juce::BigInteger learnNoisy;
    int learnNoisyBits = 0;
    std::vector<std::uint8_t> learnMoved;
    int learnTicks = 0;
    std::atomic<int> learnGesture { -1 };
    LearnGestureListener learnListener { learnGesture };
    juce::AudioPluginInstance* learnListenerInstance = nullptr;
};

// Keeps the libraries of a plug-in loaded for the rest of the process (used for instances
// that faulted, which are never deleted and may have threads of their own).
void keepPluginCodeLoaded (const juce::String& pluginPath);

// The guarded call of an instance's block processing: 1 when it returned, 0 when it raised a
// memory-access fault (the buffer is then cleared and the fault address recorded).
int callPluginProcessBlockGuarded (juce::AudioProcessor& instance, juce::AudioBuffer<float>& buffer,
                                   juce::MidiBuffer& midiMessages);

// Where the last fault of the process happened: "<module file>+0x<offset>",
// "0x<address> (no module)", or "?" when none happened yet.
juce::String formatFaultAddress();
juce::String formatFaultAddress (std::uintptr_t address);

// The breadcrumb line of a fault.
juce::String makeAudioFaultReport (const juce::String& name, const juce::String& location, double sampleRate,
                                   int blockSize, int numOutputs);

} // namespace tq
