/*
 * Checks that each kind of folder is found through the environment or the system, and that an
 * override takes its place while it is in scope. The environment belongs to the whole process, so
 * changes to it are made through objects that undo them on leaving the test.
 */
#include "platform/AppFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tq::platform
{
namespace
{

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    // Only the pointer to the name is kept, so the name must outlive the object, as string
    // literals do.
    ScopedEnv (const char* n, const juce::String& value) : name (n)
    {
        if (const char* old = std::getenv (n))
        {
            // The old value is copied before setenv runs, because the text getenv points to may
            // change with it.
            previous = old;
            hadPrevious = true;
        }
        setenv (n, value.toRawUTF8(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that was not set is removed again, since an empty value is not the same as
        // none.
        if (hadPrevious)
            setenv (name, previous.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    juce::String previous;
    bool hadPrevious = false;
};

TEST (AppFolders, ApplicationDataFollowsXdgConfigHome)
{
    const ScopedEnv env ("XDG_CONFIG_HOME", "/tmp/tq-xdg-config");
    EXPECT_EQ (getUserFolder (UserFolder::applicationData), juce::File ("/tmp/tq-xdg-config"));
    EXPECT_EQ (getApplicationDataFolder(), juce::File ("/tmp/tq-xdg-config/Tonquill"));
    EXPECT_FALSE (getApplicationDataFolder().exists());  // asking creates nothing
}

TEST (AppFolders, TempFollowsTmpdir)
{
    const ScopedEnv env ("TMPDIR", "/tmp");
    EXPECT_EQ (getUserFolder (UserFolder::temp), juce::File ("/tmp"));
}

TEST (AppFolders, EveryKindIsAnAbsolutePath)
{
    for (auto kind : { UserFolder::applicationData, UserFolder::documents, UserFolder::desktop, UserFolder::temp })
    {
        const auto folder = getUserFolder (kind);
        EXPECT_TRUE (juce::File::isAbsolutePath (folder.getFullPathName())) << folder.getFullPathName();
    }
}

TEST (AppFolders, OverridesNestAndRestore)
{
    const auto original = getUserFolder (UserFolder::documents);
    {
        const ScopedFolderOverride outer (UserFolder::documents, juce::File ("/tmp/outer"));
        EXPECT_EQ (getUserFolder (UserFolder::documents), juce::File ("/tmp/outer"));
        {
            const ScopedFolderOverride inner (UserFolder::documents, juce::File ("/tmp/inner"));
            EXPECT_EQ (getUserFolder (UserFolder::documents), juce::File ("/tmp/inner"));
            // An override covers its own kind only, so the desktop still comes from the system.
            EXPECT_EQ (getUserFolder (UserFolder::desktop), juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
        }
        EXPECT_EQ (getUserFolder (UserFolder::documents), juce::File ("/tmp/outer"));
    }
    EXPECT_EQ (getUserFolder (UserFolder::documents), original);
}

TEST (AppFolders, UnknownBaseGivesNoApplicationFolder)
{
    // An empty File stands for a base that cannot be found. The result must then be empty too, not
    // the application's name as a relative path.
    const ScopedFolderOverride none (UserFolder::applicationData, juce::File());
    EXPECT_EQ (getApplicationDataFolder(), juce::File());
}

} // namespace
} // namespace tq::platform
