/*
 * Creates or checks a folder of mode 0700 with POSIX calls, and chooses between a place in the
 * shared temporary folder and a fallback in the application data folder. An empty file stands for
 * failure throughout.
 */
#include "platform/PrivateFolder.h"

#include "platform/AppFolders.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform
{

bool ensurePrivateFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return false;
    const auto* p = folder.getFullPathName().toRawUTF8();
    if (::mkdir (p, 0700) != 0 && errno != EEXIST)
        return false;

    // lstat reports a link itself, where stat would report the folder behind it and let the link
    // pass.
    struct stat info {};
    if (::lstat (p, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
        return false;

    // Bits of group and others: 0755 leaves 055 and is reset, 0700 leaves 0.
    if ((info.st_mode & 077) != 0 && ::chmod (p, 0700) != 0)
        return false;

    return true;
}

juce::File choosePrivateFolder (const juce::File& shared, const juce::File& own)
{
    struct stat info {};
    // An existing `own` settles the choice: if it fails the checks, `shared` is not tried.
    if (own != juce::File() && ::lstat (own.getFullPathName().toRawUTF8(), &info) == 0)
        return ensurePrivateFolder (own) ? own : juce::File();

    if (ensurePrivateFolder (shared))
        return shared;

    // The parent comes first because mkdir makes only the last level.
    if (own != juce::File() && own.getParentDirectory().createDirectory().wasOk() && ensurePrivateFolder (own))
        return own;
    return {};
}

juce::File getPrivateTempFolder (const juce::String& name, const juce::String& ownName)
{
    auto temp = getUserFolder (UserFolder::temp);
    if (temp == juce::File())
        temp = juce::File ("/tmp");
    const auto app = getApplicationDataFolder();
    return choosePrivateFolder (temp.getChildFile (name), app == juce::File() ? juce::File() : app.getChildFile (ownName));
}

juce::String ownTempFolderName()
{
    return "tonquill-" + juce::String (static_cast<juce::int64> (::geteuid()));
}

juce::File getOwnTempFolder()
{
    return getPrivateTempFolder (ownTempFolderName(), "Runtime");
}

} // namespace tq::platform
