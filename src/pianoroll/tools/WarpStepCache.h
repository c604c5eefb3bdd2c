#pragma once

// What a Free Transform step keeps from the step before: every saved note's warp with the mesh
// cells it read. A drag moves a few nodes, and a cell's patch reads only its four corners, so a
// note whose cells kept their corners warps to the same note again and is taken as it was.
// Called on the message thread; the warps of one step are shared among a few threads.

#include "pianoroll/tools/WarpMesh.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace tq
{

struct WarpedNote
{
    NoteData note;
    std::map<int, int> indexMap;  // old to new pitch-point indices
    std::vector<int> cells;       // the cells its warp read
};

class WarpStepCache
{
public:
    // Every saved note of the mesh warped through it: the notes whose warp may differ from the
    // last call are warped again and their ids listed in `changed`; the others are kept. The
    // saved notes and the point selection must stay as they were since the last clear().
    void update (const WarpMesh& mesh, std::vector<int>& changed);
    const WarpedNote* find (int id) const;
    WarpedNote* find (int id);
    void clear();

    // The sequence revision the last published step left; a different one means someone else
    // wrote the sequence in between, and the whole step is written again.
    std::int64_t publishedRevision = -1;

private:
    std::unordered_map<int, WarpedNote> notes;
    WarpMeshStep warpedThrough;  // the mesh the kept notes were warped through
    double beatStart = 0.0, beatEnd = 0.0, pitchLow = 0.0, pitchHigh = 0.0;
    bool curved = false;

    bool sameLayout (const WarpMesh& mesh) const;
    std::vector<std::uint8_t> movedCells (const WarpMesh& mesh) const;
    void remember (const WarpMesh& mesh);
};

} // namespace tq
