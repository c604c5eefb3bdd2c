/*
 * Builds single pitch and controller points, and whole curves from pairs of time and value.
 */
#pragma once

// Pitch and controller point builders shared by the tests.

#include "model/NoteData.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace tq::testing
{

// `org` is narrowed to eight bits, so only 0 to 255 survive unchanged.
inline PitchPoint pitchPoint(double t, double p, int org = 0)
{
    PitchPoint pt;
    pt.t = t;
    pt.p = p;
    pt.org = static_cast<std::uint8_t>(org);
    return pt;
}

inline CCPoint ccPoint(double t, double v, double hix = 0, double hiy = 0, double hox = 0, double hoy = 0,
                       bool broken = false)
{
    CCPoint pt;
    pt.t = t;
    pt.v = v;
    pt.hix = hix;
    pt.hiy = hiy;
    pt.hox = hox;
    pt.hoy = hoy;
    pt.broken = broken;
    return pt;
}

// Points keep the order given; nothing is sorted here, and each has `org` 0.
inline PitchPointList pitchCurve(std::initializer_list<std::pair<double, double>> points)
{
    PitchPointList list;
    for (const auto& [t, p] : points)
        list.push_back(pitchPoint(t, p));
    return list;
}

// Like pitchCurve, keeps the given order; the points have zero handles and are not broken.
inline CCPointList ccCurve(std::initializer_list<std::pair<double, double>> points)
{
    CCPointList list;
    for (const auto& [t, v] : points)
        list.push_back(ccPoint(t, v));
    return list;
}

}  // namespace tq::testing
