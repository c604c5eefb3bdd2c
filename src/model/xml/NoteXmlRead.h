/*
 * Builds a NoteData from a note element, using a Tree type for attribute access, tag tests and
 * child iteration so that one reading serves several kinds of tree. readNote turns the requested
 * mode into one Reading and passes it to the region, chop and point readers, so numbers are
 * treated alike throughout the note. Children are dispatched by tag and appended in document
 * order. The pitch points are then sorted before the origin flag is migrated, and only the
 * tolerant mode goes on to resolve the anchors. Defaults here must agree with what the emit
 * functions in NoteXml.cpp leave out, or a saved note would change on loading.
 */
#pragma once

// The reading of a "Note" element, written once for any element tree (see FrameworkTree in
// model/XmlPoints.h): the instrument reads the framework's tree through model/NoteXml.h, the
// extract tool its own compact document.

#include "model/NoteData.h"
#include "model/xml/NoteXml.h"
#include "model/xml/XmlPoints.h"
#include "model/xml/XmlValues.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tq::notexml
{

using namespace xmlvalues;
using juce::Identifier;

// An Identifier is looked up in the framework's shared string pool when it is made, which is why
// one set is kept and reused. The strings are the saved format: members can be renamed freely, but
// changing a string makes existing files lose that value.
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

// The element and attribute names, made once.
const Ids& ids();

// Narrows as a float store does: out-of-range values become infinite, NaN stays NaN.
inline float asFloatStore(double v) noexcept
{
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    // Converting a double outside the float range is undefined in C++, so both limits are tested
    // before the cast: 1e39 becomes infinity, as the largest float is about 3.4e38.
    if (v > static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (v < -static_cast<double>(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// Numbers and points read in one of the two ways.
struct Reading
{
    // Chosen once per note by readNote; true keeps odd values for a caller that checks them, false
    // turns them into usable ones.
    bool asWritten;

    NonFinite nonFinite() const noexcept { return asWritten ? NonFinite::kept : NonFinite::zero; }

    // The default stands in for a missing attribute only. In tolerant mode a value that is present
    // but not finite reads as 0: a "len" of NaN gives 0, which readNote then raises to 1/64, while
    // a note without "len" gets 1.
    template <class AttributeSet>
    double number(const AttributeSet& a, const Identifier& name, double def) const noexcept
    {
        return readDouble(a, name, def, nonFinite());
    }

    // For 1e39 the tolerant way gives a value inside the float range, the other gives infinity.
    float narrow(double v) const noexcept { return asWritten ? asFloatStore(v) : toFloat(v); }

    // The value lands in the point's `v` whichever attribute it came from; valueName must be the
    // name the writer used for that curve.
    template <class Tree>
    CCPoint point(const typename Tree::Element& e, const Identifier& valueName, double valueDefault,
                  bool withHandles, bool withBroken) const
    {
        return readPointIn<Tree>(e, valueName, valueDefault, withHandles, withBroken, nonFinite());
    }

    // "t", "p", the four handle components and "broken"; org stays 0.
    template <class Tree>
    PitchPoint pitchPoint(const typename Tree::Element& e) const
    {
        const CCPoint pt = point<Tree>(e, ids().p, 0.0, true, true);
        // The list follows the member order of PitchPoint, with the generic `v` becoming its `p`;
        // a change in that order must be made here too.
        return {pt.t, pt.v, pt.hix, pt.hiy, pt.hox, pt.hoy, pt.broken, 0};
    }
};

// Curve points stay in document order and are not sorted; children with other tags are skipped, so
// an unfamiliar element does no more than disappear.
template <class Tree>
NoteLfo readLfo(const typename Tree::Element& e, const Reading& rd)
{
    const auto& id = ids();
    const auto a = Tree::attributes(e);
    NoteLfo r;
    r.t0 = rd.number(a, id.t0, 0.0);
    r.t1 = rd.number(a, id.t1, 1.0);
    r.p0 = rd.number(a, id.p0, 0.0);
    r.p1 = rd.number(a, id.p1, 0.0);
    r.cy = rd.number(a, id.cy, 2.0);
    r.dp = rd.number(a, id.dp, 2.0);
    r.tied = readFlag(a, id.tied, true);
    r.perp = readFlag(a, id.perp, false);
    // Out-of-range numbers move to the nearest end: 5 reads as 2 and -1 as 0.
    r.sa = std::clamp(readInt(a, id.sa, 0), 0, 2);
    r.xe = readFlag(a, id.xe, false);
    // Taken as they stand, with -1 when missing. In tolerant mode readNote repairs the anchors
    // once the whole note is read.
    r.ai0 = readInt(a, id.ai0, -1);
    r.ai1 = readInt(a, id.ai1, -1);

    Tree::forEachChild(e, [&](const typename Tree::Element& c) {
        if (Tree::isTag(c, id.SP))
            r.SP.push_back(rd.template point<Tree>(c, id.p, 0.0, true, true));
        else if (Tree::isTag(c, id.DP))
            r.DP.push_back(rd.template point<Tree>(c, id.p, 0.0, true, true));
        else if (Tree::isTag(c, id.EP))
            r.EP.push_back(rd.template point<Tree>(c, id.p, 0.0, true, true));
        else if (Tree::isTag(c, id.GP))
            r.GP.push_back(rd.template point<Tree>(c, id.p, 0.0, true, true));
    });
    return r;
}

template <class Tree>
ExprLfo readExprLfo(const typename Tree::Element& e, const Reading& rd)
{
    const auto& id = ids();
    const auto a = Tree::attributes(e);
    ExprLfo r;
    // Not limited to a range, so code that switches on it has to cope with any integer.
    r.type = readInt(a, id.type, 0);
    r.t0 = rd.number(a, id.t0, 0.0);
    r.t1 = rd.number(a, id.t1, 1.0);
    // Expression values default to 0.5 where the pitch values of readLfo default to 0; the EAP
    // points below follow the same rule.
    r.v0 = rd.number(a, id.v0, 0.5);
    r.v1 = rd.number(a, id.v1, 0.5);
    r.ai0 = readInt(a, id.ai0, -1);
    r.ai1 = readInt(a, id.ai1, -1);
    r.cy = rd.number(a, id.cy, 2.0);
    r.dp = rd.number(a, id.dp, 2.0);
    r.tied = readFlag(a, id.tied, true);
    r.perp = readFlag(a, id.perp, false);
    r.xe = readFlag(a, id.xe, false);

    Tree::forEachChild(e, [&](const typename Tree::Element& c) {
        if (Tree::isTag(c, id.ESP))
            r.ESP.push_back(rd.template point<Tree>(c, id.p, 0.0, true, true));
        else if (Tree::isTag(c, id.EDP))
            r.EDP.push_back(rd.template point<Tree>(c, id.p, 0.0, true, true));
        else if (Tree::isTag(c, id.EEP))
            r.EEP.push_back(rd.template point<Tree>(c, id.p, 0.0, true, true));
        else if (Tree::isTag(c, id.EAP))
            r.EAP.push_back(rd.template point<Tree>(c, id.v, 0.5, true, true));
    });
    return r;
}

template <class Tree>
NoteChop readChop(const typename Tree::Element& e, const Reading& rd)
{
    const auto& id = ids();
    const auto a = Tree::attributes(e);
    NoteChop ch;
    // Neither the mode nor the slice count is limited here: a zero or negative count from the file
    // reaches the settings unchanged.
    ch.mode = readInt(a, id.mode, 0);
    ch.slices = readInt(a, id.slices, 4);
    ch.gap = rd.number(a, id.gap, 0.1);
    ch.curve = readFlag(a, id.curve, true);
    // The same 0 and 1 that emitChop leaves out when the bounds lie close to them.
    ch.rs = rd.number(a, id.rs, 0.0);
    ch.re = rd.number(a, id.re, 1.0);
    ch.ra0 = readInt(a, id.ra0, -1);
    ch.ra1 = readInt(a, id.ra1, -1);
    // Files written with mode 0 carry neither of these, so 4 and 1 are what such a chop usually
    // comes back with.
    ch.rlen = rd.number(a, id.rlen, 4.0);
    ch.rrate = rd.number(a, id.rrate, 1.0);

    // The flags match what emitChop writes: CSP points have no handles, and none of the three
    // curves reads "broken". A CVP or CGP point without "p" reads as 1, not 0.
    Tree::forEachChild(e, [&](const typename Tree::Element& c) {
        if (Tree::isTag(c, id.CSP))
            ch.CSP.push_back(rd.template point<Tree>(c, id.p, 0.0, false, false));
        else if (Tree::isTag(c, id.CVP))
            ch.CVP.push_back(rd.template point<Tree>(c, id.p, 1.0, true, false));
        else if (Tree::isTag(c, id.CGP))
            ch.CGP.push_back(rd.template point<Tree>(c, id.p, 1.0, true, false));
        else if (Tree::isTag(c, id.CSlice))
            ch.CSlice.push_back(rd.number(Tree::attributes(c), id.t, 0.0));
        else if (Tree::isTag(c, id.CRG))
        {
            // A range without attributes becomes 0 to 0. Ranges are read whatever the mode is,
            // although the writer stores them only for a mode above 0.
            const auto range = Tree::attributes(c);
            ch.CRG.push_back({rd.number(range, id.s, 0.0), rd.number(range, id.e, 0.0)});
        }
    });
    return ch;
}

// The origin flag as read: the instrument keeps the low byte of the number; read as written,
// values other than 0 and 1 are marked for the caller's check.
template <class Tree>
std::uint8_t pointOrigin(const typename Tree::Element& e, const Reading& rd)
{
    // For 257 the tolerant way keeps the low byte and gives 1, while reading as written gives
    // kOtherPointOrigin, so the caller can tell it from a true 1.
    const int org = readInt(Tree::attributes(e), ids().org, 0);
    if (!rd.asWritten)
        return static_cast<std::uint8_t>(org);
    return org == 0 || org == 1 ? static_cast<std::uint8_t>(org) : kOtherPointOrigin;
}

inline void sortByTime(PitchPointList& points, const Reading& rd)
{
    if (!rd.asWritten)
    {
        // A plain comparison is enough here because tolerant reading has already turned NaN times
        // into 0, and a NaN would break the ordering std::sort relies on. Points with equal times
        // may change places.
        std::sort(points.begin(), points.end(), [](const PitchPoint& x, const PitchPoint& y) { return x.t < y.t; });
        return;
    }
    // Keeps the order of equal times; a time that is not a number sorts last so that the order
    // stays strict.
    const auto key = [](double t) { return std::isnan(t) ? std::numeric_limits<double>::infinity() : t; };
    // Times 0, NaN, 0.5 come out as 0, 0.5, NaN. A NaN ties with positive infinity, and the stable
    // sort leaves such a pair in file order.
    const auto earlier = [&](const PitchPoint& x, const PitchPoint& y) { return key(x.t) < key(y.t); };
    if (!std::is_sorted(points.begin(), points.end(), earlier))  // the usual case needs no sort buffer
        std::stable_sort(points.begin(), points.end(), earlier);
}

// Older files carry no origin flag: a trailing flat zero point after a bent one was the
// automatic end point.
inline void migrateOrigin(PitchPointList& pts)
{
    // Also keeps the index of the last but one point below from wrapping around.
    if (pts.size() < 2)
        return;
    // One flag anywhere shows that the file knows origins, so nothing is guessed. An origin marked
    // kOtherPointOrigin counts as a flag too.
    for (const auto& pt : pts)
        if (pt.org != 0)
            return;
    // Last and last but one mean by time, which is why readNote sorts before calling this.
    auto& last = pts.back();
    const auto& before = pts[pts.size() - 2];
    // Points at (0, 0), (0.5, 2), (1, 0) get the flag on the last one; with (0.5, 0) in the middle
    // they do not, as there is no bend to return from. The comparisons are exact, so an end at
    // 0.999 is left alone.
    if (last.t == 1.0 && last.p == 0.0 && !last.hasHandles() && before.p != 0.0)
        last.org = 1;
}

// The note held by the element (its tag is not looked at); see readNotesXml in model/NoteXml.h.
template <class Tree>
NoteData readNote(const typename Tree::Element& e, NoteReading reading)
{
    const auto& id = ids();
    const Reading rd{reading == NoteReading::asWritten};
    const auto a = Tree::attributes(e);
    NoteData n;

    n.nn = readInt(a, id.nn, 60);
    n.mp = rd.number(a, id.mp, 0.0);
    n.start = rd.number(a, id.start, 0.0);
    n.len = rd.number(a, id.len, 1.0);
    // Written as a negated comparison so that a NaN would be caught as well as a short length. A
    // length of 0.01 becomes 0.015625.
    if (!rd.asWritten && !(n.len >= kMinLoadedNoteLength))
        n.len = kMinLoadedNoteLength;  // a damaged length must not reach the evaluators
    n.vel = readInt(a, id.vel, 100);
    n.sgrp = readInt(a, id.sgrp, 0);
    n.och = std::clamp(readInt(a, id.och, 0), 0, 15);
    n.relVel = readInt(a, id.relVel, 64);
    // The presence of "colA" is the flag itself: "colB" or "desDef" without it are ignored, and
    // "colA" alone takes the fixed second colour below.
    if (a.find(id.colA) != nullptr)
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
    // Read only when present, so a note without the attribute keeps the initial value NoteData
    // gives the field.
    if (a.find(id.lineW) != nullptr)
        n.lineW = rd.narrow(rd.number(a, id.lineW, -1.0));
    if (a.find(id.opac) != nullptr)
        n.opac = rd.narrow(rd.number(a, id.opac, 1.0));
    if (a.find(id.ptCol) != nullptr)
    {
        n.ptColSet = true;
        n.ptCol = readColour(a, id.ptCol, n.ptCol);
    }
    if (a.find(id.exprCol) != nullptr)
    {
        const int mode = readInt(a, id.exprCol, 0);
        // A mode of 9 leaves exprCol at its initial value, yet the gradient and the lane are still
        // taken from the file.
        if (mode >= 0 && mode <= 7)
            n.exprCol = mode;
        n.exprGrad = readInt(a, id.exprGrad, 0);
        n.exprCCLane = readInt(a, id.exprCCLane, -1);
    }

    // Room for the points first: they are most of a curved note.
    std::size_t counts[4] = {};
    // A first pass that only counts; the slots stand for PP, PressP, SlideP and PanP and must
    // match the four reserves below.
    Tree::forEachChild(e, [&](const typename Tree::Element& c) {
        if (Tree::isTag(c, id.PP))
            ++counts[0];
        else if (Tree::isTag(c, id.PressP))
            ++counts[1];
        else if (Tree::isTag(c, id.SlideP))
            ++counts[2];
        else if (Tree::isTag(c, id.PanP))
            ++counts[3];
    });
    n.PP.reserve(counts[0]);
    n.PressP.reserve(counts[1]);
    n.SlideP.reserve(counts[2]);
    n.PanP.reserve(counts[3]);

    Tree::forEachChild(e, [&](const typename Tree::Element& c) {
        if (Tree::isTag(c, id.PP))
        {
            // pitchPoint leaves the origin at 0, so it is filled in separately before the point is
            // stored.
            PitchPoint pt = rd.template pitchPoint<Tree>(c);
            pt.org = pointOrigin<Tree>(c, rd);
            n.PP.push_back(pt);
        }
        else if (Tree::isTag(c, id.PressP))
            n.PressP.push_back(rd.template point<Tree>(c, id.v, 0.0, true, true));
        else if (Tree::isTag(c, id.SlideP))
            n.SlideP.push_back(rd.template point<Tree>(c, id.v, 0.0, true, true));
        else if (Tree::isTag(c, id.PanP))
            n.PanP.push_back(rd.template point<Tree>(c, id.v, 0.0, true, true));
        else if (Tree::isTag(c, id.ExprGS))
        {
            const auto stop = Tree::attributes(c);
            n.ExprGS.push_back({rd.narrow(rd.number(stop, id.p, 0.0)), readInt(stop, id.c, -1)});
        }
        else if (Tree::isTag(c, id.LFO))
            n.LFO.push_back(readLfo<Tree>(c, rd));
        else if (Tree::isTag(c, id.ExprLFO))
            n.ExprLFO.push_back(readExprLfo<Tree>(c, rd));
        else if (Tree::isTag(c, id.Chop))
        {
            // Regions add up, but a note has one chop: if several "Chop" children appear, the
            // settings of the last one replace the earlier ones entirely.
            n.chop = true;
            n.chopSettings = readChop<Tree>(c, rd);
        }
    });

    // Sorting has to come first, since the migration looks at the final two points in time order.
    sortByTime(n.PP, rd);
    migrateOrigin(n.PP);
    // Runs last, when the regions are complete and the pitch points are in their final order; a
    // caller reading as written gets the raw anchor numbers.
    if (!rd.asWritten)
        n.resolveLfoAnchors();
    return n;
}

}  // namespace tq::notexml
