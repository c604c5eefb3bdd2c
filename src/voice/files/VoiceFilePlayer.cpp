/*
 * Decodes an audio file to mono floats in whichever of two buffers is idle, then switches playback
 * over by storing that buffer's index. Decode and analysis jobs share one worker thread and run
 * one at a time, and their completions are posted to the message thread. Playback, scope and
 * overview reads go through BufferRead, which records the held buffer in an atomic slot; the
 * decoder waits on those slots before it refills a buffer. Transport state is a set of separate
 * atomics, so the audio thread takes no lock. Playback and seeking both write the play position,
 * and a seek wins.
 */
#include "voice/files/VoiceFilePlayer.h"

#include "files/AudioFileOpen.h"
#include "voice/engine/VoiceAnalyser.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace tq
{

namespace
{

const char* const kBusyMessage = "Still busy with the previous file - try again in a moment";

}  // namespace

// The slot is stored first and the index checked again after it. If the index still matches, a
// later decode that wants this buffer must see the slot and wait; with the two steps swapped, a
// refill could begin between them unnoticed.
VoiceFilePlayer::BufferRead::BufferRead(const VoiceFilePlayer& p, std::atomic<int>& readerSlot) noexcept : slot(readerSlot)
{
    const int index = p.fileBufferIndex.load();
    slot.store(index);
    // A decode that switched buffers in between may be about to refill this one: read nothing.
    if (p.fileBufferIndex.load() != index)
    {
        // The slot is given back at once so the decoder is not held up. Length stays 0 and data
        // stays null, so callers that test just the length treat this as an empty file.
        slot.store(-1);
        changed = true;
        return;
    }
    const auto& buffer = p.fileBuffers[index];
    // The stored length can be below the vector's size when a decode stopped early, and above it
    // when the vector was released after a failed allocation; the smaller of the two is the
    // readable part.
    count = std::min<std::int64_t>(p.fileBufferLength[index].load(), static_cast<std::int64_t>(buffer.size()));
    samples = count > 0 ? buffer.data() : nullptr;
}

void VoiceFilePlayer::waitUntilUnread(int buffer) const noexcept
{
    // The wait ends because the index no longer names this buffer, so new readers go to the other
    // one. It spins, so a BufferRead has to be short-lived.
    while (audioReading.load() == buffer || messageReading.load() == buffer)
        std::this_thread::yield();
}

bool decodeVoiceAudioFile(VoiceFilePlayer& p, const juce::File& file, double targetRate, juce::String& message)
{
    juce::String cause;
    const auto reader = openAudioFileReader(file, cause);
    if (reader == nullptr || reader->lengthInSamples <= 0)
    {
        message = "Unreadable audio file";
        return false;
    }
    const auto usable = [](double rate) { return std::isfinite(rate) && rate > 0.0; };
    const double outRate = usable(targetRate) ? targetRate : 44100.0;
    // A header's rate is outside input: one that is no rate at all counts as the capture rate.
    const double fileRate = usable(reader->sampleRate) ? reader->sampleRate : outRate;
    // The minimum is taken in double, before the cast, so a huge length or rate from the header
    // cannot overflow the integer. The output cap is a separate limit: 134217728 samples hold 45
    // minutes at 48000 but about 1398 seconds at 96000.
    const auto sourceLength = static_cast<std::int64_t>(
        std::min(static_cast<double>(reader->lengthInSamples), VoiceFilePlayer::kMaxSourceSeconds * fileRate));
    // Products before quotients, so whole-numbered rates give exact lengths and positions.
    const auto n = static_cast<std::int64_t>(std::min(static_cast<double>(sourceLength) * outRate / fileRate,
                                                      static_cast<double>(VoiceFilePlayer::kMaxOutputSamples)));

    // The index changes just at the end of a successful decode, so each failure return before that
    // leaves the loaded file playing as it was.
    const int target = 1 - p.fileBufferIndex.load();
    p.waitUntilUnread(target);
    auto& out = p.fileBuffers[target];
    const int channels = static_cast<int>(reader->numChannels);
    juce::AudioBuffer<float> block;
    std::vector<float> mono;
    try
    {
        // n can be 0, as when a single source sample at 96000 goes to 44100; the vector then has
        // one element, the loop below does not run and the decode reports failure. A vector of the
        // right size is reused as it is.
        if (out.size() != static_cast<size_t>(std::max<std::int64_t>(n, 1)))
        {
            // Swapping with an empty vector frees the old memory before the new is requested, so
            // the two never exist together.
            std::vector<float>().swap(out);
            out.resize(static_cast<size_t>(std::max<std::int64_t>(n, 1)));
        }
        block.setSize(channels, VoiceFilePlayer::kSourceBlock);
        mono.resize(VoiceFilePlayer::kSourceBlock);
    }
    catch (const std::bad_alloc&)
    {
        std::vector<float>().swap(out);
        message = "Out of memory for a file this long";
        return false;
    }

    // Output sample i lies at source position i x fileRate / outRate, between mono samples c and c + 1.
    std::int64_t produced = 0, blockStart = 0;
    // Interpolation across a block edge needs it. With a 24000 file at 48000, output 131071 lies
    // at 65535.5: the first block cannot supply sample 65536, so the output waits, and in the
    // second block sample 65535 comes from here.
    float previousLast = 0.0f;  // the last mono sample of the block before
    const auto sourceAt = [&](std::int64_t c) { return c < blockStart ? previousLast : mono[static_cast<size_t>(c - blockStart)]; };
    while (blockStart < sourceLength && produced < n)
    {
        const int k = static_cast<int>(std::min<std::int64_t>(VoiceFilePlayer::kSourceBlock, sourceLength - blockStart));
        // A read failure ends the loop but keeps what was produced, so a damaged file loads up to
        // the bad block.
        if (! reader->read(&block, 0, k, blockStart, true, true))
            break;
        std::fill(mono.begin(), mono.begin() + k, 0.0f);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::add(mono.data(), block.getReadPointer(ch), k);
        // Summing and then scaling gives the channel average: 0.4 and 0.8 become 0.6, so the mix
        // cannot exceed the loudest channel.
        if (channels > 1)
            juce::FloatVectorOperations::multiply(mono.data(), 1.0f / static_cast<float>(channels), k);
        const std::int64_t blockEnd = blockStart + k;
        const bool last = blockEnd >= sourceLength;
        for (; produced < n; ++produced)
        {
            const double pos = static_cast<double>(produced) * fileRate / outRate;
            const auto c = static_cast<std::int64_t>(pos);
            // Sample c + 1 must be in this block, except in the last one, where c may be the final
            // sample. The break comes at c = blockEnd - 1 at the earliest, so the next block never
            // needs more than one older sample.
            if (c + 1 >= blockEnd && ! (last && c < blockEnd))
                break;  // waits for the next block
            const float a = sourceAt(c);
            // At the file's end the last sample is held.
            const float b = c + 1 < blockEnd ? sourceAt(c + 1) : a;
            out[static_cast<size_t>(produced)] = a + (b - a) * static_cast<float>(pos - static_cast<double>(c));
        }
        previousLast = mono[static_cast<size_t>(k - 1)];
        blockStart = blockEnd;
    }

    if (produced <= 0)
    {
        message = "Could not decode any audio";
        return false;
    }
    const auto range = juce::FloatVectorOperations::findMinAndMax(out.data(), static_cast<size_t>(produced));
    // Peak and length go in before the index, so whoever loads the new index finds both set.
    // Playback is also stopped and rewound before the switch, so a block that picks up the new
    // buffer does not start at the old file's position.
    p.fileBufferPeak[target].store(std::max(std::abs(range.getStart()), std::abs(range.getEnd())));
    p.fileBufferLength[target].store(produced);
    p.filePlaying.store(false);
    p.filePlayPos.store(0);
    p.fileRate.store(outRate);
    p.fileBufferIndex.store(target);
    p.fileLength.store(produced);
    {
        const std::lock_guard<std::mutex> hold(p.nameLock);
        p.fileName = file.getFullPathName();
    }
    return true;
}

// Levels are shown as 20 x log10 of the linear value, so a peak of 0.5 reads -6.0 dBFS. A zero or
// non-finite peak is handled first because its logarithm gives no usable number; a gate of that
// kind is named without a figure.
juce::String noNotesText(float filePeak, float gate)
{
    const auto dbText = [](float linear) { return juce::String(20.0 * std::log10(static_cast<double>(linear)), 1) + " dBFS"; };
    const juce::String gateText = gate > 0.0f && std::isfinite(gate) ? "the " + dbText(gate) + " gate" : "the gate";
    if (! (std::isfinite(filePeak) && filePeak > 0.0f))
        return "The file is silent - a note starts when a clear pitch reaches " + gateText + ".";
    // The gain is in decibels, hence the division by 20: 20 dB multiplies the peak by 10.
    const float analysed = filePeak * std::pow(10.0f, levelingGainDb(filePeak, kFilePrintPeak) / 20.0f);
    return "The file peaks at " + dbText(filePeak) + ", analysed at " + dbText(analysed)
           + " - a note starts when a clear pitch reaches " + gateText + ".";
}

VoiceFilePlayer::~VoiceFilePlayer()
{
    // The job uses this object's members, and destroying a joinable std::thread ends the program.
    // A running job is not cancelled, so this can block until it finishes.
    if (decodeThread.joinable())
        decodeThread.join();
}

bool VoiceFilePlayer::startDecodeThread(std::function<void()> job, std::function<void()> then)
{
    // The exchange tests and claims the worker in one step, so two callers cannot both start a
    // job.
    if (decodeBusy.exchange(true))
        return false;
    try
    {
        // A finished thread stays joinable until joined, and assigning over a joinable one
        // terminates the program. The join may also wait for the previous `then`, which runs after
        // the flag clears; `then` must therefore post further work rather than call this function,
        // or it would join its own thread.
        if (decodeThread.joinable())
            decodeThread.join();
        decodeThread = std::thread([this, work = std::move(job), after = std::move(then)]() mutable {
            work();
            // Releases what the job captured before the worker counts as free.
            work = nullptr;
            decodeBusy.store(false);
            if (after)
                after();
        });
    }
    catch (...)
    {
        // Without this, a thread that failed to start would leave the worker refusing each later
        // job.
        decodeBusy.store(false);
        throw;
    }
    return true;
}

void VoiceFilePlayer::loadAudioFile(const juce::File& file, double targetRate, LoadCompletion completion)
{
    struct Result
    {
        bool ok = false;
        juce::String message;
    };
    // Shared by the job, which fills it, and the posted call, which reads it later; neither needs
    // the player to be alive for that.
    const auto result = std::make_shared<Result>();
    const bool started = startDecodeThread([this, file, targetRate, result] {
        result->ok = decodeVoiceAudioFile(*this, file, targetRate, result->message);
    },
    [completion, result] {
        if (completion)
            juce::MessageManager::callAsync([completion, result] { completion(result->ok, result->message); });
    });
    if (! started && completion)
        completion(false, kBusyMessage);
}

void VoiceFilePlayer::decodeFileAsync(int hop, OfflineChainSettings chain, AnalysisCompletion completion)
{
    auto frames = std::make_shared<std::vector<Frame>>();
    const bool started = startDecodeThread([this, hop, chain = std::move(chain), frames] {
        // An exception that leaves a thread's function terminates the program. The completion then
        // gets a valid pointer to an empty vector, which differs from the null pointer that means
        // busy.
        try
        {
            analyseDecodedFile(*frames, hop, chain);
        }
        catch (const std::bad_alloc&)
        {
            std::vector<Frame>().swap(*frames);  // no room for the track: an empty one
        }
    },
    [completion, frames] {
        if (completion)
            juce::MessageManager::callAsync([completion, frames] { completion(frames); });
    });
    if (! started && completion)
        completion(nullptr);
}

int VoiceFilePlayer::analysisDecimationFor(double rate) noexcept
{
    return rate >= 72000.0 ? 2 * kAnalysisDecimation : kAnalysisDecimation;
}

void VoiceFilePlayer::analyseDecodedFile(std::vector<Frame>& out, int hop, const OfflineChainSettings& settings) const
{
    out.clear();
    const double rate = fileRate.load();
    // Jobs run one at a time, so no decode refills this buffer while it is read.
    const int index = fileBufferIndex.load();
    const auto length = std::min<std::int64_t>(fileBufferLength[index].load(), static_cast<std::int64_t>(fileBuffers[index].size()));
    if (length <= 0 || rate <= 0.0)
        return;
    VoiceAnalyser analyser;
    analyser.prepare(rate, hop);
    analyser.decimation = settings.decimation > 0 ? settings.decimation : analysisDecimationFor(rate);
    analyser.lateShapeEnabled.store(settings.lateShape);
    if (settings.applyFormantSettings)
        settings.applyFormantSettings(analyser);
    // Room for one frame per hop and one more: 48000 samples at a hop of 480 reserve 101. The max
    // keeps a hop of 0 out of the division.
    out.reserve(static_cast<size_t>(length / std::max(analyser.getHop(), 1) + 1));
    analysisLevelWindow.store(analyser.timing().levelWindow);
    analysisDecimation.store(analyser.timing().decimation);
    OfflineChainSettings levelled = settings;
    // Levelling replaces the automatic gain with one fixed gain worked out from the whole file's
    // peak, on a copy of the settings.
    if (settings.levelPeak > 0.0f)
    {
        levelled.autoGain = false;
        levelled.gainDb = levelingGainDb(fileBufferPeak[index].load(), settings.levelPeak);
    }
    OfflineChain chain(levelled, rate);
    float chunk[kAnalysisChunk];
    const float* source = fileBuffers[index].data();
    for (std::int64_t at = 0; at < length; at += kAnalysisChunk)
    {
        const int k = static_cast<int>(std::min<std::int64_t>(kAnalysisChunk, length - at));
        // The chain is given a copy because playback may be reading the same buffer. A file of
        // 5000 samples goes through as 2048, 2048 and 904.
        std::copy(source + at, source + at + k, chunk);
        chain.process(chunk, k);
        analyser.pushSamples(chunk, k, out);
    }
}

int VoiceFilePlayer::readFileBlock(float* dest, int numSamples) noexcept
{
    if (numSamples <= 0 || ! filePlaying.load())
        return 0;
    const BufferRead buffer(*this, audioReading);
    if (buffer.switched())
        return 0;  // a new file arrived just now, paused
    const std::int64_t length = buffer.length();
    const std::int64_t startPos = filePlayPos.load();
    if (length <= 0 || startPos >= length)
    {
        filePlaying.store(false);
        return 0;
    }
    const bool loop = fileLoop.load();
    // After these clamps the loop holds at least one sample, so the copy below always advances.
    // With a length of 1000, bounds of 1200 and 500 become 999 and 1000.
    const std::int64_t loopStart = std::clamp<std::int64_t>(fileLoopStart.load(), 0, length - 1);
    const std::int64_t loopEnd = std::clamp<std::int64_t>(fileLoopEnd.load(), loopStart + 1, length);
    std::int64_t pos = std::max<std::int64_t>(startPos, 0);
    int written = 0;
    while (written < numSamples)
    {
        if (loop && pos >= loopEnd)
            pos = loopStart;
        const std::int64_t end = loop ? loopEnd : length;
        // Each pass copies up to the loop's end or the block's, whichever is nearer. Looping 100
        // to 250 from position 200 with 120 samples wanted copies 50, wraps, copies 70 and ends at
        // 170.
        const int k = static_cast<int>(std::min<std::int64_t>(end - pos, numSamples - written));
        std::copy(buffer.data() + pos, buffer.data() + pos + k, dest + written);
        pos += k;
        written += k;
        if (! loop && pos >= length)
        {
            filePlaying.store(false);
            break;
        }
    }
    // Wrapped here as well: when the loop ends at the file's end, a stored position equal to the
    // length would make the next call take the file as finished and stop.
    if (loop && pos >= loopEnd)
        pos = loopStart;
    // A seek made meanwhile wins over the advance.
    std::int64_t expected = startPos;
    filePlayPos.compare_exchange_strong(expected, pos);
    return written;
}

void VoiceFilePlayer::setFilePlaying(bool shouldPlay) noexcept
{
    const auto length = fileLength.load();
    // Play at the end starts again from the start (the loop's, while looping).
    if (shouldPlay && length > 0 && filePlayPos.load() >= length)
        filePlayPos.store(fileLoop.load() ? std::clamp<std::int64_t>(fileLoopStart.load(), 0, length - 1) : 0);
    filePlaying.store(shouldPlay && length > 0);
}

void VoiceFilePlayer::setFileLoop(bool on, std::int64_t start, std::int64_t end) noexcept
{
    // The bounds precede the flag, and readFileBlock loads the flag first, so a block that sees
    // looping switched on finds its bounds. They are stored unchecked and clamped on use.
    fileLoopStart.store(start);
    fileLoopEnd.store(end);
    fileLoop.store(on);
}

void VoiceFilePlayer::seekFileFraction(double fraction) noexcept
{
    const auto length = fileLength.load();
    // Scaling by length - 1 puts 1.0 on the last sample, not past it: with 1001 samples, 0.5 gives
    // 500.
    if (length > 0)
        seekFileSample(static_cast<std::int64_t>(static_cast<double>(length - 1) * std::clamp(fraction, 0.0, 1.0)));
}

bool VoiceFilePlayer::seekFileSample(std::int64_t position) noexcept
{
    filePlayPos.store(std::min(std::max<std::int64_t>(position, 0), std::max<std::int64_t>(fileLength.load() - 1, 0)));
    return ! filePlaying.load();
}

void VoiceFilePlayer::copySamplesBefore(std::int64_t position, float* dest, int count) const noexcept
{
    // The slot holds a single index, so the methods that use messageReading have to run on one
    // thread and must not overlap.
    const BufferRead buffer(*this, messageReading);
    for (int i = 0; i < count; ++i)
    {
        const std::int64_t at = position - count + i;
        dest[i] = at >= 0 && at < buffer.length() ? buffer.data()[at] : 0.0f;
    }
}

void VoiceFilePlayer::buildWaveformPeaks(double startFraction, double endFraction, int count, std::vector<float>& out) const
{
    out.assign(static_cast<size_t>(std::max(count, 1)), 0.0f);
    const BufferRead buffer(*this, messageReading);
    const std::int64_t length = buffer.length();
    if (length <= 0 || count <= 0)
        return;
    const double s = std::clamp(startFraction, 0.0, 1.0);
    const double e = std::clamp(endFraction, s, 1.0);
    const double from = static_cast<double>(length) * s;
    const double width = (static_cast<double>(length) * e - from) / count;
    for (int i = 0; i < count; ++i)
    {
        const auto a = std::clamp<std::int64_t>(static_cast<std::int64_t>(i * width + from), 0, length - 1);
        // Each bin covers at least one sample, even when there are more bins than samples: 10
        // samples in 40 bins give bin 3 the range 0 to 1.
        const auto b = std::max(a + 1, std::min(length, static_cast<std::int64_t>((i + 1) * width + from)));
        // Long bins are sampled at a stride, which keeps the cost of a bin below 1024 reads:
        // 100000 samples use a step of 195 and 513 reads. The peak of such a bin is an estimate.
        const std::int64_t step = std::max<std::int64_t>(1, (b - a) / 512);
        float peak = 0.0f;
        for (std::int64_t j = a; j < b; j += step)
            peak = std::max(peak, std::abs(buffer.data()[j]));
        out[static_cast<size_t>(i)] = peak;
    }
}

double VoiceFilePlayer::getPlayedSeconds() const noexcept
{
    const double rate = fileRate.load();
    return rate > 0.0 ? static_cast<double>(filePlayPos.load()) / rate : 0.0;
}

double VoiceFilePlayer::getFileSeconds() const noexcept
{
    const double rate = fileRate.load();
    return rate > 0.0 ? static_cast<double>(fileLength.load()) / rate : 0.0;
}

juce::String VoiceFilePlayer::getFileName() const
{
    const std::lock_guard<std::mutex> hold(nameLock);
    // The copy is made while the lock is held, so a decode cannot change the string halfway.
    return fileName;
}

}  // namespace tq
