#pragma once

// Tuning constants of the take-polish pass that tidies a recorded take's pitch curves. Every
// length is in beats (point times are note fractions scaled by the note's length).
// Callers start from the defaults, set levelStep to the roll's grid step (12 / N semitones on
// an N-tone grid) and, with "preserveFineTuning" on, levelSnapCapture to 0.02.

namespace tq
{

struct TakePolishParams
{
    double levelSnapCapture = 0.35;     // snap to a level within this fraction of a step
    double levelStep = 1.0;             // spacing of the snapping levels, semitones
    double fitRmsTolerance = 0.2;       // RMS limit for a simpler segment; glide tolerance floor
    double glideRmsPerSemitone = 0.06;  // glide tolerance per semitone of change
    double flatChangeLimit = 0.3;       // smaller end-point changes are flat runs
    double peakKeep = 0.8;              // a peak or dip larger than this is always kept
    double plateauTolerance = 0.02;     // neighbours this close belong to one plateau
    double flatSideTolerance = 0.1;     // a side is flat when its step is at most this
    double maxFitError = 0.28;          // largest single deviation of a replacement
    double blipMaxLength = 0.3;         // shorter plateaus between like moves are removed
    double blipMinNeighbour = 0.03;     // only when both neighbouring segments are longer
    double timeSnapMax = 0.1;           // largest time snap, beats

    // The level step of an N-tone equal grid; 1 for the usual 12 and below two tones.
    static double levelStepForGrid (int tonesPerOctave) noexcept
    {
        return tonesPerOctave >= 2 ? 12.0 / tonesPerOctave : 1.0;
    }
};

} // namespace tq
