/*
 * Converts notes to XML and back. One set of emit templates feeds either a TreeSink or a text
 * writer, so both outputs carry the same elements and attributes. Reading passes a Reading object
 * down to the nested regions and points; it selects between values adjusted for use and values
 * kept as the file has them. Many attributes are written only when they differ from the value the
 * reader assumes, so a default changed on one side must be changed on the other too. After the
 * children are read, the pitch points are sorted, then their origin flags are migrated, and LFO
 * anchors are resolved last.
 */
#include "model/NoteXml.h"

#include "model/XmlEmit.h"
#include "model/XmlPoints.h"
#include "model/XmlValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{
namespace
{

using namespace xmlvalues;
using juce::Identifier;
using juce::XmlElement;

// The strings are the file format: renaming one makes existing files lose that value on load.
// Keeping the Identifiers in one object avoids a string pool lookup for each attribute read or
// written.
struct Ids
{
    // "Note"
    Identifier Note{"Note"}, Notes{"Notes"};
    Identifier nn{"nn"}, mp{"mp"}, start{"start"}, len{"len"}, vel{"vel"}, sgrp{"sgrp"}, och{"och"},
        relVel{"relVel"}, colA{"colA"}, colB{"colB"}, desDef{"desDef"}, ghosted{"ghosted"}, solo{"solo"},
        prEd{"prEd"}, slEd{"slEd"}, paEd{"paEd"}, lineW{"lineW"}, opac{"opac"}, ptCol{"ptCol"},
        exprCol{"exprCol"}, exprGrad{"exprGrad"}, exprCCLane{"exprCCLane"};
    // children of "Note"
    Identifier ExprGS{"ExprGS"}, PP{"PP"}, PressP{"PressP"}, SlideP{"SlideP"}, PanP{"PanP"}, LFO{"LFO"},
        ExprLFO{"ExprLFO"}, Chop{"Chop"};
    // points
    Identifier t{"t"}, p{"p"}, v{"v"}, c{"c"}, hix{"hix"}, hiy{"hiy"}, hox{"hox"}, hoy{"hoy"},
        broken{"broken"}, org{"org"};
    // regions
    Identifier t0{"t0"}, t1{"t1"}, p0{"p0"}, p1{"p1"}, v0{"v0"}, v1{"v1"}, cy{"cy"}, dp{"dp"},
        tied{"tied"}, perp{"perp"}, sa{"sa"}, xe{"xe"}, ai0{"ai0"}, ai1{"ai1"}, type{"type"};
    Identifier SP{"SP"}, DP{"DP"}, EP{"EP"}, GP{"GP"}, ESP{"ESP"}, EDP{"EDP"}, EEP{"EEP"}, EAP{"EAP"};
    // chop
    Identifier mode{"mode"}, slices{"slices"}, gap{"gap"}, curve{"curve"}, rs{"rs"}, re{"re"},
        ra0{"ra0"}, ra1{"ra1"}, rlen{"rlen"}, rrate{"rrate"}, s{"s"}, e{"e"};
    Identifier CSP{"CSP"}, CVP{"CVP"}, CGP{"CGP"}, CSlice{"CSlice"}, CRG{"CRG"};
};

const Ids& ids()
{
    // Built on first use, which C++ makes thread-safe, and independent of the order in which
    // static objects are initialised.
    static const Ids instance;
    return instance;
}

int signedColour(Argb c) noexcept
{
    // Colours are stored as signed decimals, so opaque ones come out negative: 0xff16a34a is
    // written as -15293622.
    return static_cast<int>(static_cast<std::int32_t>(c));
}

// Narrows as a float store does: out-of-range values become infinite, NaN stays NaN.
float asFloatStore(double v) noexcept
{
    // The limits are tested before the cast because converting a double outside the float range is
    // undefined behaviour in C++.
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    if (v > static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (v < -static_cast<double>(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// Numbers and points read in one of the two ways.
struct Reading
{
    // True keeps what the file says, including non-finite numbers, for callers that inspect it;
    // false asks for replacements the instrument can work with.
    bool asWritten;

    NonFinite nonFinite() const noexcept { return asWritten ? NonFinite::kept : NonFinite::zero; }

    double number(const Attributes& a, const Identifier& name, double def) const noexcept
    {
        return readDouble(a, name, def, nonFinite());
    }

    float narrow(double v) const noexcept { return asWritten ? asFloatStore(v) : toFloat(v); }

    CCPoint point(const XmlElement& e, const Identifier& valueName, double valueDefault, bool withHandles,
                  bool withBroken) const
    {
        return readPoint(e, valueName, valueDefault, withHandles, withBroken, nonFinite());
    }

    // "t", "p", the four handle components and "broken"; org stays 0.
    PitchPoint pitchPoint(const XmlElement& e) const
    {
        const CCPoint pt = point(e, ids().p, 0.0, true, true);
        // The origin is a separate attribute with its own rules, so readNotesXml fills it in
        // afterwards through pointOrigin.
        return {pt.t, pt.v, pt.hix, pt.hiy, pt.hox, pt.hoy, pt.broken, 0};
    }
};

template <class Sink>
void emitLfo(Sink& out, const NoteLfo& r)
{
    const auto& id = ids();
    out.begin(id.LFO);
    out.attrDouble(id.t0, r.t0);
    out.attrDouble(id.t1, r.t1);
    out.attrDouble(id.p0, r.p0);
    out.attrDouble(id.p1, r.p1);
    out.attrDouble(id.cy, r.cy);
    out.attrDouble(id.dp, r.dp);
    out.attrInt(id.tied, r.tied ? 1 : 0);
    // From here to the anchors, an attribute is left out when it equals the default in readLfo:
    // perp and xe false, sa 0. The anchors ai0 and ai1 count as unset when negative and read back
    // as -1.
    if (r.perp)
        out.attrInt(id.perp, 1);
    if (r.sa != 0)
        out.attrInt(id.sa, r.sa);
    if (r.xe)
        out.attrInt(id.xe, 1);
    if (r.ai0 >= 0)
        out.attrInt(id.ai0, r.ai0);
    if (r.ai1 >= 0)
        out.attrInt(id.ai1, r.ai1);
    emitPoints(out, id.SP, id.p, r.SP, Handles::block, true);
    emitPoints(out, id.DP, id.p, r.DP, Handles::block, false);
    emitPoints(out, id.EP, id.p, r.EP, Handles::block, false);
    emitPoints(out, id.GP, id.p, r.GP, Handles::block, true);
    out.end();
}

NoteLfo readLfo(const XmlElement& e, const Reading& rd)
{
    const auto& id = ids();
    const Attributes a(e);
    NoteLfo r;
    r.t0 = rd.number(a, id.t0, 0.0);
    r.t1 = rd.number(a, id.t1, 1.0);
    r.p0 = rd.number(a, id.p0, 0.0);
    r.p1 = rd.number(a, id.p1, 0.0);
    r.cy = rd.number(a, id.cy, 2.0);
    r.dp = rd.number(a, id.dp, 2.0);
    r.tied = readFlag(a, id.tied, true);
    r.perp = readFlag(a, id.perp, false);
    // Limited in both reading modes: a stored 5 becomes 2 and a negative number 0.
    r.sa = std::clamp(readInt(a, id.sa, 0), 0, 2);
    r.xe = readFlag(a, id.xe, false);
    r.ai0 = readInt(a, id.ai0, -1);
    r.ai1 = readInt(a, id.ai1, -1);

    // The four point lists may be interleaved in the file; each keeps its own order of appearance.
    // Children with other tags are ignored.
    for (auto* c : e.getChildIterator())
    {
        if (isTag(*c, id.SP))
            r.SP.push_back(rd.point(*c, id.p, 0.0, true, true));
        else if (isTag(*c, id.DP))
            r.DP.push_back(rd.point(*c, id.p, 0.0, true, true));
        else if (isTag(*c, id.EP))
            r.EP.push_back(rd.point(*c, id.p, 0.0, true, true));
        else if (isTag(*c, id.GP))
            r.GP.push_back(rd.point(*c, id.p, 0.0, true, true));
    }
    return r;
}

template <class Sink>
void emitExprLfo(Sink& out, const ExprLfo& r)
{
    const auto& id = ids();
    out.begin(id.ExprLFO);
    out.attrInt(id.type, r.type);
    out.attrDouble(id.t0, r.t0);
    out.attrDouble(id.t1, r.t1);
    out.attrDouble(id.v0, r.v0);
    out.attrDouble(id.v1, r.v1);
    // Negative anchors are omitted and come back as -1 from readExprLfo.
    if (r.ai0 >= 0)
        out.attrInt(id.ai0, r.ai0);
    if (r.ai1 >= 0)
        out.attrInt(id.ai1, r.ai1);
    out.attrDouble(id.cy, r.cy);
    out.attrDouble(id.dp, r.dp);
    out.attrInt(id.tied, r.tied ? 1 : 0);
    if (r.perp)
        out.attrInt(id.perp, 1);
    if (r.xe)
        out.attrInt(id.xe, 1);
    emitPoints(out, id.ESP, id.p, r.ESP, Handles::block, true);
    emitPoints(out, id.EDP, id.p, r.EDP, Handles::block, false);
    emitPoints(out, id.EEP, id.p, r.EEP, Handles::block, false);
    // This list stores its value under "v", unlike the other three, which use "p". readExprLfo has
    // to use the same name, or each point would fall back to the default.
    emitPoints(out, id.EAP, id.v, r.EAP, Handles::block, true);
    out.end();
}

ExprLfo readExprLfo(const XmlElement& e, const Reading& rd)
{
    const auto& id = ids();
    const Attributes a(e);
    ExprLfo r;
    // Taken as stored, without a range check.
    r.type = readInt(a, id.type, 0);
    r.t0 = rd.number(a, id.t0, 0.0);
    r.t1 = rd.number(a, id.t1, 1.0);
    r.v0 = rd.number(a, id.v0, 0.5);
    r.v1 = rd.number(a, id.v1, 0.5);
    r.ai0 = readInt(a, id.ai0, -1);
    r.ai1 = readInt(a, id.ai1, -1);
    r.cy = rd.number(a, id.cy, 2.0);
    r.dp = rd.number(a, id.dp, 2.0);
    r.tied = readFlag(a, id.tied, true);
    r.perp = readFlag(a, id.perp, false);
    r.xe = readFlag(a, id.xe, false);

    for (auto* c : e.getChildIterator())
    {
        if (isTag(*c, id.ESP))
            r.ESP.push_back(rd.point(*c, id.p, 0.0, true, true));
        else if (isTag(*c, id.EDP))
            r.EDP.push_back(rd.point(*c, id.p, 0.0, true, true));
        else if (isTag(*c, id.EEP))
            r.EEP.push_back(rd.point(*c, id.p, 0.0, true, true));
        else if (isTag(*c, id.EAP))
            r.EAP.push_back(rd.point(*c, id.v, 0.5, true, true));
    }
    return r;
}

template <class Sink>
void emitChop(Sink& out, const NoteChop& ch)
{
    const auto& id = ids();
    out.begin(id.Chop);
    out.attrInt(id.mode, ch.mode);
    out.attrInt(id.slices, ch.slices);
    out.attrDouble(id.gap, ch.gap);
    out.attrInt(id.curve, ch.curve ? 1 : 0);
    // Values within 0.001 of the full range are not written: an rs of 0.0005 reads back as 0 and
    // an re of 0.9995 as 1.
    if (ch.rs > 0.001)
        out.attrDouble(id.rs, ch.rs);
    if (ch.re < 0.999)
        out.attrDouble(id.re, ch.re);
    if (ch.ra0 >= 0)
        out.attrInt(id.ra0, ch.ra0);
    if (ch.ra1 >= 0)
        out.attrInt(id.ra1, ch.ra1);
    // In mode 0 the range length, the rate and, further down, the CRG ranges are not stored. They
    // read back as 4, 1 and an empty list.
    if (ch.mode > 0)
    {
        out.attrDouble(id.rlen, ch.rlen);
        out.attrDouble(id.rrate, ch.rrate);
    }

    // The handle choice of each list matches the flags readChop passes to rd.point: none for CSP,
    // handles without "broken" for CVP and CGP.
    emitPoints(out, id.CSP, id.p, ch.CSP, Handles::none, false);
    emitPoints(out, id.CVP, id.p, ch.CVP, Handles::each, false);
    emitPoints(out, id.CGP, id.p, ch.CGP, Handles::each, false);
    for (double cut : ch.CSlice)
    {
        out.begin(id.CSlice);
        out.attrDouble(id.t, cut);
        out.end();
    }
    if (ch.mode > 0)
    {
        for (const auto& range : ch.CRG)
        {
            out.begin(id.CRG);
            out.attrDouble(id.s, range.s);
            out.attrDouble(id.e, range.e);
            out.end();
        }
    }
    out.end();
}

NoteChop readChop(const XmlElement& e, const Reading& rd)
{
    const auto& id = ids();
    const Attributes a(e);
    NoteChop ch;
    ch.mode = readInt(a, id.mode, 0);
    ch.slices = readInt(a, id.slices, 4);
    ch.gap = rd.number(a, id.gap, 0.1);
    ch.curve = readFlag(a, id.curve, true);
    ch.rs = rd.number(a, id.rs, 0.0);
    ch.re = rd.number(a, id.re, 1.0);
    ch.ra0 = readInt(a, id.ra0, -1);
    ch.ra1 = readInt(a, id.ra1, -1);
    ch.rlen = rd.number(a, id.rlen, 4.0);
    ch.rrate = rd.number(a, id.rrate, 1.0);

    // The value default differs by list: a CSP point without "p" reads as 0, a CVP or CGP point as
    // 1.
    for (auto* c : e.getChildIterator())
    {
        if (isTag(*c, id.CSP))
            ch.CSP.push_back(rd.point(*c, id.p, 0.0, false, false));
        else if (isTag(*c, id.CVP))
            ch.CVP.push_back(rd.point(*c, id.p, 1.0, true, false));
        else if (isTag(*c, id.CGP))
            ch.CGP.push_back(rd.point(*c, id.p, 1.0, true, false));
        else if (isTag(*c, id.CSlice))
            ch.CSlice.push_back(rd.number(Attributes(*c), id.t, 0.0));
        else if (isTag(*c, id.CRG))
        {
            const Attributes range(*c);
            ch.CRG.push_back({rd.number(range, id.s, 0.0), rd.number(range, id.e, 0.0)});
        }
    }
    return ch;
}

// The origin flag as read: the instrument keeps the low byte of the number; read as written,
// values other than 0 and 1 are marked for the caller's check.
std::uint8_t pointOrigin(const XmlElement& e, const Reading& rd)
{
    const int org = readInt(Attributes(e), ids().org, 0);
    // The cast keeps only the low byte, so 256 counts as 0 and 257 as 1. Read as written, both
    // become kOtherPointOrigin instead.
    if (!rd.asWritten)
        return static_cast<std::uint8_t>(org);
    return org == 0 || org == 1 ? static_cast<std::uint8_t>(org) : kOtherPointOrigin;
}

void sortByTime(PitchPointList& points, const Reading& rd)
{
    if (!rd.asWritten)
    {
        // A plain comparison needs times that are numbers, which the NonFinite::zero reading is
        // there to provide. Points with equal times may change places here.
        std::sort(points.begin(), points.end(), [](const PitchPoint& x, const PitchPoint& y) { return x.t < y.t; });
        return;
    }
    // Keeps the order of equal times; a time that is not a number sorts last so that the order
    // stays strict.
    const auto key = [](double t) { return std::isnan(t) ? std::numeric_limits<double>::infinity() : t; };
    std::stable_sort(points.begin(), points.end(),
                     [&](const PitchPoint& x, const PitchPoint& y) { return key(x.t) < key(y.t); });
}

// Older files carry no origin flag: a trailing flat zero point after a bent one was the
// automatic end point.
void migrateOrigin(PitchPointList& pts)
{
    // The points must already be sorted, since only the last two are looked at. A single point has
    // no predecessor to compare with and is left alone.
    if (pts.size() < 2)
        return;
    // One flagged point shows that the file knows the flag, so nothing is inferred for the rest.
    for (const auto& pt : pts)
        if (pt.org != 0)
            return;
    auto& last = pts.back();
    const auto& before = pts[pts.size() - 2];
    // Points given as (t, p) of (0, 0), (0.5, 2), (1, 0) get the last one marked. With (0.5, 0) in
    // the middle, or with handles on the last point, it stays an ordinary point.
    if (last.t == 1.0 && last.p == 0.0 && !last.hasHandles() && before.p != 0.0)
        last.org = 1;
}

// In XML text the attributes belong to the start tag, so all of them are emitted before the first
// child element.
template <class Sink>
void emitNote(Sink& out, const NoteData& n)
{
    const auto& id = ids();
    out.begin(id.Note);
    out.attrInt(id.nn, n.nn);
    if (n.mp != 0.0)
        out.attrDouble(id.mp, n.mp);
    out.attrDouble(id.start, n.start);
    out.attrDouble(id.len, n.len);
    out.attrInt(id.vel, n.vel);
    if (n.sgrp > 0)
        out.attrInt(id.sgrp, n.sgrp);
    if (n.och > 0)
        out.attrInt(id.och, n.och);
    out.attrInt(id.relVel, n.relVel);
    // There is no attribute for customCol itself: the presence of colA switches it on when
    // reading. desDef has a meaning only together with custom colours and is stored only with
    // them.
    if (n.customCol)
    {
        out.attrInt(id.colA, signedColour(n.colA));
        out.attrInt(id.colB, signedColour(n.colB));
        if (n.desDef)
            out.attrInt(id.desDef, 1);
    }
    if (n.ghosted)
        out.attrInt(id.ghosted, 1);
    if (n.solo)
        out.attrInt(id.solo, 1);
    if (n.prEd)
        out.attrInt(id.prEd, 1);
    if (n.slEd)
        out.attrInt(id.slEd, 1);
    if (n.paEd)
        out.attrInt(id.paEd, 1);
    // A negative width means that none is set. It is omitted, and the reader then leaves the
    // member at its initial value.
    if (n.lineW >= 0.0f)
        out.attrDouble(id.lineW, static_cast<double>(n.lineW));
    if (n.opac < 0.999f)
        out.attrDouble(id.opac, static_cast<double>(n.opac));
    if (n.ptColSet)
        out.attrInt(id.ptCol, signedColour(n.ptCol));
    // Mode 0 drops the whole group, so the gradient, the lane and the colour stops of a note are
    // not kept while its mode is 0.
    if (n.exprCol != 0)
    {
        out.attrInt(id.exprCol, n.exprCol);
        out.attrInt(id.exprGrad, n.exprGrad);
        if (n.exprCCLane >= 0)
            out.attrInt(id.exprCCLane, n.exprCCLane);
        for (const auto& stop : n.ExprGS)
        {
            out.begin(id.ExprGS);
            out.attrDouble(id.p, static_cast<double>(stop.p));
            out.attrInt(id.c, stop.c);
            out.end();
        }
    }

    // Pitch points are emitted one at a time because each carries its own origin flag, which the
    // list form used below does not take.
    for (const auto& pt : n.PP)
        emitPoint(out, id.PP, id.p, fieldsOf(pt), Handles::block, true, pt.org == 1);
    emitPoints(out, id.PressP, id.v, n.PressP, Handles::block, true);
    emitPoints(out, id.SlideP, id.v, n.SlideP, Handles::block, true);
    emitPoints(out, id.PanP, id.v, n.PanP, Handles::block, true);
    for (const auto& r : n.LFO)
        emitLfo(out, r);
    for (const auto& r : n.ExprLFO)
        emitExprLfo(out, r);
    // The settings are stored only while chop is on. A note saved with it off loses them, because
    // the element itself is the on switch.
    if (n.chop)
        emitChop(out, n.chopSettings);
    out.end();
}

}  // namespace

// Writes a single note despite the plural name; writeNoteListXml handles lists. The caller owns
// the returned tree.
std::unique_ptr<juce::XmlElement> writeNotesXml(const NoteData& n)
{
    TreeSink sink;
    emitNote(sink, n);
    return sink.takeRoot();
}

void writeNoteText(const NoteData& note, xmlvalues::XmlTextWriter& out)
{
    // Goes through the same template as the tree version but builds no elements in between.
    emitNote(out, note);
}

PitchPoint readPitchPointXml(const juce::XmlElement& e, NoteReading reading)
{
    // The returned point has origin 0 whatever the element says.
    return Reading{reading == NoteReading::asWritten}.pitchPoint(e);
}

NoteData readNotesXml(const juce::XmlElement& e, NoteReading reading)
{
    const auto& id = ids();
    const Reading rd{reading == NoteReading::asWritten};
    const Attributes a(e);
    NoteData n;

    n.nn = readInt(a, id.nn, 60);
    n.mp = rd.number(a, id.mp, 0.0);
    n.start = rd.number(a, id.start, 0.0);
    n.len = rd.number(a, id.len, 1.0);
    // Written as a negated >= so that a length that is not a number is caught as well; a plain <
    // would be false for it. Zero and negative lengths are raised to the minimum, while the
    // as-written reading keeps them.
    if (!rd.asWritten && !(n.len >= kMinLoadedNoteLength))
        n.len = kMinLoadedNoteLength;  // a damaged length must not reach the evaluators
    n.vel = readInt(a, id.vel, 100);
    n.sgrp = readInt(a, id.sgrp, 0);
    // Limited to 0..15 in both reading modes, unlike nn and vel, which are taken as stored.
    n.och = std::clamp(readInt(a, id.och, 0), 0, 15);
    n.relVel = readInt(a, id.relVel, 64);
    if (a.has(id.colA))
    {
        n.customCol = true;
        n.colA = readColour(a, id.colA, n.colA);
        // Files with colA but no colB get this fixed second colour.
        n.colB = readColour(a, id.colB, 0xff16a34a);
        n.desDef = readFlag(a, id.desDef, false);
    }
    n.ghosted = readFlag(a, id.ghosted, false);
    n.solo = readFlag(a, id.solo, false);
    n.prEd = readFlag(a, id.prEd, false);
    n.slEd = readFlag(a, id.slEd, false);
    n.paEd = readFlag(a, id.paEd, false);
    // The attribute is tested first so that a missing one leaves the member's own initial value
    // untouched.
    if (a.has(id.lineW))
        n.lineW = rd.narrow(rd.number(a, id.lineW, -1.0));
    if (a.has(id.opac))
        n.opac = rd.narrow(rd.number(a, id.opac, 1.0));
    if (a.has(id.ptCol))
    {
        n.ptColSet = true;
        n.ptCol = readColour(a, id.ptCol, n.ptCol);
    }
    if (a.has(id.exprCol))
    {
        const int mode = readInt(a, id.exprCol, 0);
        // A mode outside 0..7 is ignored and the note keeps its initial one; the gradient and lane
        // are still read.
        if (mode >= 0 && mode <= 7)
            n.exprCol = mode;
        n.exprGrad = readInt(a, id.exprGrad, 0);
        n.exprCCLane = readInt(a, id.exprCCLane, -1);
    }

    // Children may come in any order. Each kind is appended to its own list, and unknown tags are
    // skipped.
    for (auto* c : e.getChildIterator())
    {
        if (isTag(*c, id.PP))
        {
            PitchPoint pt = rd.pitchPoint(*c);
            pt.org = pointOrigin(*c, rd);
            n.PP.push_back(pt);
        }
        else if (isTag(*c, id.PressP))
            n.PressP.push_back(rd.point(*c, id.v, 0.0, true, true));
        else if (isTag(*c, id.SlideP))
            n.SlideP.push_back(rd.point(*c, id.v, 0.0, true, true));
        else if (isTag(*c, id.PanP))
            n.PanP.push_back(rd.point(*c, id.v, 0.0, true, true));
        else if (isTag(*c, id.ExprGS))
        {
            const Attributes stop(*c);
            n.ExprGS.push_back({rd.narrow(rd.number(stop, id.p, 0.0)), readInt(stop, id.c, -1)});
        }
        else if (isTag(*c, id.LFO))
            n.LFO.push_back(readLfo(*c, rd));
        else if (isTag(*c, id.ExprLFO))
            n.ExprLFO.push_back(readExprLfo(*c, rd));
        else if (isTag(*c, id.Chop))
        {
            // The element's presence turns chop on, even when it has no attributes and all
            // settings come from defaults.
            n.chop = true;
            n.chopSettings = readChop(*c, rd);
        }
    }

    // Sorting has to come first: migrateOrigin examines the last point in time, which need not be
    // the last in the file.
    sortByTime(n.PP, rd);
    migrateOrigin(n.PP);
    // Runs after the children are loaded and the pitch points are in their final order. The
    // as-written reading leaves the anchors as the file has them.
    if (!rd.asWritten)
        n.resolveLfoAnchors();
    return n;
}

std::unique_ptr<juce::XmlElement> writeNoteListXml(const NoteList& notes)
{
    TreeSink sink;
    // The wrapper element is written for an empty list too, so the result has a root in that case
    // as well.
    sink.begin(ids().Notes);
    for (const auto& n : notes)
        emitNote(sink, n);
    sink.end();
    return sink.takeRoot();
}

NoteList readNoteListXml(const juce::XmlElement& notesElement)
{
    NoteList notes;
    // The child count includes text nodes, so it is an upper bound for the number of notes and the
    // vector does not reallocate in the loop.
    notes.reserve(static_cast<size_t>(notesElement.getNumChildElements()));
    for (auto* c : notesElement.getChildIterator())
        if (!c->isTextElement())
            notes.push_back(readNotesXml(*c));
    return notes;
}

}  // namespace tq
