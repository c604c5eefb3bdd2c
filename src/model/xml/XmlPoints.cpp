/*
 * Gives the point helpers their versions for framework elements: readPoint and isTag forward to
 * FrameworkTree, and the shared attribute names are built once, on first use.
 */
#include "model/xml/XmlPoints.h"

#include "model/xml/XmlValues.h"

namespace tq::xmlvalues
{

const PointIds& pointIds()
{
    static const PointIds instance;
    return instance;
}

CCPoint readPoint(const juce::XmlElement& e, const juce::Identifier& valueName, double valueDefault,
                  bool withHandles, bool withBroken, NonFinite nonFinite)
{
    return readPointIn<FrameworkTree>(e, valueName, valueDefault, withHandles, withBroken, nonFinite);
}

bool isTag(const juce::XmlElement& e, const juce::Identifier& tag)
{
    return FrameworkTree::isTag(e, tag);
}

}  // namespace tq::xmlvalues
