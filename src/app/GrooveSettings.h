#pragma once

// The groove (feel) the roll applies to timing and velocity: a plain value copied between the
// roll, its dialogs and the note sequence on the message thread.

#include "model/NoteData.h"

#include <vector>

namespace tq
{

struct GrooveSettings
{
    bool enabled = false;
    int division = 4;            // groove steps per beat; values below 2 count as 1
    float swing = 0.0f;          // without a template, odd steps move by swing / 3 steps x amount
    float amount = 1.0f;         // scales every step offset and the accent
    float shape = 0.0f;          // curve of the movement inside a step; 0 = linear
    float accent = 0.0f;         // velocity added on odd steps: round (accent x amount x 28)
    float tailFollow = 1.0f;     // -1..1: how far a note's end follows its start's shift
    std::vector<float> offsets;  // per-step offsets of a template, in steps, repeated
    double patternBeats = 4.0;   // step numbers wrap at division x patternBeats when whole
    double templateBeats = 4.0;  // carried with the settings; the mapping reads patternBeats

    // Steps per beat as the mapping uses them.
    int getStepsPerBeat() const noexcept { return division < 2 ? 1 : division; }

    // On, with an amount, and with something to apply: a template, swing or accent.
    bool isActive() const noexcept;

    // The groove mapping between straight and grooved beat positions; the identity while the
    // settings are not active.
    static double stepOffset (long long step, const GrooveSettings& g) noexcept;  // in steps
    static double toGrooved (double beat, const GrooveSettings& g) noexcept;
    static double toStraight (double beat, const GrooveSettings& g) noexcept;

    // Writes the groove into the notes' starts, lengths (by tailFollow) and velocities (accent
    // on odd steps), or takes it out again with `remove`. Nothing while not active; notes whose
    // start or length is not a number are left alone.
    static void applyToNotes (std::vector<NoteData>& notes, const GrooveSettings& g, bool remove) noexcept;
};

// The curve that shapes the movement inside a step: t for a shape of 0, steeper in the middle
// as the shape grows to 1.
double grooveShapeCurve (double t, float shape) noexcept;

} // namespace tq
