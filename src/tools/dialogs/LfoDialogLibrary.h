#pragma once

// What the LFO Generator panel asks of the user's library: its presets box filled from the
// presets folder, a chosen preset loaded, a preset saved, the saved-shape menu shown and the
// active curve saved as a shape. The panel disables those controls while it has none.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class LFODialog;

class LfoDialogLibrary
{
public:
    virtual ~LfoDialogLibrary() = default;

    // Fills the box with the presets (item ids from 100 up); returns the next free id.
    virtual int refreshPresetList (juce::ComboBox& box) = 0;
    // Loads the preset of the box's item id into the panel.
    virtual void loadPreset (LFODialog& dialog, int itemId) = 0;
    virtual void promptSavePreset (LFODialog& dialog) = 0;
    virtual void showShapeMenu (LFODialog& dialog) = 0;
    virtual void saveShape (LFODialog& dialog) = 0;
};

} // namespace tq
