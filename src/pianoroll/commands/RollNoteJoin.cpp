// Join, weld and merge on copies of notes.

#include "pianoroll/commands/RollNoteJoin.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Turns several notes into one gliding note by sweeping their starts, ends and pitch points in
// time order and writing a single relative pitch curve. A caller can order notes with
// sortNotesForJoin, split them into voices with buildJoinVoiceChains and pass a voice to
// joinNoteGroupResult with a seed from joinChainSeed. That function and weldNotes rescale old
// curves through SpanMap and share the helpers for expression, LFO regions and attributes. No
// state is kept between calls, so equal input gives equal output.
enum EventKind
{
    // The values are the order for events at about the same time. A start goes before an end so
    // that a note beginning where another stops is already active, and the sweep sees a handover
    // instead of a gap.
    startEvent = 0,
    endEvent = 1,
    pointEvent = 2
};

struct JoinEvent
{
    double time = 0.0;
    double value = 0.0;
    int kind = startEvent;
    int note = 0;
    int point = -1;
};

struct Candidate
{
    PitchPoint point;
    // True for a point taken from a note, false for one the sweep wrote itself.
    bool copied = false;
};

// Maps note times into a new span.
struct SpanMap
{
    double start = 0.0, length = 1.0;

    // Note time to beats, then to a fraction of the new span: t 0.5 in a note at beat 2 with
    // length 2 is beat 3, which is 0.75 of a span from 0 to 4. The callers reject a span of zero
    // or less before they build a map.
    double operator() (const NoteData& n, double t) const { return (n.start + n.len * t - start) / length; }
    double clamped (const NoteData& n, double t) const { return std::clamp ((*this) (n, t), 0.0, 1.0); }
    // Handles are relative to the note's length, so a 2-beat note in a 4-beat span has them
    // halved.
    double handleScale (const NoteData& n) const { return n.len / length; }
};

// Pressure, slide and pan of the parts, for each curve some part edited.
void mergeExpression (NoteData& result, const NoteList& parts, const SpanMap& map)
{
    for (int type = 0; type < 3; ++type)
    {
        const auto edited = [type] (const NoteData& n) { return type == 0 ? n.prEd : (type == 1 ? n.slEd : n.paEd); };
        CCPointList merged;
        for (const auto& n : parts)
        {
            if (! edited (n))
                continue;
            for (auto p : n.expressionList (type))
            {
                p.t = map.clamped (n, p.t);
                p.hix *= map.handleScale (n);
                p.hox *= map.handleScale (n);
                merged.push_back (p);
            }
        }
        if (merged.empty())
            continue;
        std::stable_sort (merged.begin(), merged.end(), [] (const CCPoint& x, const CCPoint& y) { return x.t < y.t; });
        // The first value is held back to the start and the last one on to the end. An edited part
        // filling beats 1 to 2 of a 4-beat span covers 0.25 to 0.5, so points at 0 and 1 are
        // added.
        if (merged.front().t > 0.001)
        {
            CCPoint first;
            first.t = 0.0;
            first.v = merged.front().v;
            merged.insert (merged.begin(), first);
        }
        if (merged.back().t < 0.999)
        {
            CCPoint last;
            last.t = 1.0;
            last.v = merged.back().v;
            merged.push_back (last);
        }
        result.expressionList (type) = std::move (merged);
        (type == 0 ? result.prEd : (type == 1 ? result.slEd : result.paEd)) = true;
    }
}

// One pitch-LFO region carried into the new span, its values raised by `lift`.
NoteLfo mapLfoRegion (NoteLfo region, const NoteData& n, const SpanMap& map, double lift)
{
    region.t0 = map.clamped (n, region.t0);
    region.t1 = map.clamped (n, region.t1);
    // Region values are relative to their note's pitch, so the lift makes up the difference to the
    // new note: 4 for a region from a note at 64 carried into one at 60.
    region.p0 += lift;
    region.p1 += lift;
    for (auto& g : region.GP)
    {
        g.t = map.clamped (n, g.t);
        g.v += lift;
        g.hix *= map.handleScale (n);
        g.hox *= map.handleScale (n);
    }
    return region;
}

// Velocity, colours, channel and the expression look of `base`; the release velocity of `last`.
void copyJoinAttributes (NoteData& result, const NoteData& base, const NoteData& last)
{
    result.vel = base.vel;
    result.relVel = last.relVel;
    result.customCol = base.customCol;
    result.colA = base.colA;
    result.colB = base.colB;
    result.och = base.och;
    result.lineW = base.lineW;
    result.ptCol = base.ptCol;
    result.ptColSet = base.ptColSet;
    result.exprCol = base.exprCol;
    result.exprGrad = base.exprGrad;
    result.ExprGS = base.ExprGS;
    result.exprCCLane = base.exprCCLane;
}

// An event's position in the returned list also feeds the random glide lengths, so a change to
// this order changes those lengths.
std::vector<JoinEvent> sweepEvents (const NoteList& group, double basePitch)
{
    std::vector<JoinEvent> events;
    for (int i = 0; i < static_cast<int> (group.size()); ++i)
    {
        const auto& n = group[static_cast<size_t> (i)];
        const double offset = n.getExactPitch() - basePitch;
        events.push_back ({ n.start, offset, startEvent, i, -1 });
        events.push_back ({ n.start + n.len, offset, endEvent, i, -1 });
        for (int k = 0; k < static_cast<int> (n.PP.size()); ++k)
            events.push_back ({ n.start + n.len * n.PP[static_cast<size_t> (k)].t, offset + n.PP[static_cast<size_t> (k)].p,
                                pointEvent, i, k });
    }
    std::stable_sort (events.begin(), events.end(), [] (const JoinEvent& a, const JoinEvent& b) { return a.time < b.time; });
    // Events within 0.001 beats go in kind order: start, end, point.
    for (size_t i = 1; i < events.size(); ++i)
        for (size_t j = i; j > 0 && events[j].time - events[j - 1].time <= 0.001 && events[j].kind < events[j - 1].kind; --j)
            std::swap (events[j], events[j - 1]);
    return events;
}

// Walks the events with a stack of sounding notes; the top one, started last, sets the pitch.
// `value` is the pitch reached so far. When the top changes to another pitch, a holding point is
// written before the change and a landing point at it. For 60 on beats 0 to 2 and 64 on 2 to 4,
// with 0.5-beat glides and no points of their own, the curve is 0 at 0, 0 at 0.375, 4 at 0.5 and 4
// at 1.
PitchPointList sweepPitchCurve (const NoteList& group, const JoinTransitions& transitions, int seed, double minStart,
                                double span)
{
    const auto& base = group.front();
    const double basePitch = base.getExactPitch();
    const auto offset = [&] (int n) { return group[static_cast<size_t> (n)].getExactPitch() - basePitch; };
    const auto norm = [&] (double x) { return (x - minStart) / span; };
    const auto events = sweepEvents (group, basePitch);
    const auto pointNear = [&events] (double beat, double distance)
    {
        return std::any_of (events.begin(), events.end(), [&] (const JoinEvent& e)
                            { return e.kind == pointEvent && std::abs (e.time - beat) < distance; });
    };

    std::vector<Candidate> points;
    const auto transition = [&points] (double t, double v)
    {
        Candidate c;
        c.point.t = t;
        c.point.p = v;
        points.push_back (c);
    };

    std::vector<int> active;
    double value = base.PP.empty() ? 0.0 : base.PP.front().p;
    bool first = true;
    for (int i = 0; i < static_cast<int> (events.size()); ++i)
    {
        const auto& e = events[static_cast<size_t> (i)];
        const auto& n = group[static_cast<size_t> (e.note)];
        const double T = e.time;
        if (e.kind == startEvent)
        {
            active.push_back (e.note);
            const double w = offset (e.note);
            if (first)
            {
                // A first note with points starts the curve through its own point events; without
                // them a starting point has to be written here.
                if (n.PP.empty())
                {
                    transition (norm (T), w);
                    value = w;
                }
                first = false;
                continue;
            }
            if (std::abs (w - value) <= 0.01)
                continue;
            const double L = joinTransitionLength (transitions, seed, i);
            const double H = std::max (T - L, minStart);
            const double h = norm (H);
            // The holding point is left out at the edges and where a note point lies within half
            // the glide, so that it does not disturb a bend drawn there. A glide of 0.5 beats
            // checks 0.25 beats on either side.
            if (h > 0.001 && h < 0.999 && ! pointNear (H, std::max (0.5 * L, 0.005)))
                transition (h, value);
            const bool pointAtStart = ! n.PP.empty() && std::abs (n.start + n.len * n.PP.front().t - T) < 0.05;
            if (! pointAtStart)
                transition (std::clamp (norm (T), 0.001, 0.999), w);
            value = w;
        }
        else if (e.kind == endEvent)
        {
            const auto it = std::find (active.begin(), active.end(), e.note);
            if (it != active.end())
                active.erase (it);
            // Nothing sounds in a gap, so the curve keeps its value until the next start glides
            // away from it.
            if (active.empty())
                continue;
            // The pitch returns to the most recently started note that is still held.
            const double w = offset (active.back());
            if (std::abs (w - value) <= 0.01)
                continue;
            const double L = joinTransitionLength (transitions, seed, i);
            const double H = std::max (T - L, minStart);
            if (! pointNear (H, 0.05))
                transition (std::clamp (norm (H), 0.001, 0.999), value);
            if (! pointNear (T, 0.05))
                transition (std::clamp (norm (T), 0.001, 0.999), w);
            value = w;
        }
        else if (! active.empty() && active.back() == e.note && e.point >= 0
                 && e.point < static_cast<int> (n.PP.size()))
        {
            // Points of a note covered by a later one are dropped, because that note does not set
            // the pitch.
            Candidate c;
            c.point = n.PP[static_cast<size_t> (e.point)];
            c.point.t = std::clamp (norm (T), 0.0, 1.0);
            c.point.p = e.value;
            c.point.hix *= n.len / span;
            c.point.hox *= n.len / span;
            c.copied = true;
            points.push_back (c);
            value = e.value;
        }
    }
    transition (1.0, value);

    std::stable_sort (points.begin(), points.end(), [] (const Candidate& a, const Candidate& b) { return a.point.t < b.point.t; });
    // Neighbours closer than 0.001: a transition point gives way; two copied points both stay.
    for (size_t i = 0; i + 1 < points.size();)
    {
        // After an erase the index stays, since the new neighbour may be just as close. Of two
        // transition points the earlier one goes, so the later value wins.
        if (points[i + 1].point.t - points[i].point.t < 0.001)
        {
            if (! points[i].copied)
            {
                points.erase (points.begin() + static_cast<std::ptrdiff_t> (i));
                continue;
            }
            if (! points[i + 1].copied)
            {
                points.erase (points.begin() + static_cast<std::ptrdiff_t> (i + 1));
                continue;
            }
        }
        ++i;
    }
    PitchPointList curve;
    curve.reserve (points.size());
    for (const auto& c : points)
        curve.push_back (c.point);
    return curve;
}

struct JoinChain
{
    NoteList notes;
    double endBeat = 0.0, endPitch = 0.0, lastLength = 0.0;

    void append (const NoteData& n)
    {
        notes.push_back (n);
        endBeat = n.start + n.len;
        // The final bend counts: a note at 60 whose curve ends at +2 is continued from 62.
        endPitch = n.getExactPitch() + (n.PP.empty() ? 0.0 : n.PP.back().p);
        lastLength = n.len;
    }
};

double startingPitch (const NoteData& n)
{
    return n.getExactPitch() + (n.PP.empty() ? 0.0 : n.PP.front().p);
}

} // namespace

// Hashes the seed with the event index instead of drawing from a generator, so a length does not
// depend on how many were asked for before.
double joinTransitionLength (const JoinTransitions& transitions, int seed, int eventIndex)
{
    if (! transitions.random)
        return transitions.fixedBeats;
    std::uint32_t x = static_cast<std::uint32_t> (seed) ^ (static_cast<std::uint32_t> (eventIndex) * 0x9E3779B1u);
    x ^= x >> 16;
    x *= 0x45d9f3bu;
    x ^= x >> 16;
    x *= 0x45d9f3bu;
    x ^= x >> 16;
    // The low 16 bits reach both limits: with 0.01 to 1.0, a hash of 0 gives 0.01, 65535 gives 1.0
    // and 32768 about 0.505.
    const auto h = static_cast<double> (x & 0xFFFFu);
    return transitions.minBeats + (transitions.maxBeats - transitions.minBeats) * h / 65535.0;
}

int joinChainSeed (int chainIndex, int seed)
{
    // Adding 1 mixes chain 0 as well, which would otherwise just hand back the seed.
    const auto mixed = (static_cast<std::uint32_t> (chainIndex) + 1u) * 0x9E3779B9u;
    return static_cast<int> (mixed ^ static_cast<std::uint32_t> (seed));
}

void sortNotesForJoin (NoteList& notes)
{
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b)
                      { return a.start != b.start ? a.start < b.start : a.nn < b.nn; });
}

// Gathers nearly simultaneous starts into clusters and matches each cluster to the chains free at
// that time at the least total cost. Both sides are ordered by pitch and matched without crossing,
// so in a chord change the lower voice keeps to the lower note. The input must be sorted by start.
std::vector<NoteList> buildJoinVoiceChains (const NoteList& sorted)
{
    enum Choice
    {
        skip,
        open,
        pair
    };
    std::vector<JoinChain> chains;
    for (size_t i = 0; i < sorted.size();)
    {
        const double a = sorted[i].start;
        std::vector<const NoteData*> cluster;
        // The window is measured from the cluster's first note, so a slow strum does not stretch
        // it: starts at 0, 0.015 and 0.03 make two clusters.
        for (; i < sorted.size() && sorted[i].start <= a + 0.02; ++i)
            cluster.push_back (&sorted[i]);
        std::stable_sort (cluster.begin(), cluster.end(),
                          [] (const NoteData* x, const NoteData* y) { return startingPitch (*x) < startingPitch (*y); });

        std::vector<int> candidates;
        for (int c = 0; c < static_cast<int> (chains.size()); ++c)
        {
            const auto& chain = chains[static_cast<size_t> (c)];
            // A chain is free once it has ended, with an overlap of a fifth of its last note
            // allowed: 0.2 beats after a 1-beat note, but at least 0.02 and at most 0.25.
            if (chain.endBeat <= a + std::clamp (0.2 * chain.lastLength, 0.02, 0.25))
                candidates.push_back (c);
        }
        std::stable_sort (candidates.begin(), candidates.end(), [&chains] (int x, int y)
                          { return chains[static_cast<size_t> (x)].endPitch < chains[static_cast<size_t> (y)].endPitch; });

        const size_t K = cluster.size(), C = candidates.size();
        // cost[k][l] is the least cost of placing the lowest k notes with the lowest l chains to
        // choose from.
        std::vector<std::vector<double>> cost (K + 1, std::vector<double> (C + 1, 0.0));
        std::vector<std::vector<Choice>> choice (K + 1, std::vector<Choice> (C + 1, skip));
        for (size_t k = 0; k <= K; ++k)
            for (size_t l = 0; l <= C; ++l)
            {
                if (k == 0 && l == 0)
                    continue;
                // Leaving a chain unused is free. With no chain left to skip, the huge value makes
                // opening a new one win.
                double best = l >= 1 ? cost[k][l - 1] : 1e300;
                Choice chosen = skip;
                // Opening a chain costs as much as a pitch leap of 14 or a gap of 14 beats. A lone
                // note 5 away from a free chain therefore continues it, while one 20 away starts
                // its own voice.
                if (k >= 1 && cost[k - 1][l] + 14.0 < best)
                {
                    best = cost[k - 1][l] + 14.0;
                    chosen = open;
                }
                if (k >= 1 && l >= 1)
                {
                    const auto& note = *cluster[k - 1];
                    const auto& chain = chains[static_cast<size_t> (candidates[l - 1])];
                    const double p = cost[k - 1][l - 1] + std::abs (startingPitch (note) - chain.endPitch)
                                     + std::max (0.0, note.start - chain.endBeat);
                    if (p < best)
                    {
                        best = p;
                        chosen = pair;
                    }
                }
                cost[k][l] = best;
                choice[k][l] = chosen;
            }

        std::vector<int> assigned (K, -1);
        // Reads the choices back from the full problem to the empty one. Row 0 holds skips and
        // column 0 holds opens, so neither index drops below zero.
        for (size_t k = K, l = C; k > 0 || l > 0;)
        {
            switch (choice[k][l])
            {
                case pair: assigned[k - 1] = candidates[l - 1]; --k; --l; break;
                case open: --k; break;
                case skip: --l; break;
            }
        }
        for (size_t k = 0; k < K; ++k)
        {
            // Chains are added after the matching, so the candidate indices still fit; a chain
            // takes at most one note per cluster.
            if (assigned[k] < 0)
            {
                chains.emplace_back();
                chains.back().append (*cluster[k]);
            }
            else
            {
                chains[static_cast<size_t> (assigned[k])].append (*cluster[k]);
            }
        }
    }
    std::vector<NoteList> result;
    for (auto& c : chains)
        result.push_back (std::move (c.notes));
    return result;
}

std::optional<NoteData> joinNoteGroupResult (NoteList group, const JoinTransitions& transitions, int seed)
{
    if (group.size() < 2)
        return std::nullopt;
    std::stable_sort (group.begin(), group.end(), [] (const NoteData& a, const NoteData& b) { return a.start < b.start; });
    // The end is the latest in the group, since a long early note can outlast the last one to
    // start.
    double minStart = group.front().start, end = group.front().start + group.front().len;
    for (const auto& n : group)
    {
        minStart = std::min (minStart, n.start);
        end = std::max (end, n.start + n.len);
    }
    const double span = end - minStart;
    if (! (span > 0.0))
        return std::nullopt;

    const auto& base = group.front();
    NoteData joined;
    joined.nn = base.nn;
    joined.start = minStart;
    joined.len = span;
    joined.mp = std::clamp (base.mp, -0.5, 0.5);
    joined.PP = sweepPitchCurve (group, transitions, seed, minStart, span);
    joined.PressP.clear();
    joined.SlideP.clear();
    joined.PanP.clear();

    const SpanMap map { minStart, span };
    mergeExpression (joined, group, map);
    // Regions of a zero-length note would collapse to a single time, so they are left out.
    for (const auto& n : group)
        if (n.len > 0.0)
            for (const auto& region : n.LFO)
            {
                auto r = mapLfoRegion (region, n, map, n.getExactPitch() - base.getExactPitch());
                // The anchors index points of the old curve, which the sweep has replaced.
                r.ai0 = r.ai1 = -1;
                joined.LFO.push_back (std::move (r));
            }
    copyJoinAttributes (joined, base, group.back());
    return joined;
}

int joinEndPointIndex (const NoteData& note)
{
    const int n = static_cast<int> (note.PP.size());
    if (n == 0)
        return -1;
    // A lone point counts even when automatic. Four points with an automatic last one give 2; a
    // single point gives 0.
    return n >= 2 && note.PP.back().org == 1 ? n - 2 : n - 1;
}

std::optional<WeldResult> weldNotes (const NoteData& a, int e, const NoteData& b)
{
    const double newStart = a.start;
    const double newLen = b.start + b.len - a.start;
    if (! (newLen > 0.0) || e < 0 || e >= static_cast<int> (a.PP.size()) || b.PP.empty())
        return std::nullopt;
    const double d = b.getExactPitch() - a.getExactPitch();
    const SpanMap map { newStart, newLen };
    const auto carried = [&map] (const NoteData& n, PitchPoint p, double lift)
    {
        p.t = map (n, p.t);
        p.hix *= map.handleScale (n);
        p.hox *= map.handleScale (n);
        p.p += lift;
        return p;
    };

    WeldResult w;
    auto& note = w.note;
    note.nn = a.nn;
    note.mp = std::clamp (a.mp, -0.5, 0.5);
    note.start = newStart;
    note.len = newLen;
    note.PressP.clear();
    note.SlideP.clear();
    note.PanP.clear();
    for (int k = 0; k < e; ++k)
        note.PP.push_back (carried (a, a.PP[static_cast<size_t> (k)], 0.0));
    // Halfway in time and pitch: an end point at beat 2 on pitch 60 and a start point at beat 3 on
    // 64, in a note from 0 to 4, give t 0.625 and an offset of 2.
    PitchPoint middle;
    const double endBeat = a.start + a.len * a.PP[static_cast<size_t> (e)].t;
    const double startBeat = b.start + b.len * b.PP.front().t;
    middle.t = ((endBeat + startBeat) / 2.0 - newStart) / newLen;
    middle.p = (d + b.PP.front().p + a.PP[static_cast<size_t> (e)].p) / 2.0;
    note.PP.push_back (middle);
    // Kept as a time because the sort below may change the point's index.
    w.middleT = middle.t;
    for (size_t k = 1; k < b.PP.size(); ++k)
        note.PP.push_back (carried (b, b.PP[k], d));
    std::stable_sort (note.PP.begin(), note.PP.end(), [] (const PitchPoint& x, const PitchPoint& y) { return x.t < y.t; });

    mergeExpression (note, { a, b }, map);
    copyJoinAttributes (note, a, b);

    // Point k of `b` is pushed at position e + k, with the middle point standing in for its point
    // 0, so tail anchors rise by e. Head anchors beyond e stop at the middle point, and negative
    // ones stay unset.
    const auto anchor = [] (int index, int limit, int raise)
    {
        if (index < 0)
            return -1;
        return limit >= 0 ? std::min (index, limit) : index + raise;
    };
    if (a.len > 0.0)
        for (const auto& region : a.LFO)
        {
            auto r = mapLfoRegion (region, a, map, 0.0);
            r.ai0 = anchor (r.ai0, e, 0);
            r.ai1 = anchor (r.ai1, e, 0);
            note.LFO.push_back (std::move (r));
        }
    if (b.len > 0.0)
        for (const auto& region : b.LFO)
        {
            auto r = mapLfoRegion (region, b, map, d);
            r.ai0 = anchor (r.ai0, -1, e);
            r.ai1 = anchor (r.ai1, -1, e);
            note.LFO.push_back (std::move (r));
        }
    const int lastIndex = static_cast<int> (note.PP.size()) - 1;
    for (auto& r : note.LFO)
    {
        r.ai0 = std::min (r.ai0, lastIndex);
        r.ai1 = std::min (r.ai1, lastIndex);
    }
    return w;
}

int mergePitchPoints (NoteData& note, std::vector<int> indices)
{
    // Sorted and without repeats, the list needs just its two ends checked; {3, 3} counts as one
    // index and is refused.
    std::sort (indices.begin(), indices.end());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());
    const int count = static_cast<int> (note.PP.size());
    if (indices.size() < 2 || indices.front() < 0 || indices.back() >= count)
        return -1;
    PitchPoint merged;
    for (const int i : indices)
    {
        merged.t += note.PP[static_cast<size_t> (i)].t;
        merged.p += note.PP[static_cast<size_t> (i)].p;
    }
    merged.t /= static_cast<double> (indices.size());
    merged.p /= static_cast<double> (indices.size());
    // Erased from the back so that the lower indices still fit.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        note.PP.erase (note.PP.begin() + *it);
    // The new point goes after the last remaining one at or before the mean: merging 0.2 and 0.4
    // out of 0, 0.2, 0.4 and 1 puts 0.3 at index 1.
    int at = 0;
    for (int i = 0; i < static_cast<int> (note.PP.size()); ++i)
        if (note.PP[static_cast<size_t> (i)].t <= merged.t)
            at = i + 1;
    note.PP.insert (note.PP.begin() + at, merged);
    return at;
}

} // namespace tq
