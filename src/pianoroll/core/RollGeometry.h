#pragma once

// The place of a note on the roll, shared by the note drawing and the hit tests, and the
// members the hit tests read besides the note cache.

#include "pianoroll/core/NoteCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace tq
{

struct NoteData;

// A note in roll pixels: left edge, width, row top, row height (one semitone) and centre line.
struct NotePlace
{
    float x = 0.0f, w = 0.0f, top = 0.0f, rowH = 0.0f, centreY = 0.0f;
    double pitch = 0.0;  // note number plus fine pitch

    // A place from a left edge, row top and width already known (the drawing's own origin).
    static NotePlace at (float x, float top, float w, float rowH, double pitch)
    {
        return { x, w, top, rowH, top + rowH * 0.5f, pitch };
    }
};

// The end of a Bezier handle of a pitch point at `at`: x offsets are fractions of the note's
// length, y offsets semitones scaled by the row height (also when the rows are folded).
inline juce::Point<float> pitchHandlePosition (juce::Point<float> at, const NotePlace& place, double hx, double hy)
{
    return { at.x + place.w * static_cast<float> (hx), at.y - place.rowH * static_cast<float> (hy) };
}

// Beats around a mouse x: a note entirely outside is rejected before any pixel arithmetic.
struct RollBeatWindow
{
    double lo = 0.0, hi = 0.0;
    template <typename Note>
    bool misses (const Note& n) const { return n.start > hi || n.start + n.len < lo; }
};

// The start and end of every note of one published note list, packed, so that the hit tests
// pass over thousands of notes without touching each. A published list never changes, so the
// spans hold while the cache shows that same list; a private copy (edit()) is walked directly.
struct RollNoteSpans
{
    const void* storage = nullptr;
    size_t count = 0;
    std::vector<double> starts, ends;

    void rebuild (const NoteCache& cache)
    {
        storage = cache.get().storage();
        count = cache.size();
        starts.resize (count);
        ends.resize (count);
        for (size_t i = 0; i < count; ++i)
        {
            starts[i] = cache[i].start;
            ends[i] = cache[i].start + cache[i].len;
        }
    }
    bool matches (const NoteCache& cache) const
    {
        return ! cache.isPrivateCopy() && cache.get().storage() == storage && cache.size() == count;
    }
};

// Calls visit (note) for every cached note the window may touch, in cache order, until it
// returns true.
template <typename Visit>
void visitNotesNear (const NoteCache& cache, const RollNoteSpans& spans, const RollBeatWindow& window, Visit&& visit)
{
    if (spans.matches (cache))
    {
        for (size_t i = 0; i < spans.count; ++i)
            if (! (spans.starts[i] > window.hi || spans.ends[i] < window.lo) && visit (cache[i]))
                return;
        return;
    }
    for (const auto& n : cache)
        if (! window.misses (n) && visit (n))
            return;
}

// (note id, index) of a pair hit test; both -1 when nothing is hit.
using RollHit = std::pair<int, int>;
inline constexpr RollHit kNoHit { -1, -1 };

// What the colour picker and note design modal recorded of their layout at their last paint:
// the frame, header rows and fixed controls, and the controls of the scrolling content, which
// count only inside the visible content box.
struct RollColourPickerBoxes
{
    std::vector<juce::Rectangle<float>> fixed;
    std::vector<juce::Rectangle<float>> content;
    juce::Rectangle<float> visibleContent;

    void clear()
    {
        fixed.clear();
        content.clear();
        visibleContent = {};
    }
};

// The range the repeat span repeats, following the selection.
struct RollRepeatSpanRange
{
    std::vector<int> ids;             // the remembered sorted selection
    double start = 0.0, end = 0.0;    // the range, beats
    double lastStart = 1.0e9, lastEnd = -1.0e9;  // the last seen earliest start and latest end
};

struct RollHitState
{
    RollHit activeLfoSegment = kNoHit;   // (note id, segment) chosen for depth and speed editing
    RollHit hoveredLfoSegment = kNoHit;  // (note id, segment) under the mouse
    // Boxes the LFO paint phase records: the open segment's shape strip and the active
    // segment's depth handle (empty when none).
    juce::Rectangle<float> lfoShapeStripBounds;
    juce::Rectangle<float> activeLfoHandleBounds;
    RollColourPickerBoxes colourPicker;
    RollRepeatSpanRange repeatSpan;
    RollNoteSpans noteSpans;  // rebuilt with every refresh of the note cache
};

// A point is inside a rectangle when left <= x < right and top <= y < bottom; an empty
// rectangle holds nothing.
inline bool rectHolds (const juce::Rectangle<float>& r, float x, float y)
{
    return r.getWidth() > 0.0f && r.getHeight() > 0.0f && x >= r.getX() && y >= r.getY() && x < r.getRight()
           && y < r.getBottom();
}

// An LFO depth dragged near a whole number of semitones (1 or more) snaps to it.
inline double snapDepthToWholeSemitone (double v)
{
    const double r = std::round (v);
    return r >= 1.0 && std::abs (v - r) <= 0.12 ? r : v;
}

// The scroll amount of a wheel step: a mouse wheel's delta times the wheel speed; a trackpad's
// accelerated by its size, so that fast swipes go further.
float trackpadScrollCurve (const juce::MouseWheelDetails& wheel, float delta, float wheelSpeed, float trackpadSpeed);

} // namespace tq
