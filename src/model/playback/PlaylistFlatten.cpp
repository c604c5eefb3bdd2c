/*
 * Turns the clips of a playlist into one flat list of notes placed in song time, and keeps the
 * clips and pattern lengths this rests on. Flattening walks the unmuted tracks, repeats each
 * clip's pattern window by window, and cuts notes at the window edges. Each placed note comes from
 * the id table, which returns the same note object as long as its source and placement stay the
 * same. The list being built holds addresses into that table, so it has to be handed to the target
 * before a rebuild ends and unused entries are erased.
 */
#include "model/playback/PlaylistFlatten.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace tq
{
namespace
{

constexpr double kEps = 1.0e-9;
// Keeps the loop period positive when a clip's patOff reaches or passes the end of its pattern;
// otherwise the passes would never advance.
constexpr double kMinPeriod = 0.0625;
// Bounds the work for one clip: at the smallest period, 512 passes cover 32 beats.
constexpr int kMaxPasses = 512;
constexpr double kTrivialGrid = 4.0;
constexpr std::size_t kPrefetchAhead = 6;

}  // namespace

// Scans the notes only when the sequence's revision differs from the cached one. The bounds start
// at 0, so an empty pattern ends at 0.
void Pattern::refreshContentBounds()
{
    if (sequence == nullptr)
    {
        contentEnd = lastNoteStart = 0.0;
        return;
    }
    // Read before the notes are shared, so an edit that lands in between is stored under the older
    // revision and the next call scans again.
    const auto revision = sequence->getRevision();
    if (cacheValid && cachedRevision == revision)
        return;
    double end = 0.0, latest = 0.0;
    const auto notes = sequence->shareNotes();
    if (notes != nullptr)
        for (const auto& n : *notes)
        {
            latest = std::max(latest, n.start);
            end = std::max(end, n.start + n.len);
        }
    contentEnd = end;
    lastNoteStart = latest;
    cachedRevision = revision;
    cacheValid = true;
}

// The pattern outgrows len only when a note starts at or after it; a note that merely rings past
// len does not count. With len 4, grid 4 and a last note from 5 to 6, the content needs two grid
// steps and the result is 8.
double Pattern::getPlayLength(double grid)
{
    refreshContentBounds();
    if (lastNoteStart < len - kEps)
        return len;
    grid = std::max(grid, 0.25);
    // Taking off kEps stops a rounding error just above a grid line from adding a whole step.
    const double n = std::ceil(contentEnd / grid - kEps);
    return std::max(n * grid, len);
}

// The length of one pass, counted from patOff: len 4 with patOff 1 repeats every 3 beats. A clip
// that plays once (loop 1) has its window widened to the content's end, so notes beyond len are
// heard.
double Pattern::getLoopPeriod(const PatternClip& clip)
{
    double base = len;
    if (clip.loop == 1)
    {
        refreshContentBounds();
        base = std::max(contentEnd, len);
    }
    return std::max(base - clip.patOff, kMinPeriod);
}

// The returned reference points into track.clips and holds only until that vector changes again.
PatternClip& PatternList::placeClip(TrackEntry& track, int patternId, double startBeat, double lengthBeats)
{
    PatternClip c;
    c.id = nextClipId;
    if (nextClipId < std::numeric_limits<std::int32_t>::max())
        ++nextClipId;
    // Written so that a NaN start becomes 0 and, below, a NaN length becomes 0.25.
    c.start = startBeat > 0.0 ? startBeat : 0.0;
    c.len = lengthBeats > 0.25 ? lengthBeats : 0.25;
    c.pat = patternId;
    if (const auto* p = findPattern(patternId))
    {
        c.name = p->name;
        c.kind = p->trig ? 1 : 0;
    }
    const int id = c.id;
    track.clips.push_back(std::move(c));
    track.sortArrangementEntries();
    changed = true;
    // Sorting may have moved the new clip, so it is looked up again by its id.
    for (auto& clip : track.clips)
        if (clip.id == id)
            return clip;
    return track.clips.back();
}

// Trims the other clips of the track so that none overlaps the given one. With that clip at 2 to
// 4, another at 0 to 8 becomes 0 to 2 under its old id and 4 to 8 under a new one, patOff raised
// by 4. A clip lying wholly beneath it matches neither branch below and disappears.
void PatternList::clearUnderClip(TrackEntry& track, int clipId)
{
    const auto top = std::find_if(track.clips.begin(), track.clips.end(),
                                  [clipId](const PatternClip& c) { return c.id == clipId; });
    if (top == track.clips.end())
        return;
    // Copied out first, as the loop below moves the clips away and `top` may no longer be read for
    // its values.
    const double from = top->start, to = top->start + top->len;
    constexpr double kSlack = 1e-9;
    const auto apart = [&](const PatternClip& c) {
        return c.id == clipId || c.start + c.len <= from + kSlack || c.start >= to - kSlack;
    };
    if (std::all_of(track.clips.begin(), track.clips.end(), apart))
        return;
    std::vector<PatternClip> kept;
    kept.reserve(track.clips.size() + 1);
    for (auto& c : track.clips)
    {
        const double end = c.start + c.len;
        if (apart(c))
        {
            kept.push_back(std::move(c));
            continue;
        }
        // The tail is handled before the head because it copies c, which the head branch shortens
        // and moves from.
        if (end > to + kSlack)
        {
            // The part after the clip, playing on from where it was.
            PatternClip tail = c;
            // Only when a head also survives does the tail need its own id; otherwise it inherits
            // the clip's.
            if (c.start < from - kSlack)
            {
                tail.id = nextClipId;
                if (nextClipId < std::numeric_limits<std::int32_t>::max())
                    ++nextClipId;
            }
            tail.patOff = c.patOff + (to - c.start);
            tail.start = to;
            tail.len = end - to;
            kept.push_back(std::move(tail));
        }
        if (c.start < from - kSlack)
        {
            c.len = from - c.start;
            kept.push_back(std::move(c));
        }
    }
    track.clips = std::move(kept);
    track.sortArrangementEntries();
    changed = true;
}

void PatternList::purgeRetiredPatterns()
{
    retiredPatterns.clear();
}

// Returns the key's entry, adding one with a fresh id on first use. During a rebuild it also
// stamps the entry with the current generation, counting it once however often it is asked for.
PlaylistNoteIds::Entry& PlaylistNoteIds::entryFor(const Key& key)
{
    // A rebuild asks for the keys in the order of the previous one as long as nothing moved.
    int at = -1;
    if (hint < entries.size() && entries[hint].key == key)
        at = static_cast<int>(hint);
    else
        at = find(key);
    if (at < 0)
    {
        at = static_cast<int>(entries.size());
        auto& e = entries.emplace_back();
        e.key = key;
        e.id = nextId;
        e.generation = generation;
        // Wraps to 1 rather than overflowing.
        nextId = nextId < std::numeric_limits<std::int32_t>::max() ? nextId + 1 : 1;
        if (rebuilding)
            ++asked;
        // Keeps at least half of the slots empty, which the probing loops need in order to end.
        // The 33rd entry outgrows 64 slots and leads to 256. rehash() inserts the new entry too,
        // so insertSlot() must not run as well.
        if (slots.size() < 2 * entries.size())
            rehash(std::max<std::size_t>(64, 4 * entries.size()));
        else
            insertSlot(at);
    }
    else if (rebuilding && entries[static_cast<size_t>(at)].generation != generation)
    {
        entries[static_cast<size_t>(at)].generation = generation;
        ++asked;
    }
    hint = static_cast<size_t>(at) + 1;
#if defined(__GNUC__)
    // The next keys are asked for in order; their entries lie in small blocks apart.
    if (hint + kPrefetchAhead < entries.size())
        __builtin_prefetch(&entries[hint + kPrefetchAhead]);
#endif
    return entries[static_cast<size_t>(at)];
}

int PlaylistNoteIds::find(const Key& key) const noexcept
{
    if (slots.empty())
        return -1;
    const size_t mask = slots.size() - 1;
    // Linear probing: an empty slot proves the key absent. This holds because slots are never
    // emptied one by one, only rebuilt as a whole.
    for (size_t s = KeyHash {}(key) & mask;; s = (s + 1) & mask)
    {
        const int e = slots[s];
        if (e < 0)
            return -1;
        if (entries[static_cast<size_t>(e)].key == key)
            return e;
    }
}

// Does not look for an equal key; callers insert an entry only once.
void PlaylistNoteIds::insertSlot(int entry)
{
    const size_t mask = slots.size() - 1;
    size_t s = KeyHash {}(entries[static_cast<size_t>(entry)].key) & mask;
    while (slots[s] >= 0)
        s = (s + 1) & mask;
    slots[s] = entry;
}

// The size must be a power of two for the mask to work as a modulo.
void PlaylistNoteIds::rehash(std::size_t capacity)
{
    size_t size = 1;
    while (size < capacity)
        size <<= 1;
    slots.assign(size, -1);
    for (size_t i = 0; i < entries.size(); ++i)
        insertSlot(static_cast<int>(i));
}

std::int32_t PlaylistNoteIds::idFor(const Key& key)
{
    return entryFor(key).id;
}

// Opens a new list number, by which noteFor() tells whether a key's note was already given out in
// this list. Clearing the extras ends the life of references returned to them.
void PlaylistNoteIds::beginList()
{
    ++list;
    extras.clear();
}

// Returns the kept note while source and placement match, so an unchanged note keeps its address
// from one flattening to the next. A change makes a new copy instead of editing the old one, which
// earlier lists may still share.
const NotePtr& PlaylistNoteIds::noteFor(const Key& key, const NotePtr& source, const Placement& at)
{
    auto& e = entryFor(key);
    // Compares bits, so a NaN equals itself and does not force a new copy every time.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; };
    if (e.made != nullptr && e.source == source && same(e.at.start, at.start) && same(e.at.curveOrigin, at.curveOrigin)
        && same(e.at.endOverride, at.endOverride))
    {
        e.list = list;
        return e.made;
    }
    auto copy = std::make_shared<NoteData>(*source);
    copy->start = at.start;
    copy->curveOrigin = at.curveOrigin;
    copy->endOverride = at.endOverride;
    copy->id = e.id;
    // Replacing e.made here would change what the earlier reference in this list shows, so the
    // second placement goes to the extras under the same id.
    if (e.made != nullptr && e.list == list)
        return extras.emplace_back(std::move(copy));  // the key's note is in this list already
    e.source = source;
    e.at = at;
    e.made = std::move(copy);
    e.list = list;
    return e.made;
}

void PlaylistNoteIds::beginRebuild()
{
    ++generation;
    asked = 0;
    hint = 0;
    rebuilding = true;
}

// Drops the entries that nobody asked for since beginRebuild(); their ids go with them.
void PlaylistNoteIds::endRebuild()
{
    if (!rebuilding)
        return;
    rebuilding = false;
    hint = 0;
    extras.clear();
    // Every entry was asked for, so the erase and rehash can be skipped.
    if (asked == entries.size())
        return;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [this](const Entry& e) { return e.generation != generation; }),
                  entries.end());
    // Erasing shifts the positions that the slots store, so the table is filled anew.
    rehash(std::max<std::size_t>(64, 4 * entries.size()));
}

// Builds either the trigger clips or the other ones, as triggerClips says. As an example, take a
// clip at 8 with len 6 and patOff 1, looping a pattern of len 4: the period is 3 and the passes
// begin at 8 and 11.
int flattenPlaylist(PlaylistNoteIds& ids, PatternList& list, NoteSequence& target, bool triggerClips)
{
    ids.beginList();
    std::vector<const NotePtr*> out;
    out.reserve(std::max<std::size_t>(256, ids.size()));
    // Each pattern's notes are shared once per flattening (an immutable list, taken under the
    // sequence's mutex).
    std::unordered_map<const Pattern*, SharedNoteListPtr> copies;

    for (const auto& track : list.tracks)
    {
        if (track.mute)
            continue;
        for (const auto& clip : track.clips)
        {
            if (clip.muted || (clip.kind == 1) != triggerClips || !std::isfinite(clip.start) || !std::isfinite(clip.len)
                || !std::isfinite(clip.patOff))
                continue;
            auto* pattern = list.findPattern(clip.pat);
            if (pattern == nullptr || pattern->sequence == nullptr)
                continue;
            const double period = pattern->getLoopPeriod(clip);
            auto found = copies.find(pattern);
            if (found == copies.end())
                found = copies.emplace(pattern, pattern->sequence->shareNotes()).first;
            if (found->second == nullptr)
                continue;
            const SharedNoteList& notes = *found->second;

            const double clipEnd = clip.start + clip.len;
            if (out.capacity() - out.size() < notes.size())
                out.reserve(out.size() + notes.size() * 4);
            for (int i = 0; i < kMaxPasses; ++i)
            {
                // Multiplied rather than summed up, so rounding errors do not pile up over the
                // passes.
                const double u = clip.start + i * period;
                if (u >= clipEnd - kEps)
                    break;
                const double windowEnd = std::min(clipEnd, u + period);
                if (windowEnd - u <= kEps)
                    break;
                // A positive loop count limits the passes; with 0 or less they run on to the
                // clip's end.
                if (clip.loop > 0 && i >= clip.loop)
                    break;
                // Maps pattern time to song time for this pass, 7 for the first pass of the
                // example.
                const double shift = u - clip.patOff;
                for (size_t k = 0; k < notes.size(); ++k)
                {
                    const NotePtr& source = notes.pointer(k);
                    const NoteData& n = *source;
                    const double d = n.start - clip.patOff;
                    // Keeps notes that begin before the window's end and last past its start. The
                    // negated form also skips notes with a NaN start or length.
                    if (!(d < (windowEnd - u) - kEps && d + n.len > kEps))
                        continue;
                    PlaylistNoteIds::Placement at { u + d, n.curveOrigin, n.endOverride };
                    if (n.curveOrigin >= 0.0)
                        at.curveOrigin = n.curveOrigin + shift;
                    // A note begun before the window starts at its edge, while curveOrigin
                    // remembers where it really began. In the example a note at 0.5 with len 1
                    // gets start 8, curveOrigin 7.5 and endOverride 8.5.
                    if (d < -kEps)
                    {
                        at.start = u;
                        if (n.curveOrigin < 0.0)
                            at.curveOrigin = u + d;
                    }
                    if (n.endOverride >= 0.0)
                        at.endOverride = n.endOverride + shift;
                    // A note cut at the window's start keeps its length, so its own end
                    // (origin + length) is kept by the override.
                    const double ownEnd = u + d + n.len;
                    if (d < -kEps && (at.endOverride < 0.0 || at.endOverride > ownEnd))
                        at.endOverride = ownEnd;
                    // A note at 3 with len 2 would sound from 10 to 12 and is ended at 11, where
                    // the next pass begins. An override that already ends earlier is kept.
                    if (at.start + n.len > windowEnd + kEps && (at.endOverride < 0.0 || at.endOverride > windowEnd))
                        at.endOverride = windowEnd;
                    // The pass number is part of the key, so every repeat of a note has its own
                    // id. What is stored is the address of the table's pointer, which therefore
                    // must not move while the list grows.
                    out.push_back(&ids.noteFor({ clip.id, i, n.id }, source, at));
                }
            }
        }
    }

    // The first clip of the first track supplies the CC lanes, whether or not it is muted.
    if (!list.tracks.empty() && !list.tracks.front().clips.empty())
        if (const auto* first = list.findPattern(list.tracks.front().clips.front().pat);
            first != nullptr && first->sequence != nullptr)
            target.setCCLanes(first->sequence->getCCLanes());

    target.setSharedNotesKeepingIds(out);
    return static_cast<int>(out.size());
}

// The first matching clip in track order decides. A clip at 8 with patOff 1 gives pattern beat 2
// for song beat 9; its end is exclusive.
std::optional<double> findPatternBeatAtSong(bool playing, double songBeat, int patternId, const PatternList& list)
{
    if (!playing)
        return std::nullopt;
    for (const auto& track : list.tracks)
    {
        if (track.mute)
            continue;
        for (const auto& clip : track.clips)
            if (clip.pat == patternId && !clip.muted && clip.start <= songBeat && songBeat < clip.start + clip.len)
                return songBeat - (clip.start - clip.patOff);
    }
    return std::nullopt;
}

// True when the unmuted tracks hold no clip, or just one that plays the adopted pattern once, from
// beat 0 and over its full play length. A muted clip on an unmuted track still counts.
bool isPlaylistTrivial(const PatternList& list)
{
    const PatternClip* only = nullptr;
    for (const auto& track : list.tracks)
    {
        if (track.mute)
            continue;
        for (const auto& clip : track.clips)
        {
            if (only != nullptr)
                return false;
            only = &clip;
        }
    }
    if (only == nullptr)
        return true;
    if (only->muted || only->kind == 1 || only->start != 0.0 || only->patOff != 0.0 || only->loop != 1)
        return false;
    auto* bound = list.findAdoptedPattern();
    if (bound == nullptr || bound->id != only->pat)
        return false;
    return std::abs(only->len - bound->getPlayLength(kTrivialGrid)) < kEps;
}

}  // namespace tq
