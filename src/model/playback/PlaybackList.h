#pragma once

// The notes the audio side plays for one stored note list, with their index, built on the
// writer's thread and handed over whole: stored notes appear as they are (shared, not
// copied) and every chopped note by its pieces. A build after an edit reuses the previous
// build: pieces of chopped notes that did not change are kept, and the index is patched
// for the entries that changed.

#include "model/playback/PlaybackNoteIndex.h"
#include "model/SharedNotes.h"

#include <unordered_map>

namespace tq
{

struct PlaybackList
{
    using Pieces = std::vector<NotePtr>;

    SharedNoteListPtr source;                         // the stored notes the list was built from
    std::vector<std::shared_ptr<const Pieces>> pieces;  // owners of the chopped notes' pieces
    std::vector<const NoteData*> notes;               // playback entries, owned by the two above
    std::vector<const NoteData*> choppedSources;      // the stored notes that play as pieces
    std::vector<char> isPiece;                        // per entry: a piece of one of those
    double latestEnd = 0.0;                           // the latest start + len of the stored notes, at least 0
    PlaybackNoteIndex index;                          // over `notes`

    NoteView view() const noexcept { return { notes.data(), notes.size() }; }
};

using PlaybackListPtr = std::shared_ptr<const PlaybackList>;

class PlaybackListBuilder
{
public:
    // Builds the list of `source`. With `changed` (one flag a stored note, set for the notes
    // that are not in the previous build's source), the notes without the flag must appear
    // in the previous source in the same order; null compares with the previous source place
    // by place. `chopped` (one flag
    // a stored note, null to look at the notes) tells which notes play as pieces.
    PlaybackListPtr build(const SharedNoteListPtr& source, const std::vector<char>* changed,
                          const std::vector<char>* chopped = nullptr);

    // Forgets the previous build (what it holds is freed with the last list that shares it).
    void reset() noexcept;

private:
    struct CachedPieces
    {
        NotePtr parent;  // keeps the key's note alive
        std::shared_ptr<const PlaybackList::Pieces> pieces;
    };

    void appendPieces(const NotePtr& note, PlaybackList& list);
    static void markChangedByPlace(const SharedNoteList& before, const SharedNoteList& now, std::vector<char>& flags);
    bool linkToPrevious(const PlaybackList& list, const std::vector<char>& entryChanged,
                        std::vector<int>& oldToNew, std::vector<int>& added) const;

    PlaybackListPtr previous;
    std::unordered_map<const NoteData*, CachedPieces> cache, nextCache;
};

}  // namespace tq
