// CPU share of real time of the built-in synth: every voice sounding (fourteen member
// voices and the preview voice) with both oscillators, sub, filter with envelope and key
// tracking, and LFO modulation of cutoff, wavetable position and detune; 48 kHz, 512-sample
// blocks; unison copies per oscillator and wavetable morphing as arguments. The share is
// measured in thread CPU time. The counter "rt_share_pct" is the render time as a percentage of the audio time.

#include "instruments/synth/BuiltInSynth.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{

using juce::MidiMessage;

// CPU time of this thread, so that time spent waiting for a core does not count.
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_SynthAllVoices(benchmark::State& state)
{
    const int unison = static_cast<int>(state.range(0));
    const bool morph = state.range(1) != 0;
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    tq::BuiltInSynth synth;
    synth.prepareToPlay(rate);
    synth.setOscEnabled(1, true);
    synth.setUnisonVoices(0, unison);
    synth.setUnisonVoices(1, unison);
    // Morphing: A on "Shape Steps" and B on "Shape Morph", both positions swept by an LFO.
    // Otherwise A plays the basic saw and B the basic square.
    if (morph)
        synth.setFactoryWavetable(0, 1);
    else
    {
        synth.setOscShape(1, 0);
        synth.setOscShape(3, 1);
    }
    synth.setSub(true, 2, -1, 0.4);
    synth.setFilterOn(true);
    synth.setFilterType(1);
    synth.setFilterResonance(0.4);
    synth.setFilterCutoff(1500.0);
    synth.setFilterEnvAmount(2.0);
    synth.setFilterKeyTrack(0.5);
    synth.setLfoSync(0, false);
    synth.setLfoRate(3.0, 0);
    synth.setLfoShape(1, 0);
    synth.setModRoute(tq::modsrc::lfo1, tq::moddst::cutoff, 0.2, true);
    synth.setModRoute(tq::modsrc::lfo1 + 1, tq::moddst::positionA, 0.8, false);
    synth.setModRoute(tq::modsrc::lfo1 + 1, tq::moddst::positionB, 0.5, false);
    synth.setModRoute(tq::modsrc::lfo1, tq::moddst::detuneA, 0.3, false);
    synth.setModRoute(tq::modsrc::velocity, tq::moddst::level, 0.1, false);

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer start;
    for (int ch = 2; ch <= 16; ++ch)
        start.addEvent(MidiMessage::noteOn(ch, 36 + 3 * ch, 0.9f), 0);
    synth.renderBlock(buffer, start);
    juce::MidiBuffer none;

    double seconds = 0.0;
    long blocks = 0;
    for (auto _ : state)
    {
        const double t0 = threadCpuSeconds();
        synth.renderBlock(buffer, none);
        seconds += threadCpuSeconds() - t0;
        ++blocks;
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[0]);
    }
    const double audioSeconds = double(blocks) * block / rate;
    state.counters["rt_share_pct"] = 100.0 * seconds / audioSeconds;
    state.counters["voices"] = 15;
}

BENCHMARK(BM_SynthAllVoices)
    ->ArgNames({ "unison", "morph" })
    ->ArgsProduct({ { 1, 4, 16 }, { 0, 1 } })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
