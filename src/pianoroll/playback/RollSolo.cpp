// Solo and unsolo of notes, the audition of the selected notes under a beat of the ruler, and
// the recolouring of notes when the theme changes.

#include "pianoroll/core/PianoRollEditor.h"
#include "app/Theme.h"
#include "model/CurveEval.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

constexpr int kAuditionVelocity = 80;
constexpr int kFirstAuditionChannel = 2;
constexpr int kLastAuditionChannel = 9;

} // namespace

// ---- solo -------------------------------------------------------------------------------------

std::set<int> PianoRollEditor::getSoloTargets (int noteId) const
{
    if (selectedNoteIds.count (noteId) == 0)
        return { noteId };
    auto targets = selectedNoteIds;
    targets.insert (noteId);
    return targets;
}

void PianoRollEditor::toggleSolo (const std::set<int>& ids)
{
    if (processor == nullptr)
        return;
    sequence->setSoloNotes (ids);
    processor->setSoloCount (sequence->countSoloNotes());
    refreshNoteCache();
    showHint (ids.size() == 1 ? juce::String ("Solo: every other note is muted. Right-click to unsolo.")
                              : "Solo " + juce::String (static_cast<int> (ids.size()))
                                    + " notes: every other note is muted. Right-click to unsolo.",
              3000);
    repaint();
}

void PianoRollEditor::clearSolo()
{
    if (processor == nullptr)
        return;
    sequence->setSoloNotes ({});
    processor->setSoloCount (0);
    refreshNoteCache();
    showHint ("Solo off", 1500);
    repaint();
}

void PianoRollEditor::toggleSoloFromMenu (int noteId)
{
    const auto targets = getSoloTargets (noteId);
    const bool someUnsoloed = std::any_of (noteCache.begin(), noteCache.end(), [&targets] (const NoteData& n) {
        return targets.count (n.id) != 0 && ! n.solo;
    });
    if (someUnsoloed)
        toggleSolo (targets);
    else
        clearSolo();
}

juce::String PianoRollEditor::getSoloMenuText (int noteId) const
{
    const auto targets = getSoloTargets (noteId);
    const bool someUnsoloed = std::any_of (noteCache.begin(), noteCache.end(), [&targets] (const NoteData& n) {
        return targets.count (n.id) != 0 && ! n.solo;
    });
    return juce::String (someUnsoloed ? "Solo " : "Unsolo ")
           + (targets.size() == 1 ? juce::String ("Note") : juce::String (static_cast<int> (targets.size())) + " notes");
}

// ---- audition of the selection ---------------------------------------------------------------

void PianoRollEditor::auditionSelectedNotesAt (double beat)
{
    stopAuditionNotes();
    // A new audition silences the previous one instead of leaving its notes hanging.
    releaseAuditionNotes();
    pointActions.auditionNotes.clear();
    if (processor == nullptr || selectedNoteIds.size() < 2)
        return;

    const double unitsPerSemitone = getPitchBendUnitsPerSemitone();
    int channel = kFirstAuditionChannel;
    for (const auto& n : noteCache)
    {
        if (channel > kLastAuditionChannel)
            break;
        if (selectedNoteIds.count (n.id) == 0 || ! (n.start <= beat && beat < n.start + n.len))
            continue;
        double offset = n.mp;
        if (! n.PP.empty())
            offset += evaluatePitchCurve (n.PP, std::clamp ((beat - n.start) / std::max (n.len, 1.0e-9), 0.0, 1.0));
        const int bend = std::clamp (static_cast<int> (std::lround (unitsPerSemitone * offset)) + 8192, 0, 16383);
        sendRollMidi (juce::MidiMessage::pitchWheel (channel, bend));
        sendExpressionDefaultsPreview (channel);
        sendRollMidi (juce::MidiMessage::noteOn (channel, n.nn, static_cast<juce::uint8> (kAuditionVelocity)));
        pointActions.auditionNotes.push_back ({ n.nn, channel, bend });
        ++channel;
    }
}

bool PianoRollEditor::releaseAuditionNotes()
{
    auto& notes = pointActions.auditionNotes;
    const bool released = ! notes.empty() && processor != nullptr;
    if (released)
        for (const auto& a : notes)
            postAuditionNoteOff (std::clamp (a.channel, 1, 16), a.note);
    notes.clear();
    return released;
}

// ---- theme recolour --------------------------------------------------------------------------

void PianoRollEditor::applyThemeColourToNotes (Argb oldA, Argb oldB)
{
    const auto& skin = getTheme().getCurrentSkin();
    const juce::Colour a (skin.note);
    const auto darker = [] (juce::uint8 c) { return static_cast<juce::uint8> (static_cast<float> (c) * 0.86956525f); };
    const juce::Colour b (darker (a.getRed()), darker (a.getGreen()), darker (a.getBlue()), a.getAlpha());
    const Argb newA = a.getARGB(), newB = b.getARGB();

    for (const auto& n : sequence->getNotes())
    {
        const bool follows = ! n.customCol || n.colA == oldA || n.colA == oldB || n.colB == oldA || n.colB == oldB
                             || n.desDef;
        if (! follows)
            continue;
        sequence->setNoteColours (n.id, newA, newB);
        sequence->setNoteDesignDefault (n.id, true);
    }

    if (brushDesign.designOn)
    {
        brushDesign.colourA = newA;
        brushDesign.colourB = brushDesign.exprGradient != 0 ? newB : newA;
    }
    playheadColor = skin.playhead;
    refreshNoteCache();
}

} // namespace tq
