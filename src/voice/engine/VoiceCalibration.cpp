/*
 * Turns a stream of analysis frames into a filled profile with a small state machine. reset() arms
 * state 1, in which processFrame gathers levels until a quiet enough window gives the noise floor
 * and moves on to state 2. There voiced frames collect in holdSamples, a pause lets finishHold
 * reduce them to medians in vowelHolds, and finishVowel reduces those to one vowel slot. After the
 * last vowel the state is 3 and finished is raised for takeDoneFlags. The text methods read only
 * atomics, so they can run while frames arrive.
 */
#include "voice/engine/VoiceCalibration.h"

#include <algorithm>
#include <cmath>

namespace tq
{

void VoiceCalibration::SampleStats::add(int list, float v) noexcept
{
    // The count stops at kCapacity, so it is always a valid length for values. At 48000 Hz that is
    // about 21.8 seconds of voiced frames.
    auto& n = counts[static_cast<size_t>(list)];
    if (n < kCapacity)
        values[static_cast<size_t>(list)][static_cast<size_t>(n++)] = v;
}

float VoiceCalibration::SampleStats::median(int list) noexcept
{
    const int n = count(list);
    if (n == 0)
        return 0.0f;
    auto& v = values[static_cast<size_t>(list)];
    std::sort(v.begin(), v.begin() + n);
    return v[static_cast<size_t>(n / 2)];
}

float VoiceCalibration::SampleStats::spread(int list) const noexcept
{
    const int n = count(list);
    if (n < 2)
        return 0.0f;
    const auto& v = values[static_cast<size_t>(list)];
    const auto [lo, hi] = std::minmax_element(v.begin(), v.begin() + n);
    return *hi - *lo;
}

void VoiceCalibration::reset()
{
    // Idle first and state 1 last: a frame that starts in between returns at once instead of
    // counting into half-cleared totals.
    state.store(0);
    VoiceProfile fresh;
    profile.moveAssign(fresh);
    roomCount = roomFrames = 0;
    currentVowel = currentHold = vowelFrames = voicedFrames = silenceFrames = 0;
    std::fill(std::begin(shapeSum), std::end(shapeSum), 0.0f);
    shapeCount = 0;
    maxPeak = 0.0f;
    holdSamples.clear();
    vowelHolds.clear();
    framesSeen.store(0);
    hearingVoice.store(false);
    currentRms.store(0.0f);
    tooNoisy.store(false);
    finished.store(false);
    progress.store(0.0f);
    vowelIndex.store(0);
    holdIndex.store(0);
    state.store(1);
}

// Hands over the finished flag once, since the exchange clears it. The state goes to 0 whatever it
// was, so calling this during a run ends the run.
bool VoiceCalibration::takeDoneFlags() noexcept
{
    state.store(0);
    return finished.exchange(false);
}

bool VoiceCalibration::isRunning() const noexcept
{
    const int s = state.load();
    return s == 1 || s == 2;
}

void VoiceCalibration::processFrame(const PitchTracker::Frame& f, double sampleRate) noexcept
{
    const int s = state.load();
    if (s != 1 && s != 2)
        return;
    framesSeen.fetch_add(1);
    currentRms.store(f.rms);
    // Milliseconds per frame, which turns the frame counts below into time: 48000 Hz gives 2.67,
    // so the 1200 ms room window takes about 450 frames.
    const double p = 128000.0 / std::max(sampleRate, 1.0);

    if (s == 1)
    {
        hearingVoice.store(true);
        ++roomFrames;
        // Above 81920 Hz the window has more than kRoomLevels frames; the surplus still advances
        // the time, but its levels are not kept.
        if (roomCount < kRoomLevels)
            roomLevels[static_cast<size_t>(roomCount++)] = f.rms;
        progress.store(static_cast<float>(std::clamp(roomFrames * p / 1200.0, 0.0, 1.0)));
        if (roomFrames * p < 1200.0)
            return;
        std::sort(roomLevels.begin(), roomLevels.begin() + roomCount);
        // The level three quarters up the sorted list, so short noises in the loudest quarter do
        // not decide it: 450 levels use index 337.
        const float level = roomCount > 0 ? roomLevels[static_cast<size_t>(std::clamp(static_cast<int>(0.75 * roomCount), 0, roomCount - 1))] : 0.0f;
        if (level > 0.02f)
        {
            // Stays in state 1 and starts the window again; the flag holds until a window passes.
            tooNoisy.store(true);
            roomFrames = roomCount = 0;
            progress.store(0.0f);
            return;
        }
        tooNoisy.store(false);
        profile.noiseFloorDb = std::max(20.0f * std::log10(std::max(level, 0.000001f)), -100.0f);
        currentVowel = currentHold = vowelFrames = voicedFrames = silenceFrames = 0;
        vowelIndex.store(0);
        holdIndex.store(0);
        progress.store(0.0f);
        holdSamples.clear();
        vowelHolds.clear();
        state.store(2);
        return;
    }

    ++vowelFrames;
    const bool voiced = f.rms > 0.008f && f.clarity > 0.55f;
    if (voiced)
    {
        hearingVoice.store(true);
        ++voicedFrames;
        silenceFrames = 0;
        // Taken from every voiced frame, so holds that finishHold rejects count towards loudPeakDb
        // too.
        maxPeak = std::max(maxPeak, f.peak);
        if (f.f1Hz > 0.0f)
            holdSamples.add(SampleStats::kF1, f.f1Hz);
        if (f.f2Hz > 0.0f)
            holdSamples.add(SampleStats::kF2, f.f2Hz);
        holdSamples.add(SampleStats::kBrightness, f.brightness);
        if (f.reso >= 0.0f)
            holdSamples.add(SampleStats::kReso, f.reso);
        if (f.pitch > 0.0f)
            holdSamples.add(SampleStats::kF0, static_cast<float>(440.0 * std::pow(2.0, (f.pitch - 69.0) / 12.0)));
        if (f.shapeValid)
        {
            for (int i = 0; i < 16; ++i)
                shapeSum[i] += f.shape[i];
            ++shapeCount;
        }
        progress.store(static_cast<float>(std::clamp(voicedFrames * p / 700.0, 0.0, 1.0)));
        return;
    }

    hearingVoice.store(false);
    const bool tooLong = vowelFrames * p > 14000.0;
    ++silenceFrames;
    // A gap under 120 ms is bridged: the samples stay, and the next voiced frame sets
    // silenceFrames back to 0.
    if (voicedFrames >= 1 && silenceFrames * p >= 120.0)
        finishHold(p);
    // Four accepted holds complete a vowel. After 14 seconds one is enough, but with none the
    // vowel keeps waiting. Voiced frames return before this check, so time alone does not cut a
    // steady note.
    if (currentHold > 3 || (tooLong && vowelHolds.count(SampleStats::kF1) >= 1))
        finishVowel();
}

void VoiceCalibration::finishHold(double p) noexcept
{
    // 420 ms is 60 percent of the progress bar's 700. A rejected hold leaves currentHold alone, so
    // the same hold is asked for again.
    const bool accepted = voicedFrames * p >= 420.0 && holdSamples.count(SampleStats::kF1) >= 1
                          && holdSamples.count(SampleStats::kF2) >= 5;
    if (accepted)
    {
        const float f0 = holdSamples.median(SampleStats::kF0);
        if (shapeCount > 0)
        {
            // Holds 0 and 1 go to the low register, 2 and 3 to the high one, the same split the
            // texts use.
            auto& r = profile.vowels[currentVowel].registers[currentHold >= 2 ? 1 : 0];
            const int n = r.reps;
            float v[16];
            double length = 0.0;
            for (int i = 0; i < 16; ++i)
            {
                // The stored shape is weighted by the holds already in it, and the sum is then
                // scaled to length 1.
                v[i] = shapeSum[i] / static_cast<float>(shapeCount) + static_cast<float>(n) * r.shape[i];
                length += static_cast<double>(v[i]) * v[i];
            }
            length = std::sqrt(length);
            for (int i = 0; i < 16; ++i)
                r.shape[i] = length > 1e-6 ? static_cast<float>(v[i] / length) : v[i];
            // Running mean: 110 Hz from one hold followed by 120 gives (1 * 110 + 120) / 2 = 115.
            r.f0 = (static_cast<float>(n) * r.f0 + f0) / static_cast<float>(n + 1);
            r.reps = n + 1;
        }
        vowelHolds.add(SampleStats::kF1, holdSamples.median(SampleStats::kF1));
        vowelHolds.add(SampleStats::kF2, holdSamples.median(SampleStats::kF2));
        vowelHolds.add(SampleStats::kBrightness, holdSamples.median(SampleStats::kBrightness));
        vowelHolds.add(SampleStats::kReso, holdSamples.median(SampleStats::kReso));
        vowelHolds.add(SampleStats::kF0, f0);
        ++currentHold;
        holdIndex.store(currentHold);
    }
    holdSamples.clear();
    voicedFrames = silenceFrames = 0;
    std::fill(std::begin(shapeSum), std::end(shapeSum), 0.0f);
    shapeCount = 0;
    progress.store(0.0f);
}

void VoiceCalibration::finishVowel() noexcept
{
    auto& slot = profile.vowels[currentVowel];
    slot.f1Spread = vowelHolds.spread(SampleStats::kF1);
    slot.f2Spread = vowelHolds.spread(SampleStats::kF2);
    slot.reps = vowelHolds.count(SampleStats::kF1);
    slot.f1 = vowelHolds.median(SampleStats::kF1);
    slot.f2 = vowelHolds.median(SampleStats::kF2);
    slot.brightness = vowelHolds.median(SampleStats::kBrightness);
    slot.reso = vowelHolds.median(SampleStats::kReso);
    slot.f0 = vowelHolds.median(SampleStats::kF0);
    vowelHolds.clear();
    currentHold = 0;
    holdIndex.store(0);
    vowelFrames = voicedFrames = 0;
    holdSamples.clear();
    ++currentVowel;
    if (currentVowel >= VoiceProfile::kVowels)
    {
        profile.loudPeakDb = maxPeak > 0.0f ? std::max(20.0f * std::log10(maxPeak), -100.0f) : -100.0f;
        profile.haveLevels = true;
        // The profile is complete before finished is set, so a thread that sees the flag also sees
        // the values.
        state.store(3);
        finished.store(true);
    }
    else
        vowelIndex.store(currentVowel);
}

juce::String VoiceCalibration::describeStep() const
{
    const int s = state.load();
    if (s == 3)
        return "Profile captured";
    if (s != 1 && s != 2)
        return {};
    const int v = std::clamp(vowelIndex.load(), 0, 4);
    juce::String line = "Step " + juce::String(s == 1 ? 1 : v + 2) + " of " + "6" + "   ";
    if (s == 1)
        return line + (tooNoisy.load() ? "Too much noise - wait for quiet" : "Stay quiet");
    return line + "Sing " + vowelName(v) + "   " + vowelExampleText(v)
           + (holdIndex.load() < 2 ? "   -  LOW note" : "   -  HIGH note");
}

juce::String VoiceCalibration::describePrompt() const
{
    switch (state.load())
    {
        case 1: return "Measuring your room's noise floor - do not sing yet";
        case 2:
            return juce::String(holdIndex.load() < 2 ? "Comfortably LOW pitch. " : "Now clearly HIGHER - same vowel. ")
                   + "Hold about a second, then pause.   Hold " + juce::String(holdIndex.load() + 1) + " of " + "4";
        case 3: return "Saved and applied";
        default: return {};
    }
}

}  // namespace tq
