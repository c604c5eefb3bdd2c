// Timer item 50: recorded notes from the processor's ring, cleaned up and written into the
// sketch, with the runaway and start reports before them.

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "model/NoteSpelling.h"

#include "app/AppSettings.h"
#include "editor/files/RecordDrainBreadcrumbs.h"
#include "pianoroll/commands/TakeCleanUp.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq
{

// The counters are loaded one after another, not as one consistent set, so a note arriving in
// between may show in some of them and not yet in others.
RecordingCounters readRecordingCounters (const TonquillAudioProcessor& p)
{
    const auto& s = p.recordingStatus;
    RecordingCounters c;
    c.emitted = p.notePushAttempts.load();
    c.started = s.starts.load();
    c.heldAtStart = s.lastNoteOnKey.load();
    c.trace = { s.noteOns.load(), s.noteOffs.load(), s.starts.load(), s.finishedPlainNotes.load() };
    c.scanRan = s.recordingBlocks.load();
    return c;
}

// A function-local static, so the last reported values outlive the editor and a reopened one does
// not repeat a hint for a start already reported.
RecordDrainProcessState& recordDrainProcessState()
{
    static RecordDrainProcessState state;
    return state;
}

juce::String runawayCaptureHint (int notesPerSecond)
{
    return "Recorder emitted " + juce::String (notesPerSecond) + " notes/s - runaway capture, stop recording";
}

juce::String heldAtStartHint (int heldAtStart)
{
    // The note sits in the low byte and the channel in the next one: 0x023C gives note 60 on
    // channel 2. Negative values mean nothing was held and are filtered out by the caller.
    const int note = heldAtStart & 0xff;
    const int channel = (heldAtStart >> 8) & 0xff;
    return "Recording started with " + sharpNoteName (note) + " held (ch "
           + juce::String (channel) + ")";
}

juce::String lfoCaptureHint (int count)
{
    return juce::String (count) + (count == 1 ? " LFO captured from the take" : " LFOs captured from the take");
}

int emittedNotesPerSecond (int rise, juce::uint32 elapsedMs)
{
    // Guards the division below. Otherwise the rise is scaled to a second: 90 notes in 1500 ms
    // give 60, which is not yet above the runaway limit.
    if (elapsedMs == 0)
        return rise;
    return static_cast<int> (std::lround (rise * 1000.0 / elapsedMs));
}

namespace
{

constexpr int kRunawayNotesPerSecond = 60;

bool breadcrumbsOn()
{
    return AppSettings::getInstance().recordRawAndSimplified;
}

void breadcrumb (const juce::String& line)
{
    appendRecordDrainBreadcrumb (line);
}

// The red copy of a voice take's raw curve, for comparing with the cleaned-up note.
NoteData makeRawGhost (NoteData raw)
{
    // The note came in by value, so these changes touch only the ghost and not the caller's copy.
    raw.captured = false;
    raw.ghosted = true;
    raw.customCol = true;
    raw.colA = 0xFFEF4444;
    raw.colB = 0xFFB91C1C;
    raw.ptColSet = true;
    raw.ptCol = 0xFFEF4444;
    raw.lineW = 0.12f;
    return raw;
}

} // namespace

// Arming alone is not enough: one of the two transports must also run.
bool TonquillAudioProcessorEditor::isRecordingRunning() const
{
    return processor->recordingArmed.load()
           && (processor->isHostPlaying() || processor->ownTransportPlaying.load());
}

// Gives each sequence one undo step per pass, however many notes arrive. It must be called before
// the first write, or undo would return to a state that already holds part of the take. Sequences
// are recognised by address, so the list has to be emptied when a pass ends.
void TonquillAudioProcessorEditor::takeRecordPassSnapshot (NoteSequence& sequence)
{
    auto& pass = takeDrain.pass;
    pass.open = true;
    if (std::find (pass.snapshotted.begin(), pass.snapshotted.end(), &sequence) != pass.snapshotted.end())
        return;
    sequence.pushUndo();
    pass.snapshotted.push_back (&sequence);
}

void TonquillAudioProcessorEditor::reportRecordingCounters()
{
    auto& ps = recordDrainProcessState();
    const auto c = readRecordingCounters (*processor);
    const auto now = roll.clock->millisecondCounter();

    // Zero stands for "no check yet", which is why a clock reading of 0 is stored as 1. The first
    // call only sets the baseline, so notes emitted before it never count towards a rate.
    if (ps.lastRunawayCheckMs == 0)
    {
        ps.lastRunawayCheckMs = now == 0 ? 1 : now;
        ps.emittedAtCheck = c.emitted;
    }
    else if (now - ps.lastRunawayCheckMs >= 1000)
    {
        const int perSecond = emittedNotesPerSecond (c.emitted - ps.emittedAtCheck, now - ps.lastRunawayCheckMs);
        if (perSecond > kRunawayNotesPerSecond)
            roll.showHint (runawayCaptureHint (perSecond), 6000);
        ps.lastRunawayCheckMs = now == 0 ? 1 : now;
        ps.emittedAtCheck = c.emitted;
    }

    if (c.started != ps.lastStarted)
    {
        // Stored before the held note is looked at, so each start is handled once, also when
        // nothing was held.
        ps.lastStarted = c.started;
        if (c.heldAtStart >= 0)
            roll.showHint (heldAtStartHint (c.heldAtStart), 5000);
    }

    if (c.trace != ps.lastTrace)
    {
        ps.lastTrace = c.trace;
        if (breadcrumbsOn())
            breadcrumb ("trace: noteOn=" + juce::String (c.trace[0]) + " noteOff=" + juce::String (c.trace[1])
                        + " opened=" + juce::String (c.trace[2]) + " closed=" + juce::String (c.trace[3])
                        + " scanRan=" + juce::String (c.scanRan));
    }
}

// Looks the pattern up by its id on each call, so no reference to a sequence has to be kept from
// one tick to the next.
NoteSequence& TonquillAudioProcessorEditor::recordTargetSequence() const
{
    return sequenceOfPattern (takeDrain.pass.patternId);
}

// Runs one tick of the drain: reports the counters, opens a new pass when recording begins, moves
// a limited number of notes through the clean-up into the target, and closes the pass after enough
// idle ticks. Returns how many notes were taken from the ring.
int TonquillAudioProcessorEditor::drainRecordedTakes()
{
    reportRecordingCounters();

    auto& pass = takeDrain.pass;
    const bool recording = isRecordingRunning();
    if (recording && ! pass.wasRecording)
    {
        pass.open = false;  // a new pass starts with the new recording
        pass.snapshotted.clear();
        // The take lands in the pattern shown now, also when another is opened during it.
        pass.patternId = shownPatternId();
        pass.idleTicks = 0;
    }
    // Updated on each tick, so the block above runs only on the change from stopped to recording.
    pass.wasRecording = recording;
    roll.notePass.liveTakeTarget = &recordTargetSequence();

    const auto& settings = AppSettings::getInstance();
    const bool tracing = breadcrumbsOn();
    const std::function<void (const juce::String&)> trace = tracing ? breadcrumb : nullptr;

    TakeCleanUpPlan plan;
    readTakeSimplifySettings (plan, settings);
    plan.highSampleCapture = processor->highSampleCapture.load();
    TakePolishParams polish;
    polish.levelStep = roll.getEdoStepSemitones();
    if (settings.preserveFineTuning)
        polish.levelSnapCapture = 0.02;
    const bool polishWanted = takePolishWanted (plan.simplifyMode, plan.pitchStrength);

    int drained = 0;
    int capturedTotal = 0;
    auto& target = recordTargetSequence();
    auto& main = processor->mainSequence;
    // The tick's writes publish once per sequence, when the scopes close.
    SequenceEditScope targetScope, mainScope;
    bool mainScopeTaken = false;
    NoteData note;
    // The limit is tested before popping, so a note beyond it is not taken out and lost; it waits
    // in the ring for the next tick.
    while (drained < kMaxDrainedNotesPerTick && processor->popRecordedNote (note))
    {
        // Taken with the first note, so a tick with an empty ring opens no edit on the sequence.
        if (drained == 0)
            targetScope.take (target);
        takeRecordPassSnapshot (target);
        ++drained;

        // Read, and the raw copy made, before the clean-up below reworks the note in place.
        const bool voiceTake = note.captured;
        std::optional<NoteData> raw;
        if (voiceTake && settings.recordRawAndSimplified)
            raw = note;

        if (tracing)
            breadcrumb ("drain: note pts=" + juce::String (static_cast<int> (note.PP.size())) + " pressure="
                        + juce::String (static_cast<int> (note.PressP.size())) + " slide="
                        + juce::String (static_cast<int> (note.SlideP.size())) + " len=" + juce::String (note.len, 2));

        // One plan serves all notes of the tick, so the per-note options are cleared first;
        // otherwise a plain note following a voice take would inherit its LFO search and polish.
        plan.lfoDetect.reset();
        if (voiceTake && settings.recordCaptureLFOs)
            plan.lfoDetect = takeLfoDetectOptions (false);
        plan.polish.reset();
        if (voiceTake && polishWanted)
            plan.polish = polish;
        capturedTotal += runTakeCleanUp (note, plan, trace);

        if (tracing)
            breadcrumb ("  -> addNoteWithData");
        const int id = target.addNoteCopy (note);
        if (tracing)
            breadcrumb ("  <- note added id=" + juce::String (id));

        // The roll's design goes only to notes of the sequence the roll shows: an id of another
        // sequence may name an unrelated note there.
        if (&target == roll.getSequence())
        {
            roll.applyBrushDesignToNote (id);
            roll.applyRowColourToNote (id, note.nn);
        }

        if (raw.has_value())
        {
            // The ghost goes to the main sequence. When that is also the target, its scope is
            // already open; when it is not, the exchange makes sure the second scope is taken
            // once, at the first ghost.
            if (&main != &target && ! std::exchange (mainScopeTaken, true))
                mainScope.take (main);
            // Does nothing when the main sequence is the target, since that was snapshotted above;
            // otherwise it gives the ghosts an undo step of their own.
            takeRecordPassSnapshot (main);
            main.addNoteCopy (makeRawGhost (std::move (*raw)));
        }
    }
    // Closed before the roll refreshes its cache and repaints below, so the new notes are
    // published by then.
    targetScope.release();
    mainScope.release();

    if (capturedTotal > 0)
        roll.showHint (lfoCaptureHint (capturedTotal), 4000);
    // A drained note restarts the idle count. The count rises only on ticks with no note, no
    // recording and no controller take, so late notes still join the pass and its undo step.
    if (drained > 0)
    {
        pass.idleTicks = 0;
        roll.refreshNoteCache();
        roll.repaint();
    }
    else if (! recording && ! takeDrain.cc.ccTakeActive && ++pass.idleTicks > kRecordPassIdleTicks)
    {
        // (also with nothing drained: the notes sounding at the stop arrive after it)
        pass.open = false;
        pass.snapshotted.clear();
        pass.idleTicks = 0;
        pass.patternId = 0;
    }
    return drained;
}

} // namespace tq
