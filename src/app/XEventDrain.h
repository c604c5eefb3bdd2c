#pragma once

// Keeps the framework's X input flowing. Its message loop waits on the X connection's socket
// and reads events only when the socket has data. A round trip to the X server made outside
// that handler (a pointer, modifier or window-state query from a timer) reads the events that
// arrived meanwhile into Xlib's own queue, where the loop does not see them: a click then waits,
// unhandled, until more input reaches the socket (the next click or key). A check of the queue
// for one kind of event (the framework's repaint looks for its finished shared-memory paints so)
// reads whatever waits on the connection too, with no request at all. While an XEventDrain lives,
// every request made on the framework's connection and every event Xlib reads from it posts one
// check of that queue to the message thread, which hands what it finds to the framework's
// handler: nothing runs while the program makes no requests and no events come. Hold it with juce::SharedResourcePointer: one drain serves every
// window. On a system without X, or before the framework opened its display, it does nothing.

#include <memory>

namespace tq
{

class XEventDrain
{
public:
    XEventDrain();
    ~XEventDrain();

    // Hands every event left in Xlib's queue to the framework's handler now; true when there
    // were any. Message thread only.
    static bool drainNow();

    // How many events wait in Xlib's queue, read without touching the connection; 0 without X.
    static int queuedNow();

    // Checks of the queue run so far by the drains (posted after requests and events read).
    static int checksRun();

private:
    struct Poster;
    std::unique_ptr<Poster> poster;
};

} // namespace tq
