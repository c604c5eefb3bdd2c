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

// True when the playlist holds no clip, or one unmuted ordinary clip at beat 0 that plays its
// pattern once from the pattern's start.
bool isPlaylistTrivial (const PatternList& list);

} // namespace tq
