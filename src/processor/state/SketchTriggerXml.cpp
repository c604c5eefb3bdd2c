/*
 * Stores trigger modulation routes and cues in an XML root and reads them back. A route is split
 * in two: its scalar values become root attributes numbered by position, and its curve becomes a
 * child element with the same number, so both writers must be given the same list in the same
 * order. The reader picks one of three route forms by which attribute is present and rebuilds the
 * list from empty. Cues live in one child element and are appended to whatever the caller's list
 * already holds.
 */
#include "processor/state/SketchTriggerXml.h"

#include "processor/trigger/TriggerCues.h"

#include <algorithm>

namespace tq
{

namespace
{

// Both limits apply on reading; the writers put out the whole list they are given.
constexpr int kMaxRoutes = 16;
constexpr std::size_t kMaxCues = 16;

// Builds the shared key of a route's parts: index 3 with "Tgt" gives "triggerModRoute3Tgt".
// Writers and readers both go through here, so their names cannot drift apart.
juce::String routeName(int index, const char* suffix)
{
    return "triggerModRoute" + juce::String(index) + suffix;
}

// Replaces the route's points with those of its curve child, in document order and without
// sorting. A missing child is normal, since curves of one point or none are not written;
// ensureDefaultCurve then gets an empty curve to work on.
void readCurve(const juce::XmlElement& root, int index, TriggerModRoute& route)
{
    route.curve.clear();
    if (const auto* curve = root.getChildByName(routeName(index, "Curve")))
    {
        for (const auto* pt : curve->getChildWithTagNameIterator("Pt"))
        {
            TriggerCurvePoint p;
            p.t = pt->getDoubleAttribute("t", 0.0);
            p.p = pt->getDoubleAttribute("p", 0.0);
            p.hix = pt->getDoubleAttribute("hix", 0.0);
            p.hiy = pt->getDoubleAttribute("hiy", 0.0);
            p.hox = pt->getDoubleAttribute("hox", 0.0);
            p.hoy = pt->getDoubleAttribute("hoy", 0.0);
            p.hb = pt->getBoolAttribute("hb", false);
            route.curve.push_back(p);
        }
    }
    ensureDefaultCurve(route);
}

// The attributes both the current and the four-route form carry.
void readTargetAndRange(const juce::XmlElement& root, int i, TriggerModRoute& route)
{
    // Each fallback is the value the route already has, so a missing attribute keeps what the
    // caller or the constructor set.
    route.target = root.getIntAttribute(routeName(i, "Tgt"), route.target);
    route.targetCc = root.getIntAttribute(routeName(i, "TgtCC"), route.targetCc);
    route.override = root.getBoolAttribute(routeName(i, "Ovr"), route.override);
    route.anchor = root.getDoubleAttribute(routeName(i, "Anchor"), route.anchor);
    route.outMin = root.getDoubleAttribute(routeName(i, "OutMin"), route.outMin);
    route.outMax = root.getDoubleAttribute(routeName(i, "OutMax"), route.outMax);
}

// Builds a route from the oldest form, where a switch stands for a source driving itself, so one
// code serves as both source and target.
TriggerModRoute switchRoute(int code)
{
    TriggerModRoute route;
    route.source = code;
    route.target = code;
    ensureDefaultCurve(route);
    return route;
}

}  // namespace

void writeTriggerRouteAttributes(const TriggerModRouteList& routes, juce::XmlElement& root)
{
    // Written even for an empty list: a count of 0 makes the reader take the current form and stop
    // there, without looking for the older ones.
    root.setAttribute("triggerModRouteCount", static_cast<int>(routes.size()));
    for (std::size_t n = 0; n < routes.size(); ++n)
    {
        const auto& r = routes[n];
        const int i = static_cast<int>(n);
        root.setAttribute(routeName(i, "Src"), r.source);
        root.setAttribute(routeName(i, "CC"), r.sourceCc);
        root.setAttribute(routeName(i, "En"), r.enabled ? 1 : 0);
        root.setAttribute(routeName(i, "Tgt"), r.target);
        root.setAttribute(routeName(i, "TgtCC"), r.targetCc);
        root.setAttribute(routeName(i, "Ovr"), r.override ? 1 : 0);
        root.setAttribute(routeName(i, "Anchor"), r.anchor);
        root.setAttribute(routeName(i, "OutMin"), r.outMin);
        root.setAttribute(routeName(i, "OutMax"), r.outMax);
        root.setAttribute(routeName(i, "Bind"), r.binding);
        root.setAttribute(routeName(i, "BndCue"), r.boundCue);
    }
}

void writeTriggerRouteCurves(const TriggerModRouteList& routes, juce::XmlElement& root)
{
    for (std::size_t n = 0; n < routes.size(); ++n)
    {
        const auto& curve = routes[n].curve;
        // Skipping a short curve does not shift the others, because the child's name carries the
        // route's own index. If only routes 0 and 2 have curves, their children are numbered 0 and
        // 2.
        if (curve.size() <= 1)
            continue;
        auto* element = root.createNewChildElement(routeName(static_cast<int>(n), "Curve"));
        for (const auto& p : curve)
        {
            auto* pt = element->createNewChildElement("Pt");
            pt->setAttribute("t", p.t);
            pt->setAttribute("p", p.p);
            pt->setAttribute("hix", p.hix);
            pt->setAttribute("hiy", p.hiy);
            pt->setAttribute("hox", p.hox);
            pt->setAttribute("hoy", p.hoy);
            pt->setAttribute("hb", p.hb ? 1 : 0);
        }
    }
}

void writeTriggerCuesXml(const TriggerCueList& cues, juce::XmlElement& root)
{
    if (cues.empty())
        return;
    auto* element = root.createNewChildElement("TriggerCues");
    for (const auto& c : cues)
    {
        auto* cue = element->createNewChildElement("Cue");
        cue->setAttribute("note", c.note);
        cue->setAttribute("beat", c.beat);
        cue->setAttribute("endBeat", c.endBeat);
        cue->setAttribute("allOctaves", c.allOctaves ? 1 : 0);
        cue->setAttribute("anyKey", c.anyKey ? 1 : 0);
        cue->setAttribute("enabled", c.enabled ? 1 : 0);
        cue->setAttribute("colorIndex", c.colorIndex);
        // The optional attributes below are left out when they equal what the reader assumes: -1
        // for loopDur and loopBack, 0 for sync. A loopBack of 0 is a real value, distinct from -1,
        // hence the >= test.
        if (c.loopDur > 0.0)
            cue->setAttribute("loopDur", c.loopDur);
        if (c.loopBack >= 0.0)
            cue->setAttribute("loopBack", c.loopBack);
        if (c.sync > 0)
            cue->setAttribute("sync", c.sync);
        if (c.name.isNotEmpty())
            cue->setAttribute("name", c.name);
    }
}

void readTriggerRoutes(const juce::XmlElement& root, TriggerModRouteList& routes)
{
    routes.clear();

    // The count must be tested first. The current form also writes "triggerModRoute0En" for its
    // first route, so the four-route branch would match it too and drop its disabled routes.
    if (root.hasAttribute("triggerModRouteCount"))
    {
        // A count of 40 reads 16 routes; zero or a negative count reads none.
        const int count = std::min(root.getIntAttribute("triggerModRouteCount", 0), kMaxRoutes);
        for (int i = 0; i < count; ++i)
        {
            TriggerModRoute route;
            route.source = root.getIntAttribute(routeName(i, "Src"), route.source);
            route.sourceCc = root.getIntAttribute(routeName(i, "CC"), route.sourceCc);
            route.enabled = root.getBoolAttribute(routeName(i, "En"), route.enabled);
            readTargetAndRange(root, i, route);
            route.binding = root.getIntAttribute(routeName(i, "Bind"), route.binding);
            route.boundCue = root.getIntAttribute(routeName(i, "BndCue"), route.boundCue);
            readCurve(root, i, route);
            routes.push_back(std::move(route));
        }
    }
    else if (root.hasAttribute("triggerModRoute0En"))
    {
        // Four fixed routes, one per source; only the enabled ones are kept.
        for (int i = 0; i < 4; ++i)
        {
            TriggerModRoute route;
            // The form stores no source, so it follows from the position: index 0 is source 1,
            // index 3 is source 4.
            route.source = i + 1;
            route.enabled = root.getBoolAttribute(routeName(i, "En"), false);
            readTargetAndRange(root, i, route);
            readCurve(root, i, route);
            if (route.enabled)
                routes.push_back(std::move(route));
        }
    }
    else if (root.hasAttribute("triggerModPitch"))
    {
        // Three on/off switches: pitch, pressure and slide to themselves.
        if (root.getBoolAttribute("triggerModPitch", false))
            routes.push_back(switchRoute(1));
        if (root.getBoolAttribute("triggerModPressure", false))
        {
            routes.push_back(switchRoute(2));
            // The override flag is set on the route just appended, so it has to follow the
            // push_back.
            routes.back().override = root.getBoolAttribute("triggerModPressureOvr", false);
        }
        if (root.getBoolAttribute("triggerModSlide", false))
        {
            routes.push_back(switchRoute(3));
            routes.back().override = root.getBoolAttribute("triggerModSlideOvr", false);
        }
    }
}

void readTriggerCues(const juce::XmlElement& root, TriggerCueList& cues)
{
    const auto* element = root.getChildByName("TriggerCues");
    if (element == nullptr)
        return;
    for (const auto* c : element->getChildWithTagNameIterator("Cue"))
    {
        TriggerCue cue;
        cue.note = c->getIntAttribute("note", 60);
        cue.beat = c->getDoubleAttribute("beat", 0.0);
        cue.endBeat = c->getDoubleAttribute("endBeat", -1.0);
        cue.allOctaves = c->getBoolAttribute("allOctaves", false);
        cue.anyKey = c->getBoolAttribute("anyKey", false);
        cue.enabled = c->getBoolAttribute("enabled", true);
        // Without a stored colour the cue's position picks one of eight, starting over at 0 with
        // the ninth cue.
        cue.colorIndex = c->getIntAttribute("colorIndex", static_cast<int>(cues.size() % 8));
        cue.loopDur = c->getDoubleAttribute("loopDur", -1.0);
        cue.loopBack = c->getDoubleAttribute("loopBack", -1.0);
        cue.sync = juce::jlimit(0, 7, c->getIntAttribute("sync", 0));
        cue.name = c->getStringAttribute("name");
        // An end that was not stored is derived from the loop length: beat 4 with loopDur 2 ends
        // at 6. A stored end of 0 or more wins, and without a loop length the end stays negative.
        if (cue.endBeat < 0.0 && cue.loopDur > 0.0)
            cue.endBeat = cue.beat + cue.loopDur;
        // The size is taken before the cue is appended, so the first cue in an empty list becomes
        // "Trigger 1".
        if (cue.name.isEmpty())
            cue.name = "Trigger " + juce::String(static_cast<int>(cues.size()) + 1);
        // Cues held before the call count towards the limit; once it is reached, further ones are
        // parsed but dropped.
        if (cues.size() < kMaxCues)
            cues.push_back(std::move(cue));
    }
}

}  // namespace tq
