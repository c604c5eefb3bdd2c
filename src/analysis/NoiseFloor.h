#pragma once

// The steady noise under a recording (hiss, a noisy room or line), read from the file itself:
// its quietest stretches where nothing but a flat spectrum sounds, taken as the floor between
// the partials of what plays over it.

#include <cstdint>
#include <vector>

namespace tq
{

struct NoiseFloor
{
    // Per bin 0 .. fftSize / 2, the power a window of `window` samples through a transform of
    // `fftSize` points reads of the noise alone; empty where the recording has no such noise
    // (its quietest stretches are silent or hold a tone).
    std::vector<double> power;
    int window = 0, fftSize = 0;
    double meanSquare = 0.0;  // of the noise's samples
    bool betweenPartials = false;  // read between a tone's partials (no stretch holds the noise alone)

    bool present() const noexcept { return ! power.empty(); }
    // The same floor as another window length and transform read it.
    NoiseFloor resized (int otherWindow, int otherFftSize) const;
};

// Spectral flatness over 60 Hz to 8 kHz of bins 0 .. fftSize / 2 of power `p`: 1 for white
// noise's expected spectrum, near 0 for a tone's.
double spectralFlatness (const double* p, int fftSize, double rate) noexcept;

// The floor of the windows of `window` samples starting every `hop` samples of x, from the
// quietest twentieth of those that sound: where those windows read flat (a spectral flatness of
// 0.2 or more, where a tone or its ringing reads under 0.1), the median over each band of 65
// bins of their mean power; where they hold a tone (the recording never pauses), the floor
// between its partials over windows spread along it, when that reads flat and within 40 dB of
// the median window; else none.
NoiseFloor measureNoiseFloor (const float* x, std::int64_t count, int window, int hop, int fftSize, double rate);

// While one lives, measureNoiseFloor on this thread over the input it names keeps each floor it
// reads and gives it again when asked the same (a scan's passes read the same floor); they go
// with it. The input must not change meanwhile.
class NoiseFloorScope
{
public:
    NoiseFloorScope (const float* input, std::int64_t count);
    ~NoiseFloorScope();
    NoiseFloorScope (const NoiseFloorScope&) = delete;
    NoiseFloorScope& operator= (const NoiseFloorScope&) = delete;

    struct Kept
    {
        int window = 0, hop = 0, fftSize = 0;
        double rate = 0.0;
        NoiseFloor floor;
    };

private:
    friend NoiseFloor measureNoiseFloor (const float*, std::int64_t, int, int, int, double);
    const float* input;
    std::int64_t count;
    std::vector<Kept> kept;
    NoiseFloorScope* outer;
};

// How far the strongest of the partials 1 to 8 of `hz` (below 8 kHz) stands over the floor, in
// dB: the plain window of floor.window samples of x centred on `centre`, through a transform of
// floor.fftSize points, each partial's greatest bin within a quarter of a semitone over the
// floor's power there. Noise alone stands 10 dB over in about one window in a thousand. -120
// without a floor or where the window leaves x.
double partialsOverFloorDb (const float* x, std::int64_t count, double rate, std::int64_t centre, double hz, const NoiseFloor& floor);

// dB a partial stands over the floor (partialsOverFloorDb) while a tone sounds: noise alone does
// so about once in a thousand windows.
inline constexpr double kOverFloorDb = 10.0;

// As partialsOverFloorDb, the floor raised to what the window holds between the partials where
// that stands over it (the median over 60 Hz to 8 kHz of its bins' power over the floor's, when
// over 1): a burst of noise, which lifts every bin, stands no more over it than the noise alone.
double partialsOverWindowNoiseDb (const float* x, std::int64_t count, double rate, std::int64_t centre, double hz, const NoiseFloor& floor);

// Power bins 0 .. fftSize / 2 with the noise's mean power taken off, none under 0. Returns the
// power left.
double takeNoiseOff (double* p, const NoiseFloor& floor) noexcept;

} // namespace tq
