#pragma once

// Notes drawn once into small images and blitted on later paints. An image belongs to one shared
// note (held by the entry, so its address is not reused while the entry lives) and to the view
// inputs it was drawn with; any change of those inputs draws the note again. The image of a note
// that was only moved (a new shared note of the same id that differs in its start and key alone)
// is handed on to the moved note: it is drawn relative to the note's place. Entries of a few
// earlier versions of a note stay findable by its id, so a note dragged back and forth finds the
// image of each quarter-pixel position it has had.

#include "model/ReleaseLater.h"
#include "model/SharedNotes.h"
#include "pianoroll/paint/notes/RollSpritePieces.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tq
{

struct NoteSpriteCache
{
    // Everything about a note's image that is not the note itself.
    struct Key
    {
        std::uint64_t view = 0;   // the roll-wide inputs, see PianoRollEditor::noteSpriteViewKey
        std::uint64_t label = 0;  // hash of the name drawn on the note
        std::uint8_t phaseX = 0, phaseY = 0;  // sub-pixel position in quarter pixels
        bool selected = false, holdLeft = false, holdRight = false;
        bool operator== (const Key& o) const
        {
            return view == o.view && label == o.label && phaseX == o.phaseX && phaseY == o.phaseY
                   && selected == o.selected && holdLeft == o.holdLeft && holdRight == o.holdRight;
        }
    };

    struct Entry
    {
        NotePtr note;
        Key key;
        SpritePieces image;             // the drawn note, cut to what it covers; none when it drew nothing
        juce::Point<int> offset;        // image top-left from the note's anchor pixel
        bool direct = false;            // reaches past the estimated area: always drawn directly
        bool decorated = false;         // the drawing reached the handles, drawn live after the image
        bool seen = false;              // painted once with seenKey, not yet drawn into an image
        Key seenKey;
        std::vector<std::pair<int, float>> lfoTops;  // segment, top of the curve relative to the note's row
        // The note's quiet point markers, drawn once into an image and stamped after every body.
        SpritePieces markers;
        juce::Point<int> markersOffset;  // image top-left from the note's whole-pixel origin
        std::uint64_t markersKey = 0;    // inputs the markers were drawn with; 0: none drawn
        bool markersDirect = false;      // they reach past their estimated area: drawn directly
        size_t bytes = 0;
        std::list<const NoteData*>::iterator lru;
    };

    // Off: every note is drawn directly (tests compare both).
    bool enabled = true;
    // Set while a note is drawn into its image; decorated when that drawing reached the handles.
    bool rendering = false;
    bool decorated = false;
    // The image memory kept; the least recently drawn images go first.
    size_t maxBytes = size_t { 64 } << 20;
    // Notes whose image would exceed this many pixels are drawn directly.
    static constexpr int maxPixels = 384 * 384;

    std::unordered_map<const NoteData*, Entry> entries;
    std::list<const NoteData*> lru;  // most recent first
    std::unordered_map<int, std::vector<const NoteData*>> byId;  // the notes with entries, by id
    size_t bytes = 0;
    int drawn = 0, blitted = 0;  // images drawn and blitted so far
    size_t evictions = 0;        // entries dropped for memory so far
    std::uint64_t view = 0;  // the view key of the cached images; a new one empties the cache

    // Position of every shared note of the roll's list, to find its owner on a miss.
    std::unordered_map<const NoteData*, size_t> index;
    const void* indexStorage = nullptr;
    size_t indexSize = 0;
    std::int64_t indexVersion = -1;

    Entry* find (const NoteData* n)
    {
        const auto it = entries.find (n);
        if (it == entries.end())
            return nullptr;
        lru.splice (lru.begin(), lru, it->second.lru);
        return &it->second;
    }

    Entry& insert (const NoteData* n, NotePtr owner)
    {
        auto [it, added] = entries.try_emplace (n);
        if (added)
        {
            lru.push_front (n);
            it->second.lru = lru.begin();
            remember (n);
        }
        else
        {
            lru.splice (lru.begin(), lru, it->second.lru);
            bytes -= it->second.bytes;
            it->second.image = {};
            it->second.bytes = 0;
            it->second.lfoTops.clear();
            it->second.markers = {};
            it->second.markersKey = 0;
            it->second.markersDirect = false;
            it->second.direct = false;
            it->second.seen = false;
        }
        it->second.note = std::move (owner);
        return it->second;
    }

    void account (Entry& e, size_t newBytes)
    {
        e.bytes = 0;
        grow (e, newBytes);
    }

    // Adds memory to an entry just found or inserted (the most recent one).
    void grow (Entry& e, size_t more)
    {
        e.bytes += more;
        bytes += more;
        // Evict from the old end, never the entry just drawn (it is at the front).
        while (bytes > maxBytes && lru.size() > 1)
        {
            const auto* victim = lru.back();
            lru.pop_back();
            const auto it = entries.find (victim);
            bytes -= it->second.bytes;
            forgetId (victim);
            entries.erase (it);
            ++evictions;
        }
    }

    // Drops every image. Letting go of many images takes milliseconds: the entries wait in
    // `retired` until the paint is done with its images (the sprite helpers may still draw
    // with the notes), then go to `release`.
    void clear()
    {
        if (! entries.empty())
            retired.push_back (std::move (entries));
        entries.clear();
        lru.clear();
        byId.clear();
        bytes = 0;
    }

    // The notes of this id with entries, the most recent first (earlier versions of the note).
    const std::vector<const NoteData*>* versionsOf (int id) const
    {
        const auto it = byId.find (id);
        return it != byId.end() ? &it->second : nullptr;
    }

    // Hands the entry of `from` over to `to` (its owner), most recent first.
    Entry& move (const NoteData* from, const NoteData* to, NotePtr owner)
    {
        auto node = entries.extract (from);
        node.key() = to;
        auto& e = entries.insert (std::move (node)).position->second;
        *e.lru = to;
        lru.splice (lru.begin(), lru, e.lru);
        forgetId (from);
        remember (to);
        retiredNotes.push_back (std::move (e.note));
        e.note = std::move (owner);
        ++moved;
        return e;
    }
    size_t moved = 0;  // images handed on to moved notes so far
    // Versions of a note kept findable by its id.
    static constexpr size_t maxVersions = 4;
    void remember (const NoteData* n)
    {
        auto& versions = byId[n->id];
        versions.erase (std::remove (versions.begin(), versions.end(), n), versions.end());
        versions.insert (versions.begin(), n);
        if (versions.size() > maxVersions)
            versions.pop_back();
    }
    void forgetId (const NoteData* n)
    {
        const auto it = byId.find (n->id);
        if (it == byId.end())
            return;
        auto& versions = it->second;
        versions.erase (std::remove (versions.begin(), versions.end(), n), versions.end());
        if (versions.empty())
            byId.erase (it);
    }

    // Hands the retired entries over to be let go of off this thread.
    void releaseRetired()
    {
        if (! retired.empty())
            release.hand (std::move (retired));
        retired.clear();
        if (! retiredNotes.empty())
            release.hand (std::move (retiredNotes));
        retiredNotes.clear();
    }
    std::vector<std::unordered_map<const NoteData*, Entry>> retired;
    // The earlier versions of moved notes, let go of with the retired entries.
    std::vector<NotePtr> retiredNotes;
    ReleaseLater release;
};

} // namespace tq
