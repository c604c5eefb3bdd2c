#pragma once

// The editors of the effect slots and of the MIDI generator: per slot one docked frame or one
// floating window, and one generator window. Buttons of frames and windows post their action
// (a safe pointer to this object and the slot) so no window is deleted inside its own handler.
// The chain and the generator slot call releaseSlotEditors / releaseGeneratorEditor before
// they free an instance; editors and instances are freed through the hosted teardown queue, so
// no editor outlives its plug-in. Message thread only.

#include "editor/fx/FxEditorFrame.h"
#include "editor/fx/FxEditorWindow.h"
#include "hosting/FloatWindows.h"
#include "processor/plugins/FxChain.h"
#include "processor/plugins/MidiGeneratorSlot.h"

#include <array>
#include <functional>
#include <memory>

namespace tq
{

class FxSlotEditors
{
public:
    FxSlotEditors (FxChain& chain, MidiGeneratorSlot& generator);
    // Deletes the generator window, the floating windows and the docked frames.
    ~FxSlotEditors();

    // Sets the chain's and the generator's release callbacks to this object (and clears them
    // again on destruction).
    void installReleaseCallbacks();

    // Brings an existing window or frame of the slot to the front, else docks a new editor.
    void openSlotEditor (int slot);
    void dockSlotEditor (int slot, std::unique_ptr<juce::Component> editor);
    void floatSlotEditor (int slot);
    void redockSlotEditor (int slot);
    void closeDockedEditor (int slot);
    void closeFloatWindow (int slot);

    void openGeneratorEditor();
    void makeGeneratorWindow (const juce::String& name);
    void closeGeneratorWindow();

    // Before a slot's or the generator's plug-in is freed: closes its window, then its frame.
    void releaseSlotEditors (int slot);
    void releaseGeneratorEditor();
    // Two slots exchanged their plug-ins: their frames and windows go with them.
    void swapSlotEditors (int a, int b);

    bool isSlotLoaded (int slot) const;
    bool isMidiOn (int slot) const;
    void setMidiOn (int slot, bool on);

    FxEditorFrame* getDockedFrame (int slot) const;
    FxEditorWindow* getFloatWindow (int slot) const;
    GenFloatWindow* getGeneratorWindow() const { return generatorWindow.get(); }

    // Docked editors open in dockHost while it is visible, else in fallbackHost.
    juce::Component* dockHost = nullptr;
    juce::Component* fallbackHost = nullptr;

    // Makes a plug-in's editor: nothing when the plug-in offers none or one is already active.
    static std::unique_ptr<juce::Component> makePluginEditor (juce::AudioProcessor& plugin);

private:
    template <typename Action>
    void post (int slot, Action action);
    static bool validSlot (int slot) { return slot >= 0 && slot < FxChain::kNumSlots; }
    // Hands the generator's editor to the teardown queue, then deletes its window.
    void closeGenerator();

    FxChain& chain;
    MidiGeneratorSlot& generator;
    bool installed = false;
    std::array<std::unique_ptr<FxEditorFrame>, FxChain::kNumSlots> frames;
    std::array<std::unique_ptr<FxEditorWindow>, FxChain::kNumSlots> windows;
    std::unique_ptr<GenFloatWindow> generatorWindow;
    std::unique_ptr<juce::Component> generatorEditor;  // shown in generatorWindow, not owned by it

    JUCE_DECLARE_WEAK_REFERENCEABLE (FxSlotEditors)
    JUCE_DECLARE_NON_COPYABLE (FxSlotEditors)
};

} // namespace tq
