// A roll shown in a window: its paint takes the pointer and the modifier keys from the last
// events, once per paint, without asking the window system; a stepped clock keeps its own.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/paint/notes/RollPaintStart.h"

#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

namespace tq::test
{

class RollPaintPointerTest : public RollTest
{
protected:
    void TearDown() override
    {
        rollPaintStartTicks() = 0;
        if (roll != nullptr && roll->isOnDesktop())
            roll->removeFromDesktop();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        RollTest::TearDown();
    }

    void moveTo (juce::Point<float> at)
    {
        roll->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }
};

TEST_F (RollPaintPointerTest, APaintTakesThePointerOfTheLastMouseEventOncePerPaint)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    roll->setTopLeftPosition (40, 40);
    roll->addToDesktop (0);
    roll->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    ASSERT_NE (roll->getPeer(), nullptr);
    paintMouseXY (*roll);  // outside a paint: read at once

    moveTo ({ 201.0f, 150.0f });
    rollPaintStartTicks() = 1000;
    EXPECT_EQ (paintMouseXY (*roll), juce::Point<int> (201, 150));
    EXPECT_EQ (paintPointer (RollClock::system(), *roll), juce::Point<float> (201.0f, 150.0f));

    // Within the same paint the first reading holds.
    moveTo ({ 320.0f, 166.0f });
    EXPECT_EQ (paintMouseXY (*roll), juce::Point<int> (201, 150));
    EXPECT_EQ (paintPointer (RollClock::system(), *roll), juce::Point<float> (201.0f, 150.0f));

    rollPaintStartTicks() = 1001;  // the next paint
    EXPECT_EQ (paintMouseXY (*roll), juce::Point<int> (320, 166));
    EXPECT_EQ (paintPointer (RollClock::system(), *roll), juce::Point<float> (320.0f, 166.0f));

    // The system's keys as the last event left them.
    const auto savedModifiers = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (paintModifiers (RollClock::system()).isCtrlDown());
    juce::ModifierKeys::currentModifiers = savedModifiers;

    SteppedRollClock stepped;
    stepped.pointer = { 12.0f, 34.0f };
    stepped.modifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    rollPaintStartTicks() = 1002;
    EXPECT_EQ (paintPointer (stepped, *roll), stepped.pointer);
    EXPECT_TRUE (paintModifiers (stepped).isAltDown());
}

} // namespace tq::test
