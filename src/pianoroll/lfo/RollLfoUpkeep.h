#pragma once

// LFO regions outside the roll's members: the re-render of a controller lane's regions, and
// the LFO region menu (Edit, Bake, Delete) with its result handler on a captured context.

#include "model/NoteData.h"
#include "pianoroll/commands/RollMenus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <utility>

namespace tq
{

class PianoRollEditor;

// Renders every region of the lane that has a rendered curve and spans more than 0.001 beat
// again over the lane's current points. Pass the lane from NoteSequence::getCCLaneForEdit and
// refresh the roll's lane cache afterwards.
void rebuildLaneLfoCurves (CCAutomationLane& lane);

// The new bounds of a region spanning (a, b) over points sorted by time: the anchor points
// when both anchors are valid, else the points nearest a and b within 0.05 (the first on a
// tie), else the old bounds; both old bounds when the end would not lie after the start.
template <typename Points>
std::pair<double, double> reanchoredLfoBounds (const Points& points, double a, double b, int anchor0, int anchor1)
{
    const int n = static_cast<int> (points.size());
    double s = a, e = b;
    if (anchor0 >= 0 && anchor0 < n && anchor1 >= 0 && anchor1 < n)
    {
        s = points[static_cast<size_t> (anchor0)].t;
        e = points[static_cast<size_t> (anchor1)].t;
    }
    else
    {
        const auto nearest = [&points] (double t)
        {
            double best = t, distance = 0.0;
            bool found = false;
            for (const auto& p : points)
                if (const double d = std::abs (p.t - t); ! found || d < distance)
                {
                    best = p.t;
                    distance = d;
                    found = true;
                }
            return found && distance <= 0.05 ? best : t;
        };
        s = nearest (a);
        e = nearest (b);
    }
    if (e <= s)
        return { a, b };
    return { s, e };
}

// The renderer's record for a region of any kind: bounds and end values (semitones) as given,
// cycles, depth, tied and perpendicular from the region; shape lists are the caller's.
template <typename Region>
NoteLfo lfoRecordFor (const Region& region, double t0, double t1, double p0, double p1)
{
    NoteLfo r;
    r.t0 = t0;
    r.t1 = t1;
    r.p0 = p0;
    r.p1 = p1;
    r.cy = region.cy;
    r.dp = region.dp;
    r.tied = region.tied;
    r.perp = region.perp;
    return r;
}

enum class LfoRegionCurve
{
    pitch,
    expression,
    lane
};

// What an LFO region menu's result acts on, captured when the menu opens.
struct LfoRegionMenuContext
{
    juce::Component::SafePointer<PianoRollEditor> roll;
    LfoRegionCurve curve = LfoRegionCurve::pitch;
    int ownerId = -1;      // the note, or the lane
    int regionIndex = -1;  // in the note's or the lane's region list
};

enum LfoRegionMenuItem
{
    lfoRegionEdit = 1,
    lfoRegionBake = 2,
    lfoRegionDelete = 3
};

// "Edit LFO" (disabled without a dialog to open), "Bake LFO to Points", "Delete LFO".
RollMenuItems getLfoRegionMenuItems (const PianoRollEditor& roll, LfoRegionCurve curve);
// Shows the menu at the roll point; the result goes to handleLfoRegionMenuResult.
void showLfoRegionMenu (const LfoRegionMenuContext& context, juce::Point<float> at);
// Runs item `itemId` on the captured region; nothing when the roll is gone or the id unknown.
void handleLfoRegionMenuResult (const LfoRegionMenuContext& context, int itemId);

} // namespace tq
