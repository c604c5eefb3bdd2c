/*
 * Lays the clips of a pattern list out as one flat list of notes with stable ids, and turns
 * sequences into lines of text that can be compared. referenceFlatten and referencePatternCopy
 * take each copy's id from a ReferenceNoteIds that outlives the call. Neither opens or closes a
 * rebuild, so the caller brackets them with beginRebuild() and endRebuild() when unused ids are to
 * be dropped. expectSamePlayback describes both sequences and stops at the first difference.
 */
#pragma once

// The playlist rebuild as it was before it reused its notes: every note copied into a plain
// list, then handed to the target whole. Tests compare the rebuild with it; it is the
// reference for what the audio side must get, so keep it as it is.

#include "model/xml/NoteXml.h"
#include "model/playback/PlaylistFlatten.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace tq::test
{

// Stable ids keyed by (clip id, pass, source note id); between beginRebuild() and endRebuild()
// the keys asked for are remembered and the rest dropped at the end.
struct ReferenceNoteIds
{
    std::unordered_map<PlaylistNoteIds::Key, std::int32_t, PlaylistNoteIds::KeyHash> ids, used;
    std::int32_t nextId = 1;
    bool rebuilding = false;

    std::int32_t idFor(const PlaylistNoteIds::Key& key)
    {
        // A key new in this rebuild is only in `used` until the swap, so asking for it twice must
        // look here first or it would draw a second id.
        if (rebuilding)
            if (const auto it = used.find(key); it != used.end())
                return it->second;
        std::int32_t id = 0;
        if (const auto it = ids.find(key); it != ids.end())
            id = it->second;
        else
        {
            id = nextId;
            // Wraps to 1 at the largest value, as overflowing a signed integer is undefined.
            nextId = nextId < std::numeric_limits<std::int32_t>::max() ? nextId + 1 : 1;
            if (!rebuilding)
                ids.emplace(key, id);
        }
        if (rebuilding)
            used.emplace(key, id);
        return id;
    }
    void beginRebuild()
    {
        used.clear();
        rebuilding = true;
    }
    void endRebuild()
    {
        // Without this check, a call with no rebuild open would swap in the empty map and lose
        // every id.
        if (!rebuilding)
            return;
        // With ids {A:1, B:2}, a rebuild that asks for A and C leaves {A:1, C:3}.
        ids.swap(used);
        used.clear();
        rebuilding = false;
    }
};

// Returns the number of notes laid out. `triggerClips` picks the clips of kind 1 when true and the
// others when false.
inline int referenceFlatten(ReferenceNoteIds& ids, PatternList& list, NoteSequence& target, bool triggerClips)
{
    constexpr double kEps = 1.0e-9;
    constexpr int kMaxPasses = 512;
    NoteList out;
    out.reserve(256);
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
            // Clips of the same pattern read one shared list, fetched once per call; a null answer
            // is remembered too.
            auto found = copies.find(pattern);
            if (found == copies.end())
                found = copies.emplace(pattern, pattern->sequence->shareNotes()).first;
            if (found->second == nullptr)
                continue;
            const SharedNoteList& notes = *found->second;
            const double clipEnd = clip.start + clip.len;
            for (int i = 0; i < kMaxPasses; ++i)
            {
                // A clip at 4 of length 10 with period 4 gets the windows 4-8, 8-12 and 12-14.
                const double u = clip.start + i * period;
                if (u >= clipEnd - kEps)
                    break;
                const double windowEnd = std::min(clipEnd, u + period);
                // A zero or negative period ends the clip here instead of repeating on the spot.
                if (windowEnd - u <= kEps)
                    break;
                if (clip.loop > 0 && i >= clip.loop)
                    break;
                const double shift = u - clip.patOff;
                for (const auto& n : notes)
                {
                    const double d = n.start - clip.patOff;
                    // Keeps notes that sound inside the window, also those begun before it. The
                    // negated test skips a NaN start or length as well.
                    if (!(d < (windowEnd - u) - kEps && d + n.len > kEps))
                        continue;
                    auto& copy = out.emplace_back(n);
                    copy.start = u + d;
                    if (n.curveOrigin >= 0.0)
                        copy.curveOrigin = n.curveOrigin + shift;
                    // A note already under way starts at the window, while its curves still count
                    // from its real start. With offset 1 and a window at 4, a note at 0 of length
                    // 2 gets start 4, origin 3 and end 5.
                    if (d < -kEps)
                    {
                        copy.start = u;
                        if (n.curveOrigin < 0.0)
                            copy.curveOrigin = u + d;
                    }
                    if (n.endOverride >= 0.0)
                        copy.endOverride = n.endOverride + shift;
                    const double ownEnd = u + d + n.len;
                    if (d < -kEps && (copy.endOverride < 0.0 || copy.endOverride > ownEnd))
                        copy.endOverride = ownEnd;
                    // The length stays whole, so the override does the cutting: in window 4-8 with
                    // offset 0, a note at 3 of length 2 starts at 7 and ends at 8. An earlier end
                    // is kept.
                    if (copy.start + copy.len > windowEnd + kEps
                        && (copy.endOverride < 0.0 || copy.endOverride > windowEnd))
                        copy.endOverride = windowEnd;
                    // The pass number gives every repeat of a source note its own id.
                    copy.id = ids.idFor({ clip.id, i, n.id });
                }
            }
        }
    }
    // The lanes come from the first track's first clip alone, even when it is muted or of the
    // other kind.
    if (!list.tracks.empty() && !list.tracks.front().clips.empty())
        if (const auto* first = list.findPattern(list.tracks.front().clips.front().pat);
            first != nullptr && first->sequence != nullptr)
            target.setCCLanes(first->sequence->getCCLanes());
    target.setNotesKeepingIds(out);
    return static_cast<int>(out.size());
}

// Pattern mode's copy of one pattern.
inline void referencePatternCopy(ReferenceNoteIds& ids, Pattern& pattern, NoteSequence& target)
{
    NoteList copy;
    for (const auto& n : pattern.sequence->getNotes())
    {
        auto& c = copy.emplace_back(n);
        // The -1 stands where a clip id would, and the pattern id takes the place of the pass.
        c.id = ids.idFor({ -1, pattern.id, n.id });
    }
    target.setNotesKeepingIds(copy);
    target.setCCLanes(pattern.sequence->getCCLanes());
}

// One note as the audio side reads it: every stored value, and the ones the store does not
// write (id, times, flags).
inline std::string describePlayedNote(const NoteData& n)
{
    std::ostringstream s;
    // Seventeen digits tell any two different doubles apart.
    s.precision(17);
    s << "id " << n.id << " start " << n.start << " len " << n.len << " end " << n.endOverride << " origin "
      << n.curveOrigin << " solo " << n.solo << " ghost " << n.ghosted << " captured " << n.captured << " changed "
      << int(n.curvesChanged) << " chop " << n.chop << " | " << writeNotesXml(n)->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return s.str();
}

// What the audio side gets from a sequence: the published notes, the playback entries in their
// order (chopped notes by their pieces), the index's answers as the block asks them, and the
// lanes.
inline std::vector<std::string> describePlayback(NoteSequence& sequence)
{
    std::vector<std::string> out;
    {
        const auto snapshot = sequence.acquireSnapshot();
        for (const auto& n : snapshot.notes())
            out.push_back("note " + describePlayedNote(n));
        const auto& playback = snapshot.playback();
        for (const auto* n : playback.notes)
            out.push_back("plays " + describePlayedNote(*n) + " found at "
                          + std::to_string(playback.index.findById(n->id)));
        for (double x = -1.0; x < 40.0; x += 0.125)
        {
            std::string line = "at " + std::to_string(x) + ":";
            // Both queries answer through results(), so the first answer is written out before the
            // second is asked.
            const int starting = playback.index.collectStartingIn(x, x + 0.125);
            for (int i = 0; i < starting; ++i)
                line += " s" + std::to_string(playback.index.results()[i]);
            const int spanning = playback.index.collectSpanning(x);
            for (int i = 0; i < spanning; ++i)
                line += " p" + std::to_string(playback.index.results()[i]);
            out.push_back(line);
        }
    }
    for (const auto& lane : sequence.getCCLanes())
    {
        std::ostringstream s;
        s << "lane " << lane.id << " cc " << lane.cc << " ch " << lane.ch << " points " << lane.points.size();
        for (const auto& p : lane.points)
            s << " " << p.t << ":" << p.v;
        out.push_back(s.str());
    }
    return out;
}

inline void expectSamePlayback(NoteSequence& got, NoteSequence& reference, const std::string& step)
{
    const auto a = describePlayback(got);
    const auto b = describePlayback(reference);
    // The loop indexes both lists by the first one's size, so the sizes must match first.
    ASSERT_EQ(a.size(), b.size()) << step;
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << step << " #" << i;
}

}  // namespace tq::test
