#include "HeaderScopeEditorFixture.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using EditorHeaderScopeTest = test::HeaderScopeEditorTest;

TEST_F (EditorHeaderScopeTest, ShownScopeRunsTheCaptureAndDrawsTheStatusLabel)
{
    auto& e = openEditor();
    e.setSize (1600, 900);
    auto& scope = e.headerScope;
    ASSERT_TRUE (scope.isVisible());
    EXPECT_EQ (scope.getBounds(), e.layout.scope);
    EXPECT_FALSE (scope.getBounds().isEmpty());
    EXPECT_TRUE (scope.isTimerRunning());
    EXPECT_TRUE (processor->block.meters.captureEnabled.load());
    EXPECT_NEAR (scope.badgeWidth, e.layout.header.fit.scopeLabelOffset, 0.5f);

    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    {
        juce::Graphics g (image);
        e.paint (g);
    }
    EXPECT_EQ (scope.badgeText, e.statusLabelText);
    EXPECT_TRUE (scope.badgeText.startsWith ("IDLE"));
    EXPECT_EQ (scope.badgeColour, e.statusLabelColour);

    // "Hide from header": the setting is stored and the header is laid out without the scope.
    scope.handleMenuResult (401);
    EXPECT_FALSE (AppSettings::getInstance().headerScopeShown);
    EXPECT_FALSE (scope.isVisible());
    EXPECT_FALSE (scope.isTimerRunning());
    EXPECT_FALSE (processor->block.meters.captureEnabled.load());
}

TEST_F (EditorHeaderScopeTest, AHiddenScopeLeavesTheLabelToTheEditor)
{
    AppSettings::getInstance().headerScopeShown = false;
    auto& e = openEditor();
    e.setSize (1600, 900);
    EXPECT_FALSE (e.headerScope.isVisible());
    EXPECT_FALSE (e.headerScope.isTimerRunning());
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    {
        juce::Graphics g (image);
        e.paint (g);
    }
    EXPECT_TRUE (e.headerScope.badgeText.isEmpty());
    EXPECT_FALSE (e.headerScope.getMenuItems().empty());
}

} // namespace
} // namespace tq
