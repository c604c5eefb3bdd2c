#include "pianoroll/lfo/RollLfoCallbacks.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <utility>

namespace tq
{

LfoBaseCurve pitchCurveBase (PitchPointList points)
{
    return [p = std::move (points)] (double x) { return evaluatePitchCurve (p, x); };
}

LfoBaseCurve liveGeneratorBase (const PitchPointList& generatorPoints)
{
    return [&generatorPoints] (double x) { return evaluatePitchCurve (generatorPoints, x); };
}

LfoBaseCurve expressionCurveBase (CCPointList points)
{
    return [p = std::move (points)] (double x) { return unitToLfoSpace (evaluateExpressionCurve (p, x)); };
}

LfoBaseCurve laneCurveBase (CCPointList points, double a, double b)
{
    return [p = std::move (points), a, b] (double x) {
        return unitToLfoSpace (evaluateExpressionCurve (p, a + (b - a) * std::clamp (x, 0.0, 1.0)));
    };
}

void restoreGeneratorCurve (NoteSequence& sequence, int noteId, const PitchPointList& saved, int region,
                            const CCPointList& rendered)
{
    sequence.setNotePitchPoints (noteId, saved);
    if (region >= 0 && ! rendered.empty())
        sequence.setNoteLfoGPPoints (noteId, region, rendered);
}

} // namespace tq
