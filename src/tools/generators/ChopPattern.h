#pragma once

// Where a chopped note is cut: equal steps of a speed curve's integral (slice mode), or a
// rhythm repeated along the note and warped by the speed curve and the rate (rhythm mode).
// Every position is a fraction of the note.

#include "model/NoteData.h"

#include <cstdint>
#include <vector>

namespace tq
{

struct ChopHit
{
    double onset = 0.0;  // beats from the loop start
    double end = 0.0;
};

// A loop of hits; built-in rhythms and rhythm files become this.
struct ChopRhythm
{
    double lengthBeats = 4.0;
    std::vector<ChopHit> hits;  // sorted by onset, then end
};

struct ChopSettings
{
    std::int32_t mode = 0;          // 0 slices, 1 rhythm
    std::int32_t slices = 4;        // slice mode, 2..256
    double gap = 0.1;               // silent fraction of each piece, 0..0.99
    bool followCurve = true;
    double rate = 1.0;              // rhythm mode: repetitions per note at speed 1
    std::int32_t selectedRhythm = 0;
    CCPointList speedCurve = flatCurve();
    CCPointList gapCurve = flatCurve();
    CCPointList velocityCurve = flatCurve();

    // (0, 1), (1, 1) without handles.
    static CCPointList flatCurve();
};

// Rhythm mode: the pieces (start, end) along the note. Empty in slice mode, for a rhythm index
// that names no rhythm, a rhythm without hits or one shorter than 0.001 beat.
std::vector<ChopRange> computeSliceTimes(const ChopSettings& settings, const std::vector<ChopRhythm>& rhythms);

// The cut positions: slices + 1 boundaries from 0 to 1 in slice mode; 0, each piece's start
// and end, then 1 when the last end is below 1, in rhythm mode. Empty when no chop can be built.
std::vector<double> buildChopPattern(const ChopSettings& settings, const std::vector<ChopRhythm>& rhythms);

}  // namespace tq
