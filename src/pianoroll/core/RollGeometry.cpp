// Where a note, its pitch points, its centre line and its LFO bands lie on the roll. The note
// drawing and the hit tests both place through these, so what is hit is what is drawn.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>

namespace tq
{

NotePlace PianoRollEditor::placeNote (const NoteData& note) const
{
    const double pitch = note.getExactPitch();
    return NotePlace::at (beatToX (note.start), pitchToY (pitch), getPixelsPerBeat() * static_cast<float> (note.len),
                          getRowHeight(), pitch);
}

float PianoRollEditor::curveYAt (const NotePlace& place, double offset) const
{
    const float dy = pitchSpanToPixels (place.pitch, offset);
    return place.centreY + (std::isfinite (dy) ? dy : 0.0f);
}

juce::Point<float> PianoRollEditor::pitchPointPosition (const NoteData& note, const NotePlace& place, int index) const
{
    const auto& p = note.PP[static_cast<size_t> (index)];
    const double value = p.org == 1 ? noteCurveValueAt (note, p.t) : p.p;
    return { place.x + place.w * static_cast<float> (p.t), place.centreY + pitchSpanToPixels (place.pitch, value) };
}

float PianoRollEditor::lfoBandCurveY (const NoteData& note, const NotePlace& place, const NoteLfo& seg, double u) const
{
    const double t = seg.t0 + (seg.t1 - seg.t0) * u;
    const double shape = std::clamp (evaluatePitchCurve (seg.DP, u), 0.0, 1.0);
    return curveYAt (place, evaluatePitchCurve (note.PP, t) + seg.dp * shape);
}

} // namespace tq
