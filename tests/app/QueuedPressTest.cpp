// A press reaches the component it was made over, however late the message loop reads it, when
// the program asks for the mouse buttons or the modifier keys while the press waits: the roll's
// clock (its timer, paint and tips ask it) and the waveform canvas (on a press). The framework's
// real-time query asked the X server, and the button it found down became the state that the
// events still queued were read with: a move made before the press came as a press, where the
// pointer was then (on a slow machine, one click on FILE after Escape over the roll was a drag
// in the roll).

#include "app/XEventDrain.h"
#include "pianoroll/core/RollClock.h"
#include "support/DisplayRequirement.h"
#include "support/OwnXDisplay.h"
#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/WaveformCanvas.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <ostream>
#include <string>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "support/XTestInput.h"

namespace tq
{
namespace
{

struct PressCounter : juce::Component
{
    int moves = 0, downs = 0, ups = 0;
    void mouseMove (const juce::MouseEvent&) override { ++moves; }
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
};

void settle (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

void settleUntil (const std::function<bool()>& condition)
{
    for (int waited = 0; waited < 3000 && ! condition(); waited += 20)
        settle (20);
}

// What asks for the buttons or keys while the press waits.
struct Question
{
    const char* name;
    std::function<void()> ask;
};

void PrintTo (const Question& q, std::ostream* out) { *out << q.name; }

class QueuedPress : public ::testing::TestWithParam<Question>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE (desk.display.server.ok()) << "could not start an X server of its own: " << desk.display.server.failure();
        window.addAndMakeVisible (before);
        window.addAndMakeVisible (target);
        window.setBounds (100, 100, 600, 300);
        before.setBounds (0, 0, 300, 300);
        target.setBounds (300, 0, 300, 300);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    test::OwnXDesktop desk;
    juce::Component window;
    PressCounter before, target;
};

TEST_P (QueuedPress, ReachesTheComponentUnderIt)
{
    test::XTestDisplay x;
    test::XTestInput input (x);
    ASSERT_TRUE (input.ok()) << "needs the XTest extension (libXtst)";
    juce::SharedResourcePointer<XEventDrain> drain;  // as the editor holds it
    // Moves over the window handled with the button up first: a query made before (another
    // test's) leaves the framework asking again at the next move, which would read the press
    // below too early. The first move seen can be the window's mapping under the pointer, which
    // does not ask: two are waited for.
    const auto rest = target.getScreenBounds().getCentre() + juce::Point<int> (0, 60);
    for (int tries = 0; tries < 150 && target.moves < 2; ++tries)
    {
        input.moveTo (rest + juce::Point<int> (tries % 2, 0));
        settle (20);
    }
    ASSERT_GE (target.moves, 2) << "the pointer never came over the window";

    // Over the first component, then over the target and pressed, none of it read yet; the
    // question comes while the button is held, and the queue is read while it still is.
    input.moveTo (before.getScreenBounds().getCentre());
    input.moveTo (target.getScreenBounds().getCentre());
    input.button (true);
    GetParam().ask();
    settleUntil ([&] { return before.downs + target.downs > 0; });
    input.button (false);
    settleUntil ([&] { return before.ups + target.ups > 0; });

    EXPECT_EQ (before.downs, 0) << "the move over it came as a press";
    EXPECT_EQ (target.downs, 1);
    EXPECT_EQ (target.ups, 1);
}

// A left press on the canvas asks whether Alt is held.
void pressWaveformCanvas()
{
    WaveformCanvas canvas;
    canvas.setBounds (0, 0, 200, 100);
    canvas.mouseDown (test::mouseAt (canvas, { 5.0f, 5.0f }, test::kLeft));
}

INSTANTIATE_TEST_SUITE_P (
    Askers, QueuedPress,
    ::testing::Values (Question { "RollClockButtons", [] { RollClock::system().isAnyMouseButtonDown(); } },
                       Question { "RollClockModifiers", [] { RollClock::system().currentModifiers(); } },
                       Question { "WaveformCanvasPress", pressWaveformCanvas }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace tq
