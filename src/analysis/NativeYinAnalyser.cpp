#include "analysis/NativeYinAnalyser.h"

#include "analysis/AlignedRealFft.h"
#include "analysis/ExtractMath.h"
#include "analysis/NoiseFloor.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tq
{
namespace
{

// Two doubles a vector: each lane the same arithmetic as a double of its own.
using Pair = double __attribute__ ((vector_size (16)));

// One window length's FFT plan and work buffers.
class WindowAnalyser
{
public:
    WindowAnalyser (int fftSizeIn, double rateIn, double minHzIn, double maxHzIn)
        : fftSize (fftSizeIn), fft (fftOrderFor (fftSizeIn)), aligned (fftSizeIn), rate (rateIn), minHz (minHzIn), maxHz (maxHzIn),
          buffer (aligned.valid() ? 0 : 2 * static_cast<size_t> (fftSizeIn))
    {
    }

    // `sums`, when given, are the window's running energy sums (W + 1 of them, as `windowEnergy`
    // makes them); the result's flatness is left for `lastFlatness`.
    NativeYinAnalyser::WindowResult run (const float* x, int W, int a, int b, float T, const double* sums = nullptr)
    {
        givenSums = sums;
        NativeYinAnalyser::WindowResult out;
        out.valid = true;
        const int N = fftSize;
        auto* bins = transform (x, W);
        if (keepSpectrum)
        {
            spectrum.assign (bins, bins + N / 2 + 1);
            deferred = nullptr;
        }

        if (noise != nullptr && noise->present())
            return runOverNoise (x, W, a, b, T, bins);
        power.resize (static_cast<size_t> (N / 2 + 1));
        for (int k = 0; k <= N / 2; ++k)
        {
            const float p = std::norm (bins[k]);
            power[static_cast<size_t> (k)] = p;
            bins[k] = { p, 0.0f };
        }
        flatFrom = &power;
        const float* r = autocorrelation (bins);
        const double EW = windowEnergy (x, W);
        const double r0 = r[0];
        const double h = std::abs (r0) > 1e-20 ? EW / r0 : 0.0;

        const int top = std::min (b + 1, W / 2);
        differenceFunction (W, top, EW, 0.0, h, r);
        pickCandidates (out, a, b, T, top);
        return out;
    }

    // The run over a recording with a noise floor: the difference function of what sounds over
    // the noise, its power with the floor taken off and each energy sum less the share of the
    // power taken off that its span holds.
    NativeYinAnalyser::WindowResult runOverNoise (const float* x, int W, int a, int b, float T, std::complex<float>* bins)
    {
        NativeYinAnalyser::WindowResult out;
        out.valid = true;
        const int N = fftSize;
        power.resize (static_cast<size_t> (N / 2 + 1));
        raw.resize (power.size());
        for (int k = 0; k <= N / 2; ++k)
            raw[static_cast<size_t> (k)] = power[static_cast<size_t> (k)] = std::norm (bins[k]);
        takeNoiseOff (power.data(), *noise);
        residue.resize (power.size());
        // (the power before and after the floor is taken off summed side by side, each in its own
        // order)
        const auto [all, left] = bothSums (raw.data(), power.data(), noise->power.data(), residue.data(), N / 2);
        flatFrom = &residue;

        for (int k = 0; k <= N / 2; ++k)
            bins[k] = { static_cast<float> (power[static_cast<size_t> (k)]), 0.0f };
        const float* r = autocorrelation (bins);
        const double EW = windowEnergy (x, W);
        const int top = std::min (b + 1, W / 2);
        if (! (all > 0.0) || ! (left > 0.0) || ! (std::abs (r[0]) > 1e-20))
        {
            differenceFunction (W, top, EW, 0.0, 0.0, nullptr);
            return out;
        }
        const double removed = EW * (all - left) / all;
        const double h = EW * left / all / r[0];
        differenceFunction (W, top, EW, removed, h, r);
        pickCandidates (out, a, b, T, top);
        return out;
    }

    // The one-sided sums of `p` and of `q` over bins 0 to `last` (the end bins once, the others
    // twice), with `q` and a twentieth of the floor's power `floor` into `residue` (noise alone
    // reads flat by what is left).
    static std::pair<double, double> bothSums (const double* p, const double* q, const double* floor, double* residue, int last) noexcept
    {
        // (one vector of the two sums, which the compiler keeps in a register)
        Pair sums { 0.0, 0.0 };
        for (int k = 0; k <= last; ++k)
        {
            const double w = k == 0 || k == last ? 1.0 : 2.0;
            sums += Pair { w, w } * Pair { p[k], q[k] };
            residue[k] = q[k] + 0.05 * floor[k];
        }
        const double sp = sums[0], sq = sums[1];
        return { sp, sq };
    }

    // The spectrum of `x` (W samples) to be kept, transformed only when it is first read: a frame
    // that takes the other window's pitch reads it seldom.
    void deferSpectrum (const float* x, int W) noexcept
    {
        deferred = x;
        deferredLength = W;
    }

    const std::vector<std::complex<float>>& keptSpectrum()
    {
        if (deferred != nullptr)
        {
            const auto* bins = transform (deferred, deferredLength);
            spectrum.assign (bins, bins + fftSize / 2 + 1);
            deferred = nullptr;
        }
        return spectrum;
    }

    // The sum of the squares of the latest run's window (as `rms` adds them).
    double lastEnergy() const noexcept { return lastWindowEnergy; }

    // The spectral flatness of the latest run's power (over a noise floor, of what is left of it
    // with a twentieth of the floor): read only for the window whose pitch a frame takes.
    float lastFlatness() const
    {
        return flatFrom == nullptr ? 1.0f : static_cast<float> (spectralFlatness (flatFrom->data(), fftSize, rate));
    }

private:
    // Real transforms: the same spectrum and autocorrelation as complex ones of real input.
    std::complex<float>* transform (const float* x, int W)
    {
        if (aligned.valid())
        {
            float* data = aligned.data();
            std::copy (x, x + W, data);
            std::fill (data + W, data + fftSize + 2, 0.0f);
            aligned.forward();
            return reinterpret_cast<std::complex<float>*> (data);
        }
        std::copy (x, x + W, buffer.begin());
        std::fill (buffer.begin() + W, buffer.end(), 0.0f);
        fft.performRealOnlyForwardTransform (buffer.data(), true);
        return reinterpret_cast<std::complex<float>*> (buffer.data());
    }

    // The power spectrum in bins 0 to N / 2 (real parts) back into r(tau); the inverse reads
    // those bins only (the other half is their mirror).
    const float* autocorrelation (std::complex<float>*)
    {
        if (aligned.valid())
        {
            aligned.inverse();
            return aligned.data();
        }
        fft.performRealOnlyInverseTransform (buffer.data());
        return buffer.data();
    }

    // The window's running energy sums (those given to the run, else made here); the whole
    // window's.
    double windowEnergy (const float* x, int W)
    {
        if (givenSums != nullptr)
            sums = givenSums;
        else
        {
            energy.resize (static_cast<size_t> (W) + 1);
            energy[0] = 0.0;
            for (int m = 0; m < W; ++m)
                energy[static_cast<size_t> (m) + 1] = energy[static_cast<size_t> (m)] + static_cast<double> (x[m]) * x[m];
            sums = energy.data();
        }
        lastWindowEnergy = sums[W];
        return lastWindowEnergy;
    }

    // The difference function up to `top` and its cumulative-mean normalisation, with `removed`
    // (energy taken off with the noise) spread over each lag's span; no r: all zero.
    void differenceFunction (int W, int top, double EW, double removed, double h, const float* r)
    {
        d.assign (static_cast<size_t> (std::max (top, 0)) + 1, 0.0);
        dn.assign (d.size(), 1.0);
        if (r == nullptr)
            return;
        // (the running sums first, into dn, then the divisions, which do not wait on each other)
        double running = 0.0;
        for (int tau = 1; tau <= top; ++tau)
        {
            const double v = EW - sums[tau] + sums[W - tau]
                           - 2.0 * removed * (W - tau) / W - 2.0 * h * r[tau];
            d[static_cast<size_t> (tau)] = std::max (v, 0.0);
            running += d[static_cast<size_t> (tau)];
            dn[static_cast<size_t> (tau)] = running;
        }
        // (two lags to a vector: each lane's product and quotient as alone; a lane whose sum is
        // too small keeps 1)
        int tau = 1;
        for (; tau + 1 <= top; tau += 2)
        {
            const auto t = static_cast<size_t> (tau);
            const Pair sum { dn[t], dn[t + 1] };
            const Pair q = Pair { static_cast<double> (tau), static_cast<double> (tau + 1) } * Pair { d[t], d[t + 1] } / sum;
            dn[t] = sum[0] > 1e-12 ? q[0] : 1.0;
            dn[t + 1] = sum[1] > 1e-12 ? q[1] : 1.0;
        }
        for (; tau <= top; ++tau)
        {
            const double sum = dn[static_cast<size_t> (tau)];
            dn[static_cast<size_t> (tau)] = sum > 1e-12 ? tau * d[static_cast<size_t> (tau)] / sum : 1.0;
        }
    }

    void pickCandidates (NativeYinAnalyser::WindowResult& out, int a, int b, float T, int top)
    {
        for (int tau = std::max (a, 1); tau <= b && tau + 1 <= top; ++tau)
        {
            const auto t = static_cast<size_t> (tau);
            if (! (dn[t] < dn[t - 1] && dn[t] <= dn[t + 1] && dn[t] < T))
                continue;
            const double den = d[t - 1] - 2.0 * d[t] + d[t + 1];
            double delta = 0.0;
            if (std::abs (den) > 1e-18)
                delta = std::clamp ((d[t - 1] - d[t + 1]) * 0.5 / den, -0.5, 0.5);
            const double lag = tau + delta;
            const double hz = rate / lag;
            if (hz < 0.98 * minHz || hz > 1.02 * maxHz)
                continue;
            out.candidates.push_back ({ static_cast<float> (lag), static_cast<float> (dn[t]) });
            out.best = std::min (out.best, static_cast<float> (dn[t]));
        }
    }

public:
    // Whether a run keeps its window's spectrum (bins 0 to N / 2) for `keptSpectrum`.
    bool keepSpectrum = false;
    // the recording's noise floor as this window reads it, when it has one
    const NoiseFloor* noise = nullptr;

private:
    std::vector<std::complex<float>> spectrum;
    const double* givenSums = nullptr;
    const double* sums = nullptr;
    double lastWindowEnergy = 0.0;
    const std::vector<double>* flatFrom = nullptr;
    const float* deferred = nullptr;
    int deferredLength = 0;
    int fftSize;
    juce::dsp::FFT fft;
    AlignedRealFft aligned;
    double rate, minHz, maxHz;
    std::vector<float> buffer;
    std::vector<double> energy, d, dn, power, raw, residue;
};

// The running sums of the squares of `length` samples of each of `count` windows, one every
// `hop` from `x` (as `WindowAnalyser::windowEnergy` makes them), made for eight windows side by
// side, each lane adding as one window's are added alone, when the first of them is asked: each
// sum waits on the one before, eight chains of them fill that time.
class RunningEnergies
{
public:
    RunningEnergies (const float* xIn, std::int64_t countIn, int lengthIn, int hopIn)
        : x (xIn), count (countIn), length (lengthIn), hop (hopIn), sums (kWide * (static_cast<size_t> (lengthIn) + 1))
    {
    }

    // Window k's W + 1 sums (valid until a window of another eight is asked).
    const double* of (std::int64_t k)
    {
        if (k < first || k >= first + kWide)
            fill (k);
        return sums.data() + static_cast<size_t> (k - first) * (static_cast<size_t> (length) + 1);
    }

private:
    static constexpr int kWide = 8;

    void fill (std::int64_t k)
    {
        first = k;
        const size_t stride = static_cast<size_t> (length) + 1;
        // (a lane past the last window reads the last one again)
        const float* w[kWide];
        for (int j = 0; j < kWide; ++j)
            w[j] = x + std::min (k + j, count - 1) * hop;
        double* out = sums.data();
        Pair s[kWide / 2] {};
        for (int j = 0; j < kWide; ++j)
            out[static_cast<size_t> (j) * stride] = 0.0;
        for (int m = 0; m < length; ++m)
            for (int p = 0; p < kWide / 2; ++p)
            {
                const Pair v { w[2 * p][m], w[2 * p + 1][m] };
                s[p] += v * v;
                out[static_cast<size_t> (2 * p) * stride + static_cast<size_t> (m) + 1] = s[p][0];
                out[static_cast<size_t> (2 * p + 1) * stride + static_cast<size_t> (m) + 1] = s[p][1];
            }
    }

    const float* x;
    std::int64_t count;
    int length, hop;
    std::vector<double> sums;
    std::int64_t first = -kWide - 1;
};

// Smallest lag among the candidates within 0.05 of the best value.
float shortestGoodLag (const NativeYinAnalyser::WindowResult& r) noexcept
{
    float lag = std::numeric_limits<float>::max();
    for (const auto& c : r.candidates)
        if (c.value <= r.best + 0.05f)
            lag = std::min (lag, c.lag);
    return lag;
}

// Partials of a frame's long window, for telling a weak fundamental from none: the kept
// spectrum of the long window under a Hann taper (applied to the bins; the window was padded to
// twice its length, so the taper's neighbours lie two bins away). Its side lobes fall fast, so
// a strong partial some bins away does not leak into a reading.
class PartialProbe
{
public:
    PartialProbe (WindowAnalyser& longWindowIn, int fftSizeIn, double rateIn) noexcept
        : longWindow (longWindowIn), fftSize (fftSizeIn), rate (rateIn)
    {
    }

    double magnitude (double hz) const
    {
        const auto& spectrum = longWindow.keptSpectrum();
        const int last = static_cast<int> (spectrum.size()) - 1;
        const auto bin = [&] (int k) {
            k = std::abs (k);
            return k <= last ? spectrum[static_cast<size_t> (k)] : std::complex<float>();
        };
        const int k0 = static_cast<int> (std::floor (hz * fftSize / rate));
        double best = 0.0;
        for (int k = k0; k <= k0 + 1; ++k)
            if (k >= 0 && k <= last)
                best = std::max (best, static_cast<double> (std::abs (0.5f * bin (k) - 0.25f * (bin (k - 2) + bin (k + 2)))));
        return best;
    }

    // Whether there is a partial at `hz` within 40 dB of the strongest of its harmonics 2 to 6.
    bool holdsFundamental (double hz) const
    {
        double strongest = 0.0;
        for (int h = 2; h <= 6 && h * hz < 0.5 * rate; ++h)
            strongest = std::max (strongest, magnitude (h * hz));
        return strongest > 0.0 && magnitude (hz) >= 0.01 * strongest;
    }

private:
    WindowAnalyser& longWindow;
    int fftSize;
    double rate;
};

// Candidates that are no period of their own, whose votes go elsewhere. A lag whose double or
// triple is a candidate with a far lower difference is the period of the strong upper harmonics
// of a tone whose fundamental is weak (a low reed), when the long window holds a partial at the
// longer lag's frequency: its votes go on to the longer lag, and so do those of its multiples
// below it. A lag that is a double or triple of a shorter candidate while nothing sounds at its
// frequency is a common period of partials only (the two notes of a legato change, an attack):
// it takes no votes, and so does one five to eight times a shorter candidate whose difference
// is 0.2 or less (a plucked string ringing under the next one's tone).
void markNoPeriods (const std::vector<NativeYinAnalyser::Candidate>& sorted, std::vector<char>& skip, const PartialProbe& probe,
                    double rate)
{
    const size_t n = sorted.size();
    skip.assign (n, 0);
    std::vector<float> to (n, 0.0f);
    const auto multiple = [] (float longer, float shorter, int lo, int hi) {
        const double ratio = static_cast<double> (longer) / shorter;
        const double m = std::round (ratio);
        return m >= lo && m <= hi && std::abs (ratio - m) <= 0.03 * m;
    };
    for (size_t c = 0; c < n; ++c)
        for (size_t k = c + 1; k < n && to[c] == 0.0f; ++k)
        {
            const auto& s = sorted[c];
            const auto& L = sorted[k];
            if (multiple (L.lag, s.lag, 2, 3) && L.value <= 0.06f && s.value - L.value >= 0.1f
                && probe.holdsFundamental (rate / L.lag))
                to[c] = L.lag;
        }
    for (size_t c = 0; c < n; ++c)
        for (size_t j = 0; j < c && to[c] == 0.0f; ++j)
            if (to[j] > sorted[c].lag && multiple (sorted[c].lag, sorted[j].lag, 2, 8))
                to[c] = to[j];
    for (size_t c = 0; c < n; ++c)
    {
        skip[c] = to[c] > 0.0f ? 1 : 0;
        for (size_t j = 0; j < c && skip[c] == 0; ++j)
            if (to[j] == 0.0f && sorted[c].value < sorted[j].value
                && (multiple (sorted[c].lag, sorted[j].lag, 2, 3) || (sorted[j].value <= 0.2f && multiple (sorted[c].lag, sorted[j].lag, 5, 8)))
                && ! probe.holdsFundamental (rate / sorted[c].lag))
                skip[c] = 1;
    }
}

// The sums of the squares of `count` windows of `length` samples from `x`, one every `hop`
// (each added in the order `rms` adds it), eight side by side.
std::vector<double> windowEnergies (const float* x, std::int64_t count, int length, int hop)
{
    std::vector<double> out (static_cast<size_t> (std::max<std::int64_t> (count, 0)), 0.0);
    std::int64_t k = 0;
    for (; k + 8 <= count; k += 8)
    {
        Pair s[4] {};
        const float* at = x + k * hop;
        for (int i = 0; i < length; ++i)
            for (int j = 0; j < 4; ++j)
            {
                const Pair v { at[i + 2 * j * hop], at[i + (2 * j + 1) * hop] };
                s[j] += v * v;
            }
        for (int j = 0; j < 8; ++j)
            out[static_cast<size_t> (k + j)] = s[j / 2][j % 2];
    }
    for (; k < count; ++k)
    {
        double s = 0.0;
        for (int i = 0; i < length; ++i)
            s += static_cast<double> (x[k * hop + i]) * x[k * hop + i];
        out[static_cast<size_t> (k)] = s;
    }
    return out;
}

double rms (const float* x, std::int64_t n) noexcept
{
    if (n <= 0)
        return 0.0;
    double s = 0.0;
    for (std::int64_t i = 0; i < n; ++i)
        s += static_cast<double> (x[i]) * x[i];
    return std::sqrt (s / static_cast<double> (n));
}

// dB the floor of a quiet input lies under its loudest long window.
constexpr float kFloorUnderLoudest = 24.0f;

float decibels (double v) noexcept
{
    return static_cast<float> (20.0 * std::log10 (std::max (v, 1e-6)));
}

// Refines the first candidate's period by the direct difference sum around it.
void reestimate (EvidenceFrame& f, const std::vector<float>& padded, std::int64_t centre, int chosenLength, double rate)
{
    const double P = rate / f.candidateHz[0];
    int V = 256;
    while (4.0 * P > V)
        V *= 2;
    if (V >= chosenLength)
        return;
    const std::int64_t from = centre - V / 2;
    if (from < 0 || from + V > static_cast<std::int64_t> (padded.size()))
        return;
    const float* y = padded.data() + from;
    int lo = static_cast<int> (std::floor (0.93 * P));
    if (lo < 3)
        lo = 2;
    const int hi = std::min (static_cast<int> (std::ceil (1.07 * P)), V / 2 - 2) + 1;
    if (hi - (lo - 1) < 3)
        return;
    std::vector<double> D (static_cast<size_t> (hi - lo + 2));
    // (eight lags side by side, two to a vector, over the samples they share, each sum in its
    // own order)
    const auto sumFrom = [&] (int tau, int l, double s) {
        for (; l < V - tau; ++l)
        {
            const double e = static_cast<double> (y[l]) - y[l + tau];
            s += e * e;
        }
        return s;
    };
    // (the last eight may reach past hi: their lanes beyond it are read and let go; a lane's
    // last sample is y[V - 1] at most, as hi < V / 2)
    for (int tau = lo - 1; tau <= hi; tau += 8)
    {
        Pair s[4] {};
        const int shared = V - tau - 7;
        for (int l = 0; l < shared; ++l)
        {
            const Pair a { y[l], y[l] };
            const float* b = y + l + tau;
            for (int j = 0; j < 4; ++j)
            {
                const Pair e = a - Pair { b[2 * j], b[2 * j + 1] };
                s[j] += e * e;
            }
        }
        for (int j = 0; j < 8 && tau + j <= hi; ++j)
            D[static_cast<size_t> (tau + j - lo + 1)] = sumFrom (tau + j, shared, s[j / 2][j % 2]);
    }
    int bestTau = lo;
    for (int tau = lo + 1; tau < hi; ++tau)
        if (D[static_cast<size_t> (tau - lo + 1)] < D[static_cast<size_t> (bestTau - lo + 1)])
            bestTau = tau;
    const auto i = static_cast<size_t> (bestTau - lo + 1);
    const double den = D[i - 1] - 2.0 * D[i] + D[i + 1];
    double delta = 0.0;
    if (std::abs (den) > 1e-12)
        delta = std::clamp ((D[i - 1] - D[i + 1]) * 0.5 / den, -0.5, 0.5);
    const double refined = bestTau + delta;
    if (std::abs (refined - P) < 0.065 * P && refined > 0.0)
        f.candidateHz[0] = static_cast<float> (rate / refined);
}

// The sample in [from, to] where the level over `hop` samples after it stands highest over the
// level over `hop` samples before it: the steepest step of the energy, read at every sample.
std::int64_t steepestStep (const std::vector<float>& padded, int hop, std::int64_t from, std::int64_t to)
{
    const auto length = static_cast<std::int64_t> (padded.size());
    from = std::max<std::int64_t> (from, hop);
    to = std::min (to, length - hop);
    if (to < from)
        return std::clamp<std::int64_t> (from, 0, length);
    const std::int64_t lo = from - hop, hi = to + hop;
    std::vector<double> sums (static_cast<size_t> (hi - lo + 1), 0.0);
    for (std::int64_t i = lo; i < hi; ++i)
    {
        const double x = padded[static_cast<size_t> (i)];
        sums[static_cast<size_t> (i - lo + 1)] = sums[static_cast<size_t> (i - lo)] + x * x;
    }
    const auto level = [&] (std::int64_t a) {
        return std::sqrt ((sums[static_cast<size_t> (a + hop - lo)] - sums[static_cast<size_t> (a - lo)]) / hop);
    };
    double steepest = -1.0;
    std::int64_t at = from;
    for (std::int64_t b = from; b <= to; ++b)
        if (const double rise = level (b) - level (b - hop); rise > steepest)
        {
            steepest = rise;
            at = b;
        }
    return at;
}

// (frame k's step is the one from block k to block k + 1, at sample (k + 1) * hop)
std::int64_t frameOfStep (std::int64_t boundary, int hop) { return (boundary + hop / 2) / hop - 1; }

} // namespace

NativeYinSizes NativeYinAnalyser::sizesFor (double rate, double minHz, double maxHz) noexcept
{
    NativeYinSizes s;
    int H = 2048;
    while (3.2 * rate / std::max (minHz, 10.0) > H && H < 16384)
        H *= 2;
    s.window = H;
    const double hopTarget = 0.0055 * rate;
    if (hopTarget < 128.0)
        s.hop = 64;
    else
    {
        s.hop = 128;
        while (s.hop * 2 <= hopTarget)
            s.hop *= 2;
    }
    const double target = std::log2 (0.043 * rate);
    int S = 512;
    for (int c = 512; c <= std::min (H, 16384); c *= 2)
        if (std::abs (std::log2 (static_cast<double> (c)) - target) < std::abs (std::log2 (static_cast<double> (S)) - target))
            S = c;
    s.shortWindow = S;
    s.smallestLag = std::max (static_cast<int> (std::floor (rate / maxHz)) - 1, 2);
    s.largestLag = std::min (static_cast<int> (std::ceil (rate / minHz)) + 1, H / 2 - 2);
    s.shortLargestLag = std::min (s.largestLag, S / 2 - 2);
    s.lowestHz = rate / s.largestLag;
    s.highestHz = rate / s.smallestLag;
    s.fftSize = 1 << fftOrderFor (2 * H);
    s.shortFftSize = 1 << fftOrderFor (2 * S);
    return s;
}

NativeYinAnalyser::WindowResult NativeYinAnalyser::analyseWindow (const float* window, int W, int fftSize, int smallestLag,
                                                                  int largestLag, float threshold, double rate,
                                                                  double minHz, double maxHz)
{
    WindowAnalyser analyser (fftSize, rate, minHz, maxHz);
    auto out = analyser.run (window, W, smallestLag, largestLag, threshold);
    out.flatness = analyser.lastFlatness();
    return out;
}

PitchEvidence NativeYinAnalyser::analyse (const float* samples, std::int64_t n, double rate,
                                          const NativeYinSettings& settings, const std::atomic<bool>* cancel)
{
    PitchEvidence ev;
    ev.analyserId = kAnalyserId;
    const double minHz = settings.minHz, maxHz = settings.maxHz;
    if (samples == nullptr || n <= 0 || ! (rate > 0.0) || ! std::isfinite (rate) || ! (minHz > 0.0) || ! (minHz < maxHz)
        || n > settings.sampleLimit)
        return ev;

    const auto sz = sizesFor (rate, minHz, maxHz);
    const int H = sz.window, S = sz.shortWindow, hop = sz.hop;
    const bool useShort = S < H;
    ev.hop = hop;
    ev.window = H;
    ev.shortWindow = useShort ? S : 0;
    ev.pitchOffset = H / 2;
    ev.energyOffset = 0;
    ev.sampleRate = rate;
    ev.firstWindowStart = -static_cast<std::int64_t> (H / 2);
    ev.sampleCount = n;
    ev.lowestHz = sz.lowestHz;
    ev.highestHz = sz.highestHz;

    const auto empty = [] { return PitchEvidence(); };

    // Non-finite input samples count as silence.
    std::vector<float> padded (static_cast<size_t> (n) + static_cast<size_t> (H / 2) + static_cast<size_t> (H), 0.0f);
    for (std::int64_t i = 0; i < n; ++i)
        padded[static_cast<size_t> (i + H / 2)] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    const auto paddedLength = static_cast<std::int64_t> (padded.size());

    const std::int64_t frameCount = (n + H / 2) / hop + 1;
    std::vector<double> q (static_cast<size_t> (frameCount) + 1, 0.0);
    for (std::int64_t k = 0; k <= frameCount; ++k)
    {
        if ((k & 255) == 0 && cancelIsSet (cancel))
            return empty();
        const std::int64_t from = k * hop, to = std::min (from + hop, paddedLength);
        q[static_cast<size_t> (k)] = from < to ? rms (padded.data() + from, to - from) : 0.0;
    }

    if (cancelIsSet (cancel))
        return empty();
    const auto longEnergy = windowEnergies (padded.data(), frameCount, H, hop);

    WindowAnalyser longWindow (sz.fftSize, rate, minHz, maxHz);
    std::unique_ptr<WindowAnalyser> shortWindow;
    if (useShort)
        shortWindow = std::make_unique<WindowAnalyser> (sz.shortFftSize, rate, minHz, maxHz);

    // a recording's steady noise, read from its quietest stretches, is taken off each window
    const auto noise = measureNoiseFloor (padded.data(), paddedLength, H, hop, sz.fftSize, rate);
    const auto shortNoise = noise.resized (S, sz.shortFftSize);
    if (noise.present())
    {
        longWindow.noise = &noise;
        if (shortWindow != nullptr)
            shortWindow->noise = &shortNoise;
    }
    longWindow.keepSpectrum = true;
    RunningEnergies longSums (padded.data(), frameCount, H, hop), shortSums (padded.data() + H / 2 - S / 2, frameCount, S, hop);
    const PartialProbe probe (longWindow, sz.fftSize, rate);
    ev.frames.reserve (static_cast<size_t> (frameCount));
    std::vector<NativeYinAnalyser::Candidate> sorted;
    std::vector<char> noPeriod;
    std::vector<float> sureLevel (static_cast<size_t> (frameCount), -120.0f);
    float loudest = -120.0f;
    for (std::int64_t k = 0; k < frameCount; ++k)
    {
        if ((k & 31) == 0 && cancelIsSet (cancel))
            return empty();
        EvidenceFrame f;
        const float* longStart = padded.data() + k * hop;
        f.hopLevel = decibels (q[static_cast<size_t> (k)]);
        // over noise, the level of what sounds over it (the noise alone 30 dB under its own level)
        if (noise.present())
            f.hopLevel = decibels (std::sqrt (std::max (q[static_cast<size_t> (k)] * q[static_cast<size_t> (k)] - noise.meanSquare, 1e-3 * noise.meanSquare)));

        WindowResult sr;
        if (useShort)
            sr = shortWindow->run (longStart + H / 2 - S / 2, S, sz.smallestLag, sz.shortLargestLag, settings.threshold, shortSums.of (k));
        const bool chooseShort = sr.valid && ! sr.candidates.empty() && sr.best < 0.35f && S >= 3.0f * shortestGoodLag (sr);
        // (a frame that takes the short window's pitch reads the long window's level, and its
        // spectrum only where its candidates ask)
        WindowResult lr;
        if (chooseShort)
            longWindow.deferSpectrum (longStart, H);
        else
            lr = longWindow.run (longStart, H, sz.smallestLag, sz.largestLag, settings.threshold, longSums.of (k));
        f.level = decibels (std::sqrt (longEnergy[static_cast<size_t> (k)] / static_cast<double> (H)));
        const bool doubtful = ! chooseShort && lr.valid && ! lr.candidates.empty() && S >= 3.0f * shortestGoodLag (lr)
                           && sr.best >= 0.5f;
        const auto& chosen = chooseShort ? sr : lr;
        f.usedShortWindow = chooseShort;
        f.flatness = chooseShort ? shortWindow->lastFlatness() : longWindow.lastFlatness();

        sorted = chosen.candidates;
        std::stable_sort (sorted.begin(), sorted.end(), [] (const Candidate& x, const Candidate& y) { return x.lag < y.lag; });
        markNoPeriods (sorted, noPeriod, probe, rate);
        std::vector<double> votes (sorted.size(), 0.0);
        double total = 0.0;
        for (int t = 0; t < 24; ++t)
        {
            const double thr = 0.02 + 0.58 * t / 23.0;
            for (size_t c = 0; c < sorted.size(); ++c)
                if (sorted[c].value < thr && noPeriod[c] == 0)
                {
                    const double v = 1.0 - 0.8 * t / 23.0;
                    votes[c] += v;
                    total += v;
                    break;
                }
        }
        std::vector<size_t> order (sorted.size());
        for (size_t c = 0; c < order.size(); ++c)
            order[c] = c;
        std::stable_sort (order.begin(), order.end(), [&] (size_t x, size_t y) { return votes[x] > votes[y]; });
        for (size_t c : order)
        {
            if (f.candidateCount >= 4 || votes[c] <= 0.0)
                break;
            f.candidateHz[f.candidateCount] = static_cast<float> (rate / sorted[c].lag);
            f.candidateWeight[f.candidateCount] = static_cast<float> (votes[c] / total);
            ++f.candidateCount;
        }
        if (f.candidateCount > 0)
            reestimate (f, padded, k * hop + H / 2, chooseShort ? S : H, rate);

        f.periodicity = std::clamp (1.0f - chosen.best, 0.0f, 1.0f);
        if (f.candidateCount > 0)
        {
            // A short window's pitch is as sure as its own level: one at the input's floor before
            // a note reads the floor's hum or offset, however loud the long window around it.
            sureLevel[static_cast<size_t> (k)] = chooseShort ? std::min (f.level, decibels (std::sqrt (shortWindow->lastEnergy() / static_cast<double> (S)))) : f.level;
            f.confidence = f.periodicity * (1.0f - std::clamp (2.0f * (f.flatness - 0.2f), 0.0f, 1.0f));
            if (doubtful)
                f.confidence *= 0.15f;
        }
        loudest = std::max (loudest, f.level);
        ev.frames.push_back (f);
    }
    // A frame is sure from 20 dB over the input's floor: -60 dB, or in a quiet input down to 24 dB
    // under its loudest window (a full-scale recording's floor lies as far under it), but not
    // under the level of its quietest twentieth of hop blocks (its noise, when it has some).
    const float quiet = quietestTwentiethHopDb (ev.frames);
    const float floorDb = std::max (std::min (-60.0f, loudest - kFloorUnderLoudest), std::min (-60.0f, quiet));
    for (size_t k = 0; k < ev.frames.size(); ++k)
        ev.frames[k].confidence *= std::clamp ((sureLevel[k] - floorDb) / 20.0f, 0.0f, 1.0f);

    // Onsets: the rise of the 4-block energy over the quietest recent block.
    if (cancelIsSet (cancel))
        return empty();
    const auto novelty = energyNovelty (q, frameCount);
    for (std::int64_t k = 0; k < frameCount;)
    {
        if (novelty[static_cast<size_t> (k)] < kOnsetNovelty)
        {
            ++k;
            continue;
        }
        std::int64_t end = k;
        double peak = 0.0, bestRise = -1.0;
        std::int64_t at = k;
        for (; end < frameCount && novelty[static_cast<size_t> (end)] >= kOnsetNovelty; ++end)
        {
            peak = std::max (peak, novelty[static_cast<size_t> (end)]);
            const double rise = q[static_cast<size_t> (std::min (end + 1, frameCount))] - q[static_cast<size_t> (end)];
            if (rise > bestRise)
            {
                bestRise = rise;
                at = end;
            }
        }
        // (moved, by a frame at most, to the steepest step the samples show: the onset follows the
        // sound rather than where the frames fall on it; a run whose steepest step is no rise, in a
        // tone already steady, keeps its frame)
        if (bestRise > 0.06 * q[static_cast<size_t> (at)])
        {
            const std::int64_t step = steepestStep (padded, hop, at * hop, (at + 2) * hop);
            at = std::clamp (frameOfStep (step, hop), std::max (at - 1, k), std::min (at + 1, end - 1));
        }
        ev.frames[static_cast<size_t> (at)].onsetStrength = static_cast<float> (peak);
        k = end;
    }
    return ev;
}

} // namespace tq
