#pragma once

// Playing the arrangement: the clips of a PatternList flattened into one note list with ids
// that stay the same from one rebuild to the next, the trivial test, and where the song
// position lies inside a pattern. Message thread only.

#include "model/NoteData.h"
#include "model/NoteSequence.h"
#include "model/playback/PatternList.h"

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace tq
{

// Stable ids of flattened notes, keyed by (clip id, pass, source note id) (hashed). Between
// beginRebuild() and endRebuild() every key asked for is remembered; endRebuild() drops the
// keys that were not, so the map only holds what the latest rebuild produced.
struct PlaylistNoteIds
{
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
    using IdMap = std::unordered_map<Key, std::int32_t, KeyHash>;

    IdMap ids;
    std::map<std::int32_t, std::int64_t> revisions;  // pattern id -> revision at the last rebuild
    std::int32_t nextId = 1;

    std::int32_t idFor(const Key& key);
    void beginRebuild();
    void endRebuild();

private:
    IdMap used;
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
