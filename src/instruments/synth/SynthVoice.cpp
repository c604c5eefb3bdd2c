/*
 * Plays one synth voice and hands modulation routes to it without locks. noteOn(), noteOff() and
 * kill() only change stages and start values; render() does the work. It fetches new routes,
 * brings the unison layout up to date, evaluates LFOs and modulation once per block, then runs
 * envelopes, sources and filter in chunks of up to 128 samples and adds the result to the caller's
 * buffers. Most modulation is constant within a block, while the amplitude envelope and the
 * wavetable position move per sample. prepare() must run first, since the timing depends on its
 * sample rate.
 */
#include "instruments/synth/SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tq
{
namespace
{

constexpr double pi = 3.14159265358979323846;

// Uses floor rather than truncation, so negative phases wrap upwards too: -0.25 gives 0.75.
inline double frac(double x) noexcept
{
    return x - std::floor(x);
}

// Per-sample factor that brings a level down to a thousandth after the given time, because
// 6.907755 is ln 1000. For 0.003 s at 48000 Hz that is 144 samples and a factor of about 0.953.
// The lower bound of one sample avoids a division by zero.
inline double fallCoefficient(double seconds, double rate) noexcept
{
    return std::exp(-6.907755 / std::max(rate * seconds, 1.0));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RouteBank

void RouteBank::publish(const SynthModRoute* routes, int n) noexcept
{
    n = std::clamp(n, 0, maxRoutes);
    // The sequence is odd while a publication is being written and even when the list is complete.
    // The plain load and store mean that only one thread may publish at a time.
    const auto s = sequence.load(std::memory_order_relaxed);
    sequence.store(s + 1, std::memory_order_relaxed);
    // Orders the odd number before the words. A reader that picks up a new word then also sees,
    // after its own fence, that the sequence has moved.
    std::atomic_thread_fence(std::memory_order_release);
    for (int r = 0; r < n; ++r)
    {
        // A route travels as whole 64-bit words, so SynthModRoute must be trivially copyable. The
        // zero fill gives any bytes beyond the struct in the last word a defined value.
        std::uint64_t buffer[routeWords] = {};
        std::memcpy(buffer, &routes[r], sizeof(SynthModRoute));
        for (std::size_t w = 0; w < routeWords; ++w)
            words[std::size_t(r) * routeWords + w].store(buffer[w], std::memory_order_relaxed);
    }
    count.store(n, std::memory_order_relaxed);
    // The release store makes the words and the count visible to a reader that loads this even
    // number with acquire.
    sequence.store(s + 2, std::memory_order_release);
}

// Returns the number of routes copied to out, or -1 when there is nothing new or the copy was
// disturbed. Zero is a real result, meaning that the list became empty. It never waits: after a
// failed attempt lastSeen is unchanged, so the next call tries again.
int RouteBank::readIfChanged(SynthModRoute* out, std::uint32_t& lastSeen) const noexcept
{
    const auto before = sequence.load(std::memory_order_acquire);
    if (before == lastSeen || (before & 1u) != 0)
        return -1;
    // Filled first and copied to out only after the second sequence check, so the caller's array
    // never receives a mixture of two lists.
    SynthModRoute local[maxRoutes];
    const int n = std::clamp(count.load(std::memory_order_relaxed), 0, maxRoutes);
    for (int r = 0; r < n; ++r)
    {
        std::uint64_t buffer[routeWords];
        for (std::size_t w = 0; w < routeWords; ++w)
            buffer[w] = words[std::size_t(r) * routeWords + w].load(std::memory_order_relaxed);
        std::memcpy(&local[r], buffer, sizeof(SynthModRoute));
    }
    // Keeps the word loads above from moving past the second look at the sequence; without it a
    // torn copy could pass the check.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence.load(std::memory_order_relaxed) != before)
        return -1;  // a publication is under way: keep the old list for this block
    std::copy(local, local + n, out);
    lastSeen = before;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Unison layout

void SynthOscillator::updateUnison() noexcept
{
    // Everything below is derived from this one clamped count, so the layout stays consistent and
    // inside the arrays even if the setting changes meanwhile.
    const int n = std::clamp(unisonVoices.load(), 1, maxCopies);
    activeVoices = n;
    dirty.store(false, std::memory_order_relaxed);

    // Positions run from -1 to 1 across the copies. A single copy stays at 0.
    double t[maxCopies] = {};
    bool centre[maxCopies] = {};
    if (n > 1)
    {
        for (int i = 0; i < n; ++i)
        {
            // An odd count has a copy exactly in the middle: three copies give -1, 0 and 1 before
            // the scaling below.
            if (n & 1)
            {
                const double h = (n - 1) / 2.0;
                t[i] = (i - h) / h;
            }
            else
            {
                // An even count has no copy at 0: four copies give -1, -1/3, 1/3 and 1.
                const int a = i - n / 2;
                t[i] = a >= 0 ? (2.0 * a + 1.0) / (n - 1) : -(2.0 * (-a - 1) + 1.0) / (n - 1);
            }
            // Upper copies sit slightly closer in, so the two halves are not mirror images: the
            // outermost pair is at -1 and 0.97.
            if (t[i] > 0.0)
                t[i] *= 0.97;
        }
    }
    // With an even count the two innermost copies both count as centre. Centre copies get their
    // own gain below and are treated differently by the stack modes and by the start phases in
    // noteOn().
    if (n == 1)
        centre[0] = true;
    else if ((n & 1) == 0)
        centre[n / 2 - 1] = centre[n / 2] = true;
    else
        centre[(n - 1) / 2] = true;

    const int mode = unisonMode;
    double u[maxCopies] = {};
    for (int i = 0; i < n; ++i)
    {
        const double ti = t[i];
        const double sign = ti > 0.0 ? 1.0 : (ti < 0.0 ? -1.0 : 0.0);
        switch (mode)
        {
            // Mode 1 draws copies towards the middle (0.5 becomes 0.25) and mode 2 pushes them
            // outwards (0.25 becomes 0.5). Both keep the sign.
            case 1: u[i] = std::abs(ti) * ti; break;
            case 2: u[i] = sign * std::sqrt(std::abs(ti)); break;
            // Mode 3 takes its distances from spreadValues, which noteOn() draws anew, and keeps
            // each copy on its own side of the middle.
            case 3:
                u[i] = (n == 1 || ti == 0.0 || std::abs(ti) >= 0.999) ? ti : spreadValues[i] * sign;
                break;
            default: u[i] = ti; break;
        }
    }

    // Detune is in cents and becomes a frequency offset: 25 cents give about 0.0145. Negative
    // totals are treated as 0.
    const double d = std::pow(2.0, std::max(detune + detuneMod, 0.0) / 1200.0) - 1.0;
    const double e = std::clamp(blend + blendMod, 0.0, 1.0);
    // Gains of centre and side copies as functions of the blend. At 0 they are about 0.998 and
    // 0.044, so the centre dominates; at 1 they are about 0.444 and 0.591.
    const double c = 0.99785 - 0.55366 * e;
    const double s = 1.2841 * e - 0.73764 * e * e + 0.044372;
    const double fall = falloff;

    double amp[maxCopies], fal[maxCopies];
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        amp[i] = centre[i] ? c : s;
        // Falloff weakens copies by their distance from the middle but never below 0.05, and it
        // leaves the centre untouched.
        fal[i] = (centre[i] || n == 1) ? 1.0 : std::max(1.0 - std::abs(u[i]) * fall, 0.05);
        sum += (amp[i] * fal[i]) * (amp[i] * fal[i]);
    }
    // Scales the squared gains to a sum of 1, so adding copies or changing blend and falloff does
    // not raise the summed power.
    const double m = sum > 0.0 ? 1.0 / std::sqrt(sum) : 1.0;

    const int stk = stack;
    const double w = std::clamp(width + widthMod, 0.0, 1.0);
    for (int i = 0; i < n; ++i)
    {
        // Extra transposition in semitones. Mode 4 lowers only the centre by an octave; the other
        // modes leave the centre at the played pitch.
        double E = 0.0;
        if (n > 1)
        {
            if (stk == 4)
                E = centre[i] ? -12.0 : 0.0;
            else if (! centre[i])
            {
                switch (stk)
                {
                    case 1: E = (i & 1) ? 12.0 : 0.0; break;
                    case 2: { static const double v[3] = { 0, 12, -12 }; E = v[i % 3]; break; }
                    case 3: { static const double v[3] = { 0, 7, 12 }; E = v[i % 3]; break; }
                    case 5: { static const double v[3] = { 0, 7, 12 }; E = v[i % 3]; break; }
                    // The intervals are dealt out by copy index. With seven copies the centre is
                    // index 3, and indices 0, 1, 2, 4, 5 and 6 get 0, 4, 7, 4, 7 and 0.
                    case 6: { static const double v[3] = { 0, 4, 7 }; E = v[i % 3]; break; }
                    case 7: { static const double v[3] = { 0, 3, 7 }; E = v[i % 3]; break; }
                    case 8: { static const double v[4] = { 0, 12, 19, 24 }; E = v[i % 4]; break; }
                    default: break;
                }
            }
        }
        auto& copy = copies[i];
        copy.offset = u[i];
        copy.centre = centre[i];
        // The detune is linear in frequency, then multiplied by the stack interval: E = 12 doubles
        // the ratio.
        copy.ratio = (u[i] * d + 1.0) * std::pow(2.0, E / 12.0);
        // Constant-power panning from the copy's offset. At full width an offset of -1 lies hard
        // left, while a single copy gets about 0.707 on each side.
        const double p = n == 1 ? 0.5 : w * u[i] * 0.5 + 0.5;
        const double angle = p * pi / 2.0;
        const double g = amp[i] * fal[i] * m;
        copy.gainL = static_cast<float>(std::cos(angle) * g);
        copy.gainR = static_cast<float>(std::sin(angle) * g);
    }
}

// ---------------------------------------------------------------------------------------------
// Voice

void SynthVoice::prepare(double rate, std::uint32_t seed)
{
    // Leaves the voice silent and idle. Routes and unison layout are not touched here; render()
    // refreshes them when they are marked as changed.
    sampleRate = rate;
    smoothedCutoff = baseCutoff.load();
    level = 0.0;
    stage = idle;
    filterEnv.level = 0.0;
    filterEnv.stage = 0;
    active = false;
    filter.prepare(rate);
    // A seed of 0 is replaced, so the random state never starts at zero.
    randomState = seed != 0 ? seed : 1u;
}

void SynthVoice::setModRoutes(const SynthModRoute* list, int count) noexcept
{
    // The count is limited to the size of the route array, so surplus routes are ignored.
    const int n = std::clamp(count, 0, RouteBank::maxRoutes);
    bool usesFilterEnvelope = false;
    for (int i = 0; i < n; ++i)
    {
        routes[i] = list[i];
        // Disabled routes count here as well. The flag makes render() run the filter envelope even
        // when its own amount is zero.
        usesFilterEnvelope = usesFilterEnvelope || list[i].source == modsrc::filterEnvelope;
    }
    routeCount = n;
    filterEnvelopeUsed = usesFilterEnvelope;
    // Makes the next render() or noteOn() that checks the flag rebuild both unison layouts.
    oscA.markDirty();
    oscB.markDirty();
}

void SynthVoice::pullRoutes() noexcept
{
    // Without a bank, routes given directly to setModRoutes() stay in force.
    if (routeBank == nullptr)
        return;
    SynthModRoute incoming[RouteBank::maxRoutes];
    const int n = routeBank->readIfChanged(incoming, routeSequenceSeen);
    // Zero is passed on so that an emptied list removes the old routes; only -1 means that the
    // current ones are kept.
    if (n >= 0)
        setModRoutes(incoming, n);
}

// Shapes a controller value from 0 to 1. A published table takes precedence; otherwise the value
// is raised to power, so 0.5 with power 2 gives 0.25. An index outside 0 to 3 also falls back to
// the power.
double SynthVoice::expressionResponse(int index, double x, double power) const noexcept
{
    x = std::clamp(x, 0.0, 1.0);
    const float* table = (index >= 0 && index < 4 && responseTables[index] != nullptr)
                             ? responseTables[index]->load(std::memory_order_acquire)
                             : nullptr;
    if (table != nullptr)
    {
        // The table has 512 entries, read with linear interpolation: 0.5 lands at 255.5, halfway
        // between entries 255 and 256. At 1.0 the second index is held at 511 to stay inside.
        const double pos = x * 511.0;
        const int i = static_cast<int>(pos);
        const int j = std::min(i + 1, 511);
        return table[i] + (table[j] - table[i]) * (pos - i);
    }
    return power != 1.0 ? std::pow(x, power) : x;
}

double SynthVoice::velocityResponse() const noexcept
{
    return 1.0 - (1.0 - expressionResponse(0, velocity, velocityCurve)) * velocityAmount;
}

// Reads the current value of a source without advancing anything; an LFO reports what
// evaluateLfos() last stored.
double SynthVoice::modSourceValue(int source) const noexcept
{
    switch (source)
    {
        case modsrc::velocity: return velocityResponse();
        case modsrc::pressure: return expressionResponse(1, pressure, pressureCurve);
        case modsrc::slide: return expressionResponse(2, slide, slideCurve);
        case modsrc::filterEnvelope: return filterEnv.level;
        case modsrc::ampEnvelope: return level;
        case modsrc::notePan: return expressionResponse(3, pan, 1.0);
        default: break;
    }
    // The four LFO constants must stay consecutive, since the difference is used as the array
    // index.
    if (source >= modsrc::lfo1 && source <= modsrc::lfo4)
        return lfos[source - modsrc::lfo1].value;
    return 0.0;
}

void SynthVoice::noteOn(int newNote, int velocity127) noexcept
{
    // Copied before the flags are cleared, because the resets further down must spare controller
    // values that came in ahead of this note.
    const bool gotBend = bendReceived, gotPressure = pressureReceived, gotSlide = slideReceived,
               gotPan = panReceived;
    clearReceivedFlags();

    // A voice that is held and not releasing only changes pitch and velocity. Envelopes, phases
    // and LFOs run on, and render() glides to the new note if a glide time is set.
    const int st = stage;
    if (active && st != idle && st != releaseStage)
    {
        note = newNote;
        velocity = static_cast<float>(velocity127 / 127.0);
        return;
    }

    // From here the voice is either fresh or being taken back from its release. A revived voice
    // keeps its level, filter state and oscillator phases, so the attack climbs from where the
    // release had got to.
    const bool fresh = ! active;
    note = newNote;
    velocity = static_cast<float>(velocity127 / 127.0);
    active = true;
    killing = false;
    stage = attackStage;
    filterEnv.stage = attackStage;
    filterEnv.level = 0.0;
    // A started note begins at its own pitch; gliding is left to the held case above.
    glidedNote = newNote;
    if (fresh)
    {
        level = 0.0;
        filter.reset();
    }
    holdCount = 0.0;

    // Controllers that were not sent ahead of the note return to neutral, which for pan is the
    // middle value 0.5.
    if (! gotBend)
        bend = 0.0;
    if (! gotPressure)
        pressure = 0.0;
    if (! gotSlide)
        slide = 0.0;
    if (! gotPan)
        pan = 0.5;

    // A fresh voice ignores this value in its first filtered block and takes the target directly.
    // A revived one smooths from here.
    smoothedCutoff = baseCutoff.load();
    if (fresh)
        firstBlock = true;

    for (auto& lfo : lfos)
    {
        // Free-running LFOs follow globalPhase and keep their random values across notes.
        if (lfo.retrigger)
        {
            lfo.phase = lfo.startPhase;
            lfo.done = false;
            lfo.shPrevious = nextRandom();
            lfo.shNext = nextRandom();
        }
        // Makes the first value of the note jump into place instead of easing over from the
        // previous one.
        lfo.resetSmoothing = true;
    }

    for (auto* osc : { &oscA, &oscB })
    {
        // A negative position means that there is no earlier one, so prepareOscBlock() starts at
        // the target without a sweep.
        osc->lastPosition = -1.0;
        if (osc->unisonMode == 3)
        {
            // A random value of 0.5 gives 0.525. The offset keeps these copies away from the
            // centre pitch.
            for (auto& v : osc->spreadValues)
                v = 0.1 + 0.85 * nextRandom();
            osc->markDirty();
        }
        // Must come before the phase loop, which reads activeVoices and the centre flags set by
        // updateUnison().
        if (osc->dirty.exchange(false, std::memory_order_acquire))
            osc->updateUnison();
        if (fresh)
        {
            const double oscPhase = osc->phase, oscRandom = osc->phaseRandom;
            // Covers all possible copies, not just the active ones, so that copies added while the
            // note sounds have a start phase too.
            for (int k = 0; k < SynthOscillator::maxCopies; ++k)
            {
                double o = oscPhase + phase + (oscRandom > 0.0 ? nextRandom() * oscRandom : 0.0);
                const bool isCentre = k >= osc->activeVoices || osc->copies[k].centre;
                // Side copies get an extra random part and a small step of 0.009375 per index, so
                // they differ even when phaseRandom is 0.
                if (! isCentre)
                    o = nextRandom() * phaseRandom + k * 0.0625 * 0.15 + o;
                osc->phases[k] = frac(o);
            }
        }
        osc->highPassL = osc->highPassR = 0.0;
    }

    if (fresh)
    {
        sub.phase = 0.0;
        noise.b0 = noise.b1 = noise.b2 = 0.0;
    }
}

// The release starts from the level reached so far, so letting go during the attack does not jump
// to full level. An inactive voice only has its flags cleared.
void SynthVoice::noteOff() noexcept
{
    clearReceivedFlags();
    if (active)
    {
        releaseStartLevel = level;
        releaseProgress = 0.0;
        stage = releaseStage;
        filterEnv.stage = releaseStage;
    }
}

// Ends a sounding voice with the short fade that render() applies while killing is set. This path
// scales the current level directly and so needs no release start level.
void SynthVoice::kill() noexcept
{
    if (active)
    {
        killing = true;
        filterEnv.stage = idle;
        filterEnv.level = 0.0;
        stage = releaseStage;
    }
    else
    {
        level = 0.0;
        stage = idle;
    }
}

// Stops at once with no fade, unlike kill(); a voice that is still audible is cut off.
void SynthVoice::goIdle() noexcept
{
    level = 0.0;
    active = false;
    stage = idle;
    killing = false;
}

// Computes one value per LFO for the coming block and then advances by n samples, so the value
// belongs to the start of the block. Retriggered LFOs advance their own phase here, while
// free-running ones only read the shared one.
void SynthVoice::evaluateLfos(int n) noexcept
{
    const double rateHz = sampleRate;
    for (auto& lfo : lfos)
    {
        const bool retrig = lfo.retrigger;
        const int mode = lfo.mode;
        const int shape = lfo.shape;
        const double rate = lfo.rate;
        const double u = retrig ? lfo.phase : lfo.globalPhase.load();
        const bool finished = mode == 1 && lfo.done;
        // Mode 1 plays a single pass and holds its end; otherwise the phase wraps around.
        double x = finished ? 1.0 : (mode == 1 ? std::min(u, 1.0) : frac(u));
        lfo.displayPhase = x;
        if (finished && shape != 7)
            x = 0.99999;

        // Shapes run from 0 to 1; a route maps them to -1 to 1 when it is marked bipolar.
        double raw = 0.0;
        switch (shape)
        {
            case 0: raw = 0.5 - 0.5 * std::cos(2.0 * pi * x); break;
            case 1: raw = x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x; break;
            case 2: raw = x; break;
            case 3: raw = 1.0 - x; break;
            case 4: raw = x < 0.5 ? 1.0 : 0.0; break;
            // Shape 5 holds one random value for a cycle. Shape 6 moves from the previous value to
            // the next along half a cosine.
            case 5: raw = lfo.shPrevious; break;
            case 6: raw = lfo.shPrevious + (lfo.shNext - lfo.shPrevious) * (0.5 - 0.5 * std::cos(pi * x)); break;
            default:
            {
                // Without a published table the value stays 0.
                const PublishedTableSlot* slot = lfo.drawnTable;
                const float* table = slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
                if (table != nullptr)
                {
                    const double pos = std::clamp(x, 0.0, 1.0) * 511.0;
                    const int i = static_cast<int>(pos);
                    const int j = std::min(i + 1, 511);
                    raw = table[i] + (table[j] - table[i]) * (pos - i);
                }
                break;
            }
        }

        const double smoothing = lfo.smoothing;
        if (smoothing > 0.0001 && ! lfo.resetSmoothing)
        {
            // The smoothing time scales with the LFO period: 0.5 at 2 Hz gives 0.0375 s. The
            // bounds keep very slow LFOs from exceeding two seconds. Using n in the exponent keeps
            // the speed independent of the block size.
            const double tau = std::min(smoothing * 0.15 / std::max(rate, 0.05), 2.0);
            lfo.smoothed += (raw - lfo.smoothed) * (1.0 - std::exp(-n / (tau * rateHz)));
            lfo.value = lfo.smoothed;
        }
        else
        {
            lfo.value = lfo.smoothed = raw;
        }
        lfo.resetSmoothing = false;

        if (retrig)
        {
            if (! lfo.done)
            {
                // At 2 Hz, 128 samples at 48000 Hz advance the phase by about 0.0053.
                lfo.phase += n * rate / rateHz;
                if (lfo.phase >= 1.0)
                {
                    if (mode == 1)
                    {
                        lfo.done = true;
                        lfo.phase = 1.0;
                    }
                    else
                    {
                        lfo.phase = frac(lfo.phase);
                        // The old target becomes the new starting value, so shape 6 continues
                        // without a jump at the wrap.
                        lfo.shPrevious = lfo.shNext;
                        lfo.shNext = nextRandom();
                    }
                }
            }
        }
        else
        {
            // The whole part of the shared phase numbers the cycles, so a change of it tells this
            // voice to draw its next random value.
            const auto cycle = static_cast<std::int32_t>(std::floor(lfo.globalPhase.load()));
            if (cycle != lfo.lastCycle)
            {
                lfo.lastCycle = cycle;
                lfo.shPrevious = lfo.shNext;
                lfo.shNext = nextRandom();
            }
        }
    }
}

namespace
{

// Per-block values of one oscillator.
struct OscBlock
{
    bool on = false;
    const Wavetable* table = nullptr;
    int copies = 0;
    double inc[SynthOscillator::maxCopies];
    const float* level0[SynthOscillator::maxCopies];
    int levelIndex[SynthOscillator::maxCopies];
    float gainL[SynthOscillator::maxCopies], gainR[SynthOscillator::maxCopies];
    double spread[SynthOscillator::maxCopies];
    double hpCoef = 0.0;
    double posStart = 0.0, posStep = 0.0;
    int frames = 1;
    float outL = 0.0f, outR = 0.0f;
    bool toFilter = true;
};

void prepareOscBlock(OscBlock& b, SynthOscillator& osc, double pitch, double pitchSum, double posSum,
                     double levelSum, double panSum, double tuneHz, double rate, int n, bool toFilter)
{
    b.on = osc.enabled && osc.wavetable != nullptr;
    if (! b.on)
        return;
    b.table = osc.wavetable;
    b.toFilter = toFilter;
    // Pitch in semitones, with fine in hundredths of one. The clamp keeps extreme modulation from
    // producing unusable frequencies; 69 corresponds to tuneHz.
    const double p = std::clamp(pitch + 12.0 * osc.octave + osc.semitone + osc.fine / 100.0 + pitchSum, -24.0, 150.0);
    const double f = std::pow(2.0, (p - 69.0) / 12.0) * tuneHz;
    b.copies = osc.activeVoices;
    b.frames = b.table->getNumFrames();
    const double spread = osc.positionSpread;
    for (int k = 0; k < b.copies; ++k)
    {
        b.inc[k] = f * osc.copies[k].ratio / rate;
        // Each copy picks its table level from its own step, because stack intervals can place
        // copies octaves apart.
        b.levelIndex[k] = Wavetable::levelForIncrement(b.inc[k]);
        b.level0[k] = b.table->getLevel(0, b.levelIndex[k]);
        b.gainL[k] = osc.copies[k].gainL;
        b.gainR[k] = osc.copies[k].gainR;
        // A table with one frame has nothing to spread. Otherwise a spread of 1 moves the copy at
        // offset -1 by half the position range.
        b.spread[k] = (b.frames > 1 && spread > 0.0) ? spread * 0.5 * osc.copies[k].offset : 0.0;
    }
    // Coefficient of a one-pole filter at the note's frequency, used only when several copies are
    // summed.
    b.hpCoef = b.copies >= 2 ? 1.0 - std::exp(-2.0 * pi * f / rate) : 0.0;
    const double target = std::clamp(osc.position + posSum, 0.0, 1.0);
    const double start = osc.lastPosition < 0.0 ? target : osc.lastPosition;
    osc.lastPosition = target;
    b.posStart = start;
    // The position ramps linearly over the block and reaches its target where the next block
    // begins, which avoids audible steps.
    b.posStep = (target - start) / std::max(n, 1);
    const double lvl = std::clamp(osc.level + levelSum, 0.0, 1.0);
    const double q = std::clamp(osc.pan + panSum, -1.0, 1.0);
    // Balance law: at 0 both sides pass unchanged, and at 0.5 the left is halved while the right
    // stays at full level.
    b.outL = static_cast<float>(std::min(1.0 - q, 1.0) * lvl);
    b.outR = static_cast<float>(std::min(1.0 + q, 1.0) * lvl);
}

// Adds the oscillator's output for samples [from, from + m) of the block into the buses.
void renderOscRange(OscBlock& b, SynthOscillator& osc, int from, int m, float* busL, float* busR, float* dryL,
                    float* dryR) noexcept
{
    // Must be at least as large as the chunk in render(), since m is not checked against these
    // arrays.
    constexpr int maxChunk = 128;
    float sumL[maxChunk] = {}, sumR[maxChunk] = {};
    // Distance between the same table level in two neighbouring frames.
    const std::size_t frameStride = std::size_t(Wavetable::numLevels) * Wavetable::frameSize;
    const int lastFrame = b.frames - 1;

    // Without position spread every copy reads the same frames: work them out once.
    bool sharedFrames = false;
    std::size_t offset0[maxChunk], offset1[maxChunk];
    float mixes[maxChunk];
    if (b.frames > 1)
    {
        sharedFrames = true;
        for (int k = 0; k < b.copies; ++k)
            sharedFrames = sharedFrames && b.spread[k] == 0.0;
        if (sharedFrames)
            for (int i = 0; i < m; ++i)
            {
                // With five frames a position of 0.3 gives 1.2, meaning frame 1 with a 0.2 share
                // of frame 2. On the last frame the second index stays there.
                const double x = std::clamp(b.posStart + (from + i) * b.posStep, 0.0, 1.0) * lastFrame;
                const int a = static_cast<int>(x);
                mixes[i] = static_cast<float>(x - a);
                offset0[i] = std::size_t(a) * frameStride;
                offset1[i] = std::size_t(std::min(a + 1, lastFrame)) * frameStride;
            }
    }

    for (int k = 0; k < b.copies; ++k)
    {
        const double inc = b.inc[k];
        const float gl = b.gainL[k], gr = b.gainR[k];
        double ph = osc.phases[k];
        if (sharedFrames)
        {
            const float* const base = b.table->getLevel(0, b.levelIndex[k]);
            for (int i = 0; i < m; ++i)
            {
                ph += inc;
                if (ph >= 1.0)
                    ph -= std::floor(ph);
                // A mix of exactly 0 needs one frame only, so the blended read is skipped.
                const float v = mixes[i] > 0.0f
                                    ? Wavetable::readCubicBlend(base + offset0[i], base + offset1[i], ph, mixes[i])
                                    : Wavetable::readCubic(base + offset0[i], ph);
                sumL[i] += gl * v;
                sumR[i] += gr * v;
            }
        }
        else if (b.frames > 1)
        {
            const float* const base = b.table->getLevel(0, b.levelIndex[k]);
            for (int i = 0; i < m; ++i)
            {
                ph += inc;
                if (ph >= 1.0)
                    ph -= std::floor(ph);
                // The spread is added before the clamp, so copies near either end of the table
                // gather on its first or last frame.
                const double position = b.posStart + (from + i) * b.posStep + b.spread[k];
                const double x = std::clamp(position, 0.0, 1.0) * lastFrame;
                const int a = static_cast<int>(x);
                const float fr = static_cast<float>(x - a);
                const float* f0 = base + std::size_t(a) * frameStride;
                const float v = fr > 0.0f
                                    ? Wavetable::readCubicBlend(f0, base + std::size_t(std::min(a + 1, lastFrame)) * frameStride,
                                                                ph, fr)
                                    : Wavetable::readCubic(f0, ph);
                sumL[i] += gl * v;
                sumR[i] += gr * v;
            }
        }
        else
        {
            const float* const level = b.level0[k];
            for (int i = 0; i < m; ++i)
            {
                ph += inc;
                if (ph >= 1.0)
                    ph -= std::floor(ph);
                const float v = Wavetable::readCubic(level, ph);
                sumL[i] += gl * v;
                sumR[i] += gr * v;
            }
        }
        // Stored so that the next chunk continues the wave without a break.
        osc.phases[k] = ph;
    }
    if (b.copies >= 2)
    {
        double hl = osc.highPassL, hr = osc.highPassR;
        const double c = b.hpCoef;
        for (int i = 0; i < m; ++i)
        {
            // Follows the slow part of the sum and subtracts it, which makes a high-pass. The
            // state lives in the oscillator so that it carries over between chunks.
            hl += (sumL[i] - hl) * c;
            hr += (sumR[i] - hr) * c;
            sumL[i] -= static_cast<float>(hl);
            sumR[i] -= static_cast<float>(hr);
        }
        osc.highPassL = hl;
        osc.highPassR = hr;
    }
    float* outL = b.toFilter ? busL : dryL;
    float* outR = b.toFilter ? busR : dryR;
    for (int i = 0; i < m; ++i)
    {
        outL[i] += sumL[i] * b.outL;
        outR[i] += sumR[i] * b.outR;
    }
}

// Expects p from -1 to 1. The middle gives 1 on both sides, so this balance does not lower a
// centred signal.
inline void panGains(double p, float& l, float& r) noexcept
{
    l = static_cast<float>(std::min(1.0 - p, 1.0));
    r = static_cast<float>(std::min(1.0 + p, 1.0));
}

}  // namespace

void SynthVoice::render(float* left, float* right, int n) noexcept
{
    // Leaves the buffers untouched. The first oscillator's table is required even when only other
    // sources are enabled.
    if (! active || oscA.wavetable == nullptr || n <= 0)
        return;

    // Has to precede the dirty check below, because new routes mark both oscillators.
    pullRoutes();

    const double sr = sampleRate;
    decayCoef = fallCoefficient(decay, sr);
    killCoef = fallCoefficient(0.003, sr);
    filterDecayCoef = fallCoefficient(filterEnv.decay, sr);
    filterReleaseCoef = fallCoefficient(filterEnv.release, sr);

    for (auto* osc : { &oscA, &oscB })
        if (osc->dirty.exchange(false, std::memory_order_acquire))
            osc->updateUnison();

    const double glideTime = glide;
    const int targetNote = note;
    // Moves a fixed share of the remaining distance per block: with a glide of 0.1 s, 480 samples
    // at 48000 Hz cover about 9.5 percent.
    if (glideTime > 0.0001)
        glidedNote += (targetNote - glidedNote) * (1.0 - std::exp(-n / (glideTime * sr)));
    else
        glidedNote = targetNote;
    const double pitch = glidedNote + bend + 12.0 * octave + semitone;

    evaluateLfos(n);

    // Modulation sums.
    double sum[moddst::count] = {};
    bool panRouted = false;
    if (routeCount > 0)
    {
        // Indexed by source number, with the macros in slots 0 to 3. A new source value up to
        // notePan needs its own slot, as the route loop reads by that number.
        double sources[14];
        for (int m = 0; m < 4; ++m)
            sources[m] = macros[m];
        sources[modsrc::velocity] = velocityResponse();
        sources[modsrc::pressure] = expressionResponse(1, pressure, pressureCurve);
        sources[modsrc::slide] = expressionResponse(2, slide, slideCurve);
        sources[modsrc::filterEnvelope] = filterEnv.level;
        for (int l = 0; l < 4; ++l)
            sources[modsrc::lfo1 + l] = lfos[l].value;
        sources[modsrc::ampEnvelope] = level;
        {
            const double p = std::clamp(pan.load(), 0.0, 1.0);
            const float* t = responseTables[3] != nullptr ? responseTables[3]->load(std::memory_order_acquire) : nullptr;
            if (t != nullptr)
            {
                const double pos = p * 511.0;
                const int i = static_cast<int>(pos);
                const int j = std::min(i + 1, 511);
                sources[modsrc::notePan] = t[i] + (t[j] - t[i]) * (pos - i);
            }
            else
            {
                sources[modsrc::notePan] = p;
            }
        }
        // Converts the amount to the unit of each destination and is indexed by it, so the order
        // has to follow moddst.
        static const double scale[moddst::count] = { 10, 1, 1, 100, 1, 1, 2, 1, 1, 1, 100, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                     1, 1, 48, 48 };
        for (int r = 0; r < routeCount; ++r)
        {
            const auto& route = routes[r];
            if (! route.enabled)
                continue;
            // A source number outside the range falls back to the filter envelope.
            double v = (route.source >= 0 && route.source <= modsrc::notePan) ? sources[route.source]
                                                                               : filterEnv.level.load();
            if (route.curveOn)
            {
                // The curve has 33 points for 32 segments. An input of 0.5 hits point 16; 1.0 uses
                // segment 31 with a fraction of 1, which keeps the second index inside.
                const double x = std::clamp(v, 0.0, 1.0) * 32.0;
                const int seg = std::min(static_cast<int>(x), 31);
                v = route.curve[seg] + (route.curve[seg + 1] - route.curve[seg]) * (x - seg);
            }
            // Applied after the curve: 0.25 becomes -0.5.
            if (route.bipolar)
                v = 2.0 * v - 1.0;
            const double w = v * route.amount;
            if (route.destination >= 0 && route.destination < moddst::count)
                sum[route.destination] += w * scale[route.destination];
            // A note pan routed to one of these pan targets replaces the fixed pan term below, so
            // it is not applied twice.
            if (route.source == modsrc::notePan && route.destination >= moddst::panA
                && route.destination <= moddst::noisePan)
                panRouted = true;
        }
    }

    // Route changes of detune, blend and width move the unison layout.
    auto moveUnison = [](SynthOscillator& osc, double det, double bl, double wd) {
        // The small tolerances avoid recomputing the layout, with its powers and trigonometry, in
        // blocks where the modulation hardly moves.
        if (std::abs(det - osc.detuneMod) > 0.001 || std::abs(bl - osc.blendMod) > 0.0001
            || std::abs(wd - osc.widthMod) > 0.0001)
        {
            osc.detuneMod = det;
            osc.blendMod = bl;
            osc.widthMod = wd;
            osc.updateUnison();
        }
    };
    moveUnison(oscA, sum[moddst::detuneA], sum[moddst::blendA], sum[moddst::widthA]);
    moveUnison(oscB, sum[moddst::detuneB], sum[moddst::blendB], sum[moddst::widthB]);

    // Filter settings for the block.
    const bool filterEnabled = filterOn;
    filter.enabled = filterEnabled;
    filter.type = filterType;
    {
        const double res = std::clamp(resonance + sum[moddst::resonance], 0.0, 1.0);
        // The filter is marked for recalculation only when the value differs.
        if (res != filter.resonance)
        {
            filter.resonance = res;
            filter.dirty = true;
        }
        filter.setDrive(std::clamp(drive + sum[moddst::drive], 0.0, 1.0));
    }
    const double wet = std::clamp(filterMix + sum[moddst::filterMix], 0.0, 1.0);

    const double levelSum = sum[moddst::level];
    // Level modulation works in powers of two: 1 doubles the amplitude, and the clamp allows at
    // most a factor of 4.
    const double levelGain = levelSum == 0.0 ? 1.0 : std::pow(2.0, std::clamp(levelSum, -10.0, 2.0));
    const double notePanTerm = panRouted ? 0.0 : (pan - 0.5) * 2.0;
    float panL, panR;
    panGains(std::clamp(globalPan + sum[moddst::voicePan] + notePanTerm, -1.0, 1.0), panL, panR);

    if (filterEnabled)
    {
        // Every term is in octaves. With keyTrack at 1, pitch 72 adds one octave, so a base of
        // 1000 Hz becomes 2000 Hz.
        const double octaves = filterEnv.amount * filterEnv.level
                               + 2.0 * expressionResponse(1, pressure, pressureCurve) * pressureToCutoff
                               + 2.5 * expressionResponse(2, slide, slideCurve) * slideToCutoff + sum[moddst::cutoff]
                               + velocityResponse() * velocityToCutoff + (pitch - 60.0) * keyTrack / 12.0;
        const double target = std::clamp(baseCutoff * std::pow(2.0, octaves), 20.0, 20000.0);
        double c = target;
        if (! firstBlock)
        {
            const double prev = smoothedCutoff;
            // Smooths the cutoff with a 15 ms time constant. The first filtered block takes the
            // target as it is, so a new note does not begin with a sweep.
            c = prev + (target - prev) * (1.0 - std::exp(-n / (sr * 0.015)));
        }
        smoothedCutoff = c;
        firstBlock = false;
        filter.setCutoff(c);
    }

    const double tune = tuneHz;
    const int route = routing;
    OscBlock a, b;
    prepareOscBlock(a, oscA, pitch, sum[moddst::pitchA], sum[moddst::positionA], sum[moddst::levelA], sum[moddst::panA],
                    tune, sr, n, (route & 1) != 0);
    prepareOscBlock(b, oscB, pitch, sum[moddst::pitchB], sum[moddst::positionB], sum[moddst::levelB], sum[moddst::panB],
                    tune, sr, n, (route & 2) != 0);

    const Wavetable* subTable = sub.wavetable;
    const bool subOn = sub.enabled && subTable != nullptr;
    double subInc = 0.0;
    const float* subLevelData = nullptr;
    float subGainL = 0.0f, subGainR = 0.0f;
    if (subOn)
    {
        // Takes the voice pitch and its own octave, without the oscillators' tuning or pitch
        // modulation.
        subInc = std::pow(2.0, (12.0 * sub.octave + pitch - 69.0) / 12.0) * tune / sr;
        subLevelData = subTable->getLevel(0, Wavetable::levelForIncrement(subInc));
        // 0.7071 matches the per-side gain of a single unison copy, because panGains() itself
        // leaves a centred signal at 1.
        const double lvl = std::clamp(sub.level + sum[moddst::subLevel], 0.0, 1.0) * 0.7071;
        float l, r;
        panGains(std::clamp(subPan + sum[moddst::subPan], -1.0, 1.0), l, r);
        subGainL = static_cast<float>(l * lvl);
        subGainR = static_cast<float>(r * lvl);
    }
    const bool subToFilter = (route & 4) != 0;

    // A disabled source becomes level 0, which also skips its loop further down.
    const double noiseLevel = noise.enabled ? std::clamp(noise.level + sum[moddst::noiseLevel], 0.0, 1.0) : 0.0;
    const int colour = noise.colour;
    float noiseGainL = 0.0f, noiseGainR = 0.0f;
    if (noiseLevel > 0.0)
    {
        static const double colourGain[4] = { 1.0, 1.38, 0.655, 1.29 };
        const double g = noiseLevel * 0.5 * colourGain[std::clamp(colour, 0, 3)];
        float l, r;
        panGains(std::clamp(noisePan + sum[moddst::noisePan], -1.0, 1.0), l, r);
        noiseGainL = static_cast<float>(l * g);
        noiseGainR = static_cast<float>(r * g);
    }
    const bool noiseToFilter = (route & 8) != 0;

    // Envelope settings for the block.
    const double attackInc = 1.0 / std::max(1.0, attack * sr);
    const double holdSamples = hold * sr;
    const double sus = std::clamp(sustain.load(), 0.0, 1.0);
    const double releaseInc = 1.0 / std::max(sr * release, 1.0);
    const double relCurve = releaseCurve;
    // When nothing uses the filter envelope it is not advanced, and its stage and level stay where
    // they are.
    const bool runFilterEnv = filterEnv.amount != 0.0 || filterEnvelopeUsed;
    const double fAttackInc = 1.0 / std::max(1.0, filterEnv.attack * sr);
    const double fSus = filterEnv.sustain;
    // The filter envelope runs on locals; its level is published once a chunk.
    std::int32_t fSt = filterEnv.stage;
    double fLvl = filterEnv.level;

    int st = stage;
    double lvl = level;
    double relProgress = releaseProgress;
    bool isKilling = killing;
    const float gainFactor = static_cast<float>(levelGain);

    constexpr int chunk = 128;
    float amp[chunk], busL[chunk], busR[chunk], dryL[chunk], dryR[chunk];
    bool wentIdle = false;
    for (int from = 0; from < n && ! wentIdle; from += chunk)
    {
        const int m = std::min(chunk, n - from);
        // Counts the samples before the voice ends, so the sources and the filter process no more
        // than that.
        int live = m;

        // 1-3. Envelopes; a voice that goes idle stops for the rest of the block.
        for (int i = 0; i < m; ++i)
        {
            switch (st)
            {
                case attackStage:
                    // The attack is linear. At 0.005 s and 48000 Hz it takes 240 steps from
                    // silence, and fewer for a revived voice.
                    lvl += attackInc;
                    if (lvl >= 1.0)
                    {
                        lvl = 1.0;
                        holdCount = 0.0;
                        st = holdStage;
                    }
                    break;
                case holdStage:
                    holdCount += 1.0;
                    if (holdCount >= holdSamples)
                        st = decayStage;
                    break;
                case decayStage:
                    // Approaches the sustain level exponentially and snaps to it once the gap is
                    // at most 0.0005, since it would never arrive exactly.
                    lvl = (lvl - sus) * decayCoef + sus;
                    if (lvl - sus <= 0.0005)
                    {
                        lvl = sus;
                        st = sustainStage;
                    }
                    break;
                case sustainStage: lvl = sus; break;
                case releaseStage:
                    if (isKilling)
                    {
                        // Falls by a factor of 1000 in 3 ms; from full level it takes about 4 ms
                        // to pass the limit of 0.0001.
                        lvl *= killCoef;
                        wentIdle = lvl <= 0.0001;
                    }
                    else
                    {
                        relProgress += releaseInc;
                        if (relProgress >= 1.0)
                            wentIdle = true;
                        else
                        {
                            // The curve bends a linear progress: with a curve of 5, halfway
                            // through the release 0.5 to the fifth power leaves about 3 percent of
                            // the start level.
                            lvl = std::pow(1.0 - relProgress, relCurve) * releaseStartLevel;
                            wentIdle = lvl <= 0.0001;
                        }
                    }
                    break;
                default: wentIdle = true; break;
            }

            if (runFilterEnv)
            {
                switch (fSt)
                {
                    case attackStage:
                        fLvl += fAttackInc;
                        if (fLvl >= 1.0)
                        {
                            fLvl = 1.0;
                            // Unlike the amplitude envelope, this one has no hold stage.
                            fSt = decayStage;
                        }
                        break;
                    case decayStage:
                        fLvl = (fLvl - fSus) * filterDecayCoef + fSus;
                        if (fLvl - fSus <= 0.0005)
                        {
                            fLvl = fSus;
                            fSt = sustainStage;
                        }
                        break;
                    case releaseStage:
                        fLvl *= filterReleaseCoef;
                        if (fLvl <= 0.0001)
                        {
                            fLvl = 0.0;
                            fSt = idle;
                        }
                        break;
                    default: break;
                }
            }

            if (wentIdle)
            {
                st = idle;
                lvl = 0.0;
                isKilling = false;
                active = false;
                // Sample i itself is not played; the samples before it still go through the
                // sources and the filter.
                live = i;
                break;
            }
            amp[i] = static_cast<float>(lvl) * gainFactor;
        }
        filterEnv.stage = fSt;
        filterEnv.level = fLvl;
        if (live == 0)
            break;

        std::fill(busL, busL + live, 0.0f);
        std::fill(busR, busR + live, 0.0f);
        std::fill(dryL, dryL + live, 0.0f);
        std::fill(dryR, dryR + live, 0.0f);

        // 4. Oscillators.
        if (a.on)
            renderOscRange(a, oscA, from, live, busL, busR, dryL, dryR);
        if (b.on)
            renderOscRange(b, oscB, from, live, busL, busR, dryL, dryR);

        // 5. Sub.
        if (subOn)
        {
            float* outL = subToFilter ? busL : dryL;
            float* outR = subToFilter ? busR : dryR;
            double ph = sub.phase;
            for (int i = 0; i < live; ++i)
            {
                ph += subInc;
                if (ph >= 1.0)
                    ph -= std::floor(ph);
                const float v = Wavetable::readCubic(subLevelData, ph);
                outL[i] += v * subGainL;
                outR[i] += v * subGainR;
            }
            sub.phase = ph;
        }

        // 6. Noise.
        if (noiseLevel > 0.0)
        {
            float* outL = noiseToFilter ? busL : dryL;
            float* outR = noiseToFilter ? busR : dryR;
            for (int i = 0; i < live; ++i)
            {
                // One random value per sample feeds both sides, so the noise is mono before
                // panning.
                const double w = 2.0 * nextRandom() - 1.0;
                double out;
                switch (colour)
                {
                    case 1:
                        // Sums three one-pole low-passes of different speeds and some direct
                        // noise, which tilts the spectrum towards the lows.
                        noise.b0 = 0.99765 * noise.b0 + 0.099046 * w;
                        noise.b1 = 0.963 * noise.b1 + 0.2965164 * w;
                        noise.b2 = 0.57 * noise.b2 + 1.0526913 * w;
                        out = (noise.b0 + noise.b1 + noise.b2 + 0.1848 * w) * 0.25;
                        break;
                    case 2:
                        // A single slow low-pass gives the darkest colour.
                        noise.b0 = 0.985 * noise.b0 + 0.12 * w;
                        out = 2.2 * noise.b0;
                        break;
                    case 3:
                        // The difference of successive values favours the highs; b1 holds the
                        // previous input here, not a filter state as in colour 1.
                        out = 0.55 * (w - noise.b1);
                        noise.b1 = w;
                        break;
                    default: out = w; break;
                }
                const float v = static_cast<float>(out);
                outL[i] += v * noiseGainL;
                outR[i] += v * noiseGainR;
            }
        }

        // 7. Filter: the bus is limited to +-4 on its way in; the dry part of the mix is not.
        if (filterEnabled)
        {
            // The filter works on copies, so busL and busR still hold the unfiltered signal for
            // the mix.
            float fl[chunk], fr[chunk];
            for (int i = 0; i < live; ++i)
            {
                fl[i] = std::clamp(busL[i], -4.0f, 4.0f);
                fr[i] = std::clamp(busR[i], -4.0f, 4.0f);
            }
            filter.processBlock(fl, fr, live);
            if (wet < 0.999)
            {
                const float wetF = static_cast<float>(wet);
                for (int i = 0; i < live; ++i)
                {
                    busL[i] += (fl[i] - busL[i]) * wetF;
                    busR[i] += (fr[i] - busR[i]) * wetF;
                }
            }
            else
            {
                std::copy(fl, fl + live, busL);
                std::copy(fr, fr + live, busR);
            }
        }

        // 8. Output.
        float* outL = left + from;
        float* outR = right + from;
        for (int i = 0; i < live; ++i)
        {
            // Adds to the caller's buffers, so voices can be summed and the caller has to clear
            // them beforehand. The dry sources bypass the filter but share its envelope and pan.
            outL[i] += (dryL[i] + busL[i]) * amp[i] * panL;
            outR[i] += (dryR[i] + busR[i]) * amp[i] * panR;
        }
    }

    // The locals go back once, after the last chunk, so the next block resumes exactly here. For a
    // voice that ended, this stores the idle stage and level 0.
    stage = st;
    level = lvl;
    releaseProgress = relProgress;
    killing = isKilling;
}

}  // namespace tq
