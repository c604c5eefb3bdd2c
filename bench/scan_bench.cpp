// Costs of the audio scan: decoding and analysing a 3-minute 44.1 kHz stereo WAV at FFT 512
// (target 2 s) and in "BLEND" (8 s), stretching 3 minutes (1.5 s), one fine analysis of a
// 2560-pixel view (150 ms) and the monitor mix of a 512-sample block (20 us). Unoptimised
// builds use 10-second files.

#include "analysis/ScanDecode.h"
#include "analysis/SpectralAnalysis.h"
#include "analysis/TimeStretch.h"
#include "processor/scan/SpectralAnalyzer.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using namespace tq;

constexpr double kRate = 44100.0;
#ifdef NDEBUG
constexpr double kSeconds = 180.0;
#else
constexpr double kSeconds = 10.0;
#endif

// Notes of a melody over a bass line, a little noise: a busy spectrum.
std::vector<float> music (double seconds, double phaseShift)
{
    const int n = static_cast<int> (seconds * kRate);
    std::vector<float> out (static_cast<size_t> (n));
    juce::Random random (3);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / kRate;
        const int step = static_cast<int> (t * 4.0);
        const double melody = 220.0 * std::pow (2.0, ((step * 5) % 12) / 12.0);
        const double bass = 55.0 * std::pow (2.0, ((step / 4 * 7) % 12) / 12.0);
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin (2.0 * M_PI * melody * h * t + phaseShift) / h + 0.5 * std::sin (2.0 * M_PI * bass * h * t) / h;
        out[static_cast<size_t> (i)] = static_cast<float> (0.15 * v + 0.01 * (random.nextFloat() - 0.5f));
    }
    return out;
}

const juce::File& stereoWav()
{
    static const juce::TemporaryFile temporary (".wav");  // removed at exit
    static const juce::File file = []
    {
        const auto f = temporary.getFile();
        const auto left = music (kSeconds, 0.0), right = music (kSeconds, 0.7);
        juce::AudioBuffer<float> buffer (2, static_cast<int> (left.size()));
        std::copy (left.begin(), left.end(), buffer.getWritePointer (0));
        std::copy (right.begin(), right.end(), buffer.getWritePointer (1));
        f.deleteFile();
        juce::WavAudioFormat wav;
        auto stream = f.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), kRate, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return f;
    }();
    return file;
}

// Decoding and analysis as the loader runs them, for an FFT detail (4 = 512, 5 = "BLEND").
void BM_ScanDecodeAndAnalyse (benchmark::State& state)
{
    const int detail = static_cast<int> (state.range (0));
    const auto& file = stereoWav();
    for (auto _ : state)
    {
        ScanDecodeRequest request;
        request.path = file.getFullPathName();
        auto decoded = decodeScanSource (request, nullptr);
        SpectralSourceContext c;
        c.fftDetail = detail;
        c.fftSize = spectralFftSize (detail);
        c.fftOrder = spectralFftOrder (detail);
        c.hop = spectralHop (c.fftSize, 2);
        c.multiResolution = detail == kBlendDetail;
        c.sampleRate = decoded.sampleRate;
        SpectralAnalysisOutput out;
        const bool ok = analyseContext (decoded.mono.data(), static_cast<int> (decoded.mono.size()), c, out, nullptr, nullptr);
        if (! ok)
            state.SkipWithError ("analysis failed");
        benchmark::DoNotOptimize (dominantPitchOf (out));
        state.counters["columns"] = out.frames;
    }
    state.counters["seconds of audio"] = kSeconds;
}
BENCHMARK (BM_ScanDecodeAndAnalyse)->Arg (4)->Arg (kBlendDetail)->Unit (benchmark::kMillisecond)->Iterations (1);

void BM_ScanWsola (benchmark::State& state)
{
    const auto input = music (kSeconds, 0.0);
    for (auto _ : state)
    {
        auto out = timeStretchWsola (input, 140.0 / 120.0, nullptr);
        benchmark::DoNotOptimize (out.data());
    }
    state.counters["seconds of audio"] = kSeconds;
}
BENCHMARK (BM_ScanWsola)->Unit (benchmark::kMillisecond)->Iterations (1);

// One fine analysis of a 2560-pixel view of 8 beats at FFT 2048 or 1024 (the FFT order is the
// argument): about 5,000 columns, one a pixel over the view and half a view on each side.
void BM_ScanFineAnalysis (benchmark::State& state)
{
    const int order = static_cast<int> (state.range (0));
    auto context = std::make_shared<SpectralSourceContext>();
    context->samples = std::make_shared<const std::vector<float>> (music (std::min (kSeconds, 30.0), 0.0));
    context->sampleCount = static_cast<int> (context->samples->size());
    context->sampleRate = kRate;
    context->fftSize = 1 << order;
    context->fftOrder = order;
    context->hop = context->fftSize / 4;
    SpectralAnalysisSnapshot coarse;
    coarse.columnBeats = context->hop / kRate * 2.0;
    coarse.source = context;
    const FineView view { 4.0, 12.0, 2560 };
    const auto plan = planFineAnalysis (coarse, view);
    if (! plan)
    {
        state.SkipWithError ("no fine plan");
        return;
    }
    SpectralPassSettings settings;
    settings.sampleRate = kRate;
    settings.fftSize = context->fftSize;
    settings.fftOrder = order;
    settings.hop = plan->hop;
    settings.sampleOffset = plan->start;
    settings.wantLevels = false;  // as the fine-detail thread runs it
    settings.parallel = true;
    for (auto _ : state)
    {
        // as the fine-detail thread runs it: a copy of the samples, then the analysis
        const std::vector<float> part (context->samples->begin() + plan->start,
                                       context->samples->begin() + plan->start + plan->length);
        SpectralAnalysisOutput out;
        analyseSignal (part.data(), plan->length, settings, out, nullptr, nullptr, *context);
        state.counters["columns"] = out.frames;
    }
    state.counters["hop"] = plan->hop;
}
BENCHMARK (BM_ScanFineAnalysis)->Arg (11)->Arg (10)->Unit (benchmark::kMillisecond);

// The monitor mix of one 512-sample stereo block from a loaded layer.
void BM_ScanMonitorBlock (benchmark::State& state)
{
    SpectralAnalyzer analyzer;
    analyzer.fftDetail = 4;
    analyzer.loadSource (stereoWav().getFullPathName(), 120.0, 0.0);
    while (analyzer.isLoading())
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    juce::AudioBuffer<float> block (2, 512);
    double beat = 1.0;
    const double beatsPerSample = 2.0 / kRate;
    for (auto _ : state)
    {
        block.clear();
        analyzer.mixMonitor (block, 512, beat, beatsPerSample);
        beat += 512 * beatsPerSample;
        if (beat > kSeconds)
            beat = 1.0;
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
}
BENCHMARK (BM_ScanMonitorBlock)->Unit (benchmark::kMicrosecond);

} // namespace
