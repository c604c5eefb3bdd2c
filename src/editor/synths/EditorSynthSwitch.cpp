// Switching instruments from the synth view: the built-in synth from the browser, "Switch
// Synth?" before a hosted synth goes, the fall-back after a hosted synth crashed, and the wiring
// of the synth views' hooks.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/synths/SynthBrowser.h"
#include "ui/ConfirmDialog.h"
#include "ui/DialogCommon.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{
namespace
{
// Shared by the chosen switch and the crash fall-back, so the strip reads the same after both.
const char* const builtInGuide = "Fully MPE compatible out of the box";

// The shell on its synth tab where the hosted view was.
void showBuiltInSynthInHostedPlace (TonquillAudioProcessorEditor& e)
{
    if (e.builtInShell == nullptr)
        return;
    e.builtInShell->showSynthTab();
    e.builtInSynthShown = true;
    // The callers may have hidden the hosted view already. Hiding a component leaves its bounds
    // alone, so they still give the place to fill.
    if (e.hostedView != nullptr)
        e.builtInShell->getComponent().setBounds (e.hostedView->getComponent().getBounds());
    e.placeBuiltInShell();
}
}

// Joins the hooks of the views to this editor's methods. The views may be absent, so each group
// that needs one is tested first. The hooks only store callbacks here and read members such as
// mixerPanel when they run, not when they are set.
void TonquillAudioProcessorEditor::installSynthViews()
{
    synthViews.ownConstrainer = getConstrainer();
    const juce::Component::SafePointer<TonquillAudioProcessorEditor> safe (this);

    isSynthContentFloating = [this] { return synthViews.floatingWindow != nullptr; };
    closeFloatingSynthContent = [this] { dockFloatingSynthContent(); };
    onUpdateMixerPanelPlacement = [this]
    {
        placeMixerPanelInEditor();
        updateMixerPanelPlacement();
    };
    onOfferOutputModeOnboarding = [this] { offerOutputModeOnboarding(); };
    hitTestMpeNoticeControls = [this] (int x, int y) { return hitTestQuickStartCard (x, y); };
    handleMpeNoticeClick = [this] (int x, int y) { clickQuickStartCard (x, y); };
    onRatingBadge = [this] { requestMpeGuide(); };

    if (auto* view = hostedPluginEditor.get())
    {
        view->onBuiltInSynthChosen = [this] { useBuiltInSynth(); };
        view->onCloseEditor = [this]
        {
            // The strip's hook is looked up at the time of the call, so it may be set or replaced
            // after this wiring without setting onCloseEditor again.
            if (synthViews.stripHooks.onNewSynth)
                synthViews.stripHooks.onNewSynth();
        };
        view->onResetSize = [this] { restoreEditorSize(); };
        view->onDetachedChanged = [this] (bool detached) { onHostedDetachedChanged (detached); };
        view->createEditor = [this]() -> std::unique_ptr<juce::Component>
        {
            auto& host = processor->synthHost;
            // Null tells the view that there is no editor to show. With a plug-in loaded, the
            // caption is set from its name before its editor is made.
            if (! host.isPluginLoaded())
                return nullptr;
            hostedPluginEditor->setCaption (host.getPluginName());
            return host.createPluginEditor();
        };
    }
    // The new-synth browser is known to the hosted view only as a general card. If the cast fails,
    // or there is no hosted view, card is null and this hook stays unset.
    if (auto* card = hostedPluginEditor != nullptr ? dynamic_cast<SynthBrowserCardOf<SynthBrowser>*> (hostedPluginEditor->getBrowser())
                                                   : nullptr)
        card->get().onBuiltInSynthChosen = [this] { useBuiltInSynth(); };

    // This hook is stored in the processor, which outlives its editors. It therefore checks a
    // SafePointer, where the view hooks above capture this: a fault reported after the editor
    // closed finds null and does nothing.
    processor->synthHost.onAudioFault = [safe] (const juce::String& name)
    {
        if (auto* e = safe.getComponent())
            e->onHostedSynthCrashed (name);
    };

    if (mixerPanel != nullptr)
    {
        mixerPanel->onAutomateParameter = [this] (int slot, const juce::String& name) { openParameterLane (slot, name); };
        mixerPanel->glowLevel = [this] { return learnGlow(); };
        mixerPanel->onClose = [this]
        {
            auto& settings = AppSettings::getInstance();
            settings.mixerPanelOpen = false;
            settings.saveSettings();
            updateMixerPanelPlacement();
            mixerPanel->setVisible (false);
            mixerNavButton.repaint();
        };
    }
    connectMappingStrip();
    connectBuiltInShell();
    connectSidePanel();
    installRollHooks();
}

// The plug-in goes before the built-in kind is set, and the hosted view is hidden before the shell
// takes over its bounds. Mixer placement, mappings and labels follow once the new instrument is in
// place.
void TonquillAudioProcessorEditor::useBuiltInSynth()
{
    takeDownHostedSynth();
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    if (hostedView != nullptr)
        hostedView->getComponent().setVisible (false);
    if (mappingStrip != nullptr)
        mappingStrip->getComponent().setVisible (false);
    showBuiltInSynthInHostedPlace (*this);
    updateMixerPanelPlacement();
    // The reset comes before refreshParamNames, so the strip does not take its names from the
    // mappings of the synth that has just gone.
    processor->resetParameterMappings();
    if (mappingStrip != nullptr)
    {
        mappingStrip->refreshParamNames();
        mappingStrip->setSynthInfo ("Tonquill Synth", builtInGuide, 0);
    }
    synthTabButton.setLabel ("Piano Roll");
    synthTabButton.repaint();
    repaint();
}

// Without a plug-in, a sampler or SoundFont player the processor plays (one a restored sketch
// chose, say) shows its panel on the synth page rather than the synth browser.
void TonquillAudioProcessorEditor::showBuiltInInstrumentOnSynthPage()
{
    // builtInSynthShown also guards against repeats: once a built-in panel is up, a later call
    // returns here and does not change the tab the user is on.
    if (builtInShell == nullptr || builtInSynthShown || processor->synthHost.isPluginLoaded())
        return;
    const auto kind = processor->getBuiltInKind();
    // Any other kind, synth and none included, returns before the flag is set or a view is hidden,
    // which leaves the page as it was.
    if (kind == BuiltInInstrumentType::sampler)
        builtInShell->showSamplerTab();
    else if (kind == BuiltInInstrumentType::soundFont)
        builtInShell->showSoundFontTab();
    else
        return;
    builtInSynthShown = true;
    if (hostedView != nullptr)
        hostedView->getComponent().setVisible (false);
    if (mappingStrip != nullptr)
        mappingStrip->getComponent().setVisible (false);
}

// Only asks: nothing is unloaded until the answer reaches onSwitchSynthAnswered, which also brings
// back the window hidden here. The dialog is handed over to the confirmDialog slot.
void TonquillAudioProcessorEditor::askSwitchSynth()
{
    // The plug-in's own window would cover the question: hidden until it is answered.
    if (hostedPluginEditor != nullptr)
        hostedPluginEditor->hideFloatWindow();
    auto ask = std::make_unique<ConfirmDialog> ("Switch Synth?", "Your current synth settings will be lost.", "Switch", true);
    ask->onResult = [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)] (bool confirmed)
    {
        if (auto* e = safe.getComponent())
            e->onSwitchSynthAnswered (confirmed);
    };
    dialog::showInSlot (*this, confirmDialog, std::move (ask));
}

void TonquillAudioProcessorEditor::onSwitchSynthAnswered (bool confirmed)
{
    dialog::dismissSlot (*this, confirmDialog);
    // This comes before the test of the answer, so that a refusal gets its plug-in window back.
    // After a yes, takeDownHostedSynth destroys that window straight away.
    if (hostedPluginEditor != nullptr)
        hostedPluginEditor->showFloatWindow();
    if (! confirmed)
        return;
    takeDownHostedSynth();
    // With none chosen, showBuiltInInstrumentOnSynthPage falls through to its early return, so no
    // built-in panel takes the page from the hosted view shown below.
    processor->setBuiltInKind (BuiltInInstrumentType::none);
    hideBuiltInSynthShell();  // docks floating content first
    updateMixerPanelPlacement();
    if (hostedView != nullptr)
        hostedView->getComponent().setVisible (true);
    if (mappingStrip != nullptr)
        mappingStrip->setSynthInfo ({}, {}, 0);
    synthTabButton.setLabel ("Synth");
    resized();
    repaint();
}

// Reached through the onAudioFault hook. The processor and the strip move to the built-in synth
// whatever page is showing. The names are refreshed after the mappings are reset, in the same
// order as in useBuiltInSynth.
void TonquillAudioProcessorEditor::onHostedSynthCrashed (const juce::String& pluginName)
{
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    processor->resetParameterMappings();
    if (mappingStrip != nullptr)
    {
        mappingStrip->refreshParamNames();
        mappingStrip->setSynthInfo ("Tonquill Synth", builtInGuide, 0);
    }
    // With the roll on screen the synth page is not in view, so its components stay as they are
    // and the user is not taken away from the roll. Otherwise the shell replaces the hosted view
    // at once.
    if (! roll.isVisible())
    {
        if (hostedView != nullptr)
            hostedView->getComponent().setVisible (false);
        showBuiltInSynthInHostedPlace (*this);
        updateMixerPanelPlacement();
        if (mappingStrip != nullptr)
            mappingStrip->getComponent().setVisible (false);
    }
    roll.showHint (pluginName + " crashed while processing audio and was unloaded. The built-in synth is active; "
                                "reload the plugin to try again.",
                   9000);
}

} // namespace tq
