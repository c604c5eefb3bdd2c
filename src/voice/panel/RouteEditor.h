#pragma once

// The ROUTES page's behaviour: each route kind's switch, destination and SMOOTH knob write the
// tracker; the rows show the kept route order (swap, add, remove); the row menu; the MIDI-learn
// sweep; the route options; and the per-tick resolution of two routes on one destination.
// Message thread only; every engine write is one atomic exchange.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class VoicePanelHost;
class VoiceSettingsComponent;
class VoiceTracker;

class RouteEditor
{
public:
    RouteEditor (VoiceSettingsComponent& panel, VoicePanelHost& host);

    // Source boxes and tooltips from the route order, then layout and detail visibility.
    void refreshRouteRows();
    void refreshLearnButtons();
    void swapRowSource (int row);
    void showAddRouteMenu();
    juce::PopupMenu makeAddRouteMenu() const;
    void addRoute (int result);

    // The row's menu, opened at its grip; the result runs handleRouteMenuResult.
    void showRouteMenu (int row);
    juce::PopupMenu makeRouteMenu (int row) const;
    void handleRouteMenuResult (int row, int route, int id);

    void setRouteFlag (int route, bool on);
    // The route's destination, moved over its range without singing: 7-bit, flip and options
    // left out, on the channels of the route's scope.
    void previewRouteCc (int route, float value);
    void stepLearnSweep();
    void toggleRowLearn (int row);
    void resolveRouteConflicts();

    float learnPhase = 0.0f;

private:
    VoiceSettingsComponent& panel;
    VoicePanelHost& host;
    VoiceTracker& tracker;

    int routeAtRow (int row) const;
    void relayout();
    void bindRouteControls();
    void bindOptions();
};

} // namespace tq
