// Costs of editing a large sketch: a one-note edit with its undo entry, the memory the undo
// history keeps (also after whole-sketch transposes past its limit), publishing a move of many
// notes, one drag step of every note, the memory of a loaded sketch, and the audio block that
// first sees a new revision. Only the store's public interface and the processor's
// block are used, so the same file measures any version of the store.

#include "BenchHost.h"
#include "BenchSketches.h"
#include "model/NoteSequence.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace
{

using tq::bench::makeNotes;

double residentMegabytes()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One velocity edit with the undo entry taken before it, as the editors do.
void BM_OneNoteEditWithUndo(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    tq::NoteSequence seq;
    seq.setNotes(makeNotes(count, state.range(1) != 0));
    const int id = seq.getNotes()[static_cast<size_t>(count / 2)].id;
    int vel = 1;
    for (auto _ : state)
    {
        seq.pushUndo();
        seq.setNoteVelocity(id, vel);
        vel = vel % 127 + 1;
    }
}
BENCHMARK(BM_OneNoteEditWithUndo)
    ->ArgNames({"notes", "dense"})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Args({2000, 0})
    ->Unit(benchmark::kMicrosecond);

// One undo and one redo of a one-note edit.
void BM_UndoAndRedo(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    tq::NoteSequence seq;
    seq.setNotes(makeNotes(count, state.range(1) != 0));
    const int id = seq.getNotes()[static_cast<size_t>(count / 2)].id;
    seq.pushUndo();
    seq.setNoteVelocity(id, 5);
    for (auto _ : state)
    {
        seq.undo();
        seq.redo();
    }
}
BENCHMARK(BM_UndoAndRedo)->ArgNames({"notes", "dense"})->Args({20000, 1})->Args({2000, 0})->Unit(benchmark::kMicrosecond);

// Resident memory that 100 one-note edits with undo add (a full undo history).
void BM_ResidentAfter100EditsWithUndo(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool dense = state.range(1) != 0;
    double perStep = 0.0;
    for (auto _ : state)
    {
        tq::NoteSequence seq;
        seq.setNotes(makeNotes(count, dense));
        const int id = seq.getNotes()[static_cast<size_t>(count / 2)].id;
        const double before = residentMegabytes();
        for (int i = 0; i < tq::NoteSequence::kMaxHistory; ++i)
        {
            seq.pushUndo();
            seq.setNoteVelocity(id, 1 + i % 127);
        }
        seq.flushPendingCCLanesAndPurge();
        const double after = residentMegabytes();
        perStep = (after - before) / tq::NoteSequence::kMaxHistory;
        state.counters["MB_total"] = after - before;
    }
    state.counters["MB_per_step"] = perStep;
}
BENCHMARK(BM_ResidentAfter100EditsWithUndo)
    ->ArgNames({"notes", "dense"})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Args({2000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Resident memory of a loaded sketch with its published snapshot.
void BM_ResidentLoadedSketch(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        const double before = residentMegabytes();
        tq::NoteSequence seq;
        seq.setNotes(makeNotes(count, true));
        const double after = residentMegabytes();
        state.counters["MB"] = after - before;
        benchmark::DoNotOptimize(seq.getRevision());
    }
}
BENCHMARK(BM_ResidentLoadedSketch)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Moving 500 selected notes by a beat inside one update bracket, published once at its end.
void BM_Move500NotesAndPublish(benchmark::State& state)
{
    tq::NoteSequence seq;
    seq.setNotes(makeNotes(20000, state.range(0) != 0));
    const auto notes = seq.getNotes();
    double shift = 1.0;
    double publishSeconds = 0.0;
    for (auto _ : state)
    {
        seq.beginUpdate();
        for (size_t k = 0; k < 500; ++k)
        {
            const auto& n = notes[5000 + k * 20];
            seq.setNotePitchAndStartById(n.id, n.nn, n.start + shift);
        }
        const auto start = std::chrono::steady_clock::now();
        seq.endUpdate();
        publishSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        shift = -shift;
    }
    // The publication alone (closing the bracket), in milliseconds.
    state.counters["publish_ms"] = benchmark::Counter(publishSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Move500NotesAndPublish)->ArgName("dense")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One drag step of every note, as a drag of the whole selection makes it: one undo step, then
// each note's key and start set inside one update bracket, published once.
void BM_DragStepOfEveryNote(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    tq::NoteSequence seq;
    tq::NoteList notes;
    for (int i = 0; i < count; ++i)
        notes.push_back(tq::bench::makePlainNote(i));
    seq.setNotes(notes);
    const auto origins = seq.getNotes();
    int row = 1;
    for (auto _ : state)
    {
        seq.pushUndo();
        seq.beginUpdate();
        for (const auto& n : origins)
            seq.setNotePitchAndStartById(n.id, n.nn + row, n.start + 0.25 * row);
        seq.endUpdate();
        row = row == 1 ? 2 : 1;
        state.PauseTiming();
        seq.clearHistory();  // the history of one gesture, not of every iteration
        state.ResumeTiming();
    }
    state.counters["notes"] = count;
}
BENCHMARK(BM_DragStepOfEveryNote)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The undo history after 300 whole-sketch transposes, a semitone up or down each (20 steps one
// way, then 20 the other): the steps it keeps and the memory they hold.
void BM_HistoryAfter300WholeTransposes(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool dense = state.range(1) != 0;
    for (auto _ : state)
    {
        const double start = residentMegabytes();
        tq::NoteSequence seq;
        seq.setNotes(makeNotes(count, dense));
        seq.flushPendingCCLanesAndPurge();
        const double loaded = residentMegabytes();
        std::vector<std::weak_ptr<const tq::NoteData>> replaced;
        for (int step = 0; step < 300; ++step)
        {
            const auto before = seq.shareNotes();
            replaced.push_back(before->pointer(0));
            const int d = (step / 20) % 2 == 0 ? 1 : -1;
            seq.pushUndo();
            seq.beginUpdate();
            for (const auto& n : *before)
                seq.setNotePitchAndStartById(n.id, n.nn + d, n.start);
            seq.endUpdate();
        }
        seq.flushPendingCCLanesAndPurge();
        const double after = residentMegabytes();
        state.counters["MB_history"] = after - loaded;
        state.counters["MB_sketch"] = loaded - start;
        state.counters["steps_kept"] = static_cast<double>(seq.getUndoDepth());
        state.counters["lists_held"] = static_cast<double>(
            std::count_if(replaced.begin(), replaced.end(), [](const auto& w) { return !w.expired(); }));
    }
}
// Curved notes hold 68 points each; plain ones a bend and the default expression pairs, as an
// imported file's notes do.
BENCHMARK(BM_HistoryAfter300WholeTransposes)
    ->ArgNames({"notes", "dense"})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({2000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The audio block that first sees a new revision (after a one-note edit, made outside the
// timing), against a block with nothing new: the difference is the audio thread's work for
// the revision. No instrument: the block's own work only.
void BM_BlockAfterEdit(benchmark::State& state)
{
    constexpr int kBlock = 128;
    constexpr double kRate = 48000.0;
    const int count = static_cast<int>(state.range(0));
    const bool edit = state.range(1) != 0;
    tq::TonquillAudioProcessor p;
    tq::bench::HostPlayHead host;
    p.setPlayHead(&host);
    p.prepareToPlay(kRate, kBlock);
    p.mainSequence.setNotes(makeNotes(count, true));
    const int id = p.mainSequence.getNotes()[static_cast<size_t>(count / 2)].id;

    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    const double beatsPerBlock = tq::bench::settleBlocks(p, host, audio, midi, kBlock, kRate);
    int vel = 1;
    for (auto _ : state)
    {
        if (edit)
        {
            p.mainSequence.setNoteVelocity(id, vel);
            vel = vel % 127 + 1;
        }
        midi.clear();
        const auto start = std::chrono::steady_clock::now();
        p.processBlock(audio, midi);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        host.ppq += beatsPerBlock;
        if (host.ppq > count * 0.25)
            host.ppq = 0.0;
    }
}
BENCHMARK(BM_BlockAfterEdit)
    ->ArgNames({"notes", "edit"})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
