#pragma once

// Whether sound can run: false only in the standalone program while no audio device runs (none
// found, none chosen, or the device stopped), when nothing moves its transport.

namespace tq
{

bool standaloneAudioRuns();

} // namespace tq
