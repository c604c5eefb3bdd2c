#pragma once

namespace tq
{

// Holds the framework's VST3 run loop for the rest of the process. The framework frees it with
// its last VST3 plug-in, even while a round of its event loop still holds a callback of the run
// loop (removing the last effect while a plug-in editor's descriptor is ready). Called before
// each VST3 plug-in is created; only the first call does anything.
void keepVst3RunLoopForProcess();

} // namespace tq
