#pragma once

// Notes from pitch evidence: a Viterbi pitch track over each frame's candidates, a median
// filter, and a walk over the frames that starts notes where the pitch is stable, splits them
// at onsets and confirmed pitch changes and ends them after an unvoiced gap. Each note's times
// are refined by the energy; its bends follow the track, simplified to 4 cents.

#include "analysis/ExtractTypes.h"
#include "analysis/SoundPassages.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tq
{

struct NoteBuildParams
{
    double sensitivity = 0.5;
    double minNoteMs = 40.0;
    double gapMs = 30.0;
    double glideCents = 120.0;
    // the analysed samples, when known: their high partials tell a key struck again
    const float* input = nullptr;
    std::int64_t inputCount = 0;
};

struct InputLevels;

class NoteBuilder
{
public:
    NoteBuilder (const PitchEvidence& evidence, const NoteBuildParams& params, double tempo, double startBeat,
                 const std::atomic<bool>* cancel);

    // The notes in start order; none for untimed evidence or when cancelled.
    static std::vector<ExtractedNote> build (const PitchEvidence& evidence, const NoteBuildParams& params, double tempo,
                                             double startBeat, const std::atomic<bool>* cancel);

    // One fractional MIDI pitch per frame, -1 for unvoiced frames (all -1 when cancelled).
    static std::vector<double> trackPitch (const PitchEvidence& evidence, const std::atomic<bool>* cancel);

    std::vector<ExtractedNote> run();

    bool isStable (int i, double* median = nullptr) const;
    bool glidesInto (int changeFrame, int confirmFrame, double from, double to) const;
    // Whether a change between two held pitches on different keys crossfades within the split reach.
    bool stepsBetweenRests (int changeFrame, double from, double to) const;
    // The frame where a leap's transition starts; `departs` gets the frame where the pitch left.
    int leavesAt (int changeFrame, double from, int* departs = nullptr) const;
    // The frame where a semitone step from frame s on (`step` semitones) began to move.
    int stepBegins (int s, double step) const;
    struct Jumpiness
    {
        double jumpiness = 1.0, range = 0.0;
    };
    Jumpiness measureJumpiness (int a, int b) const;
    void emitNote (int a, int b, double t0, double t1, bool hardStart, bool hardEnd);
    void endOnTheTrend (const std::vector<int>& inside, std::vector<ExtractedBendPoint>& points, double t0, double span,
                        double t1, int pitch) const;

    static double midiOf (double hz) noexcept;

private:
    bool isCancelled() const noexcept;
    bool voiced (int k) const noexcept { return track[static_cast<size_t> (k)] >= 0.0; }
    double trackWeight (int k) const noexcept;
    double frameTime (int k) const noexcept { return ev.pitchTime (k); }
    double energyTime (int k) const noexcept { return ev.energyTime (k); }
    // The energy time where the rise that frame k's onset marks begins.
    double onsetTime (int k) const noexcept;
    void findRises();
    bool soundsThrough (int a, int b) const noexcept;
    bool ringsOnItsKey (int from, int a, int b, double pitch) const;
    bool hasOwnFrame (int a, int b, double t0, double t1) const;
    bool startsAtRise (int s, double rise, double pitch, bool struck) const;
    // Whether frame k's onset (strong: over the detector's threshold) starts a note of its own;
    // `start` gets the new note's start time.
    bool attacksAgain (int from, int k, double pitch, bool strongOnset, double* start = nullptr) const;
    // The frame of the first onset over the threshold and stronger than frame k's within one
    // pitch window after it, in the same sound (no gap between); -1 when none.
    int strongerOnsetAhead (int k) const;
    // That onset's frame when it starts a note of its own (`attacksAgain`) in the note begun at
    // `from` on `pitch`; -1 otherwise. The weaker attack gives way to it.
    int strongerAttackAhead (int from, int k, double pitch) const;
    // A short note read at a partial's fundamental joins the note on that partial that follows it.
    void joinPartialReadings();
    // A note taking over from one on another key begun where its key came to outsound the other.
    void startAtKeyChanges();
    // A note on another key begun where its key's partials climbed out from under the other tone.
    void startAtKeyRises();
    // A note on another key begun where its key's partials climbed from their floor under the
    // other tone, when that tone rang on as loud and the climb was slow (`NoteBuilderSungStarts`).
    void startAtKeyClimbs();
    // Each note keyed on the pitch its second half holds, read against the tuning the other
    // notes held on its key: a sung tone scoops into its key over much of a short note
    // (`NoteBuilderSungStarts`).
    void keyByHeldPitch();
    // A note bent a semitone over part of it, each part held steady and its key's partials
    // leading there, split where the second key comes to outsound the first (`NoteBuilderSungStarts`).
    void splitSemitoneSteps();
    // A note on another key begun in a climb out of the tone before's beat, before its own
    // partials came in, begun where they came in (`NoteBuilderOwnAttacks`).
    void startAtOwnAttacks();
    // Over a recording's noise floor, two notes on one key with no attack between them, where
    // the key's partials stood over the floor all through the break and came back no louder: one
    // held note whose pitch frames lost it as it sank towards the noise (`NoteBuilderNoiseHolds`).
    void joinHeldOverNoise();
    // A note begun at the second rise of an attack that rose twice begun at the first.
    void startAtFirstRises();
    // A quiet note under the release of the note before begun at its first frames that read its
    // key clearly but were left unvoiced for their level (`NoteBuilderOwnAttacks`).
    void startAtUnsureFrames();
    // A soft key held steady, its frames clear but unsure for their level, voiced on its pitch
    // (`NoteBuilderSteadyTones`).
    void voiceSteadyTones();
    // A quiet note under the release of the note before begun where its key's partials climbed
    // (`NoteBuilderOwnAttacks`).
    void startAtQuietAttacks();
    // Whether an onset over the threshold rises within 20 ms of t (seconds into the input).
    bool startsAtAnAttack (double t) const;
    // A short note on the second, third or fourth partial of the note that follows it at once,
    // over which that note's key sounds, was that note's start read on a strong partial.
    void joinUpperPartialStarts();
    // A short note an octave, a twelfth or two octaves under the note that follows it at once,
    // whose own partials lie far under that key's, was that note's start read at the period it
    // shared with the note before's release (`NoteBuilderFundamentalMisreads`).
    void joinMisreadFundamentals();
    // In a sound that swells slowly, the notes that follow another begun where it was let go
    // (`startsAtReleases`).
    void startAtReleases (const InputLevels& in);
    // A held note bowed again while it rings split there (`rebowedStarts`).
    void splitRebowed (const InputLevels& in);
    // A held note whose attack sounds again while it rings split there.
    void splitRepeatedAttacks (const InputLevels& in);
    // A held note whose key is struck again while it sounds (a stroke's burst between its
    // partials, `BetweenPartials::strokes`) split there.
    void splitAtStrokeBursts (const InputLevels& in);
    // A held note whose key is struck again quietly under its release split there, or, where the
    // walk ended it at or before the strike, a note begun there (`NoteBuilderReleaseStrikes`).
    void splitAtReleaseStrikes (const InputLevels& in);
    // Two notes on one key, the second following at once, where the level came back without an
    // attack (`comesBackWithoutAttack`) and no stroke's burst sounds between its partials there
    // (`BetweenPartials`, read from 50 ms after the first note's start): one held note that
    // swelled; where a tone clear between its partials shows no burst (two voices beating), the
    // second may follow within 50 ms and the level climb back sooner (`beatSooner`).
    void joinSwells (const InputLevels& in);

    const PitchEvidence& ev;
    NoteBuildParams params;
    double tempo, startBeat;
    const std::atomic<bool>* cancel;
    bool stopped = false;

    int count = 0;
    double rate = 0.0, hopTime = 0.0;
    int gapFrames = 1, stableFrames = 3, splitReach = 2, confirmFrames = 3, lookAheadFrames = 4, trimMargin = 2;
    int smoothingRadius = 1, stepLag = 1, energyLag = 0;
    double stepScale = 1.0, onsetThreshold = 1.5, glideLimit = 1.2, halfWindow = 0.0, totalTime = 1e9;
    std::vector<double> track;
    double beginPitch = 0.0;  // the open note's pitch when it was begun
    int misreadUntil = -1;  // the open note's frames before it may read misreadOf or misreadBefore an octave or more down
    double misreadOf = 0.0, misreadBefore = 0.0;
    double splitFrom = 0.0;  // the pitch of the note a pitch split ended
    std::vector<int> riseFrom;  // per frame, the first frame of the energy rise it lies in
    std::vector<double> hopDb;  // per frame, its hop block's level
    std::vector<double> brightDb;  // per frame, its hop block's `brightLevelDb` (empty without the input)
    std::vector<SoundPassage> passages;  // in frames: where one sound gives way to another (`soundPassages`)
    std::vector<char> passageDipsInside;  // per passage, its attacks out of silence dip inside themselves (`attacksDipInside`)
    std::vector<char> passageDecays;  // per passage, its attacks die away as a struck or plucked string's do
    // those of the passage that holds frame k
    bool dipsInsideAttacks (int k) const { return flagAt (passageDipsInside, k); }
    bool attacksDecay (int k) const { return flagAt (passageDecays, k); }
    bool flagAt (const std::vector<char>& flags, int k) const
    {
        return static_cast<size_t> (passageAt (passages, k)) < flags.size() && flags[static_cast<size_t> (passageAt (passages, k))] != 0;
    }
    std::vector<char> dipMark;  // per frame, whether a slow return out of a dip comes back there
    std::vector<ExtractedNote> notes;
};

} // namespace tq
