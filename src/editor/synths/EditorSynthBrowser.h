#pragma once

// Wiring of the synth browser to the editor window: the processor's scanner, the built-in
// instrument choices, the scan-path settings, the editor's deep-scan request and the scanner's
// list-changed notice. Loading a plug-in (onPluginChosen), Browse and Help are the hosted
// plug-in view's and stay as the owner sets them.

namespace tq
{

class SynthBrowser;
class TonquillAudioProcessorEditor;

void connectSynthBrowser (TonquillAudioProcessorEditor& editor, SynthBrowser& browser);

} // namespace tq
