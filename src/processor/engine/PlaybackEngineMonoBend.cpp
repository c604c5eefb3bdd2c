// The MonoBend path of the playback engine: every note on channel 1, one pitch wheel.

#include "processor/engine/PlaybackEngine.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
constexpr int kMonoChannel = 1;

int clampInt(int v, int lo, int hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }
int lastSample(int n) noexcept { return n > 0 ? n - 1 : 0; }

// Sample offset of beat y in the block [x, x + L) of n samples.
int sampleOffset(double y, double x, double L, int n) noexcept
{
    // A block this short gives no usable length to divide by, so every beat lands on its first
    // sample.
    if (L <= 0.0001)
        return 0;
    // For beat 1.25 in a block of 512 samples that runs from 1.0 to 1.5, this gives 0.25 / 0.5 *
    // 512 = 256.
    const double pos = (y - x) / L * n;
    // Written as a negation so that a NaN position ends at sample 0 too, like a beat before the
    // block. The cap below puts later beats on the last sample.
    if (!(pos > 0.0))
        return 0;
    return static_cast<int>(std::min(pos, static_cast<double>(lastSample(n))));
}
}  // namespace

void PlaybackEngine::recountHeld() noexcept
{
    int c = 0;
    for (const auto& h : heldNotes)
        c += h.active ? 1 : 0;
    activeMemberCount.store(c);
}

// Brackets the queued release with its own begin and end, for a caller that has a buffer but no
// output under way. Code that already runs inside a block's output calls the queued form directly.
void PlaybackEngine::releaseHeldNotes(juce::MidiBuffer& midi) noexcept
{
    beginOutput(midi);
    releaseHeldNotesQueued();
    endOutput();
}

// Ends each held entry with its own note-off at sample 0 and then adds an all-notes-off
// (controller 123). The table is empty afterwards, so the caller must enter again whatever should
// go on sounding.
void PlaybackEngine::releaseHeldNotesQueued() noexcept
{
    for (size_t i = 0; i < heldNotes.size(); ++i)
    {
        auto& h = heldNotes[i];
        if (!h.active)
            continue;
        queue.noteOff(0, kMonoChannel, h.noteNumber, 0);
        h = HeldNote{};
    }
    queue.controller(0, kMonoChannel, 123, 0);
    monoLastBend = 8192;
    // No seven-bit value equals -1, so the comparison in monoSubSteps fails the first time and the
    // next value of each is sent, whatever it is.
    monoLastPressure = -1;
    monoLastSlide = -1;
    monoLastPan = -1;
    activeMemberCount.store(0);
}

// Returns a cleared slot, ending the held note with the earliest start when the table is full. The
// caller must fill the entry and set it active, or the slot counts as free again.
int PlaybackEngine::allocHeldSlot(int sample) noexcept
{
    for (int i = 0; i < kNumHeldNotes; ++i)
        if (!heldNotes[static_cast<size_t>(i)].active)
            return i;

    // The strict comparison keeps the lowest index when several notes share the earliest start.
    int k = 0;
    for (int i = 1; i < kNumHeldNotes; ++i)
        if (heldNotes[static_cast<size_t>(i)].start < heldNotes[static_cast<size_t>(k)].start)
            k = i;
    // A note whose note-on stands later in this block is ended right after it, not before.
    const int ownOn = heldNoteOnThisBlock[static_cast<size_t>(k)];
    queue.noteOff(std::max(sample, ownOn), kMonoChannel, heldNotes[static_cast<size_t>(k)].noteNumber, 0);
    heldNotes[static_cast<size_t>(k)] = HeldNote{};
    // Both marks belong to the note just ended and must not pass to the one that takes over the
    // slot.
    heldNoteOnThisBlock[static_cast<size_t>(k)] = -1;
    heldStartedByResync[static_cast<size_t>(k)] = false;
    return k;
}

// Sends without comparing to the last values, since a starting note needs its expression in place
// whatever went before. The values are still stored, so that monoSubSteps does not repeat them.
void PlaybackEngine::sendMonoExpression(const NoteData& note, double beat, int sample) noexcept
{
    const bool regions = !note.ExprLFO.empty();
    if (note.prEd || regions)
    {
        monoLastPressure = sevenBit(note.getPressureAtTime(beat));
        queue.channelPressure(sample, kMonoChannel, monoLastPressure);
    }
    if (note.slEd || regions)
    {
        monoLastSlide = sevenBit(note.getSlideAtTime(beat));
        queue.controller(sample, kMonoChannel, 74, monoLastSlide);
    }
    if (note.paEd || regions)
    {
        monoLastPan = sevenBit(note.getPanAtTime(beat));
        queue.controller(sample, kMonoChannel, 10, monoLastPan);
    }
}

// Picks the held entry whose note steers the one pitch wheel: an entry whose note has a non-empty
// PP beats one without, then the later start wins, then the higher id. With A (no PP) from beat 4
// and B (with PP) from beat 2, B drives although A is newer. Returns -1 when nothing is held.
int PlaybackEngine::chooseDrivingEntry(NoteView notes) noexcept
{
    int best = -1;
    std::int32_t bestId = -1;
    double bestStart = -1e9;
    bool bestHasCurve = false;
    for (int i = 0; i < kNumHeldNotes; ++i)
    {
        const auto& h = heldNotes[static_cast<size_t>(i)];
        if (!h.active)
            continue;
        // A held note that is no longer in the sketch counts as one without a curve; it can still
        // be chosen, so callers must look the note up again and check for null.
        const NoteData* note = findNote(notes, h.noteId);
        const bool hasCurve = note != nullptr && !note->PP.empty();
        bool take;
        if (hasCurve && !bestHasCurve)
            take = true;
        else if (hasCurve == bestHasCurve)
            take = h.start > bestStart || (h.start == bestStart && h.noteId > bestId);
        else
            take = false;
        if (take)
        {
            best = i;
            bestId = h.noteId;
            bestStart = h.start;
            bestHasCurve = hasCurve;
        }
    }
    return best;
}

std::int32_t PlaybackEngine::chooseDrivingNote(NoteView notes) noexcept
{
    const int i = chooseDrivingEntry(notes);
    return i >= 0 ? heldNotes[static_cast<size_t>(i)].noteId : -1;
}

// Renders one block [x, blockEnd): detects a start or relocate, sends the range set-up if it is
// due, resynchronises the held notes, then runs note-offs, note-ons and the expression steps in
// that order.
void PlaybackEngine::renderMonoBend(NoteView notes, double x, double blockEnd, int n) noexcept
{
    const double L = blockEnd - x;

    // A step back of more than half a block is a relocate too, as in the MPE path: a host that
    // jumps back to its start (after an xrun) plays the first note again.
    const double step = x - lastBlockEnd;
    // With a block of 0.02 beats, a step back of 0.015 is a relocate (more than half a block)
    // while a step forward of 0.05 is not, as it stays within 0.1. A negative lastBlockEnd gives
    // no position to compare with.
    const bool jumped = wasPlaying && lastBlockEnd >= 0.0 && (step < -std::max(0.5 * L, 0.001) || std::abs(step) > 0.1);
    bool resync = !wasPlaying || jumped;
    // Kept before lastBlockEnd is overwritten, because the note-on pass needs the old end to find
    // where its search begins.
    const double previousEnd = lastBlockEnd;
    // An output restart is not a start for the host's set-up, but resync above is still true for
    // it when playback was not running. The flag counts for one block only.
    const bool start = !wasPlaying && !outputRestart;
    outputRestart = false;
    lastBlockEnd = blockEnd;
    wasPlaying = true;

    if (spreadSetupForHost)
    {
        // As in the MPE path: a take begins at a start, and while the host records at a
        // relocate (what sounds ends unless tied) and at a punch-in; the range goes ahead of
        // its first note on ticks of the host's grid.
        const bool take = hostTakeBegins(start, jumped, false);
        // Taken before the set-up check, which must know whether notes already sounding have to
        // start. If the check holds the block back, it notes a resync for later itself, so the
        // request is not lost by the early return.
        resync = resyncRequested.exchange(false) || resync;
        if (!hostSetupLetsNotesGo(notes, x, blockEnd, n, take, resync))
            return;
    }
    else
    {
        // Completes a set-up that was under way on the host's grid, with its remaining ticks at
        // sample 0, before the plain path decides whether the range is still to be sent.
        finishHostSetupAtOnce();
        if (!setupSent || !rangeSent)
        {
            // Controllers 101 and 100 select the bend range parameter, and 6 and 38 then set its
            // semitones and cents. The selection must come first, or the values would go to
            // whichever parameter was selected before.
            queue.controller(0, kMonoChannel, 101, 0);
            queue.controller(0, kMonoChannel, 100, 0);
            queue.controller(0, kMonoChannel, 6, static_cast<int>(monoBendRange) & 0x7f);
            queue.controller(0, kMonoChannel, 38, 0);
            queue.pitchBend(0, kMonoChannel, 8192);
            // The wheel now stands at the centre; the next bend is sent even if it equals the last.
            monoLastBend = 8192;
            setupSent = true;
            rangeSent = true;
        }
    }

    // The host path above has already taken the request; this catches one that arrived since, and
    // is the only take on the other path.
    resync = resyncRequested.exchange(false) || resync;
    if (resync)
        monoResync(notes, x, n);

    // Offs go before ons so that a note ending in this block frees its slot before allocHeldSlot
    // might end another note for want of room. The recount in between keeps the count right when
    // no note starts.
    monoNoteOffPass(notes, x, blockEnd, n);
    recountHeld();
    monoNoteOnPass(notes, noteOnFrom(previousEnd, x, blockEnd, resync), x, blockEnd, n);

    if (L >= 0.0001)
        monoSubSteps(notes, x, L, n);
}

// Brings the held table in line with position x. With ties on, a held note carries on if a note of
// the same number sounds at x; otherwise everything is released. What sounds at x and is not tied
// is then entered, and its note-on is sent last.
void PlaybackEngine::monoResync(NoteView notes, double x, int n) noexcept
{
    const int solo = soloCount.load(std::memory_order_relaxed);
    std::array<bool, 256> tied{};
    heldStartedByResync.fill(false);

    if (tieOnResync.load(std::memory_order_relaxed))
    {
        // Each held entry can be claimed once, so two notes of the same number need two held
        // entries; the second is started anew if there is only one.
        std::array<bool, kNumHeldNotes> claimed{};
        // Only the first 256 notes can be tied, the size of the tied table; a later one that
        // sounds at x is started again.
        const size_t limit = std::min<size_t>(notes.size(), 256);
        for (size_t i = 0; i < limit; ++i)
        {
            const auto& note = notes[i];
            if (!sounds(note, x, solo))
                continue;
            for (int k = 0; k < kNumHeldNotes; ++k)
            {
                auto& h = heldNotes[static_cast<size_t>(k)];
                if (!h.active || claimed[static_cast<size_t>(k)] || h.noteNumber != note.nn)
                    continue;
                claimed[static_cast<size_t>(k)] = true;
                tied[i] = true;
                // The entry takes on the new note's id and times, or monoNoteOffPass would go on
                // following the old note and end the sound at the wrong place.
                h.noteId = note.id;
                h.start = note.start;
                h.end = PlaybackNoteIndex::noteEnd(note);
                break;
            }
        }
        for (int k = 0; k < kNumHeldNotes; ++k)
        {
            auto& h = heldNotes[static_cast<size_t>(k)];
            if (h.active && !claimed[static_cast<size_t>(k)])
            {
                queue.noteOff(0, kMonoChannel, h.noteNumber, 0);
                h = HeldNote{};
            }
        }
    }
    else
    {
        releaseHeldNotesQueued();
    }

    forEachSpanning(notes, x, [&](const NoteData& note, int index) {
        if (note.ghosted || (solo >= 1 && !note.solo))
            return;
        if (index < 256 && tied[static_cast<size_t>(index)])
            return;
        const int k = allocHeldSlot(0);
        auto& h = heldNotes[static_cast<size_t>(k)];
        h.active = true;
        h.noteId = note.id;
        h.noteNumber = note.nn;
        h.start = note.start;
        h.end = PlaybackNoteIndex::noteEnd(note);
        // Only marked here: the note-on waits until the whole table is filled and the driving
        // note's bend is out.
        heldStartedByResync[static_cast<size_t>(k)] = true;
    });

    // Chosen after all entries are in, as any of them may be the one that drives. Bend and
    // expression go to sample 0 and the note-ons to sample 1, so the attack has the right pitch; a
    // block of one sample puts both on sample 0.
    const int driving = chooseDrivingEntry(notes);
    if (driving >= 0)
    {
        const NoteData* note = findNote(notes, heldNotes[static_cast<size_t>(driving)].noteId);
        if (note != nullptr)
        {
            monoLastBend = bendValue(note->getPitchOffsetAtTime(x) + note->mp, monoBendRange);
            queue.pitchBend(0, kMonoChannel, monoLastBend);
            sendMonoExpression(*note, x, 0);
        }
    }

    const int onSample = std::min(1, lastSample(n));
    for (int k = 0; k < kNumHeldNotes; ++k)
    {
        if (!heldStartedByResync[static_cast<size_t>(k)])
            continue;
        const auto& h = heldNotes[static_cast<size_t>(k)];
        const NoteData* note = findNote(notes, h.noteId);
        // A note-on of velocity 0 means note-off in MIDI, hence the lower limit of 1.
        const int vel = note != nullptr ? clampInt(note->vel, 1, 127) : 1;
        queue.noteOn(onSample, kMonoChannel, h.noteNumber, vel);
        // Remembered so that a steal later in this block does not put the note-off ahead of this
        // note-on.
        heldNoteOnThisBlock[static_cast<size_t>(k)] = onSample;
        heldStartedByResync[static_cast<size_t>(k)] = false;
    }
    recountHeld();
}

// Ends the held notes whose end falls before blockEnd, following edits made while they sound. An
// end exactly at blockEnd is left to the next block, where it lands on sample 0.
void PlaybackEngine::monoNoteOffPass(NoteView notes, double x, double blockEnd, int n) noexcept
{
    const double L = blockEnd - x;
    for (int k = 0; k < kNumHeldNotes; ++k)
    {
        auto& h = heldNotes[static_cast<size_t>(k)];
        if (!h.active)
            continue;
        const NoteData* note = findNote(notes, h.noteId);
        // The default ends the note at once; it stands when the note was deleted, or moved so that
        // it no longer covers x. At x = 1.5, a note moved from [1, 2) to [3, 4) stops here, while
        // one stretched to [1, 3) takes on its new times and sounds on.
        double offTime = x;
        if (note != nullptr)
        {
            const double end = PlaybackNoteIndex::noteEnd(*note);
            if (note->start == h.start && end == h.end)
                offTime = end;
            else if (note->start <= x && x < end)
            {
                h.start = note->start;
                h.end = end;
                offTime = end;
            }
        }
        if (offTime < blockEnd)
        {
            const int vel = note != nullptr ? clampInt(note->relVel, 0, 127) : 0;
            // Uses the number stored at the note-on, which is the one the receiver holds even if
            // the note was edited since.
            queue.noteOff(offTime <= x ? 0 : sampleOffset(offTime, x, L, n), kMonoChannel, h.noteNumber, vel);
            h = HeldNote{};
        }
    }
}

void PlaybackEngine::monoNoteOnPass(NoteView notes, double from, double x, double blockEnd, int n) noexcept
{
    const int solo = soloCount.load(std::memory_order_relaxed);
    const double L = blockEnd - x;
    forEachStartingIn(notes, from, blockEnd, [&](const NoteData& note, int index) {
        if (note.ghosted || (solo >= 1 && !note.solo))
            return;
        // A note that the resync has just started, or that is still held, must not be struck
        // twice.
        for (const auto& h : heldNotes)
            if (h.active && h.noteId == note.id)
                return;

        const int o = sampleOffset(note.start, x, L, n);
        // The bend goes one sample ahead of the note-on: offset 100 gives R = 99 and Q = 100, and
        // offset 0 gives R = 0 and Q = 1. Q is capped at the last sample, so in a one-sample block
        // they coincide.
        const int R = std::max(o - 1, 0);
        const int Q = clampInt(o >= 1 ? o : 1, 0, lastSample(n));

        const int k = allocHeldSlot(o);
        auto& h = heldNotes[static_cast<size_t>(k)];
        h.active = true;
        h.noteId = note.id;
        h.noteNumber = note.nn;
        h.start = note.start;
        h.end = PlaybackNoteIndex::noteEnd(note);

        const int U = bendValue(note.getPitchOffsetAtTime(note.start) + note.mp, monoBendRange);
        // A large wheel jump is spread over up to eight samples before R, so that a note still
        // sounding on the channel glides rather than steps. From 8192 to 9092 with R = 99, samples
        // 91 to 98 climb by about 100 each, and R itself gets 9092.
        if (std::abs(U - monoLastBend) > 85 && R > 1)
        {
            const int g = std::min(R, 8);
            for (int i = 0; i < g; ++i)
            {
                const double step = static_cast<double>(i + 1) / (g + 1) * (U - monoLastBend);
                queue.pitchBend(R - g + i, kMonoChannel, clampInt(monoLastBend + static_cast<int>(step), 0, 16383));
            }
        }
        queue.pitchBend(R, kMonoChannel, U);
        monoLastBend = U;
        sendMonoExpression(note, note.start, R);

        queue.noteOn(Q, kMonoChannel, note.nn, clampInt(note.vel, 1, 127));
        heldNoteOnThisBlock[static_cast<size_t>(k)] = Q;
        recountHeld();
    });
}

// Follows the driving note's curves through the block at up to 16 evenly spaced points and sends
// only values that differ from the last one sent.
void PlaybackEngine::monoSubSteps(NoteView notes, double x, double L, int n) noexcept
{
    // One step for every 32 samples begun, at most 16: 512 samples give 16 steps of 32, 1024 give
    // 16 of 64, and 100 give 4 of 25.
    int m = (n + 31) / 32;
    m = std::min(m, 16);
    if (m < 1)
        m = 1;
    const int d = std::max(n / m, 1);

    // The held table does not change during the steps, so neither does the driving note.
    const int driving = chooseDrivingEntry(notes);
    if (driving < 0)
        return;
    const NoteData* note = findNote(notes, heldNotes[static_cast<size_t>(driving)].noteId);
    if (note == nullptr)
        return;
    const bool regions = !note->ExprLFO.empty();

    for (int j = 0; j < m; ++j)
    {
        const int smp = j * d;
        if (smp >= n)
            break;
        const double b = static_cast<double>(smp) / n * L + x;

        const int bend = bendValue(note->getPitchOffsetAtTime(b) + note->mp, monoBendRange);
        if (bend != monoLastBend)
        {
            queue.pitchBend(smp, kMonoChannel, bend);
            monoLastBend = bend;
        }
        if (note->prEd || regions)
        {
            const int v = sevenBit(note->getPressureAtTime(b));
            if (v != monoLastPressure)
                queue.channelPressure(smp, kMonoChannel, monoLastPressure = v);
        }
        if (note->slEd || regions)
        {
            const int v = sevenBit(note->getSlideAtTime(b));
            if (v != monoLastSlide)
                queue.controller(smp, kMonoChannel, 74, monoLastSlide = v);
        }
        if (note->paEd || regions)
        {
            const int v = sevenBit(note->getPanAtTime(b));
            if (v != monoLastPan)
                queue.controller(smp, kMonoChannel, 10, monoLastPan = v);
        }
    }
}

}  // namespace tq
