// The recorder's start and stop calls, settings and its input chain.

#include "voice/capture/InputRecorder.h"

#include "voice/capture/InputRecorderThreads.h"
#include "voice/engine/VoiceInputFilter.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tq
{

namespace
{
// Replaces NaN and infinity by 0. The filters and the envelope feed their own past results back
// in, so one NaN sample let into the chain would stay in their state for later blocks.
float finiteOrZero(float v) noexcept { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// Both rings start as zeros, so a copy taken before the first block reads silence.
InputRecorder::InputRecorder()
    : monitorRing(new std::atomic<float>[kMonitorRingSize]), scopeRing(new std::atomic<float>[kScopeRingSize])
{
    for (int i = 0; i < kMonitorRingSize; ++i)
        monitorRing[static_cast<size_t>(i)].store(0.0f, std::memory_order_relaxed);
    for (int i = 0; i < kScopeRingSize; ++i)
        scopeRing[static_cast<size_t>(i)].store(0.0f, std::memory_order_relaxed);
    // Both halves start as the identity curve. Point i stands for an input level of -60 + 60 * i /
    // 64 dB and holds i / 64, which means the same output level: point 32 is -30 dB in and 60 *
    // 0.5 - 60 = -30 dB out, a gain of 1.
    for (auto& half : dynamicsCurves)
        for (int i = 0; i < kCurvePoints; ++i)
            half[static_cast<size_t>(i)].store(static_cast<float>(i) / 64.0f, std::memory_order_relaxed);
    recWriterThread = std::make_unique<RecWriterThread>(*this);
}

InputRecorder::~InputRecorder()
{
    // During a take this call only clears liveStarted and leaves the callback registered. That is
    // why the take is finished next and a registration that is still held is removed after it. The
    // threads work on this object, so they end before its members do.
    detachFromDevice();
    if (takeSessionActive.load())
        finishTakeRecording();
    if (deviceManager != nullptr)
    {
        deviceManager->removeAudioCallback(this);
        deviceManager = nullptr;
    }
    stopAnalysisThread(2000);
    takeWriter.reset();
    recWriterThread.reset();
}

// ---- start and stop ----------------------------------------------------------------------------

void InputRecorder::prepareBuffers()
{
    // The buffer is sized only when its dimensions differ, so a restart keeps the memory it
    // already has.
    if (workBuffer.getNumChannels() != 1 || workBuffer.getNumSamples() != kWorkBufferSamples)
    {
        workBuffer.setSize(1, kWorkBufferSamples);
        workBuffer.clear();
    }
}

// Expects analysisEnabled to be false, as prepareStart leaves it, because the FIFO positions are
// reset here and the audio side must not be writing to them.
void InputRecorder::startAnalysis()
{
    // The old thread goes first: it is the analyser's only caller.
    stopAnalysisThread(2000);
    analyser.prepare(sampleRate.load(), static_cast<int>(analysisHop.load()));
    droppedSamples.store(0);
    fifoOverflowCount.store(0);
    // -1 marks that no beat has been noted since this start; 0 would be a valid sample position.
    lastBeatSample.store(-1);
    beatRingPos.store(0);
    fifoWritePos.store(0);
    fifoReadPos.store(0);
    fifoSize.store(kFifoSize);
    if (fifoBuffer.getNumChannels() != 1 || fifoBuffer.getNumSamples() != kFifoSize)
    {
        fifoBuffer.setSize(1, kFifoSize);
        fifoBuffer.clear();
    }
    pitchMedian.reset();
    lastPitch.store(0.0f);
    lastClarity.store(0.0f);
    lastRms.store(0.0f);
    frameCounter.store(0);
    // Created and started last, so the thread finds a prepared analyser, an empty FIFO and cleared
    // counters.
    analysisThread = std::make_unique<AnalysisThread>(*this);
    analysisThread->startThread(juce::Thread::Priority::high);
}

void InputRecorder::stopAnalysisThread(int timeoutMs)
{
    // Does nothing without a thread, so the stop paths may call it repeatedly.
    if (analysisThread != nullptr)
    {
        analysisThread->stopThread(timeoutMs);
        analysisThread.reset();
    }
}

bool InputRecorder::isAnalysisThreadRunning() const noexcept
{
    return analysisThread != nullptr && analysisThread->isThreadRunning();
}

void InputRecorder::prepareStart(double rate, bool analyse)
{
    // The rate is stored first because startAnalysis prepares the analyser from it.
    sampleRate.store(rate);
    prepareBuffers();
    inputPeak.store(0.0f);
    processedSamples.store(0);
    lastFrameEnd.store(0);
    // The FIFO is reset while the audio side does not feed it.
    analysisEnabled.store(false);
    if (analyse)
        startAnalysis();
    // Raised only once the FIFO is empty and the thread exists; processChain tests this flag
    // before it pushes samples.
    analysisEnabled.store(analyse);
}

bool InputRecorder::startCapture(double rate, bool analyse)
{
    // A running take or capture counts as success, and its rate and analysis state stay as they
    // are; the arguments are ignored.
    if (takeSessionActive.load() || liveStarted.load())
        return true;
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!(rate > 0.0))
        return false;
    prepareStart(rate, analyse);
    // Processor-fed capture holds no device registration, and a null manager tells the stop paths
    // that there is no callback to remove.
    deviceManager = nullptr;
    capturing.store(true);
    liveStarted.store(true);
    return true;
}

bool InputRecorder::startWithDevice(juce::AudioDeviceManager& manager, bool analyse)
{
    if (takeSessionActive.load() || liveStarted.load())
        return true;
    auto* device = manager.getCurrentAudioDevice();
    // A file source stands in for the inputs: it plays on a device that has none.
    if (device == nullptr || (device->getActiveInputChannels().isZero() && !isSourceFile()))
        return false;
    const double rate = device->getCurrentSampleRate();
    if (!(rate > 0.0))
        return false;
    prepareStart(rate, analyse);
    deviceManager = &manager;
    liveStarted.store(true);
    // Registered last: the manager may call back as soon as this object is added, and processChain
    // drops blocks until a started flag is set.
    manager.addAudioCallback(this);
    return true;
}

bool InputRecorder::ensureAnalysisRunning(double rate)
{
    if (takeSessionActive.load())
        return true;
    // All three are needed. A device start leaves capturing false, and stopAnalysis ends the
    // thread while capturing stays true; either case leads to a restart.
    if (capturing.load() && liveStarted.load() && isAnalysisThreadRunning())
        return true;
    stopAnalysisThread(500);
    // A device registration would be lost by the restart below.
    if (deviceManager != nullptr)
    {
        deviceManager->removeAudioCallback(this);
        deviceManager = nullptr;
    }
    // Cleared before the restart, since startCapture would otherwise see liveStarted and return
    // true without starting anything.
    liveStarted.store(false);
    capturing.store(false);
    return startCapture(rate, true);
}

void InputRecorder::detachFromDevice()
{
    // The exchange lets one call through per start; a repeated call finds false and returns.
    if (!liveStarted.exchange(false))
        return;
    if (takeSessionActive.load())
        return;
    if (deviceManager != nullptr)
    {
        deviceManager->removeAudioCallback(this);
        deviceManager = nullptr;
    }
    // Lowered before the thread stops, so the chain does not go on filling a FIFO that has no
    // reader.
    analysisEnabled.store(false);
    stopAnalysisThread(2000);
}

void InputRecorder::stopAnalysis(int timeoutMs)
{
    stopAnalysisThread(timeoutMs);
    liveStarted.store(false);
}

void InputRecorder::setFileSource(FileSource* source)
{
    fileSource.store(source);
    // A use that started before the store may still hold the old source: wait for its end (a
    // block's copy), however late. Any use that starts later reads the new one.
    const auto seen = fileSourceVisits.load();
    // An even count means no use is in progress: at 6 the wait is skipped, at 7 a block is inside
    // its copy and the loop runs until the count moves. Any change is enough, because even if it
    // jumps to 9 the later visit loaded the new pointer.
    if (seen % 2 == 0)
        return;
    while (fileSourceVisits.load() == seen)
        std::this_thread::yield();
}

// ---- settings ----------------------------------------------------------------------------------

float InputRecorder::levelWindowSamples(float ms) const noexcept
{
    // Before a rate is known 48 kHz is assumed. For 21 ms that gives 21 * 48000 / 1000 = 1008
    // samples; at 96 kHz the 2016 samples are limited to 1024. A result that is not finite also
    // becomes 1024, so the callers' integer cast stays in range.
    const double rate = sampleRate.load() > 0.0 ? sampleRate.load() : 48000.0;
    const double samples = std::trunc(static_cast<double>(ms) * rate / 1000.0);
    return static_cast<float>(juce::jlimit(16.0, 1024.0, std::isfinite(samples) ? samples : 1024.0));
}

void InputRecorder::setLevelWindowMs(float ms) noexcept
{
    // The milliseconds are kept as well as the converted window, so applyFormantSettings can
    // convert them again with the rate of that moment.
    levelWindowMs.store(ms);
    analyser.levelWindow.store(static_cast<std::int32_t>(levelWindowSamples(ms)));
}

void InputRecorder::setVowelTemplates(const VowelTemplateTable& table) noexcept
{
    const int count = juce::jlimit(0, VowelTemplateTable::kMaxTemplates, static_cast<int>(table.count));
    for (int t = 0; t < VowelTemplateTable::kMaxTemplates; ++t)
    {
        for (int b = 0; b < 16; ++b)
            templateTable.shape[t][b].store(table.shape[t][b], std::memory_order_relaxed);
        templateTable.f0Hz[t].store(table.f0Hz[t], std::memory_order_relaxed);
        templateTable.tongue[t].store(table.tongue[t], std::memory_order_relaxed);
        templateTable.jaw[t].store(table.jaw[t], std::memory_order_relaxed);
        templateTable.vowel[t].store(table.vowel[t], std::memory_order_relaxed);
    }
    // Stored last with release order: a reader that acquires this count also sees the entries
    // written before it.
    templateTable.count.store(count, std::memory_order_release);
    analyser.setVowelTemplates(table);
}

void InputRecorder::applyFormantSettings(VoiceAnalyser& target) const noexcept
{
    target.f1Min.store(f1Min.load());
    target.f1Max.store(f1Max.load());
    target.f2Min.store(f2Min.load());
    target.f2Max.store(f2Max.load());
    target.f2PriorLowHz.store(f2PriorLowHz.load());
    target.f2PriorHighHz.store(f2PriorHighHz.load());
    target.brightnessLow.store(brightnessLow.load());
    target.brightnessHigh.store(brightnessHigh.load());
    target.levelWindow.store(static_cast<std::int32_t>(levelWindowSamples(levelWindowMs.load())));
    target.clipThreshold.store(clipThreshold.load());
    target.templateLock.store(templateLock.load());
    const int count = templateTable.count.load(std::memory_order_acquire);
    // With no templates stored, the target keeps those it already has.
    if (count <= 0)
        return;
    VowelTemplateTable table;
    table.count = count;
    for (int t = 0; t < VowelTemplateTable::kMaxTemplates; ++t)
    {
        for (int b = 0; b < 16; ++b)
            table.shape[t][b] = templateTable.shape[t][b].load(std::memory_order_relaxed);
        table.f0Hz[t] = templateTable.f0Hz[t].load(std::memory_order_relaxed);
        table.tongue[t] = templateTable.tongue[t].load(std::memory_order_relaxed);
        table.jaw[t] = templateTable.jaw[t].load(std::memory_order_relaxed);
        table.vowel[t] = templateTable.vowel[t].load(std::memory_order_relaxed);
    }
    target.setVowelTemplates(table);
}

// The curve is double-buffered: the audio side reads the live half without waiting while the other
// half is filled.
void InputRecorder::writeDynamicsCurve(const float (&points)[kCurvePoints]) noexcept
{
    // Keeps writers apart, since two at once would choose the same inactive half. Only writers
    // spin here; the chain does not take this flag.
    while (curveWriting.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    const int inactive = 1 - dynamicsCurveIndex.load(std::memory_order_relaxed);
    for (int i = 0; i < kCurvePoints; ++i)
        dynamicsCurves[static_cast<size_t>(inactive)][static_cast<size_t>(i)].store(finiteOrZero(points[i]),
                                                                                     std::memory_order_relaxed);
    // The release order makes the new points visible before the index that selects them.
    dynamicsCurveIndex.store(inactive, std::memory_order_release);
    curveWriting.clear(std::memory_order_release);
}

void InputRecorder::copyDynamicsCurve(float (&points)[kCurvePoints]) const noexcept
{
    const auto& live = dynamicsCurves[static_cast<size_t>(dynamicsCurveIndex.load(std::memory_order_acquire) & 1)];
    for (int i = 0; i < kCurvePoints; ++i)
        points[i] = live[static_cast<size_t>(i)].load(std::memory_order_relaxed);
}

void InputRecorder::copyRing(const std::atomic<float>* ring, int size, int writePos, float* dst, int count) noexcept
{
    if (dst == nullptr || count <= 0)
        return;
    // A request larger than the ring gives zeros throughout, not a partial copy.
    if (count > size)
    {
        std::fill(dst, dst + count, 0.0f);
        return;
    }
    // Steps back from the write position to the oldest wanted sample. With size 48000, writePos
    // 100 and count 300, pos is -200 and becomes 47800: 200 samples are read up to the end, then
    // 100 from the start. One correction is enough because count is at most size.
    int pos = writePos - count;
    if (pos < 0)
        pos += size;
    for (int i = 0; i < count; ++i)
    {
        dst[i] = ring[static_cast<size_t>(pos)].load(std::memory_order_relaxed);
        if (++pos == size)
            pos = 0;
    }
}

void InputRecorder::copyRecentSamples(float* dst, int count) const noexcept
{
    copyRing(scopeRing.get(), kScopeRingSize, scopeWritePos.load(std::memory_order_acquire), dst, count);
}

void InputRecorder::copyRecentMonitorSamples(float* dst, int count) const noexcept
{
    copyRing(monitorRing.get(), kMonitorRingSize, monitorWritePos.load(std::memory_order_acquire), dst, count);
}

// ---- audio side --------------------------------------------------------------------------------

void InputRecorder::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    if (device != nullptr)
        sampleRate.store(device->getCurrentSampleRate());
}

void InputRecorder::audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs,
                                                     float* const* outputs, int numOutputs, int numSamples,
                                                     const juce::AudioIODeviceCallbackContext&)
{
    // The final true marks a device block; only such blocks can stamp and feed a take.
    processChain(inputs, numInputs, outputs, numOutputs, numSamples, true);
}

void InputRecorder::pushInput(const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (!capturing.load() || channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;
    // Counted before the chain runs, so a block the chain skips still advances the position that
    // beats are tied to.
    pushedSamples.fetch_add(static_cast<std::uint64_t>(numSamples));
    processChain(channels, numChannels, nullptr, 0, numSamples, false);
}

void InputRecorder::addSkippedSamples(std::uint64_t count) noexcept
{
    // Counting the samples as pushed too keeps later beat positions aligned with the processor's
    // stream.
    droppedSamples.fetch_add(count);
    pushedSamples.fetch_add(count);
}

void InputRecorder::notePlayheadBeat(double beat) noexcept
{
    // The beat is tied to the samples pushed so far, so a call made before a block's pushInput
    // marks that block's first sample.
    const auto pushed = static_cast<std::int64_t>(pushedSamples.load());
    lastBeat.store(beat);
    lastBeatSample.store(pushed);
    const int pos = beatRingPos.load(std::memory_order_relaxed);
    // The mask works as a modulo because the ring size is a power of two: entry 1025 goes to slot
    // 1, replacing entry 1.
    const auto slot = static_cast<size_t>(pos & (kBeatRingSize - 1));
    beatRingSamples[slot].store(pushed, std::memory_order_relaxed);
    beatRingBeats[slot].store(beat, std::memory_order_relaxed);
    // Advanced last with release order, so a reader that acquires the count finds the slot filled.
    beatRingPos.store(pos + 1, std::memory_order_release);
}

void InputRecorder::Biquad::run(float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float in = x[i];
        const float y = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = y;
        x[i] = y;
    }
}

void InputRecorder::applyFilters(float* x, int n, float rate) noexcept
{
    const float lp = lpfHz.load();
    if (lp >= 1000.0f)
    {
        // madeFor holds the requested cutoff, not the capped one. At 48 kHz a request for 30000 Hz
        // is designed at 21600 Hz; comparing against 21600 would redesign the filter on every
        // block.
        if (std::abs(lp - lowPass.madeFor) > 5.0f)
        {
            designVoiceInputBiquad(lowPass, false, std::min(lp, 0.45f * rate), rate);
            lowPass.madeFor = lp;
        }
        lowPass.run(x, n);
    }
    else
    {
        // -1 differs from any usable cutoff, so switching the filter on again forces a fresh
        // design.
        lowPass.madeFor = -1.0f;
    }

    const float hp = hpfHz.load();
    if (hp >= 30.0f)
    {
        if (std::abs(hp - highPass.madeFor) > 0.5f)
        {
            designVoiceInputBiquad(highPass, true, hp, rate);
            highPass.madeFor = hp;
        }
        highPass.run(x, n);
    }
    else
    {
        highPass.madeFor = -1.0f;
    }
}

void InputRecorder::applyAutoGain(float* x, int n, float rate) noexcept
{
    if (!autoGain.load())
    {
        // The gain restarts from 1 when Auto-Gain comes back on, while agcPeak keeps its last
        // value.
        agcGain = 1.0f;
        appliedGainDb.store(0.0f);
        return;
    }
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::abs(x[i]));
    // Blocks peaking at or below 0.004 (about -48 dB) leave the held peak alone, so a pause does
    // not drive the gain up. Otherwise it decays by about 0.25 dB per second, and a louder block
    // replaces it at once.
    if (peak > 0.004f)
        agcPeak = std::max(peak, agcPeak * std::exp(-0.0288f * static_cast<float>(n) / rate));
    // Aims to bring the held peak to 0.89, about -1 dB: a held peak of 0.089 asks for a gain of
    // 10. The floor of 0.0045 limits the target to about 198 and avoids a division by zero.
    const float target = 0.89f / std::max(0.0045f, agcPeak);
    const float ratio = std::max(agcGain, target) / std::min(agcGain, target);
    // More than a factor of 2 (about 6 dB) from the target, the gain moves at 14 dB per second,
    // closer in at 4.
    const float dbPerSecond = ratio > 2.0f ? 14.0f : 4.0f;
    // The held peak is 0 until a block passes the threshold above, and until then the gain stays
    // put.
    if (agcPeak > 0.001f)
    {
        // 0.11513 is ln(10) / 20 and turns decibels into an exponent. For 480 samples at 48 kHz
        // and 4 dB per second the step is 0.04 dB; the min and max on the next line stop it from
        // passing the target.
        const float step = std::exp(dbPerSecond * 0.11513f * static_cast<float>(n) / rate);
        agcGain = agcGain < target ? std::min(target, agcGain * step) : std::max(target, agcGain / step);
        agcGain = juce::jlimit(0.05f, 200.0f, agcGain);
    }
    for (int i = 0; i < n; ++i)
        x[i] *= agcGain;
    appliedGainDb.store(std::max(-100.0f, 20.0f * std::log10(agcGain)));
}

void InputRecorder::applyEnvelopeAndCurve(float* x, int n, float rate) noexcept
{
    // Per-sample release coefficient for a time constant of 60 ms. The attack is immediate: a
    // sample above the envelope becomes the envelope.
    const float release = 1.0f - std::exp(-1.0f / (0.06f * rate));
    const bool curveOn = curveEnabled.load();
    const auto& curve = dynamicsCurves[static_cast<size_t>(dynamicsCurveIndex.load(std::memory_order_acquire) & 1)];
    for (int i = 0; i < n; ++i)
    {
        float e = std::abs(x[i]);
        if (e <= envelope)
            e = envelope + (e - envelope) * release;
        // Updated even while the curve is off, because processChain publishes it as inputLevel. It
        // follows the signal before the curve's gain.
        envelope = e;
        if (!curveOn)
            continue;
        // The floor of 0.001 is -60 dB, the curve's lowest point, and keeps the logarithm and the
        // division below away from zero.
        const float level = std::max(e, 0.001f);
        const float v = std::max(-60.0f, 20.0f * std::log10(level));
        // Maps -60..0 dB to 0..64. A level of 0.1 is -20 dB, so q is 42.67 and the output level
        // lies two thirds of the way from point 42 to point 43.
        const float q = juce::jlimit(0.0f, 1.0f, (v + 60.0f) / 60.0f) * 64.0f;
        // Capped at 63 so that k + 1 stays inside the 65 points; at full level q is 64 and the
        // interpolation lands on the last point.
        const int k = std::min(static_cast<int>(q), 63);
        const float lo = curve[static_cast<size_t>(k)].load(std::memory_order_relaxed);
        const float hi = curve[static_cast<size_t>(k + 1)].load(std::memory_order_relaxed);
        const float c = lo + (hi - lo) * (q - static_cast<float>(k));
        const float db = 60.0f * c - 60.0f;
        const float gain = db <= -100.0f ? 0.0f : std::pow(10.0f, db / 20.0f) / level;
        // Limits the curve's boost to a factor of 8, about 18 dB.
        x[i] *= juce::jlimit(0.0f, 8.0f, gain);
    }
}

void InputRecorder::pushToFifo(const float* x, int n) noexcept
{
    const int size = fifoSize.load();
    const int w = fifoWritePos.load(std::memory_order_relaxed);
    const int r = fifoReadPos.load(std::memory_order_acquire);
    // One slot stays empty so that equal positions can only mean an empty FIFO. With 65536 slots,
    // w = r = 0 gives 65535 free, and w = 4, r = 10 gives 5.
    const int free = r - w + (w >= r ? size : 0) - 1;
    const int k = std::max(0, std::min(free, n));
    float* dst = fifoBuffer.getWritePointer(0);
    // Splits the copy at the buffer's end: with w = 65000 and 1000 samples, 536 go to the end and
    // 464 to the start.
    const int first = std::min(k, size - w);
    std::copy(x, x + first, dst + w);
    std::copy(x + first, x + k, dst);
    fifoWritePos.store((w + k) % size, std::memory_order_release);
    // When the FIFO is full the newest samples are given up and counted; unread ones are not
    // overwritten.
    if (k < n)
    {
        fifoOverflowCount.fetch_add(static_cast<std::uint64_t>(n - k));
        droppedSamples.fetch_add(static_cast<std::uint64_t>(n - k));
    }
}

void InputRecorder::processChain(const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                 int numSamples, bool fromDevice) noexcept
{
    // Outputs are cleared before any early return, so a block the chain skips plays as silence.
    if (outputs != nullptr)
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr && numSamples > 0)
                std::fill(outputs[ch], outputs[ch] + numSamples, 0.0f);

    const bool takeBlock = fromDevice && takeSessionActive.load();
    // Runs for the take's first device block only, and ahead of the chainBusy test, so a skipped
    // block can still set the start stamp.
    if (takeBlock && recording.load() && !takeClockStamped.load())
    {
        if (const double* clock = takeClock.load())
            takeStartStamp.store(*clock);
        takeClockStamped.store(true);
    }
    if (!recording.load() && !liveStarted.load() && !capturing.load())
        return;
    // Until prepareBuffers has sized the work buffer it has no samples, so n is 0 and the block
    // ends here.
    const int n = std::min(numSamples, workBuffer.getNumSamples());
    if (n < 1)
        return;
    // One chain state: a second thread arriving meanwhile (a take's device beside
    // processor-fed blocks) skips its block instead of waiting.
    if (chainBusy.test_and_set(std::memory_order_acquire))
    {
        overlappingBlocks.fetch_add(1);
        return;
    }

    float* x = workBuffer.getWritePointer(0);
    std::fill(x, x + n, 0.0f);
    const float rate = sampleRate.load() > 0.0 ? static_cast<float>(sampleRate.load()) : 48000.0f;

    // source
    bool fromFile = false, live = true, fileMuted = false;
    // This increment and the one after the use bracket the period in which the pointer is held. It
    // has to come before the load: setFileSource stores the pointer and then reads the count, so
    // one side is sure to notice the other.
    fileSourceVisits.fetch_add(1);
    if (auto* source = fileSource.load())
    {
        fromFile = true;
        // A paused file counts as not live: its zeros still pass through the filters and the
        // monitor ring, but not to the scope ring, the FIFO or processedSamples.
        live = juce::jlimit(0, n, source->readFileBlock(x, n)) > 0;
        fileMuted = source->isFileMonitorMuted();
    }
    fileSourceVisits.fetch_add(1);
    if (fromFile)
    {
        for (int i = 0; i < n; ++i)
            x[i] = finiteOrZero(x[i]);
    }
    else if (inputs != nullptr)
    {
        int added = 0;
        for (int ch = 0; ch < numInputs; ++ch)
        {
            if (inputs[ch] == nullptr)
                continue;
            for (int i = 0; i < n; ++i)
                x[i] += finiteOrZero(inputs[ch][i]);
            ++added;
        }
        // Channels are averaged, not summed, so two identical ones keep their level. Null channels
        // are not counted, so one real channel beside a null one is not halved.
        if (added > 1)
        {
            const float scale = 1.0f / static_cast<float>(added);
            for (int i = 0; i < n; ++i)
                x[i] *= scale;
        }
    }

    // manual gain
    if (!autoGain.load())
    {
        // Gains within 0.01 dB of unity are skipped, and -100 or below gives an exact zero.
        const float g = gainDb.load();
        if (std::abs(g) > 0.01f)
        {
            const float factor = g <= -100.0f ? 0.0f : std::pow(10.0f, 0.05f * g);
            for (int i = 0; i < n; ++i)
                x[i] *= factor;
        }
    }

    // The order matters: what the filters remove does not count in the Auto-Gain peak, and the
    // curve works on the level after that gain.
    applyFilters(x, n, rate);
    applyAutoGain(x, n, rate);
    applyEnvelopeAndCurve(x, n, rate);
    inputLevel.store(envelope);

    // monitor ring and peak
    float peak = 0.0f;
    int pos = monitorWritePos.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
    {
        monitorRing[static_cast<size_t>(pos)].store(x[i], std::memory_order_relaxed);
        if (++pos == kMonitorRingSize)
            pos = 0;
        peak = std::max(peak, std::abs(x[i]));
    }
    monitorWritePos.store(pos, std::memory_order_release);
    // A higher peak shows at once; otherwise the held value falls with a time constant of 0.3 s,
    // whatever the block size.
    inputPeak.store(std::max(peak, inputPeak.load() * std::exp(-static_cast<float>(n) / (0.3f * rate))));

    // latency ping
    if (pingArmed.load() && peak > pingThreshold.load())
    {
        // The time is stored before the ping is disarmed, so a reader that sees it disarmed finds
        // the new time. It marks when the block was processed, not the sample that crossed the
        // threshold.
        pingTime.store(static_cast<std::uint64_t>(pingClock.load()()));
        pingArmed.store(false);
    }

    if (live)
        processedSamples.fetch_add(static_cast<std::uint64_t>(n));

    // monitoring into the device outputs
    const bool monitor = outputs != nullptr && numOutputs > 0
                         && (fromFile ? (live && !fileMuted) : liveMonitorOn.load());
    if (monitor)
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                for (int i = 0; i < n; ++i)
                    outputs[ch][i] += 0.85f * x[i];

    if (live)
    {
        int sp = scopeWritePos.load(std::memory_order_relaxed);
        for (int i = 0; i < n; ++i)
        {
            scopeRing[static_cast<size_t>(sp)].store(x[i], std::memory_order_relaxed);
            if (++sp == kScopeRingSize)
                sp = 0;
        }
        scopeWritePos.store(sp, std::memory_order_release);
        if (analysisEnabled.load())
            pushToFifo(x, n);
    }

    // recording is read again because the take may have ended since the block began.
    if (takeBlock && recording.load() && takeWriterReady.load(std::memory_order_acquire))
        offerToTakeWriter(x, n);

    // Each path past the test_and_set has to reach this line, or later blocks would all be
    // skipped. The release hands the filter, gain and envelope state to whichever thread enters
    // next.
    chainBusy.clear(std::memory_order_release);
}

}  // namespace tq
