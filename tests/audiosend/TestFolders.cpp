// Every Audio Send test runs with the user's folders redirected into a private temporary
// folder, so that nothing (the settings the editor reads included) touches the user's files.
// The built plug-in carries its own copy of the folder code; it finds the same folder through
// XDG_CONFIG_HOME.

#include "platform/AppFolders.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{

class RedirectedUserFolders : public ::testing::Environment
{
public:
    void SetUp() override
    {
        root = tq::test::makeUniqueTempFolder ("tq-audiosend-test-");
        root.getChildFile ("config").createDirectory();
        ::setenv ("XDG_CONFIG_HOME", root.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        appData = std::make_unique<tq::platform::ScopedFolderOverride> (tq::platform::UserFolder::applicationData,
                                                                         root.getChildFile ("config"));
    }

    void TearDown() override
    {
        appData.reset();
        root.deleteRecursively();
    }

private:
    juce::File root;
    std::unique_ptr<tq::platform::ScopedFolderOverride> appData;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new RedirectedUserFolders());

} // namespace
