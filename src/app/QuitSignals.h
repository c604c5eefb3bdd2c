#pragma once

// The signals that end a desktop program politely (SIGTERM at a logout or shutdown, SIGHUP when
// its terminal goes, SIGINT for Ctrl+C) turned into a quit request on the message thread, so
// that they save what a quit saves.

#include <functional>

namespace tq
{

// Installs the handlers once and calls `onQuitRequest` on the message thread for each signal
// that arrived (polled a few times a second). Later calls replace the callback.
void routeQuitSignals (std::function<void()> onQuitRequest);

// Puts the default handlers back and stops the polling.
void stopRoutingQuitSignals();

} // namespace tq
