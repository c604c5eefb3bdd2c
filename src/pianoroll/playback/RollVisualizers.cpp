// The roll's Visualizer windows: opening them cascaded over the content, the data they are
// fed from the roll, and closing them all.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCanvasOwner.h"

#include "app/AppSettings.h"
#include "model/CurveEval.h"
#include "pianoroll/core/RollNaming.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

Oscilloscope* PianoRollEditor::openVisualizer()
{
    if (scopeWindows.size() >= 6 || processor == nullptr)
        return nullptr;
    auto window = std::make_unique<Oscilloscope> (processor);
    auto* v = window.get();

    const float s = AppSettings::getInstance().getUiScale();
    const auto area = getRollContentArea();
    const int offset = static_cast<int> (26.0f * s) * static_cast<int> (scopeWindows.size());
    const int w = std::min (static_cast<int> (area.getWidth()) - static_cast<int> (40.0f * s), static_cast<int> (420.0f * s));
    const int h = static_cast<int> (220.0f * s);
    const int x = offset + static_cast<int> (area.getX() + area.getWidth() * 0.5f) - w / 2;
    const int y = offset + static_cast<int> (area.getY()) + static_cast<int> (30.0f * s);
    v->setBounds (x, y, std::max (1, w), h);

    juce::Component::SafePointer<PianoRollEditor> safe (this);
    v->onClose = [safe, v]
    {
        if (safe != nullptr)
            safe->postCloseScopeWindow (v);
    };
    v->noteFrequency = [this] (int id) { return visualizerNoteFrequency (id); };
    v->learnNote = [this] { return visualizerSelectedNote(); };
    v->playheadBeat = [this] { return getPlayheadBeat(); };
    v->chordPitches = [this] { return visualizerPitches(); };
    v->grooveHitsBetween = [this] (double a, double b) { return visualizerOnsets (a, b); };
    v->noteNameOf = [this] (int note) { return noteNameInKey (keyInfo, note, 0); };

    if (focusedNoteId >= 0)
    {
        v->setTrackedNoteId (focusedNoteId);
        if (const auto* note = findCachedNote (focusedNoteId))
            v->setTrackedFrequency (static_cast<float> (440.0 * std::pow (2.0, (note->nn - 69) / 12.0)));
    }

    v->setVisible (true);
    addAndMakeVisible (*v);
    v->setScopeActive (true);
    processor->block.meters.captureEnabled.store (true);
    v->startScope();
    v->toFront (false);
    scopeWindows.push_back (std::move (window));
    repaint();
    return v;
}

void PianoRollEditor::closeAllVisualizers()
{
    for (auto& w : scopeWindows)
    {
        w->setScopeActive (false);
        w->stopScope();
        w->setVisible (false);
        removeChildComponent (w.get());
    }
    scopeWindows.clear();
    if (processor != nullptr)
        processor->block.meters.captureEnabled.store (false);
    repaint();
}

void keepVisualizersUnderModals (PianoRollEditor& roll)
{
    // A child draws over everything the roll paints, so the windows stand aside under a modal.
    const bool show = ! isInCanvasModalOpen (roll);
    for (auto& w : roll.scopeWindows)
        if (w != nullptr && w->isVisible() != show)
            w->setVisible (show);
}

float PianoRollEditor::visualizerNoteFrequency (int noteId) const
{
    const auto* note = findCachedNote (noteId);
    if (note == nullptr)
        return 0.0f;
    double c = 0.0;
    if (note->len >= 1.0e-4)
    {
        const double origin = note->curveOrigin >= 0.0 ? note->curveOrigin : note->start;
        const double x = std::clamp ((getPlayheadBeat() - origin) / note->len, 0.0, 1.0);
        c = evaluatePitchCurve (note->PP, x);
        for (const auto& region : note->LFO)
            if (! region.GP.empty() && x >= region.t0 && x <= region.t1)
            {
                c = evaluatePitchCurve (region.GP, x);
                break;
            }
    }
    return static_cast<float> (440.0 * std::pow (2.0, (note->nn + c - 69.0) / 12.0));
}

std::pair<int, int> PianoRollEditor::visualizerSelectedNote() const
{
    if (const auto* note = findCachedNote (focusedNoteId))
        return { note->id, note->nn };
    if (! selectedNoteIds.empty())
        if (const auto* note = findCachedNote (*selectedNoteIds.begin()))
            return { note->id, note->nn };
    return { -1, -1 };
}

std::vector<double> PianoRollEditor::visualizerPitches() const
{
    std::vector<double> pitches;
    if (editDialogs.stampChordPitches)
    {
        // The Stamp tool's chord: ascending, near-equal pitches once, the lowest eight.
        auto chord = editDialogs.stampChordPitches();
        std::sort (chord.begin(), chord.end());
        for (double p : chord)
            if (pitches.empty() || std::abs (p - pitches.back()) > 0.0001)
                pitches.push_back (p);
        if (pitches.size() > 8)
            pitches.resize (8);
        if (! pitches.empty())
            return pitches;
    }
    for (const auto& s : collectSoundingPitches())
        pitches.push_back (s.pitch);
    return pitches;
}

std::vector<Oscilloscope::GrooveHit> PianoRollEditor::visualizerOnsets (double fromBeat, double toBeat) const
{
    std::vector<Oscilloscope::GrooveHit> hits;
    for (const auto& n : noteCache)
        if (! n.ghosted && n.start > fromBeat && n.start <= toBeat)
            hits.push_back ({ static_cast<float> (n.start - std::floor (n.start)), std::clamp (n.vel / 127.0f, 0.0f, 1.0f), n.start,
                              n.start + n.len });
    return hits;
}

} // namespace tq
