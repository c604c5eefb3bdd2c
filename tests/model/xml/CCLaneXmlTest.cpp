/*
 * Lanes built in code are written to XML and checked against exact text or against tag and
 * attribute order, then read back and compared field by field. Hand-written XML goes through the
 * reader alone, which pins down its defaults and what it accepts. The full round trip starts from
 * one shared, richly filled lane, and both round trips use the same comparison helper.
 */
#include "model/xml/CCLaneXml.h"

#include "model/xml/ModelXmlFixtures.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using namespace testxml;

// Leaves out label and tag, which do not survive the XML. Doubles are compared exactly, so the
// written text must restore the very same value.
void expectLanesEqual(const CCAutomationLane& a, const CCAutomationLane& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.cc, b.cc);
    EXPECT_EQ(a.ch, b.ch);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.defVal, b.defVal);
    expectPointsEqual(a.points, b.points, "points");
    // Stops here on a size mismatch, as the loop would otherwise index past the end of b.lfos. The
    // assert leaves only this helper; the calling test carries on.
    ASSERT_EQ(a.lfos.size(), b.lfos.size());
    for (size_t i = 0; i < a.lfos.size(); ++i)
    {
        const auto &x = a.lfos[i], &y = b.lfos[i];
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
        expectPointsEqual(x.CSP, y.CSP, "CSP");
        expectPointsEqual(x.CDP, y.CDP, "CDP");
        expectPointsEqual(x.CEP, y.CEP, "CEP");
        expectPointsEqual(x.CGP, y.CGP, "CGP");
    }
}

CCAutomationLane makeLane()
{
    CCAutomationLane lane;
    lane.id = 7;
    lane.cc = CCAutomationLane::kHostParameterBase - 3;
    lane.ch = 0;
    // The quotes, ampersand and angle brackets need escaping in an attribute, and the last two
    // bytes are one UTF-8 character, so the name covers both escaping and encoding.
    lane.name = "Filter \"cut\" & <res> \xc3\xa9";
    lane.label = "not saved";
    lane.tag = 12;
    lane.color = 0xff22c55e;
    lane.defVal = 0.25;
    // After time and value come hix, hiy, hox, hoy and the broken flag. The last point is broken
    // with all handles at zero, a state the XML does not keep.
    lane.points = {ccPoint(0.0, 0.1), ccPoint(2.0, 0.9, -0.5, 0.0, 0.5, 0.1, true), ccPoint(4.0, 0.3, 0, 0, 0, 0, true)};
    CCLaneLfo r;
    // The values from v0 to perp all differ from what the reader falls back to, so a lost
    // attribute shows up as a mismatch.
    r.t0 = 2.0;
    r.t1 = 4.0;
    r.v0 = 0.9;
    r.v1 = 0.3;
    r.ai0 = 1;
    r.ai1 = 2;
    r.cy = 8.0;
    r.dp = 0.5;
    r.tied = false;
    r.perp = true;
    r.CSP = {ccPoint(0.0, 1.0, 0, 0, 0.1, 0.0, true)};
    r.CDP = {ccPoint(0.0, 0.5, 0, 0.1, 0, 0)};
    r.CEP = {ccPoint(1.0, 0.5)};
    r.CGP = {ccPoint(2.0, 0.9), ccPoint(3.0, 0.1, -0.2, 0, 0.2, 0, true), ccPoint(4.0, 0.3)};
    lane.lfos = {r};
    return lane;
}

TEST(CCLaneXml, EmptyLaneWritesSixAttributesAndReadsBackEqual)
{
    CCAutomationLane lane;
    lane.id = 3;
    lane.cc = 74;
    lane.name = "Brightness";
    const auto e = writeCCLaneXml(lane);
    // The colour is written as a signed 32-bit number: 0xff22c55e is 4280468830, and less
    // 4294967296 that gives -14498466.
    EXPECT_EQ(oneLine(*e), R"(<CCLane id="3" cc="74" ch="1" name="Brightness" color="-14498466" defVal="0.5"/>)");
    expectLanesEqual(readCCLaneXml(*e), lane);
}

TEST(CCLaneXml, FullLaneRoundTripsWithoutLabelAndTag)
{
    const CCAutomationLane lane = makeLane();
    const auto e = writeCCLaneXml(lane);
    EXPECT_EQ(childTags(*e), (std::vector<std::string>{"CCP", "CCP", "CCP", "CCLFO"}));
    const auto* region = e->getChildByName("CCLFO");
    EXPECT_EQ(attributeNames(*region),
              (std::vector<std::string>{"ai0", "ai1", "t0", "t1", "v0", "v1", "cy", "dp", "tied", "perp"}));
    // One child per point, grouped by list: one each for the first three, then the three of CGP.
    EXPECT_EQ(childTags(*region), (std::vector<std::string>{"CSP", "CDP", "CEP", "CGP", "CGP", "CGP"}));

    const CCAutomationLane back = readCCLaneXml(*e);
    CCAutomationLane expected = lane;
    expected.points[2].broken = false;  // no handles: the flag is not written
    expectLanesEqual(back, expected);
    EXPECT_TRUE(back.label.empty());
    EXPECT_EQ(back.tag, -1);
}

TEST(CCLaneXml, PointsWriteHandlesOnlyWhenAnyIsSet)
{
    CCAutomationLane lane;
    // One non-zero handle is enough to write all four, as the second point shows with only hoy
    // set. The broken flag appears only when true.
    lane.points = {ccPoint(1.0, 0.5), ccPoint(2.0, 0.25, 0, 0, 0, 0.125), ccPoint(3.0, 0.0, 0, 0, 0.1, 0, true)};
    const auto e = writeCCLaneXml(lane);
    std::vector<std::string> lines;
    for (auto* c : e->getChildIterator())
        lines.push_back(oneLine(*c));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"(<CCP t="1.0" v="0.5"/>)",
                         R"(<CCP t="2.0" v="0.25" hix="0.0" hiy="0.0" hox="0.0" hoy="0.125"/>)",
                         R"(<CCP t="3.0" v="0.0" hix="0.0" hiy="0.0" hox="0.1" hoy="0.0" broken="1"/>)",
                     }));
}

TEST(CCLaneXml, MissingAttributesTakeTheLaneDefaults)
{
    // With t1 missing the region ends at 0.0, before its start at 1.5: the reader does not reorder
    // the times.
    const CCAutomationLane lane = readCCLaneXml(*parse(R"(<CCLane><CCLFO t0="1.5"/></CCLane>)"));
    EXPECT_EQ(lane.id, 1);
    EXPECT_EQ(lane.cc, 11);
    EXPECT_EQ(lane.ch, 1);
    EXPECT_TRUE(lane.name.empty());
    EXPECT_EQ(lane.color, 0xff22c55eu);
    EXPECT_EQ(lane.defVal, 0.5);

    ASSERT_EQ(lane.lfos.size(), 1u);
    const CCLaneLfo& r = lane.lfos[0];
    EXPECT_EQ(r.t0, 1.5);
    EXPECT_EQ(r.t1, 0.0);
    EXPECT_EQ(r.dp, 1.0);
    EXPECT_EQ(r.ai0, 0);
    EXPECT_EQ(r.ai1, 1);
    EXPECT_EQ(r.v0, 0.5);
    EXPECT_EQ(r.v1, 0.5);
    EXPECT_EQ(r.cy, 2.0);
    EXPECT_TRUE(r.tied);
    EXPECT_FALSE(r.perp);
}

TEST(CCLaneXml, ReaderTakesValuesUnclampedAndPointsInDocumentOrder)
{
    const CCAutomationLane lane = readCCLaneXml(*parse(
        R"(<CCLane id="-4" cc="300" ch="99" color="0" defVal="7"><CCP t="4" v="2"/><CCP t="1" v="-1"/>)"
        R"(<CCLFO><CSP broken="1"/><CDP broken="1"/><CEP broken="1"/><CGP broken="1"/></CCLFO></CCLane>)"));
    EXPECT_EQ(lane.id, -4);
    EXPECT_EQ(lane.cc, 300);
    EXPECT_EQ(lane.ch, 99);
    EXPECT_EQ(lane.color, 0u);
    EXPECT_EQ(lane.defVal, 7.0);
    ASSERT_EQ(lane.points.size(), 2u);
    EXPECT_EQ(lane.points[0].t, 4.0);
    EXPECT_EQ(lane.points[1].v, -1.0);
    const CCLaneLfo& r = lane.lfos.at(0);
    // Only CSP and CGP take the flag from the XML; CDP and CEP ignore it. No handles are needed
    // for it to be read, although the writer would drop it then.
    EXPECT_TRUE(r.CSP.at(0).broken);
    EXPECT_FALSE(r.CDP.at(0).broken);
    EXPECT_FALSE(r.CEP.at(0).broken);
    EXPECT_TRUE(r.CGP.at(0).broken);
}

TEST(CCLaneXml, LaneListReadsOnlyLaneElements)
{
    CCLaneList lanes(2);
    lanes[0].id = 1;
    lanes[1].id = 2;
    const auto list = writeCCLaneListXml(lanes);
    EXPECT_EQ(list->getTagName(), "CCLanes");
    // The list takes ownership of both added elements. They sit before and after the lanes, so the
    // reader has to pick by tag, not position, and "Lane" must not pass for "CCLane".
    list->prependChildElement(new juce::XmlElement("Note"));
    list->addChildElement(new juce::XmlElement("Lane"));

    const CCLaneList back = readCCLaneListXml(*list);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].id, 1);
    EXPECT_EQ(back[1].id, 2);
}

}  // namespace
}  // namespace tq
