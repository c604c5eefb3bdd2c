// The analyser's envelope stages: LPC envelope and band shape, vowel template matching and
// formant tracking into jaw, tongue and reso.

#include "voice/engine/VoiceAnalyser.h"
#include "voice/engine/VoiceAnalyserDetail.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

using analyser_detail::clampTo;
using analyser_detail::kPi;

// Levinson-Durbin to the given order; false when the recursion becomes unstable.
bool levinson(const double* r, int order, double* a) noexcept
{
    // Needs order at most 15, as a holds order + 1 values in callers' arrays of 16, and r[0] above
    // zero, since the first step divides by it.
    double prev[16];
    std::fill(a, a + order + 1, 0.0);
    a[0] = 1.0;
    double e = r[0];
    for (int i = 1; i <= order; ++i)
    {
        double acc = r[i];
        for (int j = 1; j < i; ++j)
            acc += a[j] * r[i - j];
        // The reflection coefficient of this order. With r = {1, 0.5}, k is -0.5, so a[1] becomes
        // -0.5 and the error e drops from 1 to 0.75. A magnitude of 1 or more would leave no
        // positive error to divide by next time.
        const double k = -acc / e;
        if (std::abs(k) >= 1.0)
            return false;
        // The update reads a[i - j] after lower entries have already changed, so it works from a
        // copy of the previous order.
        std::copy(a, a + i, prev);
        for (int j = 1; j < i; ++j)
            a[j] = prev[j] + k * prev[i - j];
        a[i] = k;
        e *= 1.0 - k * k;
        if (e <= 0.0)
            return false;
    }
    return true;
}

// Decimates 4:1 around centres first + 4W, pre-emphasises and windows count values into y.
void decimateForLpc(const float* window, int first, int count, float* y) noexcept
{
    const auto& c = VoiceAnalyser::decimationLowpass();
    float prevU = 0.0f;
    for (int w = 0; w < count; ++w)
    {
        const int n = first + 4 * w;
        float u = 0.0f;
        // The taps reach 7 samples to each side of the centre; past either end of the window the
        // edge sample is repeated. With first 0 and count 256 the last centre is 1020, whose taps
        // would run to 1027.
        for (int l = 0; l < 15; ++l)
            u += c[static_cast<size_t>(l)] * window[clampTo(n - 7 + l, 0, VoiceAnalyser::kWindow - 1)];
        const float emphasised = u - 0.94f * prevU;
        prevU = u;
        // A Hamming weight that falls to 0.08 at both ends, which also damps the first value, the
        // one with no predecessor for pre-emphasis. count must be at least 2.
        y[w] = emphasised * (0.54f - 0.46f * std::cos(2.0f * static_cast<float>(kPi) * w / static_cast<float>(count - 1)));
    }
}

// Writes lags + 1 values. The sums are not divided by their shrinking number of terms, which keeps
// the sequence positive semidefinite, as levinson needs for reflection coefficients below 1.
void autocorrelate(const float* y, int count, int lags, double* r) noexcept
{
    for (int k = 0; k <= lags; ++k)
    {
        double s = 0.0;
        for (int i = k; i < count; ++i)
            s += static_cast<double>(y[i - k]) * y[i];
        r[k] = s;
    }
}

// Band levels of a dB envelope with its tilt removed, scaled to unit length; false when flat.
bool shapeFromDb(const float* e, float* shape) noexcept
{
    constexpr int n = VoiceAnalyser::kGridPoints;
    double si = 0.0, se = 0.0, sie = 0.0, sii = 0.0;
    for (int i = 0; i < n; ++i)
    {
        si += i;
        se += e[i];
        sie += i * static_cast<double>(e[i]);
        sii += static_cast<double>(i) * i;
    }
    // Least-squares line through the dB values over the grid index. Subtracting it removes both
    // overall gain and tilt, so loudness does not change the shape.
    const double den = n * sii - si * si;
    const double slope = std::abs(den) > 1e-9 ? (n * sie - si * se) / den : 0.0;
    const double intercept = (se - slope * si) / n;
    double bands[16];
    double norm = 0.0;
    for (int j = 0; j < 16; ++j)
    {
        double b = 0.0;
        for (int i = 8 * j; i < 8 * j + 8; ++i)
            b += e[i] - slope * i - intercept;
        bands[j] = b / 8.0;
        norm += bands[j] * bands[j];
    }
    norm = std::sqrt(norm);
    // Returns before shape is written, so callers have to fill it themselves.
    if (norm <= 1e-6)
        return false;
    for (int j = 0; j < 16; ++j)
        shape[j] = static_cast<float>(bands[j] / norm);
    return true;
}

}  // namespace

const std::array<float, 15>& VoiceAnalyser::decimationLowpass() noexcept
{
    // Built once on first use; C++ makes the initialisation of a local static thread-safe, so
    // analysers on several threads can share it.
    static const std::array<float, 15> taps = [] {
        std::array<float, 15> c {};
        for (int l = 0; l < 15; ++l)
        {
            const int m = l - 7;
            // Windowed sinc with its cutoff at 0.1 of the sample rate, below the 0.125 that
            // remains as Nyquist after 4:1 decimation: 4410 Hz against 5512.5 Hz at 44100. The
            // centre tap is the limit value 0.2, where the formula would divide by zero.
            const double h = m == 0 ? 0.2 : std::sin(0.6283185307179586 * m) / (kPi * m);
            const double w = 0.54 - 0.46 * std::cos(2.0 * kPi * l / 14.0);
            c[static_cast<size_t>(l)] = static_cast<float>(h * w);
        }
        // Scales the taps to sum to 1, so a constant input passes at unchanged level.
        double sum = 0.0;
        for (float v : c)
            sum += v;
        for (float& v : c)
            v = static_cast<float>(v / sum);
        return c;
    }();
    return taps;
}

// Fits a parabola through three log powers to place a peak between grid points. Reads both
// neighbours, so i must lie in 1..n - 2. Log values 1, 2, 1.5 give den -1.5 and delta 0.17, a
// shift towards the higher neighbour; the result lies on a logarithmic 150 to 3000 Hz scale.
double VoiceAnalyser::envelopePeakHz(const float* power, int n, int i) noexcept
{
    const float a = std::log(std::max(power[i - 1], 1e-12f));
    const float b = std::log(std::max(power[i], 1e-12f));
    const float c = std::log(std::max(power[i + 1], 1e-12f));
    const float den = a - 2.0f * b + c;
    const float delta = std::abs(den) > 1e-9f ? clampTo(0.5f * (a - c) / den, -0.5f, 0.5f) : 0.0f;
    return 150.0 * std::pow(20.0, (i + delta) / static_cast<double>(n - 1));
}

bool VoiceAnalyser::envelopeStage(Frame& out, Envelope& env) noexcept
{
    float y[256];
    decimateForLpc(window, 0, 256, y);
    double r[16];
    autocorrelate(y, 256, 14, r);
    // Smooths the autocorrelation across frames rather than the coefficients: a weighted mean of
    // valid autocorrelations is still valid, whereas averaged coefficients could be unstable. A
    // stored 1.0 and a new 2.0 give 1.45. The first frame is taken as it is.
    if (lpcHistoryValid)
    {
        for (int k = 0; k <= 14; ++k)
        {
            r[k] = lpcHistory[k] + 0.45 * (r[k] - lpcHistory[k]);
            lpcHistory[k] = r[k];
        }
    }
    else
    {
        std::copy(r, r + 15, lpcHistory);
        lpcHistoryValid = true;
    }
    // Acts like a faint noise floor that keeps the recursion well conditioned. It comes after the
    // history is stored, so it does not build up from frame to frame.
    r[0] *= 1.0001;
    if (r[0] <= 1e-9)
        return false;
    double a[16];
    if (! levinson(r, 14, a))
        return false;

    double sumPower = 0.0;
    for (int i = 0; i < kGridPoints; ++i)
    {
        // Evaluates the prediction polynomial at each grid frequency; the envelope is the inverse
        // of its squared magnitude. The prediction error is left out, so power is relative and
        // later stages compare it with meanPower, not with fixed levels.
        double re = 1.0, im = 0.0;
        for (int k = 1; k <= 14; ++k)
        {
            re += a[k] * gridCos[i][k];
            im -= a[k] * gridSin[i][k];
        }
        env.power[i] = static_cast<float>(1.0 / std::max(re * re + im * im, 1e-9));
        env.db[i] = 10.0f * std::log10(std::max(env.power[i], 1e-12f));
        sumPower += env.power[i];
    }
    env.meanPower = static_cast<float>(sumPower / kGridPoints);
    // A flat envelope only invalidates the shape. The stage still returns true because env is
    // complete and usable for formants.
    out.shapeValid = shapeFromDb(env.db, out.shape);
    if (! out.shapeValid)
        std::fill(std::begin(out.shape), std::end(out.shape), 0.0f);
    return true;
}

// Works on the second half of the window alone, with no smoothing over frames, so it reacts faster
// than envelopeStage. The shorter input gets a lower order and a stronger noise floor. The early
// returns leave the late fields of out untouched.
void VoiceAnalyser::lateShapeStage(Frame& out) noexcept
{
    float y[128];
    decimateForLpc(window, 512, 128, y);
    double r[16];
    autocorrelate(y, 128, 12, r);
    r[0] *= 1.001;
    if (r[0] <= 1e-9)
        return;
    double a[16];
    if (! levinson(r, 12, a))
        return;
    float q[kGridPoints], e[kGridPoints];
    double sum = 0.0, weighted = 0.0;
    for (int i = 0; i < kGridPoints; ++i)
    {
        double re = 1.0, im = 0.0;
        for (int k = 1; k <= 12; ++k)
        {
            re += a[k] * gridCos[i][k];
            im -= a[k] * gridSin[i][k];
        }
        q[i] = static_cast<float>(1.0 / std::max(re * re + im * im, 1e-9));
        e[i] = 10.0f * std::log10(std::max(q[i], 1e-12f));
        sum += q[i];
        weighted += static_cast<double>(q[i]) * i;
    }
    // Power-weighted mean grid index scaled to 0..1: equal power at points 0 and 127 alone would
    // give 0.5.
    out.lateCentroid = static_cast<float>(weighted / std::max(sum, 1e-9) / 127.0);
    out.lateShapeValid = shapeFromDb(e, out.lateShape);
    if (! out.lateShapeValid)
        std::fill(std::begin(out.lateShape), std::end(out.lateShape), 0.0f);
}

void VoiceAnalyser::vowelStage(Frame& out, int slotIndex) noexcept
{
    const SharedTemplates& t = templateSlots[slotIndex];
    // Clamped because count bounds the loops over the fixed-size arrays below.
    const int count = clampTo<std::int32_t>(t.count.load(std::memory_order_relaxed), 0, VowelTemplateTable::kMaxTemplates);
    float scores[VowelTemplateTable::kMaxTemplates];
    int vowels[VowelTemplateTable::kMaxTemplates];
    // Scores are dot products of unit vectors, so they stay within about -1..1 and -2 marks "none
    // yet". On a tie the lower template number stays best.
    float best = -2.0f, runner = -2.0f;
    int bestIndex = -1, runnerIndex = -1;
    for (int j = 0; j < count; ++j)
    {
        float s = 0.0f;
        for (int b = 0; b < 16; ++b)
            s += out.shape[b] * t.shape[j][b].load(std::memory_order_relaxed);
        scores[j] = s;
        vowels[j] = t.vowel[j].load(std::memory_order_relaxed);
        if (s > best)
        {
            runner = best;
            runnerIndex = bestIndex;
            best = s;
            bestIndex = j;
        }
        else if (s > runner)
        {
            runner = s;
            runnerIndex = j;
        }
    }
    // With no templates the vowel fields of out and the vowel run both stay as they were.
    if (bestIndex < 0)
        return;
    // The margin needs the best score of a different vowel; the runner-up may be just another
    // template of the winning one.
    float other = -2.0f;
    for (int j = 0; j < count; ++j)
        if (vowels[j] != vowels[bestIndex])
            other = std::max(other, scores[j]);

    out.vowel = vowels[bestIndex];
    const float bestTongue = t.tongue[bestIndex].load(std::memory_order_relaxed);
    const float bestJaw = t.jaw[bestIndex].load(std::memory_order_relaxed);
    if (runnerIndex >= 0)
    {
        // Blends in the runner-up by closeness. Equal scores give w = 1, a plain average; a score
        // 0.1 lower gives w = 0.135, so tongue positions 0.2 (best) and 0.6 (runner-up) yield
        // about 0.25.
        const float w = std::exp(clampTo(20.0f * (runner - best), -20.0f, 0.0f));
        out.vowelTongue = (w * t.tongue[runnerIndex].load(std::memory_order_relaxed) + bestTongue) / (1.0f + w);
        out.vowelJaw = (w * t.jaw[runnerIndex].load(std::memory_order_relaxed) + bestJaw) / (1.0f + w);
    }
    else
    {
        out.vowelTongue = bestTongue;
        out.vowelJaw = bestJaw;
    }
    // A lead of 0.25 over the nearest other vowel already gives the full margin, and so does a
    // table with a single vowel.
    out.vowelMargin = other > -1.9f ? clampTo(4.0f * (best - other), 0.0f, 1.0f) : 1.0f;
    float level = 1.0f;
    // Level against the held peak: 14 dB below it counts as 0, 8 dB below or louder as 1.
    if (levelPeakHold > 1e-9f)
        level = clampTo((20.0f * std::log10(std::max(out.rms, 1e-9f) / levelPeakHold) + 14.0f) / 6.0f, 0.0f, 1.0f);
    // The first frame of a vowel counts 0, so full stability takes nine equal frames in a row.
    vowelRun = out.vowel == lastVowel ? vowelRun + 1 : 0;
    lastVowel = out.vowel;
    out.vowelStability = clampTo(vowelRun / 8.0f, 0.0f, 1.0f);
    out.vowelConfidence = level * out.vowelMargin;
}

namespace
{

// Pushes x into a three-value median history (newest first); a fresh history takes x throughout.
float pushMedian(float* history, float x) noexcept
{
    // Positions are never negative, so a negative entry can mark an empty history.
    if (history[0] < 0.0f)
    {
        history[0] = history[1] = history[2] = x;
        return x;
    }
    history[2] = history[1];
    history[1] = history[0];
    history[0] = x;
    // Median of three: pushing 0.9 onto 0.5 and 0.2 returns 0.5, so a jump lasting one frame does
    // not get through.
    return std::max(std::min(history[0], history[1]), std::min(std::max(history[0], history[1]), history[2]));
}

float logPosition(double hz, float lowHz, float highHz) noexcept
{
    // The floor of 1.01 keeps the divisor positive when the range settings are equal or reversed.
    // With 250..900 Hz, 474 Hz lands at about 0.5.
    const double ratio = std::max(static_cast<double>(highHz) / lowHz, 1.01);
    return clampTo(static_cast<float>(std::log(hz / lowHz) / std::log(ratio)), 0.0f, 1.0f);
}

// Moves smoothed towards target by at most step (smoothed below 0 starts at the target).
float slew(float& smoothed, float target, float step) noexcept
{
    const float prev = smoothed < 0.0f ? target : smoothed;
    smoothed = prev + clampTo(target - prev, -step, step);
    return smoothed;
}

}  // namespace

void VoiceAnalyser::formantStage(Frame& out, const Envelope& env) noexcept
{
    constexpr int n = kGridPoints;
    const float* p = env.power;
    const float mean = env.meanPower;
    float prominence[n];
    {
        // Prefix sums give each point's mean over up to 25 neighbours without an inner loop. At
        // the grid ends the span is cut short, so point 0 averages 13 values.
        float prefix[n + 1];
        prefix[0] = 0.0f;
        for (int i = 0; i < n; ++i)
            prefix[i + 1] = prefix[i] + env.db[i];
        for (int i = 0; i < n; ++i)
        {
            const int a = std::max(0, i - 12), b = std::min(n - 1, i + 12);
            prominence[i] = env.db[i] - (prefix[b + 1] - prefix[a]) / static_cast<float>(b - a + 1);
        }
    }

    const float bLow = brightnessLow.load(std::memory_order_relaxed);
    const float bHigh = brightnessHigh.load(std::memory_order_relaxed);
    const float priorLow = f2PriorLowHz.load(std::memory_order_relaxed);
    const float priorHigh = f2PriorHighHz.load(std::memory_order_relaxed);
    const double t = clampTo((out.brightness - bLow) / std::max(bHigh - bLow, 0.001f), 0.0f, 1.0f);
    // The expected F2 moves geometrically with brightness: with the default settings, brightness
    // 0.5 gives about 1323 Hz.
    const double f2Prior = priorLow * std::pow(std::max(static_cast<double>(priorHigh) / priorLow, 1.01), t);
    auto f2Weight = [f2Prior](double f) {
        const double o = std::log2(f / f2Prior);
        // Weight 1 at the expected F2, about 0.52 an octave away and never below 0.45, so the
        // prior favours a candidate but does not exclude one.
        return 0.45 + 0.55 * std::exp(-2.0 * o * o);
    };
    double hz[n];
    for (int i = 0; i < n; ++i)
        hz[i] = gridHz(i);

    int i1 = -1, i2 = -1;
    double bestScore = 0.0;
    for (int i = 1; i <= n - 2; ++i)
    {
        // Strict on the left only, so a flat top counts once, at its left edge.
        if (! (p[i] > p[i - 1] && p[i] >= p[i + 1]))
            continue;
        // The lowest peak within 220..1000 Hz becomes F1. The continue keeps that peak from also
        // being taken as F2.
        if (i1 < 0)
        {
            if (hz[i] >= 220.0 && hz[i] <= 1000.0)
                i1 = i;
            continue;
        }
        if (hz[i] >= 600.0 && hz[i] <= 2800.0 && hz[i] > 1.25 * hz[i1])
        {
            // Clear peaks compete on power alone; only weaker ones are weighed by the prior.
            const double score = p[i] >= 1.35f * mean ? p[i] : p[i] * f2Weight(hz[i]);
            if (score > bestScore)
            {
                bestScore = score;
                i2 = i;
            }
        }
    }
    // Tested only after the scan, since the F2 limits were built on this peak. Dropping F1 here
    // also discards F2 below, and both are searched again.
    if (i1 >= 0 && p[i1] < 1.8f * mean)
        i1 = -1;
    const auto strongEnough = [&](int i, float factor) {
        return p[i] >= factor * mean || (prominence[i] >= 4.0f && p[i] >= 0.5f * mean);
    };
    const bool f2Survived = i2 >= 0 && i1 >= 0 && strongEnough(i2, 1.6f);
    if (! f2Survived)
    {
        i2 = -1;
        // The second search takes the strongest grid point, peak or not, at a lower threshold, so
        // an F1 just rejected can return.
        if (i1 < 0)
        {
            int best = -1;
            for (int i = 1; i <= n - 2; ++i)
                if (hz[i] >= 220.0 && hz[i] <= 1000.0 && (best < 0 || p[i] > p[best]))
                    best = i;
            if (best >= 0 && p[best] >= 1.15f * mean)
                i1 = best;
        }
        const double low = i1 < 0 ? 600.0 : std::max(1.25 * hz[i1], 600.0);
        double best = 0.0;
        int bestIndex = -1;
        for (int i = 1; i <= n - 2; ++i)
        {
            if (hz[i] < low || hz[i] > 2800.0 || (i1 >= 0 && std::abs(i - i1) < 6))
                continue;
            const double score = f2Weight(hz[i]) * p[i];
            if (score > best)
            {
                best = score;
                bestIndex = i;
            }
        }
        if (bestIndex >= 0 && strongEnough(bestIndex, 1.15f))
            i2 = bestIndex;
    }

    const int found = (i1 >= 0 ? 1 : 0) + (i2 >= 0 ? 1 : 0);
    if (found > 0)
    {
        // Mean prominence of the formants found, mapped from 3..13 dB to 0..1: 9 dB and 7 dB give
        // 0.5. With none found, reso keeps its value.
        const float sum = (i1 >= 0 ? prominence[i1] : 0.0f) + (i2 >= 0 ? prominence[i2] : 0.0f);
        out.reso = clampTo((sum / found - 3.0f) / 10.0f, 0.0f, 1.0f);
    }

    const float lock = templateLock.load(std::memory_order_relaxed);
    // Lock 0.8, confidence 1 and stability 0.5 pull positions 40 percent of the way to the
    // template.
    const float blend = clampTo(lock * out.vowelConfidence * out.vowelStability, 0.0f, 1.0f);
    const auto strength = [mean](float power, float factor) {
        const float s = mean > 1e-9f ? power / (factor * mean) : 1.0f;
        return clampTo(s, 0.3f, 1.0f);
    };

    // A formant's position in its range, pulled towards the template position, median of three.
    const auto position = [&](int i, float& hzOut, float lowHz, float highHz, float templatePos, float* history) {
        // The frequency is reported as measured; only the position is blended and median filtered.
        hzOut = static_cast<float>(envelopePeakHz(p, n, i));
        float x = logPosition(hzOut, lowHz, highHz);
        if (templatePos >= 0.0f)
            x = blend * templatePos + (1.0f - blend) * x;
        return pushMedian(history, x);
    };

    if (i1 >= 0)
    {
        const float m = position(i1, out.f1Hz, f1Min.load(std::memory_order_relaxed), f1Max.load(std::memory_order_relaxed),
                                 out.vowelJaw, jawHistory);
        // The median history fills from every found F1, but jaw moves only from a voiced run of 4,
        // so by then it rests on settled values. A weak peak cuts the 0.18 step to as little as
        // 0.054.
        if (voicedRun >= 4)
            out.jaw = slew(jawSmoothed, m, 0.18f * strength(p[i1], 1.8f));
    }

    if (i2 >= 0)
    {
        tongueMissingFrames = 0;
        const float m = position(i2, out.f2Hz, f2Min.load(std::memory_order_relaxed), f2Max.load(std::memory_order_relaxed),
                                 out.vowelTongue, tongueHistory);
        if (voicedRun >= 4)
        {
            // A stable vowel holds the tongue steadier: at stability 1 the largest step is 0.063.
            const float rate = 1.0f - 0.65f * out.vowelStability;
            out.tongue = slew(tongueSmoothed, m, 0.18f * rate * strength(p[i2], 1.6f));
        }
    }
    else if (i1 >= 0 && voicedRun >= 4)
    {
        const float t2 = logPosition(f2Prior, f2Min.load(std::memory_order_relaxed), f2Max.load(std::memory_order_relaxed));
        float target;
        int needed;
        if (out.vowelTongue >= 0.0f && out.vowelConfidence > 0.5f)
        {
            target = out.vowelTongue;
            needed = 2;
        }
        else if (t2 < 0.45f)
        {
            target = t2;
            needed = 10;
        }
        else
        {
            return;
        }
        if (++tongueMissingFrames >= needed)
        {
            // The last five targets are kept in a ring and their median is followed, so a switch
            // between template and prior does not jerk the tongue. An even count takes the upper
            // middle value.
            tongueFallback[tongueFallbackPos] = target;
            tongueFallbackPos = (tongueFallbackPos + 1) % 5;
            tongueFallbackCount = std::min(tongueFallbackCount + 1, 5);
            float held[5];
            const int count = clampTo(tongueFallbackCount, 1, 5);
            for (int i = 0; i < count; ++i)  // insertion sort, ascending
            {
                int j = i;
                for (; j > 0 && held[j - 1] > tongueFallback[i]; --j)
                    held[j] = held[j - 1];
                held[j] = tongueFallback[i];
            }
            out.tongue = slew(tongueSmoothed, held[count / 2], 0.027f);
        }
    }
}

}  // namespace tq
