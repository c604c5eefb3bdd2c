// Hover feedback and the page presses of CAL and ROUTES through the laid-out panel.

#include "voice/panel/BehaviourRig.h"

#include "voice/panel/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace tq::testpanel
{
namespace
{
using test::widgetMouse;
juce::Point<float> centre (juce::Rectangle<int> r) { return r.getCentre().toFloat(); }

// Events go straight to the panel's own mouse handlers, with no window or peer between, so a test
// decides exactly which point and which modifiers the panel sees.
struct Presses : ::testing::Test, BehaviourPanel
{
    Presses() { open(); }
    // Down and up at the same point, so no drag is involved. The release drops the mouse buttons
    // but keeps other modifiers, as a real one would.
    void press (juce::Point<float> at, juce::ModifierKeys mods = test::kLeftButton)
    {
        p->mouseDown (widgetMouse (*p, at, mods));
        p->mouseUp (widgetMouse (*p, at, mods.withoutMouseButtons()));
    }
    void move (juce::Point<float> at) { p->mouseMove (widgetMouse (*p, at, {})); }
};
} // namespace

TEST_F (Presses, HoverTooltipsAndCursors)
{
    // A reference, so the areas read through it are the current ones even after a later layout.
    auto& L = p->layoutState;
    move (centre (L.recordToggleArea));
    EXPECT_TRUE (p->getTooltip().startsWith ("RECORD: arms a take - it does not start one."));
    EXPECT_EQ (p->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    move (centre (L.monitorToggleArea));
    EXPECT_TRUE (p->getTooltip().startsWith ("MONITOR: hear your input through the synth as you play."));
    // An empty area would put the centre at a meaningless point and the hover checks would test
    // some other spot, so the test stops here instead.
    ASSERT_FALSE (L.calCardAreas[1].isEmpty());
    move (centre (L.calCardAreas[1]));  // the PITCH card, closed
    EXPECT_TRUE (p->getTooltip().startsWith ("Two 5-second captures: lowest note, then highest."));
    EXPECT_EQ (p->mouseState.hoveredCalCard, 1);
    move (centre (L.cardSplitterAreas[1]));
    EXPECT_EQ (p->display.hoveredCardSplitter, 1);
    EXPECT_EQ (p->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    // A splitter has no tooltip of its own, and the text of the card hovered just before must not
    // linger.
    EXPECT_EQ (p->getTooltip(), "");
    p->mouseExit (widgetMouse (*p, { 0.0f, 0.0f }, {}));
    EXPECT_EQ (p->mouseState.hoveredCalCard, -1);
}

TEST_F (Presses, CalibrationCardsOpenAndCloseFromTheirHeader)
{
    auto& L = p->layoutState;
    press (centre (L.calCardAreas[0]));
    EXPECT_EQ (p->currentCalCard, 0);
    // Another step row of the open card becomes its current step.
    p->resized();
    // Step rows get an area only once the opened card has been laid out, hence the resized() call
    // before this.
    ASSERT_FALSE (L.calStepRowAreas[1].isEmpty());
    int refreshed = 0;
    // Replaces the page's hook with a counter, to prove that choosing a step refreshes the buttons
    // once.
    p->pageHooks.refreshCalibrationStepButtons = [&] { ++refreshed; };
    press (centre (L.calStepRowAreas[1]));
    EXPECT_EQ (p->display.calCardStep[0], 1);
    EXPECT_EQ (refreshed, 1);
    // While a step runs the header leaves the card open.
    p->recordingCard = 0;
    press (centre (L.calCardHeaderAreas[0]));
    EXPECT_EQ (p->currentCalCard, 0);
    // With -1 no step is running, and the same press that was ignored a moment ago now closes the
    // card, leaving currentCalCard at -1 for none open.
    p->recordingCard = -1;
    press (centre (L.calCardHeaderAreas[0]));
    EXPECT_EQ (p->currentCalCard, -1);
}

TEST_F (Presses, VowelHoldsArmTheVowelPass)
{
    p->currentCalCard = 2;
    p->setVoiceTab (VoiceSettingsComponent::tabCal);
    // Placed by hand after the tab switch, so the press points below are known: the circle spans
    // 100 to 112 across and 300 to 312 down.
    p->vowelHoldAreas[3] = { 100, 300, 12, 12 };
    std::vector<std::pair<int, int>> started;
    // Records card and step instead of starting a take, so the test can count the starts and see
    // that the vowel card's step 0 is asked for.
    p->pageHooks.toggleCalibrationStep = [&] (int card, int step) { started.push_back ({ card, step }); };
    p->pageHooks.describeVowelPoint = [] (int hold) { return hold == 3 ? juce::String ("EH, low") : juce::String(); };
    // Any value but 0 would do; it makes the reset by the press visible.
    p->vowelSettleTicks = 5;
    press ({ 98.0f, 298.0f });  // within 4 u of the circle
    EXPECT_EQ (p->selectedVowelHold, 3);
    EXPECT_EQ (p->vowelSettleTicks, 0);
    EXPECT_EQ (p->calStatusText, "EH, low");
    ASSERT_EQ (started.size(), 1u);
    EXPECT_EQ (started[0], std::make_pair (2, 0));
    p->vowelCaptureActive = true;  // a running pass is not started again
    // This is the exact centre of the circle, so only the running pass can be what prevents a
    // second start.
    press ({ 106.0f, 306.0f });
    EXPECT_EQ (started.size(), 1u);
}

TEST_F (Presses, RouteRowsFlipSelectAndOpenTheirMenu)
{
    // Row 0 shows the jaw route and row 1 the noise route. Rows and route numbers are separate
    // indexes, and the checks below depend on telling them apart.
    host.state.routeSlots = { kRouteJaw, kRouteNoise };
    p->setVoiceTab (VoiceSettingsComponent::tabRoutes);
    auto& L = p->layoutState;
    ASSERT_FALSE (L.routeRowAreas[1].isEmpty());
    std::vector<int> menus;
    p->pageHooks.showRouteMenu = [&] (int row) { menus.push_back (row); };
    // Grip and flip areas are tested only where the layout made room for them; the row itself is
    // asserted above.
    if (! L.routeGripAreas[1].isEmpty())
    {
        press (centre (L.routeGripAreas[1]));
        EXPECT_EQ (menus, std::vector<int> { 1 });
    }
    if (! L.routeFlipAreas[0].isEmpty())
    {
        press (centre (L.routeFlipAreas[0]));
        // The flag is indexed by route, not by row: pressing row 0's flip changes kRouteJaw. The
        // second press must put it back.
        EXPECT_TRUE (host.tracker.routeInvert[kRouteJaw].load());
        press (centre (L.routeFlipAreas[0]));
        EXPECT_FALSE (host.tracker.routeInvert[kRouteJaw].load());
    }
    const auto row = L.routeRowAreas[1];
    // Aims for the middle of the row, 2 pixels above its lower edge, to press the row itself and
    // not its grip or flip area.
    press ({ static_cast<float> (row.getX() + row.getWidth() / 2), static_cast<float> (row.getBottom() - 2) });
    EXPECT_EQ (p->selectedRoute, kRouteNoise);
    // The noise route's own control shows up, so the press also brought up the detail of the new
    // selection.
    EXPECT_TRUE (p->routes.noiseInvertToggle.isVisible());
}

} // namespace tq::testpanel
