// The editor's mapping strip and automation side panel: made hidden at construction, bound to
// the processor, placed by the layout, and the tick's step that re-lays the hosted view out
// when the strip shows without a synth.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "editor/hosted/HostedPluginEditor.h"
#include "editor/mapping/AutomationSidePanel.h"
#include "editor/mapping/ParamMappingStrip.h"

namespace tq
{

void TonquillAudioProcessorEditor::installMappingPanels()
{
    auto side = std::make_unique<AutomationSidePanel>();
    synthViews.sidePanel = side.get();
    addChildComponent (*side);
    ownedSidePanel = std::move (side);

    auto strip = std::make_unique<ParamMappingStrip>();
    strip->processor = processor;
    strip->refreshParamNames();
    mappingStrip = strip.get();
    addChildComponent (*strip);
    ownedMappingStrip = std::move (strip);

    tickHooks.mappingStrip = [this, last = false]() mutable
    {
        const bool bare = mappingStrip != nullptr && mappingStrip->getComponent().isVisible() && mappingStrip->getSynthName().isEmpty();
        if (bare == last)
            return;
        last = bare;
        if (hostedPluginEditor != nullptr)
        {
            hostedPluginEditor->resized();
            hostedPluginEditor->repaint();
        }
    };
}

void TonquillAudioProcessorEditor::placeMappingPanels()
{
    if (mappingStrip != nullptr && mappingStrip->getComponent().isVisible())
        mappingStrip->getComponent().setBounds (layout.strip);
    if (auto* side = synthViews.sidePanel; side != nullptr && side->getComponent().isVisible())
        side->getComponent().setBounds (layout.sidePanel);
}

} // namespace tq
