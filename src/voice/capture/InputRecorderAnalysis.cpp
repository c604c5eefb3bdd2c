// The analysis thread's loop: drain the capture FIFO, analyse, smooth, log and hand frames on.

#include "voice/capture/InputRecorder.h"

#include "voice/capture/InputRecorderThreads.h"

#include <algorithm>

namespace tq
{

// Moves captured samples out of the FIFO in chunks, pushes them one at a time through the analyser
// and turns each finished frame into a smoothed, logged and published result. The read position is
// given back once a chunk is copied, so analysis time does not hold up space in the ring. Frames
// are logged only while recording is set, which startFrameLog does last, after the count and
// stamps are ready.
void InputRecorder::runAnalysis(AnalysisThread& thread)
{
    std::uint64_t consumed = 0;
    float chunk[kAnalysisChunk];
    PitchTracker::Frame frame;
    const float* fifo = fifoBuffer.getReadPointer(0);
    while (!thread.threadShouldExit())
    {
        const int size = fifoSize.load();
        int r = fifoReadPos.load(std::memory_order_relaxed);
        int avail = fifoWritePos.load(std::memory_order_acquire) - r;
        if (avail < 0)
            avail += size;
        if (avail == 0)
        {
            analysisIdlePolls.fetch_add(1);
            thread.wait(2);
            continue;
        }
        int remaining = avail;
        while (remaining > 0 && !thread.threadShouldExit())
        {
            int fill = fifoWritePos.load(std::memory_order_acquire) - r;
            if (fill < 0)
                fill += size;
            const int k = std::min({ remaining, kAnalysisChunk, fill });
            if (k <= 0)
                break;
            // The copy splits where the chunk crosses the end of the ring. With size 1000, r 900
            // and k 200, 100 samples come from the end and 100 from the start, and r becomes 100.
            const int first = std::min(k, size - r);
            std::copy(fifo + r, fifo + r + first, chunk);
            std::copy(fifo, fifo + (k - first), chunk + first);
            r = (r + k) % size;
            fifoReadPos.store(r, std::memory_order_release);
            const auto processed = static_cast<std::int64_t>(processedSamples.load());
            int left = fifoWritePos.load(std::memory_order_acquire) - r;
            if (left < 0)
                left += size;
            consumed += static_cast<std::uint64_t>(k);
            // Samples still waiting are not part of this chunk: with 10000 processed and 300 left,
            // it ends at 9700.
            const std::int64_t chunkEndDevicePos = processed - left;
            for (int i = 0; i < k; ++i)
                if (analyser.pushSample(chunk[i], frame))
                    handleFrame(frame, consumed, chunkEndDevicePos);
            remaining -= k;
        }
    }
}

void InputRecorder::handleFrame(PitchTracker::Frame& frame, std::uint64_t consumed,
                                std::int64_t chunkEndDevicePos) noexcept
{
    // Smoothed first, so the log, the atomics and the consumer all get the same pitch.
    frame.pitch = pitchMedian.apply(frame.pitch, frame.clarity);

    if (recording.load(std::memory_order_acquire))
    {
        auto count = frameLogCount.load(std::memory_order_relaxed);
        if (frameLog != nullptr && count < static_cast<std::uint64_t>(kFrameLogCapacity))
        {
            PitchTracker::Frame& entry = frameLog[static_cast<size_t>(count)];
            entry = frame;
            // Only the logged copy is shifted by the dropped samples; lastFrameEnd and the
            // consumer keep the analyser's own count.
            entry.samplePos += static_cast<std::int64_t>(droppedSamples.load());
            // A log restarted meanwhile keeps its own count.
            frameLogCount.compare_exchange_strong(count, count + 1, std::memory_order_release);
        }
        else
        {
            unloggedFrames.fetch_add(1);
        }
    }

    lastPitch.store(frame.pitch);
    lastClarity.store(frame.clarity);
    lastRms.store(frame.rms);
    lastFrameEnd.store(static_cast<std::uint64_t>(frame.samplePos + VoiceAnalyser::kWindow));
    // consumed already covers the whole chunk, so the frame may end before the chunk does. A
    // window ending at 4000, with 4100 consumed and a chunk end of 9700, gives 9600.
    const std::int64_t devicePos = frame.samplePos - static_cast<std::int64_t>(consumed) + VoiceAnalyser::kWindow
                                   + chunkEndDevicePos;
    lastFrameDevicePos.store(static_cast<std::uint64_t>(std::max<std::int64_t>(0, devicePos)));
    frameCounter.fetch_add(1);

    // The setter raises consumerPaused first and then waits for consumerBusy to fall, so the
    // consumer is never replaced while it runs.
    consumerBusy.store(true);
    if (!consumerPaused.load() && frameConsumer)
        frameConsumer(frame);
    consumerBusy.store(false);
}

int InputRecorder::getFifoFill() const noexcept
{
    const int fill = fifoWritePos.load(std::memory_order_acquire) - fifoReadPos.load(std::memory_order_acquire);
    return fill < 0 ? fill + fifoSize.load() : fill;
}

void InputRecorder::setFrameConsumer(FrameConsumer consumer)
{
    consumerPaused.store(true);
    // Must not be reached from inside the consumer: consumerBusy stays set until the consumer
    // returns, so the wait would not end.
    while (consumerBusy.load())
        juce::Thread::sleep(1);
    frameConsumer = std::move(consumer);
    consumerPaused.store(false);
}

void InputRecorder::ensureFrameLog()
{
    if (frameLog == nullptr)
        frameLog.reset(new PitchTracker::Frame[static_cast<size_t>(kFrameLogCapacity)]);
}

void InputRecorder::clearFrameLog() noexcept
{
    frameLogCount.store(0, std::memory_order_release);
    unloggedFrames.store(0);
}

void InputRecorder::startFrameLog(double startBeat)
{
    recording.store(false);
    ensureFrameLog();
    clearFrameLog();
    takeStartStamp.store(startBeat);
    takeStartPos.store(pushedSamples.load());
    recording.store(true, std::memory_order_release);
}

bool InputRecorder::stopFrameLog() noexcept
{
    // The old value comes back, so a second stop returns false.
    return recording.exchange(false);
}

}  // namespace tq
