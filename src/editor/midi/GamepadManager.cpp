/*
 * Polls one game controller through SDL from a timer and passes its state and button edges to
 * onInput. start sets up SDL and opens the first controller that works; each tick then drains the
 * SDL events, handles plugging and unplugging, and reads the open controller. Sticks are
 * calibrated at rest for the first ticks after opening and pass through a dead zone after that.
 * Edges come from comparing the buttons with the previous read, so state has to survive between
 * ticks. A disconnection is reported on a tick of its own before another controller is read.
 */
#include "editor/midi/GamepadManager.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{
namespace
{

// The same mask is used to start and to quit, which keeps SDL's count for each subsystem balanced.
constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK;

// SDL axes run from -32768 to 32767, so full right is exactly 1 and full left a hair beyond -1;
// 16384 gives about 0.5.
float axisValue (const platform::sdl::Functions& sdl, SDL_GameController* c, SDL_GameControllerAxis axis)
{
    return static_cast<float> (sdl.gameControllerGetAxis (c, axis)) / 32767.0f;
}

float magnitude (float x, float y)
{
    return std::sqrt (x * x + y * y);
}

// The state's buttons, in SDL's button order where each is read from.
struct ButtonSlot
{
    // A pointer to the member lets one loop read, remember and compare every button.
    bool GamepadState::*field;
    SDL_GameControllerButton button;
};

// The edge tables below refer to these entries by position, so a new button belongs at the end, or
// their indices must be changed too.
constexpr std::array<ButtonSlot, 16> kButtons { {
    { &GamepadState::a, SDL_CONTROLLER_BUTTON_A },
    { &GamepadState::b, SDL_CONTROLLER_BUTTON_B },
    { &GamepadState::x, SDL_CONTROLLER_BUTTON_X },
    { &GamepadState::y, SDL_CONTROLLER_BUTTON_Y },
    { &GamepadState::dpadUp, SDL_CONTROLLER_BUTTON_DPAD_UP },
    { &GamepadState::dpadDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN },
    { &GamepadState::dpadLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT },
    { &GamepadState::dpadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT },
    { &GamepadState::leftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER },
    { &GamepadState::rightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER },
    { &GamepadState::leftStick, SDL_CONTROLLER_BUTTON_LEFTSTICK },
    { &GamepadState::rightStick, SDL_CONTROLLER_BUTTON_RIGHTSTICK },
    { &GamepadState::start, SDL_CONTROLLER_BUTTON_START },
    { &GamepadState::back, SDL_CONTROLLER_BUTTON_BACK },
    { &GamepadState::guide, SDL_CONTROLLER_BUTTON_GUIDE },
    { &GamepadState::touchpad, SDL_CONTROLLER_BUTTON_TOUCHPAD },
} };

// A press edge of each button that has one, by the button's place in kButtons.
struct EdgeSlot
{
    int button;
    ButtonEdges::Edge edge;
};

// Index 14, guide, is left out as it has no press edge; touchpad therefore follows with 15.
constexpr std::array<EdgeSlot, 15> kPressEdges { {
    { 0, ButtonEdges::aPressed }, { 1, ButtonEdges::bPressed }, { 2, ButtonEdges::xPressed }, { 3, ButtonEdges::yPressed },
    { 4, ButtonEdges::dpadUpPressed }, { 5, ButtonEdges::dpadDownPressed }, { 6, ButtonEdges::dpadLeftPressed },
    { 7, ButtonEdges::dpadRightPressed }, { 8, ButtonEdges::leftShoulderPressed }, { 9, ButtonEdges::rightShoulderPressed },
    { 10, ButtonEdges::leftStickPressed }, { 11, ButtonEdges::rightStickPressed }, { 12, ButtonEdges::startPressed },
    { 13, ButtonEdges::backPressed }, { 15, ButtonEdges::touchpadPressed },
} };

constexpr std::array<EdgeSlot, 4> kReleaseEdges { {
    { 0, ButtonEdges::aReleased }, { 1, ButtonEdges::bReleased }, { 2, ButtonEdges::xReleased }, { 3, ButtonEdges::yReleased },
} };

} // namespace

GamepadManager& GamepadManager::getInstance()
{
    // Never destroyed: a timer must not outlive the message loop at exit.
    static GamepadManager* const instance = new GamepadManager (platform::sdl::loadedFunctions());
    return *instance;
}

GamepadManager::GamepadManager (const platform::sdl::Functions& functions) : sdl (functions) {}

GamepadManager::~GamepadManager()
{
    stop();
}

// Works on the length of the stick vector, so the direction is kept, and rescales the rest so that
// movement starts from 0 at the zone's rim. With zone 0.2, (0.6, 0) gives k = 0.4 / 0.8 = 0.5 and
// so (0.5, 0). A corner such as (1, 1) is cut to length 1, about (0.71, 0.71). zone must be below
// 1.
std::pair<float, float> GamepadManager::applyDeadZone (float x, float y, float zone)
{
    const float m = magnitude (x, y);
    // The second test matters when zone is 0: a centred stick would otherwise divide by zero
    // below.
    if (m < zone || m <= 0.0f)
        return { 0.0f, 0.0f };
    const float k = std::min (1.0f, (m - zone) / (1.0f - zone));
    return { x / m * k, y / m * k };
}

// Can be called repeatedly: true if already running, false if SDL is not there or fails to start,
// and in those cases no timer runs. Having no controller is no failure, as one may be plugged in
// later.
bool GamepadManager::start()
{
    if (running)
        return true;
    if (! sdl.ok())
        return false;
    // Events while another window has the focus; SIGINT and SIGTERM stay with the program.
    sdl.setHint (SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Both hints are set before init, because SDL looks at them while it starts up.
    sdl.setHint (SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl.init (kSubsystems) < 0)
        return false;
    sdl.gameControllerEventState (SDL_ENABLE);
    running = true;
    openFirstController();
    startTimer (kPollMs);
    return true;
}

void GamepadManager::stop()
{
    if (! running)
        return;
    // The timer stops first so that no tick meets a closed controller, and the controller is
    // closed while its subsystem is still up.
    stopTimer();
    closeController();
    sdl.quitSubSystem (kSubsystems);
    running = false;
    state.connected = false;
}

// Does nothing while a controller is open, so further ones are ignored. A device that fails to
// open is skipped and the next one tried.
void GamepadManager::openFirstController()
{
    if (controller != nullptr)
        return;
    const int count = sdl.numJoysticks();
    for (int i = 0; i < count; ++i)
    {
        if (sdl.isGameController (i) != SDL_TRUE)
            continue;
        if (auto* c = sdl.gameControllerOpen (i))
        {
            controller = c;
            state.connected = true;
            const char* name = sdl.gameControllerName (c);
            state.name = name != nullptr ? juce::String::fromUTF8 (name) : juce::String();
            // Each newly opened controller is calibrated afresh, since the resting position
            // differs from one to the next.
            calibrationTicksLeft = kCalibrationTicks;
            calibrationSampleCount = 0;
            std::fill (std::begin (calibrationSums), std::end (calibrationSums), 0.0f);
            return;
        }
    }
}

void GamepadManager::closeController()
{
    if (controller == nullptr)
        return;
    sdl.gameControllerClose (controller);
    controller = nullptr;
}

// Everything goes back to its default except the sensitivity, which is a setting and not a
// reading.
void GamepadManager::clearState()
{
    const float sensitivity = state.sensitivity;
    state = GamepadState();
    state.sensitivity = sensitivity;
}

void GamepadManager::timerCallback()
{
    if (! running)
        return;

    SDL_Event event;
    // The queue is emptied on each tick, so several changes between two ticks are all handled in
    // order.
    while (sdl.pollEvent (&event) != 0)
    {
        if (event.type == SDL_CONTROLLERDEVICEADDED)
        {
            // Here which would be a device index, not an instance ID; it is not needed, as
            // openFirstController looks through the whole list.
            openFirstController();
        }
        else if (event.type == SDL_CONTROLLERDEVICEREMOVED && controller != nullptr
                 && event.cdevice.which == sdl.joystickInstanceID (sdl.gameControllerGetJoystick (controller)))
        {
            closeController();
            // Cleared before the next controller is opened, because openFirstController writes its
            // name and connected flag into state.
            clearState();
            disconnectPending = true;
            openFirstController();
        }
    }

    // The disconnection is heard first, even when another controller took over at once.
    if (disconnectPending)
    {
        // Listeners get a fresh state with no edges, and the tick ends there; a replacement
        // controller is first read on the next one.
        disconnectPending = false;
        edges = ButtonEdges();
        GamepadState gone;
        gone.sensitivity = stickFactor;
        if (onInput)
            onInput (gone, edges);
        return;
    }
    if (controller != nullptr)
        readController();
}

void GamepadManager::readController()
{
    // Taken before state is overwritten, as the edges at the end need both the old and the new
    // buttons.
    std::array<bool, kButtons.size()> before {};
    for (size_t i = 0; i < kButtons.size(); ++i)
        before[i] = state.*(kButtons[i].field);

    const float raw[4] = { axisValue (sdl, controller, SDL_CONTROLLER_AXIS_LEFTX), axisValue (sdl, controller, SDL_CONTROLLER_AXIS_LEFTY),
                           axisValue (sdl, controller, SDL_CONTROLLER_AXIS_RIGHTX), axisValue (sdl, controller, SDL_CONTROLLER_AXIS_RIGHTY) };
    if (calibrationTicksLeft <= 0)
    {
        // The resting offset is removed before the dead zone is applied; the other way round, a
        // drifting stick could leave the zone on its own.
        std::tie (state.leftX, state.leftY) = applyDeadZone (raw[0] - stickOffsets[0], raw[1] - stickOffsets[1], deadZone);
        std::tie (state.rightX, state.rightY) = applyDeadZone (raw[2] - stickOffsets[2], raw[3] - stickOffsets[3], deadZone);
    }
    else
    {
        // Only ticks with both sticks near the centre are counted, so a stick held during
        // calibration does not become the new centre.
        if (magnitude (raw[0], raw[1]) < kCalibrationRestLimit && magnitude (raw[2], raw[3]) < kCalibrationRestLimit)
        {
            for (int i = 0; i < 4; ++i)
                calibrationSums[i] += raw[i];
            ++calibrationSampleCount;
        }
        // The offsets are set on the last calibration tick and used from the next. Sums of 0.6
        // over 20 samples give 0.03, limited to kMaxStickOffset either way. With no usable sample
        // the former offsets stay.
        if (--calibrationTicksLeft == 0 && calibrationSampleCount > 0)
            for (int i = 0; i < 4; ++i)
                stickOffsets[i] = std::clamp (calibrationSums[i] / static_cast<float> (calibrationSampleCount),
                                              -kMaxStickOffset, kMaxStickOffset);
        // The sticks read as centred until calibration is over, while triggers, buttons and
        // touchpad already work.
        state.leftX = state.leftY = state.rightX = state.rightY = 0.0f;
    }

    state.leftTrigger = std::max (0.0f, axisValue (sdl, controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state.rightTrigger = std::max (0.0f, axisValue (sdl, controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));

    for (const auto& slot : kButtons)
        state.*(slot.field) = sdl.gameControllerGetButton (controller, slot.button) != 0;

    state.touchpadCount = sdl.gameControllerGetNumTouchpads (controller);
    const auto readFinger = [this] (int finger, bool& down, float& x, float& y)
    {
        Uint8 fingerState = 0;
        float fx = 0.0f, fy = 0.0f, pressure = 0.0f;
        // Only touchpad 0 is read. With no touchpad, or when SDL reports an error, the finger
        // counts as lifted at (0, 0), so no old position lingers.
        if (state.touchpadCount > 0 && sdl.gameControllerGetTouchpadFinger (controller, 0, finger, &fingerState, &fx, &fy, &pressure) == 0)
        {
            down = fingerState != 0;
            x = fx;
            y = fy;
        }
        else
        {
            down = false;
            x = y = 0.0f;
        }
    };
    readFinger (0, state.touch0Down, state.touch0X, state.touch0Y);
    readFinger (1, state.touch1Down, state.touch1X, state.touch1Y);

    edges = ButtonEdges();
    // A press is down now and up before, a release the reverse. A button held over three reads
    // gives one press edge, on the first.
    for (const auto& e : kPressEdges)
        edges[e.edge] = state.*(kButtons[static_cast<size_t> (e.button)].field) && ! before[static_cast<size_t> (e.button)];
    for (const auto& e : kReleaseEdges)
        edges[e.edge] = ! (state.*(kButtons[static_cast<size_t> (e.button)].field)) && before[static_cast<size_t> (e.button)];

    report();
}

// Called after every read, changed or not; the sensitivity is refreshed here so that a new
// stickFactor takes effect with the next report.
void GamepadManager::report()
{
    state.sensitivity = stickFactor;
    if (onInput)
        onInput (state, edges);
}

} // namespace tq
