// The editor window's side of choosing the instrument: the synth view's wiring, the synth menu,
// the VST3 chooser, starting a plug-in load, its completion and docking the loaded plug-in's
// editor.

#include "app/FileChoosers.h"
#include "editor/synths/EditorSynthBrowser.h"
#include "editor/synths/SynthBrowser.h"
#include "editor/seams/SynthBrowserCard.h"
#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/core/EditorDisplayUnder.h"
#include "editor/core/EditorSizing.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "editor/hosted/SynthLoadRules.h"
#include "hosting/PluginScanner.h"
#include "processor/plugins/LoadBreadcrumbs.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "ui/WindowMenuOptions.h"

namespace tq
{

juce::String TonquillAudioProcessorEditor::pluginDisplayName (const juce::String& path)
{
    return displayNameOfPluginPath (path);
}

// Builds the hosted view, wires its callbacks, then builds the browser card from them. The view's
// handlers have to be set before the card is made, because the card's browser receives copies of
// them and would otherwise get empty functions.
void TonquillAudioProcessorEditor::installHostedPluginEditor()
{
    hostedPluginEditor = std::make_unique<HostedPluginEditor>();
    auto& view = *hostedPluginEditor;
    // A second, non-owning pointer to the view that hostedPluginEditor owns; it is valid only as
    // long as that object lives.
    hostedView = &view;
    view.scanner = &processor->getPluginScanner();
    addChildComponent (view);
    view.onBrowse = [this] { showSynthMenu(); };
    view.onPluginChosen = [this] (const juce::File& file) { startSynthLoad (file.getFullPathName(), SynthLoadSource::browser); };
    view.onSettings = [this] { showPluginScanPaths (nullptr); };
    view.onBuiltInSynthChosen = [this] { onSynthMenuResult (50); };
    view.onSamplerChosen = [this] { onSynthMenuResult (50); };
    // The hook is tested at each click instead of being copied now, so it can be set after this
    // method has run.
    view.onHelp = [this] { if (onShowSynthHelp) onShowSynthHelp(); };
    // The close glyph's question, the size reset, the detach report and the editor request are
    // the synth views' (installSynthViews).
    view.onRatingBadge = [this] { if (onRatingBadge) onRatingBadge(); };
    view.onCheckMpe = [this] { if (onCheckMpe) onCheckMpe(); };
    view.onSpaceLockToggled = [this] { if (mappingStrip != nullptr) mappingStrip->refreshParamNames(); };
    // Closes the float window, drops the current editor and asks for a new one. The new editor is
    // created inside the afterReleasedEditorFreed callback and not directly after the clear, and
    // the safe pointer covers an editor window that is gone by then.
    reopenHostedEditor = [this]
    {
        hostedPluginEditor->destroyFloatWindow();
        hostedPluginEditor->clearHostedEditor();
        hostedPluginEditor->afterReleasedEditorFreed ([safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)] (HostedPluginEditor& v)
        {
            if (auto* e = safe.getComponent())
            {
                auto& host = e->processor->synthHost;
                v.setHostedEditor (host.createPluginEditor(), host.getPluginName());
            }
        });
    };
    // The host calls this before it releases the plug-in, so that the plug-in's editor is taken
    // down first. On any thread but the message thread it returns at once, since components may
    // only be touched there.
    processor->synthHost.onBeforeRelease = [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)]
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return;
        if (auto* e = safe.getComponent(); e != nullptr && e->hostedPluginEditor != nullptr)
        {
            e->hostedPluginEditor->destroyFloatWindow();
            e->hostedPluginEditor->clearHostedEditor();
        }
    };
    // The browser card: scanner, settings anchor, deep-scan question and list changes come from
    // connectSynthBrowser; its clicks go where the panel's own do. Help stays disabled until the
    // help feature sets onShowSynthHelp.
    auto card = std::make_unique<SynthBrowserCardOf<SynthBrowser>> (std::make_unique<SynthBrowser>());
    auto& browser = card->get();
    // Has to come before the assignments below: it sets its own built-in and sampler handlers,
    // which the view's then replace.
    connectSynthBrowser (*this, browser);
    browser.onPluginChosen = view.onPluginChosen;
    browser.onBrowse = view.onBrowse;
    browser.onBuiltInSynthChosen = view.onBuiltInSynthChosen;
    browser.onSamplerChosen = view.onSamplerChosen;
    // Run again because the plug-in and Browse handlers were not yet set when connectSynthBrowser
    // made the same call.
    browser.updateWiredButtons();
    view.setBrowser (std::move (card));
    onShowMpeAdvice = [this] { updateMpeCompatibilityAdvice(); };
    sketchHooks.hideHostedWindow = [this] { hideHostedSynthForModal(); };
    sketchHooks.showHostedWindow = [this] { restoreHostedSynthAfterModal(); };
    if (smartZOrderListener != nullptr)
        smartZOrderListener->hostedView = [this]() -> HostedView* { return hostedView; };
}

// Gives the hosted view the whole work area, but shows it only on the Synth tab and only while the
// built-in shell is not taking that place. Bounds are set even when it stays hidden, so it has the
// right size once shown.
void TonquillAudioProcessorEditor::placeHostedView()
{
    placeMappingPanels();
    placeBuiltInShell();
    if (hostedPluginEditor == nullptr)
        return;
    hostedPluginEditor->setBounds (layout.workArea);
    const bool shellShown = builtInShell != nullptr && builtInSynthShown;
    hostedPluginEditor->setVisible (activeTab == Tab::Synth && ! shellShown);
}

// ---- synth menu ----------------------------------------------------------------------------------

juce::PopupMenu TonquillAudioProcessorEditor::buildSynthMenu()
{
    // Results in memory are used first, then the cache; a quick scan starts only when both have
    // nothing and there is a view to run it.
    auto& scanner = processor->getPluginScanner();
    if (! scanner.hasResults() && ! scanner.loadScanResultsCache() && hostedPluginEditor != nullptr)
        hostedPluginEditor->startQuickScan (false);
    const int mode = static_cast<int> (processor->getBuiltInKind());
    const bool loaded = processor->synthHost.isPluginLoaded();
    const juce::String tick = juce::String::fromUTF8 ("\xe2\x9c\x93 ");
    juce::PopupMenu menu;
    // The synth's tick also needs no plug-in to be loaded, so a loaded plug-in never leaves it
    // ticked.
    menu.addItem (50, (mode == 1 && ! loaded ? tick : juce::String()) + "Tonquill Synth");
    menu.addItem (51, (mode == 2 ? tick : juce::String()) + "Tonquill Sampler");
    menu.addItem (52, (mode == 3 ? tick : juce::String()) + "Tonquill SF Loader");
    menu.addSeparator();
    menu.addItem (1, "Browse for VST3...");
    if (scanner.hasResults())
    {
        menu.addSeparator();
        menu.addSectionHeader ("Detected Synths");
        // Ids from 100 up are list positions, so the fixed commands must stay below 100: the entry
        // at index 3 gets id 103, and onSynthMenuResult takes the 100 off again.
        const auto entries = scanner.copyAllEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            menu.addItem (100 + static_cast<int> (i), entries[i].name);
    }
    menu.addSeparator();
    menu.addItem (3, scanner.hasFullScan() ? "Re-scan for all VSTs..." : "Scan for all VSTs...");
    if (loaded)
    {
        menu.addSeparator();
        menu.addItem (2, "Unload: " + processor->synthHost.getPluginName());
    }
    return menu;
}

void TonquillAudioProcessorEditor::showSynthMenu()
{
    auto options = juce::PopupMenu::Options();
    if (hostedPluginEditor != nullptr)
        options = options.withTargetComponent (hostedPluginEditor.get());
    // The menu answers later, when the editor may already be closed; the safe pointer then drops
    // the choice.
    showWindowMenu (buildSynthMenu(), options, [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)] (int id)
    {
        if (auto* e = safe.getComponent())
            e->onSynthMenuResult (id);
    });
}

// Carries out a choice from buildSynthMenu; the view's built-in buttons also come here with id 50.
// An id without a branch, such as 0, changes nothing.
void TonquillAudioProcessorEditor::onSynthMenuResult (int id)
{
    if (id == 50)
    {
        takeDownHostedSynth();
        processor->setBuiltInKind (BuiltInInstrumentType::synth);
        // The mappings are reset before the strip re-reads its names, or it would go on showing
        // the earlier ones.
        processor->resetParameterMappings();
        if (mappingStrip != nullptr)
            mappingStrip->refreshParamNames();
        if (builtInShell != nullptr)
            builtInShell->showSynthTab();
        if (onUpdateMixerPanelPlacement)
            onUpdateMixerPanelPlacement();
        setActiveTab (Tab::Synth);
    }
    else if (id == 51 || id == 52)
    {
        // The index passed on counts from 0, with 0 for the synth, so id 51 gives 1 and id 52
        // gives 2; the mode numbers compared in buildSynthMenu count from 1.
        selectBuiltInInstrument (id == 51 ? 1 : 2, true);
        setActiveTab (Tab::Synth);
    }
    else if (id == 1)
        browseForVst3();
    else if (id == 2)
    {
        takeDownHostedSynth();
        synthTabButton.setLabel ("Synth");
        repaint();
    }
    else if (id == 3)
    {
        if (hostedView != nullptr)
            hostedView->confirmDeepScan();
    }
    else if (id >= 100)
    {
        // The list may have changed while the menu was open: a vanished entry gives no path.
        const auto path = processor->getPluginScanner().getEntryPath (static_cast<size_t> (id - 100));
        if (path.isNotEmpty())
            startSynthLoad (path, SynthLoadSource::detectedSynth);
    }
}

void TonquillAudioProcessorEditor::browseForVst3()
{
    // The chooser must outlive its asynchronous dialog. The callback holds a share of it in keep,
    // so neither a second Browse that replaces the member nor a closed editor destroys it early.
    vst3Chooser = std::make_shared<tq::ScaledFileChooser> ("Select a VST3 plugin", juce::File(), "*.vst3");
    // VST3 bundles are folders on this platform: folders can be picked as well as files.
    vst3Chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::canSelectDirectories,
                              [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this),
                               keep = vst3Chooser] (const juce::FileChooser& chooser)
                              {
                                  if (auto* e = safe.getComponent())
                                      e->onVst3FileChosen (chooser.getResult());
                              });
}

void TonquillAudioProcessorEditor::onVst3FileChosen (const juce::File& chosen)
{
    // A cancelled dialog yields an empty File, whose path is empty, and no load starts.
    if (chosen.getFullPathName().isNotEmpty())
        startSynthLoad (chosen.getFullPathName(), SynthLoadSource::chooser);
}

// ---- load and completion ---------------------------------------------------------------------------

void TonquillAudioProcessorEditor::startSynthLoad (const juce::String& path, SynthLoadSource source)
{
    // The old editor and its float window go before the load begins, so no editor is left open on
    // a plug-in that is being replaced.
    if (hostedView != nullptr)
    {
        hostedView->destroyFloatWindow();
        hostedView->clearHostedEditor();
        hostedView->setLoadingState (true, pluginDisplayName (path));
    }
    // Raised before the load is requested; onSynthLoadFinished lowers it again, on failure as well
    // as success.
    synthLoading = true;
    setActiveTab (Tab::Synth);
    processor->synthHost.loadPluginFromFile (path, makeSynthLoadCompletion (source));
}

// Wraps the result for the trip back to the message thread, where onSynthLoadFinished takes over.
// The source travels along because the completion needs to know where the load was started.
PluginLoadCompletion TonquillAudioProcessorEditor::makeSynthLoadCompletion (SynthLoadSource source)
{
    // Any thread: only posts. The view never changes inside the load pipeline's call.
    return [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this), source] (bool success, const juce::String& error)
    {
        // The error is captured by value, since the reference may not outlive the loader's call.
        // The safe pointer is resolved only on delivery, so a result for a closed editor is
        // dropped.
        juce::MessageManager::callAsync ([safe, success, error, source]
        {
            if (auto* e = safe.getComponent())
                e->onSynthLoadFinished (success, error, source);
        });
    };
}

// Ends the loading state whatever the outcome, then hands over to attachHostedPluginEditor. That
// order matters: the view has left its loading display before an editor is put into it.
void TonquillAudioProcessorEditor::onSynthLoadFinished (bool success, const juce::String& error, SynthLoadSource source)
{
    if (source == SynthLoadSource::detectedSynth)
        appendSynthLoadBreadcrumb (success);
    synthLoading = false;
    if (hostedView != nullptr)
    {
        hostedView->setLoadingState (false, {});
        hostedView->setBrowserControlsVisible (true);
        hostedView->getComponent().repaint();
    }
    attachHostedPluginEditor (success, error);
}

// Success replaces the instrument and docks its editor; failure only puts back what can be put
// back and shows the error. Runs on the message thread, since it creates and moves components.
void TonquillAudioProcessorEditor::attachHostedPluginEditor (bool success, const juce::String& error)
{
    auto& host = processor->synthHost;
    auto* view = hostedPluginEditor.get();
    if (! success)
    {
        // startSynthLoad cleared the view before trying the new file. If the host still has a
        // plug-in loaded, its editor is created again here, so a failed load doesn't leave that
        // plug-in without one.
        if (host.isPluginLoaded() && view != nullptr && ! view->hasHostedEditor())
            if (auto editor = host.createPluginEditor())
            {
                view->setHostedEditor (std::move (editor), host.getPluginName());
                setActiveTab (Tab::Synth);
                synthTabButton.setLabel ("Piano Roll");
            }
        if (showWarningBox)
            showWarningBox ("Failed to load plugin", error);
        else
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Failed to load plugin", error);
        // Returning here leaves the built-in kind, the parameter mappings and the tracking state
        // as they were before the failed load.
        return;
    }

    if (notice.visible)
    {
        notice.visible = false;
        if (noticeOverlay != nullptr)
        {
            // The overlay is taken out of the editor's children before it is destroyed; visible is
            // cleared first so that the repaint no longer counts the notice as open.
            removeChildComponent (noticeOverlay.get());
            noticeOverlay.reset();
        }
        repaint();
    }
    processor->setBuiltInKind (BuiltInInstrumentType::none);
    // Slots 0 to 127 are emptied because their targets belonged to the previous instrument; the
    // strip refreshes its names only afterwards.
    for (int i = 0; i < 128; ++i)
        processor->unmapParameter (i);
    if (mappingStrip != nullptr)
        mappingStrip->refreshParamNames();
    const auto name = host.getPluginName();
    synthTabButton.setLabel (name);
    if (view != nullptr)
    {
        // Repeats the clearing done in startSynthLoad, because an editor can have been put in
        // since then, for example through reopenHostedEditor.
        view->destroyFloatWindow();
        view->clearHostedEditor();
    }
    appendLoadBreadcrumb ("  [9] createHostedEditor()...");
    auto editor = host.createPluginEditor();
    // Size and presence are read now, because the pointer is moved into the view further down and
    // is null after that. A plug-in without an editor gives 0x0.
    const int w = editor != nullptr ? editor->getWidth() : 0, h = editor != nullptr ? editor->getHeight() : 0;
    appendLoadBreadcrumb ("  [10] createHostedEditor() returned "
                          + (editor != nullptr ? "OK (" + juce::String (w) + "x" + juce::String (h) + ")" : juce::String ("nullptr")));
    const bool hasEditor = editor != nullptr;
    if (hasEditor)
        appendLoadBreadcrumb (juce::String::fromUTF8 ("  [11] setEditor() \xe2\x80\x94 hosting mode: ") + name + "  (our editor onDesktop="
                              + (isOnDesktop() ? "yes" : "NO") + " peer=" + (getPeer() != nullptr ? "yes" : "NO") + ")");
    if (view != nullptr)
        view->setHostedEditor (std::move (editor), name);
    appendLoadBreadcrumb ("  [12] setEditor() complete");

    // The timer's instrument tracking has nothing left to do for this load.
    tracking.hostedTrackingStarted = true;
    tracking.hostedWasLoaded = true;
    // Storing the current generation marks this load as already handled; a later load shows up as
    // a different number.
    tracking.hostedLoadGeneration = host.loadGeneration.load();

    const auto column = findCatalogueColumn (processor->getPluginScanner(), host.currentFilePath, name);
    const auto toast = mpeColumnNotice (column, processor->midiOutputMode.load() == 0, name);
    // Both parts of the toast are in place before flushPendingToast is called to deal with them.
    pendingToastTitle = toast.first;
    pendingToastText = toast.second;
    flushPendingToast();

    if (hasEditor && view != nullptr)
    {
        // Detaching comes before the size question: an editor in its own float window needs no
        // room here, so the main window grows only for a docked one.
        if (AppSettings::getInstance().synthOpensDetached)
            view->setDetached (true);
        if (! view->hasFloatWindow())
            growWindowForHostedEditor (w, h);
    }
    setActiveTab (Tab::Synth);
    if (view != nullptr)
        view->initFromEditor (host.recentPaths);
    // Called after the load has succeeded, so the advice is looked up under the new plug-in's name
    // and not the previous one's.
    if (onShowMpeAdvice)
        onShowMpeAdvice();
    synthTabButton.setLabel ("Piano Roll");
    synthTabButton.repaint();
}

// Resizes the window around a docked editor of w x h. For 1000x700 at scale 1 in a 900x600 window
// the size becomes 1022x829 and the upper limits at least 1222x1029, provided the display has that
// much room.
void TonquillAudioProcessorEditor::growWindowForHostedEditor (int w, int h)
{
    const auto display = displayUnder (*this);
    const auto limits = computeEditorSize (getWidth(), getHeight(), AppSettings::getInstance().getUiScale(), getDisplayUnion(),
                                           std::nullopt);
    const auto size = sizeForHostedEditor (w, h, display.scale, display.userArea, getWidth(), getHeight(), limits.maxWidth,
                                           limits.maxHeight);
    // The limits go first, so that the new size is not held back by the old maximum. In full
    // screen only the limits change and the window keeps its size.
    setResizeLimits (size.minWidth, size.minHeight, size.maxWidth, size.maxHeight);
    if (! fullscreen)
        setSize (size.width, size.height);
}

// Hides only the float window; a docked editor is not touched here. Installed as a sketch hook,
// with restoreHostedSynthAfterModal as its counterpart, so each hide needs a matching restore.
void TonquillAudioProcessorEditor::hideHostedSynthForModal()
{
    if (hostedPluginEditor != nullptr)
        hostedPluginEditor->hideFloatWindow();
}

void TonquillAudioProcessorEditor::restoreHostedSynthAfterModal()
{
    if (hostedPluginEditor != nullptr)
        hostedPluginEditor->showFloatWindow();
}

} // namespace tq
