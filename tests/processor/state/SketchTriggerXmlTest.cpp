/*
 * Checks how trigger routes and trigger cues are written to the sketch's root element and read
 * back. Routes are stored as numbered attributes on the root plus a curve element for a route with
 * at least two points, while cues are children of a TriggerCues element. The writing tests compare
 * the whole text with a fixed literal, which also serves as input for the round trip. The loading
 * tests cover defaults, limits and older route forms. The route reader empties the list it is
 * given, whereas the cue reader appends to it, up to sixteen entries.
 */
#include "processor/state/SketchTriggerXml.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace tq
{
namespace
{

juce::String text(const juce::XmlElement& e)
{
    return e.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

std::unique_ptr<juce::XmlElement> parse(const juce::String& xml)
{
    auto e = juce::parseXML(xml);
    // ASSERT can't be used in a function that returns a value, so a text that fails to parse is
    // reported here and null is returned.
    EXPECT_NE(e, nullptr) << xml;
    return e;
}

TriggerCurvePoint point(double t, double p)
{
    TriggerCurvePoint pt;
    pt.t = t;
    pt.p = p;
    return pt;
}

TriggerModRouteList fixtureRoutes()
{
    // Route a departs from the defaults in all fields except enabled, which b covers. Fields that
    // b leaves alone appear in fixtureXml with their default, such as an anchor of 0.5 and an
    // output range of -12 to 12.
    TriggerModRoute a;
    a.source = 2;
    a.sourceCc = 74;
    a.target = 3;
    a.targetCc = 11;
    a.override = true;
    a.anchor = 0.25;
    a.outMin = -6.0;
    a.outMax = 6.5;
    a.binding = 1;
    a.boundCue = 0;
    auto mid = point(0.5, 0.75);
    mid.hix = -0.1;
    mid.hox = 0.1;
    mid.hoy = 0.2;
    mid.hb = true;
    a.curve = { point(0, 0), mid, point(1, 1) };

    TriggerModRoute b;
    b.source = 4;
    b.enabled = false;
    b.curve = { point(0, 0), point(1, 1) };
    return { a, b };
}

TriggerCueList fixtureCues()
{
    TriggerCue a;
    a.note = 62;
    a.beat = 4.0;
    a.endBeat = 8.5;
    a.allOctaves = true;
    a.colorIndex = 3;
    a.loopDur = 2.0;
    a.loopBack = 1.5;
    a.sync = 2;
    a.name = "Verse";

    // Cue b sets no name, loop or sync, and the writer leaves those attributes out. endBeat is
    // different: its default of -1.0 is written.
    TriggerCue b;
    b.note = 48;
    b.enabled = false;
    b.anyKey = true;
    b.colorIndex = 1;
    return { a, b };
}

// The three writers in the order the document writer calls them.
std::unique_ptr<juce::XmlElement> writeAll(const TriggerModRouteList& routes, const TriggerCueList& cues)
{
    // Attributes and children come out in the order they were added, so the call order fixes the
    // text: the curves stand before TriggerCues.
    auto root = std::make_unique<juce::XmlElement>("Tonquill");
    writeTriggerRouteAttributes(routes, *root);
    writeTriggerRouteCurves(routes, *root);
    writeTriggerCuesXml(cues, *root);
    return root;
}

// The index in a name, as in triggerModRoute1Curve, is the route's position in the list and ties
// the curve to its attributes. Doubles are written with a decimal point even when whole, as in
// -6.0; flags are written as 0 or 1.
const char* const fixtureXml =
    "<Tonquill triggerModRouteCount=\"2\""
    " triggerModRoute0Src=\"2\" triggerModRoute0CC=\"74\" triggerModRoute0En=\"1\" triggerModRoute0Tgt=\"3\""
    " triggerModRoute0TgtCC=\"11\" triggerModRoute0Ovr=\"1\" triggerModRoute0Anchor=\"0.25\""
    " triggerModRoute0OutMin=\"-6.0\" triggerModRoute0OutMax=\"6.5\" triggerModRoute0Bind=\"1\""
    " triggerModRoute0BndCue=\"0\""
    " triggerModRoute1Src=\"4\" triggerModRoute1CC=\"1\" triggerModRoute1En=\"0\" triggerModRoute1Tgt=\"0\""
    " triggerModRoute1TgtCC=\"1\" triggerModRoute1Ovr=\"0\" triggerModRoute1Anchor=\"0.5\""
    " triggerModRoute1OutMin=\"-12.0\" triggerModRoute1OutMax=\"12.0\" triggerModRoute1Bind=\"0\""
    " triggerModRoute1BndCue=\"-1\">"
    "<triggerModRoute0Curve>"
    "<Pt t=\"0.0\" p=\"0.0\" hix=\"0.0\" hiy=\"0.0\" hox=\"0.0\" hoy=\"0.0\" hb=\"0\"/>"
    "<Pt t=\"0.5\" p=\"0.75\" hix=\"-0.1\" hiy=\"0.0\" hox=\"0.1\" hoy=\"0.2\" hb=\"1\"/>"
    "<Pt t=\"1.0\" p=\"1.0\" hix=\"0.0\" hiy=\"0.0\" hox=\"0.0\" hoy=\"0.0\" hb=\"0\"/>"
    "</triggerModRoute0Curve>"
    "<triggerModRoute1Curve>"
    "<Pt t=\"0.0\" p=\"0.0\" hix=\"0.0\" hiy=\"0.0\" hox=\"0.0\" hoy=\"0.0\" hb=\"0\"/>"
    "<Pt t=\"1.0\" p=\"1.0\" hix=\"0.0\" hiy=\"0.0\" hox=\"0.0\" hoy=\"0.0\" hb=\"0\"/>"
    "</triggerModRoute1Curve>"
    "<TriggerCues>"
    "<Cue note=\"62\" beat=\"4.0\" endBeat=\"8.5\" allOctaves=\"1\" anyKey=\"0\" enabled=\"1\" colorIndex=\"3\""
    " loopDur=\"2.0\" loopBack=\"1.5\" sync=\"2\" name=\"Verse\"/>"
    "<Cue note=\"48\" beat=\"0.0\" endBeat=\"-1.0\" allOctaves=\"0\" anyKey=\"1\" enabled=\"0\" colorIndex=\"1\"/>"
    "</TriggerCues>"
    "</Tonquill>";

// Doubles are compared exactly, because a number written to text has to load as the same value. A
// field added to the struct goes unchecked until it is added here as well.
void expectSameRoute(const TriggerModRoute& a, const TriggerModRoute& b)
{
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.sourceCc, b.sourceCc);
    EXPECT_EQ(a.target, b.target);
    EXPECT_EQ(a.targetCc, b.targetCc);
    EXPECT_EQ(a.override, b.override);
    EXPECT_EQ(a.anchor, b.anchor);
    EXPECT_EQ(a.outMin, b.outMin);
    EXPECT_EQ(a.outMax, b.outMax);
    EXPECT_EQ(a.binding, b.binding);
    EXPECT_EQ(a.boundCue, b.boundCue);
    ASSERT_EQ(a.curve.size(), b.curve.size());
    for (std::size_t i = 0; i < a.curve.size(); ++i)
    {
        const auto &p = a.curve[i], &q = b.curve[i];
        EXPECT_EQ(p.t, q.t);
        EXPECT_EQ(p.p, q.p);
        EXPECT_EQ(p.hix, q.hix);
        EXPECT_EQ(p.hiy, q.hiy);
        EXPECT_EQ(p.hox, q.hox);
        EXPECT_EQ(p.hoy, q.hoy);
        EXPECT_EQ(p.hb, q.hb);
    }
}

void expectSameCue(const TriggerCue& a, const TriggerCue& b)
{
    EXPECT_EQ(a.note, b.note);
    EXPECT_EQ(a.beat, b.beat);
    EXPECT_EQ(a.endBeat, b.endBeat);
    EXPECT_EQ(a.allOctaves, b.allOctaves);
    EXPECT_EQ(a.anyKey, b.anyKey);
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.colorIndex, b.colorIndex);
    EXPECT_EQ(a.loopDur, b.loopDur);
    EXPECT_EQ(a.loopBack, b.loopBack);
    EXPECT_EQ(a.sync, b.sync);
    EXPECT_EQ(a.name, b.name);
}

// ---------------------------------------------------------------------------------------------
// Writing and round trip

TEST(SketchTriggerXml, WritesAttributesAndChildrenInOrder)
{
    EXPECT_EQ(text(*writeAll(fixtureRoutes(), fixtureCues())), fixtureXml);
}

TEST(SketchTriggerXml, EmptyListsWriteCountOnlyAndNoChildren)
{
    // The count is written even for an empty list: its presence marks the current form, and
    // without it the reader turns to the older ones. An empty cue list leaves out the TriggerCues
    // element altogether.
    EXPECT_EQ(text(*writeAll({}, {})), "<Tonquill triggerModRouteCount=\"0\"/>");
}

TEST(SketchTriggerXml, RoundTripKeepsEveryField)
{
    const auto doc = parse(fixtureXml);
    TriggerModRouteList routes{ TriggerModRoute{} };  // emptied by the reader
    readTriggerRoutes(*doc, routes);
    TriggerCueList cues;
    readTriggerCues(*doc, cues);

    const auto wantRoutes = fixtureRoutes();
    ASSERT_EQ(routes.size(), wantRoutes.size());
    for (std::size_t i = 0; i < routes.size(); ++i)
        expectSameRoute(routes[i], wantRoutes[i]);

    auto wantCues = fixtureCues();
    wantCues[1].name = "Trigger 2";  // an unnamed cue is named on loading
    ASSERT_EQ(cues.size(), wantCues.size());
    for (std::size_t i = 0; i < cues.size(); ++i)
        expectSameCue(cues[i], wantCues[i]);

    // The second write differs from the literal in one place. The search text ends in the closing
    // slash so that it matches the second cue alone, the one where colorIndex is the last
    // attribute.
    juce::String again(fixtureXml);
    again = again.replace("enabled=\"0\" colorIndex=\"1\"/>", "enabled=\"0\" colorIndex=\"1\" name=\"Trigger 2\"/>");
    EXPECT_EQ(text(*writeAll(routes, cues)), again);
}

// ---------------------------------------------------------------------------------------------
// Routes on loading

TEST(SketchTriggerXml, SinglePointCurveIsKeptAndNotWritten)
{
    const auto doc = parse("<Tonquill triggerModRouteCount=\"1\">"
                           "<triggerModRoute0Curve><Pt t=\"0.3\" p=\"0.6\" hb=\"1\"/></triggerModRoute0Curve>"
                           "</Tonquill>");
    TriggerModRouteList routes;
    readTriggerRoutes(*doc, routes);
    ASSERT_EQ(routes.size(), 1u);
    // One point is kept as loaded and not replaced by the straight line. As the writer skips it, a
    // saved and reloaded route gets the default line in its place.
    ASSERT_EQ(routes[0].curve.size(), 1u);
    EXPECT_EQ(routes[0].curve[0].t, 0.3);
    EXPECT_EQ(routes[0].curve[0].p, 0.6);
    EXPECT_TRUE(routes[0].curve[0].hb);

    juce::XmlElement out("Tonquill");
    writeTriggerRouteCurves(routes, out);
    EXPECT_EQ(out.getNumChildElements(), 0);
}

TEST(SketchTriggerXml, MissingCurveGetsTheStraightLineAndIsWrittenBack)
{
    // Children other than "Pt" are ignored; an element of only those is an empty curve.
    for (const char* xml : { "<Tonquill triggerModRouteCount=\"1\"/>",
                             "<Tonquill triggerModRouteCount=\"1\"><triggerModRoute0Curve><P t=\"0.4\"/>"
                             "</triggerModRoute0Curve></Tonquill>" })
    {
        const auto doc = parse(xml);
        TriggerModRouteList routes;
        readTriggerRoutes(*doc, routes);
        ASSERT_EQ(routes.size(), 1u) << xml;
        // A default-built route with the line from (0, 0) to (1, 1) is expected, so the reader's
        // defaults and those of the struct have to agree.
        TriggerModRoute want;
        want.curve = { point(0, 0), point(1, 1) };
        expectSameRoute(routes[0], want);

        juce::XmlElement out("Tonquill");
        writeTriggerRouteCurves(routes, out);
        EXPECT_EQ(text(out), "<Tonquill><triggerModRoute0Curve>"
                             "<Pt t=\"0.0\" p=\"0.0\" hix=\"0.0\" hiy=\"0.0\" hox=\"0.0\" hoy=\"0.0\" hb=\"0\"/>"
                             "<Pt t=\"1.0\" p=\"1.0\" hix=\"0.0\" hiy=\"0.0\" hox=\"0.0\" hoy=\"0.0\" hb=\"0\"/>"
                             "</triggerModRoute0Curve></Tonquill>")
            << xml;
    }
}

TEST(SketchTriggerXml, PointAttributesDefaultToZero)
{
    const auto doc = parse("<Tonquill triggerModRouteCount=\"1\"><triggerModRoute0Curve>"
                           "<Pt p=\"0.5\"/><Pt t=\"1\" hb=\"true\"/></triggerModRoute0Curve></Tonquill>");
    TriggerModRouteList routes;
    readTriggerRoutes(*doc, routes);
    ASSERT_EQ(routes.size(), 1u);
    ASSERT_EQ(routes[0].curve.size(), 2u);
    // The first point has no t and the second no p; both load as 0. For the flag, the word true
    // counts like 1.
    EXPECT_EQ(routes[0].curve[0].t, 0.0);
    EXPECT_EQ(routes[0].curve[0].p, 0.5);
    EXPECT_FALSE(routes[0].curve[0].hb);
    EXPECT_EQ(routes[0].curve[1].p, 0.0);
    EXPECT_TRUE(routes[0].curve[1].hb);
}

TEST(SketchTriggerXml, RouteCountIsLimitedAndToleratesBadText)
{
    struct Case
    {
        juce::String count;
        std::size_t routes;
    };
    // Twenty numbered sources are present for each row, so the count alone decides: 20 is cut to
    // 16, while -4 and text that isn't a number give none.
    const Case cases[] = { { "20", 16u }, { "16", 16u }, { "3", 3u }, { "0", 0u }, { "-4", 0u }, { "many", 0u } };
    for (const auto& c : cases)
    {
        juce::XmlElement doc("Tonquill");
        doc.setAttribute("triggerModRouteCount", c.count);
        for (int i = 0; i < 20; ++i)
            doc.setAttribute("triggerModRoute" + juce::String(i) + "Src", i + 1);
        // Starts with five routes, so that the rows expecting 0 or 3 also show that old entries
        // are dropped.
        TriggerModRouteList routes(5);
        readTriggerRoutes(doc, routes);
        ASSERT_EQ(routes.size(), c.routes) << c.count;
        for (std::size_t i = 0; i < routes.size(); ++i)
        {
            EXPECT_EQ(routes[i].source, static_cast<int>(i) + 1);
            EXPECT_EQ(routes[i].curve.size(), 2u);
        }
    }
}

TEST(SketchTriggerXml, RouteAttributesTakeTheirDefaults)
{
    // With a count and nothing else, the route consists of defaults alone. Changing one of these
    // values would alter how existing documents that omit the attribute are loaded.
    const auto doc = parse("<Tonquill triggerModRouteCount=\"1\"/>");
    TriggerModRouteList routes;
    readTriggerRoutes(*doc, routes);
    ASSERT_EQ(routes.size(), 1u);
    const auto& r = routes[0];
    EXPECT_EQ(r.source, 0);
    EXPECT_EQ(r.sourceCc, 1);
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.target, 0);
    EXPECT_EQ(r.targetCc, 1);
    EXPECT_FALSE(r.override);
    EXPECT_EQ(r.anchor, 0.5);
    EXPECT_EQ(r.outMin, -12.0);
    EXPECT_EQ(r.outMax, 12.0);
    EXPECT_EQ(r.binding, 0);
    EXPECT_EQ(r.boundCue, -1);
}

struct OlderForm
{
    const char* xml;
    // Expected routes: source, target, override, enabled.
    std::vector<std::array<int, 4>> routes;
};

TEST(SketchTriggerXml, OlderRouteForms)
{
    // The first row has route 2 enabled and yields source 3, its position plus one, although its
    // Src attribute says 9; route 0 is dropped as disabled. The second row gives sources 1 and 4,
    // and y counts as true. In the switch form pitch, pressure and slide stand for source and
    // target 1, 2 and 3, and a switch's Ovr attribute sets override. In the row with a count, a
    // disabled route is kept: the filter on enabled belongs to the four-route form.
    const OlderForm cases[] = {
        // four fixed routes: only enabled ones, the source from the position
        { "<Tonquill triggerModRoute0En=\"0\" triggerModRoute2En=\"1\" triggerModRoute2Tgt=\"5\""
          " triggerModRoute2Ovr=\"1\" triggerModRoute2Src=\"9\"/>",
          { { 3, 5, 1, 1 } } },
        { "<Tonquill triggerModRoute0En=\"1\" triggerModRoute3En=\"y\" triggerModRoute3Tgt=\"2\"/>",
          { { 1, 0, 0, 1 }, { 4, 2, 0, 1 } } },
        { "<Tonquill triggerModRoute0En=\"0\"/>", {} },
        // three switches
        { "<Tonquill triggerModPitch=\"1\" triggerModSlide=\"1\"/>", { { 1, 1, 0, 1 }, { 3, 3, 0, 1 } } },
        { "<Tonquill triggerModPitch=\"0\" triggerModPressure=\"1\" triggerModPressureOvr=\"1\""
          " triggerModSlide=\"1\" triggerModSlideOvr=\"0\"/>",
          { { 2, 2, 1, 1 }, { 3, 3, 0, 1 } } },
        // the switches are read only when "triggerModPitch" is present
        { "<Tonquill triggerModPressure=\"1\"/>", {} },
        // the current form wins over the older ones
        { "<Tonquill triggerModRouteCount=\"1\" triggerModRoute0Src=\"6\" triggerModRoute0En=\"0\""
          " triggerModPitch=\"1\"/>",
          { { 6, 0, 0, 0 } } },
        // nothing at all empties the list
        { "<Tonquill/>", {} },
    };
    for (const auto& c : cases)
    {
        const auto doc = parse(c.xml);
        // Two routes are in the list beforehand, so the rows expecting nothing fail unless the
        // reader clears it.
        TriggerModRouteList routes(2);
        readTriggerRoutes(*doc, routes);
        ASSERT_EQ(routes.size(), c.routes.size()) << c.xml;
        for (std::size_t i = 0; i < routes.size(); ++i)
        {
            const auto& r = routes[i];
            EXPECT_EQ(r.source, c.routes[i][0]) << c.xml;
            EXPECT_EQ(r.target, c.routes[i][1]) << c.xml;
            EXPECT_EQ(r.override, c.routes[i][2] != 0) << c.xml;
            EXPECT_EQ(r.enabled, c.routes[i][3] != 0) << c.xml;
            EXPECT_EQ(r.sourceCc, 1) << c.xml;
            EXPECT_EQ(r.curve.size(), 2u) << c.xml;
        }
    }
}

TEST(SketchTriggerXml, FourRouteFormReadsRangeAndCurve)
{
    const auto doc = parse("<Tonquill triggerModRoute0En=\"0\" triggerModRoute1En=\"1\" triggerModRoute1TgtCC=\"7\""
                           " triggerModRoute1Anchor=\"0.1\" triggerModRoute1OutMin=\"-2\" triggerModRoute1OutMax=\"3\""
                           " triggerModRoute1Bind=\"2\" triggerModRoute1BndCue=\"4\" triggerModRoute1CC=\"9\">"
                           "<triggerModRoute1Curve><Pt t=\"0\" p=\"1\"/><Pt t=\"0.5\" p=\"0\"/><Pt t=\"1\" p=\"1\"/>"
                           "</triggerModRoute1Curve></Tonquill>");
    TriggerModRouteList routes;
    readTriggerRoutes(*doc, routes);
    ASSERT_EQ(routes.size(), 1u);
    const auto& r = routes[0];
    // The source is 2 because the route stands at index 1. In the list it moves to index 0, as
    // route 0 is disabled, yet its curve is still found under triggerModRoute1Curve. The CC, Bind
    // and BndCue attributes are present in the document and ignored.
    EXPECT_EQ(r.source, 2);
    EXPECT_EQ(r.targetCc, 7);
    EXPECT_EQ(r.anchor, 0.1);
    EXPECT_EQ(r.outMin, -2.0);
    EXPECT_EQ(r.outMax, 3.0);
    EXPECT_EQ(r.binding, 0) << "not part of this form";
    EXPECT_EQ(r.boundCue, -1);
    EXPECT_EQ(r.sourceCc, 1);
    ASSERT_EQ(r.curve.size(), 3u);
    EXPECT_EQ(r.curve[1].t, 0.5);
    EXPECT_EQ(r.curve[0].p, 1.0);
}

// ---------------------------------------------------------------------------------------------
// Cues on loading

TEST(SketchTriggerXml, CueDefaults)
{
    struct Case
    {
        int held;          // cues already in the list
        const char* cue;   // the one "Cue" element of the document
        double endBeat;
        int colorIndex;
        int sync;
        const char* name;
    };
    // Name and colour follow the number of cues already held: with 3 held the new cue is Trigger 4
    // with colour 3, and with 10 held the colour wraps round to 2. A positive loopDur supplies a
    // missing end, 4 + 2 = 6, but a given endBeat of 5 wins and a loopDur of 0 leaves -1. sync is
    // limited to 0 to 7, so 9 becomes 7 and -2 becomes 0.
    const Case cases[] = {
        { 0, "<Cue/>", -1.0, 0, 0, "Trigger 1" },
        { 3, "<Cue/>", -1.0, 3, 0, "Trigger 4" },
        { 10, "<Cue/>", -1.0, 2, 0, "Trigger 11" },
        { 0, "<Cue beat=\"4\" loopDur=\"2\"/>", 6.0, 0, 0, "Trigger 1" },
        { 0, "<Cue beat=\"4\" loopDur=\"2\" endBeat=\"5\"/>", 5.0, 0, 0, "Trigger 1" },
        { 0, "<Cue beat=\"4\" loopDur=\"0\"/>", -1.0, 0, 0, "Trigger 1" },
        { 2, "<Cue colorIndex=\"6\" name=\"Drop\"/>", -1.0, 6, 0, "Drop" },
        { 0, "<Cue sync=\"9\"/>", -1.0, 0, 7, "Trigger 1" },
        { 0, "<Cue sync=\"-2\"/>", -1.0, 0, 0, "Trigger 1" },
        { 0, "<Cue sync=\"5\"/>", -1.0, 0, 5, "Trigger 1" },
    };
    for (const auto& c : cases)
    {
        // The Other element has to be skipped without counting as a cue. The expression starts
        // with a juce::String because two plain char pointers can't be joined with a plus sign.
        const auto doc = parse(juce::String("<Tonquill><TriggerCues><Other/>") + c.cue + "</TriggerCues></Tonquill>");
        TriggerCueList cues(static_cast<std::size_t>(c.held));
        readTriggerCues(*doc, cues);
        ASSERT_EQ(cues.size(), static_cast<std::size_t>(c.held) + 1) << c.cue;
        const auto& cue = cues.back();
        EXPECT_EQ(cue.endBeat, c.endBeat) << c.cue;
        EXPECT_EQ(cue.colorIndex, c.colorIndex) << c.cue;
        EXPECT_EQ(cue.sync, c.sync) << c.cue;
        EXPECT_EQ(cue.name, c.name) << c.cue;
    }

    const auto doc = parse("<Tonquill><TriggerCues><Cue/></TriggerCues></Tonquill>");
    TriggerCueList cues;
    readTriggerCues(*doc, cues);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].note, 60);
    EXPECT_EQ(cues[0].beat, 0.0);
    EXPECT_FALSE(cues[0].allOctaves);
    EXPECT_FALSE(cues[0].anyKey);
    EXPECT_TRUE(cues[0].enabled);
    EXPECT_EQ(cues[0].loopDur, -1.0);
    EXPECT_EQ(cues[0].loopBack, -1.0);
}

TEST(SketchTriggerXml, AtMostSixteenCuesAreHeld)
{
    struct Case
    {
        int held, inDocument;
        std::size_t after;
        const char* lastName;
    };
    // With 15 held there is room for one of three, which becomes Trigger 16. With 16 held nothing
    // is added and the last entry is still old, while 4 and 2 fit and end at Trigger 6.
    const Case cases[] = {
        { 15, 3, 16u, "Trigger 16" },
        { 0, 20, 16u, "Trigger 16" },
        { 16, 2, 16u, "old" },
        { 4, 2, 6u, "Trigger 6" },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement doc("Tonquill");
        auto* list = doc.createNewChildElement("TriggerCues");
        for (int i = 0; i < c.inDocument; ++i)
            list->createNewChildElement("Cue")->setAttribute("note", 30 + i);
        TriggerCue old;
        old.name = "old";
        TriggerCueList cues(static_cast<std::size_t>(c.held), old);
        readTriggerCues(doc, cues);
        ASSERT_EQ(cues.size(), c.after) << c.held << " + " << c.inDocument;
        EXPECT_EQ(cues.back().name, c.lastName);
        // When 16 were held the document adds nothing, and cues[16] would lie past the end.
        if (c.held < 16)
        {
            EXPECT_EQ(cues[static_cast<std::size_t>(c.held)].note, 30) << "the document's cues come in order";
        }
    }
}

TEST(SketchTriggerXml, NoCueElementAddsNothing)
{
    // This Cue stands directly under the root, not inside a TriggerCues element, so it is not
    // read. The two cues already held remain.
    const auto doc = parse("<Tonquill><Cue note=\"50\"/></Tonquill>");
    TriggerCueList cues(2);
    readTriggerCues(*doc, cues);
    EXPECT_EQ(cues.size(), 2u);
}

}  // namespace
}  // namespace tq
