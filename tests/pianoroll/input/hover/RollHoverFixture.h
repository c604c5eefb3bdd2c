/*
 * Feeds pointer records straight into the roll's hover handler and reads back what it left behind:
 * the last cursor and two separate hint strings. hover() sets the clock's modifiers first, then
 * builds the record through at() and passes it to hoverAt, so both modifier sources agree during
 * the move. The fake transform tool counts calls and returns claims a test can switch, which shows
 * whether the chain reached it and whether it stopped there.
 */
#pragma once

// The press fixture driven through the hover, wheel and double-click handlers with pointer
// records, and the cursor the chain set last.

#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/input/press/RollPressFixture.h"

#include "pianoroll/seams/RollTransformTools.h"

namespace tq::test
{

class RollHoverTest : public RollPressTest
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        roll->resized();
    }

    // The same bits go into the record's own mods and into globalModifiers, so code that reads
    // either one sees the same keys held.
    RollPointer at (float x, float y, int mods = 0) const
    {
        auto p = pointer ({ x, y }, mods);
        p.globalModifiers = Mods (mods);
        return p;
    }

    void hover (float x, float y, int mods = 0)
    {
        clock.modifiers = Mods (mods);
        roll->hoverAt (at (x, y, mods));
    }
    void hover (juce::Point<float> p, int mods = 0) { hover (p.x, p.y, mods); }

    bool cursorIs (juce::MouseCursor::StandardCursorType type) const { return roll->hover.lastCursor == juce::MouseCursor (type); }
    bool cursorIsHand() const { return roll->hover.lastCursor == roll->toolArt.handCursor.get(); }
    bool cursorIsTool (int t) const { return roll->hover.lastCursor == roll->getToolCursor (t); }

    // Two slots that one move can fill with different texts, so a test has to read the one its
    // region writes.
    const juce::String& hoverHint() const { return roll->status.hoverHint; }
    const juce::String& statusHint() const { return roll->statusText; }
};

// A transform tool that records the calls it gets and claims what it is told to.
struct FakeTransformTools : RollTransformTools
{
    // With the defaults the fake claims nothing and a hover passes through it.
    bool claimFreeTransform = false, claimDetune = false, armed = false, takeWheel = false;
    int freeTransformHovers = 0, detuneHovers = 0, wheels = 0;
    float lastWheelDelta = 0.0f;

    bool isFreeTransformActive() const override { return false; }
    bool isFreeTransformDragIdle() const override { return true; }
    bool freeTransformMouseDrag (const RollPointer&) override { return false; }
    void freeTransformMouseUp (const RollPointer&) override {}
    bool freeTransformHoverHint (const RollPointer&) override { ++freeTransformHovers; return claimFreeTransform; }
    bool freeTransformKeyPressed (const juce::KeyPress&) override { return false; }
    bool isDetuneArmed() const override { return armed; }
    bool detuneDragHint (const RollPointer&) override { return false; }
    void detuneMouseUp (const RollPointer&) override {}
    bool detuneHover (const RollPointer&) override { ++detuneHovers; return claimDetune; }
    bool detuneKeyPressed (const juce::KeyPress&) override { return false; }
    bool detuneWheel (const RollPointer&, float deltaY) override
    {
        ++wheels;
        lastWheelDelta = deltaY;
        return takeWheel;
    }
};

} // namespace tq::test
