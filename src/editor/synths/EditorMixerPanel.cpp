// The editor's mixer panel: created with the editor, shown or hidden by the "mixerPanelOpen"
// setting, placed at its saved position (its title bar kept clear of the playlist row) and moved
// by its title bar. While the roll shows, the panel lies in the roll (in the room below its tool
// row, scrolled there when it is taller) beside the roll's tool dialogs, so a dialog opened over
// it is drawn above it and takes the clicks; the saved place is the editor's either way.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/core/EditorLayout.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "editor/synths/MixerRoom.h"
#include "editor/synths/PanelUnderModals.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/settings/RollHelpStripPlacement.h"
#include "ui/OwnerShownPanel.h"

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

// Of the places clear of the roll's panels (the nearest first), the one that leaves the open
// Quick Start strip the most room and covers the least of the mixer where it lies over it, the
// mixer's title bar left free first; `place` where none does better.
juce::Point<int> placeLeavingTheStripRoom (const PianoRollEditor& roll, const MixerRoom& mixerRoom, const juce::Component& mixer,
                                           juce::Point<int> place, const std::vector<juce::Point<int>>& places)
{
    const auto shownAt = [&] (juce::Point<int> at) {
        const auto room = mixerRoom.getBounds();
        const auto panel = mixer.getBounds().withPosition (at) + room.getPosition();
        return panel.getIntersection (room).toFloat();
    };
    const auto score = [&] (juce::Point<int> at) {
        const auto over = shownAt (at);
        return quickStartStripRoomScore (quickStartStripShown (roll, over), over, roll.uiScale());
    };
    auto best = place;
    double bestScore = score (place);
    // (a few of the nearest: the strip is placed again for each)
    for (size_t i = 0; i < places.size() && i < 12; ++i)
        if (const double value = score (places[i]); value > bestScore + 1.0)
        {
            best = places[i];
            bestScore = value;
        }
    return best;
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
    // The panel gives its place in its parent; the setting keeps it in the editor.
    const auto storePlace = [this] (juce::Point<int> position)
    {
        const auto place = getLocalPoint (mixerPanel->getParentComponent(), position);
        auto& settings = AppSettings::getInstance();
        settings.mixerPanelX = place.x;
        settings.mixerPanelY = place.y;
    };
    panel.onDragged = storePlace;
    panel.onDragEnded = [storePlace] (juce::Point<int> position)
    {
        storePlace (position);
        AppSettings::getInstance().saveSettings();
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
            if (mixerPanel->getParentComponent() == mixerRoom.get())
                mixerRoom->toFront (false);
        }
        mixerPanel->setVisible (open);
    };
    addChildComponent (panel);
    panel.getProperties().set (kShownByItsOwner, true);  // (kept under the roll's modals by the tick)
    mixerRoom = std::make_unique<MixerRoom>();
    // The Quick Start strip, where no room beside the panel holds it, lies over the panel.
    mixerRoom->cover.area = [this] { return roll.helpStripOpen ? roll.helpStripRect : juce::Rectangle<float>(); };
    mixerRoom->cover.draw = [this] (juce::Graphics& g) { drawHelpStripAgain (roll, g); };
    roll.addAndMakeVisible (*mixerRoom);
    mixerRoom->toBack();
    hostMixerPanel();
    placeMixerPanelInEditor();
    panel.setVisible (AppSettings::getInstance().mixerPanelOpen);
}

void TonquillAudioProcessorEditor::hostMixerPanel()
{
    if (mixerPanel == nullptr)
        return;
    const bool inRoll = roll.isVisible() && mixerRoom != nullptr;
    auto& host = inRoll ? static_cast<juce::Component&> (*mixerRoom) : static_cast<juce::Component&> (*this);
    if (mixerPanel->getParentComponent() == &host)
        return;
    const bool shown = mixerPanel->isVisible();
    host.addChildComponent (*mixerPanel);
    // Below the dialogs the roll already shows: only a panel opened later goes over them.
    mixerPanel->toBack();
    if (inRoll)
        mixerRoom->toBack();
    mixerPanel->setVisible (shown);
    placeMixerPanelInEditor();
}

juce::Point<int> TonquillAudioProcessorEditor::mixerPanelPlaceInEditor() const
{
    return mixerPanel != nullptr ? getLocalPoint (mixerPanel.get(), juce::Point<int>()) : juce::Point<int>();
}

void TonquillAudioProcessorEditor::placeMixerPanelInEditor()
{
    if (mixerPanel == nullptr)
        return;
    const auto& settings = AppSettings::getInstance();
    const float s = settings.getUiScale();
    const int w = scaledMixerWidth (s), h = mixerPanel->getPreferredHeight();
    mixerPanel->setSize (w, h);
    const auto place = clearOfPlaylist (placeMixerPanel (getWidth(), getHeight(), w, h, settings.mixerPanelX, settings.mixerPanelY, s),
                                        layout.playlist, getHeight());
    auto* parent = mixerPanel->getParentComponent();
    if (parent == nullptr || parent == this)
    {
        mixerPanel->setTopLeftPosition (place);
        return;
    }
    // In the roll: below its tool row (the header, the playlist row and the tool row stay free),
    // inside the room left under it, or from its top down and scrolled where it is taller.
    if (parent == mixerRoom.get())
        mixerRoom->fitTo (roll, roll.toolbarH);
    auto inRoll = parent->getLocalPoint (this, place);
    if (parent == mixerRoom.get())
    {
        inRoll.y = mixerRoom->topFor (*mixerPanel, inRoll.y);
        // At its first place (never moved) it leaves the roll's own panels free, at the place
        // nearest that one; a place it was moved to is kept.
        if (settings.mixerPanelX < 0 || settings.mixerPanelY < 0)
        {
            std::vector<juce::Rectangle<int>> panels;
            for (const auto& r : quickStartStripPanels (roll, false))
                panels.push_back (r.getSmallestIntegerContainer());
            panels.push_back (roll.expressionToggleRect.getSmallestIntegerContainer());  // (EXPRESSION)
            const int gap = scaledLength (8, s);
            inRoll = mixerRoom->clearOf (*mixerPanel, inRoll, panels, gap);
            if (roll.helpStripOpen)
                inRoll = placeLeavingTheStripRoom (roll, *mixerRoom, *mixerPanel, inRoll,
                                                   mixerRoom->placesClearOf (*mixerPanel, inRoll, panels, gap));
        }
    }
    mixerPanel->setTopLeftPosition (inRoll);
}

juce::Rectangle<int> TonquillAudioProcessorEditor::mixerPanelShownInRoll() const
{
    if (mixerPanel == nullptr || ! mixerPanel->isVisible())
        return {};
    if (mixerRoom != nullptr && mixerPanel->getParentComponent() == mixerRoom.get())
        return mixerRoom->shownPartOf (*mixerPanel);
    return roll.getLocalArea (mixerPanel.get(), mixerPanel->getLocalBounds());
}

void TonquillAudioProcessorEditor::toggleMixerPanel()
{
    if (mixerPanel != nullptr)
        setMixerPanelOpen (! (mixerPanel->isVisible() || isCoveredByCanvasModal (*mixerPanel)));
}

} // namespace tq
