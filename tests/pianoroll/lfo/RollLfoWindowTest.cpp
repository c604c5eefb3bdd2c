// A roll shown in a window under the test run's X display: the LFO key on a selected segment
// opens the LFO Generator panel inside the roll, and a click on its Apply stores the region.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/input/keys/RollKeyTestKeys.h"

#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

namespace tq::test
{

// Runs the roll as a real desktop window and drives it through its peer, so key and mouse events
// take the route of real input. The test selects one curve segment, presses the LFO key, and
// clicks Apply at the button's place in the roll. It then reads the cached note to see that a
// region was stored and the curve kept its points. The message loop runs between steps, and
// TearDown takes the window down before the base fixture cleans up.
class RollLfoWindowTest : public RollKeyTest
{
protected:
    void TearDown() override
    {
        // A skipped test never reaches addToDesktop, so the roll may be off the desktop here.
        if (roll != nullptr && roll->isOnDesktop())
            roll->removeFromDesktop();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        RollKeyTest::TearDown();
    }

    // The position is in the peer's coordinates and the modifiers carry the button state. Empty,
    // left button, empty therefore reads as a move, a press and a release.
    void send (juce::ComponentPeer& peer, juce::Point<float> at, juce::ModifierKeys mods)
    {
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }
};

TEST_F (RollLfoWindowTest, LfoKeyOpensThePanelAndItsApplyStoresTheRegion)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    auto& s = AppSettings::getInstance();
    const int savedScale = s.uiScale;
    s.uiScale = 100;

    PitchPointList points (4);
    // The points lie at 0, 1/3, 2/3 and 1, giving segments 0 to 2. Segment 1 joins points 1 and 2,
    // which is why the indices 1 and 2 are expected below.
    for (int i = 0; i < 4; ++i)
        points[static_cast<size_t> (i)].t = i / 3.0;
    const int id = add (curve (60, 2.0, 3.0, points));
    roll->selectedNoteIds = { id };
    roll->selectedSegments = { { id, 1 } };
    roll->setTopLeftPosition (40, 40);
    roll->addToDesktop (0);
    roll->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    auto* peer = roll->getPeer();
    ASSERT_NE (peer, nullptr);

    EXPECT_TRUE (peer->handleKeyPress (charKey ('l')));
    auto* dialog = roll->editDialogs.lfoDialog.get();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isShowing());
    EXPECT_EQ (dialog->getParentComponent(), roll.get());
    EXPECT_TRUE (roll->getLocalBounds().contains (dialog->getBounds()));
    EXPECT_EQ (roll->pointMarks.lfoGenerator.startIndex, 1);
    EXPECT_EQ (roll->pointMarks.lfoGenerator.endIndex, 2);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // The roll itself is on the desktop, so a point in its local coordinates is what the peer
    // expects.
    const auto apply = roll->getLocalPoint (&dialog->applyButton, dialog->applyButton.getLocalBounds().getCentre()).toFloat();
    ASSERT_TRUE (dialog->applyButton.isShowing());
    send (*peer, apply, {});
    send (*peer, apply, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    send (*peer, apply, {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (roll->editDialogs.lfoDialog, nullptr) << "Apply closes the panel";
    const auto n = cached (id);
    ASSERT_EQ (n.LFO.size(), 1u);
    EXPECT_EQ (n.LFO[0].ai0, 1);
    EXPECT_EQ (n.LFO[0].ai1, 2);
    EXPECT_EQ (n.PP.size(), 4u) << "the curve itself as it was";
    EXPECT_FALSE (n.LFO[0].GP.empty());
    s.uiScale = savedScale;
}

} // namespace tq::test
