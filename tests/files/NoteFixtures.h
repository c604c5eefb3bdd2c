#pragma once

// Small note and point makers shared by the file tests.

#include "model/NoteData.h"

namespace tq::test
{

inline PitchPoint pp(double t, double p)
{
    PitchPoint q;
    q.t = t, q.p = p;
    return q;
}

inline CCPoint cc(double t, double v)
{
    CCPoint q;
    q.t = t, q.v = v;
    return q;
}

inline NoteData makeNote(int nn, double start, double len)
{
    NoteData n;
    n.nn = nn;
    n.start = start;
    n.len = len;
    return n;
}

}  // namespace tq::test
