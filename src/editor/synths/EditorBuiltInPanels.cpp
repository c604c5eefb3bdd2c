// The built-in instruments' shell and panels in the editor: made once on the processor's
// engines, placed over the synth page's work area while a built-in instrument shows there.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "instruments/panels/BuiltInPanelsHost.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

void TonquillAudioProcessorEditor::installBuiltInPanels()
{
    auto host = std::make_unique<BuiltInPanelsHost>();
    host->setEngines (&processor->builtInSynth, &processor->builtInSampler, &processor->soundFontPlayer);
    builtInShell = host.get();
    addChildComponent (*host);
    builtInSynthShell = std::move (host);
    // The hooks reach the shell when the synth views connect it.
}

void TonquillAudioProcessorEditor::placeBuiltInShell()
{
    if (builtInSynthShell == nullptr)
        return;
    // Floating content has moved out of the shell; the docked shell still fills the page.
    builtInSynthShell->setBounds (layout.workArea);
    builtInSynthShell->setVisible (activeTab == Tab::Synth && builtInShell != nullptr && builtInSynthShown);
}

} // namespace tq
