#pragma once

// Scale types, pitch-class masks and note spelling. Pure functions, no state, no locks.
//
// Pitch classes are 0..11 from C; inputs outside that range are reduced with a true modulo.
// Masks are relative to the root: bit i is the pitch class i semitones above it. Letters are
// 0..6 for C D E F G A B; accidentals run from -2 (double flat) to 2 (double sharp).

#include <array>
#include <cstdint>

namespace tq
{

struct ScaleTableRow
{
    const char* name;
    const char* shortName;
    std::array<int, 12> flags;  // 1 where the interval belongs to the scale
};

inline constexpr int kNumScaleTypes = 12;

// Indexed 0..11; callers clamp a stored scale index before use.
inline constexpr std::array<ScaleTableRow, kNumScaleTypes> ScaleTable = { {
    { "Major (Ionian)", "Maj", { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1 } },
    { "Natural Minor", "Min", { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0 } },
    { "Dorian", "Dor", { 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0 } },
    { "Phrygian", "Phr", { 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0 } },
    { "Lydian", "Lyd", { 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1 } },
    { "Mixolydian", "Mix", { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0 } },
    { "Locrian", "Loc", { 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0 } },
    { "Harmonic Minor", "HMi", { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1 } },
    { "Melodic Minor", "MMi", { 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1 } },
    { "Pentatonic Maj", "PMj", { 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0 } },
    { "Pentatonic Min", "PMn", { 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0 } },
    { "Blues", "Blu", { 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0 } },
} };

inline constexpr std::uint16_t kMajorScaleMask = 0xAB5;
inline constexpr std::uint16_t kNaturalMinorMask = 0x5AD;

// Semitone of each letter in C major.
inline constexpr std::array<int, 7> kLetterSemitones = { 0, 2, 4, 5, 7, 9, 11 };

// Input of analyseScale.
struct ScaleSettings
{
    int root = 0;            // any integer, reduced to a pitch class
    bool rootFlat = false;   // spell a black-key root as a flat
    std::uint16_t mask = 0;  // relative to the root
    bool enabled = false;
};

// Spelling of a key.
struct ScaleInfo
{
    ScaleInfo() noexcept { letters.fill(-1); accidentals.fill(0); }

    std::array<int, 12> letters;      // by absolute pitch class; -1 when not spelled
    std::array<int, 12> accidentals;  // with each letter; 0 where not spelled
    bool preferFlats = false;         // name notes outside the spelled ones with flats
    int root = 0;                     // 0..11
    int rootLetter = 0;               // 0..6
    int rootAccidental = 0;           // -1..1
    bool enabled = false;
    std::uint16_t mask = 0;           // 0 when not enabled
};

using SpelledLetters = std::array<int, 12>;
using SpelledAccidentals = std::array<int, 12>;

int reducePitchClass(int pc) noexcept;

std::uint16_t pitchClassMaskFromFlags(const ScaleTableRow& row) noexcept;

// Whether `pitch` belongs to scale type `scaleIndex` (clamped to 0..11) on `root`.
bool scaleContainsPitch(int scaleIndex, int root, int pitch) noexcept;

// The seven-note scale a mask is spelled after: itself when it has seven notes, else major
// when it holds the major third, else natural minor.
std::uint16_t referenceScaleMask(std::uint16_t mask) noexcept;

// Spells one pitch class on its own: white keys natural, black keys as the sharp of the white
// key below or, with preferFlat, the flat of the white key above.
void majorScaleDegree(int pc, bool preferFlat, int& letter, int& accidental) noexcept;

// Spells a seven-note scale with one letter per note, writing only its pitch classes. Returns
// the total number of accidentals, or -1 when the mask has not seven notes or a note would
// need more than a double accidental.
int spellScale(int root, int rootLetter, std::uint16_t mask, SpelledLetters& letters,
               SpelledAccidentals& accidentals) noexcept;

// Sets preferFlats and returns true when flats and sharps differ in number; false on a tie.
bool decideSharpsOrFlats(const SpelledLetters& letters, const SpelledAccidentals& accidentals,
                         bool& preferFlats) noexcept;

ScaleInfo analyseScale(const ScaleSettings& settings) noexcept;

// Whether a black-key root reads better as a flat for this scale (0: major); ties go to sharps.
bool prefersFlatSpelling(int root, std::uint16_t mask) noexcept;

}  // namespace tq
