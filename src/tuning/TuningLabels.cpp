// The short texts that name a tuned pitch: the note list's retune line and the ratio labels
// of grid rows and tuned notes.

#include "tuning/Retuning.h"
#include "tuning/TuningMath.h"

#include <cmath>

namespace tq
{

using tuningmath::roundToInt;

juce::String formatNoteRetuneLine (const NoteData& note, const Tuning& tuning, int root, double refHz, int pitch)
{
    const int p = pitch < 0 ? note.nn : pitch;
    const double x = tuning.centsOffsetForNote (p, root, refHz);
    const auto name = noteNameWithOctave (p);
    // Shifts under a hundredth of a cent count as none.
    if (std::abs (x) < 0.01)
        return name + "   no change";
    // A negative value brings its own minus sign from the conversion, so just the plus is added
    // here.
    return name + "   " + (x > 0.0 ? "+" : "") + juce::String (x, 1) + centSign() + "  ("
           + (x > 0.0 ? "sharper" : "flatter") + ")";
}

// Compares in cents above the root row, with the reference shift taken out. Empty text means the
// row gets no label.
juce::String formatTuningRowLabel (const Tuning& tuning, const EdoGrid& grid, double pitch, int rootRow,
                                   double refHz, double tolerance)
{
    const int n = grid.divisions;
    const auto degrees = tuning.degreeCents (n);
    if (n < 2 || degrees.size() != static_cast<size_t> (n) || ! tuning.canLabelWithRatios())
        return {};

    const double d = tuning.referenceOffsetSemitones (refHz);
    const int e = tuning.rootRowOnGrid (grid, rootRow);
    // With e = 0, d = 0 and a centre of 60, pitch 67 gives y = 700. A degree at 701.955 is then
    // 1.955 cents off and needs a tolerance of about 2.
    const double y = (pitch - d - (e * grid.step() + grid.centreNote)) * 100.0;
    const double f = nearestCentsInOctaves (degrees, y);
    if (std::abs (f - y) > tolerance + 1e-7)
        return {};

    // Folds the match into one octave, so 1901.955 becomes 701.955. Without the 1e-9, a value a
    // rounding error below 1200 would stay there and match the top degree instead of degree 0.
    const double within = f - 1200.0 * std::floor (f / 1200.0 + 1e-9);
    size_t degree = 0;
    for (size_t i = 1; i < degrees.size(); ++i)
        if (std::abs (degrees[i] - within) < std::abs (degrees[degree] - within))
            degree = i;

    if (tuning.degreeNames.size() == n)
        return tuning.degreeNames[static_cast<int> (degree)];
    // Ratios are worked out from the cents when the tuning has no names at all; a name list of
    // another length cannot be matched to rows and gives no label.
    if (tuning.degreeNames.isEmpty())
        return exactRatioNameForCents (degrees[degree]);
    return {};
}

juce::String formatTunedPitchLabel (const Tuning& tuning, double pitch, int root, double refHz, double tolerance)
{
    if (tuning.usesNoteTable() || ! tuning.canLabelWithRatios())
        return {};
    const double d = tuning.referenceOffsetSemitones (refHz);
    const int r = floorMod (root, 12);
    const double t = tolerance + 1e-7;

    if (! tuning.scaleCents.empty())
    {
        const auto& scale = tuning.scaleCents;
        const double y = (pitch - d - tuning.rootNote (r)) * 100.0;
        const double f = tuning.snapCents (y);
        if (std::abs (f - y) > t)
            return {};
        const double period = tuning.effectivePeriod();
        const double k = std::floor (f / period);
        size_t degree = 0;
        double bestDistance = 1e300;
        // Rounding can leave f on either side of a period boundary, so the neighbouring periods
        // are searched too. With steps 0, 231, 474, 717, 955 and period 1200, f = 1431 gives k = 1
        // and degree 1.
        for (double i = k - 1.0; i <= k + 1.0; i += 1.0)
        {
            for (size_t j = 0; j < scale.size(); ++j)
            {
                const double distance = std::abs (i * period + scale[j] - f);
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    degree = j;
                }
            }
        }
        if (static_cast<size_t> (tuning.degreeNames.size()) == scale.size())
            return tuning.degreeNames[static_cast<int> (degree)];
        if (tuning.degreeNames.isEmpty())
            return exactRatioNameForCents (scale[degree]);
        return {};
    }

    if (tuning.numIntervals == 12 && ! tuning.centOffsets.empty())
    {
        const int nr = roundToInt (pitch - d);
        // An offset can carry a key past the halfway point to its neighbour, so both neighbours
        // are tried as well; the lowest key within tolerance decides.
        for (int i = nr - 1; i <= nr + 1; ++i)
        {
            const double o = tuning.rootDependent && floorMod (i, 12) == r
                                 ? d
                                 : tuning.centsOffsetForNote (i, r, refHz) / 100.0;
            if (std::abs (i + o - pitch) * 100.0 > t)
                continue;
            // Names and offsets count from the root if the tuning follows it, else from pitch
            // class 0. With root 7, key 62 gives 2 - 7 = -5, folded to 7.
            int k = floorMod (i, 12);
            if (tuning.rootDependent)
                k = floorMod (k - r, 12);
            if (tuning.degreeNames.size() == 12)
                return tuning.degreeNames[k];
            if (tuning.degreeNames.isEmpty() && static_cast<size_t> (k) < tuning.centOffsets.size())
                return exactRatioNameForCents (100.0 * k + tuning.centOffsets[static_cast<size_t> (k)]);
            return {};
        }
    }
    return {};
}

}  // namespace tq
