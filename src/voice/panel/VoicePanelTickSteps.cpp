/*
 * Turns plain measurements into the figures and sentences the voice panel shows, keeping no state
 * between calls. The delay figures go in two steps: computeDelayReadout works out the milliseconds
 * of each stage, and computeTriggerDelay reuses that result, so both calls need the same
 * DelayInputs. The other functions stand alone, each picking a wording or a table entry from the
 * values it is given. Unknown rates, a missing profile and out-of-range ids fall back to defaults.
 */
#include "voice/panel/VoicePanelTickSteps.h"

#include "voice/engine/VoiceProfile.h"
#include "voice/panel/VoicePanelText.h"

#include <cmath>

namespace tq
{

// nearbyint follows the current floating-point rounding mode, so ties go to even under the default
// mode: 2.5 gives 2 and 3.5 gives 4, where std::round would give 3 and 4. The result has to fit an
// int.
int roundTiesEven (double x) noexcept { return static_cast<int> (std::nearbyint (x)); }

namespace
{
juce::String ms1 (double v) { return juce::String (v, 1); }

const char* const onsetParagraph =
    "\n\nONSET - the one line you are buying rather than paying. It is how long the tracker watches before it "
    "commits, set by Note Entry on TRACKING and by Breath in Instant. It is what buys the right note instead of the "
    "pitch you were sliding through.\n\nTIP: a floor, not a worst case - that is a clean onset. A note still sliding "
    "commits later, and the synth's own attack sits on top of all of it.";
} // namespace

DelayReadout computeDelayReadout (const DelayInputs& in)
{
    DelayReadout d;
    // A rate or block of 0 means unknown and becomes 44100 or 512; the lower limit of 1 keeps the
    // divisions below finite.
    const double rate = juce::jmax (1.0, in.rate > 0.0 ? in.rate : 44100.0);
    const double block = juce::jmax (1, in.block > 0 ? in.block : 512);
    d.B = block * 1000.0 / rate;
    // The device's own block and rate replace B alone; W still comes from in.rate.
    if (in.standalone && in.deviceRate > 0.0)
        d.B = juce::jmax (1, in.deviceBlock) * 1000.0 / juce::jmax (1.0, in.deviceRate);
    d.W = 512000.0 / rate;
    d.O = juce::jmax (static_cast<double> (in.minOnsetMs), in.onsetFrames * in.msPerFrame);
    d.Q = juce::jmax (0.5, in.queueMs);
    d.R = in.standalone ? 0.0 : d.B;
    // B counts twice, for audio in and audio out, and a third time as R in a plugin. With the
    // struct's defaults, standalone: 11.61 + 0 + 11.61 + 17.4 + 0.5 + 11.61 = 52.73, shown as 53
    // ms; as a plugin it is 64.
    d.T = d.B + d.R + d.W + d.O + d.Q + d.B;
    const int t = roundTiesEven (d.T);
    d.label = "Delay  ~" + juce::String (t) + " ms";
    juce::String tip;
    tip << "~" << t << " ms from your voice to the synth receiving MIDI." << "\n\nAudio in: " << formatMilliseconds (d.B) << "\n";
    if (! in.standalone)
        tip << "FX ring: " << formatMilliseconds (d.R) << "\n";
    tip << "Analysis: " << formatMilliseconds (d.W) << "\nOnset: " << formatMilliseconds (d.O) << "   (" << in.onsetFrames
        << " frames of " << ms1 (in.msPerFrame) << " ms)\nQueue: " << formatMilliseconds (d.Q) << "\nAudio out: "
        << formatMilliseconds (d.B) << onsetParagraph;
    d.tooltip = tip;
    return d;
}

TriggerDelayReadout computeTriggerDelay (const DelayInputs& in, const DelayReadout& d, int type, int framesToAverage,
                                         bool altFeatures)
{
    static const char* const names[] = { "Auto", "Kick", "Snare", "Hi-hat", "Click", "Reject" };
    const juce::String typeName = type >= 0 && type <= 5 ? juce::String (names[type]) : juce::String ("pad");
    // Hi-hat (3) and Click (4) stay at one frame even when averaging is on; the other types, and
    // no pad at all, use two.
    const int n = framesToAverage <= 1 ? 1 : (type == 3 || type == 4 ? 1 : 2);
    const double rate = juce::jmax (1.0, in.rate > 0.0 ? in.rate : 44100.0);
    const double s = altFeatures ? 256000.0 / rate : d.W;
    const double i = (n + 1) * in.msPerFrame;
    TriggerDelayReadout r;
    // The onset wait d.O is left out and the identity time takes its place. With default inputs, a
    // Kick and averaging on, i is 3 * 5.8 = 17.4 ms and the total is 53; altFeatures halves the
    // window to 5.8 ms and gives 47.
    r.total = roundTiesEven (d.B + d.R + s + i + d.Q + d.B);
    r.label = "Trigger delay  ~" + juce::String (r.total) + " ms   (hover for the sources)";
    juce::String tip;
    tip << "~" << r.total << " ms from the hit reaching Tonquill to its MIDI and sample leaving." << "\n\nAudio in: "
        << ms1 (d.B) << " ms\n";
    if (! in.standalone)
        tip << "FX ring: " << ms1 (d.R) << " ms   (mic track -> instrument)\n";
    tip << "Analysis: " << ms1 (s) << " ms   (short window)\nIdentity: " << ms1 (i) << " ms   (this " << typeName << ", "
        << (n + 1) << " frames - TYPE + SPEED)\nQueue: " << ms1 (d.Q) << " ms\nAudio out: " << ms1 (d.B) << " ms\n\n"
        << (in.standalone ? "TIP: standalone talks to the interface directly, so this is the whole software chain."
                          : "TIP: your INTERFACE's driver latency is on top of this - no plugin can see it. Read it in the "
                            "DAW's audio settings, or measure the whole chain with a loopback recording.");
    r.tooltip = tip;
    return r;
}

juce::String streamWarningText (double hostRate, double recorderRate, bool capturing, double ratio)
{
    juce::String w;
    // A recorder that has not started yet has no rate to compare.
    if (hostRate > 0.0 && recorderRate > 0.0 && std::abs (hostRate - recorderRate) > 1.0)
        w << "\n\nSAMPLE RATE MISMATCH - the voice stream is at " << juce::String (recorderRate / 1000.0, 1)
          << "k while the host runs at " << juce::String (hostRate / 1000.0, 1)
          << "k. Timing is corrected for it, but check the FX and the host agree.";
    // A ratio of 0 or less counts as not measured and raises no warning; 0.98 and 1.02 themselves
    // still pass.
    if (capturing && (ratio > 1.02 || (ratio > 0.0 && ratio < 0.98)))
        w << "\n\nWRONG RATE - more than one Tonquill Audio Send may be feeding this instance. Note placement corrects "
             "for it, but the audio itself is wrong.";
    return w;
}

ClipAdvice clipAdvice (float peakDb, bool autoGain, float gainDb)
{
    // The cut that brings the peak to -6 dB, but at least 3 dB: a peak of 0 asks for 6, a peak of
    // -4 asks for 3.
    const float x = juce::jmax (peakDb + 6.0f, 3.0f);
    if (autoGain)
        return { 0.0f, "Clipping - Auto-Gain is driving it. Turn Auto-Gain off to set the level by hand." };
    ClipAdvice a;
    // Gain is taken to go no lower than -12 dB, so gainDb + 12 is all it can give. With a peak of
    // 0, gain 0 covers the 6 dB; gain -10 can give just 2, so the advice turns to the interface.
    a.reduceDb = juce::jmin (x, juce::jmax (gainDb + 12.0f, 0.0f));
    if (a.reduceDb >= x - 0.05f)
        a.text = "Clipping - lower Gain by about " + juce::String (roundTiesEven (a.reduceDb)) + " dB";
    else if (gainDb > 0.5f)
        a.text = "Clipping - lower Gain to 0 dB, then turn your interface down";
    else
        a.text = "Clipping before Tonquill - turn your interface's input down about " + juce::String (roundTiesEven (x)) + " dB";
    return a;
}

juce::String calibrationStatusText (const VoiceProfile* profile)
{
    if (profile == nullptr || ! profile->hasAllVowels())
        return "No voice profile - CALIBRATE measures your own formant range";
    // One vowel without repetitions or formants clears this, and the fixed ranges below are shown
    // in place of limits spoiled by a zero.
    bool all = true;
    float f1Lo = 1.0e9f, f1Hi = 0.0f, f2Lo = 1.0e9f, f2Hi = 0.0f;
    int templates = 0;
    for (const auto& v : profile->vowels)
    {
        all = all && v.reps > 0 && v.f1 > 0.0f && v.f2 > 0.0f;
        f1Lo = juce::jmin (f1Lo, v.f1);
        f1Hi = juce::jmax (f1Hi, v.f1);
        f2Lo = juce::jmin (f2Lo, v.f2);
        f2Hi = juce::jmax (f2Hi, v.f2);
        for (const auto& r : v.registers)
            templates += r.reps > 0 && r.shape[0] > 0.0f ? 1 : 0;
    }
    double a = 250, b = 900, c = 700, d = 2500;
    if (all)
    {
        // The measured range is widened by 12% at both ends, and hz then cuts the fraction: a
        // lowest F1 of 300 shows as 267, a highest of 805 as 901.
        a = f1Lo / 1.12;
        b = f1Hi * 1.12;
        c = f2Lo / 1.12;
        d = f2Hi * 1.12;
    }
    const auto hz = [] (double v) { return juce::String (static_cast<int> (v)); };
    juce::String s;
    s << "F1 " << hz (a) << "-" << hz (b) << "  F2 " << hz (c) << "-" << hz (d) << " Hz  |  "
      << (templates > 0 ? juce::String (templates) + " tmpl" : juce::String ("no tmpl"))
      << (profile->haveLevels ? "  floor " + juce::String (roundTiesEven (profile->noiseFloorDb)) + " dB"
                              : juce::String ("  no level cal"));
    return s;
}

const std::array<CorrectionPreset, 6>& correctionPresets()
{
    // Names and order match the items of tunePresetBox, whose ids run from 1 to 6, so a row added
    // or moved here has to change there too.
    static const std::array<CorrectionPreset, 6> rows { { { "Natural", { 55, 40, 50, 40, 5 } },
                                                          { "Flat holds", { 100, 5, 0, 0, 7 } },
                                                          { "Hard tune", { 100, 5, 0, 0, 3 } },
                                                          { "Expressive", { 40, 90, 70, 70, 5 } },
                                                          { "Smooth glides", { 70, 140, 90, 30, 9 } },
                                                          { "No correction", { 0, 40, 50, 40, 5 } } } };
    return rows;
}

int scaleMaskForId (int scaleId) noexcept
{
    // Same order as the items of keyScaleBox. Id 2, Major, is 2741 = 1 + 4 + 16 + 32 + 128 + 512 +
    // 2048, which sets bits 0, 2, 4, 5, 7, 9 and 11, the semitones above the root.
    static const int masks[] = { 4095, 2741, 1453, 2477, 1709, 1717, 661, 1193 };
    return scaleId >= 1 && scaleId <= 8 ? masks[scaleId - 1] : 4095;
}

} // namespace tq
