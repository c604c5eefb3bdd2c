#pragma once

// A private application data folder for the stamp library while it exists: the process-wide
// library is emptied on entry and on exit, so no test sees another's stamps.

#include "pianoroll/stamps/StampLibrary.h"
#include "platform/AppFolders.h"
#include "support/TestSupport.h"

namespace tq::test
{

class StampFolders
{
public:
    StampFolders() { StampLibrary::getInstance().loadFolders(); }
    ~StampFolders()
    {
        override.reset();
        clearLibrary();
    }

    juce::File user() const { return StampLibrary::getStampsFolder(); }
    juce::File factory() const { return StampLibrary::getFactoryFolder(); }

    // A stamp of `count` notes a semitone and a beat apart, saved into the library.
    static Stamp save (const juce::String& name, const juce::StringArray& tags = {}, int count = 1)
    {
        Stamp s;
        s.name = name;
        s.tags = tags;
        for (int i = 0; i < count; ++i)
        {
            StampNote n;
            n.beatOffset = i;
            n.pitchOffset = i;
            s.notes.push_back (n);
        }
        StampLibrary::getInstance().saveStamp (s);
        return s;
    }

    static void clearLibrary()
    {
        // An empty folder scanned leaves the library empty.
        TempFolder empty ("tq-stamps-none-");
        platform::ScopedFolderOverride none (platform::UserFolder::applicationData, empty.get());
        StampLibrary::getInstance().loadFolders();
    }

private:
    TempFolder root { "tq-stamps-" };
    std::unique_ptr<platform::ScopedFolderOverride> override =
        std::make_unique<platform::ScopedFolderOverride> (platform::UserFolder::applicationData, root.child ("config"));
};

} // namespace tq::test
