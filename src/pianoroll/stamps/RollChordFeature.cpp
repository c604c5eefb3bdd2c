// The chord feature's voicing over the roll, its seams, the custom chords and the retuning of
// chords to the Tuning Snap grid.

#include "pianoroll/stamps/RollChordFeature.h"
#include "pianoroll/stamps/ChordHash.h"

#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/tuningsnap/TuningSnapController.h"

#include <algorithm>

namespace tq
{

// Links the chord settings to the roll and fits chords to its scale and tuning. install() hands
// the roll callbacks for painting, keys, timer and audition, through which most of this code is
// reached. Chords are built by a ChordVoicing made on demand from the roll's current selection and
// the custom family, which is refreshed by revision. Tuning works on a scratch sequence holding
// the overlapping roll notes, and only the resulting pitch points are copied back, so previews
// never alter the roll's own notes. The tuned result is cached under a hash of its inputs.
RollChordFeature::RollChordFeature (PianoRollEditor& r) : roll (r)
{
    refreshCustomFamily();
}

// The callbacks capture this, so the feature must live, at the same address, for as long as the
// roll can call them.
void RollChordFeature::install()
{
    roll.stampChords = this;
    roll.releaseSeams.stamp = this;
    roll.paintSlots.fill (PaintSlot::stampPanel, [this] (juce::Graphics& g) { drawStampPanel (g); });
    roll.paintSlots.fill (PaintSlot::stampPreview, [this] (juce::Graphics& g) { drawStampPreview (g); });
    roll.panelDrags.serve (RollPanelDrag::stampPanel, [this] (const RollPointer& p) { return dragPanel (p); });
    roll.commandHooks.stampPanelOwnsPoint = [this] (juce::Point<float> p)
    { return roll.tool == kToolStamp && panelOwnsPoint (p); };
    roll.status.chordFamilyName = [this] { return chordFamilyName (roll.chordSelection.chordFamilyIndex); };
    roll.status.currentChordName = [this] { return voicing().currentChord().name; };
    roll.status.auditionKeyText = [this] { return roll.formatAuditionKeyText(); };
    roll.commandHooks.chordBuildNote = [this]
    {
        const auto* n = getChordBuildNote();
        // -1 tells the roll that there is no note to build on.
        return n != nullptr ? n->id : -1;
    };
    roll.keyCommands.hooks.buildChordOnFocusedNote = [this] { buildChordOnFocusedNote(); };
    roll.keyCommands.hooks.rememberChordBuild = [this] { dismissChordBuild(); };
    roll.keyCommands.hooks.auditionKeyPickerKeyPressed = [this] (const juce::KeyPress& k) { return auditionKeyPickerKeyPressed (k); };
    roll.timerHooks.stampStep = [this]
    {
        // The target is settled first, so the signature step that follows sees the current one and
        // not that of the previous tick.
        syncChordBuildTarget();
        updateChordBuildSignature();
    };
    roll.editDialogs.stampChordPitches = [this] { return getStampChordPitches(); };
    // Space and the audition key (the roll's key chain asks these).
    auto& keys = roll.keyCommands.hooks;
    keys.holdAuditionKey = [this] (int code)
    {
        auditionKeyCode = code;
        preview.spaceHoldPending = false;
    };
    // A latched press counts as held too, so the key chain sees the key as down before the hold
    // itself has become active.
    keys.auditionKeyHeld = [this] { return auditionHoldActive || preview.spaceHoldPending; };
    keys.auditionChordPreview = [this] { auditionChordPreview (false); };
    keys.auditionNotesHeld = [this] { return roll.chordAudition.voicesSounding(); };
    keys.stampPreviewExists = [this] { return roll.chordSelection.chordPreviewEnabled; };
    keys.latchStampAudition = [this]
    {
        preview.spaceHoldPending = true;
        preview.spacePressMs = static_cast<juce::int64> (roll.clock->millisecondCounter());
    };
    keys.clearLatchedAudition = [this] { preview.spaceHoldPending = false; };
    roll.inputHooks.clearAuditionKeyHeld = [this]
    {
        // The preview is stopped only if the hold was active; a preview started in another way
        // goes on sounding.
        if (auditionHoldActive)
            stopChordPreview();
        auditionHoldActive = false;
    };
    roll.inputHooks.sendAuditionNoteOffs = [this] { sendAuditionNoteOffs(); };
    roll.timerHooks.chordAuditionStep = [this] { stepAuditions(); };
    roll.inputHooks.cancelChordBuild = [this]
    {
        stopChordPreview();
        releaseDirectNotes();
    };
    roll.inputHooks.chordPreviewSounding = [this]
    { return ! directNotes.empty() || preview.chordPreviewPlaying || preview.chordPreviewHeld; };
    roll.inputHooks.chordBuildAudition = [this] { return auditionMovedBuild(); };
    roll.inputHooks.releaseChordAudition = [this] { roll.chordAudition.releaseAll (auditionOutput()); };
    roll.inputHooks.stampOnChordsPage = [this] { return ! patternsTabActive; };
    roll.inputHooks.collectChordPreviewNotes = [this]() -> std::vector<NoteData>
    {
        // A negative hover position means there is no pointer to build a preview at.
        if (hoverPosition.x < 0.0f)
            return {};
        std::vector<NoteData> notes;
        double start = 0.0, length = 0.0;
        collectChordPreviewNotes (notes, start, length);
        return notes;
    };
}

// Makes a new voicing at each call, with the custom family brought up to date first. Expression
// values come from the manual settings in mode 1 and otherwise from the last ones used. Pitches
// are snapped through the roll, so the voicing follows its current scale.
ChordVoicing RollChordFeature::voicing()
{
    refreshCustomFamily();
    const bool manual = roll.mpeDefaultsMode == 1;
    ChordVoicing v { roll.chordSelection, customFamily, [this] (int p) { return roll.snapNoteToScale (p); } };
    v.pressure = manual ? roll.manualPressure : roll.lastPressure;
    v.slide = manual ? roll.manualSlide : roll.lastSlide;
    v.pan = manual ? roll.manualPan : roll.lastPan;
    return v;
}

void RollChordFeature::refreshCustomFamily()
{
    auto& store = CustomChordStore::shared();
    // The revision check makes this cheap enough to run on each voicing() call; the family is
    // fetched again only after the store has changed.
    if (store.getRevision() == customRevision)
        return;
    customRevision = store.getRevision();
    customFamily = store.family();
}

void RollChordFeature::cycleChordSelection (int what, int step)
{
    voicing().cycleChordSelection (what, step);
    // Starts the roll's timer if it is idle, at 33 ms or about 30 steps a second, since the build
    // target and the auditions advance in timer steps.
    if (! roll.isTimerRunning())
        roll.startTimer (33);
    roll.repaint();
}

// Being const, this does not refresh the custom family and gives it as of the last
// refreshCustomFamily().
const ChordFamily& RollChordFeature::tableOf (int family) const
{
    return family == kChordFamilyCustomIndex ? customFamily : builtInChordFamily (family);
}

// Never fails on a bad chord index: it is clamped, so index 9 in a table of 4 gives chord 3, and
// an empty table gives the first single chord. Do not keep a reference to a custom chord across a
// refresh, which replaces the family.
const ChordDefinition& RollChordFeature::chordAt (int family, int chord) const
{
    const auto& table = tableOf (family);
    if (table.empty())
        return builtInChordFamily (kChordFamilySingle).front();
    return table[static_cast<size_t> (juce::jlimit (0, static_cast<int> (table.size()) - 1, chord))];
}

int RollChordFeature::chordCount (int family) const { return static_cast<int> (tableOf (family).size()); }
std::vector<int> RollChordFeature::chordIntervals (int family, int chord) const { return chordAt (family, chord).intervals; }
juce::String RollChordFeature::chordName (int family, int chord) const { return chordAt (family, chord).name; }

std::vector<NoteData> RollChordFeature::buildChord (int root, double start, double length)
{
    return voicing().buildChordNotes (root, start, length);
}

std::vector<int> RollChordFeature::chordIntervals() { return voicing().invertedIntervals(); }
bool RollChordFeature::arpeggioOn() { return voicing().isChordArpActive(); }
std::vector<NoteData> RollChordFeature::buildChordNotes (int root, double start, double length)
{
    return voicing().buildChordNotes (root, start, length);
}
int RollChordFeature::snapToScale (int pitch) { return roll.snapNoteToScale (pitch); }

// Gives the chord and its bass as intervals from the root. False means there is no separate bass;
// the intervals are filled in even then, but bassInterval is left alone.
bool RollChordFeature::splitBass (std::vector<int>& intervals, int& bassInterval)
{
    auto v = voicing();
    intervals = v.invertedIntervals();
    int toneRoot = 0, bass = -1;
    // Splits around pitch 12 rather than 0 because a negative bass means none, so an octave below
    // the root stays usable. If the split gave tone root 24 and bass 12, intervals 0, 4, 7 would
    // become 12, 16, 19 and the bass interval 0.
    v.splitBass (12, static_cast<int> (intervals.size()), toneRoot, bass);
    if (bass < 0)
        return false;
    for (auto& i : intervals)
        i += toneRoot - 12;
    bassInterval = bass - 12;
    return true;
}

// ---- custom chords ------------------------------------------------------------------------

bool RollChordFeature::deleteCustomChord (int index)
{
    auto& store = CustomChordStore::shared();
    if (index < 0 || index >= static_cast<int> (store.chords().size()))
        return false;
    const auto old = store.chords()[static_cast<size_t> (index)];
    if (! store.remove (index, old))
        roll.showHint ("Could not save the custom chords", 2500);
    refreshCustomFamily();
    auto& s = roll.chordSelection;
    // Keeps the selection inside the shortened family: with index 2 of 3 chords, a removal leaves
    // two and moves it to 1. The inner max gives 0 for an empty family, where size - 1 would put
    // the upper limit below the lower.
    if (s.chordFamilyIndex == kChordFamilyCustomIndex)
        s.chordIndex = juce::jlimit (0, std::max (0, static_cast<int> (customFamily.size()) - 1), s.chordIndex);
    return true;
}

// ---- retuning -----------------------------------------------------------------------------

bool hasFlatPitch (const NoteData& note)
{
    if (! note.LFO.empty())
        return false;
    // Compares with the first point, so a constant offset still counts as flat, and so does a note
    // without pitch points. Any LFO has already ruled the note out.
    for (const auto& p : note.PP)
        if (std::abs (p.p - note.PP.front().p) > 1e-6)
            return false;
    return true;
}


// True only when Tuning Snap is on, its controller exists and the controller reports a usable
// grid. Callers rely on this before they ask for a nearest pitch.
bool RollChordFeature::tuningAppliesToChords() const
{
    if (! roll.tuneSnapOn || roll.tuningSnapUi.controller == nullptr)
        return false;
    return roll.tuningSnapUi.controller->isTuningGridUsable();
}

// Fills scratch with the roll notes that overlap the chord, plus copies of the chord notes under
// new ids. The ids come back in the order of notes, so ids[i] belongs to notes[i]. Without
// alsoSpanning, notes must not be empty, because the span starts from its first note.
std::vector<int> RollChordFeature::fillTuningScratch (NoteSequence& scratch, const std::vector<NoteData>& notes, int skipId,
                                                     const NoteData* alsoSpanning) const
{
    double spanStart = alsoSpanning != nullptr ? alsoSpanning->start : notes.front().start;
    double spanEnd = alsoSpanning != nullptr ? alsoSpanning->getEnd() : notes.front().getEnd();
    for (const auto& n : notes)
    {
        spanStart = std::min (spanStart, n.start);
        spanEnd = std::max (spanEnd, n.getEnd());
    }
    NoteList scratchNotes;
    int maxId = 0;
    for (const auto& n : roll.noteCache)
    {
        // Taken over the whole cache, including notes that are not copied, so the new ids cannot
        // clash with any roll note.
        maxId = std::max (maxId, n.id);
        // Notes that merely touch the span are left out: for a span from 4 to 8, a note from 2 to
        // 4 is skipped and one from 3 to 5 is kept.
        if (n.start < spanEnd && n.getEnd() > spanStart && n.id != skipId)
            scratchNotes.push_back (n);
    }
    std::vector<int> ids;
    for (const auto& n : notes)
    {
        auto copy = n;
        copy.id = ++maxId;
        if (copy.PressP.empty())
            copy.PressP = { CCPoint { 0.0, 1.0 }, CCPoint { 1.0, 1.0 } };
        if (copy.SlideP.empty())
            copy.SlideP = { CCPoint { 0.0, 0.5 }, CCPoint { 1.0, 0.5 } };
        if (copy.PanP.empty())
            copy.PanP = { CCPoint { 0.0, 0.5 }, CCPoint { 1.0, 0.5 } };
        ids.push_back (copy.id);
        scratchNotes.push_back (std::move (copy));
    }
    // The ids must survive this step, as callers look their notes up by them afterwards.
    scratch.setNotesKeepingIds (scratchNotes);
    return ids;
}

// Tunes the target as one voice among the new chord notes and gives only the pitch points to copy.
// A curved target, an empty chord or an unusable grid leaves copy as it was.
void RollChordFeature::retuneTargetCopy (NoteData& copy, const NoteData& target, const std::vector<NoteData>& chordNotes)
{
    auto* snap = roll.tuningSnapUi.controller.get();
    if (snap == nullptr || chordNotes.empty() || ! tuningAppliesToChords() || ! hasFlatPitch (target))
        return;
    NoteSequence scratch;
    // Nothing is skipped here, since the target itself has to be in the scratch. It comes from the
    // roll's cache under its own id, so the lookup below fails if the cache no longer holds it.
    fillTuningScratch (scratch, chordNotes, -1, &target);
    if (scratch.findNote (target.id) == nullptr)
        return;
    const auto context = scratch.getNotes();
    if (snap->nearestTuningPitch (scratch, target.id, context, snap->tuningRootOverride(), nullptr))
        if (const auto* tuned = scratch.findNote (target.id))
            copy.PP = tuned->PP;
}

// Returns the notes with tuned pitch points, in the same order. The reference is to a single cache
// shared by calls with and without a target, so the next call with other input overwrites it.
const std::vector<NoteData>& RollChordFeature::tuneChordNotes (const std::vector<NoteData>& notes, const NoteData* target)
{
    auto* snap = roll.tuningSnapUi.controller.get();
    const bool applies = tuningAppliesToChords();
    // An arpeggio replaces the target, so the target must not count among the notes its
    // replacements are tuned against.
    const bool arpReplaces = target != nullptr && voicing().isChordArpActive();
    ChordHash k;
    for (const auto& n : notes)
        k.addNote (n);
    k.add (static_cast<int> (notes.size()));
    if (target != nullptr)
    {
        k.add (target->id);
        k.addNote (*target);
        k.add (arpReplaces);
    }
    k.add (static_cast<std::uint64_t> (roll.cacheVersion));
    k.add (roll.tuneSnapOn);
    k.add (roll.tuneSnapIdx);
    k.add (roll.tuneSnapHz);
    k.add (roll.edoDivisions);
    // Whether tuning applies is part of the key, because untuned results are cached too; when the
    // grid becomes usable the key changes and the notes are worked out again.
    k.add (applies);
    const int fixedRoot = snap != nullptr ? snap->tuningRootOverride() : -1;
    k.add (fixedRoot);
    const auto key = k.key();
    if (key == tunedChordKey && tunedChordNotes.size() == notes.size())
        return tunedChordNotes;
    tunedChordKey = key;
    tunedChordNotes = notes;
    if (! applies || notes.empty() || snap == nullptr)
        return tunedChordNotes;

    NoteSequence scratch;
    const auto ids = fillTuningScratch (scratch, notes, arpReplaces && target != nullptr ? target->id : -1, nullptr);
    // Copied once before the loop, so each note is given the same untuned surroundings, even
    // though the scratch may change as notes are tuned.
    const auto context = scratch.getNotes();
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& out = tunedChordNotes[i];
        if (target != nullptr && ! hasFlatPitch (out))
        {
            // A curved copy of the target keeps its shape, moved by the tuning.
            shiftPitchCurve (out, tuningOffsetBetween (*target, out));
            continue;
        }
        // The new pitch is read back from the scratch. If no tuning pitch is found, the note keeps
        // the pitch points it was built with.
        if (snap->nearestTuningPitch (scratch, ids[i], context, fixedRoot, nullptr))
            if (const auto* tuned = scratch.findNote (ids[i]))
                out.PP = tuned->PP;
    }
    return tunedChordNotes;
}

} // namespace tq
