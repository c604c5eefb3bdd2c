// The snap and grid division popup: its items and ids, and the handling of a chosen id.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"

#include <algorithm>

namespace tq
{

namespace
{
struct DivisionItem
{
    int id;
    const char* text;
};
constexpr DivisionItem kStraight[] = { { 61, "Bar" }, { 62, "1/4  (beat)" }, { 63, "1/8" }, { 64, "1/16" }, { 65, "1/32" }, { 66, "1/64" } };
constexpr DivisionItem kTriplet[] = { { 73, "1/8T" }, { 74, "1/16T" }, { 75, "1/32T" }, { 76, "1/64T" } };
constexpr DivisionItem kDotted[] = { { 81, "1/4D  (dotted)" }, { 82, "1/8D" }, { 83, "1/16D" }, { 84, "1/32D" } };
constexpr DivisionItem kDensity[] = { { 91, "Sparse  (finer lines later)" }, { 92, "Normal" }, { 93, "Dense  (1/16 sooner)" } };
} // namespace

juce::PopupMenu PianoRollEditor::showSnapDivisionMenu() const
{
    const bool automatic = uiGridFixed < 0;
    const bool straight = ! automatic && ! uiTriplet && ! uiGridDotted;
    const bool triplet = ! automatic && uiTriplet && ! uiGridDotted;
    const bool dotted = ! automatic && uiGridDotted;
    const int density = AppSettings::getInstance().autoGridDensity;

    juce::PopupMenu menu;
    menu.addSectionHeader ("Snap / grid division");
    menu.addItem (60, "Auto  (follows zoom)", true, automatic && ! uiTriplet);
    menu.addItem (59, "Auto triplet", true, automatic && uiTriplet);
    juce::PopupMenu densityMenu;
    for (const auto& item : kDensity)
        densityMenu.addItem (item.id, item.text, true, density == item.id - 91);
    menu.addSubMenu ("Auto density", densityMenu);
    const auto group = [&] (const auto& items, int base, bool on) {
        menu.addSeparator();
        for (const auto& item : items)
            menu.addItem (item.id, item.text, true, on && uiGridFixed == item.id - base);
    };
    group (kStraight, 61, straight);
    group (kTriplet, 71, triplet);
    group (kDotted, 80, dotted);
    return menu;
}

bool PianoRollEditor::handleSnapDivisionChoice (unsigned int itemId)
{
    const int id = static_cast<int> (itemId);
    const auto fixed = [this] (int index, bool triplet, bool dotted) {
        uiGridFixed = index;
        uiTriplet = triplet;
        uiGridDotted = dotted;
        timeSnapping = true;
    };
    if (id >= 91 && id <= 93)
    {
        auto& settings = AppSettings::getInstance();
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
    repaint();
    return true;
}

} // namespace tq
