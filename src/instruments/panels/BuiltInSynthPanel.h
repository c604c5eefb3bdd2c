#pragma once

// The editor of the built-in wavetable synth: five cards of self-drawn knobs with route rings,
// live displays, expression pads and modulation grips on a 960 x 756 design canvas scaled into
// the component. It reads the engine on every paint and changes it only through its setters.
// Message thread only.

#include "instruments/synth/BuiltInSynth.h"

#include "instruments/panels/PanelView.h"

#include "ui/TimerWhileShowing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace tq
{

class BuiltInSynthPanel : public juce::Component, private juce::Timer
{
public:
    std::function<void()> onClose;                   // held for the owner
    std::function<void(int)> onSelectInstrument;     // tab strip: 1 Sampler, 2 SF Loader
    std::function<void()> onBack;                    // held for the owner

    // Shows a menu and hands its result to the callback; tests replace it.
    using MenuLauncher = std::function<void(juce::PopupMenu, std::function<void(int)>)>;
    MenuLauncher menuLauncher;

    BuiltInSynthPanel();
    ~BuiltInSynthPanel() override;

    void setProcessor(BuiltInSynth* engine);
    BuiltInSynth* getSynth() const noexcept { return synth; }

    // Menu results, applied through a safe pointer (nothing happens once the panel is gone).
    static void handleSettingsMenuResult(juce::Component::SafePointer<BuiltInSynthPanel> panel, int result);
    static void handleRouteMenuResult(juce::Component::SafePointer<BuiltInSynthPanel> panel, int result,
                                      int destination, int source);

    // Hit areas of the last paint, in design units, and the view transform.
    struct RouteHandle
    {
        float x, y;
        int route, source;
    };
    juce::Point<float> getKnobCentre(int id) const { return knobCentres[size_t(juce::jlimit(0, 23, id))]; }
    int getRegisteredKnobCount() const noexcept { return knobCount; }
    const std::vector<RouteHandle>& getRouteHandles() const noexcept { return routeHandles; }
    juce::Rectangle<float> getPadBounds(int pad) const;  // 0 pressure, 1 slide, 2 pan, 3 velocity
    juce::Rectangle<float> getMacroGrip(int i) const { return macroGrips[juce::jlimit(0, 3, i)]; }
    juce::Rectangle<float> getSourceGrip(int source) const;  // 4 velocity, 5 pressure, 6 slide
    juce::Rectangle<float> getFilterBoxBounds() const noexcept { return filterBox; }
    juce::Rectangle<float> getFilterTypeBounds() const noexcept { return filterTypeBox; }
    juce::Rectangle<float> getTabBounds(int i) const { return tabRects[juce::jlimit(0, 2, i)]; }
    juce::Rectangle<float> getSettingsBounds() const noexcept { return settingsRect; }
    juce::Point<float> getReleaseHandle() const noexcept { return releaseHandle; }
    juce::Point<float> toComponent(juce::Point<float> design) const { return view.toComponent(design); }
    int getHoveredTooltip() const noexcept { return tooltipId; }

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // The space key of the synth and sampler panels.
    static bool handleSpaceKey(juce::Component& panel, const juce::KeyPress& key);

private:
    friend struct SynthPanelPainter;
    void timerCallback() override;
    void paintBackdrop(juce::Graphics& g);
    juce::Point<float> toDesign(juce::Point<float> p) const { return view.toDesign(p); }
    int findKnobAt(juce::Point<float> p) const;
    int findRouteHandle(juce::Point<float> p) const;
    static bool gripHit(const juce::Rectangle<float>& r, juce::Point<float> p, float grow);
    static bool padHit(const juce::Rectangle<float>& r, juce::Point<float> p);
    void showMenu(juce::PopupMenu menu, std::function<void(int)> done);
    void openSettingsMenu();
    void openSourceMenu(int source);
    void openKnobMenu(int destination);
    void openSingleRouteMenu(int route);
    void addRouteItems(juce::PopupMenu& menu, int route) const;
    void startRouteDrag(int route, juce::Point<float> p);

    BuiltInSynth* synth = nullptr;

    std::array<juce::Point<float>, 24> knobCentres {};
    int knobCount = 0;
    int dragControl = -1;
    float lastY = 0;
    float dragStartY = 0;
    int startShape = 0, startOctave = 0, startSemitone = 0, startVoices = 1;
    juce::Point<float> mouse;
    int routeDrag = -1;
    juce::Point<float> routeDragStart;
    double routeDragAmount = 0;
    std::vector<RouteHandle> routeHandles;
    juce::Rectangle<float> macroGrips[4];
    int sourceDrag = -1;
    juce::Point<float> cableEnd;
    int hoveredSource = -1;
    juce::Rectangle<float> velocityPad, pressurePad, slidePad, panPad;
    juce::Rectangle<float> velocityGrip, pressureGrip, slideGrip;
    int padDrag = -1;
    bool padEndHandle = false;
    int tooltipId = -1;
    juce::uint32 hoverStart = 0;
    PanelView view;
    juce::Rectangle<float> filterBox, filterTypeBox, tabRects[3], settingsRect;
    bool releaseDrag = false;
    juce::Point<float> releaseHandle { -100.0f, -100.0f };
    float releaseStartX = 0, graphTop = 0, releaseWidth = 0, graphHeight = 0;
    juce::Colour accent { 0xff22c55e };
    juce::Image backdrop;  // background and card frames at the last size and pixel scale
    bool backdropCards = false;
    TimerWhileShowing showingTimer{ *this, *this, 33, {} };
};

}  // namespace tq
