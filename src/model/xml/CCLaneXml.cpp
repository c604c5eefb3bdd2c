/*
 * Converts controller lanes to XML elements and back. The writers push nested begin, attribute and
 * end calls into a TreeSink and hand its root to the caller; both share emitLane, which calls
 * emitRegion for each LFO region. Reading goes through the same levels and fills absent attributes
 * with fallback values. Both directions take their names from one Ids table, so a name changed
 * there changes what is written and what is understood.
 */
#include "model/xml/CCLaneXml.h"

#include "model/xml/XmlEmit.h"
#include "model/xml/XmlPoints.h"
#include "model/xml/XmlValues.h"

namespace tq
{
namespace
{

using namespace xmlvalues;
using juce::Identifier;
using juce::XmlElement;

// Making a juce::Identifier looks its text up in JUCE's shared string pool, so the names are made
// once and reused for every element.
struct Ids
{
    Identifier CCLanes{"CCLanes"}, CCLane{"CCLane"}, CCP{"CCP"}, CCLFO{"CCLFO"};
    Identifier id{"id"}, cc{"cc"}, ch{"ch"}, name{"name"}, color{"color"}, defVal{"defVal"};
    Identifier t{"t"}, v{"v"}, p{"p"};
    Identifier ai0{"ai0"}, ai1{"ai1"}, t0{"t0"}, t1{"t1"}, v0{"v0"}, v1{"v1"}, cy{"cy"}, dp{"dp"},
        tied{"tied"}, perp{"perp"};
    Identifier CSP{"CSP"}, CDP{"CDP"}, CEP{"CEP"}, CGP{"CGP"};
};

const Ids& ids()
{
    // Built on the first call; C++ runs this once even when several threads arrive together.
    static const Ids instance;
    return instance;
}

void emitRegion(TreeSink& out, const CCLaneLfo& r)
{
    const auto& id = ids();
    out.begin(id.CCLFO);
    out.attrInt(id.ai0, r.ai0);
    out.attrInt(id.ai1, r.ai1);
    out.attrDouble(id.t0, r.t0);
    out.attrDouble(id.t1, r.t1);
    out.attrDouble(id.v0, r.v0);
    out.attrDouble(id.v1, r.v1);
    out.attrDouble(id.cy, r.cy);
    out.attrDouble(id.dp, r.dp);
    out.attrInt(id.tied, r.tied ? 1 : 0);
    // Left out when false, which readRegion's fallback restores; tied falls back to true there, so
    // it is written either way.
    if (r.perp)
        out.attrInt(id.perp, 1);
    // The closing flag is true for CSP and CGP but false for CDP and CEP, and the readPoint calls
    // in readRegion split the same way, so change both sides together. CGP keeps its value under
    // v, the others under p.
    emitPoints(out, id.CSP, id.p, r.CSP, Handles::block, true);
    emitPoints(out, id.CDP, id.p, r.CDP, Handles::block, false);
    emitPoints(out, id.CEP, id.p, r.CEP, Handles::block, false);
    emitPoints(out, id.CGP, id.v, r.CGP, Handles::block, true);
    out.end();
}

void emitLane(TreeSink& out, const CCAutomationLane& lane)
{
    const auto& id = ids();
    out.begin(id.CCLane);
    out.attrInt(id.id, lane.id);
    out.attrInt(id.cc, lane.cc);
    out.attrInt(id.ch, lane.ch);
    out.attr(id.name, juce::String::fromUTF8(lane.name.data(), static_cast<int>(lane.name.size())));
    // The colour's bits pass as a signed number: 0xff22c55e becomes -14498466.
    out.attrInt(id.color, static_cast<int>(static_cast<std::int32_t>(lane.color)));
    out.attrDouble(id.defVal, lane.defVal);
    emitPoints(out, id.CCP, id.v, lane.points, Handles::block, true);
    for (const auto& r : lane.lfos)
        emitRegion(out, r);
    out.end();
}

CCLaneLfo readRegion(const XmlElement& e)
{
    const auto& id = ids();
    const Attributes a(e);
    CCLaneLfo r;
    r.ai0 = readInt(a, id.ai0, 0);
    r.ai1 = readInt(a, id.ai1, 1);
    r.t0 = readDouble(a, id.t0, 0.0);
    r.t1 = readDouble(a, id.t1, 0.0);
    r.v0 = readDouble(a, id.v0, 0.5);
    r.v1 = readDouble(a, id.v1, 0.5);
    r.cy = readDouble(a, id.cy, 2.0);
    r.dp = readDouble(a, id.dp, 1.0);
    r.tied = readFlag(a, id.tied, true);
    r.perp = readFlag(a, id.perp, false);

    // Each tag fills its own list, so order is kept within a list but not between lists; other
    // tags are skipped.
    for (auto* c : e.getChildIterator())
    {
        if (isTag(*c, id.CSP))
            r.CSP.push_back(readPoint(*c, id.p, 0.0, true, true));
        else if (isTag(*c, id.CDP))
            r.CDP.push_back(readPoint(*c, id.p, 0.0, true, false));
        else if (isTag(*c, id.CEP))
            r.CEP.push_back(readPoint(*c, id.p, 0.0, true, false));
        else if (isTag(*c, id.CGP))
            r.CGP.push_back(readPoint(*c, id.v, 0.0, true, true));
    }
    return r;
}

}  // namespace

std::unique_ptr<juce::XmlElement> writeCCLaneXml(const CCAutomationLane& lane)
{
    TreeSink sink;
    emitLane(sink, lane);
    return sink.takeRoot();
}

CCAutomationLane readCCLaneXml(const juce::XmlElement& e)
{
    const auto& id = ids();
    const Attributes a(e);
    CCAutomationLane lane;
    // Ids are taken as they come: two lanes without one both get 1.
    lane.id = readInt(a, id.id, 1);
    lane.cc = readInt(a, id.cc, 11);
    // emitLane writes neither label nor tag, so both get fixed values here.
    lane.label.clear();
    lane.ch = readInt(a, id.ch, 1);
    if (const auto* name = a.find(id.name))
        lane.name = name->toStdString();
    lane.color = readColour(a, id.color, 0xff22c55e);
    lane.defVal = readDouble(a, id.defVal, 0.5);
    lane.tag = -1;

    for (auto* c : e.getChildIterator())
    {
        if (isTag(*c, id.CCP))
            lane.points.push_back(readPoint(*c, id.v, 0.0, true, true));
        else if (isTag(*c, id.CCLFO))
            lane.lfos.push_back(readRegion(*c));
    }
    return lane;
}

std::unique_ptr<juce::XmlElement> writeCCLaneListXml(const CCLaneList& lanes)
{
    TreeSink sink;
    // An empty list still yields this element, without children.
    sink.begin(ids().CCLanes);
    for (const auto& lane : lanes)
        emitLane(sink, lane);
    sink.end();
    return sink.takeRoot();
}

CCLaneList readCCLaneListXml(const juce::XmlElement& lanesElement)
{
    const auto& id = ids();
    CCLaneList lanes;
    for (auto* c : lanesElement.getChildIterator())
        if (isTag(*c, id.CCLane))
            lanes.push_back(readCCLaneXml(*c));
    return lanes;
}

}  // namespace tq
