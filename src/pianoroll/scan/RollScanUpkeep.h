#pragma once

// The roll timer's scan steps: releasing the analyzers and monitor copies the audio thread no
// longer reads, and reloading layers with a BPM once the project tempo settles.

namespace tq
{

class PianoRollEditor;

struct RollScanUpkeep
{
    static void installInto (PianoRollEditor& roll);
};

} // namespace tq
