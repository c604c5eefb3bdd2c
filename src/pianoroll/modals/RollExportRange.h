#pragma once

// The export modal's range choices and which of them can be used.

namespace tq
{

class PatternList;

// The range choices in the export modal's order.
enum ExportRange : int
{
    kExportAll, kExportLoop, kExportSelection, kExportSong
};

// True when the playlist plays what the bound pattern plays (defined with the arrangement
// model, model/PlaylistFlatten.h).
bool isPlaylistTrivial (const PatternList& list);

} // namespace tq
