/*
 * Connects three instrument panels to one shell and passes on what the editor supplies. The
 * constructor gives the shell the panels' addresses, and the destructor undoes that link in the
 * opposite order. Engines, the tab choice and the shell hooks are then set through separate calls,
 * and each can be replaced by calling again.
 */
#include "instruments/panels/BuiltInPanelsHost.h"

namespace tq
{

BuiltInPanelsHost::BuiltInPanelsHost()
{
    shell = std::make_unique<BuiltInSynthShell>(&synthPanel, &samplerPanel, &soundFontPanel);
    addAndMakeVisible(*shell);
}

BuiltInPanelsHost::~BuiltInPanelsHost()
{
    // A panel floating in the editor's window is no longer the shell's child; take it back
    // before the shell goes, so no parent keeps a dangling child.
    for (auto* p : { static_cast<juce::Component*>(&synthPanel), static_cast<juce::Component*>(&samplerPanel),
                     static_cast<juce::Component*>(&soundFontPanel) })
        if (auto* parent = p->getParentComponent())
            parent->removeChildComponent(p);
    shell.reset();
}

void BuiltInPanelsHost::setEngines(BuiltInSynth* synth, BuiltInSampler* sampler, SoundFontPlayer* player)
{
    synthPanel.setProcessor(synth);
    samplerPanel.setProcessor(sampler);
    soundFontPanel.setPlayer(player);
}

// Two panels get copies and the last takes the original by move, so the move has to stay last.
void BuiltInPanelsHost::setOnChooseInstrument(std::function<void(int)> choose)
{
    synthPanel.onSelectInstrument = choose;
    samplerPanel.onSelectInstrument = choose;
    soundFontPanel.onSelectInstrument = std::move(choose);
}

// The last call here also replaces any handler given earlier through setOnChooseInstrument.
void BuiltInPanelsHost::setHooks(const BuiltInShellHooks& hooks)
{
    shell->onFloat = hooks.onDetach;
    shell->onRedock = hooks.onRedock;
    shell->onClose = hooks.onBackToBrowser;
    synthPanel.onClose = hooks.onBackToBrowser;
    synthPanel.onBack = hooks.onBackToBrowser;
    samplerPanel.onClose = hooks.onBackToBrowser;
    soundFontPanel.onClose = hooks.onBackToBrowser;
    setOnChooseInstrument(hooks.onChooseInstrument);
}

void BuiltInPanelsHost::resized() { shell->setBounds(getLocalBounds()); }

}  // namespace tq
