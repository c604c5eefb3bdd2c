/*
 * Runs samples in place through gain, low-pass, high-pass and an optional dynamics curve. The
 * constructor turns the settings into coefficients once; process then carries filter and envelope
 * state from call to call, so the blocks of a file must arrive in order.
 */
#include "voice/files/OfflineChain.h"

#include "voice/engine/VoiceInputFilter.h"

#include <algorithm>
#include <cmath>

namespace tq
{

std::array<float, 65> OfflineChainSettings::identityCurve() noexcept
{
    std::array<float, 65> c {};
    for (int i = 0; i < 65; ++i)
        c[static_cast<size_t>(i)] = static_cast<float>(i) / 64.0f;
    return c;
}

// Raising a peak of 0.089 to 0.89 takes 20 dB; one of 0.00089 would need 60 and gets 40.
float levelingGainDb(float filePeak, float targetPeak) noexcept
{
    if (! (std::isfinite(filePeak) && filePeak > 0.0f && std::isfinite(targetPeak) && targetPeak > 0.0f))
        return 0.0f;
    const float db = 20.0f * std::log10(targetPeak / filePeak);
    return std::clamp(db, -kMaxLevelingDb, kMaxLevelingDb);
}

float OfflineChain::Biquad::run(float x) noexcept
{
    if (! on)
        return x;
    // The coefficients are already normalised, so the output needs no division.
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

OfflineChain::OfflineChain(const OfflineChainSettings& s, double rate) noexcept
{
    const double d = s.autoGain ? s.appliedGainDb : s.gainDb;
    gain = d <= -100.0 ? 0.0f : static_cast<float>(std::pow(10.0, 0.05 * d));

    if (s.lpfHz >= 1000.0f)
    {
        // The limit keeps the cutoff below half the sample rate.
        designVoiceInputBiquad(lowPass, false, std::min(static_cast<double>(s.lpfHz), 0.45 * rate), rate);
        lowPass.on = true;
    }
    if (s.hpfHz >= 30.0f)
    {
        designVoiceInputBiquad(highPass, true, s.hpfHz, rate);
        highPass.on = true;
    }

    curveOn = s.curveEnabled;
    curve = s.curve;
    // Share of the gap closed per sample; at 48000 Hz this is about 1 / 2880.
    release = static_cast<float>(1.0 - std::exp(-1.0 / (0.06 * rate)));
}

void OfflineChain::process(float* x, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        float v = highPass.run(lowPass.run(x[i] * gain));
        if (curveOn)
        {
            float e = std::abs(v);
            if (e <= envelope)
                e = envelope + (e - envelope) * release;  // instant attack, 60 ms release
            envelope = e;
            // The floor of 0.001 matches -60 dB and keeps the division below away from zero.
            const float level = std::max(e, 0.001f);
            const float db = std::max(20.0f * std::log10(level), -60.0f);
            const float q = std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f) * 64.0f;
            // Stopping at 63 leaves a right-hand neighbour: at 0 dB, q is 64 and the fraction of 1
            // lands on the last point.
            const int k = std::min(static_cast<int>(q), 63);
            const float c = curve[static_cast<size_t>(k)] + (curve[static_cast<size_t>(k + 1)] - curve[static_cast<size_t>(k)]) * (q - static_cast<float>(k));
            const float outDb = 60.0f * c - 60.0f;
            const float g = outDb <= -100.0f ? 0.0f : std::pow(10.0f, outDb / 20.0f);
            // With the identity curve, a level of 0.1 maps to -20 dB and back to 0.1, a factor of
            // 1. Boost ends at 8 times, about 18 dB.
            v *= std::clamp(g / level, 0.0f, 8.0f);
        }
        x[i] = v;
    }
}

}  // namespace tq
