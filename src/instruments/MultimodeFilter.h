#pragma once

// Per-voice stereo filter with an input drive stage: two- and four-pole low-, high- and
// band-pass, notch, peak and two feedback combs. One sample of one channel per call;
// channel 0 is left, 1 right. The owner smooths the cutoff; the filter does not.

#include <cstdint>
#include <vector>

namespace tq
{

class MultimodeFilter
{
public:
    enum Type : std::int32_t
    {
        lowPass12 = 0,
        lowPass24 = 1,
        highPass12 = 2,
        bandPass12 = 3,
        notch = 4,
        highPass24 = 5,
        bandPass24 = 6,
        peak = 7,
        combPlus = 8,
        combMinus = 9,
    };

    static constexpr int numTypes = 10;

    // Label shown for a filter type; empty for values outside 0..9.
    static const char* typeLabel(int type) noexcept;

    MultimodeFilter() = default;

    // Stores the rate, sizes the comb lines for a 20 Hz delay and resets every memory.
    void prepare(double newSampleRate);

    // Zeroes both stages, both comb lines and the write positions.
    void reset() noexcept;

    // Clamps to 20..20000 Hz; marks the coefficients stale only when the value changed.
    void setCutoff(double hz) noexcept;

    // Clamps to 0..1 and refreshes the shaper constants when needed; returns tanh(driveK).
    double setDrive(double amount) noexcept;

    float processSample(float x, int channel) noexcept;

    double getCutoff() const noexcept { return cutoff; }
    double getDrive() const noexcept { return drive; }
    bool isDirty() const noexcept { return dirty; }
    int getCombLineLength() const noexcept { return static_cast<int>(combLine[0].size()); }

    double combDelay = 2.0;
    double combFeedback = 0.25;
    double sampleRate = 44100.0;
    std::int32_t type = lowPass12;
    double cutoff = 20000.0;
    double resonance = 0.0;
    double drive = 0.0;
    double driveK = 1.0;
    double driveNorm = 0.0;
    bool enabled = false;
    bool dirty = true;
    double g = 0.0;
    double k = 2.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double b1 = 0.0, b2 = 0.0, b3 = 0.0;

private:
    void updateCoefficients() noexcept;

    double stage1[2][2] = {};
    double stage2[2][2] = {};
    std::vector<float> combLine[2];
    std::int32_t combWrite[2] = {};
};

}  // namespace tq
