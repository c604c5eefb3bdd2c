#pragma once

// The floating "Mixer" panel: the processor's signal chain from top to bottom (the mapping
// strip's place, the MIDI generator, the instrument's gain, up to four effects and the master
// gain with its stereo meter). It edits the FxChain and the generator slot directly; effect
// editors, pickers and choosers are opened through the hooks below, and editors close through
// the chain's own release callbacks (owned by the editors, not by the panel). Message thread only.

#include "editor/fx/FxMixerState.h"
#include "pianoroll/core/RollClock.h"
#include "ui/TimerWhileShowing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace tq
{

class TonquillAudioProcessor;

class FxMixerPanel : public juce::Component,
                     private juce::Timer
{
public:
    explicit FxMixerPanel (TonquillAudioProcessor& processor);
    ~FxMixerPanel() override;

    // ---- set by the editor -------------------------------------------------------------------
    std::function<void()> onClose;
    std::function<void (juce::Point<int>)> onSynthClicked;
    std::function<void (int parameterIndex, const juce::String& laneName)> onAutomateParameter;
    std::function<void (juce::Point<int>)> onDragged;
    std::function<void (juce::Point<int>)> onDragEnded;
    // The learn button's glow level 0..1, negative for none (no strip controls yet: -1).
    std::function<float()> glowLevel;

    // ---- effect editors, pickers and loading (filled where those are built; empty: nothing)
    std::function<void (int slot)> onAddEffect;         // the effect picker for an empty slot or "Replace..."
    std::function<void (int slot)> onOpenEffectEditor;  // a loaded slot's editor
    std::function<void()> onAddGenerator;               // the generator picker
    std::function<void()> onOpenGeneratorEditor;
    // After swapSlots exchanged two slots of the chain: their editors follow their plug-ins.
    std::function<void (int a, int b)> onSlotsSwapped;

    // ---- seams for the process and for tests ---------------------------------------------------
    // Stamps the process-wide last-user-activity time.
    std::function<void()> stampUserActivity;
    // Shows a popup menu and answers with the chosen id (0 for none); default: asynchronous at the mouse.
    std::function<void (const juce::PopupMenu&, std::function<void (int)>)> menuPresenter;
    // The latest block's left and right output peaks; default: the processor's meters.
    std::function<std::pair<float, float>()> peakFeed;
    RollClock* clock = &RollClock::system();

    // The mapping strip's lent controls (not owned; none while the strip is elsewhere).
    juce::Component* helpButton = nullptr;
    juce::Component* parameterBox = nullptr;
    juce::Component* clearButton = nullptr;
    juce::Component* learnButton = nullptr;
    void clearStripControls();
    // Places the lent controls in the strip area (only while parameterBox is there).
    void layoutStripControls();

    // ---- queries ------------------------------------------------------------------------------
    float getScale() const noexcept { return state.layout.scale; }
    int visibleEffectRows() const;
    int getPreferredHeight() const;
    bool isSlotLoaded (int slot) const;
    bool isGeneratorLoaded() const;
    const FxMixerState& getState() const noexcept { return state; }
    FxMixerState& getStateForTest() noexcept { return state; }
    void layoutRegions();
    // Effect row `row` (0..3), or the MIDI GEN row for -1, in screen coordinates.
    juce::Rectangle<int> rowScreenArea (int row) const;

    // ---- actions ------------------------------------------------------------------------------
    // The status line under "FX CHAIN", stamped now; also stamps the user activity.
    void setStatus (const juce::String& text);
    // Exchanges two slots of the chain, then tells onSlotsSwapped.
    void swapSlots (int a, int b);
    // "Automate Mix in Expression Lane" for a loaded slot.
    void automateMix (int slot);
    // The slot menu with its items enabled for this slot, and its result.
    juce::PopupMenu buildSlotMenu (int slot) const;
    void onSlotMenuResult (int slot, int result);
    // One timer tick (what the 33 ms timer runs). A resting panel (silence drawn as silence, no
    // learn glow, nothing to resize or redraw) stops its timer until `wakeIfChanged` sees a change.
    void tick();
    // For a timer that runs anyway: starts a resting panel's timer again, with a tick, when a
    // level, the learn glow, the chain, the size or the meter's look changed.
    void wakeIfChanged();
    bool isTicking() const { return isTimerRunning(); }

    // ---- component ----------------------------------------------------------------------------
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    void timerCallback() override { tick(); }
    static void paintCard (juce::Graphics& g, float width, float height, float scale);
    void paintGeneratorRow (juce::Graphics& g);
    void paintInstrumentRow (juce::Graphics& g);
    void paintEffectRow (juce::Graphics& g, int slot);
    void paintMasterSection (juce::Graphics& g);
    void pressEffectRow (const juce::MouseEvent& e, int slot, juce::Point<float> p);
    void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onResult);
    void clearSlot (int slot);
    void toggleSlotBypass (int slot);
    void updateHover (juce::Point<float> p);
    // A gain drag: the start level plus the change, clamped to -24..+6 dB.
    void setDraggedGain (std::atomic<float>& gain, float changeDb);
    std::pair<float, float> peaks() const { return peakFeed ? peakFeed() : std::make_pair (0.0f, 0.0f); }
    bool glowing() const { return glowLevel && glowLevel() >= 0.0f; }
    bool wantsResize() const;

    TonquillAudioProcessor& processor;
    FxMixerState state;
    juce::Image cardImage;  // the card's shadow ring, body and border at cardScale
    float cardScale = 0.0f;
    TimerWhileShowing showingTimer { *this, *this, 33, [this] { tick(); } };
};

} // namespace tq
