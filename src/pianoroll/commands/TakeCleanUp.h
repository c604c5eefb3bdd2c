#pragma once

// The clean-up passes a recorded note goes through before it lands in the sketch: vibrato
// captured into pitch-LFO regions, point reduction, and the final polish. The recorded-take
// drain and PianoRollEditor::polishNoteCurve fill a plan each and run it here.

#include "voice/engine/TakePolishParams.h"
#include "model/NoteData.h"
#include "voice/engine/LfoDetect.h"

#include <functional>
#include <optional>

namespace tq
{

class AppSettings;

struct TakeCleanUpPlan
{
    std::optional<LfoDetectOptions> lfoDetect;  // unset: no vibrato capture
    bool highSampleCapture = false;
    int simplifyMode = 0;
    double pitchStrength = 1.0;
    double exprStrength = 0.75;
    std::optional<TakePolishParams> polish;     // unset: no polish
};

// The detector settings for takes from a voice or audio source (loose) and for strokes and
// played notes (strict, the detector's defaults).
LfoDetectOptions takeLfoDetectOptions (bool loose);

// The polish runs only in the musical mode at full strength.
bool takePolishWanted (int simplifyMode, double pitchStrength);

// Fills the simplify mode and strengths from the settings.
void readTakeSimplifySettings (TakeCleanUpPlan& plan, const AppSettings& settings);

// Runs the plan on the note in place and returns the number of LFO regions captured. `trace`
// (may be empty) receives one line before and after each pass.
int runTakeCleanUp (NoteData& note, const TakeCleanUpPlan& plan,
                    const std::function<void (const juce::String&)>& trace = {});

} // namespace tq
