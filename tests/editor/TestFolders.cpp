// Every editor test runs with the user's folders and the temporary folder redirected into a
// private temporary folder, with the GUI side of the framework set up.

#include "support/RedirectedUserFolders.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace
{

class EditorTestFolders : public tq::test::RedirectedUserFolders
{
public:
    EditorTestFolders() : RedirectedUserFolders ("tq-editor-test-") {}

    void SetUp() override
    {
        RedirectedUserFolders::SetUp();
        temp = std::make_unique<tq::platform::ScopedFolderOverride> (tq::platform::UserFolder::temp, child ("temp"));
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
    std::unique_ptr<tq::platform::ScopedFolderOverride> temp;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new EditorTestFolders());

} // namespace
