// Costs of the piano roll's note cache.

#include "pianoroll/PianoRollEditor.h"
#include "platform/AppFolders.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// The settings the roll reads at construction come from a private folder, not the user's.
struct RollBenchEnvironment
{
    juce::TemporaryFile folder { "tq-roll-bench" };
    tq::platform::ScopedFolderOverride appData { tq::platform::UserFolder::applicationData, folder.getFile() };
    juce::ScopedJuceInitialiser_GUI gui;

    RollBenchEnvironment() { folder.getFile().createDirectory(); }
    ~RollBenchEnvironment() { folder.getFile().deleteRecursively(); }
};

// 20,000 notes with a short pitch curve each.
tq::NoteList makeNotes()
{
    tq::NoteList notes;
    notes.reserve(20000);
    for (int i = 0; i < 20000; ++i)
    {
        tq::NoteData n;
        n.id = i + 1;
        n.nn = 36 + i % 60;
        n.start = i * 0.25;
        n.len = 0.5;
        n.PP = { tq::PitchPoint { 0.0, 0.0 }, tq::PitchPoint { 1.0, std::sin(i * 0.1) } };
        n.ensureDefaultPressurePoints();
        n.ensureDefaultSlidePoints();
        n.ensureDefaultPanPoints();
        notes.push_back(n);
    }
    return notes;
}

// Rebuilding the cache after one note's velocity changed, in a sequence of 20,000 notes
// with a short pitch curve each. The edit itself (which publishes a new note list) and the
// release of the replaced list by the roll's timer are not timed.
void BM_RefreshNoteCacheAfterOneEdit(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    seq.setNotesKeepingIds(makeNotes());

    tq::PianoRollEditor roll(seq);
    roll.refreshNoteCache();
    int velocity = 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        roll.noteCache.releaseRetired();  // what the roll's timer does between edits
        velocity = velocity % 127 + 1;
        seq.setNoteVelocity(10000, velocity);
        state.ResumeTiming();
        roll.refreshNoteCache();
        benchmark::DoNotOptimize(&roll.noteCache.front());
    }
    state.counters["notes"] = static_cast<double>(roll.noteCache.size());
}
// A fixed count: the untimed edit is far slower than the timed part.
BENCHMARK(BM_RefreshNoteCacheAfterOneEdit)->Unit(benchmark::kMillisecond)->Iterations(300);

// The first read of the used-pitch mask after such a refresh (it is derived on demand, for
// the folded rows).
void BM_UsedPitchMaskAfterOneEdit(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
    seq.setNotesKeepingIds(makeNotes());
    tq::PianoRollEditor roll(seq);
    roll.refreshNoteCache();
    int velocity = 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        roll.noteCache.releaseRetired();
        velocity = velocity % 127 + 1;
        seq.setNoteVelocity(10000, velocity);
        roll.refreshNoteCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(roll.usedPitchMask.count());
    }
}
BENCHMARK(BM_UsedPitchMaskAfterOneEdit)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
