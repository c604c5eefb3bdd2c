// One editor timer tick draining 48 finished recorded notes with dense curves: played notes
// (point reduction only) and voice takes (vibrato capture, reduction and polish). The sequence
// is emptied between ticks, untimed.

#include "app/AppSettings.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "platform/AppFolders.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

struct TakeBenchEnvironment
{
    juce::TemporaryFile folder { "tq-take-bench" };
    tq::platform::ScopedFolderOverride appData { tq::platform::UserFolder::applicationData, folder.getFile() };
    juce::ScopedJuceInitialiser_GUI gui;

    TakeBenchEnvironment() { folder.getFile().createDirectory(); }
    ~TakeBenchEnvironment() { folder.getFile().deleteRecursively(); }
};

// A four-beat note sampled as the recorder leaves it: `points` pitch points with a glide and a
// vibrato, half as many pressure and slide points.
tq::NoteData denseNote (int index, bool voiceTake, int points)
{
    tq::NoteData n;
    n.nn = 48 + index % 24;
    n.start = index * 4.0;
    n.len = 4.0;
    n.vel = 100;
    n.captured = voiceTake;
    n.curvesChanged = 1;
    constexpr double twoPi = 6.283185307179586;
    for (int i = 0; i < points; ++i)
    {
        const double t = i / (points - 1.0);
        tq::PitchPoint p;
        p.t = t;
        p.p = (t < 0.1 ? t * 10.0 : 1.0) + (t > 0.3 ? 0.3 * std::sin (twoPi * 12.0 * t) : 0.0);
        n.PP.push_back (p);
    }
    for (int i = 0; i < points / 2; ++i)
    {
        const double t = i / (points / 2 - 1.0);
        n.PressP.push_back ({ t, 0.5 + 0.4 * std::sin (twoPi * 2.0 * t) });
        n.SlideP.push_back ({ t, 0.5 + 0.2 * std::cos (twoPi * 3.0 * t) });
    }
    n.prEd = n.slEd = true;
    return n;
}

void BM_DrainTickOf48DenseNotes (benchmark::State& state)
{
    TakeBenchEnvironment env;
    const bool voiceTake = state.range (0) != 0;
    auto processor = std::make_unique<tq::TonquillAudioProcessor>();
    processor->noteRecordingArmed.store (true);
    auto editor = std::make_unique<tq::TonquillAudioProcessorEditor> (*processor);

    std::vector<tq::NoteData> batch;
    for (int i = 0; i < tq::kMaxDrainedNotesPerTick; ++i)
        batch.push_back (denseNote (i, voiceTake, static_cast<int> (state.range (1))));

    for (auto _ : state)
    {
        state.PauseTiming();
        processor->mainSequence.setNotes ({});
        for (const auto& n : batch)
            processor->pushKeyboardRecordedNote (tq::NoteData (n));
        state.ResumeTiming();
        benchmark::DoNotOptimize (editor->drainRecordedTakes());
    }
    editor.reset();
    processor.reset();
}
// Target: under 4 ms a tick (a quarter of a 60 fps frame). 600 pitch points in four beats is the
// high-resolution recorder's density; 200 the usual one.
BENCHMARK (BM_DrainTickOf48DenseNotes)
    ->ArgsProduct ({ { 0, 1 }, { 600, 200 } })
    ->ArgNames ({ "voiceTake", "pitchPoints" })
    ->Unit (benchmark::kMillisecond);

} // namespace
