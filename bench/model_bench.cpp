// Costs of the note model on the paths the audio thread and the editors take.

#include "model/CurveEval.h"
#include "model/NoteSequence.h"
#include "model/PlaybackNotes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// A note with dense curves: 17 points on each curve, Bezier handles on every other pitch point.
tq::NoteData makeCurvedNote(int index)
{
    tq::NoteData n;
    n.nn = 48 + index % 24;
    n.start = index * 0.25;
    n.len = 2.0;
    for (int k = 0; k <= 16; ++k)
    {
        const double t = k / 16.0;
        tq::PitchPoint p;
        p.t = t;
        p.p = std::sin(t * 6.0 + index) * 2.0;
        if (k % 2 == 1) { p.hox = 0.01; p.hoy = 0.3; p.hix = -0.01; p.hiy = -0.3; }
        n.PP.push_back(p);
        n.PressP.push_back({t, 0.5 + 0.4 * std::sin(t * 9.0)});
        n.SlideP.push_back({t, 0.5 + 0.3 * std::cos(t * 7.0)});
        n.PanP.push_back({t, 0.5 + 0.2 * std::sin(t * 5.0)});
    }
    return n;
}

tq::NoteList makeNotes(int count)
{
    tq::NoteList notes;
    notes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        notes.push_back(makeCurvedNote(i));
        if (i % 50 == 0)
        {
            auto& c = notes.back().chopSettings;
            notes.back().chop = true;
            c.CSlice = {0.0, 0.25, 0.5, 0.75, 1.0};
        }
    }
    return notes;
}

// A note as drawn most often: a bend of three points, default expression pairs.
tq::NoteData makePlainNote(int index)
{
    tq::NoteData n;
    n.nn = 48 + index % 24;
    n.start = index * 0.25;
    n.len = 2.0;
    n.PP = {{0.0, 0.0}, {0.3, 0.0}, {1.0, 2.0}};
    n.ensureDefaultPressurePoints();
    n.ensureDefaultSlidePoints();
    n.ensureDefaultPanPoints();
    return n;
}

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
