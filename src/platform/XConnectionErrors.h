#pragma once

// X errors that requests on one of our own X connections get go no further than that
// connection: Xlib drops them as it reads them, before the process's error handler, which in
// a host is the host's (a GTK host ends the program on any). A host destroys its window, and
// the editor's inside it, before it destroys the editor; until then the framework asks about
// the editor's window (its tree, each time the screen restacks another window) and the
// editor's teardown destroys it again. Errors of other connections, the host's, are untouched
// whatever handler is in force. The native window helpers' own connection drops every error.

#include <initializer_list>

namespace tq::platform
{

// On the display given (the framework's connection): BadWindow and BadDrawable (a window that
// is gone), BadAtom (a window manager's atom that does not exist without one). Once per
// connection is enough, again is harmless; the setting goes with the connection.
void shieldXConnection (void* display);

// The same for the error codes given.
void shieldXConnection (void* display, std::initializer_list<int> codes);

} // namespace tq::platform
