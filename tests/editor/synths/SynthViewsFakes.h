#pragma once

// A shell with three plain panels, a mapping strip with four plain controls and a side panel,
// each recording what the editor asks of it, standing in for the built-in instruments' shell,
// the mapping strip and the automation side panel.

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "instruments/InstrumentPanels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq::test
{

// The panels start hidden, and picking a tab changes only the number and the shell's own
// visibility, not the panels'.
struct FakeShell : juce::Component, BuiltInInstrumentShell
{
    FakeShell()
    {
        for (auto& p : panels)
            addChildComponent (p);
    }
    juce::Component& getComponent() override { return *this; }
    void showSynthTab() override { show (0); }
    void showSamplerTab() override { show (1); }
    void showSoundFontTab() override { show (2); }
    int getSelectedTab() const override { return tab; }
    // Docking takes back only panels that now have another parent; detaching just records the
    // request and leaves moving them to the caller.
    void setDetached (bool d) override
    {
        detached = d;
        calls.add (d ? "detached" : "docked");
        if (! d)
            for (auto& p : panels)
                if (p.getParentComponent() != this)
                    addChildComponent (p);
    }
    // Any index outside 0 to 2 gives null.
    juce::Component* getPanel (int t) override { return t >= 0 && t <= 2 ? &panels[static_cast<size_t> (t)] : nullptr; }
    void setHooks (const BuiltInShellHooks& h) override { hooks = h; }

    void show (int t)
    {
        tab = t;
        setVisible (true);
        calls.add ("tab " + juce::String (t));
    }

    std::array<juce::Component, 3> panels;
    int tab = 0;
    bool detached = false;
    BuiltInShellHooks hooks;
    juce::StringArray calls;
};

struct FakeStrip : juce::Component, ParamMappingStripView
{
    juce::Component& getComponent() override { return *this; }
    void refreshParamNames() override { ++refreshes; }
    void setSynthInfo (const juce::String& n, const juce::String& t, int r) override
    {
        name = n;
        text = t;
        rating = r;
    }
    juce::String getSynthName() const override { return name; }
    bool isLearnActive() const override { return learning; }
    float getLearnPhase() const override { return phase; }
    void setDetachedFlag (bool d) override { detachedFlag = d; }
    std::array<juce::Component*, 4> getMappingControls() override
    {
        return { &controls[0], &controls[1], &controls[2], &controls[3] };
    }
    void setControlsMoved (bool moved) override { controlsMoved = moved; }
    void setHooks (const MappingStripHooks& h) override { hooks = h; }

    juce::String name, text;
    // Starts at -1 so that a rating of 0 sent by the editor differs from none sent at all.
    int rating = -1, refreshes = 0;
    bool learning = false, detachedFlag = false, controlsMoved = false;
    float phase = 0.0f;
    std::array<juce::Component, 4> controls;
    MappingStripHooks hooks;
};

struct FakeSidePanel : juce::Component, AutomationSidePanelView
{
    juce::Component& getComponent() override { return *this; }
    void setMappingControls (const std::array<juce::Component*, 4>& c) override { lent = c; }
    void setHooks (std::function<float()> g, std::function<void()> r) override
    {
        glow = std::move (g);
        relayout = std::move (r);
    }

    // Borrowed controls, all null until the first setMappingControls.
    std::array<juce::Component*, 4> lent {};
    std::function<float()> glow;
    std::function<void()> relayout;
};

// Gives the editor a fake shell (which it owns) and the strip, both with the editor's hooks.
inline FakeShell& attachFakes (TonquillAudioProcessorEditor& e, FakeStrip& strip)
{
    auto owned = std::make_unique<FakeShell>();
    // Taken before the move below; the heap object stays put, so the reference holds while the
    // editor owns the shell.
    auto& shell = *owned;
    // The pointer is set before connectBuiltInShell, and the strip's likewise before
    // connectMappingStrip, so each connect step has a view to give its hooks to.
    e.builtInShell = &shell;
    e.builtInSynthShell = std::move (owned);
    e.addChildComponent (shell);
    e.connectBuiltInShell();
    e.mappingStrip = &strip;
    e.connectMappingStrip();
    // Added hidden, and not owned: the caller's strip must outlast the editor's use of it.
    e.addChildComponent (strip);
    return shell;
}

} // namespace tq::test
