#pragma once

// A roll at 80 pixels per beat with one note carrying an LFO segment over its middle half, and
// helpers that paint the LFO phase, press through the press chain, drag and release.

#include "pianoroll/input/drag/RollDragFixture.h"
#include "pianoroll/commands/RollMenuCapture.h"

#include "pianoroll/lfo/RollLfoCallbacks.h"
#include "voice/engine/LfoExpansion.h"

namespace tq::test
{

inline CCPoint envelopePoint (double t, double v)
{
    CCPoint c;
    c.t = t;
    c.v = v;
    return c;
}

class RollLfoEditTest : public RollDragTest
{
protected:
    void SetUp() override
    {
        RollDragTest::SetUp();
        lfoPreviewDefaults() = {};  // the process-wide memory of the last LFO, as at start
        setPixelsPerBeat (80.0f);
        menus.captureMenusOf (*roll);
    }

    void setPixelsPerBeat (float ppb)
    {
        roll->zoomX = ppb * static_cast<float> (roll->timelineBeats) / static_cast<float> (roll->getWidth() - roll->keyboardWidth);
    }

    // Note 64 from beat 2 for 4 beats, flat, with points at 0, 0.25, 0.75 and 1 and a segment
    // anchored on points 1 and 2: 4 cycles, depth 1, the sine, flat envelopes.
    int addLfoNote (double start = 2.0, CCPointList depth = { envelopePoint (0, 1), envelopePoint (1, 1) })
    {
        auto n = makeNote (64, start, 4.0);
        for (const double t : { 0.0, 0.25, 0.75, 1.0 })
        {
            PitchPoint p;
            p.t = t;
            n.PP.push_back (p);
        }
        NoteLfo seg;
        seg.t0 = 0.25, seg.t1 = 0.75, seg.ai0 = 1, seg.ai1 = 2, seg.cy = 4.0, seg.dp = 1.0;
        seg.SP = makeDefaultSineShape();
        seg.DP = std::move (depth);
        seg.EP = { envelopePoint (0, 1), envelopePoint (1, 1) };
        seg.GP = expandLfoSegmentToPoints (seg, pitchCurveBase (n.PP));
        n.LFO.push_back (seg);
        return add (n);
    }

    // Makes the segment the active one (as a release of its drag does) and paints the phase.
    juce::Image activate (int id, bool withStrip = false)
    {
        roll->focusedNoteId = id;
        roll->hits.activeLfoSegment = { id, 0 };
        if (withStrip)
            roll->lfoEdit.shapeStripSegment = { id, 0 };
        return paintLfo();
    }

    juce::Image paintLfo()
    {
        roll->refreshNoteCache();
        return paintSlot (PaintSlot::lfoDepthHandles);
    }

    void releaseAt (juce::Point<float> at, int mods = 0)
    {
        RollPointer p;
        p.position = at;
        p.pressPosition = from;
        p.modifiers = Mods (mods);
        p.roundedDistance = juce::roundToInt (from.getDistanceFrom (at));
        p.largestDistance = std::max (largest, from.getDistanceFrom (at));
        p.timeMs = clock.nowMs;
        p.pressTimeMs = clock.nowMs;
        roll->releaseAt (p);
    }

    NoteLfo segment (int id, int index = 0)
    {
        const auto n = cached (id);
        if (index < 0 || index >= static_cast<int> (n.LFO.size()))
        {
            ADD_FAILURE() << "no segment " << index;
            return {};
        }
        return n.LFO[static_cast<size_t> (index)];
    }

    juce::Point<float> depthPointAt (int id, int k)
    {
        float x = 0.0f, y = 0.0f;
        EXPECT_TRUE (roll->getLfoShapePointScreenPos (cached (id), 0, k, x, y));
        return { x, y };
    }

    RollMenuCapture menus;
};

} // namespace tq::test
