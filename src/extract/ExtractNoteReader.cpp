#include "extract/ExtractNoteReader.h"

#include "model/XmlPoints.h"
#include "model/XmlValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tq::extract
{
namespace
{

using namespace xmlvalues;
using juce::Identifier;
using juce::XmlElement;

// A pitch point whose origin attribute held a value other than 0 or 1; the validation turns it
// into 0.
constexpr std::uint8_t kOtherOrigin = 2;

struct Ids
{
    Identifier nn{"nn"}, mp{"mp"}, start{"start"}, len{"len"}, vel{"vel"}, sgrp{"sgrp"}, och{"och"},
        relVel{"relVel"}, colA{"colA"}, colB{"colB"}, desDef{"desDef"}, ghosted{"ghosted"}, solo{"solo"},
        prEd{"prEd"}, slEd{"slEd"}, paEd{"paEd"}, lineW{"lineW"}, opac{"opac"}, ptCol{"ptCol"},
        exprCol{"exprCol"}, exprGrad{"exprGrad"}, exprCCLane{"exprCCLane"};
    Identifier ExprGS{"ExprGS"}, PP{"PP"}, PressP{"PressP"}, SlideP{"SlideP"}, PanP{"PanP"}, LFO{"LFO"},
        ExprLFO{"ExprLFO"}, Chop{"Chop"};
    Identifier t{"t"}, p{"p"}, v{"v"}, c{"c"}, hix{"hix"}, hiy{"hiy"}, hox{"hox"}, hoy{"hoy"},
        broken{"broken"}, org{"org"};
    Identifier t0{"t0"}, t1{"t1"}, p0{"p0"}, p1{"p1"}, v0{"v0"}, v1{"v1"}, cy{"cy"}, dp{"dp"},
        tied{"tied"}, perp{"perp"}, sa{"sa"}, xe{"xe"}, ai0{"ai0"}, ai1{"ai1"}, type{"type"};
    Identifier SP{"SP"}, DP{"DP"}, EP{"EP"}, GP{"GP"}, ESP{"ESP"}, EDP{"EDP"}, EEP{"EEP"}, EAP{"EAP"};
    Identifier mode{"mode"}, slices{"slices"}, gap{"gap"}, curve{"curve"}, rs{"rs"}, re{"re"},
        ra0{"ra0"}, ra1{"ra1"}, rlen{"rlen"}, rrate{"rrate"}, s{"s"}, e{"e"};
    Identifier CSP{"CSP"}, CVP{"CVP"}, CGP{"CGP"}, CSlice{"CSlice"}, CRG{"CRG"};
};

const Ids& ids()
{
    static const Ids instance;
    return instance;
}

// The framework's reading of a number, except that a text naming a value that is not finite
// ("nan", "inf", 1e999) keeps that value instead of reading as 0.
double numberFromText(const juce::String& text) noexcept
{
    const double v = parseDouble(text);
    if (v != 0.0)
        return v;
    const char* raw = text.toRawUTF8();
    if (std::strpbrk(raw, "nNiIeE") == nullptr)
        return 0.0;
    const double c = std::strtod(raw, nullptr);
    return std::isfinite(c) ? 0.0 : c;
}

double number(const Attributes& a, const Identifier& name, double def) noexcept
{
    const auto* text = a.find(name);
    return text != nullptr ? numberFromText(*text) : def;
}

// Narrows as a float store does: out-of-range values become infinite, NaN stays NaN.
float narrow(double v) noexcept
{
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    if (v > static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (v < -static_cast<double>(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

CCPoint readCurvePoint(const XmlElement& e, const Identifier& valueName, double valueDefault, bool withHandles,
                       bool withBroken)
{
    const auto& id = ids();
    const Attributes a(e);
    CCPoint pt;
    pt.t = number(a, id.t, 0.0);
    pt.v = number(a, valueName, valueDefault);
    if (withHandles)
    {
        pt.hix = number(a, id.hix, 0.0);
        pt.hiy = number(a, id.hiy, 0.0);
        pt.hox = number(a, id.hox, 0.0);
        pt.hoy = number(a, id.hoy, 0.0);
    }
    pt.broken = withBroken && readFlag(a, id.broken, false);
    return pt;
}

CCPoint envelopePoint(const XmlElement& e)
{
    const PitchPoint pp = readPitchPoint(e);
    CCPoint pt;
    pt.t = pp.t;
    pt.v = pp.p;
    pt.hix = pp.hix;
    pt.hiy = pp.hiy;
    pt.hox = pp.hox;
    pt.hoy = pp.hoy;
    pt.broken = pp.broken;
    return pt;
}

NoteLfo readLfo(const XmlElement& e)
{
    const auto& id = ids();
    const Attributes a(e);
    NoteLfo r;
    r.t0 = number(a, id.t0, 0.0);
    r.t1 = number(a, id.t1, 1.0);
    r.p0 = number(a, id.p0, 0.0);
    r.p1 = number(a, id.p1, 0.0);
    r.cy = number(a, id.cy, 2.0);
    r.dp = number(a, id.dp, 2.0);
    r.tied = readFlag(a, id.tied, true);
    r.perp = readFlag(a, id.perp, false);
    r.sa = std::clamp(readInt(a, id.sa, 0), 0, 2);
    r.xe = readFlag(a, id.xe, false);
    r.ai0 = readInt(a, id.ai0, -1);
    r.ai1 = readInt(a, id.ai1, -1);
    for (auto* c : e.getChildIterator())
    {
        if (isTag(*c, id.SP))
            r.SP.push_back(envelopePoint(*c));
        else if (isTag(*c, id.DP))
            r.DP.push_back(envelopePoint(*c));
        else if (isTag(*c, id.EP))
            r.EP.push_back(envelopePoint(*c));
        else if (isTag(*c, id.GP))
            r.GP.push_back(envelopePoint(*c));
    }
    return r;
}

ExprLfo readExprLfo(const XmlElement& e)
{
    const auto& id = ids();
    const Attributes a(e);
    ExprLfo r;
    r.type = readInt(a, id.type, 0);
    r.t0 = number(a, id.t0, 0.0);
    r.t1 = number(a, id.t1, 1.0);
    r.v0 = number(a, id.v0, 0.5);
    r.v1 = number(a, id.v1, 0.5);
    r.ai0 = readInt(a, id.ai0, -1);
    r.ai1 = readInt(a, id.ai1, -1);
    r.cy = number(a, id.cy, 2.0);
    r.dp = number(a, id.dp, 2.0);
    r.tied = readFlag(a, id.tied, true);
    r.perp = readFlag(a, id.perp, false);
    r.xe = readFlag(a, id.xe, false);
    for (auto* c : e.getChildIterator())
    {
        if (isTag(*c, id.ESP))
            r.ESP.push_back(envelopePoint(*c));
        else if (isTag(*c, id.EDP))
            r.EDP.push_back(envelopePoint(*c));
        else if (isTag(*c, id.EEP))
            r.EEP.push_back(envelopePoint(*c));
        else if (isTag(*c, id.EAP))
            r.EAP.push_back(readCurvePoint(*c, id.v, 0.5, true, true));
    }
    return r;
}

NoteChop readChop(const XmlElement& e)
{
    const auto& id = ids();
    const Attributes a(e);
    NoteChop ch;
    ch.mode = readInt(a, id.mode, 0);
    ch.slices = readInt(a, id.slices, 4);
    ch.gap = number(a, id.gap, 0.1);
    ch.curve = readFlag(a, id.curve, true);
    ch.rlen = number(a, id.rlen, 4.0);
    ch.rrate = number(a, id.rrate, 1.0);
    ch.rs = number(a, id.rs, 0.0);
    ch.re = number(a, id.re, 1.0);
    ch.ra0 = readInt(a, id.ra0, -1);
    ch.ra1 = readInt(a, id.ra1, -1);
    for (auto* c : e.getChildIterator())
    {
        if (isTag(*c, id.CSP))
            ch.CSP.push_back(readCurvePoint(*c, id.p, 0.0, false, false));
        else if (isTag(*c, id.CVP))
            ch.CVP.push_back(readCurvePoint(*c, id.p, 1.0, true, false));
        else if (isTag(*c, id.CGP))
            ch.CGP.push_back(readCurvePoint(*c, id.p, 1.0, true, false));
        else if (isTag(*c, id.CSlice))
            ch.CSlice.push_back(number(Attributes(*c), id.t, 0.0));
        else if (isTag(*c, id.CRG))
        {
            const Attributes range(*c);
            ch.CRG.push_back({number(range, id.s, 0.0), number(range, id.e, 0.0)});
        }
    }
    return ch;
}

// Sorts by time; a time that is not a number sorts last so that the order stays strict.
void sortByTime(PitchPointList& points)
{
    const auto key = [](double t) { return std::isnan(t) ? std::numeric_limits<double>::infinity() : t; };
    std::stable_sort(points.begin(), points.end(),
                     [&](const PitchPoint& x, const PitchPoint& y) { return key(x.t) < key(y.t); });
}

// Older files carry no origin flag: a trailing flat zero point after a bent one was the
// automatic end point.
void repairOrigin(PitchPointList& pts)
{
    if (pts.size() < 2)
        return;
    for (const auto& pt : pts)
        if (pt.org != 0)
            return;
    auto& last = pts.back();
    const auto& before = pts[pts.size() - 2];
    if (last.t == 1.0 && last.p == 0.0 && !last.hasHandles() && before.p != 0.0)
        last.org = 1;
}

bool isIndexOf(const PitchPointList& points, std::int32_t index) noexcept
{
    return index >= 0 && static_cast<std::size_t>(index) < points.size();
}

std::int32_t relink(const PitchPointList& points, std::int32_t anchor, double t) noexcept
{
    constexpr double tol = 0.001;
    if (isIndexOf(points, anchor) && std::abs(points[static_cast<std::size_t>(anchor)].t - t) < tol)
        return anchor;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::abs(points[i].t - t) < tol)
            return static_cast<std::int32_t>(i);
    return -1;
}

// --- validation -------------------------------------------------------------------------

bool finite(double v) noexcept
{
    return std::isfinite(v);
}

// Clamps a finite value; false for a value that is not finite.
bool clampFinite(double& v, double lo, double hi) noexcept
{
    if (!finite(v))
        return false;
    v = std::clamp(v, lo, hi);
    return true;
}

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

bool curveList(CCPointList& list, Budget& budget)
{
    if (!budget.charge(list.size()))
        return false;
    for (auto& pt : list)
        if (!curvePointRule(pt.t, pt.v, pt.hix, pt.hiy, pt.hox, pt.hoy))
            return false;
    return true;
}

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

void clampAnchor(std::int32_t& anchor, std::size_t numPoints) noexcept
{
    if (anchor < -1 || static_cast<std::int64_t>(anchor) >= static_cast<std::int64_t>(numPoints))
        anchor = -1;
}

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
    const auto& id = ids();
    const Attributes a(e);
    PitchPoint pt;
    pt.t = number(a, id.t, 0.0);
    pt.p = number(a, id.p, 0.0);
    pt.hix = number(a, id.hix, 0.0);
    pt.hiy = number(a, id.hiy, 0.0);
    pt.hox = number(a, id.hox, 0.0);
    pt.hoy = number(a, id.hoy, 0.0);
    pt.broken = readFlag(a, id.broken, false);
    return pt;
}

NoteData parseSketchNote(const juce::XmlElement& e)
{
    const auto& id = ids();
    const Attributes a(e);
    NoteData n;

    n.nn = readInt(a, id.nn, 60);
    n.mp = number(a, id.mp, 0.0);
    n.start = number(a, id.start, 0.0);
    n.len = number(a, id.len, 1.0);
    n.vel = readInt(a, id.vel, 100);
    n.sgrp = readInt(a, id.sgrp, 0);
    n.och = std::clamp(readInt(a, id.och, 0), 0, 15);
    n.relVel = readInt(a, id.relVel, 64);
    if (a.has(id.colA))
    {
        n.customCol = true;
        n.colA = readColour(a, id.colA, n.colA);
        n.colB = readColour(a, id.colB, 0xff16a34a);
        n.desDef = readFlag(a, id.desDef, false);
    }
    n.ghosted = readFlag(a, id.ghosted, false);
    n.solo = readFlag(a, id.solo, false);
    n.prEd = readFlag(a, id.prEd, false);
    n.slEd = readFlag(a, id.slEd, false);
    n.paEd = readFlag(a, id.paEd, false);
    if (a.has(id.lineW))
        n.lineW = narrow(number(a, id.lineW, -1.0));
    if (a.has(id.opac))
        n.opac = narrow(number(a, id.opac, 1.0));
    if (a.has(id.ptCol))
    {
        n.ptColSet = true;
        n.ptCol = readColour(a, id.ptCol, n.ptCol);
    }
    if (a.has(id.exprCol))
    {
        const int mode = readInt(a, id.exprCol, 0);
        if (mode >= 0 && mode <= 7)
            n.exprCol = mode;
        n.exprGrad = readInt(a, id.exprGrad, 0);
        n.exprCCLane = readInt(a, id.exprCCLane, -1);
    }

    for (auto* c : e.getChildIterator())
    {
        if (isTag(*c, id.PP))
        {
            PitchPoint pt = readPitchPoint(*c);
            const int org = readInt(Attributes(*c), id.org, 0);
            pt.org = org == 0 || org == 1 ? static_cast<std::uint8_t>(org) : kOtherOrigin;
            n.PP.push_back(pt);
        }
        else if (isTag(*c, id.PressP))
            n.PressP.push_back(readCurvePoint(*c, id.v, 0.0, true, true));
        else if (isTag(*c, id.SlideP))
            n.SlideP.push_back(readCurvePoint(*c, id.v, 0.0, true, true));
        else if (isTag(*c, id.PanP))
            n.PanP.push_back(readCurvePoint(*c, id.v, 0.0, true, true));
        else if (isTag(*c, id.ExprGS))
        {
            const Attributes stop(*c);
            n.ExprGS.push_back({narrow(number(stop, id.p, 0.0)), readInt(stop, id.c, -1)});
        }
        else if (isTag(*c, id.LFO))
            n.LFO.push_back(readLfo(*c));
        else if (isTag(*c, id.ExprLFO))
            n.ExprLFO.push_back(readExprLfo(*c));
        else if (isTag(*c, id.Chop))
        {
            n.chop = true;
            n.chopSettings = readChop(*c);
        }
    }

    sortByTime(n.PP);
    repairOrigin(n.PP);
    reanchorNoteLinks(n);
    return n;
}

void reanchorNoteLinks(NoteData& note)
{
    for (auto& r : note.LFO)
    {
        if (r.ai0 < 0 && r.ai1 < 0)
            continue;
        r.ai0 = relink(note.PP, r.ai0, r.t0);
        r.ai1 = relink(note.PP, r.ai1, r.t1);
        if (r.ai0 < 0 || r.ai0 >= r.ai1)
            r.ai0 = r.ai1 = -1;
    }

    if (note.chop)
    {
        auto& c = note.chopSettings;
        if (c.ra0 < 0 && c.ra1 < 0)
            return;
        c.ra0 = relink(note.PP, c.ra0, c.rs);
        c.ra1 = relink(note.PP, c.ra1, c.re);
        if (c.ra0 < 0 || c.ra0 >= c.ra1)
            c.ra0 = c.ra1 = -1;
    }
}

bool validateSketchNote(NoteData& n, std::int64_t& remainingPointBudget, std::string& reason)
{
    Budget budget(remainingPointBudget);
    const auto refuse = [&reason](const char* why) {
        reason = why;
        return false;
    };

    if (!(finite(n.start) && n.start >= 0.0 && n.start <= 1000000.0 && finite(n.len) && n.len > 0.0
          && n.len <= 100000.0))
        return refuse("impossible timing");
    n.nn = std::clamp(n.nn, 0, 127);
    if (!clampFinite(n.mp, -12.0, 12.0))
        return refuse("non-finite micro tuning");
    if (n.vel <= 0)
        n.vel = 1;
    n.vel = std::min(n.vel, 127);
    n.relVel = std::clamp(n.relVel, 0, 127);
    if (!std::isfinite(n.lineW))
        n.lineW = -1.0f;
    if (!std::isfinite(n.opac))
        n.opac = 1.0f;
    n.opac = std::clamp(n.opac, 0.0f, 1.0f);

    if (n.ExprGS.size() > kMaxGradientStops)
        return refuse("too many gradient stops");
    for (auto& stop : n.ExprGS)
    {
        if (!std::isfinite(stop.p))
            return refuse("non-finite gradient stop");
        stop.p = std::clamp(stop.p, 0.0f, 1.0f);
    }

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
    sortByTime(n.PP);

    for (auto* list : {&n.PressP, &n.SlideP, &n.PanP})
        if (!expressionList(*list, budget))
            return refuse("expression points out of bounds");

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
        if (!expressionList(r.EAP, budget))
            return refuse("expression LFO curves out of bounds");
    }

    if (n.chop)
    {
        auto& ch = n.chopSettings;
        if (!chopSettings(ch, n.PP.size()))
            return refuse("chop settings out of bounds");
        for (auto* list : {&ch.CSP, &ch.CVP, &ch.CGP})
            if (!curveList(*list, budget))
                return refuse("chop curves out of bounds");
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
