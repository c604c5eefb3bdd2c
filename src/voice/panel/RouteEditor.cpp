/*
 * Connects the route controls of the voice panel to the atomics of the voice tracker, and keeps
 * the list of visible rows in step with them. The list routeSlots maps a row to a route: toggles,
 * amount knobs and destination boxes are indexed by route, source boxes and learn buttons by row.
 * Changes to that list end by storing it and refreshing the rows. Two tick hooks do the repeated
 * work, one moving the learn sweep and one settling routes that share a destination. The panel's
 * selectedRoute and learnRoute hold route numbers, not rows, and link these paths.
 */
#include "voice/panel/RouteEditor.h"

#include "voice/engine/VoiceTracker.h"
#include "voice/panel/RouteTexts.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "ui/WindowMenuOptions.h"

#include <algorithm>

namespace tq
{
namespace
{
struct MenuChoice
{
    int id;
    const char* text;
    int value;
};

// The ids must run without gaps from 10, in table order, because the result handler uses id - 10
// as the index: id 12 picks entry 2 and stores 15. The value 0 stands for no spacing of the
// route's own.
const MenuChoice printDetailChoices[] = { { 10, "Same as all", 0 },
                                          { 11, "Smooth shapes  33 x/sec", 30 },
                                          { 12, "Normal singing  67 x/sec", 15 },
                                          { 13, "Hard attacks  125 x/sec", 8 },
                                          { 14, "Everything  250 x/sec", 4 } };
// Indexed by id - 30 in the result handler, so a new entry needs the next id and a wider range
// check there. Id 33 picks entry 3 and stores 500; 0 means hold, which is why an immediate drop is
// stored as 1.
const MenuChoice releaseChoices[] = { { 30, "Hold last value", 0 },        { 31, "Drop now", 1 },
                                      { 32, "Hold 250 ms, then drop", 250 }, { 33, "Hold 500 ms, then drop", 500 },
                                      { 34, "Hold 1 s, then drop", 1000 },   { 35, "Hold 2 s, then drop", 2000 } };

// T is deduced from both arguments, so a caller has to cast the value to the atomic's exact type
// or the call does not compile.
template <typename T>
void exchange (std::atomic<T>& a, T v)
{
    a.exchange (v);
}
} // namespace

RouteEditor::RouteEditor (VoiceSettingsComponent& p, VoicePanelHost& h) : panel (p), host (h), tracker (h.getVoiceTracker())
{
    bindRouteControls();
    bindOptions();
    // The hooks capture a plain this, so the panel must not call them after this editor has been
    // destroyed.
    panel.tickHooks.learnSweep = [this] { stepLearnSweep(); };
    panel.tickHooks.routeConflicts = [this] { resolveRouteConflicts(); };
    panel.pageHooks.showRouteMenu = [this] (int row) { showRouteMenu (row); };
}

void RouteEditor::bindRouteControls()
{
    auto& w = panel.routes;
    for (int k = 0; k < kNumVoiceRoutes; ++k)
    {
        const auto i = static_cast<size_t> (k);
        const auto fields = tracker.routeFields (k);

        auto& toggle = w.routeToggles[i];
        toggle.setButtonText ({});
        toggle.setTooltip (routeToggleTooltip (k));
        toggle.setToggleState (fields.on->load(), juce::dontSendNotification);
        toggle.onClick = [this, k, &toggle] {
            setRouteFlag (k, toggle.getToggleState());
            // The clicked route also becomes the selected one. That matters to the conflict check,
            // which keeps the selected route and turns off its rival when both have the same
            // destination.
            panel.selectedRoute = k;
            relayout();
        };

        auto& knob = w.routeSmoothKnobs[i];
        // The tracker holds a fraction while the knob works in percent: 0.35 shows as 35, and
        // turning the knob to 50 writes 0.5.
        panel.setupKnob (knob, 0.0, 100.0, 1.0, 100.0 * fields.amount->load(), " %", routeSmoothTooltip (k));
        knob.setVisible (false);
        knob.onValueChange = [this, k, &knob] {
            exchange (*tracker.routeFields (k).amount, static_cast<float> (knob.getValue() / 100.0));
        };

        auto& destination = w.routeCcBoxes[i];
        destination.setSelectedId (routeDestinationIdForCc (fields.target->load()), juce::dontSendNotification);
        destination.setTooltip ("Where this route's value goes - mix and match freely (noise to Slide, mouth to Pressure, anything).");
        // The box deals in item ids and the tracker in destination numbers, so both directions go
        // through the conversion pair in the route texts.
        destination.onChange = [this, k, &destination] {
            exchange (*tracker.routeFields (k).target, static_cast<std::int32_t> (routeCcForDestinationId (destination.getSelectedId())));
        };

        auto& source = w.routeSourceBoxes[i];
        // Here k is a row, not a route. The route behind it changes as rows are swapped, so the
        // handler looks it up at the time of the call; the learn button below works the same way.
        source.onChange = [this, k] { swapRowSource (k); };

        auto& learn = w.routeLearnButtons[i];
        learn.setTooltip ("Put your synth in MIDI Learn, then click this. It sweeps this route's CC full range so the synth "
                          "can see it - a route otherwise only moves when your voice moves it. Click again to stop.  In "
                          "Serum: right-click a Macro knob, MIDI Learn, click this, then use that Macro as a mod-matrix source.");
        learn.onClick = [this, k] { toggleRowLearn (k); };
    }
    for (int k = 0; k < kNumVoiceRoutes; ++k)
        for (juce::Component* c : { static_cast<juce::Component*> (&w.routeToggles[static_cast<size_t> (k)]),
                                    static_cast<juce::Component*> (&w.routeSmoothKnobs[static_cast<size_t> (k)]),
                                    static_cast<juce::Component*> (&w.routeCcBoxes[static_cast<size_t> (k)]),
                                    static_cast<juce::Component*> (&w.routeSourceBoxes[static_cast<size_t> (k)]),
                                    static_cast<juce::Component*> (&w.routeLearnButtons[static_cast<size_t> (k)]) })
            c->setEnabled (true);
    w.addRouteButton.setEnabled (true);
    w.routeSendSlider.setEnabled (true);
    w.addRouteButton.setTooltip ("Add a row and choose which voice signal drives it.");
    w.addRouteButton.onClick = [this] { showAddRouteMenu(); };

    w.routeSendSlider.setRange (0.0, 100.0, 1.0);
    w.routeSendSlider.setValue (0.0, juce::dontSendNotification);
    w.routeSendSlider.setTextValueSuffix (" %");
    w.routeSendSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 44, 18);
    w.routeSendSlider.setTooltip (
        "Sends the selected route's destination by hand, on the same channels the route uses. Put your synth into MIDI "
        "Learn, sweep this, and it binds - a route otherwise only moves when your voice moves it, which is awkward to do on "
        "demand. Also the quickest way to check a mapping reaches the synth at all without singing a note.");
    // The selected route is read on each move, so the one slider follows the selection without
    // being bound again.
    w.routeSendSlider.onValueChange = [this] {
        previewRouteCc (panel.selectedRoute, static_cast<float> (panel.routes.routeSendSlider.getValue() / 100.0));
    };
}

void RouteEditor::bindOptions()
{
    struct Option
    {
        juce::ToggleButton& toggle;
        std::atomic<bool>& field;
        const char* tip;
    };
    const Option options[] = {
        { panel.routes.noiseInvertToggle, tracker.noiseInvert,
          "Send 127-value instead, to drive a synth parameter DOWN as the voice gets noisier." },
        { panel.track.holdThroughConsonantsToggle, tracker.offOnGateOffOnly,
          "Note-off follows Gate OFF alone: voiceless sounds that keep level (/s/ /t/ /f/) sustain the note instead of "
          "chopping it, and the NOISE route voices them. Turn off for hard staccato gating." },
        { panel.track.voicelessStartsNotesToggle, tracker.noiseStartsNotes,
          "A deliberate /sss/ with no pitch fires a note within ~6 ms (at your last sung pitch) so the NOISE route can voice "
          "it - no more waiting for the tracker to find pitch in pure noise.\n\nNeeds the NOISE route switched on in ROUTES: "
          "this decides WHEN the note fires, the route is what actually makes the sound.\n\nIt has its own detector and does "
          "not use Clarity or Breath - those guard sung onsets, which is a different question. Gate On still applies, so a "
          "voiceless sound must be loud enough to count." },
        { panel.out.fourteenBitCcToggle, tracker.cc14bit,
          "Send CC1-31 targets as high-res pairs (CC + CC+32): 16384 steps instead of 128, erasing the staircase that rings "
          "resonant filters. Only helps if the synth reads 14-bit CC - try it and listen. CC74 and CCs above 31 have no "
          "standard LSB and stay 7-bit." },
    };
    for (const auto& o : options)
    {
        o.toggle.setEnabled (true);
        o.toggle.setTooltip (o.tip);
        o.toggle.setToggleState (o.field.load(), juce::dontSendNotification);
        // The lambda captures pointers to the toggle and the atomic themselves. Capturing o by
        // reference would leave it pointing into the local table, which is gone once this method
        // returns.
        auto* toggle = &o.toggle;
        auto* field = &o.field;
        o.toggle.onClick = [toggle, field] { field->exchange (toggle->getToggleState()); };
    }
}

// ---- rows ---------------------------------------------------------------------------------------

int RouteEditor::routeAtRow (int row) const
{
    // Yields the route shown in a row, or -1 for a row outside the list. Callers test for -1
    // before they use the result as an index.
    const auto& order = host.getVoicePanelState().routeSlots;
    return row >= 0 && row < static_cast<int> (order.size()) ? order[static_cast<size_t> (row)] : -1;
}

void RouteEditor::relayout()
{
    if (panel.getCurrentTab() == VoiceSettingsComponent::tabRoutes)
        panel.setVoiceTab (VoiceSettingsComponent::tabRoutes);  // detail visibility, layout and repaint
    else
    {
        // On another tab only the layout and the drawing are renewed, because selecting the tab
        // here would pull the user over to the routes page.
        panel.resized();
        panel.repaint();
    }
}

void RouteEditor::refreshRouteRows()
{
    const auto& order = host.getVoicePanelState().routeSlots;
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        auto& box = panel.routes.routeSourceBoxes[static_cast<size_t> (i)];
        const int kind = routeAtRow (i);
        // Item ids are route + 1, since a combo box uses 0 for no selection. Rows past the end of
        // the list fall back to id 1. The change is silent so that a refresh does not run
        // swapRowSource again.
        box.setSelectedId (kind >= 0 ? kind + 1 : 1, juce::dontSendNotification);
        if (kind >= 0)
            box.setTooltip (routeRowTooltip (kind));
    }
    // A route whose row has been removed or replaced cannot stay selected, so the selection moves
    // to the first row. With an empty list it is left as it was.
    if (! order.empty() && std::find (order.begin(), order.end(), panel.selectedRoute) == order.end())
        panel.selectedRoute = order.front();
    refreshLearnButtons();
    relayout();
}

// Derives each row's caption and colour from learnRoute and the row order, so it has to run after
// either of them changes.
void RouteEditor::refreshLearnButtons()
{
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        auto& button = panel.routes.routeLearnButtons[static_cast<size_t> (i)];
        const int kind = routeAtRow (i);
        const bool sweeping = kind >= 0 && kind == panel.learnRoute;
        const juce::String text = sweeping ? "Sweeping" : "Learn";
        if (button.getButtonText() != text)
            button.setButtonText (text);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (sweeping ? 0xff15803d : 0xff1a2235));
    }
}

void RouteEditor::swapRowSource (int row)
{
    auto& order = host.getVoicePanelState().routeSlots;
    if (row < 0 || row >= static_cast<int> (order.size()))
        return;
    const int chosen = panel.routes.routeSourceBoxes[static_cast<size_t> (row)].getSelectedId() - 1;
    const int current = order[static_cast<size_t> (row)];
    // An empty box has id 0, which gives chosen = -1 here. Picking the route already shown ends
    // here too.
    if (chosen < 0 || chosen == current)
        return;
    // Keeps each route in one row at most: if the chosen route is listed elsewhere, that row takes
    // over the current one. With rows 0, 2, 5, choosing 2 in the first row gives 2, 0, 5; choosing
    // 3 gives 3, 2, 5.
    for (size_t j = 0; j < order.size(); ++j)
        if (static_cast<int> (j) != row && order[j] == chosen)
        {
            order[j] = current;
            break;
        }
    order[static_cast<size_t> (row)] = chosen;
    panel.selectedRoute = chosen;
    host.storeVoiceRouteLists();
    refreshRouteRows();
}

juce::PopupMenu RouteEditor::makeAddRouteMenu() const
{
    juce::PopupMenu menu;
    const auto& order = host.getVoicePanelState().routeSlots;
    // Offers just the routes without a row. Ids start at 1 because a menu reports 0 when it is
    // dismissed, and addRoute subtracts the 1 again.
    for (int k = 0; k < kNumVoiceRoutes; ++k)
        if (std::find (order.begin(), order.end(), k) == order.end())
            menu.addItem (k + 1, routeKindName (k));
    return menu;
}

void RouteEditor::showAddRouteMenu()
{
    auto menu = makeAddRouteMenu();
    if (menu.getNumItems() == 0)
        return;
    // The answer arrives later, when the panel may already be gone. The callback therefore tests
    // this pointer before it touches the editor.
    juce::Component::SafePointer<juce::Component> safe (&panel);
    showWindowMenu (menu, juce::PopupMenu::Options().withTargetComponent (&panel.routes.addRouteButton), [this, safe] (int r) {
        if (safe != nullptr)
            addRoute (r);
    });
}

void RouteEditor::addRoute (int result)
{
    auto& order = host.getVoicePanelState().routeSlots;
    // The checks are repeated here although the menu lists free routes only, as the list can
    // change while the menu is open. A dismissed menu, a full list or a route already listed
    // leaves everything unchanged.
    const int kind = result - 1;
    if (result <= 0 || kind >= kNumVoiceRoutes || order.size() >= static_cast<size_t> (kNumVoiceRoutes)
        || std::find (order.begin(), order.end(), kind) != order.end())
        return;
    order.push_back (kind);
    setRouteFlag (kind, true);
    // Selecting the new route lets it win the next conflict check: an enabled route with the same
    // destination is turned off instead of this one.
    panel.selectedRoute = kind;
    host.storeVoiceRouteLists();
    refreshRouteRows();
}

// ---- the row menu ---------------------------------------------------------------------------

juce::PopupMenu RouteEditor::makeRouteMenu (int row) const
{
    juce::PopupMenu menu;
    const int route = routeAtRow (row);
    if (route < 0)
        return menu;
    // The cast just removes const; everything done through this reference below is a load, so
    // building the menu changes no setting.
    auto& t = const_cast<VoiceTracker&> (tracker);
    const int cc = t.routeFields (route).target->load();
    const bool sweeping = route == panel.learnRoute;
    const auto r = static_cast<size_t> (route);
    // While a sweep is running the item stays enabled whatever the destination is. Otherwise,
    // changing to a destination that cannot be learned would leave no way to stop the sweep from
    // this menu.
    menu.addItem (1, sweeping ? "Stop sweeping (MIDI Learn)" : "MIDI Learn - sweep this CC", sweeping || isLearnableDestination (cc),
                  sweeping);

    juce::PopupMenu detail;
    const int spacing = host.getVoicePanelState().routeSpacingMs[r];
    for (const auto& c : printDetailChoices)
        detail.addItem (c.id, c.text, true, spacing == c.value);
    menu.addSubMenu ("Print detail (this route)", detail);

    // The reading mode is a single setting of the tracker, not one per route, so only the noise
    // route offers it.
    if (route == kRouteNoise)
    {
        juce::PopupMenu noise;
        noise.addItem (40, "Balance - proportion of turbulence (default)", true, t.noiseMode.load() == 0);
        noise.addItem (41, "Amount - scaled by how loud it is", true, t.noiseMode.load() == 1);
        menu.addSubMenu ("Noise reading", noise);
    }

    juce::PopupMenu release;
    for (const auto& c : releaseChoices)
        release.addItem (c.id, c.text, true, t.routeReleaseMs[r].load() == c.value);
    menu.addSubMenu ("When the note ends", release);

    // The channel choice is left out for negative targets, which the preview sends as channel
    // pressure, and for CC 74, which it sends on channel 16 alone. A stored scope of 0 or 1 ticks
    // the first item, 2 the second and 3 the third.
    if (cc >= 0 && cc != 74)
    {
        juce::PopupMenu scope;
        const int k = std::max (t.routeCcScope[r].load() - 1, 0);
        scope.addItem (21, "Both channels", true, k == 0);
        scope.addItem (22, "Global (ch1)", true, k == 1);
        scope.addItem (23, "Per-note channel", true, k == 2);
        menu.addSubMenu ("CC channel (this route)", scope);
    }
    menu.addSeparator();
    menu.addItem (2, "Flip direction", true, t.routeInvert[r].load());
    menu.addSeparator();
    menu.addItem (3, "Remove this route");
    return menu;
}

void RouteEditor::showRouteMenu (int row)
{
    const int route = routeAtRow (row);
    if (route < 0)
        return;
    // The grip area is in panel coordinates, while the menu needs a screen area to attach to.
    const auto grip = panel.layoutState.routeGripAreas[static_cast<size_t> (row)];
    const auto target = panel.localAreaToGlobal (grip);
    juce::Component::SafePointer<juce::Component> safe (&panel);
    // The route is captured along with the row, so settings picked in the menu go to the route it
    // was opened for, even if that row shows another one by then.
    showWindowMenu (makeRouteMenu (row), juce::PopupMenu::Options().withTargetScreenArea (target),
                    [this, safe, row, route] (int id) {
                        if (safe != nullptr)
                            handleRouteMenuResult (row, route, id);
                    });
}

void RouteEditor::handleRouteMenuResult (int row, int route, int id)
{
    if (id == 0 || route < 0 || route >= kNumVoiceRoutes)
        return;
    const auto r = static_cast<size_t> (route);
    auto& state = host.getVoicePanelState();
    if (id == 1)
    {
        if (route == panel.learnRoute)
            panel.learnRoute = -1;
        else
        {
            panel.selectedRoute = route;
            panel.learnRoute = route;
            // Restarting the phase makes a new sweep begin at the bottom instead of where the last
            // one stopped.
            learnPhase = 0.0f;
        }
        refreshLearnButtons();
    }
    else if (id == 2)
        tracker.routeInvert[r].exchange (! tracker.routeInvert[r].load());
    else if (id == 3)
    {
        // The route is switched off before its row goes, since otherwise it would keep sending
        // with no row left to control it.
        setRouteFlag (route, false);
        auto& order = state.routeSlots;
        if (row >= 0 && row < static_cast<int> (order.size()))
            order.erase (order.begin() + row);
        // The sweep is driven by learnRoute alone and does not look at the rows, so it would carry
        // on after the removal if this were not reset.
        if (panel.learnRoute == route)
            panel.learnRoute = -1;
        host.storeVoiceRouteLists();
        refreshRouteRows();
        // The row refresh has already renewed the layout and the drawing, so the shared repaint at
        // the end is skipped.
        return;
    }
    else if (id == 40 || id == 41)
        tracker.noiseMode.exchange (id - 40);
    else if (id >= 30 && id <= 35)
        tracker.routeReleaseMs[r].exchange (releaseChoices[id - 30].value);
    else if (id >= 21 && id <= 23)
        tracker.routeCcScope[r].exchange (id - 20);
    else if (id >= 10 && id <= 14)
    {
        // Id 13 stores 8. The spacing sits in the panel state and not in a tracker atomic, so this
        // branch stores the lists itself.
        state.routeSpacingMs[r] = printDetailChoices[id - 10].value;
        host.storeVoiceRouteLists();
    }
    else
        return;
    panel.repaint();
}

// ---- sweep and preview ----------------------------------------------------------------------

void RouteEditor::setRouteFlag (int route, bool on)
{
    if (route >= 0 && route < kNumVoiceRoutes)
        tracker.routeFields (route).on->exchange (on);
}

void RouteEditor::previewRouteCc (int route, float value)
{
    if (route < 0 || route >= kNumVoiceRoutes)
        return;
    // Maps 0..1 to the 7-bit range, with 0.5 giving 64; values outside are limited to 0 and 127.
    const int v = juce::jlimit (0, 127, juce::roundToInt (value * 127.0f));
    const int cc = tracker.routeFields (route).target->load();
    if (cc < 0)
    {
        // A negative target means channel pressure. It is not sent below 10, so a full sweep runs
        // from 10 to 127 here.
        host.postVoiceUiMidi (juce::MidiMessage::channelPressureChange (16, std::max (v, 10)));
        return;
    }
    if (cc == 74)
    {
        host.postVoiceUiMidi (juce::MidiMessage::controllerEvent (16, 74, v));
        return;
    }
    // Scope 1 sends on both channels, 2 on channel 1 only and 3 on channel 16 only. An unset scope
    // of 0 counts as 1, matching the tick in the row menu.
    int mode = tracker.routeCcScope[static_cast<size_t> (route)].load();
    if (mode < 1)
        mode = 1;
    if (mode != 3)
        host.postVoiceUiMidi (juce::MidiMessage::controllerEvent (1, cc, v));
    if (mode != 2)
        host.postVoiceUiMidi (juce::MidiMessage::controllerEvent (16, cc, v));
}

void RouteEditor::stepLearnSweep()
{
    if (panel.learnRoute < 0)
        return;
    // The phase runs from 0 to 2 and is folded into a triangle: about 36 ticks up, then 36 down. A
    // phase of 1.25 sends 0.75, which becomes controller value 95. Subtracting 2 at the wrap keeps
    // the remainder, so the pace stays even.
    learnPhase += 1.0f / 36.0f;
    if (learnPhase >= 2.0f)
        learnPhase -= 2.0f;
    previewRouteCc (panel.learnRoute, learnPhase <= 1.0f ? learnPhase : 2.0f - learnPhase);
}

void RouteEditor::toggleRowLearn (int row)
{
    const int route = routeAtRow (row);
    if (route < 0)
        return;
    // Only one route can sweep at a time: clicking another row moves the sweep there, and clicking
    // the sweeping row stops it. Unlike the menu item, this leaves the selected route alone.
    panel.learnRoute = route == panel.learnRoute ? -1 : route;
    learnPhase = 0.0f;
    refreshLearnButtons();
}

// Compares each pair of enabled routes on every call of the tick hook, so a clash is settled
// however it came about, and the edit handlers need no check of their own.
void RouteEditor::resolveRouteConflicts()
{
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        if (! tracker.routeFields (i).on->load())
            continue;
        for (int j = i + 1; j < kNumVoiceRoutes; ++j)
        {
            // Both flags are read again for each pair, because an earlier pass may have turned
            // route i off. From then on it no longer counts as a rival, and the later routes are
            // not turned off on its account.
            const auto a = tracker.routeFields (i), b = tracker.routeFields (j);
            if (! a.on->load() || ! b.on->load() || a.target->load() != b.target->load())
                continue;
            // The selected route wins; if neither is selected, the lower number does. With routes
            // 1 and 3 on one destination, 3 goes off, unless 3 is selected, in which case 1 does.
            const int off = j == panel.selectedRoute ? i : j;
            const int kept = off == i ? j : i;
            tracker.routeFields (off).on->exchange (false);
            // Updated silently, because the click handler would make the route just turned off the
            // selected one.
            panel.routes.routeToggles[static_cast<size_t> (off)].setToggleState (false, juce::dontSendNotification);
            host.showHeaderTip (routeKindName (off) + " turned off",
                                routeKindName (kept) + " already sends " + routeDestinationName (tracker.routeFields (kept).target->load())
                                    + ". Two routes on one destination interleave into noise - pick a different CC for one of them.");
            if (panel.getCurrentTab() == VoiceSettingsComponent::tabRoutes)
                relayout();
            else
                panel.repaint();
        }
    }
}

} // namespace tq
