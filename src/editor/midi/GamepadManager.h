#pragma once

// Reads one game controller through SDL2 on the message thread every 16 ms: the first
// controller found, its sticks calibrated at rest and passed through a radial dead zone, and
// the button edges since the previous poll. It knows nothing about notes.

#include "pianoroll/input/keys/GamepadState.h"
#include "platform/SdlLibrary.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <utility>

namespace tq
{

class GamepadManager : public juce::Timer
{
public:
    // The process-wide reader on the loaded libSDL2; kept for the life of the process.
    static GamepadManager& getInstance();

    // A reader on the given SDL calls (a missing call makes start fail).
    explicit GamepadManager (const platform::sdl::Functions& sdl);
    ~GamepadManager() override;

    // Starts SDL's controller subsystems and the poll; true when running. False, with nothing
    // changed, without libSDL2 or when SDL cannot start.
    bool start();
    // Stops the poll, closes the controller and quits only the subsystems start began.
    void stop();
    bool isRunning() const noexcept { return running; }

    // One poll (the timer's tick).
    void timerCallback() override;

    // (x, y) scaled so that the dead zone reads 0 and full deflection 1, direction kept.
    static std::pair<float, float> applyDeadZone (float x, float y, float deadZone);

    static constexpr int kPollMs = 16;
    static constexpr int kCalibrationTicks = 30;
    static constexpr float kMaxStickOffset = 0.35f;
    static constexpr float kCalibrationRestLimit = 0.5f;

    std::function<void (const GamepadState&, const ButtonEdges&)> onInput;
    SDL_GameController* controller = nullptr;
    bool running = false;
    GamepadState state;
    ButtonEdges edges;
    float deadZone = 0.15f;
    float stickFactor = 1.0f;  // read by the roll's gamepad navigation
    float stickOffsets[4] {};  // left x, left y, right x, right y
    float calibrationSums[4] {};
    int calibrationTicksLeft = 0;
    int calibrationSampleCount = 0;
    bool disconnectPending = false;

    // The SDL calls in use: the test seam.
    platform::sdl::Functions sdl;

private:
    void openFirstController();
    void closeController();
    void clearState();
    void readController();
    void report();
};

} // namespace tq
