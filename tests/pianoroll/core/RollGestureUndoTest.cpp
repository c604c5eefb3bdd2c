// One undo step per gesture, the roll's menu presenter and its single MIDI exit.

#include "RollFixture.h"

namespace tq::test
{

using RollGestureUndoTest = RollTest;

// Checks what the roll passes on to the undo history, to menus and to MIDI. Here arming adds no
// step by itself: the first push does, a second push in the same gesture adds nothing, and ending
// the gesture disarms it.
TEST_F (RollGestureUndoTest, ArmedGesturePushesOnceAndOnlyOnChange)
{
    seq.addNote (60, 0.0, 1.0);
    const int before = seq.getUndoDepth();

    roll->armGestureUndo();
    roll->endGestureUndo();  // armed, never changed: no step
    EXPECT_EQ (seq.getUndoDepth(), before);

    roll->armGestureUndo();
    roll->pushGestureUndoOnce();
    roll->pushGestureUndoOnce();
    EXPECT_EQ (seq.getUndoDepth(), before + 1);
    roll->endGestureUndo();

    roll->pushGestureUndoOnce();  // not armed
    EXPECT_EQ (seq.getUndoDepth(), before + 1);
}

TEST_F (RollGestureUndoTest, MenusGoThroughThePresenterWhileTheRollLives)
{
    RollMenuItems shown;
    std::function<void (int)> answer;
    roll->menuPresenter = [&] (const RollMenuItems& items, juce::Point<int>, std::function<void (int)> done)
    {
        // Both are kept in locals because the items arrive by reference and the test answers after
        // the presenter has returned.
        shown = items;
        answer = std::move (done);
    };
    std::vector<int> results;
    showRollPopupMenu (*roll, { { 7, "Seven" }, RollMenuItem::separator() }, { 10.0f, 10.0f },
                       [&] (PianoRollEditor&, int r) { results.push_back (r); });
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0].text, "Seven");
    // A result of 0 must not reach the handler, so only the 7 is recorded.
    answer (0);  // dismissed
    answer (7);
    EXPECT_EQ (results, std::vector<int> { 7 });

    roll.reset();
    // The stored answer outlives the roll, so it has to notice that the roll is gone and skip the
    // handler, which takes a reference to it.
    answer (7);  // the roll is gone
    EXPECT_EQ (results, std::vector<int> { 7 });
}

TEST_F (RollGestureUndoTest, MidiLeavesThroughOneExit)
{
    std::vector<juce::MidiMessage> sent;
    roll->midiOut = [&] (const juce::MidiMessage& m) { sent.push_back (m); };
    roll->sendRollMidi (juce::MidiMessage::noteOn (16, 60, (juce::uint8) 100));
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getChannel(), 16);
    roll->midiOut = nullptr;
    roll->sendRollMidi (juce::MidiMessage::noteOn (16, 60, (juce::uint8) 100));  // no processor: dropped
    EXPECT_EQ (sent.size(), 1u);
}

} // namespace tq::test
