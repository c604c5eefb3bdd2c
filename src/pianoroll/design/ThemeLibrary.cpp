/*
 * Moves skin colours between the theme store, the list savedThemes and JSON files. One slot table
 * ties each colour's file key, label, default and Skin field together, and reading, writing and
 * copying all walk it by index. Reloading refills the list from the folder, while saving and
 * deleting change the list along with the disk. Lookups hand out pointers into that list, so they
 * last only until it next changes. Applying a theme overwrites the last skin of the store and
 * makes it current.
 */
#include "pianoroll/design/ThemeLibrary.h"
#include "pianoroll/core/SafeFileNames.h"

#include "ui/RollColours.h"
#include "model/xml/JsonText.h"
#include "platform/AppFolders.h"
#include "platform/SafeFileWrite.h"
#include "platform/OutsideFile.h"

#include <algorithm>
#include <cstdlib>

namespace tq
{
namespace
{

struct SlotInfo
{
    const char* key;
    const char* label;
    Argb fallback;
    // A pointer to member, so that loops can read and write a Skin's colours by slot number.
    Argb Skin::*field;
};

// The row position is the slot number used by SkinColours and by the cases in
// getEffectiveSkinColour, so rows must not be reordered. The keys are written to theme files; a
// renamed key would make existing files fall back to the default for that slot. A default of 0 in
// slots 8 to 14 means unset, and the colour is then derived.
const SlotInfo slots[kThemeColourSlots] = {
    { "background", "Roll", 0xff0f172a, &Skin::background },
    { "headerBg", "Ruler", 0xff0a0f1a, &Skin::header },
    { "accent", "Accent", 0xff22c55e, &Skin::accent },
    { "accent2", "Acc 2", 0xff3b82f6, &Skin::accent2 },
    { "noteDefault", "Note Lo", 0xff52ba63, &Skin::note },
    { "gridLine", "Grid", 0xff1e293b, &Skin::grid },
    { "playheadColor", "Playhead", 0xfffbbf24, &Skin::playhead },
    { "playColor", "On", 0xff22c55e, &Skin::play },
    { "buttonBg", "Button", 0, &Skin::button },
    { "noteTop", "Note Hi", 0, &Skin::noteTop },
    { "navBar", "Nav", 0, &Skin::navBar },
    { "laneBg", "Lanes", 0, &Skin::laneBg },
    { "rulerBg", "Ruler Alt", 0, &Skin::rulerBg },
    { "toolbarBg", "Toolbar", 0, &Skin::toolbarBg },
    { "topBarBg", "Top Bar", 0, &Skin::topBarBg },
};

// Out-of-range slots are clamped to the nearest row: -1 reads slot 0 and 20 reads slot 14.
const SlotInfo& slotInfo (int slot) { return slots[juce::jlimit (0, kThemeColourSlots - 1, slot)]; }

std::vector<ThemeLibrary::Theme> savedThemes;

// Lower-case digits without leading zeros; a colour of alpha 0 that would come out as exactly six
// digits keeps two leading zeros, since six digits read back as an opaque colour.
juce::String hexOf (Argb c)
{
    // For example 0x00123456 gives "123456" and is written as "00123456". An unset colour is
    // written as "0" and reads back as 0, so it stays unset.
    const auto hex = juce::String::toHexString (static_cast<juce::int64> (c));
    return hex.length() == 6 ? "00" + hex : hex;
}

} // namespace

// ---- skin slots ---------------------------------------------------------------------------

SkinColours getSkinColours (const Skin& skin)
{
    SkinColours c {};
    for (int i = 0; i < kThemeColourSlots; ++i)
        c[static_cast<size_t> (i)] = skin.*(slots[i].field);
    return c;
}

void setSkinColours (Skin& skin, const SkinColours& colours)
{
    for (int i = 0; i < kThemeColourSlots; ++i)
        skin.*(slots[i].field) = colours[static_cast<size_t> (i)];
}

// An out-of-range slot gives 0 here, unlike the clamping in slotInfo.
Argb getEffectiveSkinColour (const Skin& skin, int slot)
{
    if (slot < 0 || slot >= kThemeColourSlots)
        return 0;
    const Argb stored = skin.*(slots[slot].field);
    // Slots 0 to 7 are returned as stored even when 0; from slot 8 on a 0 leads to the derivation
    // below.
    if (stored != 0 || slot < 8)
        return stored;
    const bool light = skin.isLightFlag();
    const juce::Colour background (skin.background);
    switch (slot)
    {
        case 8: return light ? 0xffe2e8f0 : 0xff0a0e18;
        case 9: return lightenBy (juce::Colour (skin.note), 5.0f / 6.0f).getARGB();
        case 10: return 0xff080d18;
        case 11: return darkenBy (background, light ? 0.952f : 0.870f).getARGB();
        case 12: return skin.header;
        case 13: return skin.background;
        // Starts from the toolbar colour as drawn, with the same fallback to the background as
        // case 13, so the top bar stays related to the toolbar.
        case 14: return darkenBy (juce::Colour (skin.toolbarBg != 0 ? skin.toolbarBg : skin.background), 0.952f).getARGB();
        default: return stored;
    }
}

// ---- the list -----------------------------------------------------------------------------

std::vector<ThemeLibrary::Theme>& getSavedThemes() { return savedThemes; }
int getSavedThemeCount() { return static_cast<int> (savedThemes.size()); }

const char* ThemeLibrary::slotKey (int slot) { return slotInfo (slot).key; }
const char* ThemeLibrary::slotLabel (int slot) { return slotInfo (slot).label; }
Argb ThemeLibrary::slotDefault (int slot) { return slotInfo (slot).fallback; }

juce::File ThemeLibrary::getThemesFolder()
{
    const auto app = platform::getApplicationDataFolder();
    return app == juce::File() ? juce::File() : app.getChildFile ("Themes");
}

void ThemeLibrary::reload()
{
    savedThemes.clear();
    const auto folder = getThemesFolder();
    if (folder == juce::File())
        return;
    // The result is not needed: if the folder could not be made, loadAll finds no directory and
    // the list stays empty.
    folder.createDirectory();
    loadAll (folder);
}

// Adds to the list without clearing it, so loading one folder twice lists its themes twice; reload
// clears first.
void ThemeLibrary::loadAll (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.tqktheme"))
    {
        auto theme = readThemeFile (file);
        if (theme.name.isNotEmpty())
            savedThemes.push_back (std::move (theme));
        else
            juce::Logger::writeToLog ("Themes: skipped " + file.getFullPathName() + ", it holds no readable theme");
    }
}

Argb ThemeLibrary::readColour (const juce::var& value, int slot)
{
    if (value.isString())
    {
        // Characters that are no hex digits are skipped: "#22c55e" becomes 0xff22c55e, and
        // "0xff22c55e" gives nine digits, of which the last eight are kept.
        juce::String digits;
        for (const auto c : value.toString())
            if (juce::CharacterFunctions::getHexDigitValue (c) >= 0)
                digits += juce::String::charToString (c);
        // The last eight digits; exactly six are RRGGBB and opaque, as the hex entry reads them.
        const auto kept = digits.getLastCharacters (8);
        auto argb = static_cast<Argb> (kept.getHexValue64() & 0xffffffff);
        if (kept.length() == 6)
            argb |= 0xff000000u;
        return argb;
    }
    // The mask keeps the low 32 bits, so a negative number works too: -1 is 0xffffffff. The
    // six-digit rule does not apply to integers, whose alpha is taken as it stands.
    if (value.isInt() || value.isInt64())
        return static_cast<Argb> (static_cast<juce::int64> (value) & 0xffffffff);
    return slotDefault (slot);
}

ThemeLibrary::Theme ThemeLibrary::readThemeFile (const juce::File& file)
{
    auto theme = file.existsAsFile() ? readThemeText (platform::loadOutsideFileText (file), file.getFileNameWithoutExtension())
                                     : Theme();
    // Set even when nothing could be read, so the entry still tells which file it stands for.
    theme.file = file;
    return theme;
}

ThemeLibrary::Theme ThemeLibrary::readThemeText (const juce::String& text, const juce::String& fallbackName)
{
    Theme theme;
    const auto read = readOutsideJson (text);
    const auto& root = read.value;
    if (! read.ok() || root.isVoid())
        return theme;  // no name: not listed
    const auto* object = root.getDynamicObject();
    const bool isObject = root.isObject() && object != nullptr;
    // An object without a "name" is called after its file, but one with an empty name stays
    // nameless and loadAll skips it.
    theme.name = isObject && object->hasProperty ("name") ? root["name"].toString() : fallbackName;
    theme.createdDate = isObject && object->hasProperty ("createdDate") ? root["createdDate"].toString() : juce::String();
    for (int i = 0; i < kThemeColourSlots; ++i)
    {
        const juce::Identifier key (slots[i].key);
        // A missing key takes the slot's default, so a file with only some of the colours still
        // loads.
        theme.colours[static_cast<size_t> (i)] = isObject && object->hasProperty (key) ? readColour (root[key], i)
                                                                                       : slots[i].fallback;
    }
    return theme;
}

// Members are written in slot order. Name and date go through jsonStringLiteral because they may
// hold quotes; the keys and hex digits need no escaping.
juce::String ThemeLibrary::toJson (const Theme& theme)
{
    juce::String json;
    json << "{\"name\": " << jsonStringLiteral (theme.name) << ", \"version\": 1";
    for (int i = 0; i < kThemeColourSlots; ++i)
        json << ", \"" << slots[i].key << "\": \"" << hexOf (theme.colours[static_cast<size_t> (i)]) << "\"";
    json << ", \"createdDate\": " << jsonStringLiteral (theme.createdDate) << "}";
    return json;
}

bool ThemeLibrary::writeThemeFile (const Theme& theme)
{
    if (theme.file == juce::File())
        return false;
    const auto bytes = toJson (theme).toStdString();
    return platform::writeBytesViaTempFile (bytes.data(), bytes.size(), theme.file);
}

juce::String ThemeLibrary::fileBaseName (const juce::String& name) { return safeFileBaseName (name, "theme"); }

juce::String ThemeLibrary::formatCreatedDate (juce::Time t)
{
    // getMonth counts from 0, hence the + 1.
    auto text = juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.getYear(), t.getMonth() + 1,
                                         t.getDayOfMonth(), t.getHours(), t.getMinutes(), t.getSeconds(),
                                         t.getMilliseconds());
    const int offset = t.getUTCOffsetSeconds() / 60;
    if (offset == 0)
        return text + "Z";
    // The sign is split off before dividing, so hours and minutes both come out positive: an
    // offset of -210 minutes gives 210 / 60 = 3 and 210 % 60 = 30, written as "-03:30".
    const int size = std::abs (offset);
    return text + juce::String::formatted ("%c%02d:%02d", offset < 0 ? '-' : '+', size / 60, size % 60);
}

bool ThemeLibrary::saveTheme (const juce::String& name)
{
    const auto folder = getThemesFolder();
    if (folder == juce::File() || ! folder.createDirectory())
        return false;
    const auto& skin = getTheme().getCurrentSkin();
    Theme theme;
    theme.name = name;
    theme.colours = getSkinColours (skin);
    theme.gridOpacity = skin.gridOpacity;
    theme.createdDate = formatCreatedDate (juce::Time::getCurrentTime());

    const auto base = fileBaseName (name);
    theme.file = folder.getChildFile (base + ".tqktheme");
    // Different names can reduce to one base name, and the same name can be saved twice. A taken
    // "Dark.tqktheme" leads to "Dark_2.tqktheme", then "Dark_3.tqktheme"; the name inside the file
    // stays as given.
    for (int n = 2; theme.file.exists(); ++n)
        theme.file = folder.getChildFile (base + "_" + juce::String (n) + ".tqktheme");
    if (! writeThemeFile (theme))
        return false;
    // Appended after the write has succeeded, so a failed save leaves no entry without a file.
    savedThemes.push_back (std::move (theme));
    return true;
}

bool ThemeLibrary::deleteTheme (const juce::File& file)
{
    const auto it = std::find_if (savedThemes.begin(), savedThemes.end(), [&] (const Theme& t) { return t.file == file; });
    if (it == savedThemes.end())
        return false;
    // Only a file of our own folder goes, whatever path the entry carries.
    const auto folder = getThemesFolder();
    // Both sides are compared with links resolved, so the test still holds when the Themes folder
    // is itself reached through a link.
    const auto real = platform::resolveLinkTarget (file);
    if (folder != juce::File() && file.existsAsFile() && ! file.isSymbolicLink()
        && real.getParentDirectory() == platform::resolveLinkTarget (folder) && file.hasFileExtension ("tqktheme"))
        file.deleteFile();
    // The entry goes even if its file was left alone. This comes last because the parameter may
    // refer to the file member of this very entry.
    savedThemes.erase (it);
    return true;
}

const ThemeLibrary::Theme* ThemeLibrary::findByFile (const juce::File& file)
{
    for (const auto& t : savedThemes)
        if (t.file == file)
            return &t;
    return nullptr;
}

// Matching is by name alone: of two themes with the same name the first in the list is returned,
// and colours edited after applying do not matter.
const ThemeLibrary::Theme* ThemeLibrary::findThemeInUse (const ::tq::Theme& store)
{
    if (store.current != store.getLastSkinIndex())
        return nullptr;
    const auto& name = store.getCurrentSkin().name;
    for (const auto& t : savedThemes)
        if (t.name == name)
            return &t;
    return nullptr;
}

void applySavedTheme (Theme& store, const ThemeLibrary::Theme& saved)
{
    auto& custom = store.skins[static_cast<size_t> (store.getLastSkinIndex())];
    // Custom is filled before setSkinIndex selects it, so it already holds the new colours at that
    // point. The copied name is what findThemeInUse later looks for.
    setSkinColours (custom, saved.colours);
    custom.name = saved.name;
    store.setSkinIndex (store.getLastSkinIndex());
}

} // namespace tq
