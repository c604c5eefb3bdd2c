// Item lists to framework popup menus, shown asynchronously with a safe pointer to the roll.

#include "pianoroll/commands/RollMenus.h"
#include "ui/WindowMenuOptions.h"
#include "pianoroll/commands/RollMenuKeyTexts.h"

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"

namespace tq
{

// Provides the shortcut texts of two menu entries and carries the roll's menus between plain item
// lists and JUCE popup menus. buildRollPopupMenu and rollMenuItemsOf convert in opposite
// directions, both recursing into submenus, and findRollMenuItem searches such a list by id.
// Showing a menu at a roll point only converts the position and goes on to the screen version,
// which hands the list to the roll's menuPresenter if one is set and otherwise builds and shows a
// window menu. The answer arrives later through a callback, so the roll is held by a safe pointer.
juce::String tuneKeysSuffix (const ToolRegistry& keys)
{
    const auto key = keys.getLabelKeyText (actionTune);
    if (key.isEmpty())
        return {};
    const auto ctrl = keys.ctrlKeyText (actionTune);
    // Only the combination that Free Transform takes is hidden: with Tune on Y, "Ctrl+Y" is still
    // listed while the Free Transform shortcut is on.
    const bool ctrlIsFreeTransform = AppSettings::getInstance().freeTransformShortcut && ctrl.equalsIgnoreCase ("Ctrl+T");
    return "  (" + (ctrlIsFreeTransform || ctrl.isEmpty() ? key : key + " / " + ctrl) + ")";
}

juce::String freeTransformItemText()
{
    return AppSettings::getInstance().freeTransformShortcut ? "Free Transform...  (Ctrl+T)" : "Free Transform...";
}


namespace
{
std::unique_ptr<juce::Drawable> makeSwatch (juce::Colour c)
{
    auto swatch = std::make_unique<juce::DrawableRectangle>();
    swatch->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 12.0f, 12.0f)));
    swatch->setFill (c);
    return swatch;
}
// Vertical stripes of equal width in a faint outline, 17 x 16.
std::unique_ptr<juce::Drawable> makeStripes (const std::vector<juce::Colour>& colours)
{
    juce::Image image (juce::Image::ARGB, 17, 16, true);
    juce::Graphics g (image);
    // The stripes share the 15 pixels inside a one-pixel border: three colours get 5 each,
    // starting at x = 1, 6 and 11. The list must not be empty, since its size is the divisor;
    // buildRollPopupMenu checks that before calling.
    const float w = 15.0f / static_cast<float> (colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
    {
        g.setColour (colours[i]);
        g.fillRect (juce::Rectangle<float> (1.0f + w * static_cast<float> (i), 1.0f, w, 14.0f));
    }
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawRect (image.getBounds().toFloat().reduced (0.5f), 1.0f);
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage (image);
    return drawable;
}
} // namespace

juce::PopupMenu buildRollPopupMenu (const RollMenuItems& items)
{
    juce::PopupMenu menu;
    for (const auto& item : items)
    {
        // Tested before the header case, because a separator also has id 0 and no sub-items and
        // would otherwise become a header without text.
        if (item.isSeparator())
        {
            menu.addSeparator();
            continue;
        }
        if (item.id == 0 && item.subItems.empty())
        {
            menu.addSectionHeader (item.text);
            continue;
        }
        if (! item.subItems.empty())
        {
            // An item with sub-items passes on only its text, enabled state and tick; its own id,
            // colour and stripes are not used.
            menu.addSubMenu (item.text, buildRollPopupMenu (item.subItems), item.enabled, nullptr, item.ticked);
            continue;
        }
        juce::PopupMenu::Item entry (item.text);
        entry.itemID = item.id;
        entry.isEnabled = item.enabled;
        entry.isTicked = item.ticked;
        // The single swatch wins when an item has both a colour and stripes.
        if (item.colour)
            entry.image = makeSwatch (*item.colour);
        else if (! item.stripes.empty())
            entry.image = makeStripes (item.stripes);
        menu.addItem (std::move (entry));
    }
    return menu;
}

// Swatches and stripe pictures are not carried over, so a menu rebuilt from the result has none.
RollMenuItems rollMenuItemsOf (const juce::PopupMenu& menu)
{
    RollMenuItems items;
    // The iterator stays on this level by default; submenus are entered through the recursive call
    // below, which keeps their items nested.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            continue;
        if (item.isSeparator)
            items.push_back (RollMenuItem::separator());
        else if (item.subMenu != nullptr)
        {
            // Submenus get id 0, so a search by id can find their entries but not the submenu
            // itself.
            RollMenuItem sub { 0, item.text, item.isEnabled, item.isTicked };
            sub.subItems = rollMenuItemsOf (*item.subMenu);
            items.push_back (std::move (sub));
        }
        else
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return items;
}

const RollMenuItem* findRollMenuItem (const RollMenuItems& items, int id)
{
    for (const auto& item : items)
    {
        // Sub-items are searched before their parent, so an inner entry wins over a parent with
        // the same id. Id 0 matches nothing, as separators and headers carry it. The returned
        // pointer points into the list and lasts only as long as the list is unchanged.
        if (! item.subItems.empty())
            if (const auto* inner = findRollMenuItem (item.subItems, id))
                return inner;
        if (item.id == id && id != 0)
            return &item;
    }
    return nullptr;
}

void showRollPopupMenu (PianoRollEditor& roll, const RollMenuItems& items, juce::Point<float> at,
                        std::function<void (PianoRollEditor&, int)> onResult)
{
    showRollPopupMenuAtScreen (roll, items, roll.localPointToGlobal (at).roundToInt(), std::move (onResult));
}

void showRollPopupMenuAtScreen (PianoRollEditor& roll, const RollMenuItems& items, juce::Point<int> screen,
                                std::function<void (PianoRollEditor&, int)> onResult)
{
    // Becomes null when the roll is deleted, which can happen while the menu is still open.
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    if (roll.menuPresenter)
    {
        // The presenter gets the plain items instead of a JUCE menu. Its callback holds its own
        // copies of the safe pointer and onResult, so it may be called after this function has
        // returned.
        roll.menuPresenter (items, screen,
                            [safe, onResult] (int result)
                            {
                                if (result != 0 && safe != nullptr && onResult)
                                    onResult (*safe, result);
                            });
        return;
    }
    showWindowMenu (
        buildRollPopupMenu (items),
        windowMenuOptions (roll, { screen.x, screen.y, 1, 1 }),
        [safe, onResult = std::move (onResult)] (int result)
        {
            if (result == 0 || safe == nullptr || ! onResult)
                return;
            onResult (*safe, result);
        });
}

} // namespace tq
