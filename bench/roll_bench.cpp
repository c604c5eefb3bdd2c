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

// Rebuilding the cache after one note's velocity changed, in a sequence of 20,000 notes
// with a short pitch curve each.
void BM_RefreshNoteCacheAfterOneEdit(benchmark::State& state)
{
    RollBenchEnvironment env;
    tq::NoteSequence seq;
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
    seq.setNotesKeepingIds(notes);

    tq::PianoRollEditor roll(seq);
    roll.refreshNoteCache();
    int velocity = 1;
    for (auto _ : state)
    {
        velocity = velocity % 127 + 1;
        seq.setNoteVelocity(10000, velocity);
        roll.refreshNoteCache();
        benchmark::DoNotOptimize(roll.noteCache.data());
    }
    state.counters["notes"] = static_cast<double>(roll.noteCache.size());
}
BENCHMARK(BM_RefreshNoteCacheAfterOneEdit)->Unit(benchmark::kMillisecond);

}  // namespace
