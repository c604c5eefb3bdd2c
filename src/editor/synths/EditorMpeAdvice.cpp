// The loaded synth's MPE advice and rating, and the overlay of the quick-start notice.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "editor/core/ModalOverlay.h"
#include "editor/synths/SynthAdvice.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

void TonquillAudioProcessorEditor::updateMpeCompatibilityAdvice()
{
    const auto name = processor->synthHost.getPluginName();
    auto& scanner = processor->getPluginScanner();
    // The cache is read only when the scanner holds nothing yet; if that brings no results either,
    // the catalogue stays empty and the advice is looked up from the name and the guides alone.
    if (! scanner.hasResults())
        scanner.loadScanResultsCache();
    PluginScanner::EntryList catalogue;
    if (scanner.hasResults())
        catalogue = scanner.copyAllEntries();

    const auto text = findMpeAdvice (name, catalogue, scanner.copyRemoteGuides(), scanner.getGuideTable());
    if (mappingStrip != nullptr)
        mappingStrip->setSynthInfo (name, text, rateMpeAdvice (text));
    // Kept even without a mapping strip, so the text doesn't depend on that panel existing.
    hostedSynthGuideText = text;
}

std::unique_ptr<juce::Component> TonquillAudioProcessorEditor::makeModalOverlay()
{
    ModalOverlay::Target target;
    target.window = this;
    // Both notice hooks may be unset: the hit test then answers false and a click does nothing.
    target.hitTest = [this] (int x, int y) { return hitTestMpeNoticeControls && hitTestMpeNoticeControls (x, y); };
    target.click = [this] (int x, int y)
    {
        if (handleMpeNoticeClick)
            handleMpeNoticeClick (x, y);
    };
    target.repaintWindow = [this] { repaint(); };
    return std::make_unique<ModalOverlay> (std::move (target));
}

} // namespace tq
