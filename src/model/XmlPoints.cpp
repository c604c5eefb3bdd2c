/*
 * Reads curve points from XML attributes, with the caller choosing the value's attribute name and
 * whether handles and the broken flag count.
 */
#include "model/XmlPoints.h"

#include "model/XmlValues.h"

namespace tq::xmlvalues
{

const PointIds& pointIds()
{
    // Built on the first call and shared afterwards, so reading many points does not create the
    // identifiers again.
    static const PointIds instance;
    return instance;
}

CCPoint readPoint(const juce::XmlElement& e, const juce::Identifier& valueName, double valueDefault,
                  bool withHandles, bool withBroken, NonFinite nonFinite)
{
    const auto& id = pointIds();
    const Attributes a(e);
    CCPoint pt;
    pt.t = readDouble(a, id.t, 0.0, nonFinite);
    pt.v = readDouble(a, valueName, valueDefault, nonFinite);
    // Without handles the four offsets keep the defaults of CCPoint, even if the element has such
    // attributes.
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

bool isTag(const juce::XmlElement& e, const juce::Identifier& tag)
{
    return e.getTagName() == tag.toString();
}

}  // namespace tq::xmlvalues
