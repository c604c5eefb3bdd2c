/*
 * Turns a chopped note's settings into drawable notes in two passes. chopPieces lays the cuts out
 * as intervals in fractions of the note, and buildChopSlices shortens each by the gap curve and
 * gives it the parent's look and pitch. Both clear the caller's vector first, and pieces keep the
 * order they were added in, not their order in time.
 */
#include "pianoroll/paint/notes/RollChopSlices.h"

#include "model/CurveEval.h"
#include "pianoroll/paint/notes/RollNoteShapes.h"

#include <algorithm>
#include <cmath>

namespace tq
{

void chopPieces (const NoteChop& chop, std::vector<ChopPiece>& out)
{
    out.clear();
    const double rs = chop.rs, re = chop.re;
    if (! std::isfinite (rs) || ! std::isfinite (re) || re < rs)
        return;
    const double span = re - rs;
    const auto add = [&] (double a, double b) {
        // The negated comparison drops empty and reversed intervals alike.
        if (! std::isfinite (a) || ! std::isfinite (b) || ! (b > a))
            return;
        ChopPiece p;
        // With a range of 0.2 to 0.6, the pair 0.25 to 0.5 becomes 0.3 to 0.4 of the note, and its
        // m is (0.35 - 0.2) / 0.4 = 0.375.
        p.u0 = rs + span * a;
        p.u1 = rs + span * b;
        if (! (p.u1 > p.u0))
            return;
        p.m = span <= 0.001 ? 0.5 : ((p.u0 + p.u1) * 0.5 - rs) / span;
        out.push_back (p);
    };
    if (chop.mode >= 1)
        for (const auto& r : chop.CRG)
            add (r.s, r.e);
    for (size_t i = 1; i < chop.CSlice.size(); ++i)
        add (chop.CSlice[i - 1], chop.CSlice[i]);
    if (rs > 0.001)
        out.push_back ({ 0.0, std::min (rs, 1.0), 0.5, true });
    if (re < 0.999)
        out.push_back ({ std::max (re, 0.0), 1.0, 0.5, true });
}

void buildChopSlices (const NoteData& note, std::vector<NoteData>& out)
{
    out.clear();
    std::vector<ChopPiece> pieces;
    chopPieces (note.chopSettings, pieces);
    const auto& chop = note.chopSettings;
    const bool curved = ! note.PP.empty() || ! note.LFO.empty();
    const double rate = maxLfoCycleRate (note);

    for (const auto& p : pieces)
    {
        double length = p.u1 - p.u0;
        // Only the length shrinks, so the gap opens at the slice's end: a piece 0.2 long with a
        // curve value of 0.25 keeps its start and becomes 0.15 long.
        if (! p.edge)
            length *= 1.0 - chop.getCurveValueAt (p.m);
        if (! (length >= 0.001))
            continue;

        NoteData s;
        s.nn = note.nn;
        s.mp = note.mp;
        s.id = note.id;
        s.start = note.start + note.len * p.u0;
        s.len = note.len * length;
        s.vel = note.vel;
        s.ghosted = note.ghosted;
        s.opac = note.opac;
        s.customCol = note.customCol;
        s.colA = note.colA;
        s.colB = note.colB;
        s.ptColSet = note.ptColSet;
        s.ptCol = note.ptCol;
        s.lineW = note.lineW;
        s.exprCol = note.exprCol;
        s.exprGrad = note.exprGrad;
        s.ExprGS = note.ExprGS;
        if (! p.edge && ! chop.CVP.empty())
        {
            const double f = std::clamp (evaluatePointCurveAt (chop.CVP, p.m), 0.0, 1.0);
            s.vel = std::clamp (static_cast<int> (std::lround (f * note.vel)), 1, 127);
        }
        if (curved)
        {
            const int n = (chop.curve || p.edge) ? chopSampleCount (length, rate) : 1;
            s.PP.reserve (static_cast<size_t> (n) + 1);
            for (int i = 0; i <= n; ++i)
            {
                const double f = static_cast<double> (i) / n;
                PitchPoint q;
                q.t = f;
                // Sampled over the shortened length, so the slice follows the parent's pitch at
                // the same place instead of squeezing the whole piece's curve into it.
                q.p = note.getPitchOffsetAtPhase (p.u0 + length * f);
                s.PP.push_back (q);
            }
        }
        out.push_back (std::move (s));
    }
}

} // namespace tq
