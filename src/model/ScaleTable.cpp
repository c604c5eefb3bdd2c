/*
 * Spells scales: decides which letter and accidental name each pitch class, and whether sharps or
 * flats suit the scale. Scales travel as 12-bit masks whose bit i is the note i semitones above
 * the root, while the spelled arrays are indexed by absolute pitch class. analyseScale names the
 * root, spells a seven-note reference scale from that letter, copies the notes the mask holds and
 * then counts accidentals. prefersFlatSpelling instead spells the scale from both names of a
 * black-key root and compares the totals.
 */
#include "model/ScaleTable.h"

#include <algorithm>
#include <cstdlib>

namespace tq
{

namespace
{

int mod(int x, int m) noexcept
{
    // The remainder takes the sign of x, so -1 gives -1 here and 11 after the correction.
    const int r = x % m;
    return r < 0 ? r + m : r;
}

int countScaleNotes(std::uint16_t mask) noexcept
{
    int n = 0;
    for (int i = 0; i < 12; ++i)
        if ((mask >> i) & 1)
            ++n;
    return n;
}

bool isWhiteKey(int pc) noexcept
{
    return std::find(kLetterSemitones.begin(), kLetterSemitones.end(), pc) != kLetterSemitones.end();
}

// Needs a white key: for another pitch class the search ends one past the last letter.
int letterOfWhiteKey(int pc) noexcept
{
    return static_cast<int>(std::find(kLetterSemitones.begin(), kLetterSemitones.end(), pc) - kLetterSemitones.begin());
}

}  // namespace

int reducePitchClass(int pc) noexcept
{
    return mod(pc, 12);
}

std::uint16_t pitchClassMaskFromFlags(const ScaleTableRow& row) noexcept
{
    std::uint16_t mask = 0;
    for (int i = 0; i < 12; ++i)
        if (row.flags[static_cast<std::size_t>(i)] != 0)
            mask = static_cast<std::uint16_t>(mask | (1u << i));
    return mask;
}

bool scaleContainsPitch(int scaleIndex, int root, int pitch) noexcept
{
    const auto& row = ScaleTable[static_cast<std::size_t>(std::clamp(scaleIndex, 0, kNumScaleTypes - 1))];
    // Adding 12 keeps the offset from the root positive: pitch 61 with root 2 gives 1 - 2 + 12 =
    // 11.
    return row.flags[static_cast<std::size_t>(mod(mod(pitch, 12) - root + 12, 12))] == 1;
}

std::uint16_t referenceScaleMask(std::uint16_t mask) noexcept
{
    // Seven notes can take one letter each, so such a scale is its own reference; others borrow
    // major or minor by their major third (bit 4).
    if (countScaleNotes(mask) == 7)
        return mask;
    return (mask & (1u << 4)) != 0 ? kMajorScaleMask : kNaturalMinorMask;
}

void majorScaleDegree(int pc, bool preferFlat, int& letter, int& accidental) noexcept
{
    pc = mod(pc, 12);
    if (isWhiteKey(pc))
    {
        letter = letterOfWhiteKey(pc);
        accidental = 0;
    }
    else if (preferFlat)
    {
        letter = letterOfWhiteKey(pc + 1);
        accidental = -1;
    }
    else
    {
        letter = letterOfWhiteKey(pc - 1);
        accidental = 1;
    }
}

// Gives successive scale notes successive letters and returns the sum of accidental sizes, or -1.
// A failure midway leaves the arrays partly written, so callers refill them before the next
// attempt.
int spellScale(int root, int rootLetter, std::uint16_t mask, SpelledLetters& letters,
               SpelledAccidentals& accidentals) noexcept
{
    if (countScaleNotes(mask) != 7)
        return -1;

    int total = 0;
    int k = 0;
    for (int i = 0; i < 12; ++i)
    {
        if (((mask >> i) & 1) == 0)
            continue;
        const int letter = mod(rootLetter + k, 7);
        ++k;
        const int q = mod(root + i, 12);
        // The difference is wrapped to -5..6, so pitch class 6 on a letter at 7 gives 11, then -1:
        // one flat.
        int diff = mod(q - kLetterSemitones[static_cast<std::size_t>(letter)], 12);
        if (diff >= 7)
            diff -= 12;
        if (diff < -2 || diff > 2)
            return -1;
        letters[static_cast<std::size_t>(q)] = letter;
        accidentals[static_cast<std::size_t>(q)] = diff;
        total += std::abs(diff);
    }
    return total;
}

bool decideSharpsOrFlats(const SpelledLetters& letters, const SpelledAccidentals& accidentals,
                         bool& preferFlats) noexcept
{
    int flats = 0;
    int sharps = 0;
    for (std::size_t q = 0; q < 12; ++q)
    {
        if (letters[q] < 0)
            continue;
        if (accidentals[q] < 0)
            ++flats;
        else if (accidentals[q] > 0)
            ++sharps;
    }
    if (flats == sharps)
        return false;
    // Reached only without a tie; on a tie the caller's value stays untouched.
    preferFlats = sharps < flats;
    return true;
}

ScaleInfo analyseScale(const ScaleSettings& settings) noexcept
{
    ScaleInfo info;
    info.root = mod(settings.root, 12);
    info.enabled = settings.enabled;
    info.mask = settings.enabled ? settings.mask : 0;
    majorScaleDegree(info.root, settings.rootFlat, info.rootLetter, info.rootAccidental);

    if (info.mask == 0)
    {
        info.preferFlats = false;
        return info;
    }

    SpelledLetters letters;
    SpelledAccidentals accidentals;
    letters.fill(-1);
    accidentals.fill(0);
    if (spellScale(info.root, info.rootLetter, referenceScaleMask(info.mask), letters, accidentals) >= 0)
    {
        for (int q = 0; q < 12; ++q)
        {
            if (((info.mask >> mod(q - info.root, 12)) & 1) == 0)
                continue;
            // A note outside the reference scale copies -1 and so stays unspelled.
            info.letters[static_cast<std::size_t>(q)] = letters[static_cast<std::size_t>(q)];
            info.accidentals[static_cast<std::size_t>(q)] = accidentals[static_cast<std::size_t>(q)];
        }
    }

    if (decideSharpsOrFlats(info.letters, info.accidentals, info.preferFlats))
        return info;

    letters.fill(-1);
    accidentals.fill(0);
    // Notes missing from the mask can settle a tie: F major pentatonic has no accidentals, but
    // full F major has one flat, so flats win.
    const std::uint16_t heptatonic = (info.mask & (1u << 4)) != 0 ? kMajorScaleMask : kNaturalMinorMask;
    bool flats = false;
    if (spellScale(info.root, info.rootLetter, heptatonic, letters, accidentals) >= 0
        && decideSharpsOrFlats(letters, accidentals, flats))
        info.preferFlats = flats;
    else
        info.preferFlats = info.rootAccidental < 0;
    return info;
}

bool prefersFlatSpelling(int root, std::uint16_t mask) noexcept
{
    root = mod(root, 12);
    if (isWhiteKey(root))
        return false;

    const std::uint16_t reference = referenceScaleMask(mask == 0 ? kMajorScaleMask : mask);
    SpelledLetters letters;
    SpelledAccidentals accidentals;
    letters.fill(-1);
    accidentals.fill(0);
    const int sharpTotal = spellScale(root, letterOfWhiteKey(root - 1), reference, letters, accidentals);
    letters.fill(-1);
    accidentals.fill(0);
    const int flatTotal = spellScale(root, letterOfWhiteKey(root + 1), reference, letters, accidentals);

    if (sharpTotal == -1)
        return flatTotal >= 0;
    // Equal totals keep sharps: F sharp and G flat major both total 6, while D flat's 5 beats C
    // sharp's 7.
    return flatTotal >= 0 && flatTotal < sharpTotal;
}

}  // namespace tq
