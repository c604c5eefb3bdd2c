// WAV takes and the latency ping. The audio side offers each processed block to a FIFO of its
// own; the "Tonquill Rec Writer" thread writes it out. A block that does not fit is refused and
// counted, and the writer later puts the same number of zeros in its place, so the file keeps
// its length against the beat.

#include "voice/capture/InputRecorder.h"

#include "voice/capture/InputRecorderThreads.h"

#include <algorithm>

namespace tq
{

namespace
{
// Opens a mono 24-bit WAV for a take, carries the samples from the audio side to the file and
// closes it with the take's length and losses. Two queues link the sides: the sample FIFO, and a
// ring of slots that say after how many accepted samples a stretch of zeros belongs and how long
// it is. startTakeRecording registers the audio callback last, and finishTakeRecording removes it
// first, so the take's state is set up and torn down without a callback using it.
constexpr int kWriteChunk = 8192;
}

bool InputRecorder::startTakeRecording(juce::AudioDeviceManager& manager, const juce::File& file,
                                       const double* clock, bool analyse)
{
    // A take already running is left as it is: the new file, clock and analyse arguments are
    // ignored.
    if (takeSessionActive.load())
        return true;
    if (liveStarted.exchange(false))
    {
        if (deviceManager != nullptr)
        {
            deviceManager->removeAudioCallback(this);
            deviceManager = nullptr;
        }
        stopAnalysisThread(2000);
    }
    auto* device = manager.getCurrentAudioDevice();
    if (device == nullptr)
    {
        lastError = "No audio device open";
        return false;
    }
    if (!isSourceFile() && device->getActiveInputChannels().isZero())
    {
        lastError = "No input channels enabled";
        return false;
    }
    const double rate = device->getCurrentSampleRate();
    // Written as a negation so that a NaN rate is refused as well as zero or less.
    if (!(rate > 0.0))
    {
        lastError = "Device not started";
        return false;
    }

    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old take has to go first.
    file.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream = file.createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
    {
        lastError = "Could not create " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), rate, 1, 24, {}, 0));
    if (writer == nullptr)
    {
        // On failure the stream is still owned here; it is closed before the delete because an
        // open file cannot be deleted on every platform.
        stream.reset();
        file.deleteFile();
        lastError = "WAV writer failed";
        return false;
    }
    stream.release();  // the writer owns it now

    // the take FIFO, empty, with no refused stretch pending
    takeWriterReady.store(false);
    if (takeFifoBuffer.size() != static_cast<size_t>(kTakeFifoSize))
        takeFifoBuffer.assign(static_cast<size_t>(kTakeFifoSize), 0.0f);
    takeFifo.reset();
    takeGapWrite.store(0);
    takeGapRead.store(0);
    takeFifoWritten = takePendingGap = takeFifoRead = 0;
    takeRefusedSamples.store(0);
    takeWriter = std::move(writer);
    // Started after takeWriter is in place, since drainTakeFifo tests and uses that pointer on the
    // thread.
    if (!recWriterThread->isThreadRunning())
        recWriterThread->startThread();

    prepareBuffers();
    takeFile = file;
    sampleRate.store(rate);
    takeClock.store(clock);
    takeClockStamped.store(false);
    takeStartStamp.store(clock != nullptr ? *clock : 0.0);
    takeSamplesWritten.store(0);
    processedSamples.store(0);
    lastFrameEnd.store(0);
    inputPeak.store(0.0f);
    deviceManager = &manager;
    analysisEnabled.store(false);
    if (analyse)
    {
        startAnalysis();
        ensureFrameLog();
        clearFrameLog();
        takeStartPos.store(0);
    }
    analysisEnabled.store(analyse);

    // All flags are up before addAudioCallback, because the callback may run as soon as it is
    // registered.
    takeWriterReady.store(true, std::memory_order_release);
    recording.store(true);
    takeSessionActive.store(true);
    manager.addAudioCallback(this);
    return true;
}

void InputRecorder::offerToTakeWriter(const float* x, int n) noexcept
{
    const int gapWrite = takeGapWrite.load(std::memory_order_relaxed);
    // A slot is needed only when a refused stretch is pending. If all slots are in use, the block
    // is refused even though the FIFO has room, and it lengthens that stretch.
    const bool gapRoom = takePendingGap == 0 || gapWrite - takeGapRead.load(std::memory_order_acquire) < kTakeGapSlots;
    if (takeFifo.getFreeSpace() < n || !gapRoom)
    {
        takePendingGap += static_cast<std::uint64_t>(n);
        takeRefusedSamples.fetch_add(static_cast<std::uint64_t>(n));
        // Refused samples count as written too, since zeros will stand in for them and the take's
        // length must include them.
        takeSamplesWritten.fetch_add(static_cast<std::uint64_t>(n));
        return;
    }
    // The silence for refused blocks goes in before this block's samples.
    if (takePendingGap > 0)
    {
        const auto slot = static_cast<size_t>(gapWrite % kTakeGapSlots);
        // The position counts accepted samples only. After 1000 accepted samples and two refused
        // blocks of 480, the slot holds position 1000 and length 960.
        takeGapAt[slot].store(takeFifoWritten, std::memory_order_relaxed);
        takeGapLength[slot].store(takePendingGap, std::memory_order_relaxed);
        // Published before finishedWrite below, so a reader that sees the new samples also finds
        // the zeros that go ahead of them.
        takeGapWrite.store(gapWrite + 1, std::memory_order_release);
        takePendingGap = 0;
    }
    int start1, size1, start2, size2;
    takeFifo.prepareToWrite(n, start1, size1, start2, size2);
    std::copy(x, x + size1, takeFifoBuffer.data() + start1);
    std::copy(x + size1, x + size1 + size2, takeFifoBuffer.data() + start2);
    takeFifo.finishedWrite(size1 + size2);
    takeFifoWritten += static_cast<std::uint64_t>(size1 + size2);
    takeSamplesWritten.fetch_add(static_cast<std::uint64_t>(n));
}

void InputRecorder::writeTakeZeros(std::uint64_t count)
{
    static const float zeros[kWriteChunk] = {};
    const float* channels[] = { zeros };
    while (count > 0 && takeWriter != nullptr)
    {
        // A count of 20000 goes out as 8192, 8192 and 3616.
        const int k = static_cast<int>(std::min<std::uint64_t>(count, kWriteChunk));
        takeWriter->writeFromFloatArrays(channels, 1, k);
        count -= static_cast<std::uint64_t>(k);
    }
}

void InputRecorder::drainTakeFifo()
{
    if (takeWriter == nullptr)
        return;
    for (;;)
    {
        // Samples first, then the stretches: a stretch is published before the samples after it.
        const auto ready = static_cast<std::uint64_t>(takeFifo.getNumReady());
        std::uint64_t limit = ready;
        const int gapRead = takeGapRead.load(std::memory_order_relaxed);
        if (gapRead < takeGapWrite.load(std::memory_order_acquire))
        {
            const auto slot = static_cast<size_t>(gapRead % kTakeGapSlots);
            const auto at = takeGapAt[slot].load(std::memory_order_relaxed);
            if (at <= takeFifoRead)
            {
                writeTakeZeros(takeGapLength[slot].load(std::memory_order_relaxed));
                takeGapRead.store(gapRead + 1, std::memory_order_release);
                continue;
            }
            // Stops the read at the next stretch. With 900 samples ready, 400 already read and a
            // stretch at 1000, 600 are written, then the zeros, then the other 300.
            limit = std::min(limit, at - takeFifoRead);
        }
        if (limit == 0)
            return;
        const int want = static_cast<int>(std::min<std::uint64_t>(limit, kWriteChunk));
        int start1, size1, start2, size2;
        takeFifo.prepareToRead(want, start1, size1, start2, size2);
        if (size1 > 0)
        {
            const float* part[] = { takeFifoBuffer.data() + start1 };
            takeWriter->writeFromFloatArrays(part, 1, size1);
        }
        if (size2 > 0)
        {
            const float* part[] = { takeFifoBuffer.data() + start2 };
            takeWriter->writeFromFloatArrays(part, 1, size2);
        }
        // Space is released only after the file write, so the audio side cannot overwrite samples
        // still being read.
        takeFifo.finishedRead(size1 + size2);
        takeFifoRead += static_cast<std::uint64_t>(size1 + size2);
    }
}

InputRecorder::TakeResult InputRecorder::finishTakeRecording()
{
    TakeResult result;
    if (!takeSessionActive.load())
        return result;
    recording.store(false);
    if (deviceManager != nullptr)
    {
        deviceManager->removeAudioCallback(this);  // waits for a running callback
        deviceManager = nullptr;
    }
    stopAnalysisThread(2000);
    // The writer thread must end before the drain below, as the FIFO and takeFifoRead allow one
    // reader at a time.
    recWriterThread->stopThread(2000);
    takeWriterReady.store(false);
    // The audio side is gone: write what is left, the refused stretch at the end included.
    drainTakeFifo();
    // A stretch gets a slot only when a later block is accepted, so one at the very end is still
    // held here.
    writeTakeZeros(takePendingGap);
    takePendingGap = 0;
    takeWriter.reset();  // completes the file
    takeSessionActive.store(false);

    result.startStamp = takeStartStamp.load();
    const double rate = sampleRate.load();
    result.lengthSeconds = rate > 0.0 ? static_cast<double>(takeSamplesWritten.load()) / rate : 0.0;
    result.refusedSamples = takeRefusedSamples.load();
    result.unloggedFrames = unloggedFrames.load();
    // A take must be longer than 0.05 s to be kept: 2400 samples at 48000 Hz are deleted and
    // result.file stays unset.
    if (result.lengthSeconds > 0.05 && takeFile.existsAsFile())
        result.file = takeFile;
    else
        takeFile.deleteFile();
    return result;
}

void InputRecorder::armLatencyPing() noexcept
{
    // The threshold follows the input peak within limits: a peak of 0.1 gives 0.25, 0.01 is raised
    // to 0.06 and 0.3 is held at 0.4.
    pingThreshold.store(juce::jlimit(0.06f, 0.4f, 2.5f * inputPeak.load()));
    pingTime.store(0);
    // Armed last, once the threshold and the cleared time are in place.
    pingArmed.store(true);
}

}  // namespace tq
