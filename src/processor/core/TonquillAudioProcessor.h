#pragma once

// The one audio processor of the instrument: its buses, host parameters and members, the
// prepare and release steps, hardware MIDI in and out, the lock-free channels between the
// message thread and the audio thread, trigger cue publishing and the self-test.
//
// Threads: construction, destruction, state requests, mapping changes and every writer of the
// shared channels run on the message thread; processBlock runs on the audio thread and never
// waits (it only tries `callbackLock`); prepare and release hold `callbackLock` throughout;
// hardware MIDI arrives on the framework's MIDI input thread; the MIDI output bridge has its
// own thread.

#include "model/NoteSequence.h"
#include "model/playback/PatternList.h"
#include "model/playback/PlaylistFlatten.h"
#include "model/ScaleTable.h"
#include "processor/engine/ChannelRemapper.h"
#include "processor/plugins/ClapCapabilities.h"
#include "processor/plugins/ClapOutboundEvents.h"
#include "processor/plugins/HostParameters.h"
#include "processor/plugins/MappableParameter.h"
#include "processor/engine/MidiBridgeOut.h"
#include "processor/engine/MidiInputQueue.h"
#include "processor/engine/PlaybackEngine.h"
#include "processor/block/ProcessorBlockState.h"
#include "processor/core/ProcessorUtilities.h"
#include "processor/recording/RecordingSlots.h"
#include "processor/recording/ScanLayers.h"
#include "processor/engine/SharedChannels.h"
#include "processor/link/InstanceLinkRegistry.h"
#include "processor/link/LinkSwapRecord.h"
#include "processor/trigger/TriggerCues.h"
#include "processor/trigger/TriggerPatternPlayer.h"
#include "processor/trigger/TriggerPublishing.h"
#include "instruments/sampler/BuiltInSampler.h"
#include "instruments/soundfont/SoundFontPlayer.h"
#include "instruments/synth/BuiltInSynth.h"
#include "processor/plugins/FxChain.h"
#include "processor/plugins/MidiGeneratorSlot.h"
#include "processor/engine/MetronomeClicks.h"
#include "hosting/SynthHost.h"
#include "hosting/PluginScanner.h"
#include "processor/block/VoiceInputStage.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceProfile.h"
#include "voice/engine/VoiceRoutes.h"
#include "voice/engine/VoiceTracker.h"
#include "processor/state/PreviewFreeNotes.h"
#include "processor/state/SketchDocumentMembers.h"
#include "processor/state/SketchViewState.h"
#include "platform/VoiceBus.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tq
{

class ClosedEditorWork;

// 0 none (a hosted instrument or silence), 1 synth, 2 sampler, 3 SoundFont.
enum class BuiltInInstrumentType : std::uint8_t
{
    none = 0,
    synth = 1,
    sampler = 2,
    soundFont = 3
};

class TonquillAudioProcessor : public juce::AudioProcessor, public juce::MidiInputCallback, public ClapCapabilities
{
public:
    // ---- nested types ----

    // The play head that hosted plug-ins see; the block writes it before it runs them.
    class TonquillPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;

        std::atomic<double> bpm{ 120.0 };
        std::atomic<double> ppqPosition{ 0.0 };
        std::atomic<bool> isPlaying{ false };
        std::atomic<double> sampleRate{ 44100.0 };
    };

    // Completes host-requested state switches on the message thread. The audio thread only
    // raises `stateSwitchSignal`, which a short timer polls, so it never posts a message.
    // Hosted, the host may write "state_select" from any thread at any time, so the timer always
    // runs. In the standalone only this program writes it: the timer runs from a change of the
    // parameter until the switch it asked for is done.
    class StateSwitchAsync : public juce::AsyncUpdater,
                             private juce::Timer,
                             private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit StateSwitchAsync(TonquillAudioProcessor& p);
        ~StateSwitchAsync() override;
        // Starts watching "state_select" (once the parameters exist).
        void watch(juce::AudioProcessorParameter& stateSelect);
        // Completes what the audio thread signalled (the timer's work; callable directly).
        void pollSignal();
        bool isPolling() const noexcept { return isTimerRunning(); }
        void handleAsyncUpdate() override;
        void timerCallback() override;

        // Ticks with nothing pending before a standalone's timer stops.
        static constexpr int kIdleTicks = 100;

    private:
        void parameterValueChanged(int, float) override;
        void parameterGestureChanged(int, bool) override {}
        void keepPolling();

        TonquillAudioProcessor& processor;
        juce::AudioProcessorParameter* watched = nullptr;
        const bool alwaysPoll;
        int idleTicks = 0;
    };

    // One channel's output record and one held-note record (block processing fills them).
    struct OutputChannelRecord
    {
        std::int32_t note = -1;
        double pitch = 0.0;
    };
    struct HeldNoteRecord
    {
        std::int32_t note = -1;
        float expression = 0.5f;
    };

    // One trigger playback slot as prepare resets it.
    struct TriggerSlotState
    {
        bool active = false;
        std::int32_t cueIndex = -1;
        double startedAt = 0.0, triggeredAt = 0.0, sourceStart = 0.0;
        double gateLength = -1.0;
        double loopBack = 0.0;
        std::int32_t keyNote = -1;
        std::int32_t channel = -1;
        std::int32_t capturedBend = 8192;
        std::int32_t capturedPressure = 0;
        std::int32_t capturedSlide = 64;
        std::int32_t capturedVelocity = 100;
    };

    static constexpr int kPlainRingSlots = 1024;
    static constexpr int kPlainRingReserve = 256;
    static constexpr int kPerformedRingSlots = 256;
    static constexpr int kPerformedRingReserve = 64;
    static constexpr int kTimedRingSlots = 1024;
    static constexpr int kTimedRingReserve = 256;
    static constexpr int kRecordedNoteSlots = 256;
    static constexpr int kRecordedEventSlots = 4096;
    static constexpr int kMaxTriggerCues = 16;
    static constexpr int kNumTriggerSlots = 8;
    static constexpr int kReservedNotes = 512;
    static constexpr int kReservedCueWindowNotes = 16384;
    static constexpr int kReservedBlockMidiBytes = 65536;
    static constexpr int kReservedFlushMidiBytes = 2048;

    TonquillAudioProcessor();
    ~TonquillAudioProcessor() override;

    // ---- framework overrides ----
    const juce::String getName() const override { return "Tonquill"; }
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 10.0; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    // ---- hardware MIDI input ----
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    // The input callback's work for a port of the given name (none: no activity stamp).
    void receiveHardwareMidi(const juce::String* portName, const juce::MidiMessage& message) noexcept;
    bool setMidiInputEnabled(const juce::String& deviceName, bool enable);
    juce::StringArray getMidiInputDeviceNames() const { return midiInputDeviceNames; }
    void setMidiInputDeviceNames(const juce::StringArray& names) { midiInputDeviceNames = names; }
    std::int32_t msSinceDeviceActivity(const juce::String& deviceName, bool channelOnly) const;

    // ---- MIDI output ----
    bool openMidiOutput(const juce::String& deviceName) { return midiBridge.openPort(deviceName); }
    juce::String getMidiOutputDeviceName() const { return midiBridge.getPortName(); }

    // ---- host parameters and mapping ----
    MappableParameter* getMappableParameter(int slot) const noexcept;
    juce::String getMappableParameterName(int slot) const;
    void mapParameter(int slot, int targetIndex, const juce::String& targetName, int targetSlot);
    void unmapParameter(int slot);
    void resetParameterMappings();
    int findOrAllocateMixMapping(int effectSlot, const juce::String& effectName);
    void applyMappedParameterValue(int slot, float value) noexcept;
    void onMappedSlotChanged(int slot, float value) noexcept;
    void markHostAutomated(int slot) noexcept;
    void clearHostAutomatedMask() noexcept;
    void touchUndoGuard();
    juce::AudioParameterFloat* getUndoGuardParameter() const noexcept { return undoGuardParam; }
    juce::AudioParameterFloat* getPlayTriggerParameter() const noexcept { return playTriggerParam; }
    juce::AudioParameterFloat* getStateSelectParameter() const noexcept { return stateSelectParam; }

    // ---- transport ----
    bool setTransportRange(double wrapStart, double effectiveEnd) noexcept { return transport.setTransportRange(wrapStart, effectiveEnd); }
    bool setLoopRegion(bool on, double start, double end) noexcept { return transport.setLoopRegion(on, start, end); }
    TransportValues readTransportSnapshot() noexcept { return transport.readSnapshot(); }
    TransportChannel& getTransportChannel() noexcept { return transport; }

    // ---- values block processing publishes for the editor (read without a lock) ----
    bool isHostPlaying() const noexcept { return hostPlaying.load(); }
    double getHostPosition() const noexcept { return hostPosition.load(); }
    double getPlayStartBeat() const noexcept { return playStartBeat.load(); }
    bool isPerfTraceEnabled() const noexcept { return perfTraceEnabled.load(); }
    // The roll's whole-paint times while the trace runs ("paint.total", a decaying peak, and
    // the worst paint, which the trace writer takes once a second). Message thread writes.
    std::atomic<double> paintTotalMs{ 0.0 };
    std::atomic<double> worstPaintMs{ 0.0 };
    double takeWorstPaintMs() noexcept { return worstPaintMs.exchange(0.0); }

    // ---- user interface MIDI (message thread; the voice input for the timed ring) ----
    bool postUiEvent(const juce::MidiMessage& m) noexcept;
    bool postPerformedNote(const juce::MidiMessage& m) noexcept;
    // Test access: takes the messages waiting in the UI ring or the performed-note ring, in order.
    template <typename Fn>
    int drainUiEventsForTest(Fn&& fn) { return uiRing.drain([&](const juce::MidiMessage& m, std::int64_t) { fn(m); }); }
    template <typename Fn>
    int drainPerformedNotesForTest(Fn&& fn) { return performedNoteRing.drain([&](const juce::MidiMessage& m, std::int64_t) { fn(m); }); }
    // The time stamp it was posted with, or kUiEventDropped.
    std::int64_t postTimedUiEvent(const juce::MidiMessage& m) noexcept;
    float getUiEventQueueDelayMs() const noexcept { return voiceLatencyMs.load(); }

    // ---- recorded notes and controller events ----
    bool pushRecordedNote(NoteData&& note) noexcept;          // audio thread
    bool pushKeyboardRecordedNote(NoteData&& note) noexcept;  // message thread
    bool pushRecordedEvent(const RecordedControllerEvent& e) noexcept;  // audio thread
    bool popRecordedNote(NoteData& out);                      // editor timer
    bool popRecordedEvent(RecordedControllerEvent& out) noexcept;

    // ---- revisions ----
    void beginRevision(const juce::String& kind) { revisions.beginRevision(kind); }
    void endRevision(bool success) { revisions.endRevision(success, mainSequence.getRevision()); }
    void markNotesSaved() { revisions.markNotesSaved(mainSequence.getRevision()); }
    // No file holds the main notes as they are, whatever their revision.
    void markNotesUnsaved() { revisions.markNotesSaved(-1); }
    const SketchRevisionRecord& getRevisionRecord() const noexcept { return revisions; }

    // ---- documents under a tool preview ----
    // The editor's (message thread): brings the notes without its roll's open tool preview up
    // to date through setPreviewFree; each document built on the message thread calls it first.
    std::function<void()> refreshPreviewFree;
    void setPreviewFree(std::shared_ptr<PreviewFreeNotes> kept);
    // Called as a step of the open preview publishes revision `revision` of the sequence's
    // notes, before it shows (its publish hook, the sequence mutex held): the kept notes stand
    // for it too when they stood for the revision before.
    void carryPreviewFree(const NoteSequence& sequence, std::int64_t revision);
    // What a document writes for the sequence, read under its mutex: the kept notes while they
    // stand for its revision, else its own.
    NotesToWrite notesToWrite(NoteSequence& sequence);
    // Notes are kept (any sequence); kept for this sequence when taken at this revision.
    bool hasPreviewFree();
    bool previewFreeTakenAt(const NoteSequence& sequence, std::int64_t revision);

    // ---- state switching ----
    void applyStateRequests();
    void clearHostStateToken() noexcept { lastHostStateNotes.store(nullptr); }
    void setStateSwitchBlocker(std::function<bool()> blocker) { stateSwitchBlocker = std::move(blocker); }
    // Audio thread: the block's reading of "state_select".
    void handleStateSelectValue(float value) noexcept;

    // ---- small values ----
    void setSoloCount(int count) noexcept;
    int getEffectiveBendRange() const noexcept;
    BuiltInInstrumentType getBuiltInKind() const noexcept { return static_cast<BuiltInInstrumentType>(builtInKind.load()); }
    bool hasBuiltInInstrument() const noexcept { return builtInKind.load() != 0; }
    void setBuiltInKind(BuiltInInstrumentType kind) noexcept { builtInKind.store(static_cast<std::uint8_t>(kind)); }
    void renderActiveBuiltIn(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void renderBuiltInInstrument(BuiltInInstrumentType kind, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    std::pair<int, int> getTimeSignature() const noexcept;
    void setTimeSignature(int numerator, int denominator) noexcept;
    double getBarLengthInQuarters() const noexcept;
    void refreshFxLatency();
    void updateFxLatency();
    double getCurrentSampleRate() const noexcept { return currentSampleRate; }
    int getCurrentBlockSize() const noexcept { return currentBlockSize; }

    // ---- trigger cues ----
    void publishTriggerCues();
    void publishTriggerModRoutes();
    void republishTriggerData();
    SnapshotPublisher<PublishedTriggerCues>::Handle acquireTriggerCues() noexcept { return cuePublisher.acquire(); }
    SnapshotPublisher<PublishedTriggerModRoutes>::Handle acquireTriggerModRoutes() noexcept { return routePublisher.acquire(); }
    void collectRetiredTriggerCues() { cuePublisher.collectRetired(); }
    void collectRetiredTriggerModRoutes() { routePublisher.collectRetired(); }
    size_t numRetiredTriggerCues() const noexcept { return cuePublisher.numRetired(); }
    size_t numRetiredTriggerModRoutes() const noexcept { return routePublisher.numRetired(); }
    bool requestTriggerLearn(int cueIndex, int note, std::uint64_t token) noexcept;
    void applyPendingTriggerLearn();
    void serviceTriggerPublishing();
    // Message thread: starts teaching a cue its note; cancelling returns the old cue index.
    void startTriggerLearn(int cueIndex) noexcept;
    int cancelTriggerLearn() noexcept;
    std::uint64_t getLearnToken() const noexcept { return learnToken.load(); }
    int getCueBeingTaught() const noexcept { return cueBeingTaught.load(); }
    void clearTriggerNoteTable() noexcept;

    // ---- trigger engine (audio thread) ----
    void holdTriggerKey(int note, std::int32_t cue) noexcept;
    bool releaseTriggerKey(int note) noexcept;
    bool anyTriggerKeyHeld() const noexcept { return heldTriggerKeyCount > 0; }
    void releaseAllTriggerKeys() noexcept { clearTriggerNoteTable(); }
    std::int32_t heldTriggerKeyCue(int note) const noexcept;
    std::int32_t readLiveSource(const TriggerModRoute& route) const noexcept { return tq::readLiveSource(route, liveInput); }
    std::int32_t readSlotSource(const TriggerModRoute& route, int slot) const noexcept;
    // The block's route pass into the engine's modulation records and controller routes; the
    // caller resets those first.
    void runTriggerRoutePass(const TriggerModRouteList& routes) noexcept;
    // Appends the notes that a running slot plays in the block to `output`; with an index over
    // `regionNotes`, only the notes it finds around the slot's region are visited.
    void emitTriggerSlot(int slot, NoteView regionNotes, TriggerLoopSettings settings, double blockStart,
                         double blockEnd, NoteList& output, const PlaybackNoteIndex* index = nullptr);
    void emitTriggerSlot(int slot, const NoteList& regionNotes, TriggerLoopSettings settings, double blockStart,
                         double blockEnd, NoteList& output)
    {
        emitTriggerSlot(slot, NoteView(regionNotes), settings, blockStart, blockEnd, output);
    }
    int allocateTriggerVoice(std::int32_t sampleIndex, float gain, bool cutPrevious) noexcept
    {
        return tq::allocateTriggerVoice(triggerVoices, sampleIndex, gain, cutPrevious);
    }
    // Test access to a slot's running state.
    TriggerSlotState& triggerSlotForTest(int slot) noexcept { return triggerSlots[static_cast<size_t>(slot & 7)]; }

    // ---- own transport, previews and the equation audition (message thread) ----
    void togglePlayback(double fromBeat);
    void stopOwnTransport();
    bool startPreview(const NoteList& notes, double start, double length, bool loop, int mode);
    void stopPreview(int mode);  // -1 stops any preview
    bool loadPreviewSequence(const NoteList& notes, double start, double length);
    bool isPreviewPlaying() const noexcept;
    void republishNotes(const NoteList& candidates);
    void refreshPublishedNotesIfChanged();
    void clearPendingNoteBuffer();
    std::uint64_t getAuditionHash() const noexcept { return auditionHash; }
    const NoteList& getAuditionExtraNotes() const noexcept { return auditionExtraNotes; }

    // ---- previews on the audio thread ----
    // The sequence the block plays: preview, audition, playlist or main.
    NoteSequence& sequenceToPlay() noexcept;
    // Wraps a looping preview's position into its window; ends a one-shot preview at its end
    // unless a new preview started since the block began (then the generation differs).
    double applyPreviewWindow(double position, int generationAtBlockStart) noexcept;
    // True once for the first block whose note snapshot carries the notes of the latest
    // loadPreviewSequence: the engine should resynchronise.
    bool takePreviewResync(std::int64_t snapshotRevision) noexcept;

    // ---- sketch section import (message thread) ----
    // Takes the notes and/or the sound of another sketch's bytes; merge adds its notes to the
    // current ones; keep look keeps the current look. The caller pushes an undo step first.
    // Fails (changing nothing) when the bytes are not a sketch the loader accepts.
    juce::Result importSketchSections(const juce::MemoryBlock& bytes, bool importNotes, bool importSound,
                                      bool mergeNotes, bool keepLook);

    // ---- block processing ----
    // Controller-lane output of the main sequence at up to eight points of the block.
    void applyAutomationInBlock(double startBeat, double lengthInBeats, int numSamples, juce::MidiBuffer& midi) noexcept;
    // Sets a flag that the message thread's state-switch poll picks up (audio thread safe).
    void signalStateSwitchAsync() noexcept;
    std::atomic<bool> stateSwitchSignal{ false };
    // The block's state and what it publishes for the editor.
    BlockState block;

    // ---- self-test ----
    [[noreturn]] void runSelfTest();

    // ---- Link (ProcessorLink.cpp) ----
    // Message thread unless noted. A notes link copies the source's notes in and every later
    // own edit back; a synth swap takes the partner's hosted state or built-in choice and its
    // mappings. Both keep the own notes or synth in linkSwapRecord until they end.
    void linkNotesFrom(TonquillAudioProcessor& source);
    // Also on the thread that destroys the source (the gone listener).
    void unlinkNotes();
    void pushNotesToLinkSource();
    // Whether either side's notes changed since the last exchange with the link source.
    bool isLinkExchangeDue() const;
    // Pushes own edits into the source; copies the source's notes in when only they changed.
    // Returns whether the own notes were replaced.
    bool exchangeLinkedNotes();
    void linkSynthFrom(TonquillAudioProcessor& partner);
    // Also on the destroying thread: the synth itself is then put back on the message thread.
    void restoreOwnSynth();
    void onLinkInstanceGone(LinkInstance gone);
    // Completes a synth swap whose partner state was still loading: a load that failed puts the
    // own synth back. Returns the notice for the user (empty when nothing failed).
    juce::String pollLinkSynthSwap();
    juce::String takeLinkNotice();
    TonquillAudioProcessor* getLinkNotesSource() const noexcept { return linkNotesSource.load(); }
    TonquillAudioProcessor* getLinkSynthPartner() const noexcept { return linkSynthPartner.load(); }
    bool hasLinkSwapRecord() const;
    NoteList getLinkSavedNotes() const;
    // Raised when a swap is refused because the chosen instance already holds this one's.
    std::atomic<bool> linkRefused{ false };

    std::weak_ptr<int> getLifetimeToken() const { return lifetimeWeak; }
    StateSwitchAsync& getStateSwitchAsync() noexcept { return *stateSwitchAsync; }
    juce::CriticalSection& getCallbackLock() noexcept { return callbackLock; }

    // Block buffers that prepare sizes (read by tests to check that nothing reallocates).
    const juce::MidiBuffer& getEngineOutputMidi() const noexcept { return engineOutputMidi; }
    NoteView getPlaybackNotes() const noexcept { return playbackNotes; }
    const std::array<TriggerSlotState, kNumTriggerSlots>& getTriggerSlots() const noexcept { return triggerSlots; }
    const std::array<std::uint8_t, 128>& getNoteToSlot() const noexcept { return noteToSlot; }
    int getHeldTriggerKeyCount() const noexcept { return heldTriggerKeyCount; }
    const juce::AudioBuffer<float>& getVoiceBusBuffer() const noexcept { return voiceBusBuffer; }

    // ---- voice input ----
    InputRecorder& getInputRecorder() noexcept { return inputRecorder; }
    // The voice-to-MIDI tracker and the voice engine's settings record.
    VoiceTracker& getVoiceTracker() noexcept { return voiceTracker; }
    // The route strings of the "VoiceRoutes" element (row order, print spacing).
    VoiceRoutes& getVoiceRoutes() noexcept { return voiceRoutes; }
    VoiceProfile& getVoiceProfile() noexcept { return voiceProfile; }
    VoiceBusReader& getVoiceBusReader() noexcept { return voiceBusReader; }
    // The last block's voice source: 0 none, 1 side-chain, 2 voice bus.
    int getVoiceSource() const noexcept { return voiceSource.load(); }
    // An enabled input bus with at least one channel existed in the last block.
    bool isSidechainPresent() const noexcept { return sidechainPresent.load(); }
    bool isVoiceBusLive() const noexcept { return voiceBusLive.load(); }
    // Blocks that ran the voice input stage.
    int getVoiceStageBlocks() const noexcept { return voiceStageBlocks.load(); }

private:
    void applyOwnSynth(const LinkOwnSynth& own);
    LinkOwnSynth takeOwnSynthLocked();
    void copyLinkedSourceIn(TonquillAudioProcessor& source);
    // Link state; linkLock guards it against the gone listener on a destroying thread.
    mutable std::recursive_mutex linkLock;
    std::unique_ptr<LinkSwapRecord> linkSwapRecord;
    std::atomic<TonquillAudioProcessor*> linkNotesSource{ nullptr };
    std::atomic<TonquillAudioProcessor*> linkSynthPartner{ nullptr };
    std::int64_t linkPushedVersion = 0;      // own revision at the last exchange
    std::int64_t linkSourceSeenVersion = 0;  // the source's revision at the last exchange
    bool linkSynthLoadPending = false;
    juce::String linkSynthPendingName;
    juce::String linkNotice;

    void createParameters();
    void applyUiScaleDefaults();
    void registerWithLinkRegistry();
    void sizeBlockBuffers();
    // Block stages (ProcessorBlock*.cpp, ProcessorVoiceInput.cpp).
    void runVoiceInputStage(juce::AudioBuffer<float>& buffer) noexcept;
    void silenceBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void prepareBlockState(double sampleRate, int blockSize);
    void latchBuiltInInstrument(juce::AudioBuffer<float>& buffer) noexcept;
    void fillFlushMessages(juce::MidiBuffer& out) noexcept;
    bool renderInstrumentOnce(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& events) noexcept;
    void runPanicPath(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    bool runStopPath(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void runOutputDisabledPath(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void addHeldNoteOffs(juce::MidiBuffer& out, bool previewNotes, bool inputNotes) noexcept;
    void traceBlockInput(const juce::MidiBuffer& midi);
    void capturePerformedAndLearnNotes(juce::MidiBuffer& midi) noexcept;
    void handlePlayTriggerEdge() noexcept;
    void runHostTransport(int numSamples, const TransportValues& tv, double barLength) noexcept;
    void updateWrapAndBarFlags(double barLength) noexcept;
    const PlaybackList& armStateSwitch(const NoteSequence::SnapshotGuard& snapshot, bool previewOrAudition) noexcept;
    void pushEngineSettings() noexcept;
    void resendSetupWhenOutputStarts(bool outputReturned) noexcept;
    void applyChannelRotation(NoteView notes, int n) noexcept;
    void rememberLastExpression() noexcept;
    void drainUiRings() noexcept;
    void publishLastControllers(const juce::MidiBuffer& midi) noexcept;
    void runMetronomeMidi(int numSamples) noexcept;
    void mixClickSamples(juce::AudioBuffer<float>& buffer) noexcept;
    void routeInstrumentAndOutput(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void mergeHostMidi(const juce::MidiBuffer& midi, bool track) noexcept;
    void publishHeldNotes() noexcept;
    void runTriggerPads(juce::AudioBuffer<float>& buffer) noexcept;
    void runTestTone(juce::AudioBuffer<float>& buffer) noexcept;
    void publishMeters(const juce::AudioBuffer<float>& buffer) noexcept;
    void feedScopeCapture(const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& hostMidi) noexcept;
    void finishTimingProbe(const juce::AudioBuffer<float>& buffer, double startMs) noexcept;
    static void decayMax(std::atomic<float>& slot, double elapsedMs) noexcept;
    void runFxChain(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer* events) noexcept;
    // Trigger mode (ProcessorTriggerMode.cpp).
    void runTriggerInput(juce::MidiBuffer& midi, const PublishedTriggerCues* cues, const PublishedTriggerModRoutes* routes,
                         const PlaybackList& notes, double barLength) noexcept;
    void leaveTriggerMode() noexcept;
    void runPlaylistClips(juce::MidiBuffer& midi, int numSamples) noexcept;
    void resetTriggerSlots() noexcept;
    void publishTriggerSlot(int slot, const PublishedTriggerCues* cues) noexcept;
    double triggerSyncPhase(int sync, double barLength) const noexcept;
    void updateCueWindow(const PublishedTriggerCues* cues, const PlaybackList& notes, double barLength) noexcept;
    // Mono trigger mode: wraps the own transport's block end inside the cue's window, or stops
    // the transport half a beat past the notes' end when cues do not loop.
    void advanceTriggeredTransport(double& end) noexcept;
    void applySlotShift() noexcept;
    // The slots' notes of the block, copies that read the lists of `notes` (which outlive
    // their use: they are rebuilt each block, while the block's snapshot is held).
    void buildTriggerWindows(NoteView notes, const PlaybackNoteIndex& index, bool timingOn);
    // The notes of the mono cue's window, picked again when the window or the notes changed.
    NoteView cueWindowNotesFor(NoteView notes, const PlaybackNoteIndex& index);
    void applyTriggerModulation(const PublishedTriggerModRoutes* routes) noexcept;
    double triggerAutomationPosition() const noexcept;
    // Live recording (ProcessorRecording.cpp).
    void runLiveRecording(const juce::MidiBuffer& midi, int numSamples, const TransportValues& tv);
    void copyLaneRouting() noexcept;
    void finishRecordingVoice(RecordingSlot& voice, double endBeat, double maxLength, int releaseVelocity);
    void finishKeyRecord(RecordingKeyRecord& record, double endBeat, double maxLength);
    RecordingSlot* startRecordingVoice(int channel, int note, int velocity, double beat, double bendOffset);
    // Marks the voice sounding from `beat` with one first sample on each curve (pitch,
    // pressure, slide, pan).
    void beginRecordingVoice(RecordingSlot& v, int channel, int note, int velocity, double beat, double bendOffset,
                             const std::array<double, 4>& firstValues) noexcept;
    void recordLaneEvent(const juce::MidiMessage& m, double beat) noexcept;
    void publishRecordingSnapshots() noexcept;
    bool isStandaloneBuild() const noexcept { return wrapperType == wrapperType_Standalone; }

    // ---- members, in construction order (destroyed in reverse) ----
    // Members that other parts of the program reach directly are public.

    // 1. internal-audio memory and the flush scratch buffer
public:
    std::atomic<bool> iaOffBitwig{ false };
private:
    bool previousInternalAudio = true;
    juce::MidiBuffer flushMidi;
    // 2-8. voice input
    InputRecorder inputRecorder;
    VoiceTracker voiceTracker;
    VoiceRoutes voiceRoutes;
public:
    std::atomic<int> pendingTriggerHit{ -1 };
private:
    VoiceProfile voiceProfile;
    VoiceBusReader voiceBusReader;
    std::atomic<int> voiceSource{ 0 };
    std::atomic<bool> sidechainPresent{ false }, voiceBusLive{ false };
    std::atomic<int> voiceStageBlocks{ 0 };
    std::atomic<bool> voiceStageRunning{ false }, voiceBusSwapping{ false };
    VoiceInputStageState voiceStage;
public:
    // 9-12. previews
    NoteSequence previewSequence;
    std::atomic<bool> previewActive{ false };
    NoteSequence auditionSequence;
    std::atomic<bool> auditionActive{ false };
    // Own transport: the message thread starts and stops it, the audio thread advances it.
    std::atomic<bool> ownTransportPlaying{ false };
    std::atomic<double> ownTransportPosition{ 0.0 };
    std::atomic<double> ownTransportStartBeat{ 0.0 };  // where a stop returns to
    std::atomic<bool> ownTransportStopRequest{ false };
    std::atomic<int> ownTransportPhase{ 0 };
    // Preview window (written by the message thread, read by the audio thread).
    std::atomic<int> previewGeneration{ 0 };
    std::atomic<double> previewStart{ 0.0 };
    std::atomic<double> previewEnd{ 0.0 };
    std::atomic<int> previewMode{ 0 };  // 0 dialog preview, 1 roll audition
    std::atomic<bool> previewLoop{ true };
    std::atomic<std::int64_t> previewNotesRevision{ 0 };
private:
    // Equation audition (message thread).
    NoteList auditionExtraNotes;
    std::int64_t auditionSourceRevision = 0;
    bool auditionSourceIsPlaylist = false;
    std::uint64_t auditionHash = 0;
public:
private:
    // 13-14
    int voiceBusIndex = 0;
    juce::AudioBuffer<float> voiceBusBuffer;
    std::vector<std::unique_ptr<juce::MidiInput>> midiInputs;
public:
    // 15-18. sequences
    NoteSequence mainSequence;
    PatternList patternList;
    std::atomic<bool> playlistActive{ false };
    NoteSequence playlistSequence;
    NoteSequence secondPlaylistSequence;
    // ---- pattern and song-mode switching (ProcessorPlaylist.cpp) ----
    // The editor writes songMode and songModeMemory on every tick of its timer and
    // selectedPatternId when it opens a pattern in the roll; resolvePendingPatternSwitch
    // (message thread) rebuilds the derived sequences when anything they depend on moved,
    // then tells the block through playlistActive and playlistClipsInUse what to play.
    std::atomic<std::int32_t> selectedPatternId{ 1 };
    std::atomic<bool> songMode{ false };
    std::atomic<std::int32_t> songModeMemory{ -1 };  // 1 on, 0 off, -1 not set yet
    std::int32_t appliedPatternId = -2;               // -2 nothing, -1 the song, else a pattern id
    PlaylistNoteIds playlistNoteIds;
    bool isPlaylistTrivial() const;
    void resolvePendingPatternSwitch();
    // The notes of the whole arrangement, in either mode: the playlist flattened when it is not
    // trivial, else the main sequence's notes.
    std::vector<NoteData>& getArrangementNotes(std::vector<NoteData>& out);
    // Every regular clip of the playlist flattened, whatever the mode; false (out untouched)
    // when the playlist is trivial.
    bool getSongNotes(std::vector<NoteData>& out);
private:
    // 19-20
    std::array<OutputChannelRecord, 16> outputChannels{};
    juce::String pendingPatternName;
public:
    // 21-29. engine, remapper, hosted slots, built-in instruments
    PlaybackEngine engine;
    ChannelRemapper channelRemapper;
    SynthHost synthHost;
    FxChain fxChain;
    MidiGeneratorSlot midiGenerator;
    MetronomeClicks metronomeClicks;
    BuiltInSynth builtInSynth;
    // The plug-in catalogue, created by the first call with the settings' column choices
    // (message thread).
    PluginScanner& getPluginScanner();
private:
    std::unique_ptr<PluginScanner> pluginScanner;
    std::shared_ptr<int> lifetimeOwner = std::make_shared<int>(1);
    std::weak_ptr<int> lifetimeWeak = lifetimeOwner;
public:
    BuiltInSampler builtInSampler;
    SoundFontPlayer soundFontPlayer;
    // 31. transport values
    std::atomic<double> tempoBpm{ 120.0 };
private:
    std::atomic<std::int32_t> timeSignature{ (4 << 16) | 4 };
public:
    std::atomic<int> recordOffsetMs{ 0 };
private:
    // 32
    juce::CriticalSection callbackLock;
public:
    // 33. output settings (sketch attributes), read by the audio thread every block
    std::atomic<bool> outputEnabled{ true };
    std::atomic<bool> midiOutputEnabled{ true };
    std::atomic<bool> internalAudioEnabled{ true };
    std::atomic<bool> outputMuted{ false };
    std::atomic<int> mpePitchBendRange{ 48 };
    std::atomic<int> midiOutputMode{ 0 };
    // Set once the user chose the output mode in this instance (not saved with the sketch).
    std::atomic<bool> outputModeChosen{ false };
    std::atomic<bool> multiChannelOut{ false };
    std::atomic<int> multiChLo{ 1 };
    std::atomic<int> multiChHi{ 8 };
    std::atomic<int> monoBendRange{ 12 };
    std::atomic<int> recordBendRangeOverride{ 0 };
    // 34-37. hardware MIDI
    MidiInputQueue midiInputQueue;
    std::atomic<bool> midiInputOpen{ false };
    MidiBridgeOut midiBridge;
private:
    juce::StringArray midiInputDeviceNames;
public:
    // 38-39. CLAP flags
    std::atomic<bool> clapNoteOutput{ false };
    std::atomic<bool> clapResetRequested{ false };
    // CLAP build: the outgoing stream's note mode, channel states and note-on count
    ClapOutboundEvents clapOutbound;

    // ---- CLAP hooks (ProcessorClap.cpp) ----
    bool offersClapNoteDialect(bool isInput) const override;
    bool prefersClapNoteDialect(bool isInput) const override;
    bool supportsOutboundEvents() const override;
    void addOutboundEventsToQueue(const clap_output_events* queue, const juce::MidiBuffer& midi,
                                  int sampleOffset) override;
    // The user's "clapNoteExpressions" toggle; internal audio goes off while CLAP notes are on.
    // Returns whether internal audio changed.
    bool setClapNoteExpressions(bool on);
private:
    // 40
    std::array<HeldNoteRecord, 16> heldNotes{};
public:
    // 42-47. trigger cues and routes
    TriggerCueList triggerCues;
private:
    std::atomic<int> cueBeingTaught{ -1 };
    std::array<TriggerSlotState, kNumTriggerSlots> triggerSlots{};
    std::array<std::uint8_t, 128> noteToSlot{};
    std::array<std::int32_t, 128> heldTriggerKeys{};
    int heldTriggerKeyCount = 0;
    NoteList triggerNotes;
public:
    TriggerModRouteList triggerModRoutes;
    LiveControllerInput liveInput;   // audio thread: the latest incoming controller values
    PublishedLiveInput publishedLiveInput;  // liveInput as of the last block, for the message thread
    bool modMatrixOpen = false;  // the trigger dialog's MOD MATRIX section (message thread, not saved)
    TriggerSampleVoices triggerVoices{};  // audio thread
private:
    TriggerTieTables triggerTieTables;  // audio thread scratch
public:
    // Trigger mode: what a slot plays, copied for the editor (active is stored last).
    struct PublishedTriggerSlot
    {
        std::atomic<bool> active{ false };
        std::atomic<double> startBeat{ 0.0 }, patternOffset{ 0.0 }, loopLength{ -1.0 }, loopBackOffset{ 0.0 };
        std::atomic<std::int32_t> cueIndex{ -1 }, cueColour{ 0 };
    };
    // The window a mono trigger cue plays; valid while the current cue names a cue.
    struct CueWindow
    {
        bool valid = false;
        double start = 0.0, end = 0.0, loopBack = -1.0;
    };
    std::array<PublishedTriggerSlot, kNumTriggerSlots> publishedTriggerSlots;
    std::atomic<bool> triggerActive{ false };
    std::atomic<int> publishedTriggerKeyCount{ 0 };
    // Route learning: the dialog sets the flag; the next expression message on the trigger's
    // channel (or a routed pitch wheel) records its source and clears it.
    std::atomic<bool> triggerRouteLearn{ false };
    std::atomic<bool> triggerRouteTouched{ false };
    std::atomic<int> touchedRouteSource{ 0 };
    std::atomic<int> touchedRouteController{ -1 };
    // The playlist plays trigger clips (its second clip kind): their notes reach the trigger
    // handling as channel-14 keys.
    std::atomic<bool> playlistClipsInUse{ false };
    const TriggerPatternPlayer& getPlaylistClipPlayer() const noexcept { return playlistClipPlayer; }
    int getCurrentCue() const noexcept { return currentCue; }
    const CueWindow& getCueWindow() const noexcept { return cueWindow; }
    const NoteList& getTriggerMergedNotes() const noexcept { return triggerMergedNotes; }
private:
    int currentCue = -1;
    int lastTriggerChannel = -1;
    std::array<double, 128> phaseTable{};
    double slotShift = 0.0;
    CueWindow cueWindow;
    CueWindow builtCueWindow;        // the window cueWindowNotes was filtered for
    const PlaybackList* triggerBlockNotes = nullptr;  // the chosen notes of the current block
    TriggerPatternPlayer playlistClipPlayer;
public:
private:
    // 48-49. user-interface rings and the last expression values
    UiEventRing<kPlainRingSlots, kPlainRingReserve> uiRing;
    UiEventRing<kPerformedRingSlots, kPerformedRingReserve> performedNoteRing;
    UiEventRing<kTimedRingSlots, kTimedRingReserve> timedRing;
    std::atomic<float> voiceLatencyMs{ 0.0f };
    std::atomic<int> lastPressure{ 127 }, lastSlide{ 64 }, lastPan{ 64 }, lastPitchBend{ 8192 };
public:
    // 50-51. editor size, transport block and view values
    int editorW = 1400;
    int editorH = 850;
private:
    TransportChannel transport;
    // 53-54
    juce::AudioParameterFloat* undoGuardParam = nullptr;
    juce::AudioParameterFloat* playTriggerParam = nullptr;
    juce::AudioParameterFloat* stateSelectParam = nullptr;
    std::unique_ptr<StateSwitchAsync> stateSwitchAsync;
    std::function<bool()> stateSwitchBlocker;
    std::mutex previewFreeLock;
    std::shared_ptr<PreviewFreeNotes> previewFree;  // lastRevision is written under the lock
public:
    std::atomic<int> requestedHostState{ 0 };
    std::atomic<bool> hostSwitchPending{ false };
    std::atomic<bool> queuedStateReached{ false };
    std::atomic<const void*> lastHostStateNotes{ nullptr };
    std::atomic<bool> isRecording{ false };
    int lastHostStateIndex = 0;    // audio thread
    float lastPlayTrigger = 0.0f;  // audio thread
    // 55. recording state: slots and display records (audio thread), rings to the editor
    RecordingSlotTable recordingSlots;
    // The live take records the roll draws: staged by the audio thread, published under the
    // counter (odd while a write is under way), read through copyLiveRecordingNotes.
    LiveRecordingTable liveRecordingStage;
    LiveRecordingTable liveRecordingNotes;
    std::atomic<std::int32_t> liveRecordingCounter{ 0 };
    // A consistent copy of the 16 live take records; false when none was made (retries while
    // the audio thread writes).
    bool copyLiveRecordingNotes(LiveRecordingTable& out) const noexcept;
    std::atomic<bool> noteRecordingArmed{ false };
    std::atomic<int> notePushAttempts{ 0 };
    // Live recording settings (the recording modal and menus write them). Finished notes are
    // posted while noteRecordingArmed is on.
    std::atomic<bool> recordingArmed{ false };
    std::atomic<bool> recordExpression{ false };
    std::atomic<bool> recordPitch{ true }, recordPressure{ true }, recordSlide{ true }, recordPan{ true };
    std::atomic<bool> highSampleCapture{ false };
    RecordingStatus recordingStatus;
    // Message thread: replaces the controller-lane routing list (at most 1024 entries are used).
    void setLaneRouting(std::vector<LaneRoutingEntry> entries);
    const RecordingSlotTable& getRecordingVoices() const noexcept { return recordingSlots; }
    const std::array<RecordingKeyRecord, 128>& getKeyRecords() const noexcept { return keyRecords; }
    int getLaneRoutingCount() const noexcept { return laneRoutingCount; }
    bool isTakeRecording() const noexcept { return wasRecording; }
private:
    static constexpr int kMaxLaneRouting = 1024;
    std::array<RecordingHeldKey, 128> heldKeys{};
    std::array<RecordingKeyRecord, 128> keyRecords{};
    double managerBend = 0.0;
    double takeBlockStart = -1.0;
    bool wasRecording = false;
    bool wasArmed = false;
    std::uint32_t snapshotBlockCounter = 0;
    juce::SpinLock laneRoutingLock;  // the block only tries it
    std::vector<LaneRoutingEntry> laneRoutingList;  // under laneRoutingLock
    std::array<LaneRoutingEntry, kMaxLaneRouting> laneRouting{};
    int laneRoutingCount = 0;
    SpscRing<NoteData, kRecordedNoteSlots> recordedNotes;          // audio thread -> editor
    SpscRing<NoteData, kRecordedNoteSlots> keyboardRecordedNotes;  // message thread -> editor
    SpscRing<RecordedControllerEvent, kRecordedEventSlots> laneEventRing;
    // 58-59
    double currentSampleRate = 44100.0;
    int currentBlockSize = 512;
    std::array<MappableParameter*, kNumMappableParameters> mappableParams{};
    std::array<std::atomic<std::uint64_t>, 2> hostAutomatedMask{};
public:
    std::atomic<std::int32_t> lastTouchedMapping{ -1 };
    std::atomic<std::int32_t> mappingTouchCounter{ 0 };
private:
    // 60-61. trigger learn and publication
    TriggerLearnRequest learnRequest;
    std::atomic<std::uint64_t> learnToken{ 0 };
    std::uint64_t cueGeneration = 0, routeGeneration = 0;
    SnapshotPublisher<PublishedTriggerCues> cuePublisher;
    SnapshotPublisher<PublishedTriggerModRoutes> routePublisher;
    // 62. block note lists and MIDI buffers
    NoteView playbackNotes;  // the chosen snapshot's playback list, valid during a block
    bool playbackNotesValid = false;
    NoteList triggerMergedNotes;
    std::vector<const NoteData*> cueWindowNotes;  // into the notes the block plays
    juce::MidiBuffer engineOutputMidi, triggerPassMidi, fxMidi;
public:
    // 63
    TonquillPlayHead playHead;
    // Stored by the roll (message thread) and by a state restore (the host's thread), read by
    // the roll's note pass; the engine keeps its own copy for the audio thread.
    std::atomic<int> soloCount{ 0 };
    std::atomic<bool> includeSynthLatency{ false };
private:
    SketchRevisionRecord revisions;
    int fxLatency = 0;
    int lastReportedLatency = 0;
    std::atomic<std::uint8_t> builtInKind{ 0 };
    std::uint8_t latchedBuiltInKind = 0;

public:
    // Editor-facing values. The host transport, the play-start beat and the performance
    // trace flag are written by block processing (the trace flag also by the editor);
    // the rest on the message thread.
    std::atomic<bool> hostPlaying{ false };
    std::atomic<double> hostPosition{ 0.0 };     // the host's play-head position in beats
    std::atomic<double> playStartBeat{ -1.0 };   // the beat the current or last playback started from
    std::atomic<bool> perfTraceEnabled{ false };
    // Claimed once per processor: by its first editor, and by the default template check.
    std::atomic<bool> firstEditorClaimed{ false };
    std::atomic<bool> templateChecked{ false };
    ScanLayerList scanLayers{ getTempFolder() };
    std::atomic<bool> scanRunning{ false };
    ScaleInfo keyInfo;                           // the roll's key record, for dialogs that spell notes

    // ---- sketch document members ----
    // Trigger playback settings (message thread writes, the block reads).
    std::atomic<int> triggerNote{ -1 };
    std::atomic<bool> triggerEnabled{ false };
    std::atomic<bool> triggerLoopWhileHeld{ true };
    std::atomic<bool> triggerTieAtLoop{ false };
    PlaybackGrooveValues playbackGroove;
    // Loop and time-signature settings of the sketch.
    std::atomic<bool> timeSigFollowHost{ false };
    std::atomic<double> loopEndBeat{ -1.0 };
    std::atomic<bool> loopEndManual{ false };
    std::atomic<bool> loopMarkerGhosted{ true };
    // The pattern open in the editor (0 none); the editor sets it.
    std::atomic<int> boundPatternId{ 0 };
    // Set by every accepted state load; the editor's timer takes stateLoadedPending back.
    std::atomic<bool> hasRestoredState{ false };
    std::atomic<bool> stateLoadedPending{ false };
    // Raised by every state load; a file job whose number is behind does nothing.
    std::atomic<std::uint32_t> soundFontLoadGeneration{ 0 };
    std::atomic<std::uint32_t> sampleLoadGeneration{ 0 };
    // The instance's name in the link registry (message thread).
    juce::String instanceName;
    // View, tool and look values; copy under viewStateLock.
    SketchViewState viewState;
    std::mutex viewStateLock;
    SketchViewState copyViewState()
    {
        const std::lock_guard<std::mutex> lock(viewStateLock);
        return viewState;
    }
    void setViewState(const SketchViewState& v)
    {
        const std::lock_guard<std::mutex> lock(viewStateLock);
        viewState = v;
    }
    SketchRevisionRecord& getRevisionRecordForEdit() noexcept { return revisions; }
    void setSketchFile(const juce::File& file) { revisions.sketchFile = file; }
    juce::File getSketchFile() const { return revisions.sketchFile; }
    // A fresh sketch identity (SketchIdentity.cpp): no file, a new id, no revision, the notes
    // counted as saved, and the elements carried for other programs dropped.
    void startNewSketchIdentity();

    // The whole sketch document of the current state.
    std::unique_ptr<juce::XmlElement> buildSketchDocument();
    // Applies a container's document. A damaged container or a foreign root changes nothing
    // and gives the reason. Host and standalone restores clear the main sequence's undo
    // history when the document carries notes; an import into the open sketch keeps it.
    juce::Result loadSketchState(const void* data, std::size_t numBytes, bool clearHistory);
    void applySketchDocument(const juce::XmlElement& root, bool clearHistory);
    // Opens a sketch file as the current sketch: its document, then the file itself as the
    // sketch's file (whatever path the document names) with its notes counted as saved.
    juce::Result openSketchFile(const juce::File& file);
    // Clamped to 0..7; reopens the voice bus when the index changes.
    void setVoiceBus(int index);
    int getVoiceBus() const noexcept { return voiceBusIndex; }
    // Set when a load asks the block to let go of held trigger notes.
    std::atomic<bool> triggerResetRequested{ false };
    const NativeShaCache& getNativeShaCache() const noexcept { return nativeShaCache; }

private:
    // Root children tagged "Mobile", carried through load and save unchanged.
    juce::CriticalSection preservedMobileLock;
    juce::OwnedArray<juce::XmlElement> preservedMobileElements;
    NativeShaCache nativeShaCache;

public:
    // What an editor the host deleted as its window closed left running, for the next editor;
    // message thread only.
    void keepClosedEditorWork(std::unique_ptr<ClosedEditorWork> work);
    std::unique_ptr<ClosedEditorWork> takeClosedEditorWork();
    // A job of a deleted editor that finishes by itself; kept until it has.
    void keepClosedEditorJob(std::unique_ptr<ClosedEditorWork> job);
    void dropFinishedClosedEditorJobs();
    std::size_t countClosedEditorJobs() const { return closedEditorJobs.size(); }
    // The first kept job `wanted` accepts, taken back by an editor (null: none).
    std::unique_ptr<ClosedEditorWork> takeClosedEditorJob(const std::function<bool(const ClosedEditorWork&)>& wanted);
    // What a kept job would have told its window (a header tip's title and text): shown at once
    // by the open editor's `show`, else kept for the next editor that sets one. An empty `show`:
    // no editor is open.
    void tellClosedEditorNews(const juce::String& title, const juce::String& text);
    void setClosedEditorNewsShown(std::function<void(const juce::String&, const juce::String&)> show);

private:
    std::unique_ptr<ClosedEditorWork> closedEditorWork;
    std::vector<std::unique_ptr<ClosedEditorWork>> closedEditorJobs;
    std::function<void(const juce::String&, const juce::String&)> closedEditorNewsShown;
    std::vector<std::pair<juce::String, juce::String>> closedEditorNews;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonquillAudioProcessor)
};

}  // namespace tq
