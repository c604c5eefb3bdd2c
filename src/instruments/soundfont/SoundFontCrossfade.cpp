// Bend-zone crossfade: while a channel is bent far enough that another recording of the
// preset lies closer to the sounding pitch, a copy of the voice starts on that recording at a
// matching point of its waveform and loudness, and the two crossfade.

#include "instruments/soundfont/SoundFontEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tq
{

namespace
{

// In steps of levelBlock output samples, so one contour spans 32 * 240 = 7680 output samples.
constexpr int contourLength = 32;
constexpr int levelBlock = 240;

// Loop ends are inclusive, so the loop is b - a + 1 frames long. With a = 100 and b = 199, x = 250
// wraps to 150, while 199.5 stays put so that the reader can interpolate from the last loop frame
// back to the first. Positions before a pass unchanged, and a >= b means no loop.
double wrapIntoLoop(double x, double a, double b)
{
    if (a < b && x >= b + 1.0)
        x = std::fmod(x - a, b - a + 1.0) + a;
    return x;
}

bool regionLoops(const SoundFontRegion& r) { return r.loopMode != 0 && r.loopStart < r.loopEnd; }

}  // namespace

// The key at which the region plays at its recorded pitch, in fractional semitones; tune is in
// cents. Key centre 60 with tune 50 gives 59.5. Comparing it with a bent pitch is only meaningful
// at full key tracking, hence the keyTrack tests in checkBendZone.
double SoundFontEngine::regionRootPitch(const SoundFontRegion& r)
{
    return r.keyCenter - r.transpose - r.tune / 100.0;
}

// Fills the table of mean-square levels in dB, one per 240 source frames, that the coarse
// placement reads. Once filled it is reused, and an empty table merely switches the coarse search
// off.
bool SoundFontEngine::computeBlockLevels()
{
    if (!blockLevels.empty())
        return true;
    if (sampleCount <= 0)
        return false;
    try
    {
        // The extra block takes the remainder; when sampleCount is a multiple of 240 it is empty
        // and gets the silence level.
        const std::int32_t count = sampleCount / levelBlock + 1;
        std::vector<float> levels(static_cast<std::size_t>(count));
        for (std::int32_t b = 0; b < count; ++b)
        {
            const std::int64_t from = static_cast<std::int64_t>(b) * levelBlock;
            const std::int64_t to = std::min<std::int64_t>(from + levelBlock, sampleCount);
            if (to <= from)
            {
                levels[static_cast<std::size_t>(b)] = -100.0f;
                continue;
            }
            double sum = 0;
            for (std::int64_t i = from; i < to; ++i)
                sum += static_cast<double>(samples[static_cast<std::size_t>(i)]) * samples[static_cast<std::size_t>(i)];
            // The 1e-10 keeps the logarithm finite and puts digital silence at -100 dB.
            levels[static_cast<std::size_t>(b)] = static_cast<float>(10.0 * std::log10(sum / static_cast<double>(to - from) + 1e-10));
        }
        // The member is replaced only after the local table is complete, so a failed allocation
        // leaves it empty.
        blockLevels = std::move(levels);
        blockLevelCount = count;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

float SoundFontEngine::readFrameLinear(const SoundFontRegion& r, double a, double b, double x) const
{
    x = wrapIntoLoop(x, a, b);
    // Written as a negated comparison so that a NaN position also yields silence instead of an
    // index.
    if (!(x >= r.offset) || x >= r.end)
        return 0.0f;
    const std::int64_t i = static_cast<std::int64_t>(x);
    // The neighbour of the last loop frame is the first one, which closes the loop without a step.
    // Elsewhere it is the following frame, held at the region's final frame below.
    std::int64_t next = (a < b && static_cast<double>(i) >= b) ? static_cast<std::int64_t>(a) : i + 1;
    next = std::min<std::int64_t>(next, static_cast<std::int64_t>(r.end) - 1);
    const float frac = static_cast<float>(x - static_cast<double>(i));
    const float y0 = samples[static_cast<std::size_t>(i)];
    const float y1 = samples[static_cast<std::size_t>(next)];
    return y0 + (y1 - y0) * frac;
}

// Returns the newly started voice, or null when nothing changes. n is the number of samples by
// which the wait between searches is shortened.
SoundFontVoice* SoundFontEngine::checkBendZone(SoundFontVoice& v, int n)
{
    // A voice already taking part in a crossfade, on either side, is left alone.
    if (v.crossfadeState != 0 || !v.sounding())
        return nullptr;
    if (v.zoneCheckCountdown >= 1)
    {
        v.zoneCheckCountdown -= n;
        return nullptr;
    }
    const SoundFontRegion& cur = *v.region;
    const double c = channelBend(v.playingChannel);
    const double t = v.playingKey + c;
    // Cheap exits before the search: a bend under half a semitone, partial key tracking, or a
    // recording already within 0.75 semitone. They set no countdown, so the next call tests again.
    if (std::abs(c) < 0.5 || cur.keyTrack != 100 || std::abs(t - regionRootPitch(cur)) < 0.75)
        return nullptr;

    // About a tenth of a second in output samples, which keeps a fruitless search from running on
    // every call.
    const std::int32_t retry = static_cast<std::int32_t>(outputRate * 0.1f);
    const SoundFontPreset& preset = presets[static_cast<std::size_t>(v.playingPreset)];
    const int vel127 = static_cast<int>(v.velocity * 127.0f);

    // Candidate: the counterpart of this voice's region (same match position, or the nearest
    // pan) on the keys around the bent pitch, at least half a semitone closer than now.
    double u = std::abs(t - regionRootPitch(cur)) - 0.5;
    // With t = 64 and a current root of 60, u starts at 3.5, so a candidate must lie less than 3.5
    // semitones away. The margin stops voices from hopping between recordings that are nearly
    // equally close.
    const SoundFontRegion* best = nullptr;
    const int centre = static_cast<int>(t + 0.5);
    for (int k = centre - 7; k <= centre + 7; ++k)
    {
        if (k < 0 || k > 127)
            continue;
        const SoundFontRegion* chosen = nullptr;
        const SoundFontRegion* nearestPan = nullptr;
        float nearestPanDistance = 0;
        int matchCount = 0;
        for (const auto& r : preset.regions)
        {
            if (k < r.loKey || k > r.hiKey || vel127 < r.loVel || vel127 > r.hiVel)
                continue;
            // Matches are counted in preset order, so layered regions each find their own
            // counterpart.
            if (matchCount == v.matchIndex)
                chosen = &r;
            const float d = std::abs(r.pan - cur.pan);
            if (nearestPan == nullptr || d < nearestPanDistance)
            {
                nearestPan = &r;
                nearestPanDistance = d;
            }
            ++matchCount;
        }
        if (chosen == nullptr)
            chosen = nearestPan;
        if (chosen == nullptr || chosen == &cur || chosen->keyTrack != 100)
            continue;
        const double d = std::abs(t - regionRootPitch(*chosen));
        if (d < u)
        {
            best = chosen;
            u = d;
        }
    }

    // A looped voice only moves to a looped region and a one-shot to a one-shot, since the
    // placement below treats the two differently.
    const bool oldLoops = v.loopStart < v.loopEnd;
    SoundFontVoice* nv = best != nullptr ? findFreeVoice() : nullptr;
    if (best == nullptr || regionLoops(*best) != oldLoops || nv == nullptr)
    {
        v.zoneCheckCountdown = retry;
        return nullptr;
    }
    const SoundFontRegion& nr = *best;

    // Map the position into the new recording.
    double m = (v.position - cur.offset) / cur.sampleRate * nr.sampleRate + nr.offset;
    // m is the same time into the new recording: half a second in stays half a second at either
    // sample rate. A voice already looping begins at the new loop start, and one still before its
    // loop is held to that point at the latest. A one-shot needs more than 64 frames left, or the
    // search is postponed.
    if (oldLoops)
        m = v.position >= v.loopStart ? static_cast<double>(nr.loopStart) : std::min(m, static_cast<double>(nr.loopStart));
    else if (m >= static_cast<double>(nr.end) - 64.0)
    {
        v.zoneCheckCountdown = retry;
        return nullptr;
    }

    SoundFontVoice& w = *nv;
    // Copies the whole running state, so the lines below must replace whatever depends on the
    // region.
    w = v;
    w.region = &nr;
    // Swaps the attenuations: a gain of -6 dB with 6 dB in the old region and 10 dB in the new
    // becomes -10 dB.
    w.noteGainDb = v.noteGainDb + cur.attenuation - nr.attenuation;
    const float panOffset = hasChannel(v.playingChannel) ? channels[static_cast<std::size_t>(v.playingChannel)].panOffset : 0.0f;
    panFactors(combinedPan(panOffset, nr.pan), w.panLeft, w.panRight);
    voiceCalcPitchRatio(w, c, outputRate);
    if (regionLoops(nr))
        w.loopStart = nr.loopStart, w.loopEnd = nr.loopEnd;
    else
        w.loopStart = w.loopEnd = 0;
    setupFilter(w, nr);
    // Source frames advanced per output sample; 1200 timecents double the speed.
    const double sOld = std::exp2(v.pitchInputTimecents / 1200.0) * v.pitchOutputFactor;
    const double sNew = std::exp2(w.pitchInputTimecents / 1200.0) * w.pitchOutputFactor;
    const double oa = v.loopStart, ob = v.loopEnd, na = w.loopStart, nb = w.loopEnd;

    const double f = 8.1758 * std::exp2(t / 12.0);
    // Two periods of the bent pitch: 440 Hz at 44100 Hz gives 200 samples. The upper limit must
    // not exceed the size of E.
    const int window = std::clamp(static_cast<int>(2.0 * outputRate / f), 64, 512);
    float E[512];
    double sumE = 0;
    for (int j = 0; j < window; ++j)
    {
        E[j] = readFrameLinear(cur, oa, ob, v.position + j * sOld);
        sumE += static_cast<double>(E[j]) * E[j];
    }

    double h = m;
    float correlation = 0;
    // Another voice of the same playIndex in the same render pass reuses the first one's offset
    // from m, so layers such as a stereo pair keep their relative phase.
    if (renderCount == cachedRenderCount && v.playIndex == cachedPlayIndex)
    {
        h = m + cachedOffset;
        correlation = cachedCorrelation;
    }
    else
    {
        // Coarse placement on the level contour inside the new loop.
        const double newLoopLength = static_cast<double>(nr.loopEnd) - nr.loopStart;
        if (!blockLevels.empty() && oldLoops && m == static_cast<double>(nr.loopStart)
            && newLoopLength > 0.05 * nr.sampleRate)
        {
            auto contour = [&](double start, double step, double a, double b, float* outLevels) {
                for (int j = 0; j < contourLength; ++j)
                {
                    const double x = wrapIntoLoop(start + j * levelBlock * step, a, b);
                    std::int64_t idx = static_cast<std::int64_t>(x / levelBlock);
                    idx = std::clamp<std::int64_t>(idx, 0, blockLevelCount - 1);
                    outLevels[j] = blockLevels[static_cast<std::size_t>(idx)];
                }
            };
            float oldC[contourLength];
            contour(v.position, sOld, oa, ob, oldC);
            double mean = 0;
            for (float x : oldC)
                mean += x;
            // Removing the mean compares the shape of the contours, not their loudness.
            mean /= contourLength;
            double varOld = 0;
            for (float& x : oldC)
            {
                x = static_cast<float>(x - mean);
                varOld += static_cast<double>(x) * x;
            }
            // Below 0.25 dB squared, a deviation of half a dB, the contour is too flat to align.
            if (varOld / contourLength > 0.25)
            {
                const double L = nb - na + 1.0;
                // Candidates lie about 120 output samples apart, half a contour step, with at most
                // 400 of them: a 12000-frame loop at sNew = 1 tries 100.
                const int count2 = std::clamp(static_cast<int>(L / (sNew * 120.0)), 1, 400);
                // If no candidate correlates above 0.2, h stays at the loop start.
                double bestScore = 0.2;
                for (int k = 0; k < count2; ++k)
                {
                    const double M = na + k * L / count2;
                    float newC[contourLength];
                    contour(M, sNew, na, nb, newC);
                    double nm = 0;
                    for (float x : newC)
                        nm += x;
                    nm /= contourLength;
                    double dot = 0, varNew = 0;
                    for (int j = 0; j < contourLength; ++j)
                    {
                        const double y = newC[j] - nm;
                        dot += oldC[j] * y;
                        varNew += y * y;
                    }
                    const double score = varNew <= 1e-9 ? 0.0 : dot / std::sqrt(varOld * varNew);
                    if (score > bestScore)
                    {
                        bestScore = score;
                        h = M;
                    }
                }
            }
        }

        // Fine placement over one period of the bent pitch.
        const double p = outputRate / f * sNew;
        const int q = std::clamp(static_cast<int>(p), 1, 24);
        // Lower than any correlation, so the first offset is always accepted; when either window
        // is silent all score 0 and h stays at base.
        double bestScore = -2.0;
        const double base = h;
        for (int j = 0; j < q; ++j)
        {
            const double I = base + j * p / q;
            double dot = 0, sumF = 0;
            for (int k = 0; k < window; ++k)
            {
                const float F = readFrameLinear(nr, na, nb, I + k * sNew);
                dot += static_cast<double>(E[k]) * F;
                sumF += static_cast<double>(F) * F;
            }
            const double score = (sumF <= 1e-12 || sumE <= 1e-12) ? 0.0 : dot / std::sqrt(sumF * sumE);
            if (score > bestScore)
            {
                bestScore = score;
                h = I;
            }
        }
        correlation = static_cast<float>(bestScore);
    }

    // The fine search can step past the loop end.
    if (regionLoops(nr) && h >= nb + 1.0)
        h = std::fmod(h - na, nb - na + 1.0) + na;
    w.position = h;

    // Loudness match over 4096 output samples of each recording.
    double sOldSum = 0, sNewSum = 0;
    for (int j = 0; j < 4096; ++j)
    {
        const double a = readFrameLinear(cur, oa, ob, v.position + j * sOld);
        const double b = readFrameLinear(nr, na, nb, h + j * sNew);
        sOldSum += a * a;
        sNewSum += b * b;
    }
    // d is the new voice's gain without the correction inherited from v, so corrections don't pile
    // up over successive crossfades.
    const float d = w.noteGainDb - v.loudnessCorrection;
    float g = 0;
    // Makes the new voice as loud as the old. If the old recording is 3 dB hotter, v is at -6 dB
    // and d is -10 dB, g is 7 and the new gain -3 dB. Near silence on either side gives no
    // correction.
    if (sOldSum > 1e-9 && sNewSum > 1e-9)
        g = static_cast<float>(10.0 * std::log10(sOldSum / sNewSum)) + v.noteGainDb - d;
    g = std::clamp(g, -12.0f, 12.0f);
    w.loudnessCorrection = g;
    w.noteGainDb = g + d;

    // An inverted match counts as uncorrelated.
    const float clampedCorrelation = std::clamp(correlation, 0.0f, 1.0f);
    cachedRenderCount = renderCount;
    cachedPlayIndex = v.playIndex;
    cachedOffset = h - m;
    cachedCorrelation = clampedCorrelation;

    const float step = 1.0f / (crossfadeTime * outputRate);
    // Both states are non-zero, which keeps either voice from starting another crossfade
    // meanwhile.
    w.crossfadeState = 1;
    v.crossfadeState = 255;
    // Equal progress and step keep the two fades in lockstep.
    w.crossfadeProgress = v.crossfadeProgress = 0;
    w.crossfadeStep = v.crossfadeStep = step;
    w.correlation = v.correlation = clampedCorrelation;
    w.zoneCheckCountdown = retry;
    return &w;
}

}  // namespace tq
