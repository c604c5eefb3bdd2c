#include "platform/AppFolders.h"

#include <array>
#include <mutex>
#include <new>

namespace tq::platform
{
namespace
{

struct Overrides
{
    std::mutex lock;
    std::array<juce::File, 5> folders;
    std::array<bool, 5> set {};
};

// Never destroyed: a program's or a host's exit runs static destructors in an order of its
// own, and whatever asks for a folder or lifts an override after this one went would touch
// freed strings. Built in static storage, so an unloaded plug-in leaves no block behind.
Overrides& overrides()
{
    alignas (Overrides) static unsigned char storage[sizeof (Overrides)];
    static auto* o = new (storage) Overrides;
    return *o;
}

size_t indexOf (UserFolder kind) { return static_cast<size_t> (kind); }

juce::File systemFolder (UserFolder kind)
{
    switch (kind)
    {
        case UserFolder::applicationData:
        {
            // JUCE 7 does not read the variable itself, only user-dirs.dirs.
            const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
            if (juce::File::isAbsolutePath (configHome))
                return juce::File (configHome);
            return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
        }
        case UserFolder::documents:
            return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        case UserFolder::desktop:
            return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        case UserFolder::temp:
            return juce::File::getSpecialLocation (juce::File::tempDirectory);
        case UserFolder::music:
            return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    }
    return {};
}

} // namespace

juce::File getUserFolder (UserFolder kind)
{
    {
        auto& o = overrides();
        const std::lock_guard<std::mutex> guard (o.lock);
        if (o.set[indexOf (kind)])
            return o.folders[indexOf (kind)];
    }

    // Without a home folder JUCE answers with relative paths; treat those as unknown.
    const auto folder = systemFolder (kind);
    if (folder.getFullPathName().isEmpty() || ! juce::File::isAbsolutePath (folder.getFullPathName()))
        return {};
    return folder;
}

juce::File getDocumentsOrHomeFolder()
{
    const auto documents = getUserFolder (UserFolder::documents);
    return documents != juce::File() ? documents : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File getApplicationDataFolder()
{
    const auto base = getUserFolder (UserFolder::applicationData);
    if (base == juce::File())
        return {};
    return base.getChildFile (applicationFolderName);
}

ScopedFolderOverride::ScopedFolderOverride (UserFolder k, const juce::File& folder) : kind (k)
{
    auto& o = overrides();
    const std::lock_guard<std::mutex> guard (o.lock);
    previous = o.folders[indexOf (kind)];
    hadPrevious = o.set[indexOf (kind)];
    o.folders[indexOf (kind)] = folder;
    o.set[indexOf (kind)] = true;
}

ScopedFolderOverride::~ScopedFolderOverride()
{
    auto& o = overrides();
    const std::lock_guard<std::mutex> guard (o.lock);
    o.folders[indexOf (kind)] = previous;
    o.set[indexOf (kind)] = hadPrevious;
}

} // namespace tq::platform
