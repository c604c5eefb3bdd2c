#pragma once

// The value records of the note model: one note with its curves, LFO regions and chop
// settings, and one controller lane. Plain copyable values; their lists are SharedVectors, so
// a copy shares every list until one of the copies writes it.
//
// Units: a note's start and length and every lane time are in beats; every time inside a
// note (curve points, LFO regions, the chop range) is a fraction of the note's length.

#include "model/SharedVector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tq
{

using Argb = std::uint32_t;

// One knot of a time warp inside a note: note fraction x moves to note fraction y.
struct CurveTimeKnot
{
    double x = 0.0;
    double y = 0.0;
};

// One point of a note's pitch curve.
struct PitchPoint
{
    double t = 0.0;   // note fraction, 0..1
    double p = 0.0;   // semitones from the note's pitch
    double hix = 0.0, hiy = 0.0;  // in-handle: time offset (note fraction), value offset
    double hox = 0.0, hoy = 0.0;  // out-handle
    bool broken = false;          // handles edited independently
    std::uint8_t org = 0;         // 1: automatic end point, skipped by evaluation

    bool hasHandles() const noexcept { return hix != 0.0 || hiy != 0.0 || hox != 0.0 || hoy != 0.0; }
};

// One point of an expression curve, a controller lane or an LFO envelope.
struct CCPoint
{
    double t = 0.0;
    double v = 0.0;
    double hix = 0.0, hiy = 0.0;
    double hox = 0.0, hoy = 0.0;
    bool broken = false;

    bool hasHandles() const noexcept { return hix != 0.0 || hiy != 0.0 || hox != 0.0 || hoy != 0.0; }
};

using PitchPointList = SharedVector<PitchPoint>;
using CCPointList = SharedVector<CCPoint>;

// A pitch-LFO region of a note.
struct NoteLfo
{
    double t0 = 0.0, t1 = 1.0;
    double p0 = 0.0, p1 = 0.0;
    std::int32_t ai0 = -1, ai1 = -1;
    double cy = 2.0;
    double dp = 2.0;
    bool tied = true;
    bool perp = false;
    std::int32_t sa = 0;
    bool xe = false;
    CCPointList SP, DP, EP;  // generator envelopes
    CCPointList GP;          // rendered pitch curve (v = semitones); replaces PP inside [t0, t1]
};

// An expression-LFO region of a note.
struct ExprLfo
{
    std::int32_t type = 0;  // 0 pressure, 1 slide, 2 pan
    double t0 = 0.0, t1 = 1.0;
    double v0 = 0.5, v1 = 0.5;
    std::int32_t ai0 = -1, ai1 = -1;
    double cy = 2.0;
    double dp = 2.0;
    bool tied = true;
    bool perp = false;
    bool xe = false;
    CCPointList ESP, EDP, EEP;  // generator envelopes
    CCPointList EAP;            // rendered curve; replaces the expression curve inside [t0, t1]
};

struct ChopRange
{
    double s = 0.0;
    double e = 0.0;
};

// Chop settings of a note.
struct NoteChop
{
    std::int32_t mode = 0;
    std::int32_t slices = 4;
    double gap = 0.1;
    bool curve = true;
    CCPointList CSP;  // slice spacing
    CCPointList CVP;  // velocity factor by slice
    CCPointList CGP;  // gap factor by slice
    SharedVector<double> CSlice;   // cut positions, fractions of the chop range
    SharedVector<ChopRange> CRG;   // slice ranges, fractions of the chop range
    double rlen = 4.0;
    double rrate = 1.0;
    double rs = 0.0, re = 1.0;    // chop range, note fractions
    std::int32_t ra0 = -1, ra1 = -1;

    // gap times the gap curve at x (fraction of the chop range)
    double getCurveValueAt(double x) const noexcept;
};

struct GradientStop
{
    float p = 0.0f;
    std::int32_t c = 0;
};

// One note.
struct NoteData
{
    std::int32_t nn = 60;
    double mp = 0.0;
    double start = 0.0;
    double len = 1.0;
    std::int32_t vel = 100;
    PitchPointList PP;
    CCPointList PressP, SlideP, PanP;
    bool prEd = false, slEd = false, paEd = false;
    std::int32_t relVel = 64;
    double endOverride = -1.0;
    double curveOrigin = -1.0;
    std::int32_t id = 0;
    bool ghosted = false;
    bool solo = false;
    bool customCol = false;
    Argb colA = 0xff22c55e;
    std::int32_t och = 0;
    Argb colB = 0xff16a34a;
    bool desDef = false;
    std::int32_t exprCol = 0;
    std::int32_t exprGrad = 0;
    SharedVector<GradientStop> ExprGS;
    std::int32_t exprCCLane = -1;
    float lineW = -1.0f;
    std::int32_t sgrp = 0;
    bool captured = false;
    // Set when recording wrote the note's curves; never saved.
    std::uint8_t curvesChanged = 0;
    float opac = 1.0f;
    bool ptColSet = false;
    Argb ptCol = 0xfffbbf24;
    SharedVector<NoteLfo> LFO;
    SharedVector<ExprLfo> ExprLFO;
    bool chop = false;
    NoteChop chopSettings;

    double getEnd() const noexcept { return start + len; }
    double getExactPitch() const noexcept { return nn + mp; }

    void ensureDefaultPressurePoints();
    void ensureDefaultSlidePoints();
    void ensureDefaultPanPoints();
    // Gives every list that holds more room than it uses a buffer of its exact size (a note
    // built point by point, before it is stored).
    void fitListsToSize();
    // Once no reference into the note's lists from an edit is used any more (the note is
    // shared): later copies of the note share its lists instead of copying them.
    void forgetListWrites() noexcept;

    // Region anchor upkeep (after reading, after the point list changed size, after points moved).
    void resolveLfoAnchors();
    void remapLfoAnchors();
    void syncAnchoredRegions();
    // Pitch-LFO anchors (and chop anchors while chopped) through an old -> new index map of
    // the pitch points; anchors outside the map stay.
    void remapLfoAnchorIndices(const std::vector<int>& oldToNew);
    // Puts the automatic end points after the last ordinary pitch point back at time 1 with
    // that point's value.
    void fillUnsetPointValues();

    // Moves every time inside the note (curve points, LFO regions and their rendered curves,
    // the chop range, cuts and slices while chopped) through the piecewise-linear map from
    // (0, 0) through the knots in their order to (1, 1). Nothing happens for no knots.
    void warpCurveTimes(const std::vector<CurveTimeKnot>& knots);

    // Curve values; allocation-free.
    double getPitchOffsetAtTime(double beats) const noexcept;
    double getPitchOffsetAtPhase(double phase) const noexcept;
    double getPressureAtTime(double beats) const noexcept;
    double getSlideAtTime(double beats) const noexcept;
    double getPanAtTime(double beats) const noexcept;
    double getExpressionAtPhase(int type, const CCPointList& list, double phase) const noexcept;

    const CCPointList& expressionList(int type) const noexcept
    {
        return type == 0 ? PressP : (type == 1 ? SlideP : PanP);
    }
    CCPointList& expressionList(int type) noexcept
    {
        return type == 0 ? PressP : (type == 1 ? SlideP : PanP);
    }
};

using NoteList = std::vector<NoteData>;

// An LFO region of a controller lane; times in beats.
struct CCLaneLfo
{
    double t0 = 0.0, t1 = 1.0;
    double v0 = 0.5, v1 = 0.5;
    std::int32_t ai0 = -1, ai1 = -1;
    double cy = 2.0;
    double dp = 2.0;
    bool tied = true;
    bool perp = false;
    CCPointList CSP, CDP, CEP;  // generator envelopes
    CCPointList CGP;            // rendered curve in beats; replaces the points inside [t0, t1]
};

// One controller lane.
struct CCAutomationLane
{
    // Values of `cc` that are not MIDI controller numbers.
    static constexpr int kPitchBend = -1;
    static constexpr int kChannelPressure = -2;
    static constexpr int kHostParameterBase = -1000;  // host parameter n is -1000 - n

    std::int32_t id = 0;
    std::int32_t cc = 0;
    std::string label;  // not saved
    std::int32_t ch = 1;
    std::string name;
    Argb color = 0xff22c55e;
    CCPointList points;
    SharedVector<CCLaneLfo> lfos;
    double defVal = 0.5;
    std::int32_t tag = -1;  // not saved

    double getValueAt(double beats) const noexcept;
};

using CCLaneList = std::vector<CCAutomationLane>;

// Display name of a MIDI controller: its table name, or "CC" and the number.
std::string ccControllerName(int number);

// Entry index modulo 8 of the default colour palette.
Argb defaultNoteColour(int index) noexcept;

}  // namespace tq
