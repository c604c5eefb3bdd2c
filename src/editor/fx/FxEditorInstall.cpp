// The editor window's effect editors and plug-in loader: docked frames open over the synth
// view (else over the window), the pickers read the processor's scanner, and the chain and
// generator slot close their editors through them before freeing a plug-in.

#include "editor/TonquillAudioProcessorEditor.h"
#include "editor/fx/FxPluginLoader.h"
#include "editor/fx/FxSlotEditors.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "processor/TonquillAudioProcessor.h"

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
    fxLoader->rowScreenArea = [this] (int) { return getScreenBounds().withSizeKeepingCentre (1, 1); };
    fxLoader->installMissingNotice();
}

} // namespace tq
