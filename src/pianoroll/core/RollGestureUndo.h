#pragma once

// One undo step per gesture, and none for a gesture that changed nothing: a press that starts a
// drag arms the step, the first real change pushes it, the release disarms it.

namespace tq
{

struct RollGestureUndo
{
    bool armed = false;   // a gesture may change notes
    bool pushed = false;  // its undo step is on the stack
};

} // namespace tq
