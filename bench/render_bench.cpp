// Speed of the offline render: a 2,000-note sketch on the built-in synth (with the FX chain)
// rendered to a 24-bit 48 kHz WAV through the render job. The counter "x_realtime" is the
// seconds of audio rendered per second of thread CPU time.

#include "editor/export/AudioExportJob.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_RenderSketchBuiltInSynth(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    tq::TonquillAudioProcessor p;
    p.prepareToPlay(48000.0, 512);
    p.setBuiltInKind(tq::BuiltInInstrumentType::synth);

    // 2,000 notes, four at a time, a new one every eighth of a beat: 500 beats, 250 s.
    tq::NoteList notes;
    for (int i = 0; i < 2000; ++i)
    {
        tq::NoteData n;
        n.id = i + 1;
        n.nn = 48 + (i * 7) % 36;
        n.start = i * 0.25;
        n.len = 0.9;
        n.vel = 90;
        notes.push_back(n);
    }

    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("tq-render-bench", ".wav");
    double audioSeconds = 0.0, cpuSeconds = 0.0;
    for (auto _ : state)
    {
        tq::AudioExportJob job;
        job.processor = &p;
        job.outputFile = file;
        job.notes = notes;
        job.settings.sampleRate = 48000.0;
        job.settings.blockSize = 512;
        job.settings.bpm = 120.0;
        job.settings.startBeat = 0.0;
        job.settings.endBeat = 500.0;
        job.settings.tailSeconds = 2.0;
        job.settings.bitDepth = 24;
        job.deviceSampleRate = 48000.0;
        job.deviceBlockSize = 512;
        const double start = threadCpuSeconds();
        const auto result = job.run();
        cpuSeconds += threadCpuSeconds() - start;
        if (!result.ok)
            state.SkipWithError("render failed");
        audioSeconds += 252.0;
        file.deleteFile();
    }
    state.counters["x_realtime"] = cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0;
}
BENCHMARK(BM_RenderSketchBuiltInSynth)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
