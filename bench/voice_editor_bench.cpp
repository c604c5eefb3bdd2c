// Costs of the editor's voice work on the message thread: printing a long take's routes into
// controller lanes (target: a 3-minute take at hop 128, 48 kHz, three routes under 50 ms) and
// one feedback check on the probe rings (target: under 1 ms).

#include "editor/timer/VoiceInputWatch.h"
#include "voice/engine/VoiceRoutePrint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

using namespace tq;

// 180 s at 48 kHz, one frame per 128 samples, at 120 BPM: a sung phrase with moving features.
std::vector<TrackPoint> threeMinuteTake()
{
    const int frames = 180 * 48000 / 128;
    std::vector<TrackPoint> take (static_cast<size_t> (frames));
    for (int i = 0; i < frames; ++i)
    {
        auto& p = take[static_cast<size_t> (i)];
        const double seconds = i * 128.0 / 48000.0;
        p.beat = seconds * 2.0;
        p.pitch = 60.0f + 5.0f * static_cast<float> (std::sin (seconds * 0.7));
        p.clarity = 0.9f;
        p.rms = 0.05f + 0.04f * static_cast<float> (std::sin (seconds * 3.1));
        p.peak = p.rms * 1.4f;
        p.growl = 0.5f + 0.5f * static_cast<float> (std::sin (seconds * 1.3));
        p.clip = 0.5f + 0.5f * static_cast<float> (std::sin (seconds * 2.3));
        p.punch = (i % 400) == 0 ? 1.0f : 0.0f;
    }
    return take;
}

void BM_PrintVoiceToLanes (benchmark::State& state)
{
    const auto take = threeMinuteTake();
    VoiceTracker tracker;
    tracker.pressureEnabled = false;
    tracker.slideFromBrightness = false;
    tracker.growlRouteOn = true;
    tracker.growlTarget = 16;
    tracker.clipRouteOn = true;
    tracker.clipTarget = 17;
    tracker.punchRouteOn = true;
    tracker.punchTarget = 18;
    VoiceRouteSpacings spacings;
    spacings.exprSpacingMs = 8;
    const int perBeat = computeVoiceTimingWindows (120.0, spacings, tracker).defaultPerBeat;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto sequence = std::make_unique<NoteSequence>();
        state.ResumeTiming();
        benchmark::DoNotOptimize (printVoiceToLanes (*sequence, take, tracker, spacings, perBeat, 120.0));
        state.PauseTiming();
        sequence.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * static_cast<std::int64_t> (take.size()));
}
BENCHMARK (BM_PrintVoiceToLanes)->Unit (benchmark::kMillisecond);

void BM_FeedbackCheck (benchmark::State& state)
{
    auto meters = std::make_unique<MeterFeeds>();
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> u (-0.1f, 0.1f);
    for (int i = 0; i < MeterFeeds::kScopePoints; ++i)
    {
        meters->scopeOutput[static_cast<size_t> (i)] = u (rng);
        meters->scopeVoice[static_cast<size_t> (i)] = u (rng);
    }
    const std::uint32_t counter = 100000;
    for (auto _ : state)
        benchmark::DoNotOptimize (feedbackCorrelationPeak (meters->scopeVoice.data(), meters->scopeOutput.data(), counter));
}
BENCHMARK (BM_FeedbackCheck)->Unit (benchmark::kMicrosecond);

} // namespace
