#pragma once

// What the framework leaves for its window system when it shuts down: X errors, and a window
// system opened again afterwards by a cursor or window freed too late (a component deleted
// after the shutdown, a cursor held by a static). For a test's child process only.

namespace tq::test
{

class ShutdownProbe
{
public:
    // Records X errors from now on (instead of the X library ending the process) and sets up
    // the check that runs at exit, after the statics made from now on are destroyed.
    ShutdownProbe();

    // Shuts the framework down and ends the process the way a program ends: exit code 0 when
    // nothing opened the window system again and the X server reported no error; else 1, with
    // what was found on stderr.
    [[noreturn]] void shutDownAndExit();
};

} // namespace tq::test
