// The editor's mixer panel: created with the editor, shown or hidden by the "mixerPanelOpen"
// setting, placed at its saved position (its title bar kept clear of the playlist row) and moved
// by its title bar.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/core/EditorLayout.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "editor/synths/PanelUnderModals.h"

#include <algorithm>

namespace tq
{
namespace
{

// The playlist row lies over the panel: a place whose title bar would be under it moves down
// to the row's bottom, no further than 40 pixels above the editor's bottom.
juce::Point<int> clearOfPlaylist (juce::Point<int> place, const juce::Rectangle<int>& playlist, int editorHeight)
{
    if (playlist.isEmpty() || place.y >= playlist.getBottom())
        return place;
    return { place.x, std::max (place.y, std::min (playlist.getBottom(), std::max (0, editorHeight - 40))) };
}

} // namespace

void TonquillAudioProcessorEditor::installMixerPanel()
{
    mixerPanel = std::make_unique<FxMixerPanel> (*processor);
    auto& panel = *mixerPanel;

    panel.onClose = [this] { setMixerPanelOpen (false); };
    // Escape in the roll closes it as its close button does, after the roll's open dialogs.
    roll.keyCommands.hooks.cancelOpenDialog = [this, dialogs = std::move (roll.keyCommands.hooks.cancelOpenDialog)]
    {
        if (dialogs && dialogs())
            return true;
        if (mixerPanel == nullptr || ! mixerPanel->isVisible())
            return false;
        setMixerPanelOpen (false);
        return true;
    };
    panel.onDragged = [] (juce::Point<int> position)
    {
        auto& settings = AppSettings::getInstance();
        settings.mixerPanelX = position.x;
        settings.mixerPanelY = position.y;
    };
    panel.onDragEnded = [] (juce::Point<int> position)
    {
        auto& settings = AppSettings::getInstance();
        settings.mixerPanelX = position.x;
        settings.mixerPanelY = position.y;
        settings.saveSettings();
    };
    panel.onSynthClicked = [this] (juce::Point<int>) { setActiveTab (Tab::Synth); };

    onUpdateMixerPanelPlacement = [this] { placeMixerPanelInEditor(); };
    headerActions.setMixerPanelOpen = [this] (bool open) { setMixerPanelOpen (open); };
    services.showMixerPanel = [this] (bool open)
    {
        if (mixerPanel == nullptr || mixerPanel->isVisible() == open)
            return;
        if (open)
        {
            placeMixerPanelInEditor();
            mixerPanel->toFront (false);
        }
        mixerPanel->setVisible (open);
    };
    addChildComponent (panel);
    placeMixerPanelInEditor();
    panel.setVisible (AppSettings::getInstance().mixerPanelOpen);
}

void TonquillAudioProcessorEditor::placeMixerPanelInEditor()
{
    if (mixerPanel == nullptr)
        return;
    const auto& settings = AppSettings::getInstance();
    const float s = settings.getUiScale();
    const int w = scaledMixerWidth (s), h = mixerPanel->getPreferredHeight();
    mixerPanel->setSize (w, h);
    const auto place = placeMixerPanel (getWidth(), getHeight(), w, h, settings.mixerPanelX, settings.mixerPanelY, s);
    mixerPanel->setTopLeftPosition (clearOfPlaylist (place, layout.playlist, getHeight()));
}

void TonquillAudioProcessorEditor::toggleMixerPanel()
{
    if (mixerPanel != nullptr)
        setMixerPanelOpen (! (mixerPanel->isVisible() || isCoveredByCanvasModal (*mixerPanel)));
}

} // namespace tq
