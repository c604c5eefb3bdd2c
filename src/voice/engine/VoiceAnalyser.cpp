#include "voice/engine/VoiceAnalyser.h"
#include "voice/engine/VoiceAnalyserDetail.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{

namespace
{

using analyser_detail::clampTo;
using analyser_detail::kPi;

// Sum of a[j] * b[j] over n terms, in four interleaved partial sums.
double dot(const double* a, const double* b, int n) noexcept
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        s0 += a[j] * b[j];
        s1 += a[j + 1] * b[j + 1];
        s2 += a[j + 2] * b[j + 2];
        s3 += a[j + 3] * b[j + 3];
    }
    for (; j < n; ++j)
        s0 += a[j] * b[j];
    return (s0 + s1) + (s2 + s3);
}

float median3(float a, float b, float c) noexcept
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

constexpr int kSamples = VoiceAnalyser::kWindow;

// How many times a shorter lag fits in a chosen one when the chosen is a near-multiple of it
// (within 4 %, twice or more), else 0.
double nearMultipleOf(int chosen, int lag) noexcept
{
    const double ratio = static_cast<double>(chosen) / lag;
    const double multiple = std::round(ratio);
    return multiple >= 2.0 && std::abs(ratio / multiple - 1.0) <= 0.04 ? multiple : 0.0;
}

// The continuity bonus may hold a lag that is neither the strongest peak's period nor a multiple
// or a divisor of it: a vowel whose high formant makes every few lags correlate nearly as well,
// begun on such a lag while its clarity was low, keeps it for the whole vowel. The strongest
// peak's lag is taken there. (Multiples are read within a lag or two, as decimated lags are
// coarse for a high voice.)
int periodOfStrongestPeak(int chosen, const int* lags, const float* values, int count) noexcept
{
    int strongest = 0;
    float strongestValue = -1.0f;
    for (int i = 0; i < count; ++i)
        if (values[i] > strongestValue)
            strongest = lags[i], strongestValue = values[i];
    if (strongest <= 0 || chosen <= 0)
        return chosen;
    const int longer = std::max(chosen, strongest), shorter = std::min(chosen, strongest);
    const double multiple = std::max(1.0, std::round(static_cast<double>(longer) / shorter));
    const bool related = std::abs(longer - multiple * shorter) <= std::max(0.08 * longer, 1.5);
    return related ? chosen : strongest;
}

// The first candidate shorter than the chosen lag, inside (lo, hi), that the chosen lag is a
// near-multiple of and that `reaches (lag, multiple)` accepts; the chosen lag when none does.
template <typename Reaches>
int shorterLagGivingWay(int chosen, const int* lags, int count, int lo, int hi, Reaches reaches) noexcept
{
    for (int i = 0; i < count && lags[i] < chosen; ++i)
    {
        const int lag = lags[i];
        if (lag <= lo || lag >= hi)
            continue;
        const double multiple = nearMultipleOf(chosen, lag);
        if (multiple > 0.0 && reaches(lag, multiple))
            return lag;
    }
    return chosen;
}

// The full-rate window in double precision with its running energy, for a few NSDF values.
struct NewestWindow
{
    double x[kSamples];
    double energyBefore[kSamples + 1];  // sum of x[j]^2 over j < i

    explicit NewestWindow(const float* window) noexcept
    {
        energyBefore[0] = 0.0;
        for (int j = 0; j < kSamples; ++j)
        {
            x[j] = window[j];
            energyBefore[j + 1] = energyBefore[j] + x[j] * x[j];
        }
    }

    // The largest NSDF around a lag, never below 0; lags that leave fewer than 256 pairs count 0.
    float around(int centre, int halfWidth) const noexcept
    {
        float best = 0.0f;
        for (int lag = std::max(1, centre - halfWidth); lag <= std::min(centre + halfWidth, kSamples - 256); ++lag)
        {
            const int n = kSamples - lag;
            const double den = energyBefore[n] + (energyBefore[kSamples] - energyBefore[lag]);
            if (den > 1e-12)
                best = std::max(best, static_cast<float>(2.0 * dot(x, x + lag, n) / den));
        }
        return best;
    }
};

// The decimated window reaches 1024 x lagUnit samples back, so for tens of milliseconds after a
// legato change it still holds the last note's release and reverb, and their common period (or
// the new note's double) outscores the new note's period. The full-rate window holds only the
// newest 1024 samples, at lagUnit times the lag resolution: when it is clearly periodic at the
// chosen lag and a shorter candidate the chosen lag is a near-multiple of correlates there as
// well as the shares ask (a double must reach the fresh-start share, so a steady strong second
// harmonic still keeps its period), the newest period wins.
int newestPeriodOf(const float* window, int chosen, const int* lags, int count, int lagUnit, float multipleShare,
                   float doubleShare, int lo, int hi) noexcept
{
    if (lagUnit * (chosen + 1) > kSamples - 256)
        return chosen;
    const int halfWidth = lagUnit / 2 + 1;  // an integer decimated lag is within half a lag of the period
    if (shorterLagGivingWay(chosen, lags, count, lo, hi, [] (int, double) { return true; }) == chosen)
        return chosen;
    const NewestWindow newest(window);
    const float atChosen = newest.around(lagUnit * chosen, halfWidth);
    if (atChosen < 0.8f)
        return chosen;
    return shorterLagGivingWay(chosen, lags, count, lo, hi, [&] (int lag, double multiple) {
        return newest.around(lagUnit * lag, halfWidth) >= (multiple >= 3.0 ? multipleShare : doubleShare) * atChosen;
    });
}

// The normalised correlation of a window at one lag.
float nsdfOf(const float* x, int lag) noexcept
{
    const int n = kSamples - lag;
    double r = 0.0, m1 = 0.0, m2 = 0.0;
    for (int j = 0; j < n; ++j)
    {
        r += static_cast<double>(x[j]) * x[j + lag];
        m1 += static_cast<double>(x[j]) * x[j];
        m2 += static_cast<double>(x[j + lag]) * x[j + lag];
    }
    const double den = m1 + m2;
    return den > 1e-12 ? static_cast<float>(2.0 * r / den) : 0.0f;
}

// The correlation of a band-limited window is band-limited too: between whole lags it is the
// windowed sinc of its values at them. This frame's stored values serve inside lo..hi; the few
// lags outside it the taps reach are computed when first asked.
class BetweenLags
{
public:
    BetweenLags(const float* stored, const float* x, int lo, int hi) noexcept
        : stored(stored), x(x), lo(lo), hi(hi), belowFrom(lo - (kTaps + 2)), aboveTo(std::min(hi + kTaps + 2, 991))
    {
    }

    double at(int k) const noexcept
    {
        if (k >= lo && k <= hi)
            return stored[k];
        if (k < lo ? k < std::max(1, belowFrom) : k > aboveTo)
            return 0.0;
        float& v = k < lo ? below[k - belowFrom] : above[k - hi - 1];
        bool& known = k < lo ? belowKnown[k - belowFrom] : aboveKnown[k - hi - 1];
        if (! known)
            v = nsdfOf(x, k), known = true;
        return v;
    }

    // The value at a lag on a sixteenth of a lag.
    double between(double lag) const noexcept
    {
        const long steps = std::lround(lag * kSteps);
        const int base = static_cast<int>(std::floor(static_cast<double>(steps) / kSteps));
        const auto& w = weights()[static_cast<size_t>(steps - static_cast<long>(base) * kSteps)];
        double sum = 0.0;
        for (int k = base - kTaps + 1, t = 0; k <= base + kTaps; ++k, ++t)
            sum += at(k) * w[static_cast<size_t>(t)];
        return sum;
    }

    // The peak nearest a lag, searched within `reach` of it on sixteenths of a lag.
    double peakNear(double lag, double reach, double& where) const noexcept
    {
        double best = -1.0;
        for (double f = lag - reach; f <= lag + reach + 1e-9; f += 1.0 / kSteps)
            if (const double v = between(f); v > best)
                best = v, where = f;
        return best;
    }

    static constexpr int kTaps = 8;
    static constexpr int kSteps = 16;

    // The windowed sinc's taps for each sixteenth between two whole lags (made once, off the
    // audio thread: the analyser's constructor asks first).
    static const std::array<std::array<double, 2 * kTaps>, kSteps>& weights() noexcept
    {
        static const auto table = [] {
            std::array<std::array<double, 2 * kTaps>, kSteps> made {};
            for (int s = 0; s < kSteps; ++s)
                for (int t = 0; t < 2 * kTaps; ++t)
                {
                    const double d = static_cast<double>(s) / kSteps + kTaps - 1 - t;
                    const double sinc = std::abs(d) < 1e-9 ? 1.0 : std::sin(kPi * d) / (kPi * d);
                    made[static_cast<size_t>(s)][static_cast<size_t>(t)] = sinc * (0.5 + 0.5 * std::cos(kPi * d / kTaps));
                }
            return made;
        }();
        return table;
    }

private:
    const float* stored;
    const float* x;
    int lo, hi, belowFrom, aboveTo;
    mutable float below[kTaps + 2] = {}, above[kTaps + 2] = {};
    mutable bool belowKnown[kTaps + 2] = {}, aboveKnown[kTaps + 2] = {};
};

}  // namespace

void VoiceAnalyser::SharedTemplates::store(const VowelTemplateTable& t) noexcept
{
    for (int j = 0; j < VowelTemplateTable::kMaxTemplates; ++j)
    {
        for (int b = 0; b < 16; ++b)
            shape[j][b].store(t.shape[j][b], std::memory_order_relaxed);
        f0Hz[j].store(t.f0Hz[j], std::memory_order_relaxed);
        tongue[j].store(t.tongue[j], std::memory_order_relaxed);
        jaw[j].store(t.jaw[j], std::memory_order_relaxed);
        vowel[j].store(t.vowel[j], std::memory_order_relaxed);
    }
    count.store(clampTo<std::int32_t>(t.count, 0, VowelTemplateTable::kMaxTemplates), std::memory_order_relaxed);
}

void VoiceAnalyser::SharedTemplates::load(VowelTemplateTable& t) const noexcept
{
    t.count = count.load(std::memory_order_relaxed);
    for (int j = 0; j < VowelTemplateTable::kMaxTemplates; ++j)
    {
        for (int b = 0; b < 16; ++b)
            t.shape[j][b] = shape[j][b].load(std::memory_order_relaxed);
        t.f0Hz[j] = f0Hz[j].load(std::memory_order_relaxed);
        t.tongue[j] = tongue[j].load(std::memory_order_relaxed);
        t.jaw[j] = jaw[j].load(std::memory_order_relaxed);
        t.vowel[j] = vowel[j].load(std::memory_order_relaxed);
    }
}

VoiceAnalyser::VoiceAnalyser()
{
    for (auto& slot : templateSlots)
        slot.store(VowelTemplateTable {});
    BetweenLags::weights();  // (its table is made here, off the audio thread)
    for (int n = 0; n < kWindow; ++n)
        hannWindow[n] = 0.5f - 0.5f * std::cos(static_cast<float>(n) * 6.2831855f / 1023.0f);
    prepare(44100.0, 256);
    ring.assign(0, 0.0f);
    decimatedRing.assign(0, 0.0f);
    hop = 256;
    minLag = 44;
    maxLag = 630;
}

VoiceAnalyser::~VoiceAnalyser() = default;

void VoiceAnalyser::setVowelTemplates(const VowelTemplateTable& table) noexcept
{
    bool expected = false;
    while (! templateWriting.compare_exchange_weak(expected, true, std::memory_order_acquire))
        expected = false;
    if (table.count <= 0)
    {
        activeSlot.exchange(-1, std::memory_order_acq_rel);
    }
    else
    {
        const int target = activeSlot.load(std::memory_order_relaxed) == 0 ? 1 : 0;
        templateSlots[target].store(table);
        activeSlot.exchange(target, std::memory_order_acq_rel);
    }
    templateWriting.store(false, std::memory_order_release);
}

VowelTemplateTable VoiceAnalyser::vowelTemplates() const noexcept
{
    VowelTemplateTable t;
    const int slot = activeSlot.load(std::memory_order_acquire);
    if (slot >= 0)
        templateSlots[slot].load(t);
    return t;
}

void VoiceAnalyser::prepare(double rate, int newHop)
{
    hop = clampTo(newHop, 64, 1024);
    sampleRate = rate > 0.0 ? rate : 44100.0;
    decimatedRing.assign(kRingSize, 0.0f);
    decimatedWritePos = decimatedCount = decimationPhase = 0;
    std::fill(std::begin(decimationTaps), std::end(decimationTaps), 0.0f);
    halvingHeld = 0.0f;
    halvingFull = false;
    minLag = std::max(2, static_cast<int>(sampleRate / 1000.0));
    maxLag = std::min(static_cast<int>(sampleRate / 70.0), 512);
    ring.assign(kRingSize, 0.0f);
    nsdf.assign(static_cast<size_t>(std::max(maxLag, 2) + 1), 0.0f);
    ringCount = ringWritePos = hopCounter = prevLag = 0;
    lagDecimation = 1;
    samplesFed = 0;
    unpitchedRun = 999;

    const double fd = sampleRate / 4.0;
    for (int i = 0; i < kGridPoints; ++i)
    {
        const double w = 2.0 * kPi * gridHz(i) / fd;
        for (int k = 0; k <= 14; ++k)
        {
            gridCos[i][k] = std::cos(k * w);
            gridSin[i][k] = std::sin(k * w);
        }
    }
}

FrameTiming VoiceAnalyser::timing() const noexcept
{
    return { clampTo<std::int32_t>(levelWindow.load(std::memory_order_relaxed), 16, kWindow),
             clampTo<std::int32_t>(decimation.load(std::memory_order_relaxed), 1, 8) };
}

double VoiceAnalyser::levelCentreOf(std::int64_t samplePos, int levelWindow) noexcept
{
    const int n = clampTo(levelWindow, 16, kWindow);
    return static_cast<double>(samplePos) + kWindow - 0.5 * (n + 1);
}

double VoiceAnalyser::pitchCentreOf(std::int64_t samplePos, int decimation) noexcept
{
    const int d = clampTo(decimation, 1, 8);
    const std::int64_t fed = samplePos + kWindow;
    if (d < 2 || fed / d < kWindow)
        return static_cast<double>(samplePos) + 0.5 * (kWindow - 1);
    // The newest decimated sample came with the last multiple of d fed; the nine-tap low-pass
    // centres it four samples back (four pair averages, each half a sample back, where the
    // factor halves first); the window's middle lies 511.5 decimated samples earlier.
    const std::int64_t newest = (fed / d) * d - 1;
    const double delay = halvesFirst(d) ? 8.5 : 4.0;
    return static_cast<double>(newest) - delay - d * 0.5 * (kWindow - 1);
}

double VoiceAnalyser::gridHz(int i) noexcept
{
    return 150.0 * std::pow(20.0, i / 127.0);
}

void VoiceAnalyser::pushSamples(const float* samples, int count, std::vector<Frame>& out)
{
    Frame f;
    for (int i = 0; i < count; ++i)
        if (pushSample(samples[i], f))
            out.push_back(f);
}

bool VoiceAnalyser::pushSample(float x, Frame& out) noexcept
{
    if (ring.empty())
        return false;
    if (! std::isfinite(x))
        x = 0.0f;
    ring[static_cast<size_t>(ringWritePos)] = x;
    ringWritePos = (ringWritePos + 1) % kRingSize;
    if (ringCount < kRingSize)
        ++ringCount;
    ++samplesFed;

    const int d = clampTo<std::int32_t>(decimation.load(std::memory_order_relaxed), 1, 8);
    const bool halving = halvesFirst(d);
    if (halving && ! halvingFull)
    {
        halvingHeld = x;
        halvingFull = true;
    }
    else if (d > 1)
    {
        if (halving)
        {
            x = 0.5f * (halvingHeld + x);
            halvingFull = false;
        }
        for (int t = 8; t > 0; --t)
            decimationTaps[t] = decimationTaps[t - 1];
        decimationTaps[0] = x;
        if (++decimationPhase >= (halving ? d / 2 : d))
        {
            decimationPhase = 0;
            const float* t = decimationTaps;
            const float y = 0.0119f * (t[0] + t[8]) + 0.0451f * (t[1] + t[7]) + 0.101f * (t[2] + t[6])
                            + 0.158f * (t[3] + t[5]) + 0.184f * t[4];
            decimatedRing[static_cast<size_t>(decimatedWritePos)] = y;
            decimatedWritePos = (decimatedWritePos + 1) % kRingSize;
            if (decimatedCount < kRingSize)
                ++decimatedCount;
        }
    }

    if (++hopCounter >= hop && ringCount >= kWindow)
    {
        hopCounter = 0;
        analyseFrame(out);
        return true;
    }
    return false;
}

VoiceAnalyser::Frame& VoiceAnalyser::analyseFrame(Frame& out) noexcept
{
    out = Frame {};
    if (ring.empty())
        return out;
    for (int k = 0; k < kWindow; ++k)
        window[k] = ring[static_cast<size_t>((ringWritePos - kWindow + k + kRingSize) % kRingSize)];
    out.samplePos = samplesFed - kWindow;

    // Level over the newest samples.
    const int n = clampTo<std::int32_t>(levelWindow.load(std::memory_order_relaxed), 16, kWindow);
    double sumSq = 0.0;
    float peak = 0.0f;
    int peakIndex = kWindow - n;
    for (int k = kWindow - n; k < kWindow; ++k)
    {
        const float a = std::abs(window[k]);
        sumSq += static_cast<double>(window[k]) * window[k];
        if (a > peak)
        {
            peak = a;
            peakIndex = k;
        }
    }
    out.rms = static_cast<float>(std::sqrt(sumSq / n));
    out.peak = peak;
    out.peakIndex = peakIndex;

    float t = clipThreshold.load(std::memory_order_relaxed);
    t = std::isfinite(t) ? clampTo(t, 0.02f, 0.99f) : 0.7f;
    double over = 0.0;
    for (float v : window)
        over += std::max(0.0f, std::abs(v) - t);
    out.clip = clampTo(static_cast<float>(over / kWindow / (1.0 - t)), 0.0f, 1.0f);

    levelPeakHold = std::max(levelPeakHold * 0.999f, out.rms);

    if (out.rms < 0.0001f)
    {
        sustainHold *= 0.994f;
        sustainFrames = 0;
        ++unpitchedRun;
        ++unvoicedRun;
        for (float& m : prevSpectrum)
            m *= 0.6f;
        lpcHistoryValid = false;
        growlHold *= 0.9f;
        return out;
    }

    // Spectrum.
    for (int k = 0; k < kWindow; ++k)
        fftBuffer[k] = hannWindow[k] * window[k];
    std::fill(fftBuffer + kWindow, fftBuffer + 2 * kWindow, 0.0f);
    fft.performFrequencyOnlyForwardTransform(fftBuffer, true);
    const double binHz = sampleRate / kWindow;

    const int lo = std::max(1, static_cast<int>(100.0 / binHz));
    const int hi = std::min(static_cast<int>(9000.0 / binHz), 511);
    const int hb = std::max(lo + 1, static_cast<int>(5000.0 / binHz));
    double s = 0.0, c = 0.0, h = 0.0;
    for (int k = lo; k <= hi; ++k)
    {
        const double m = fftBuffer[k];
        s += m;
        c += k * binHz * m;
        if (k >= hb)
            h += m;
    }

    const int lo2 = std::max(1, static_cast<int>(200.0 / binHz));
    const int hi2 = std::min(static_cast<int>(8000.0 / binHz), 511);
    double fluxSum = 0.0, total = 0.0, c2 = 0.0;
    for (int k = lo2; k <= hi2; ++k)
    {
        const float m = fftBuffer[k];
        if (prevSpectrumValid && m > prevSpectrum[k])
            fluxSum += m - prevSpectrum[k];
        prevSpectrum[k] = m;
        total += m;
        c2 += k * binHz * m;
    }
    prevSpectrumValid = true;
    flux = total > 1e-9 ? static_cast<float>(fluxSum / total) : 0.0f;
    centroidHz = total > 1e-9 ? static_cast<float>(c2 / total) : 0.0f;

    if (s > 1e-9)
    {
        const double centroid = clampTo(c / s, 450.0, 1500.0);
        out.brightness = static_cast<float>(std::log(centroid / 450.0) / std::log(1500.0 / 450.0));
        out.noise = clampTo(static_cast<float>(h / s), 0.0f, 1.0f);
    }

    sustainHold = std::max(sustainHold * 0.994f, out.rms);
    if (out.rms < 0.25f * sustainHold || out.rms < 0.0003f)
        sustainFrames = 0;
    else
        ++sustainFrames;

    const bool voiced = out.rms > std::max(levelPeakHold * 0.06f, 0.003f) && out.noise < 0.5f;
    if (voiced)
    {
        if (unvoicedRun >= 9)
            restartFormantState();
        ++voicedRun;
        unvoicedRun = 0;
        Envelope env;
        if (envelopeStage(out, env))
        {
            if (lateShapeEnabled.load(std::memory_order_relaxed))
                lateShapeStage(out);
            if (out.shapeValid)
            {
                const int slot = activeSlot.load(std::memory_order_acquire);
                if (slot >= 0 && templateSlots[slot].count.load(std::memory_order_relaxed) > 0)
                    vowelStage(out, slot);
            }
            formantStage(out, env);
        }
    }
    else
    {
        ++unvoicedRun;
    }

    pitchStage(out);
    return out;
}

void VoiceAnalyser::restartFormantState() noexcept
{
    lpcHistoryValid = false;
    std::fill(std::begin(jawHistory), std::end(jawHistory), -1.0f);
    std::fill(std::begin(tongueHistory), std::end(tongueHistory), -1.0f);
    jawSmoothed = tongueSmoothed = -1.0f;
    tongueMissingFrames = tongueFallbackPos = tongueFallbackCount = 0;
    voicedRun = 0;
}

float VoiceAnalyser::nsdfAt(const float* x, int lag) const noexcept
{
    return nsdfOf(x, lag);
}

// The largest correlation over centre - halfWidth .. centre + halfWidth, never below 0: this
// frame's stored values inside lo..hi, computed on x above hi.
float VoiceAnalyser::maxNsdfAround(int centre, int halfWidth, const float* x, int lo, int hi) noexcept
{
    float best = 0.0f;
    for (int lag = std::max(centre - halfWidth, lo); lag <= centre + halfWidth; ++lag)
    {
        float v = 0.0f;
        if (lag <= hi)
            v = nsdf[static_cast<size_t>(lag)];
        else if (lag < 992)
            v = nsdfAt(x, lag);
        best = std::max(best, v);
    }
    return best;
}

void VoiceAnalyser::pitchStage(Frame& out) noexcept
{
    const float* x = window;
    double rate = sampleRate;
    const int d = clampTo<std::int32_t>(decimation.load(std::memory_order_relaxed), 1, 8);
    if (d >= 2 && decimatedCount >= kWindow)
    {
        for (int k = 0; k < kWindow; ++k)
            decimatedWindow[k] = decimatedRing[static_cast<size_t>((decimatedWritePos - kWindow + k + kRingSize) % kRingSize)];
        x = decimatedWindow;
        rate = sampleRate / d;
    }
    const int lo = std::max(2, static_cast<int>(rate / 1000.0));
    const int hi = std::min({ static_cast<int>(rate / 70.0), 512, maxLag });

    // The continuity lags count samples of the source they were found in: when the source
    // switches to the decimated window, they are carried over into its units.
    const int lagUnit = x == window ? 1 : d;
    if (lagUnit != lagDecimation)
    {
        const auto convert = [&](int lag) { return lag > 0 ? std::max(1, (lag * lagDecimation + lagUnit / 2) / lagUnit) : 0; };
        prevLag = convert(prevLag);
        anchorLag = convert(anchorLag);
        lagDecimation = lagUnit;
    }

    // NSDF, the energies carried from lag to lag.
    for (int k = 0; k < kWindow; ++k)
        windowD[k] = x[k];
    double energy = dot(windowD, windowD, kWindow);
    double m1 = energy, m2 = energy;
    float best = 0.0f;
    for (int tau = 0; tau <= std::max(hi, 0); ++tau)
    {
        if (tau > 0)
        {
            m1 -= windowD[kWindow - tau] * windowD[kWindow - tau];
            m2 -= windowD[tau - 1] * windowD[tau - 1];
        }
        float v = 0.0f;
        if (tau >= lo)
        {
            const double den = m1 + m2;
            if (den > 1e-12)
                v = static_cast<float>(2.0 * dot(windowD, windowD + tau, kWindow - tau) / den);
            best = std::max(best, v);
        }
        nsdf[static_cast<size_t>(tau)] = v;
    }
    float u = std::max(0.0f, best);
    if (hi < lo || u < 0.25f)
    {
        ++unpitchedRun;
        return;
    }

    const bool continuous = prevLag > 0 && unpitchedRun <= 8;
    const float k = continuous ? 0.85f : 0.96f;

    int candLag[32];
    float candValue[32];
    int candidates = 0;
    for (int tau = lo; candidates < 32 && tau <= hi;)
    {
        if (nsdf[static_cast<size_t>(tau)] <= 0.0f)
        {
            ++tau;
            continue;
        }
        int bestLag = tau;
        float bestValue = nsdf[static_cast<size_t>(tau)];
        for (; tau <= hi && nsdf[static_cast<size_t>(tau)] > 0.0f; ++tau)
            if (nsdf[static_cast<size_t>(tau)] > bestValue)
            {
                bestValue = nsdf[static_cast<size_t>(tau)];
                bestLag = tau;
            }
        candLag[candidates] = bestLag;
        candValue[candidates] = bestValue;
        ++candidates;
    }
    // The decimated lags are coarse for a high voice: where a strong formant high in its
    // spectrum makes the peak at its period about a lag wide, the peak's value at the nearest
    // whole lag falls far under its height, and a broad peak at a multiple of the period wins.
    // Each candidate counts with its height between whole lags.
    if (lagUnit > 1)
    {
        const BetweenLags between(nsdf.data(), x, lo, hi);
        const float low = 0.4f * u;  // (a peak that low at a whole lag is no narrow high one)
        for (int i = 0; i < candidates; ++i)
            if (candValue[i] >= low)
            {
                double where = 0.0;
                candValue[i] = std::max(candValue[i], static_cast<float>(between.peakNear(candLag[i], 1.0, where)));
                u = std::max(u, candValue[i]);
            }
    }

    int first = 0;
    for (int i = 0; i < candidates; ++i)
        if (candValue[i] >= k * u)
        {
            first = candLag[i];
            break;
        }
    int chosen = first;
    if (continuous)
    {
        double bestScore = -1.0;
        int bestLag = 0;
        for (int i = 0; i < candidates; ++i)
        {
            if (candValue[i] < k * u)
                continue;
            double score = candValue[i];
            if (std::abs(std::log2(static_cast<double>(candLag[i]) / prevLag)) < 0.13)
                score += 0.35;
            if (score > bestScore)
            {
                bestScore = score;
                bestLag = candLag[i];
            }
        }
        if (bestLag > 0)
            chosen = bestLag;
        if (lagUnit > 1)
            chosen = periodOfStrongestPeak(chosen, candLag, candValue, candidates);
        chosen = heldPeriodOf(chosen, candLag, candValue, candidates, k, x, lo, hi);
        if (u >= 0.8f)
            chosen = shorterPeriodOf(chosen, candLag, candidates, k * u, 0.96f * u, lo, hi);
        if (lagUnit > 1)
            chosen = newestPeriodOf(window, chosen, candLag, candidates, lagUnit, k, 0.96f, lo, hi);
    }
    if (chosen <= lo || chosen >= hi)
    {
        ++unpitchedRun;
        return;
    }

    if (continuous)
    {
        ++anchorAge;
        if (anchorAge <= 3 && anchorLag > 0 && unpitchedRun == 0
            && static_cast<double>(anchorLag) / chosen > 1.5)
        {
            for (int i = 0; i < candidates; ++i)
                if (candValue[i] >= 0.8f * u && candLag[i] > chosen
                    && static_cast<double>(candLag[i]) / anchorLag < 2.0)
                    chosen = candLag[i];
        }
    }
    else
    {
        anchorLag = chosen;
        anchorAge = 0;
    }
    chosen = ownPeriodOf(chosen, candLag, candValue, candidates, lo);
    prevLag = chosen;
    unpitchedRun = 0;

    const double a = nsdf[static_cast<size_t>(chosen - 1)];
    const double b = nsdf[static_cast<size_t>(chosen)];
    const double c = nsdf[static_cast<size_t>(chosen + 1)];
    const double den = a - 2.0 * b + c;
    const double delta = std::abs(den) > 1e-9 ? clampTo(0.5 * (a - c) / den, -0.5, 0.5) : 0.0;
    const double f0 = rate / (chosen + delta);
    out.clarity = clampTo(static_cast<float>(b), 0.0f, 1.0f);
    out.pitch = static_cast<float>(69.0 + 12.0 * std::log2(f0 / 440.0));

    growlStage(out, chosen, x, lo, hi);
    punchStage(out);
}

// The height of the NSDF peak at an integer lag, refined by the parabola through its neighbours:
// a short period falls between integer lags by a larger share of itself, which lowers its value
// at the integer lag more than its multiples'.
float VoiceAnalyser::peakHeight(int lag) const noexcept
{
    const double a = nsdf[static_cast<size_t>(lag - 1)];
    const double b = nsdf[static_cast<size_t>(lag)];
    const double c = nsdf[static_cast<size_t>(lag + 1)];
    const double den = a - 2.0 * b + c;
    if (! (std::abs(den) > 1e-9))
        return static_cast<float>(b);
    const double delta = clampTo(0.5 * (a - c) / den, -0.5, 0.5);
    return static_cast<float>(b - 0.25 * (a - c) * delta);
}

// A voice with breath in it correlates about as well at every multiple of its period as at the
// period itself (the periodic share of its energy), so which of those peaks is highest is
// chance, and a continuing pitch's peak can fall under the share asked of the highest. Where the
// voice really moves to a multiple m of the period held in the frame before, only the multiples
// of m x the period go on correlating: the held period gives way to the chosen multiple of it
// only where the peaks at the held period's other multiples (itself among them) fall under the
// continuing share of the peaks at the chosen lag's multiples.
// The peaks are read between whole lags: a decimated lag is coarse for a high voice, and the
// multiples of its period that fall nearest a whole lag correlate best there.
int VoiceAnalyser::heldPeriodOf(int chosen, const int* lags, const float* values, int count, float share, const float* x,
                                int lo, int hi) noexcept
{
    int held = 0;
    float heldValue = 0.0f;
    for (int i = 0; i < count; ++i)
        if (values[i] > heldValue && std::abs(std::log2(static_cast<double>(lags[i]) / prevLag)) < 0.13)
            held = lags[i], heldValue = values[i];
    if (held <= lo || held >= chosen)
        return chosen;
    const int m = static_cast<int>(nearMultipleOf(chosen, held));
    if (m < 2)
        return chosen;
    const BetweenLags nsdfBetween(nsdf.data(), x, lo, hi);
    const auto peakNear = [&](double lag, double reach, double& where) { return nsdfBetween.peakNear(lag, reach, where); };
    double period = held;
    const double atPeriod = peakNear(held, 0.5, period);
    double other = atPeriod, ofChosen = 0.0;
    int others = 1, chosens = 0;
    for (int j = 2; j * period + BetweenLags::kTaps <= 991.0 && j * period <= hi; ++j)
    {
        double where = 0.0;
        const double v = peakNear(j * period, std::min(0.5, 0.0625 * j), where);
        (j % m == 0 ? ofChosen : other) += v;
        (j % m == 0 ? chosens : others) += 1;
    }
    return chosens > 0 && other / others >= share * ofChosen / chosens ? held : chosen;
}

// A rough voice (alternate glottal cycles differing in strength or shape) repeats exactly only
// over two of its periods, and the continuity bonus may hold twice the period where the period
// itself correlates at least as well: a chosen lag that is twice a shorter candidate (within a
// lag or two: the decimated lags are coarse for a high voice) gives way to it then.
int VoiceAnalyser::ownPeriodOf(int chosen, const int* lags, const float* values, int count, int lo) const noexcept
{
    int half = 0;
    float halfValue = 0.2f;
    for (int i = 0; i < count && lags[i] < chosen; ++i)
        if (lags[i] > lo && values[i] >= halfValue && std::abs(chosen - 2 * lags[i]) <= std::max(0.08 * chosen, 1.5))
            half = lags[i], halfValue = values[i];
    float chosenValue = nsdf[static_cast<size_t>(chosen)];
    for (int i = 0; i < count; ++i)
        if (lags[i] == chosen)
            chosenValue = values[i];
    // (where even the double correlates under 0.75 in the decimated window, the voice is rough
    // enough that its alternate cycles' difference alone lifts the double a little over the
    // period: a half within a tenth of the double's height is the period there)
    const float share = lagDecimation > 1 && chosenValue < 0.75f ? 0.9f : 1.0f;
    return half > 0 && halfValue >= share * chosenValue ? half : chosen;
}

// A window that holds two notes correlates best at their common period, and the continuity bonus
// then keeps that sub-harmonic long after the window holds the new note alone. So a chosen lag
// that is a near-multiple of a shorter candidate gives way to the shortest such candidate whose
// peak reaches the threshold. For a double, the shorter lag must reach the fresh-start threshold:
// a steady voice with a strong second harmonic keeps its own period. Only a clear frame is asked
// (the caller's): in an unclear one, such as a voice below the lowest lag, the shorter candidates
// are harmonics.
int VoiceAnalyser::shorterPeriodOf(int chosen, const int* lags, int count, float threshold, float doubleThreshold,
                                   int lo, int hi) const noexcept
{
    return shorterLagGivingWay(chosen, lags, count, lo, hi, [&] (int lag, double multiple) {
        return peakHeight(lag) >= (multiple >= 3.0 ? threshold : doubleThreshold);
    });
}

void VoiceAnalyser::growlStage(Frame& out, int chosen, const float* x, int lo, int hi) noexcept
{
    float g = 2.5f * (maxNsdfAround(2 * chosen, 2, x, lo, hi) - nsdf[static_cast<size_t>(chosen)]);
    const int half = chosen / 2;
    if (half >= lo + 1)
        g = std::max(g, 1.8f * (maxNsdfAround(half, 1, x, lo, hi) - 0.35f));
    g = clampTo((g - 0.12f) / 0.88f, 0.0f, 1.0f);
    growlHistory[2] = growlHistory[1];
    growlHistory[1] = growlHistory[0];
    growlHistory[0] = g;
    growlHold = std::max(growlHold * 0.985f, median3(growlHistory[0], growlHistory[1], growlHistory[2]));
    out.growl = growlHold;
}

void VoiceAnalyser::punchStage(Frame& out) noexcept
{
    if (punchRefractory > 0)
        --punchRefractory;
    if (onsetState >= 0)
    {
        ++onsetState;
        if (flux > onsetPeakFlux)
        {
            onsetPeakFlux = flux;
            onsetCentroidHz = centroidHz;
        }
        if (flux < std::max(fluxBaseline * 1.25f, 0.05f))
        {
            out.punch = clampTo((onsetPeakFlux - fluxBaseline) / std::max(0.85f - fluxBaseline, 0.15f), 0.0f, 1.0f);
            out.punchCentroidHz = onsetCentroidHz;
            punchRefractory = 19;
            onsetState = -1;
        }
        else if (onsetState >= 13)
        {
            onsetState = -1;
        }
        return;
    }
    fluxBaseline = 0.995f * fluxBaseline + 0.005f * flux;
    if (punchRefractory == 0 && flux > 0.4f && sustainFrames <= 56 && out.clarity < 0.4f)
    {
        onsetCentroidHz = centroidHz;
        onsetPeakFlux = flux;
        onsetState = 0;
    }
}

}  // namespace tq
