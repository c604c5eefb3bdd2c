/*
 * Guesses a key by comparing how long each pitch class sounds with a major and a minor profile.
 * guessKeyFromNotes sums the note lengths into twelve bins, correlation scores one root against
 * one profile, and the best of the 24 scores decides root and scale. Ghosted notes and notes
 * without length are left out; if nothing remains, there is no guess.
 */
#include "pianoroll/RollKeyGuess.h"

#include "model/ScaleTable.h"

#include <array>
#include <cmath>

namespace tq
{
namespace
{

constexpr std::array<double, 12> kMajorProfile { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
constexpr std::array<double, 12> kMinorProfile { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };

// Pearson correlation of the histogram rotated to tonic i with a profile; 0 when either is flat.
double correlation (const std::array<double, 12>& h, int tonic, const std::array<double, 12>& profile)
{
    double meanX = 0.0, meanP = 0.0;
    for (int k = 0; k < 12; ++k)
    {
        // Reads the bins from the tonic upwards and wraps around: with tonic 9, k = 3 reads bin 0.
        meanX += h[static_cast<size_t> ((tonic + k) % 12)];
        meanP += profile[static_cast<size_t> (k)];
    }
    meanX /= 12.0;
    meanP /= 12.0;
    double sxp = 0.0, sxx = 0.0, spp = 0.0;
    for (int k = 0; k < 12; ++k)
    {
        const double x = h[static_cast<size_t> ((tonic + k) % 12)] - meanX;
        const double p = profile[static_cast<size_t> (k)] - meanP;
        sxp += x * p;
        sxx += x * x;
        spp += p * p;
    }
    const double d = std::sqrt (sxx * spp);
    return d > 0.0 ? sxp / d : 0.0;
}

} // namespace

std::optional<KeyGuess> guessKeyFromNotes (const NoteList& notes)
{
    std::array<double, 12> h {};
    double sum = 0.0;
    for (const auto& n : notes)
        if (! n.ghosted && n.len > 0.0)
        {
            h[static_cast<size_t> (reducePitchClass (n.nn))] += n.len;
            sum += n.len;
        }
    if (! (sum > 0.0))
        return std::nullopt;

    KeyGuess best;
    // Lies below any correlation, so the first candidate is always taken. The small margin lets
    // the earlier candidate win a tie: twelve equal bins score 0 throughout and give root 0, scale
    // 0.
    double bestR = -2.0;
    for (int i = 0; i < 12; ++i)
    {
        const double major = correlation (h, i, kMajorProfile);
        if (major > bestR + 1e-12)
        {
            bestR = major;
            best.root = i;
            best.scale = 0;
        }
        const double minor = correlation (h, i, kMinorProfile);
        if (minor > bestR + 1e-12)
        {
            bestR = minor;
            best.root = i;
            best.scale = 1;
        }
    }
    best.flats = prefersFlatSpelling (best.root, pitchClassMaskFromFlags (ScaleTable[static_cast<size_t> (best.scale)]));
    return best;
}

} // namespace tq
