// Hearing the Stamp tool's chords: the click and hold auditions through the processor's
// preview sequence (direct notes on channels 2 to 9 when it cannot start), the build's change
// detection, Space's tap and hold, the live voices that sound the build or the chord under the
// pointer while the song plays, and the header scope's chord pitches.

#include "pianoroll/stamps/RollChordFeature.h"
#include "pianoroll/stamps/ChordHash.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "platform/PhysicalKeys.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>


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
    // The roll owns the chord feature, which owns this object, so the reference stays valid.
    PianoRollEditor& roll;
};
} // namespace

// Created on first use and then kept, so that the build and palette voices share one exit.
RollAuditionOutput& RollChordFeature::auditionOutput()
{
    if (auditionOut == nullptr)
        auditionOut = std::make_unique<RollAuditionMidi> (roll);
    return *auditionOut;
}

// Both conditions count: a button still held after the pointer has left the roll is treated as
// released.
bool RollChordFeature::mouseDownOverRoll() const
{
    return roll.clock->isAnyMouseButtonDown() && roll.clock->isPointerOver (roll);
}

// Adds the pointer's row to the scaled chord hash, so moving up one row with the same chord
// changes the result by 1. A stored hover position above the grid is replaced by the live pointer.
std::uint64_t RollChordFeature::chordSelectionHash()
{
    float y = hoverPosition.y;
    if (y < roll.getRollContentArea().getY())
        y = roll.clock->pointerPosition (roll).y;
    return currentChordHash() * 0x100000001B3ull + static_cast<std::uint64_t> (roll.yToNoteNumber (y) + 1);
}

// Callers that test only `out` for emptiness still get the notes when the result is false because
// of a zero length.
bool RollChordFeature::collectChordPreviewNotes (std::vector<NoteData>& out, double& start, double& length)
{
    out.clear();
    start = length = 0.0;
    if (getChordBuildNote() != nullptr)
        out = chordNotesForBuild();
    else
    {
        const float top = roll.getRollContentArea().getY(), H = static_cast<float> (roll.getHeight());
        float y = hoverPosition.y;
        if (y < top || y < 0.0f)
        {
            y = roll.clock->pointerPosition (roll).y;
            // With the pointer outside the roll's height, the chord takes the row halfway between
            // the grid's top and the bottom edge, so a key press still has something to sound.
            if (y < top || y < 0.0f || y > H)
                y = (top + H) / 2.0f;
        }
        const int root = roll.yToNoteNumber (y);
        out = tuneChordNotes (voicing().buildChordNotes (root, snappedBeatAt (hoverPosition.x), roll.releaseState.stampChordLength));
    }
    if (out.empty())
        return false;
    // The span runs from the earliest start to the latest end, since arpeggio notes start at
    // different times. Notes at 4.0 to 4.5 and 4.5 to 5.5 give start 4.0 and length 1.5.
    double first = out.front().start, last = out.front().getEnd();
    for (const auto& n : out)
    {
        first = std::min (first, n.start);
        last = std::max (last, n.getEnd());
    }
    start = first;
    length = last - first;
    return length > 0.0;
}

// Adds to directNotes without releasing what is already there. Each note has its own channel
// because pitch bend acts on a whole channel, and each chord note may need a different bend.
void RollChordFeature::sendPreviewNotesToProcessor (const std::vector<NoteData>& notes)
{
    if (roll.processor == nullptr)
        return;
    const double units = roll.getPitchBendUnitsPerSemitone();
    std::vector<int> taken;
    int channel = 2;
    for (const auto& n : notes)
    {
        const int pitch = n.nn & 0x7f;
        // A repeated pitch is skipped before it uses up a channel.
        if (std::find (taken.begin(), taken.end(), pitch) != taken.end())
            continue;
        taken.push_back (pitch);
        if (channel > 9)
            break;
        const double offset = n.mp + (n.PP.empty() ? 0.0 : n.getPitchOffsetAtPhase (0.0));
        // 8192 is the centre of the 14-bit range. At 4096 units per semitone, an offset of 0.5
        // gives 10240, while an offset of 3 would give 20480 and is held at 16383.
        const int bend = juce::jlimit (0, 16383, static_cast<int> (std::lround (units * offset)) + 8192);
        auto& out = auditionOutput();
        // Bend and expression go out before the note-on, so that the note does not start at the
        // channel's previous pitch.
        out.pitchBend (channel, bend);
        out.expressionDefaults (channel);
        out.noteOn (channel, pitch, 80);
        // Recorded with its channel, so that the release addresses exactly the notes that were
        // sent.
        directNotes.emplace_back (pitch, channel);
        ++channel;
    }
}

void RollChordFeature::releaseDirectNotes()
{
    for (const auto& [pitch, channel] : directNotes)
        roll.postAuditionNoteOff (channel, pitch);
    directNotes.clear();
}

void RollChordFeature::scheduleAuditionRelease (int token, int delayMs)
{
    // The roll may be deleted before the delay runs out, so the callback holds a safe pointer and
    // also checks that the feature still exists.
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    juce::Timer::callAfterDelay (delayMs, [safe, token]
    {
        // A newer audition has raised the token and now looks after directNotes; this callback
        // must not cut its notes.
        if (safe == nullptr || safe->chordFeature == nullptr || safe->chordFeature->auditionToken != token)
            return;
        if (safe->chordFeature->mouseDownOverRoll())
            safe->chordFeature->scheduleAuditionRelease (token, 100);
        else
            safe->chordFeature->releaseDirectNotes();
    });
}

// Tries the gentlest way first: restart a hold, reload a looping preview, start a new preview, and
// only then send direct notes.
void RollChordFeature::auditionChordNow()
{
    // Tested before the preview switch, so a running hold follows chord changes even when click
    // auditions are turned off.
    if (auditionHoldActive)
    {
        auditionChordPreview (false);
        return;
    }
    if (! roll.chordSelection.chordPreviewEnabled)
        return;
    auto* proc = roll.processor;
    std::vector<NoteData> notes;
    double start = 0.0, length = 0.0;
    if (proc != nullptr && preview.chordPreviewPlaying && preview.chordPreviewMouseHeld && mouseDownOverRoll()
        && proc->isPreviewPlaying())
    {
        // Reload in place: the looping preview goes on with the new chord.
        collectChordPreviewNotes (notes, start, length);
        if (! notes.empty())
        {
            // The new chord is moved to where the loop already starts. If the preview began at
            // beat 8 and the chord lies at beat 12, each note moves back by 4.
            const double at = proc->previewStart.load();
            for (auto& n : notes)
                n.start += at - start;
            if (proc->loadPreviewSequence (notes, at, length))
            {
                // pollChordPreview lights the keys from this list, so it must match what the
                // processor now plays.
                preview.chordPreviewNotes = std::move (notes);
                return;
            }
        }
    }
    if (startChordPreviewPlayback (false, false))
        return;
    if (proc == nullptr || ! roll.canAuditionWhilePlaying())
        return;
    // Collected afresh, because a failed reload above has left the notes shifted to the old
    // preview's start.
    collectChordPreviewNotes (notes, start, length);
    if (notes.empty())
        return;
    releaseDirectNotes();
    sendPreviewNotesToProcessor (notes);
    // Raising the token first cancels the pending release of an earlier audition.
    scheduleAuditionRelease (++auditionToken, 450);
}

// Keeps the preview state unchanged when the start is refused early. A playing host refuses it
// even with force, which overrides only the processor's own transport.
bool RollChordFeature::startChordPreviewPlayback (bool hold, bool force)
{
    auto* proc = roll.processor;
    if (proc == nullptr || proc->isHostPlaying())
        return false;
    if (proc->ownTransportPlaying.load())
    {
        const int kind = proc->previewMode.load();
        // A running preview of mode 1 or 2 may be replaced; other playback on the own transport
        // blocks the start unless force is set.
        const bool auditionRuns = proc->isPreviewPlaying() && (kind == 1 || kind == 2);
        if (! auditionRuns && ! force)
            return false;
    }
    std::vector<NoteData> notes;
    double start = 0.0, length = 0.0;
    // Only an empty chord ends here; notes without a time span still go on to startPreview.
    if (! collectChordPreviewNotes (notes, start, length) && notes.empty())
        return false;
    // Direct notes from an earlier audition would otherwise sound on beneath the preview.
    releaseDirectNotes();
    preview.chordPreviewHeld = false;
    const bool mouseDown = ! hold && mouseDownOverRoll();
    // The preview loops for a hold, and also for a click while the mouse button stays down.
    if (! proc->startPreview (notes, start, length, hold || mouseDown, 1))
        return false;
    preview.chordPreviewPlaying = true;
    auditionHoldActive = hold;
    preview.chordPreviewMouseHeld = mouseDown;
    preview.chordPreviewStartMs = roll.clock->highResolutionMs();
    // Only a hold compares this hash later, so a click stores 0.
    preview.chordPreviewSelectionHash = hold ? chordSelectionHash() : 0;
    preview.chordPreviewNotes = std::move (notes);
    // The timer drives pollChordPreview, which ends the preview; without it a loop would have
    // nothing to stop it.
    if (! roll.isTimerRunning())
        roll.startTimer (33);
    return true;
}

// Also restarts a hold whose chord has changed. Direct notes are the fallback when the preview
// sequence is refused.
void RollChordFeature::auditionChordPreview (bool force)
{
    if (startChordPreviewPlayback (true, force))
        return;
    auto* proc = roll.processor;
    // With force the song has to stop even though the preview did not start.
    if (force && proc != nullptr && proc->ownTransportPlaying.load())
        proc->stopOwnTransport();
    // Releases the notes of a previous hold and clears its state before new ones are sent.
    stopChordPreview();
    if (proc == nullptr || ! roll.canAuditionWhilePlaying())
        return;
    std::vector<NoteData> notes;
    double start = 0.0, length = 0.0;
    collectChordPreviewNotes (notes, start, length);
    if (notes.empty())
        return;
    // Makes a pending timed release stale, since it would otherwise cut the held notes.
    ++auditionToken;
    sendPreviewNotesToProcessor (notes);
    preview.chordPreviewHeld = true;
    auditionHoldActive = true;
    preview.chordPreviewSelectionHash = chordSelectionHash();
    if (! roll.isTimerRunning())
        roll.startTimer (33);
}

// May be called when nothing plays. It ends direct notes only if they belong to a hold; those of a
// click wait for their own timed release.
void RollChordFeature::stopChordPreview()
{
    if (roll.processor != nullptr)
        roll.processor->stopPreview (1);
    if (preview.chordPreviewHeld)
        releaseDirectNotes();
    // Read before the list is cleared, so the keyboard is repainted only if keys were lit.
    const bool hadPitches = ! preview.chordPreviewSoundingPitches.empty();
    preview.chordPreviewPlaying = preview.chordPreviewHeld = preview.chordPreviewMouseHeld = false;
    auditionHoldActive = false;
    preview.chordPreviewSelectionHash = 0;
    preview.chordPreviewNotes.clear();
    preview.chordPreviewSoundingPitches.clear();
    if (hadPitches)
    {
        roll.keysInput.chordAuditionNotes.clear();
        repaintKeyboardStrip();
    }
}

void RollChordFeature::repaintKeyboardStrip()
{
    const auto grid = roll.getRollContentArea();
    // The strip reaches 24 pixels into the grid and starts below the header.
    roll.repaint (0, static_cast<int> (grid.getY()), static_cast<int> (grid.getX()) + 24,
                  roll.getHeight() - static_cast<int> (grid.getY()));
}

// Checks the reasons to stop before it lights any keys. Held direct notes pass through the tool
// and key checks too, but have no play position to follow.
void RollChordFeature::pollChordPreview()
{
    if (! preview.chordPreviewPlaying && ! preview.chordPreviewHeld)
        return;
    auto* proc = roll.processor;
    // The preview ended or was stopped elsewhere, so the state kept here is cleared to match.
    if (preview.chordPreviewPlaying && (proc == nullptr || ! proc->isPreviewPlaying()))
    {
        stopChordPreview();
        return;
    }
    if (roll.tool != kToolStamp)
    {
        stopChordPreview();
        return;
    }
    if (auditionHoldActive)
    {
        if (! platform::physicalKeys().isKeyDown (auditionKeyCode))
        {
            stopChordPreview();
            return;
        }
        // Follows the pointer's row and the chord selection. With a build,
        // updateChordBuildSignature notices the changes instead.
        if (getChordBuildNote() == nullptr && chordSelectionHash() != preview.chordPreviewSelectionHash)
        {
            auditionChordPreview (false);
            return;
        }
    }
    if (! preview.chordPreviewPlaying)
        return;
    if (! auditionHoldActive)
    {
        if (preview.chordPreviewMouseHeld && ! mouseDownOverRoll())
            preview.chordPreviewMouseHeld = false;
        // A click sounds for at least 600 ms: released after 100 ms it plays on until 600,
        // released after 2000 ms it stops at this step.
        if (! preview.chordPreviewMouseHeld && roll.clock->highResolutionMs() - preview.chordPreviewStartMs >= 600.0)
        {
            stopChordPreview();
            return;
        }
    }
    const double at = proc->ownTransportPosition.load();
    std::vector<int> sounding;
    // The end is exclusive, so when one note ends at beat 1 and the next begins there, only the
    // second is lit. Equal pitches are listed once.
    for (const auto& n : preview.chordPreviewNotes)
        if (n.start <= at && at < n.getEnd() && std::find (sounding.begin(), sounding.end(), n.nn) == sounding.end())
            sounding.push_back (n.nn);
    // Repaints only when the set of lit keys changes, not on every tick.
    if (sounding != preview.chordPreviewSoundingPitches)
    {
        roll.keysInput.chordAuditionNotes = sounding;
        preview.chordPreviewSoundingPitches = std::move (sounding);
        repaintKeyboardStrip();
    }
}

void RollChordFeature::sendAuditionNoteOffs()
{
    roll.chordAudition.releaseAll (auditionOutput());
    roll.releasePreviewNotes();
}

// Returns true whenever there is a build and previews are on, even if nothing could be sounded.
bool RollChordFeature::auditionMovedBuild()
{
    if (getChordBuildNote() == nullptr || ! roll.chordSelection.chordPreviewEnabled || roll.processor == nullptr)
        return false;
    const double startedAt = preview.chordPreviewStartMs;
    const int token = auditionToken;
    updateChordBuildSignature();
    // A started preview changes the start time and direct notes raise the token, so either one
    // shows that the signature update has already played the chord. A sideways move leaves the
    // signature as it was, and the chord is then played below.
    const bool heard = preview.chordPreviewStartMs != startedAt || auditionToken != token;
    if (! heard && ! startChordPreviewPlayback (false, false) && roll.canAuditionWhilePlaying())
    {
        std::vector<NoteData> notes;
        double start = 0.0, length = 0.0;
        collectChordPreviewNotes (notes, start, length);
        if (! notes.empty())
        {
            releaseDirectNotes();
            sendPreviewNotesToProcessor (notes);
            scheduleAuditionRelease (++auditionToken, 450);
        }
    }
    return true;
}

void RollChordFeature::stepSpaceHold()
{
    if (! preview.spaceHoldPending || roll.processor == nullptr)
        return;
    // Released in time: the press remains a tap, and the live audition it armed goes on.
    if (! platform::physicalKeys().isKeyDown (juce::KeyPress::spaceKey))
    {
        preview.spaceHoldPending = false;
        return;
    }
    if (static_cast<juce::int64> (roll.clock->millisecondCounter()) - preview.spacePressMs <= 300)
        return;
    // Held: the tap that started the song becomes a hold audition, which stops the song.
    preview.spaceHoldPending = false;
    roll.keyCommands.spaceLatched = false;
    // The live voices must end before the hold begins, or the chord would sound twice.
    sendAuditionNoteOffs();
    // pollChordPreview watches this key, so it has to be Space for the hold to end on release.
    auditionKeyCode = juce::KeyPress::spaceKey;
    // Force is needed because the tap has set the song playing, which would otherwise refuse the
    // preview.
    auditionChordPreview (true);
}

void RollChordFeature::stepAuditions()
{
    // Runs before the poll, so that a hold begun in this tick is checked at once.
    stepSpaceHold();
    pollChordPreview();
    if (roll.tool != kToolStamp)
    {
        // Leaving the Stamp tool cleans up once; with nothing sounding or latched, later ticks
        // skip this.
        if (roll.chordAudition.voicesSounding() || roll.keyCommands.spaceLatched || preview.chordPreviewPlaying
            || preview.chordPreviewHeld)
        {
            stopChordPreview();
            sendAuditionNoteOffs();
            roll.keyCommands.spaceLatched = false;
        }
        return;
    }
    stepLiveAudition();
}

std::vector<double> RollChordFeature::getStampChordPitches()
{
    // No chord is reported on the Patterns tab, during a stamp press or while the custom chord
    // editor is open.
    if (roll.tool != kToolStamp || patternsTabActive || stampPressBusy || roll.bandPress.chordEditor.open)
        return {};
    std::vector<NoteData> notes;
    if (getChordBuildNote() != nullptr)
        notes = chordNotesForBuild();
    else
    {
        const auto grid = roll.getRollContentArea();
        const auto pos = hoverPosition;
        if (pos.x < grid.getX() || pos.y < grid.getY() || layout.bounds.contains (pos) || ! grid.contains (pos))
            return {};
        // As with the hover hint, a note under the pointer shows the chord that a click would
        // build on it, except during a placement or with fewer than two intervals.
        const int id = roll.releaseState.stampPlacementPending || voicing().currentChord().intervals.size() < 2
                           ? -1
                           : roll.findNoteAt (pos.x, pos.y, false, false);
        const auto* note = id >= 0 ? roll.findCachedNote (id) : nullptr;
        if (note != nullptr && ! (roll.selectedNoteIds.size() > 1 && roll.selectedNoteIds.count (id) != 0))
            notes = collectChordBuildNotes (*note, voicing().chordNotesAroundNote (*note));
        else
        {
            double start = 0.0, length = 0.0;
            collectChordPreviewNotes (notes, start, length);
        }
    }
    std::vector<double> pitches;
    // The sounding pitch at the note's start: row, fine offset and pitch curve together.
    for (const auto& n : notes)
        pitches.push_back (n.nn + n.mp + n.getPitchOffsetAtTime (n.start));
    std::sort (pitches.begin(), pitches.end());
    std::vector<double> out;
    for (double p : pitches)
        if (out.empty() || std::abs (p - out.back()) > 1e-4)
            out.push_back (p);
    // The list is ascending, so the highest pitches are the ones dropped.
    if (out.size() > 8)
        out.resize (8);
    return out;
}

// Folds what is heard of the build into one key and plays the chord when that key changes.
void RollChordFeature::updateChordBuildSignature()
{
    const auto* found = getChordBuildNote();
    if (found == nullptr)
    {
        // Zero marks that there was no build, so the next target is taken up silently unless the
        // chord selection has changed as well.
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
        // Starts are relative to the target, so moving the whole build in time does not count as a
        // change.
        fold.add (n.start - target.start);
        fold.add (n.len);
    }
    // An arpeggio replaces the target, so the target's pitch counts only without one.
    if (! voicing().isChordArpActive())
        fold.add (target.nn + 1);
    fold.add (target.len);
    const auto sig = fold.key();
    const bool forced = roll.chordSelection.chordSelectionChanged;
    // Cleared before the chord is played, so that one selection change is heard once.
    roll.chordSelection.chordSelectionChanged = false;
    if (sig != chordBuildSignature || forced)
    {
        const auto old = chordBuildSignature;
        chordBuildSignature = sig;
        if (old != 0 || forced)
            auditionChordNow();
    }
}

// Picks the source of the live voices on each tick: the build first, then the chord under the
// pointer. Where neither applies, voices still sounding are released.
void RollChordFeature::stepLiveAudition()
{
    auto& live = roll.chordAudition;
    const bool wanted = roll.tool == kToolStamp && roll.processor != nullptr && roll.isPlaying()
                        && roll.keyCommands.spaceLatched && ! patternsTabActive;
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
    // During a placement the voices stay on the pressed beat and pitch, so dragging the pointer
    // does not move the chord being heard.
    const double start = rs.stampPlacementPending ? rs.stampPressBeat : snappedBeatAt (hoverPosition.x);
    const int root = rs.stampPlacementPending ? rs.stampPressPitch : roll.yToNoteNumber (hoverPosition.y);
    live.stepPalette (*this, auditionOutput(), t, root, start, rs.stampChordLength);
}

} // namespace tq
