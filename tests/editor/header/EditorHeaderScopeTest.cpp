/*
 * Checks that the header scope does its work only while it is shown, and what it then takes over
 * from the editor. A shown scope runs its timer, switches on the processor's capture and carries
 * the status label; hiding it stops both and leaves the label to the editor. The tests open a real
 * editor, paint it into an image and read the scope's state directly. One test also replaces the
 * scope's pitch callback to count how often a feed calls it.
 */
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

    // Painting into an image runs the editor's paint code at once, without waiting for a screen
    // refresh, so the label is current when it is compared.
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
    // Set before the editor opens, so the scope is hidden from the first layout on.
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

// The sounding pitches walk every selected note: the scope asks for them only while a note is
// held, so a large selection at rest costs its timer nothing.
TEST_F (EditorHeaderScopeTest, AsksForTheSoundingPitchesOnlyWhileANoteIsHeld)
{
    auto& e = openEditor();
    e.setSize (1600, 900);
    auto& scope = e.headerScope;
    ASSERT_TRUE (scope.soundingPitches != nullptr);
    int asked = 0;
    // The wrapper must call a copy of the original callback. Calling scope.soundingPitches from
    // inside its own replacement would recurse without end.
    const auto pitches = scope.soundingPitches;
    scope.soundingPitches = [&]
    {
        ++asked;
        return pitches();
    };
    for (int i = 0; i < 40; ++i)
        processor->mainSequence.addNote (48 + i % 24, i * 0.25, 0.5);
    e.roll.refreshNoteCache();
    e.roll.selectAllFromKey();
    auto& meters = processor->block.meters;

    // A frequency of 0 means that no note is held, so the feed's list stays empty although all 40
    // notes are selected.
    meters.lowestHeldNoteFrequency.store (0.0f);
    EXPECT_TRUE (scope.readFeed().soundingPitches.empty());
    EXPECT_EQ (asked, 0);

    // 130.81 Hz is MIDI note 48. The answer still comes from the selected notes, which run from 48
    // to 71.
    meters.lowestHeldNoteFrequency.store (130.81f);
    const auto feed = scope.readFeed();
    EXPECT_EQ (asked, 1);
    ASSERT_FALSE (feed.soundingPitches.empty());
    EXPECT_EQ (feed.soundingPitches.front(), 48.0);  // the lowest selected notes, as before
    meters.lowestHeldNoteFrequency.store (0.0f);
}

} // namespace
} // namespace tq
