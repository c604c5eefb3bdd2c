#pragma once

// A real transform of one power-of-two size in place in a buffer of its own, aligned for the
// system FFT library's vector instructions (defined beside the framework's FFT engines, whose
// planner lock it shares). Not valid where the library is missing.

namespace tq
{

class AlignedRealFft
{
public:
    explicit AlignedRealFft (int size);
    ~AlignedRealFft();
    AlignedRealFft (const AlignedRealFft&) = delete;
    AlignedRealFft& operator= (const AlignedRealFft&) = delete;

    bool valid() const noexcept;

    // size + 2 floats: the reals in, bins 0 to size / 2 (re, im) out, and back.
    float* data() noexcept;

    void forward() noexcept;
    // (scaled by 1 / size, as the framework's inverse)
    void inverse() noexcept;

private:
    struct Plans;
    Plans* plans;
};

} // namespace tq
