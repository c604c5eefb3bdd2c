/*
 * Keeps the warped form of each saved note and warps again only the notes a mesh change can
 * affect. update compares the mesh with the state remembered from its last run: a different layout
 * empties the store, otherwise the cells around changed nodes are flagged. A note is due when it
 * has no entry or once read a flagged cell. Only the mesh's shape is compared, so a change to a
 * saved note or to the point selection does not make an entry due by itself.
 */
#include "pianoroll/tools/WarpStepCache.h"

#include "model/ParallelChunks.h"

#include <algorithm>

namespace tq
{
namespace
{

// Below this many notes a thread is not worth starting.
constexpr size_t kNotesPerThread = 64;

// Records that warp alike: the offsets count only while the node is curved.
bool sameWarpRecord (const WarpNodeHandles& a, const WarpNodeHandles& b)
{
    if (a.curved != b.curved)
        return false;
    return ! a.curved || (a.right == b.right && a.left == b.left && a.up == b.up && a.down == b.down);
}

} // namespace

const WarpedNote* WarpStepCache::find (int id) const
{
    const auto it = notes.find (id);
    return it == notes.end() ? nullptr : &it->second;
}

WarpedNote* WarpStepCache::find (int id)
{
    const auto it = notes.find (id);
    return it == notes.end() ? nullptr : &it->second;
}

void WarpStepCache::clear()
{
    notes.clear();
    warpedThrough = {};
    publishedRevision = -1;
}

// True when the cell numbers stored with the notes still mean the same cells. The first or last
// curved node switches the whole mesh between bilinear and Coons patches, so that counts as a new
// layout. The size checks let movedCells index both node lists alike.
bool WarpStepCache::sameLayout (const WarpMesh& mesh) const
{
    const auto& was = warpedThrough;
    return ! notes.empty() && mesh.timeSlices == was.timeSlices && mesh.pitchSlices == was.pitchSlices
           && mesh.curveMode == was.curveMode && mesh.anyCurved() == curved
           && mesh.nodes.size() == static_cast<size_t> (mesh.columns() * mesh.rows())
           && mesh.nodes.size() == was.nodes.size() && mesh.nodeHandles.size() == mesh.nodes.size()
           && was.nodeHandles.size() == was.nodes.size() && mesh.beatStart == beatStart && mesh.beatEnd == beatEnd
           && mesh.pitchLow == pitchLow && mesh.pitchHigh == pitchHigh;
}

// One flag per cell: set where a corner node moved or its record warps differently.
std::vector<std::uint8_t> WarpStepCache::movedCells (const WarpMesh& mesh) const
{
    const int cols = mesh.columns(), rows = mesh.rows();
    std::vector<std::uint8_t> moved (static_cast<size_t> (mesh.cellCount()), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const auto k = static_cast<size_t> (mesh.nodeIndex (c, r));
            if (mesh.nodes[k] == warpedThrough.nodes[k] && sameWarpRecord (mesh.nodeHandles[k], warpedThrough.nodeHandles[k]))
                continue;
            // A node belongs to up to four cells: in a mesh of 3 x 3 nodes the middle one flags
            // all four, a corner only its own.
            for (int cr = std::max (0, r - 1); cr <= std::min (rows - 2, r); ++cr)
                for (int cc = std::max (0, c - 1); cc <= std::min (cols - 2, c); ++cc)
                    moved[static_cast<size_t> (cc + cr * (cols - 1))] = 1;
        }
    return moved;
}

void WarpStepCache::remember (const WarpMesh& mesh)
{
    warpedThrough = mesh.makeStep();
    beatStart = mesh.beatStart;
    beatEnd = mesh.beatEnd;
    pitchLow = mesh.pitchLow;
    pitchHigh = mesh.pitchHigh;
    curved = mesh.anyCurved();
}

void WarpStepCache::update (const WarpMesh& mesh, std::vector<int>& changed)
{
    changed.clear();
    std::vector<std::uint8_t> moved;
    if (sameLayout (mesh))
        moved = movedCells (mesh);
    else
        notes.clear();

    // After a layout change the flags are empty, but so is the store, so the first test succeeds
    // and the flags are not indexed.
    std::vector<std::pair<int, const NoteData*>> due;
    for (const auto& [id, saved] : mesh.savedNotes)
        if (const auto it = notes.find (id); it == notes.end()
            || std::any_of (it->second.cells.begin(), it->second.cells.end(),
                            [&moved] (int c) { return moved[static_cast<size_t> (c)] != 0; }))
            due.emplace_back (id, &saved);

    // Each note warps alone through the unchanging mesh: a few threads share them.
    std::vector<WarpedNote> made (due.size());
    // Each chunk has its own read buffer and writes only its own entries of made; the shared map
    // is filled in the loop below.
    runInChunks (due.size(), kNotesPerThread, [&] (size_t, size_t begin, size_t end)
    {
        std::vector<std::uint8_t> read;
        for (size_t i = begin; i < end; ++i)
        {
            auto& warped = made[i];
            warped.note = mesh.warpNote (*due[i].second, warped.indexMap, &read);
            warped.note.id = due[i].first;
            for (size_t c = 0; c < read.size(); ++c)
                if (read[c] != 0)
                    warped.cells.push_back (static_cast<int> (c));
        }
    });
    for (size_t i = 0; i < due.size(); ++i)
    {
        notes.insert_or_assign (due[i].first, std::move (made[i]));
        changed.push_back (due[i].first);
    }
    // Comes last, because the comparison above needs the state of the previous run.
    remember (mesh);
}

} // namespace tq
