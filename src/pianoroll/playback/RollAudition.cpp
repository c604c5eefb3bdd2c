// Sounds the roll makes by itself: the short audition of the selection after a transpose,
// the Alt + right-button sweep over the grid, the Stamp tool's hover preview, and the
// releases that silence them. Each note sounds on a channel of its own so that the pitch bend
// sent just before it bends that note alone.

#include "pianoroll/core/PianoRollEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{
namespace
{

constexpr int kSelectionVelocity = 80;
constexpr int kSweepVelocity = 90;
constexpr int kStampVelocity = 80;
constexpr size_t kMaxSweepNotes = 12;
constexpr int kLastSelectionChannel = 9;  // channels 2..9: at most 8 notes

// Only forwards ticks to runDueAuditionReleases. It keeps a plain reference, so the roll must
// outlive it; the roll owns it through auditionReleaseTimer.
class AuditionReleaseTimer : public juce::Timer
{
public:
    explicit AuditionReleaseTimer (PianoRollEditor& r) : roll (r) {}
    void timerCallback() override { roll.runDueAuditionReleases(); }

private:
    PianoRollEditor& roll;
};

bool channelUsed (const std::vector<SweepNote>& list, int channel)
{
    return std::any_of (list.begin(), list.end(), [channel] (const SweepNote& s) { return s.channel == channel; });
}

bool channelUsed (const std::vector<AuditionVoice>& list, int channel)
{
    return std::any_of (list.begin(), list.end(), [channel] (const AuditionVoice& v) { return v.channel == channel; });
}

} // namespace

// Without a processor the message is dropped, so callers need no check of their own.
void PianoRollEditor::postAuditionMessage (const juce::MidiMessage& m)
{
    if (processor != nullptr)
        sendRollMidi (m);
}

// The bend returns to its centre, 8192, only after the note-off, so the sounding note is not
// pulled to another pitch first and the next user of the channel starts unbent.
void PianoRollEditor::postAuditionNoteOff (int channel, int note)
{
    postAuditionMessage (juce::MidiMessage::noteOff (channel, note, static_cast<juce::uint8> (0)));
    postAuditionMessage (juce::MidiMessage::pitchWheel (channel, 8192));
}

// Replaces the previous selection audition: finds the earliest chosen note, sounds the chosen
// notes that cover its start, and queues a timed release for each one.
void PianoRollEditor::updateChordPreviewAudition()
{
    if (processor == nullptr)
        return;
    releaseSelectionAuditionNotes();
    // A hook that answers true takes over here; the old selection notes are already silenced by
    // then.
    if (inputHooks.chordBuildAudition && inputHooks.chordBuildAudition())
        return;

    const auto isChosen = [this] (const NoteData& n) { return selectedNoteIds.count (n.id) != 0 || n.id == focusedNoteId; };
    const NoteData* earliest = nullptr;
    for (const auto& n : noteCache)
        if (isChosen (n) && (earliest == nullptr || n.start < earliest->start))
            earliest = &n;
    if (earliest == nullptr)
        return;

    // The small step past the start lets notes that begin up to a millionth of a beat later count
    // as part of the same chord.
    const double t = earliest->start + 1.0e-6;
    const double processorTempo = processor->tempoBpm.load();
    const double tempo = processorTempo > 0.0 ? processorTempo : 120.0;
    const auto now = clock->millisecondCounter();
    int channel = 2;
    for (const auto& n : noteCache)
    {
        if (channel > kLastSelectionChannel)
            break;
        if (! isChosen (n) || ! (n.start <= t && t < n.start + n.len))
            continue;
        postAuditionMessage (juce::MidiMessage::pitchWheel (channel, 8192));
        sendExpressionDefaultsPreview (channel);
        postAuditionMessage (juce::MidiMessage::noteOn (channel, n.nn, static_cast<juce::uint8> (kSelectionVelocity)));
        audition.selectionNotes.push_back ({ n.nn, channel });
        // Beats to milliseconds, held within 40 to 250. At 120 BPM a quarter of a beat gives 125
        // ms, a whole beat gives 500 and is cut to 250.
        const auto delay = std::clamp (static_cast<int> (std::lround (n.len * 60000.0 / tempo)), 40, 250);
        // The generation is raised only after the loop, so each entry carries the value it is
        // about to have. Without the + 1 runDueAuditionReleases would skip the whole batch.
        auditionReleases.push_back ({ now + static_cast<juce::uint32> (delay), audition.selectionGeneration + 1,
                                      { n.nn, channel } });
        ++channel;
    }
    // The channel has moved past 2 only if at least one note was sounded.
    if (channel > 2)
    {
        ++audition.selectionGeneration;
        if (auditionReleaseTimer == nullptr)
            auditionReleaseTimer = std::make_unique<AuditionReleaseTimer> (*this);
        if (! auditionReleaseTimer->isTimerRunning())
            auditionReleaseTimer->startTimer (10);
    }
}

// Runs on each timer tick: takes the due entries out of the queue, then ends those voices that
// still belong to the current generation.
void PianoRollEditor::runDueAuditionReleases()
{
    const auto now = clock->millisecondCounter();
    std::vector<AuditionRelease> due;
    auto it = auditionReleases.begin();
    while (it != auditionReleases.end())
    {
        // The signed difference stays right when the 32-bit millisecond counter wraps: with dueMs
        // 5 and now ten ticks before it, at 0xFFFFFFFB, the result is -10 and the entry waits.
        if (static_cast<juce::int32> (now - it->dueMs) >= 0)
        {
            due.push_back (*it);
            it = auditionReleases.erase (it);
        }
        else
        {
            ++it;
        }
    }
    for (const auto& r : due)
    {
        // An entry from an older batch must not cut a newer note that reuses the same channel and
        // pitch, so it is dropped without a message.
        if (r.generation != audition.selectionGeneration)
            continue;
        auto& list = audition.selectionNotes;
        // The voice may have been released by another path already; then there is nothing to send.
        if (const auto found = std::find (list.begin(), list.end(), r.voice); found != list.end())
        {
            postAuditionNoteOff (r.voice.channel, r.voice.note);
            list.erase (found);
        }
    }
    if (auditionReleases.empty() && auditionReleaseTimer != nullptr)
        auditionReleaseTimer->stopTimer();
}

// Compares the notes under the beat with those of the last sweep step: notes in both keep
// sounding, with a new bend if it changed, the rest are released, and new ones start.
void PianoRollEditor::auditionNotesAtBeat (double beat)
{
    if (processor == nullptr)
        return;
    // The selection audition uses channels 2..9, which the channel search below does not check, so
    // its notes must end first.
    if (! audition.selectionNotes.empty())
        releaseSelectionAuditionNotes();

    auto& previous = audition.sweepNotes;
    std::vector<SweepNote> kept, added;
    for (const auto& n : noteCache)
    {
        // Notes are taken in cache order. A sounding note that falls beyond the limit stays in
        // previous and is released below.
        if (kept.size() + added.size() >= kMaxSweepNotes)
            break;
        if (! (n.start <= beat && beat < n.start + n.len))
            continue;
        // The position is a fraction of the note's length: beat 5 in a note from 4 to 6 gives 0.5.
        const int bend = noteBendValueAt (n, (beat - n.start) / std::max (n.len, 1.0e-9));
        const auto same = std::find_if (previous.begin(), previous.end(),
                                        [&n] (const SweepNote& s) { return s.noteId == n.id && s.note == n.nn; });
        if (same != previous.end())
        {
            if (same->bend != bend)
                postAuditionMessage (juce::MidiMessage::pitchWheel (same->channel, bend));
            same->bend = bend;
            kept.push_back (*same);
            // What is matched leaves the list, so whatever remains after the loop is exactly what
            // has to be silenced.
            previous.erase (same);
        }
        else
        {
            added.push_back ({ n.id, -1, n.nn, bend });
        }
    }

    // These note-offs must go out before the new notes start, because the search below treats the
    // channels of these notes as free.
    for (const auto& gone : previous)
        postAuditionNoteOff (gone.channel, gone.note);

    for (auto& note : added)
    {
        // Takes the lowest channel from 2 to 15 that neither a sweep note nor the stamp preview
        // holds. A note that finds none keeps -1, is not sounded and is not remembered.
        for (int channel = 2; channel <= 15; ++channel)
        {
            if (channelUsed (kept, channel) || channelUsed (audition.stampPreviewNotes, channel))
                continue;
            note.channel = channel;
            break;
        }
        if (note.channel < 0)
            continue;
        postAuditionMessage (juce::MidiMessage::pitchWheel (note.channel, note.bend));
        sendExpressionDefaultsPreview (note.channel);
        postAuditionMessage (juce::MidiMessage::noteOn (note.channel, note.note, static_cast<juce::uint8> (kSweepVelocity)));
        kept.push_back (note);
    }

    previous = std::move (kept);
    audition.lastSweepBeat = beat;
}

// Sounds the chord the stamp would place, and leaves it sounding while the hover keeps yielding
// the same chord.
void PianoRollEditor::previewStampAtHover()
{
    if (tool != kToolStamp || processor == nullptr || ! inputHooks.stampOnChordsPage || ! inputHooks.stampOnChordsPage())
        return;
    const auto notes = inputHooks.collectChordPreviewNotes ? inputHooks.collectChordPreviewNotes() : std::vector<NoteData>();
    if (notes.empty())
    {
        releasePreviewNotes();
        return;
    }

    // One voice per note number; when several notes share a number, the bend of the first one is
    // used.
    std::vector<std::pair<int, int>> pairs;  // note number, bend
    for (const auto& n : notes)
        if (std::none_of (pairs.begin(), pairs.end(), [&n] (const auto& p) { return p.first == n.nn; }))
            pairs.emplace_back (n.nn, noteBendValueAt (n, 0.0));

    std::uint64_t hash = 1469598103934665603ull;
    for (const auto& [note, bend] : pairs)
        hash = (hash ^ static_cast<std::uint64_t> ((note + 1) * 131 + bend)) * 1099511628211ull;

    // An unchanged chord that still sounds is not struck again. The second test lets it restart
    // after its notes were released.
    if (hash == audition.stampPreviewHash && ! audition.stampPreviewNotes.empty())
        return;
    releasePreviewNotes();
    // Must follow releasePreviewNotes, which sets the hash to 0.
    audition.stampPreviewHash = hash;

    // Channels are handed out from 15 downwards while the sweep fills from 2 upwards, which keeps
    // the two apart as long as possible. Notes left when no channel remains stay silent.
    int channel = 15;
    for (const auto& [note, bend] : pairs)
    {
        while (channel >= 2 && channelUsed (audition.sweepNotes, channel))
            --channel;
        if (channel < 2)
            break;
        postAuditionMessage (juce::MidiMessage::pitchWheel (channel, bend));
        sendExpressionDefaultsPreview (channel);
        postAuditionMessage (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (kStampVelocity)));
        audition.stampPreviewNotes.push_back ({ note, channel });
        --channel;
    }
}

void PianoRollEditor::releaseSelectionAuditionNotes()
{
    if (processor != nullptr)
        for (const auto& v : audition.selectionNotes)
            postAuditionNoteOff (v.channel, v.note);
    audition.selectionNotes.clear();
}

void PianoRollEditor::releasePreviewNotes()
{
    if (processor != nullptr)
        for (const auto& v : audition.stampPreviewNotes)
            postAuditionNoteOff (v.channel, v.note);
    audition.stampPreviewNotes.clear();
    audition.stampPreviewHash = 0;
}

// Ends the stamp preview and the sweep; selection audition notes are left to
// releaseSelectionAuditionNotes.
void PianoRollEditor::stopAuditionNotes()
{
    releasePreviewNotes();
    audition.lastSweepBeat = -1.0;
    if (processor != nullptr)
        for (const auto& s : audition.sweepNotes)
            postAuditionNoteOff (s.channel, s.note);
    audition.sweepNotes.clear();
}

void PianoRollEditor::releaseAllAuditionNotes()
{
    const auto call = [] (const std::function<void()>& f) { if (f) f(); };
    call (inputHooks.cancelChordBuild);
    call (inputHooks.sendAuditionNoteOffs);
    call (inputHooks.clearAuditionKeyHeld);
    releaseSpaceLatch();
    ++audition.chordGeneration;
    call (inputHooks.releaseChordAudition);
    // Makes the queued timed releases stale, since the notes they refer to are ended right here.
    ++audition.selectionGeneration;
    releaseSelectionAuditionNotes();
    releaseAuditionNotes();
    stopAuditionNotes();
    // Click notes sound on channel 16, outside the ranges used above. Setting them to -1 keeps a
    // second call from sending their note-offs again.
    for (int* note : { &timerState.clickAuditionNote2, &audition.clickAuditionNote })
    {
        if (*note >= 0 && *note <= 127 && processor != nullptr)
            postAuditionNoteOff (16, *note);
        *note = -1;
    }
    releaseComputerKeyboardNotes();
}

} // namespace tq
