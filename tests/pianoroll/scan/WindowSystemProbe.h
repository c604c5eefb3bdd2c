#pragma once

// What is left of the framework's window system after it shut down.

namespace tq::test
{

// True when something opened the window system again after the framework shut it down; that
// new connection is then flushed (so that the server's errors for it arrive) and closed.
bool closeReopenedWindowSystem();

} // namespace tq::test
