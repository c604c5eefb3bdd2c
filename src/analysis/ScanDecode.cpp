#include "analysis/ScanDecode.h"

#include "analysis/OffsetBaseline.h"

#include "files/AudioFileOpen.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace tq
{

juce::Range<juce::int64> scanSectionSamples (double sectionStart, double sectionEnd, double rate, juce::int64 length) noexcept
{
    if (! (sectionStart >= 0.0 && sectionStart < sectionEnd))
        return { 0, length };
    const auto start = std::clamp<juce::int64> (std::llround (sectionStart * rate), 0, length);
    const auto end = std::clamp<juce::int64> (std::llround (sectionEnd * rate), start, length);
    if (end - start < static_cast<juce::int64> (rate * 0.05))
        return { 0, length };
    return { start, end };
}

juce::int64 scanSamplesKept (juce::int64 sectionSamples, double rate, int sampleCap, double secondsCap) noexcept
{
    auto kept = std::min<juce::int64> (sectionSamples, std::max (1, sampleCap));
    if (secondsCap > 0.0 && rate > 0.0)
        kept = std::min (kept, std::max<juce::int64> (1, static_cast<juce::int64> (std::floor (secondsCap * rate))));
    return kept;
}

namespace
{

// One pass of the offset filter over x in the direction `step`, from index `first`.
void highPassPass (float* x, std::ptrdiff_t n, std::ptrdiff_t first, std::ptrdiff_t step, double rate, double hz) noexcept
{
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    const double alpha = std::sin (w) / (2.0 * std::sqrt (0.5)), c = std::cos (w), a0 = 1.0 + alpha;
    const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
    // the line the pass starts on: fitted to its first 50 ms, as if the signal had run along it
    // (the filter's two zeros at 0 Hz give a line no output)
    const auto lead = std::min<std::ptrdiff_t> (n, std::max<std::ptrdiff_t> (2, static_cast<std::ptrdiff_t> (0.05 * rate)));
    const auto at = [&] (std::ptrdiff_t k) { return std::isfinite (x[first + k * step]) ? static_cast<double> (x[first + k * step]) : 0.0; };
    double mean = 0.0;
    for (std::ptrdiff_t k = 0; k < lead; ++k)
        mean += at (k);
    mean /= static_cast<double> (lead);
    const double middle = 0.5 * static_cast<double> (lead - 1);
    double sxy = 0.0, sxx = 0.0;
    for (std::ptrdiff_t k = 0; k < lead; ++k)
    {
        sxy += (static_cast<double> (k) - middle) * (at (k) - mean);
        sxx += (static_cast<double> (k) - middle) * (static_cast<double> (k) - middle);
    }
    const double slope = sxx > 0.0 ? sxy / sxx : 0.0, start = mean - slope * middle;
    double x1 = start - slope, x2 = start - 2.0 * slope, y1 = 0.0, y2 = 0.0;
    for (std::ptrdiff_t k = 0, i = first; k < n; ++k, i += step)
    {
        const double in = std::isfinite (x[i]) ? x[i] : 0.0f;  // one bad sample must not ring on
        const double y = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = y;
        x[i] = static_cast<float> (y);
    }
}

// The stillest 100 ms stretch of [from, to): its mean and how far its samples move about it (rms).
struct Rest
{
    double mean = 0.0, spread = std::numeric_limits<double>::infinity();
};

Rest stillestStretch (const float* samples, std::ptrdiff_t from, std::ptrdiff_t to, std::ptrdiff_t stretch) noexcept
{
    const auto at = [samples] (std::ptrdiff_t i) { return std::isfinite (samples[i]) ? static_cast<double> (samples[i]) : 0.0; };
    Rest best;
    for (auto start = from; start + stretch <= to; start += stretch)
    {
        double sum = 0.0;
        for (auto i = start; i < start + stretch; ++i)
            sum += at (i);
        const double mean = sum / static_cast<double> (stretch);
        double spread = 0.0;
        for (auto i = start; i < start + stretch; ++i)
            spread += (at (i) - mean) * (at (i) - mean);
        spread = std::sqrt (spread / static_cast<double> (stretch));
        if (spread < best.spread)
            best = { mean, spread };
    }
    return best;
}

} // namespace

void removeDcOffset (float* samples, std::size_t count, double sampleRate)
{
    const auto n = static_cast<std::ptrdiff_t> (count);
    if (samples == nullptr || n < 2 || ! (sampleRate > 40.0))
        return;
    // a standing offset: where the samples rest at their quietest 100 ms (the mean of the stretch
    // that moves least about its mean); the same sound with an offset added then gives the
    // samples it gives without one, and a sound whose rests lie at 0 keeps its samples
    const auto at = [samples] (std::ptrdiff_t i) { return std::isfinite (samples[i]) ? static_cast<double> (samples[i]) : 0.0; };
    const auto stretch = std::max<std::ptrdiff_t> (1, std::min (n, static_cast<std::ptrdiff_t> (0.1 * sampleRate)));
    double rest = 0.0, stillest = std::numeric_limits<double>::infinity();
    for (std::ptrdiff_t from = 0; from + stretch <= n; from += stretch)
    {
        double sum = 0.0;
        for (std::ptrdiff_t i = from; i < from + stretch; ++i)
            sum += at (i);
        const double mean = sum / static_cast<double> (stretch);
        double spread = 0.0;
        for (std::ptrdiff_t i = from; i < from + stretch; ++i)
            spread += (at (i) - mean) * (at (i) - mean);
        if (spread < stillest)
        {
            stillest = spread;
            rest = mean;
        }
    }
    for (std::ptrdiff_t i = 0; i < n; ++i)
        if (std::isfinite (samples[i]))
            samples[i] = static_cast<float> (samples[i] - rest);
    // (what is left keeps its samples unless it still moves: the mean of every 400 ms of a file
    // without an offset lies 40 dB or more under its peak, where a tone's own share of such a mean
    // does)
    const auto block = std::max<std::ptrdiff_t> (1, static_cast<std::ptrdiff_t> (0.4 * sampleRate));
    double peak = 0.0, offset = 0.0;
    for (std::ptrdiff_t from = 0; from < n; from += block)
    {
        const auto to = std::min (n, from + block);
        double sum = 0.0;
        for (std::ptrdiff_t i = from; i < to; ++i)
        {
            const double v = std::isfinite (samples[i]) ? samples[i] : 0.0f;
            sum += v;
            peak = std::max (peak, std::abs (v));
        }
        offset = std::max (offset, std::abs (sum) / static_cast<double> (to - from));
    }
    if (offset < 0.01 * peak)
        return;
    // an offset that moves where the samples rest (the stillest stretches of the two halves lie
    // further apart than either moves) comes out along its line, leaving the sound's samples;
    // one that leaves the rests where they are is the sound's own, which the high-pass takes
    const auto first = stillestStretch (samples, 0, n / 2, stretch), second = stillestStretch (samples, n / 2, n, stretch);
    if (std::isfinite (first.spread) && std::isfinite (second.spread)
        && std::abs (first.mean - second.mean) > std::max (first.spread, second.spread))
    {
        subtractOffsetBaseline (samples, count, sampleRate);
        return;
    }
    highPassPass (samples, n, 0, 1, sampleRate, 10.0);
    highPassPass (samples, n, n - 1, -1, sampleRate, 10.0);
}

ScanDecodeResult decodeScanSource (const ScanDecodeRequest& request, const std::atomic<bool>* cancel,
                                   const std::function<void()>& onRead)
{
    ScanDecodeResult result;
    const auto unreadable = [&result] (const juce::String& cause)
    {
        result.status = ScanDecodeResult::Status::unreadable;
        result.cause = cause;
        result.mono.clear();
        return std::move (result);
    };
    const auto cancelled = [&] { return cancel != nullptr && cancel->load(); };

    if (request.path.isEmpty() || ! juce::File::isAbsolutePath (request.path))
        return unreadable ("no file");
    const juce::File file (request.path);
    if (! file.existsAsFile())
        return unreadable ("the file does not exist");

    juce::String cause;
    const auto reader = openAudioFileReader (file, cause);
    if (reader == nullptr)
        return unreadable (cause);
    if (reader->lengthInSamples < 1)
        return unreadable ("the file holds no samples");
    if (! (reader->sampleRate > 0.0 && std::isfinite (reader->sampleRate)))
        return unreadable ("the file reports no sample rate");

    const double rate = reader->sampleRate;
    const auto section = scanSectionSamples (request.sectionStart, request.sectionEnd, rate, reader->lengthInSamples);
    const auto n = static_cast<int> (scanSamplesKept (section.getLength(), rate, request.sampleCap, request.secondsCap));
    result.sampleRate = rate;
    result.sectionStartSample = section.getStart();
    result.durationSeconds = static_cast<double> (section.getLength()) / rate;
    result.analysedSeconds = n / rate;
    result.fileChannels = static_cast<int> (reader->numChannels);

    if (cancelled())
    {
        result.status = ScanDecodeResult::Status::cancelled;
        return result;
    }

    try
    {
        const int channels = std::min (2, result.fileChannels);
        juce::AudioBuffer<float> buffer (channels, n);
        buffer.clear();
        if (! reader->read (&buffer, 0, n, section.getStart(), true, channels > 1))
            return unreadable ("the samples could not be decoded");
        if (onRead)
            onRead();
        if (cancelled())
        {
            result.status = ScanDecodeResult::Status::cancelled;
            return result;
        }

        result.mono.resize (static_cast<size_t> (n));
        const int pick = request.channel == 1 ? 0 : request.channel == 2 ? (channels > 1 ? 1 : 0) : -1;
        if (pick >= 0)
        {
            std::copy_n (buffer.getReadPointer (pick), n, result.mono.begin());
        }
        else
        {
            const float scale = 1.0f / static_cast<float> (channels);
            for (int i = 0; i < n; ++i)
            {
                float s = 0.0f;
                for (int c = 0; c < channels; ++c)
                    s += buffer.getSample (c, i);
                result.mono[static_cast<size_t> (i)] = s * scale;
            }
        }
        removeDcOffset (result.mono, rate);
    }
    catch (const std::bad_alloc&)
    {
        result.status = ScanDecodeResult::Status::outOfMemory;
        result.mono.clear();
        return result;
    }
    result.status = ScanDecodeResult::Status::decoded;
    return result;
}

} // namespace tq
