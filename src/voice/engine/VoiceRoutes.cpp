/*
 * Saves the route settings to XML and restores them, moving the values straight between the
 * element and the tracker's atomics. The row order and print spacing pass through as plain texts,
 * without being parsed here. Reading is tolerant: what the element lacks stays as it was, so an
 * older sketch changes only what it carries. The change flag is raised last, after everything it
 * announces is in place.
 */
#include "voice/engine/VoiceRoutes.h"

#include "voice/engine/VoiceXmlNumbers.h"

#include <algorithm>

namespace tq
{

std::unique_ptr<juce::XmlElement> VoiceRoutes::write(VoiceTracker& tracker) const
{
    auto e = std::make_unique<juce::XmlElement>("VoiceRoutes");
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        // The key is what read matches on; the position of the child elements carries no meaning.
        const auto f = tracker.routeFields(i);
        auto* r = e->createNewChildElement("R");
        r->setAttribute("n", f.key);
        r->setAttribute("on", f.on->load() ? "1" : "0");
        r->setAttribute("t", juce::String(f.target->load()));
        r->setAttribute("s", formatVoiceFloat(f.amount->load()));
    }
    e->setAttribute("slots", routeSlots);
    e->setAttribute("spacing", routeSpacing);
    e->setAttribute("bendPolicy", tracker.bendPolicy.load() == 1 ? 1 : 0);
    e->setAttribute("renoteCents", formatVoiceFloat(tracker.renoteCents.load()));
    e->setAttribute("renoteStepBeats", tracker.renoteStepBeats.load());
    e->setAttribute("renoteLegato", tracker.renoteLegato.load() ? "1" : "0");
    return e;
}

void VoiceRoutes::read(VoiceTracker& tracker, const juce::XmlElement& element)
{
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        const auto f = tracker.routeFields(i);
        const juce::XmlElement* match = nullptr;
        // The first child with the route's key wins and later duplicates are ignored.
        for (auto* child : element.getChildWithTagNameIterator("R"))
            if (child->getStringAttribute("n") == f.key)
            {
                match = child;
                break;
            }
        if (match == nullptr)
            continue;
        // Each attribute is taken on its own: a child without a readable "t" still sets the switch
        // and amount.
        if (const auto on = readVoiceInt(*match, "on"))
            f.on->exchange(*on != 0);
        if (const auto t = readVoiceInt(*match, "t"))
            f.target->exchange(*t);
        if (const auto s = readVoiceFloat(*match, "s"))
            f.amount->exchange(*s);
    }
    if (element.hasAttribute("slots"))
        routeSlots = element.getStringAttribute("slots");
    if (element.hasAttribute("spacing"))
        routeSpacing = element.getStringAttribute("spacing");
    readPitchOutput(tracker, element);
    // Must stay last: an editor that sees the flag may then use pitchOutputRead and both texts.
    routesChanged.store(true);
}

// bendPolicy decides whether the group is read at all; without it the other attributes are ignored
// even if present. A negative grid is stored as 0.
void VoiceRoutes::readPitchOutput(VoiceTracker& tracker, const juce::XmlElement& element)
{
    // A sketch from before the pitch output was kept leaves the tracker's as it is.
    const auto policy = readVoiceInt(element, "bendPolicy");
    pitchOutputRead = policy.has_value();
    if (! policy)
        return;
    // Values other than 1 become 0, matching what write puts out.
    tracker.bendPolicy.exchange(*policy == 1 ? 1 : 0);
    if (const auto cents = readVoiceFloat(element, "renoteCents"))
        tracker.renoteCents.exchange(*cents);
    // The grid is a double: parsed as one, once the text is known to be a finite number.
    if (parseVoiceFloat(element.getStringAttribute("renoteStepBeats")))
        tracker.renoteStepBeats.exchange(std::max(0.0, element.getDoubleAttribute("renoteStepBeats")));
    if (const auto legato = readVoiceInt(element, "renoteLegato"))
        tracker.renoteLegato.exchange(*legato != 0);
}

// Empties the two texts only. The tracker's settings and the change flag are not touched.
void VoiceRoutes::clear()
{
    routeSlots.clear();
    routeSpacing.clear();
}

}  // namespace tq
