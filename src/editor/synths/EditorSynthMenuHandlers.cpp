// The synth tab's unload menu, and taking the hosted synth down in the one order every unload
// uses.

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "ui/WindowMenuOptions.h"

#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

// The view lets go of its window and editor before the plug-in is unloaded, since an editor a
// plug-in made must not outlive it. Without a hosted view the unload still runs. What plays next
// is left to the caller.
void TonquillAudioProcessorEditor::takeDownHostedSynth()
{
    if (hostedView != nullptr)
    {
        hostedView->destroyFloatWindow();
        hostedView->clearHostedEditor();
    }
    processor->synthHost.unloadPlugin();
}

juce::PopupMenu TonquillAudioProcessorEditor::buildUnloadSynthMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (processor->synthHost.getPluginName());
    menu.addItem (1, "Unload Synth");
    return menu;
}

void TonquillAudioProcessorEditor::showUnloadSynthMenu()
{
    if (! processor->synthHost.isPluginLoaded())
        return;
    // The answer may come after the editor has gone, so the callback holds a SafePointer instead
    // of a bare this.
    showWindowMenu (buildUnloadSynthMenu(), windowMenuOptions (synthTabButton),
                    [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)] (int id)
                    {
                        if (auto* e = safe.getComponent())
                            e->onUnloadSynthMenuResult (id);
                    });
}

void TonquillAudioProcessorEditor::onUnloadSynthMenuResult (int id)
{
    // Id 1 is the item from buildUnloadSynthMenu. A menu closed without a choice gives 0 and
    // changes nothing.
    if (id != 1)
        return;
    takeDownHostedSynth();
    setActiveTab (Tab::PianoRoll);
    synthTabButton.setLabel ("Synth");
    synthTabButton.repaint();
    repaint();
}

} // namespace tq
