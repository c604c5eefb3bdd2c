// The hosting tests run with JUCE's message manager on the test thread.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{

class JuceRuntime : public ::testing::Environment
{
public:
    void SetUp() override { juce::initialiseJuce_GUI(); }
    void TearDown() override { juce::shutdownJuce_GUI(); }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceRuntime());

} // namespace
