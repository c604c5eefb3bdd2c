#pragma once

// Small note and point builders for the generator and timing engine tests.

#include "model/NoteData.h"

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tq::toolstest
{

inline NoteData note(int nn, double start, double len, int vel = 100)
{
    NoteData n;
    n.nn = nn;
    n.start = start;
    n.len = len;
    n.vel = vel;
    return n;
}

inline PitchPoint pp(double t, double p)
{
    PitchPoint q;
    q.t = t;
    q.p = p;
    return q;
}

inline CCPoint cc(double t, double v)
{
    CCPoint q;
    q.t = t;
    q.v = v;
    return q;
}

inline PitchPointList pitchPoints(std::initializer_list<std::pair<double, double>> list)
{
    PitchPointList out;
    for (const auto& [t, p] : list)
        out.push_back(pp(t, p));
    return out;
}

inline CCPointList ccPoints(std::initializer_list<std::pair<double, double>> list)
{
    CCPointList out;
    for (const auto& [t, v] : list)
        out.push_back(cc(t, v));
    return out;
}

// Every start and length is a number.
inline bool allTimesFinite(const std::vector<NoteData>& notes)
{
    for (const auto& n : notes)
        if (!std::isfinite(n.start) || !std::isfinite(n.len))
            return false;
    return true;
}

}  // namespace tq::toolstest
