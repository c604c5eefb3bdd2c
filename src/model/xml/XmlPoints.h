#pragma once

// Point elements shared by the note and lane formats: "t", a value attribute, the handle
// components and the broken-handles flag.

#include "model/NoteData.h"
#include "model/xml/XmlValues.h"

#include <juce_core/juce_core.h>

namespace tq::xmlvalues
{

// How a point element carries its handles.
enum class Handles
{
    block,  // all four when any is not 0, then "broken" when asked for and set
    each,   // each component that is not 0
    none
};

struct PointIds
{
    juce::Identifier t{"t"}, hix{"hix"}, hiy{"hiy"}, hox{"hox"}, hoy{"hoy"}, broken{"broken"}, org{"org"};
};

const PointIds& pointIds();

struct PointFields
{
    double t, value, hix, hiy, hox, hoy;
    bool broken;
};

inline PointFields fieldsOf(const CCPoint& pt) noexcept
{
    return {pt.t, pt.v, pt.hix, pt.hiy, pt.hox, pt.hoy, pt.broken};
}

inline PointFields fieldsOf(const PitchPoint& pt) noexcept
{
    return {pt.t, pt.p, pt.hix, pt.hiy, pt.hox, pt.hoy, pt.broken};
}

// Emits one point element: "t", the value, then the handles as asked.
template <class Sink>
void emitPoint(Sink& out, const juce::Identifier& tag, const juce::Identifier& valueName, const PointFields& pt,
               Handles handles, bool writeBroken, bool origin = false)
{
    const auto& id = pointIds();
    out.begin(tag);
    out.attrDouble(id.t, pt.t);
    out.attrDouble(valueName, pt.value);
    if (handles == Handles::block)
    {
        if (pt.hix != 0.0 || pt.hiy != 0.0 || pt.hox != 0.0 || pt.hoy != 0.0)
        {
            out.attrDouble(id.hix, pt.hix);
            out.attrDouble(id.hiy, pt.hiy);
            out.attrDouble(id.hox, pt.hox);
            out.attrDouble(id.hoy, pt.hoy);
            if (writeBroken && pt.broken)
                out.attrInt(id.broken, 1);
        }
    }
    else if (handles == Handles::each)
    {
        if (pt.hix != 0.0)
            out.attrDouble(id.hix, pt.hix);
        if (pt.hiy != 0.0)
            out.attrDouble(id.hiy, pt.hiy);
        if (pt.hox != 0.0)
            out.attrDouble(id.hox, pt.hox);
        if (pt.hoy != 0.0)
            out.attrDouble(id.hoy, pt.hoy);
    }
    if (origin)
        out.attrInt(id.org, 1);
    out.end();
}

template <class Sink>
void emitPoints(Sink& out, const juce::Identifier& tag, const juce::Identifier& valueName, const CCPointList& list,
                Handles handles, bool writeBroken)
{
    for (const auto& pt : list)
        emitPoint(out, tag, valueName, fieldsOf(pt), handles, writeBroken);
}

// The framework's element tree, for the readers that take any tree. Another tree offers the
// same: its element type, attributes(e) (a set whose find() gives a value or null), isTag and
// forEachChild (child elements in document order).
struct FrameworkTree
{
    using Element = juce::XmlElement;

    static Attributes attributes(const Element& e) noexcept { return Attributes(e); }
    static bool isTag(const Element& e, const juce::Identifier& tag) { return e.getTagName() == tag.toString(); }

    template <class Visit>
    static void forEachChild(const Element& e, Visit&& visit)
    {
        for (auto* c : e.getChildIterator())
            visit(*c);
    }
};

// "t" (0), the value (valueDefault), the handles (0; left 0 without withHandles) and "broken"
// (false; left false without withBroken).
template <class Tree>
CCPoint readPointIn(const typename Tree::Element& e, const juce::Identifier& valueName, double valueDefault,
                    bool withHandles, bool withBroken, NonFinite nonFinite = NonFinite::zero)
{
    const auto& id = pointIds();
    const auto a = Tree::attributes(e);
    CCPoint pt;
    pt.t = readDouble(a, id.t, 0.0, nonFinite);
    pt.v = readDouble(a, valueName, valueDefault, nonFinite);
    if (withHandles)
    {
        pt.hix = readDouble(a, id.hix, 0.0, nonFinite);
        pt.hiy = readDouble(a, id.hiy, 0.0, nonFinite);
        pt.hox = readDouble(a, id.hox, 0.0, nonFinite);
        pt.hoy = readDouble(a, id.hoy, 0.0, nonFinite);
    }
    pt.broken = withBroken && readFlag(a, id.broken, false);
    return pt;
}

CCPoint readPoint(const juce::XmlElement& e, const juce::Identifier& valueName, double valueDefault,
                  bool withHandles, bool withBroken, NonFinite nonFinite = NonFinite::zero);

bool isTag(const juce::XmlElement& e, const juce::Identifier& tag);

}  // namespace tq::xmlvalues
