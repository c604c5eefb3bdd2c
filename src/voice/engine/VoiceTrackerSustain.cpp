// The sounding note: provisional pitch, re-articulation, glitch guard, reference update,
// feedback detector, pitch correction, output median, scoop, bend and notes-only changes.

#include "voice/engine/VoiceTracker.h"

#include "voice/engine/VoiceTrackerDetail.h"

#include <algorithm>
#include <cmath>

namespace tq
{

using namespace voicetracker;

// Takes one frame of a sounding note through the numbered steps, whose order matters: the pitch
// settled in step 5 feeds correction, median, scoop and bend in turn. A step that ends or replaces
// the note returns at once, so no bend or route value goes out for that frame. anchorPitch and
// targetPitch are kept without the transposition, while n includes it.
void VoiceTracker::runSustained(const Frame& f) noexcept
{
    const double per = period();
    const double per05 = std::max(per, 0.5);
    const float C = ld(sensitivity);
    const float r = f.rms, k = f.peak, c = f.clarity, p = f.pitch;
    const int T = transpose();
    const int n = activeNote.load(std::memory_order_relaxed);

    unvoicedFrames = 0;
    ++framesSinceOn;

    // 2. The pitch of a note an unvoiced onset started.
    if (pendingPitchConfirm)
    {
        const bool sustainedVoiced = c > 0.55f * C && k > ld(gateOff) && p > 20.0f;
        if (sustainedVoiced && c > C)
        {
            // Two clear frames in a row are needed; one that fails the test starts the count
            // again.
            if (++confirmCount >= 2)
            {
                pendingPitchConfirm = false;
                anchorPitch = targetPitch = p;
                // Within 1.5 semitones the provisional note stays. With n at 60, a confirmed pitch
                // of 62 ends it and leaves framesSinceOn at -1 with the onset position saved.
                if (std::abs(p + T - n) > 1.5)
                {
                    activeNote.store(-1);
                    sendNote(0x8F, n, 0);
                    framesSinceOn = -1;
                    onsetOffsetSaved = f.peakIndex;
                    onsetFrames = 1;
                    return;
                }
            }
        }
        else
            confirmCount = 0;
    }

    // 3. Re-articulation: a dip and a rise re-attack the note.
    peakLevel = std::max(0.995f * peakLevel, r);
    if (inDip)
    {
        dipLevel = std::min(dipLevel, r);
        // The rise must beat both the peak and the depth of the dip. With a peak of 0.2, a dip
        // starts below 0.06; if it bottoms out at 0.02, the level must pass 0.09.
        if (r > std::max(0.45f * peakLevel, 2.5f * dipLevel))
        {
            inDip = false;
            peakLevel = r;
            endNoteWithLog(f);
            return;
        }
    }
    else if (r < 0.3f * peakLevel)
    {
        inDip = true;
        dipLevel = r;
    }

    // 4. Glitch guard.
    double V = p;
    // Measures the distance from the anchor as semitones per second: one semitone in a 10 ms frame
    // is 100. Fast movement counts as a glitch only while clarity is low as well.
    if (std::abs(p - anchorPitch) * 1000.0 / std::max(per, 1.0) > ld(styleMaxSlew) && c < ld(styleSolidClarity))
    {
        // From the second such frame on, the anchor stands in for the measured pitch and a waiting
        // jump is forgotten.
        if (++glitchCount >= 2)
        {
            pendingJump = 0.0;
            V = anchorPitch;
        }
    }
    else
        glitchCount = 0;

    // 5. Reference update.
    double Q = anchorPitch;
    const float half = 0.5f * peakLevel;
    double candidate = 0.0;
    // An unclear frame that differs from the anchor changes nothing except that it clears the
    // waiting jump.
    if (V != Q && c < 0.8f * C)
    {
    }
    else if (std::abs(V - Q) <= 3.0)
    {
        // Below half the peak level the pitch may fall freely but rise by only 0.05 semitones per
        // frame, so the tail of a note can't drift upwards quickly.
        if (r < half)
            V = std::min(V, Q + 0.05);
        anchorPitch = Q = V;
    }
    else if (V < Q || r >= half)
    {
        // A jump of more than 3 semitones needs a second frame within 1 semitone of the first, at
        // half the peak level or more. From 60, a 67 is only remembered; a following 67.2 is
        // accepted, and with a split interval of 5 it ends the note.
        if (pendingJump != 0.0 && std::abs(V - pendingJump) < 1.0 && r >= half)
        {
            anchorPitch = V;
            if (std::abs(V - Q) > ld(splitInterval))
            {
                targetPitch = V;
                pendingJump = 0.0;
                endNoteWithLog(f);
                return;
            }
            Q = V;
        }
        else
            candidate = V;
    }
    // A pendingJump of 0 means that none is waiting, and a candidate lasts for one frame only.
    pendingJump = candidate;
    targetPitch = Q;

    // 6. Feedback: a tone too steady and too clear for a voice.
    steadyMin = std::min(steadyMin, static_cast<double>(p));
    steadyMax = std::max(steadyMax, static_cast<double>(p));
    steadyClarity += (c - steadyClarity) * 0.05;
    // Judges windows of about 900 ms, which is 90 frames of 10 ms. The pitch extremes restart with
    // each window, while the clarity average runs on.
    if (++steadyFrames >= static_cast<int>(900.0 / std::max(per, 1.0)))
    {
        if (steadyMax - steadyMin < 0.05 && steadyClarity > 0.88)
        {
            steadyTone.store(true);
            feedbackNotice.store(true, std::memory_order_relaxed);
        }
        steadyFrames = 0;
        steadyMin = 1e9;
        steadyMax = -1e9;
    }

    // 7. Pitch correction.
    autotuneMix += ((ld(tuneGate) ? 1.0f : 0.0f) - autotuneMix) * 0.25f;
    const double s = ld(autoTuneAmount) * autotuneMix;
    if (s > 0.001)
    {
        const int X = stickyNearest(targetPitch);
        nearNoteFrames = std::abs(X - targetPitch) < 0.25 ? std::min(nearNoteFrames + 1, 1000) : 0;
        // Starts to rise after 250 ms close to the scale note and is full at 450 ms.
        const double h = std::clamp((nearNoteFrames * per - 250.0) / 200.0, 0.0, 1.0);
        msPerFrameF = static_cast<float>(per);
        // A held note is corrected more slowly, which leaves vibrato in place. With retune at 20
        // ms and humanize at 0.5, the time constant grows from 20 to 60 ms; it never falls below 5
        // ms.
        const double tau = ((3.0 - 2.0 * h) * h * h * 4.0 * ld(humanizeAmt) + 1.0) * std::max(static_cast<double>(ld(retuneMs)), 5.0);
        correction += ((X - targetPitch) - correction) * (1.0 - std::exp(-per / tau));
        Q = targetPitch + correctionWeight(X - targetPitch) * s * correction;
    }
    else
        Q = targetPitch;

    // 8. Output median.
    outputMedianRing[medianIndex] = Q;
    medianIndex = (medianIndex + 1) % kMedianMax;
    medianFill = std::min(medianFill + 1, kMedianMax);
    const int m = std::clamp(static_cast<int>(ld(pitchSmoothWin)), 1, kMedianMax);
    // The median waits until the ring has enough values. One stray frame disappears: 60, 67, 60
    // gives 60.
    if (m > 1 && medianFill >= m)
    {
        double v[kMedianMax];
        // medianIndex already points at the next slot, so i = 0 reads the newest value; adding
        // kMedianMax keeps the index from going negative.
        for (int i = 0; i < m; ++i)
            v[i] = outputMedianRing[(medianIndex - 1 - i + kMedianMax) % kMedianMax];
        std::nth_element(v, v + m / 2, v + m);
        Q = v[m / 2];
    }

    // 9. Published values.
    nearestScaleNoteOut.store(stickyNearest(targetPitch), std::memory_order_relaxed);
    writeTrace(static_cast<float>(T + targetPitch), static_cast<float>(T + Q), n);
    targetPitchOut.store(static_cast<float>(T + targetPitch), std::memory_order_relaxed);
    outputPitchOut.store(static_cast<float>(T + Q), std::memory_order_relaxed);

    // 10. Scoop into the voice at note start.
    double S = Q + T;
    const int mode = ld(noteEntryMode);
    const int scoop = ld(attackHoldMs);
    const double since = framesSinceOn * per05;
    if (mode != 0 && scoop > 0 && since < scoop)
    {
        // Holds the note for the first half of the time and eases into the voice in the second.
        // With 100 ms, nothing moves until 50 ms and 75 ms is halfway.
        const double x = std::clamp((since / scoop - 0.5) * 2.0, 0.0, 1.0);
        const double e = (3.0 - 2.0 * x) * x * x;
        S = (1.0 - e) * n + e * S;
    }

    // 11. Bend target.
    const float quiet = 1.6f * ld(gateOff);
    // When the peak nears the gate the bend freezes, so the unreliable pitch of a dying note can't
    // move it.
    double W = k < quiet ? currentBend : S - n;
    if (mode == 3)
    {
        if (!ld(stacPreviewBend))
            W = 0.0;
        else
        {
            // The bend follows the voice for the scoop time, at least 20 ms, and then stays where
            // it was.
            if (since < std::max(scoop, 20))
                frozenBend = std::clamp(S - n, -2.0, 2.0);
            W = frozenBend;
        }
    }
    else if (ld(bendPolicy) != 1)
    {
        // Close to the end of the bend range the note is ended with legatoPending set: with a
        // range of 2, beyond 1.8 semitones.
        if (std::abs(W) > 0.9 * ld(bendRange))
        {
            sendNote(0x8F, n, 0);
            legatoPending = true;
            activeNote.store(-1);
            framesSinceOn = -1;
            return;
        }
    }
    else
    {
        const int M = std::clamp(ld(noteSnapKey) ? snapToScale(S) : static_cast<int>(roundHalfAway(S)), 0, 127);
        // The 0.2 margin stops flicker between neighbours. On note 60 the voice must pass 60.6
        // before 61 is wanted; 60.5 is not enough.
        const bool wanted = k >= quiet && M != n && std::abs(S - n) > std::abs(S - M) + 0.2 && framesSinceOn > 3
                            && std::abs(S - n) >= ld(renoteCents) * 0.01;
        bool go = false;
        const double grid = ld(renoteStepBeats);
        if (grid > 0.0)
        {
            // The free-running clock follows the host while it plays.
            beatClock = ld(hostPlaying) ? ld(hostBeat)
                                        : beatClock + per05 * 0.001 * std::max(ld(hostTempo), 20.0) / 60.0;
            if (wanted)
            {
                const auto cell = static_cast<std::int64_t>(std::floor(beatClock / grid));
                // A change waits for a grid cell other than the last one in which a change was
                // wanted. With a grid of 0.25, beat 1.6 lies in cell 6.
                go = framesSinceOn > 1 && cell != lastGridCell;
                lastGridCell = cell;
            }
        }
        else if (wanted)
            go = ++noteChangeFrames >= 2;
        else
            noteChangeFrames = 0;
        if (go)
        {
            noteChangeFrames = 0;
            if (ld(renoteLegato))
            {
                // The new note starts before the old one stops, so the two overlap and the
                // receiver can play them legato.
                sendNote(0x9F, M, lastVelocity);
                sendNote(0x8F, n, 0);
                logNoteEvent(ld(framePos) - 1024, 2);
                activeNote.store(M);
                lastNote = M;
                framesSinceOn = 0;
            }
            else
            {
                sendNote(0x8F, n, 0);
                legatoPending = true;
                activeNote.store(-1);
                framesSinceOn = -1;
            }
            return;
        }
        // Under this policy pitch moves by notes alone, so the bend returns to the centre.
        W = 0.0;
    }

    // 12. The smoothed bend.
    currentBend += std::clamp(W - currentBend, -1.5, 1.5);
    const int value = bendValue(currentBend, ld(bendRange));
    // The marker -999 forces a send; otherwise changes of up to 2 units are left out to save
    // messages.
    if (lastBendSent == -999 || std::abs(value - lastBendSent) > 2)
    {
        lastBendSent = value;
        send(0xEF, value & 0x7F, (value >> 7) & 0x7F);
    }

    runRoutes(f);
}

}  // namespace tq
