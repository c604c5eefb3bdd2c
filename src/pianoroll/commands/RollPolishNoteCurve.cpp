// The clean-up of one note's recorded curves, and the passes it shares with the recorded-take
// drain.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/TakeCleanUp.h"

#include "app/AppSettings.h"
#include "voice/engine/RecordSimplify.h"
#include "voice/engine/TakePolish.h"

namespace tq
{

// Turns the record settings into a clean-up plan and runs its passes on one note in a fixed order:
// LFO detection, simplification, polish. Detection and polish run only when their part of the plan
// holds a value. polishNoteCurve does this for a stored note, working on a copy that it writes
// back at the end.
LfoDetectOptions takeLfoDetectOptions (bool loose)
{
    LfoDetectOptions o;  // the strict set
    if (loose)
    {
        o.minSwing = 0.2;
        o.minCycles = 4;
        o.errorFloor = 0.12;
    }
    return o;
}

bool takePolishWanted (int simplifyMode, double pitchStrength)
{
    // The margin lets a strength just under 1 count as full: 0.9995 passes, 0.99 does not.
    return simplifyMode == kSimplifyMusical && pitchStrength >= 0.999;
}

void readTakeSimplifySettings (TakeCleanUpPlan& plan, const AppSettings& settings)
{
    plan.simplifyMode = settings.recordSimplifyMode;
    plan.pitchStrength = settings.recordSimplifyStrength;
    plan.exprStrength = settings.recordSimplifyStrengthExpr;
}

int runTakeCleanUp (NoteData& note, const TakeCleanUpPlan& plan, const std::function<void (const juce::String&)>& trace)
{
    const auto say = [&trace] (const juce::String& line)
    {
        // Calling an empty std::function throws, and polishNoteCurve passes no trace.
        if (trace)
            trace (line);
    };

    // Stays 0 when detection is skipped; RecordSimplify is told whether anything was captured, so
    // detection has to come first.
    int captured = 0;
    if (plan.lfoDetect.has_value())
    {
        say ("  -> LFODetect::run");
        captured = LFODetect::run (note, *plan.lfoDetect);
        say ("  <- LFODetect ok, captured=" + juce::String (captured));
    }

    say ("  -> RecordSimplify");
    RecordSimplify (note, plan.highSampleCapture, plan.simplifyMode, 0.25, plan.pitchStrength, plan.exprStrength,
                    captured > 0);
    say ("  <- RecordSimplify ok pts=" + juce::String (static_cast<int> (note.PP.size())));

    if (plan.polish.has_value())
    {
        say ("  -> TakePolish");
        TakePolish (note, 0.25, *plan.polish);
        say ("  <- TakePolish ok");
    }
    return captured;
}

int PianoRollEditor::polishNoteCurve (int noteId, bool loose, bool captureLfos)
{
    const auto* stored = sequence->findNote (noteId);
    if (stored == nullptr)
        return 0;
    NoteData note = *stored;
    note.curvesChanged = 1;  // the reducer runs once per marked note

    const auto& settings = AppSettings::getInstance();
    TakeCleanUpPlan plan;
    readTakeSimplifySettings (plan, settings);
    if (captureLfos && settings.recordCaptureLFOs)
        plan.lfoDetect = takeLfoDetectOptions (loose);
    if (takePolishWanted (plan.simplifyMode, plan.pitchStrength))
    {
        TakePolishParams p;
        p.levelSnapCapture = loose ? 0.0 : 0.35;
        p.levelStep = TakePolishParams::levelStepForGrid (edoDivisions);
        plan.polish = p;
    }

    const int captured = runTakeCleanUp (note, plan);
    // Done after simplification and polish, so the anchors are remapped against the final points.
    if (captured > 0)
        note.remapLfoAnchors();
    // Stored even when captured is 0, since the other passes may have changed the curves; a return
    // of 0 does not mean an untouched note.
    sequence->replaceNote (noteId, note);
    return captured;
}

} // namespace tq
