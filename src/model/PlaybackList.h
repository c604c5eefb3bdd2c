#pragma once

// The notes the audio side plays for one stored note list, with their index, built on the
// writer's thread and handed over whole: stored notes appear as they are (shared, not
// copied) and every chopped note by its pieces. A build after an edit reuses the previous
// build: pieces of chopped notes that did not change are kept, and the index is patched
// for the entries that changed.

#include "model/PlaybackNoteIndex.h"
#include "model/SharedNotes.h"

#include <unordered_map>

namespace tq
{

struct PlaybackList
{
    SharedNoteListPtr source;    // the stored notes the list was built from
    std::vector<NotePtr> notes;  // playback entries
    PlaybackNoteIndex index;     // over `notes`

    NoteView view() const noexcept { return { notes.data(), notes.size() }; }
};

using PlaybackListPtr = std::shared_ptr<const PlaybackList>;

class PlaybackListBuilder
{
public:
    // Builds the list of `source`. With `changed` (one flag a stored note, set for the notes
    // that are not in the previous build's source), the notes without the flag must appear
    // in the previous source in the same order; null builds from scratch.
    PlaybackListPtr build(const SharedNoteListPtr& source, const std::vector<char>* changed);

    // Forgets the previous build (what it holds is freed with the last list that shares it).
    void reset() noexcept;

    const PlaybackListPtr& last() const noexcept { return previous; }

private:
    struct Pieces
    {
        NotePtr parent;  // keeps the key's note alive
        std::vector<NotePtr> notes;
    };

    void appendEntries(const NotePtr& note, std::vector<NotePtr>& out);
    bool linkToPrevious(const PlaybackList& list, const std::vector<char>& entryChanged,
                        std::vector<int>& oldToNew, std::vector<int>& added) const;

    PlaybackListPtr previous;
    std::unordered_map<const NoteData*, Pieces> pieces, nextPieces;
};

}  // namespace tq
