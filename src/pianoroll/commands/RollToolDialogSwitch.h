#pragma once

// One tool dialog open at a time: each opener closes the others first.

namespace tq
{

class PianoRollEditor;

// The roll's tool dialogs.
enum class RollToolDialog
{
    arpeggiate,
    unison,
    strum,
    ramp,
    quantize,
    chop,
    groove,
    lfo,
    joinSettings
};

// Every open tool dialog but the kind that opens closes as its Cancel (or close) does, so its
// preview is undone; each opener calls it before it reads the selection.
void closeOtherToolDialogs (PianoRollEditor& roll, RollToolDialog opening);

} // namespace tq
