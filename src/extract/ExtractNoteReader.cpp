/*
 * Reads pitch points and notes from the framework's XML elements, repairs their anchors and brings
 * a note within fixed limits. In validateSketchNote a finite setting out of range is mostly
 * clamped in place, while impossible timing, oversized lists and most non-finite numbers refuse
 * the note with a reason. Point lists draw on a budget that the caller owns, so it can span many
 * notes. An anchor that reanchorNoteLinks leaves out of range is unlinked by validateSketchNote,
 * provided that runs afterwards.
 */
#include "extract/ExtractNoteReader.h"

#include "model/xml/NoteXml.h"
#include "model/xml/XmlPoints.h"

#include <algorithm>
#include <cmath>

namespace tq::extract
{
namespace
{

bool finite(double v) noexcept
{
    return std::isfinite(v);
}

// Clamps a finite value; false for a value that is not finite.
bool clampFinite(double& v, double lo, double hi) noexcept
{
    // Must come before the clamp: std::clamp would pass NaN through and turn infinity into a
    // limit, hiding the bad value.
    if (!finite(v))
        return false;
    v = std::clamp(v, lo, hi);
    return true;
}

// Holds a reference to the caller's counter, so what one note uses is gone for the next. A refused
// charge takes nothing: with 10 left, a list of 4 leaves 6, then a list of 7 fails and the 6
// remain.
class Budget
{
public:
    explicit Budget(std::int64_t& remaining) noexcept : remaining(remaining) {}

    // Length check, then the charge.
    bool charge(std::size_t count) noexcept
    {
        if (count > kMaxPointsPerList)
            return false;
        const auto n = static_cast<std::int64_t>(count);
        if (n > remaining)
            return false;
        remaining -= n;
        return true;
    }

private:
    std::int64_t& remaining;
};

// Takes plain references so that pitch points and curve points, which are different types, share
// one rule. All six numbers are tested before the first is changed, so a refused point stays as it
// was.
bool curvePointRule(double& t, double& value, double& hix, double& hiy, double& hox, double& hoy) noexcept
{
    if (!(finite(t) && finite(value) && finite(hix) && finite(hiy) && finite(hox) && finite(hoy)))
        return false;
    t = std::clamp(t, 0.0, 1.0);
    value = std::clamp(value, -128.0, 128.0);
    hix = std::clamp(hix, -8.0, 8.0);
    hox = std::clamp(hox, -8.0, 8.0);
    hiy = std::clamp(hiy, -128.0, 128.0);
    hoy = std::clamp(hoy, -128.0, 128.0);
    return true;
}

// Charges the whole list before touching a point. If a later point is refused, the earlier ones
// stay clamped and the charge is not given back.
bool curveList(CCPointList& list, Budget& budget)
{
    if (!budget.charge(list.size()))
        return false;
    for (auto& pt : list)
        if (!curvePointRule(pt.t, pt.v, pt.hix, pt.hiy, pt.hox, pt.hoy))
            return false;
    return true;
}

// Like curveList but for values from 0 to 1: a value of 1.4 becomes 1.0 here, while curveList
// would keep it.
bool expressionList(CCPointList& list, Budget& budget)
{
    if (!budget.charge(list.size()))
        return false;
    for (auto& pt : list)
    {
        if (!(finite(pt.t) && finite(pt.v) && finite(pt.hix) && finite(pt.hiy) && finite(pt.hox) && finite(pt.hoy)))
            return false;
        pt.t = std::clamp(pt.t, 0.0, 1.0);
        pt.v = std::clamp(pt.v, 0.0, 1.0);
        pt.hix = std::clamp(pt.hix, -8.0, 8.0);
        pt.hox = std::clamp(pt.hox, -8.0, 8.0);
        pt.hiy = std::clamp(pt.hiy, -1.0, 1.0);
        pt.hoy = std::clamp(pt.hoy, -1.0, 1.0);
    }
    return true;
}

// An anchor is an index into the pitch points, and -1 means no link. With 5 points, 4 stays and 5
// becomes -1; with none, every anchor becomes -1. A bad anchor is unlinked rather than moved to
// the nearest point.
void clampAnchor(std::int32_t& anchor, std::size_t numPoints) noexcept
{
    if (anchor < -1 || static_cast<std::int64_t>(anchor) >= static_cast<std::int64_t>(numPoints))
        anchor = -1;
}

// The chain stops at the first non-finite number, so on false the fields before it are already
// clamped. The lower limit of 0.01 keeps cy above zero.
bool lfoSettings(NoteLfo& r, std::size_t numPoints)
{
    if (!(clampFinite(r.t0, 0.0, 1.0) && clampFinite(r.t1, 0.0, 1.0) && clampFinite(r.p0, -128.0, 128.0)
          && clampFinite(r.p1, -128.0, 128.0) && clampFinite(r.cy, 0.01, 10000.0)
          && clampFinite(r.dp, -128.0, 128.0)))
        return false;
    clampAnchor(r.ai0, numPoints);
    clampAnchor(r.ai1, numPoints);
    r.sa = std::clamp(r.sa, 0, 2);
    return true;
}

// Differs from lfoSettings in that v0 and v1 are held to 0 to 1 and type to 0 to 7. The anchors
// still refer to pitch points, whose count the caller passes.
bool exprLfoSettings(ExprLfo& r, std::size_t numPoints)
{
    r.type = std::clamp(r.type, 0, 7);
    if (!(clampFinite(r.t0, 0.0, 1.0) && clampFinite(r.t1, 0.0, 1.0) && clampFinite(r.v0, 0.0, 1.0)
          && clampFinite(r.v1, 0.0, 1.0) && clampFinite(r.cy, 0.01, 10000.0) && clampFinite(r.dp, -128.0, 128.0)))
        return false;
    clampAnchor(r.ai0, numPoints);
    clampAnchor(r.ai1, numPoints);
    return true;
}

// At least one slice remains, and rlen and rrate stay above zero.
bool chopSettings(NoteChop& ch, std::size_t numPoints)
{
    ch.mode = std::clamp(ch.mode, 0, 64);
    ch.slices = std::clamp(ch.slices, 1, 256);
    if (!(clampFinite(ch.gap, 0.0, 1.0) && clampFinite(ch.rlen, 0.01, 100000.0)
          && clampFinite(ch.rrate, 0.01, 1000.0) && clampFinite(ch.rs, 0.0, 1.0) && clampFinite(ch.re, 0.0, 1.0)))
        return false;
    clampAnchor(ch.ra0, numPoints);
    clampAnchor(ch.ra1, numPoints);
    return true;
}

}  // namespace

PitchPoint readPitchPoint(const juce::XmlElement& e)
{
    return readPitchPointXml(e, NoteReading::asWritten);
}

NoteData parseSketchNote(const juce::XmlElement& e)
{
    return parseSketchNoteIn<xmlvalues::FrameworkTree>(e);
}

void reanchorNoteLinks(NoteData& note)
{
    // The instrument's repair, except that chop anchors that are both negative are left alone
    // (the validation unlinks any out of range).
    auto& chop = note.chopSettings;
    // Saved first because resolveLfoAnchors may rewrite them.
    const auto ra0 = chop.ra0, ra1 = chop.ra1;
    note.resolveLfoAnchors();
    // Two negative anchors get their old values back, so -1 and -1 stay unlinked. If either was 0
    // or more, the outcome of the repair stands for both.
    if (ra0 < 0 && ra1 < 0)
    {
        chop.ra0 = ra0;
        chop.ra1 = ra1;
    }
}

// Works in place. On false the note may be partly clamped and part of the budget spent, and reason
// says why; on true reason is left untouched.
bool validateSketchNote(NoteData& n, std::int64_t& remainingPointBudget, std::string& reason)
{
    Budget budget(remainingPointBudget);
    const auto refuse = [&reason](const char* why) {
        reason = why;
        return false;
    };

    // Timing is refused, not clamped, since a clamp would move or stretch the note. A length of 0
    // is refused, a start of 0 is fine.
    if (!(finite(n.start) && n.start >= 0.0 && n.start <= 1000000.0 && finite(n.len) && n.len > 0.0
          && n.len <= 100000.0))
        return refuse("impossible timing");
    n.nn = std::clamp(n.nn, 0, 127);
    if (!clampFinite(n.mp, -12.0, 12.0))
        return refuse("non-finite micro tuning");
    // A velocity of 0 or less is raised to 1, whereas relVel may be 0.
    if (n.vel <= 0)
        n.vel = 1;
    n.vel = std::min(n.vel, 127);
    n.relVel = std::clamp(n.relVel, 0, 127);
    // For lineW and opac a non-finite number is replaced by a default instead of costing the whole
    // note.
    if (!std::isfinite(n.lineW))
        n.lineW = -1.0f;
    if (!std::isfinite(n.opac))
        n.opac = 1.0f;
    n.opac = std::clamp(n.opac, 0.0f, 1.0f);

    // Gradient stops have a limit of their own and are not charged to the point budget.
    if (n.ExprGS.size() > kMaxGradientStops)
        return refuse("too many gradient stops");
    for (auto& stop : n.ExprGS)
    {
        if (!std::isfinite(stop.p))
            return refuse("non-finite gradient stop");
        stop.p = std::clamp(stop.p, 0.0f, 1.0f);
    }

    // charge() tests the length too; testing it here first gives an overlong list its own reason,
    // so a failed charge below means that the budget ran out.
    if (n.PP.size() > kMaxPointsPerList)
        return refuse("more pitch points than allowed");
    if (!budget.charge(n.PP.size()))
        return refuse("pitch points out of bounds");
    for (auto& pt : n.PP)
    {
        if (!curvePointRule(pt.t, pt.p, pt.hix, pt.hiy, pt.hox, pt.hoy))
            return refuse("pitch points out of bounds");
        if (pt.org != 0 && pt.org != 1)
            pt.org = 0;
    }
    // Sorting comes after the clamp, which has removed NaN, so the comparison is a valid order.
    // The stable sort keeps points of equal time in their given order: times 1.2 and 1.0 both end
    // as 1.0 and do not swap.
    const auto earlier = [](const PitchPoint& x, const PitchPoint& y) { return x.t < y.t; };
    if (!std::is_sorted(n.PP.begin(), n.PP.end(), earlier))  // the usual case needs no sort buffer
        std::stable_sort(n.PP.begin(), n.PP.end(), earlier);

    for (auto* list : {&n.PressP, &n.SlideP, &n.PanP})
        if (!expressionList(*list, budget))
            return refuse("expression points out of bounds");

    // Both counts are checked before either loop, so too many of one kind refuses the note before
    // any LFO curve is charged.
    if (n.LFO.size() > kMaxLfos || n.ExprLFO.size() > kMaxLfos)
        return refuse("too many LFOs");
    for (auto& r : n.LFO)
    {
        if (!lfoSettings(r, n.PP.size()))
            return refuse("LFO settings out of bounds");
        for (auto* list : {&r.SP, &r.DP, &r.EP, &r.GP})
            if (!curveList(*list, budget))
                return refuse("LFO curves out of bounds");
    }
    for (auto& r : n.ExprLFO)
    {
        if (!exprLfoSettings(r, n.PP.size()))
            return refuse("expression LFO settings out of bounds");
        for (auto* list : {&r.ESP, &r.EDP, &r.EEP})
            if (!curveList(*list, budget))
                return refuse("expression LFO curves out of bounds");
        // This list follows the 0 to 1 rule of the expression points, unlike the three curves
        // above it.
        if (!expressionList(r.EAP, budget))
            return refuse("expression LFO curves out of bounds");
    }

    // With chop off, the settings are neither checked nor clamped, and their lists cost no budget.
    if (n.chop)
    {
        auto& ch = n.chopSettings;
        if (!chopSettings(ch, n.PP.size()))
            return refuse("chop settings out of bounds");
        for (auto* list : {&ch.CSP, &ch.CVP, &ch.CGP})
            if (!curveList(*list, budget))
                return refuse("chop curves out of bounds");
        // Slices and gates are limited by count only; the budget covers just the three curves
        // above.
        if (ch.CSlice.size() > kMaxChopSlices || ch.CRG.size() > kMaxChopSlices)
            return refuse("too many chop slices");
        for (auto& cut : ch.CSlice)
            if (!clampFinite(cut, 0.0, 1.0))
                return refuse("chop slice out of bounds");
        for (auto& range : ch.CRG)
            if (!(clampFinite(range.s, 0.0, 1000000.0) && clampFinite(range.e, 0.0, 1000000.0)))
                return refuse("chop gate out of bounds");
    }
    return true;
}

}  // namespace tq::extract
