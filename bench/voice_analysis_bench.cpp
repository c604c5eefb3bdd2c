// Costs of the voice analyser: one 512-sample block of a sung vowel at 48 kHz (the live path, at
// the normal hop and the take hop), and three minutes of it at the offline analysis settings
// (ten seconds in unoptimised builds).

#include "voice/engine/VoiceAnalyser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;

// A vowel-like voice: a 180 Hz pulse train with a little vibrato through three formants.
std::vector<float> makeVoice(double seconds)
{
    const int n = static_cast<int>(seconds * kRate);
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    double phase = 1.0;
    for (int i = 0; i < n; ++i)
    {
        const double f0 = 180.0 * (1.0 + 0.01 * std::sin(2.0 * M_PI * 5.0 * i / kRate));
        phase += f0 / kRate;
        if (phase >= 1.0)
        {
            phase -= 1.0;
            x[static_cast<size_t>(i)] = 1.0;
        }
    }
    for (const auto [fc, bw] : { std::pair { 700.0, 80.0 }, std::pair { 1200.0, 100.0 }, std::pair { 2600.0, 150.0 } })
    {
        const double r = std::exp(-M_PI * bw / kRate);
        const double a1 = 2.0 * r * std::cos(2.0 * M_PI * fc / kRate), a2 = -r * r;
        double y1 = 0.0, y2 = 0.0;
        for (auto& v : x)
        {
            const double y = (1.0 - r) * v + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    double peak = 1e-12;
    for (double v : x)
        peak = std::max(peak, std::abs(v));
    std::vector<float> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<float>(0.3 * x[i] / peak);
    return out;
}

// One 512-sample block analysed at the hop; templates installed and the late shape on, as while
// triggers are taught during a calibrated take.
void BM_VoiceBlock(benchmark::State& state)
{
    const int hop = static_cast<int>(state.range(0));
    const auto voice = makeVoice(2.0);
    tq::VoiceAnalyser analyser;
    analyser.lateShapeEnabled = true;
    tq::VowelTemplateTable templates;
    templates.count = 10;
    for (int j = 0; j < templates.count; ++j)
    {
        templates.shape[j][j] = 1.0f;
        templates.vowel[j] = j % 5;
    }
    analyser.setVowelTemplates(templates);
    analyser.prepare(kRate, hop);
    tq::PitchTracker::Frame frame;
    size_t pos = 0;
    for (int i = 0; i < 48000; ++i)
        analyser.pushSample(voice[pos++], frame);
    int frames = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 512; ++i)
        {
            frames += analyser.pushSample(voice[pos], frame) ? 1 : 0;
            pos = (pos + 1) % voice.size();
        }
        benchmark::DoNotOptimize(frame);
    }
    if (frame.pitch <= 0.0f)
        state.SkipWithError("the voice was not pitched");
    state.counters["frames/block"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_VoiceBlock)->Arg(256)->Arg(128)->Unit(benchmark::kMicrosecond);

// A file's length in seconds at the offline analysis settings (decimation 4, hop 256).
void BM_VoiceOffline(benchmark::State& state)
{
    const auto voice = makeVoice(static_cast<double>(state.range(0)));
    std::vector<tq::PitchTracker::Frame> frames;
    frames.reserve(voice.size() / 256 + 1);
    for (auto _ : state)
    {
        tq::VoiceAnalyser analyser;
        analyser.decimation = 4;
        analyser.prepare(kRate, 256);
        frames.clear();
        for (size_t i = 0; i < voice.size(); i += 2048)
            analyser.pushSamples(voice.data() + i, static_cast<int>(std::min<size_t>(2048, voice.size() - i)), frames);
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["frames"] = static_cast<double>(frames.size());
}
#ifdef NDEBUG
BENCHMARK(BM_VoiceOffline)->Arg(180)->Unit(benchmark::kMillisecond)->Iterations(1);
#else
BENCHMARK(BM_VoiceOffline)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);  // unoptimised: a short file
#endif

}  // namespace
