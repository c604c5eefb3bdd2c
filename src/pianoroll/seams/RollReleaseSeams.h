#pragma once

// Features the release and the secondary drags reach that are built elsewhere: the audio
// scan, the brush, the trace over the scan, the Stamp tool and the Link merge. Each is one
// small interface; the roll holds a pointer to each
// (null: the feature does not exist, its gesture just clears).

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{

// The active scan layer's analyser as the layer shift and the scan panel use it.
class RollScanSeam
{
public:
    virtual ~RollScanSeam() = default;
    virtual double timeOffset() const = 0;
    virtual void setTimeOffset (double beats) = 0;  // reloads the source
};

// The Brush tool's stroke: turned into a note at the release.
class RollBrushSeam
{
public:
    virtual ~RollBrushSeam() = default;
    virtual void commitStroke() = 0;
};

// One sketch note of the trace's extraction preview: pitch, times in beats, curve points
// (time 0..1 of the note, value in semitones from the pitch).
struct RollTracedNote
{
    double start = 0.0, length = 0.0, pitch = 60.0;
    int velocity = 100;
    std::vector<std::pair<double, double>> points;
    double confidence = 1.0, extra = 0.0;  // the extractor's confidence and its further value
};

// A traced note as a plain roll note: the rounded pitch (0..127), its times and velocity, and
// its curve shifted to that row.
inline NoteData tracedNoteToNoteData (const RollTracedNote& merged)
{
    NoteData note;
    note.nn = std::max (0, std::min (127, static_cast<int> (std::lround (merged.pitch))));
    note.start = merged.start;
    note.len = merged.length;
    note.vel = merged.velocity;
    for (const auto& [t, v] : merged.points)
    {
        PitchPoint point;
        point.t = t;
        point.p = v + merged.pitch - note.nn;
        note.PP.push_back (point);
    }
    return note;
}

// The trace over the scan: whether one runs, the identities of the scan's colour snapshot at
// the trace's start and now (null: none), its preview notes, and its end (path and preview
// emptied, the start snapshot released).
class RollTraceSeam
{
public:
    virtual ~RollTraceSeam() = default;
    virtual bool isTracing() const = 0;
    virtual const void* snapshotAtStart() const = 0;
    virtual const void* currentSnapshot() const = 0;
    virtual std::vector<RollTracedNote> previewNotes() const = 0;
    virtual void endTrace() = 0;
    // The merged note as a roll note.
    virtual NoteData toNoteData (const RollTracedNote& merged) const { return tracedNoteToNoteData (merged); }
};


// The Stamp tool's chord at a root, start and length.
class RollStampSeam
{
public:
    virtual ~RollStampSeam() = default;
    virtual std::vector<NoteData> buildChord (int root, double start, double length) = 0;
};

// Notes dragged in from a Link peer: merged into this sequence when dropped on the note area,
// forgotten in every case.
class RollLinkMergeSeam
{
public:
    virtual ~RollLinkMergeSeam() = default;
    virtual void dropNotes (bool onNoteArea) = 0;
};

struct RollReleaseSeams
{
    RollScanSeam* scan = nullptr;
    RollBrushSeam* brush = nullptr;
    RollTraceSeam* trace = nullptr;
    RollStampSeam* stamp = nullptr;
    RollLinkMergeSeam* linkMerge = nullptr;
};

} // namespace tq
