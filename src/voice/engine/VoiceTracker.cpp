/*
 * Turns analysed voice frames into MIDI notes, bends and route values, one processFrame call per
 * hop. Each frame is first published for other threads and checked for kit hits and range, then
 * goes to one of three states: idle looks for an onset, sustained follows the sung pitch, and
 * releasing waits before ending the note. activeNote selects between them, with -1 for no note.
 * Settings and published values are atomics, while counters and smoothing state are plain members
 * that belong to the thread running the frames. beginTake has to set the output and frame length
 * first.
 */
#include "voice/engine/VoiceTracker.h"

#include "voice/engine/VoiceTrackerDetail.h"

#include <algorithm>
#include <cmath>

namespace tq
{

using namespace voicetracker;

// The settings and published values are shared without locks.
static_assert(std::atomic<double>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free
              && std::atomic<std::uint16_t>::is_always_lock_free && std::atomic<float>::is_always_lock_free
              && std::atomic<bool>::is_always_lock_free);

VoiceTracker::VoiceTracker()
{
    constexpr float kF1[5] = { 0.14f, 0.06f, 0.59f, 0.84f, 0.64f };
    constexpr float kF2[5] = { 0.17f, 0.93f, 0.76f, 0.35f, 0.14f };
    for (size_t i = 0; i < 5; ++i)
    {
        vowelCentreF1[i].store(kF1[i]);
        vowelCentreF2[i].store(kF2[i]);
    }
    // The bend route rests at its centre, 0.5, where the others rest at 0.
    routeInput[kRouteBend].store(0.5f);
    routeOutput[kRouteBend].store(0.5f);
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        // Outside the 7-bit range, so it stands for nothing sent yet.
        routeLastSent[i] = -1;
        resetRouteCurve(routeCurves[static_cast<size_t>(i)]);
    }
    routeSmoothed[kRouteBend] = 0.5f;
    // Publishing defaults gives readers a complete value before the first frame arrives.
    kitDiagnosis.publish(KitDiagnosis{});
    featureRecord.publish(FeatureRecord{});
    teachSample.publish(TeachSample{});
}

int VoiceTracker::transpose() const noexcept
{
    return ld(semitoneShift) + 12 * ld(octaveShift);
}

void VoiceTracker::beginTake(double sampleRate, int hop, double bendRangeSemitones, MidiOut out)
{
    midiOut = std::move(out);
    // A range of 0 or less falls back to 48 semitones, since bends are scaled by it.
    bendRange.store(bendRangeSemitones > 0.0 ? bendRangeSemitones : 48.0);
    hopSamples.store(hop);
    // A hop of 512 samples at 48000 Hz gives 10.67 ms. Time limits in milliseconds are turned into
    // frame counts with this length.
    msPerFrame.store(hop * 1000.0 / std::max(sampleRate, 1.0));
    activeNote.store(-1);
    framesSinceOn = -1;
    unvoicedFrames = 0;
    routeSmoothed[kRouteLoud] = 0.0f;
    noteEventHead.store(0);
    steadyTone.exchange(false);
    feedbackNotice.store(false);
    resetFeedback();
}

// ---- output ----------------------------------------------------------------------------------

void VoiceTracker::send(int a, int b, int c) noexcept
{
    // The data bytes are masked to 7 bits, which MIDI requires; the status byte must be valid as
    // passed. The statuses used here, 0x8F, 0x9F and 0xEF, are all on channel 16.
    if (midiOut)
        midiOut(juce::MidiMessage(a, b & 0x7F, c & 0x7F));
}

void VoiceTracker::sendNote(int status, int note, int velocity) noexcept
{
    if (!ld(muteLiveNotes))
        send(status, note, velocity);
}

void VoiceTracker::sendBend(double semitones) noexcept
{
    const int value = bendValue(semitones, ld(bendRange));
    // Remembered even while live notes are muted. The 14-bit value goes out low 7 bits first: the
    // centre, 8192, becomes 0x00 and 0x40.
    lastBendSent = value;
    if (!ld(muteLiveNotes))
        send(0xEF, value & 0x7F, (value >> 7) & 0x7F);
}

void VoiceTracker::logNoteEvent(std::uint64_t time, int kind) noexcept
{
    const int head = noteEventHead.load(std::memory_order_relaxed);
    // The mask works as a modulo only while kNoteEvents is a power of two. The slot is filled
    // before the head moves with release order, so a reader that acquires the head finds the entry
    // complete. This holds for a single writing thread.
    const auto slot = static_cast<size_t>(head & (kNoteEvents - 1));
    noteEventTime[slot].store(time, std::memory_order_relaxed);
    noteEventKind[slot].store(kind, std::memory_order_relaxed);
    noteEventHead.store(head + 1, std::memory_order_release);
}

void VoiceTracker::writeTrace(float target, float output, int note) noexcept
{
    const auto head = pitchTraceHead.load(std::memory_order_relaxed);
    const auto slot = static_cast<size_t>(head & (kTraceSize - 1));
    traceTarget[slot].store(target, std::memory_order_relaxed);
    traceOutput[slot].store(output, std::memory_order_relaxed);
    // Shifted by one so that -1, no note, fits the unsigned byte as 0.
    traceNote[slot].store(static_cast<std::uint8_t>(note + 1), std::memory_order_relaxed);
    pitchTraceHead.store(head + 1, std::memory_order_release);
}

void VoiceTracker::resetFeedback() noexcept
{
    steadyFrames = 0;
    // The limits start crossed, minimum above maximum, which marks an empty stretch.
    steadyMin = 1e9;
    steadyMax = -1e9;
    steadyClarity = 0.0;
}

void VoiceTracker::clearOnsetStats() noexcept
{
    onsetPeak = 0.0f;
    onsetSum = 0.0f;
    onsetCount = 0;
}

// Ends the note to make way for another. Unlike releaseActiveNote it neither centres the bend nor
// starts the retrigger holdoff, so the next onset can follow at once.
void VoiceTracker::endNoteWithLog(const Frame& f) noexcept
{
    const int n = activeNote.exchange(-1);
    if (n >= 0)
        sendNote(0x8F, n, 0);
    logNoteEvent(ld(framePos) - 1024, 0);
    framesSinceOn = -1;
    onsetOffsetSaved = f.peakIndex;
    // The current frame counts as the first of the next onset. runIdle saves the peak offset only
    // when the count is 0, so the one stored above survives.
    onsetFrames = 1;
}

// ---- scale -----------------------------------------------------------------------------------

namespace
{
bool inScale(int q, unsigned mask, int root) noexcept
{
    // Bit 0 of the mask is the root. The second modulo handles notes below the root: q = 0 with
    // root 2 gives -2, which becomes bit 10.
    return ((mask >> static_cast<unsigned>(((q - root) % 12 + 12) % 12)) & 1u) != 0;
}

// The in-scale note nearest to x among round(x) - 6 .. round(x) + 6, the lower on a tie; -1e9
// marks none.
int nearestInScale(double x, unsigned mask, int root, double& bestDistance) noexcept
{
    // The 13 notes searched contain every pitch class, so a mask with any of its 12 bits set finds
    // a note. The smallest int comes back otherwise, and the callers test for it.
    const int r = static_cast<int>(roundHalfAway(x));
    int best = std::numeric_limits<int>::min();
    bestDistance = 1e9;
    for (int q = r - 6; q <= r + 6; ++q)
        if (inScale(q, mask, root) && std::abs(x - q) < bestDistance)
        {
            bestDistance = std::abs(x - q);
            best = q;
        }
    return best;
}
}  // namespace

int VoiceTracker::snapToScale(double x) const noexcept
{
    const unsigned mask = ld(tuneScaleMask) & 0x0FFFu;
    const int r = static_cast<int>(roundHalfAway(x));
    // An empty scale means every semitone is allowed.
    if (mask == 0)
        return r;
    double d = 0.0;
    const int best = nearestInScale(x, mask, ld(tuneRoot), d);
    return best == std::numeric_limits<int>::min() ? r : best;
}

int VoiceTracker::stickyNearest(double x) noexcept
{
    const unsigned mask = ld(tuneScaleMask) & 0x0FFFu;
    const int root = ld(tuneRoot);
    const int r = static_cast<int>(roundHalfAway(x));
    int result = r;
    double best = std::abs(x - r);
    if (mask != 0)
    {
        double d = 0.0;
        const int q = nearestInScale(x, mask, root, d);
        if (q != std::numeric_limits<int>::min())
        {
            result = q;
            best = d;
        }
    }
    // The previous note is kept until another is closer by 0.15 semitones or more, which stops
    // flutter between two notes. Without a scale and coming from 60, pitch 60.55 stays at 60 (0.55
    // is below 0.45 + 0.15), while 60.7 moves to 61. A held note that has left the scale is
    // dropped.
    if (stickyNote != kNoSticky && (mask == 0 || inScale(stickyNote, mask, root))
        && std::abs(x - stickyNote) < best + 0.15)
        result = stickyNote;
    stickyNote = result;
    return result;
}

double VoiceTracker::correctionWeight(double d) const noexcept
{
    // z is the distance at which the pull ends: 1 semitone at flex 0, 0.2 at flex 1. Up to half of
    // it the pull is full.
    const double z = 1.0 - 0.8 * std::clamp(static_cast<double>(ld(flexAmount)), 0.0, 1.0);
    const double a = std::abs(d);
    if (a <= z / 2.0)
        return 1.0;
    if (a >= z)
        return 0.0;
    // A smooth step between full and no pull, without a corner at either end. At flex 0 and a
    // distance of 0.75, u is 0.5 and the weight 0.5.
    const double u = (z - a) / std::max(z / 2.0, 0.000001);
    return (3.0 - 2.0 * u) * u * u;
}

// ---- the frame step ---------------------------------------------------------------------------

void VoiceTracker::publishFrame(const Frame& f) noexcept
{
    Shape16 s;
    std::copy(std::begin(f.shape), std::end(f.shape), s.v);
    featureSnapshot.publish(s);
    vowel.store(f.vowel, std::memory_order_relaxed);
    vowelMargin.store(f.vowelMargin, std::memory_order_relaxed);
    // Negative means no reading; the last published position stays visible.
    if (f.vowelJaw >= 0.0f)
        vowelJaw.store(f.vowelJaw, std::memory_order_relaxed);
    if (f.vowelTongue >= 0.0f)
        vowelTongue.store(f.vowelTongue, std::memory_order_relaxed);
    publishedF1.store(f.f1Hz, std::memory_order_relaxed);
    publishedF2.store(f.f2Hz, std::memory_order_relaxed);
}

void VoiceTracker::watchRange(const Frame& f) noexcept
{
    const float p = f.pitch;
    // Written as a negated test so that a NaN pitch is rejected too. Rejected frames leave the
    // out-of-range count as it is.
    if (!(p > 12.0f && p < 127.0f && f.clarity > 0.55f))
        return;
    if (ld(seenLowNote) <= 0.0f || ld(seenLowNote) > p)
        seenLowNote.store(p, std::memory_order_relaxed);
    if (ld(seenHighNote) < p)
        seenHighNote.store(p, std::memory_order_relaxed);
    const bool above = p > ld(pitchRangeHigh) + 0.5f;
    const bool below = p < ld(pitchRangeLow) - 0.5f;
    if (above || below)
    {
        // The warning needs four frames outside the range without one inside between them; a
        // single frame inside clears it.
        if (++rangeOutFrames >= 4)
            rangeWarning.store(above ? 1 : -1, std::memory_order_relaxed);
    }
    else
    {
        rangeOutFrames = 0;
        rangeWarning.store(0, std::memory_order_relaxed);
    }
}

void VoiceTracker::handleReset() noexcept
{
    // Releases the sung note and the kit note before their state is cleared, since the note
    // numbers are needed for the note-offs.
    releaseActiveNote(1024);
    if (kitNote >= 0)
        sendNote(0x8F, kitNote, 0);
    clearKitState();
    legatoPending = false;
    noteChangeFrames = 0;
    pendingJump = 0.0;
    onsetFrames = 0;
    unvoicedOnsetCount = 0;
}

void VoiceTracker::processFrame(const Frame& f) noexcept
{
    publishFrame(f);

    if (bank.triggersLive.load(std::memory_order_relaxed) || ld(kitTeach))
        processKitFrame(f);
    for (auto& g : padGuard)
        if (g > 0)
            --g;
    // Counts down the kit note's length in frames and sends its note-off on the frame that reaches
    // 0. This runs before the pause check, so a pause does not leave the kit note hanging.
    if (kitNoteOffFrames > 0 && --kitNoteOffFrames == 0 && kitNote >= 0)
    {
        sendNote(0x8F, kitNote, 0);
        kitNote = -1;
    }

    watchRange(f);
    // The exchange takes the request and clears it in one step, so each request is handled once.
    if (resetRequest.exchange(false))
        handleReset();

    // Stored before the state runs: runIdle's search for the start of the rise expects the current
    // frame as the newest entry.
    levelRing[levelCount % 16] = f.peak;
    ++levelCount;

    if (ld(trackerPaused))
    {
        releaseActiveNote(1024);
        return;
    }
    if (!midiOut)
        return;
    countRouteReleases();

    const int n = activeNote.load(std::memory_order_relaxed);
    if (n < 0)
    {
        runIdle(f);
        return;
    }
    const float C = ld(sensitivity);
    // Looser than the onset test: 55 percent of the clarity and the lower gate are enough to hold
    // a note, so it does not chatter at the threshold. With offOnGateOffOnly, level alone holds
    // it.
    const bool sustainedVoiced = f.clarity > 0.55f * C && f.peak > ld(gateOff) && f.pitch > 20.0f;
    const bool sustained = sustainedVoiced || (ld(offOnGateOffOnly) && f.peak > ld(gateOff));
    if (sustained)
        runSustained(f);
    else
        runReleasing(f);
}

// ---- A: no note sounding -----------------------------------------------------------------------

void VoiceTracker::runIdle(const Frame& f) noexcept
{
    const double per = period();
    const float C = ld(sensitivity);
    const float r = f.rms, k = f.peak, c = f.clarity, p = f.pitch;
    const int T = transpose();
    const float steadiness = ld(breathGuard);

    // Counted before the early returns, so the retrigger holdoff runs down during the other two
    // waits as well.
    if (retriggerHoldoff > 0)
        --retriggerHoldoff;
    if (onsetLockout > 0)
    {
        --onsetLockout;
        onsetFrames = 0;
        return;
    }
    if (tonalHoldoff > 0)
    {
        --tonalHoldoff;
        onsetFrames = 0;
        unvoicedOnsetCount = 0;
        return;
    }

    // Unvoiced onset: a loud noisy consonant starts a note at the last pitch.
    bool counted = false;
    if (ld(noiseStartsNotes) && k > ld(gateOn) && c < 0.35f)
    {
        const float loud = levelToLoudness(r);
        const float s = loud * noiseWeight(f.noise, c);
        if (s > 0.22f)
        {
            counted = true;
            // Two qualifying frames are needed. They need not be adjacent: the count is dropped
            // only when the level falls below gateOff.
            if (++unvoicedOnsetCount >= 2)
            {
                unvoicedOnsetCount = 0;
                // The pitch comes from the last voiced onset, without the transposition; failing
                // that from the anchor, and failing that 48.
                const double m = lastNote >= 0 ? static_cast<double>(lastNote - T) : (anchorPitch > 20.0 ? anchorPitch : 48.0);
                const int N = std::clamp(static_cast<int>(roundHalfAway(T + m)), 0, 127);
                sendBend(ld(bendPolicy) == 1 ? 0.0 : T + m - N);
                sendNote(0x9F, N, std::clamp(static_cast<int>(loud * 90.0f + 25.0f), 25, 127));
                logNoteEvent(ld(framePos) - 1024 + static_cast<std::uint64_t>(f.peakIndex), 1);
                activeNote.store(N);
                unvoicedFrames = 0;
                startRoutesAtNote(std::max(0.25f, loud), std::clamp(f.brightness, 0.0f, 1.0f), std::clamp(s, 0.0f, 1.0f));
                anchorPitch = targetPitch = m;
                pendingJump = 0.0;
                peakLevel = r;
                inDip = false;
                onsetFrames = 0;
                // The pitch was assumed rather than heard, so it is marked as still to be
                // confirmed.
                pendingPitchConfirm = true;
                confirmCount = 0;
                resetFeedback();
                return;
            }
        }
    }
    if (!counted && k < ld(gateOff))
        unvoicedOnsetCount = 0;

    // Voiced onset.
    const bool voicedOn = c > C && k > ld(gateOn) && p > 20.0f;
    // breathGuard raises the clarity needed, by 20 percent at 1. One failing frame starts the
    // onset over.
    if (!voicedOn || c < C * (1.0f + 0.2f * steadiness))
    {
        onsetFrames = 0;
        clearOnsetStats();
        return;
    }
    onsetPeak = std::max(onsetPeak, r);
    onsetSum += r;
    ++onsetCount;
    pitchHistory[historyHead] = p;
    historyHead = (historyHead + 1) % kHistory;
    historyCount = std::min(historyCount + 1, kHistory);
    // During the holdoff the level and pitch are still collected but the onset does not advance,
    // so it begins with a filled history.
    if (retriggerHoldoff > 0)
        return;

    const int mode = ld(noteEntryMode);
    const double per05 = std::max(per, 0.5);
    const int W = onsetWindowFrames(mode, steadiness, per);
    const double L = mode == 0 ? 1.6 - 1.2 * steadiness : (mode == 3 ? 0.35 : 0.6);
    // The onset waits for the longer of the pitch window and the velocity lookahead; mode 3
    // ignores the lookahead. At 10.67 ms per frame, 30 ms of lookahead are 3 frames.
    const int U = mode == 3 ? W : std::max(W, static_cast<int>(std::ceil(ld(velLookaheadMs) / per05)));
    if (onsetFrames == 0)
        onsetOffsetSaved = f.peakIndex;
    if (++onsetFrames < U)
        return;

    // The last W pitches, oldest first.
    float recent[kHistory];
    const int have = std::min(W, historyCount);
    for (int i = 0; i < have; ++i)
        recent[i] = pitchHistory[(historyHead - have + i + kHistory) % kHistory];
    const auto [lo, hi] = std::minmax_element(recent, recent + have);
    // A pitch that moves more than L semitones within the window is not settled yet. The count is
    // set back so that the test repeats on newer frames. Only mode 3 gives up waiting, after about
    // 90 ms, and takes the pitch as it is.
    if (have > 0 && *hi - *lo > L)
    {
        if (mode != 3 || unstableCount < std::lround(90.0 / per05))
        {
            ++unstableCount;
            onsetFrames = W - 1;
            return;
        }
    }
    unstableCount = 0;

    // Outside mode 0 the median covers just the newest third of the window, at least 3 frames
    // where available, which leaves out the scoop into the note.
    const int use = mode == 0 ? have : std::min(have, std::max(3, W / 3));
    float sorted[kHistory];
    std::copy(recent + (have - use), recent + have, sorted);
    std::sort(sorted, sorted + use);
    const double P = use > 0 ? sorted[use / 2] : p;

    // Forgotten first, so the previous note cannot pull the new one towards itself.
    stickyNote = kNoSticky;
    nearNoteFrames = 0;
    const int X = stickyNearest(P);
    correction = X - P;
    autotuneMix = ld(tuneGate) ? 1.0f : 0.0f;
    // The transposed pitch plus its share of the correction: sung 60.3 with target 60, full amount
    // and weight 1 gives 60.0. With the tuning gate off the mix is 0 and the sung pitch stays.
    const double w = T + P + autotuneMix * ld(autoTuneAmount) * correctionWeight(X - P) * (X - P);

    const int N = std::clamp(ld(noteSnapKey) ? snapToScale(w) : static_cast<int>(roundHalfAway(w)), 0, 127);
    frozenBend = 0.0;
    const double b = (mode == 3 || ld(bendPolicy) == 1) ? 0.0 : w - N;
    currentBend = b;
    // Sent ahead of the note-on, so the note starts in tune instead of sliding from the previous
    // bend.
    sendBend(b);

    const float mean = onsetCount > 0 ? onsetSum / static_cast<float>(onsetCount) : onsetPeak;
    float v = levelToLoudness(0.65f * onsetPeak + 0.35f * mean);
    if (const int vm = ld(velSource); vm > 0)
    {
        // Looks back for the newest frame at a quarter of the onset level or less; its distance is
        // the rise time. If none of the 15 qualifies, the rise counts as 15 frames.
        const float limit = 0.25f * std::max(onsetPeak, 0.0001f);
        int j = 15;
        for (int q = 1; q <= 15; ++q)
            if (q <= levelCount && levelRing[((levelCount - q) % 16 + 16) % 16] <= limit)
            {
                j = q;
                break;
            }
        const double rise = std::max(6.0, j * per05);
        // Logarithmic between 12 ms, which gives 1, and 150 ms, which gives 0. A rise of 32 ms
        // gives about 0.61.
        const float speed = static_cast<float>(std::clamp(1.0 - (std::log(rise) - std::log(12.0)) / (std::log(150.0) - std::log(12.0)), 0.0, 1.0));
        v = vm == 1 ? speed : (speed + v) / 2.0f;
    }
    lastVelocity = std::clamp(static_cast<int>(v * 102.0f + 25.0f), 25, 127);

    sendNote(0x9F, N, lastVelocity);
    lastNote = N;
    pendingPitchConfirm = false;
    std::uint64_t when = ld(framePos) - 1024 + static_cast<std::uint64_t>(onsetOffsetSaved);
    // Dates the event back to the first onset frame: with 3 frames and a hop of 512 it moves 1024
    // samples earlier.
    if (onsetFrames >= 2)
        when -= static_cast<std::uint64_t>(onsetFrames - 1) * static_cast<std::uint64_t>(ld(hopSamples));
    logNoteEvent(when, legatoPending ? 2 : 1);
    legatoPending = false;
    activeNote.store(N);
    unvoicedFrames = 0;

    startRoutesAtNote(std::max(0.3f, levelToLoudness(r)), std::clamp(f.brightness, 0.0f, 1.0f), 0.0f);
    peakLevel = r;
    inDip = false;

    const double hiR = ld(pitchRangeHigh) + 0.5, loR = ld(pitchRangeLow) - 0.5;
    // A note outside the singer's range is followed from one or two octaves nearer: with a range
    // of 48 to 60, pitch 75 tries 63, then takes 51. The note already sent is not changed, and if
    // neither octave fits, the pitch itself is used.
    double ref = P;
    if (P > hiR)
    {
        for (const double c2 : { P - 12.0, P - 24.0 })
            if (c2 > loR && c2 < hiR)
            {
                ref = c2;
                break;
            }
    }
    else if (P < loR)
    {
        for (const double c2 : { P + 12.0, P + 24.0 })
            if (c2 > loR && c2 < hiR)
            {
                ref = c2;
                break;
            }
    }
    anchorPitch = targetPitch = ref;
    framesSinceOn = 0;
    pendingJump = 0.0;
    clearOnsetStats();
    resetFeedback();
}

// ---- C: the note releases ----------------------------------------------------------------------

void VoiceTracker::runReleasing(const Frame& f) noexcept
{
    const double per = period();
    const int n = activeNote.load(std::memory_order_relaxed);
    // -1 marks a gap in the trace and in the published pitches while the voice is away, though the
    // note still sounds.
    writeTrace(-1.0f, -1.0f, n);
    targetPitchOut.store(-1.0f, std::memory_order_relaxed);
    outputPitchOut.store(-1.0f, std::memory_order_relaxed);
    nearestScaleNoteOut.store(-1, std::memory_order_relaxed);
    refreshIdleInputs(f);

    if (!inDip)
    {
        inDip = true;
        // Tracks the lowest level since the voice dropped out, starting from the first such frame.
        dipLevel = f.rms;
    }
    else
        dipLevel = std::min(dipLevel, f.rms);

    if (ld(pressureEnabled) && routeLastSent[kRouteLoud] > 12)
    {
        // Fades the pressure with a time constant of 0.3 times the release time, at least 10 ms,
        // so it is mostly gone before the note-off.
        routeSmoothed[kRouteLoud] *= static_cast<float>(std::exp(-per / std::max(0.3 * ld(releaseMs), 10.0)));
        sendRoute(ld(loudTarget), routeSmoothed[kRouteLoud], routeLastSent[kRouteLoud], kRouteLoud);
    }

    ++unvoicedFrames;
    if (unvoicedFrames * per > std::max(static_cast<double>(ld(releaseMs)), 10.0))
    {
        onsetLockout = static_cast<int>(45.0 / std::max(per, 1.0));
        // The release was only certain after the wait, so the logged end is moved back by the
        // frames waited.
        releaseActiveNote(unvoicedFrames * ld(hopSamples) + 1024);
    }
}

void VoiceTracker::releaseActiveNote(int backdateSamples) noexcept
{
    // The exchange makes a repeated call harmless: the second finds -1 and sends nothing. The
    // onset state is cleared in either case.
    const int n = activeNote.exchange(-1);
    onsetFrames = 0;
    pendingPitchConfirm = false;
    confirmCount = 0;
    if (n < 0 || !midiOut)
        return;
    const float perF = std::max(msPerFrameF, 0.5f);
    retriggerHoldoff = static_cast<int>(std::lround(ld(retrigGuardMs) / perF));
    sendNote(0x8F, n, 0);
    // Sent directly rather than through sendBend, so the bend returns to the centre even when live
    // notes are muted.
    send(0xEF, 0x00, 0x40);
    lastBendSent = 8192;
    logNoteEvent(ld(framePos) - static_cast<std::uint64_t>(std::max(backdateSamples, 0)), 0);
    legatoPending = false;
    for (int i = 0; i < kNumVoiceRoutes; ++i)
    {
        const int ms = routeReleaseMs[static_cast<size_t>(i)].load(std::memory_order_relaxed);
        // A release time of at least 1 ms lasts at least one frame, however long a frame is; below
        // that no countdown is started.
        routeReleaseCountdown[i] = ms >= 1 ? std::max(1, static_cast<int>(ms / perF)) : 0;
    }
    unvoicedFrames = 0;
}

}  // namespace tq
