#pragma once

// An audio file standing in for the singer. It is decoded on a worker thread (one job at a time)
// into whichever of two mono buffers is not playing, at the capture rate; the input chain reads
// it block by block (play, pause, seek, loop); the panel draws its peak overview; the whole
// buffer can be analysed offline into frames. Results reach the message thread as posted calls.
// The recorder reads it through FileSourceFor (RecorderHooks.h).

#include "voice/engine/PitchTrackerFrame.h"
#include "voice/engine/VoiceAnalyser.h"
#include "voice/files/OfflineChain.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tq
{

class VoiceFilePlayer;

// Decodes the file into the player's buffer that is not playing, as mono at targetRate (44100
// when not positive), and makes it the playing one, paused at 0. False with a message when the
// file cannot be read, the buffer cannot be had or nothing decodes.
bool decodeVoiceAudioFile(VoiceFilePlayer& player, const juce::File& file, double targetRate, juce::String& message);

// What a print says when a file gave no note: the file's peak, the peak its levelled analysis
// ran at and the gate (linear) a note must reach.
juce::String noNotesText(float filePeak, float gate);

class VoiceFilePlayer
{
public:
    using Frame = PitchTracker::Frame;
    using LoadCompletion = std::function<void(bool ok, const juce::String& message)>;
    using AnalysisCompletion = std::function<void(std::shared_ptr<std::vector<Frame>>)>;

    static constexpr double kMaxSourceSeconds = 2700.0;             // 45 minutes
    static constexpr std::int64_t kMaxOutputSamples = 134217728;
    static constexpr int kSourceBlock = 65536;
    static constexpr int kAnalysisChunk = 2048;
    static constexpr int kAnalysisDecimation = 4;
    // The offline analysis's pitch decimation at a rate: 4, and 8 at 88.2 kHz and up (pairs
    // averaged first), so at 44.1, 48, 88.2 and 96 kHz its pitch path runs at 11 to 12 kHz with
    // the same band: its window spans 85 to 93 ms and its lags step as finely through a period.
    static int analysisDecimationFor(double rate) noexcept;

    VoiceFilePlayer() = default;
    ~VoiceFilePlayer();
    VoiceFilePlayer(const VoiceFilePlayer&) = delete;
    VoiceFilePlayer& operator=(const VoiceFilePlayer&) = delete;

    // Decode worker. Refused (the job destroyed, false) while a job runs; otherwise joins the
    // finished worker and starts a new one that runs the job, then `then` once the worker takes
    // jobs again (so a completion it posts can start the next job).
    bool startDecodeThread(std::function<void()> job, std::function<void()> then = {});
    bool isDecodeBusy() const noexcept { return decodeBusy.load(); }
    // Loads a file on the worker; the completion runs on the message thread (at once, with the
    // busy message, when the worker is busy).
    void loadAudioFile(const juce::File& file, double targetRate, LoadCompletion completion);
    // Analyses the playing buffer on the worker with the chain as it is now; the completion runs
    // on the message thread (at once, with an empty pointer, when the worker is busy).
    void decodeFileAsync(int hop, OfflineChainSettings chain, AnalysisCompletion completion);
    // The analysis job's body: every frame of the playing buffer, fixed gain (or the file
    // levelled, when the chain asks for it), fresh filters.
    void analyseDecodedFile(std::vector<Frame>& out, int hop, const OfflineChainSettings& chain) const;

    // Input chain side (audio thread, lock- and allocation-free). Copies the next samples into
    // dest while playing, looping between the loop bounds when looping is on; returns how many
    // were written (0 while paused or at the end, which also stops playback).
    int readFileBlock(float* dest, int numSamples) noexcept;
    bool isFileMonitorMuted() const noexcept { return fileMonitorMuted.load(); }

    // Transport (message thread).
    void setFilePlaying(bool shouldPlay) noexcept;
    bool isFilePlaying() const noexcept { return filePlaying.load(); }
    void setFileLoop(bool on, std::int64_t start, std::int64_t end) noexcept;
    void setFileMonitorMuted(bool muted) noexcept { fileMonitorMuted.store(muted); }
    void seekFileFraction(double fraction) noexcept;
    // Moves the playhead (clamped to the file). True while paused: the scope should then show the
    // audio just before the new position (copySamplesBefore) from its first slot on.
    bool seekFileSample(std::int64_t position) noexcept;
    // dest[i] = sample position - count + i of the playing buffer, 0 outside the file.
    void copySamplesBefore(std::int64_t position, float* dest, int count) const noexcept;

    // Peak overview of [startFraction, endFraction) of the file in count bins.
    void buildWaveformPeaks(double startFraction, double endFraction, int count, std::vector<float>& out) const;

    std::int64_t getFileLength() const noexcept { return fileLength.load(); }
    // How the latest analysis measured its frames.
    FrameTiming getAnalysisTiming() const noexcept { return { analysisLevelWindow.load(), analysisDecimation.load() }; }
    // The largest magnitude in the playing buffer (0 before any file).
    float getFilePeak() const noexcept { return fileBufferPeak[fileBufferIndex.load()].load(); }
    std::int64_t getFilePlayPos() const noexcept { return filePlayPos.load(); }
    double getFileRate() const noexcept { return fileRate.load(); }
    // Seconds at the rate the file was decoded at (0 before any file).
    double getPlayedSeconds() const noexcept;
    double getFileSeconds() const noexcept;
    // The loaded file's full path (empty before any file).
    juce::String getFileName() const;

private:
    friend bool decodeVoiceAudioFile(VoiceFilePlayer&, const juce::File&, double, juce::String&);

    // Marks a buffer as being read by one thread for the reader's life; empty when the playing
    // buffer changed under it.
    class BufferRead
    {
    public:
        BufferRead(const VoiceFilePlayer& p, std::atomic<int>& slot) noexcept;
        ~BufferRead() { slot.store(-1); }
        BufferRead(const BufferRead&) = delete;
        BufferRead& operator=(const BufferRead&) = delete;
        bool switched() const noexcept { return changed; }
        const float* data() const noexcept { return samples; }
        std::int64_t length() const noexcept { return count; }

    private:
        std::atomic<int>& slot;
        const float* samples = nullptr;
        std::int64_t count = 0;
        bool changed = false;
    };

    // Waits (worker thread) until no reader holds the buffer.
    void waitUntilUnread(int buffer) const noexcept;

    std::vector<float> fileBuffers[2];
    std::atomic<std::int64_t> fileBufferLength[2] { 0, 0 };
    std::atomic<float> fileBufferPeak[2] { 0.0f, 0.0f };
    mutable std::atomic<int> analysisLevelWindow { 1024 };
    mutable std::atomic<int> analysisDecimation { kAnalysisDecimation };
    std::atomic<int> fileBufferIndex { 0 };
    std::atomic<std::int64_t> fileLength { 0 };
    std::atomic<std::int64_t> filePlayPos { 0 };
    std::atomic<double> fileRate { 0.0 };
    std::atomic<bool> filePlaying { false };
    std::atomic<bool> fileLoop { false };
    std::atomic<std::int64_t> fileLoopStart { 0 }, fileLoopEnd { 0 };
    std::atomic<bool> fileMonitorMuted { false };
    // Buffer read by the audio thread and by the message thread, or -1.
    mutable std::atomic<int> audioReading { -1 }, messageReading { -1 };

    mutable std::mutex nameLock;  // never taken on the audio thread
    juce::String fileName;

    std::thread decodeThread;
    std::atomic<bool> decodeBusy { false };
};

}  // namespace tq
