// The ROUTES page: route switches, destinations and knobs against the tracker, the rows (swap,
// add, remove), the row menu, the MIDI-learn sweep through the processor and route conflicts.

#include "app/UiStyle.h"
#include "processor/block/BlockDriver.h"
#include "voice/panel/RoutesPage.h"
#include "voice/panel/RouteTexts.h"
#include "voice/panel/VoicePanelRig.h"

#include <gtest/gtest.h>

#include <set>

namespace tq
{
namespace
{

// Stands in for the plug-in around the panel. Sent MIDI is recorded in any case and goes on to a
// processor only when a test has set one.
struct RouteHost : testpanel::RigHost
{
    std::vector<std::pair<juce::String, juce::String>> tips;
    std::vector<juce::MidiMessage> sent;
    TonquillAudioProcessor* processor = nullptr;
    int routeListStores = 0;

    void showHeaderTip (const juce::String& t, const juce::String& d) override { tips.emplace_back (t, d); }
    bool postVoiceUiMidi (const juce::MidiMessage& m) override
    {
        sent.push_back (m);
        // Without a processor a post counts as delivered, so panel tests need no audio side. With
        // one, a negative result from the timed queue is reported as a failure.
        return processor == nullptr || processor->postTimedUiEvent (m) >= 0;
    }
    void storeVoiceRouteLists() override { ++routeListStores; }
};

// Each test calls open() before it uses panel or editor(), since the panel is null until then. The
// panel holds a reference to the host and is declared after it, so it is destroyed first.
struct Routes : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    RouteHost host;
    std::unique_ptr<VoiceSettingsComponent> panel;

    void open (std::vector<int> slots = { 0, 1 })
    {
        // The rows are put into the state before the panel is built, so it starts with them. The
        // size then gives the controls real bounds, which the layout test reads.
        host.state.routeSlots = std::move (slots);
        panel = std::make_unique<VoiceSettingsComponent> (host);
        panel->setSize (panel->sc (480.0f), panel->sc (850.0f));
        panel->setVoiceTab (VoiceSettingsComponent::tabRoutes);
    }
    RouteEditor& editor() { return panel->routesPage->routeEditor; }
    VoiceTracker& tracker() { return host.tracker; }
};

// Item ids, texts, enabled and ticked states of a menu, sub-menus flattened.
struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled, ticked;
};
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> out;
    // The second argument makes the iterator descend into sub-menus. An entry with id 0 can't be
    // chosen; it is kept only if it opens a sub-menu, so separators and headings drop out.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0)
            out.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
        else if (item.subMenu != nullptr)
            out.push_back ({ 0, item.text, true, false });
    }
    return out;
}
// The result points into the given list. A list made inside the call lasts only to the end of that
// expression, which is enough for a null check; tests that read the entry keep the list in a
// variable.
const MenuEntry* find (const std::vector<MenuEntry>& entries, const juce::String& text)
{
    for (const auto& e : entries)
        if (e.text == text)
            return &e;
    return nullptr;
}

TEST_F (Routes, FactoryDefaultsShowInTheControls)
{
    open();
    auto& w = panel->routes;
    EXPECT_TRUE (w.routeToggles[kRouteLoud].getToggleState());
    EXPECT_TRUE (w.routeToggles[kRouteMouth].getToggleState());
    // Starting at kRouteJaw works because LOUD and OPEN are kinds 0 and 1, the two routes that are
    // on by default.
    for (int k = kRouteJaw; k < kNumVoiceRoutes; ++k)
        EXPECT_FALSE (w.routeToggles[static_cast<size_t> (k)].getToggleState()) << k;
    EXPECT_DOUBLE_EQ (w.routeSmoothKnobs[kRouteLoud].getValue(), 35.0);
    EXPECT_DOUBLE_EQ (w.routeSmoothKnobs[kRouteMouth].getValue(), 10.0);
    // Ids of the destination boxes in order of route kind, with the stored values beside them.
    const int ids[] = { 1, 2, 10, 9, 4, 6, 7, 5, 3, 4, 7 };  // -1, 74, 76, 75, 2, 11, 16, 3, 1, 2, 16
    for (int k = 0; k < kNumVoiceRoutes; ++k)
        EXPECT_EQ (w.routeCcBoxes[static_cast<size_t> (k)].getSelectedId(), ids[k]) << k;
    // Source boxes are indexed by row and use kind + 1 as the id, because a combo box keeps id 0
    // for "nothing selected".
    EXPECT_EQ (w.routeSourceBoxes[0].getSelectedId(), 1);
    EXPECT_EQ (w.routeSourceBoxes[1].getSelectedId(), 2);
    EXPECT_TRUE (w.routeSourceBoxes[0].getTooltip().startsWith ("LOUD - how loud you are"));
    EXPECT_TRUE (w.routeSourceBoxes[0].getTooltip().endsWith ("\n\nThe dropdown swaps which signal drives this row."));
    EXPECT_TRUE (panel->tickHooks.learnSweep && panel->tickHooks.routeConflicts && panel->pageHooks.showRouteMenu);
}

TEST_F (Routes, DestinationsStoreTheirValues)
{
    struct Case
    {
        int id, value;
    };
    // Id 1 stands for channel pressure, stored as -1. Ids outside the menu, such as 0 and 12, fall
    // back to CC76.
    for (const auto c : { Case { 1, -1 }, Case { 2, 74 }, Case { 3, 1 }, Case { 4, 2 }, Case { 5, 3 }, Case { 6, 11 },
                          Case { 7, 16 }, Case { 8, 10 }, Case { 9, 75 }, Case { 10, 76 }, Case { 0, 76 }, Case { 12, 76 } })
        EXPECT_EQ (routeCcForDestinationId (c.id), c.value) << c.id;
    // The way back has the same fallback: a CC that isn't on offer is shown as id 10, which is
    // CC76.
    EXPECT_EQ (routeDestinationIdForCc (20), 10);

    tracker().noiseCC = 20;  // a preset may carry any CC
    open();
    auto& noise = panel->routes.routeCcBoxes[kRouteNoise];
    EXPECT_EQ (noise.getText(), "CC76");
    // The fallback affects the display only. The tracker goes on sending CC 20 until the user
    // picks a destination.
    EXPECT_EQ (tracker().noiseCC.load(), 20);
    noise.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (tracker().noiseCC.load(), 74);
    noise.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (tracker().noiseCC.load(), -1);
}

TEST_F (Routes, AToggleSwitchesAndSelectsItsRoute)
{
    open();
    // A different route is selected first, so that the click's effect on the selection shows.
    panel->selectedRoute = kRouteMouth;
    panel->routes.routeToggles[kRouteLoud].triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // LOUD starts switched on, so one click turns it off. It becomes the selected route all the
    // same, and only the selected route's curve pad is visible.
    EXPECT_FALSE (tracker().pressureEnabled.load());
    EXPECT_EQ (panel->selectedRoute, kRouteLoud);
    EXPECT_TRUE (panel->routes.routeCurvePads[kRouteLoud].isVisible());
    EXPECT_FALSE (panel->routes.routeCurvePads[kRouteMouth].isVisible());

    // The knob runs in percent while the tracker stores a fraction, so 70 becomes 0.7. The noise
    // route has no row here, yet its knob still writes to the tracker.
    panel->routes.routeSmoothKnobs[kRouteNoise].setValue (70.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (tracker().noiseSmooth.load(), 0.7f);
}

// The tests below follow one list from {LOUD, OPEN} to {OPEN, LOUD}, then {OPEN, noise}, then
// {OPEN, noise, LOUD}. A swap changes what the rows show and which route is selected, never
// whether a route is on.
TEST_F (Routes, SwappingAndAddingRows)
{
    open();
    // To a listed kind: the two rows exchange, flags stay.
    panel->routes.routeSourceBoxes[0].setSelectedId (kRouteMouth + 1, juce::sendNotificationSync);
    EXPECT_EQ (host.state.routeSlots, (std::vector<int> { kRouteMouth, kRouteLoud }));
    EXPECT_EQ (panel->selectedRoute, kRouteMouth);
    EXPECT_TRUE (tracker().pressureEnabled.load());
    // To an unlisted kind: the old kind leaves the rows but keeps sending.
    panel->routes.routeSourceBoxes[1].setSelectedId (kRouteNoise + 1, juce::sendNotificationSync);
    EXPECT_EQ (host.state.routeSlots, (std::vector<int> { kRouteMouth, kRouteNoise }));
    EXPECT_TRUE (tracker().pressureEnabled.load());
    EXPECT_FALSE (tracker().noiseRouteOn.load());
    // A row past the list changes nothing.
    editor().swapRowSource (5);
    EXPECT_EQ (host.state.routeSlots.size(), 2u);

    const auto offered = entriesOf (editor().makeAddRouteMenu());
    // Eleven kinds minus the two listed leave nine. LOUD is on offer again because the last swap
    // took it off the rows, and its id is again kind + 1.
    ASSERT_EQ (offered.size(), 9u);
    EXPECT_EQ (offered[0].id, kRouteLoud + 1);
    EXPECT_EQ (offered[0].text, "LOUD");
    // The new row goes to the end of the list and its route becomes the selected one.
    editor().addRoute (kRouteLoud + 1);
    EXPECT_EQ (host.state.routeSlots.back(), kRouteLoud);
    EXPECT_TRUE (tracker().pressureEnabled.load());
    EXPECT_EQ (panel->selectedRoute, kRouteLoud);
    // A popup menu returns 0 when it is closed without a choice.
    editor().addRoute (0);  // dismissed
    EXPECT_EQ (host.state.routeSlots.size(), 3u);

    host.state.routeSlots = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    // The list was written straight into the state, so the controls have to be told to follow.
    editor().refreshRouteRows();
    EXPECT_EQ (editor().makeAddRouteMenu().getNumItems(), 0);
    EXPECT_FALSE (panel->routes.addRouteButton.isVisible());
    // Id 3 means kind 2, which is listed by now. A menu opened before the list filled up can still
    // deliver such a result, and it must not add a second row for the same kind.
    editor().addRoute (3);  // a late result
    EXPECT_EQ (host.state.routeSlots.size(), 11u);
}

TEST_F (Routes, TheRowMenuFollowsTheDestination)
{
    // The menu is asked for by row, while the settings below are stored by route kind.
    open ({ kRouteLoud, kRouteMouth, kRouteNoise, kRouteBend });
    tracker().routeReleaseMs[kRouteBend] = 500;
    tracker().routeCcScope[kRouteBend] = 2;
    // The menu shows this gap as a rate: 1000 / 8 ms = 125 per second.
    host.state.routeSpacingMs[kRouteBend] = 8;

    const auto pressure = entriesOf (editor().makeRouteMenu (0));
    ASSERT_NE (find (pressure, "MIDI Learn - sweep this CC"), nullptr);
    // A route on channel pressure keeps the learn item but greys it out. Items that make no sense
    // for the route, such as the CC channel or the noise reading, are left out altogether.
    EXPECT_FALSE (find (pressure, "MIDI Learn - sweep this CC")->enabled);
    EXPECT_EQ (find (pressure, "CC channel (this route)"), nullptr);
    EXPECT_EQ (find (pressure, "Noise reading"), nullptr);
    EXPECT_EQ (find (entriesOf (editor().makeRouteMenu (1)), "CC channel (this route)"), nullptr);  // CC74
    EXPECT_NE (find (entriesOf (editor().makeRouteMenu (2)), "Noise reading"), nullptr);

    const auto bend = entriesOf (editor().makeRouteMenu (3));
    EXPECT_TRUE (find (bend, "MIDI Learn - sweep this CC")->enabled);
    EXPECT_TRUE (find (bend, "Hold 500 ms, then drop")->ticked);
    EXPECT_TRUE (find (bend, "Hard attacks  125 x/sec")->ticked);
    EXPECT_TRUE (find (bend, "Global (ch1)")->ticked);
    EXPECT_FALSE (find (bend, "Flip direction")->ticked);
    EXPECT_EQ (find (bend, "Remove this route")->id, 3);
    // Row 7 doesn't exist in a list of four, and the result is an empty menu rather than an access
    // past the end.
    EXPECT_TRUE (editor().makeRouteMenu (7).getNumItems() == 0);

    panel->learnRoute = kRouteLoud;  // sweeping: the item stops it even on pressure
    const auto sweeping = entriesOf (editor().makeRouteMenu (0));
    ASSERT_NE (find (sweeping, "Stop sweeping (MIDI Learn)"), nullptr);
    EXPECT_TRUE (find (sweeping, "Stop sweeping (MIDI Learn)")->enabled);
    EXPECT_TRUE (find (sweeping, "Stop sweeping (MIDI Learn)")->ticked);
}

TEST_F (Routes, EachShownRowHasItsLearnButtonBesideItsControlsAndAClickSweeps)
{
    open ({ kRouteLoud, kRouteNoise, kRouteBend });
    const auto& L = panel->layoutState;
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        // Learn buttons, row areas and meters are indexed by row, but the CC boxes by route kind,
        // which is why the box further down is looked up through routeSlots.
        auto& learn = panel->routes.routeLearnButtons[i];
        ASSERT_TRUE (learn.isVisible());
        const auto b = learn.getBounds();
        const auto row = L.routeRowAreas[i];
        EXPECT_TRUE (row.contains (b)) << "inside its row";
        EXPECT_GE (b.getX(), L.routeFlipAreas[i].getRight()) << "after the row's flip";
        EXPECT_LE (b.getRight(), L.routeMeterAreas[i].getX()) << "before the meter";
        // The button's text changes to "Sweeping" during a sweep, so that text has to fit from the
        // start.
        EXPECT_GE (b.getWidth(), juce::roundToInt (makeSairaSemiBoldFont (11.0f).getStringWidthFloat ("Sweeping")));
        const auto cc = panel->routes.routeCcBoxes[static_cast<size_t> (host.state.routeSlots[i])].getBounds();
        EXPECT_EQ (b.getCentreY(), cc.getCentreY()) << "on the row's line";
    }
    panel->routes.routeLearnButtons[1].triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Row 1 holds the noise route, so the click must be translated from row to kind.
    EXPECT_EQ (panel->learnRoute, kRouteNoise);
    EXPECT_EQ (panel->routes.routeLearnButtons[1].getButtonText(), "Sweeping");

    panel->setVoiceTab (VoiceSettingsComponent::tabOut);
    for (const auto& learn : panel->routes.routeLearnButtons)
        EXPECT_FALSE (learn.isVisible()) << "only on ROUTES";
}

// The arguments are the row, the route kind and the chosen item id. Id 2 flips the direction and
// therefore toggles, while the ids in the groups pick a fixed value: 34 a release of 1000 ms, 23
// scope 3, 11 a spacing of 30 ms.
TEST_F (Routes, RowMenuResults)
{
    open ({ kRouteLoud, kRouteNoise, kRouteBend });
    auto& e = editor();
    e.handleRouteMenuResult (2, kRouteBend, 2);
    EXPECT_TRUE (tracker().routeInvert[kRouteBend].load());
    e.handleRouteMenuResult (2, kRouteBend, 2);
    EXPECT_FALSE (tracker().routeInvert[kRouteBend].load());
    e.handleRouteMenuResult (1, kRouteNoise, 41);
    EXPECT_EQ (tracker().noiseMode.load(), 1);
    e.handleRouteMenuResult (2, kRouteBend, 34);
    EXPECT_EQ (tracker().routeReleaseMs[kRouteBend].load(), 1000);
    e.handleRouteMenuResult (2, kRouteBend, 23);
    EXPECT_EQ (tracker().routeCcScope[kRouteBend].load(), 3);
    e.handleRouteMenuResult (2, kRouteBend, 11);
    EXPECT_EQ (host.state.routeSpacingMs[kRouteBend], 30);
    // Six results so far, but a single store: the spacing lives in the panel state the host keeps,
    // the other settings in the tracker.
    EXPECT_EQ (host.routeListStores, 1);
    e.handleRouteMenuResult (2, kRouteBend, 1);
    EXPECT_EQ (panel->learnRoute, kRouteBend);
    EXPECT_EQ (panel->routes.routeLearnButtons[2].getButtonText(), "Sweeping");
    // The same id starts and stops the sweep; -1 means that no route is sweeping.
    e.handleRouteMenuResult (2, kRouteBend, 1);
    EXPECT_EQ (panel->learnRoute, -1);

    // Removing a route also switches it off, unlike a swap, which leaves the old kind sending. The
    // flag is set first so the change can be seen.
    tracker().bendRouteOn = true;
    e.handleRouteMenuResult (2, kRouteBend, 3);
    EXPECT_FALSE (tracker().bendRouteOn.load());
    EXPECT_EQ (host.state.routeSlots, (std::vector<int> { kRouteLoud, kRouteNoise }));
    e.handleRouteMenuResult (0, kRouteLoud, 3);
    // Row 0 again: the list closed up when LOUD left, and noise moved to the top.
    e.handleRouteMenuResult (0, kRouteNoise, 3);
    EXPECT_TRUE (host.state.routeSlots.empty());
    for (int k = 0; k < kNumVoiceRoutes; ++k)
    {
        EXPECT_FALSE (panel->routes.routeToggles[static_cast<size_t> (k)].isVisible()) << k;
        EXPECT_FALSE (panel->routes.routeCurvePads[static_cast<size_t> (k)].isVisible()) << k;
    }
}

// One learn-sweep cycle through the processor's timed queue, read from its block output.
TEST_F (Routes, ASweepCycleReachesTheProcessorOutput)
{
    struct Case
    {
        int route, destination, scope;
        std::vector<int> channels;
    };
    // For a CC, scope 0 sends on channels 1 and 16, scope 2 on 1 alone and scope 3 on 16 alone.
    // Channel pressure with scope 0 goes to 16 only.
    const Case cases[] = {
        { kRouteBend, 1, 0, { 1, 16 } },
        { kRouteBend, 1, 2, { 1 } },
        { kRouteBend, 1, 3, { 16 } },
        { kRouteLoud, -1, 0, { 16 } },
    };
    open ({ kRouteLoud, kRouteBend });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scope);
        // Each case gets a new processor, so no queued events or received messages carry over from
        // the case before.
        test::BlockDriver driver (1600);
        host.processor = &driver.p;
        *tracker().routeFields (c.route).target = c.destination;
        tracker().routeCcScope[static_cast<size_t> (c.route)] = c.scope;
        editor().handleRouteMenuResult (c.route == kRouteLoud ? 0 : 1, c.route, 1);
        ASSERT_EQ (panel->learnRoute, c.route);
        std::vector<int> values;
        std::set<int> channels;
        for (int tick = 0; tick < 72; ++tick)
        {
            panel->tickHooks.learnSweep();
            // The driver's list keeps growing, so only the messages that this block added are
            // looked at.
            const auto before = driver.received.size();
            driver.block (1600);
            int seen = 0;
            for (size_t i = before; i < driver.received.size(); ++i)
            {
                const auto& m = driver.received[i].message;
                if (c.destination < 0 ? m.isChannelPressure() : (m.isController() && m.getControllerNumber() == c.destination))
                {
                    channels.insert (m.getChannel());
                    // A scope with two channels sends the value twice per tick. Only the first is
                    // kept as the tick's value, while every channel is noted.
                    if (seen++ == 0)
                        values.push_back (c.destination < 0 ? m.getChannelPressureValue() : m.getControllerValue());
                }
            }
        }
        // Exactly one value per tick; the fixed indices below rely on it.
        ASSERT_EQ (values.size(), 72u);
        const std::vector<int> start (values.begin(), values.begin() + 3);
        // The values rise by 127/36 per tick: 3.5, 7.1 and 10.6 round to 4, 7 and 11, and tick 36
        // (index 35) reaches 127. Pressure follows the same ramp but never goes below 10, hence
        // 10, 10, 11.
        EXPECT_EQ (start, c.destination < 0 ? (std::vector<int> { 10, 10, 11 }) : (std::vector<int> { 4, 7, 11 }));
        EXPECT_EQ (values[35], 127);
        EXPECT_EQ (values[71], c.destination < 0 ? 10 : 0);  // back down after 72 ticks
        EXPECT_EQ (channels, std::set<int> (c.channels.begin(), c.channels.end()));
        editor().handleRouteMenuResult (0, c.route, 1);  // stop
        // The driver ends with this pass of the loop, so the host must let go of its processor
        // before that.
        host.processor = nullptr;
    }
}

// Changing the tab ends the sweep for good: the tick hook sends nothing afterwards, and coming
// back to ROUTES doesn't start it again.
TEST_F (Routes, LeavingTheTabStopsTheSweep)
{
    open ({ kRouteBend });
    editor().handleRouteMenuResult (0, kRouteBend, 1);
    panel->setVoiceTab (VoiceSettingsComponent::tabOut);
    EXPECT_EQ (panel->learnRoute, -1);
    // Drops whatever was sent up to here, so the list shows only what the next tick does.
    host.sent.clear();
    panel->tickHooks.learnSweep();
    EXPECT_TRUE (host.sent.empty());
    panel->setVoiceTab (VoiceSettingsComponent::tabRoutes);
    EXPECT_EQ (panel->learnRoute, -1);
}

// Both routes are on by default, so giving them the same CC is enough for a conflict. The check
// switches off the one that isn't selected and names both in the notice.
TEST_F (Routes, TwoRoutesOnOneDestination)
{
    open();
    tracker().mouthTarget = 2;
    tracker().loudTarget = 2;
    panel->selectedRoute = kRouteLoud;
    panel->tickHooks.routeConflicts();
    EXPECT_TRUE (tracker().pressureEnabled.load());
    EXPECT_FALSE (tracker().slideFromBrightness.load());
    EXPECT_FALSE (panel->routes.routeToggles[kRouteMouth].getToggleState());
    ASSERT_EQ (host.tips.size(), 1u);
    EXPECT_EQ (host.tips[0].first, "OPEN turned off");
    EXPECT_EQ (host.tips[0].second, "LOUD already sends CC2 Breath. Two routes on one destination interleave into noise - pick a "
                                    "different CC for one of them.");

    // The selected route of a pair stays on.
    tracker().slideFromBrightness = true;
    // The same pair with the other route selected gives the opposite result, so the order of the
    // routes doesn't decide.
    panel->selectedRoute = kRouteMouth;
    panel->tickHooks.routeConflicts();
    EXPECT_FALSE (tracker().pressureEnabled.load());
    EXPECT_TRUE (tracker().slideFromBrightness.load());
    EXPECT_EQ (host.tips.back().first, "LOUD turned off");
    host.tips.clear();
    // Both targets are still CC2, but only one route is on. That is no conflict, so the repeated
    // check stays quiet instead of showing the notice on every tick.
    panel->tickHooks.routeConflicts();
    EXPECT_TRUE (host.tips.empty());
}

} // namespace
} // namespace tq
