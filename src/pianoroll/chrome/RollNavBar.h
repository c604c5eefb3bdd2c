#pragma once

// The navigation overview: a miniature of every note with the visible region marked, docked
// under the toolbar or floating as a panel. Its state: the rectangles the navigation mouse
// handlers hit-test, the pitch range shown and the docked strip's cached miniature.

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace tq
{

class PianoRollEditor;

// A trigger cue as the overview marks it.
struct RollNavCue
{
    double beat = 0.0;
    int note = 60;
    bool anyKey = false;
    juce::Colour colour;
};

struct RollNavState
{
    int hoveredScrollButton = 0;  // -1 left, 1 right, 0 none
    // Written by the drawing for the handlers.
    juce::Rectangle<float> stripRect, popOutRect, leftButtonRect, rightButtonRect, viewportRect, dockRect,
        popupContentRect;

    // Rows shown, recomputed when the note version changes.
    int lowestRow = 0, highestRow = 127;
    std::int64_t rangeVersion = std::numeric_limits<std::int64_t>::min();

    // The docked strip's miniature and what it was rendered for.
    struct OverviewKey
    {
        int width = 0, height = 0, lowestRow = 0, highestRow = 0;
        double length = 0.0;
        Argb accent = 0;
        std::int64_t version = -1;
        bool operator== (const OverviewKey& o) const
        {
            return width == o.width && height == o.height && lowestRow == o.lowestRow && highestRow == o.highestRow
                   && length == o.length && accent == o.accent && version == o.version;
        }
    };
    juce::Image overview;
    OverviewKey overviewKey;
    bool overviewValid = false;
    double overviewRenderedMs = 0.0;
    int overviewRenders = 0;

    // Filled by their owners; empty functions show nothing. The cues of trigger mode (only
    // called while the roll is in trigger mode), and the host's stop position in beats
    // (negative: none).
    std::function<std::vector<RollNavCue>()> triggerCues;
    std::function<double()> hostStopBeat;
};

// A pitch curve's value at note fraction u as the overview samples it: the curve for fewer
// than 32 points, else straight lines between the points that bracket u.
double navCurveValue (const PitchPointList& points, double u);

// The lowest and highest note number a note reaches with its pitch points and the rendered
// curves of its pitch LFOs (offsets rounded outward, never inside the note number).
std::pair<int, int> navNotePitchExtent (const NoteData& note);

// True while notes are held in a move: the miniature keeps the picture from before the press
// and is drawn again once they are let go.
bool navOverviewWaitsForMove (const PianoRollEditor& roll);

} // namespace tq
