#pragma once

// The collapsible "AUTOMATION" panel at the side of the synth view. It lays out the four
// mapping controls the editor lends it (help, slot box, remove, Learn), draws its frame, its
// collapse toggle and the Learn glow, and keeps its open state in "automationPanelOpen".

#include "instruments/InstrumentPanels.h"
#include "ui/TimerWhileShowing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class AutomationSidePanel : public juce::Component, public AutomationSidePanelView, public juce::Timer
{
public:
    AutomationSidePanel();
    ~AutomationSidePanel() override;

    juce::Component& getComponent() override { return *this; }
    void setMappingControls (const std::array<juce::Component*, 4>& controls) override;
    void setHooks (std::function<float()> glow, std::function<void()> relayout) override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;  // the Learn glow, over the lent button
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override;

    juce::Component *help = nullptr, *combo = nullptr, *remove = nullptr, *learn = nullptr;
    juce::Rectangle<float> toggleArea;
    bool toggleHovered = false;
    std::function<void()> onToggled;
    std::function<float()> learnGlow;
    int timerRepaints = 0;  // repaints the timer asked for (read by the tests)

private:
    juce::Rectangle<float> toggleAreaFor (bool open) const;

    TimerWhileShowing showingTimer { *this, *this, 33, {} };
};

} // namespace tq
