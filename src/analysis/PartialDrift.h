#pragma once

// How far a held tone's partials drift apart: two voices of one key sounding together (a string
// let go and bowed again while the first still rings) move each partial on its own, where a
// vibrato or a swell moves them all alike.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace tq
{

class PartialDrift
{
public:
    // Blocks of `block` samples of the input, as `InputLevels` reads its levels.
    PartialDrift (const float* input, std::int64_t count, double rate, int block);
    ~PartialDrift();

    // Block k's drift for a tone of `hz`: its strong partials' frequencies (read from their phase
    // advance over one block) over their harmonic numbers, the magnitude-weighted mean distance
    // from their mean in cents, averaged over the block and its two neighbours; -1 where a block
    // shows fewer than three partials of `hz` or lies outside the input.
    double at (int k, double hz);

    // The share of block k's strong partials (by magnitude) on odd harmonics of `hz`: near none
    // where the tone sounds an octave over it. -1 where the block lies outside the input.
    double oddShare (int k, double hz);

private:
    double raw (int k, double hz, double* odd = nullptr);

    const float* input;
    std::int64_t count;
    double rate;
    int block, size;
    std::vector<float> window, buffer, previous;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::map<int, double> known;  // raw drifts read at `knownHz`
    double knownHz = 0.0;
};

} // namespace tq
