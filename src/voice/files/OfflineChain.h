#pragma once

// The input chain as the offline analysis of a file runs it: a fixed gain (the automatic gain
// does not adapt), the low-pass and high-pass biquads and the envelope-driven dynamics curve,
// with fresh state.

#include <array>
#include <functional>

namespace tq
{

class VoiceAnalyser;

// The live chain's settings, copied when an analysis starts.
struct OfflineChainSettings
{
    float gainDb = 0.0f;  // manual gain, used while autoGain is off; -100 or below mutes
    bool autoGain = false;
    float appliedGainDb = 0.0f;  // the gain the automatic control had reached
    float hpfHz = 55.0f;         // runs from 30 Hz
    float lpfHz = 0.0f;          // runs from 1000 Hz, at most 0.45 x the rate
    // Above 0 the input is levelled instead of taking the fixed gain: scaled so the file's peak
    // sits here (see levelingGainDb). A file has no input gain a user would set for it.
    float levelPeak = 0.0f;
    bool curveEnabled = true;
    // As the live analyser hears it, for the trigger pads: the late shape measured too, and above
    // 0 the live analyser's pitch decimation instead of the file analysis's own.
    bool lateShape = false;
    int decimation = 0;
    std::array<float, 65> curve = identityCurve();  // dynamics transfer curve, 0..1 over -60..0 dB
    // Copies the recorder's pending analyser settings (formant bounds, templates ...) into an analyser.
    std::function<void(VoiceAnalyser&)> applyFormantSettings;

    static std::array<float, 65> identityCurve() noexcept;
};

// Where a printed file's peak is put: where Auto-Gain puts a singer's loudest moment.
constexpr float kFilePrintPeak = 0.89f;
constexpr float kMaxLevelingDb = 40.0f;

// The gain (dB) that moves a file's peak to targetPeak, within +-kMaxLevelingDb; 0 for a silent
// file or a peak that is no number.
float levelingGainDb(float filePeak, float targetPeak) noexcept;

class OfflineChain
{
public:
    OfflineChain(const OfflineChainSettings& settings, double sampleRate) noexcept;
    void process(float* samples, int count) noexcept;

private:
    struct Biquad
    {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        bool on = false;
        float run(float x) noexcept;
    };

    float gain = 1.0f;
    Biquad lowPass, highPass;
    bool curveOn = false;
    std::array<float, 65> curve {};
    float envelope = 0.0f, release = 0.0f;
};

}  // namespace tq
