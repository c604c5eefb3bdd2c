#pragma once

// Small note and point makers shared by the file tests.

#include "model/NoteData.h"
#include "voice/CurveFixtures.h"

namespace tq::test
{

using testcurves::cc;
using testcurves::pp;

inline NoteData makeNote(int nn, double start, double len)
{
    NoteData n;
    n.nn = nn;
    n.start = start;
    n.len = len;
    return n;
}

}  // namespace tq::test
