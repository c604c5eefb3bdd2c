// Visualizer frames at 420 x 220 and pixel scale 2: one tick plus one paint of each view, and
// six Wave windows with the header scope in one frame (the frame budget is 8 ms).

#include "BenchGui.h"
#include "app/AppSettings.h"
#include "editor/header/HeaderScope.h"
#include "pianoroll/visualizer/Oscilloscope.h"
#include "processor/block/ProcessorBlockState.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace tq;

// A two-note output pushed block by block into both rings.
struct OutputFeed
{
    // BenchWindow keeps a raw pointer to this object, so the feed must outlive every window built
    // on it.
    std::unique_ptr<MeterFeeds> feeds = std::make_unique<MeterFeeds>();
    // 705 samples at 44.1 kHz last 15.99 ms, which matches the 16 ms the benchmarks advance the
    // clock by for each frame.
    std::vector<float> block = std::vector<float> (705);
    // Samples pushed so far. It carries the phase over from block to block: the second block
    // starts at t = 705 / 44100, so the sines have no jump at the seam.
    long long written = 0;

    void push()
    {
        for (size_t i = 0; i < block.size(); ++i)
        {
            const double t = static_cast<double> (written + static_cast<long long> (i)) / 44100.0;
            block[i] = static_cast<float> (0.3 * std::sin (2.0 * 3.14159265358979 * 110.0 * t) + 0.3 * std::sin (2.0 * 3.14159265358979 * 165.0 * t));
        }
        feeds->scopeRingLeft.push (block.data(), static_cast<int> (block.size()));
        feeds->scopeRingRight.push (block.data(), static_cast<int> (block.size()));
        written += static_cast<long long> (block.size());
        // These match the two sines above, 110 Hz as the lowest and 165 Hz as the highest and
        // latest, so the reported notes agree with the signal in the rings.
        feeds->lowestHeldNoteFrequency.store (110.0f);
        feeds->highestHeldNoteFrequency.store (165.0f);
        feeds->latestNoteFrequency.store (165.0f);
    }
};

// A window on a parent that counts as showing, fed from `feed`, with a stepped clock.
struct BenchWindow
{
    BenchWindow (OutputFeed& feed, SteppedRollClock& clock, int view)
    {
        v.feeds = feed.feeds.get();
        v.clock = &clock;
        v.viewMode = view;
        v.setBounds (0, 0, 420, 220);
        parent.setBounds (0, 0, 1200, 800);
        parent.addAndMakeVisible (v);
        v.xySettings.persist = 0.6f;
        v.xySettings.glow = 1.5f;
        v.chordPitches = [] { return std::vector<double> { 57.0, 61.0, 64.0, 69.0 }; };
        // The lambda captures this, so a BenchWindow must not move once built; the six-window
        // benchmark therefore holds them through unique_ptr.
        v.playheadBeat = [this] { return beat; };
        // Hits lie on every quarter of a beat in the range after `from` up to and including `to`,
        // so adjoining ranges never report one twice. From 1.1 to 1.6 the loop starts at 1.0,
        // skips it, and returns 1.25 and 1.5.
        v.grooveHitsBetween = [] (double from, double to)
        {
            std::vector<Oscilloscope::GrooveHit> hits;
            for (double b = std::floor (from * 4.0) / 4.0; b <= to; b += 0.25)
                if (b > from)
                    hits.push_back ({ static_cast<float> (b - std::floor (b)), 0.8f, b, b + 0.2 });
            return hits;
        };
        v.sustain = true;
    }

    void frame (juce::Image& image, SteppedRollClock& clock)
    {
        // Each frame moves 0.032 beat, which is 120 beats a minute against the 16 ms clock step.
        beat += 16.0 / 500.0;
        // The caller has already advanced the clock. Windows can share one, so advancing it here
        // would step it once per window instead of once per frame.
        juce::ignoreUnused (clock);
        v.tick();
        juce::Graphics g (image);
        // Painting uses the 420 x 220 logical size; the scale fills the 840 x 440 image.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        v.paint (g);
    }

    juce::Component parent;
    Oscilloscope v { nullptr };
    double beat = 0.0;
};

void BM_VisualizerViewTickAndPaint (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq_visualizer_bench");
    OutputFeed feed;
    SteppedRollClock clock;
    clock.pointerOver = state.range (1) != 0;  // with the hover strip and its controls
    BenchWindow w (feed, clock, static_cast<int> (state.range (0)));
    juce::Image image (juce::Image::ARGB, 840, 440, true);
    for (auto _ : state)
    {
        // Synthesising the block is inside the timed loop, so its 705 samples of two sines are
        // part of the measured time.
        feed.push();
        clock.advance (16.0);
        w.frame (image, clock);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.SetLabel (Oscilloscope::getViewModeName (static_cast<int> (state.range (0))).toStdString());
}
// The first argument picks the view and the second the pointer state, giving eight runs.
BENCHMARK (BM_VisualizerViewTickAndPaint)
    ->ArgsProduct ({ { Oscilloscope::wave, Oscilloscope::xy, Oscilloscope::groove, Oscilloscope::chord }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);

void BM_SixWavesAndHeaderScope (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq_visualizer_bench");
    AppSettings::getInstance().headerScopeLock = true;
    OutputFeed feed;
    SteppedRollClock clock;
    clock.pointerOver = false;
    // Declared after the feed and clock, so the windows are destroyed before what they point to.
    std::vector<std::unique_ptr<BenchWindow>> windows;
    for (int i = 0; i < 6; ++i)
        windows.push_back (std::make_unique<BenchWindow> (feed, clock, Oscilloscope::wave));
    HeaderScope scope;
    scope.setBounds (0, 0, 160, 24);
    scope.badgeText = "PLAYING";
    juce::Image image (juce::Image::ARGB, 840, 440, true), header (juce::Image::ARGB, 320, 48, true);
    for (auto _ : state)
    {
        feed.push();
        clock.advance (16.0);
        // One push and one clock step serve all six windows; they paint over each other in the
        // same image.
        for (auto& w : windows)
            w->frame (image, clock);
        HeaderScopeFeed f;
        f.ring = &feed.feeds->scopeRingLeft;
        f.lowestFrequency = 110.0f;
        f.highestFrequency = f.latestFrequency = 165.0f;
        // The feed's two notes as MIDI pitches: 110 Hz is 45, and 165 Hz is 45 + 12 * log2(1.5),
        // about 52.01955.
        f.soundingPitches = { 45.0, 52.0195500087 };
        f.nowMs = clock.nowMs;
        scope.tickWith (f);
        juce::Graphics g (header);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        scope.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
BENCHMARK (BM_SixWavesAndHeaderScope)->Unit (benchmark::kMicrosecond);

} // namespace
