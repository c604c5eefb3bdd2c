// The synth view around the hosted plug-in and the built-in shell: floating the built-in
// instrument and docking it back, the side panel and where the mapping controls live, and the
// one-time output-mode question.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "app/StandaloneSession.h"
#include "editor/core/EditorDeferred.h"
#include "ui/DialogCommon.h"
#include "editor/dialogs/ModeOnboardingDialog.h"
#include "editor/fx/FxMixerPanel.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

// Builds the window and its content host, lends the shell's selected panel to the host, then tells
// the shell it is detached. A non-null floatingWindow is what counts as floating, here and in the
// isSynthContentFloating hook, so a second call while floating does nothing.
void TonquillAudioProcessorEditor::openDetachedSynthWindow()
{
    auto& v = synthViews;
    if (v.floatingWindow != nullptr)
        return;
    const int tab = builtInShell != nullptr ? builtInShell->getSelectedTab() : 0;
    v.floatingHost = makeFloatContentHost();
    const juce::Component::SafePointer<TonquillAudioProcessorEditor> safe (this);
    v.floatingWindow = std::make_unique<DetachedSynthWindow> (tab != 0 ? "Tonquill Sampler" : "Tonquill Synth", [safe]
    {
        if (safe != nullptr)
            safe->dockFloatingSynthContent();
    });
    auto& host = *v.floatingHost;
    host.onRedock = [safe]
    {
        if (safe != nullptr)
            safe->dockFloatingSynthContent();
    };
    // The setting is flipped and saved even if the editor has gone. Only the change to the window
    // needs a live editor with a window still open.
    host.onPinToggled = [safe]
    {
        auto& settings = AppSettings::getInstance();
        settings.detachedSynthOnTop = ! settings.detachedSynthOnTop;
        settings.saveSettings();
        // The EWMH above state: changing the framework's own flag would recreate the window.
        if (safe != nullptr && safe->synthViews.floatingWindow != nullptr)
            setFloatWindowKeepAbove (*safe->synthViews.floatingWindow, settings.detachedSynthOnTop);
    };
    host.onSpaceToggled = [safe]
    {
        if (safe == nullptr)
            return;
        if (safe->mappingStrip != nullptr)
            safe->mappingStrip->refreshParamNames();
        if (safe->builtInSynthShell != nullptr)
            safe->builtInSynthShell->repaint();
    };
    // Tabs 0 and 1 ask for their own panel and any other value asks for panel 2, so a selected tab
    // of 3 would still give a valid request. A null panel leaves the host without content.
    if (builtInShell != nullptr)
        if (auto* panel = builtInShell->getPanel (tab == 0 || tab == 1 ? tab : 2))
            host.setContent (panel, true);
    host.resized();

    auto& window = *v.floatingWindow;
    // The host belongs to synthViews.floatingHost, so the window must take it as non-owned. If the
    // window owned it too, it would be deleted twice.
    if (window.getContentComponent() != &host)
    {
        window.clearContentComponent();
        window.setContentNonOwned (&host, false);
    }
    host.setVisible (true);
    window.centreWithSize (1020, 840);
    window.setVisible (true);
    if (builtInShell != nullptr)
        builtInShell->setDetached (true);
}

// Both ways back, closing the window and the host's redock, end here. A call while docked returns
// at once, so callers need not check first.
void TonquillAudioProcessorEditor::dockFloatingSynthContent()
{
    auto& v = synthViews;
    if (v.floatingWindow == nullptr)
        return;
    v.floatingWindow->setVisible (false);
    // The panel goes back to the shell before the host that held it goes.
    if (builtInShell != nullptr)
        builtInShell->setDetached (false);
    // The window goes before the host because it points to the host as its content without owning
    // it.
    v.floatingWindow.reset();
    v.floatingHost.reset();
    if (builtInSynthShell != nullptr)
        builtInSynthShell->toFront (false);
    repaint();
}

// The side panel shows only on the synth tab and only while the strip has a synth name. The layout
// runs again only when that changes, but the placement is updated on each call, because it reads
// the visibility settled here.
void TonquillAudioProcessorEditor::updateSidePanelVisibility()
{
    if (auto* side = synthViews.sidePanel)
    {
        const bool wanted = activeTab == Tab::Synth && mappingStrip != nullptr && mappingStrip->getSynthName().isNotEmpty();
        auto& c = side->getComponent();
        if (c.isVisible() != wanted)
        {
            c.setVisible (wanted);
            resized();
        }
    }
    updateMixerPanelPlacement();
}

// The strip's mapping controls are single components with one parent at a time, lent to the side
// panel (1) while it is visible and to the mixer panel (2) otherwise. Going from 2 to 1, the mixer
// drops its pointers first, then the side panel adopts the controls. From 0 there is no earlier
// holder to clear.
void TonquillAudioProcessorEditor::updateMixerPanelPlacement()
{
    auto& v = synthViews;
    const bool sideShown = v.sidePanel != nullptr && v.sidePanel->getComponent().isVisible();
    const int wanted = sideShown ? 1 : 2;
    // Repeated calls with the same answer stop here, so this can be called after any change of
    // view without moving the controls again.
    if (wanted == v.mappingPlacement || mappingStrip == nullptr)
        return;
    if (v.mappingPlacement == 1 && v.sidePanel != nullptr)
        v.sidePanel->setMappingControls ({});
    else if (v.mappingPlacement == 2 && mixerPanel != nullptr)
    {
        mixerPanel->clearStripControls();
        mixerPanel->repaint();
    }
    v.mappingPlacement = wanted;
    mappingStrip->setControlsMoved (true);
    mappingStrip->getComponent().resized();
    const auto controls = mappingStrip->getMappingControls();
    if (wanted == 2)
    {
        if (mixerPanel == nullptr)
            return;
        // The indexes rely on the order in which getMappingControls returns the controls. A change
        // of order there has to be matched here.
        mixerPanel->helpButton = controls[0];
        mixerPanel->parameterBox = controls[1];
        mixerPanel->clearButton = controls[2];
        mixerPanel->learnButton = controls[3];
        // Adding a component to a new parent takes it out of the old one, so no separate removal
        // is needed. Null entries are skipped.
        for (auto* c : controls)
            if (c != nullptr)
                mixerPanel->addAndMakeVisible (c);
        mixerPanel->layoutStripControls();
        mixerPanel->repaint();
    }
    else
    {
        // No null test is needed: wanted is 1 only when sidePanel exists and is visible.
        auto& side = v.sidePanel->getComponent();
        for (auto* c : controls)
            if (c != nullptr)
                side.addAndMakeVisible (c);
        v.sidePanel->setMappingControls (controls);
        side.resized();
        side.repaint();
    }
}

// Asks nothing while the dialog is already up, once a mode has been chosen, or when state was
// restored.
void TonquillAudioProcessorEditor::offerOutputModeOnboarding()
{
    if (onboardingDialog != nullptr || processor->outputModeChosen.load() || processor->hasRestoredState.load())
        return;
    auto offer = makeModeOnboardingDialog();
    offer->onChoose = [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)] (int mode)
    {
        setOutputMode (safe, mode);
    };
    dialog::showInSlot (*this, onboardingDialog, std::move (offer));
}

// Takes a SafePointer because the dialog's callback captures no this. A choice that arrives after
// the editor has gone is dropped.
void TonquillAudioProcessorEditor::setOutputMode (juce::Component::SafePointer<TonquillAudioProcessorEditor> editor, int mode)
{
    auto* e = editor.getComponent();
    if (e == nullptr)
        return;
    e->processor->midiOutputMode.exchange (mode);
    // The pill tells mode 1 from all the others: 1 gives true, while 0 or 2 gives false.
    e->outputModePill.values.pitchWheelMode = mode == 1;
    e->outputModePill.repaint();
    e->resized();
    // Set before keepState runs, so that the state written there already counts the question as
    // answered.
    e->processor->outputModeChosen.store (true);
    // Written now: a first run that ends before its next save would otherwise ask again.
    if (StandaloneSession::keepState)
        StandaloneSession::keepState();
    // The dialog is inside its own click: it goes after the click returns. Hidden now, it takes
    // no press that comes before its removal runs.
    if (e->onboardingDialog != nullptr)
        e->onboardingDialog->setVisible (false);
    callAsyncIfAlive (*e, [] (TonquillAudioProcessorEditor& ed)
    {
        // Tested again because the slot may have been emptied between the click and this call.
        if (ed.onboardingDialog != nullptr)
        {
            ed.removeChildComponent (ed.onboardingDialog.get());
            ed.onboardingDialog.reset();
        }
        ed.repaint();
    });
}

} // namespace tq
