#pragma once

// The process-wide workers of the news and update notice stop when the framework shuts down
// (the standalone's end, the last plug-in instance of a host process), before static objects
// go: open requests are cancelled and the workers joined.

namespace tq
{

// Called by the process-wide objects' getters; the first call arranges the stop.
void stopOnlineWorkersAtShutdown();

} // namespace tq
