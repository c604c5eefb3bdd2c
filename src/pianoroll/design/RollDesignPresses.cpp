// Presses on the open Design modal, in their order, and the operations they run: tabs,
// closing, skins, saved themes and their menu, the custom colours and the UI scale footer.

#include "pianoroll/core/PianoRollEditor.h"
#include "ui/WindowMenuOptions.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "ui/RollColours.h"
#include "pianoroll/design/ThemeLibrary.h"

namespace tq
{

namespace
{
// The right and bottom edges do not count as inside, so an empty rectangle matches no point: at x
// = 0 with width 0, a press at 0 fails the test 0 < 0. Neighbouring controls that share an edge
// never both match.
bool inRect (const juce::Rectangle<float>& r, const RollPointer& p) { return r.contains (p.position); }

// Colours changed: the roll and the window around it.
void repaintWithWindow (PianoRollEditor& roll)
{
    roll.repaint();
    // Without a parent component the top level is the roll itself, which has been repainted
    // already.
    if (auto* top = roll.getTopLevelComponent(); top != nullptr && top != &roll)
        top->repaint();
}
} // namespace

void PianoRollEditor::setDesignTab (int tab)
{
    tab = juce::jlimit (0, 2, tab);
    // Pressing the tab that is already open resets nothing, so a half-typed theme name and the
    // scroll position survive.
    if (tab == design.tab)
        return;
    design.tab = tab;
    keyCommands.themeName = {};
    // The rectangle still holds the place from the last paint. It is emptied along with the name
    // entry it belongs to.
    design.hits.okButton = {};
    hover.scrolls.designModalScroll = 0.0f;
    closeInlineTextEditor (false);
    if (keyCommands.hooks.setEyedropperActive)
        keyCommands.hooks.setEyedropperActive (false);
    inlineEntry.pickerColourSlot = -1;
    repaint();
}

// Ends each input that may be running inside the modal: the theme name, the inline editors and the
// eyedropper. The hooks may be unset, so each is tested before its call. The tab is left alone, so
// the modal opens again where it was.
void PianoRollEditor::closeDesignModal (bool byEscape)
{
    designModalOpen = false;
    keyCommands.themeName = {};
    if (keyCommands.hooks.clearDesignInlineEditing)
        keyCommands.hooks.clearDesignInlineEditing();
    closeInlineTextEditor (false);
    if (keyCommands.hooks.setEyedropperActive)
        keyCommands.hooks.setEyedropperActive (false);
    // Only Escape sends the scroll back to the top. The close button and a press outside the panel
    // pass false and keep it.
    if (byEscape)
        hover.scrolls.designModalScroll = 0.0f;
    repaint();
}

namespace
{
// Another skin becomes current: the roll takes its grid settings, the notes on the old skin's
// note colours take the new ones, and the playhead its colour.
template <typename Change>
void changeSkin (PianoRollEditor& roll, Change&& change)
{
    const auto& old = getTheme().getCurrentSkin();
    // Both colours are copied before the change runs, because afterwards the current skin is a
    // different one and the notes could no longer be matched by the colours they still carry.
    const Argb oldNote = old.note, oldTop = getEffectiveSkinColour (old, 9);
    change (getTheme());
    roll.loadThemeGridSettings();
    roll.applyThemeColourToNotes (oldNote, oldTop);
    repaintWithWindow (roll);
}
} // namespace

void PianoRollEditor::selectDesignSkin (int index)
{
    changeSkin (*this, [index] (Theme& theme) { theme.setSkinIndex (index); });
}

void PianoRollEditor::applySavedThemeFile (const juce::File& file)
{
    // The file is looked up at the moment of use. If its theme has left the library since the menu
    // opened, the result is null and the current skin stays.
    if (const auto* saved = ThemeLibrary::findByFile (file))
        changeSkin (*this, [saved] (Theme& theme) { applySavedTheme (theme, *saved); });
}

void PianoRollEditor::deleteSavedThemeFile (const juce::File& file)
{
    ThemeLibrary::deleteTheme (file);
    repaint();
}

void PianoRollEditor::saveNamedTheme (const juce::String& typed)
{
    // A name of nothing but spaces counts as empty and is saved as "My Theme".
    const auto trimmed = typed.trim();
    if (! ThemeLibrary::saveTheme (trimmed.isEmpty() ? juce::String ("My Theme") : trimmed))
        showHint ("The theme could not be saved.", 3000);
    repaint();
}

void PianoRollEditor::showSavedThemesMenu()
{
    const auto& list = getSavedThemes();
    if (list.empty())
        return;
    const auto* inUse = ThemeLibrary::findThemeInUse (getTheme());
    RollMenuItems items;
    RollMenuItem remove { 0, "Delete" };
    std::vector<juce::File> files;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& t = list[i];
        RollMenuItem item { static_cast<int> (i) + 1, t.name };
        // The tick compares addresses, so findThemeInUse has to point into this same list. Null
        // ticks no item.
        item.ticked = &t == inUse;
        for (const int slot : { 0, 1, 2, 4, 5 })
            item.stripes.push_back (juce::Colour (t.colours[static_cast<size_t> (slot)]));
        items.push_back (std::move (item));
        // Apply items use the ids from 1 and delete items those from 1001, so the two ranges stay
        // apart for up to 1000 themes. Both are offset from the same index i, which is also the
        // theme's place in files.
        remove.subItems.push_back ({ 1001 + static_cast<int> (i), "Delete \"" + t.name + "\"" });
        files.push_back (t.file);
    }
    items.push_back (RollMenuItem::separator());
    items.push_back (std::move (remove));

    // The result names a file: the list may change before the answer comes.
    const auto answer = [files] (PianoRollEditor& roll, int result)
    {
        // With three themes, 1 to 3 apply and 1001 to 1003 delete: result 1002 deletes files[1].
        // Result 0 and the "Delete" parent item, which has id 0, fall in neither range.
        const int count = static_cast<int> (files.size());
        if (result >= 1 && result <= count)
            roll.applySavedThemeFile (files[static_cast<size_t> (result - 1)]);
        else if (result >= 1001 && result < 1001 + count)
            roll.deleteSavedThemeFile (files[static_cast<size_t> (result - 1001)]);
    };
    const auto area = localAreaToGlobal (design.hits.dropdown.getSmallestIntegerContainer());
    if (menuPresenter)
    {
        showRollPopupMenuAtScreen (*this, items, area.getBottomLeft(), answer);
        return;
    }
    // The answer arrives after this method has returned, and the roll may be gone by then. The
    // safe pointer turns null in that case and the answer is dropped.
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    showWindowMenu (
        buildRollPopupMenu (items),
        windowMenuOptions (*this, area).withMinimumWidth (area.getWidth()),
        [safe, answer] (int result)
        {
            if (result != 0 && safe != nullptr)
                answer (*safe, result);
        });
}

// Changes one of the three picker values and writes the resulting colour to the selected slot. The
// hue, saturation and brightness are kept in inlineEntry and not read back from the colour: at
// brightness 0 every hue gives black, and the slider could not return to red once it had been
// pulled down.
void PianoRollEditor::setDesignColourComponent (int bar, float v, bool first)
{
    auto& e = inlineEntry;
    const int slot = e.pickerColourSlot;
    if (slot < 0 || slot >= kThemeColourSlots)
        return;
    v = juce::jlimit (0.0f, 1.0f, v);
    (bar == 0 ? e.pickerHue : bar == 1 ? e.pickerSaturation : e.pickerBrightness) = v;
    const Argb colour = juce::Colour::fromHSV (e.pickerHue, e.pickerSaturation, e.pickerBrightness, 1.0f).getARGB();
    auto& theme = getTheme();
    // The first change on another skin moves the edit to the last skin index, the custom one. The
    // copy runs while theme.current still names the source skin, so the slots that are not being
    // edited keep the look the user started from.
    if (first && theme.current != theme.getLastSkinIndex())
    {
        copySkinToCustom (theme, theme.current);
        theme.setSkinIndex (theme.getLastSkinIndex());
    }
    setCustomColour (theme, slot, colour);
    // The roll holds its playhead colour in a member of its own, so a change to slot 6 has to be
    // written there as well.
    if (slot == 6)
        playheadColor = colour;
    repaintWithWindow (*this);
}

// Runs the first control that matches, so the order of the tests decides where rectangles overlap.
// While the modal is open the result is true for every press, and nothing beneath it gets the
// press.
bool PianoRollEditor::pressDesignModal (const RollPointer& p)
{
    if (! designModalOpen)
        return false;
    auto& hits = design.hits;
    auto& ps = panelSliders;
    // Content controls are tested only for presses inside the body, so a rectangle that reaches
    // past the body's edge cannot take a press there.
    const bool inBody = inRect (hits.body, p);

    // 1 close, 2 header drag, 3 tabs
    if (inRect (hits.close, p))
    {
        closeDesignModal (false);
        return true;
    }
    if (inRect (hits.header, p))
    {
        ps.designMoving = true;
        // Keeps the panel's position at the moment of the press, as the starting point of the
        // drag.
        ps.designGrab = ps.designPosition;
        return true;
    }
    for (int i = 0; i < 3; ++i)
        if (inRect (hits.tabs[static_cast<size_t> (i)], p))
        {
            setDesignTab (i);
            return true;
        }

    if (inBody)
    {
        // 4 skin cards, 5 "+ Save", 6 "OK", 7 the saved-themes menu
        for (const auto& [skin, card] : hits.cards)
            if (inRect (card, p))
            {
                selectDesignSkin (skin);
                return true;
            }
        if (inRect (hits.saveButton, p))
        {
            // A second press on the button keeps the text typed so far, because the entry is
            // replaced only when it is inactive.
            if (! keyCommands.themeName.active)
                keyCommands.themeName = { true, {} };
            repaint();
            return true;
        }
        if (keyCommands.themeName.active && inRect (hits.okButton, p))
        {
            saveNamedTheme (keyCommands.themeName.text);
            keyCommands.themeName = {};
            repaint();
            return true;
        }
        if (inRect (hits.dropdown, p))
        {
            showSavedThemesMenu();
            return true;
        }
        // 8 the OPTIONS switches
        if (inRect (hits.toggles[0], p) || inRect (hits.toggles[1], p))
        {
            // The first two switches flip members of the roll, while the third goes through the
            // application settings. If both rectangles contain the point, the first one wins.
            auto& flag = inRect (hits.toggles[0], p) ? uiClean : flatBackground;
            flag = ! flag;
            repaint();
            return true;
        }
        if (inRect (hits.toggles[2], p))
        {
            auto& settings = AppSettings::getInstance();
            settings.set (&AppSettings::realisticPianoKeys, ! settings.realisticPianoKeys);
            repaint();
            return true;
        }
    }

    // 9 the UI scale footer
    for (size_t i = 0; i < hits.scales.size(); ++i)
        if (inRect (hits.scales[i], p))
        {
            // The footer is tested without the body condition. Button i belongs to entry i of
            // kDesignUiScales, so the third button sets 125.
            setUiScaleFromHelpStrip (kDesignUiScales[i]);
            return true;
        }

    if (inBody)
    {
        // 10 swatches
        for (int k = 0; k < kThemeColourSlots; ++k)
            if (inRect (hits.swatches[static_cast<size_t> (k)], p))
            {
                inlineEntry.pickerColourSlot = k;
                closeInlineTextEditor (false);
                // The sliders start from the colour the skin effectively shows in this slot, so
                // the first drag changes one component of that colour.
                const juce::Colour c (getEffectiveSkinColour (getTheme().getCurrentSkin(), k));
                inlineEntry.pickerHue = c.getHue();
                inlineEntry.pickerSaturation = c.getSaturation();
                inlineEntry.pickerBrightness = c.getBrightness();
                repaint();
                return true;
            }
        // 11 the colour editor of the selected swatch
        if (inlineEntry.pickerColourSlot >= 0)
        {
            if (inRect (hits.hexBox, p))
            {
                const auto c = juce::Colour::fromHSV (inlineEntry.pickerHue, inlineEntry.pickerSaturation,
                                                      inlineEntry.pickerBrightness, 1.0f);
                // The false leaves the alpha out: hue 0 with full saturation and brightness gives
                // "#FF0000".
                showDesignHexEditor (hits.hexBox.toNearestInt(), "#" + c.toDisplayString (false).toUpperCase());
                return true;
            }
            if (inRect (hits.eyedropper, p))
            {
                // Drawn disabled until the eyedropper overlay installs its hook.
                if (keyCommands.hooks.setEyedropperActive)
                    keyCommands.hooks.setEyedropperActive (! hover.regions.designEyedropperArmed);
                repaint();
                return true;
            }
            // Any other press in the body ends the hex entry while a swatch is selected, even if
            // no control is hit.
            closeInlineTextEditor (false);
            for (int bar = 0; bar < 3; ++bar)
            {
                const auto& rect = hits.colourBars[static_cast<size_t> (bar)];
                if (! inRect (rect, p))
                    continue;
                // Adding bar to hue needs hue, saturation and brightness to stay consecutive in
                // RollDesignSlider. The rectangle is stored with the slider, and the press itself
                // already sets the value under the pointer.
                ps.designSlider = static_cast<int> (RollDesignSlider::hue) + bar;
                ps.designSliderRect = rect;
                setDesignColourComponent (bar, sliderFraction (rect, p.position.x), true);
                return true;
            }
        }
        // 12 the LAYOUT sliders and rows, then the CUSTOM PLAYHEAD controls
        if (pressDesignLayoutTab (p) || pressCustomPlayheadSection (p))
            return true;
    }

    // 13 the rest of the panel does nothing; outside it the modal closes
    if (! inRect (hits.panel, p))
        closeDesignModal (false);
    // The press that closes the modal from outside is used up too and does not reach the roll.
    return true;
}

} // namespace tq
