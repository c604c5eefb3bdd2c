#pragma once

// Small builders shared by the note-edit tests.

#include "model/NoteSequence.h"
#include "support/PointBuilders.h"

#include <initializer_list>
#include <utility>

namespace tq::testing
{

inline std::vector<double> timesOf(const PitchPointList& points)
{
    std::vector<double> t;
    for (const auto& p : points)
        t.push_back(p.t);
    return t;
}

inline std::vector<double> timesOf(const CCPointList& points)
{
    std::vector<double> t;
    for (const auto& p : points)
        t.push_back(p.t);
    return t;
}

inline std::vector<double> valuesOf(const PitchPointList& points)
{
    std::vector<double> v;
    for (const auto& p : points)
        v.push_back(p.p);
    return v;
}

// Adds `note` (its id is replaced) and returns the new id.
inline int addNote(NoteSequence& seq, NoteData note)
{
    return seq.addNoteCopy(std::move(note));
}

inline NoteData noteWith(int nn, double start, double len, PitchPointList pp = {})
{
    NoteData n;
    n.nn = nn;
    n.start = start;
    n.len = len;
    n.PP = std::move(pp);
    return n;
}

// Copy of the first note with the id (a default note when none has it).
inline NoteData noteById(const NoteSequence& seq, int id)
{
    for (const auto& n : seq.getNotes())
        if (n.id == id)
            return n;
    return {};
}

}  // namespace tq::testing
