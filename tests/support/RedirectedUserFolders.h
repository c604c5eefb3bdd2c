#pragma once

// A test environment that redirects the user's folders (application data, Documents, Desktop)
// into a private temporary folder, so that nothing (the settings singleton included) touches
// the real user's files.

#include "platform/AppFolders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace tq::test
{

class RedirectedUserFolders : public ::testing::Environment
{
public:
    explicit RedirectedUserFolders (const juce::String& prefix) : folderPrefix (prefix) {}

    void SetUp() override
    {
        root = std::make_unique<TempFolder> (folderPrefix);
        using platform::UserFolder;
        appData = std::make_unique<platform::ScopedFolderOverride> (UserFolder::applicationData, root->child ("config"));
        documents = std::make_unique<platform::ScopedFolderOverride> (UserFolder::documents, root->child ("Documents"));
        desktop = std::make_unique<platform::ScopedFolderOverride> (UserFolder::desktop, root->child ("Desktop"));
        music = std::make_unique<platform::ScopedFolderOverride> (UserFolder::music, root->child ("Music"));
        root->child ("config").createDirectory();
        root->child ("Documents").createDirectory();
    }

    void TearDown() override
    {
        music.reset();
        desktop.reset();
        documents.reset();
        appData.reset();
        root.reset();
    }

protected:
    juce::File child (const juce::String& name) const { return root->child (name); }

private:
    juce::String folderPrefix;
    std::unique_ptr<TempFolder> root;
    std::unique_ptr<platform::ScopedFolderOverride> appData, documents, desktop, music;
};

} // namespace tq::test
