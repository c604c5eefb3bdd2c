#pragma once

// The classic grid extractor: notes with pitch curves from a spectral snapshot's level matrix
// (rows of quarter-semitone bins, one row per frame), by harmonic salience, a monophonic
// tracker with octave correction, segmentation at pitch moves and curve simplification. Pure
// functions; the whole-layer pass runs on a worker, the trace pass on the message thread.

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace tq
{

struct ClassicExtractRequest
{
    const float* grid = nullptr;  // frames x bins, frame-major
    int frames = 0;
    int bins = 348;
    double binsPerSemitone = 4.0;
    double lowestPitch = 21.0;
    double startBeat = 0.0, endBeat = 0.0;
    double tempo = 120.0;
    const float* frameLevels = nullptr;  // one per frame (its level in dB mapped to (dB + 90) / 90), may be null
    // The analysed mono input, whose short blocks' levels show a key struck again where the
    // grid's window smears the dip and the attack; may be null.
    const float* input = nullptr;
    std::int64_t inputCount = 0;
    double inputRate = 0.0;
    double inputStartBeat = 0.0;  // the beat of its first sample
    // The FFT size the grid was analysed with (0 when unknown or several, as in "BLEND") and
    // the tuning its rows follow.
    int windowSize = 0;
    double tuningA4 = 440.0;
};

struct ClassicExtractParams
{
    float peakFloor = 0.04f;
    float minSalience = 0.06f;
    double maxFlatness = 0.45;
    int harmonics = 8;
    double harmonicPower = 0.8;
    double subOctaveRatio = 0.35;
    double continuityCents = 85.0;
    int confirmFrames = 3;
    double maxGapMs = 45.0;
    double minNoteMs = 60.0;
    double splitCents = 80.0;
    double maxTransitionMs = 90.0;
    double stableMs = 70.0;
    double medianMs = 35.0;
    double curveToleranceCents = 5.0;
    double bezierToleranceCents = 8.0;
    int velocityMin = 60, velocityMax = 115;
};

struct SketchPoint
{
    double x = 0.0;  // 0..1 of the note's length
    double y = 0.0;  // semitones from the note's pitch
    bool hasHandles = false;
    double outDx = 0.0, outDy = 0.0, inDx = 0.0, inDy = 0.0;
};

struct SketchNote
{
    int pitch = 60;
    double start = 0.0, length = 1.0;  // beats
    int velocity = 100;
    double confidence = 1.0;
    std::vector<SketchPoint> points;
};

// A traced path point: frame position and MIDI pitch.
using TracePathPoint = std::pair<double, double>;

class ClassicExtractor
{
public:
    static std::vector<SketchNote> extractNotes (const ClassicExtractRequest& request, const ClassicExtractParams& params,
                                                 const std::atomic<bool>* cancel);
    static std::vector<SketchNote> extractAlongTrace (const ClassicExtractRequest& request, const ClassicExtractParams& params,
                                                      std::vector<TracePathPoint> path, double searchWidth);

    // The passes, for tests.
    struct Peak
    {
        double position = 0.0;  // bin, fractional
        float value = 0.0f;
    };
    struct Candidate
    {
        double pitch = 0.0;
        float salience = 0.0f;
    };
    static double flatness (const ClassicExtractRequest& request, int frame);
    static float salience (const ClassicExtractRequest& request, const ClassicExtractParams& params, int frame, double bin);
    static std::vector<Peak> peaks (const ClassicExtractRequest& request, const ClassicExtractParams& params, int frame);
    static bool looksLikeOvertone (const ClassicExtractRequest& request, const ClassicExtractParams& params, int frame,
                                   double position, float weightedSalience);
    // At most one candidate; `weight` scales the salience (1 without frame weights).
    static std::vector<Candidate> candidateOf (const ClassicExtractRequest& request, const ClassicExtractParams& params,
                                               int frame, float weight);
    // Split points of a pitch list (frame indices) for a frame hop in seconds.
    static std::vector<int> splitPoints (const std::vector<double>& pitches, const ClassicExtractParams& params, double hop);
    static std::vector<double> medianFilter (const std::vector<double>& values, int window);
};

} // namespace tq
