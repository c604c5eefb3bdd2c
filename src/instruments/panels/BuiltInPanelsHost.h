#pragma once

// The three built-in panels and their shell as one component, in the form the editor's
// instrument tracking asks for: it owns the panels, builds the shell after them and destroys
// it first, fills its bounds with the shell, and hands the panels their engines.

#include "instruments/InstrumentPanels.h"
#include "instruments/panels/BuiltInSamplerPanel.h"
#include "instruments/panels/BuiltInSoundFontPanel.h"
#include "instruments/panels/BuiltInSynthPanel.h"
#include "instruments/panels/BuiltInSynthShell.h"

#include <memory>

namespace tq
{

class BuiltInPanelsHost : public juce::Component, public BuiltInInstrumentShell
{
public:
    BuiltInPanelsHost();
    ~BuiltInPanelsHost() override;

    void setEngines(BuiltInSynth* synth, BuiltInSampler* sampler, SoundFontPlayer* player);
    // A tab strip click on any panel: 0 synth, 1 sampler, 2 SoundFont player.
    void setOnChooseInstrument(std::function<void(int)> choose);

    juce::Component& getComponent() override { return *this; }
    void showSynthTab() override { shell->showSynthTab(); }
    void showSamplerTab() override { shell->showSamplerTab(); }
    void showSoundFontTab() override { shell->showSoundFontTab(); }
    int getSelectedTab() const override { return shell->getSelectedTab(); }
    void setDetached(bool detached) override { shell->setDetached(detached); }
    juce::Component* getPanel(int tab) override { return shell->getPanel(tab); }
    // The shell's float, re-dock and close buttons, the panels' tab strips and close actions.
    void setHooks(const BuiltInShellHooks& hooks) override;

    BuiltInSynthShell& getShell() noexcept { return *shell; }
    BuiltInSynthPanel& getSynthPanel() noexcept { return synthPanel; }
    BuiltInSamplerPanel& getSamplerPanel() noexcept { return samplerPanel; }
    BuiltInSoundFontPanel& getSoundFontPanel() noexcept { return soundFontPanel; }

    void resized() override;

private:
    BuiltInSynthPanel synthPanel;
    BuiltInSamplerPanel samplerPanel;
    BuiltInSoundFontPanel soundFontPanel;
    std::unique_ptr<BuiltInSynthShell> shell;
};

}  // namespace tq
