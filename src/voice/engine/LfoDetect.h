#pragma once

// Finds stretches of steady vibrato in a note's pitch curve and turns each into an editable
// pitch-LFO region over a smooth centre line.

#include "model/NoteData.h"

#include <cstdint>

namespace tq
{

struct LfoDetectOptions
{
    double minSwing = 0.12;       // least peak-to-trough swing, semitones
    std::int32_t minCycles = 3;
    double periodLow = 0.3;       // half-period bounds, factors of the run's median half period
    double periodHigh = 3.0;
    std::int32_t maxGap = 3;      // small swings tolerated in a row inside a run
    double errorFloor = 0.08;     // least accepted shape error, semitones
    double errorPerDepth = 0.55;  // accepted shape error per semitone of depth
};

// How far a detection got; the caller initialises it.
struct LfoDetectReport
{
    std::int32_t extremaCount = 0;
    std::int32_t runCount = 0;
    std::int32_t longestRun = 0;  // most turning points in one run; never lowered
    std::int32_t shortRuns = 0;
    std::int32_t irregularRuns = 0;
    std::int32_t candidateCount = 0;
    double bestError = -1.0;      // -1: none
    double errorLimit = 0.0;      // the limit in force for bestError
    std::int32_t capturedCount = 0;
};

namespace LFODetect
{
// Captures the note's steady vibrato as pitch-LFO regions; returns how many. With none the
// note is unchanged (also when it already has a region or fewer than 16 pitch points).
int run(NoteData& note, const LfoDetectOptions& options, LfoDetectReport* report = nullptr);
}  // namespace LFODetect

// One cycle of the triangle shape: (0, 0), (0.25, 1), (0.75, -1), (1, 0).
void makeDefaultLfoShape(CCPointList& shape);

}  // namespace tq
