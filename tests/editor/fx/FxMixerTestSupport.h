/*
 * Builds a mixer panel over a real processor and lets a test drive it by calling its mouse
 * handlers directly. The panel's hooks for time, peaks and menus lead back to the fixture's
 * members, so a test changes a member and the panel's next read sees it. Constructing a fixture
 * overwrites two values of the shared AppSettings instance and destroying it puts them back. After
 * a change to the slots or the scale, fit() has to run before layout() is used to find press
 * points.
 */
#pragma once

// A mixer panel on a real processor, with stand-in effect instances put straight into the
// chain's slots, a stepped clock, an injected peak feed, menus answered by the test and the UI
// scale set by the test.

#include "app/AppSettings.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/fx/FxMixerPanel.h"
#include "pianoroll/core/RollClock.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "support/StandInEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tq::test
{

class MixerPanelFixture
{
public:
    explicit MixerPanelFixture (float scale)
    {
        processor = std::make_unique<TonquillAudioProcessor>();
        settings.pluginContext = false;
        // The setting is a whole percentage: a scale of 1.25 is stored as 125.
        settings.uiScale = juce::roundToInt (scale * 100.0f);
        panel = std::make_unique<FxMixerPanel> (*processor);
        panel->clock = &clock;
        panel->peakFeed = [this] { return peaks; };
        // No menu opens here. The test inspects lastMenu and answers by calling answerMenu with an
        // item id.
        panel->menuPresenter = [this] (const juce::PopupMenu& menu, std::function<void (int)> onResult)
        {
            lastMenu = menu;
            answerMenu = std::move (onResult);
        };
        parent.setSize (1400, 900);
        parent.addAndMakeVisible (*panel);
        panel->setTopLeftPosition (500, 100);
        fit();
    }

    ~MixerPanelFixture()
    {
        // The panel was built on the processor, so it goes first.
        panel.reset();
        processor.reset();
        settings.pluginContext = savedContext;
        settings.uiScale = savedScale;
    }

    // Sizes the panel as its timer does.
    void fit()
    {
        panel->setSize (scaledMixerWidth (scale()), panel->getPreferredHeight());
        panel->layoutRegions();
    }

    void load (int slot, const juce::String& name)
    {
        auto& s = processor->fxChain.slots[static_cast<size_t> (slot)];
        s.instance = std::make_unique<StandInEffect> (name);
        s.name = name;
        ++processor->fxChain.revision;
        fit();
    }

    juce::String nameOf (int slot) const { return processor->fxChain.slots[static_cast<size_t> (slot)].name; }
    FxChain& chain() { return processor->fxChain; }
    float scale() const { return settings.getUiScale(); }
    const FxMixerLayout& layout() const { return panel->getState().layout; }

    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        panel->mouseDown (mouseAt (*panel, p, mods));
    }
    void drag (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        panel->mouseDrag (mouseAt (*panel, p, mods));
    }
    void release (juce::Point<float> p) { panel->mouseUp (mouseAt (*panel, p)); }
    void doubleClick (juce::Point<float> p) { panel->mouseDoubleClick (mouseAt (*panel, p)); }
    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        panel->mouseWheelMove (mouseAt (*panel, p), w);
    }

    AppSettings& settings = AppSettings::getInstance();
    // Members initialise in declaration order before the constructor's body, so these two hold the
    // values from before it overwrites them.
    const bool savedContext = settings.pluginContext;
    const int savedScale = settings.uiScale;
    // Declared ahead of every component, so JUCE starts before they exist and shuts down after
    // they are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    SteppedRollClock clock;
    std::pair<float, float> peaks { 0.0f, 0.0f };
    juce::PopupMenu lastMenu;
    std::function<void (int)> answerMenu;
    juce::Component parent;
    std::unique_ptr<TonquillAudioProcessor> processor;
    std::unique_ptr<FxMixerPanel> panel;
};

} // namespace tq::test
