// One header-scope frame: the capture tick on a locked chord plus the paint at 2x pixels
// (a frame's budget is shared with the Visualizers; target well under 8 ms together).

#include "BenchGui.h"
#include "app/AppSettings.h"
#include "editor/header/HeaderScope.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

using namespace tq;

// Times one scope frame per iteration: synthesise a block of two sines, push it into the ring,
// describe it in a feed, tick the scope and paint it. The ring, the scope, the sample count and
// the clock live across iterations, so the scope follows one unbroken signal. The argument sets
// the lock, 1 for on and 0 for off.
void BM_HeaderScopeTickAndPaint (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq_scope_bench");
    auto& settings = AppSettings::getInstance();
    settings.headerScopeLock = state.range (0) != 0;
    settings.headerScopeStyle = 0;
    ScopeCaptureRing ring;
    HeaderScope scope;
    scope.setBounds (0, 0, 160, 24);
    scope.badgeText = "PLAYING";
    juce::Image image (juce::Image::ARGB, 320, 48, true);
    // 705 samples at 44100 Hz last 15.99 ms, which fits the 16 ms that the clock advances per
    // frame.
    std::vector<float> block (705);
    long long written = 0;
    double now = 0.0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < block.size(); ++i)
        {
            // Counted from the first sample ever written, so the sines continue without a phase
            // jump between blocks.
            const double t = static_cast<double> (written + static_cast<long long> (i)) / 44100.0;
            block[i] = static_cast<float> (0.3 * std::sin (2.0 * 3.14159265358979 * 110.0 * t) + 0.3 * std::sin (2.0 * 3.14159265358979 * 165.0 * t));
        }
        ring.push (block.data(), static_cast<int> (block.size()));
        written += static_cast<long long> (block.size());
        HeaderScopeFeed feed;
        feed.ring = &ring;
        feed.lowestFrequency = 110.0f;
        feed.highestFrequency = feed.latestFrequency = 165.0f;
        // The two tones as MIDI pitches: 110 Hz is 45, and 165 Hz lies 12 * log2(1.5) = 7.01955
        // semitones higher.
        feed.soundingPitches = { 45.0, 52.0195500087 };
        feed.nowMs = now;
        now += 16.0;
        scope.tickWith (feed);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        scope.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
BENCHMARK (BM_HeaderScopeTickAndPaint)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);

} // namespace
