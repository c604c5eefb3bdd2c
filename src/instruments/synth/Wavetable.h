#pragma once

// A named, immutable table of single-cycle frames for the synth's oscillators. Each frame is
// kept as eight band-limited levels (level L holds harmonics 1 to 256 >> L) plus, for
// drawing and saving, the frames with harmonics up to 1023. Built on the message thread;
// the audio thread only reads finished tables.

#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace tq
{

class Wavetable;

// Builds factory wavetable kind (clamped to 0..17).
std::unique_ptr<Wavetable> buildFactoryWavetable(int kind);

// The factory table of that kind, built once and shared while anyone holds it (tables never
// change after they are built).
std::shared_ptr<Wavetable> sharedFactoryWavetable(int kind);

class Wavetable
{
public:
    static constexpr int frameSize = 2048;
    static constexpr int numLevels = 8;
    static constexpr int maxFrames = 256;

    using Spectrum = std::vector<std::complex<double>>;  // frameSize bins

    // One zeroed frame, no raw data.
    Wavetable();
    ~Wavetable();

    Wavetable(const Wavetable&) = delete;
    Wavetable& operator=(const Wavetable&) = delete;

    // From per-frame spectra; bin h and its mirror frameSize - h hold harmonic h.
    static std::unique_ptr<Wavetable> generate(const std::vector<Spectrum>& spectra, const juce::String& name);

    // From whole frames of frameSize samples; a trailing partial frame is ignored.
    static std::unique_ptr<Wavetable> fromFrames(const float* samples, std::size_t count, const juce::String& name);

    // One frame per basic shape: 0 Sine, 1 Saw, 2 Triangle, 3 Square, 4 Pulse (width 0.25).
    static std::unique_ptr<Wavetable> basicShape(int index);

    // Cubic read of frame 0 at a level clamped to 0..7.
    float sampleAt(double phase, int level) const noexcept;

    int getNumFrames() const noexcept { return numFrames; }
    const juce::String& getName() const noexcept { return name; }

    // frameSize samples of one level of one frame; 32-byte aligned.
    const float* getLevel(int frame, int level) const noexcept
    {
        return levels + (static_cast<std::size_t>(frame) * numLevels + static_cast<std::size_t>(level)) * frameSize;
    }

    // The unfiltered frames, frameSize samples each (empty for a new table).
    const std::vector<float>& getRaw() const noexcept { return raw; }

    // Highest harmonic kept in a level.
    static constexpr int harmonicsInLevel(int level) noexcept { return 256 >> level; }

    // Level whose harmonics stay below Nyquist for a phase increment in cycles per sample.
    static int levelForIncrement(double inc) noexcept;

    // Cubic reads of two frames at the same phase, crossfaded by mix (0: first, 1: second).
    static float readCubicBlend(const float* d, const float* e, double phase, float mix) noexcept
    {
        const double y = phase * frameSize;
        const double fl = y >= 0.0 ? static_cast<double>(static_cast<long long>(y)) : std::floor(y);
        const int i = static_cast<int>(static_cast<long long>(fl) & (frameSize - 1));
        const float t = static_cast<float>(y - fl);
        const int i0 = (i - 1) & (frameSize - 1), i2 = (i + 1) & (frameSize - 1), i3 = (i + 2) & (frameSize - 1);
        // The cubic is linear in its samples: blending the samples first gives the blend of the reads.
        const float p0 = d[i0] + (e[i0] - d[i0]) * mix;
        const float p1 = d[i] + (e[i] - d[i]) * mix;
        const float p2 = d[i2] + (e[i2] - d[i2]) * mix;
        const float p3 = d[i3] + (e[i3] - d[i3]) * mix;
        return ((((p1 - p2) * 1.5f + (p3 - p0) * 0.5f) * t + (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3)) * t
                + (p2 - p0) * 0.5f) * t
               + p1;
    }

    // Catmull-Rom read of one level at a phase (wrapped into 0..1).
    static float readCubic(const float* d, double phase) noexcept
    {
        const double y = phase * frameSize;
        const double fl = y >= 0.0 ? static_cast<double>(static_cast<long long>(y)) : std::floor(y);
        const int i = static_cast<int>(static_cast<long long>(fl) & (frameSize - 1));
        const float t = static_cast<float>(y - fl);
        const float p0 = d[(i - 1) & (frameSize - 1)];
        const float p1 = d[i];
        const float p2 = d[(i + 1) & (frameSize - 1)];
        const float p3 = d[(i + 2) & (frameSize - 1)];
        return ((((p1 - p2) * 1.5f + (p3 - p0) * 0.5f) * t + (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3)) * t
                + (p2 - p0) * 0.5f) * t
               + p1;
    }

private:
    friend std::unique_ptr<Wavetable> buildFactoryWavetable(int kind);

    void allocate(int frames);
    float* levelData(int frame, int level) noexcept
    {
        return levels + (static_cast<std::size_t>(frame) * numLevels + static_cast<std::size_t>(level)) * frameSize;
    }

    juce::String name;
    int numFrames = 0;
    float* levels = nullptr;
    std::vector<float> raw;
};

// In-place radix-2 transform of a power-of-two length; the inverse divides by the length.
void fftInPlace(std::vector<std::complex<double>>& data, bool inverse);

// "Sine", "Saw", "Triangle", "Square", "Pulse", or "?" for any other number.
juce::String oscShapeName(int shape);

// Number of factory wavetables and their names ("Shape Morph" ... "Rectify").
constexpr int numFactoryWavetables = 18;
juce::String factoryWavetableName(int kind);


// Live Wavetable objects in this process (for checks that replaced tables are freed).
int liveWavetableCount() noexcept;

}  // namespace tq
