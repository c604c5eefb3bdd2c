#pragma once

// A shared folder as /tmp is (sticky, open to all) and in it a link to a file of the user's that
// another user made: the link is given to another uid, which only the superuser can do.

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tq::test
{

struct PlantedLink
{
    juce::File shared;  // the sticky folder
    juce::File link;    // `shared`/name, pointing at the user's file
    bool madeByAnother = false;  // false when the link could not be given to another uid
    bool ok = false;    // the folder and the link were made
};

inline PlantedLink plantLink (const juce::File& parent, const juce::String& name, const juce::File& usersFile)
{
    PlantedLink planted;
    planted.shared = parent.getChildFile ("shared");
    planted.link = planted.shared.getChildFile (name);
    planted.ok = planted.shared.createDirectory().wasOk() && ::chmod (planted.shared.getFullPathName().toRawUTF8(), 01777) == 0
                 && ::symlink (usersFile.getFullPathName().toRawUTF8(), planted.link.getFullPathName().toRawUTF8()) == 0;
    planted.madeByAnother = planted.ok
                            && ::lchown (planted.link.getFullPathName().toRawUTF8(), ::geteuid() + 4242, static_cast<gid_t> (-1)) == 0;
    return planted;
}

} // namespace tq::test
