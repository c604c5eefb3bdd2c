/*
 * Compares two note lists in order and reports the first difference as a gtest result, so a
 * failing test names the note or pitch point. Values must match exactly, and pressure points are
 * compared by count alone.
 */
#pragma once

// Compares the notes a panel previewed with the notes an engine returns for the same settings.

#include "model/NoteData.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq::test
{

inline ::testing::AssertionResult sameNotes (const std::vector<NoteData>& a, const std::vector<NoteData>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " notes against " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto &x = a[i], &y = b[i];
        // Checking the point counts here lets the loop below index both lists.
        if (x.start != y.start || x.len != y.len || x.nn != y.nn || x.vel != y.vel || x.PP.size() != y.PP.size()
            || x.PressP.size() != y.PressP.size())
            return ::testing::AssertionFailure() << "note " << i << " differs";
        for (size_t k = 0; k < x.PP.size(); ++k)
            if (x.PP[k].t != y.PP[k].t || x.PP[k].p != y.PP[k].p)
                return ::testing::AssertionFailure() << "pitch point " << k << " of note " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

} // namespace tq::test
