#pragma once

// The quantizer: pulls note starts (or the moment a scooping note arrives at its pitch) toward
// a straight or triplet grid, keeps chords together, optionally pulls ends toward a second
// grid and keeps a note's played end or midpoint.

#include "model/NoteData.h"

#include <cstdint>
#include <vector>

namespace tq
{

struct QuantizeSettings
{
    bool enabled = true;
    std::int32_t startDivision = 4;  // steps per beat: 1, 2, 4 or 8
    bool inferStart = true;          // "Auto" start grid
    std::int32_t endDivision = 4;
    bool inferEnd = true;            // "Auto" end grid
    std::int32_t tupletMode = 0;     // 0 straight, 1 triplet, 2 each note picks
    float startStrength = 0.8f;      // START
    float endStrength = 0.0f;        // END
    bool anchorEnd = false;          // the played end stays (before END pulls it)
    bool anchorMiddle = false;       // the played midpoint stays
    float window = 1.0f;             // catch window, in halves of the local grid gap
    bool chordLock = true;           // notes started together move together
    bool scoopAnchor = true;         // a scooping note is placed by its arrival
    float swing = 0.0f;              // middle grid point of each step pair at 0.5 + swing / 6
    bool humanize = false;
    float humanizeDrift = 12.0f;
    float humanizeJitter = 5.0f;
    float humanizeVelocity = 0.0f;
};

struct QuantizeResult
{
    std::vector<NoteData> notes;      // sorted by start
    std::vector<double> startShifts;  // new start minus old start, per note above
    std::int32_t startDivisionUsed = 4;
    std::int32_t endDivisionUsed = 4;
    std::int32_t chordNotes = 0;      // notes that moved with a chord: started together
    std::int32_t chordRuns = 0;       // the chords (runs of two or more starts within the window)
    std::int32_t smallestRun = 0;     // notes in the smallest and the largest of them
    std::int32_t largestRun = 0;
    std::int32_t movedNotes = 0;      // notes whose start or length changed
};

// Quantizes the notes; `tempoBpm` turns the scoop search's 160 ms into a note fraction. Notes
// whose start or length is not a number come back unchanged, after the others.
QuantizeResult quantizeNotes(std::vector<NoteData> notes, const QuantizeSettings& settings, double tempoBpm);

// The coarsest of 1, 2 (both only for more than three notes over at least two beats), 4 and 8
// steps per beat that puts at least 85 % of the starts (or ends) near a grid point; else 4.
std::int32_t inferQuantizeDivision(const std::vector<NoteData>& notes, const QuantizeSettings& settings,
                                   bool useEnds);

// The fraction of the note at which a scoop into its steady pitch arrives, searched up to
// `maxFraction` (0.025..0.6); 0 when the note does not scoop.
double findScoopArrival(const NoteData& note, double maxFraction);

}  // namespace tq
