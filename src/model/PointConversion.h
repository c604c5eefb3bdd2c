#pragma once

// A curve drawn as controller points (value in `v`) taken over as pitch points.

#include "model/NoteData.h"

namespace tq
{

inline PitchPoint pitchPointFromCC (const CCPoint& c)
{
    PitchPoint p;
    p.t = c.t;
    p.p = c.v;
    p.hix = c.hix;
    p.hiy = c.hiy;
    p.hox = c.hox;
    p.hoy = c.hoy;
    p.broken = c.broken;
    return p;
}

inline PitchPointList pitchPointsFromCC (const CCPointList& points)
{
    PitchPointList out;
    out.reserve (points.size());
    for (const auto& c : points)
        out.push_back (pitchPointFromCC (c));
    return out;
}

} // namespace tq
