// The snap and grid division popup: its items and ids, and the handling of a chosen id.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "pianoroll/paint/RollGridLayers.h"

#include <algorithm>

namespace tq
{

namespace
{
// Builds the snap and grid division popup, ticking the current choice, and turns a chosen id back
// into grid state. Both methods rely on the same literal ids, so a change in one must be made in
// the other: 59 and 60 are automatic, 61 to 66 straight, 73 to 76 triplet, 81 to 84 dotted and 91
// to 93 density. The grid mode lives in uiGridFixed, negative for automatic, with the triplet and
// dotted flags; density is kept in AppSettings.
constexpr int kDensity[] = { 91, 92, 93 };
constexpr const char* kDensityText[] = { "Sparse  (finer lines later)", "Normal", "Dense  (1/16 sooner)" };

// The divisions per beat of a fixed index: the names come from the grid's own table.
int straightDivisions (int index) { return index <= 0 ? 0 : 1 << (index - 1); }
// Needs an index of 2 or more, since a negative shift is undefined: 2 gives 3 divisions per beat
// and 5 gives 24.
int tripletDivisions (int index) { return 3 << (index - 2); }
} // namespace

juce::PopupMenu PianoRollEditor::showSnapDivisionMenu() const
{
    const bool automatic = uiGridFixed < 0;
    const bool straight = ! automatic && ! uiTriplet && ! uiGridDotted;
    const bool triplet = ! automatic && uiTriplet && ! uiGridDotted;
    // Dotted takes precedence over the triplet flag, so at most one fixed group shows a tick.
    const bool dotted = ! automatic && uiGridDotted;
    const int density = AppSettings::getInstance().autoGridDensity;

    juce::PopupMenu menu;
    menu.addSectionHeader ("Snap / grid division");
    menu.addItem (60, "Auto  (follows zoom)", true, automatic && ! uiTriplet);
    menu.addItem (59, "Auto triplet", true, automatic && uiTriplet);
    juce::PopupMenu densityMenu;
    for (int i = 0; i < 3; ++i)
        densityMenu.addItem (kDensity[i], kDensityText[i], true, density == i);
    menu.addSubMenu ("Auto density", densityMenu);
    const auto item = [&] (int id, int index, bool on, const juce::String& text) {
        // The same index occurs in several groups, so the tick needs both the active group and a
        // matching index.
        menu.addItem (id, text, true, on && uiGridFixed == index);
    };
    menu.addSeparator();
    for (int index = 0; index <= 5; ++index)
        item (61 + index, index, straight, gridDivisionName (straightDivisions (index), false) + (index == 1 ? "  (beat)" : ""));
    menu.addSeparator();
    for (int index = 2; index <= 5; ++index)
        item (71 + index, index, triplet, gridDivisionName (tripletDivisions (index), true));
    menu.addSeparator();
    for (int index = 1; index <= 4; ++index)
        item (80 + index, index, dotted, dottedGridDivisionName (index) + (index == 1 ? "  (dotted)" : ""));
    return menu;
}

bool PianoRollEditor::handleSnapDivisionChoice (unsigned int itemId)
{
    const int id = static_cast<int> (itemId);
    // Sets index and both flags together, so no flag lingers from the previous mode, and turns
    // time snapping on.
    const auto fixed = [this] (int index, bool triplet, bool dotted) {
        uiGridFixed = index;
        uiTriplet = triplet;
        uiGridDotted = dotted;
        timeSnapping = true;
    };
    if (id >= 91 && id <= 93)
    {
        auto& settings = AppSettings::getInstance();
        // Density leaves the grid mode and snapping alone: id 92 stores 1, saved at once.
        settings.autoGridDensity = std::clamp (id - 91, 0, 2);
        settings.saveSettings();
    }
    else if (id == 1 || id == 2)
        fixed (uiGridFixed, id == 2, false);
    else if (id == 60 || id == 59)
        fixed (-1, id == 59, false);
    else if (id >= 61 && id <= 66)
        fixed (id - 61, false, false);
    else if (id >= 73 && id <= 76)
        fixed (id - 71, true, false);
    else if (id >= 81 && id <= 84)
        fixed (id - 80, false, true);
    else
        return false;
    // Reached only for a handled id; others, such as 0 or 67, have already returned false without
    // a repaint.
    repaint();
    return true;
}

} // namespace tq
