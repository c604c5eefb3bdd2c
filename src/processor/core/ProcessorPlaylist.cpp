// Pattern mode and song mode: which derived sequence the block plays and what it holds.

#include "processor/core/TonquillAudioProcessor.h"

#include "model/playback/PlaylistFlatten.h"

namespace tq
{
namespace
{

// Such a pattern needs no derived sequence, because the main sequence already holds its notes.
bool isBoundTo(const Pattern& pattern, const NoteSequence& main) noexcept
{
    return !pattern.hasOwnSequence() && pattern.sequence == &main;
}

// Compares each listed pattern with the revision noted at the last rebuild. An unknown id or a
// pattern without a sequence counts as changed, so the caller rebuilds.
bool revisionsUnchanged(const PlaylistNoteIds& ids, const PatternList& list)
{
    for (const auto& p : list.patterns)
    {
        const auto it = ids.revisions.find(p->id);
        if (it == ids.revisions.end() || p->sequence == nullptr || it->second != p->sequence->getRevision())
            return false;
    }
    return true;
}

}  // namespace

bool TonquillAudioProcessor::isPlaylistTrivial() const
{
    return tq::isPlaylistTrivial(patternList);
}

void TonquillAudioProcessor::resolvePendingPatternSwitch()
{
    const bool trivial = isPlaylistTrivial();
    const bool song = songMode.load();
    // The exchange makes the clearing happen once, on leaving a song that used the second
    // sequence, and not on each later call.
    if (!song || trivial)
        if (playlistClipsInUse.exchange(false))
            secondPlaylistSequence.clear();

    // appliedPatternId remembers what the derived sequences hold: -1 for the song, a pattern's id
    // for that pattern, and -2 when the main sequence plays directly. Since -2 differs from the
    // song's key, returning to the song forces a rebuild.
    std::int32_t key = -1;
    Pattern* selected = nullptr;
    if (!song)
    {
        selected = patternList.findPattern(selectedPatternId.load());
        if (selected == nullptr || selected->sequence == nullptr || isBoundTo(*selected, mainSequence))
        {
            playlistActive.store(false);
            appliedPatternId = -2;
            return;
        }
        key = selected->id;
    }
    else if (trivial)
    {
        playlistActive.store(false);
        appliedPatternId = -2;
        return;
    }

    // Nothing to rebuild when the same source was applied last and neither the list nor a sequence
    // has changed; only the flag is set again.
    if (key == appliedPatternId && !patternList.changed && revisionsUnchanged(playlistNoteIds, patternList))
    {
        playlistActive.store(true);
        return;
    }
    appliedPatternId = key;

    // The derived sequences are rebuilt and published before the flags send the block to them.
    int triggerCount = 0;
    playlistNoteIds.beginRebuild();
    if (selected != nullptr)
    {
        const auto notes = selected->sequence->shareNotes();
        // Holds addresses of what noteFor returns, so those entries must stay in place until
        // setSharedNotesKeepingIds has read them.
        std::vector<const NotePtr*> copy;
        playlistNoteIds.beginList();
        if (notes != nullptr)
        {
            copy.reserve(notes->size());
            for (size_t i = 0; i < notes->size(); ++i)
            {
                const NotePtr& n = notes->pointer(i);
                copy.push_back(&playlistNoteIds.noteFor({ -1, selected->id, n->id }, n,
                                                        { n->start, n->curveOrigin, n->endOverride }));
            }
        }
        playlistSequence.setSharedNotesKeepingIds(copy);
        playlistSequence.setCCLanes(selected->sequence->getCCLanes());
        secondPlaylistSequence.clear();
    }
    else
    {
        // The song is flattened twice, into one sequence per value of the last argument. The count
        // from the second pass decides whether the block needs the second sequence at all.
        flattenPlaylist(playlistNoteIds, patternList, playlistSequence, false);
        triggerCount = flattenPlaylist(playlistNoteIds, patternList, secondPlaylistSequence, true);
    }
    playlistNoteIds.endRebuild();

    playlistActive.store(true);
    playlistClipsInUse.store(triggerCount > 0);

    // Noted after the rebuild and from scratch, so ids of patterns that have left the list do not
    // linger. The next call compares against these numbers.
    playlistNoteIds.revisions.clear();
    for (const auto& p : patternList.patterns)
        if (p->sequence != nullptr)
            playlistNoteIds.revisions[p->id] = p->sequence->getRevision();
    patternList.changed = false;
}

// Returns false and leaves `out` untouched when the playlist is trivial.
bool TonquillAudioProcessor::getSongNotes(std::vector<NoteData>& out)
{
    if (isPlaylistTrivial())
        return false;
    // A local sequence and local ids keep this query from disturbing the derived sequences and
    // note ids that playback uses.
    NoteSequence flattened;
    PlaylistNoteIds ids;
    flattenPlaylist(ids, patternList, flattened, false);
    out = flattened.getNotes();
    return true;
}

// Fills `out` in either case: with the flattened song, or with the main sequence when getSongNotes
// declines. The returned reference is `out` itself.
std::vector<NoteData>& TonquillAudioProcessor::getArrangementNotes(std::vector<NoteData>& out)
{
    if (!getSongNotes(out))
        out = mainSequence.getNotes();
    return out;
}

}  // namespace tq
