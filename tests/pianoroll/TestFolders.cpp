// Every roll test runs with the user's folders redirected into a private temporary folder,
// so that nothing (the settings singleton included) touches the real user's files.

#include "TestSupport.h"
#include "platform/AppFolders.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{

class RedirectedUserFolders : public ::testing::Environment
{
public:
    void SetUp() override
    {
        root = std::make_unique<tq::test::TempFolder>();
        using tq::platform::UserFolder;
        appData = std::make_unique<tq::platform::ScopedFolderOverride> (UserFolder::applicationData, root->child ("config"));
        documents = std::make_unique<tq::platform::ScopedFolderOverride> (UserFolder::documents, root->child ("Documents"));
        desktop = std::make_unique<tq::platform::ScopedFolderOverride> (UserFolder::desktop, root->child ("Desktop"));
        temp = std::make_unique<tq::platform::ScopedFolderOverride> (UserFolder::temp, root->child ("temp"));
        root->child ("config").createDirectory();
        root->child ("temp").createDirectory();
        root->child ("Documents").createDirectory();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        gui.reset();
        temp.reset();
        desktop.reset();
        documents.reset();
        appData.reset();
        root.reset();
    }

private:
    std::unique_ptr<tq::test::TempFolder> root;
    std::unique_ptr<tq::platform::ScopedFolderOverride> appData, documents, desktop, temp;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new RedirectedUserFolders());

} // namespace
