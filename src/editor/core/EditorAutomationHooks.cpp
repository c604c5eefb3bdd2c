// The mapping strip's and the mixer's parameter hooks: the automation lane of a mappable slot,
// the guide dialogs, the MPE guide request, the rating badge and the learn glow.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "ui/DialogCommon.h"
#include "editor/dialogs/MpeGuideDialog.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

// While learning, the level swings between 0.05 and 0.55 (0.3 plus or minus 0.25). The -1 for "not
// learning" lies outside that range, so it cannot be taken for a dim glow.
float learnGlowLevel (bool learning, float phase)
{
    return learning ? std::sin (phase) * 0.25f + 0.3f : -1.0f;
}

void TonquillAudioProcessorEditor::openParameterLane (int slot, const juce::String& suggestedName)
{
    // The tab changes before the slot is checked, so a slot outside 0 to 127 still brings the roll
    // forward but opens no lane.
    setActiveTab (Tab::PianoRoll);
    if (slot < 0 || slot > 127)
        return;
    // Read before showParameterLane, which can open the panel; activity is noted only when the
    // panel goes from closed to open.
    const bool wasOpen = roll.expressionPanelOpen;
    roll.showParameterLane (slot, suggestedName);
    if (! wasOpen && roll.expressionPanelOpen)
        roll.noteUserActivity();
}

void TonquillAudioProcessorEditor::showGuideDialog (const juce::String& title, const juce::String& text)
{
    // The hosted plug-in's floating window stays hidden while the guide is up, and onClose shows
    // it again.
    if (hostedPluginEditor != nullptr)
        hostedPluginEditor->hideFloatWindow();
    auto guide = std::make_unique<MpeGuideDialog> (title, text);
    // The callback can run after the editor is gone, so it holds a safe pointer rather than this.
    guide->onClose = [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)]
    {
        auto* e = safe.getComponent();
        if (e == nullptr)
            return;
        if (e->guideDialog != nullptr)
            dialog::dismissSlot (*e, e->guideDialog);
        if (e->hostedPluginEditor != nullptr)
            e->hostedPluginEditor->showFloatWindow();
    };
    dialog::showInSlot (*this, guideDialog, std::move (guide));
}

void TonquillAudioProcessorEditor::showAutomationGuide()
{
    showGuideDialog ("Parameter Automation",
                     "Pick a Param slot -- or let Learn take the first free one,Click Learn -- it glows green with a countdown,"
                     "Turn ONE knob on the synth or an FX plugin,It binds on the first move and shows Bound: <name>,"
                     "Confirm in the Param dropdown -- then automate from your DAW,Use the X button to remove a mapping,"
                     "The built-in Synth / Sampler / SF Loader are early beta -- work in progress");
}

void TonquillAudioProcessorEditor::requestMpeGuide()
{
    const auto shown = mappingStrip != nullptr ? mappingStrip->getSynthName() : juce::String();
    // The title is replaced only when the strip names a synth and a plug-in is loaded; otherwise
    // the hook below gets the title kept from before.
    if (shown.isNotEmpty() && processor->synthHost.isPluginLoaded())
    {
        updateMpeCompatibilityAdvice();
        synthViews.mpeGuideTitle = shown;
    }
    if (! synthViews.stripHooks.onMpeGuide)
        return;
    // A copy, so the general advice filled in for an empty text does not overwrite
    // hostedSynthGuideText.
    auto text = hostedSynthGuideText;
    if (text.isEmpty())
        text = "No specific MPE guide for this synth yet, Enable MPE in the synth's settings, "
               "Set its MPE pitch bend range to 48 (match the MPE pill)";
    synthViews.stripHooks.onMpeGuide (synthViews.mpeGuideTitle, text);
}

float TonquillAudioProcessorEditor::learnGlow() const
{
    // Without a mapping strip this gives -1, the same as when nothing is being learned.
    return mappingStrip != nullptr ? learnGlowLevel (mappingStrip->isLearnActive(), mappingStrip->getLearnPhase())
                                   : learnGlowLevel (false, 0.0f);
}

void TonquillAudioProcessorEditor::onMappingRatingChanged (int rating)
{
    if (hostedPluginEditor != nullptr)
    {
        hostedPluginEditor->mpeRating = rating;
        hostedPluginEditor->repaint();
    }
    // Runs with or without a hosted editor, unlike the badge update above.
    updateSidePanelVisibility();
}

} // namespace tq
