/*
 * Creates, looks up, retires and resets the patterns, tracks and clips of an arrangement. Items
 * are appended either with the next number of a counter or with an id given by the caller, which
 * then pushes the counter past it so that later automatic ids do not collide. Clearing moves
 * patterns to the retired list instead of destroying them, and binding the main sequence builds on
 * the same adding and resetting steps.
 */
#include "model/playback/PatternList.h"

#include <algorithm>
#include <limits>

namespace tq
{
namespace
{

// counter = max(counter, id + 1), without overflowing at the top of the range.
void raiseCounterAbove(std::int32_t& counter, int id) noexcept
{
    // The sum is made in 64 bits: id 2147483647 gives 2147483648, which is cut back to 2147483647
    // instead of wrapping to a negative counter.
    const auto above = std::min<std::int64_t>(static_cast<std::int64_t>(id) + 1,
                                              std::numeric_limits<std::int32_t>::max());
    if (above > counter)
        counter = static_cast<std::int32_t>(above);
}

}  // namespace

void TrackEntry::sortArrangementEntries()
{
    std::stable_sort(clips.begin(), clips.end(),
                     [](const PatternClip& a, const PatternClip& b) { return a.start < b.start; });
}

// The own sequence is destroyed first, so `other` must not be that sequence, and pointers to it
// end here. The cached bounds describe the old notes and are marked invalid.
void Pattern::setSequence(NoteSequence* other)
{
    ownSequence.reset();
    sequence = other;
    cacheValid = false;
}

Pattern* PatternList::findPattern(int id) const noexcept
{
    for (const auto& p : patterns)
        if (p->id == id)
            return p.get();
    return nullptr;
}

Pattern* PatternList::findAdoptedPattern() const noexcept
{
    for (const auto& p : patterns)
        if (!p->hasOwnSequence())
            return p.get();
    return nullptr;
}

// Does not check for an id already in use; with duplicates, findPattern returns the one added
// first. Lengths below kMinPatternLength are raised to it.
Pattern& PatternList::appendPattern(int id, const std::string& name, double length)
{
    auto p = std::make_unique<Pattern>();
    p->id = id;
    p->name = name;
    p->ownSequence = std::make_unique<NoteSequence>();
    p->sequence = p->ownSequence.get();
    p->len = std::max(length, kMinPatternLength);
    patterns.push_back(std::move(p));
    changed = true;
    // Patterns are held by pointer, so this reference survives later growth of the vector, unlike
    // those to tracks and clips.
    return *patterns.back();
}

Pattern& PatternList::addPattern(const std::string& name, double length)
{
    const int id = nextPatternId++;
    return appendPattern(id, name.empty() ? "Pattern " + std::to_string(id) : name, length);
}

Pattern& PatternList::addPatternWithId(int id, const std::string& name, double length)
{
    auto& p = appendPattern(id, name, length);
    raiseCounterAbove(nextPatternId, id);
    return p;
}

TrackEntry& PatternList::appendTrack(int id, const std::string& name)
{
    TrackEntry t;
    t.id = id;
    t.name = name.empty() ? "Track " + std::to_string(id) : name;
    tracks.push_back(std::move(t));
    changed = true;
    return tracks.back();
}

TrackEntry& PatternList::addTrack(const std::string& name)
{
    const int id = nextTrackId++;
    return appendTrack(id, name);
}

TrackEntry& PatternList::addTrackWithId(int id, const std::string& name)
{
    auto& t = appendTrack(id, name);
    raiseCounterAbove(nextTrackId, id);
    return t;
}

PatternClip& PatternList::addClip(TrackEntry& track, int clipId, int patternId)
{
    PatternClip c;
    c.id = clipId;
    c.pat = patternId;
    track.clips.push_back(std::move(c));
    raiseCounterAbove(nextClipId, clipId);
    changed = true;
    return track.clips.back();
}

// The retired patterns are ordered oldest first, so the excess is erased from the front: 60
// retired and 10 more make 70, and the first 6 are destroyed.
void PatternList::collectPatterns()
{
    for (auto& p : patterns)
        retiredPatterns.push_back(std::move(p));
    // The moved-from entries are null and must go, since the lookups dereference every entry.
    patterns.clear();
    if (retiredPatterns.size() > static_cast<size_t>(kMaxRetiredPatterns))
    {
        const auto excess = retiredPatterns.size() - static_cast<size_t>(kMaxRetiredPatterns);
        retiredPatterns.erase(retiredPatterns.begin(), retiredPatterns.begin() + static_cast<std::ptrdiff_t>(excess));
    }
}

void PatternList::clearAll()
{
    collectPatterns();
    tracks.clear();
    markers.clear();
    // Ids start again at 1, so a new pattern can have the same id as a retired one; findPattern
    // searches only the current patterns.
    nextTrackId = 1;
    nextClipId = 1;
    nextPatternId = 1;
    armed = 0;
    changed = true;
}

void PatternList::resetToDefault(double length)
{
    clearAll();
    addPattern("Pattern 1", std::max(length, 4.0));
    addTrack("MAIN");
    changed = true;
}

void PatternList::bindMainSequence(NoteSequence& mainSequence)
{
    constexpr double kBoundPatternLength = 16.0;
    if (patterns.empty())
        resetToDefault(kBoundPatternLength);

    if (findAdoptedPattern() == nullptr)
    {
        // Only a sequence with nothing in it is given up; lanes or stored states keep it.
        const NoteSequence& own = *patterns.front()->ownSequence;
        const auto states = own.getStates();
        if (own.getNumNotes() == 0 && own.getCCLanes().empty() && (states == nullptr || states->empty()))
            patterns.front()->setSequence(&mainSequence);
        else
            addPattern("", kBoundPatternLength).setSequence(&mainSequence);
    }
    changed = true;
}

}  // namespace tq
