#pragma once

// Saved themes: user-named copies of the fifteen colours of a skin, one ".tqktheme" JSON file
// each in the "Themes" folder of the application folder, and the process-wide list of them.
// The skins themselves and the editable "Custom" skin belong to the theme store (app/Theme.h).
// Message thread only.

#include "app/Theme.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace tq
{

// The fifteen colour slots of a skin in slot order (0 background .. 14 top bar).
constexpr int kThemeColourSlots = 15;
using SkinColours = std::array<Argb, kThemeColourSlots>;

SkinColours getSkinColours (const Skin& skin);
void setSkinColours (Skin& skin, const SkinColours& colours);
// The colour a slot draws with: the stored one, or for an unset slot 8..14 the derived one.
Argb getEffectiveSkinColour (const Skin& skin, int slot);

class ThemeLibrary
{
public:
    struct Theme
    {
        juce::String name;
        SkinColours colours {};
        float gridOpacity = 0.65f;  // copied when saving; never written or applied
        juce::File file;
        juce::String createdDate;
    };

    // The file key, swatch label and default of each slot.
    static const char* slotKey (int slot);
    static const char* slotLabel (int slot);
    static Argb slotDefault (int slot);

    // "Themes" in the application folder; empty when there is none.
    static juce::File getThemesFolder();
    // Empties the list, creates the folder when missing and loads it.
    static void reload();
    // Appends every "*.tqktheme" directly inside the folder that reads with a name.
    static void loadAll (const juce::File& folder);
    // The entry a file holds; its name is empty when the file gives none (not listed).
    static Theme readThemeFile (const juce::File& file);
    // The same for a file's text; a JSON value that is no object is named `fallbackName`.
    static Theme readThemeText (const juce::String& text, const juce::String& fallbackName);
    // A colour member: hex digits of a string (the last eight; exactly six are opaque), an
    // integer as 32 bits; anything else the slot's default.
    static Argb readColour (const juce::var& value, int slot);
    // Saves the current skin under the name and appends it; false (nothing appended) when the
    // file could not be written.
    static bool saveTheme (const juce::String& name);
    // The entry as one JSON line, through a temporary file; false on failure.
    static bool writeThemeFile (const Theme& theme);
    static juce::String toJson (const Theme& theme);
    // Removes the entry read from or written to that file; its file is deleted only when it
    // lies directly inside the Themes folder. False when no entry has that file.
    static bool deleteTheme (const juce::File& file);
    // Base file name for a theme name: unsafe characters to "_", then only letters, digits,
    // "_" and "-"; "theme" when nothing is left.
    static juce::String fileBaseName (const juce::String& name);
    // Local time as 2025-03-14T09:26:53.589+01:00 ("Z" for a zero offset).
    static juce::String formatCreatedDate (juce::Time time);
    // The entry whose file is that file, or null.
    static const Theme* findByFile (const juce::File& file);
    // The entry whose name the current "Custom" skin carries, while Custom is current; or null.
    static const Theme* findThemeInUse (const ::tq::Theme& store);
};

std::vector<ThemeLibrary::Theme>& getSavedThemes();
int getSavedThemeCount();

// Copies the saved theme's colours and name into the "Custom" skin (its grid opacity stays)
// and makes "Custom" current.
void applySavedTheme (Theme& store, const ThemeLibrary::Theme& saved);

} // namespace tq
