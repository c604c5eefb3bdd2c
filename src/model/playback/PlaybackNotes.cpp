#include "model/playback/PlaybackNotes.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

constexpr double kFlatTolerance = 0.005;
constexpr double kMinPieceSpan = 0.001;   // pieces and slices shorter than this are dropped
constexpr double kEdgeMargin = 0.001;     // head below / tail above this range edge is dropped

// How finely a piece's curves are sampled: the playback list caps the work per piece,
// splitting samples finer and follows fast LFO regions.
enum class Sampling
{
    playback,
    split
};

// x to the nearest billionth of a beat, far below anything heard or drawn (values too large
// for that, as a damaged note can give, stay as they are).
double toNanoBeats(double x) noexcept
{
    return std::abs(x) < 1e9 ? std::round(x * 1e9) / 1e9 : x;
}

// Truncates x toward zero and clamps it to lo..hi; NaN gives lo. Clamping before the
// conversion keeps huge values from a damaged note out of undefined territory.
int truncClamped(double x, int lo, int hi) noexcept
{
    if (!(x > lo))
        return lo;
    if (x >= hi)
        return hi;
    return static_cast<int>(x);
}

double clamp01(double x) noexcept
{
    return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0;
}

std::int32_t wrapId(std::int64_t v) noexcept
{
    return static_cast<std::int32_t>(v);  // wraps for ids beyond the normal range
}

// Straight-line value of a non-empty chop curve at x; 1.0 when no segment contains x.
double chopCurveFactorAt(const CCPointList& list, double x) noexcept
{
    if (x <= list.front().t)
        return list.front().v;
    if (x >= list.back().t)
        return list.back().v;
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
    {
        const CCPoint& l = list[i];
        const CCPoint& r = list[i + 1];
        if (l.t <= x && x <= r.t)
        {
            const double w = r.t - l.t;
            if (w < 1e-4)
                return l.v;
            return l.v + (r.v - l.v) * (x - l.t) / w;
        }
    }
    return 1.0;
}

bool hasSliceBounds(const NoteChop& c) noexcept
{
    return (c.mode > 0 && !c.CRG.empty()) || c.CSlice.size() >= 2;
}

// Calls f(k, s, e) for each slice bound in fractions of the chop range.
template <typename F>
void forEachSliceBound(const NoteChop& c, F&& f)
{
    if (c.mode > 0 && !c.CRG.empty())
    {
        for (std::size_t k = 0; k < c.CRG.size(); ++k)
            f(static_cast<int>(k), c.CRG[k].s, c.CRG[k].e);
        return;
    }
    for (std::size_t k = 0; k + 1 < c.CSlice.size(); ++k)
        f(static_cast<int>(k), c.CSlice[k], c.CSlice[k + 1]);
}

// Appends the points of list that lie inside (a, b) by more than kEdgeMargin, their times
// rescaled from a..a + width to 0..1, between a point at 0 worth startValue and one at 1 worth
// endValue.
void appendRescaledInside(const CCPointList& list, double a, double b, double width, double startValue, double endValue,
                          CCPointList& out)
{
    CCPoint first;
    first.t = 0.0;
    first.v = startValue;
    out.push_back(first);
    for (const CCPoint& p : list)
    {
        if (p.t > a + kEdgeMargin && p.t < b - kEdgeMargin)
        {
            CCPoint q;
            q.t = std::clamp((p.t - a) / width, 0.0, 1.0);
            q.v = p.v;
            out.push_back(q);
        }
    }
    CCPoint last;
    last.t = 1.0;
    last.v = endValue;
    out.push_back(last);
}

void cutSegmentInto(const CCPointList& list, double a, double b, CCPointList& out)
{
    out.clear();
    if (list.empty() || !(b - a >= 1e-4))
        return;
    appendRescaledInside(list, a, b, b - a, evaluatePointCurveAt(list, a), evaluatePointCurveAt(list, b), out);
}

// Expression list of one type over [a, b] of a note for a split piece, with the note's
// expression-LFO regions of that type sampled in.
void sampleExpressionSegment(const NoteData& n, int type, double a, double b, CCPointList& out)
{
    out.clear();
    const CCPointList& list = n.expressionList(type);

    bool hasRegion = false;
    double rate = 0.0;
    for (const ExprLfo& r : n.ExprLFO)
    {
        if (r.type != type || r.EAP.empty())
            continue;
        hasRegion = true;
        rate = std::max(rate, r.cy / std::max(r.t1 - r.t0, 1e-6));
    }
    if (list.empty() && !hasRegion)
        return;

    const double span = std::max(b - a, 1e-6);
    const bool anyHandles = std::any_of(list.begin(), list.end(),
                                        [](const CCPoint& p) { return p.hasHandles(); });
    if (!hasRegion && !anyHandles)
    {
        appendRescaledInside(list, a, b, span, n.getExpressionAtPhase(type, list, a),
                             n.getExpressionAtPhase(type, list, b), out);
        return;
    }

    const double g = std::max(std::trunc(96.0 * span), std::ceil(10.0 * rate * span));
    const int count = truncClamped(g + 8.0, 12, 160);
    out.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i)
    {
        const double f = static_cast<double>(i) / count;
        CCPoint q;
        q.t = f;
        q.v = n.getExpressionAtPhase(type, list, a + f * span);
        out.push_back(q);
    }
}

int segmentCount(const NoteData& n, double span, Sampling sampling)
{
    if (sampling == Sampling::split)
        return sampleCountForSpan(n, span);
    return truncClamped(128.0 * span, 8, 256);
}

void writeEndPitch(const NoteData& n, double x0, double x1, PitchPointList& pp)
{
    PitchPoint first;
    first.t = 0.0;
    first.p = n.getPitchOffsetAtPhase(std::clamp(x0, 0.0, 1.0));
    PitchPoint last;
    last.t = 1.0;
    last.p = n.getPitchOffsetAtPhase(std::clamp(x1, 0.0, 1.0));
    pp.push_back(first);
    pp.push_back(last);
}

void writeSampledPitch(const NoteData& n, double a, double span, int segments, PitchPointList& pp)
{
    pp.reserve(static_cast<std::size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i)
    {
        const double f = static_cast<double>(i) / segments;
        PitchPoint q;
        q.t = f;
        q.p = n.getPitchOffsetAtPhase(std::clamp(a + f * span, 0.0, 1.0));
        pp.push_back(q);
    }
}

bool hasPitchShape(const NoteData& n) noexcept
{
    return !n.PP.empty() || !n.LFO.empty();
}

// Pitch of an unchopped head or tail over [a, b] of the parent.
void writeEdgePitch(const NoteData& n, double a, double b, Sampling sampling, PitchPointList& pp)
{
    pp.clear();
    if (!hasPitchShape(n))
        return;
    if (isPitchCurveFlatBetween(n.PP, n.LFO, a, b, kFlatTolerance))
        writeEndPitch(n, a, b, pp);
    else
        writeSampledPitch(n, a, b - a, segmentCount(n, b - a, sampling), pp);
}

// Pitch of a slice sounding over [w, w + s] of the parent.
void writeSlicePitch(const NoteData& n, double w, double s, Sampling sampling, PitchPointList& pp)
{
    pp.clear();
    if (!hasPitchShape(n))
        return;
    if (n.chopSettings.curve && !isPitchCurveFlatBetween(n.PP, n.LFO, w, w + s, kFlatTolerance))
        writeSampledPitch(n, w, s, segmentCount(n, s, sampling), pp);
    else
        writeEndPitch(n, w, w + s, pp);
}

void writeExpressions(const NoteData& n, double a, double b, Sampling sampling, NoteData& piece)
{
    for (int type = 0; type < 3; ++type)
    {
        if (sampling == Sampling::split)
            sampleExpressionSegment(n, type, a, b, piece.expressionList(type));
        else
            cutSegmentInto(n.expressionList(type), a, b, piece.expressionList(type));
    }
}

// Piece fields taken from the parent; `piece` holds default fields on entry.
void takeParentFields(const NoteData& n, double from, double span, Sampling sampling, NoteData& piece)
{
    piece.nn = n.nn;
    piece.mp = n.mp;
    piece.start = n.start + from * n.len;
    piece.len = span * n.len;
    if (sampling == Sampling::split)
    {
        // Stored notes: a product like 0.2 + 0.5 * 0.8 lands a hair off the beat it means
        // (0.6000000000000001), which grid and snap tests then see on the wrong side.
        piece.start = toNanoBeats(piece.start);
        piece.len = toNanoBeats(piece.len);
    }
    piece.vel = n.vel;
    piece.ghosted = n.ghosted;
    piece.solo = n.solo;
    piece.och = n.och;
    piece.relVel = n.relVel;
    piece.prEd = n.prEd;
    piece.slEd = n.slEd;
    piece.paEd = n.paEd;
    if (sampling == Sampling::split)
    {
        piece.customCol = n.customCol;
        piece.colA = n.colA;
        piece.colB = n.colB;
        piece.desDef = n.desDef;
        piece.exprCol = n.exprCol;
        piece.exprGrad = n.exprGrad;
        piece.ExprGS = n.ExprGS;
        piece.exprCCLane = n.exprCCLane;
        piece.ptColSet = n.ptColSet;
        piece.ptCol = n.ptCol;
        piece.lineW = n.lineW;
    }
}

// Writes the pieces of a chopped note that has slice bounds, head, slices, tail, each into
// the entry nextPiece() returns (holding default fields).
template <typename NextPiece>
void emitPieces(const NoteData& n, Sampling sampling, NextPiece&& nextPiece)
{
    const NoteChop& c = n.chopSettings;
    const double rs = c.rs;
    const double re = c.re;
    const double range = re - rs;
    const bool split = sampling == Sampling::split;

    if (rs > kEdgeMargin)
    {
        NoteData& p = nextPiece();
        takeParentFields(n, 0.0, rs, sampling, p);
        p.id = split ? 0 : headPieceId(n.id);
        writeEdgePitch(n, 0.0, rs, sampling, p.PP);
        writeExpressions(n, 0.0, rs, sampling, p);
    }

    forEachSliceBound(c, [&](int k, double s, double e) {
        const double w = rs + s * range;
        const double f = rs + e * range;
        if (!(f - w >= kMinPieceSpan))
            return;
        // Middle of the slice in fractions of the chop range: where the gap and velocity
        // curves are read. Splitting reads both there too, so split notes keep the
        // velocities they played with.
        double middle = 0.5;
        if (split)
            middle = (s + e) / 2.0;
        else if (range > kMinPieceSpan)
            middle = ((w + f) / 2.0 - rs) / range;

        const double gap = c.getCurveValueAt(middle);
        const double sounding = (f - w) * (1.0 - gap);
        if (!(sounding >= kMinPieceSpan))
            return;

        NoteData& p = nextPiece();
        takeParentFields(n, w, sounding, sampling, p);
        if (!c.CVP.empty())
        {
            const double factor = clamp01(chopCurveFactorAt(c.CVP, middle));
            const long v = std::lround(static_cast<double>(n.vel) * factor);
            p.vel = static_cast<std::int32_t>(std::clamp(v, 1L, 127L));
        }
        p.id = split ? 0 : slicePieceId(n.id, k);
        writeSlicePitch(n, w, sounding, sampling, p.PP);
        writeExpressions(n, w, w + sounding, sampling, p);
    });

    if (re < 1.0 - kEdgeMargin)
    {
        NoteData& p = nextPiece();
        takeParentFields(n, re, 1.0 - re, sampling, p);
        p.id = split ? 0 : tailPieceId(n.id);
        writeEdgePitch(n, re, 1.0, sampling, p.PP);
        writeExpressions(n, re, 1.0, sampling, p);
    }
}

}  // namespace

std::int32_t headPieceId(std::int32_t parentId) noexcept
{
    return wrapId(-1000 * static_cast<std::int64_t>(parentId) - 900);
}

std::int32_t tailPieceId(std::int32_t parentId) noexcept
{
    return wrapId(-1000 * static_cast<std::int64_t>(parentId) - 901);
}

std::int32_t slicePieceId(std::int32_t parentId, int sliceIndex) noexcept
{
    return wrapId(-100 * static_cast<std::int64_t>(parentId) - 1 - sliceIndex);
}

void buildPlaybackNotes(const NoteList& notes, NoteList& out)
{
    if (&notes == &out)
    {
        const NoteList source(notes);
        buildPlaybackNotes(source, out);
        return;
    }

    out.reserve(notes.size() * 2);
    // The entries share the notes' lists: no reference into them is kept across this call.
    ShallowCopyScope shallow;
    const NoteData defaults;
    std::size_t written = 0;
    auto nextEntry = [&]() -> NoteData& {
        if (written < out.size())
            return out[written++];
        ++written;
        return out.emplace_back();
    };
    auto nextPiece = [&]() -> NoteData& {
        NoteData& p = nextEntry();
        p = defaults;  // copy-assigning keeps the entry's list capacity
        return p;
    };

    for (const NoteData& n : notes)
    {
        if (playsAsPieces(n))
            emitPieces(n, Sampling::playback, nextPiece);
        else
            nextEntry() = n;
    }
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(written), out.end());
}

bool playsAsPieces(const NoteData& note) noexcept
{
    return note.chop && hasSliceBounds(note.chopSettings);
}

void appendPlaybackPieces(const NoteData& note, std::vector<NotePtr>& out)
{
    emitPieces(note, Sampling::playback, [&]() -> NoteData& {
        auto piece = std::make_shared<NoteData>();
        NoteData& p = *piece;
        out.push_back(std::move(piece));
        return p;
    });
}

NoteList buildPlaybackNotesCopy(const NoteList& notes)
{
    NoteList out;
    buildPlaybackNotes(notes, out);
    return out;
}

CCPointList cutPointListSegment(const CCPointList& list, double a, double b)
{
    CCPointList out;
    cutSegmentInto(list, a, b, out);
    return out;
}

int sampleCountForSpan(const NoteData& note, double span)
{
    const double base = std::max(8.0, std::trunc(128.0 * span));
    double rate = 0.0;
    for (const NoteLfo& r : note.LFO)
        if (!r.GP.empty())
            rate = std::max(rate, r.cy / std::max(r.t1 - r.t0, 1e-6));
    if (rate > 0.0)
        return truncClamped(std::max(base, std::ceil(16.0 * rate * span)), 8, 1024);
    return truncClamped(std::min(base, 256.0), 8, 256);
}

std::optional<NoteList> buildChoppedNotePieces(const NoteData& note)
{
    if (!note.chop || !hasSliceBounds(note.chopSettings))
        return std::nullopt;
    NoteList pieces;
    emitPieces(note, Sampling::split, [&]() -> NoteData& { return pieces.emplace_back(); });
    return pieces;
}

}  // namespace tq
