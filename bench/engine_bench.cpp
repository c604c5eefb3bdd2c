// Cost of one engine block: 15 sounding MPE notes with dense curves inside a long sequence,
// and a block with nothing sounding, whose cost must not depend on the notes elsewhere; and a
// block after a jump of the play head, with one long note from beat 0 under many short ones.

#include "processor/engine/PlaybackEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{

constexpr int kBlock = 512;
constexpr double kBeatsPerBlock = kBlock / 48000.0 * 2.0;  // 120 bpm at 48 kHz
constexpr double kChordStart = 100.0;

tq::NoteData denseNote(int id, int nn, double start, double len, std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    tq::NoteData n;
    n.id = id;
    n.nn = nn;
    n.start = start;
    n.len = len;
    for (int i = 0; i <= 64; ++i)
        n.PP.push_back(tq::PitchPoint{i / 64.0, 1.5 * std::sin(i * 0.9 + id), 0.002, 0.1, 0.002, -0.1});
    for (int i = 0; i <= 32; ++i)
    {
        n.PressP.push_back(tq::CCPoint{i / 32.0, unit(rng)});
        n.SlideP.push_back(tq::CCPoint{i / 32.0, unit(rng)});
        n.PanP.push_back(tq::CCPoint{i / 32.0, unit(rng)});
    }
    n.prEd = n.slEd = n.paEd = true;
    return n;
}

// `total` notes; the 15 chord notes sound through [kChordStart, kChordStart + 8); every
// other note lies outside [kChordStart - 2, kChordStart + 25).
tq::NoteList sequence(int total)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    tq::NoteList notes;
    const int others = total - 15;
    for (int i = 0; i < others; ++i)
    {
        double start = unit(rng) * 4000.0;
        if (start > kChordStart - 4.0 && start < kChordStart + 25.0)
            start += 40.0;
        notes.push_back(denseNote(i + 1, 36 + i % 48, start, 0.25 + unit(rng) * 2.0, rng));
    }
    for (int i = 0; i < 15; ++i)
        notes.push_back(denseNote(others + i + 1, 48 + i, kChordStart + 0.001 * i, 8.0, rng));
    return notes;
}

void runBlocks(benchmark::State& state, double firstBeat)
{
    const auto notes = sequence(static_cast<int>(state.range(0)));
    tq::PlaybackEngine engine;
    engine.indexNotes(notes);
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 16);

    // Warm up into a steady run, then time steady blocks only.
    double x = firstBeat;
    for (int i = 0; i < 8; ++i, x += kBeatsPerBlock)
    {
        midi.clear();
        engine.renderNotesForBlock(midi, notes, x, x + kBeatsPerBlock, kBlock, true);
    }
    const double runStart = x;
    std::int64_t messages = 0;
    for (auto _ : state)
    {
        midi.clear();
        engine.renderNotesForBlock(midi, notes, x, x + kBeatsPerBlock, kBlock, true);
        messages += midi.getNumEvents();
        x += kBeatsPerBlock;
        if (x > runStart + 6.0)
        {
            // Keep inside the chord: jump back by a whole number of blocks after a pause.
            state.PauseTiming();
            engine.stop(midi);
            x = firstBeat;
            for (int i = 0; i < 8; ++i, x += kBeatsPerBlock)
            {
                midi.clear();
                engine.renderNotesForBlock(midi, notes, x, x + kBeatsPerBlock, kBlock, true);
            }
            state.ResumeTiming();
        }
    }
    state.counters["sounding"] = engine.getActiveMemberCount();
    state.counters["msgs/block"] = benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kAvgIterations);
}

void BM_MpeBlockFifteenDenseNotes(benchmark::State& state) { runBlocks(state, kChordStart + 0.5); }
void BM_MpeBlockNothingSounding(benchmark::State& state) { runBlocks(state, kChordStart + 10.0); }

// A 1,000-beat note at beat 0 and `total - 1` short notes spread over [0, 990); each block
// jumps between two places late in the sketch where only the long note sounds, so the engine
// resyncs every block with all the short notes before the play head.
void BM_MpeResyncAfterJumpLongEarlyNote(benchmark::State& state)
{
    constexpr int kSmallBlock = 64;
    constexpr double kSmallBlockBeats = kSmallBlock / 48000.0 * 2.0;
    const int total = static_cast<int>(state.range(0));
    const double spacing = 990.0 / (total - 1);
    tq::NoteList notes;
    tq::NoteData longNote;
    longNote.id = 1;
    longNote.nn = 40;
    longNote.start = 0.0;
    longNote.len = 1000.0;
    notes.push_back(longNote);
    for (int i = 0; i < total - 1; ++i)
    {
        tq::NoteData n;
        n.id = i + 2;
        n.nn = 48 + i % 24;
        n.start = i * spacing;
        n.len = spacing * 0.5;
        notes.push_back(n);
    }
    tq::PlaybackEngine engine;
    engine.indexNotes(notes);
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 16);

    // Between two short notes: past the end of one, the block ends before the next starts.
    const auto between = [&](double beat) { return std::floor(beat / spacing) * spacing + 0.75 * spacing; };
    const double places[] = { between(900.0), between(600.0) };
    int which = 0;
    for (int i = 0; i < 4; ++i, which ^= 1)
    {
        midi.clear();
        engine.renderNotesForBlock(midi, notes, places[which], places[which] + kSmallBlockBeats, kSmallBlock, true);
    }
    for (auto _ : state)
    {
        midi.clear();
        engine.renderNotesForBlock(midi, notes, places[which], places[which] + kSmallBlockBeats, kSmallBlock, true);
        benchmark::DoNotOptimize(midi.data.getRawDataPointer());
        which ^= 1;
    }
    state.counters["sounding"] = engine.getActiveMemberCount();
}

}  // namespace

BENCHMARK(BM_MpeResyncAfterJumpLongEarlyNote)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MpeBlockFifteenDenseNotes)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MpeBlockNothingSounding)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
