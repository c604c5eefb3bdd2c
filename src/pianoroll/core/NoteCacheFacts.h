#pragma once

// What the roll's paint asks of every cached note, worked out once for each version of the notes
// rather than on every paint: a paint of a small area (a fading tip) of a sketch of many notes
// then costs no pass over all of them.

#include "pianoroll/core/NoteCache.h"

namespace tq
{

struct NoteCacheFacts
{
    double latestEnd = 0.0;  // the latest start + length, 0 without notes
    bool anyChop = false;    // a chopped note with a pitch curve
    bool anyLinked = false;  // a shown note of a linked-copy group
    bool anyLfo = false;     // a shown note with an LFO
};

// The facts of the cache's notes as they are now. The shared lists never change, so their facts
// are kept until the cache shares another; the private copy edit() makes changes in place and is
// read afresh on every call. Message thread.
const NoteCacheFacts& noteCacheFacts (const NoteCache& cache);

} // namespace tq
