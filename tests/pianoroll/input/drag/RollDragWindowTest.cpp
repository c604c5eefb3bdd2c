// A roll shown in a window under the test run's X display moves and resizes notes from mouse
// events the framework delivers (press, moves with the button held, release).

#include "pianoroll/core/RollFixture.h"

#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

namespace tq::test
{

// Drives note drags through the peer's own mouse entry point, so the framework decides from each
// event's button state whether it is a press, a move or a release. showWithNote() puts the roll on
// the desktop and fetches the peer, which send() needs, so a test sends nothing until it has
// returned true. The tests then compare the cached note and the undo depth with the distance sent.
class RollDragWindowTest : public RollTest
{
protected:
    // Note 60 at beats 2..3 on a shown roll; false without a window peer.
    bool showWithNote()
    {
        roll->scrollRows = 50.0f;
        roll->viewStartBeat = 0.0f;
        roll->uiGridFixed = 3;
        noteId = seq.addNote (60, 2.0, 1.0);
        roll->refreshNoteCache();
        roll->setTopLeftPosition (40, 40);
        roll->addToDesktop (0);
        roll->setVisible (true);
        // The message loop runs for 100 ms so that pending window messages are handled before the
        // peer is fetched.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        peer = roll->getPeer();
        return peer != nullptr;
    }

    // A mouse event as the window system delivers it to the roll's peer.
    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    void TearDown() override
    {
        // The window goes away before the base fixture's teardown runs.
        if (roll != nullptr && roll->isOnDesktop())
            roll->removeFromDesktop();
        RollTest::TearDown();
    }

    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    juce::ComponentPeer* peer = nullptr;
    int noteId = -1;
};

TEST_F (RollDragWindowTest, MouseDragThroughTheFrameworkMovesANote)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    ASSERT_TRUE (showWithNote());

    const juce::Point<float> start (roll->beatToX (2.3), roll->noteNumberToY (60) + roll->getRowHeight() / 2.0f);
    // The first event holds no button and only places the pointer; the second, at the same place,
    // adds the left button and so becomes the press.
    send (start, {});
    send (start, left);
    ASSERT_TRUE (roll->pencilPress.noteDrag.active);
    const float ppb = roll->getPixelsPerBeat(), rowH = roll->getRowHeight();
    // Four steps of half a beat and half a row add up to 2 beats right and 2 rows up: start 2.0
    // becomes 4.0 and key 60 becomes 62.
    for (int step = 1; step <= 4; ++step)
        send ({ start.x + ppb * 0.5f * static_cast<float> (step), start.y - rowH * 0.5f * static_cast<float> (step) }, left);

    const auto* n = roll->findCachedNote (noteId);
    ASSERT_NE (n, nullptr);
    EXPECT_DOUBLE_EQ (n->start, 4.0);
    EXPECT_EQ (n->nn, 62);
    send ({ start.x + ppb * 2.0f, start.y - rowH * 2.0f }, {});
    EXPECT_FALSE (roll->pencilPress.noteDrag.active) << "the release ends the drag";
}

TEST_F (RollDragWindowTest, PressDragAndReleaseOnTheEndEdgeResizeANote)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    ASSERT_TRUE (showWithNote());
    const int undoBefore = seq.getUndoDepth();

    const float ppb = roll->getPixelsPerBeat();
    // One pixel left of the note's end at beat 3, so the press still lies on the note.
    const juce::Point<float> edge (roll->beatToX (3.0) - 1.0f, roll->noteNumberToY (60) + roll->getRowHeight() / 2.0f);
    send (edge, {});
    send (edge, left);
    ASSERT_TRUE (roll->pencilPress.noteResize.active) << "the press took the end edge";
    // Four quarter-beat steps move the end from beat 3 to beat 4, so the length grows from 1.0 to
    // 2.0 while the start stays.
    for (int step = 1; step <= 4; ++step)
        send ({ edge.x + ppb * 0.25f * static_cast<float> (step), edge.y }, left);
    send ({ edge.x + ppb, edge.y }, {});

    const auto* n = roll->findCachedNote (noteId);
    ASSERT_NE (n, nullptr);
    EXPECT_DOUBLE_EQ (n->start, 2.0);
    EXPECT_DOUBLE_EQ (n->len, 2.0);
    EXPECT_FALSE (roll->pencilPress.noteResize.active);
    EXPECT_EQ (seq.getUndoDepth(), undoBefore + 1);
    seq.undo();
    roll->refreshNoteCache();
    EXPECT_DOUBLE_EQ (roll->findCachedNote (noteId)->len, 1.0);
}

} // namespace tq::test
