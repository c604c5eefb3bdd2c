// The pitch bend that retunes a key-column preview note to the Tuning Snap tuning.

#include "pianoroll/core/PianoRollEditor.h"

#include "tuning/Retuning.h"

#include <cmath>

namespace tq
{

int PianoRollEditor::tuningPitchBendFor (int note)
{
    if (! tuneSnapOn)
        return 8192;
    if (! tuningView.valid && tuningSnap.refresh)
        tuningSnap.refresh();
    if (! tuningView.valid)
        return 8192;

    const auto& t = tuningView.tuning;
    const double units = getPitchBendUnitsPerSemitone();
    const auto bend = [units] (double semitones) {
        const double b = std::round (units * semitones);
        return std::isfinite (b) ? juce::jlimit (0, 16383, static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, b)) + 8192) : 8192;
    };
    const double shift = t.referenceOffsetSemitones (tuneSnapHz);
    const int N = edoDivisions;

    if (N >= 2 && N != 12)
    {
        if (! t.matchesDivisions (N))
            return 8192;
        const auto cents = t.degreeCents (N);
        if (static_cast<int> (cents.size()) != N)
            return 8192;
        const double step = 12.0 / N;
        const long long f = std::llround ((note - 60) / step);
        int h = tuningSnap.rootRowAt ? tuningSnap.rootRowAt (getPlayheadBeat()) : -1;
        if (h < 0)
            h = static_cast<int> (((f % N) + N) % N);
        long long o = 0;
        if (t.kbmMiddleNote >= 0)
            o = std::llround ((t.kbmMiddleNote - 60) / step);
        else if (t.rootDependent)
            o = floorMod (h, N);
        const long long d = f - o;
        const long long octave = static_cast<long long> (std::floor (static_cast<double> (d) / N));
        const auto k = static_cast<size_t> (d - N * octave);
        const double target = 60.0 + step * static_cast<double> (o) + 12.0 * static_cast<double> (octave) + cents[k] / 100.0 + shift;
        return bend (target - note);
    }

    const int p = floorMod (note, 12);
    int root = p;
    if (t.rootDependent)
    {
        if (tuneRootSrc == 1 && scaleRoot >= 0)
            root = floorMod (scaleRoot, 12);
        else
        {
            const double position = getPlayheadBeat();
            const auto covering = notesCovering (noteCache, position, -1, false);
            if (! covering.empty())
                root = findNoteAtBeat (covering, position, -1, shift, false);
        }
    }
    double s = t.centsOffsetForNote (note, root, tuneSnapHz) / 100.0;
    if (t.rootDependent && p == root)
        s = t.referenceOffsetSemitones (tuneSnapHz);
    return bend (s);
}

} // namespace tq
