#pragma once

// Notes the benchmarks build their sketches from.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tq::bench
{

// A note with dense curves: 17 points on each curve, Bezier handles on every other pitch point.
inline NoteData makeCurvedNote(int index)
{
    NoteData n;
    n.nn = 48 + index % 24;
    n.start = index * 0.25;
    n.len = 2.0;
    for (int k = 0; k <= 16; ++k)
    {
        const double t = k / 16.0;
        PitchPoint p;
        p.t = t;
        p.p = std::sin(t * 6.0 + index) * 2.0;
        if (k % 2 == 1) { p.hox = 0.01; p.hoy = 0.3; p.hix = -0.01; p.hiy = -0.3; }
        n.PP.push_back(p);
        n.PressP.push_back({t, 0.5 + 0.4 * std::sin(t * 9.0)});
        n.SlideP.push_back({t, 0.5 + 0.3 * std::cos(t * 7.0)});
        n.PanP.push_back({t, 0.5 + 0.2 * std::sin(t * 5.0)});
    }
    return n;
}

// A note as drawn most often: a bend of three points, default expression pairs.
inline NoteData makePlainNote(int index)
{
    NoteData n;
    n.nn = 48 + index % 24;
    n.start = index * 0.25;
    n.len = 2.0;
    n.PP = {{0.0, 0.0}, {0.3, 0.0}, {1.0, 2.0}};
    n.ensureDefaultPressurePoints();
    n.ensureDefaultSlidePoints();
    n.ensureDefaultPanPoints();
    return n;
}

// `count` curved notes, every 50th chopped into four slices; or plain notes.
inline NoteList makeNotes(int count, bool dense = true)
{
    NoteList notes;
    notes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        if (!dense)
        {
            notes.push_back(makePlainNote(i));
            continue;
        }
        notes.push_back(makeCurvedNote(i));
        if (i % 50 == 0)
        {
            auto& c = notes.back().chopSettings;
            notes.back().chop = true;
            c.CSlice = {0.0, 0.25, 0.5, 0.75, 1.0};
        }
    }
    return notes;
}

// A note every eighth of a beat over 256 beats, keys 36-96, a quarter to one beat long, one in
// three with a bend of three points (the dense piano part of the real window's benchmark).
inline NoteList makePianoNotes()
{
    NoteList notes;
    juce::Random random(132);
    for (int i = 0; i < 256 * 8; ++i)
    {
        NoteData n;
        n.nn = 36 + random.nextInt(61);
        n.start = i * 0.125;
        n.len = 0.25 + 0.25 * random.nextInt(4);
        if (i % 3 == 0)
            n.PP = {{0.0, 0.0}, {0.4, 0.0}, {1.0, (random.nextInt(5) - 2) * 1.0}};
        else
            n.PP = {{0.0, 0.0}, {1.0, 0.0}};
        n.ensureDefaultPressurePoints();
        n.ensureDefaultSlidePoints();
        n.ensureDefaultPanPoints();
        notes.push_back(n);
    }
    return notes;
}

// 2,000 notes overlapping in 32 beats, each with a pitch curve of 16 jagged points (a worst case
// of the real window's benchmark, bench/realwin_sketches.cpp).
inline NoteList makeJaggedOverlapNotes()
{
    NoteList notes;
    juce::Random random(2000);
    for (int i = 0; i < 2000; ++i)
    {
        NoteData n;
        n.nn = 40 + random.nextInt(40);
        n.start = random.nextDouble() * 28.0;
        n.len = 1.0 + random.nextDouble() * 3.0;
        for (int k = 0; k < 16; ++k)
            n.PP.push_back({k / 15.0, (k % 2 == 0 ? -1.0 : 1.0) * (0.5 + random.nextDouble() * 2.5)});
        n.ensureDefaultPressurePoints();
        n.ensureDefaultSlidePoints();
        n.ensureDefaultPanPoints();
        notes.push_back(n);
    }
    return notes;
}

}  // namespace tq::bench
