/*
 * Checks the XML form of a note in both directions: which attributes and children are written, in
 * what order and with what digits, and how the reader fills gaps, parses loose text, limits ranges
 * and repairs old or inconsistent data. Most tests write a note, look at the element, then read it
 * back; others start from literal XML, which can hold input the writer would not produce. Two
 * tables, one for written values and one for read values, cover the single attributes. Writing and
 * reading are not mirror images: some values are left out on writing yet accepted on reading, and
 * several tests pin that difference.
 */
#include "model/xml/NoteXml.h"

#include "model/xml/ModelXmlFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq
{
namespace
{

using namespace testxml;

// These five attributes are written even at their default values; everything else appears only
// when it differs or when a flag asks for it. The read back shows that the gaps are filled with
// the same defaults a new NoteData has.
TEST(NoteXml, DefaultNoteWritesFiveAttributesAndNoChildren)
{
    const NoteData n;
    const auto e = writeNotesXml(n);
    EXPECT_EQ(oneLine(*e), R"(<Note nn="60" start="0.0" len="1.0" vel="100" relVel="64"/>)");

    const NoteData back = readNotesXml(*e);
    expectStoredNotesEqual(back, n);
}

// The order is part of the format, because documents are also compared as text and by hash.
// customCol and ptColSet have no attribute of their own: the presence of colA and ptCol stands for
// them.
TEST(NoteXml, FullNoteWritesAttributesAndChildrenInFixedOrder)
{
    const auto e = writeNotesXml(makeRichNote());
    EXPECT_EQ(attributeNames(*e),
              (std::vector<std::string>{"nn", "mp", "start", "len", "vel", "sgrp", "och", "relVel", "colA", "colB",
                                        "desDef", "ghosted", "solo", "prEd", "slEd", "paEd", "lineW", "opac", "ptCol",
                                        "exprCol", "exprGrad", "exprCCLane"}));
    EXPECT_EQ(childTags(*e),
              (std::vector<std::string>{"ExprGS", "ExprGS", "PP", "PP", "PP", "PP", "PressP", "PressP", "PressP",
                                        "SlideP", "SlideP", "PanP", "PanP", "LFO", "ExprLFO", "Chop"}));

    // The anchors ai0 and ai1 come last on an LFO but before cy on an ExprLFO, so the two region
    // kinds cannot share one attribute order.
    const auto* lfo = e->getChildByName("LFO");
    ASSERT_NE(lfo, nullptr);
    EXPECT_EQ(attributeNames(*lfo), (std::vector<std::string>{"t0", "t1", "p0", "p1", "cy", "dp", "tied", "perp", "sa",
                                                              "xe", "ai0", "ai1"}));
    EXPECT_EQ(childTags(*lfo), (std::vector<std::string>{"SP", "DP", "DP", "EP", "GP", "GP", "GP"}));

    const auto* ex = e->getChildByName("ExprLFO");
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(attributeNames(*ex), (std::vector<std::string>{"type", "t0", "t1", "v0", "v1", "ai0", "ai1", "cy", "dp",
                                                             "tied", "perp", "xe"}));
    EXPECT_EQ(childTags(*ex), (std::vector<std::string>{"ESP", "EDP", "EEP", "EAP", "EAP", "EAP"}));

    // The rhythm values rlen and rrate close the list and the CRG children come after the slices;
    // all of these are there only because the rich note uses mode 1.
    const auto* chop = e->getChildByName("Chop");
    ASSERT_NE(chop, nullptr);
    EXPECT_EQ(attributeNames(*chop), (std::vector<std::string>{"mode", "slices", "gap", "curve", "rs", "re", "ra0",
                                                               "ra1", "rlen", "rrate"}));
    EXPECT_EQ(childTags(*chop), (std::vector<std::string>{"CSP", "CSP", "CVP", "CVP", "CGP", "CSlice", "CSlice",
                                                          "CSlice", "CRG", "CRG"}));
}

// The four members set here belong to the running program and not to the stored note. They must
// come back as 0, -1, -1 and false instead of leaking into the XML.
TEST(NoteXml, RichNoteSurvivesRoundTripExceptItsId)
{
    NoteData n = makeRichNote();
    n.id = 42;
    n.endOverride = 9.0;
    n.curveOrigin = 2.0;
    n.captured = true;

    const NoteData back = readNotesXml(*writeNotesXml(n));
    expectStoredNotesEqual(back, n);
    EXPECT_EQ(back.id, 0);
    EXPECT_EQ(back.endOverride, -1.0);
    EXPECT_EQ(back.curveOrigin, -1.0);
    EXPECT_FALSE(back.captured);
    // Writing what was read gives the same text.
    EXPECT_EQ(oneLine(*writeNotesXml(back)), oneLine(*writeNotesXml(n)));
}

// One change to a default note and the text expected for one attribute. The setter is a plain
// function pointer, so the lambdas cannot capture.
struct WrittenValueCase
{
    const char* what;
    void (*set)(NoteData&);
    const char* attribute;
    const char* expected;  // nullptr: not written
};

// Colours are written as signed 32-bit numbers: 0xff22c55e is 2^32 - 14498466, hence "-14498466".
// Doubles carry 16 significant digits, so 123.45678901234567 ends in 457, and the float 0.3f shows
// its widened value 0.300000011920929. An opacity of 0.999f already counts as full and is left
// out. A line width of -1 is the unset value, while 0 is a real width and is written. Once exprCol
// is set, exprGrad is written even when it is 0, but exprCCLane still needs a value other than -1.
const WrittenValueCase kWrittenValues[] = {
    {"opacity 0.999f", [](NoteData& n) { n.opac = 0.999f; }, "opac", nullptr},
    {"opacity 1", [](NoteData& n) { n.opac = 1.0f; }, "opac", nullptr},
    {"opacity 0.5", [](NoteData& n) { n.opac = 0.5f; }, "opac", "0.5"},
    {"opacity widened", [](NoteData& n) { n.opac = 0.3f; }, "opac", "0.300000011920929"},
    {"line width -1", [](NoteData& n) { n.lineW = -1.0f; }, "lineW", nullptr},
    {"line width 0", [](NoteData& n) { n.lineW = 0.0f; }, "lineW", "0.0"},
    {"colour as signed", [](NoteData& n) { n.customCol = true; n.colA = 0xff22c55e; }, "colA", "-14498466"},
    {"colour not custom", [](NoteData& n) { n.colA = 0xff000000; }, "colA", nullptr},
    {"desDef needs custom", [](NoteData& n) { n.desDef = true; }, "desDef", nullptr},
    {"mp 0", [](NoteData& n) { n.mp = 0.0; }, "mp", nullptr},
    {"mp", [](NoteData& n) { n.mp = -0.125; }, "mp", "-0.125"},
    {"start large", [](NoteData& n) { n.start = 1e7; }, "start", "1.0e7"},
    {"start small", [](NoteData& n) { n.start = 0.0000012345678901234567; }, "start", "1.234567890123457e-6"},
    {"start many digits", [](NoteData& n) { n.start = 123.45678901234567; }, "start", "123.4567890123457"},
    {"start whole", [](NoteData& n) { n.start = 364.0; }, "start", "364.0"},
    {"sgrp 0", [](NoteData& n) { n.sgrp = 0; }, "sgrp", nullptr},
    {"och 0", [](NoteData& n) { n.och = 0; }, "och", nullptr},
    {"och", [](NoteData& n) { n.och = 9; }, "och", "9"},
    {"exprCCLane without mode", [](NoteData& n) { n.exprCCLane = 4; }, "exprCCLane", nullptr},
    {"exprCCLane -1", [](NoteData& n) { n.exprCol = 2; n.exprCCLane = -1; }, "exprCCLane", nullptr},
    {"exprGrad with mode", [](NoteData& n) { n.exprCol = 2; }, "exprGrad", "0"},
    {"ptCol", [](NoteData& n) { n.ptColSet = true; n.ptCol = 0xfffbbf24; }, "ptCol", "-278748"},
    {"ptCol unset", [](NoteData& n) { n.ptCol = 0xff000000; }, "ptCol", nullptr},
};

TEST(NoteXml, WrittenValueForms)
{
    for (const auto& c : kWrittenValues)
    {
        SCOPED_TRACE(c.what);
        // A fresh note for each row, so that one setter cannot influence the next.
        NoteData n;
        c.set(n);
        const auto e = writeNotesXml(n);
        if (c.expected == nullptr)
            EXPECT_FALSE(e->hasAttribute(c.attribute));
        else
            EXPECT_EQ(e->getStringAttribute(c.attribute).toStdString(), c.expected);
    }
}

// Every field is compared as a double, which holds all the integers used here exactly, including
// 32-bit colours.
struct ReadCase
{
    const char* xml;
    double (*get)(const NoteData&);
    double expected;
};

double nnOf(const NoteData& n) { return n.nn; }
double velOf(const NoteData& n) { return n.vel; }
double ochOf(const NoteData& n) { return n.och; }
double lenOf(const NoteData& n) { return n.len; }
double startOf(const NoteData& n) { return n.start; }
double exprColOf(const NoteData& n) { return n.exprCol; }
double exprGradOf(const NoteData& n) { return n.exprGrad; }
double exprLaneOf(const NoteData& n) { return n.exprCCLane; }
// at() throws when the reader produced no region, which fails the test instead of reading past the
// end of the list.
double saOf(const NoteData& n) { return n.LFO.at(0).sa; }
double ghostedOf(const NoteData& n) { return n.ghosted ? 1 : 0; }
double customOf(const NoteData& n) { return n.customCol ? 1 : 0; }
// Colours are unsigned in the note, so colB="-1" is expected as 0xffffffff and not as -1.
double colBOf(const NoteData& n) { return n.colB; }
double ptColSetOf(const NoteData& n) { return n.ptColSet ? 1 : 0; }
double opacOf(const NoteData& n) { return n.opac; }
double relVelOf(const NoteData& n) { return n.relVel; }

// 0.015625, a power of two and therefore exact, so the row with len="0.015625" can demand
// equality.
constexpr double kSixtyFourth = 1.0 / 64.0;

// Some rows depend on other attributes. An exprCol of 9 falls back to 0 and is not lowered to 7,
// yet exprGrad and exprCCLane are still read because the exprCol attribute is present; without it
// they stay at 0 and -1. In the same way colB counts only beside colA: alone it leaves customCol
// false and colB at its default. For ptCol presence is enough, so even "0" sets ptColSet. Ranges
// are not limited everywhere: nn keeps -5, while och is held within 0 to 15.
const ReadCase kReadCases[] = {
    // absent attributes take their defaults
    {R"(<Note/>)", nnOf, 60},
    {R"(<Note/>)", velOf, 100},
    {R"(<Note/>)", relVelOf, 64},
    {R"(<Note/>)", lenOf, 1.0},
    {R"(<Note/>)", exprLaneOf, -1},
    {R"(<Note/>)", opacOf, 1.0},
    // integers parse as atoi
    {R"(<Note vel=" 42abc"/>)", velOf, 42},
    {R"(<Note vel="+7"/>)", velOf, 7},
    {R"(<Note vel="12.9"/>)", velOf, 12},
    {R"(<Note vel="x"/>)", velOf, 0},
    {R"(<Note vel=""/>)", velOf, 0},
    {R"(<Note nn="-5"/>)", nnOf, -5},
    // doubles: not a number gives 0
    {R"(<Note start="abc"/>)", startOf, 0.0},
    {R"(<Note start="nan"/>)", startOf, 0.0},
    {R"(<Note start="inf"/>)", startOf, 0.0},
    {R"(<Note start="1e999"/>)", startOf, 0.0},
    {R"(<Note start=" 2.5beats"/>)", startOf, 2.5},
    // clamps
    {R"(<Note och="20"/>)", ochOf, 15},
    {R"(<Note och="-3"/>)", ochOf, 0},
    {R"(<Note exprCol="9" exprGrad="4" exprCCLane="3"/>)", exprColOf, 0},
    {R"(<Note exprCol="9" exprGrad="4" exprCCLane="3"/>)", exprGradOf, 4},
    {R"(<Note exprCol="-1"/>)", exprColOf, 0},
    {R"(<Note exprCol="7"/>)", exprColOf, 7},
    {R"(<Note exprGrad="4" exprCCLane="3"/>)", exprGradOf, 0},
    {R"(<Note exprGrad="4" exprCCLane="3"/>)", exprLaneOf, -1},
    {R"(<Note><LFO sa="5"/></Note>)", saOf, 2},
    {R"(<Note><LFO sa="-2"/></Note>)", saOf, 0},
    // lengths below 1/64 beat are raised
    {R"(<Note len="0"/>)", lenOf, kSixtyFourth},
    {R"(<Note len="-2"/>)", lenOf, kSixtyFourth},
    {R"(<Note len="0.01"/>)", lenOf, kSixtyFourth},
    {R"(<Note len="nan"/>)", lenOf, kSixtyFourth},
    {R"(<Note len="0.015625"/>)", lenOf, kSixtyFourth},
    {R"(<Note len="0.02"/>)", lenOf, 0.02},
    {R"(<Note len="1e7"/>)", lenOf, 1e7},
    // flags
    {R"(<Note ghosted="1"/>)", ghostedOf, 1},
    {R"(<Note ghosted=" true"/>)", ghostedOf, 1},
    {R"(<Note ghosted="Yes"/>)", ghostedOf, 1},
    {R"(<Note ghosted="0"/>)", ghostedOf, 0},
    {R"(<Note ghosted="no"/>)", ghostedOf, 0},
    {R"(<Note ghosted=""/>)", ghostedOf, 0},
    // colours
    {R"(<Note colB="5"/>)", customOf, 0},
    {R"(<Note colB="5"/>)", colBOf, 0xff16a34a},
    {R"(<Note colA="1"/>)", customOf, 1},
    {R"(<Note colA="1"/>)", colBOf, 0xff16a34a},
    {R"(<Note colA="1" colB="-1"/>)", colBOf, 0xffffffff},
    {R"(<Note ptCol="0"/>)", ptColSetOf, 1},
    {R"(<Note/>)", ptColSetOf, 0},
};

TEST(NoteXml, ReaderDefaultsParsingAndClamps)
{
    for (const auto& c : kReadCases)
    {
        SCOPED_TRACE(c.xml);
        const auto e = parse(c.xml);
        // A typing mistake in a row's XML stops the test here, before the element is dereferenced.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(c.get(readNotesXml(*e)), c.expected);
    }
}

// The values sit around the sign bit, where the signed text form could go wrong: 0x7fffffff is
// written as 2147483647 and 0x80000000 as -2147483648. Using c and ~c gives each colour its own
// bits, so swapped attributes would show. A colour of 0 must also survive, since the flags and not
// the value decide what is written.
TEST(NoteXml, ColourRoundTripKeepsAllThirtyTwoBits)
{
    for (const Argb c : {0xff22c55eu, 0x00000000u, 0xffffffffu, 0x80000000u, 0x7fffffffu})
    {
        NoteData n;
        n.customCol = true;
        n.colA = c;
        n.colB = ~c;
        n.ptColSet = true;
        n.ptCol = c;
        const NoteData back = readNotesXml(*writeNotesXml(n));
        EXPECT_EQ(back.colA, c);
        EXPECT_EQ(back.colB, ~c);
        EXPECT_EQ(back.ptCol, c);
    }
}

// Pitch points are ordered by t on reading, whatever their order in the text: the point at 0.75 is
// first in the document and third in the list. Region anchors are indices into this sorted list.
TEST(NoteXml, PitchPointsComeBackSortedByTime)
{
    const auto e = parse(R"(<Note><PP t="0.75" p="3.0"/><PP t="0.0" p="1.0"/><PP t="1.0" p="2.0"/>)"
                         R"(<PP t="0.25" p="4.0"/></Note>)");
    const NoteData n = readNotesXml(*e);
    ASSERT_EQ(n.PP.size(), 4u);
    EXPECT_EQ(n.PP[0].t, 0.0);
    EXPECT_EQ(n.PP[1].t, 0.25);
    EXPECT_EQ(n.PP[1].p, 4.0);
    EXPECT_EQ(n.PP[2].t, 0.75);
    EXPECT_EQ(n.PP[3].t, 1.0);
}

// expectedOrg lists the flags in time order, because the points are sorted before they are looked
// at.
struct OriginCase
{
    const char* what;
    const char* xml;
    std::vector<int> expectedOrg;
};

// The last point gets org 1 on reading only when all of this holds: it sits at time 1 with value
// 0, the point before it has another value, it has no handles, and no point carries the flag yet.
// So (0, 0.8), (1, 0) gives {0, 1}, while a first point with org="1" leaves {1, 0}. A single point
// is never marked. Each of the remaining rows breaks one condition, apart from the one written out
// of order, which shows that the check runs after sorting.
TEST(NoteXml, OriginMigrationMarksOnlyAnOldAutomaticEndPoint)
{
    const OriginCase cases[] = {
        {"old end point", R"(<Note><PP t="0" p="0.8"/><PP t="1" p="0"/></Note>)", {0, 1}},
        {"flag on another point", R"(<Note><PP t="0" p="0.8" org="1"/><PP t="1" p="0"/></Note>)", {1, 0}},
        {"flag already there", R"(<Note><PP t="0" p="0.8"/><PP t="1" p="0" org="1"/></Note>)", {0, 1}},
        {"written out of order", R"(<Note><PP t="1" p="0"/><PP t="0" p="0.8"/></Note>)", {0, 1}},
        {"flat before", R"(<Note><PP t="0" p="0"/><PP t="1" p="0"/></Note>)", {0, 0}},
        {"end not at 1", R"(<Note><PP t="0" p="0.8"/><PP t="0.9" p="0"/></Note>)", {0, 0}},
        {"end not 0", R"(<Note><PP t="0" p="0.8"/><PP t="1" p="0.1"/></Note>)", {0, 0}},
        {"end with handle", R"(<Note><PP t="0" p="0.8"/><PP t="1" p="0" hix="-0.1" hiy="0" hox="0" hoy="0"/>)"
                            R"(</Note>)",
         {0, 0}},
        {"single point", R"(<Note><PP t="1" p="0"/></Note>)", {0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const NoteData n = readNotesXml(*parse(c.xml));
        std::vector<int> org;
        for (const auto& p : n.PP)
            org.push_back(p.org);
        EXPECT_EQ(org, c.expectedOrg);
    }
}

// Two rules meet here. The broken flag is written only for a point that has a handle, and only for
// some kinds: PP, PressP, SP, GP, ESP and EAP store it, while DP, EP, EDP, EEP and the chop points
// do not. Every point below has the flag set, so a false after reading means that it was left out.
TEST(NoteXml, BrokenFlagAndHandlesByPointKind)
{
    NoteData n;
    n.PP = {pitchPoint(0.0, 1.0, 0, 0, 0, 0, true), pitchPoint(1.0, 1.0, -0.1, 0, 0, 0, true)};
    n.PressP = {ccPoint(0.0, 1.0, 0, 0, 0, 0, true), ccPoint(1.0, 1.0, 0, 0, 0.1, 0, true)};
    NoteLfo lfo;
    lfo.SP = {ccPoint(0, 1, 0, 0, 0.1, 0, true)};
    lfo.DP = {ccPoint(0, 1, 0, 0, 0.1, 0, true)};
    lfo.EP = {ccPoint(0, 1, 0, 0, 0.1, 0, true)};
    lfo.GP = {ccPoint(0, 1, 0, 0, 0.1, 0, true)};
    n.LFO = {lfo};
    ExprLfo ex;
    ex.ESP = {ccPoint(0, 1, 0, 0, 0.1, 0, true)};
    ex.EDP = {ccPoint(0, 1, 0, 0, 0.1, 0, true)};
    ex.EEP = {ccPoint(0, 1, 0, 0, 0.1, 0, true)};
    ex.EAP = {ccPoint(0, 1, 0, 0, 0.1, 0, true)};
    n.ExprLFO = {ex};
    n.chop = true;
    // The chop points get more handles than their elements store: CSP keeps none, CVP only hiy and
    // CGP only hox. The rest must be missing from the XML.
    n.chopSettings.CSP = {ccPoint(0.5, 0.25, -0.1, 0.2, 0.1, 0.3, true)};
    n.chopSettings.CVP = {ccPoint(0.5, 0.25, 0, 0.2, 0, 0, true)};
    n.chopSettings.CGP = {ccPoint(0.5, 0.25, 0, 0, 0.1, 0, true)};

    const auto e = writeNotesXml(n);
    const auto* chop = e->getChildByName("Chop");
    EXPECT_EQ(oneLine(*chop->getChildByName("CSP")), R"(<CSP t="0.5" p="0.25"/>)");
    EXPECT_EQ(oneLine(*chop->getChildByName("CVP")), R"(<CVP t="0.5" p="0.25" hiy="0.2"/>)");
    EXPECT_EQ(oneLine(*e->getChildByName("PP")), R"(<PP t="0.0" p="1.0"/>)");
    // One nonzero handle is enough for all four to be written, zeros included. DP and GP get the
    // same input, so the two expected strings differ only in the tag and in broken.
    EXPECT_EQ(oneLine(*e->getChildByName("LFO")->getChildByName("DP")),
              R"(<DP t="0.0" p="1.0" hix="0.0" hiy="0.0" hox="0.1" hoy="0.0"/>)");
    EXPECT_EQ(oneLine(*e->getChildByName("LFO")->getChildByName("GP")),
              R"(<GP t="0.0" p="1.0" hix="0.0" hiy="0.0" hox="0.1" hoy="0.0" broken="1"/>)");

    const NoteData back = readNotesXml(*e);
    EXPECT_FALSE(back.PP[0].broken);  // no handles, so the flag was not written
    EXPECT_TRUE(back.PP[1].broken);
    EXPECT_FALSE(back.PressP[0].broken);
    EXPECT_TRUE(back.PressP[1].broken);
    EXPECT_TRUE(back.LFO[0].SP[0].broken);
    EXPECT_FALSE(back.LFO[0].DP[0].broken);
    EXPECT_FALSE(back.LFO[0].EP[0].broken);
    EXPECT_TRUE(back.LFO[0].GP[0].broken);
    EXPECT_TRUE(back.ExprLFO[0].ESP[0].broken);
    EXPECT_FALSE(back.ExprLFO[0].EDP[0].broken);
    EXPECT_FALSE(back.ExprLFO[0].EEP[0].broken);
    EXPECT_TRUE(back.ExprLFO[0].EAP[0].broken);
    expectPointsEqual(back.chopSettings.CSP, {ccPoint(0.5, 0.25)}, "CSP");
    expectPointsEqual(back.chopSettings.CVP, {ccPoint(0.5, 0.25, 0, 0.2, 0, 0)}, "CVP");
    expectPointsEqual(back.chopSettings.CGP, {ccPoint(0.5, 0.25, 0, 0, 0.1, 0)}, "CGP");
}

// Covers what the writer never produces. Missing values depend on the kind of point: v is 0.5 for
// EAP but 1.0 for CVP and CGP, and a missing t is 0. Chop points ignore the handles and broken
// flags they do not store, even when the text has them.
TEST(NoteXml, PointReadersTakeBrokenAndDefaultsAsTheElementSays)
{
    const NoteData n = readNotesXml(*parse(
        R"(<Note><LFO><DP t="0.5" broken="1"/><EP broken="y"/></LFO>)"
        R"(<ExprLFO><EDP broken="1"/><EAP t="0.5"/></ExprLFO>)"
        R"(<Chop><CSP t="0.5" p="0.2" hix="1" broken="1"/><CVP/><CGP t="1" broken="1"/></Chop></Note>)"));
    EXPECT_TRUE(n.LFO[0].DP[0].broken);  // read when present, though never written
    EXPECT_TRUE(n.LFO[0].EP[0].broken);
    EXPECT_TRUE(n.ExprLFO[0].EDP[0].broken);
    EXPECT_EQ(n.ExprLFO[0].EAP[0].v, 0.5);
    expectPointsEqual(n.chopSettings.CSP, {ccPoint(0.5, 0.2)}, "CSP");
    expectPointsEqual(n.chopSettings.CVP, {ccPoint(0.0, 1.0)}, "CVP");
    expectPointsEqual(n.chopSettings.CGP, {ccPoint(1.0, 1.0)}, "CGP");
}

// The slices are written in both modes, the rhythm values only in rhythm mode. What is left out is
// lost: rlen 8 and rrate 2 come back as the defaults 4 and 1, and CRG comes back empty.
TEST(NoteXml, ChopInFreeModeLeavesOutRhythmValues)
{
    NoteData n;
    n.chop = true;
    n.chopSettings.mode = 0;
    n.chopSettings.rlen = 8.0;
    n.chopSettings.rrate = 2.0;
    n.chopSettings.CRG = {{0.0, 0.5}};
    n.chopSettings.CSlice = {0.0, 1.0};
    const auto e = writeNotesXml(n);
    EXPECT_EQ(oneLine(*e->getChildByName("Chop")),
              R"(<Chop mode="0" slices="4" gap="0.1" curve="1"><CSlice t="0.0"/><CSlice t="1.0"/></Chop>)");

    const NoteData back = readNotesXml(*e);
    EXPECT_TRUE(back.chop);
    EXPECT_EQ(back.chopSettings.rlen, 4.0);
    EXPECT_EQ(back.chopSettings.rrate, 1.0);
    EXPECT_TRUE(back.chopSettings.CRG.empty());
    EXPECT_EQ(back.chopSettings.CSlice, (std::vector<double>{0.0, 1.0}));

    // The reader takes rhythm values whatever the mode.
    const NoteData read = readNotesXml(*parse(R"(<Note><Chop mode="0" rlen="2" rrate="3"><CRG s="0.1" e="0.2"/>)"
                                              R"(</Chop></Note>)"));
    EXPECT_EQ(read.chopSettings.rlen, 2.0);
    EXPECT_EQ(read.chopSettings.rrate, 3.0);
    ASSERT_EQ(read.chopSettings.CRG.size(), 1u);
    EXPECT_EQ(read.chopSettings.CRG[0].e, 0.2);
}

// A start up to and including 0.001 counts as 0 and an end from 0.999 on counts as 1. Such a value
// is left out and comes back as the exact edge, so 0.0005 reads as 0.0, while 0.002 is written and
// kept.
TEST(NoteXml, ChopRangeNearTheEdgesIsNotWritten)
{
    const struct
    {
        double rs, re;
        bool rsWritten, reWritten;
        double rsRead, reRead;
    } cases[] = {
        {0.0005, 0.9995, false, false, 0.0, 1.0},
        {0.001, 0.999, false, false, 0.0, 1.0},
        {0.002, 0.998, true, true, 0.002, 0.998},
    };
    for (const auto& c : cases)
    {
        NoteData n;
        n.chop = true;
        n.chopSettings.rs = c.rs;
        n.chopSettings.re = c.re;
        const auto e = writeNotesXml(n);
        const auto* chop = e->getChildByName("Chop");
        EXPECT_EQ(chop->hasAttribute("rs"), c.rsWritten) << c.rs;
        EXPECT_EQ(chop->hasAttribute("re"), c.reWritten) << c.re;
        const NoteData back = readNotesXml(*e);
        EXPECT_EQ(back.chopSettings.rs, c.rsRead);
        EXPECT_EQ(back.chopSettings.re, c.reRead);
    }
}

// With exprCol at 0 the writer drops the stops, but the reader takes them without looking at the
// mode. A stop without attributes gets p 0 and colour -1.
TEST(NoteXml, GradientStopsAreWrittenOnlyWithAColouringModeButAlwaysRead)
{
    NoteData n;
    n.ExprGS = {{0.5f, 7}};
    EXPECT_EQ(writeNotesXml(n)->getChildByName("ExprGS"), nullptr);

    const NoteData read = readNotesXml(*parse(R"(<Note><ExprGS p="0.25" c="-1"/><ExprGS/></Note>)"));
    EXPECT_EQ(read.exprCol, 0);
    ASSERT_EQ(read.ExprGS.size(), 2u);
    EXPECT_EQ(read.ExprGS[0].p, 0.25f);
    EXPECT_EQ(read.ExprGS[1].p, 0.0f);
    EXPECT_EQ(read.ExprGS[1].c, -1);
}

// Children are sorted into lists by tag, so the two LFO regions end up next to each other although
// an ExprLFO stands between them, and an unknown tag is skipped. A region without attributes spans
// the whole note from 0 to 1 and has no anchors, shown by -1.
TEST(NoteXml, RegionsStartFromTheirDefaultsAndKeepDocumentOrder)
{
    const NoteData n = readNotesXml(*parse(
        R"(<Note><LFO/><ExprLFO type="5"/><LFO t0="0.5"/><Unknown/><PressP t="1" v="0.2"/><PressP t="0"/></Note>)"));
    ASSERT_EQ(n.LFO.size(), 2u);
    const NoteLfo& r = n.LFO[0];
    EXPECT_EQ(r.t0, 0.0);
    EXPECT_EQ(r.t1, 1.0);
    EXPECT_EQ(r.cy, 2.0);
    EXPECT_EQ(r.dp, 2.0);
    EXPECT_TRUE(r.tied);
    EXPECT_EQ(r.ai0, -1);
    EXPECT_EQ(r.ai1, -1);
    EXPECT_EQ(n.LFO[1].t0, 0.5);
    ASSERT_EQ(n.ExprLFO.size(), 1u);
    EXPECT_EQ(n.ExprLFO[0].type, 5);  // not clamped
    EXPECT_EQ(n.ExprLFO[0].v0, 0.5);
    EXPECT_EQ(n.ExprLFO[0].v1, 0.5);
    ASSERT_EQ(n.PressP.size(), 2u);  // expression points keep document order
    EXPECT_EQ(n.PressP[0].t, 1.0);
    EXPECT_EQ(n.PressP[1].v, 0.0);
}

// The points lie at 0, 0.2, 0.8 and 1, so indices 1 and 2 fit a region from 0.2 to 0.8. The second
// region starts at 0.25, where point 1 is not, and loses both anchors although its end still
// matches. The third has indices beyond the list, but its times lead back to points 1 and 2. The
// range of the chop is checked against the same points.
TEST(NoteXml, AnchorsThatNoLongerMatchTheirPointsAreDropped)
{
    const NoteData n = readNotesXml(*parse(
        R"(<Note><PP t="0" p="0"/><PP t="0.2" p="1"/><PP t="0.8" p="1"/><PP t="1" p="0"/>)"
        R"(<LFO t0="0.2" t1="0.8" ai0="1" ai1="2"/><LFO t0="0.25" t1="0.8" ai0="1" ai1="2"/>)"
        R"(<LFO t0="0.2" t1="0.8" ai0="7" ai1="9"/>)"
        R"(<Chop rs="0.2" re="0.8" ra0="1" ra1="2"/></Note>)"));
    ASSERT_EQ(n.LFO.size(), 3u);
    EXPECT_EQ(n.LFO[0].ai0, 1);
    EXPECT_EQ(n.LFO[0].ai1, 2);
    EXPECT_EQ(n.LFO[1].ai0, -1);
    EXPECT_EQ(n.LFO[1].ai1, -1);
    EXPECT_EQ(n.LFO[2].ai0, 1);  // out-of-range indices found again by time
    EXPECT_EQ(n.LFO[2].ai1, 2);
    EXPECT_EQ(n.chopSettings.ra0, 1);
    EXPECT_EQ(n.chopSettings.ra1, 2);
}

// Order is the only link between elements and notes, since ids are not stored.
TEST(NoteXml, NoteListReadsEveryChildElementInOrder)
{
    NoteList notes(3);
    notes[0].nn = 61;
    notes[1].nn = 62;
    notes[2].nn = 63;
    const auto list = writeNoteListXml(notes);
    EXPECT_EQ(list->getTagName(), "Notes");
    // The list takes ownership of the raw pointer and deletes it. The element has no attributes,
    // so it becomes a default note, which is where the 60 at the end comes from.
    list->addChildElement(new juce::XmlElement("Other"));  // read as a note too

    const NoteList back = readNoteListXml(*list);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].nn, 61);
    EXPECT_EQ(back[2].nn, 63);
    EXPECT_EQ(back[3].nn, 60);
}

}  // namespace
}  // namespace tq
