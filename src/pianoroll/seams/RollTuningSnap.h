#pragma once

// Tuning Snap as the roll's gestures use it: each call pulls notes or pitch points onto the
// chosen tuning. The roll forwards to it only while its Tuning Snap switch (`tuneSnapOn`) is
// on; with no snapper installed, snapping is off.

#include <set>
#include <utility>
#include <functional>

namespace tq
{

class RollTuningSnap
{
public:
    virtual ~RollTuningSnap() = default;

    virtual void snapNote (int noteId) = 0;
    virtual void snapNotes (const std::set<int>& noteIds) = 0;
    // The notes a drag moved while pitch points or segments are selected: their selected points.
    virtual void snapDraggedNotes() = 0;
    // Notes with flat curves overlapping [start, end), except `skip`.
    virtual void snapOverlappingNotes (double start, double end, const std::set<int>& skip) = 0;
    // One pitch point (its index in the note's curve), and the points a point drag moved.
    virtual void snapPitchPoint (int noteId, int pointIndex) = 0;
    virtual void snapDraggedPoint() = 0;
    virtual void snapPoints (const std::set<std::pair<int, int>>& points) = 0;
};

// The Tuning Snap state's calls (its feature connects them): refresh the tuning into
// tuningView, and the tuning's root row at a beat (-1: none).
struct RollTuningSnapSource
{
    std::function<void()> refresh;
    std::function<int (double beat)> rootRowAt;
};

} // namespace tq
