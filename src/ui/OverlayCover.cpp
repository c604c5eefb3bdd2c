/*
 * Walks the parent's children from the front down to just above `c`, so siblings behind it never
 * count, and a component without a parent is never covered.
 */
#include "ui/OverlayCover.h"

namespace tq
{

bool isUnderFullOverlay (const juce::Component& c)
{
    const auto* parent = c.getParentComponent();
    if (parent == nullptr)
        return false;
    const auto whole = parent->getLocalBounds();
    for (int i = parent->getNumChildComponents(); --i > parent->getIndexOfChildComponent (&c);)
        if (const auto* above = parent->getChildComponent (i); above->isVisible() && above->getBounds().contains (whole))
            return true;
    return false;
}

} // namespace tq
