/*
 * Reads, writes, names, lists and deletes the small JSON files of the user's library. Writing
 * turns an object into text with CR LF line ends and stores it through a temporary file, trying
 * again after a short pause. Reading yields an object or null, and the typed getters then pull
 * members out of it with a fallback. Failures are reported through return values; only
 * confirmLibraryWriteThen talks to the user, and it leaves the writing itself to the function it
 * is given.
 */
#include "tools/timing/LibraryFile.h"

#include "model/xml/JsonText.h"
#include "platform/AppFolders.h"
#include "platform/SafeFileWrite.h"
#include "platform/OutsideFile.h"
#include "tools/timing/LibraryPrompts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{
namespace
{

// The member's value, or nothing for a missing member, null or a number that is not finite.
const juce::var* present (const juce::DynamicObject& object, const juce::Identifier& key)
{
    const auto& v = object.getProperty (key);
    if (v.isVoid() || v.isUndefined())
        return nullptr;
    // A string passes here even if it converts to no finite number, so libraryNumber checks again
    // after converting.
    if (v.isDouble() && ! std::isfinite (static_cast<double> (v)))
        return nullptr;
    return &v;
}

// Every LF becomes CR LF; a CR LF already there stays.
juce::String withCrLf (const juce::String& text)
{
    // Folding CR LF to LF first keeps an existing pair from becoming CR CR LF and makes a second
    // pass change nothing, which writeLibraryFile relies on since its text is converted twice.
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

} // namespace

juce::String libraryFileText (const juce::var& object)
{
    return withCrLf (juce::JSON::toString (object, false, 15));
}

bool writeLibraryText (const juce::File& target, const juce::String& text)
{
    if (target == juce::File())
        return false;
    const auto content = withCrLf (text);
    const auto utf8 = content.toUTF8();
    // The byte count leaves out the terminating NUL, so none ends up in the file; content has to
    // outlive utf8, which points into it.
    const auto size = content.getNumBytesAsUTF8();
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // Pauses only between tries, so a write that keeps failing blocks the calling thread for
        // about 400 ms plus the tries themselves.
        if (attempt > 0)
            juce::Thread::sleep (100);
        if (platform::writeBytesViaTempFile (utf8.getAddress(), size, target))
            return true;
    }
    return false;
}

bool writeLibraryFile (const juce::File& target, const juce::var& object)
{
    return writeLibraryText (target, libraryFileText (object));
}

juce::DynamicObject::Ptr parseLibraryText (const juce::String& fileText)
{
    const auto read = readOutsideJson (fileText);
    return read.ok() ? read.value.getDynamicObject() : nullptr;
}

juce::DynamicObject::Ptr readLibraryFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;
    return parseLibraryText (platform::loadOutsideFileText (file));
}

double libraryNumber (const juce::DynamicObject& object, const juce::Identifier& key, double fallback)
{
    const auto* v = present (object, key);
    if (v == nullptr)
        return fallback;
    const double d = jsonNumber (*v);
    return std::isfinite (d) ? d : fallback;
}

int libraryInt (const juce::DynamicObject& object, const juce::Identifier& key, int fallback)
{
    const double d = libraryNumber (object, key, static_cast<double> (fallback));
    // Clamped while still a double, because casting an out-of-range double to int is undefined:
    // -2.7 gives -2 and 1e12 gives 2147483647.
    const double limited = std::clamp (std::trunc (d), static_cast<double> (std::numeric_limits<int>::min()),
                                       static_cast<double> (std::numeric_limits<int>::max()));
    return static_cast<int> (limited);
}

bool libraryBool (const juce::DynamicObject& object, const juce::Identifier& key, bool fallback)
{
    const auto* v = present (object, key);
    return v == nullptr ? fallback : static_cast<bool> (*v);
}

juce::String libraryString (const juce::DynamicObject& object, const juce::Identifier& key)
{
    const auto* v = present (object, key);
    return v == nullptr ? juce::String() : v->toString();
}

juce::File getLibraryFolder (const juce::String& name)
{
    const auto documents = platform::getUserFolder (platform::UserFolder::documents);
    if (documents == juce::File())
        return {};
    const auto folder = documents.getChildFile (platform::applicationFolderName).getChildFile (name);
    (void) folder.createDirectory();
    return folder;
}

juce::Array<juce::File> listLibraryFiles (const juce::File& folder, const juce::String& pattern, bool sorted)
{
    if (! folder.isDirectory())
        return {};
    auto files = folder.findChildFiles (juce::File::findFiles, false, pattern, juce::File::FollowSymlinks::no);
    if (sorted)
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    return files;
}

juce::File withLibraryExtension (const juce::File& chosen, const juce::String& extension)
{
    if (chosen == juce::File())
        return {};
    // Built on libraryDisplayName so that only the last dot counts: "a.b.txt" with ".tqlfop"
    // becomes "a.b.tqlfop".
    return chosen.getSiblingFile (libraryDisplayName (chosen) + extension);
}

juce::String libraryDisplayName (const juce::File& file)
{
    const auto name = file.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    return dot < 0 ? name : name.substring (0, dot);
}

bool moveLibraryFileToTrash (const juce::File& file)
{
    if (! file.exists())
        return true;
    // A file that is still there after a reported move counts as not moved and is deleted for good
    // below.
    if (file.moveToTrash() && ! file.exists())
        return true;
    return file.deleteFile();
}

juce::String libraryWriteFailureMessage (const juce::File& target)
{
    return "Tonquill couldn't write " + target.getFullPathName() + ". Check the folder isn't read-only.";
}

void confirmLibraryWriteThen (LibraryPrompts& prompts, const juce::File& file, const juce::String& failureTitle,
                              const juce::String& replaceTitle, const juce::String& replaceMessage,
                              std::function<void()> write)
{
    // Checked before the question, so nobody is asked to replace a file that cannot be written.
    if (const auto refusal = platform::writeRefusal (file); refusal.isNotEmpty())
    {
        prompts.showWarning (failureTitle, "Tonquill couldn't write " + file.getFullPathName() + ".\n\n" + refusal);
        return;
    }
    if (! file.existsAsFile())
    {
        write();
        return;
    }
    // Here write runs after this function has returned, while for a new file it runs before the
    // return; whatever it captures must stay valid in both cases.
    prompts.askOkCancel (replaceTitle, replaceMessage, [write = std::move (write)] (bool ok)
                         {
                             if (ok)
                                 write();
                         });
}

} // namespace tq
