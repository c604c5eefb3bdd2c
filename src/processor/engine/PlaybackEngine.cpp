/*
 * Turns a list of notes with expression curves into MIDI for one audio block at a time.
 * renderNotesForBlock settles mode changes and stops, then goes to the mono bend path or to
 * renderMpe, which detects jumps, sends the set-up, resynchronises, ends notes, starts notes and
 * steps through their curves, in that order. Each sounding MPE note owns a member slot, which
 * remembers its channel's last sent values so that later steps send changes. Output goes through a
 * queue between beginOutput and endOutput, and the queue keeps the order of messages at one
 * sample.
 */
#include "processor/engine/PlaybackEngine.h"

#include "processor/core/DebugTrace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace tq
{

namespace
{
constexpr int kManagerChannel = 1;

int clampInt(int v, int lo, int hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

double clampRange(int semitones) noexcept { return static_cast<double>(clampInt(semitones, 1, 96)); }

// Largest sample index of a block, never negative.
int lastSample(int n) noexcept { return n > 0 ? n - 1 : 0; }

// A steady clock, so that a change of the system time cannot disturb the trace's rate limit; the
// value has no meaning as a time of day.
std::int64_t wallClockMs() noexcept
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

PlaybackEngine::PlaybackEngine()
{
    // In these tables -1 means that there is no list index, or no note-on in this block.
    slotNoteIndex.fill(-1);
    slotNoteOnThisBlock.fill(-1);
    heldNoteOnThisBlock.fill(-1);
    heldStartedByResync.fill(false);

    // The trace log's first use registers an exit handler, which may allocate: do it here,
    // not in the first audio block.
    getDebugTrace();
}

//==============================================================================
// Conversions

int PlaybackEngine::bendValue(double semitones, double range) noexcept
{
    // The range must not be 0; the setters keep it at 1 or more. Two semitones in a range of 48
    // scale to 341.33 and give 8192 + 341 = 8533.
    const double scaled = semitones / range * 8192.0;
    // Only NaN differs from itself; it becomes the centre, no bend.
    if (!(scaled == scaled))
        return 8192;
    // A full upward bend would be 8192 + 8192 = 16384, one more than 14 bits hold, hence 16383.
    if (scaled >= 8192.0)
        return 16383;
    if (scaled <= -8192.0)
        return 0;
    // Halves go to the even neighbour (the default rounding mode).
    return clampInt(static_cast<int>(std::nearbyint(scaled)) + 8192, 0, 16383);
}

int PlaybackEngine::sevenBit(double curveValue) noexcept
{
    const double scaled = curveValue * 127.0;
    // Written as a negated test so that NaN also gives 0. Fractions are cut off below: 0.5 * 127 =
    // 63.5 gives 63.
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 127.0)
        return 127;
    return static_cast<int>(scaled);
}

//==============================================================================
// Setters

int PlaybackEngine::setMpeBendRange(int semitones) noexcept
{
    const double v = clampRange(semitones);
    if (v != mpeBendRange)
    {
        mpeBendRange = v;
        // A receiver scales bends by the range it was told, so a changed range has to be announced
        // again; an unchanged one leaves the set-up as sent.
        setupSent = false;
    }
    return static_cast<int>(v);
}

int PlaybackEngine::setManagerBendRange(int semitones) noexcept
{
    const double v = clampRange(semitones);
    if (v != managerBendRange)
    {
        managerBendRange = v;
        setupSent = false;
    }
    return static_cast<int>(v);
}

int PlaybackEngine::setMonoBendRange(int semitones) noexcept
{
    const double v = clampRange(semitones);
    if (v != monoBendRange)
    {
        monoBendRange = v;
        setupSent = false;
    }
    return static_cast<int>(v);
}

void PlaybackEngine::setMpeWheelEnabled(bool enabled) noexcept
{
    if (enabled != mpeWheelEnabled)
    {
        mpeWheelEnabled = enabled;
        // The manager's announced range depends on this flag: sendMpeSetup sends 0 for it while
        // the wheel is off.
        setupSent = false;
    }
}

void PlaybackEngine::setOutputMode(int mode) noexcept
{
    // Only noted here, since ending the notes of the old mode needs a buffer; renderNotesForBlock
    // does it. The flag stays set even if the mode changes back before the next block.
    if (mode != outputMode)
        outputModeChanged = true;
    outputMode = mode;
}

void PlaybackEngine::indexNotes(NoteView notes)
{
    ownIndex.rebuild(notes);
    noteIndex = &ownIndex;
}

//==============================================================================
// Shared helpers

bool PlaybackEngine::sounds(const NoteData& note, double beat, int solo) const noexcept
{
    // The start belongs to the note and the end does not, so of two notes that touch, only the
    // second sounds at the shared beat. A solo count below 1 means that the solo flags are
    // ignored.
    return !note.ghosted && (solo < 1 || note.solo) && note.start <= beat
           && beat < PlaybackNoteIndex::noteEnd(note);
}

bool PlaybackEngine::startsIn(const NoteData& note, double a, double b, int solo) const noexcept
{
    return !note.ghosted && (solo < 1 || note.solo) && a <= note.start && note.start < b;
}

int PlaybackEngine::findNoteIndex(NoteView notes, std::int32_t id) const noexcept
{
    // The index is used only if it was built for this very list; otherwise a linear search gives
    // the first note with the id.
    if (noteIndex->covers(notes))
        return noteIndex->findById(id);
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i].id == id)
            return static_cast<int>(i);
    return -1;
}

const NoteData* PlaybackEngine::findNote(NoteView notes, std::int32_t id) const noexcept
{
    const int i = findNoteIndex(notes, id);
    // The pointer refers into the caller's list and is good only as long as that list stays
    // unchanged.
    return i >= 0 ? &notes[static_cast<size_t>(i)] : nullptr;
}

void PlaybackEngine::traceBlockPath(bool mono) noexcept
{
    auto& trace = getDebugTrace();
    if (!trace.enabled.load(std::memory_order_relaxed))
        return;
    auto& last = mono ? lastMonoPathTraceMs : lastMpePathTraceMs;
    auto& traced = mono ? monoPathTraced : mpePathTraced;
    const auto now = wallClockMs();
    // At most one line per path in about a second; traced lets the first one through, when last
    // holds no real time yet.
    if (traced && now - last <= 1000)
        return;
    traced = true;
    last = now;
    trace.log(mono ? "ENG path=MonoBend" : "ENG path=MPE");
}

//==============================================================================
// Block entry

void PlaybackEngine::renderNotesForBlock(juce::MidiBuffer& midi, NoteView notes, double blockStartBeat,
                                         double blockEndBeat, int numSamples, bool isPlaying) noexcept
{
    beginOutput(midi);
    // These tables hold sample positions, which mean nothing in the next block.
    slotNoteOnThisBlock.fill(-1);
    heldNoteOnThisBlock.fill(-1);
    setupEndSample = 0;

    if (outputModeChanged)
    {
        outputModeChanged = false;
        // The mode has already changed, so outputMode no longer tells which notes are sounding;
        // both kinds are released.
        releaseHeldNotes(midi);
        resetMemberSlots(midi);
        wasPlaying = false;
        setupSent = false;
        lastBlockEnd = -1.0;
        hostSetup = HostSetup{};
        // Tells renderMpe that the coming restart is the engine's own and not a start of the host,
        // although wasPlaying is false.
        outputRestart = true;
    }

    if (!isPlaying)
    {
        // Note-offs go out only in the first stopped block; later ones find wasPlaying false and
        // add none.
        if (wasPlaying)
        {
            if (outputMode == 1)
                releaseHeldNotes(midi);
            else
                allMemberNotesOff(midi);
            wasPlaying = false;
            lastBlockEnd = -1.0;
            // A host may record only from its next start: announce the set-up again then.
            setupSent = false;
        }
        hostSetup = HostSetup{};
        // Once the host has stopped, its next start is a real one again.
        outputRestart = false;
        hostWasRecording = false;
        endOutput();
        return;
    }

    const int n = numSamples > 0 ? numSamples : 0;
    if (outputMode == 1)
    {
        traceBlockPath(true);
        renderMonoBend(notes, blockStartBeat, blockEndBeat, n);
    }
    else
    {
        traceBlockPath(false);
        renderMpe(notes, blockStartBeat, blockEndBeat, n);
    }
    endOutput();
}

//==============================================================================
// Stop, reset and note-off operations

void PlaybackEngine::stop(juce::MidiBuffer& midi) noexcept
{
    beginOutput(midi);
    setupEndSample = 0;
    if (outputMode == 1)
        releaseHeldNotes(midi);
    else
        resetMemberSlots(midi);
    // setupSent is left alone: if it is still true at the next start, the branch in renderMpe that
    // sends the set-up at once repeats only the bend ranges.
    rangeSent = false;
    lastBlockEnd = -1.0;
    wasPlaying = false;
    hostSetup = HostSetup{};
    outputRestart = true;
    endOutput();
}

// Forgets the slots without sending anything, so note-offs must be queued before it, as
// resetMemberSlots does. A note still sounding would otherwise hang at the receiver.
void PlaybackEngine::reset() noexcept
{
    for (auto& s : memberSlots)
        s = MemberSlot{};
    slotNoteIndex.fill(-1);
    slotNoteOnThisBlock.fill(-1);
    slotCursor = 0;
    activeMemberCount.store(0);
}

void PlaybackEngine::allMemberNotesOff(juce::MidiBuffer& midi) noexcept
{
    beginOutput(midi);
    memberNotesOffQueued();
    endOutput();
}

void PlaybackEngine::memberNotesOffQueued() noexcept
{
    for (int k = 0; k < kNumMemberSlots; ++k)
    {
        auto& s = memberSlots[static_cast<size_t>(k)];
        if (!s.active)
            continue;
        // Slot k plays on channel k + 2, because channel 1 is the manager's.
        queue.noteOff(0, k + 2, s.noteNumber, 0);
        s.active = false;
        s.noteId = -1;
    }
    activeMemberCount.store(0);
}

void PlaybackEngine::resetMemberSlots(juce::MidiBuffer& midi) noexcept
{
    allMemberNotesOff(midi);
    reset();
}

void PlaybackEngine::releaseTriggerSlotNotes(juce::MidiBuffer& midi, int samplePosition, int triggerSlot) noexcept
{
    beginOutput(midi);
    int freed = 0;
    for (int k = 0; k < kNumMemberSlots; ++k)
    {
        auto& s = memberSlots[static_cast<size_t>(k)];
        // An inactive slot is skipped first, since its noteId may be -1 and belongs to no trigger
        // slot.
        if (!s.active || triggerSlotOf(s.noteId) != triggerSlot)
            continue;
        queue.noteOff(samplePosition, k + 2, s.noteNumber, 0);
        freeMemberSlot(k);
        ++freed;
    }
    activeMemberCount.store(std::max(activeMemberCount.load() - freed, 0));
    endOutput();
}

// Sends no note-off and leaves activeMemberCount as it is; each caller queues the note-off
// beforehand and corrects the count itself.
void PlaybackEngine::freeMemberSlot(int k) noexcept
{
    auto& s = memberSlots[static_cast<size_t>(k)];
    s.active = false;
    s.noteId = -1;
    slotNoteIndex[static_cast<size_t>(k)] = -1;
}

void PlaybackEngine::recountMembers() noexcept
{
    int c = 0;
    for (const auto& s : memberSlots)
        c += s.active ? 1 : 0;
    activeMemberCount.store(c);
}

int PlaybackEngine::noteVelocity(const NoteData& note) const noexcept
{
    const auto& m = slotModulationEnabled ? slotModulation[static_cast<size_t>(triggerSlotOf(note.id))]
                                          : globalModulation;
    // An override replaces the note's velocity and an offset adds to it: velocity 100 with offset
    // 30.9 gives 130, limited to 127 below.
    const double v = m.velocityOverride ? std::trunc(static_cast<double>(m.velocityValue))
                                        : std::trunc(static_cast<double>(m.velocityOffset)) + note.vel;
    // The lowest result is 1, because a note-on with velocity 0 counts as a note-off. NaN ends up
    // here too.
    if (!(v >= 1.0))
        return 1;
    return v >= 127.0 ? 127 : static_cast<int>(v);
}

//==============================================================================
// MPE path

// RPN 0 on a channel from sample `at`, its messages `step` samples apart (within the block).
void PlaybackEngine::sendBendSensitivity(int channel, int semitones, int at, int step, int n) noexcept
{
    const auto put = [&](int k, int number, int value) {
        // Near the end of a short block several messages share the last sample; queue order then
        // still puts the selection before the data.
        queue.controller(std::min(at + k * step, lastSample(n)), channel, number, value);
    };
    put(0, 101, 0);
    put(1, 100, 0);
    put(2, 6, semitones & 0x7f);
    put(3, 38, 0);
    // Selecting 127/127 closes the parameter, so that a later data entry on the channel cannot
    // alter the bend range.
    put(4, 101, 127);
    put(5, 100, 127);
}

// The bend ranges of the manager and every member; returns the sample after their last message.
int PlaybackEngine::sendMpeSetup(int at, int step, int n) noexcept
{
    sendBendSensitivity(kManagerChannel, mpeWheelEnabled ? static_cast<int>(managerBendRange) : 0, at, step, n);
    for (int c = 2; c <= 15; ++c)
        sendBendSensitivity(c, static_cast<int>(mpeBendRange), at, step, n);
    // All channels use the same six positions, so the length does not grow with their number: from
    // 0 with step 4 the result is 24, with step 0 it is 0.
    return at + 6 * step;
}

int PlaybackEngine::allocateMemberSlot(int sample, bool* stole) noexcept
{
    if (stole != nullptr)
        *stole = false;
    for (int i = 0; i < kNumMemberSlots; ++i)
    {
        // The search goes round from the cursor and not from slot 0, so a channel just released
        // gets time for its note's tail. With the cursor at 3, slot 3 busy and slot 4 free, it
        // takes 4 and moves the cursor to 5.
        const int k = (slotCursor + i) % kNumMemberSlots;
        if (!memberSlots[static_cast<size_t>(k)].active)
        {
            slotCursor = (k + 1) % kNumMemberSlots;
            return k;
        }
    }

    // With every slot busy, the note with the earliest start beat gives way; of equal starts the
    // lowest slot is taken.
    int k = 0;
    for (int i = 1; i < kNumMemberSlots; ++i)
        if (memberSlots[static_cast<size_t>(i)].start < memberSlots[static_cast<size_t>(k)].start)
            k = i;

    auto& s = memberSlots[static_cast<size_t>(k)];
    queue.pitchBend(sample, k + 2, 8192);
    // A note whose note-on stands later in this block is ended right after it, not before.
    const int ownOn = slotNoteOnThisBlock[static_cast<size_t>(k)];
    queue.noteOff(std::max(sample, ownOn), k + 2, s.noteNumber, 0);
    // The old values in lastBend and its neighbours stay in the slot, so the caller has to send
    // and store all of them for the new note.
    freeMemberSlot(k);
    slotCursor = (k + 1) % kNumMemberSlots;
    if (stole != nullptr)
        *stole = true;
    return k;
}

void PlaybackEngine::renderMpe(NoteView notes, double x, double blockEnd, int n) noexcept
{
    const double L = blockEnd - x;

    // The exchange takes the request and clears it in one operation, so one arriving meanwhile is
    // kept for the next block.
    const bool taken = resyncRequested.exchange(false);
    bool jumped = false;
    if (wasPlaying && lastBlockEnd >= 0.0)
    {
        const double step = x - lastBlockEnd;
        // For a block of 0.02 beats, going back by more than 0.01 or ahead by more than 0.1 is a
        // jump. A smaller error is taken as rounding by the host. For long blocks the 0.1 limit
        // also applies backwards.
        jumped = step < -std::max(0.5 * L, 0.001) || std::abs(step) > 0.1;
    }
    bool resync = taken || !wasPlaying || jumped;
    // Saved before lastBlockEnd is overwritten below, because the note-on pass still needs where
    // the last block ended.
    const double previousEnd = lastBlockEnd;
    // (the output coming back while the host plays, after a stop or a mode change, is no
    // start of the host's)
    const bool start = !wasPlaying && !outputRestart;
    outputRestart = false;
    lastBlockEnd = blockEnd;
    wasPlaying = true;

    if (spreadSetupForHost)
    {
        // A recording host may begin a take at a relocate (a loop's pass) as at a start: what
        // sounds ends, then the whole set-up goes again ahead of the notes (tied notes play on).
        // So does a take punched in while playing, ahead of its first new note.
        const bool take = hostTakeBegins(start, jumped, true);
        // A block held back here runs no note pass, but lastBlockEnd and wasPlaying are already up
        // to date, so the next block is not mistaken for a start or a jump.
        if (!hostSetupLetsNotesGo(notes, x, blockEnd, n, take, resync))
            return;
    }
    else
    {
        finishHostSetupAtOnce();
        if (!setupSent)
        {
            // RPN 6 on the manager channel with value 14 declares channels 2 to 15 as members. It
            // goes before the bend ranges because a receiver may set its ranges back to defaults
            // on it.
            queue.controller(0, kManagerChannel, 101, 0);
            queue.controller(0, kManagerChannel, 100, 6);
            queue.controller(0, kManagerChannel, 6, 14);
            queue.controller(0, kManagerChannel, 38, 0);
            const int end = sendMpeSetup(0, 0, n);
            queue.pitchBend(std::min(end, lastSample(n)), kManagerChannel, 8192);
            setupSent = true;
            rangeSent = true;
        }
        else if (!rangeSent)
        {
            sendMpeSetup(0, 0, n);
            rangeSent = true;
        }
    }

    // Runs before both passes: it gives slots to the notes sounding at x, and the note-on pass
    // then skips those it finds in a slot.
    if (resync)
        resyncActiveNotes(notes, x, n);

    mpeNoteOffPass(notes, x);
    mpeNoteOnPass(notes, noteOnFrom(previousEnd, x, blockEnd, resync), x, blockEnd, n);

    if (L >= 0.0001)
        mpeSubSteps(notes, x, L, n);
}

void PlaybackEngine::mpeNoteOffPass(NoteView notes, double x) noexcept
{
    const bool hold = holdEditedNotes.load(std::memory_order_relaxed);
    for (int k = 0; k < kNumMemberSlots; ++k)
    {
        auto& s = memberSlots[static_cast<size_t>(k)];
        if (!s.active)
            continue;
        const NoteData* note = findNote(notes, s.noteId);
        bool off;
        if (note == nullptr)
            off = true;
        else
        {
            const double end = PlaybackNoteIndex::noteEnd(*note);
            // Times unchanged since the slot was filled: the note ends at sample 0 of the first
            // block that begins at or after its end.
            if (note->start == s.start && end == s.end)
                off = x >= end;
            else if ((note->start <= x && x < end) || hold)
            {
                s.start = note->start;
                s.end = end;
                off = false;
            }
            else
                off = true;
        }

        if (off)
        {
            // A note deleted from the list has no release velocity left, so 0 is sent.
            const int vel = note != nullptr ? clampInt(note->relVel, 0, 127) : 0;
            queue.noteOff(0, k + 2, s.noteNumber, vel);
            freeMemberSlot(k);
            recountMembers();
        }
        else
            slotNoteIndex[static_cast<size_t>(k)] = findNoteIndex(notes, s.noteId);
    }
}

void PlaybackEngine::mpeNoteOnPass(NoteView notes, double from, double x, double blockEnd, int n) noexcept
{
    const int solo = soloCount.load(std::memory_order_relaxed);
    forEachStartingIn(notes, from, blockEnd, [&](const NoteData& note, int index) {
        if (note.ghosted || (solo >= 1 && !note.solo))
            return;
        for (const auto& s : memberSlots)
        {
            // A note that already has a slot, for instance from a resync in this block, must not
            // start a second time on another channel.
            if (s.active && s.noteId == note.id)
            {
                auto& trace = getDebugTrace();
                if (trace.enabled.load(std::memory_order_relaxed))
                {
                    char line[160];
                    std::snprintf(line, sizeof(line), "ENG skip-active id=%d note=%d startBeat=%.4f",
                                  static_cast<int>(note.id), static_cast<int>(note.nn), note.start);
                    trace.log(line);
                }
                return;
            }
        }
        mpeStartNote(note, index, x, blockEnd, n);
    });
}

void PlaybackEngine::mpeStartNote(const NoteData& note, int noteIndex, double x, double blockEnd, int n) noexcept
{
    const double L = blockEnd - x;
    int o = 0;
    if (L > 0.0001)
    {
        // For a block from 4 to 4.5 of 512 samples, a note at 4.125 lands at 0.25 * 512 = 128. A
        // note that began before x gives a negative position and starts at 0.
        const double pos = (note.start - x) / L * n;
        o = pos > 0.0 ? static_cast<int>(std::min(pos, static_cast<double>(lastSample(n)))) : 0;
    }
    o = clampInt(o, 0, lastSample(n));
    // The expression goes one sample ahead of the note, so the receiver has it when the note-on
    // arrives.
    const int e = std::max(o - 1, 0);

    bool stolen = false;
    const int k = allocateMemberSlot(o, &stolen);
    const int c = k + 2;

    auto& trace = getDebugTrace();
    if (trace.enabled.load(std::memory_order_relaxed))
    {
        char line[256];
        std::snprintf(line, sizeof(line), "ENG note-on id=%d note=%d ch=%d smp=%d startBeat=%.4f block=[%.4f,%.4f)",
                      static_cast<int>(note.id), static_cast<int>(note.nn), c, o, note.start, x, blockEnd);
        trace.log(line);
    }

    auto& s = memberSlots[static_cast<size_t>(k)];
    s.active = true;
    s.noteId = note.id;
    s.noteNumber = note.nn;
    s.start = note.start;
    s.end = PlaybackNoteIndex::noteEnd(note);
    // At position 0 there is no earlier sample, so the note-on moves to 1 and the expression stays
    // at 0. In a block of one sample both fall on 0 and queue order keeps them apart.
    s.noteOnSample = clampInt(o >= 1 ? o : 1, 0, lastSample(n));
    slotNoteIndex[static_cast<size_t>(k)] = noteIndex;

    // All four values are sent whatever the slot held before, since the channel still carries
    // those of its previous note. They are read at the note's own start, not at the block's.
    s.lastBend = bendValue(note.getPitchOffsetAtTime(note.start) + note.mp, mpeBendRange);
    s.lastPressure = sevenBit(note.getPressureAtTime(note.start));
    s.lastSlide = sevenBit(note.getSlideAtTime(note.start));
    s.lastPan = sevenBit(note.getPanAtTime(note.start));
    queue.pitchBend(e, c, s.lastBend);
    queue.channelPressure(e, c, s.lastPressure);
    queue.controller(e, c, 74, s.lastSlide);
    queue.controller(e, c, 10, s.lastPan);
    // A steal centres the channel's bend at o, after the bend sent at e: send the note's own
    // bend again so that it sounds bent from its first sample.
    if (stolen && e < o && s.lastBend != 8192)
        queue.pitchBend(o, c, s.lastBend);

    queue.noteOn(s.noteOnSample, c, note.nn, noteVelocity(note));
    // Lets allocateMemberSlot place the note-off after this note-on if the slot is stolen again
    // within the block.
    slotNoteOnThisBlock[static_cast<size_t>(k)] = s.noteOnSample;
    recountMembers();
}

void PlaybackEngine::mpeSubSteps(NoteView notes, double x, double L, int n) noexcept
{
    // One step for each 32 samples begun, 16 at most: 100 samples give 4 steps of 25, and 1024
    // samples give 16 steps of 64.
    int m = (n + 31) / 32;
    m = std::min(m, 16);
    if (m < 1)
        m = 1;
    const int d = std::max(n / m, 1);

    // The note of each sounding slot, looked up once: the list does not change inside a block.
    for (int k = 0; k < kNumMemberSlots; ++k)
    {
        const auto& s = memberSlots[static_cast<size_t>(k)];
        if (!s.active)
            continue;
        slotNoteIndex[static_cast<size_t>(k)] = findNoteIndex(notes, s.noteId);
    }

    const ExpressionModulation none{};
    const auto& G = globalModulation;
    const int routes = clampInt(ccRouteCount, 0, kNumCcRoutes);

    for (int j = 0; j < m; ++j)
    {
        const int smp = j * d;
        // An empty block leaves here at the first step, before the division by n.
        if (smp >= n)
            break;
        const double b = static_cast<double>(smp) / n * L + x;

        for (int k = 0; k < kNumMemberSlots; ++k)
        {
            auto& s = memberSlots[static_cast<size_t>(k)];
            // Skips steps up to and including the note-on, whose values were already sent. A note
            // from an earlier block has -1 here and takes part from step 0.
            if (!s.active || s.noteOnSample >= smp)
                continue;
            const int idx = slotNoteIndex[static_cast<size_t>(k)];
            if (idx < 0)
                continue;
            const NoteData& note = notes[static_cast<size_t>(idx)];
            const auto& M = slotModulationEnabled ? slotModulation[static_cast<size_t>(triggerSlotOf(note.id))] : none;
            const int c = k + 2;
            const bool regions = !note.ExprLFO.empty();

            double p = note.getPitchOffsetAtTime(b) + note.mp
                       + (static_cast<double>(G.pitchOffset) + static_cast<double>(M.pitchOffset));
            // Limited after note, global and slot offsets are added, so a sum beyond the range
            // stays at full bend and causes no further messages.
            p = std::clamp(p, -mpeBendRange, mpeBendRange);
            const int bend = bendValue(p, mpeBendRange);
            if (bend != s.lastBend)
            {
                queue.pitchBend(smp, c, bend);
                s.lastBend = bend;
            }

            // A note without edited pressure, LFO regions or pressure modulation sends no pressure
            // in these steps.
            if (note.prEd || regions || G.pressureOverride || G.pressureOffset != 0.0f || M.pressureOverride
                || M.pressureOffset != 0.0f)
            {
                // The slot's override wins over the global one, and either replaces the curve.
                // Override values are already on the 0 to 127 scale; the curve runs from 0 to 1
                // and is multiplied.
                const double w = M.pressureOverride   ? static_cast<double>(M.pressureValue)
                                 : G.pressureOverride ? static_cast<double>(G.pressureValue)
                                                      : note.getPressureAtTime(b) * 127.0;
                // Offsets count on top of an override as well: a value of 64 with a global offset
                // of 10 gives 74.
                const double sum = static_cast<double>(G.pressureOffset) + w + static_cast<double>(M.pressureOffset);
                const int v = sum == sum ? static_cast<int>(std::round(std::clamp(sum, 0.0, 127.0))) : 0;
                if (v != s.lastPressure)
                {
                    queue.channelPressure(smp, c, v);
                    s.lastPressure = v;
                }
            }

            if (note.slEd || regions || G.slideOverride || G.slideOffset != 0.0f || M.slideOverride
                || M.slideOffset != 0.0f)
            {
                // Same precedence and scale as for pressure, sent as controller 74.
                const double w = M.slideOverride   ? static_cast<double>(M.slideValue)
                                 : G.slideOverride ? static_cast<double>(G.slideValue)
                                                   : note.getSlideAtTime(b) * 127.0;
                const double sum = static_cast<double>(G.slideOffset) + w + static_cast<double>(M.slideOffset);
                const int v = sum == sum ? static_cast<int>(std::round(std::clamp(sum, 0.0, 127.0))) : 0;
                if (v != s.lastSlide)
                {
                    queue.controller(smp, c, 74, v);
                    s.lastSlide = v;
                }
            }

            if (note.paEd || regions)
            {
                // Pan follows the note's curve alone; neither modulation source takes part.
                const int v = sevenBit(note.getPanAtTime(b));
                if (v != s.lastPan)
                {
                    queue.controller(smp, c, 10, v);
                    s.lastPan = v;
                }
            }

            for (int r = 0; r < routes; ++r)
            {
                const auto& route = ccRoutes[static_cast<size_t>(r)];
                if (!route.active)
                    continue;
                // A relative route is centred on 64: value 100 with centre 80 gives 84, and value
                // 20 with centre 100 gives -16, limited to 0.
                const int v = route.absolute ? route.value : clampInt(route.value - route.centre + 64, 0, 127);
                // Routes keep no last value, so each one is sent at every step for each sounding
                // slot. The raw status byte counts channels from 0, hence c - 1.
                queue.add(smp, static_cast<std::uint8_t>(0xb0 | (c - 1)), static_cast<std::uint8_t>(route.cc & 0x7f),
                          static_cast<std::uint8_t>(v & 0x7f), 3);
            }
        }
    }

    for (auto& s : memberSlots)
        s.noteOnSample = -1;
}

void PlaybackEngine::resyncActiveNotes(NoteView notes, double x, int n) noexcept
{
    const int solo = soloCount.load(std::memory_order_relaxed);
    // Notes tied to a sounding slot, by list index (only the first 256 notes can tie).
    std::array<bool, 256> tied{};

    if (tieOnResync.load(std::memory_order_relaxed))
    {
        std::array<bool, kNumMemberSlots> claimed{};
        const size_t limit = std::min<size_t>(notes.size(), 256);
        for (size_t i = 0; i < limit; ++i)
        {
            const auto& note = notes[i];
            if (!sounds(note, x, solo))
                continue;
            for (int k = 0; k < kNumMemberSlots; ++k)
            {
                auto& s = memberSlots[static_cast<size_t>(k)];
                // A slot ties to a note of the same pitch, whatever its id, and to one note only.
                // Two sounding notes of equal pitch therefore need two slots.
                if (!s.active || claimed[static_cast<size_t>(k)] || s.noteNumber != note.nn)
                    continue;
                claimed[static_cast<size_t>(k)] = true;
                tied[i] = true;
                // The slot changes owner without a note-off or note-on, so the sound continues
                // while the new note's times and curves apply.
                s.noteId = note.id;
                s.start = note.start;
                s.end = PlaybackNoteIndex::noteEnd(note);
                slotNoteIndex[static_cast<size_t>(k)] = static_cast<int>(i);
                const int c = k + 2;
                const int bend = bendValue(note.getPitchOffsetAtTime(x) + note.mp, mpeBendRange);
                const int pressure = sevenBit(note.getPressureAtTime(x));
                const int slide = sevenBit(note.getSlideAtTime(x));
                const int pan = sevenBit(note.getPanAtTime(x));
                // The channel already carries the last values, so only those that differ at x are
                // sent.
                if (bend != s.lastBend)
                    queue.pitchBend(0, c, s.lastBend = bend);
                if (pressure != s.lastPressure)
                    queue.channelPressure(0, c, s.lastPressure = pressure);
                if (slide != s.lastSlide)
                    queue.controller(0, c, 74, s.lastSlide = slide);
                if (pan != s.lastPan)
                    queue.controller(0, c, 10, s.lastPan = pan);
                break;
            }
        }
        for (int k = 0; k < kNumMemberSlots; ++k)
        {
            auto& s = memberSlots[static_cast<size_t>(k)];
            // What no note claimed does not belong to the new position and ends here.
            if (s.active && !claimed[static_cast<size_t>(k)])
            {
                queue.noteOff(0, k + 2, s.noteNumber, 0);
                freeMemberSlot(k);
            }
        }
        recountMembers();
    }
    else
    {
        for (int k = 0; k < kNumMemberSlots; ++k)
        {
            auto& s = memberSlots[static_cast<size_t>(k)];
            if (!s.active)
                continue;
            queue.noteOff(0, k + 2, s.noteNumber, 0);
            freeMemberSlot(k);
        }
        activeMemberCount.store(0);
    }

    // Expression goes to sample 0 and the note-on to sample 1, when the block has that many.
    const int onSample = std::min(1, lastSample(n));
    forEachSpanning(notes, x, [&](const NoteData& note, int index) {
        if (note.ghosted || (solo >= 1 && !note.solo))
            return;
        if (index < 256 && tied[static_cast<size_t>(index)])
            return;
        // If this steals a slot filled a moment ago in this loop, the old note's off falls on
        // sample 1 after its on, and the new note-on queued below follows both. The centred bend
        // at 0 is likewise overtaken by the new note's own bend.
        const int k = allocateMemberSlot(0);
        auto& s = memberSlots[static_cast<size_t>(k)];
        const int c = k + 2;
        s.active = true;
        s.noteId = note.id;
        s.noteNumber = note.nn;
        s.start = note.start;
        s.end = PlaybackNoteIndex::noteEnd(note);
        s.noteOnSample = onSample;
        slotNoteIndex[static_cast<size_t>(k)] = index;
        // Values are read at x and not at the note's start, since playback enters the note partway
        // through.
        s.lastBend = bendValue(note.getPitchOffsetAtTime(x) + note.mp, mpeBendRange);
        s.lastPressure = sevenBit(note.getPressureAtTime(x));
        s.lastSlide = sevenBit(note.getSlideAtTime(x));
        s.lastPan = sevenBit(note.getPanAtTime(x));
        queue.pitchBend(0, c, s.lastBend);
        queue.channelPressure(0, c, s.lastPressure);
        queue.controller(0, c, 74, s.lastSlide);
        queue.controller(0, c, 10, s.lastPan);
        queue.noteOn(onSample, c, note.nn, noteVelocity(note));
        slotNoteOnThisBlock[static_cast<size_t>(k)] = onSample;
    });
    recountMembers();
}

}  // namespace tq
