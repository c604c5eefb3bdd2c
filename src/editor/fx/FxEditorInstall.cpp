// The editor window's effect editors and plug-in loader: docked frames open over the synth
// view (else over the window), the pickers read the processor's scanner, and the chain and
// generator slot close their editors through them before freeing a plug-in.

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/fx/FxPluginLoader.h"
#include "editor/fx/FxSlotEditors.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

void TonquillAudioProcessorEditor::installFxEditors()
{
    auto& p = *processor;
    fxEditors = std::make_unique<FxSlotEditors> (p.fxChain, p.midiGenerator);
    fxEditors->dockHost = hostedPluginEditor.get();
    fxEditors->fallbackHost = this;
    fxEditors->installReleaseCallbacks();

    fxLoader = std::make_unique<FxPluginLoader> (p.fxChain, p.midiGenerator, p.synthHost.getFormatManager(), *fxEditors);
    fxLoader->scanner = &p.getPluginScanner();
    fxLoader->updateReportedLatency = [&p] { p.refreshFxLatency(); };
    fxLoader->installMissingNotice();
    connectMixerPanelToFxEditors();
}

void TonquillAudioProcessorEditor::connectMixerPanelToFxEditors()
{
    // The panel only asks; the loader and the editors act. Removing a slot or the generator
    // closes its editors through the chain's release callbacks installed above.
    // A picker's call-out points at the pressed row, or at the window's centre without the panel.
    auto* panel = mixerPanel.get();
    fxLoader->rowScreenArea = [this, panel] (int row)
    {
        return panel != nullptr && panel->isVisible() ? panel->rowScreenArea (row)
                                                      : getScreenBounds().withSizeKeepingCentre (1, 1);
    };
    if (panel == nullptr)
        return;
    fxLoader->showStatus = [panel] (const juce::String& text) { panel->setStatus (text); };
    fxLoader->repaintPanel = [panel] { panel->repaint(); };

    panel->onAddEffect = [this] (int slot) { fxLoader->openEffectPicker (slot); };
    panel->onOpenEffectEditor = [this] (int slot) { fxEditors->openSlotEditor (slot); };
    panel->onAddGenerator = [this] { fxLoader->openGeneratorPicker(); };
    panel->onOpenGeneratorEditor = [this] { fxEditors->openGeneratorEditor(); };
    panel->onSlotsSwapped = [this] (int a, int b) { fxEditors->swapSlotEditors (a, b); };
}

} // namespace tq
