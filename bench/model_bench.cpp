// Costs of the note model on the paths the audio thread and the editors take.

#include "BenchSketches.h"
#include "model/CurveEval.h"
#include "model/NoteSequence.h"
#include "model/playback/PlaybackNotes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using tq::bench::makeCurvedNote;
using tq::bench::makeNotes;
using tq::bench::makePlainNote;

// Four curves of 16 notes at 512 sample positions: a block's worth of curve reads, sample by
// sample (the engine itself reads once per sub-step of 32 samples).
void BM_EvaluateCurves16Notes512Samples(benchmark::State& state)
{
    tq::NoteList notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back(state.range(0) != 0 ? makeCurvedNote(i) : makePlainNote(i));
    const double beatsPerSample = 2.0 / 48000.0;  // 120 bpm at 48 kHz
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const auto& n : notes)
            for (int s = 0; s < 512; ++s)
            {
                const double x = n.start + 0.5 + s * beatsPerSample;
                sum += n.getPitchOffsetAtTime(x) + n.getPressureAtTime(x) + n.getSlideAtTime(x)
                       + n.getPanAtTime(x);
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EvaluateCurves16Notes512Samples)->ArgName("dense")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A one-note edit on a 20,000-note sequence publishes a whole new snapshot.
void BM_PublishAfterOneNoteEdit20000(benchmark::State& state)
{
    tq::NoteSequence seq;
    seq.setNotes(makeNotes(20000));
    const auto notes = seq.getNotes();
    const int id = notes[10000].id;
    int vel = 1;
    for (auto _ : state)
    {
        seq.setNoteVelocity(id, vel);
        vel = vel % 127 + 1;
    }
}
BENCHMARK(BM_PublishAfterOneNoteEdit20000)->Unit(benchmark::kMillisecond);

// The audio side's rebuild of the playback list when a new revision arrives.
void BM_BuildPlaybackNotes20000(benchmark::State& state)
{
    const auto notes = makeNotes(20000);
    tq::NoteList out;
    tq::buildPlaybackNotes(notes, out);
    for (auto _ : state)
    {
        tq::buildPlaybackNotes(notes, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BuildPlaybackNotes20000)->Unit(benchmark::kMillisecond);

}  // namespace
