#pragma once

// Playing the arrangement: the clips of a PatternList flattened into one note list with ids
// that stay the same from one rebuild to the next, the trivial test, and where the song
// position lies inside a pattern. Message thread only.

#include "model/NoteData.h"
#include "model/NoteSequence.h"
#include "model/playback/PatternList.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace tq
{

// Stable ids of flattened notes, keyed by (clip id, pass, source note id). Between
// beginRebuild() and endRebuild() every key asked for is remembered; endRebuild() drops the
// keys that were not, so the table only holds what the latest rebuild produced.
//
// Each key also keeps the note it made last: a rebuild whose source note (the same shared
// note) lands at the same place gets that note again instead of a copy, so an unchanged
// arrangement is rebuilt without copying notes and publishes only what moved.
class PlaylistNoteIds
{
public:
    using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
    struct KeyHash
    {
        std::size_t operator()(const Key& k) const noexcept
        {
            const auto a = static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::get<0>(k)));
            const auto b = static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::get<1>(k)));
            const auto c = static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::get<2>(k)));
            return static_cast<std::size_t>(((a * 0x9E3779B97F4A7C15ull) ^ (b << 21) ^ b) * 0xBF58476D1CE4E5B9ull ^ c);
        }
    };

    // Where a flattened copy differs from its source note (besides its id).
    struct Placement
    {
        double start = 0.0;
        double curveOrigin = -1.0;
        double endOverride = -1.0;
    };

    std::map<std::int32_t, std::int64_t> revisions;  // pattern id -> revision at the last rebuild
    std::int32_t nextId = 1;

    std::int32_t idFor(const Key& key);
    // Starts a list of notes (one target's notes): the notes that noteFor() hands out stay where
    // they are until the next beginList() or endRebuild().
    void beginList();
    // The copy of `source` placed at `at` with the key's id: the note made for the key last time
    // when it came from this very source note and was placed the same, else a new copy.
    const NotePtr& noteFor(const Key& key, const NotePtr& source, const Placement& at);
    void beginRebuild();
    void endRebuild();
    // Keys held.
    std::size_t size() const noexcept { return entries.size(); }

private:
    struct Entry
    {
        Key key;
        std::int32_t id = 0;
        std::uint32_t generation = 0;  // of the last rebuild that asked for the key
        std::uint32_t list = 0;        // of the last list its note went into
        NotePtr source;                // what `made` was copied from (kept alive, so never reused)
        NotePtr made;
        Placement at;
    };

    Entry& entryFor(const Key& key);
    int find(const Key& key) const noexcept;
    void insertSlot(int entry);
    void rehash(std::size_t capacity);

    std::deque<Entry> entries;  // in the order the last rebuild asked for them; never moved
                                // while a list is made
    std::deque<NotePtr> extras;  // second notes of a key within one list
    std::vector<std::int32_t> slots;  // open addressing over `entries`; -1 empty
    std::size_t hint = 0;             // the entry after the one found last
    std::size_t asked = 0;            // entries asked for in this rebuild
    std::uint32_t generation = 0;
    std::uint32_t list = 0;
    bool rebuilding = false;
};

// Writes the notes of every clip of the wanted kind (trigger clips or regular clips) into the
// target and returns their number. The lanes of the first track's first clip's pattern replace
// the target's lanes when that pattern exists.
int flattenPlaylist(PlaylistNoteIds& ids, PatternList& list, NoteSequence& target, bool triggerClips);

// The beat inside the pattern at the song position, from the first unmuted clip of the
// pattern (on an unmuted track) under it; nothing when not playing or no clip is there.
std::optional<double> findPatternBeatAtSong(bool playing, double songBeat, int patternId, const PatternList& list);

// True when the arrangement plays exactly what the bound pattern plays: no clip on an unmuted
// track, or a single one that is unmuted, regular, at beat 0 with offset 0 and loop 1, plays
// the bound pattern and is as long as its play length (grid 4).
bool isPlaylistTrivial(const PatternList& list);

}  // namespace tq
