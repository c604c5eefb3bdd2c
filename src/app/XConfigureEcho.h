#pragma once

// Keeps a menu open when the window manager only repeats where a window is. On each mouse press
// the framework asks the window manager to activate the window, and a manager such as openbox
// answers with a synthetic ConfigureNotify that repeats the window's place. The framework takes
// every ConfigureNotify of a window with a title bar for a drag of that bar, and closes the menu
// or other temporary modal shown over it: a menu that the press opened (the header's FILE menu,
// the gear's, the roll's) closed again a moment later, so the click seemed to do nothing.
//
// While an XConfigureEcho lives, a synthetic ConfigureNotify that tells a window the place the
// last synthetic one told it, and the size it has (from the last ConfigureNotify, real or not),
// is dropped as the framework's connection reads it: it tells nothing new (a move, a resize or a
// restack gives other values, and a real event always arrives). What a window was told is kept
// while it lives, however many other windows (choosers, dialogs) come and go. Hold it with
// juce::SharedResourcePointer: one filter serves every window. On a system without X, or before
// the framework opened its display, it does nothing; it hooks the display at its first chance.

#include <memory>

namespace tq
{

class XConfigureEcho
{
public:
    XConfigureEcho();
    ~XConfigureEcho();

    // Repeated ConfigureNotify events dropped so far.
    static int droppedCount();

    // Whether the filter is hooked on the framework's display now.
    static bool hooked();

private:
    struct Hook;
    std::unique_ptr<Hook> hook;
};

} // namespace tq
