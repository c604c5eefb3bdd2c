/*
 * Converts curve points to a JSON-ready var and back. The writer and the reader share the same
 * seven keys, so a key changed in one must change in the other. Reading is lenient: a bad member
 * falls back to zero or false without rejecting the rest of the curve.
 */
#include "tools/timing/CurvePointJson.h"

#include "model/xml/JsonText.h"

#include <cmath>

namespace tq
{
namespace
{

double memberNumber (const juce::DynamicObject& object, const juce::Identifier& key)
{
    const auto& v = object.getProperty (key);
    // A missing property comes back as a void var, and is answered here before any number
    // conversion.
    if (v.isVoid() || v.isUndefined())
        return 0.0;
    const double d = jsonNumber (v);
    return std::isfinite (d) ? d : 0.0;
}

bool memberFlag (const juce::DynamicObject& object, const juce::Identifier& key)
{
    const auto& v = object.getProperty (key);
    // NaN and infinity differ from zero and would convert to true, so they are caught before the
    // cast.
    if (v.isDouble() && ! std::isfinite (static_cast<double> (v)))
        return false;
    return static_cast<bool> (v);
}

} // namespace

juce::var curvePointsToVar (const CCPointList& points)
{
    if (points.empty())
        return {};
    juce::Array<juce::var> list;
    list.ensureStorageAllocated (static_cast<int> (points.size()));
    for (const auto& p : points)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("t", p.t);
        o->setProperty ("v", p.v);
        o->setProperty ("hix", p.hix);
        o->setProperty ("hiy", p.hiy);
        o->setProperty ("hox", p.hox);
        o->setProperty ("hoy", p.hoy);
        o->setProperty ("hb", p.broken);
        // The var takes a counted reference to the new object, which then needs no delete.
        list.add (juce::var (o));
    }
    return juce::var (list);
}

CCPointList varToCurvePoints (const juce::var& value)
{
    CCPointList points;
    // The void var written for an empty list is not an array, so it reads back as an empty list.
    const auto* list = value.getArray();
    if (list == nullptr)
        return points;
    points.reserve (static_cast<size_t> (list->size()));
    for (const auto& element : *list)
    {
        CCPoint p;
        if (const auto* o = element.getDynamicObject())
        {
            p.t = memberNumber (*o, "t");
            p.v = memberNumber (*o, "v");
            p.hix = memberNumber (*o, "hix");
            p.hiy = memberNumber (*o, "hiy");
            p.hox = memberNumber (*o, "hox");
            p.hoy = memberNumber (*o, "hoy");
            p.broken = memberFlag (*o, "hb");
        }
        points.push_back (p);
    }
    return points;
}

} // namespace tq
