/*
 * Converts chop settings to and from JSON preset files and runs the menu, load and save flows
 * around them. Loading parses and clamps a whole preset first and then passes it to the dialog
 * through ChopPresetTarget. Saving is a chain of callbacks: the settings become text, a chooser
 * supplies a file, a replacement may need confirming, and the text is written. Because the dialog
 * can close between these steps, the flows carry a function that looks it up again instead of a
 * pointer to it.
 */
#include "tools/generators/ChopPresetFile.h"

#include "tools/timing/CurvePointJson.h"
#include "tools/timing/LibraryFile.h"

#include <algorithm>

namespace tq
{

juce::File getChopPresetsFolder()
{
    return getLibraryFolder ("Chop Presets");
}

juce::var chopCurveToVar (const CCPointList& points)
{
    return curvePointsToVar (points);
}

CCPointList chopCurveFromVar (const juce::var& value)
{
    auto points = varToCurvePoints (value);
    return points.size() < 2 ? ChopSettings::flatCurve() : points;
}

// The rhythm is stored by name because its index depends on which rhythms are loaded at the time.
// The keys, among them the curves' \"Env\" names, must match those in readObject. The returned var
// shares ownership of the object, so nothing here deletes it.
juce::var chopPresetToVar (const ChopSettings& settings, const juce::String& rhythmName)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("version", 1);
    o->setProperty ("mode", static_cast<int> (settings.mode));
    o->setProperty ("slices", static_cast<int> (settings.slices));
    o->setProperty ("gap", settings.gap);
    o->setProperty ("followCurve", settings.followCurve);
    o->setProperty ("rate", settings.rate);
    if (rhythmName.isNotEmpty())
        o->setProperty ("rhythm", rhythmName);
    o->setProperty ("speedEnv", chopCurveToVar (settings.speedCurve));
    o->setProperty ("gapEnv", chopCurveToVar (settings.gapCurve));
    o->setProperty ("velocityEnv", chopCurveToVar (settings.velocityCurve));
    return juce::var (o);
}

juce::String chopPresetText (const ChopSettings& settings, const juce::String& rhythmName)
{
    return libraryFileText (chopPresetToVar (settings, rhythmName));
}

namespace
{

// Shared by the text and file readers so both apply the same limits. A missing member takes the
// default given here, and a number out of range is pulled in: 300 slices load as 256.
std::optional<ChopPresetRead> readObject (const juce::DynamicObject::Ptr& object)
{
    if (object == nullptr)
        return std::nullopt;
    const auto& o = *object;
    ChopPresetRead read;
    read.mode = std::clamp (libraryInt (o, "mode", 0), 0, 1);
    read.rhythm = libraryString (o, "rhythm");
    read.slices = std::clamp (libraryInt (o, "slices", 4), 2, 256);
    read.gap = std::clamp (libraryNumber (o, "gap", 0.1), 0.0, 0.99);
    read.followCurve = libraryBool (o, "followCurve", true);
    read.rate = std::clamp (libraryNumber (o, "rate", 1.0), 0.1, 8.0);
    read.speedEnv = chopCurveFromVar (o.getProperty ("speedEnv"));
    read.gapEnv = chopCurveFromVar (o.getProperty ("gapEnv"));
    read.velocityEnv = chopCurveFromVar (o.getProperty ("velocityEnv"));
    return read;
}

} // namespace

std::optional<ChopPresetRead> parseChopPreset (const juce::String& text)
{
    return readObject (parseLibraryText (text));
}

std::optional<ChopPresetRead> readChopPresetFile (const juce::File& file)
{
    return readObject (readLibraryFile (file));
}

bool loadChopPresetFile (ChopPresetTarget& target, const juce::File& file)
{
    // The whole preset is read before the first setter runs, so a failed read cannot leave the
    // dialog half changed.
    const auto read = readChopPresetFile (file);
    if (! read)
        return false;
    // A slice preset leaves the selected rhythm alone. If a rhythm preset's name is still not
    // found after the rescan, the current selection stays and the rest of the preset loads anyway.
    if (read->mode == 1)
    {
        int index = target.findRhythmByName (read->rhythm);
        if (index < 0 && read->rhythm.isNotEmpty())
        {
            target.scanUserRhythms();
            index = target.findRhythmByName (read->rhythm);
        }
        if (index >= 0)
            target.selectRhythm (index);
    }
    target.setSlices (read->slices);
    target.setGap (read->gap);
    target.setFollowCurve (read->followCurve);
    target.setRate (read->rate);
    target.setMode (read->mode);
    target.setSpeedCurve (read->speedEnv);
    target.setGapCurve (read->gapEnv);
    target.setVelocityCurve (read->velocityEnv);
    target.setPresetName (libraryDisplayName (file));
    // Comes after all the setters so that it is announced once, with the full preset in place.
    target.settingsChanged();
    return true;
}

juce::Array<juce::File> listChopPresets (const juce::File& folder)
{
    return listLibraryFiles (folder, juce::String ("*") + chopPresetExtension, true);
}

LibraryMenu buildChopPresetMenu (const juce::Array<juce::File>& files, const juce::String& presetName)
{
    LibraryMenu menu;
    if (files.isEmpty())
        menu.push_back (LibraryMenuItem::makeItem (-1, "No presets yet - set up a chop and hit Save", false, false));
    // Ids start at 1 because JUCE menus use 0 for a dismissed menu. The handler turns an id back
    // into a position, so it needs this same array: id 3 is files[2].
    for (int i = 0; i < files.size(); ++i)
    {
        const auto name = libraryDisplayName (files[i]);
        menu.push_back (LibraryMenuItem::makeItem (i + 1, name, name == presetName));
    }
    menu.push_back (LibraryMenuItem::makeSeparator());
    menu.push_back (LibraryMenuItem::makeItem (chopPresetSaveId, "Save current as preset..."));
    menu.push_back (LibraryMenuItem::makeItem (chopPresetOpenFolderId, "Open presets folder"));
    return menu;
}

void handleChopPresetMenuResult (int id, const juce::Array<juce::File>& files, LibraryPrompts& prompts,
                                 ChopPresetTargetRef target)
{
    auto* dialog = target ? target() : nullptr;
    if (dialog == nullptr)
        return;
    // Moving target is fine here because dialog has already been looked up and this branch does
    // not use target again.
    if (id == chopPresetSaveId)
        saveChopPreset (prompts, std::move (target));
    else if (id == chopPresetOpenFolderId)
        prompts.revealFolder (getChopPresetsFolder());
    else if (id >= 1 && id <= files.size())
        loadChopPresetFile (*dialog, files[id - 1]);
}

void saveChopPreset (LibraryPrompts& prompts, ChopPresetTargetRef target)
{
    auto* dialog = target ? target() : nullptr;
    if (dialog == nullptr)
        return;
    // The text is taken before the chooser opens, so later changes in the dialog do not reach the
    // file. The callback holds prompts by reference, so prompts must outlive the open chooser.
    const auto text = chopPresetText (dialog->getChopSettings(), dialog->getSelectedRhythmName());
    FileChooserRequest request { "Save Chop Preset", getChopPresetsFolder(), juce::String ("*") + chopPresetExtension, true };
    prompts.chooseFile (request, [&prompts, target = std::move (target), text] (const juce::File& chosen)
                        { onChopPresetNamed (prompts, target, text, chosen); });
}

void onChopPresetNamed (LibraryPrompts& prompts, ChopPresetTargetRef target, const juce::String& text,
                        const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    // The extension is settled first because the existence check, the question and the write must
    // all concern the same final file name.
    const auto file = withLibraryExtension (chosen, chopPresetExtension);
    const auto message = "A Chop preset named \"" + libraryDisplayName (file) + "\" already exists. Replace it?";
    confirmLibraryWriteThen (prompts, file, "Couldn't save preset", "Replace preset?", message,
                             [&prompts, target = std::move (target), text, file]
                             { writeChopPresetFile (prompts, target, text, file); });
}

bool writeChopPresetFile (LibraryPrompts& prompts, ChopPresetTargetRef target, const juce::String& text,
                          const juce::File& file)
{
    if (! writeLibraryText (file, text))
    {
        prompts.showWarning ("Couldn't save preset", libraryWriteFailureMessage (file));
        return false;
    }
    // The dialog is looked up only after the write, so closing it does not lose the preset. A
    // failed write has already returned, leaving the shown preset name as it was.
    if (auto* dialog = target ? target() : nullptr)
        dialog->setPresetName (libraryDisplayName (file));
    return true;
}

} // namespace tq
