/*
 * Builds tunings and answers pitch questions about them from one of three stored forms: a table of
 * absolute pitches per MIDI note, a periodic list of cents, or deviations from the 12-tone steps.
 * centsOffsetForNote tries them in that order, and the first one filled decides. The root and the
 * reference shift come in at query time, so one tuning serves different roots and reference
 * frequencies. The grid methods turn the same data into rows, and the free functions convert
 * between cents, frequencies, ratio text and names through one table of just intervals.
 */
#include "tuning/Tuning.h"
#include "model/NoteSpelling.h"

#include "tuning/TuningMath.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// ---- Constructors ----

Tuning Tuning::fromRatios (const juce::String& name, const juce::String& category, const juce::StringArray& ratios)
{
    std::vector<double> cents;
    for (const auto& r : ratios)
        cents.push_back (ratioTextToCents (r));
    // The ratio texts double as the degree names, which canLabelWithRatios looks at first.
    return fromDegreeCents (name, category, cents, ratios);
}

Tuning Tuning::fromDegreeCents (const juce::String& name, const juce::String& category,
                                const std::vector<double>& cents, const juce::StringArray& names)
{
    Tuning t;
    t.name = name;
    t.category = category;
    t.rootDependent = true;
    t.numIntervals = 12;
    t.isBuiltIn = true;
    // Stores how far each degree lies from its 12-tone step: 386.314 at index 4 becomes -13.686.
    // The interval count is 12 whatever the list's length; centsOffsetForNote checks the index
    // against the list.
    for (size_t i = 0; i < cents.size(); ++i)
        t.centOffsets.push_back (cents[i] - 100.0 * static_cast<double> (i));
    t.degreeNames = names;
    return t;
}

// Offsets are measured from the nearest 12-tone step: step 1 of 19 lies at 63.158 cents and stores
// -36.842. For counts other than 12 the queries below recompute the steps and use only the length
// of this list. A count of 0 or less skips the loop, so nothing is divided by zero.
Tuning Tuning::equalDivision (int divisions)
{
    Tuning t;
    t.name = juce::String (divisions) + "-EDO";
    t.category = "EDO";
    t.rootDependent = false;
    t.numIntervals = divisions;
    t.isBuiltIn = true;
    for (int i = 0; i < divisions; ++i)
    {
        const double s = 1200.0 * i / divisions;
        t.centOffsets.push_back (s - 100.0 * std::round (s / 100.0));
    }
    return t;
}

Tuning Tuning::fromScale (const juce::String& name, const juce::String& category, std::vector<double> cents,
                          double period, bool rootDependent)
{
    Tuning t;
    t.name = name;
    t.category = category;
    t.rootDependent = rootDependent;
    t.isBuiltIn = true;
    // A scale must start with its root at 0. {203.91, 701.955} becomes {0, 203.91, 701.955}, which
    // makes three intervals.
    if (cents.empty() || std::abs (cents.front()) > 1e-9)
        cents.insert (cents.begin(), 0.0);
    // The size has to be taken before the list is moved away on the next line.
    t.numIntervals = static_cast<int> (cents.size());
    t.scaleCents = std::move (cents);
    t.periodCents = period > 1.0 ? period : 1200.0;
    return t;
}

// ---- Queries ----

double Tuning::referenceOffsetSemitones (double refHz) const noexcept
{
    // Table entries are absolute pitches, so no reference shift applies to them.
    if (usesNoteTable())
        return 0.0;
    if (kbmMiddleNote >= 0)
        return kbmShiftCents / 100.0;
    return tuningmath::referenceCents (refHz) / 100.0;
}

int Tuning::rootNote (int root) const noexcept
{
    // A kbmMiddleNote of 0 or more overrides the caller's root. Otherwise the result lies between
    // 60 and 71; a root of -1 wraps to 71.
    if (kbmMiddleNote >= 0)
        return kbmMiddleNote;
    if (! rootDependent)
        return 60;
    return 60 + floorMod (root, 12);
}

double Tuning::snapCents (double cents) const noexcept
{
    if (scaleCents.empty())
        return cents;
    return tuningmath::snapToPeriodicList (scaleCents, effectivePeriod(), cents);
}

// Returns the cents to add to a 12-tone note. The order of the tests matters, since a tuning with
// a scale has no centOffsets and would return 0 if that test came first.
double Tuning::centsOffsetForNote (int note, int root, double refHz) const noexcept
{
    if (usesNoteTable())
    {
        // Notes outside the table use its end entry, and the deviation is measured from that
        // clamped note.
        const int n = std::clamp (note, 0, 127);
        return (noteTable[static_cast<size_t> (n)] - n) * 100.0;
    }
    if (! scaleCents.empty())
    {
        // The key goes to the nearest scale degree, not to the degree with its number. In the
        // scale {0, 700} the key one semitone above the root gets -100 and sounds the root again.
        const double c = (static_cast<double> (note) - rootNote (root)) * 100.0;
        return snapCents (c) - c + referenceOffsetSemitones (refHz) * 100.0;
    }
    if (centOffsets.empty())
        return 0.0;

    const double r = tuningmath::referenceCents (refHz);
    const int n = numIntervals;
    if (n < 1)
        return 0.0;  // a hand-edited file; no offsets are defined

    int degree = 0;
    if (rootDependent)
    {
        // Counts degrees up from the root: note 64 with root 7 and 12 intervals gives degree 9.
        degree = floorMod (note - floorMod (root, n), n);
    }
    else
    {
        const int p = floorMod (note, 12);
        if (n != 12)
        {
            const double s = 1200.0 / n;
            // The nearest step within the octave is computed directly. With 19 divisions, pitch
            // class 1 (100 cents) is nearest to step 2 at 126.316, so the deviation is +26.316.
            return std::round (p * 100.0 / s) * s - p * 100.0 + r;
        }
        degree = p;
    }
    if (static_cast<size_t> (degree) >= centOffsets.size())
        return 0.0;
    return centOffsets[static_cast<size_t> (degree)] + r;
}

// An empty result means the tuning does not fit a grid of this many rows.
std::vector<double> Tuning::degreeCents (int divisions) const
{
    if (divisions < 2 || usesNoteTable())
        return {};
    const auto n = static_cast<size_t> (divisions);
    if (! scaleCents.empty())
    {
        // Grid rows repeat every 12 semitones, so a scale fits only if its period is an octave to
        // within 0.01 cent.
        if (n == scaleCents.size() && std::abs (periodCents - 1200.0) <= 0.01)
            return scaleCents;
        return {};
    }
    if (divisions != numIntervals || n != centOffsets.size())
        return {};

    std::vector<double> result (n);
    for (size_t i = 0; i < n; ++i)
        result[i] = divisions == 12 ? 100.0 * static_cast<double> (i) + centOffsets[i]
                                    : 1200.0 * static_cast<double> (i) / divisions;
    return result;
}

bool Tuning::matchesDivisions (int divisions) const
{
    // The lower limit is needed: for 0 divisions the empty list would have a matching size and
    // count as a fit.
    return divisions >= 2 && degreeCents (divisions).size() == static_cast<size_t> (divisions);
}

int EdoGrid::rowForPitchClass (int pitchClass) const noexcept
{
    if (divisions < 1)
        return 0;
    const int p = floorMod (pitchClass, 12);
    const auto r = static_cast<long long> (std::llround (p / step()));
    const auto m = static_cast<long long> (divisions);
    // Rounding can reach the next octave's first row: with 5 divisions and a step of 2.4
    // semitones, pitch class 11 rounds to row 5 and wraps to 0.
    return static_cast<int> (((r % m) + m) % m);
}

int Tuning::rootRowOnGrid (const EdoGrid& grid, int rootRow) const noexcept
{
    if (grid.divisions < 1)
        return 0;
    // This row is not reduced to one octave and may be negative or exceed the division count;
    // pitchOfDegree copes with both.
    if (kbmMiddleNote >= 0)
        return static_cast<int> (std::lround ((kbmMiddleNote - grid.centreNote) / grid.step()));
    if (! rootDependent)
        return 0;
    return floorMod (rootRow, grid.divisions);
}

double Tuning::pitchOfDegree (const std::vector<double>& degrees, const EdoGrid& grid, int row, int rootRow,
                              double offset) noexcept
{
    const int n = grid.divisions;
    // Without one entry for each row the grid is evenly spaced, so the index below stays within
    // the list.
    if (n < 1 || degrees.size() != static_cast<size_t> (n))
        return grid.centreNote + row * grid.step() + offset;

    const int k = row - rootRow;
    // Floor division keeps the degree index from 0 to n - 1 for rows below the root. With 12 rows,
    // root row 7 and row 5, k is -2, o is -1 and the index is 10; if that degree is 1000 cents,
    // the pitch is 10 + 7 - 12, or 5 above the centre.
    const int o = tuningmath::floorDiv (k, n);
    return degrees[static_cast<size_t> (k - o * n)] / 100.0 + 12.0 / n * rootRow + grid.centreNote + 12.0 * o + offset;
}

bool Tuning::canLabelWithRatios() const
{
    // If there are names, they alone decide, and one non-empty name is enough; the cents are not
    // consulted.
    if (! degreeNames.isEmpty())
    {
        for (const auto& s : degreeNames)
            if (s.isNotEmpty())
                return true;
        return false;
    }
    if (scaleCents.empty())
    {
        if (! rootDependent || numIntervals != 12)
            return false;
        // Degree 0 is left out, since an untouched root would match 1/1 in any tuning and prove
        // nothing.
        for (size_t i = 1; i < 12 && i < centOffsets.size(); ++i)
            if (exactRatioNameForCents (100.0 * static_cast<double> (i) + centOffsets[i]).isNotEmpty())
                return true;
        return false;
    }
    // exactRatioNameForCents folds into an octave, so degrees of a scale with another period would
    // get misleading names.
    if (std::abs (periodCents - 1200.0) > 0.01 || scaleCents.size() < 2)
        return false;
    for (size_t i = 1; i < scaleCents.size(); ++i)
        if (exactRatioNameForCents (scaleCents[i]).isNotEmpty())
            return true;
    return false;
}

// ---- Free functions ----

juce::String noteNameForPitchClass (int pitchClass)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[floorMod (pitchClass, 12)];
}

juce::String noteNameWithOctave (int note)
{
    return sharpNoteName (note);
}

double frequencyToMidiPitch (double hz, double referenceHz) noexcept
{
    // The negated comparisons also catch NaN, which plain <= tests would let through.
    if (! (hz > 0.0) || ! (referenceHz > 0.0))
        return -1.0;
    return 69.0 + 12.0 * std::log2 (hz / referenceHz);
}

double ratioTextToCents (const juce::String& ratio)
{
    const int slash = ratio.indexOfChar ('/');
    const double numerator = tuningmath::readLeadingNumber (slash < 0 ? ratio : ratio.substring (0, slash));
    const double denominator = slash < 0 ? 1.0 : tuningmath::readLeadingNumber (ratio.substring (slash + 1));
    // Unreadable or non-positive text gives 0, the same value as 1/1, so callers cannot tell the
    // two apart.
    if (! (numerator > 0.0) || ! (denominator > 0.0))
        return 0.0;
    const double cents = 1200.0 * std::log2 (numerator / denominator);
    return std::isfinite (cents) ? cents : 0.0;
}

const std::vector<JustInterval>& justIntervals()
{
    static const std::vector<JustInterval> table {
        { 0.0, "1/1" },         { 70.672, "25/24" },    { 90.225, "256/243" },  { 111.731, "16/15" },
        { 150.637, "12/11" },   { 165.004, "11/10" },   { 182.404, "10/9" },    { 203.91, "9/8" },
        { 231.174, "8/7" },     { 266.871, "7/6" },     { 294.135, "32/27" },    { 315.641, "6/5" },
        { 347.408, "11/9" },    { 386.314, "5/4" },     { 407.82, "81/64" },    { 435.084, "9/7" },
        { 498.045, "4/3" },     { 551.318, "11/8" },    { 582.512, "7/5" },     { 588.27, "1024/729" },
        { 590.224, "45/32" },   { 609.776, "64/45" },   { 611.73, "729/512" },  { 617.488, "10/7" },
        { 701.955, "3/2" },     { 764.916, "14/9" },    { 792.18, "128/81" },   { 813.686, "8/5" },
        { 840.528, "13/8" },    { 884.359, "5/3" },     { 905.865, "27/16" },   { 933.129, "12/7" },
        { 968.826, "7/4" },     { 996.09, "16/9" },     { 1017.596, "9/5" },    { 1049.363, "11/6" },
        { 1088.269, "15/8" },   { 1109.775, "243/128" },
    };
    return table;
}

juce::String nearestJustIntervalName (double cents)
{
    const double a = tuningmath::reduceToOctave (cents);
    double bestDistance = 1e9;
    const char* best = nullptr;
    for (const auto& entry : justIntervals())
    {
        const double d = std::abs (entry.cents - a);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = entry.ratio;
        }
    }
    // The distance does not wrap at the octave: 1199.5 is compared with 1109.775 as its nearest
    // entry and gets no name. Nothing beyond 3 cents is named either, so 400 stays empty, 7.82
    // from 81/64.
    return best != nullptr && bestDistance <= 3.0 ? juce::String (best) : juce::String();
}

juce::String exactRatioNameForCents (double cents)
{
    const double a = tuningmath::reduceToOctave (cents);
    // Values just under the octave are the root again, which the search below would miss.
    if (a > 1199.99)
        return "1/1";
    const auto name = nearestJustIntervalName (a);
    // The candidate is measured again from its ratio text, because the table holds rounded cents.
    // A pitch of 387 finds 5/4 but is 0.686 away and is turned down.
    if (name.isNotEmpty() && std::abs (ratioTextToCents (name) - a) <= 0.01)
        return name;
    return {};
}

double nearestCentsInOctaves (const std::vector<double>& cents, double value) noexcept
{
    if (cents.empty())
        return 0.0;
    return tuningmath::snapToPeriodicList (cents, 1200.0, value);
}

juce::String centSign()
{
    // The wrapper makes JUCE read the bytes as UTF-8; its plain char constructor expects ASCII.
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xa2"));
}

juce::String formatCentsOffset (double cents)
{
    // Rounding comes before the sign is chosen, so -0.004 prints as 0.00 without a minus, while
    // -13.686 prints as -13.69.
    const double r = std::round (cents * 100.0) / 100.0;
    const juce::String sign = r > 0.0 ? "+" : (r < 0.0 ? "-" : "");
    return sign + juce::String (std::abs (r), 2) + centSign();
}

juce::String edoGridHint (int divisions)
{
    return juce::String (divisions) + "-EDO grid: load a " + juce::String (divisions) + "-note scale to tune its rows";
}

}  // namespace tq
