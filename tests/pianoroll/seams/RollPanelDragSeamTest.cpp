// The drags of panels drawn by later features reach the roll's panel drag seam at their
// places in the drag chain; without a seam they pass as before.

#include "pianoroll/input/press/RollPressFixture.h"

#include "pianoroll/input/drag/RollSecondaryDragBodies.h"

namespace tq::test
{
namespace
{

// Stands in for the panels: it records each one in the order asked and passes for every panel
// except the one in answering. With the defaults it passes everywhere, so it can watch the chain
// without changing its course.
class RecordingPanelDrags : public RollPanelDragSeam
{
public:
    RollDragResult drag (RollPanelDrag panel, const RollPointer&) override
    {
        calls.push_back (panel);
        return panel == answering ? answer : RollDragResult::pass;
    }
    std::vector<RollPanelDrag> calls;
    RollPanelDrag answering = RollPanelDrag::scanSetupSection;
    RollDragResult answer = RollDragResult::pass;
};

class RollPanelDragSeamTest : public RollPressTest
{
protected:
    // Builds a drag from (400, 300) to (420, 310). The position is overwritten directly, so the
    // distances are set by hand to match: the square root of 20² + 10² is about 22.4, rounded to
    // 22.
    RollPointer moved() const
    {
        RollPointer p = pointer ({ 400.0f, 300.0f });
        p.position = { 420.0f, 310.0f };
        p.roundedDistance = 22;
        p.largestDistance = 22.0f;
        return p;
    }
    RecordingPanelDrags panels;
};

} // namespace

TEST_F (RollPanelDragSeamTest, EveryPanelIsAskedInChainOrderWhileNoneTakesTheEvent)
{
    roll->panelDragSeam = &panels;
    panels.answering = RollPanelDrag::inputSpeeds;
    panels.answer = RollDragResult::pass;
    roll->dragAt (moved());
    using P = RollPanelDrag;
    // This list fixes the order of the whole chain. The asked counts in the next test are
    // positions in it, so a panel added or moved here changes those numbers too.
    EXPECT_EQ (panels.calls, (std::vector<P> { P::scanSetupSection, P::scanTrace, P::linkDragPreview, P::designPitchBoxes,
                                                P::preferencesScroll, P::inputSpeeds, P::stampPanel, P::brushStroke,
                                                P::colourPicker, P::scanPanelControls, P::gradientStops }));
}

TEST_F (RollPanelDragSeamTest, ThePanelThatTakesTheEventEndsTheChain)
{
    using P = RollPanelDrag;
    struct Case
    {
        P panel;
        RollDragResult answer;
        size_t asked;  // panels asked up to and including it
    };
    // Both done and stop must end the chain. The counts are one-based places in the order above:
    // designPitchBoxes is fourth, so exactly four panels are asked when it answers.
    for (const auto c : { Case { P::scanSetupSection, RollDragResult::done, 1 }, Case { P::designPitchBoxes, RollDragResult::stop, 4 },
                          Case { P::inputSpeeds, RollDragResult::done, 6 }, Case { P::brushStroke, RollDragResult::done, 8 },
                          Case { P::gradientStops, RollDragResult::stop, 11 } })
    {
        RecordingPanelDrags fake;
        fake.answering = c.panel;
        fake.answer = c.answer;
        roll->panelDragSeam = &fake;
        // The same roll serves every case, so drag state left by the previous one is cleared
        // first.
        roll->drag.resetAll();
        const int width = roll->keyboardWidth;
        roll->dragAt (moved());
        // This has to be an assertion that ends the test, because back() on an empty vector is
        // undefined.
        ASSERT_EQ (fake.calls.size(), c.asked) << static_cast<int> (c.panel);
        EXPECT_EQ (fake.calls.back(), c.panel);
        EXPECT_EQ (roll->keyboardWidth, width);
        // The roll keeps a plain pointer and fake lives for one pass of the loop only, so the
        // pointer is taken away before fake is destroyed.
        roll->panelDragSeam = nullptr;
    }
}

TEST_F (RollPanelDragSeamTest, WithoutASeamThePanelStepsPass)
{
    using S = RollSecondaryDrag;
    // The steps are called one by one instead of through dragAt, so each must cope with a null
    // seam by itself.
    for (const auto step : { S::scanSetupSection, S::scanTrace, S::linkDragPreview, S::designPitchBoxes, S::stampPanel,
                             S::brushStroke, S::settingsModalSliders, S::panelsAndSliders })
        EXPECT_EQ (roll->secondaryDrag (step, moved()), RollDragResult::pass) << static_cast<int> (step);

    // the landed sliders of those steps still work with a seam that passes
    auto& settings = AppSettings::getInstance();
    // The settings object is shared by the whole test process, so the value is kept here and put
    // back at the end.
    const float saved = settings.cameraFollowSmoothing;
    roll->panelDragSeam = &panels;
    // Index 0 marks a camera slider as being dragged; -1, set again below, marks none.
    roll->panelSliders.cameraSlider = 0;
    roll->panelSliders.sliderRect = { 400.0f, 300.0f, 100.0f, 10.0f };
    EXPECT_EQ (roll->secondaryDrag (S::settingsModalSliders, moved()), RollDragResult::done);
    // The pointer is at x = 420 on a slider that starts at 400 and is 100 wide, so the value is 20
    // / 100 = 0.2.
    EXPECT_NEAR (settings.cameraFollowSmoothing, 0.2, 1e-6);
    EXPECT_EQ (panels.calls.size(), 2u);  // Preferences scroll and input speeds were asked first
    roll->panelSliders.cameraSlider = -1;
    settings.cameraFollowSmoothing = saved;
}

} // namespace tq::test
