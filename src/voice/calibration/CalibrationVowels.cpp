/*
 * Runs the vowel card as a loop over ten holds, where the hold index is twice the vowel plus 0 for
 * low or 1 for high. Each tracking call adds the tracker's current readings to running sums; once
 * F1 and F2 have both been seen often enough, the sums become one hold's averages, the next
 * unfinished hold is armed and a breath is awaited. Captured holds are then rebuilt into the
 * profile's vowel slots, applied to the engine and, when all ten exist, scored. Redo and reset
 * clear a hold's flags and re-evaluate, so the profile follows the holds.
 */
#include "voice/calibration/CalibrationSession.h"

#include "voice/engine/VoiceTracker.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// A level must be above this to count as voiced; exactly 0.04 is treated as silence.
constexpr float kVoicedLevel = 0.04f;
// Counts quiet tracking calls, not necessarily consecutive ones, since a loud call leaves the
// countdown where it is.
constexpr int kBreathTicks = 9;
} // namespace

void CalibrationSession::startVowelPass()
{
    auto& s = state;
    s.vowelPass = true;
    s.breathCountdown = 0;
    s.cardWasComplete = getCalibrationProgress (2) >= 1.0f;
    // Lets finishVowelHold tell a replaced take from a full pass. A redo from a complete card
    // clears its hold before starting, so it arrives here with 1 missing and ends with a tip
    // instead of completing the card.
    s.holdsMissingAtStart = numVowelHolds - s.doneHolds();
    resetVowelHold();
    s.recordingCard = 2;
    s.recordingStep = 0;
    // Restarts the level history only; unlike clear(), this keeps the take's text on show.
    s.takes[2][0].count = 0;
    startCalibrationTracker();
}

void CalibrationSession::stopVowelPass()
{
    auto& s = state;
    s.vowelPass = false;
    s.breathCountdown = 0;
    stopCalibrationTracker();
    s.recordingCard = s.recordingStep = -1;
}

// Assigning defaults also puts the minimums back to 1e9 and the maximums to 0, so the next reading
// sets both.
void CalibrationSession::resetVowelHold() { state.sums = VowelHoldSums(); }

void CalibrationSession::trackVowelHold (float level)
{
    auto& s = state;
    if (! s.vowelPass)
        return;
    auto& sums = s.sums;
    // Nothing is summed during the breath, so a note sung straight through the end of one hold
    // cannot run into the next until nine quiet calls have passed.
    if (s.breathCountdown >= 1)
    {
        if (level <= kVoicedLevel)
            --s.breathCountdown;
        sums.ticks = 0;
        return;
    }
    if (level <= kVoicedLevel)
    {
        // Falling silent after voiced ticks discards the partial sums, so the hold starts again
        // instead of resuming.
        if (sums.ticks > 0)
            resetVowelHold();
        return;
    }

    auto& tr = target.tracker;
    ++sums.ticks;
    sums.jawSum += tr.routeInput[kRouteJaw].load();
    sums.tongueSum += tr.routeInput[kRouteTongue].load();
    ++sums.positions;

    // Zero or less means no reading this tick: the text shows "--" and the value stays out of the
    // averages.
    const float f1 = std::max (0.0f, tr.publishedF1.load());
    const float f2 = std::max (0.0f, tr.publishedF2.load());
    // The progress figure is the smaller of the two counts, taken before this tick is added. It
    // runs from 0/6 to 5/6, because the sixth finishes the hold.
    juce::String text = "F1 " + (f1 > 0.0f ? juce::String (static_cast<int> (f1)) : juce::String ("--")) + "   F2 "
                        + (f2 > 0.0f ? juce::String (static_cast<int> (f2)) : juce::String ("--")) + "   "
                        + juce::String (std::min (sums.f1Ticks, sums.f2Ticks)) + "/6";
    // After 46 voiced ticks with at most five carrying both formants, the hint depends on the
    // current tick: F2 present asks for steadiness, F2 absent for a different vowel or mic
    // position.
    if (sums.ticks >= 46 && sums.bothTicks <= 5)
        text += f2 > 0.0f ? "   hold steadier" : "   no F2 - try a more open vowel or closer mic";
    s.takes[2][0].text = text;

    // F1 and F2 are tallied separately because a tick may carry only one. Brightness, reso and f0
    // are summed on F1 ticks, which is why finishVowelHold divides them by f1Ticks.
    if (f1 > 0.0f)
    {
        sums.f1Sum += f1;
        sums.f1Min = std::min (sums.f1Min, f1);
        sums.f1Max = std::max (sums.f1Max, f1);
        ++sums.f1Ticks;
        sums.brightnessSum += tr.routeInput[kRouteMouth].load();
        sums.resoSum += tr.routeInput[kRouteReso].load();
        const float pitch = tr.targetPitchOut.load();
        sums.f0Sum += pitch > 0.0f ? static_cast<float> (noteFrequency (pitch)) : 0.0f;
    }
    if (f2 > 0.0f)
    {
        sums.f2Sum += f2;
        sums.f2Min = std::min (sums.f2Min, f2);
        sums.f2Max = std::max (sums.f2Max, f2);
        ++sums.f2Ticks;
    }
    if (f1 > 0.0f && f2 > 0.0f)
    {
        ++sums.bothTicks;
        VoiceTracker::Shape16 snapshot;
        // The read can fail, so snapshots has its own count to divide by; it may be lower than
        // bothTicks.
        if (tr.featureSnapshot.read (snapshot, 3))
        {
            for (size_t k = 0; k < 16; ++k)
                sums.shapeSums[k] += snapshot.v[k];
            ++sums.snapshots;
        }
    }
    if (sums.f1Ticks > 5 && sums.f2Ticks > 5 && sums.positions > 0)
        finishVowelHold (std::clamp (s.armedHold, 0, numVowelHolds - 1));
}

void CalibrationSession::finishVowelHold (int hold)
{
    auto& s = state;
    hold = std::clamp (hold, 0, numVowelHolds - 1);
    auto& h = s.holds[static_cast<size_t> (hold)];
    const auto& sums = s.sums;
    h.done = true;
    s.lastHold = hold;
    // Guards the divisions below. The hold is marked done either way, but captured is set only
    // once the averages exist, and evaluation uses captured alone.
    if (sums.positions > 0 && sums.f1Ticks > 0 && sums.f2Ticks > 0)
    {
        h.jaw = sums.jawSum / static_cast<float> (sums.positions);
        h.tongue = sums.tongueSum / static_cast<float> (sums.positions);
        h.f1 = sums.f1Sum / static_cast<float> (sums.f1Ticks);
        h.f2 = sums.f2Sum / static_cast<float> (sums.f2Ticks);
        h.f1Spread = sums.f1Max - sums.f1Min;
        h.f2Spread = sums.f2Max - sums.f2Min;
        h.brightness = sums.brightnessSum / static_cast<float> (sums.f1Ticks);
        h.reso = sums.resoSum / static_cast<float> (sums.f1Ticks);
        h.f0 = sums.f0Sum / static_cast<float> (sums.f1Ticks);
        if (sums.snapshots > 0)
            for (size_t k = 0; k < 16; ++k)
                h.shape[k] = sums.shapeSums[k] / static_cast<float> (sums.snapshots);
        h.captured = true;
        s.takes[2][0].text = describeVowelPoint (hold);
        evaluateVowelTakes();
    }

    // Searches forward in a circle and ends on the hold just finished, so -1 means all ten are
    // done. After hold 8 with only hold 2 open, k reaches 4 and (8 + 4) % 10 gives 2.
    int next = -1;
    for (int k = 1; k <= numVowelHolds && next < 0; ++k)
        if (! s.holds[static_cast<size_t> ((hold + k) % numVowelHolds)].done)
            next = (hold + k) % numVowelHolds;
    if (next >= 0)
    {
        s.armedHold = next;
        s.breathCountdown = kBreathTicks;
    }
    else
    {
        s.vowelPass = false;
        s.recordingCard = s.recordingStep = -1;
        stopCalibrationTracker();
        if (s.holdsMissingAtStart < 2)
        {
            auto text = describeVowelPoint (hold);
            if (s.vowelScore >= 0)
                text += "   score " + juce::String (s.vowelScore) + "/100";
            env.showHeaderTip ("Take replaced", text);
        }
        else if (completeCalibrationCard())
        {
            // This path returns before the shared reset at the end, so it clears the sums itself.
            resetVowelHold();
            env.reselectTab();
            return;
        }
    }
    env.calibrationChanged();
    // The local sums is a reference to this same state, so the reset has to wait until the
    // averages are stored.
    resetVowelHold();
}

// The percentages are the jaw and tongue positions, not the formants in Hz. Hold 7 reads as vowel
// 3, high.
juce::String CalibrationSession::describeVowelPoint (int hold) const
{
    const auto& h = state.holds[static_cast<size_t> (std::clamp (hold, 0, numVowelHolds - 1))];
    return juce::String (vowelName (std::clamp (hold / 2, 0, 4))) + (hold % 2 == 0 ? " low" : " high") + "   F1 "
           + juce::String (juce::roundToInt (h.jaw * 100.0f)) + "%   F2 "
           + juce::String (juce::roundToInt (h.tongue * 100.0f)) + "%";
}

int CalibrationSession::countCapturedVowelShapes() const
{
    int n = 0;
    // Uses the same two conditions under which applyVoiceProfile accepts a register as a template.
    for (const auto& slot : target.profile.vowels)
        for (const auto& reg : slot.registers)
            n += reg.reps > 0 && reg.f0 > 0.0f ? 1 : 0;
    return n;
}

// Rebuilds every vowel slot from the holds, so values the profile had before are replaced,
// including those of vowels with no captured hold. Runs after each captured hold and after each
// redo or reset.
void CalibrationSession::evaluateVowelTakes()
{
    auto& s = state;
    auto& p = target.profile;
    for (int v = 0; v < VoiceProfile::kVowels; ++v)
    {
        auto& slot = p.vowels[v];
        float f1 = 0, f2 = 0, bright = 0, reso = 0, f0 = 0, s1 = 0, s2 = 0;
        int n = 0;
        for (int reg = 0; reg < 2; ++reg)
        {
            const auto& h = s.holds[static_cast<size_t> (2 * v + reg)];
            auto& r = slot.registers[reg];
            // Zero reps and f0 make applyVoiceProfile skip this register, so the old shape can
            // stay in place unused.
            if (! h.captured)
            {
                r.f0 = 0.0f;
                r.reps = 0;
                continue;
            }
            std::copy (h.shape.begin(), h.shape.end(), r.shape);
            r.f0 = h.f0;
            r.reps = 1;
            f1 += h.f1;
            f2 += h.f2;
            bright += h.brightness;
            reso += h.reso;
            f0 += h.f0;
            // Keeps the wider spread of the two registers, since an average would hide one
            // unsteady hold.
            s1 = std::max (s1, std::max (0.0f, h.f1Spread));
            s2 = std::max (s2, std::max (0.0f, h.f2Spread));
            ++n;
        }
        if (n == 0)
        {
            slot = VoiceVowelSlot();
            continue;
        }
        const float fn = static_cast<float> (n);
        slot.f1 = f1 / fn;
        slot.f2 = f2 / fn;
        slot.brightness = bright / fn;
        slot.reso = reso / fn;
        slot.f0 = f0 / fn;
        slot.f1Spread = s1;
        slot.f2Spread = s2;
        slot.reps = n;
    }
    // Applied before the early return below, so a partly finished pass already affects the engine.
    applyVoiceProfile (target);

    s.vowelScore = -1;
    s.vowelVerdict.clear();
    // The score stays at -1 until all ten holds are captured, and finishVowelHold leaves it out of
    // the tip while it is negative.
    if (! std::all_of (s.holds.begin(), s.holds.end(), [] (const VowelHold& h) { return h.captured; }))
        return;

    double wander = 0.0;
    for (const auto& slot : p.vowels)
        wander += (slot.f2Spread / std::max (slot.f2, 1.0f) + slot.f1Spread / std::max (slot.f1, 1.0f)) / 2.0;
    wander /= VoiceProfile::kVowels;
    // Wander is the mean spread relative to each formant. The first 4% is free: 0.12 costs 20
    // points, and 0.20 reaches the cap of 40.
    const double penaltyWander = std::clamp ((wander - 0.04) * 250.0, 0.0, 40.0);

    double closest = 1e9;
    int closeA = 0, closeB = 1;
    for (int a = 0; a < VoiceProfile::kVowels; ++a)
        for (int b = a + 1; b < VoiceProfile::kVowels; ++b)
        {
            const auto& va = p.vowels[a];
            const auto& vb = p.vowels[b];
            // Distances are taken between logarithms, so equal frequency ratios count the same for
            // low and high formants.
            const double d = std::hypot (std::log (va.f1 / std::max (vb.f1, 1.0f)), std::log (va.f2 / std::max (vb.f2, 1.0f)));
            if (d < closest)
            {
                closest = d;
                closeA = a;
                closeB = b;
            }
        }
    // A closest pair at 0.22 or more costs nothing; one at 0.11 costs 20 points.
    const double penaltyClose = std::clamp ((0.22 - closest) / 0.22 * 40.0, 0.0, 40.0);

    int higher = 0;
    for (const auto& slot : p.vowels)
    {
        const auto& lo = slot.registers[0];
        const auto& hi = slot.registers[1];
        // The high take must be over 15% above the low one: with a low of 200 Hz it has to exceed
        // 230.
        if (lo.reps > 0 && hi.reps > 0 && hi.f0 > 1.15f * lo.f0)
            ++higher;
    }
    const double penaltyRegister = (5 - higher) * 4.0;

    s.vowelScore = std::clamp (static_cast<int> (std::lround (100.0 - penaltyWander - penaltyClose - penaltyRegister)), 0, 100);
    // The larger of wander and closeness is named, with ties going to closeness. The register hint
    // appears only when neither exceeds 8, and needs at least three vowels failing, because two
    // cost exactly 8.
    if (penaltyWander <= penaltyClose && penaltyClose > 8.0)
        s.vowelVerdict = juce::String (vowelName (closeA)) + " and " + vowelName (closeB) + " sit close - exaggerate one and redo it";
    else if (penaltyWander > 8.0)
        s.vowelVerdict = "holds wandered - keep the mouth shape frozen";
    else if (penaltyRegister > 8.0)
        s.vowelVerdict = "sing the HIGH takes clearly higher than the low";
    else
        s.vowelVerdict = "clean separation, steady holds";
}

void CalibrationSession::armVowelHold (int hold)
{
    auto& s = state;
    // A recording on another card is left alone; the click is ignored.
    if (s.isRecording() && s.recordingCard != 2)
        return;
    s.armedHold = std::clamp (hold, 0, numVowelHolds - 1);
    s.breathCountdown = 0;
    const auto& h = s.holds[static_cast<size_t> (s.armedHold)];
    s.takes[2][0].text = h.captured ? describeVowelPoint (s.armedHold) : juce::String();
    if (! s.vowelPass)
    {
        // The toggle receives only a step number, so the card is selected before the call.
        s.currentCard = 2;
        toggleCalibrationTake (0);
        return;
    }
    env.calibrationChanged();
}

void CalibrationSession::redoVowelHold()
{
    auto& s = state;
    // Redo means the armed hold only when it is more than three ticks in; earlier than that, it
    // means the hold finished last.
    int hold = s.vowelPass && s.sums.ticks > 3 ? s.armedHold : s.lastHold;
    if (hold < 0)
    {
        if (! s.vowelPass)
            return;
        hold = s.armedHold;
    }
    auto& h = s.holds[static_cast<size_t> (std::clamp (hold, 0, numVowelHolds - 1))];
    h.done = h.captured = false;
    // Evaluating at once takes the discarded hold out of the profile and the engine, and returns
    // the score to -1.
    evaluateVowelTakes();
    s.armedHold = hold;
    s.sums.ticks = 0;
    s.breathCountdown = 0;
    if (! s.vowelPass)
    {
        toggleCalibrationTake (0);
        return;
    }
    env.calibrationChanged();
}

void CalibrationSession::resetAllVowels()
{
    auto& s = state;
    for (auto& h : s.holds)
        h.done = h.captured = false;
    evaluateVowelTakes();
    // With no last hold, a redo outside a pass has nothing to act on and returns.
    s.lastHold = -1;
    s.armedHold = 0;
    s.sums.ticks = 0;
    s.breathCountdown = 0;
    s.takes[2][0].text.clear();
    if (s.vowelPass && s.currentCard == 2)
        toggleCalibrationTake (0);
    else if (s.vowelPass)
        stopVowelPass();
    env.calibrationChanged();
}

} // namespace tq
