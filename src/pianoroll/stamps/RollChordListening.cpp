// Hearing the Stamp tool's chords: the click audition of a build (direct notes on channels 2
// to 9 for 450 ms), the build's change detection, and the live voices that sound the build
// or the chord under the pointer while the song plays.

#include "pianoroll/stamps/RollChordFeature.h"
#include "pianoroll/stamps/ChordHash.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "platform/PhysicalKeys.h"


namespace tq
{
namespace
{
// The audition's messages through the roll's MIDI exit.
struct RollAuditionMidi : RollAuditionOutput
{
    explicit RollAuditionMidi (PianoRollEditor& r) : roll (r) {}
    void noteOn (int channel, int pitch, int velocity) override
    {
        roll.postAuditionMessage (juce::MidiMessage::noteOn (channel, pitch, static_cast<juce::uint8> (velocity)));
    }
    void noteOff (int channel, int pitch) override
    {
        roll.postAuditionMessage (juce::MidiMessage::noteOff (channel, pitch, static_cast<juce::uint8> (0)));
    }
    void pitchBend (int channel, int value) override { roll.postAuditionMessage (juce::MidiMessage::pitchWheel (channel, value)); }
    void expressionDefaults (int channel) override { roll.sendExpressionDefaultsPreview (channel); }
    PianoRollEditor& roll;
};
} // namespace

RollAuditionOutput& RollChordFeature::auditionOutput()
{
    if (auditionOut == nullptr)
        auditionOut = std::make_unique<RollAuditionMidi> (roll);
    return *auditionOut;
}

void RollChordFeature::releaseDirectNotes()
{
    for (const auto& [pitch, channel] : directNotes)
        roll.postAuditionNoteOff (channel, pitch);
    directNotes.clear();
}

void RollChordFeature::auditionChordNow()
{
    if (roll.processor == nullptr || ! roll.chordSelection.chordPreviewEnabled)
        return;
    const auto notes = chordNotesForBuild();
    releaseDirectNotes();
    if (notes.empty())
        return;
    if (roll.isPlaying() && ! roll.canAuditionWhilePlaying())
        return;
    const int token = ++auditionToken;
    int channel = 2;
    for (const auto& n : notes)
    {
        if (channel > 9)
            break;
        const double offset = n.PP.empty() ? 0.0 : n.PP.front().p;
        const double units = roll.getPitchBendUnitsPerSemitone();
        const int bend = units > 0.0 ? juce::jlimit (0, 16383, 8192 + juce::roundToInt (units * (offset + n.mp))) : 8192;
        auto& out = auditionOutput();
        out.pitchBend (channel, bend);
        out.expressionDefaults (channel);
        out.noteOn (channel, juce::jlimit (0, 127, n.nn), juce::jlimit (1, 127, n.vel));
        directNotes.emplace_back (juce::jlimit (0, 127, n.nn), channel);
        ++channel;
    }
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    juce::Timer::callAfterDelay (450, [safe, token]
    {
        if (safe != nullptr && safe->chordFeature != nullptr && safe->chordFeature->auditionToken == token)
            safe->chordFeature->releaseDirectNotes();
    });
}

void RollChordFeature::updateChordBuildSignature()
{
    const auto* found = getChordBuildNote();
    if (found == nullptr)
    {
        chordBuildSignature = 0;
        roll.chordSelection.chordSelectionChanged = false;
        return;
    }
    const auto target = *found;
    const auto& notes = chordNotesForBuild (target);
    ChordHash fold;
    for (const auto& n : notes)
    {
        fold.add (n.nn + 1);
        fold.add (n.start - target.start);
        fold.add (n.len);
    }
    if (! voicing().isChordArpActive())
        fold.add (target.nn + 1);
    fold.add (target.len);
    const auto sig = fold.key();
    const bool forced = roll.chordSelection.chordSelectionChanged;
    roll.chordSelection.chordSelectionChanged = false;
    if (sig != chordBuildSignature || forced)
    {
        const auto old = chordBuildSignature;
        chordBuildSignature = sig;
        if (old != 0 || forced)
            auditionChordNow();
    }
}

void RollChordFeature::startHoldAudition (int keyCode)
{
    auditionKeyCode = keyCode;
    auditionHoldActive = true;
}

void RollChordFeature::stepHoldAudition()
{
    if (! auditionHoldActive)
        return;
    if (! platform::physicalKeys().isKeyDown (auditionKeyCode))
    {
        endHoldAudition();
        return;
    }
    roll.previewStampAtHover();  // sounds again only when the chord or its row changed
}

void RollChordFeature::endHoldAudition()
{
    auditionHoldActive = false;
    roll.releasePreviewNotes();
}

void RollChordFeature::stepLiveAudition()
{
    auto& live = roll.chordAudition;
    const bool wanted = roll.tool == kToolStamp && roll.processor != nullptr && roll.isPlaying()
                        && roll.chordSelection.chordPreviewEnabled && ! patternsTabActive;
    if (! wanted)
    {
        if (live.voicesSounding())
            live.releaseAll (auditionOutput());
        return;
    }
    const double t = roll.playheadBeat.load();
    if (getChordBuildNote() != nullptr)
    {
        live.stepBuild (*this, auditionOutput(), t, roll.getPitchBendUnitsPerSemitone());
        return;
    }
    if (hoverPosition.x < roll.getRollContentArea().getX() || layout.bounds.contains (hoverPosition))
    {
        if (live.voicesSounding())
            live.releaseAll (auditionOutput());
        return;
    }
    const auto& rs = roll.releaseState;
    const double start = rs.stampPlacementPending ? rs.stampPressBeat : snappedBeatAt (hoverPosition.x);
    const int root = rs.stampPlacementPending ? rs.stampPressPitch : roll.yToNoteNumber (hoverPosition.y);
    live.stepPalette (*this, auditionOutput(), t, root, start, rs.stampChordLength);
}

} // namespace tq
