// The synth panel's object, its mouse, key and timer handling and its menus.

#include "instruments/panels/BuiltInSynthPanel.h"
#include "instruments/panels/PanelDisplay.h"
#include "instruments/panels/SynthPanelControls.h"

#include "app/AppSettings.h"
#include "ui/WindowMenuOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace tq
{

using namespace synthpanel;

// JUCE hands key presses to the focused component first, so the panel must want focus for the
// space key to reach keyPressed.
BuiltInSynthPanel::BuiltInSynthPanel()
{
    setWantsKeyboardFocus(true);
    // The default launcher anchors the menu to a 1 x 1 area at the mouse, in screen coordinates,
    // so it opens at the pointer and not along the panel's edge.
    menuLauncher = [this](juce::PopupMenu menu, std::function<void(int)> done) {
        const auto at = juce::Desktop::getMousePosition();
        showWindowMenu(menu, juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea({ at.x, at.y, 1, 1 }),
                       std::move(done));
    };
}

BuiltInSynthPanel::~BuiltInSynthPanel() { stopTimer(); }

// The engine is borrowed, not owned. Null is a valid state: paint stops after the backdrop, and
// the mouse handlers test the pointer before they use it.
void BuiltInSynthPanel::setProcessor(BuiltInSynth* engine)
{
    synth = engine;
    repaint();
}

// The pad numbers are shared with the pad arrays in mouseDown and mouseDoubleClick, so all three
// must keep the same order. A number outside 0 to 2 gives the velocity pad.
juce::Rectangle<float> BuiltInSynthPanel::getPadBounds(int pad) const
{
    switch (pad)
    {
        case 0: return pressurePad;
        case 1: return slidePad;
        case 2: return panPad;
        default: return velocityPad;
    }
}

// Sources 0 to 3 are the macros. A source that is none of the macros, velocity or pressure falls
// through to the slide grip.
juce::Rectangle<float> BuiltInSynthPanel::getSourceGrip(int source) const
{
    if (source >= 0 && source <= 3)
        return macroGrips[source];
    return source == modsrc::velocity ? velocityGrip : source == modsrc::pressure ? pressureGrip : slideGrip;
}

// Returns the nearest knob closer than 30 design units, or -1. The limit shrinks with each hit, so
// with knobs at 22 and 14 units the second one wins; at equal distance the lower index stays.
int BuiltInSynthPanel::findKnobAt(juce::Point<float> p) const
{
    int best = -1;
    float bestDistance = 30.0f;
    for (int i = 0; i < knobCount; ++i)
    {
        const float d = p.getDistanceFrom(knobCentres[size_t(i)]);
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}

// Returns a position in routeHandles, not a route number; callers read the route from the entry.
// Where handles overlap, the first in the list wins.
int BuiltInSynthPanel::findRouteHandle(juce::Point<float> p) const
{
    for (size_t i = 0; i < routeHandles.size(); ++i)
        if (p.getDistanceFrom({ routeHandles[i].x, routeHandles[i].y }) < 8.0f)
            return int(i);
    return -1;
}

// The size is tested before the rectangle grows. An empty rectangle expanded by 3 would otherwise
// become a 6 x 6 box that accepts hits for a grip that has no area.
bool BuiltInSynthPanel::gripHit(const juce::Rectangle<float>& r, juce::Point<float> p, float grow)
{
    return r.getWidth() > 0 && r.getHeight() > 0 && r.expanded(grow).contains(p);
}

bool BuiltInSynthPanel::padHit(const juce::Rectangle<float>& r, juce::Point<float> p)
{
    return r.getWidth() > 0 && r.getHeight() > 0 && r.contains(p);
}

void BuiltInSynthPanel::mouseMove(const juce::MouseEvent& e)
{
    mouse = toDesign(e.position);
    int id = findKnobAt(mouse);
    // The knob index is kept apart because id may be replaced by one of the tooltip ids below,
    // while the macro highlight needs the real knob.
    const int knob = id;
    if (id < 0)
    {
        if (filterBox.contains(mouse))
            id = 101;
        else if (filterTypeBox.contains(mouse))
            id = 102;
        else if (padHit(velocityPad, mouse))
            id = 106;
        else if (padHit(pressurePad, mouse))
            id = 107;
        else if (padHit(slidePad, mouse))
            id = 108;
        else if (padHit(panPad, mouse))
            id = 109;
    }
    // The hover time restarts only when the target changes, so moving about inside one control
    // does not reset it.
    if (id != tooltipId)
    {
        tooltipId = id;
        hoverStart = juce::Time::getMillisecondCounter();
    }
    // A macro knob highlights its own source, so macro1 + 2 gives source 2. The grip tests that
    // follow overwrite this, and the last one that matches wins.
    hoveredSource = (knob >= macro1 && knob <= macro4) ? knob - macro1 : -1;
    for (int i = 0; i < 4; ++i)
        if (gripHit(macroGrips[i], mouse, 3.0f))
            hoveredSource = i;
    if (gripHit(velocityGrip, mouse, 3.0f))
        hoveredSource = modsrc::velocity;
    if (gripHit(pressureGrip, mouse, 3.0f))
        hoveredSource = modsrc::pressure;
    if (gripHit(slideGrip, mouse, 3.0f))
        hoveredSource = modsrc::slide;
    repaint();
}

void BuiltInSynthPanel::mouseExit(const juce::MouseEvent&)
{
    tooltipId = -1;
    repaint();
}

// Stores the amount and position at the press, from which mouseDrag works out each new amount. The
// caller must have a non-null engine and a valid route index.
void BuiltInSynthPanel::startRouteDrag(int route, juce::Point<float> p)
{
    routeDrag = route;
    routeDragStart = p;
    routeDragAmount = synth->getModRoute(route).amount;
    tooltipId = -1;
}

// The order of the tests is the priority of the controls: the first match takes the press and
// returns. Hit areas are kept in design units, so the event position is converted before it is
// compared with them.
void BuiltInSynthPanel::mouseDown(const juce::MouseEvent& e)
{
    // JUCE expects a component to be on screen when it grabs the focus.
    if (isShowing())
        grabKeyboardFocus();
    const auto p = toDesign(e.position);
    mouse = p;
    const bool right = e.mods.isRightButtonDown();

    // The other two tabs are tested before the null check on the engine, so they can be selected
    // without one.
    for (int t = 1; t < 3; ++t)
        if (tabRects[t].contains(p))
        {
            if (onSelectInstrument)
                onSelectInstrument(t);
            return;
        }
    // From here to the end of the method the engine is known to be non-null and is used without
    // further tests.
    if (tabRects[0].contains(p) || synth == nullptr)
        return;
    if (settingsRect.contains(p))
    {
        openSettingsMenu();
        return;
    }
    // The x test rules out the handle's initial position of -100, -100. A right press passes on to
    // the tests below.
    if (! right && releaseHandle.x > 0 && p.getDistanceFrom(releaseHandle) < 9.0f)
    {
        releaseDrag = true;
        return;
    }
    if (filterBox.contains(p))
    {
        synth->setFilterOn(! synth->isFilterOn());
        repaint();
        return;
    }
    if (filterTypeBox.contains(p))
    {
        // The left half of the box steps back and the right half forward, wrapping within 0 to 9:
        // a left click at 0 gives -1 and so 9, a right-half click at 9 gives 10 and so 0.
        int t = synth->getFilterType() + (p.x < filterTypeBox.getCentreX() ? -1 : 1);
        if (t < 0)
            t = 9;
        if (t > 9)
            t = 0;
        synth->setFilterType(t);
        repaint();
        return;
    }
    if (const int h = findRouteHandle(p); h >= 0)
    {
        const int route = routeHandles[size_t(h)].route;
        if (right)
        {
            // The handles date from the last paint and the route may have been removed since, so
            // its index is checked against the live count. The press is used up either way.
            if (route < synth->getNumModRoutes())
                openSingleRouteMenu(route);
        }
        else if (route < synth->getNumModRoutes())
            startRouteDrag(route, p);
        return;
    }
    if (! right)
    {
        const juce::Rectangle<float>* grips[] = { &velocityGrip, &pressureGrip, &slideGrip };
        for (int i = 0; i < 3; ++i)
            if (gripHit(*grips[i], p, 3.0f))
            {
                // The loop index is added to the velocity source, which relies on velocity,
                // pressure and slide being numbered consecutively in the order of the array.
                sourceDrag = modsrc::velocity + i;
                cableEnd = p;
                tooltipId = -1;
                repaint();
                return;
            }
        // Same order as getPadBounds, because mouseDrag passes padDrag back to it to find the
        // rectangle.
        const juce::Rectangle<float>* pads[] = { &pressurePad, &slidePad, &panPad, &velocityPad };
        for (int i = 0; i < 4; ++i)
            if (padHit(*pads[i], p))
            {
                padDrag = i;
                // Which handle is held is decided once at the press and kept for the whole drag,
                // so crossing the other handle does not swap them.
                padEndHandle = isPadEndHandle(i, *pads[i], p.x);
                tooltipId = -1;
                // The press itself is applied, so a click without movement already counts.
                applySynthPadDrag(*synth, padDrag, padEndHandle, *pads[i], p.x, p.y);
                repaint();
                return;
            }
        for (int i = 0; i < 4; ++i)
            if (gripHit(macroGrips[i], p, 2.0f))
            {
                sourceDrag = i;
                cableEnd = p;
                tooltipId = -1;
                repaint();
                return;
            }
    }
    else
    {
        for (int i = 0; i < 4; ++i)
            if (gripHit(macroGrips[i], p, 3.0f))
            {
                openSourceMenu(i);
                return;
            }
        const std::pair<const juce::Rectangle<float>*, int> areas[] = {
            { &velocityGrip, modsrc::velocity }, { &pressureGrip, modsrc::pressure }, { &slideGrip, modsrc::slide },
        };
        for (const auto& [r, source] : areas)
            if (gripHit(*r, p, 3.0f))
            {
                openSourceMenu(source);
                return;
            }
        // The pan pad is not in this list, so a right press on it goes on to the knob search
        // below.
        const std::pair<const juce::Rectangle<float>*, int> padAreas[] = {
            { &velocityPad, modsrc::velocity }, { &pressurePad, modsrc::pressure }, { &slidePad, modsrc::slide },
        };
        for (const auto& [r, source] : padAreas)
            if (padHit(*r, p))
            {
                openSourceMenu(source);
                return;
            }
    }

    const int k = findKnobAt(p);
    if (right)
    {
        if (k < 0)
            return;
        // A negative destination marks a knob that cannot be modulated. The macros then offer
        // their menu as a source, and the remaining knobs show just a disabled note.
        if (const int d = synthKnobDestination(k); d >= 0)
            openKnobMenu(d);
        else if (k >= macro1 && k <= macro4)
            openSourceMenu(k - macro1);
        else
        {
            juce::PopupMenu menu;
            menu.addItem(9000, "Global parameter - one value for all voices", false);
            showMenu(std::move(menu), [](int) {});
        }
        return;
    }
    // The outer rings reach beyond the knob's own hit radius.
    int ringKnob = k;
    if (ringKnob < 0)
    {
        // Only knobs with a destination are considered here. The result goes to ringKnob while k
        // stays -1, so a press out here that finds no route does not turn the knob.
        float nearest = 38.0f;
        for (int i = 0; i < knobCount; ++i)
            if (const float d = p.getDistanceFrom(knobCentres[size_t(i)]); synthKnobDestination(i) >= 0 && d < nearest)
                ringKnob = i, nearest = d;
    }
    if (ringKnob >= 0)
        if (const int d = synthKnobDestination(ringKnob); d >= 0)
        {
            const float distance = p.getDistanceFrom(knobCentres[size_t(ringKnob)]);
            // Between 26 and 30 units the ring band overlaps the knob's hit radius. There a ring
            // wins if the knob has a route; otherwise the press drags the knob.
            if (distance > 26.0f && distance < 38.0f)
            {
                // Rings are 3.4 units apart from 28 outwards. A distance of 31.5 gives 3.5 / 3.4,
                // about 1.03, so ring 1; 37 gives about 2.6, rounds to 3 and is limited to ring 2.
                const int ring = juce::jlimit(0, 2, juce::roundToInt((distance - 28.0f) / 3.4f));
                int found = -1, last = -1, seen = 0;
                // Finds the route whose place among those of this destination equals the ring
                // number. With two routes and ring 2, found stays -1 and the last route is taken
                // instead.
                for (int i = 0; i < synth->getNumModRoutes(); ++i)
                    if (synth->getModRoute(i).destination == d)
                    {
                        if (seen++ == ring)
                            found = i;
                        last = i;
                    }
                if (found < 0)
                    found = last;
                if (found >= 0)
                {
                    startRouteDrag(found, p);
                    return;
                }
            }
        }
    // k may be -1 here, in which case mouseDrag changes no knob.
    dragControl = k;
    tooltipId = -1;
    // The stepped values are recorded at the press, so each later drag event can be worked out
    // against the same start.
    const auto start = takeKnobDragStart(*synth, p.y);
    lastY = dragStartY = p.y;
    startShape = start.shape;
    startOctave = start.octave;
    startSemitone = start.semitone;
    startVoices = start.voices;
}

// One kind of drag is served per event, tested in the order pad, cable, route, release curve,
// knob.
void BuiltInSynthPanel::mouseDrag(const juce::MouseEvent& e)
{
    const auto p = toDesign(e.position);
    if (padDrag >= 0)
    {
        if (synth != nullptr)
            applySynthPadDrag(*synth, padDrag, padEndHandle, getPadBounds(padDrag), p.x, p.y);
    }
    else if (sourceDrag < 0)
    {
        if (routeDrag >= 0)
        {
            // Right and up both raise the amount, by 0.006 per design unit; y is subtracted
            // because it grows downwards. From 0.2, moving 50 right and 50 up adds 100 * 0.006 =
            // 0.6 and gives 0.8. The result is held within -1 to 1.
            if (synth != nullptr)
                synth->setModRouteAmount(routeDrag, std::clamp(((p.x - routeDragStart.x) - (p.y - routeDragStart.y)) * 0.006
                                                                   + routeDragAmount, -1.0, 1.0));
        }
        else if (synth == nullptr)
            return;
        else if (releaseDrag)
            applyReleaseCurveDrag(*synth, graphTop, graphHeight, p.y);
        else if (dragControl >= 0 && dragControl < knobCount)
        {
            // Upward movement is positive: from 300 to 296 gives 4. The helper receives this step
            // since the last event as well as the total since the press.
            const float dy = lastY - p.y;
            lastY = p.y;
            SynthKnobDragStart start;
            start.startY = dragStartY;
            start.shape = startShape;
            start.octave = startOctave;
            start.semitone = startSemitone;
            start.voices = startVoices;
            applySynthKnobDrag(*synth, dragControl, start, dy, dragStartY - p.y);
        }
    }
    else
        cableEnd = p;
    repaint();
}

void BuiltInSynthPanel::mouseUp(const juce::MouseEvent& e)
{
    if (sourceDrag >= 0 && synth != nullptr)
    {
        // The cable makes a route only when it is dropped within reach of a knob that has a
        // destination. Dropped elsewhere it just disappears.
        const int k = findKnobAt(toDesign(e.position));
        if (const int d = k >= 0 ? synthKnobDestination(k) : -1; d >= 0)
            synth->setModRoute(sourceDrag, d, 0.5, false);
        sourceDrag = -1;
        repaint();
    }
    // Every drag state is cleared here, whichever one was active. One left set would capture the
    // next drag, since mouseDrag tests them in a fixed order.
    sourceDrag = -1;
    dragControl = -1;
    releaseDrag = false;
    routeDrag = -1;
    padDrag = -1;
}

// JUCE calls this after the second click's mouseDown and mouseUp, so both presses have already
// acted on the control by the time it is reset here.
void BuiltInSynthPanel::mouseDoubleClick(const juce::MouseEvent& e)
{
    const auto p = toDesign(e.position);
    if (synth != nullptr)
    {
        const juce::Rectangle<float>* pads[] = { &pressurePad, &slidePad, &panPad, &velocityPad };
        for (int i = 0; i < 4; ++i)
            if (padHit(*pads[i], p))
            {
                resetSynthPad(*synth, i);
                repaint();
                return;
            }
    }
    if (const int h = findRouteHandle(p); h >= 0)
    {
        const int route = routeHandles[size_t(h)].route;
        // A double click on a handle flips the route between bipolar and unipolar, again after
        // checking the index against the live count.
        if (synth != nullptr && route < synth->getNumModRoutes())
            synth->setModRouteBipolar(route, ! synth->getModRoute(route).bipolar);
        repaint();
        return;
    }
    if (synth == nullptr)
        return;
    if (releaseHandle.x > 0 && p.getDistanceFrom(releaseHandle) < 9.0f)
    {
        synth->setReleaseCurve(5.0);
        repaint();
        return;
    }
    if (const int k = findKnobAt(p); k >= 0)
    {
        resetSynthKnob(*synth, k);
        repaint();
    }
}

// Returning true ends the key's travel, while false lets JUCE offer it to the parent components.
// Keys other than space are always refused.
bool BuiltInSynthPanel::handleSpaceKey(juce::Component& panel, const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;
    // With the setting off, space is swallowed here and does not reach the parents.
    if (! AppSettings::getInstance().synthSpaceLock)
        return true;
    // The key goes straight to the enclosing plugin editor, past the components in between.
    // Without such an editor it is left unhandled.
    if (auto* editor = panel.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor->keyPressed(key);
    return false;
}

bool BuiltInSynthPanel::keyPressed(const juce::KeyPress& key) { return handleSpaceKey(*this, key); }

// A resting mouse sends no events, so the timer repaints while a tooltip target is set, and also
// while an envelope stage is active. Otherwise a tick costs no repaint.
void BuiltInSynthPanel::timerCallback()
{
    if (tooltipId != -1 || (synth != nullptr && synth->activeEnvelopeStage() != 0))
        repaint();
}

// ---- Menus ----

void BuiltInSynthPanel::showMenu(juce::PopupMenu menu, std::function<void(int)> done)
{
    // With an empty launcher the menu is dropped and the callback is not run.
    if (menuLauncher)
        menuLauncher(std::move(menu), std::move(done));
}

// Each route has its own block of ten ids starting at 1000, and the last digit is the action:
// depth 50% of route 3 is 1000 + 30 + 5 = 1035. Only digits 1 to 7 are used, so blocks cannot
// collide.
void BuiltInSynthPanel::addRouteItems(juce::PopupMenu& menu, int r) const
{
    const auto& route = synth->getModRoute(r);
    const int base = 10 * r + 1000;
    menu.addItem(base + 7, "Enabled", true, route.enabled);
    menu.addItem(base + 2, "Bipolar (swing around knob)", true, route.bipolar);
    menu.addItem(base + 3, "Invert depth");
    menu.addItem(base + 4, "Depth 25%");
    menu.addItem(base + 5, "Depth 50%");
    menu.addItem(base + 6, "Depth 100%");
    menu.addSeparator();
    menu.addItem(base + 1, "Remove");
}

void BuiltInSynthPanel::openSingleRouteMenu(int route)
{
    juce::PopupMenu menu;
    addRouteItems(menu, route);
    juce::Component::SafePointer<BuiltInSynthPanel> self(this);
    // The ids already carry the route number, so neither a destination nor a source is passed
    // along.
    showMenu(std::move(menu), [self](int result) { handleRouteMenuResult(self, result, -1, -1); });
}

void BuiltInSynthPanel::openKnobMenu(int destination)
{
    juce::PopupMenu menu;
    menu.addItem(9000, "Per-voice: MPE pressure / slide / velocity modulate each note", false);
    menu.addSeparator();
    bool any = false;
    // Submenus use the route's index in the engine, not its place in this menu. Routes 0, 2 and 5
    // get the blocks at 1000, 1020 and 1050.
    for (int r = 0; r < synth->getNumModRoutes(); ++r)
        if (synth->getModRoute(r).destination == destination)
        {
            juce::PopupMenu sub;
            addRouteItems(sub, r);
            menu.addSubMenu(synthRouteTitle(*synth, r, synthSourceName(synth->getModRoute(r).source)), sub);
            any = true;
        }
    if (any)
        menu.addSeparator();
    juce::PopupMenu by;
    // Sources 0 to 6 take the ids 100 to 106. The LFO's 108 lies outside that run, so a loop
    // extended to i = 8 would collide with it.
    for (int i = 0; i < 7; ++i)
        by.addItem(100 + i, synthSourceName(i));
    by.addItem(108, "LFO");
    menu.addSubMenu("Modulate by", by);
    juce::Component::SafePointer<BuiltInSynthPanel> self(this);
    // The destination is captured because ids from 100 name only the source.
    showMenu(std::move(menu), [self, destination](int result) { handleRouteMenuResult(self, result, destination, -1); });
}

void BuiltInSynthPanel::openSourceMenu(int source)
{
    juce::PopupMenu menu;
    bool any = false;
    for (int r = 0; r < synth->getNumModRoutes(); ++r)
        if (synth->getModRoute(r).source == source)
        {
            juce::PopupMenu sub;
            addRouteItems(sub, r);
            menu.addSubMenu(synthRouteTitle(*synth, r, "-> " + synthDestinationName(synth->getModRoute(r).destination)),
                            sub);
            any = true;
        }
    if (any)
        menu.addSeparator();
    juce::PopupMenu to;
    // The mirror of the knob menu: the id is 200 plus the destination, and the captured source
    // completes the pair. These ids must stay below the route blocks at 1000.
    for (int d = 0; d < moddst::count; ++d)
        to.addItem(200 + d, synthDestinationName(d));
    menu.addSubMenu("Assign to", to);
    juce::Component::SafePointer<BuiltInSynthPanel> self(this);
    showMenu(std::move(menu), [self, source](int result) { handleRouteMenuResult(self, result, -1, source); });
}

void BuiltInSynthPanel::openSettingsMenu()
{
    // The two arrays run in parallel, and the index is also the menu id less 100, so a new tuning
    // needs an entry in both and a higher loop bound.
    static const double tunings[] = { 415.0, 430.539, 432.0, 435.0, 440.0, 442.0, 444.0 };
    static const char* const names[] = { "415.0 Hz  (Baroque)", "430.5 Hz  (C = 256)", "432.0 Hz", "435.0 Hz",
                                         "440.0 Hz  (Standard)", "442.0 Hz", "444.0 Hz" };
    juce::PopupMenu menu;
    menu.addItem(1, "Initialize patch  (barebones sine)");
    menu.addItem(2, "Reset expression pads to 1:1");
    menu.addSeparator();
    juce::PopupMenu tuning;
    // The tolerance absorbs small rounding differences. After a nudge from 440.0 to 440.5 the
    // difference is 0.5, so no entry is ticked.
    for (int i = 0; i < 7; ++i)
        tuning.addItem(100 + i, names[i], true, std::abs(synth->getTuneHz() - tunings[i]) <= 0.01);
    tuning.addSeparator();
    tuning.addItem(120, "Nudge -0.5 Hz");
    tuning.addItem(121, "Nudge +0.5 Hz");
    menu.addSubMenu("Master tuning  (A4 = " + juce::String(synth->getTuneHz(), 1) + " Hz)", tuning);
    juce::Component::SafePointer<BuiltInSynthPanel> self(this);
    showMenu(std::move(menu), [self](int result) { handleSettingsMenuResult(self, result); });
}

void BuiltInSynthPanel::handleSettingsMenuResult(juce::Component::SafePointer<BuiltInSynthPanel> panel, int result)
{
    // JUCE reports 0 for a menu closed without a choice. The engine is tested again because
    // setProcessor may have cleared it while the menu was open.
    if (result == 0 || panel == nullptr || panel->synth == nullptr)
        return;
    applySynthSettingsMenuResult(*panel->synth, result);
    panel->repaint();
}

// A destination or source of -1 means the menu did not fix that side. The panel repaints only if
// the helper reports true.
void BuiltInSynthPanel::handleRouteMenuResult(juce::Component::SafePointer<BuiltInSynthPanel> panel, int result,
                                              int destination, int source)
{
    if (result == 0 || panel == nullptr || panel->synth == nullptr)
        return;
    if (applySynthRouteMenuResult(*panel->synth, result, destination, source))
        panel->repaint();
}

}  // namespace tq
