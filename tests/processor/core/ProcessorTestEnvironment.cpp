// Every processor test runs with the user's folders redirected into a private temporary
// folder, so that the settings object the processor reads never touches the real user's files.

#include "ProcessorTestSupport.h"
#include "platform/AppFolders.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class RedirectedFolders : public ::testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<tq::test::ScratchFolder>();
        using tq::platform::UserFolder;
        root->child("config").createDirectory();
        root->child("temp").createDirectory();
        appData = std::make_unique<tq::platform::ScopedFolderOverride>(UserFolder::applicationData, root->child("config"));
        temp = std::make_unique<tq::platform::ScopedFolderOverride>(UserFolder::temp, root->child("temp"));
        desktop = std::make_unique<tq::platform::ScopedFolderOverride>(UserFolder::desktop, root->child("Desktop"));
        documents = std::make_unique<tq::platform::ScopedFolderOverride>(UserFolder::documents, root->child("Documents"));
    }

    void TearDown() override
    {
        documents.reset();
        desktop.reset();
        temp.reset();
        appData.reset();
        root.reset();
    }

private:
    std::unique_ptr<tq::test::ScratchFolder> root;
    std::unique_ptr<tq::platform::ScopedFolderOverride> appData, temp, desktop, documents;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new RedirectedFolders());

}  // namespace
