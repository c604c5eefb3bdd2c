// The editor's small services: the hooks it installs for them, What's New, the pattern the roll
// edits, the mixer panel and the navigation panels.

#include "app/AppSettings.h"
#include "app/VersionText.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "editor/core/EditorWindowReport.h"
#include "ui/DialogCommon.h"
#include "editor/midi/GamepadManager.h"
#include "editor/services/DisplayLimits.h"
#include "online/WhatsNewDialog.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/states/RollStatesPanel.h"
#include "pianoroll/tools/RollWarpTools.h"
#include "platform/DesktopOpen.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "video/VideoDocumentWindow.h"

namespace tq
{

WhatsNewMaker TonquillAudioProcessorEditor::makeWhatsNewDialog = tq::makeWhatsNewDialog;

namespace
{
constexpr int kEditingHintMs = 1400;

// The top-level window over its display's total area grown by one pixel, when it differs.
void coverDisplay (TonquillAudioProcessorEditor& e)
{
    if (! e.fullscreen || e.services.fullscreen.usedWindowManagerState)
        return;
    if (auto* window = e.getTopLevelComponent())
        if (const auto d = displayOverlappingMost (currentDisplays(), window->getScreenBounds()))
            if (const auto target = fullscreenBoundsFor (d->total); window->getBounds() != target)
                window->setBounds (target);
}
class FullscreenKeys : public juce::KeyListener
{
public:
    explicit FullscreenKeys (TonquillAudioProcessorEditor& e) : editor (e) {}
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        const int code = key.getKeyCode();
        if (code != juce::KeyPress::F11Key && ! (code == juce::KeyPress::escapeKey && editor.fullscreen))
            return false;
        editor.toggleFullscreen();
        return true;
    }

private:
    TonquillAudioProcessorEditor& editor;
};
} // namespace

void TonquillAudioProcessorEditor::installServiceHooks()
{
    if (isStandalone())
    {
        headerActions.toggleFullscreen = [this] { toggleFullscreen(); };
        headerActions.showAudioSettings = [this] { showAudioSettings(); };
        roll.onToggleFullscreen = [this] { toggleFullscreen(); };
        roll.isFullscreen = [this] { return fullscreen; };
        onFullscreenAfterLoad = [this] { callAsyncIfAlive (*this, [] (TonquillAudioProcessorEditor& e) { coverDisplay (e); }); };
        onFullscreenUpkeep = [this] { coverDisplay (*this); };
        installDeviceStateSaver();
        services.fullscreenKeys = std::make_unique<FullscreenKeys> (*this);
        addKeyListener (services.fullscreenKeys.get());
    }
    if (! playlistNavButton.isActive)
        playlistNavButton.isActive = [this] { return services.playlistNavActive; };
    if (! onSyncNavigationPanels)
        onSyncNavigationPanels = [this] { syncNavigationPanels(); };
    if (! onWriteWindowReport)
        onWriteWindowReport = [this] { copyWindowReport (this); };
    // A restored sketch brings its Tuning Snap tuning back into force.
    if (! onRefreshMtsEspStatus)
        onRefreshMtsEspStatus = [this] { roll.refreshMtsEspStatus(); };
    // A pattern switch cancels every tool preview (a tool dialog's, Free Transform, the detune
    // rail) and closes a state rename (not applied) before the roll is rebound.
    services.closeRollEditsForPatternSwitch = [this, before = std::move (services.closeRollEditsForPatternSwitch)]
    {
        cancelToolPreviews (roll);
        if (auto* states = RollStatesPanel::of (roll))
            states->commitStateRename (false);
        if (before)
            before();
    };
    // Pages and folders open through xdg-open without a shell.
    if (! headerActions.openWebPage)
        headerActions.openWebPage = [] (const juce::URL& url) { platform::openWebAddress (url.toString (true)); };
    // The roll's settings modals and help panel: the stretch modal, the help overlay, the
    // game controller and the header scope.
    services.openRollStretchModal = [this] (double tempo, std::function<void (double, double, bool)> stretch)
    { roll.openStretchBpmModal (tempo, std::move (stretch)); };
    headerActions.openHelpOverlay = [this]
    {
        roll.helpStripOpen = true;
        roll.forgetHelpStripFade();
        roll.repaint();
    };
    roll.settingsHooks.setGamepadRunning = [this] (bool run)
    {
        auto& pad = GamepadManager::getInstance();
        if (! run)
        {
            pad.stop();
            return true;
        }
        return isStandalone() && pad.start();
    };
    roll.settingsHooks.headerScopeChanged = [this] { resized(); };
    // The header and File menu reach these services; video needs a window to show it in.
    headerActions.selectPatternForEditing = [this] (int patternId) { selectPatternForEditing (patternId, 0.0); };
    installVideoWindowFactory();
    if (VideoWindow::factory)
    {
        headerActions.importVideo = [this] (bool choose) { importVideo (choose); };
        headerActions.closeVideo = [this] (bool forget) { closeVideo (forget); };
        headerActions.hasVideo = [this]
        { return services.videoWindow != nullptr || processor->copyViewState().videoPath.isNotEmpty(); };
    }
    if (! tickHooks.showWhatsNew && makeWhatsNewDialog)
        tickHooks.showWhatsNew = [this] (bool unseenNews) { showWhatsNew (unseenNews); };
    if (! onRestorePatternAfterLoad)
        onRestorePatternAfterLoad = [this] (int patternId, double key)
        {
            selectPatternForEditing (patternId, key);
            processor->patternList.purgeRetiredPatterns();
            refreshVideoWindowSettings();
        };
}

void TonquillAudioProcessorEditor::showWhatsNew (bool flag)
{
    if (whatsNewDialog != nullptr || ! makeWhatsNewDialog)
        return;
    auto close = [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)]
    {
        if (auto* e = safe.getComponent())
            dialog::dismissSlot (*e, e->whatsNewDialog);
    };
    if (auto d = makeWhatsNewDialog (flag, kVersionText, std::move (close)))
        dialog::showInSlot (*this, whatsNewDialog, std::move (d));
}

void TonquillAudioProcessorEditor::selectPatternForEditing (int patternId, double offset)
{
    auto& p = *processor;
    const auto* pattern = p.patternList.findPattern (patternId);
    if (pattern == nullptr)
        return;

    currentPatternId = patternId;
    p.boundPatternId.store (patternId);
    p.selectedPatternId.store (patternId);
    services.patternTrig = pattern->trig;
    roll.repaint();

    if (pattern->sequence != nullptr && (pattern->sequence != roll.sequence || offset != services.patternOffset))
    {
        if (services.closeRollEditsForPatternSwitch)
            services.closeRollEditsForPatternSwitch();
        roll.selectedNoteIds.clear();
        roll.selectedPoints.clear();
        roll.selectedSegments.clear();
        if (roll.sequence != nullptr && roll.sequence != pattern->sequence)
            roll.sequence->clearQueuedState();
        roll.sequence = pattern->sequence;
        installToolPreviewUndoFilter (roll);
        services.patternOffset = offset;
        roll.refreshNoteCache();
        roll.repaint();
    }

    roll.showHint ("Editing " + juce::String (pattern->name), kEditingHintMs);
    // A take under way goes on into the pattern it started in, and says so (in the banner: the
    // status line shows the live input while a take records).
    if (const int held = heldTakePatternId(); held != 0 && held != patternId)
        if (const auto* into = p.patternList.findPattern (held))
            showHeaderTip ("Recording goes on into " + juce::String (into->name),
                           "The take lands in the pattern it started in; open that pattern to see it.");
    if (services.repaintPlaylistView)
        services.repaintPlaylistView();
}

void TonquillAudioProcessorEditor::setMixerPanelOpen (bool open)
{
    auto& s = AppSettings::getInstance();
    s.mixerPanelOpen = open;
    s.saveSettings();
    if (services.showMixerPanel)
        services.showMixerPanel (open);
    mixerNavButton.repaint();
}

void TonquillAudioProcessorEditor::syncNavigationPanels()
{
    services.playlistNavActive = processor->block.playbackMode.load() == 1;
    if (! playlistNavButton.isVisible())
    {
        playlistNavButton.setVisible (true);
        playlistNavButton.repaint();
    }

    const bool wanted = AppSettings::getInstance().playlistOpen;
    if (services.isPlaylistViewVisible && services.setPlaylistViewVisible && services.isPlaylistViewVisible() != wanted)
    {
        services.setPlaylistViewVisible (wanted);
        resized();
    }
}

} // namespace tq
