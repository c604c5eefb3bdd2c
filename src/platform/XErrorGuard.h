#pragma once

// While an XErrorGuard lives, an X error raised on the framework's X connection (the display
// given) or on the native window helpers' own connection is dropped: BadWindow for a window
// the host destroyed before the editor, whose teardown and timers still ask about it. Errors
// of other connections (the host's) reach the handler that was in force. Message thread only.

namespace tq::platform
{

class XErrorGuard
{
public:
    explicit XErrorGuard (void* frameworkDisplay);
    ~XErrorGuard();
    XErrorGuard (const XErrorGuard&) = delete;
    XErrorGuard& operator= (const XErrorGuard&) = delete;

    // Waits for the server's answers on the framework's connection, so that the errors of what
    // was asked arrive while the guard lives. Only while that connection is open.
    void waitForAnswers();
    void* getDisplay() const noexcept { return display; }

private:
    void* display = nullptr;
};

// While a guard lives: puts its handler back on top when another was set over it since (a host
// that sets its own, the framework of another plug-in leaving); the editor's timer and
// teardown call it before they ask the X server anything.
void keepXErrorGuardOnTop();

// The X errors of our connections dropped so far in this process.
int trappedXErrors();

} // namespace tq::platform
