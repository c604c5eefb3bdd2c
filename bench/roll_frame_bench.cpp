// The roll's whole paint after each wheel step over the dense piano part, as the real window
// paints it while the benchmark of scripts/realwin_bench.sh zooms and scrolls (a 1400 x 760 roll,
// the window's default size at 100 %).

#include "BenchGui.h"
#include "BenchSketches.h"
#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/input/hover/RollWheelRepaint.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{

struct FrameBenchEnvironment : tq::bench::GuiBenchEnvironment
{
    FrameBenchEnvironment() : GuiBenchEnvironment("tq-roll-frame-bench") {}
};

juce::MouseEvent wheelEvent(juce::Component& c, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at(700.0f, 380.0f);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                            0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 0, false);
}

enum Step { scroll, scrollBefore, zoom, zoomBefore };

// One iteration: a wheel step (six one way, then six back) and the paint after it of what the
// step repaints. Arg: 0 a row scroll as the wheel moves it (by whole pixels) and repaints it (the
// navigation strip, the keys and the rows); 1 as before: a row scroll by the step's exact fraction
// of a row and a paint of the whole roll; 2 a horizontal zoom repainting below the toolbar but the
// keys; 3 the zoom with a paint of the whole roll.
void paintAfterWheelSteps(benchmark::State& state, std::chrono::milliseconds rest)
{
    FrameBenchEnvironment env;
    tq::NoteSequence seq;
    seq.setNotes(tq::bench::makePianoNotes());
    tq::PianoRollEditor roll(seq);
    roll.setSize(1400, 760);
    roll.refreshNoteCache();
    juce::Image image(juce::Image::ARGB, 1400, 760, true);
    const auto paint = [&](const juce::RectangleList<int>* areas) {
        juce::Graphics g(image);
        if (areas != nullptr)
            g.reduceClipRegion(*areas);
        roll.paint(g);
    };
    // The window's paints before the script: the layers and note images built.
    for (int i = 0; i < 3; ++i)
        paint(nullptr);
    const auto step = static_cast<Step>(state.range(0));
    juce::MouseWheelDetails wheel {};
    int n = 0;
    for (auto _ : state)
    {
        if (rest.count() > 0)
        {
            state.PauseTiming();
            std::this_thread::sleep_for(rest);
            state.ResumeTiming();
        }
        // As the script: zoom in first (up), scroll down first.
        const bool zooming = step == zoom || step == zoomBefore;
        const float first = zooming ? 50.0f / 256.0f : -50.0f / 256.0f;
        wheel.deltaY = (n++ / 6) % 2 == 0 ? first : -first;
        if (step == scrollBefore)
            roll.scrollRows = roll.clampScrollRows(roll.scrollRows - 0.1f * 128.0f / roll.zoomY * wheel.deltaY
                                                                   * tq::AppSettings::getInstance().mouseWheelSpeed);
        else
            roll.mouseWheelMove(wheelEvent(roll, zooming ? juce::ModifierKeys::ctrlModifier : 0), wheel);
        const auto areas = tq::wheelViewRepaintAreas(roll, ! zooming, zooming);
        paint(step == scroll || step == zoom ? &areas : nullptr);
    }
    state.counters["rows"] = roll.scrollRows;
    state.counters["drawn"] = roll.noteSprites.drawn;
}

void BM_RollPaintAfterWheelStep(benchmark::State& state)
{
    paintAfterWheelSteps(state, std::chrono::milliseconds(0));
}
BENCHMARK(BM_RollPaintAfterWheelStep)->DenseRange(0, 3)->ArgName("step")->Unit(benchmark::kMillisecond);

// The same steps with the script's rest between them (18 s for 48 steps): the machine between
// two steps is idle, its caches and threads cold, as in the real window.
void BM_RollPaintAfterRestedWheelStep(benchmark::State& state)
{
    paintAfterWheelSteps(state, std::chrono::milliseconds(375));
}
BENCHMARK(BM_RollPaintAfterRestedWheelStep)->Arg(scroll)->Arg(zoom)->ArgName("step")->Iterations(24)->Unit(benchmark::kMillisecond);

} // namespace
