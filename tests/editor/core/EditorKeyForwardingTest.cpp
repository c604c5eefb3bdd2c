// The editor window hands keys to the roll's computer keyboard while the roll is shown.

#include "EditorFixture.h"
#include "platform/PhysicalKeys.h"

namespace tq::test
{
namespace
{

TEST_F (EditorTest, KeysReachTheComputerKeyboardOnlyWhileTheRollIsShownAndItIsOn)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    platform::FakePhysicalKeys keys;
    platform::ScopedPhysicalKeys scope (keys);
    const juce::KeyPress z ('Z', {}, 'z');

    ASSERT_TRUE (e.roll.isVisible());
    EXPECT_FALSE (e.keyPressed (z));  // computer keyboard off
    e.roll.canvas.keyboardMidiActive = true;
    keys.press ('Z');
    EXPECT_TRUE (e.keyPressed (z));
    EXPECT_EQ (e.roll.computerKeyboard.heldNotes.size(), 1u);
    keys.release ('Z');
    EXPECT_TRUE (e.keyStateChanged (false));
    EXPECT_TRUE (e.roll.computerKeyboard.heldNotes.empty());

    e.roll.setVisible (false);
    keys.press ('Z');
    EXPECT_FALSE (e.keyPressed (z));
    EXPECT_TRUE (e.roll.computerKeyboard.heldNotes.empty());
    e.roll.canvas.keyboardMidiActive = false;
}

} // namespace
} // namespace tq::test
