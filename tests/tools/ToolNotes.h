#pragma once

// Small note and point builders for the generator and timing engine tests.

#include "model/NoteData.h"
#include "support/PointBuilders.h"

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

using testing::ccCurve;
using testing::pitchCurve;

// Every start and length is a number.
inline bool allTimesFinite(const std::vector<NoteData>& notes)
{
    for (const auto& n : notes)
        if (!std::isfinite(n.start) || !std::isfinite(n.len))
            return false;
    return true;
}

}  // namespace tq::toolstest
