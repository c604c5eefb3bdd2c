#include "analysis/NoiseFloor.h"

#include "analysis/ExtractMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace tq
{
namespace
{

constexpr double kSilentDb = -100.0;  // windows under this are silence, not noise
constexpr double kNoiseFlatness = 0.2;
constexpr int kBandBins = 65;
constexpr int kMostWindows = 32;
// Where no stretch holds the noise alone: windows read over the whole recording, the share of
// them under which each bin's power lies, and how far a floor read so may lie under the median
// window and still be noise that matters rather than the music's own leakage and tails.
constexpr int kSpreadWindows = 64;
constexpr double kLowShare = 0.2;
constexpr double kBetweenFlatness = 0.5;
constexpr double kBetweenUnderMedianDb = 40.0;

// The starts of at most `most` of the windows (level, start; in time order), spread over them,
// none overlapping the one before.
std::vector<std::int64_t> spreadStarts (const std::vector<std::pair<double, std::int64_t>>& byTime, size_t most, int window)
{
    std::vector<std::int64_t> starts;
    const size_t stride = std::max<size_t> (byTime.size() / most, 1);
    for (size_t k = 0; k < byTime.size() && starts.size() < most; k += stride)
        if (starts.empty() || byTime[k].second >= starts.back() + window)
            starts.push_back (byTime[k].second);
    return starts;
}

// The median of each band of kBandBins bins around each bin of `mean`, bins 0 .. size - 1.
std::vector<double> bandMedians (const std::vector<double>& mean)
{
    const int bins = static_cast<int> (mean.size());
    std::vector<double> out (mean.size());
    for (int k = 0; k < bins; ++k)
    {
        const int a = std::max (k - kBandBins / 2, 1), b = std::min (k + kBandBins / 2, bins - 1);
        out[static_cast<size_t> (k)] = upperMedian ({ mean.begin() + a, mean.begin() + b + 1 });
    }
    return out;
}

// The floor between the partials of a recording that never pauses: over windows spread along
// it, each bin's power at the low share kLowShare of them (white noise alone lies under
// -ln (1 - share) of its mean that often), through a Hann window so a partial's leakage stays
// near it, scaled to what the plain window of the pitch reading holds. None when that floor is
// not flat or lies far under the median window (a clean recording's tails and leakage).
NoiseFloor floorBetweenPartials (const float* x, std::vector<std::pair<double, std::int64_t>> sounding, int window, int fftSize,
                                 double rate)
{
    NoiseFloor none;
    std::vector<double> levels;
    for (const auto& s : sounding)
        levels.push_back (s.first);
    const double medianDb = upperMedian (std::move (levels));
    std::sort (sounding.begin(), sounding.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
    const auto starts = spreadStarts (sounding, kSpreadWindows, window);
    if (starts.size() < kSpreadWindows / 4)
        return none;

    const int bins = fftSize / 2 + 1;
    const auto hann = hannOf (window);
    double gain = 0.0;
    for (const double w : hann)
        gain += w * w;
    gain /= window;  // a Hann window's share of white noise's power
    juce::dsp::FFT fft (fftOrderFor (fftSize));
    std::vector<float> buffer (2 * static_cast<size_t> (fftSize));
    std::vector<std::vector<double>> byBin (static_cast<size_t> (bins));
    for (const auto at : starts)
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        for (int i = 0; i < window; ++i)
            buffer[static_cast<size_t> (i)] = static_cast<float> (x[at + i] * hann[static_cast<size_t> (i)]);
        fft.performRealOnlyForwardTransform (buffer.data(), true);
        const auto* spectrum = reinterpret_cast<const std::complex<float>*> (buffer.data());
        for (int k = 0; k < bins; ++k)
            byBin[static_cast<size_t> (k)].push_back (std::norm (spectrum[k]) / gain);
    }
    std::vector<double> low (static_cast<size_t> (bins));
    const auto nth = static_cast<std::ptrdiff_t> (kLowShare * static_cast<double> (starts.size()));
    const double bias = -std::log (1.0 - kLowShare);
    for (int k = 0; k < bins; ++k)
    {
        auto& v = byBin[static_cast<size_t> (k)];
        std::nth_element (v.begin(), v.begin() + nth, v.end());
        low[static_cast<size_t> (k)] = v[static_cast<size_t> (nth)] / bias;
    }
    NoiseFloor out;
    out.window = window;
    out.fftSize = fftSize;
    out.betweenPartials = true;
    out.power = bandMedians (low);
    if (spectralFlatness (out.power.data(), fftSize, rate) < kBetweenFlatness)
        return none;
    double sum = 0.0;
    for (int k = 1; k < bins; ++k)
        sum += out.power[static_cast<size_t> (k)];
    out.meanSquare = sum / (bins - 1) / window;
    if (10.0 * std::log10 (out.meanSquare + 1e-30) < medianDb - kBetweenUnderMedianDb)
        return none;
    return out;
}

} // namespace

double spectralFlatness (const double* p, int fftSize, double rate) noexcept
{
    const int k0 = std::max (static_cast<int> (fftSize * 60.0 / rate), 1);
    const int k1 = std::min (static_cast<int> (fftSize * 8000.0 / rate), fftSize / 2);
    if (k1 <= k0)
        return 1.0;
    double logSum = 0.0, sum = 0.0;
    for (int k = k0; k < k1; ++k)
    {
        const double P = p[k] + 1e-12;
        logSum += std::log (P);
        sum += P;
    }
    const double count = k1 - k0;
    return std::exp (logSum / count) / (sum / count);
}

NoiseFloor NoiseFloor::resized (int otherWindow, int otherFftSize) const
{
    NoiseFloor out;
    if (! present() || otherWindow <= 0 || otherFftSize <= 0)
        return out;
    out.window = otherWindow;
    out.fftSize = otherFftSize;
    out.meanSquare = meanSquare;
    out.betweenPartials = betweenPartials;
    out.power.resize (static_cast<size_t> (otherFftSize / 2 + 1));
    const double scale = static_cast<double> (otherWindow) / window;
    for (size_t k = 0; k < out.power.size(); ++k)
    {
        const auto at = std::min (static_cast<size_t> (std::llround (static_cast<double> (k) * fftSize / otherFftSize)), power.size() - 1);
        out.power[k] = power[at] * scale;
    }
    return out;
}

namespace
{

thread_local NoiseFloorScope* innermostFloors = nullptr;

NoiseFloor floorOf (const float* x, std::int64_t count, int window, int hop, int fftSize, double rate);

} // namespace

NoiseFloorScope::NoiseFloorScope (const float* in, std::int64_t n) : input (in), count (n), outer (innermostFloors)
{
    innermostFloors = this;
}

NoiseFloorScope::~NoiseFloorScope() { innermostFloors = outer; }

NoiseFloor measureNoiseFloor (const float* x, std::int64_t count, int window, int hop, int fftSize, double rate)
{
    NoiseFloorScope* scope = innermostFloors;
    while (scope != nullptr && ! (scope->input == x && scope->count == count))
        scope = scope->outer;
    if (scope == nullptr)
        return floorOf (x, count, window, hop, fftSize, rate);
    // (the rate compared to the bit: a floor read at another rate is another floor)
    for (const auto& k : scope->kept)
        if (k.window == window && k.hop == hop && k.fftSize == fftSize && std::memcmp (&k.rate, &rate, sizeof rate) == 0)
            return k.floor;
    scope->kept.push_back ({ window, hop, fftSize, rate, floorOf (x, count, window, hop, fftSize, rate) });
    return scope->kept.back().floor;
}

namespace
{

NoiseFloor floorOf (const float* x, std::int64_t count, int window, int hop, int fftSize, double rate)
{
    NoiseFloor none;
    if (x == nullptr || count < window || window <= 0 || hop <= 0 || fftSize < window)
        return none;
    // each window's level from its hop blocks' energies (running sums of those)
    const std::int64_t blockCount = count / hop;
    std::vector<double> sums (static_cast<size_t> (blockCount) + 1, 0.0);
    for (std::int64_t b = 0; b < blockCount; ++b)
    {
        double e = 0.0;
        for (std::int64_t i = b * hop; i < (b + 1) * hop; ++i)
            e += static_cast<double> (x[i]) * x[i];
        sums[static_cast<size_t> (b) + 1] = sums[static_cast<size_t> (b)] + e;
    }
    const std::int64_t span = std::max<std::int64_t> (window / hop, 1);
    const auto meanSquareAt = [&] (std::int64_t at) {
        const std::int64_t b = at / hop;
        return (sums[static_cast<size_t> (b + span)] - sums[static_cast<size_t> (b)]) / static_cast<double> (span * hop);
    };
    std::vector<std::pair<double, std::int64_t>> sounding;
    for (std::int64_t at = 0; at / hop + span <= blockCount && at + window <= count; at += hop)
    {
        const double db = 10.0 * std::log10 (meanSquareAt (at) + 1e-30);
        if (db > kSilentDb)
            sounding.push_back ({ db, at });
    }
    if (sounding.size() < 20)
        return none;
    const auto everySounding = sounding;
    const size_t quiet = std::max<size_t> (sounding.size() / 20, 1);
    std::nth_element (sounding.begin(), sounding.begin() + static_cast<std::ptrdiff_t> (quiet), sounding.end());
    sounding.resize (quiet);
    std::sort (sounding.begin(), sounding.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
    // at most kMostWindows of them, spread over the file
    const auto starts = spreadStarts (sounding, kMostWindows, window);

    double meanSquare = 0.0;
    for (const auto at : starts)
        meanSquare += meanSquareAt (at) / static_cast<double> (starts.size());

    const int bins = fftSize / 2 + 1;
    juce::dsp::FFT fft (fftOrderFor (fftSize));
    std::vector<float> buffer (2 * static_cast<size_t> (fftSize));
    std::vector<double> mean (static_cast<size_t> (bins), 0.0), one (static_cast<size_t> (bins));
    std::vector<double> flatness;
    for (const auto at : starts)
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        std::copy (x + at, x + at + window, buffer.begin());
        fft.performRealOnlyForwardTransform (buffer.data(), true);
        const auto* spectrum = reinterpret_cast<const std::complex<float>*> (buffer.data());
        for (int k = 0; k < bins; ++k)
            one[static_cast<size_t> (k)] = std::norm (spectrum[k]);
        flatness.push_back (spectralFlatness (one.data(), fftSize, rate));
        for (int k = 0; k < bins; ++k)
            mean[static_cast<size_t> (k)] += one[static_cast<size_t> (k)] / static_cast<double> (starts.size());
    }
    if (flatness.empty())
        return none;
    // (quiet stretches that hold a tone: the recording never pauses)
    if (upperMedian (std::move (flatness)) < kNoiseFlatness)
        return floorBetweenPartials (x, everySounding, window, fftSize, rate);

    // the median of each band (the floor between any partials that still sound there)
    NoiseFloor out;
    out.window = window;
    out.fftSize = fftSize;
    out.meanSquare = meanSquare;
    out.power = bandMedians (mean);
    return out;
}

} // namespace

namespace
{

// The transform of floor.fftSize points of the plain window of floor.window samples of x centred
// on `centre`, into `buffer`; false without a floor or where the window leaves x.
bool plainWindowSpectrum (const float* x, std::int64_t count, std::int64_t centre, const NoiseFloor& floor, std::vector<float>& buffer)
{
    const int W = floor.window, N = floor.fftSize;
    const std::int64_t from = centre - W / 2;
    if (! floor.present() || x == nullptr || from < 0 || from + W > count || N < W)
        return false;
    juce::dsp::FFT fft (fftOrderFor (N));
    buffer.assign (2 * static_cast<size_t> (N), 0.0f);
    std::copy (x + from, x + from + W, buffer.begin());
    fft.performRealOnlyForwardTransform (buffer.data(), true);
    return true;
}

// The strongest ratio to the floor's power of the greatest bins within a quarter of a semitone of
// the partials 1 to 8 of `hz` (below 8 kHz) in a transform of floor.fftSize points, bins up to
// `last`; 0 where none reads.
double strongestPartialOverFloor (const std::complex<float>* spectrum, int last, double rate, double hz, const NoiseFloor& floor)
{
    const int N = floor.fftSize;
    const double quarter = std::pow (2.0, 1.0 / 48.0);
    double best = 0.0;
    for (int h = 1; h <= 8 && h * hz < std::min (8000.0, 0.5 * rate); ++h)
    {
        const int k0 = static_cast<int> (std::floor (h * hz / quarter * N / rate)), k1 = static_cast<int> (std::ceil (h * hz * quarter * N / rate));
        for (int k = std::max (k0, 1); k <= std::min (k1, last); ++k)
            if (floor.power[static_cast<size_t> (k)] > 0.0)
                best = std::max (best, static_cast<double> (std::norm (spectrum[k])) / floor.power[static_cast<size_t> (k)]);
    }
    return best;
}

// The plain window's spectrum at `centre`, read against the floor up to its last bin.
struct FloorSpectrum
{
    std::vector<float> buffer;
    const std::complex<float>* bins = nullptr;
    int last = 0;
};

// False where there is nothing to read (no frequency, rate or window).
bool floorSpectrumAt (const float* x, std::int64_t count, double rate, std::int64_t centre, double hz, const NoiseFloor& floor,
                      FloorSpectrum& s)
{
    if (! (hz > 0.0) || ! (rate > 0.0) || ! plainWindowSpectrum (x, count, centre, floor, s.buffer))
        return false;
    s.bins = reinterpret_cast<const std::complex<float>*> (s.buffer.data());
    s.last = std::min (floor.fftSize / 2, static_cast<int> (floor.power.size()) - 1);
    return true;
}

constexpr double kNoPartialsDb = -120.0;

} // namespace

double partialsOverFloorDb (const float* x, std::int64_t count, double rate, std::int64_t centre, double hz, const NoiseFloor& floor)
{
    FloorSpectrum s;
    if (! floorSpectrumAt (x, count, rate, centre, hz, floor, s))
        return kNoPartialsDb;
    const double best = strongestPartialOverFloor (s.bins, s.last, rate, hz, floor);
    return best > 0.0 ? 10.0 * std::log10 (best) : kNoPartialsDb;
}

double partialsOverWindowNoiseDb (const float* x, std::int64_t count, double rate, std::int64_t centre, double hz, const NoiseFloor& floor)
{
    FloorSpectrum s;
    if (! floorSpectrumAt (x, count, rate, centre, hz, floor, s))
        return kNoPartialsDb;
    const int N = floor.fftSize, last = s.last;
    const auto* spectrum = s.bins;
    std::vector<double> over;
    for (int k = std::max (static_cast<int> (60.0 * N / rate), 1); k <= std::min (static_cast<int> (8000.0 * N / rate), last); ++k)
        if (floor.power[static_cast<size_t> (k)] > 0.0)
            over.push_back (static_cast<double> (std::norm (spectrum[k])) / floor.power[static_cast<size_t> (k)]);
    if (over.empty())
        return kNoPartialsDb;
    const auto mid = over.begin() + static_cast<std::ptrdiff_t> (over.size() / 2);
    std::nth_element (over.begin(), mid, over.end());
    // (a white floor's bins read its power times an exponential draw: their median ln 2 of it)
    const double lifted = std::max (1.0, *mid / std::log (2.0));
    const double best = strongestPartialOverFloor (spectrum, last, rate, hz, floor);
    return best > 0.0 ? 10.0 * std::log10 (best / lifted) : kNoPartialsDb;
}

double takeNoiseOff (double* p, const NoiseFloor& floor) noexcept
{
    double left = 0.0;
    for (size_t k = 0; k < floor.power.size(); ++k)
    {
        p[k] = std::max (p[k] - floor.power[k], 0.0);
        left += p[k];
    }
    return left;
}

} // namespace tq
