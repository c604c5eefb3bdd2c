/*
 * Copies the captured audio ring into a snapshot, picks the stretch of it to show and draws that
 * stretch as a trace. The snapshot has to be taken first, because choosing a window relies on its
 * write index and running sample count. Free and snap modes place the window directly, while the
 * other modes search for a zero crossing near the one used last time. That search works in
 * absolute positions so that results compare across frames; the window start handed to the level
 * and drawing functions is folded into the ring.
 */
#include "pianoroll/visualizer/WaveCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tq
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kRing = ScopeSnapshot::kRing;

// The mask needs kRing to be a power of two and also folds negative positions: -1 becomes kRing -
// 1. Folding before the cast matters because a float cannot hold large sample counts exactly.
float ringStart (std::int64_t absolute) { return static_cast<float> (absolute & (kRing - 1)); }
} // namespace

void ScopeSnapshot::take (const ScopeCaptureRing& leftRing, const ScopeCaptureRing* rightRing)
{
    const int index = leftRing.getWriteIndex();
    leftRing.copyAll (left.data());
    if (rightRing != nullptr)
        rightRing->copyAll (right.data());
    copiedWriteIndex = index;
    // wrap turns a step past the ring's end into a forward count: from 100 before the end to 50
    // after the start is 150. The first call has no previous index and starts from the write index
    // itself.
    const int advanced = ScopeCaptureRing::wrap (static_cast<int> (copiedWriteIndex - lastWriteIndex));
    absolutePosition = lastWriteIndex < 0 ? copiedWriteIndex : absolutePosition + advanced;
    lastWriteIndex = copiedWriteIndex;

    float peak = 0.0f;
    for (int k = 1; k <= 4096; ++k)
    {
        const auto slot = static_cast<size_t> (ScopeCaptureRing::wrap (copiedWriteIndex - k));
        peak = std::max (peak, std::abs (left[slot]));
        if (rightRing != nullptr)
            peak = std::max (peak, std::abs (right[slot]));
    }
    silentFrames = peak < 1.0e-4f ? silentFrames + 1 : 0;
}

double snapDivisionBeats (int division)
{
    static constexpr double beats[] = { 0.25, 0.5, 1.0, 2.0, 4.0 };
    return beats[std::clamp (division, 0, 4)];
}

float nextFollowFrequency (float current, float source)
{
    // Without a usable source the frequency decays by 4 % per call and snaps to zero under 15:
    // from 100 that happens on the 47th call.
    float f = source > 20.0f ? source : current * 0.96f;
    return f < 15.0f ? 0.0f : f;
}

void WaveWindow::choose (const ScopeSnapshot& s, const WaveInputs& in)
{
    windowLength = 8192.0f;
    snapMarker = -1;
    const std::int64_t now = s.absolutePosition;

    if (in.lock == WaveLock::free)
    {
        windowLength = 4096.0f;
        windowStart = ringStart (s.copiedWriteIndex - 4096);
        return;
    }
    if (in.lock == WaveLock::snap)
    {
        const double beats = snapDivisionBeats (in.snapDivision);
        // At 120 bpm and 48 kHz a quarter beat is 6000 samples, while a full beat is 24000 and is
        // cut to 8192. The floor of 30 bpm keeps the division valid when the tempo is zero.
        windowLength = static_cast<float> (std::clamp (60.0 / std::max (in.bpm, 30.0) * beats * in.sampleRate, 64.0, 8192.0));
        const int length = static_cast<int> (windowLength);
        if (in.transportPlaying && in.sampleRate > 0.0 && in.bpm > 0.0 && length >= 8)
        {
            const double perBeat = 60.0 / in.bpm * in.sampleRate;
            const auto period = std::max<std::int64_t> (8, std::llround (perBeat * beats));
            const std::int64_t blockAbs = now - ScopeCaptureRing::wrap (s.copiedWriteIndex - in.blockStartIndex);
            const double beat = in.blockStartBeat;
            // Samples since the last grid line at the block start: beat 5.3 on a one-beat grid
            // with 24000 samples per beat gives 7200. floor keeps the phase from going negative
            // before beat zero.
            const auto phase = std::llround ((beat - std::floor (beat / beats) * beats) * perBeat);
            std::int64_t grid = blockAbs - phase;
            std::int64_t t = now - grid;
            if (t >= period)
            {
                grid = now - (t % period);
                t %= period;
            }
            if (t >= 0 && grid - length >= now - kRing)
            {
                // Samples after t do not exist yet in the current period, so the marker tells
                // renderWaveTrace to take the rest from one window earlier. That is why the
                // condition wants length samples before grid to be still in the ring.
                snapMarker = t < length ? static_cast<int> (t) : -1;
                windowStart = ringStart (grid);
                return;
            }
        }
        windowStart = ringStart (s.copiedWriteIndex - length);
        return;
    }
    trigger (s, in);
}

void WaveWindow::trigger (const ScopeSnapshot& s, const WaveInputs& in)
{
    const double f = in.frequency, sr = in.sampleRate;
    const std::int64_t now = s.absolutePosition;
    int period = 0;
    if (f > 20.0 && sr > 0.0)
    {
        period = static_cast<int> (sr / f);
        // Shows three periods if they fit, else two: 440 Hz at 48 kHz gives a period of 109
        // samples and a window of 327.
        windowLength = static_cast<float> (std::clamp ((3 * period <= 8192 ? 3 : 2) * period, 64, 8192));
    }
    const int length = static_cast<int> (windowLength);
    const std::int64_t defaultStart = now - length;
    const auto startAt = [this] (std::int64_t at) { windowStart = ringStart (at); };

    if (f <= 20.0 || sr <= 0.0 || period < 4)
    {
        lastTriggerPos = -1;
        startAt (defaultStart);
        return;
    }
    const std::int64_t oldest = now - kRing;
    // A period change of more than a sixteenth discards the lock: from 160, a change of 10 keeps
    // it and 11 drops it.
    if (lastPeriod > 0 && 16 * std::abs (period - lastPeriod) > lastPeriod)
        lastTriggerPos = -1;
    lastPeriod = period;
    const int half = std::max (2, period / 2);

    std::int64_t expected = defaultStart;
    // Steps the last trigger forward by whole periods: 9000 with a period of 300 and a default
    // start of 10000 gives 9900.
    if (lastTriggerPos >= 0 && lastTriggerPos <= defaultStart)
        expected = defaultStart - ((defaultStart - lastTriggerPos) % period);
    // The extra period before the search range lets the low-pass settle; crossings found in it are
    // not accepted below.
    std::int64_t searchStart = expected - half - period, centre = expected;
    if (searchStart < oldest)
    {
        searchStart = defaultStart - half - period;
        centre = defaultStart;
        if (searchStart < oldest)
        {
            lastTriggerPos = -1;
            startAt (defaultStart);
            return;
        }
    }

    const int n = 2 * half + period + 1;
    std::vector<float> y (static_cast<size_t> (n));
    // One-pole low-pass with its cutoff at 1.5 times the pitch, which damps harmonics that would
    // add zero crossings.
    const double a = (1.0 / sr) / (1.0 / (2.0 * kPi * 1.5 * f) + 1.0 / sr);
    y[0] = s.at (searchStart);
    float peak = 0.0f;
    for (int k = 1; k < n; ++k)
    {
        y[static_cast<size_t> (k)] = static_cast<float> (y[static_cast<size_t> (k - 1)] + (s.at (searchStart + k) - y[static_cast<size_t> (k - 1)]) * a);
        peak = std::max (peak, std::abs (y[static_cast<size_t> (k)]));
    }
    // A crossing counts after a dip below this level, so small ripple around zero does not
    // trigger.
    const float threshold = -std::max (0.05f * peak, 0.0001f);
    bool armed = false, found = false;
    double best = 0.0;
    for (int k = 0; k + 1 < n; ++k)
    {
        const float y0 = y[static_cast<size_t> (k)], y1 = y[static_cast<size_t> (k + 1)];
        if (y0 < threshold)
            armed = true;
        if (armed && y0 <= 0.0f && y1 > 0.0f)
        {
            armed = false;
            if (k + 1 >= period)
            {
                const double c = static_cast<double> (searchStart + k) + (-y0) / (y1 - y0);
                const auto distance = [centre] (double p) { return std::abs (static_cast<std::int64_t> (p) - centre); };
                if (! found || distance (c) < distance (best))
                    best = c;
                found = true;
            }
        }
    }
    // With a lock in place the predicted position carries on; without one the newest window is
    // shown.
    if (! found)
    {
        if (lastTriggerPos >= 0)
        {
            lastTriggerPos = centre;
            startAt (centre);
        }
        else
            startAt (defaultStart);
        return;
    }
    // A start past defaultStart would run the window beyond the newest sample, so it moves back
    // one period.
    if (best > static_cast<double> (defaultStart) && best - period >= static_cast<double> (oldest))
        best -= period;
    const double whole = std::floor (best);
    lastTriggerPos = static_cast<std::int64_t> (whole);
    windowStart = ringStart (lastTriggerPos) + static_cast<float> (best - whole);
}

float waveWindowRms (const ScopeSnapshot& s, float start, float length)
{
    const int n = std::max (1, static_cast<int> (length));
    const auto first = static_cast<std::int64_t> (start);
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const double v = s.at (first + k);
        sum += v * v;
    }
    return static_cast<float> (std::sqrt (sum / n));
}

juce::Colour waveTraceColour (bool hasCustom, juce::Colour custom, bool byVolume, float rms, juce::Colour accent)
{
    if (hasCustom)
        return custom;
    if (! byVolume)
        return accent;
    const juce::Colour amber (0xFFFBBF24), red (0xFFEF4444);
    // Accent blends to amber up to 0.25 and amber to red up to 0.5; 0.125 and 0.375 are the
    // midpoints.
    if (rms < 0.25f)
        return accent.interpolatedWith (amber, juce::jlimit (0.0f, 1.0f, rms * 4.0f));
    return amber.interpolatedWith (red, std::min (1.0f, (rms - 0.25f) * 4.0f));
}

void renderWaveTrace (juce::Graphics& g, const ScopeSnapshot& s, int w, int h, juce::Colour colour, float windowStart,
                      float windowLength, int snapMarker)
{
    if (windowLength < 2.0f || w <= 1)
        return;
    const float cy = h * 0.5f, amplitude = 0.45f * h;
    const double q = static_cast<double> (windowLength) / w;
    juce::Path path;
    for (int i = 0; i < w; ++i)
    {
        // With a length of 6000 and a marker at 2000, the column at offset 3000 reads 3000 samples
        // before windowStart.
        const double offset = snapMarker >= 0 && i * q >= snapMarker ? windowLength : 0.0;
        const double t = i * q + windowStart - offset;
        // With more than one sample per column, the line runs from the highest to the lowest of
        // them, so short peaks are not skipped. 8192 samples over 1000 columns make about 8 per
        // column.
        if (q > 1.0)
        {
            const auto from = static_cast<std::int64_t> (std::floor (t));
            const auto to = std::max (from + 1, static_cast<std::int64_t> (std::floor ((i + 1) * q + windowStart - offset)));
            float lo = 1.0f, hi = -1.0f;
            for (auto k = from; k < to; ++k)
            {
                const float v = s.at (k);
                lo = std::min (lo, v);
                hi = std::max (hi, v);
            }
            if (i == 0)
                path.startNewSubPath (static_cast<float> (i), cy - amplitude * hi);
            else
                path.lineTo (static_cast<float> (i), cy - amplitude * hi);
            path.lineTo (static_cast<float> (i), cy - amplitude * lo);
        }
        else
        {
            const double base = std::floor (t);
            const auto k = static_cast<std::int64_t> (base);
            const float v = s.at (k) + (s.at (k + 1) - s.at (k)) * static_cast<float> (t - base);
            if (i == 0)
                path.startNewSubPath (static_cast<float> (i), cy - amplitude * v);
            else
                path.lineTo (static_cast<float> (i), cy - amplitude * v);
        }
    }
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x26)));
    g.strokePath (path, juce::PathStrokeType (4.0f));
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.8f));
    if (snapMarker >= 0)
    {
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x59)));
        g.fillRect (static_cast<float> (static_cast<int> (snapMarker / q)), 2.0f, 1.0f, static_cast<float> (h - 4));
    }
}

void fadeOpaqueImage (juce::Image& image, juce::Colour towards)
{
    if (! image.isValid() || image.getFormat() != juce::Image::RGB)
    {
        juce::Graphics g (image);
        g.fillAll (towards);
        return;
    }
    // The renderer's blend per channel: c = min (255, source + (c * (256 - alpha) >> 8)), with
    // the source premultiplied.
    const auto source = towards.getPixelARGB();
    // With alpha 115 keep is 141, so a channel of 200 contributes 200 * 141 >> 8 = 110 before the
    // source is added.
    const unsigned keep = 0x100u - source.getAlpha();
    // Going through PixelRGB gives the source bytes in the channel order that the image has in
    // memory.
    juce::PixelRGB sourceRgb;
    sourceRgb.set (source);
    std::uint8_t pattern[3];
    std::memcpy (pattern, &sourceRgb, 3);

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    jassert (data.pixelStride == 3);
    // One line's worth of the source bytes, so the loop runs over plain bytes.
    const auto lineBytes = static_cast<size_t> (data.width) * 3;
    std::vector<std::uint8_t> add (lineBytes);
    for (size_t i = 0; i < lineBytes; ++i)
        add[i] = pattern[i % 3];
    for (int y = 0; y < data.height; ++y)
    {
        auto* p = data.getLinePointer (y);
        for (size_t i = 0; i < lineBytes; ++i)
            p[i] = static_cast<std::uint8_t> (std::min (255u, add[i] + ((p[i] * keep) >> 8)));
    }
}

} // namespace tq
