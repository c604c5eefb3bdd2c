// Puts the settings modals and the Quick Start panel into the roll: their paint slots, the
// playback settings command, the Preferences drags and the default openers of pages and folders.

#include "pianoroll/core/PianoRollEditor.h"

#include "platform/DesktopOpen.h"

namespace tq
{

void PianoRollEditor::installSettingsModals()
{
    paintSlots.fill (PaintSlot::preferencesModal, [this] (juce::Graphics& g) { drawPreferencesModal (g); });
    paintSlots.fill (PaintSlot::mpeDefaultsModal, [this] (juce::Graphics& g) { drawMpeDefaultsModal (g); });
    paintSlots.fill (PaintSlot::playbackSettingsModal, [this] (juce::Graphics& g) { drawPlaybackSettingsModal (g); });
    paintSlots.fill (PaintSlot::stretchBpmModal, [this] (juce::Graphics& g) { drawStretchBpmModal (g); });
    paintSlots.fill (PaintSlot::helpStrip, [this] (juce::Graphics& g) { drawHelpStrip (g); });
    commandHooks.openPlaybackSettings = [this] { openPlaybackSettings(); };

    panelDragSeam = &panelDrags;
    for (const auto panel : { RollPanelDrag::preferencesScroll, RollPanelDrag::inputSpeeds })
        panelDrags.serve (panel, [this, panel] (const RollPointer& p) { return dragPreferences (panel, p); });

    settingsHooks.openWebPage = [] (const juce::String& url) { return platform::openWebAddress (url); };
    settingsHooks.openFolder = [] (const juce::File& folder) { return platform::openFolder (folder); };
}

} // namespace tq
