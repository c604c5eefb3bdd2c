#pragma once

// The 12-tone bass search over a fixed list of notes, indexed by start so that each search
// looks only at the notes that can sound at the beat. Gives what findNoteAtBeat gives.

#include "model/NoteData.h"

#include <vector>

namespace tq
{

class BassIndex
{
public:
    // The notes must outlive the index and stay unchanged.
    explicit BassIndex (const NoteList& notes);

    int findNoteAtBeat (double beat, int includedId, double shift, bool atEnd) const;

private:
    std::vector<const NoteData*> byStart;
    std::vector<double> starts;
    double longest = 0.0;
};

}  // namespace tq
