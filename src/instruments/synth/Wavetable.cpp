/*
 * Builds tables of single-cycle waveforms and reads them back. Both factory routes end in the
 * generate step: time-sampled kinds are averaged into frames and transformed to spectra first,
 * while spectral kinds write harmonic bins directly. That step cuts each spectrum to the harmonic
 * limit of every level, transforms back, and scales the whole table by one peak. The basic shapes
 * skip the transform and sum sines instead. Finished factory tables are shared through a
 * mutex-guarded cache of weak references, and an atomic counter tracks how many tables exist.
 */
#include "instruments/synth/Wavetable.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tq
{
namespace
{

constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;
constexpr int N = Wavetable::frameSize;

std::atomic<int> liveTables { 0 };

// Harmonic amplitudes of the classic shapes in the order sine, triangle, saw, square.
double classicAmplitude(int shape, int h)
{
    // The constants bring each full series to a peak near 1, so crossfades between shapes stay
    // level. The triangle flips sign on every second odd harmonic: h = 3 gives 3 % 4 = 3, so -8 /
    // (9 pi^2), about -0.09.
    switch (shape)
    {
        case 0: return h == 1 ? 1.0 : 0.0;
        case 1:
            if ((h & 1) == 0)
                return 0.0;
            return 8.0 / (pi * pi) * ((h % 4 == 1) ? 1.0 : -1.0) / (double(h) * h);
        case 2: return 2.0 / pi * ((h & 1) ? 1.0 : -1.0) / h;
        case 3: return (h & 1) ? 4.0 / (pi * h) : 0.0;
        default: return 0.0;
    }
}

// Puts harmonic h of amplitude a and phase p (a sin(2 pi h n / N + p)) into a spectrum.
void setHarmonic(Wavetable::Spectrum& s, int h, double a, double p = 0.0)
{
    // Bin 0 and bin N / 2 have no separate mirror bin, so the conjugate pair below exists just for
    // harmonics 1 to 1023.
    if (h <= 0 || h >= N / 2)
        return;
    // a sin(theta + p) = a / (2i) (e^{i(theta+p)} - e^{-i(theta+p)}); the inverse divides by N.
    const std::complex<double> bin = std::complex<double>(0.0, -0.5 * a * N) * std::polar(1.0, p);
    // With a = 1 and p = 0 this is -1024i and its mirror +1024i, which the inverse turns into
    // exactly sin(theta). The conjugate mirror is what makes the output real.
    s[size_t(h)] = bin;
    s[size_t(N - h)] = std::conj(bin);
}

// Ideal basic shapes at x in 0..1 (1 Saw, 2 Triangle, 3 Square, 4 Pulse, else Sine).
double idealShape(int index, double x)
{
    // Saw and triangle start at zero and rise, in phase with the sine series used for the levels.
    // The pulse rests at -1/3 so that its mean is 0.25 - 0.75 / 3 = 0, since the levels hold no
    // constant part.
    switch (index)
    {
        case 1: return x < 0.5 ? 2.0 * x : 2.0 * x - 2.0;
        case 2: return x < 0.25 ? 4.0 * x : (x < 0.75 ? 2.0 - 4.0 * x : 4.0 * x - 4.0);
        case 3: return x < 0.5 ? 1.0 : -1.0;
        case 4: return x < 0.25 ? 1.0 : -1.0 / 3.0;
        default: return std::sin(twoPi * x);
    }
}

}  // namespace

// The length must be a power of two, because both the index reversal and the block doubling halve
// or double it down to single elements.
void fftInPlace(std::vector<std::complex<double>>& a, bool inverse)
{
    const size_t n = a.size();
    // j tracks i with its bits reversed, by adding one from the top bit downwards. For n = 8, i =
    // 1, 2, 3 gives j = 4, 2, 6. Swapping just when i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Each round merges pairs of finished half-length transforms into blocks of len, which relies
    // on the reversed order set up above.
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = (inverse ? twoPi : -twoPi) / double(len);
        const std::complex<double> wlen(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len)
        {
            // The rotation restarts at 1 for each block, so rounding error from the repeated
            // multiplication does not carry from one block to the next.
            std::complex<double> w(1.0, 0.0);
            for (size_t j = 0; j < len / 2; ++j)
            {
                const auto u = a[i + j];
                const auto v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= wlen;
            }
        }
    }
    // Scaling in the inverse alone means a forward transform followed by an inverse restores the
    // input.
    if (inverse)
        for (auto& x : a)
            x /= double(n);
}

Wavetable::Wavetable()
{
    // Allocation comes before the count: if it throws, the destructor does not run, so the counter
    // must not have been raised yet.
    allocate(1);
    ++liveTables;
}

Wavetable::~Wavetable()
{
    // The samples come from aligned_alloc, so they must go back through free and not delete.
    std::free(levels);
    --liveTables;
}

int liveWavetableCount() noexcept
{
    return liveTables.load();
}

void Wavetable::allocate(int frames)
{
    // Replaces any earlier block, so pointers obtained from the table before this call become
    // invalid.
    std::free(levels);
    numFrames = frames;
    // One frame takes 8 * 2048 * 4 = 65536 bytes. Any frame count gives a multiple of 32, as
    // aligned_alloc expects for this alignment.
    const size_t bytes = size_t(frames) * numLevels * N * sizeof(float);
    // On failure the member is left null, so the destructor's free does nothing.
    levels = static_cast<float*>(std::aligned_alloc(32, bytes));
    if (levels == nullptr)
        throw std::bad_alloc();
    std::memset(levels, 0, bytes);
}

std::unique_ptr<Wavetable> Wavetable::generate(const std::vector<Spectrum>& spectra, const juce::String& tableName)
{
    auto table = std::make_unique<Wavetable>();
    // At least one frame is made, so an empty list yields a single silent frame; spectra past
    // maxFrames are dropped.
    const int frames = std::clamp(static_cast<int>(spectra.size()), 1, maxFrames);
    table->allocate(frames);
    table->raw.assign(size_t(frames) * N, 0.0f);
    table->name = tableName;

    std::vector<std::complex<double>> work(N);
    for (int f = 0; f < frames && f < static_cast<int>(spectra.size()); ++f)
    {
        const auto& spectrum = spectra[size_t(f)];
        // A spectrum with too few bins leaves its frame at the zeros written earlier, and the
        // later frames keep their positions.
        if (spectrum.size() < size_t(N))
            continue;
        // Pass -1 fills the raw frame; passes 0 to 7 fill the levels.
        for (int pass = -1; pass < numLevels; ++pass)
        {
            // 1023 is the last harmonic below N / 2. Level 3, for comparison, keeps 256 >> 3 = 32.
            const int top = pass < 0 ? 1023 : harmonicsInLevel(pass);
            // The transform overwrites work with samples, so it must be cleared before each pass.
            // Bin 0 is not copied afterwards, which removes any constant offset from the frame.
            std::fill(work.begin(), work.end(), std::complex<double>());
            for (int h = 1; h <= top; ++h)
            {
                work[size_t(h)] = spectrum[size_t(h)];
                work[size_t(N - h)] = spectrum[size_t(N - h)];
            }
            fftInPlace(work, true);
            float* out = pass < 0 ? table->raw.data() + size_t(f) * N : table->levelData(f, pass);
            for (int n = 0; n < N; ++n)
                out[n] = static_cast<float>(work[size_t(n)].real());
        }
    }

    // One peak is taken over level 0 of all frames, so loudness differences between frames
    // survive. The other levels and the raw frames get the same divisor and are not themselves
    // limited to 1.
    float peak = 0.0f;
    for (int f = 0; f < frames; ++f)
    {
        const float* l0 = table->getLevel(f, 0);
        for (int n = 0; n < N; ++n)
            peak = std::max(peak, std::abs(l0[n]));
    }
    // A silent table has peak 0 and is left alone to avoid dividing by zero.
    if (peak > 0.0f)
    {
        const size_t total = size_t(frames) * numLevels * N;
        for (size_t i = 0; i < total; ++i)
            table->levels[i] /= peak;
        for (auto& s : table->raw)
            s /= peak;
    }
    return table;
}

std::unique_ptr<Wavetable> Wavetable::fromFrames(const float* samples, std::size_t count, const juce::String& tableName)
{
    // 5000 samples give 5000 / 2048 = 2 frames and the last 904 are unused. Fewer than 2048 still
    // give one frame.
    const int frames = static_cast<int>(std::clamp<std::size_t>(count / N, 1, maxFrames));
    std::vector<Spectrum> spectra(static_cast<size_t>(frames), Spectrum(N));
    for (int f = 0; f < frames; ++f)
    {
        auto& s = spectra[size_t(f)];
        for (int n = 0; n < N; ++n)
        {
            const size_t i = size_t(f) * N + size_t(n);
            // Positions past count become zero, which pads a single short frame without reading
            // beyond the input.
            s[size_t(n)] = i < count ? std::complex<double>(samples[i], 0.0) : std::complex<double>();
        }
        fftInPlace(s, false);
    }
    return generate(spectra, tableName);
}

std::unique_ptr<Wavetable> Wavetable::basicShape(int index)
{
    auto table = std::make_unique<Wavetable>();
    table->name = oscShapeName(index);
    std::vector<double> acc(size_t(numLevels) * N, 0.0);
    const double w = 0.25;
    // Amplitudes here omit constant factors such as 2 / pi, because the division by the peak below
    // cancels them.
    for (int h = 1; h <= 256; ++h)
    {
        double a = 0.0, p = 0.0;
        switch (index)
        {
            case 0: a = h == 1 ? 1.0 : 0.0; break;
            case 1: a = ((h & 1) ? 1.0 : -1.0) / h; break;
            case 2: a = (h & 1) ? ((h % 4 == 1) ? 1.0 : -1.0) / (double(h) * h) : 0.0; break;
            case 3: a = (h & 1) ? 1.0 / h : 0.0; break;
            case 4:
                // With the phase p each term equals cos(theta - h pi w), centring the pulse on w /
                // 2 so that it is high from 0 to w. For h = 1, a = sin(pi / 4), about 0.707, and p
                // = pi / 4.
                a = std::sin(h * pi * w) / h;
                p = pi / 2.0 - h * pi * w;
                break;
            default: break;
        }
        if (a == 0.0)
            continue;
        for (int n = 0; n < N; ++n)
        {
            const double v = a * std::sin(twoPi * h * n / N + p);
            // Harmonic 100 is added to levels 0 (limit 256) and 1 (limit 128), but not to level 2
            // (limit 64).
            for (int L = 0; L < numLevels; ++L)
                if (harmonicsInLevel(L) >= h)
                    acc[size_t(L) * N + size_t(n)] += v;
        }
    }
    // Reads the first N entries, which are level 0. Sharing that peak keeps the volume steady when
    // a voice changes level.
    double peak = 0.0;
    for (int n = 0; n < N; ++n)
        peak = std::max(peak, std::abs(acc[size_t(n)]));
    for (int L = 0; L < numLevels; ++L)
    {
        float* out = table->levelData(0, L);
        for (int n = 0; n < N; ++n)
            out[n] = static_cast<float>(peak > 0.0 ? acc[size_t(L) * N + size_t(n)] / peak : acc[size_t(L) * N + size_t(n)]);
    }
    table->raw.resize(N);
    for (int n = 0; n < N; ++n)
        table->raw[size_t(n)] = static_cast<float>(idealShape(index, double(n) / N));
    return table;
}

int Wavetable::levelForIncrement(double inc) noexcept
{
    // Written as a negated test so that NaN, as well as zero and negative increments, takes level
    // 0.
    if (! (inc > 0.0))
        return 0;
    // x is how many harmonics fit up to Nyquist. At 440 Hz and 48000 samples per second, inc is
    // about 0.00917 and x about 54.5, so level 3 with 32 harmonics is chosen.
    const double x = 0.5 / inc;
    if (x >= 256.0) return 0;
    if (x >= 128.0) return 1;
    if (x >= 64.0) return 2;
    if (x >= 32.0) return 3;
    if (x >= 16.0) return 4;
    if (x >= 8.0) return 5;
    if (x >= 4.0) return 6;
    return 7;
}

float Wavetable::sampleAt(double phase, int level) const noexcept
{
    return readCubic(getLevel(0, std::clamp(level, 0, numLevels - 1)), phase);
}

juce::String oscShapeName(int shape)
{
    // The order matches idealShape and basicShape, but not classicAmplitude, where triangle comes
    // before saw.
    static const char* const names[] = { "Sine", "Saw", "Triangle", "Square", "Pulse" };
    return shape >= 0 && shape < 5 ? juce::String(names[shape]) : juce::String("?");
}

juce::String factoryWavetableName(int kind)
{
    // The position is the kind number used by the switches below, so reordering names would
    // relabel existing sounds.
    static const char* const names[numFactoryWavetables] = {
        "Shape Morph", "Pulse Width", "Harmonic Build", "Sync Sweep", "FM Bell",      "Wavefold",
        "Vowel",       "Bit Steps",   "Odd to Even",    "Shape Steps", "Phase Bend",  "Drawbars",
        "Formant Sweep", "Soft Clip", "Ring Mod",       "Tilt",        "Scatter",     "Rectify"
    };
    return names[std::clamp(kind, 0, numFactoryWavetables - 1)];
}

namespace
{

bool isTimeDomainKind(int kind)
{
    // This list must match the cases of timeDomainSample; the remaining kinds are handled in
    // spectralFrame. A kind listed on the wrong side produces silence.
    switch (kind)
    {
        case 3: case 4: case 5: case 7: case 10: case 13: case 14: case 17: return true;
        default: return false;
    }
}

double timeDomainSample(int kind, double t, double x)
{
    switch (kind)
    {
        case 3:
        {
            // r runs from 1 to 8 ramps per cycle. At t = 0.5 it is 4.5, so the last ramp is cut
            // halfway by the wrap to the next cycle.
            const double r = 1.0 + 7.0 * t;
            const double v = r * x;
            return 2.0 * (v - std::floor(v)) - 1.0;
        }
        case 4: return std::sin(twoPi * x + 7.0 * t * std::sin(3.0 * twoPi * x));
        case 5: return std::sin((1.0 + 7.0 * t) * pi / 2.0 * std::sin(twoPi * x));
        case 7:
        {
            // 64 * 0.046875 = 3, so the steps on each side of zero fall from 64 to 3 as t goes
            // from 0 to 1.
            const double q = std::round(64.0 * std::pow(0.046875, t));
            return std::round(q * std::sin(twoPi * x)) / q;
        }
        case 10:
        {
            // The first half of the sine is squeezed into 0..d. d shrinks from 0.5 to 0.03 and
            // stays above zero, so the division is defined.
            const double d = 0.5 - 0.47 * t;
            const double ph = x < d ? 0.5 * x / d : 0.5 + 0.5 * (x - d) / (1.0 - d);
            return std::sin(twoPi * ph);
        }
        case 13:
        {
            const double a = 1.0 + 11.0 * t * t;
            // Dividing by tanh(a) holds the peak at 1 as the drive grows.
            return std::tanh(a * std::sin(twoPi * x)) / std::tanh(a);
        }
        case 14:
        {
            const double a = 1.0 + 7.0 * t;
            // Crossfading the whole ratios m and m + 1 keeps every frame periodic; a fractional
            // ratio would jump at the cycle's end. For t = 0.5, a = 4.5 mixes ratios 4 and 5
            // equally.
            const double m = std::floor(a);
            const double g = a - m;
            return std::sin(twoPi * x)
                   * (g * std::sin(twoPi * (m + 1.0) * x + 0.5) + (1.0 - g) * std::sin(twoPi * m * x + 0.5));
        }
        case 17:
        {
            const double s = std::sin(twoPi * x);
            // 1 / pi is the mean of a half-rectified sine and 2 / pi that of a fully rectified
            // one, so subtracting them centres the wave. Both branches give 2 * half at t = 0.5.
            const double half = std::max(s, 0.0) - 1.0 / pi;
            if (t < 0.5)
                return 4.0 * t * half + (1.0 - 2.0 * t) * s;
            return 2.0 * (2.0 * t - 1.0) * (std::abs(s) - 2.0 / pi) + 2.0 * (2.0 - 2.0 * t) * half;
        }
        default: return 0.0;
    }
}

double signedHarmonic(int h)
{
    return ((h & 1) ? 1.0 : -1.0) / h;
}

std::uint32_t scatterHash(std::uint32_t h, std::uint32_t c)
{
    const std::uint32_t m = 1540483477u;
    // Unsigned products wrap by definition, so the same harmonic and column give the same 16-bit
    // value on each build.
    const std::uint32_t d = (h * 19349663u) ^ (c * 73856093u);
    const std::uint32_t e = (d ^ ((d ^ m) >> 13) ^ m) * m;
    return ((e >> 15) ^ e) & 0xFFFFu;
}

double lerp(double a, double b, double g)
{
    return a + (b - a) * g;
}

// Fills the harmonic amplitudes (and phases) of a spectral kind's frame at position t.
void spectralFrame(int kind, int frame, double t, Wavetable::Spectrum& s)
{
    // Rows are stops along t and columns are peak centres, on a scale where harmonic h lies at 110
    // h. A centre of 800 thus peaks near harmonic 7.
    static const double vowels[5][3] = {
        { 800, 1150, 2900 }, { 400, 1600, 2700 }, { 300, 2300, 3000 }, { 450, 800, 2830 }, { 325, 700, 2530 }
    };
    static const double drawbars[5][6] = {
        { 1, 0, 0, 0, 0, 0 },         { 1, 0.8, 0, 0.5, 0, 0 },     { 1, 0.8, 0.6, 0.6, 0.3, 0.2 },
        { 1, 0.5, 0.8, 0.3, 0.6, 0.6 }, { 1, 1, 1, 1, 1, 1 }
    };
    static const int drawbarHarmonics[6] = { 1, 2, 3, 4, 6, 8 };

    // 256 is the limit of level 0, so higher harmonics would reach none of the levels.
    for (int h = 1; h <= 256; ++h)
    {
        double a = 0.0, p = 0.0;
        switch (kind)
        {
            case 0:
            {
                const double e = 3.0 * t;
                // The cap at 2 makes t = 1 read as f = 2, g = 1, the pure last shape, rather than
                // stepping past it.
                const int f = std::min(static_cast<int>(std::floor(e)), 2);
                const double g = e - f;
                a = classicAmplitude(f + 1, h) * g + classicAmplitude(f, h) * (1.0 - g);
                break;
            }
            case 1:
            {
                const double w = 0.5 - 0.47 * t;
                a = std::sin(h * pi * w) / h;
                p = pi / 2.0 - h * pi * w;
                break;
            }
            case 2:
            {
                const double d = std::pow(256.0, t);
                // The harmonic just above d fades in: with d = 16.5, harmonic 17 gets 17.5 - 17 =
                // 0.5.
                const double weight = h <= d ? 1.0 : (h < d + 1.0 ? d + 1.0 - h : 0.0);
                a = signedHarmonic(h) * weight;
                break;
            }
            case 6:
            {
                const double c = 4.0 * t;
                const int v = std::min(static_cast<int>(std::floor(c)), 3);
                const double g = c - v;
                static const double w[3] = { 1.0, 0.6, 0.3 };
                static const double B[3] = { 90.0, 130.0, 170.0 };
                double sum = 0.0;
                for (int k = 0; k < 3; ++k)
                {
                    const double F = (1.0 - g) * vowels[v][k] + g * vowels[v + 1][k];
                    // Each peak falls to half its height at a distance of B[k] from its centre.
                    const double z = (110.0 * h - F) / B[k];
                    sum += w[k] / (1.0 + z * z);
                }
                a = signedHarmonic(h) * sum;
                break;
            }
            case 8:
                // The fundamental stays at (1 - t) + t = 1 while the other odd harmonics fade out
                // and the even ones fade in.
                if (h & 1)
                    a = (1.0 - t) / h + (h == 1 ? t : 0.0);
                else
                    a = t / h;
                break;
            // Integer division gives blocks of 16 frames without crossfades: frame 40 gives 160 /
            // 64 = 2, the saw.
            case 9: a = classicAmplitude(std::min(4 * frame / 64, 3), h); break;
            case 11:
            {
                const double c = 4.0 * t;
                const int r = std::min(static_cast<int>(std::floor(c)), 3);
                const double g = c - r;
                for (int b = 0; b < 6; ++b)
                    if (drawbarHarmonics[b] == h)
                        a = 0.5 * lerp(drawbars[r][b], drawbars[r + 1][b], g);
                break;
            }
            case 12:
            {
                const double F = 200.0 * std::pow(20.0, t);
                const double z = (110.0 * h - F) / (0.12 * F + 60.0);
                // The added 0.15 keeps harmonics far from the moving peak audible.
                a = signedHarmonic(h) * (1.0 / (1.0 + z * z) + 0.15);
                break;
            }
            case 15: a = 1.0 / std::pow(double(h), 2.0 - 1.5 * t); break;
            case 16:
                if (h == 1)
                    a = 1.0;
                else
                {
                    const double b = 3.0 * t;
                    // Four hashed sets, 0 to 3, are crossfaded along t; the cap keeps c + 1 at 3
                    // or less.
                    const int c = std::min(static_cast<int>(std::floor(b)), 2);
                    const double r0 = scatterHash(std::uint32_t(h), std::uint32_t(c)) / 65535.0;
                    const double r1 = scatterHash(std::uint32_t(h), std::uint32_t(c + 1)) / 65535.0;
                    a = lerp(r0, r1, b - c) / std::sqrt(double(h));
                }
                break;
            default: break;
        }
        if (a != 0.0)
            setHarmonic(s, h, a, p);
    }
}

}  // namespace

std::shared_ptr<Wavetable> sharedFactoryWavetable(int kind)
{
    static std::mutex lock;
    static std::weak_ptr<Wavetable> built[numFactoryWavetables];
    kind = std::clamp(kind, 0, numFactoryWavetables - 1);
    // The lock is held during the build, so a second caller for the same kind waits and receives
    // that table instead of building another.
    const std::lock_guard<std::mutex> guard(lock);
    if (auto table = built[kind].lock())
        return table;
    std::shared_ptr<Wavetable> table = buildFactoryWavetable(kind);
    // Storing a weak reference lets the table be freed with its last user; a later request then
    // builds it again.
    built[kind] = table;
    return table;
}

std::unique_ptr<Wavetable> buildFactoryWavetable(int kind)
{
    kind = std::clamp(kind, 0, numFactoryWavetables - 1);
    const int frames = 64;
    const auto tableName = factoryWavetableName(kind);

    if (isTimeDomainKind(kind))
    {
        std::vector<float> samples(size_t(frames) * N);
        for (int i = 0; i < frames; ++i)
        {
            // Dividing by 63 makes the last of the 64 frames land exactly on t = 1.
            const double t = i / 63.0;
            for (int n = 0; n < N; ++n)
            {
                double sum = 0.0;
                // Averaging eight points within each sample step softens hard edges, which reduces
                // the aliasing that the later harmonic cut could not remove.
                for (int k = 0; k < 8; ++k)
                    sum += timeDomainSample(kind, t, (n + k / 8.0) / N);
                samples[size_t(i) * N + size_t(n)] = static_cast<float>(sum / 8.0);
            }
        }
        return Wavetable::fromFrames(samples.data(), samples.size(), tableName);
    }

    std::vector<Wavetable::Spectrum> spectra(static_cast<size_t>(frames), Wavetable::Spectrum(N));
    for (int i = 0; i < frames; ++i)
        spectralFrame(kind, i, i / 63.0, spectra[size_t(i)]);
    auto table = Wavetable::generate(spectra, tableName);

    if (kind == 9)
    {
        // The raw frames show the ideal shapes: sine, then the basic triangle, saw and square.
        static const int basicIndex[4] = { 0, 2, 1, 3 };
        // Only the raw frames are replaced; the levels stay band-limited. The block formula below
        // must match case 9 of spectralFrame, or the drawn shape would differ from the one heard.
        auto& raw = table->raw;
        for (int i = 0; i < frames; ++i)
        {
            const int shape = basicIndex[std::min(4 * i / 64, 3)];
            for (int n = 0; n < N; ++n)
                raw[size_t(i) * N + size_t(n)] = static_cast<float>(idealShape(shape, double(n) / N));
        }
    }
    return table;
}

}  // namespace tq
