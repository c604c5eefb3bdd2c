#pragma once

// The small output scope in the header: a still waveform of the instrument's output (see
// HeaderScopeEngine), a click opens a Visualizer, a right click its settings menu. The editor
// binds the processor, wires the callbacks, places it and starts its 16 ms timer while shown.

#include "editor/header/HeaderScopeEngine.h"
#include "editor/header/HeaderWidget.h"
#include "pianoroll/commands/RollMenus.h"
#include "processor/block/BlockThreadMark.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

class TonquillAudioProcessor;

class HeaderScope : public HeaderWidget,
                    public juce::Timer
{
public:
    HeaderScope();
    ~HeaderScope() override;

    // ---- set by the owner
    std::function<std::vector<double>()> soundingPitches;
    std::function<void()> onClick;       // "Open Visualizer" is disabled while unset
    std::function<bool()> otherScopeActive;
    std::function<void()> onHide;
    std::function<void()> onTuningSnap;  // "Tuning Snap..." is disabled while unset
    // Every menu goes through here when set (tests); else the framework menu at the scope.
    std::function<void (const RollMenuItems&, juce::Component&, std::function<void (int)>)> menuPresenter;
    TonquillAudioProcessor* processor = nullptr;
    juce::String badgeText;
    float badgeWidth = 0.0f;  // 0: measured
    juce::Colour badgeColour;

    // Shown or hidden by the owner: tracking reset, capture on and the timer started, or the
    // timer stopped and the capture off unless another scope still needs it.
    void setActive (bool shouldRun);

    // The capture step with a given feed (timerCallback reads it from the processor).
    void tickWith (const HeaderScopeFeed& feed);
    HeaderScopeFeed readFeed() const;

    RollMenuItems getMenuItems() const;
    // Names the Visualizer's key as it is bound now.
    juce::String getTooltip() override;
    void handleMenuResult (int id);

    // The plot's stroke colour for the current settings and peak.
    juce::Colour traceColour() const;

    HeaderScopeEngine engine;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void timerCallback() override;

private:
    void paintPlot (juce::Graphics& g, juce::Rectangle<float> plot, bool hovered);

    HostThreadGiveWay giveWay;  // a host whose one thread runs its blocks and this window
};

// The settings the tick reads, from the application settings.
HeaderScopeSettings currentHeaderScopeSettings();

} // namespace tq
