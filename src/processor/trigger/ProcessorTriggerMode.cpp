// Trigger mode in the block: played keys launch cues, expression is captured for the routes,
// the slots' windows become the notes of the block and the routes modulate the engine.

#include "processor/core/TonquillAudioProcessor.h"

#include "processor/core/DebugTrace.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq
{

namespace
{

using CueEntry = PublishedTriggerCues::Entry;

// Keeps the high nibble, so 0x93 gives 0x90 (note-on) while the helper below turns its low nibble
// into channel 4. System messages collapse to 0xf0.
int statusOf(const juce::uint8* d) noexcept { return d[0] & 0xf0; }
int channelOf(const juce::uint8* d) noexcept { return (d[0] & 0x0f) + 1; }

// Callers may read the reference without a test: a missing list or an index outside the array
// yields one shared default entry. A trigger key played while no cues are published launches with
// these defaults.
const CueEntry& cueEntry(const PublishedTriggerCues* cues, int index) noexcept
{
    static const CueEntry defaults{};
    if (cues == nullptr || index < 0 || index >= PublishedTriggerCues::kMaxCues)
        return defaults;
    return cues->cues[static_cast<size_t>(index)];
}

// The clamp keeps loops over the cues inside the fixed array whatever count was published.
int cueCount(const PublishedTriggerCues* cues) noexcept
{
    return cues == nullptr ? 0 : std::clamp(cues->count, 0, PublishedTriggerCues::kMaxCues);
}

// Expression messages ask this before they are consumed: without a matching route the value is
// still captured, but the message may go on to the rest of the block.
bool routeExists(const PublishedTriggerModRoutes* routes, int source, int controller = 0) noexcept
{
    return routes != nullptr && routeUsesSource(routes->routes, source, controller);
}

// Period in beats: two beats for 1, one bar for 2, then doubling up to 32 bars for 7. With a 4
// beat bar, sync 4 gives 16 beats. Other values give 0.0, which triggerSyncPhase reads as no sync.
double syncPeriod(int sync, double barLength) noexcept
{
    switch (sync)
    {
        case 1: return 2.0;
        case 2: return barLength;
        case 3: return barLength * 2.0;
        case 4: return barLength * 4.0;
        case 5: return barLength * 8.0;
        case 6: return barLength * 16.0;
        case 7: return barLength * 32.0;
        default: return 0.0;
    }
}

// Length of a cue without an end: its notes within 64 beats, at least a bar, in whole bars.
double autoCueLength(double from, const PlaybackList& notes, double barLength) noexcept
{
    const double bar = barLength > 0.0 ? barLength : 4.0;
    double end = from + bar;
    const auto reach = [&](const NoteData& n) {
        if (noteOverlapsWindow(from, from + 64.0, n))
            end = std::max(end, n.start + n.len);
    };
    const NoteView entries = notes.view();
    // The index finds the overlapping entries without a walk over the whole list. isPiece runs
    // parallel to the entries, so the sizes must agree before a found position may be looked up in
    // it.
    if (notes.index.covers(entries) && notes.isPiece.size() == entries.size())
    {
        // The stored notes are the entries that are no pieces, and the notes the pieces come from.
        const int count = notes.index.collectReaching(from, from + 64.0);
        const int* found = notes.index.results();
        for (int i = 0; i < count; ++i)
            if (notes.isPiece[static_cast<size_t>(found[i])] == 0)
                reach(entries[static_cast<size_t>(found[i])]);
        // Pieces were skipped above, so the whole notes they were cut from are measured here
        // instead.
        for (const auto* n : notes.choppedSources)
            reach(*n);
    }
    else if (notes.source != nullptr)
    {
        for (const auto& n : *notes.source)
            reach(n);
    }
    // A long note may overlap the 64 beats and end far beyond them, so the end is cut back here.
    end = std::clamp(end, from + bar, from + 64.0);
    // The tiny subtraction stops a rounding error from adding a bar to a length that already is
    // whole bars. From beat 8 with 4 beat bars and a last note ending at 17.5, 9.5 / 4 = 2.375
    // rounds up to 3 bars, or 12 beats.
    return std::ceil((end - from) / bar - 0.000000001) * bar;
}

}  // namespace

// ---- slots ---------------------------------------------------------------------------------------

void TonquillAudioProcessor::publishTriggerSlot(int slot, const PublishedTriggerCues* cues) noexcept
{
    const auto& s = triggerSlots[static_cast<size_t>(slot)];
    auto& p = publishedTriggerSlots[static_cast<size_t>(slot)];
    // Only the flag changes for an idle slot; the other published fields keep their old values and
    // mean nothing until it is set again.
    if (!s.active)
    {
        p.active.store(false, std::memory_order_release);
        return;
    }
    p.startBeat.store(s.startedAt);
    p.patternOffset.store(s.sourceStart);
    p.loopLength.store(s.gateLength);
    p.loopBackOffset.store(s.loopBack);
    p.cueIndex.store(s.cueIndex);
    p.cueColour.store(cueEntry(cues, s.cueIndex).colorIndex);
    // Stored last with release order, so a thread that reads true with acquire order also sees the
    // fields written above.
    p.active.store(true, std::memory_order_release);
}

void TonquillAudioProcessor::resetTriggerSlots() noexcept
{
    for (size_t i = 0; i < triggerSlots.size(); ++i)
    {
        triggerSlots[i] = TriggerSlotState{};
        publishedTriggerSlots[i].active.store(false, std::memory_order_release);
    }
    // 255 means that no slot belongs to the note; it fails the test against kNumTriggerSlots when
    // the key is released.
    noteToSlot.fill(255);
}

// Tells how many beats into the sync period the transport stands, so that a launch can enter its
// cue at the same depth. Position 9.5 with a period of 4 gives 1.5. A playing host that reports a
// position wins over the own transport; if neither runs, the cue starts at its beginning.
double TonquillAudioProcessor::triggerSyncPhase(int sync, double barLength) const noexcept
{
    const double period = syncPeriod(sync, barLength);
    // Also catches a bar length of zero, for which fmod would not give a number.
    if (period <= 0.000000001)
        return 0.0;

    bool known = false;
    double position = 0.0;
    if (block.blockHostPlayHead != nullptr)
        if (const auto info = block.blockHostPlayHead->getPosition(); info && info->getIsPlaying())
            if (const auto ppq = info->getPpqPosition())
            {
                // Hosts can report negative beats during a count-in; these count as beat 0.
                position = std::max(0.0, *ppq);
                known = true;
            }
    if (!known && ownTransportPlaying.load())
    {
        position = ownTransportPosition.load();
        known = true;
    }
    if (!known)
        return 0.0;

    double phase = std::fmod(position, period);
    if (phase < 0.0)
        phase += period;
    // A key played just ahead of the boundary means the boundary: position 7.95 with a period of 4
    // leaves 0.05 beats, so the cue starts at its top and not at its last moment.
    return period - phase < 0.1 ? 0.0 : phase;
}

// ---- trigger input ---------------------------------------------------------------------------------

void TonquillAudioProcessor::runTriggerInput(juce::MidiBuffer& midi, const PublishedTriggerCues* cues,
                                             const PublishedTriggerModRoutes* routes, const PlaybackList& notes,
                                             double barLength) noexcept
{
    // Events that no trigger takes are gathered here and replace the host's buffer at the end of
    // the pass, so consumed keys and expression do not reach later stages.
    triggerPassMidi.clear();
    // A loaded sketch brings its own cues: the keys held on the old ones count as released.
    const bool resetRequested = triggerResetRequested.exchange(false);
    if (resetRequested)
        clearTriggerNoteTable();
    const int count = cueCount(cues);
    const bool poly = block.triggerPolyMode.load() == 1;
    const int singleNote = triggerNote.load();
    // A reset has already emptied the key table, so it is counted as held keys; otherwise the
    // cleanup at the end would miss it and the transport would run on.
    const bool heldBefore = resetRequested || anyTriggerKeyHeld();
    bool noteOnSeen = false;

    // Cues with a key of their own are searched before the any-key cues, so an any-key cue early
    // in the list cannot hide a later exact match. With no cues at all, index 0 stands for the
    // default entry, chosen when the single trigger note is negative (any key) or equals the
    // played one.
    const auto findCue = [&](int n) -> int {
        if (count > 0)
        {
            for (int i = 0; i < count; ++i)
            {
                const auto& c = cues->cues[static_cast<size_t>(i)];
                if (!c.enabled || c.anyKey)
                    continue;
                // The doubled modulo brings a negative stored note into 0..11 too: -1 becomes 11.
                // A cue on 60 with all octaves answers 48 and 72.
                if (c.allOctaves ? (((c.note % 12) + 12) % 12 == n % 12) : c.note == n)
                    return i;
            }
            for (int i = 0; i < count; ++i)
            {
                const auto& c = cues->cues[static_cast<size_t>(i)];
                if (c.enabled && c.anyKey)
                    return i;
            }
            return -1;
        }
        return singleNote >= 0 && singleNote != n ? -1 : 0;
    };

    // The exchange disarms learning, so one message answers one request. Source and controller are
    // stored before the flag, whose release order makes them visible to a reader that acquires it.
    const auto learn = [&](int source, int controller) {
        if (triggerRouteLearn.exchange(false))
        {
            touchedRouteSource.store(source);
            touchedRouteController.store(controller);
            triggerRouteTouched.store(true, std::memory_order_release);
        }
    };

    for (const auto event : midi)
    {
        const auto* d = event.data;
        const int size = event.numBytes;
        if (size < 1)
            continue;
        const int status = statusOf(d);
        const int ch = channelOf(d);
        const int n = size >= 2 ? d[1] : 0;
        const int value = size >= 3 ? d[2] : 0;
        bool consumed = false;

        // Past this test both data bytes lie in 0..127, which the per-note and per-controller
        // tables below rely on as indices. Messages on channel 16 and system messages go through
        // untouched.
        const bool malformed = (size >= 2 && d[1] > 127) || (size >= 3 && d[2] > 127);
        if (status < 0x80 || status == 0xf0 || ch == 16 || malformed)
        {
            triggerPassMidi.addEvent(d, size, event.samplePosition);
            continue;
        }

        bool expression = true;  // the message goes on to the expression capture
        // A note-on with velocity 0 is a release in MIDI and falls to the branch below. A note
        // that finds no cue stays unconsumed and is passed on.
        if (status == 0x90 && value > 0 && size >= 3)
        {
            const int cue = findCue(n);
            if (cue >= 0)
            {
                expression = false;
                consumed = true;
                noteOnSeen = true;
                const auto& entry = cueEntry(cues, cue);
                double phase = triggerSyncPhase(entry.sync, barLength);
                // Channel 14 launches take their phase from the table that runPlaylistClips hands
                // to the clip player, in place of the sync setting. The table is zeroed at the end
                // of this pass, so its entries must be written before it starts.
                if (ch == 14 && n <= 127)
                    phase = std::max(0.0, phaseTable[static_cast<size_t>(n)]);

                if (poly)
                {
                    int free = -1;
                    for (int i = 0; i < kNumTriggerSlots; ++i)
                        if (!triggerSlots[static_cast<size_t>(i)].active)
                        {
                            free = i;
                            break;
                        }
                    // With all slots busy the key launches nothing and no running slot is cut off.
                    // It is still consumed, and expression capture moves to its channel.
                    if (free < 0)
                    {
                        lastTriggerChannel = ch;
                    }
                    else
                    {
                        // Slots are timed on the own transport, so it is started if needed, and
                        // the mark tells that a trigger did it.
                        const double launch = ownTransportPosition.load();
                        if (!ownTransportPlaying.load())
                        {
                            ownTransportPlaying.store(true);
                            ownTransportStopRequest.store(false);
                            block.transportStartedByTrigger.store(1);
                        }
                        auto& s = triggerSlots[static_cast<size_t>(free)];
                        s = TriggerSlotState{};
                        s.active = true;
                        s.cueIndex = cue;
                        s.triggeredAt = launch;
                        // The start is set back by the phase while triggeredAt keeps the real
                        // moment: a launch at 10 with phase 1.5 gives a start of 8.5, so the slot
                        // is already 1.5 beats into its cue.
                        s.startedAt = launch - phase;
                        s.sourceStart = entry.beat;
                        s.gateLength = entry.endBeat > entry.beat ? entry.endBeat - entry.beat
                                       : entry.loopDur > 0.0    ? entry.loopDur
                                                                : autoCueLength(entry.beat, notes, barLength);
                        // Slot lengths count from the cue's beat, not from the roll's zero: beat 8
                        // with a loopBack of 10 is stored as 2. A loopBack at or before the beat
                        // becomes 0, the cue's own start.
                        s.loopBack = entry.loopBack >= 0.0 && entry.loopBack > entry.beat ? entry.loopBack - entry.beat : 0.0;
                        s.keyNote = n;
                        s.channel = ch;
                        s.capturedVelocity = value;
                        publishTriggerSlot(free, cues);
                        // Lets the release of this key find its slot again.
                        noteToSlot[static_cast<size_t>(n)] = static_cast<std::uint8_t>(free);
                        holdTriggerKey(n, cue);
                        currentCue = cue;
                        liveInput.liveVelocity = value;
                        lastTriggerChannel = ch;
                    }
                }
                else
                {
                    // Both values must be read before the key is entered below; afterwards a key
                    // would be held in any case and the old cue would be lost.
                    const bool anyHeld = anyTriggerKeyHeld();
                    const int previousCue = currentCue;
                    holdTriggerKey(n, cue);
                    currentCue = cue;
                    // In this mode the transport itself jumps to the cue: beat 16 with phase 1.5
                    // starts at 17.5. A further key on the cue already sounding leaves the
                    // position alone, so overlapping keys do not restart it.
                    if (!anyHeld || cue != previousCue)
                    {
                        ownTransportStopRequest.store(false);
                        ownTransportPosition.store(phase + entry.beat);
                        ownTransportPlaying.store(true);
                        block.transportStartedByTrigger.store(1);
                        playStartBeat.store(-1.0);
                    }
                    lastTriggerChannel = ch;
                    liveInput.liveVelocity = value;
                }
                triggerActive.store(true);
            }
        }
        else if ((status == 0x80 || (status == 0x90 && value == 0)) && size >= 3)
        {
            if (poly)
            {
                bool released = false;
                const auto slot = noteToSlot[static_cast<size_t>(n)];
                if (slot < kNumTriggerSlots && triggerSlots[slot].active)
                {
                    // The slot's sounding notes are released at the key's own sample position
                    // before its state is wiped and published as inactive.
                    engine.releaseTriggerSlotNotes(engineOutputMidi, event.samplePosition, slot);
                    triggerSlots[slot] = TriggerSlotState{};
                    noteToSlot[static_cast<size_t>(n)] = 255;
                    publishTriggerSlot(slot, cues);
                    released = true;
                }
                // Called whether or not a slot was found, so that the count of held keys stays in
                // step. The release is consumed if either lookup knew the key.
                const bool mapped = releaseTriggerKey(n);
                consumed = mapped || released;
                expression = !consumed;
            }
            else
            {
                const bool mapped = releaseTriggerKey(n);
                // The release of a key that launched nothing belongs to someone else and is passed
                // on, after the expression step.
                if (!mapped && (count > 0 || (singleNote >= 0 && singleNote != n)))
                {
                    expression = true;
                }
                else
                {
                    // Reached without cues, when the single trigger note matches or is unset, for
                    // a key the table does not hold. Emptying the table lets the test at the end
                    // of the pass find no held key.
                    if (!mapped)
                        clearTriggerNoteTable();
                    consumed = true;
                    expression = false;
                }
            }
        }

        if (expression && !consumed)
        {
            // The channel is -1 until a key has launched, so earlier expression does not count as
            // belonging to a trigger.
            if (lastTriggerChannel > 0 && ch == lastTriggerChannel)
            {
                if (status == 0xe0 && size >= 3)
                {
                    // Two 7-bit halves, low one first: 0 and 64 give 8192, the centre of the
                    // 14-bit range.
                    liveInput.liveNoteBend = n | (value << 7);
                    consumed = routeExists(routes, 1);
                    learn(1, -1);
                }
                else if (status == 0xd0 && size >= 2)
                {
                    liveInput.livePressure = n;
                    consumed = routeExists(routes, 2);
                    learn(2, -1);
                }
                else if (status == 0xb0 && size >= 3)
                {
                    liveInput.liveControllers[static_cast<size_t>(n)] = value;
                    if (n == 74)
                        liveInput.liveSlide = value;
                    // Controller 74 can feed two kinds of route, the slide source and a plain
                    // controller source; either one consumes it.
                    consumed = (n == 74 && routeExists(routes, 3)) || routeExists(routes, 5, n);
                    if (n == 74)
                        learn(3, 74);
                    else
                        learn(5, n);
                }
            }
            // Reached only if the step above did not take the bend, so on channel 1 a route from
            // source 1 goes before one from source 4.
            if (!consumed && status == 0xe0 && size >= 3 && ch == 1 && routeExists(routes, 4))
            {
                liveInput.livePitchWheel = n | (value << 7);
                consumed = true;
                learn(4, -1);
            }
        }

        // The slots' own expression, from every message on their channel.
        for (auto& s : triggerSlots)
        {
            // Runs for consumed messages too, so slots sharing a channel each record the value.
            // Key pressure reaches just the slot whose key sent it and shares a field with channel
            // pressure, where the later message wins.
            if (!s.active || s.channel != ch)
                continue;
            if (status == 0xd0 && size >= 2)
            {
                s.capturedPressure = n;
                consumed = true;
            }
            else if (status == 0xa0 && size >= 3 && n == s.keyNote)
            {
                s.capturedPressure = value;
                consumed = true;
            }
            else if (status == 0xb0 && size >= 3 && n == 74)
            {
                s.capturedSlide = value;
                consumed = true;
            }
            else if (status == 0xe0 && size >= 3)
            {
                s.capturedBend = n | (value << 7);
                consumed = true;
            }
        }

        if (!consumed)
            triggerPassMidi.addEvent(d, size, event.samplePosition);
    }

    phaseTable.fill(0.0);
    // The passed messages are a subset of the host's, so they fit its storage.
    copyMidiInPlace(triggerPassMidi, midi);
    triggerPassMidi.clear();
    publishedTriggerKeyCount.store(heldTriggerKeyCount);

    // The cleanup needs a held key before the pass or a launch within it. The second case catches
    // a key pressed and released inside one block, which neither the state before nor the state
    // after would show.
    if ((heldBefore || noteOnSeen) && !anyTriggerKeyHeld())
    {
        if (ownTransportPlaying.load())
        {
            ownTransportPlaying.store(false);
            ownTransportStopRequest.store(true);
        }
        triggerActive.store(false);
        currentCue = -1;
        resetTriggerSlots();
        // Rest values for the next launch: bend at the centre, no pressure, slide in the middle.
        liveInput.liveNoteBend = 8192;
        liveInput.livePressure = 0;
        liveInput.liveSlide = 64;
        liveInput.livePitchWheel = 8192;
        lastTriggerChannel = -1;
    }
    publishedLiveInput.store(liveInput);
}

// Goes on after the clips are switched off for as long as the player has active entries, then with
// play set to false, so that it still gets blocks in which to finish them.
void TonquillAudioProcessor::runPlaylistClips(juce::MidiBuffer& midi, int numSamples) noexcept
{
    const bool kindInUse = playlistActive.load() && playlistClipsInUse.load();
    if (!kindInUse && !playlistClipPlayer.hasActiveEntries())
        return;

    bool hostPlays = false;
    bool hostReported = false;
    double hostPos = 0.0;
    if (block.blockHostPlayHead != nullptr)
        if (const auto info = block.blockHostPlayHead->getPosition())
        {
            hostPlays = info->getIsPlaying();
            if (const auto ppq = info->getPpqPosition())
            {
                hostPos = *ppq;
                hostReported = true;
            }
        }
    const bool play = kindInUse && !previewActive.load() && (hostPlays || ownTransportPlaying.load());
    // The host's position counts only if it plays and reports one; otherwise the own transport
    // gives the start.
    const double start = hostPlays && hostReported ? hostPos : ownTransportPosition.load();
    const double tempo = std::clamp(tempoBpm.load(), 20.0, 400.0);
    const double rate = currentSampleRate > 0.0 ? currentSampleRate : 44100.0;
    // Block length in beats: 512 samples at 48000 Hz and 120 bpm are about 0.0213 beats.
    const double length = numSamples / rate * tempo / 60.0;

    // The snapshot must stay in scope until renderBlock returns, because the notes are read by
    // reference from it.
    const auto clips = secondPlaylistSequence.acquireSnapshot();
    const auto& notes = clips.notes();
    playlistClipPlayer.renderBlock(play, start, length, numSamples, notes.view(), phaseTable, midi);
}

void TonquillAudioProcessor::leaveTriggerMode() noexcept
{
    triggerResetRequested.store(false);  // nothing is held once trigger mode is left
    if (std::exchange(block.triggerModeBlock, false))
        voiceTracker.resetRequest.store(true);  // nor is the voice note
    playlistClipPlayer.markSilent();
    triggerMergedNotes.clear();  // no copy outlives the notes it reads
    // The published count is tested too, since it can still show keys from the last pass when the
    // table is already empty. Zeroing it here keeps later calls from adding another all-notes-off.
    if (anyTriggerKeyHeld() || publishedTriggerKeyCount.load() != 0)
    {
        clearTriggerNoteTable();
        publishedTriggerKeyCount.store(0);
        triggerActive.store(false);
        currentCue = -1;
        engineOutputMidi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
    }
    cueWindow = {};
}

// ---- windows -----------------------------------------------------------------------------------------

void TonquillAudioProcessor::updateCueWindow(const PublishedTriggerCues* cues, const PlaybackList& notes,
                                             double barLength) noexcept
{
    cueWindow = {};
    // The cue is checked against the present list, which may be shorter than when the key was
    // played. A launch from the default entry, with no cues published, also ends here and has no
    // window.
    if (currentCue < 0 || currentCue >= cueCount(cues))
        return;
    const auto& entry = cues->cues[static_cast<size_t>(currentCue)];
    cueWindow.valid = true;
    cueWindow.start = entry.beat;
    cueWindow.loopBack = entry.loopBack;
    // All three positions are absolute beats of the roll, unlike the lengths in a slot, which
    // count from the cue's beat.
    cueWindow.end = entry.loopDur > 0.0        ? entry.beat + entry.loopDur
                    : entry.endBeat > entry.beat ? entry.endBeat
                                                 : entry.beat + autoCueLength(entry.beat, notes, barLength);
}

// Takes the beat the block has reached and changes it when the cue loops. Without looping the
// value is left alone and the transport is stopped once the notes are over.
void TonquillAudioProcessor::advanceTriggeredTransport(double& end) noexcept
{
    if (triggerLoopWhileHeld.load())
    {
        if (!cueWindow.valid)
            return;
        const double length = cueWindow.end - cueWindow.start;
        // An empty window holds the position at its start and keeps a zero divisor out of the fmod
        // below.
        if (length <= 0.0)
        {
            end = cueWindow.start;
        }
        else if (end >= cueWindow.end)
        {
            const double from = cueWindow.loopBack > cueWindow.start && cueWindow.loopBack < cueWindow.end
                                    ? cueWindow.loopBack
                                    : cueWindow.start;
            // The overshoot is carried into the next round, so the loop keeps time: window 8 to
            // 16, loop back to 12 and a reached beat of 16.5 give 12.5. The fmod covers an
            // overshoot longer than the loop itself.
            end = from + std::fmod(end - cueWindow.end, cueWindow.end - from);
        }
        return;
    }

    if (triggerBlockNotes == nullptr || triggerBlockNotes->source == nullptr || triggerBlockNotes->source->empty())
        return;
    const double latest = triggerBlockNotes->latestEnd;
    // Half a beat of room after the last note end: notes up to beat 32 stop the transport once it
    // is past 32.5.
    if (end > latest + 0.5)
    {
        ownTransportPlaying.store(false);
        ownTransportStopRequest.store(true);
        triggerActive.store(false);
    }
}

void TonquillAudioProcessor::applySlotShift() noexcept
{
    if (slotShift == 0.0)
        return;
    for (size_t i = 0; i < triggerSlots.size(); ++i)
    {
        auto& s = triggerSlots[i];
        if (!s.active)
            continue;
        // Both times move together, so the phase between them survives. A position lowered by the
        // same shift keeps its distance: 40 - 36 and, after a shift of 32, 8 - 4 are both 4 beats.
        s.startedAt -= slotShift;
        s.triggeredAt -= slotShift;
        publishedTriggerSlots[i].startBeat.store(s.startedAt);
    }
    // Cleared so that one shift is not applied again in the next block.
    slotShift = 0.0;
}

void TonquillAudioProcessor::buildTriggerWindows(NoteView notes, const PlaybackNoteIndex& index, bool timingOn)
{
    const bool poly = block.triggerPolyMode.load() == 1;
    engine.tieOnResync.store(!poly && triggerTieAtLoop.load());
    if (!poly)
    {
        triggerMergedNotes.clear();  // no copy outlives the notes it reads
        return;
    }

    const double buildStart = timingOn ? juce::Time::getMillisecondCounterHiRes() : 0.0;
    // The copies read the lists of the block's notes: the snapshot holding them outlives the
    // block, and the copies are made again in the next one. So the block never frees a list
    // the message thread let go of, nor counts references to them.
    const BorrowedCopyScope borrowed;
    triggerMergedNotes.clear();
    const double s = block.blockStartBeat;
    const double e = s + block.blockLengthBeats;
    const TriggerLoopSettings settings{ triggerLoopWhileHeld.load(), triggerTieAtLoop.load() };
    bool anyActive = false;
    for (int i = 0; i < kNumTriggerSlots; ++i)
    {
        const auto& slot = triggerSlots[static_cast<size_t>(i)];
        if (!slot.active)
            continue;
        anyActive = true;
        // A slot whose start lies after the block's first beat waits for a later block.
        if (slot.startedAt <= s)
            emitTriggerSlot(i, notes, settings, s, e, triggerMergedNotes, &index);
    }
    if (timingOn)
        decayMax(block.timing.triggerBuildMs, juce::Time::getMillisecondCounterHiRes() - buildStart);

    auto& trace = getDebugTrace();
    if (anyActive && triggerMergedNotes.empty() && trace.enabled.load(std::memory_order_relaxed))
        trace.logIfOpen("TRIG poly rest block: cue held, merged empty -> engine gets silence (was: whole-roll fallback)");
}

// Returns a view of a kept list of pointers into the given notes, rebuilt when the cue window
// moves. The test compares the window's bounds and not the notes, so builtCueWindow has to be made
// invalid before a call with other notes.
NoteView TonquillAudioProcessor::cueWindowNotesFor(NoteView notes, const PlaybackNoteIndex& index)
{
    const bool changed = !builtCueWindow.valid || builtCueWindow.start != cueWindow.start
                         || builtCueWindow.end != cueWindow.end;
    if (changed)
    {
        cueWindowNotes.clear();
        const auto keep = [&](const NoteData& n) {
            // Keeps whatever sounds inside the window, including notes that began before it. For 8
            // to 16, a note from 6 to 8 and one starting at 16 stay out, one from 7 to 9 stays in.
            if (n.start + n.len > cueWindow.start && n.start < cueWindow.end)
                cueWindowNotes.push_back(&n);
        };
        if (index.covers(notes))
        {
            const int count = index.collectReaching(cueWindow.start, cueWindow.end);
            const int* found = index.results();
            for (int i = 0; i < count; ++i)
                keep(notes[static_cast<size_t>(found[i])]);
        }
        else
        {
            for (const auto& n : notes)
                keep(n);
        }
        builtCueWindow = cueWindow;
    }
    return { cueWindowNotes.data(), cueWindowNotes.size() };
}

// ---- modulation and automation position ------------------------------------------------------------

void TonquillAudioProcessor::applyTriggerModulation(const PublishedTriggerModRoutes* routes) noexcept
{
    // Everything is emptied before the routes run, so a removed route or a finished trigger leaves
    // no modulation behind in the engine.
    engine.globalModulation = {};
    engine.slotModulation.fill({});
    engine.ccRoutes.fill({});
    engine.ccRouteCount = 0;
    if (block.playbackMode.load() == 1 && triggerActive.load())
    {
        engine.slotModulationEnabled = block.triggerPolyMode.load() == 1;
        if (routes != nullptr)
            runTriggerRoutePass(routes->routes);
        return;
    }
    engine.slotModulationEnabled = false;
}

// Automation can follow one place in the roll only, so with several slots running it follows the
// one launched last.
double TonquillAudioProcessor::triggerAutomationPosition() const noexcept
{
    const double start = block.blockStartBeat;
    if (block.playbackMode.load() != 1 || block.triggerPolyMode.load() != 1)
        return start;
    int newest = -1;
    for (int i = 0; i < kNumTriggerSlots; ++i)
    {
        const auto& s = triggerSlots[static_cast<size_t>(i)];
        // Compares the real launch times, because startedAt is shifted by the phase. On a tie the
        // higher slot wins.
        if (s.active && (newest < 0 || s.triggeredAt >= triggerSlots[static_cast<size_t>(newest)].triggeredAt))
            newest = i;
    }
    if (newest < 0)
        return start;
    const auto& s = triggerSlots[static_cast<size_t>(newest)];
    // The slot begins later than this block's first beat, so there is no elapsed time to place
    // yet.
    if (start < s.startedAt)
        return start;
    // The beats since the start, 1.5 for a block at 10 and a start at 8.5, are placed in the cue
    // with its length and loop point.
    return wrapLoopTime(start - s.startedAt, s.sourceStart, s.gateLength, s.loopBack);
}

}  // namespace tq
