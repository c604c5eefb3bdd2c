#include "model/playback/PlaylistFlatten.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace tq
{
namespace
{

constexpr double kEps = 1.0e-9;
constexpr double kMinPeriod = 0.0625;
constexpr int kMaxPasses = 512;
constexpr double kTrivialGrid = 4.0;

}  // namespace

void Pattern::refreshContentBounds()
{
    if (sequence == nullptr)
    {
        contentEnd = lastNoteStart = 0.0;
        return;
    }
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

double Pattern::getPlayLength(double grid)
{
    refreshContentBounds();
    if (lastNoteStart < len - kEps)
        return len;
    grid = std::max(grid, 0.25);
    const double n = std::ceil(contentEnd / grid - kEps);
    return std::max(n * grid, len);
}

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

PatternClip& PatternList::placeClip(TrackEntry& track, int patternId, double startBeat, double lengthBeats)
{
    PatternClip c;
    c.id = nextClipId;
    if (nextClipId < std::numeric_limits<std::int32_t>::max())
        ++nextClipId;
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
    for (auto& clip : track.clips)
        if (clip.id == id)
            return clip;
    return track.clips.back();
}

void PatternList::purgeRetiredPatterns()
{
    retiredPatterns.clear();
}

std::int32_t PlaylistNoteIds::idFor(const Key& key)
{
    if (rebuilding)
        if (const auto it = used.find(key); it != used.end())
            return it->second;
    std::int32_t id = 0;
    if (const auto it = ids.find(key); it != ids.end())
        id = it->second;
    else
    {
        id = nextId;
        nextId = nextId < std::numeric_limits<std::int32_t>::max() ? nextId + 1 : 1;
        if (!rebuilding)
            ids.emplace(key, id);
    }
    if (rebuilding)
        used.emplace(key, id);
    return id;
}

void PlaylistNoteIds::beginRebuild()
{
    used.clear();
    used.reserve(ids.size());
    rebuilding = true;
}

void PlaylistNoteIds::endRebuild()
{
    if (!rebuilding)
        return;
    ids.swap(used);
    used.clear();
    rebuilding = false;
}

int flattenPlaylist(PlaylistNoteIds& ids, PatternList& list, NoteSequence& target, bool triggerClips)
{
    NoteList out;
    out.reserve(256);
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
                const double u = clip.start + i * period;
                if (u >= clipEnd - kEps)
                    break;
                const double windowEnd = std::min(clipEnd, u + period);
                if (windowEnd - u <= kEps)
                    break;
                if (clip.loop > 0 && i >= clip.loop)
                    break;
                const double shift = u - clip.patOff;
                for (const auto& n : notes)
                {
                    const double d = n.start - clip.patOff;
                    if (!(d < (windowEnd - u) - kEps && d + n.len > kEps))
                        continue;
                    auto& copy = out.emplace_back(n);
                    copy.start = u + d;
                    if (n.curveOrigin >= 0.0)
                        copy.curveOrigin = n.curveOrigin + shift;
                    if (d < -kEps)
                    {
                        copy.start = u;
                        if (n.curveOrigin < 0.0)
                            copy.curveOrigin = u + d;
                    }
                    if (n.endOverride >= 0.0)
                        copy.endOverride = n.endOverride + shift;
                    // A note cut at the window's start keeps its length, so its own end
                    // (origin + length) is kept by the override.
                    const double ownEnd = u + d + n.len;
                    if (d < -kEps && (copy.endOverride < 0.0 || copy.endOverride > ownEnd))
                        copy.endOverride = ownEnd;
                    if (copy.start + copy.len > windowEnd + kEps
                        && (copy.endOverride < 0.0 || copy.endOverride > windowEnd))
                        copy.endOverride = windowEnd;
                    copy.id = ids.idFor({ clip.id, i, n.id });
                }
            }
        }
    }

    if (!list.tracks.empty() && !list.tracks.front().clips.empty())
        if (const auto* first = list.findPattern(list.tracks.front().clips.front().pat);
            first != nullptr && first->sequence != nullptr)
            target.setCCLanes(first->sequence->getCCLanes());

    target.setNotesKeepingIds(out);
    return static_cast<int>(out.size());
}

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
