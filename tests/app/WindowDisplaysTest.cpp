// The displays windows are kept on: the pinned screen alone at the origin while one is pinned,
// the desktop's otherwise.

#include "app/WindowDisplays.h"
#include "platform/PinnedScreen.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST (WindowDisplays, APinnedScreenIsTheOnlyDisplay)
{
    // The pin holds for the rest of the scope. No GUI set-up is made here, so the pinned answers
    // must do without one.
    const platform::ScopedPinnedScreen pin (platform::PinnedScreen { 1100, 700, 0.0, 0.0 });
    const auto all = windowDisplays();
    // Stops here on a wrong count, since the lines below index the first display.
    ASSERT_EQ (all.size(), 1u);
    EXPECT_TRUE (all[0].isMain);
    EXPECT_EQ (all[0].totalArea, juce::Rectangle<int> (0, 0, 1100, 700));
    // Equal to the total area: a pinned screen has no strip reserved for a taskbar or menu bar.
    EXPECT_EQ (all[0].userArea, juce::Rectangle<int> (0, 0, 1100, 700));
    EXPECT_EQ (all[0].scale, 1.0);

    // Every lookup lands on it, from inside and from far outside.
    for (const auto p : { juce::Point<int> (10, 10), juce::Point<int> (5000, -3000) })
    {
        const auto d = windowDisplayForPoint (p);
        ASSERT_TRUE (d.has_value());
        EXPECT_EQ (d->userArea, all[0].userArea);
    }
    for (const auto r : { juce::Rectangle<int> (100, 100, 400, 300), juce::Rectangle<int> (9000, 9000, 10, 10) })
    {
        const auto d = windowDisplayForRect (r);
        ASSERT_TRUE (d.has_value());
        EXPECT_EQ (d->userArea, all[0].userArea);
    }
    ASSERT_TRUE (primaryWindowDisplay().has_value());
    EXPECT_EQ (primaryWindowDisplay()->userArea, all[0].userArea);
}

TEST (WindowDisplays, APinnedScreenOfKnownSizeGivesItsDensity)
{
    const platform::ScopedPinnedScreen pin (platform::PinnedScreen { 2540, 1600, 254.0, 160.0 });
    const auto d = primaryWindowDisplay();
    ASSERT_TRUE (d.has_value());
    // 2540 pixels over 254 mm is 10 per mm, and 10 x 25.4 = 254 dots per inch. The height agrees:
    // 1600 / 160 = 10.
    EXPECT_DOUBLE_EQ (d->dpi, 254.0);
}

TEST (WindowDisplays, UnpinnedTheDesktopsDisplays)
{
    // Comes before the GUI set-up, which needs a display on some platforms.
    TQ_SKIP_WITHOUT_DISPLAY();
    juce::ScopedJuceInitialiser_GUI gui;
    // An empty pin means that no screen is pinned in this scope, so the lookups go to the desktop.
    const platform::ScopedPinnedScreen desktop (std::nullopt);
    const auto& real = juce::Desktop::getInstance().getDisplays();
    const auto all = windowDisplays();
    // Must match before the loop, which uses one index for both lists and so also checks that
    // their order is the same.
    ASSERT_EQ (all.size(), static_cast<size_t> (real.displays.size()));
    ASSERT_FALSE (all.empty());
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ (all[i].totalArea, real.displays.getReference (static_cast<int> (i)).totalArea);
        EXPECT_EQ (all[i].userArea, real.displays.getReference (static_cast<int> (i)).userArea);
    }
    const auto* main = real.getPrimaryDisplay();
    ASSERT_NE (main, nullptr);
    ASSERT_TRUE (primaryWindowDisplay().has_value());
    EXPECT_EQ (primaryWindowDisplay()->userArea, main->userArea);
    // A point 4000 pixels beyond the main display's corner will usually miss every screen. The
    // expected answer comes from JUCE itself, so the check holds for any arrangement of monitors.
    const auto far = main->totalArea.getBottomRight() + juce::Point<int> (4000, 4000);
    ASSERT_TRUE (windowDisplayForPoint (far).has_value());
    EXPECT_EQ (windowDisplayForPoint (far)->totalArea, real.getDisplayForPoint (far)->totalArea);
    // Starts 10 pixels inside the main display. Again JUCE's own choice is the reference, so a
    // small or unusual screen does not upset the test.
    const juce::Rectangle<int> r (main->totalArea.getX() + 10, main->totalArea.getY() + 10, 300, 200);
    EXPECT_EQ (windowDisplayForRect (r)->totalArea, real.getDisplayForRect (r)->totalArea);
}

} // namespace
} // namespace tq
