#pragma once

// The press fixture with release helpers: a release pointer record made without a display, a
// recording Tuning Snap and a recording menu opener.

#include "pianoroll/input/press/RollPressFixture.h"

#include "pianoroll/seams/RollTuningSnap.h"

#include <string>
#include <vector>

namespace tq::test
{

// Records which snap ran.
class RecordingTuningSnap : public RollTuningSnap
{
public:
    void snapNote (int id) override { calls.push_back ("note " + std::to_string (id)); }
    void snapNotes (const std::set<int>& ids) override { calls.push_back ("notes " + std::to_string (ids.size())); }
    void snapDraggedNotes() override { calls.push_back ("dragged notes"); }
    void snapOverlappingNotes (double, double, const std::set<int>&) override { calls.push_back ("overlapping"); }
    void snapPitchPoint (int id, int index) override
    {
        calls.push_back ("point " + std::to_string (id) + " " + std::to_string (index));
    }
    void snapDraggedPoint() override { calls.push_back ("dragged point"); }
    void snapPoints (const std::set<std::pair<int, int>>&) override { calls.push_back ("points"); }
    std::vector<std::string> calls;
};

class RollReleaseTest : public RollPressTest
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        roll->timerHooks.showNoteContextMenu = [this] (int id, juce::Point<float>) { noteMenus.push_back (id); };
        roll->timerHooks.showPointContextMenu = [this] (int id, int index, float, float) { pointMenus.push_back ({ id, index }); };
    }

    // The release at `at` of a press at `from` (the largest distance is the straight one).
    RollPointer releasePointer (juce::Point<float> from, juce::Point<float> at, int mods = 0)
    {
        RollPointer p;
        p.position = at;
        p.pressPosition = from;
        p.modifiers = Mods (mods);
        p.roundedDistance = juce::roundToInt (from.getDistanceFrom (at));
        p.largestDistance = from.getDistanceFrom (at);
        p.timeMs = clock.nowMs;
        p.pressTimeMs = clock.nowMs;
        return p;
    }

    void release (juce::Point<float> from, juce::Point<float> at, int mods = 0)
    {
        roll->releaseAt (releasePointer (from, at, mods));
    }
    void releaseHere (juce::Point<float> at, int mods = 0) { release (at, at, mods); }

    std::vector<int> noteMenus;
    std::vector<std::pair<int, int>> pointMenus;
    RecordingTuningSnap snapper;
};

} // namespace tq::test
