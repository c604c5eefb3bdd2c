// What a change of the held modifier keys repaints: the mode pills' rows, where Alt and Ctrl
// show, and the screen painted over with them is a whole paint.

#include "pianoroll/input/hover/RollRepaintFixture.h"

#include "pianoroll/chrome/RollModePillsBand.h"
#include "pianoroll/paint/notes/RollImageCompare.h"

namespace tq::test
{
namespace
{

class RollModifierRepaintTest : public RollRepaintTest
{
};

TEST_F (RollModifierRepaintTest, KeyChangesRepaintThePillRowsAndShowAsAWholePaint)
{
    for (int i = 0; i < 40; ++i)
        add (makeNote (50 + i % 20, 1.0 + i * 0.25, 0.5));
    struct Case
    {
        const char* what;
        int tool, from, to;
        bool pillsChange;
    };
    const Case cases[] = {
        { "Ctrl down, pencil", kToolPencil, 0, kCtrl, true },
        { "Ctrl up, pencil", kToolPencil, kCtrl, 0, true },
        { "Alt down, select", kToolSelect, 0, kAlt, true },
        { "Shift down", kToolPencil, 0, kShift, false },
        { "Ctrl down, point tool", kToolPoint, 0, kCtrl, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        roll->setTool (c.tool);
        clock.modifiers = Mods (c.from);
        settle();
        const auto band = modePillsBand (*roll);
        ASSERT_FALSE (band.isEmpty());
        const auto before = screen.getClippedImage (band).createCopy();
        clock.modifiers = Mods (c.to);
        roll->modifierKeysChanged (clock.modifiers);
        EXPECT_TRUE (band.contains (recorder->asked.getBounds())) << recorder->asked.getBounds().toString();
        paintAsked();
        EXPECT_EQ (! samePixels (before, screen.getClippedImage (band)), c.pillsChange);
        EXPECT_LE (maxChannelDifference (screen, wholePaint()), kRounding);
    }
    clock.modifiers = {};
}

} // namespace
} // namespace tq::test
