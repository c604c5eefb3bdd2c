// The game controller reader on SDL's virtual joysticks: finding controllers on start and on
// hot-plug, calibration, the dead zone, button edges, unplugging, and SDL that cannot start.

#include "editor/midi/GamepadManager.h"

#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tq
{
namespace
{

using Functions = platform::sdl::Functions;
// SetUp starts this mask and TearDown quits the same one. SDL counts starts per subsystem, so the
// two have to stay balanced.
constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK;

// Scales by 32767, so 0.2 becomes 6553 and -1 becomes -32767. Values past the ends are limited
// first because a Sint16 could not hold them. The rounding is one reason the tests compare stick
// values with a tolerance.
Sint16 axis (float v)
{
    return static_cast<Sint16> (juce::roundToInt (juce::jlimit (-1.0f, 1.0f, v) * 32767.0f));
}

// SDL keeps its D-Bus connection until SDL_Quit, which the reader never calls (a host's SDL
// stays up): that connection is not ours to report.
class GamepadManagerTest : public ::testing::Test
{
protected:
    // As the first member it is built before and destroyed after the others, so it spans SetUp,
    // TearDown and the reader's whole life.
    test::PausedLeakCheck sdlKeepsItsBus;
    void SetUp() override
    {
        sdl = platform::sdl::loadedFunctions();
        // A skip here keeps the test body from running, but TearDown still runs, with a null
        // manager and no joysticks.
        if (! sdl.ok() || sdl.joystickAttachVirtualEx == nullptr)
            GTEST_SKIP() << "needs libSDL2 2.24 or later";
        // The test's own hold on SDL, as a host that uses SDL itself has.
        ASSERT_GE (sdl.init (kSubsystems), 0);
        manager = std::make_unique<GamepadManager> (sdl);
        // Both lists grow together, so calls[i] and edgeCalls[i] belong to the same report.
        manager->onInput = [this] (const GamepadState& s, const ButtonEdges& e)
        {
            calls.push_back (s);
            edgeCalls.push_back (e);
        };
    }

    // The reader goes first, while the joysticks and the subsystems it uses still exist. Then the
    // test's own handles are closed, the virtual devices removed, and the hold on SDL given back
    // last.
    void TearDown() override
    {
        manager.reset();
        for (auto* j : joysticks)
            sdl.joystickClose (j);
        // Removing device 0 moves the others down, so index 0 is asked for again until none are
        // left. A detach that fails, as it does for a real joystick, ends the loop.
        while (sdl.ok() && sdl.numJoysticks() > 0 && sdl.joystickDetachVirtual (0) == 0)
        {
        }
        if (sdl.ok())
            sdl.quitSubSystem (kSubsystems);
    }

    // A virtual game controller; its joystick for setting values.
    SDL_Joystick* attach (const char* name)
    {
        // The empty braces leave the descriptor's callbacks null, so the device changes only when
        // a test sets a value on it.
        SDL_VirtualJoystickDesc desc {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // One bit for each axis: with SDL 2's six controller axes this is (1 << 6) - 1 = 0x3F.
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;      // axis i is controller axis i
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;  // likewise the buttons
        desc.name = name;
        // This is a device index, which shifts as devices come and go. The handle opened from it
        // stays with its device, so that is what the tests keep. The checks are EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        const int index = sdl.joystickAttachVirtualEx (&desc);
        EXPECT_GE (index, 0) << "virtual joystick";
        auto* j = sdl.joystickOpen (index);
        EXPECT_NE (j, nullptr);
        joysticks.push_back (j);
        // Triggers at rest.
        sdl.joystickSetVirtualAxis (j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        sdl.joystickSetVirtualAxis (j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        return j;
    }

    // Detaching needs a device index, but the caller has a handle, so each device is opened in
    // turn and compared by instance ID. SDL counts opens, so the close that follows only undoes
    // this loop's own open.
    void detach (SDL_Joystick* j)
    {
        const auto id = sdl.joystickInstanceID (j);
        for (int i = 0; i < sdl.numJoysticks(); ++i)
        {
            auto* other = sdl.joystickOpen (i);
            const bool same = other != nullptr && sdl.joystickInstanceID (other) == id;
            if (other != nullptr)
                sdl.joystickClose (other);
            if (same)
            {
                // The test's handle is closed and forgotten before the device goes, otherwise
                // TearDown would close it a second time.
                sdl.joystickClose (j);
                joysticks.erase (std::find (joysticks.begin(), joysticks.end(), j));
                ASSERT_EQ (sdl.joystickDetachVirtual (i), 0);
                return;
            }
        }
        FAIL() << "joystick not found";
    }

    // Sets all four axes each time: a call that gives only the left stick also centres the right
    // one.
    void stick (SDL_Joystick* j, float lx, float ly, float rx = 0.0f, float ry = 0.0f)
    {
        sdl.joystickSetVirtualAxis (j, SDL_CONTROLLER_AXIS_LEFTX, axis (lx));
        sdl.joystickSetVirtualAxis (j, SDL_CONTROLLER_AXIS_LEFTY, axis (ly));
        sdl.joystickSetVirtualAxis (j, SDL_CONTROLLER_AXIS_RIGHTX, axis (rx));
        sdl.joystickSetVirtualAxis (j, SDL_CONTROLLER_AXIS_RIGHTY, axis (ry));
    }

    void button (SDL_Joystick* j, SDL_GameControllerButton b, bool down)
    {
        sdl.joystickSetVirtualButton (j, b, down ? SDL_PRESSED : SDL_RELEASED);
    }

    // Calls the timer's callback directly. These tests never run the message loop, so the real
    // timer adds no ticks of its own and the counts can be exact.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            manager->timerCallback();
    }

    // Runs a full calibration's worth of ticks, which is enough also when some have already
    // passed. Once calibration ends, any ticks left over are ordinary reports. All of them add to
    // calls, so tests that count reports clear the list or count before this.
    void calibrateAtRest (SDL_Joystick* j)
    {
        stick (j, 0.0f, 0.0f);
        ticks (GamepadManager::kCalibrationTicks);
        ASSERT_EQ (manager->calibrationTicksLeft, 0);
    }

    Functions sdl;
    std::unique_ptr<GamepadManager> manager;
    // Handles opened by attach and not yet closed by detach; TearDown closes the rest.
    std::vector<SDL_Joystick*> joysticks;
    std::vector<GamepadState> calls;
    std::vector<ButtonEdges> edgeCalls;
};

// The threshold applies to the length of the stick vector, not to each axis, and what lies beyond
// it is stretched to fill 0 to 1.
TEST (GamepadDeadZone, RadialThresholdAndScaling)
{
    struct Case
    {
        float x, y, outX, outY;
    };
    // With a dead zone of 0.15, 0.575 gives (0.575 - 0.15) / 0.85 = 0.5. The point (0.1, 0.1) has
    // length 0.141 and reads 0, as does a length of exactly 0.15. The corner (1, 1) has length
    // 1.41, is limited to 1 and keeps its direction, hence 0.7071 on both axes. The last case has
    // no direction at all and must still give 0.
    for (const auto& c : { Case { 0.15f, 0.0f, 0.0f, 0.0f }, Case { 0.1f, 0.1f, 0.0f, 0.0f },
                           Case { 0.575f, 0.0f, 0.5f, 0.0f }, Case { 0.0f, -0.575f, 0.0f, -0.5f },
                           Case { 1.0f, 0.0f, 1.0f, 0.0f }, Case { 1.0f, 1.0f, 0.70710678f, 0.70710678f },
                           Case { -1.2f, 0.0f, -1.0f, 0.0f }, Case { 0.0f, 0.0f, 0.0f, 0.0f } })
    {
        const auto [x, y] = GamepadManager::applyDeadZone (c.x, c.y, 0.15f);
        EXPECT_NEAR (x, c.outX, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR (y, c.outY, 1e-4) << c.x << "," << c.y;
    }
}

TEST_F (GamepadManagerTest, FindsTheControllerOnStartAndCalibratesItsRest)
{
    auto* pad = attach ("Pad One");
    // A rest of 0.2 lies outside a 0.15 dead zone, so a later reading of 0 shows that the offset
    // was subtracted.
    stick (pad, 0.2f, 0.0f);
    ASSERT_TRUE (manager->start());
    ASSERT_NE (manager->controller, nullptr);
    EXPECT_TRUE (manager->state.connected);
    EXPECT_EQ (manager->state.name, "Pad One");
    EXPECT_EQ (manager->calibrationTicksLeft, 30);

    // One tick short of the end: the offsets are still 0 here and are written by the tick that
    // finishes the count.
    ticks (29);
    ASSERT_EQ (calls.size(), 29u);
    EXPECT_EQ (calls.back().leftX, 0.0f) << "the sticks read 0 while calibrating";
    EXPECT_EQ (manager->stickOffsets[0], 0.0f);
    ticks (1);
    EXPECT_NEAR (manager->stickOffsets[0], 0.2f, 1e-3);
    EXPECT_NEAR (manager->stickOffsets[1], 0.0f, 1e-3);
    EXPECT_EQ (manager->calibrationSampleCount, 30);

    ticks (1);
    EXPECT_EQ (calls.back().leftX, 0.0f) << "the rest position reads 0";
    // 0.775 less the 0.2 offset is 0.575, which the dead zone turns into 0.5.
    stick (pad, 0.775f, 0.0f);
    ticks (1);
    EXPECT_NEAR (calls.back().leftX, 0.5f, 2e-3) << "half deflection past the offset and the dead zone";
    EXPECT_NEAR (calls.back().leftY, 0.0f, 1e-3);
    EXPECT_EQ (calls.back().sensitivity, manager->stickFactor);
}

TEST_F (GamepadManagerTest, CalibrationSkipsMovedSticksAndClampsTheOffset)
{
    struct Case
    {
        float rest, offset;
        int samples;
    };
    auto* pad = attach ("Pad");
    ASSERT_TRUE (manager->start());
    // A rest of 0.5 counts as a stick being held and gives no samples, so the offset stays 0. At
    // 0.45 all 30 samples count, but the mean is limited to 0.35; the limit also holds on the
    // negative side, and 0.3 passes unchanged.
    for (const auto& c : { Case { 0.5f, 0.0f, 0 }, Case { 0.45f, 0.35f, 30 }, Case { -0.4f, -0.35f, 30 },
                           Case { 0.3f, 0.3f, 30 } })
    {
        // Restarts calibration by hand on the same open controller. Offsets, sample count and sums
        // are all cleared so that nothing from the previous case can enter the next mean.
        std::fill (std::begin (manager->stickOffsets), std::end (manager->stickOffsets), 0.0f);
        manager->calibrationTicksLeft = 30;
        manager->calibrationSampleCount = 0;
        std::fill (std::begin (manager->calibrationSums), std::end (manager->calibrationSums), 0.0f);
        // The rest value goes on the right stick's vertical axis, which is entry 3 of
        // stickOffsets.
        stick (pad, 0.0f, 0.0f, 0.0f, c.rest);
        ticks (30);
        EXPECT_EQ (manager->calibrationSampleCount, c.samples) << c.rest;
        EXPECT_NEAR (manager->stickOffsets[3], c.offset, 1e-3) << c.rest;
    }
}

TEST_F (GamepadManagerTest, ButtonEdgesLastOneTick)
{
    auto* pad = attach ("Pad");
    ASSERT_TRUE (manager->start());
    calibrateAtRest (pad);

    struct Case
    {
        SDL_GameControllerButton button;
        bool GamepadState::*held;
        // The left d-pad button and back have a press edge but no release edge, and guide has
        // neither, though its held flag still follows the button.
        int pressed, released;  // -1 for none
    };
    for (const auto& c : { Case { SDL_CONTROLLER_BUTTON_A, &GamepadState::a, ButtonEdges::aPressed, ButtonEdges::aReleased },
                           Case { SDL_CONTROLLER_BUTTON_Y, &GamepadState::y, ButtonEdges::yPressed, ButtonEdges::yReleased },
                           Case { SDL_CONTROLLER_BUTTON_DPAD_LEFT, &GamepadState::dpadLeft, ButtonEdges::dpadLeftPressed, -1 },
                           Case { SDL_CONTROLLER_BUTTON_BACK, &GamepadState::back, ButtonEdges::backPressed, -1 },
                           Case { SDL_CONTROLLER_BUTTON_GUIDE, &GamepadState::guide, -1, -1 } })
    {
        // Checks that the given edge is set and that the others are not. Edges count from 0, so -1
        // matches none and the call then demands that no edge is set.
        const auto only = [&] (int edge)
        {
            for (int e = 0; e < ButtonEdges::count; ++e)
                EXPECT_EQ (edgeCalls.back()[static_cast<ButtonEdges::Edge> (e)], e == edge) << "button " << c.button << " edge " << e;
        };
        // Four ticks per button: press, hold, release, idle. The held flag follows the button
        // through them, while an edge may show only on the first and third.
        button (pad, c.button, true);
        ticks (1);
        EXPECT_TRUE (calls.back().*(c.held));
        only (c.pressed);
        ticks (1);
        EXPECT_TRUE (calls.back().*(c.held));
        only (-1);
        button (pad, c.button, false);
        ticks (1);
        EXPECT_FALSE (calls.back().*(c.held));
        only (c.released);
        ticks (1);
        only (-1);
    }
}

TEST_F (GamepadManagerTest, TriggersReadFromZeroToOne)
{
    auto* pad = attach ("Pad");
    ASSERT_TRUE (manager->start());
    ticks (1);
    EXPECT_NEAR (calls.back().leftTrigger, 0.0f, 1e-3);
    // Raw -32768 is released and 32767 fully pulled. This is only the second tick after start, so
    // it also shows that calibration holds back the sticks but not the triggers.
    sdl.joystickSetVirtualAxis (pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    ticks (1);
    EXPECT_NEAR (calls.back().rightTrigger, 1.0f, 1e-3);
    EXPECT_NEAR (calls.back().leftTrigger, 0.0f, 1e-3);
}

TEST_F (GamepadManagerTest, HotPlugOpensAndUnplugReportsOnceThenTakesAnother)
{
    ASSERT_TRUE (manager->start());
    EXPECT_EQ (manager->controller, nullptr);
    ticks (3);
    EXPECT_TRUE (calls.empty()) << "nothing to report without a controller";

    auto* first = attach ("First");
    ticks (1);
    ASSERT_NE (manager->controller, nullptr) << "found on hot-plug";
    EXPECT_EQ (manager->state.name, "First");
    // The tick that finds the controller also reads it, so one calibration tick is already used.
    // After start() the count is still 30.
    EXPECT_EQ (manager->calibrationTicksLeft, 29);
    calibrateAtRest (first);
    auto* second = attach ("Second");
    ticks (1);
    EXPECT_EQ (manager->state.name, "First") << "one controller at a time";

    button (first, SDL_CONTROLLER_BUTTON_A, true);
    ticks (1);
    ASSERT_TRUE (calls.back().a);
    // Cleared so that the sizes below count reports from the unplug onwards.
    calls.clear();
    edgeCalls.clear();
    // A is still held at this point. The unplug report shows it up but carries no release edge, so
    // a listener has to take connected == false as the end of whatever was held.
    detach (first);
    ticks (1);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_FALSE (calls[0].connected);
    EXPECT_FALSE (calls[0].a);
    EXPECT_TRUE (calls[0].name.isEmpty());
    for (int e = 0; e < ButtonEdges::count; ++e)
        EXPECT_FALSE (edgeCalls[0][static_cast<ButtonEdges::Edge> (e)]) << e;

    ASSERT_NE (manager->controller, nullptr) << "the other controller is taken";
    EXPECT_EQ (manager->state.name, "Second");
    // The unplug tick opens the other controller without reading it, so the count is still 30 and
    // its first report comes with the next tick.
    EXPECT_EQ (manager->calibrationTicksLeft, 30);
    ticks (1);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_TRUE (calls[1].connected);
    EXPECT_EQ (manager->calibrationTicksLeft, 29);

    detach (second);
    ticks (3);
    ASSERT_EQ (calls.size(), 3u) << "the last unplug is heard once";
    EXPECT_FALSE (calls[2].connected);
    EXPECT_EQ (manager->controller, nullptr);
}

TEST_F (GamepadManagerTest, TouchFingersComeFromTheTouchpadCalls)
{
    attach ("Pad");
    ASSERT_TRUE (manager->start());
    ticks (1);
    EXPECT_EQ (calls.back().touchpadCount, 0) << "virtual joysticks have no touchpad";
    EXPECT_FALSE (calls.back().touch0Down);

    // Replaces entries in the reader's own function table after start, so the next tick already
    // goes through them.
    manager->sdl.gameControllerGetNumTouchpads = [] (SDL_GameController*) { return 1; };
    // For the second finger this fails without writing its outputs, so the values checked below
    // have to come from the reader itself.
    manager->sdl.gameControllerGetTouchpadFinger = [] (SDL_GameController*, int pad, int finger, Uint8* state, float* x, float* y, float*)
    {
        if (pad != 0 || finger != 0)
            return -1;
        *state = 1;
        *x = 0.25f;
        *y = 0.75f;
        return 0;
    };
    ticks (1);
    // Refers into calls, so it is valid only until another tick adds a report.
    const auto& s = calls.back();
    EXPECT_EQ (s.touchpadCount, 1);
    EXPECT_TRUE (s.touch0Down);
    EXPECT_FLOAT_EQ (s.touch0X, 0.25f);
    EXPECT_FLOAT_EQ (s.touch0Y, 0.75f);
    EXPECT_FALSE (s.touch1Down) << "a failed finger read is up at 0, 0";
    EXPECT_EQ (s.touch1X, 0.0f);
}

TEST_F (GamepadManagerTest, StartTwiceKeepsOneTimerAndStopLeavesOthersSdl)
{
    attach ("Pad");
    ASSERT_TRUE (manager->start());
    // Kept to show that a second start() neither reopens the controller nor swaps it for another.
    auto* opened = manager->controller;
    EXPECT_TRUE (manager->start());
    EXPECT_EQ (manager->controller, opened);
    EXPECT_TRUE (manager->isTimerRunning());
    EXPECT_EQ (manager->getTimerInterval(), 16);

    manager->stop();
    EXPECT_FALSE (manager->isRunning());
    EXPECT_FALSE (manager->isTimerRunning());
    EXPECT_EQ (manager->controller, nullptr);
    EXPECT_FALSE (manager->state.connected);
    EXPECT_EQ (sdl.numJoysticks(), 1) << "SDL stays up for its other users";
    // No tick ran between start and stop, so a single report here would have come from the stopped
    // reader.
    ticks (2);
    EXPECT_TRUE (calls.empty()) << "a stopped reader reports nothing";
    manager->stop();
}

std::vector<std::string>& hintsSet()
{
    static std::vector<std::string> hints;
    return hints;
}

TEST (GamepadManagerStart, SdlThatCannotStartChangesNothing)
{
    // An empty function table, as when SDL could not be loaded.
    GamepadManager missing ({});
    EXPECT_FALSE (missing.start());
    EXPECT_FALSE (missing.isRunning());

    Functions failing = platform::sdl::loadedFunctions();
    if (! failing.ok())
        GTEST_SKIP() << "needs libSDL2";
    failing.setHint = [] (const char* name, const char* value)
    {
        hintsSet().push_back (std::string (name) + "=" + value);
        return SDL_TRUE;
    };
    failing.init = [] (Uint32)
    {
        hintsSet().push_back ("init");
        return -1;
    };
    GamepadManager m (failing);
    EXPECT_FALSE (m.start());
    EXPECT_FALSE (m.isRunning());
    EXPECT_FALSE (m.isTimerRunning());
    EXPECT_EQ (m.controller, nullptr);
    // The exact order matters: SDL must have the hints before it initialises. The first keeps
    // controller input coming while the window lacks focus, and the second stops SDL from
    // installing its own signal handlers in the host's process.
    EXPECT_EQ (hintsSet(), (std::vector<std::string> { std::string (SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS) + "=1",
                                                       std::string (SDL_HINT_NO_SIGNAL_HANDLERS) + "=1", "init" }));
}

} // namespace
} // namespace tq

// The editor side: the standalone editor with "gamepadEnabled" on routes the reader to the roll
// and takes its hook away when it closes; a plug-in editor leaves the reader alone.
#include "editor/core/EditorFixture.h"

namespace tq::test
{
namespace
{

class GamepadEditorWiring : public EditorTest
{
protected:
    PausedLeakCheck sdlKeepsItsBus;
    void SetUp() override
    {
        EditorTest::SetUp();
        // The settings object is shared by the whole process, so the old value is kept and put
        // back after the base class has torn down. The switch is on before any test opens an
        // editor.
        wasEnabled = AppSettings::getInstance().gamepadEnabled;
        AppSettings::getInstance().gamepadEnabled = true;
    }
    void TearDown() override
    {
        EditorTest::TearDown();
        AppSettings::getInstance().gamepadEnabled = wasEnabled;
    }
    bool wasEnabled = false;
};

TEST_F (GamepadEditorWiring, TheStandaloneEditorDrivesTheRollUntilItCloses)
{
    auto& reader = GamepadManager::getInstance();
    // The setting is on here too, so an empty hook comes from the plug-in wrapper type alone.
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    openEditor();
    EXPECT_FALSE (static_cast<bool> (reader.onInput)) << "plug-in builds do not read controllers";

    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    ASSERT_TRUE (static_cast<bool> (reader.onInput));
    // The hook is set whether or not SDL is available; only the running state depends on the
    // library.
    EXPECT_EQ (reader.isRunning(), platform::sdl::loadedFunctions().ok());

    GamepadState moved;
    moved.connected = true;
    moved.leftX = 0.9f;
    // Calls the hook directly, so this part needs neither SDL nor a controller.
    reader.onInput (moved, ButtonEdges());
    EXPECT_TRUE (e.roll.gamepad.active) << "the input reaches the roll's navigation";

    // The reader is a single shared object that outlives the editor, so a hook left behind would
    // call into a destroyed editor.
    editor.reset();
    EXPECT_FALSE (static_cast<bool> (reader.onInput));
    EXPECT_FALSE (reader.isRunning());
}

} // namespace
} // namespace tq::test
