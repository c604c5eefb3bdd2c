#pragma once

// The single entry point of voice audio: mono input from the processor's blocks (pushInput),
// from an audio device (startWithDevice) or from a file source runs through one input chain
// (mix-down, gain, low-pass, high-pass, Auto-Gain, dynamics curve), is published for meters and
// scopes, and reaches the "Tonquill Voice Analysis" thread through a lock-free FIFO. That thread
// analyses one PitchTracker::Frame per hop, median-smooths the pitch, logs frames during a take
// and hands every frame to one replaceable consumer. Takes are also written as mono 24-bit WAV
// files by the "Tonquill Rec Writer" thread.
//
// Threads: settings and start/stop calls come from the message thread; the chain runs on the
// audio side (device callback or pushInput) and never allocates, locks or waits.

#include "voice/capture/PitchMedian.h"
#include "voice/engine/PitchTrackerFrame.h"
#include "voice/engine/VoiceAnalyser.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tq
{

class InputRecorder : public juce::AudioIODeviceCallback
{
public:
    // Replaces the live input inside the chain while it is set (a decoded audio file). Called
    // on the audio side once per block.
    struct FileSource
    {
        // Copies up to numSamples of playback into dest (already zeroed) and returns how many it
        // copied; 0 while the file is not playing.
        virtual int readFileBlock(float* dest, int numSamples) noexcept = 0;
        // File playback is kept out of the device outputs.
        virtual bool isFileMonitorMuted() const noexcept = 0;
        virtual ~FileSource() = default;
    };

    struct TakeResult
    {
        juce::File file;                  // none when the take was not kept
        double startStamp = 0.0;          // the take clock's value at the take's first block
        double lengthSeconds = 0.0;       // samples in the file / rate
        std::uint64_t refusedSamples = 0; // blocks the writer could not take, written as silence
        std::uint64_t unloggedFrames = 0; // frames past the frame log's capacity
    };

    using FrameConsumer = std::function<void(const PitchTracker::Frame&)>;

    static constexpr int kWorkBufferSamples = 8192;
    static constexpr int kFifoSize = 65536;
    static constexpr int kMonitorRingSize = 48000;
    static constexpr int kScopeRingSize = 65536;
    static constexpr int kBeatRingSize = 1024;
    static constexpr int kFrameLogCapacity = 262144;
    static constexpr int kTakeFifoSize = 262144;
    static constexpr int kCurvePoints = 65;
    static constexpr int kAnalysisChunk = 2048;

    InputRecorder();
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // ---- settings (any thread) -----------------------------------------------------------
    std::atomic<float> gainDb{ 0.0f };       // manual gain while Auto-Gain is off; -100 or below mutes
    std::atomic<float> hpfHz{ 55.0f };       // high-pass runs from 30 Hz
    std::atomic<float> lpfHz{ 0.0f };        // low-pass runs from 1000 Hz
    std::atomic<bool> curveEnabled{ true };  // apply the dynamics curve
    std::atomic<bool> autoGain{ false };
    std::atomic<bool> liveMonitorOn{ false };     // mix live input into the device outputs
    std::atomic<std::uint32_t> analysisHop{ 256 };  // handed to the analyser at each start

    // Pending analyser settings, copied by applyFormantSettings.
    std::atomic<float> f1Min{ 250.0f }, f1Max{ 900.0f }, f2Min{ 700.0f }, f2Max{ 2500.0f };
    std::atomic<float> f2PriorLowHz{ 700.0f }, f2PriorHighHz{ 2500.0f };
    std::atomic<float> brightnessLow{ 0.0f }, brightnessHigh{ 1.0f };
    std::atomic<float> levelWindowMs{ 21.0f };
    std::atomic<float> clipThreshold{ 0.7f };
    std::atomic<float> templateLock{ 0.8f };

    // ---- published values (read by any thread) -------------------------------------------
    std::atomic<float> inputLevel{ 0.0f };     // envelope after the chain
    std::atomic<float> appliedGainDb{ 0.0f };  // Auto-Gain's gain, 0 while it is off

    // ---- start and stop (message thread) -------------------------------------------------
    // Processor-fed capture: pushInput is accepted from now on.
    bool startCapture(double sampleRate, bool analyse);
    // Registers with the manager's current device, which must have a rate and, unless a file
    // source is set, an input.
    bool startWithDevice(juce::AudioDeviceManager& manager, bool analyse);
    // Makes sure processor-fed capture with a running analysis thread exists.
    bool ensureAnalysisRunning(double sampleRate);
    // Ends device capture and analysis (not during a WAV take); processor-fed blocks still
    // reach the meters.
    void detachFromDevice();
    // Stops the analysis thread (waiting up to timeoutMs) and forgets the started state, so the
    // next start call starts again.
    void stopAnalysis(int timeoutMs);

    bool isCapturing() const noexcept { return capturing.load(); }
    bool isLiveStarted() const noexcept { return liveStarted.load(); }
    bool isAnalysisEnabled() const noexcept { return analysisEnabled.load(); }
    bool isAnalysisThreadRunning() const noexcept;
    double getSampleRate() const noexcept { return sampleRate.load(); }
    void setSampleRate(double rate) noexcept { sampleRate.store(rate); }

    // ---- file source (message thread) ----------------------------------------------------
    // Sets or (nullptr) removes the file source; returns once the audio side no longer uses
    // the old one, which the caller may then destroy (the audio side frees nothing).
    void setFileSource(FileSource* source);
    bool isSourceFile() const noexcept { return fileSource.load() != nullptr; }

    // ---- audio side ----------------------------------------------------------------------
    void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}

    // One block of processor-fed input (ignored unless capturing).
    void pushInput(const float* const* channels, int numChannels, int numSamples) noexcept;
    // Samples the processor discarded from the voice bus: they count as pushed and dropped.
    void addSkippedSamples(std::uint64_t count) noexcept;
    // The block's playhead beat, once per block while capturing.
    void notePlayheadBeat(double beat) noexcept;

    // ---- frames --------------------------------------------------------------------------
    // Replaces the consumer (an empty one removes it); never destroys one that is being called.
    void setFrameConsumer(FrameConsumer consumer);
    void startFrameLog(double startBeat);
    bool stopFrameLog() noexcept;
    bool isFrameLogging() const noexcept { return capturing.load() && recording.load(); }
    // Logged frames: entries below getFrameLogCount may be read while the log grows.
    std::uint64_t getFrameLogCount() const noexcept { return frameLogCount.load(std::memory_order_acquire); }
    const PitchTracker::Frame* getFrameLog() const noexcept { return frameLog.get(); }
    std::uint64_t getUnloggedFrames() const noexcept { return unloggedFrames.load(); }
    double getTakeStartStamp() const noexcept { return takeStartStamp.load(); }
    std::uint64_t getTakeStartPos() const noexcept { return takeStartPos.load(); }

    // Beat ring: entries (pushedSamples, beat) in slots count mod 1024.
    int getBeatRingCount() const noexcept { return beatRingPos.load(std::memory_order_acquire); }
    std::int64_t getBeatRingSample(int slot) const noexcept { return beatRingSamples[static_cast<size_t>(slot & (kBeatRingSize - 1))].load(); }
    double getBeatRingBeat(int slot) const noexcept { return beatRingBeats[static_cast<size_t>(slot & (kBeatRingSize - 1))].load(); }
    double getLastBeat() const noexcept { return lastBeat.load(); }
    std::int64_t getLastBeatSample() const noexcept { return lastBeatSample.load(); }

    // ---- accessors -----------------------------------------------------------------------
    // The newest count processed samples in time order (zeros where the ring has none).
    void copyRecentSamples(float* dst, int count) const noexcept;
    // The same from the monitor ring, which also runs while a file source is paused.
    void copyRecentMonitorSamples(float* dst, int count) const noexcept;
    void setLateShapeEnabled(bool on) noexcept { analyser.lateShapeEnabled.store(on); }
    void setLevelWindowMs(float ms) noexcept;
    // Installs vowel templates into the live analyser and keeps them for applyFormantSettings.
    void setVowelTemplates(const VowelTemplateTable& table) noexcept;
    // Copies the pending analyser settings and templates into another analyser.
    void applyFormantSettings(VoiceAnalyser& target) const noexcept;
    // Writes the inactive half of the dynamics curve, then makes it live.
    void writeDynamicsCurve(const float (&points)[kCurvePoints]) noexcept;
    // The live half of the dynamics curve.
    void copyDynamicsCurve(float (&points)[kCurvePoints]) const noexcept;
    VoiceAnalyser& getAnalyser() noexcept { return analyser; }

    float getInputPeak() const noexcept { return inputPeak.load(); }
    float getLastPitch() const noexcept { return lastPitch.load(); }
    float getLastClarity() const noexcept { return lastClarity.load(); }
    float getLastRms() const noexcept { return lastRms.load(); }
    int getFrameCounter() const noexcept { return frameCounter.load(); }
    std::uint64_t getProcessedSamples() const noexcept { return processedSamples.load(); }
    std::uint64_t getPushedSamples() const noexcept { return pushedSamples.load(); }
    std::uint64_t getFifoOverflowCount() const noexcept { return fifoOverflowCount.load(); }
    std::uint64_t getDroppedSamples() const noexcept { return droppedSamples.load(); }
    std::uint64_t getLastFrameEnd() const noexcept { return lastFrameEnd.load(); }
    std::uint64_t getLastFrameDevicePos() const noexcept { return lastFrameDevicePos.load(); }
    // Samples waiting in the capture FIFO for the analysis thread.
    int getFifoFill() const noexcept;
    // Times the analysis thread found the FIFO empty: once it moves after the FIFO was seen
    // empty, every sample handed over has been analysed.
    std::uint64_t getAnalysisIdlePolls() const noexcept { return analysisIdlePolls.load(); }
    // Blocks the chain skipped because another thread was inside it.
    std::uint64_t getOverlappingBlocks() const noexcept { return overlappingBlocks.load(); }

    // ---- takes and the latency ping ------------------------------------------------------
    // Starts a WAV take on the manager's device; false with lastError set on failure.
    bool startTakeRecording(juce::AudioDeviceManager& manager, const juce::File& file, const double* clock,
                            bool analyse);
    TakeResult finishTakeRecording();
    bool isTakeRecording() const noexcept { return takeSessionActive.load(); }
    juce::String getLastError() const { return lastError; }
    std::uint64_t getTakeRefusedSamples() const noexcept { return takeRefusedSamples.load(); }
    // Samples waiting for the writer thread.
    int getTakeBacklog() const noexcept { return takeFifo.getNumReady(); }
    // While held, the writer thread leaves the take FIFO alone (diagnostics and tests).
    void holdTakeWriter(bool hold) noexcept { takeWriterHeld.store(hold); }

    void armLatencyPing() noexcept;
    // The clock the ping stamps with (high-resolution ticks); the latency test reads the same one.
    using PingClock = std::int64_t (*)() noexcept;
    void setPingClock(PingClock c) noexcept { pingClock.store(c != nullptr ? c : &systemTicks); }
    std::int64_t nowTicks() const noexcept { return pingClock.load()(); }
    static std::int64_t systemTicks() noexcept { return juce::Time::getHighResolutionTicks(); }
    bool isPingArmed() const noexcept { return pingArmed.load(); }
    std::uint64_t getPingTime() const noexcept { return pingTime.load(); }
    float getPingThreshold() const noexcept { return pingThreshold.load(); }

private:
    class AnalysisThread;
    class RecWriterThread;
    struct Biquad
    {
        float madeFor = -1.0f;
        float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        void run(float* x, int n) noexcept;
    };
    struct SharedTemplates
    {
        std::atomic<std::int32_t> count{ 0 };
        std::atomic<float> shape[VowelTemplateTable::kMaxTemplates][16] = {};
        std::atomic<float> f0Hz[VowelTemplateTable::kMaxTemplates] = {};
        std::atomic<float> tongue[VowelTemplateTable::kMaxTemplates] = {};
        std::atomic<float> jaw[VowelTemplateTable::kMaxTemplates] = {};
        std::atomic<std::int32_t> vowel[VowelTemplateTable::kMaxTemplates] = {};
    };

    void processChain(const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                      int numSamples, bool fromDevice) noexcept;
    void applyFilters(float* x, int n, float rate) noexcept;
    void applyAutoGain(float* x, int n, float rate) noexcept;
    void applyEnvelopeAndCurve(float* x, int n, float rate) noexcept;
    void pushToFifo(const float* x, int n) noexcept;
    void offerToTakeWriter(const float* x, int n) noexcept;
    // The start calls' shared part: rate, buffers, levels and (when analysing) the analysis start.
    void prepareStart(double rate, bool analyse);
    void startAnalysis();
    void stopAnalysisThread(int timeoutMs);
    void prepareBuffers();
    void ensureFrameLog();
    void clearFrameLog() noexcept;
    void runAnalysis(AnalysisThread& thread);
    void handleFrame(PitchTracker::Frame& frame, std::uint64_t consumed, std::int64_t chunkEndDevicePos) noexcept;
    void drainTakeFifo();
    void writeTakeZeros(std::uint64_t count);
    static void copyRing(const std::atomic<float>* ring, int size, int writePos, float* dst, int count) noexcept;
    float levelWindowSamples(float ms) const noexcept;

    // settings held as the chain last used them
    Biquad lowPass, highPass;
    float agcPeak = 0.0f, agcGain = 1.0f, envelope = 0.0f;
    std::array<std::array<std::atomic<float>, kCurvePoints>, 2> dynamicsCurves{};
    std::atomic<int> dynamicsCurveIndex{ 0 };
    std::atomic_flag curveWriting = ATOMIC_FLAG_INIT;

    std::unique_ptr<std::atomic<float>[]> monitorRing;
    std::atomic<int> monitorWritePos{ 0 };
    std::unique_ptr<std::atomic<float>[]> scopeRing;
    std::atomic<int> scopeWritePos{ 0 };
    std::atomic<bool> scopeFilled{ false };
    juce::AudioBuffer<float> workBuffer;

    std::atomic<FileSource*> fileSource{ nullptr };
    // Raised by the audio side as it starts and ends each use of the file source: odd while it
    // holds one.
    std::atomic<std::uint64_t> fileSourceVisits{ 0 };

    std::atomic<PingClock> pingClock{ &systemTicks };
    std::atomic<bool> pingArmed{ false };
    std::atomic<std::uint64_t> pingTime{ 0 };
    std::atomic<float> pingThreshold{ 0.1f };
    std::atomic<float> inputPeak{ 0.0f };

    std::atomic<bool> analysisEnabled{ false };
    VoiceAnalyser analyser;
    SharedTemplates templateTable;

    // capture FIFO (single producer: audio side; single consumer: the analysis thread)
    std::atomic<int> fifoSize{ kFifoSize };
    std::atomic<int> fifoReadPos{ 0 }, fifoWritePos{ 0 };
    juce::AudioBuffer<float> fifoBuffer;
    std::atomic<std::uint64_t> fifoOverflowCount{ 0 }, droppedSamples{ 0 }, pushedSamples{ 0 };

    std::atomic<double> lastBeat{ 0.0 };
    std::atomic<std::int64_t> lastBeatSample{ -1 };
    std::array<std::atomic<std::int64_t>, kBeatRingSize> beatRingSamples{};
    std::array<std::atomic<double>, kBeatRingSize> beatRingBeats{};
    std::atomic<int> beatRingPos{ 0 };

    std::unique_ptr<PitchTracker::Frame[]> frameLog;
    std::atomic<std::uint64_t> frameLogCount{ 0 }, unloggedFrames{ 0 };

    std::unique_ptr<AnalysisThread> analysisThread;
    std::atomic<float> lastPitch{ 0.0f }, lastClarity{ 0.0f }, lastRms{ 0.0f };
    std::atomic<int> frameCounter{ 0 };
    std::atomic<std::uint64_t> analysisIdlePolls{ 0 };
    PitchMedian pitchMedian;
    std::atomic<std::uint64_t> processedSamples{ 0 };
    std::atomic<std::uint64_t> lastFrameEnd{ 0 }, lastFrameDevicePos{ 0 };

    FrameConsumer frameConsumer;
    std::atomic<bool> consumerPaused{ false }, consumerBusy{ false };

    std::atomic<bool> capturing{ false }, liveStarted{ false };
    std::atomic_flag chainBusy = ATOMIC_FLAG_INIT;
    std::atomic<std::uint64_t> overlappingBlocks{ 0 };

    // takes
    std::unique_ptr<RecWriterThread> recWriterThread;
    std::unique_ptr<juce::AudioFormatWriter> takeWriter;
    std::atomic<bool> takeWriterReady{ false }, takeWriterHeld{ false };
    juce::AbstractFifo takeFifo{ kTakeFifoSize };
    std::vector<float> takeFifoBuffer;
    // Refused stretches: the FIFO position where silence goes and its length, published in
    // order with the samples that follow them.
    static constexpr int kTakeGapSlots = 64;
    std::array<std::atomic<std::uint64_t>, kTakeGapSlots> takeGapAt{}, takeGapLength{};
    std::atomic<int> takeGapWrite{ 0 }, takeGapRead{ 0 };
    std::uint64_t takeFifoWritten = 0;   // audio side: samples put into the FIFO
    std::uint64_t takePendingGap = 0;    // audio side: refused samples not yet published
    std::uint64_t takeFifoRead = 0;      // writer side: samples taken from the FIFO
    std::atomic<std::uint64_t> takeRefusedSamples{ 0 };
    std::atomic<std::uint64_t> takeSamplesWritten{ 0 };
    juce::AudioDeviceManager* deviceManager = nullptr;
    juce::File takeFile;
    std::atomic<double> sampleRate{ 0.0 };
    std::atomic<const double*> takeClock{ nullptr };
    std::atomic<bool> takeClockStamped{ false };
    std::atomic<double> takeStartStamp{ 0.0 };
    std::atomic<std::uint64_t> takeStartPos{ 0 };
    std::atomic<bool> recording{ false };
    std::atomic<bool> takeSessionActive{ false };
    juce::String lastError;
};

}  // namespace tq
