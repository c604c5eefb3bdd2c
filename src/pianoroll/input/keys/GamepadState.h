#pragma once

// One tick of game-controller input as the roll receives it, and the roll's own records of
// the controller: the grid cursor it moves, the grab and box-selection state.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace tq
{

// The controller's state after the manager's dead zone (stick up is negative y).
struct GamepadState
{
    float leftX = 0.0f, leftY = 0.0f, rightX = 0.0f, rightY = 0.0f;  // -1..1
    float leftTrigger = 0.0f, rightTrigger = 0.0f;                      // 0..1
    bool a = false, b = false, x = false, y = false;
    bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
    bool leftShoulder = false, rightShoulder = false, leftStick = false, rightStick = false;
    bool start = false, back = false, guide = false, touchpad = false;
    bool touch0Down = false;
    float touch0X = 0.0f, touch0Y = 0.0f;
    bool touch1Down = false;
    float touch1X = 0.0f, touch1Y = 0.0f;
    int touchpadCount = 0;
    bool connected = false;
    juce::String name;
    float sensitivity = 1.0f;  // the manager's stick sensitivity
};

// Press and release edges of one tick, in their stored order.
struct ButtonEdges
{
    enum Edge
    {
        aPressed, aReleased, bPressed, bReleased, xPressed, xReleased, yPressed, yReleased,
        dpadUpPressed, dpadDownPressed, dpadLeftPressed, dpadRightPressed,
        leftShoulderPressed, rightShoulderPressed, leftStickPressed, rightStickPressed,
        startPressed, backPressed, touchpadPressed, count
    };
    std::array<bool, count> edges {};

    bool operator[] (Edge e) const { return edges[static_cast<size_t> (e)]; }
    bool& operator[] (Edge e) { return edges[static_cast<size_t> (e)]; }
    bool anyDpadPressed() const
    {
        return edges[dpadUpPressed] || edges[dpadDownPressed] || edges[dpadLeftPressed] || edges[dpadRightPressed];
    }
};

struct GamepadCursor
{
    double beat = 0.0;
    double pitch = 60.0;
    bool visible = false;
    juce::int64 lastMoveTime = 0;  // wall clock ms
    double snappedBeat = 0.0;
    int noteNumber = 60;
    double noteLength = 1.0;
    float pulse = 0.0f;
    juce::int64 repeatTime = 0;  // wall clock ms of the next D-pad repeat

    // The stick step: shows a hidden cursor at the view centre on a move, hides it after 5 s
    // without one, moves it by the squared stick values.
    void update (const GamepadState& state, double viewLeftBeat, double viewRightBeat, int topNote, int bottomNote,
                 float sensitivity, juce::int64 nowMs);
};

struct RollGamepadState
{
    GamepadCursor cursor;
    bool active = false;
    int grabMode = 0;  // 0 none, 1 length of a note just placed, 2 move of a grabbed note
    int holdTicks = 0;
    int grabbedNoteId = -1;
    int newNoteId = -1;
    bool boxSelecting = false;
    double boxAnchorBeat = 0.0;
    double boxAnchorPitch = 0.0;
};

} // namespace tq
