/*
 * Builds autosave names and recognises them again, so that pruning deletes copies of one base and
 * leaves other sketches alone. The stamp check is shared: stripSuffix uses it to find the base,
 * isAutosaveOf to accept a file, and prune deletes just what isAutosaveOf accepts.
 */
#include "editor/files/AutosaveNames.h"

#include "platform/SafeFileWrite.h"

#include <algorithm>

namespace tq::autosave
{

// Tests the shape, not the date: "99999999-999999" passes too.
bool startsWithStamp (const juce::String& text)
{
    if (text.length() < kStampLength)
        return false;
    for (int i = 0; i < kStampLength; ++i)
    {
        const auto c = text[i];
        if (i == 8 ? c != '-' : ! juce::CharacterFunctions::isDigit (c))
            return false;
    }
    return true;
}

juce::String stripSuffix (const juce::String& base)
{
    const juce::String marker (kMarker);
    // "Song-autosave-20240131-120000" becomes "Song", while "My-autosave-notes" has no stamp after
    // the marker and stays whole.
    for (int at = base.indexOf (1, marker); at > 0; at = base.indexOf (at + 1, marker))
        if (startsWithStamp (base.substring (at + marker.length())))
            return base.substring (0, at);
    return base;
}

juce::String baseName (const juce::File& sketchFile, const juce::String& instanceName, const juce::String& editorTag)
{
    juce::String base;
    if (sketchFile != juce::File())
        base = sketchFile.getFileNameWithoutExtension();
    else
        base = (instanceName.isNotEmpty() ? instanceName : juce::String ("Untitled")) + "-" + editorTag;
    return juce::File::createLegalFileName (stripSuffix (base));
}

juce::String stamp (juce::Time t)
{
    // Must fill exactly kStampLength characters, 8 + 1 + 6, or isAutosaveOf would not know its own
    // files.
    return t.formatted ("%Y%m%d-%H%M%S");
}

juce::String makeEditorTag (juce::Random& random)
{
    return juce::String::toHexString (random.nextInt (65536));
}

bool isAutosaveOf (const juce::File& file, const juce::String& base)
{
    const auto name = file.getFileName();
    const auto prefix = base + kMarker;
    // The exact length keeps out names with extra text. For "Song" it is 4 + 10 + 15 + 3 = 32.
    return name.length() == prefix.length() + kStampLength + 3 && name.startsWith (prefix) && name.endsWith (".tq")
           && startsWithStamp (name.substring (prefix.length()));
}

void prune (const juce::File& folder, const juce::String& base, int keep)
{
    // What killed autosaves of this base left behind; the one being written is locked.
    platform::removeAbandonedTempFiles (folder, [&] (const juce::String& target) { return isAutosaveOf (folder.getChildFile (target), base); });
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.tq");
    files.removeIf ([&base] (const juce::File& f) { return ! isAutosaveOf (f, base); });
    if (files.size() <= keep)
        return;
    // Oldest first, so the surplus is at the front: of five files with keep 3, the first two go.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getLastModificationTime() < b.getLastModificationTime();
    });
    for (int i = 0; i < files.size() - keep; ++i)
        files.getReference (i).deleteFile();
}

int removeAbandonedSketchTemps (const juce::File& folder)
{
    return platform::removeAbandonedTempFiles (folder, [] (const juce::String& target) { return target.endsWithIgnoreCase (".tq"); });
}

} // namespace tq::autosave
