#include "voice/engine/VoiceRoutes.h"

#include "voice/engine/VoiceXmlNumbers.h"

namespace tq
{

std::unique_ptr<juce::XmlElement> VoiceRoutes::write(VoiceTracker& tracker) const
{
    auto e = std::make_unique<juce::XmlElement>("VoiceRoutes");
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        const auto f = tracker.routeFields(i);
        auto* r = e->createNewChildElement("R");
        r->setAttribute("n", f.key);
        r->setAttribute("on", f.on->load() ? "1" : "0");
        r->setAttribute("t", juce::String(f.target->load()));
        r->setAttribute("s", formatVoiceFloat(f.amount->load()));
    }
    e->setAttribute("slots", routeSlots);
    e->setAttribute("spacing", routeSpacing);
    return e;
}

void VoiceRoutes::read(VoiceTracker& tracker, const juce::XmlElement& element)
{
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        const auto f = tracker.routeFields(i);
        const juce::XmlElement* match = nullptr;
        for (auto* child : element.getChildWithTagNameIterator("R"))
            if (child->getStringAttribute("n") == f.key)
            {
                match = child;
                break;
            }
        if (match == nullptr)
            continue;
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
    routesChanged.store(true);
}

void VoiceRoutes::clear()
{
    routeSlots.clear();
    routeSpacing.clear();
}

}  // namespace tq
