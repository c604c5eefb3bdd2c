// Cost of the processor's whole block with the built-in synth: a 2,000-note sketch whose notes
// carry pitch and expression curves, 8 controller lanes, host transport playing, 512 samples
// at 48 kHz. "realtime" is the share of the block's duration the block took.

#include "BenchHost.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

namespace
{

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

tq::NoteList sketch()
{
    // The fixed seed gives the same lengths and curve values on every run, so timings of separate
    // runs compare the same sketch.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    tq::NoteList notes;
    for (int i = 0; i < 2000; ++i)
    {
        tq::NoteData n;
        n.id = i + 1;
        n.nn = 40 + i % 40;
        n.start = i * 0.5;  // a few notes sound at any time
        // Lengths stay between 0.25 and 1.75 beats with a start every 0.5, so at most four notes
        // overlap.
        n.len = 0.25 + unit(rng) * 1.5;
        for (int k = 0; k <= 16; ++k)
        {
            n.PP.push_back(tq::PitchPoint{ k / 16.0, 0.5 * std::sin(k + i), 0.0, 0.0, 0.0, 0.0 });
            n.PressP.push_back(tq::CCPoint{ k / 16.0, unit(rng) });
            n.SlideP.push_back(tq::CCPoint{ k / 16.0, unit(rng) });
        }
        n.prEd = n.slEd = true;
        notes.push_back(n);
    }
    return notes;
}

// Each lane has its own controller and channel (20 on 1 up to 27 on 8) and 257 points four beats
// apart. They reach beat 1024, past the point where the benchmark rewinds, so the playhead never
// runs off a lane.
tq::CCLaneList lanes()
{
    tq::CCLaneList out;
    for (int i = 0; i < 8; ++i)
    {
        tq::CCAutomationLane lane;
        lane.cc = 20 + i;
        lane.ch = 1 + i;
        for (int k = 0; k <= 256; ++k)
            lane.points.push_back(tq::CCPoint{ k * 4.0, 0.5 + 0.5 * std::sin(k * 0.3 + i) });
        out.push_back(lane);
    }
    return out;
}

void BM_ProcessBlockBuiltInSynth(benchmark::State& state)
{
    tq::TonquillAudioProcessor p;
    tq::bench::HostPlayHead host;
    p.setPlayHead(&host);
    p.prepareToPlay(kRate, kBlock);
    p.setBuiltInKind(tq::BuiltInInstrumentType::synth);
    p.mainSequence.setNotes(sketch());
    p.mainSequence.setCCLanes(lanes());

    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    const double beatsPerBlock = tq::bench::settleBlocks(p, host, audio, midi, kBlock, kRate);

    double seconds = 0.0;
    std::int64_t blocks = 0;
    for (auto _ : state)
    {
        // Emptied before the clock starts, so events left from the last block neither pile up nor
        // count towards "realtime".
        midi.clear();
        const auto start = std::chrono::steady_clock::now();
        p.processBlock(audio, midi);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++blocks;
        host.ppq += beatsPerBlock;
        // The last note starts at beat 999.5; rewinding at 990 keeps notes under the playhead
        // however many iterations run.
        if (host.ppq > 990.0)
            host.ppq = 0.0;
    }
    // A block lasts 512 / 48000 s, about 10.67 ms. If 1,000 blocks took 0.533 s, the value is
    // 0.533 / 10.67 = 0.05; above 1.0 the processor could not keep up.
    state.counters["realtime"] = blocks > 0 ? seconds / (blocks * kBlock / kRate) : 0.0;
}

}  // namespace

BENCHMARK(BM_ProcessBlockBuiltInSynth)->Unit(benchmark::kMicrosecond);
