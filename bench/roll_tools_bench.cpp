// The roll's brush and simplify tools: committing a long brush stroke, and one Simplify Pitch
// preview over many curved notes.

#include "BenchGui.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/tools/SimplifyPitchPanel.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

struct RollToolsBenchEnvironment : tq::bench::GuiBenchEnvironment
{
    RollToolsBenchEnvironment() : GuiBenchEnvironment("tq-roll-tools-bench") {}
};

// A stroke of 4,000 points that turns back ten times, with a wavy pitch.
tq::StrokePoints zigzagStroke()
{
    tq::StrokePoints points;
    points.reserve(4000);
    double beat = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
        const int leg = i / 364;  // eleven legs
        beat += (leg % 2 == 0 ? 1.0 : -0.5) * 0.004;
        points.push_back({ beat, 60.0 + 3.0 * std::sin(i * 0.02) + 0.3 * std::sin(i * 0.31) });
    }
    return points;
}

// commitBrushStroke of a 4,000-point stroke with 10 reversals (target: under 10 ms).
void BM_CommitBrushStroke(benchmark::State& state)
{
    RollToolsBenchEnvironment env;
    tq::NoteSequence seq;
    tq::PianoRollEditor roll(seq);
    roll.setSize(1400, 900);
    const auto stroke = zigzagStroke();
    size_t made = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        seq.setNotes({});
        roll.brushTool.stroke = stroke;
        state.ResumeTiming();
        roll.commitBrushStroke();
        made = roll.noteCache.size();
    }
    state.counters["notes"] = static_cast<double>(made);
}
BENCHMARK(BM_CommitBrushStroke)->Unit(benchmark::kMillisecond);

// One Simplify Pitch preview over 300 selected notes of 40 curved points each (target: under
// 16 ms): every note simplified from its kept points and written back, the cache refreshed.
void BM_SimplifyPitchPreview(benchmark::State& state)
{
    RollToolsBenchEnvironment env;
    tq::NoteSequence seq;
    tq::NoteList notes;
    for (int k = 0; k < 300; ++k)
    {
        tq::NoteData n;
        n.nn = 48 + k % 24;
        n.start = k * 0.5;
        n.len = 2.0;
        for (int i = 0; i < 40; ++i)
        {
            tq::PitchPoint p;
            p.t = i / 39.0;
            p.p = 1.5 * std::sin(i * 0.7 + k) + 0.2 * std::sin(i * 2.3);
            p.hix = i > 0 ? -0.008 : 0.0;
            p.hox = i < 39 ? 0.008 : 0.0;
            p.hiy = -0.05;
            p.hoy = 0.05;
            n.PP.push_back(p);
        }
        notes.push_back(n);
    }
    seq.setNotes(notes);
    tq::PianoRollEditor roll(seq);
    roll.setSize(1400, 900);
    roll.refreshNoteCache();
    for (const auto& n : roll.noteCache)
        roll.selectedNoteIds.insert(n.id);
    roll.simplifySelection();
    auto* dialog = roll.simplify.pitchDialog.get();
    if (dialog == nullptr)
    {
        state.SkipWithError("no panel");
        return;
    }
    double strength = 0.2;
    for (auto _ : state)
    {
        dialog->options.strength = strength;
        strength = strength > 0.8 ? 0.2 : strength + 0.05;
        dialog->onOptionsChanged();
    }
    state.counters["pointsAfter"] = static_cast<double>(dialog->resultPointsAfter);
    dialog->onCancel();
}
BENCHMARK(BM_SimplifyPitchPreview)->Unit(benchmark::kMillisecond);

} // namespace
