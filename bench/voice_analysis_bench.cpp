// Costs of the voice analyser: one 512-sample block of a sung vowel at 48 kHz (the live path, at
// the normal hop and the take hop), the live path's tracking latency over a leap, and three minutes of it at the offline analysis settings,
// alone and as a file decoded and analysed (ten seconds in unoptimised builds).

#include "voice/engine/VoiceAnalyser.h"
#include "voice/files/VoiceFilePlayer.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <dlfcn.h>

#include <cmath>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;

// 1 while juce::dsp::FFT runs on the system's FFTW (it holds the library open while an FFT lives).
double fftwLoaded()
{
    void* handle = dlopen("libfftw3f.so", RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return 0.0;
    dlclose(handle);
    return 1.0;
}

// A vowel-like voice: 180 Hz with a little vibrato, its harmonics weighted by three formant peaks.
std::vector<float> makeVoice(double seconds)
{
    const int n = static_cast<int>(seconds * kRate);
    constexpr int kHarmonics = 24;
    double gain[kHarmonics + 1] = {};
    for (int h = 1; h <= kHarmonics; ++h)
    {
        const double f = 180.0 * h;
        for (const auto& [fc, bw] : { std::pair { 700.0, 90.0 }, std::pair { 1200.0, 110.0 }, std::pair { 2600.0, 160.0 } })
            gain[h] += 1.0 / (1.0 + ((f - fc) / bw) * ((f - fc) / bw));
        gain[h] /= h;
    }
    std::vector<float> out(static_cast<size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        phase += 2.0 * M_PI * 180.0 * (1.0 + 0.01 * std::sin(2.0 * M_PI * 5.0 * i / kRate)) / kRate;
        double v = 0.0;
        for (int h = 1; h <= kHarmonics; ++h)
            v += gain[h] * std::sin(h * phase);
        out[static_cast<size_t>(i)] = static_cast<float>(0.2 * v);
    }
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
    if (frame.pitch <= 0.0f || ! frame.shapeValid || frame.f1Hz <= 0.0f)
        state.SkipWithError("the voice was not analysed as voiced");
    state.counters["frames/block"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
    state.counters["fftw"] = fftwLoaded();
}
BENCHMARK(BM_VoiceBlock)->Arg(256)->Arg(128)->Unit(benchmark::kMicrosecond);

// The live path's tracking latency: a voice at 48 kHz leaping from 180 Hz to a high rough vowel
// (784 Hz, alternate cycles a fifth weaker, a formant near 4.3 kHz) and back, analysed as the
// live analyser does (no decimation) at the hop. Counters: how long after each leap the frames
// (timed by their newest sample) first read the new pitch within half a semitone for three
// frames in a row; the time is the whole 1.2 s.
void BM_LivePitchLeap(benchmark::State& state)
{
    const int hop = static_cast<int>(state.range(0));
    constexpr int kLeapUp = 24000, kLeapDown = 43200, kLength = 57600;
    std::vector<float> voice(static_cast<size_t>(kLength));
    double phase = 0.0;
    for (int i = 0; i < kLength; ++i)
    {
        const bool high = i >= kLeapUp && i < kLeapDown;
        const double f0 = high ? 784.0 : 180.0;
        phase += 2.0 * M_PI * f0 / kRate;
        // (a new glottal cycle at each turn of the phase; every other one weaker when high)
        const bool weak = high && static_cast<long>(phase / (2.0 * M_PI)) % 2 == 1;
        double v = 0.0;
        for (int h = 1; h * f0 < 9000.0; ++h)
        {
            const double f = h * f0;
            double g = 0.0;
            for (const auto& [fc, bw] : { std::pair { 300.0, 80.0 }, std::pair { 2300.0, 150.0 }, std::pair { 4300.0, 200.0 } })
                g += 1.0 / (1.0 + ((f - fc) / bw) * ((f - fc) / bw));
            v += g / h * std::sin(h * phase);
        }
        voice[static_cast<size_t>(i)] = static_cast<float>((weak ? 0.16 : 0.2) * v);
    }
    const auto keyOf = [](double hz) { return 69.0 + 12.0 * std::log2(hz / 440.0); };
    double upMs = 0.0, downMs = 0.0;
    for (auto _ : state)
    {
        tq::VoiceAnalyser analyser;
        analyser.prepare(kRate, hop);
        tq::PitchTracker::Frame frame;
        int upRun = 0, downRun = 0;
        double upAt = -1.0, downAt = -1.0;
        for (int i = 0; i < kLength; ++i)
        {
            if (! analyser.pushSample(voice[static_cast<size_t>(i)], frame))
                continue;
            const auto reads = [&](double key) { return std::isfinite(frame.pitch) && std::abs(frame.pitch - key) < 0.5; };
            if (i >= kLeapUp && i < kLeapDown && upAt < 0.0 && (upRun = reads(keyOf(784.0)) ? upRun + 1 : 0) == 3)
                upAt = (i - 2 * hop - kLeapUp) / kRate;
            if (i >= kLeapDown && downAt < 0.0 && (downRun = reads(keyOf(180.0)) ? downRun + 1 : 0) == 3)
                downAt = (i - 2 * hop - kLeapDown) / kRate;
        }
        upMs = 1000.0 * upAt, downMs = 1000.0 * downAt;
    }
    if (upMs < 0.0 || downMs < 0.0)
        state.SkipWithError("a leap was never read");
    state.counters["up ms"] = upMs;
    state.counters["down ms"] = downMs;
}
BENCHMARK(BM_LivePitchLeap)->Arg(256)->Arg(128)->Unit(benchmark::kMillisecond);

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

// The analyser's transform alone: the magnitude spectrum of one 1024-sample window.
void BM_VoiceSpectrum(benchmark::State& state)
{
    const auto voice = makeVoice(0.1);
    juce::dsp::FFT fft(10);
    std::vector<float> data(2048);
    for (auto _ : state)
    {
        std::copy(voice.begin(), voice.begin() + 1024, data.begin());
        std::fill(data.begin() + 1024, data.end(), 0.0f);
        fft.performFrequencyOnlyForwardTransform(data.data(), true);
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["fftw"] = fftwLoaded();
}
BENCHMARK(BM_VoiceSpectrum)->Unit(benchmark::kMicrosecond);

// A sung file of the given length (48 kHz stereo, 16-bit WAV) decoded for a 44.1 kHz capture
// and analysed offline at hop 256, as the panel's file analysis does.
void BM_VoiceFileDecodeAndAnalyse(benchmark::State& state)
{
    const auto voice = makeVoice(static_cast<double>(state.range(0)));
    const juce::File file = juce::File::createTempFile(".wav");
    {
        juce::AudioBuffer<float> block(2, 48000);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(new juce::FileOutputStream(file), kRate, 2, 16, {}, 0));
        for (size_t at = 0; writer != nullptr && at < voice.size(); at += 48000)
        {
            const int k = static_cast<int>(std::min<size_t>(48000, voice.size() - at));
            block.copyFrom(0, 0, voice.data() + at, k);
            block.copyFrom(1, 0, voice.data() + at, k);
            writer->writeFromAudioSampleBuffer(block, 0, k);
        }
    }
    tq::VoiceFilePlayer player;
    tq::OfflineChainSettings chain;  // the recorder's defaults: high-pass 55 Hz, identity curve
    std::vector<tq::PitchTracker::Frame> frames;
    juce::String message;
    double fftw = 0.0;
    for (auto _ : state)
    {
        if (! tq::decodeVoiceAudioFile(player, file, 44100.0, message))
            state.SkipWithError(message.toRawUTF8());
        chain.applyFormantSettings = [&fftw](tq::VoiceAnalyser&) { fftw = fftwLoaded(); };
        player.analyseDecodedFile(frames, 256, chain);
        benchmark::DoNotOptimize(frames.data());
    }
    file.deleteFile();
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["fftw"] = fftw;
}
#ifdef NDEBUG
BENCHMARK(BM_VoiceFileDecodeAndAnalyse)->Arg(180)->Unit(benchmark::kMillisecond)->Iterations(1);
#else
BENCHMARK(BM_VoiceFileDecodeAndAnalyse)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace

// ---- the recorder's input chain -------------------------------------------------------------

#include "voice/capture/InputRecorder.h"

namespace
{

// One 512-sample stereo block at 48 kHz through the whole input chain: mix-down, manual gain,
// low-pass, high-pass, Auto-Gain and the dynamics curve, the monitor and scope rings and the
// capture FIFO, which the analysis thread drains meanwhile.
void BM_InputChainBlock(benchmark::State& state)
{
    const auto voice = makeVoice(2.0);
    tq::InputRecorder recorder;
    recorder.lpfHz = 6000.0f;
    recorder.autoGain = state.range(0) != 0;
    recorder.gainDb = 3.0f;
    recorder.startCapture(kRate, true);
    size_t pos = 0;
    for (auto _ : state)
    {
        const float* channels[] = { voice.data() + pos, voice.data() + pos };
        recorder.pushInput(channels, 2, 512);
        pos = (pos + 512) % (voice.size() - 512);
    }
    state.counters["dropped"] = static_cast<double>(recorder.getFifoOverflowCount());
}
BENCHMARK(BM_InputChainBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- the voice tracker ------------------------------------------------------------------------

#include "voice/engine/VoiceTracker.h"

namespace
{

// VoiceTracker::processFrame with every route on while a sung note sounds and percussive hits
// are classified against 8 taught pads of 12 templates each. A cycle of 7 frames: a hit's onset,
// three classifying frames (the slowest identity wait) and three quieter frames that end it; the
// time is per frame of the cycle.
void BM_TrackerFrameDuringHit(benchmark::State& state)
{
    tq::VoiceTracker tracker;
    int messages = 0;
    tracker.beginTake(kRate, 128, 48.0, [&messages](const juce::MidiMessage&) { ++messages; });
    for (int i = 0; i < tq::kNumVoiceRoutes; ++i)
        tracker.routeFields(i).on->store(true);
    tracker.cc14bit = true;
    tracker.vowelTune = 0.5f;
    tracker.gateOff = 0.01f;
    tracker.trigWait = 3;
    tq::TriggerBankEntry pads[tq::TriggerBank::kMaxPads];
    for (int p = 0; p < tq::TriggerBank::kMaxPads; ++p)
    {
        auto& e = pads[p];
        e.hasProfile = true;
        e.templateCount = tq::TriggerBankEntry::kMaxTemplates;
        e.minFrames = 8;
        e.quietestDb = 0.0f;  // gate 0.1: the quieter frames end the hit, not the note
        for (int t = 0; t < e.templateCount; ++t)
            for (int d = 0; d < tq::TriggerBankEntry::kDims; ++d)
                e.templates[t][d] = 0.1f + 0.01f * static_cast<float>((p * 7 + t * 3 + d) % 17);
    }
    tracker.bank.publish(pads, tq::TriggerBank::kMaxPads);
    tracker.bank.triggersLive = true;

    auto frame = [](float peak, float wobble) {
        tq::PitchTracker::Frame f;
        f.pitch = 60.0f + wobble;
        f.clarity = 0.9f;
        f.rms = 0.2f;  // a steady level: no re-attack
        f.peak = peak;
        f.brightness = 0.4f + wobble;
        f.noise = 0.2f;
        f.jaw = 0.5f + wobble;
        f.tongue = 0.4f;
        f.growl = 0.1f;
        f.reso = 0.5f;
        f.clip = wobble;
        f.punch = 0.3f;
        f.shapeValid = f.lateShapeValid = true;
        for (int i = 0; i < 16; ++i)
            f.shape[i] = f.lateShape[i] = 0.2f + 0.02f * static_cast<float>(i % 5) + wobble;
        return f;
    };
    for (int i = 0; i < 12; ++i)
        tracker.processFrame(frame(0.5f, 0.0f));  // the note starts
    std::uint64_t pos = 0;
    int n = 0;
    for (auto _ : state)
    {
        const int k = n++ % 7;
        const float wobble = 0.05f * static_cast<float>(n % 3);
        pos += 128;
        tracker.framePos = pos;
        tracker.processFrame(frame(k < 4 ? 0.5f : 0.02f, wobble));
    }
    if (tracker.getState() < 0)
        state.SkipWithError("the sung note ended");
    state.counters["fires"] = static_cast<double>(tracker.kitFireCount.load());
    // One decision per cycle: the hits were classified.
    state.counters["decisions/cycle"] = benchmark::Counter(static_cast<double>(tracker.kitDiagnosis.seq.load() / 2 - 1) * 7.0
                                                           / static_cast<double>(state.iterations()));
    state.counters["messages/frame"] = benchmark::Counter(static_cast<double>(messages) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TrackerFrameDuringHit)->Unit(benchmark::kMicrosecond);

}  // namespace

