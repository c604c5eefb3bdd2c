#pragma once

// What the editor asks of the built-in instrument shell, the parameter mapping strip and the
// automation side panel. Their features fill these; until then the editor holds none and the
// steps that reach them are skipped. The editor hands each one its hooks when it is attached
// (connectBuiltInShell, connectMappingStrip, connectSidePanel).

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tq
{

// The editor's hooks for the shell and its three panels (an empty hook does nothing).
struct BuiltInShellHooks
{
    std::function<void()> onDetach;             // the shell's float button
    std::function<void()> onRedock;             // the placeholder's "Re-dock"
    std::function<void()> onParametersChanged;  // a panel changed the instrument's parameters
    std::function<void()> onBackToBrowser;      // the shell's close button and the panels' back action
    std::function<void (int kind)> onChooseInstrument;  // a panel's tab strip: 0 synth, 1 sampler, 2 SoundFont
    std::function<void()> onMidiSettings;       // the synth panel's MIDI settings button
};

class BuiltInInstrumentShell
{
public:
    virtual ~BuiltInInstrumentShell() = default;
    virtual juce::Component& getComponent() = 0;
    virtual void showSynthTab() = 0;
    virtual void showSamplerTab() = 0;
    virtual void showSoundFontTab() = 0;
    // 0 synth, 1 sampler, 2 SoundFont player.
    virtual int getSelectedTab() const { return 0; }
    // Called after the editor moved the selected panel into its floating window (true) or took
    // it back (false).
    virtual void setDetached (bool) {}
    // The panel of a tab (the editor floats it); null when there is none.
    virtual juce::Component* getPanel (int) { return nullptr; }
    virtual void setHooks (const BuiltInShellHooks&) {}
};

// The editor's hooks for the mapping strip (an empty hook does nothing).
struct MappingStripHooks
{
    std::function<void()> onNewSynth;  // "Switch Synth?"
    std::function<void()> onAutomationGuide;
    std::function<void (const juce::String& title, const juce::String& text)> onMpeGuide;
    std::function<void()> onMpeCheck;
    std::function<void (int rating)> onRatingChanged;
    std::function<void()> onMidiSettings;
    std::function<void()> onMixerToggle;
    std::function<void()> onDetachOrRedock;
    std::function<void()> onRestoreEditorSize;
    std::function<void (bool locked)> onSpaceLockChanged;
};

class ParamMappingStripView
{
public:
    virtual ~ParamMappingStripView() = default;
    virtual juce::Component& getComponent() = 0;
    virtual void refreshParamNames() = 0;
    virtual void setSynthInfo (const juce::String& name, const juce::String& text, int rating) = 0;
    virtual juce::String getSynthName() const { return {}; }
    virtual bool isLearnActive() const { return false; }
    virtual float getLearnPhase() const { return 0.0f; }
    // The detach button's state.
    virtual void setDetachedFlag (bool) {}
    // The four mapping controls the editor lends to the side panel or the mixer panel, in this
    // order: the "?" help button, the parameter box, the clear button, the "Learn" button.
    virtual std::array<juce::Component*, 4> getMappingControls() { return {}; }
    // Set once the controls live elsewhere; the strip lays itself out without them.
    virtual void setControlsMoved (bool) {}
    virtual void setHooks (const MappingStripHooks&) {}
};

// The automation side panel at the left of the synth view while a hosted synth is loaded.
class AutomationSidePanelView
{
public:
    virtual ~AutomationSidePanelView() = default;
    virtual juce::Component& getComponent() = 0;
    // The lent mapping controls (all null: released).
    virtual void setMappingControls (const std::array<juce::Component*, 4>& controls) = 0;
    // Its learn glow (see learnGlow) and its relayout request.
    virtual void setHooks (std::function<float()> glow, std::function<void()> relayout) = 0;
};

} // namespace tq
