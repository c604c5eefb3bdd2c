/*
 * Builds notes and XML elements for the XML tests and compares what comes back, member by member.
 * Literal text becomes an element through parse, and a written element becomes something
 * comparable with literals through attributeNames, childTags and oneLine. A densely filled note
 * comes from makeRichNote, and after a write and a read expectStoredNotesEqual checks it, handing
 * the curve lists to expectPointsEqual. The functions share no state and can be called in any
 * order. Numbers are compared exactly, with no tolerance, so a value that loses digits in its text
 * form shows up as a mismatch.
 */
#pragma once

// Shared fixtures of the note, lane and state XML tests.

#include "model/NoteData.h"
#include "support/PointBuilders.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq::testxml
{

// Keeps document order, so comparing the result with a literal list checks the order of the
// attributes as well as which ones are there.
inline std::vector<std::string> attributeNames(const juce::XmlElement& e)
{
    std::vector<std::string> names;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.push_back(e.getAttributeName(i).toStdString());
    return names;
}

// Takes direct children only, one entry for each element: a region with two DP points gives "DP"
// twice, and points inside an LFO do not show up in the list of its note.
inline std::vector<std::string> childTags(const juce::XmlElement& e)
{
    std::vector<std::string> tags;
    for (auto* c : e.getChildIterator())
        tags.push_back(c->getTagName().toStdString());
    return tags;
}

// The element on one line, without the XML declaration.
inline std::string oneLine(const juce::XmlElement& e)
{
    return e.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
}

// Gives null when the text is not well-formed, as juce::parseXML does, so a caller that
// dereferences the result at once depends on its literal being valid XML.
inline std::unique_ptr<juce::XmlElement> parse(const std::string& text)
{
    return juce::parseXML(juce::String(text));
}

using testing::ccPoint;

// The defaults give a plain point: no handles, not broken, org 0. Pass at least one nonzero handle
// together with broken, because the writer leaves the flag out for a point without handles.
inline PitchPoint pitchPoint(double t, double p, double hix = 0, double hiy = 0, double hox = 0, double hoy = 0,
                             bool broken = false, std::uint8_t org = 0)
{
    PitchPoint pt;
    pt.t = t;
    pt.p = p;
    pt.hix = hix;
    pt.hiy = hiy;
    pt.hox = hox;
    pt.hoy = hoy;
    pt.broken = broken;
    pt.org = org;
    return pt;
}

// A note with every stored member away from its default, with curves, regions anchored to
// its pitch points and a chop in rhythm mode. Survives a write and read unchanged. The golden
// canonical document in tests/data/model holds it: changing it means regenerating that file.
inline NoteData makeRichNote()
{
    NoteData n;
    n.nn = 67;
    n.mp = 0.25;
    n.start = 3.5;
    n.len = 2.0;
    n.vel = 90;
    n.sgrp = 3;
    n.och = 5;
    n.relVel = 40;
    // colA, colB and desDef are written only while customCol is set, so without this line all
    // three would be lost in a round trip. The flag has no attribute of its own; the reader sets
    // it when colA is present.
    n.customCol = true;
    n.colA = 0xff22c55e;
    n.colB = 0x80112233;
    n.desDef = true;
    n.ghosted = true;
    n.solo = true;
    n.prEd = true;
    n.slEd = true;
    n.paEd = true;
    n.lineW = 1.5f;
    n.opac = 0.3f;
    // Works like customCol: ptCol is written only with this flag, and reading any ptCol sets it
    // again.
    n.ptColSet = true;
    n.ptCol = 0xff0000ff;
    // A nonzero mode is what lets exprGrad, exprCCLane and the ExprGS stops reach the XML at all.
    n.exprCol = 3;
    n.exprGrad = -1;
    n.exprCCLane = 2;
    // Stop colours are signed 32-bit here, unlike colA and colB, hence the casts: 0xffff0000 is
    // held as -65536.
    n.ExprGS = {{0.0f, static_cast<std::int32_t>(0xffff0000u)}, {0.7f, static_cast<std::int32_t>(0xff00ff00u)}};
    // The regions below refer to this list by index: point 1 is (0.25, 1.5) and point 2 is (0.75,
    // -2.0). Inserting or moving a point means changing their times, values and anchors too.
    n.PP = {pitchPoint(0.0, 0.0), pitchPoint(0.25, 1.5, -0.05, 0.1, 0.05, -0.1, true),
            pitchPoint(0.75, -2.0), pitchPoint(1.0, -2.0, 0, 0, 0, 0, false, 1)};
    n.PressP = {ccPoint(0.0, 1.0), ccPoint(0.5, 0.6, -0.1, 0.0, 0.1, 0.0, true), ccPoint(1.0, 0.2)};
    n.SlideP = {ccPoint(0.0, 0.5), ccPoint(1.0, 0.9)};
    n.PanP = {ccPoint(0.0, 0.5), ccPoint(1.0, 0.5)};

    NoteLfo lfo;
    // The ends repeat the time and value of the pitch points that ai0 and ai1 name. On reading,
    // anchors whose points no longer sit at the region's times are reset to -1, which would break
    // the round trip.
    lfo.t0 = 0.25;
    lfo.t1 = 0.75;
    lfo.p0 = 1.5;
    lfo.p1 = -2.0;
    lfo.ai0 = 1;
    lfo.ai1 = 2;
    lfo.cy = 4.0;
    lfo.dp = 0.5;
    lfo.tied = false;
    lfo.perp = true;
    lfo.sa = 2;
    lfo.xe = true;
    lfo.SP = {ccPoint(0.0, 1.0, 0, 0, 0.1, 0.2, true)};
    // DP and EP points stay without broken, since the writer never stores the flag for them and a
    // true here would not come back. SP and GP do carry it.
    lfo.DP = {ccPoint(0.0, 0.5), ccPoint(1.0, 0.25, -0.1, 0, 0, 0)};
    lfo.EP = {ccPoint(0.5, 0.75)};
    lfo.GP = {ccPoint(0.25, 1.5), ccPoint(0.5, 2.5, -0.01, 0.0, 0.01, 0.0, true), ccPoint(0.75, -2.0)};
    n.LFO = {lfo};

    ExprLfo ex;
    ex.type = 1;
    // The ends repeat the two SlideP points, (0.0, 0.5) and (1.0, 0.9), with ai0 and ai1 as their
    // indices.
    ex.t0 = 0.0;
    ex.t1 = 1.0;
    ex.v0 = 0.5;
    ex.v1 = 0.9;
    ex.ai0 = 0;
    ex.ai1 = 1;
    ex.cy = 3.0;
    ex.dp = 0.125;
    ex.tied = true;
    ex.perp = true;
    ex.xe = true;
    ex.ESP = {ccPoint(0.0, 0.5, 0, 0, 0.2, 0, true)};
    ex.EDP = {ccPoint(0.0, 0.3)};
    ex.EEP = {ccPoint(1.0, 0.6)};
    ex.EAP = {ccPoint(0.0, 0.5), ccPoint(0.5, 0.8, -0.1, 0.0, 0.1, 0.0, true), ccPoint(1.0, 0.9)};
    n.ExprLFO = {ex};

    n.chop = true;
    auto& ch = n.chopSettings;
    // Mode 1 is needed for rlen, rrate and CRG to be written; in mode 0 they are left out and
    // would come back as defaults.
    ch.mode = 1;
    ch.slices = 6;
    ch.gap = 0.2;
    ch.curve = false;
    // Chop points keep only part of a point: CSP no handles, CVP its hiy, CGP its hox, and none of
    // them broken. The values here stay within that.
    ch.CSP = {ccPoint(0.0, 0.5), ccPoint(1.0, 0.75)};
    ch.CVP = {ccPoint(0.0, 1.0, 0.0, 0.5, 0.0, 0.0), ccPoint(1.0, 0.5)};
    ch.CGP = {ccPoint(0.0, 0.25, 0.0, 0.0, 0.1, 0.0)};
    ch.CSlice = {0.0, 0.5, 1.0};
    ch.CRG = {{0.0, 0.4}, {0.5, 0.9}};
    ch.rlen = 2.0;
    ch.rrate = 1.5;
    // The range matches the times of pitch points 1 and 2, so the anchors ra0 and ra1 survive the
    // reader's check.
    ch.rs = 0.25;
    ch.re = 0.75;
    ch.ra0 = 1;
    ch.ra1 = 2;
    return n;
}

// A size mismatch leaves this helper before b could be indexed past its end. Only the helper
// returns; the calling test goes on to its next check.
inline void expectPointsEqual(const CCPointList& a, const CCPointList& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Labels a failure with list and index, such as "PressP[1]".
        SCOPED_TRACE(std::string(what) + "[" + std::to_string(i) + "]");
        EXPECT_EQ(a[i].t, b[i].t);
        EXPECT_EQ(a[i].v, b[i].v);
        EXPECT_EQ(a[i].hix, b[i].hix);
        EXPECT_EQ(a[i].hiy, b[i].hiy);
        EXPECT_EQ(a[i].hox, b[i].hox);
        EXPECT_EQ(a[i].hoy, b[i].hoy);
        EXPECT_EQ(a[i].broken, b[i].broken);
    }
}

// Every member the note element stores (not id, endOverride, curveOrigin, captured).
inline void expectStoredNotesEqual(const NoteData& a, const NoteData& b)
{
    EXPECT_EQ(a.nn, b.nn);
    EXPECT_EQ(a.mp, b.mp);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.len, b.len);
    EXPECT_EQ(a.vel, b.vel);
    EXPECT_EQ(a.sgrp, b.sgrp);
    EXPECT_EQ(a.och, b.och);
    EXPECT_EQ(a.relVel, b.relVel);
    EXPECT_EQ(a.customCol, b.customCol);
    EXPECT_EQ(a.colA, b.colA);
    EXPECT_EQ(a.colB, b.colB);
    EXPECT_EQ(a.desDef, b.desDef);
    EXPECT_EQ(a.ghosted, b.ghosted);
    EXPECT_EQ(a.solo, b.solo);
    EXPECT_EQ(a.prEd, b.prEd);
    EXPECT_EQ(a.slEd, b.slEd);
    EXPECT_EQ(a.paEd, b.paEd);
    EXPECT_EQ(a.lineW, b.lineW);
    EXPECT_EQ(a.opac, b.opac);
    EXPECT_EQ(a.ptColSet, b.ptColSet);
    EXPECT_EQ(a.ptCol, b.ptCol);
    EXPECT_EQ(a.exprCol, b.exprCol);
    EXPECT_EQ(a.exprGrad, b.exprGrad);
    EXPECT_EQ(a.exprCCLane, b.exprCCLane);
    // Here a size mismatch ends the whole comparison, so the members further down are not reported
    // until the sizes agree.
    ASSERT_EQ(a.ExprGS.size(), b.ExprGS.size());
    for (size_t i = 0; i < a.ExprGS.size(); ++i)
    {
        EXPECT_EQ(a.ExprGS[i].p, b.ExprGS[i].p);
        EXPECT_EQ(a.ExprGS[i].c, b.ExprGS[i].c);
    }
    ASSERT_EQ(a.PP.size(), b.PP.size());
    for (size_t i = 0; i < a.PP.size(); ++i)
    {
        SCOPED_TRACE("PP[" + std::to_string(i) + "]");
        EXPECT_EQ(a.PP[i].t, b.PP[i].t);
        EXPECT_EQ(a.PP[i].p, b.PP[i].p);
        EXPECT_EQ(a.PP[i].hix, b.PP[i].hix);
        EXPECT_EQ(a.PP[i].hiy, b.PP[i].hiy);
        EXPECT_EQ(a.PP[i].hox, b.PP[i].hox);
        EXPECT_EQ(a.PP[i].hoy, b.PP[i].hoy);
        EXPECT_EQ(a.PP[i].broken, b.PP[i].broken);
        EXPECT_EQ(a.PP[i].org, b.PP[i].org);
    }
    expectPointsEqual(a.PressP, b.PressP, "PressP");
    expectPointsEqual(a.SlideP, b.SlideP, "SlideP");
    expectPointsEqual(a.PanP, b.PanP, "PanP");
    ASSERT_EQ(a.LFO.size(), b.LFO.size());
    for (size_t i = 0; i < a.LFO.size(); ++i)
    {
        const auto &x = a.LFO[i], &y = b.LFO[i];
        EXPECT_EQ(x.t0, y.t0);
        EXPECT_EQ(x.t1, y.t1);
        EXPECT_EQ(x.p0, y.p0);
        EXPECT_EQ(x.p1, y.p1);
        EXPECT_EQ(x.ai0, y.ai0);
        EXPECT_EQ(x.ai1, y.ai1);
        EXPECT_EQ(x.cy, y.cy);
        EXPECT_EQ(x.dp, y.dp);
        EXPECT_EQ(x.tied, y.tied);
        EXPECT_EQ(x.perp, y.perp);
        EXPECT_EQ(x.sa, y.sa);
        EXPECT_EQ(x.xe, y.xe);
        expectPointsEqual(x.SP, y.SP, "SP");
        expectPointsEqual(x.DP, y.DP, "DP");
        expectPointsEqual(x.EP, y.EP, "EP");
        expectPointsEqual(x.GP, y.GP, "GP");
    }
    ASSERT_EQ(a.ExprLFO.size(), b.ExprLFO.size());
    for (size_t i = 0; i < a.ExprLFO.size(); ++i)
    {
        const auto &x = a.ExprLFO[i], &y = b.ExprLFO[i];
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.t0, y.t0);
        EXPECT_EQ(x.t1, y.t1);
        EXPECT_EQ(x.v0, y.v0);
        EXPECT_EQ(x.v1, y.v1);
        EXPECT_EQ(x.ai0, y.ai0);
        EXPECT_EQ(x.ai1, y.ai1);
        EXPECT_EQ(x.cy, y.cy);
        EXPECT_EQ(x.dp, y.dp);
        EXPECT_EQ(x.tied, y.tied);
        EXPECT_EQ(x.perp, y.perp);
        EXPECT_EQ(x.xe, y.xe);
        expectPointsEqual(x.ESP, y.ESP, "ESP");
        expectPointsEqual(x.EDP, y.EDP, "EDP");
        expectPointsEqual(x.EEP, y.EEP, "EEP");
        expectPointsEqual(x.EAP, y.EAP, "EAP");
    }
    EXPECT_EQ(a.chop, b.chop);
    // Compared even when chop is false: a note written without a Chop element must come back with
    // untouched default settings.
    const auto &c = a.chopSettings, &d = b.chopSettings;
    EXPECT_EQ(c.mode, d.mode);
    EXPECT_EQ(c.slices, d.slices);
    EXPECT_EQ(c.gap, d.gap);
    EXPECT_EQ(c.curve, d.curve);
    expectPointsEqual(c.CSP, d.CSP, "CSP");
    expectPointsEqual(c.CVP, d.CVP, "CVP");
    expectPointsEqual(c.CGP, d.CGP, "CGP");
    EXPECT_EQ(c.CSlice, d.CSlice);
    ASSERT_EQ(c.CRG.size(), d.CRG.size());
    for (size_t i = 0; i < c.CRG.size(); ++i)
    {
        EXPECT_EQ(c.CRG[i].s, d.CRG[i].s);
        EXPECT_EQ(c.CRG[i].e, d.CRG[i].e);
    }
    EXPECT_EQ(c.rlen, d.rlen);
    EXPECT_EQ(c.rrate, d.rrate);
    EXPECT_EQ(c.rs, d.rs);
    EXPECT_EQ(c.re, d.re);
    EXPECT_EQ(c.ra0, d.ra0);
    EXPECT_EQ(c.ra1, d.ra1);
}

}  // namespace tq::testxml
