// Voices, envelopes, LFOs, filter and mix of the SoundFont engine, and its MIDI channels.

#include "instruments/soundfont/SoundFontEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace tq
{

namespace
{

// Turns note events into stereo audio by mixing voices. noteOn starts a voice per matching region,
// and renderFloat adds the voices in use into one buffer, working in short chunks that hold the
// envelope, LFO and filter values steady. A voice is free when playingPreset is -1; renderVoice
// sets that once the sound has run out, so ending a note only moves its envelopes into release.
// The channel functions keep settings for later notes and also write them into voices still
// sounding. The voice and channel vectors are shared without a lock, and activeChannel must be set
// before noteOn, which reads it.
constexpr double pi = 3.14159265358979323846;

// Seconds (or any duration) times the rate, truncated, kept within a sane int range.
std::int32_t toSamples(double seconds, double rate)
{
    const double x = seconds * rate;
    // The negated test also catches NaN, which a plain x <= 0 would let through to the integer
    // cast.
    if (!(x > 0))
        return 0;
    // Capping before the cast keeps it defined for huge durations; 0.5 s at 44100 gives 22050.
    return x >= 1073741823.0 ? 1073741823 : static_cast<std::int32_t>(x);
}

// At -100 dB and below the result is exactly zero, which is how the -100 stored by
// channelSetVolume becomes true silence. -20 dB gives 0.1.
float dbToGain(float db) { return db <= -100.0f ? 0.0f : std::pow(10.0f, db / 20.0f); }

// Cubic (Catmull-Rom) interpolation between y0 and y1 at x in [0, 1).
inline float cubicAt(float ym1, float y0, float y1, float y2, float x) noexcept
{
    // The curve passes through the samples themselves: x = 0 yields y0 and x near 1 approaches y1,
    // while ym1 and y2 only shape the slopes.
    return ((ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2 + ((y0 - y1) * 1.5f + (y2 - ym1) * 0.5f) * x) * x + (y1 - ym1) * 0.5f) * x
           + y0;
}

}  // namespace

float SoundFontVoice::crossfadeGain(float x) const noexcept
{
    // A voice fading out runs the same curve backwards, so progress 0 to 1 takes its gain from 1
    // to 0.
    if (crossfadeState == 255)
        x = 1.0f - x;
    // Similar recordings add in amplitude and unrelated ones in power, so the curve blends between
    // a linear and a sine fade. Correlation 0.7 or less gives the pure sine, 1 the pure line, and
    // 0.85 an even mix.
    const float a = std::max(0.0f, (correlation - 0.7f) / 0.3f);
    return std::sin(x * static_cast<float>(pi) / 2.0f) * (1.0f - a) + a * x;
}

bool SoundFontEngine::setMaxVoices(int count)
{
    try
    {
        // The array only grows. Growing may move the voices, so pointers and references to them
        // must not be kept across this call.
        if (count > static_cast<int>(voices.size()))
            voices.resize(static_cast<std::size_t>(count));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The limit is the real array size, not the request: asking for 32 after 64 leaves 64.
    voiceCount = maxVoices = static_cast<std::int32_t>(voices.size());
    return true;
}

int SoundFontEngine::activeVoiceCount() const
{
    int n = 0;
    for (const auto& v : voices)
        n += v.inUse() ? 1 : 0;
    return n;
}

void SoundFontEngine::panFactors(float a, float& left, float& right)
{
    // Between the hard sides the squares of the two gains add up to 1, so loudness stays even; the
    // centre gives about 0.707 on both.
    if (a <= -0.5f)
        left = 1.0f, right = 0.0f;
    else if (a >= 0.5f)
        left = 0.0f, right = 1.0f;
    else
        left = std::sqrt(0.5f - a), right = std::sqrt(0.5f + a);
}

float SoundFontEngine::combinedPan(float channelOffset, float regionPan)
{
    const float p = std::clamp(regionPan, -0.5f, 0.5f);
    const float o = std::clamp(channelOffset, -0.5f, 0.5f);
    // With a region pan of 0.2, an offset of 0.5 gives 0.2 + 0.5 * 0.6 = 0.5 and an offset of -0.5
    // gives 0.2 - 0.5 * 1.4 = -0.5.
    return p + o * (o < 0.0f ? 1.0f + 2.0f * p : 1.0f - 2.0f * p);
}

// 8192 is the centre and 0 and 127 << 7 (the highest a 7-bit controller reaches) the two hard
// sides, so that left and right mirror each other.
float SoundFontEngine::panFromMidi(std::uint16_t midiPan)
{
    // The clamp is needed at both ends: 0 lands slightly below zero, and values above 16256 land
    // above one.
    return std::clamp(0.5f + (static_cast<float>(midiPan) - 8192.0f) / 16128.0f, 0.0f, 1.0f);
}

void SoundFontEngine::voiceCalcPitchRatio(SoundFontVoice& v, double shift, double rate) const
{
    const SoundFontRegion& r = *v.region;
    // keyTrack scales the distance from keyCenter: with centre 60 and key 72, a keyTrack of 100
    // gives 72, 50 gives 66 and 0 gives 60. The shift is added afterwards, so a bend has its full
    // width whatever the key tracking.
    double note = (r.transpose + v.playingKey + r.tune / 100.0 - r.keyCenter) * (r.keyTrack / 100.0)
                  + r.keyCenter;
    if (shift != 0)
        note += shift;
    // Wildly detuned regions of a damaged font stay finite.
    v.pitchInputTimecents = std::clamp(note * 100.0, -100000.0, 100000.0);
    // renderVoice multiplies this by exp2 of the input pitch, and at keyCenter the two powers
    // cancel. A 22050 Hz recording played at its centre into 44100 Hz output thus advances 0.5
    // frames per sample.
    v.pitchOutputFactor = r.sampleRate / (std::exp2(r.keyCenter * 100.0 / 1200.0) * rate);
}

// The argument from names the stage being left, not the one to enter. Stages of zero length fall
// through to the next, so one call can skip several.
void SoundFontEngine::envelopeNextSegment(SoundFontEnvelope& e, int from, float rate)
{
    const bool amp = (e.flags & SoundFontEnvelope::amplitude) != 0;
    const auto& p = e.params;
    auto enter = [&](std::uint8_t seg, std::int32_t n, float level, float slope, bool exp) {
        e.segment = seg;
        e.samplesUntilNextSegment = n;
        e.level = level;
        e.slope = slope;
        e.flags = static_cast<std::uint8_t>((e.flags & ~SoundFontEnvelope::exponential)
                                            | (exp ? SoundFontEnvelope::exponential : 0));
    };
    switch (from)
    {
    case SoundFontEnvelope::none:
        if (const auto n = toSamples(p.delay, rate); n > 0)
            return enter(SoundFontEnvelope::delaySeg, n, 0, 0, false);
        [[fallthrough]];
    case SoundFontEnvelope::delaySeg:
    {
        // Harder notes shorten the modulation attack: velocity 1 keeps all of it, 127 keeps
        // 18/144, an eighth. The amplitude attack ignores velocity.
        const double t = amp ? p.attack : p.attack * ((145.0 - e.velocity) / 144.0);
        if (const auto n = toSamples(t, rate); n > 0)
            return enter(SoundFontEnvelope::attackSeg, n, 0, 1.0f / static_cast<float>(n), false);
    }
        [[fallthrough]];
    case SoundFontEnvelope::attackSeg:
        if (const auto n = toSamples(p.hold, rate); n > 0)
            return enter(SoundFontEnvelope::holdSeg, n, 1, 0, false);
        [[fallthrough]];
    case SoundFontEnvelope::holdSeg:
        if (auto n = toSamples(p.decay, rate); n > 0)
        {
            if (amp)
            {
                // The slope is a factor per sample; exp(-9.226) is about 0.0001, so the full decay
                // time is the time to fall by roughly 80 dB.
                const float slope = std::exp(-9.226f / static_cast<float>(n));
                if (p.sustain > 0)
                {
                    // Solves slope^n = sustain for n, so the decay stops on reaching the sustain
                    // level. A sustain of 0.1 needs about a quarter of the full decay time, and a
                    // sustain of 0 keeps all of it.
                    const double t = std::log(static_cast<double>(p.sustain)) / std::log(static_cast<double>(slope));
                    n = t > 0 ? (t >= 1073741823.0 ? 1073741823 : static_cast<std::int32_t>(t)) : 0;
                }
                return enter(SoundFontEnvelope::decaySeg, n, 1, slope, true);
            }
            // The linear slope would fall from 1 to 0 over the whole decay, so it runs only for
            // the share above sustain: a sustain of 0.25 takes three quarters of the time.
            const float slope = -1.0f / static_cast<float>(n);
            return enter(SoundFontEnvelope::decaySeg, toSamples(p.decay * (1.0 - p.sustain), rate), 1,
                         slope, false);
        }
        [[fallthrough]];
    case SoundFontEnvelope::decaySeg:
        // The count is over 13 hours at 44100 Hz, so in practice the stage lasts until voiceEnd or
        // voiceEndQuick forces the release.
        return enter(SoundFontEnvelope::sustainSeg, INT_MAX, p.sustain, 0, false);
    case SoundFontEnvelope::sustainSeg:
    {
        // A release of zero becomes 10 ms rather than a hard cut, and the minimum of one sample
        // keeps the divisions below away from zero. The fall starts at the current level, so a
        // note ended during its attack does not jump.
        const auto n = std::max<std::int32_t>(1, toSamples(p.release > 0 ? p.release : 0.01, rate));
        if (amp)
            return enter(SoundFontEnvelope::releaseSeg, n, e.level,
                         std::exp(-9.226f / static_cast<float>(n)), true);
        return enter(SoundFontEnvelope::releaseSeg, n, e.level, -e.level / static_cast<float>(n), false);
    }
    default:
        // For the amplitude envelope this stage is the signal on which renderVoice frees the
        // voice.
        return enter(SoundFontEnvelope::doneSeg, 0x7FFFFFF, 0, 0, false);
    }
}

void SoundFontEngine::envelopeSetup(SoundFontEnvelope& e, const SoundFontEnvelopeParams& p, int key,
                                    int vel127, bool isAmp, float rate)
{
    e.params = p;
    auto keyed = [key](float keyTo, float tc) {
        // With key scaling set, the incoming time is in timecents, not seconds, and key 60 is
        // neutral. For keyTo 100 and tc -1200, key 60 gives 0.5 s and key 48 gives 1 s.
        const float t = static_cast<float>(60 - key) * keyTo + tc;
        return t < -10000.0f ? 0.0f : std::exp2(t / 1200.0f);
    };
    if (p.keyToHold != 0)
        e.params.hold = keyed(p.keyToHold, p.hold);
    if (p.keyToDecay != 0)
        e.params.decay = keyed(p.keyToDecay, p.decay);
    // Velocity and flags must be in place before the first stage is chosen, because
    // envelopeNextSegment reads both.
    e.velocity = static_cast<std::int16_t>(vel127);
    e.flags = isAmp ? SoundFontEnvelope::amplitude : 0;
    e.segment = SoundFontEnvelope::none;
    envelopeNextSegment(e, SoundFontEnvelope::none, rate);
}

void SoundFontEngine::envelopeAdvance(SoundFontEnvelope& e, int count, float rate)
{
    if (e.slope != 0)
    {
        // An exponential slope multiplies per sample and a linear one adds per sample, so a whole
        // chunk is a power or a product.
        if ((e.flags & SoundFontEnvelope::exponential) != 0)
            e.level *= std::pow(e.slope, static_cast<float>(count));
        else
            e.level += e.slope * static_cast<float>(count);
    }
    e.samplesUntilNextSegment -= count;
    // Stages change only at chunk ends and the overshoot is not carried over, so a stage can last
    // up to one chunk longer than computed.
    if (e.samplesUntilNextSegment <= 0)
        envelopeNextSegment(e, e.segment, rate);
}

void SoundFontEngine::lfoAdvance(SoundFontLfo& l, int count)
{
    // A delay that runs out inside the chunk lets the LFO move for the whole chunk, a start early
    // by less than one chunk.
    if (l.samplesUntilStart > count)
    {
        l.samplesUntilStart -= count;
        return;
    }
    l.samplesUntilStart = 0;
    l.level += l.delta * static_cast<float>(count);
    // Reflecting the overshoot keeps the triangle's period exact: 0.95 plus a step of 0.1 becomes
    // 0.95 again, now falling.
    if (l.level > 1.0f)
    {
        l.delta = -l.delta;
        l.level = 2.0f - l.level;
    }
    else if (l.level < -1.0f)
    {
        l.delta = -l.delta;
        l.level = -2.0f - l.level;
    }
}

void SoundFontEngine::computeFilterCoefficients(SoundFontFilterState& f, double cents) const
{
    // Cents count from 8.176 Hz, so 6900 is about 440 Hz. Above 13500 the ratio is set to 1, which
    // switches the filter off.
    const double r = cents <= 13500 ? std::exp2(cents / 1200.0) * 8.176 / outputRate : 1.0;
    // tan(pi * r) grows without bound as r nears 0.5, so the filter is bypassed just before half
    // the output rate.
    f.active = r < 0.499;
    if (!f.active)
        return;
    // Second-order low-pass with unity gain at zero frequency. Its third input coefficient equals
    // a0, so it is not stored and renderVoice uses a0 twice.
    const double K = std::tan(pi * r);
    const double KK = K * K;
    const double norm = 1.0 / (1.0 + K * f.QInv + KK);
    f.a0 = KK * norm;
    f.a1 = 2.0 * f.a0;
    f.b1 = 2.0 * (KK - 1.0) * norm;
    f.b2 = (1.0 - K * f.QInv + KK) * norm;
}

void SoundFontEngine::setupFilter(SoundFontVoice& v, const SoundFontRegion& r) const
{
    // Clearing the whole state drops the delay values left by the slot's previous note. QInv must
    // then be set before the coefficients, which depend on it.
    v.filter = {};
    // filterQ is in tenths of a decibel: 0 gives QInv 1, and 200 means 20 dB and gives 0.1.
    v.filter.QInv = 1.0 / std::pow(10.0, (r.filterQ / 10.0) / 20.0);
    computeFilterCoefficients(v.filter, r.filterFc);
}

SoundFontVoice* SoundFontEngine::findFreeVoice()
{
    for (auto& v : voices)
        if (!v.inUse())
            return &v;
    return nullptr;
}

void SoundFontEngine::noteOn(int p, int key, float vel)
{
    if (p < 0 || p >= presetCount)
        return;
    // All voices started by this call share one index, which lets channelNoteOff release the
    // layers of a note together.
    const std::uint32_t playIndex = voicePlayIndex++;
    // The lower bound keeps log10(1 / vel) finite for a velocity of zero.
    vel = std::clamp(vel, 1.0e-5f, 1.0f);
    const int vel127 = static_cast<int>(vel * 127.0f);
    int matches = 0;
    for (const SoundFontRegion& r : presets[static_cast<std::size_t>(p)].regions)
    {
        if (key < r.loKey || key > r.hiKey || vel127 < r.loVel || vel127 > r.hiVel)
            continue;
        const int matchIndex = matches++;
        // Group 0 means no exclusion. Voices cut here still occupy their slots while they fade, so
        // this alone does not make room for the new one.
        if (r.group != 0)
            for (auto& other : voices)
                if (other.inUse() && other.playingPreset == p && other.region->group == r.group)
                    voiceEndQuick(other);
        SoundFontVoice* v = findFreeVoice();
        if (v == nullptr)
        {
            // Steal the voice furthest into its release.
            std::int64_t best = -999999999;
            for (auto& other : voices)
            {
                if (other.ampEnv.segment != SoundFontEnvelope::releaseSeg)
                    continue;
                const float rel = other.ampEnv.params.release > 0 ? other.ampEnv.params.release : 0.01f;
                const std::int64_t score =
                    static_cast<std::int64_t>(toSamples(rel, outputRate)) - other.ampEnv.samplesUntilNextSegment;
                if (score > best)
                {
                    best = score;
                    v = &other;
                }
            }
            // With no voice in release there is nothing to steal, so this region stays silent and
            // the next match is tried.
            if (v == nullptr)
                continue;
        }
        SoundFontVoice& nv = *v;
        // A full reset clears crossfade, LFO and loop state, so nothing of a stolen note carries
        // over.
        nv = SoundFontVoice{};
        nv.region = &r;
        nv.playingPreset = p;
        nv.playingKey = key;
        nv.playIndex = playIndex;
        nv.sustained = 0;
        // Velocity becomes decibels here, 0.5 costing about 6 dB. This must come before
        // channelSetupVoice, which adds the channel gain on top.
        nv.noteGainDb = globalGainDb - r.attenuation - 20.0f * std::log10(1.0f / vel);
        nv.velocity = vel;
        nv.matchIndex = matchIndex;
        nv.zoneCheckCountdown = static_cast<std::int32_t>(outputRate * 0.08f);
        if (hasChannel(activeChannel))
            channelSetupVoice(nv);
        else
        {
            voiceCalcPitchRatio(nv, 0, outputRate);
            panFactors(r.pan, nv.panLeft, nv.panRight);
        }
        nv.position = r.offset;
        // Otherwise both loop points stay 0, and renderVoice takes loopStart < loopEnd as its only
        // test for looping.
        if (r.loopMode != 0 && r.loopStart < r.loopEnd)
            nv.loopStart = r.loopStart, nv.loopEnd = r.loopEnd;
        envelopeSetup(nv.ampEnv, r.ampEnv, key, vel127, true, outputRate);
        envelopeSetup(nv.modEnv, r.modEnv, key, vel127, false, outputRate);
        setupFilter(nv, r);
        nv.modLfo.samplesUntilStart = toSamples(r.modLfoDelay, outputRate);
        // The triangle travels 4 units per cycle (0 to 1 to -1 to 0), hence the factor 4; a
        // frequency value of 0 means 8.176 Hz.
        nv.modLfo.delta = std::exp2(r.modLfoFreq / 1200.0f) * 8.176f * 4.0f / outputRate;
        nv.vibLfo.samplesUntilStart = toSamples(r.vibLfoDelay, outputRate);
        nv.vibLfo.delta = std::exp2(r.vibLfoFreq / 1200.0f) * 8.176f * 4.0f / outputRate;
    }
}

void SoundFontEngine::voiceEnd(SoundFontVoice& v)
{
    // Passing sustainSeg forces the release from whatever stage the envelope is in. On a voice
    // already in release it would restart the count, so callers test sounding() first.
    envelopeNextSegment(v.ampEnv, SoundFontEnvelope::sustainSeg, outputRate);
    envelopeNextSegment(v.modEnv, SoundFontEnvelope::sustainSeg, outputRate);
    // Equal loop points switch looping off, so the recording plays on past the loop to the
    // region's end.
    if (v.region != nullptr && v.region->loopMode == 2)
        v.loopEnd = v.loopStart;
}

void SoundFontEngine::voiceEndQuick(SoundFontVoice& v)
{
    // Only the voice's own copy of the parameters changes, not the region. The zero selects the 10
    // ms release and also marks the voice as already cut for controller 120.
    v.ampEnv.params.release = 0;
    v.modEnv.params.release = 0;
    envelopeNextSegment(v.ampEnv, SoundFontEnvelope::sustainSeg, outputRate);
    envelopeNextSegment(v.modEnv, SoundFontEnvelope::sustainSeg, outputRate);
}

void SoundFontEngine::renderFloat(float* out, int n)
{
    // The buffer holds 2 * n floats, the left block then the right, and must be cleared because
    // voices add to it.
    std::fill(out, out + 2 * n, 0.0f);
    ++renderCount;
    for (auto& v : voices)
    {
        if (!v.inUse())
            continue;
        // A returned voice in an earlier slot has already been passed by this loop and would miss
        // the block, so it is rendered here. One in a later slot is reached in its turn.
        if (crossfadeEnabled)
            if (SoundFontVoice* nv = checkBendZone(v, n); nv != nullptr && nv < &v)
                renderVoice(*nv, out, n);
        if (v.inUse())
            renderVoice(v, out, n);
    }
    // Relaxed order is enough, since the count stands alone and guards no other data.
    renderedVoiceCount.store(activeVoiceCount(), std::memory_order_relaxed);
}

void SoundFontEngine::renderVoice(SoundFontVoice& v, float* out, int n)
{
    const SoundFontRegion& r = *v.region;
    float* outL = out;
    float* outR = out + n;
    const bool updateModEnv = r.modEnvToPitch != 0 || r.modEnvToFilterFc != 0;
    const bool updateModLfo = v.modLfo.delta != 0
                              && (r.modLfoToPitch != 0 || r.modLfoToFilterFc != 0 || r.modLfoToVolume != 0);
    const bool updateVibLfo = v.vibLfo.delta != 0 && r.vibLfoToPitch != 0;
    const bool dynamicFilter = r.modLfoToFilterFc != 0 || r.modEnvToFilterFc != 0;
    const bool dynamicPitch = r.modEnvToPitch != 0 || r.modLfoToPitch != 0 || r.vibLfoToPitch != 0;
    const bool dynamicGain = r.modLfoToVolume != 0;

    // Without modulation the step and gain hold for the whole call; otherwise they are recomputed
    // for each chunk below.
    double step = dynamicPitch ? 0.0 : std::exp2(v.pitchInputTimecents / 1200.0) * v.pitchOutputFactor;
    float gain = dynamicGain ? 0.0f : dbToGain(v.noteGainDb);
    SoundFontFilterState f = v.filter;

    const float* s = samples.data();
    const std::int64_t o = r.offset;
    const std::int64_t e = r.end;
    const std::int64_t last = o < e ? e - 1 : o;
    const double end = static_cast<double>(r.end);
    const bool loops = v.loopStart < v.loopEnd;
    const std::int64_t ls = v.loopStart, le = v.loopEnd;
    // The loop end is inclusive: points 100 and 199 make 100 frames, so position 200.3 wraps to
    // 100.3.
    const double loopLen = static_cast<double>(le - ls + 1);
    double pos = v.position;

    for (int done = 0; done < n;)
    {
        const int c = std::min(64, n - done);
        if (dynamicFilter)
            computeFilterCoefficients(f, r.modLfoToFilterFc * v.modLfo.level + r.filterFc
                                             + r.modEnvToFilterFc * v.modEnv.level);
        if (dynamicPitch)
            step = std::exp2((r.vibLfoToPitch * v.vibLfo.level + r.modLfoToPitch * v.modLfo.level
                              + r.modEnvToPitch * v.modEnv.level + v.pitchInputTimecents)
                             / 1200.0)
                   * v.pitchOutputFactor;
        if (dynamicGain)
            gain = dbToGain(r.modLfoToVolume * 0.1f * v.modLfo.level + v.noteGainDb);

        // Taken before the envelope advances, so the chunk plays at the level of its start.
        const float gainMono = gain * v.ampEnv.level;
        float xg = 1.0f, xinc = 0.0f;
        if (v.crossfadeState != 0)
        {
            const float g0 = v.crossfadeGain(v.crossfadeProgress);
            v.crossfadeProgress = std::min(1.0f, v.crossfadeProgress + static_cast<float>(c) * v.crossfadeStep);
            const float g1 = v.crossfadeGain(v.crossfadeProgress);
            xg = g0;
            // The fade curve is evaluated only at the chunk's two ends and followed in a straight
            // line between them.
            xinc = (g1 - g0) / static_cast<float>(c);
        }

        envelopeAdvance(v.ampEnv, c, outputRate);
        if (updateModEnv)
            envelopeAdvance(v.modEnv, c, outputRate);
        if (updateModLfo)
            lfoAdvance(v.modLfo, c);
        if (updateVibLfo)
            lfoAdvance(v.vibLfo, c);

        const float gl = gainMono * v.panLeft;
        const float gr = gainMono * v.panRight;
        float* l = outL + done;
        float* rr = outR + done;
        int k = 0;
        // Fast path: while every neighbour lies strictly inside the region and before the loop
        // end, no wrap or cap is needed.
        const double safeEnd = static_cast<double>(std::min<std::int64_t>(last, loops ? le : last)) - 3.0;
        // Starting at least one frame in makes p[-1] valid. With last = 1000 and no loop, position
        // 980 and step 1.5 allow (997 - 980) / 1.5 = 11 samples; the slower loop finishes the
        // chunk.
        const int fast = (pos >= static_cast<double>(o + 1) && step > 0)
                             ? static_cast<int>(std::min<double>(c, std::max(0.0, (safeEnd - pos) / step)))
                             : 0;
        if (fast > 0 && !f.active)
        {
            for (; k < fast; ++k)
            {
                const auto i = static_cast<std::int64_t>(pos);
                const float* p = s + i;
                const float ym1 = p[-1], y0 = p[0], y1 = p[1], y2 = p[2];
                const float x = static_cast<float>(pos - static_cast<double>(i));
                const float value = cubicAt(ym1, y0, y1, y2, x);
                l[k] += gl * value * xg;
                rr[k] += gr * value * xg;
                pos += step;
                xg += xinc;
            }
        }
        else if (fast > 0)
        {
            // The same filter regrouped as y = (a0 x + carry) - b1 y', with carry = a1 x' + z2'
            // taken off the previous sample, which shortens the dependency chain per sample.
            double carry = f.z1, yPrev = 0, z2 = f.z2;
            const double a0 = f.a0, a1 = f.a1, b1 = f.b1, b2 = f.b2;
            for (; k < fast; ++k)
            {
                const auto i = static_cast<std::int64_t>(pos);
                const float* p = s + i;
                const float ym1 = p[-1], y0 = p[0], y1 = p[1], y2 = p[2];
                const float x = static_cast<float>(pos - static_cast<double>(i));
                const float in = cubicAt(ym1, y0, y1, y2, x);
                const double y = (a0 * in + carry) - b1 * yPrev;
                carry = a1 * in + z2;
                z2 = a0 * in - b2 * y;
                yPrev = y;
                const float value = static_cast<float>(y);
                l[k] += gl * value * xg;
                rr[k] += gr * value * xg;
                pos += step;
                xg += xinc;
            }
            // Converts the regrouped state back to the form the slower loop uses, so the filter
            // continues without a jump.
            f.z1 = carry - b1 * yPrev;
            f.z2 = z2;
        }
        // A large step can carry the last fast sample beyond the loop end, so the wrap is made
        // before the slower loop reads.
        if (k > 0 && loops && pos >= static_cast<double>(le) + 1.0)
            pos -= loopLen;
        for (; k < c && pos < end; ++k)
        {
            std::int64_t i = static_cast<std::int64_t>(pos);
            i = std::clamp(i, o, last);
            // Neighbours beyond the loop end come from its start, so the seam is interpolated
            // smoothly: in a loop from 100 to 199, frame 199 is followed by 100 and 101.
            const std::int64_t next = (loops && i >= le) ? ls : i + 1;
            const std::int64_t next2 = (loops && next >= le) ? ls : next + 1;
            const std::int64_t prev = i > o ? i - 1 : i;
            const float y0 = s[i];
            const float ym1 = s[prev];
            const float y1 = s[std::min(next, last)];
            const float y2 = s[std::min(next2, last)];
            const float x = static_cast<float>(pos - static_cast<double>(i));
            float value = cubicAt(ym1, y0, y1, y2, x);
            if (f.active)
            {
                const double y = f.a0 * value + f.z1;
                f.z1 = f.a1 * value + f.z2 - f.b1 * y;
                f.z2 = f.a0 * value - f.b2 * y;
                value = static_cast<float>(y);
            }
            l[k] += gl * value * xg;
            rr[k] += gr * value * xg;
            pos += step;
            if (loops && pos >= static_cast<double>(le) + 1.0)
                pos -= loopLen;
            xg += xinc;
        }
        done += c;

        // Returning here leaves position and filter unsaved, which is fine because noteOn resets
        // the slot before using it again.
        if (pos >= end || v.ampEnv.segment == SoundFontEnvelope::doneSeg)
        {
            v.playingPreset = -1;
            return;
        }
        if (v.crossfadeState != 0 && v.crossfadeProgress >= 1.0f)
        {
            // A finished fade-out frees the voice, while a finished fade-in turns into an ordinary
            // voice at full gain.
            if (v.crossfadeState == 255)
            {
                v.playingPreset = -1;
                return;
            }
            v.crossfadeState = 0;
        }
    }
    v.position = pos;
    if (f.active || dynamicFilter)
        v.filter = f;
}

// ---------------------------------------------------------------------------------------------
// Channels

SoundFontChannel* SoundFontEngine::channelAt(int channel)
{
    if (channel < 0)
        return nullptr;
    try
    {
        if (!channelsExist)
        {
            channels.clear();
            channelsExist = true;
        }
        // Missing channels are created with defaults up to the requested index. Growth can move
        // the vector, so a returned pointer is only good until another channel is added.
        if (channel >= static_cast<int>(channels.size()))
            channels.resize(static_cast<std::size_t>(channel) + 1);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    return &channels[static_cast<std::size_t>(channel)];
}

void SoundFontEngine::clearChannels() noexcept
{
    // clear() keeps the vector's capacity, so bringing back the same number of channels needs no
    // allocation.
    channels.clear();
    channelsExist = false;
}

double SoundFontEngine::channelBend(int channel) const
{
    if (!hasChannel(channel))
        return 0.0;
    const SoundFontChannel& ch = channels[static_cast<std::size_t>(channel)];
    // The centre needs its own case because the formula is not exactly zero there: with a range of
    // 2, 8192 gives about 0.0001 semitones. 0 gives -2 and 16383 gives +2.
    if (ch.pitchWheel == 8192)
        return ch.tuning;
    return ch.pitchWheel / 16383.0 * ch.pitchRange * 2.0 - ch.pitchRange + ch.tuning;
}

void SoundFontEngine::channelApplyPitchWheel(int channel)
{
    if (!hasChannel(channel))
        return;
    const double bend = channelBend(channel);
    // Voices already in release keep the pitch they had when the note ended.
    for (auto& v : voices)
        if (v.inUse() && v.playingChannel == channel && v.sounding())
            voiceCalcPitchRatio(v, bend, outputRate);
}

void SoundFontEngine::channelSetupVoice(SoundFontVoice& v)
{
    v.playingChannel = activeChannel;
    const SoundFontChannel& ch = channels[static_cast<std::size_t>(activeChannel)];
    // The channel gain becomes part of the voice's own gain, which is why channelSetVolume later
    // applies only differences.
    v.noteGainDb += ch.gainDb;
    voiceCalcPitchRatio(v, channelBend(activeChannel), outputRate);
    panFactors(combinedPan(ch.panOffset, v.region->pan), v.panLeft, v.panRight);
}

void SoundFontEngine::channelSetPan(int channel, float pan)
{
    SoundFontChannel* ch = channelAt(channel);
    if (ch == nullptr)
        return;
    for (auto& v : voices)
        if (v.inUse() && v.playingChannel == channel && v.sounding())
            panFactors(combinedPan(pan - 0.5f, v.region->pan), v.panLeft, v.panRight);
    ch->panOffset = pan - 0.5f;
}

void SoundFontEngine::channelSetVolume(int channel, float gain)
{
    SoundFontChannel* ch = channelAt(channel);
    if (ch == nullptr)
        return;
    // The floor keeps the value finite, so a channel turned to zero can be brought back by adding
    // a difference.
    const float db = gain <= 0.00001f ? -100.0f : 20.0f * std::log10(gain);
    if (db == ch->gainDb)
        return;
    // Adding the change rather than the new value preserves the velocity and attenuation already
    // in the voice's gain. This must run before the stored gain is replaced.
    for (auto& v : voices)
        if (v.inUse() && v.playingChannel == channel && v.sounding())
            v.noteGainDb += db - ch->gainDb;
    ch->gainDb = db;
}

void SoundFontEngine::channelMidiControl(int channel, int controller, int value)
{
    SoundFontChannel* ch = channelAt(channel);
    if (ch == nullptr)
        return;
    value &= 0x7F;
    switch (controller)
    {
    case 10:
        // The controller supplies the upper 7 bits and the lower 7 are kept; with those at 0, a
        // value of 64 gives 8192, the centre.
        ch->midiPan = static_cast<std::uint16_t>((ch->midiPan & 0x7F) | (value << 7));
        channelSetPan(channel, panFromMidi(ch->midiPan));
        break;
    case 64:
    {
        const bool down = value >= 64;
        const bool wasDown = (ch->midiData & SoundFontChannel::sustainBit) != 0;
        // Pedals may send many values on the same side of 64; only a crossing does anything.
        if (down == wasDown)
            break;
        if (down)
            ch->midiData = static_cast<std::uint16_t>(ch->midiData | SoundFontChannel::sustainBit);
        else
        {
            ch->midiData = static_cast<std::uint16_t>(ch->midiData & ~SoundFontChannel::sustainBit);
            // Lifting the pedal ends just the notes whose key is already up; keys still held have
            // sustained at 0 and play on.
            for (auto& v : voices)
                if (v.inUse() && v.playingChannel == channel && v.sounding() && v.sustained != 0)
                    voiceEnd(v);
        }
        break;
    }
    case 120:
        // Also cuts voices in a normal release, but skips those with a zero release, whose short
        // fade would otherwise start over.
        for (auto& v : voices)
            if (v.inUse() && v.playingChannel == channel
                && (v.sounding()
                    || (v.ampEnv.segment == SoundFontEnvelope::releaseSeg && v.ampEnv.params.release != 0)))
                voiceEndQuick(v);
        break;
    // Notes go through their normal release, and the pedal is not consulted.
    case 123:
        for (auto& v : voices)
            if (v.inUse() && v.playingChannel == channel && v.sounding())
                voiceEnd(v);
        break;
    default: break;
    }
}

void SoundFontEngine::channelNoteOff(int channel, int key)
{
    const bool pedal = hasChannel(channel)
                       && (channels[static_cast<std::size_t>(channel)].midiData & SoundFontChannel::sustainBit) != 0;
    bool found = false;
    std::uint32_t oldest = 0;
    // When a key was struck more than once, one note-off ends only the earliest strike. Notes
    // already waiting for the pedal are passed over, so a second note-off reaches the next strike.
    for (const auto& v : voices)
        if (v.inUse() && v.playingChannel == channel && v.playingKey == key && v.sounding() && v.sustained == 0
            && (!found || v.playIndex < oldest))
        {
            found = true;
            oldest = v.playIndex;
        }
    if (!found)
        return;
    // The second pass covers each layer that the strike started, since they share the play index.
    for (auto& v : voices)
        if (v.inUse() && v.playIndex == oldest && v.playingChannel == channel && v.playingKey == key
            && v.sounding())
        {
            // Under the pedal the voice is only marked; it sounds on until controller 64 goes up.
            if (pedal)
                v.sustained = 1;
            else
                voiceEnd(v);
        }
}

}  // namespace tq
