#pragma once

// A sketch note for the classic scan's note edits: on `key` from `start` for `length` beats, its
// curve from `bend` semitones at its start back to its key.

#include "analysis/ClassicExtractor.h"

namespace tq::testscan
{

inline SketchNote sketchNoteAt (int key, double start, double length, double bend = 0.0)
{
    SketchNote n;
    n.pitch = key;
    n.start = start;
    n.length = length;
    n.points = { { 0.0, bend }, { 1.0, 0.0 } };
    return n;
}

} // namespace tq::testscan
