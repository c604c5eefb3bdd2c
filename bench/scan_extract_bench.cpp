// Costs of note extraction from a scan layer: the native engine on a 10-second (target 2 s) and
// a 3-minute (30 s) 44.1 kHz selection with the note-building share (target under 5 %), the
// classic extractor over an 8192-column snapshot (200 ms), without and with the analysed input
// its short-block and key-change passes read, the key-change starts alone, and along a
// 400-frame traced path (2 ms, it runs at every drag step).

#include "analysis/ClassicExtractor.h"
#include "analysis/ExtractJob.h"
#include "analysis/KeyChangeStarts.h"
#include "analysis/NativeYinAnalyser.h"
#include "analysis/SpectralAnalysis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{

using namespace tq;

constexpr double kRate = 44100.0;

// A sung-like line: four harmonic notes a second with short gaps and a slow vibrato.
std::vector<float> melody (double seconds)
{
    const auto n = static_cast<size_t> (seconds * kRate);
    std::vector<float> out (n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / kRate;
        const int step = static_cast<int> (t * 4.0);
        const double inNote = t * 4.0 - step;
        const double pitch = 57.0 + ((step * 5) % 12) + 0.2 * std::sin (2.0 * M_PI * 5.5 * t);
        const double hz = 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0);
        phase = std::fmod (phase + 2.0 * M_PI * hz / kRate, 2.0 * M_PI);
        double v = 0.0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin (h * phase) / h;
        out[i] = inNote < 0.9 ? static_cast<float> (0.2 * v) : 0.0f;
    }
    return out;
}

// The melody, or, with noise, the melody between two seconds of silence under white noise of
// that rms.
std::shared_ptr<const SpectralSourceContext> sourceOf (double seconds, double noiseRms = 0.0)
{
    auto s = std::make_shared<SpectralSourceContext>();
    auto samples = melody (seconds);
    if (noiseRms > 0.0)
    {
        samples.insert (samples.begin(), static_cast<size_t> (2.0 * kRate), 0.0f);
        samples.resize (samples.size() + static_cast<size_t> (2.0 * kRate), 0.0f);
    }
    std::mt19937 random (175);
    std::normal_distribution<float> gauss (0.0f, static_cast<float> (noiseRms));
    if (noiseRms > 0.0)
        for (auto& x : samples)
            x += gauss (random);
    s->sampleCount = static_cast<int> (samples.size());
    s->samples = std::make_shared<const std::vector<float>> (std::move (samples));
    s->sampleRate = kRate;
    return s;
}

// FNV-1a over the bytes of each value: a speed change that moves no bit of the frames or notes
// keeps the hash, folded to 32 bits so that a counter holds it exactly.
class Fingerprint
{
public:
    template <typename T>
    void add (const T& v) noexcept
    {
        unsigned char b[sizeof (T)];
        std::memcpy (b, &v, sizeof (T));
        for (const auto c : b)
            h = (h ^ c) * 0x100000001b3ull;
    }

    double value() const noexcept { return static_cast<double> ((h ^ (h >> 32)) & 0xffffffffull); }

private:
    std::uint64_t h = 0xcbf29ce484222325ull;
};

double fingerprintOf (const std::vector<ExtractedNote>& notes)
{
    Fingerprint f;
    for (const auto& n : notes)
    {
        f.add (n.pitch);
        f.add (n.startBeat);
        f.add (n.lengthBeats);
        f.add (n.velocity);
        f.add (n.confidence);
        f.add (n.centsOffset);
        for (const auto& b : n.bends)
        {
            f.add (b.position);
            f.add (b.cents);
            f.add (b.confidence);
        }
    }
    return f.value();
}

double fingerprintOf (const PitchEvidence& ev)
{
    Fingerprint f;
    for (const auto& e : ev.frames)
    {
        for (int c = 0; c < 4; ++c)
        {
            f.add (e.candidateHz[c]);
            f.add (e.candidateWeight[c]);
        }
        f.add (e.candidateCount);
        f.add (e.confidence);
        f.add (e.periodicity);
        f.add (e.level);
        f.add (e.onsetStrength);
        f.add (e.flatness);
        f.add (e.hopLevel);
        f.add (e.usedShortWindow);
    }
    return f.value();
}

void BM_NativeExtraction (benchmark::State& state)
{
    const auto source = sourceOf (static_cast<double> (state.range (0)));
    ExtractRequest q;
    q.source = source;
    q.sampleCount = static_cast<std::int64_t> (source->samples->size());
    const std::atomic<bool> cancel { false };
    double analysis = 0.0, building = 0.0, hash = 0.0;
    size_t notes = 0;
    for (auto _ : state)
    {
        const auto r = ExtractJob::run (q, cancel);
        analysis += r.analysisMs;
        building += r.noteBuildingMs;
        notes = r.notes.size();
        hash = fingerprintOf (r.notes);
        benchmark::DoNotOptimize (r.notes.data());
    }
    state.counters["notes"] = static_cast<double> (notes);
    state.counters["notes_hash"] = hash;
    state.counters["building_share_percent"] = analysis + building > 0.0 ? 100.0 * building / (analysis + building) : 0.0;
}
BENCHMARK (BM_NativeExtraction)->Arg (10)->Arg (180)->Unit (benchmark::kMillisecond)->Iterations (1);

// The 10-second melody, with two seconds before and after it, under white noise 10 dB under it
// (its noise floor read from the noise alone and taken off every window).
void BM_NativeExtractionUnderNoise (benchmark::State& state)
{
    // (the melody's rms while it sounds: 0.2 x its partials' 1 / h, 1.464 in power, halved)
    const auto source = sourceOf (static_cast<double> (state.range (0)), 0.2 * std::sqrt (0.5 * 1.464) / std::sqrt (10.0));
    ExtractRequest q;
    q.source = source;
    q.sampleCount = static_cast<std::int64_t> (source->samples->size());
    const std::atomic<bool> cancel { false };
    size_t notes = 0;
    double hash = 0.0;
    for (auto _ : state)
    {
        const auto r = ExtractJob::run (q, cancel);
        notes = r.notes.size();
        hash = fingerprintOf (r.notes);
        benchmark::DoNotOptimize (r.notes.data());
    }
    state.counters["notes"] = static_cast<double> (notes);
    state.counters["notes_hash"] = hash;
}
BENCHMARK (BM_NativeExtractionUnderNoise)->Arg (10)->Unit (benchmark::kMillisecond)->Iterations (1);

// The pitch analysis alone over the melody (argument 0) or the melody under noise (1), 10
// seconds, with a hash of every field of every frame.
void BM_NativeYinAnalysis (benchmark::State& state)
{
    const bool noisy = state.range (0) != 0;
    const auto source = sourceOf (10.0, noisy ? 0.2 * std::sqrt (0.5 * 1.464) / std::sqrt (10.0) : 0.0);
    const std::atomic<bool> cancel { false };
    double hash = 0.0;
    for (auto _ : state)
    {
        const auto ev = NativeYinAnalyser::analyse (source->samples->data(), source->sampleCount, kRate, {}, &cancel);
        hash = fingerprintOf (ev);
        benchmark::DoNotOptimize (ev.frames.data());
    }
    state.counters["frames_hash"] = hash;
}
BENCHMARK (BM_NativeYinAnalysis)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1);

// A snapshot of 8192 columns, the most the scan engine makes: 47.5 seconds at its default
// hop of 256 (longer audio is merged into fewer, wider columns).
const SpectralAnalysisOutput& snapshot()
{
    static const SpectralAnalysisOutput out = [] {
        const auto source = sourceOf (8191.5 * 256.0 / kRate);
        SpectralAnalysisOutput o;
        analyseContext (source->samples->data(), source->sampleCount, *source, o, nullptr, nullptr);
        return o;
    }();
    return out;
}

ClassicExtractRequest requestOf (const SpectralAnalysisOutput& s)
{
    ClassicExtractRequest q;
    q.grid = s.levels.data();
    q.frames = s.frames;
    q.startBeat = s.firstBeat - s.columnBeats / 2;  // placed as the analyser publishes it
    q.endBeat = s.firstBeat + (s.frames - 0.5) * s.columnBeats;
    q.tempo = 120.0;
    q.frameLevels = s.frameLevel.empty() ? nullptr : s.frameLevel.data();
    return q;
}

// The extractor run over `q` for each iteration; the notes it finds as a counter.
void extractEach (benchmark::State& state, const ClassicExtractRequest& q)
{
    size_t notes = 0;
    for (auto _ : state)
    {
        const auto out = ClassicExtractor::extractNotes (q, {}, nullptr);
        notes = out.size();
        benchmark::DoNotOptimize (out.data());
    }
    state.counters["notes"] = static_cast<double> (notes);
}

void BM_ClassicExtractNotes (benchmark::State& state)
{
    const auto& s = snapshot();
    extractEach (state, requestOf (s));
    state.counters["columns"] = s.frames;
}
BENCHMARK (BM_ClassicExtractNotes)->Unit (benchmark::kMillisecond);

const std::vector<float>& snapshotInput()
{
    static const std::vector<float> input = melody (8191.5 * 256.0 / kRate);
    return input;
}

ClassicExtractRequest requestWithInput (const SpectralAnalysisOutput& s)
{
    auto q = requestOf (s);
    q.input = snapshotInput().data();
    q.inputCount = static_cast<std::int64_t> (snapshotInput().size());
    q.inputRate = kRate;
    return q;
}

void BM_ClassicExtractNotesWithInput (benchmark::State& state)
{
    extractEach (state, requestWithInput (snapshot()));
}
BENCHMARK (BM_ClassicExtractNotesWithInput)->Unit (benchmark::kMillisecond);

// The key-change pass alone over the notes found without it (each a key change).
void BM_KeyChangeStarts (benchmark::State& state)
{
    const auto& s = snapshot();
    const auto q = requestWithInput (s);
    const auto found = ClassicExtractor::extractNotes (requestOf (s), {}, nullptr);
    for (auto _ : state)
    {
        auto notes = found;
        startNotesAtKeyChanges (notes, q);
        benchmark::DoNotOptimize (notes.data());
    }
    state.counters["notes"] = static_cast<double> (found.size());
}
BENCHMARK (BM_KeyChangeStarts)->Unit (benchmark::kMillisecond);

void BM_ClassicExtractAlongTrace (benchmark::State& state)
{
    const auto& s = snapshot();
    const auto q = requestOf (s);
    std::vector<TracePathPoint> path;
    for (int k = 0; k <= 40; ++k)
        path.emplace_back (1000.0 + 10.0 * k, 60.0 + 3.0 * std::sin (k * 0.3));  // 400 frames
    for (auto _ : state)
    {
        const auto out = ClassicExtractor::extractAlongTrace (q, {}, path, 1.5);
        benchmark::DoNotOptimize (out.data());
    }
}
BENCHMARK (BM_ClassicExtractAlongTrace)->Unit (benchmark::kMicrosecond);

} // namespace
