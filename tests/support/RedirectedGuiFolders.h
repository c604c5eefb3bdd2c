#pragma once

// The user's folders and the temporary folder redirected into a private temporary folder, with
// the GUI side of the framework set up: the environment of the tests that build components.

#include "support/RedirectedUserFolders.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace tq::test
{

class RedirectedGuiFolders : public tq::test::RedirectedUserFolders
{
public:
    explicit RedirectedGuiFolders (const juce::String& prefix) : RedirectedUserFolders (prefix) {}

    void SetUp() override
    {
        RedirectedUserFolders::SetUp();
        temp = std::make_unique<platform::ScopedFolderOverride> (platform::UserFolder::temp, child ("temp"));
        child ("temp").createDirectory();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        gui.reset();
        temp.reset();
        RedirectedUserFolders::TearDown();
    }

private:
    std::unique_ptr<platform::ScopedFolderOverride> temp;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

} // namespace tq::test
