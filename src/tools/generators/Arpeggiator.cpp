/*
 * Turns held notes into a stepped sequence by walking a fixed time grid. At each grid position the
 * notes sounding there, repeated over the octaves, form a pool from which the pattern picks one
 * entry, and the pick is stored as an ArpStep. The steps then become either separate notes or one
 * long note whose pitch curve visits them all. Steps point into the sorted copy of the input, so
 * that copy must stay alive and unchanged until the output is built.
 */
#include "tools/generators/Arpeggiator.h"

#include "tools/generators/EngineHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace tq
{

namespace
{

using engine::clampOrLow;
using engine::ccPointAt;
using engine::pitchPointAt;

// Beyond this many grid steps a call stops: a rate far below any offered one would otherwise
// build millions of notes.
constexpr long long kMaxSteps = 1 << 16;

struct ArpStep
{
    double start = 0.0;
    double len = 0.0;
    const NoteData* source = nullptr;
    int octave = 0;
    std::int32_t vel = 100;
};

// Starts from a full copy so that fields not named here carry over from the source. The id, group,
// chop and curves describe the old note and are reset; callers set time, pitch and velocity
// afterwards.
NoteData makeArpNoteFromSource(const NoteData& s)
{
    NoteData n = s;
    n.id = -1;
    n.PP.clear();
    n.LFO.clear();
    n.PressP.clear();
    n.SlideP.clear();
    n.PanP.clear();
    n.sgrp = 0;
    n.chop = false;
    n.chopSettings = NoteChop{};
    return n;
}

void addExpressionSamples(NoteData& n, const NoteData& s, double t, double atTime)
{
    n.PressP.push_back(ccPointAt(t, s.getPressureAtTime(atTime)));
    n.SlideP.push_back(ccPointAt(t, s.getSlideAtTime(atTime)));
    n.PanP.push_back(ccPointAt(t, s.getPanAtTime(atTime)));
}

// Maps the running step count c to a pool entry from 0 to p - 1. With p = 4, up-down gives 0 1 2 3
// 2 1 and then repeats, since the end entries sound once per cycle; down-up gives 3 2 1 0 1 2 and
// converge 0 3 1 2. Only the random pattern draws from rng.
int patternIndex(std::int32_t pattern, long long c, int p, std::mt19937& rng)
{
    if (p < 2)
        return 0;
    const long long w = std::max(2LL * p - 2, 1LL);
    long long i = 0;
    switch (pattern)
    {
        case ArpPatternUp: i = c % p; break;
        case ArpPatternDown: i = p - 1 - (c % p); break;
        case ArpPatternUpDown:
        {
            const long long r = c % w;
            i = r < p ? r : w - r;
            break;
        }
        case ArpPatternDownUp:
        {
            const long long r = c % w;
            i = p - 1 - (r < p ? r : w - r);
            break;
        }
        case ArpPatternConverge:
        {
            const long long r = c % p;
            i = r % 2 == 0 ? r / 2 : p - 1 - r / 2;
            break;
        }
        case ArpPatternRandom: i = static_cast<long long>(rng() % static_cast<std::uint32_t>(p)); break;
        default: i = 0; break;
    }
    return static_cast<int>(std::clamp(i, 0LL, static_cast<long long>(p - 1)));
}

// Takes nine evenly spaced samples. With hold they span the source's whole length, so each step
// replays the full curve; otherwise they cover just the stretch of time under the step.
void sampleSourceCurves(NoteData& n, const ArpStep& step, bool hold)
{
    const NoteData& s = *step.source;
    PitchPointList pitch;
    double largest = 0.0;
    for (int k = 0; k <= 8; ++k)
    {
        const double d = k * 0.125;
        const double e = hold ? s.start + d * s.len : step.start + d * step.len;
        const double v = hold ? s.getPitchOffsetAtPhase(d) : s.getPitchOffsetAtTime(e);
        pitch.push_back(pitchPointAt(d, v));
        largest = std::max(largest, std::abs(v));
        addExpressionSamples(n, s, d, e);
    }
    // A pitch curve that stays within 0.005 of zero is left out and PP remains empty.
    if (largest > 0.005)
        n.PP = std::move(pitch);
}

// Needs at least one step. The note sits midway between the lowest and highest step pitch and the
// curve holds the offsets: steps at 60 and 67 give a centre of 63 and offsets of -3 and +4.
NoteData glideNote(const std::vector<ArpStep>& steps, double end, double stepLength, double glide)
{
    int lowest = 0;
    int highest = 0;
    for (std::size_t k = 0; k < steps.size(); ++k)
    {
        const int pitch = steps[k].source->nn + 12 * steps[k].octave;
        lowest = k == 0 ? pitch : std::min(lowest, pitch);
        highest = k == 0 ? pitch : std::max(highest, pitch);
    }
    const int centre = std::clamp((lowest + highest) / 2, 0, 127);

    const ArpStep& first = steps.front();
    NoteData n = makeArpNoteFromSource(*first.source);
    n.nn = centre;
    n.start = first.start;
    const double u = std::max(end - first.start, 0.01);
    n.len = u;
    n.vel = first.vel;

    const double v = std::max(clampOrLow(glide, 0.0, 1.0) * stepLength, 0.002);
    const auto place = [&](double x) { return clampOrLow((x - first.start) / u, 0.0, 1.0); };
    // Keeps the points in order: one that would not come after the last is moved 0.0001 past it,
    // but not beyond 1.
    const auto add = [&n](double t, double value) {
        if (!n.PP.empty() && !(t > n.PP.back().t))
            t = std::min(n.PP.back().t + 0.0001, 1.0);
        n.PP.push_back(pitchPointAt(t, value));
    };

    double previousEnd = 0.0;
    double previousEndValue = 0.0;
    for (std::size_t k = 0; k < steps.size(); ++k)
    {
        const ArpStep& st = steps[k];
        const NoteData& s = *st.source;
        const double delta = s.nn + 12 * st.octave - centre;
        const double stepEnd = st.start + st.len;
        const double av = s.getPitchOffsetAtTime(st.start);
        const double aw = s.getPitchOffsetAtTime(stepEnd);

        // Holds the last pitch until the glide begins, which is no earlier than the previous
        // step's end. With steps of 0.25, gate 0.8 and glide 0.35, the glide into the second step
        // would begin at 0.1625, so it waits until 0.2.
        if (k > 0)
            add(place(std::max(st.start - v, previousEnd)), previousEndValue);
        add(place(st.start), av + delta);
        add(place(stepEnd), aw + delta);
        previousEnd = stepEnd;
        previousEndValue = aw + delta;

        addExpressionSamples(n, s, place(st.start), st.start);
    }

    if (n.PP.back().t < 1.0)
        n.PP.push_back(pitchPointAt(1.0, previousEndValue));
    n.PP.front().t = 0.0;
    n.PP.back().t = 1.0;

    // Each step gave one expression point, at its start; copying the outer values to 0 and 1 makes
    // the curves span the whole note.
    for (auto* list : { &n.PressP, &n.SlideP, &n.PanP })
    {
        if (list->empty())
            continue;
        if (list->front().t > 0.0)
        {
            CCPoint p = list->front();
            p.t = 0.0;
            list->insert(list->begin(), p);
        }
        if (list->back().t < 1.0)
        {
            CCPoint p = list->back();
            p.t = 1.0;
            list->push_back(p);
        }
    }
    return n;
}

}  // namespace

std::vector<NoteData> generateArpeggio(const std::vector<NoteData>& notes, const ArpSettings& settings)
{
    if (notes.empty() || !(settings.rateBeats > 0.0) || !engine::isFinite(settings.rateBeats))
        return {};

    double stepLength = settings.rateBeats;
    if (settings.rateType == ArpRateDotted)
        stepLength *= 1.5;
    else if (settings.rateType == ArpRateTriplet)
        stepLength *= 0.6666666666666666;

    const double gated = stepLength * settings.gate;
    const double gateLength = gated > 0.01 ? gated : 0.01;
    const double swingDelay = clampOrLow(settings.swing, 0.0, 0.66) * stepLength * 0.5;

    // Notes without a finite place in time are never held.
    std::vector<NoteData> sorted;
    sorted.reserve(notes.size());
    for (const auto& n : notes)
        if (engine::isFinite(n.start) && engine::isFinite(n.len))
            sorted.push_back(n);
    if (sorted.empty())
        return {};

    double first = sorted.front().start;
    double end = sorted.front().getEnd();
    for (const auto& n : sorted)
    {
        first = std::min(first, n.start);
        end = std::max(end, n.getEnd());
    }
    // Pattern indices count upwards through this order; notes equal in both keys keep their input
    // order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const NoteData& a, const NoteData& b) {
        return a.nn != b.nn ? a.nn < b.nn : a.mp < b.mp;
    });

    std::mt19937 rng(settings.seed);
    const int octaves = std::clamp(settings.octaves, 1, 4);

    std::vector<ArpStep> steps;
    std::vector<const NoteData*> held;
    // counter moves only where notes are held, so a rest does not advance the pattern, swing or
    // accent. visited counts every grid position and bounds the loop.
    long long counter = 0;
    long long visited = 0;
    for (double t = first; t < end - 0.001 && visited < kMaxSteps; t += stepLength, ++visited)
    {
        held.clear();
        // The 0.001 tolerance absorbs rounding in the summed t: a note starting a hair late
        // counts, one ending right here does not.
        for (const auto& n : sorted)
            if (n.start <= t + 0.001 && t + 0.001 < n.getEnd())
                held.push_back(&n);
        if (held.empty())
            continue;

        // With 3 held notes over 2 octaves the pool is 6, and entry 4 is the second note, one
        // octave up.
        const int h = static_cast<int>(held.size());
        const int pool = h * octaves;
        const int i = patternIndex(settings.pattern, counter, pool, rng);

        ArpStep step;
        step.octave = i / h;
        step.source = held[static_cast<std::size_t>(i % h)];
        const bool odd = counter % 2 != 0;
        step.start = odd ? t + swingDelay : t;
        // A swung step gives up the delay from its length, so it ends where an unswung one would:
        // a gate length of 0.2 and a delay of 0.0625 leave 0.1375.
        step.len = std::min(odd ? gateLength - swingDelay : gateLength, end - step.start);
        // A dropped step must still be counted: when the swing delay uses up the whole gate,
        // counter would otherwise stay odd and silence every later step.
        if (step.len < 0.01)
        {
            ++counter;
            continue;
        }

        const std::int32_t v = step.source->vel;
        // Accent raises the steps whose count is a multiple of the pool size: a source velocity of
        // 110 becomes 127 there, capped from 135, and 98 elsewhere.
        if (settings.velocityMode == ArpVelocityFixed)
            step.vel = 100;
        else if (settings.velocityMode == ArpVelocityAccent)
            step.vel = counter % pool == 0 ? std::min(v + 25, 127) : std::max(v - 12, 1);
        else
            step.vel = v;

        steps.push_back(step);
        ++counter;
    }

    if (steps.empty())
        return {};

    if (settings.exprMode == ArpExprGlide)
        return { glideNote(steps, end, stepLength, settings.glide) };

    std::vector<NoteData> out;
    out.reserve(steps.size());
    for (const auto& st : steps)
    {
        NoteData n = makeArpNoteFromSource(*st.source);
        n.start = st.start;
        n.len = st.len;
        n.nn = std::clamp(st.source->nn + 12 * st.octave, 0, 127);
        n.vel = st.vel;
        if (settings.exprMode == ArpExprSlice || settings.exprMode == ArpExprHold)
            sampleSourceCurves(n, st, settings.exprMode == ArpExprHold);
        out.push_back(std::move(n));
    }
    return out;
}

}  // namespace tq
