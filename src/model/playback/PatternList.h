#pragma once

// The arrangement of a sketch: patterns (each playing its own note sequence or one owned
// elsewhere), tracks whose clips place patterns on the timeline, and markers.
//
// The list has no lock of its own; the editor, the playlist view and the sketch reader and
// writer use it on the message thread. Patterns leave the list only through collectPatterns()
// and stay alive among the retired patterns until 64 newer ones have followed them, so a
// pointer to a retired pattern or its sequence stays valid until then.

#include "model/NoteData.h"
#include "model/NoteSequence.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tq
{

// One cue of a recorded take.
struct TakeCue
{
    std::int32_t idx = -1;
    double arm = 0.0;
    double rel = -1.0;
    std::int32_t nn = -1;
    std::int32_t ch = -1;
    std::int32_t vel = 100;
};

// One clip on a track: a stretch of the timeline that plays a pattern.
struct PatternClip
{
    std::int32_t id = 0;
    std::string name;
    Argb col = 0;             // 0: none
    std::int32_t kind = 0;    // 1 trigger clip, 0 ordinary clip
    bool hasTake = false;
    std::vector<TakeCue> cues;
    std::int32_t srcPat = 0;  // source pattern of the take
    double takeLen = 4.0;     // beats
    double start = 0.0;       // beats
    double len = 4.0;         // beats
    std::int32_t pat = 0;     // pattern played
    double patOff = 0.0;      // beats into the pattern
    std::int32_t loop = 1;    // repeats of the pattern; 0 repeats until the clip ends
    bool muted = false;
};

struct TrackEntry
{
    std::int32_t id = 0;
    std::string name;
    Argb col = 0;  // 0: none
    std::vector<PatternClip> clips;
    bool mute = false;
    bool solo = false;

    // Puts the clips in start order; clips with equal starts keep their order.
    void sortArrangementEntries();
};

struct ArrangementMarker
{
    double beat = 0.0;
    std::string name;
    std::int32_t tsn = 4;  // time-signature numerator
    std::int32_t tsd = 4;  // time-signature denominator
};

struct Pattern
{
    std::int32_t id = 0;
    std::string name;
    Argb col = 0;                              // 0: none
    std::unique_ptr<NoteSequence> ownSequence;  // may be empty
    NoteSequence* sequence = nullptr;          // own sequence, or one owned elsewhere
    double len = 4.0;                          // beats
    double contentEnd = 0.0;                   // cached largest note end
    double lastNoteStart = 0.0;                // cached largest note start
    std::int64_t cachedRevision = 0;
    bool cacheValid = false;
    bool trig = false;                         // trigger pattern

    bool hasOwnSequence() const noexcept { return ownSequence != nullptr; }

    // Plays a sequence owned elsewhere; the own sequence, if any, is destroyed.
    void setSequence(NoteSequence* other);

    // Fills contentEnd and lastNoteStart from the notes when the sequence's revision moved.
    void refreshContentBounds();
    // The beats the pattern occupies when placed: its length, or its content taken up to the
    // next whole grid when a note starts at or after the length.
    double getPlayLength(double grid);
    // The beat distance between two passes of the pattern inside the clip.
    double getLoopPeriod(const PatternClip& clip);
};

class PatternList
{
public:
    static constexpr int kMaxRetiredPatterns = 64;
    static constexpr double kMinPatternLength = 0.25;

    std::vector<std::unique_ptr<Pattern>> patterns;
    std::vector<std::unique_ptr<Pattern>> retiredPatterns;  // oldest first
    std::vector<TrackEntry> tracks;
    std::vector<ArrangementMarker> markers;
    std::int32_t nextPatternId = 1;
    std::int32_t nextClipId = 1;
    std::int32_t nextTrackId = 1;
    std::int32_t armed = 0;
    bool changed = true;

    Pattern* findPattern(int id) const noexcept;
    // The first pattern bound to a sequence owned elsewhere, or null.
    Pattern* findAdoptedPattern() const noexcept;

    std::vector<TrackEntry>& getTracks() noexcept { return tracks; }
    const std::vector<TrackEntry>& getTracks() const noexcept { return tracks; }
    std::vector<ArrangementMarker>& getMarkers() noexcept { return markers; }
    const std::vector<ArrangementMarker>& getMarkers() const noexcept { return markers; }
    int getNextId() const noexcept { return nextPatternId; }

    // A new pattern with its own empty sequence; an empty name becomes "Pattern <id>".
    Pattern& addPattern(const std::string& name, double length);
    // The same with the given id and the name as given; raises nextPatternId above the id.
    Pattern& addPatternWithId(int id, const std::string& name, double length);

    // The returned track stays valid until the track list changes.
    TrackEntry& addTrack(const std::string& name);
    TrackEntry& addTrackWithId(int id, const std::string& name);

    // Appends a clip with default values; raises nextClipId above the clip id. The returned
    // clip stays valid until the track's clip list changes.
    PatternClip& addClip(TrackEntry& track, int clipId, int patternId);

    // Retires every pattern; the oldest retired ones beyond 64 are destroyed.
    void collectPatterns();
    // Retires the patterns, drops tracks and markers and resets the counters.
    void clearAll();
    // A new clip of the pattern on the track (start below 0 becomes 0, length at least 0.25);
    // the track is sorted by start afterwards. Valid until the track's clip list changes.
    PatternClip& placeClip(TrackEntry& track, int patternId, double startBeat, double lengthBeats);
    // The other clips of the track give way to the clip `clipId` where they lie under it: one it
    // covers goes, one it overlaps is cut back to its edge, one that holds it on both sides
    // keeps its two ends as two clips. Nothing stays hidden under the clip; the track is sorted.
    void clearUnderClip(TrackEntry& track, int clipId);
    // Destroys the retired patterns and their sequences.
    void purgeRetiredPatterns();

    // clearAll, then "Pattern 1" of max(length, 4) beats and the track "MAIN".
    void resetToDefault(double length);

    // Makes sure one pattern plays the main sequence: an empty list is reset to its default
    // (16 beats) first; a pattern already bound elsewhere is left as it is; otherwise the first
    // pattern is bound when its own sequence holds no notes, lanes or stored states, else a new
    // pattern of 16 beats is added and bound. Sets `changed`.
    void bindMainSequence(NoteSequence& mainSequence);

private:
    Pattern& appendPattern(int id, const std::string& name, double length);
    TrackEntry& appendTrack(int id, const std::string& name);
};

}  // namespace tq
