// Scale-folded pitch rows: the rebuild of the row list and the pitch-to-row table, the row
// labels and the root's row on an equal-division grid.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/core/RollClock.h"
#include "pianoroll/core/RollNaming.h"
#include "processor/recording/ScanLayers.h"

#include <cmath>

namespace tq
{

namespace
{
constexpr std::uint64_t kFnvSeed = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;
constexpr std::uint64_t kNotApplicable = 0x6e6f2d666f6c6421ull;

// Folds in a whole 64-bit word per step. The multiplication wraps round, which is well defined for
// unsigned values, and the order of the calls affects the result.
std::uint64_t mix (std::uint64_t h, std::uint64_t v) { return (h ^ v) * kFnvPrime; }

// The remainder of a negative number is negative in C++, so n is added: -1 with n = 12 gives -1,
// then 11. n must be above zero.
int positiveMod (int a, int n) { return ((a % n) + n) % n; }
} // namespace

// Sums up what decides the row list, so refreshFoldedRows can tell cheaply whether a rebuild is
// due. Anything new that affects the list must be mixed in here too, or a change in it goes
// unnoticed. While folding does not apply the result is fixed, so changes of root or scale cause
// no rebuild.
std::uint64_t computeFoldSignature (bool applies, int root, int scaleIndex, const std::bitset<128>& occupied)
{
    if (! applies)
        return kNotApplicable;
    static const std::bitset<128> low (~0ull);
    // The 128 bits are taken in two halves because to_ullong throws when a bit above the 64th is
    // set.
    const auto word0 = (occupied & low).to_ullong();
    const auto word1 = (occupied >> 64).to_ullong();
    std::uint64_t h = kFnvSeed;
    h = mix (h, 1);
    h = mix (h, static_cast<std::uint64_t> (root));
    h = mix (h, static_cast<std::uint64_t> (scaleIndex));
    h = mix (h, word0);
    h = mix (h, word1);
    // A real summary that happens to equal the fixed value must still differ from it.
    return h == kNotApplicable ? h + 1 : h;
}

// Names a pitch by its place in the scale, counted from the root. With the major scale's flags, 4
// semitones is the third marked note and gives 3, while 3 semitones is unmarked and gives a flat
// 3, from its upper neighbour.
juce::String scaleDegreeText (const std::array<int, 12>& flags, int relative)
{
    const auto degree = [&flags] (int k) {
        k = positiveMod (k, 12);
        if (flags[static_cast<size_t> (k)] == 0)
            return 0;
        int count = 0;
        for (int j = 0; j <= k; ++j)
            count += flags[static_cast<size_t> (j)] != 0 ? 1 : 0;
        return count;
    };
    const int i = positiveMod (relative, 12);
    if (const int d = degree (i); d > 0)
        return juce::String (d);
    // The upper neighbours are tried first, so a sharp appears only in a wide gap: with just 0, 4
    // and 7 marked, 1 finds nothing at 2 or 3 and becomes a sharp 1. Two semitones away still gets
    // a single sign.
    for (const int step : { 1, 2 })
        if (const int d = degree (i + step); d > 0)
            return juce::String::charToString (static_cast<juce::juce_wchar> (0x266D)) + juce::String (d);
    for (const int step : { 1, 2 })
        if (const int d = degree (i - step); d > 0)
            return juce::String::charToString (static_cast<juce::juce_wchar> (0x266F)) + juce::String (d);
    // Nothing marked within two semitones either way: the plain semitone number, counted from 1.
    return juce::String (i + 1);
}

// Finds the step of the equal division nearest to the root, with halves rounded away from zero.
// For 19 divisions and pitch class 7, 133 / 12 is about 11.08, so row 11.
int edoRootRow (int divisions, int rootPitchClass)
{
    if (divisions < 1)
        return 0;
    const double exact = rootPitchClass * static_cast<double> (divisions) / 12.0;
    const int r = static_cast<int> (exact < 0.0 ? -std::floor (-exact + 0.5) : std::floor (exact + 0.5));
    // Rounding can reach the octave itself: 5 divisions and pitch class 11 give 4.58, rounded to
    // 5, which wraps to 0. Adding the divisions first brings negative results into range.
    return (divisions + r % divisions) % divisions;
}

// ---- the rebuild ----------------------------------------------------------------------------

bool PianoRollEditor::foldApplies() const
{
    // Fewer than 2 divisions counts as the ordinary twelve-note grid, the only one the scale flags
    // fit.
    const bool edoAllows = edoDivisions < 2 || edoDivisions == 12;
    const bool scanLayerExists = scanLayers != nullptr && ! scanLayers->layers.empty();
    return scaleFold && scaleHighlight && edoAllows && ! overlayVisible && ! scanLayerExists;
}

void PianoRollEditor::refreshFoldedRows()
{
    // Not while a button is down (the rows stay put under a gesture); the used pitches are not
    // gathered then either.
    if (clock->isAnyMouseButtonDown())
        return;
    const bool applies = foldApplies();
    const int scaleIndex = juce::jlimit (0, kNumScaleTypes - 1, scaleMode);
    const auto signature = computeFoldSignature (applies, scaleRoot, scaleIndex, usedPitchMask.bits());
    if (foldState.signature == signature)
        return;

    std::vector<int> candidate;
    if (applies)
    {
        const auto& flags = ScaleTable[static_cast<size_t> (scaleIndex)].flags;
        candidate.reserve (128);
        // Runs from high to low because setFoldedRows needs its list in falling order. Pitches in
        // use keep a row even outside the scale, so their notes do not lose their place.
        for (int n = 127; n >= 0; --n)
            if (flags[static_cast<size_t> (positiveMod (n - scaleRoot, 12))] != 0 || usedPitchMask.test (static_cast<size_t> (n)))
                candidate.push_back (n);
    }
    // A list of all 128 pitches folds nothing away and is treated like an empty one.
    const bool usable = ! candidate.empty() && candidate.size() < 128;
    if (! usable && ! rowsFolded)
    {
        // The rows were not folded and stay so; storing the signature alone avoids a needless
        // scroll change and repaint.
        foldState.signature = signature;
        return;
    }

    // The pitch at the centre of the note grid stays there.
    std::optional<double> centrePitch;
    // Must be read before setFoldedRows, while positions still convert through the old rows.
    const auto grid = getRollContentArea();
    const float rh = getRowHeight();
    if (grid.getHeight() > 0.0f && rh > 0.0f)
        centrePitch = yToPitch (grid.getCentreY());

    foldState.signature = signature;
    setFoldedRows (usable ? candidate : std::vector<int>());

    if (centrePitch.has_value())
    {
        // The pitch's new row less the rows between the header and the centre. With the centre at
        // y = 340, a header of 40 and rows of 20, that is 15 rows, so a pitch now on row 40 gives
        // a scroll of 25.
        const double row = pitchToRow (*centrePitch)
                           - static_cast<double> (grid.getCentreY() - static_cast<float> (headerHeight)) / rh;
        scrollRows = static_cast<float> (row);
    }
    scrollRows = clampScrollRows (scrollRows);
    repaint();
}

// Expects the notes strictly falling. It gives every pitch a row position, hidden ones included:
// for rows 64, 62, 60, note 62 is at 1, 63 at 0.5, 66 at -2 and 58 at 4.
void PianoRollEditor::setFoldedRows (const std::vector<int>& notesFromTop)
{
    if (notesFromTop.empty() || notesFromTop.size() >= 128)
    {
        rowsFolded = false;
        rowNoteTable.clear();
        notePositionTable.fill (0.0);
        return;
    }
    rowNoteTable = notesFromTop;
    const auto& t = rowNoteTable;
    const int n = static_cast<int> (t.size());
    size_t i = 0;  // the first entry at or below the note
    for (int note = 127; note >= 0; --note)
    {
        // The index only moves forward as the notes fall, so one pass over the list serves all 128
        // pitches.
        while (i < t.size() && t[i] > note)
            ++i;
        double pos = 0.0;
        if (note > t.front())
            pos = -(note - t.front());  // above the top row
        else if (i >= t.size())
            pos = (n - 1) + (t.back() - note);  // below the bottom row
        else if (t[i] == note)
            pos = static_cast<double> (i);
        else
        {
            // The previous entry exists here, since notes above the top row were handled first,
            // and the two entries lie on either side of the note, so the span is never zero.
            const double span = t[i - 1] - t[i];
            pos = static_cast<double> (i - 1) + (t[i - 1] - note) / span;
        }
        notePositionTable[static_cast<size_t> (note)] = pos;
    }
    rowsFolded = true;
}

// ---- labels ---------------------------------------------------------------------------------

juce::String PianoRollEditor::getPitchRowLabel (int note)
{
    // A custom name replaces the whole label, scale degree included; an empty one counts as none.
    if (const auto it = customNoteSettings.find (note); it != customNoteSettings.end() && it->second.name.isNotEmpty())
        return it->second.name;
    const auto name = noteNameInKey (syncScaleSnapToProcessor(), note, 0);
    if (! nameRowsByDegree)
        return name;
    const int scaleIndex = juce::jlimit (0, kNumScaleTypes - 1, scaleMode);
    const auto& flags = ScaleTable[static_cast<size_t> (scaleIndex)].flags;
    // The difference can be negative, and scaleDegreeText wraps it: note 60 with root 7 gives -7,
    // read as 5 semitones above the root.
    return scaleDegreeText (flags, positiveMod (note, 12) - scaleRoot)
           + juce::String::charToString (static_cast<juce::juce_wchar> (0x00B7)) + name;
}

int PianoRollEditor::edoRowOfRoot() const
{
    if (edoDivisions < 2 || edoDivisions == 12 || ! scaleHighlight)
        return 0;
    return edoRootRow (edoDivisions, scaleRoot);
}

} // namespace tq
