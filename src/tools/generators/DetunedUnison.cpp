/*
 * Stacks detuned copies of a note by computing one pitch offset per voice and adding it to that
 * voice's curve. Without a depth envelope the whole curve moves by the offset. With one, the
 * envelope scales the offset along the note, and its inner points are added to the curve so that
 * its shape survives between the note's own points. LFO regions hold pitch values of their own, so
 * they are shifted or rebuilt along with the curve.
 */
#include "tools/generators/DetunedUnison.h"

#include "model/CurveEval.h"
#include "model/PointLists.h"
#include "tools/generators/EngineHelpers.h"
#include "voice/engine/LfoExpansion.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

using engine::clampOrLow;

// More voices than this are not stacked: a count far beyond the dialog's would only exhaust memory.
constexpr std::int32_t kMaxVoices = 128;

// A pitch point at an envelope point's time, its value and y handles scaled to `offset`.
PitchPoint envelopePoint(const PitchPoint& e, double value, double offset)
{
    PitchPoint p;
    p.t = e.t;
    p.p = value;
    if (e.hasHandles())
    {
        p.hix = e.hix;
        p.hiy = offset * e.hiy;
        p.hox = e.hox;
        p.hoy = offset * e.hoy;
        p.broken = e.broken;
    }
    return p;
}

// A note without pitch points gets a flat line at the offset. The LFO end values and generated
// points move by the same amount, which keeps them level with the curve.
void shiftFlat(NoteData& v, double offset)
{
    if (v.PP.empty())
    {
        v.PP = { engine::pitchPointAt(0.0, offset), engine::pitchPointAt(1.0, offset) };
    }
    else
    {
        for (auto& p : v.PP)
            p.p += offset;
    }

    for (auto& r : v.LFO)
    {
        r.p0 += offset;
        r.p1 += offset;
        for (auto& p : r.GP)
            p.v += offset;
    }
}

// Time of the point nearest to t (the first on ties) when it is at most 0.05 away, else t.
double nearestPointTime(const PitchPointList& points, double t)
{
    double best = t;
    double bestDistance = 0.0;
    bool found = false;
    for (const auto& p : points)
    {
        const double d = std::abs(p.t - t);
        if (!found || d < bestDistance)
        {
            bestDistance = d;
            best = p.t;
            found = true;
        }
    }
    return found && bestDistance <= 0.05 ? best : t;
}

// Has to run after the curve has its final points, since both the region times and the pitches are
// read from it.
void reanchorRegions(NoteData& v)
{
    v.resolveLfoAnchors();
    const PitchPointList curve = v.PP;
    for (auto& r : v.LFO)
    {
        double s = r.t0;
        double e = r.t1;
        // Two valid anchors give the times directly. If either one is invalid, both ends fall back
        // to the nearest point.
        if (isValidIndex(v.PP, r.ai0) && isValidIndex(v.PP, r.ai1))
        {
            s = v.PP[static_cast<std::size_t>(r.ai0)].t;
            e = v.PP[static_cast<std::size_t>(r.ai1)].t;
        }
        else
        {
            s = nearestPointTime(v.PP, r.t0);
            e = nearestPointTime(v.PP, r.t1);
        }
        // Both ends can land on one point: a region from 0.48 to 0.52 next to a single point at
        // 0.5 would collapse, so it keeps its old times.
        if (!(s < e))
        {
            s = r.t0;
            e = r.t1;
        }
        r.t0 = s;
        r.t1 = e;
        r.p0 = evaluatePitchCurve(curve, s);
        r.p1 = evaluatePitchCurve(curve, e);
        // The expansion is handed the region itself, so its times and end pitches are set first.
        r.GP = expandLfoSegmentToPoints(r, [curve](double x) { return evaluatePitchCurve(curve, x); });
    }
}

void shiftByEnvelope(NoteData& v, const PitchPointList& source, double offset, const PitchPointList& envelope)
{
    if (v.PP.empty())
    {
        for (const auto& e : envelope)
            v.PP.push_back(envelopePoint(e, clampOrLow(e.p, 0.0, 1.0) * offset, offset));
    }
    else
    {
        for (auto& p : v.PP)
            p.p += clampOrLow(evaluatePitchCurve(envelope, p.t), 0.0, 1.0) * offset;

        // Points close to the note's ends are not added. Those within 0.005 of an existing point
        // are skipped too, including points added earlier in this loop.
        for (const auto& e : envelope)
        {
            if (!(e.t > 0.001 && e.t < 0.999))
                continue;
            const bool crowded = std::any_of(v.PP.begin(), v.PP.end(),
                                             [&e](const PitchPoint& p) { return std::abs(p.t - e.t) < 0.005; });
            if (crowded)
                continue;
            // Read from the unshifted source, because v.PP already contains the offset and would
            // count it twice. A source value of 1.0, an envelope value of 0.5 and an offset of 0.2
            // give 1.1.
            const double value = evaluatePitchCurve(source, e.t) + clampOrLow(e.p, 0.0, 1.0) * offset;
            v.PP.push_back(envelopePoint(e, value, offset));
        }
        std::stable_sort(v.PP.begin(), v.PP.end(), [](const PitchPoint& a, const PitchPoint& b) { return a.t < b.t; });
    }

    reanchorRegions(v);
}

}  // namespace

std::vector<double> unisonVoiceOffsets(std::int32_t voices, double detune)
{
    std::vector<double> out;
    if (voices < 2)
        return out;

    const int n = std::min(voices, kMaxVoices);
    out.reserve(static_cast<std::size_t>(n));
    // Five voices at 0.2 give -0.2, -0.1, 0, 0.1 and 0.2.
    if (n % 2 != 0)
    {
        const int c = (n - 1) / 2;
        for (int k = c; k >= 1; --k)
            out.push_back((static_cast<double>(k) / c) * (-detune));
        out.push_back(0.0);
        for (int k = 1; k <= c; ++k)
            out.push_back((static_cast<double>(k) / c) * detune);
    }
    else
    {
        const int h = n / 2;
        // The steps run over odd numbers, so no voice sits at 0: four voices at 0.3 give -0.3,
        // -0.1, 0.1 and 0.3.
        const double b = 2.0 * h - 1.0;
        for (int k = h; k >= 1; --k)
            out.push_back(((2.0 * k - 1.0) / b) * (-detune));
        for (int k = 1; k <= h; ++k)
            out.push_back(((2.0 * k - 1.0) / b) * detune);
    }
    return out;
}

std::vector<NoteData> generateUnisonVoices(const NoteData& note, std::int32_t voices, double detune,
                                           const PitchPointList& depthEnvelope)
{
    // The negated comparison also catches a NaN detune. This copy keeps its group, unlike the
    // stacked voices.
    if (voices < 2 || !(detune >= 0.0001) || !std::isfinite(detune))
    {
        NoteData copy = note;
        copy.id = 0;
        return { copy };
    }

    std::vector<NoteData> out;
    for (const double f : unisonVoiceOffsets(voices, detune))
    {
        NoteData v = note;
        v.id = 0;
        v.sgrp = 0;
        // A voice with almost no offset skips the envelope, so its curve gains no envelope points
        // and its LFO regions are not rebuilt.
        if (depthEnvelope.empty() || std::abs(f) < 0.0001)
            shiftFlat(v, f);
        else
            shiftByEnvelope(v, note.PP, f, depthEnvelope);
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace tq
