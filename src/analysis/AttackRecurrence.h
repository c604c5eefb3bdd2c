#pragma once

// Where a held tone's attack sounds again: a string bowed again while it rings repeats the way
// its partials' balance moved as the stroke began, which the tone it takes over from, held on,
// does not repeat.

#include <cstdint>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace tq
{

class AttackRecurrence
{
public:
    AttackRecurrence (const float* input, std::int64_t count, double rate);
    ~AttackRecurrence();

    // Within a note of `hz` sounding from `begins` to `ends` (seconds), the moment 250 ms or more
    // after its start and 200 ms or more before its end where its attack sounds again: the
    // balance of partials 1 to 4 (each one's level against their mean, every 5 ms in a window of
    // about 23 ms) over 150 ms from 50 ms after it lies within half the note's usual distance from
    // that of the attack (the same stretch from the note's start, which may lie 30 ms early or
    // 50 ms late), the usual one (the median over the moments asked about) being 1 dB or more;
    // the nearest such moment, when none 100 ms or more from it comes within half way from its
    // distance to that limit (a loop or a steady vibrato comes back near the attack again and
    // again). -1 when there is none.
    double find (double begins, double ends, double hz);

private:
    std::vector<double> balanceAt (double t, double hz);

    const float* input;
    std::int64_t count;
    double rate;
    int size;
    std::vector<float> window, buffer;
    std::unique_ptr<juce::dsp::FFT> fft;
};

} // namespace tq
