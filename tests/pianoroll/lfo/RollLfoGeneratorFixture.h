/*
 * Each setter appends a short tag to one list and keeps its latest arguments, so a test can check
 * the order of the pushes as well as their values. The getters return plain fields that a test
 * sets beforehand and leave no tag. The fixture puts the fake into the roll by writing the roll's
 * state directly, so a test that clears the list after opening sees its own pushes alone.
 */
#pragma once

// A fake LFO generator window that records what the roll pushes, and a roll test that opens it
// on a note's pitch curve the way the generator's opener does.

#include "pianoroll/core/RollFixture.h"
#include "ui/RollLfoGenerator.h"

#include <optional>
#include <string>
#include <vector>

namespace tq::test
{

struct FakeLfoGenerator : RollLfoGenerator
{
    struct Span
    {
        double startTime, startValue, endTime, endValue;
    };
    std::vector<std::string> calls;
    std::optional<Span> span;
    LfoBaseCurve base;
    std::optional<NoteLfo> loaded;
    // Stays at -1 until a length is pushed, which lets a test prove that none was.
    double noteBeats = -1.0;
    bool tied = true;

    void setSpan (double t0, double v0, double t1, double v1) override
    {
        calls.push_back ("span");
        span = Span { t0, v0, t1, v1 };
    }
    void setBaseCurveCallback (LfoBaseCurve b) override
    {
        calls.push_back ("base");
        base = std::move (b);
    }
    void refreshPreview() override { calls.push_back ("refresh"); }
    void loadSettings (const NoteLfo& r) override
    {
        calls.push_back ("load");
        // Kept apart from settings, so getSettings() goes on returning what the test put there.
        loaded = r;
    }
    void setNoteBeats (double beats) override
    {
        calls.push_back ("beats");
        noteBeats = beats;
    }
    bool isTied() const override { return tied; }
    NoteLfo getSettings() const override { return settings; }
    void setNoteCount (int count) override
    {
        calls.push_back ("count");
        noteCount = count;
    }
    void setHasExistingLfo (bool existing) override
    {
        calls.push_back ("existing");
        hasExistingLfo = existing;
    }
    void setTempo (double bpm) override
    {
        calls.push_back ("tempo");
        tempoBpm = bpm;
    }
    void setEngineCap (double hz) override
    {
        calls.push_back ("cap");
        engineCapHz = hz;
    }
    void updateRateReadout (double speed) override
    {
        calls.push_back ("rate");
        rateSpeed = speed;
    }
    void resetSpeedAnchor() override
    {
        calls.push_back ("resetAnchor");
        anchorReset = true;
    }

    NoteLfo settings;
    int noteCount = 1;
    bool hasExistingLfo = false;
    double tempoBpm = 120.0, engineCapHz = 0.0, rateSpeed = -1.0;
    bool anchorReset = false;
};

// One cycle of a wobble shape (values 0..1 around 0.5).
inline CCPointList wobbleShape()
{
    // The first and last values are both 0.5, so repeated cycles join without a step.
    return { { 0.0, 0.5 }, { 0.25, 1.0 }, { 0.75, 0.0 }, { 1.0, 0.5 } };
}

inline PitchPoint pitchPoint (double t, double p)
{
    PitchPoint pt;
    pt.t = t;
    pt.p = p;
    return pt;
}

class RollLfoGeneratorTest : public RollTest
{
protected:
    FakeLfoGenerator generator;

    // Opens the fake on points first..last of the note's current pitch curve.
    void openOn (int noteId, int first, int last)
    {
        auto& view = roll->pointMarks.lfoGenerator;
        view.open = true;
        view.noteId = noteId;
        view.startIndex = first;
        view.endIndex = last;
        // A copy, not a view: later changes to the note's curve reach these points only when the
        // roll syncs them, and edits to these points leave the note's own list alone.
        view.points = cached (noteId).PP;
        roll->lfoGen.generator = &generator;
    }
};

} // namespace tq::test
