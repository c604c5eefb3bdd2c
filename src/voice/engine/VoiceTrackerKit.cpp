// Percussive triggers: hit detection, features, classification against the pad bank, the
// verdict, firing, the hit log and the teach capture.

#include "voice/engine/VoiceTracker.h"

#include "voice/engine/TriggerSimilarity.h"
#include "voice/engine/VoiceTrackerDetail.h"

#include <algorithm>
#include <cmath>

namespace tq
{

using namespace voicetracker;

namespace
{
// The inner limit keeps log10 away from zero and the outer one holds the result at -60 dB, so
// silence gives -60 and a peak of 0.1 gives -20.
float hitDb(float peak) noexcept
{
    return std::max(20.0f * std::log10(std::max(peak, 0.00001f)), -60.0f);
}
}  // namespace

// Puts the detector back to waiting for a hit. The feature sums and peaks can stay stale, because
// the frame that opens the next hit overwrites them.
void VoiceTracker::clearKitState() noexcept
{
    inHit = false;
    kitState = -1;
    kitFrames = 0;
    kitLowFrames = 0;
    kitNote = -1;
    tonalHoldoff = 0;
    kitNoteOffFrames = 0;
    teachHoldoff = 0;
}

// Brings the engine's pad copy up to date without waiting. An odd or unchanged counter leaves the
// copy alone, and the counter is remembered only after a successful read, so a failed one is tried
// again on the next frame.
void VoiceTracker::refreshBank() noexcept
{
    const auto seq = bank.pads.seq.load(std::memory_order_acquire);
    if ((seq & 1) != 0 || seq == kitPadSeq)
        return;
    if (bank.pads.tryRead(kitPads))
        kitPadSeq = seq;
}

// Runs one frame through the hit cycle. inHit spans the whole noise until its level has fallen,
// while kitState is -2 only as long as features are collected and -1 once the hit is decided.
// Keeping the two apart limits a live hit to one verdict however long it rings.
void VoiceTracker::processKitFrame(const Frame& f) noexcept
{
    refreshBank();
    const bool teaching = ld(kitTeach);
    const int R = std::clamp(static_cast<int>(ld(trigWait)), 1, 3);
    const bool late = ld(kitAltFeatures) && f.lateShapeValid;
    const float* F = late ? f.lateShape : f.shape;
    const float b = late ? f.lateCentroid : f.brightness;
    const double per = period();

    // The time between two hits, for the guard.
    if (ld(guardMeasureArmed) != 0 && ld(guardMeasureFrames) >= 0)
    {
        // A count of -1 means the first hit is still awaited. After 900 frames without a usable
        // second hit the measurement gives up and publishes -2.
        const int frames = guardMeasureFrames.load() + 1;
        guardMeasureFrames.store(frames);
        if (frames > 899)
        {
            guardMeasureMs.store(-2.0f);
            guardMeasureArmed.store(0);
            guardMeasureFrames.store(-1);
        }
    }

    const int padCount = std::clamp(static_cast<int>(kitPads.padCount), 0, TriggerBank::kMaxPads);
    float G = 0.1f;
    if (teaching)
        G = 0.02f;
    else if (padCount > 0)
    {
        // The opening gate sits 6 dB under the quietest profiled pad, limited to 0.02..0.1. A pad
        // at -20 dB gives -26 dB, about 0.05; one at -30 dB gives 0.016, raised to 0.02. With no
        // profiled pad, lowest stays 1 and the gate is 0.1.
        float lowest = 1.0f;
        for (int i = 0; i < padCount; ++i)
            if (kitPads.entries[i].hasProfile)
            {
                const float db = kitPads.entries[i].quietestDb - 6.0f;
                lowest = std::min(lowest, db <= -100.0f ? 0.0f : std::pow(10.0f, db / 20.0f));
            }
        G = lowest < 1.0f ? std::clamp(lowest, 0.02f, 0.1f) : 0.1f;
    }

    if (!inHit)
    {
        if (teaching && teachHoldoff > 0)
        {
            --teachHoldoff;
            return;
        }
        if (!(f.peak > G))
            return;
        inHit = true;
        if (ld(guardMeasureArmed) != 0)
        {
            // The first hit starts the count at 0 and a later one ends it: 20 frames at 5.8 ms
            // publish 116 ms. A hit within 3 frames of the first is ignored and the count runs on.
            const int frames = ld(guardMeasureFrames);
            if (frames < 0)
                guardMeasureFrames.store(0);
            else if (frames > 3)
            {
                guardMeasureMs.store(static_cast<float>(frames * per));
                guardMeasureArmed.store(0);
                guardMeasureFrames.store(-1);
            }
        }
        // The opening frame only seeds the sums. Its features are also kept apart, because the
        // means later leave it out and the changes are measured from it.
        kitPeak = teachPeak = f.peak;
        centroidSum = b;
        centroidCount = 1;
        kitLowFrames = 0;
        std::copy(F, F + 16, firstFeatures);
        std::copy(F, F + 16, featureSum);
        sumFrames = 1;
        hitMaxClarity = f.clarity;
        teachReady = false;
        kitState = -2;
        kitFrames = 0;
        return;
    }

    kitPeak = std::max(kitPeak, f.peak);
    const bool collecting = kitState == -2;
    if (collecting && sumFrames < 4)
    {
        for (int i = 0; i < 16; ++i)
            featureSum[i] += F[i];
        centroidSum += b;
        ++centroidCount;
        ++sumFrames;
        hitMaxClarity = std::max(hitMaxClarity, f.clarity);
        // Teaching takes its snapshot after as many frames as the latest live decision, so taught
        // and live features cover the same window. With R = 2 the means are (f1 + f2) / 2 and the
        // changes are f2 - f0.
        if (sumFrames == std::max(2, R) + 1)
        {
            teachPeak = kitPeak;
            for (int i = 0; i < 16; ++i)
            {
                teachMean[i] = (featureSum[i] - firstFeatures[i]) / static_cast<float>(sumFrames - 1);
                teachDelta[i] = F[i] - firstFeatures[i];
            }
            teachCentroid = centroidSum / static_cast<float>(centroidCount);
            teachReady = true;
        }
    }

    // The closing level is well below the opening gate, 0.035 for a gate of 0.1, so a level
    // hovering near the gate does not split one hit into several.
    const float L = 0.35f * G;
    // Read before this frame is counted below, so it turns true on the third low frame in a row,
    // the same frame that closes a live hit.
    const bool ending = f.peak < L && kitLowFrames >= 2;

    if (collecting && !teaching)
    {
        ++kitFrames;
        const float m = centroidCount > 0 ? centroidSum / static_cast<float>(centroidCount) : 0.5f;
        // Layout: 0..15 means without the opening frame, 16..31 changes since it, 32 the mean
        // centroid scaled by 0.25. Stored templates must use the same order and scale to be
        // comparable.
        float v[TriggerBankEntry::kDims];
        for (int i = 0; i < 16; ++i)
        {
            v[i] = sumFrames >= 2 ? (featureSum[i] - firstFeatures[i]) / static_cast<float>(sumFrames - 1) : featureSum[i];
            v[16 + i] = F[i] - firstFeatures[i];
        }
        v[32] = 0.25f * m;
        // Mean of the four lowest-index features minus the mean of the four highest: 0.5 against
        // 0.1 gives 0.4.
        const float tilt = (v[0] + v[1] + v[2] + v[3] - v[12] - v[13] - v[14] - v[15]) / 4.0f;

        int best = -1;
        double bestScore = -1e9, runnerUp = -1e9, bestSim = -1.0;
        for (int p = 0; p < padCount; ++p)
        {
            const auto& pad = kitPads.entries[p];
            if (!pad.hasProfile)
                continue;
            // A pad without templates is compared by its mean profile over the 16 means alone,
            // with equal weights. Otherwise its closest template counts, and a negative template
            // count leaves the similarity at -1.
            double s = -1.0;
            if (pad.templateCount < 0)
                s = -1.0;
            else if (pad.templateCount == 0)
            {
                static constexpr float kOnes[16] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
                s = weightedTriggerCosine(kOnes, v, pad.meanProfile, 16);
            }
            else
                for (int t = 0; t < std::min(static_cast<int>(pad.templateCount), TriggerBankEntry::kMaxTemplates); ++t)
                    s = std::max(s, weightedTriggerCosine(pad.weights, v, pad.templates[t], TriggerBankEntry::kDims));
            // Pads compete by their margin over their own threshold, not by raw similarity. 0.90
            // against a bar of 0.80 (margin 0.10) beats 0.93 against 0.85 (margin 0.08), and that
            // lead of 0.02 is then below the 0.03 needed to avoid the ambiguous verdict.
            const double score = s - pad.matchThreshold;
            if (best < 0 || score > bestScore)
            {
                if (best >= 0)
                    runnerUp = std::max(runnerUp, bestScore);
                best = p;
                bestScore = score;
                bestSim = s;
            }
            else
                runnerUp = std::max(runnerUp, score);
        }

        const float H = hitDb(kitPeak);
        int verdict = kVerdictFire;
        if (best < 0)
            verdict = kVerdictNoPad;
        else
        {
            // The first failing test names the verdict, so the order decides what the diagnosis
            // shows. The silent test comes last: such a pad competes like the others and, when it
            // wins, swallows the hit.
            const auto& pad = kitPads.entries[best];
            if (padGuard[best] >= 1)
                verdict = kVerdictGuard;
            else if (bestScore < 0.0)
                verdict = kVerdictBelowThreshold;
            else if (runnerUp > -1e8 && bestScore - runnerUp < 0.03)
                verdict = kVerdictAmbiguous;
            else if (H < pad.quietestDb - pad.quietRangeDb)
                verdict = kVerdictTooQuiet;
            else if (hitMaxClarity >= pad.voicedVeto)
                verdict = kVerdictTooTonal;
            else if (m < pad.brightLo - pad.brightTolerance || m > pad.brightHi + pad.brightTolerance)
                verdict = kVerdictCentroid;
            else if (tilt < pad.tiltLo - 0.12f || tilt > pad.tiltHi + 0.12f)
                verdict = kVerdictTilt;
            else if (pad.decayRatio > 0.0f && f.peak < pad.decayRatio * kitPeak)
                verdict = kVerdictDecay;
            else if (pad.silent)
                verdict = kVerdictReject;
        }

        // A clear match may fire early, once the pad's minimum frames have passed and the
        // second-best pad is either under its own bar or at least 0.1 behind. Any other verdict is
        // worked out afresh on each frame until the deadline of max(2, R) frames after the opening
        // one, so a hit that fails at first can still fire.
        const int early = best >= 0 ? std::max(kitPads.entries[best].minFrames - (R == 1 ? 1 : 0), 1) : 1;
        const bool final = kitFrames >= std::max(2, R) || ending
                           || (verdict == kVerdictFire && kitFrames >= early && (runnerUp < 0.0 || bestScore - runnerUp >= 0.1));
        if (final)
        {
            // Ends collecting while inHit stays set, so the tail of this noise cannot be judged
            // again.
            kitState = -1;
            KitDiagnosis d;
            d.score = best >= 0 ? static_cast<float>(bestSim) : -1.0f;
            d.levelDb = H;
            d.clarity = hitMaxClarity;
            d.reason = static_cast<float>(verdict);
            d.tone = m;
            d.balance = tilt;
            d.pad = static_cast<float>(best);
            if (best >= 0)
            {
                const auto& pad = kitPads.entries[best];
                d.bar = pad.matchThreshold;
                d.floorDb = pad.quietestDb;
                d.padToneMin = pad.brightLo;
                d.padToneMax = pad.brightHi;
                d.padBalanceMin = pad.tiltLo;
                d.padBalanceMax = pad.tiltHi;
            }
            verdictSimilarity.store(d.score, std::memory_order_relaxed);
            kitDiagnosis.publish(d);
            FeatureRecord rec;
            std::copy(v, v + 16, rec.means);
            std::copy(v + 16, v + 32, rec.changes);
            rec.centroid = m;
            rec.levelDb = H;
            featureRecord.publish(rec);
            if (verdict == kVerdictFire)
                fireKitPad(best);
        }
    }

    // One frame at or above the closing level restarts the count. Teaching waits for 8 low frames
    // instead of 3, so a noise with a short gap stays one sample.
    if (f.peak >= L)
        kitLowFrames = 0;
    else if (++kitLowFrames >= (teaching ? 8 : 3))
    {
        inHit = false;
        if (teaching && sumFrames > 0)
        {
            TeachSample t;
            const float mean = centroidCount > 0 ? centroidSum / static_cast<float>(centroidCount) : 0.5f;
            for (int i = 0; i < 16; ++i)
            {
                // Without a snapshot, the means fall back to all summed frames, opening one
                // included, and the changes to zero.
                t.means[i] = teachReady ? teachMean[i] : featureSum[i] / static_cast<float>(sumFrames);
                t.changes[i] = teachReady ? teachDelta[i] : 0.0f;
            }
            // peak covers the whole hit, snapshotPeak only the part up to the snapshot.
            t.peak = kitPeak;
            t.snapshotPeak = teachReady ? teachPeak : kitPeak;
            t.centroid = teachReady ? teachCentroid : mean;
            teachSample.publish(t);
            teachHoldoff = 40;
        }
        kitState = -1;
    }
}

// Plays and logs a hit on one pad. The velocity comes from kitPeak, so it must be called while
// that still holds the peak of the hit being fired.
void VoiceTracker::fireKitPad(int i) noexcept
{
    const int count = std::clamp(static_cast<int>(kitPads.padCount), 0, TriggerBank::kMaxPads);
    if (i < 0 || i >= count)
        return;
    const auto& pad = kitPads.entries[i];
    // At least 1, since the verdict treats a pad as guarded from 1 upward.
    padGuard[i] = std::max(static_cast<int>(pad.guardFrames), 1);
    int velocity = 100;
    if (pad.velocityFromHit)
    {
        // Places the hit between the pad's quietest and loudest levels and maps that to 25..127.
        // With riseDb 0 and a range of -30..-10 dB, a -20 dB hit gives 0.5 and velocity 76. The
        // span is held to at least 3 dB, which also prevents a division by zero.
        const float x = (hitDb(kitPeak) + pad.riseDb - pad.quietestDb) / std::max(pad.loudestDb - pad.quietestDb, 3.0f);
        velocity = x < 0.0f ? 25 : std::clamp(static_cast<int>(std::min(x, 1.0f) * 102.0f + 25.0f), 25, 127);
    }
    const bool muted = ld(muteLiveTriggers);
    if (!muted)
    {
        // The previous kit note is ended before the new one starts; in the other order, a repeat
        // of the same note would be cut off at once.
        if (kitNote >= 0)
            sendNote(0x8F, kitNote, 0);
        sendNote(0x9F, pad.note, velocity);
    }
    // Muted hits are logged too. The slot is filled before the head advances with release order,
    // so a reader that acquires the head sees complete entries. Hit 257 reuses slot 0.
    const int head = kitHitLogHead.load(std::memory_order_relaxed);
    const auto slot = static_cast<size_t>(head & (kHitLogSize - 1));
    kitHitBeat[slot].store(ld(hostBeat), std::memory_order_relaxed);
    kitHitNote[slot].store(pad.note, std::memory_order_relaxed);
    kitHitVelocity[slot].store(velocity, std::memory_order_relaxed);
    kitHitLogHead.store(head + 1, std::memory_order_release);
    if (!muted)
    {
        // Written before the counter's release increment, so whoever sees the new count with an
        // acquire load also sees this pad and velocity. A muted hit leaves them, and kitNote,
        // unchanged.
        lastPlayedPad.store(i, std::memory_order_relaxed);
        lastPlayedVelocity.store(velocity, std::memory_order_relaxed);
        lastPlayedFlag.store(pad.cutSelf, std::memory_order_relaxed);
        playedHitCount.fetch_add(1, std::memory_order_release);
        kitNote = pad.note;
    }
    kitNoteOffFrames = 7;
    tonalHoldoff = 14;
    kitLastFiredPad.store(i, std::memory_order_relaxed);
    kitFireCount.fetch_add(1, std::memory_order_release);
}

// Copies the logged hits from sinceBeat on, oldest first, and returns their number. Nothing is
// removed, so the same sinceBeat can return the same hits again. Each array passed needs room for
// kHitLogSize entries; a null one is skipped.
int VoiceTracker::drainKitHits(double* beats, int* notes, int* velocities, double sinceBeat) const noexcept
{
    const int head = kitHitLogHead.load(std::memory_order_acquire);
    const int available = std::min(head, kHitLogSize);
    int count = 0;
    // Starts at the oldest entry still held: with head at 300 that is 44.
    for (int i = head - available; i < head && count < kHitLogSize; ++i)
    {
        const auto slot = static_cast<size_t>(i & (kHitLogSize - 1));
        const double beat = kitHitBeat[slot].load(std::memory_order_relaxed);
        // Skips instead of stopping, because the host's beat can jump back and the log need not be
        // in beat order.
        if (beat < sinceBeat)
            continue;
        if (beats != nullptr)
            beats[count] = beat;
        if (notes != nullptr)
            notes[count] = kitHitNote[slot].load(std::memory_order_relaxed);
        if (velocities != nullptr)
            velocities[count] = kitHitVelocity[slot].load(std::memory_order_relaxed);
        ++count;
    }
    return count;
}

}  // namespace tq
