// Retuning a large selection through its pitch points, with the automatic bass as root.

#include "BenchGui.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "tuning/Retuning.h"
#include "tuning/TuningLibrary.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// `count` notes of 8 bent pitch points, about eight sounding at once.
std::set<int> fillSequence (tq::NoteSequence& sequence, int count)
{
    std::set<int> ids;
    for (int i = 0; i < count; ++i)
    {
        const int id = sequence.addNote (48 + (i * 7) % 24, i * 0.25, 2.0);
        tq::PitchPointList points;
        for (int k = 0; k < 8; ++k)
        {
            tq::PitchPoint p;
            p.t = k / 7.0;
            p.p = 0.6 * std::sin (k + i);
            points.push_back (p);
        }
        sequence.setNotePitchPoints (id, points);
        ids.insert (id);
    }
    return ids;
}

void applyTuning (benchmark::State& state, bool fixedRoot)
{
    tq::NoteSequence sequence;
    const auto ids = fillSequence (sequence, static_cast<int> (state.range (0)));
    const auto tuning = tq::TuningLibrary::buildPresets()[0];
    for (auto _ : state)
    {
        tq::applyTuningToNotes (sequence, ids, tuning, fixedRoot, 0, 440.0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
}

void BM_ApplyTuningAutomaticBass (benchmark::State& state)
{
    applyTuning (state, false);
}
BENCHMARK (BM_ApplyTuningAutomaticBass)->Arg (2000)->Unit (benchmark::kMillisecond);

// The same without the bass search, for comparison.
void BM_ApplyTuningFixedRoot (benchmark::State& state)
{
    applyTuning (state, true);
}
BENCHMARK (BM_ApplyTuningFixedRoot)->Arg (2000)->Unit (benchmark::kMillisecond);

// RETUNE of 2,000 flat notes on the 12-note grid with the automatic bass (Tuning Snap's
// button): every note gets its two pitch points, published once. Target: under 50 ms.
void BM_RetuneFlatNotes (benchmark::State& state)
{
    tq::NoteSequence sequence;
    tq::NoteList flat;
    for (int i = 0; i < static_cast<int> (state.range (0)); ++i)
    {
        tq::NoteData n;
        n.id = i + 1;
        n.nn = 48 + (i * 7) % 24;
        n.start = i * 0.25;
        n.len = 2.0;
        flat.push_back (n);
    }
    bool on = true;
    int id = 14, root = 0, edo = 12, count = 0, focused = -1, scaleRoot = 0, mode = 0;
    double hz = 440.0;
    bool highlight = false, flats = false, open = false;
    tq::RollTuningView view;
    tq::RollTuningState rows;
    std::set<int> selected;
    std::set<std::pair<int, int>> points, segments;
    tq::TuningSnapBinding b { &sequence, &on, &id, &hz, &root, &edo, &count, &view, &rows, &selected, &focused,
                              &points, &segments, &highlight, &scaleRoot, &mode, &flats, &open };
    b.makeMtsClient = [] { return std::unique_ptr<tq::MtsEspClient>(); };
    tq::TuningSnapController controller (std::move (b));
    controller.refreshMtsEspStatus();
    for (auto _ : state)
    {
        state.PauseTiming();
        sequence.setNotesKeepingIds (flat);
        sequence.clearHistory();
        state.ResumeTiming();
        controller.retuneSelectionToGrid();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (BM_RetuneFlatNotes)->Arg (2000)->Unit (benchmark::kMillisecond);

// One repaint of the Tuning Snap modal (a hover repaint) with the 23 built-ins and 200 user
// tunings in the folder. Target: under 3 ms.
void BM_TuningSnapModalRepaint (benchmark::State& state)
{
    tq::bench::GuiBenchEnvironment env ("tq-tuning-bench");
    for (int i = 0; i < 200; ++i)
    {
        auto t = tq::Tuning::fromScale ("User tuning " + juce::String (i), "Custom", { 0, 200, 400, 500, 700, 900, 1100 },
                                        1200.0, false);
        t.isBuiltIn = false;
        tq::TuningLibrary::writeTuningFile (t);
    }
    tq::NoteSequence seq;
    tq::PianoRollEditor roll (seq);
    roll.setSize (1600, 1000);
    roll.tuningSnapOpen = true;
    roll.tuneSnapOn = true;
    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
    roll.oldTuningNoteCount = roll.countNotesOnOldTuning();  // the opening reads the folder once
    for (auto _ : state)
    {
        juce::Graphics g (image);
        roll.paintSlots[tq::PaintSlot::tuningSnapModal] (g);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.counters["rows"] = static_cast<double> (roll.tuningSnapUi.layout.presetRows.size());
}
BENCHMARK (BM_TuningSnapModalRepaint)->Unit (benchmark::kMillisecond);

}  // namespace
