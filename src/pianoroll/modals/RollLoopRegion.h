#pragma once

// The loop region the "Loop" export range covers: from where playback wraps back to the
// playback end, as the transport loops (a wrap start within a beat of the end wraps to 0).

#include <utility>

namespace tq
{

class PianoRollEditor;

std::pair<double, double> exportLoopRange (const PianoRollEditor& roll);

} // namespace tq
