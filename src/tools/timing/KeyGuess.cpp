/*
 * Guesses a key by measuring how well the notes' durations fit a major and a minor profile on each
 * of the twelve roots. Note lengths are first summed per pitch class, then correlated with both
 * profiles root by root, and the highest correlation decides root and mode. Spelling with flats is
 * chosen last, from the winning root and its scale mask.
 */
#include "tools/timing/KeyGuess.h"

#include "model/ScaleTable.h"

#include <cmath>
#include <cstddef>

namespace tq
{

namespace
{

constexpr std::array<double, 12> kMajorProfile = { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
constexpr std::array<double, 12> kMinorProfile = { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };
// The mean of each profile and the sum of its squared deviations from that mean, worked out ahead.
// They must be recomputed if a profile value changes.
constexpr double kMajorMean = 3.4825;
constexpr double kMajorSquares = 19.146225;
constexpr double kMinorMean = 3.7091666666666665;
constexpr double kMinorSquares = 16.007091666666668;

}  // namespace

KeyProfileCorrelation correlateKeyProfiles(const PitchClassWeights& weights, int root) noexcept
{
    const int r = reducePitchClass(root);
    std::array<double, 12> x{};
    double mean = 0.0;
    for (std::size_t k = 0; k < 12; ++k)
    {
        // Rotates the weights so that index 0 is the root, as in the profiles: for root 7, k = 0
        // reads entry 7 and k = 5 reads entry 0.
        x[k] = weights[(static_cast<std::size_t>(r) + k) % 12];
        mean += x[k];
    }
    mean /= 12.0;

    double variance = 0.0;
    double major = 0.0;
    double minor = 0.0;
    for (std::size_t k = 0; k < 12; ++k)
    {
        const double d = x[k] - mean;
        variance += d * d;
        major += d * (kMajorProfile[k] - kMajorMean);
        minor += d * (kMinorProfile[k] - kMinorMean);
    }

    KeyProfileCorrelation c;
    // Equal weights would divide by zero below. The negated test also catches NaN, and both
    // correlations then stay 0.
    if (!(variance > 0.0) || !std::isfinite(variance))
        return c;
    c.major = major / std::sqrt(variance * kMajorSquares);
    c.minor = minor / std::sqrt(variance * kMinorSquares);
    return c;
}

PitchClassWeights pitchClassWeights(const std::vector<NoteData>& notes) noexcept
{
    PitchClassWeights h{};
    // One infinite length would swamp every other note, so it is left out.
    for (const auto& n : notes)
        if (!n.ghosted && n.len > 0.0 && std::isfinite(n.len))
            h[static_cast<std::size_t>(reducePitchClass(n.nn))] += n.len;
    return h;
}

KeyGuess guessKeyFromNotes(const std::vector<NoteData>& notes) noexcept
{
    KeyGuess guess;
    const PitchClassWeights h = pitchClassWeights(notes);
    bool any = false;
    for (const double w : h)
        any = any || w > 0.0;
    if (!any)
        return guess;

    // Lies below any correlation, which cannot be less than -1, so root 0 major is always taken
    // first. The 1e-12 margin keeps rounding noise from deciding a tie: twelve weights of 1.0
    // correlate 0 everywhere and give root 0 major.
    double best = -2.0;
    bool minor = false;
    for (int r = 0; r < 12; ++r)
    {
        const KeyProfileCorrelation c = correlateKeyProfiles(h, r);
        if (c.major > best + 1e-12)
        {
            best = c.major;
            guess.rootNote = r;
            minor = false;
        }
        if (c.minor > best + 1e-12)
        {
            best = c.minor;
            guess.rootNote = r;
            minor = true;
        }
    }

    guess.found = true;
    guess.scaleIndex = minor ? 1 : 0;
    guess.useFlats = prefersFlatSpelling(guess.rootNote, minor ? kNaturalMinorMask : kMajorScaleMask);
    return guess;
}

}  // namespace tq
