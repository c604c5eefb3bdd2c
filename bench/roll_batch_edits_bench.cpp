// Edits of every note through the roll: Shift+Up on a whole selection of 20,000 notes, one drag
// step of a whole selection at 2,000, 20,000 and 100,000 notes (targets: 20,000 under 50 ms and
// at most 20 times 2,000; 100,000 under 300 ms; Shift+Up under 100 ms), the release ending such
// a drag, and the paint of a 1920 x 1080 roll while the Quantize dialog is open over 20,000
// selected notes.

#include "BenchGui.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollPointer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

struct BatchBenchEnvironment : tq::bench::GuiBenchEnvironment
{
    BatchBenchEnvironment() : GuiBenchEnvironment("tq-roll-batch-bench") {}
};

// A 1920 x 1080 roll over `count` notes, every one selected (as Ctrl+A leaves them).
struct SelectedRoll
{
    BatchBenchEnvironment env;
    tq::NoteSequence seq;
    tq::PianoRollEditor roll;

    explicit SelectedRoll(int count) : roll((seq.setNotesKeepingIds(tq::bench::makeShortCurveNotes(count)), seq))
    {
        roll.setSize(1920, 1080);
        roll.viewStartBeat = 0.0f;
        roll.scrollRows = 40.0f;
        roll.refreshNoteCache();
        roll.selectAllFromKey();
    }
};

void BM_ShiftUpOnEveryNote(benchmark::State& state)
{
    SelectedRoll r(static_cast<int>(state.range(0)));
    bool up = true;
    for (auto _ : state)
    {
        r.roll.keyPressed(juce::KeyPress(up ? juce::KeyPress::upKey : juce::KeyPress::downKey,
                                         juce::ModifierKeys::shiftModifier, 0));
        up = !up;
        state.PauseTiming();
        r.seq.clearHistory();
        r.roll.noteCache.releaseRetired();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShiftUpOnEveryNote)->Arg(20000)->Unit(benchmark::kMillisecond);

// A press on a note in the middle of the view (so that no drag step scrolls the view), with
// the left button, at a pixel offset from the note's centre.
tq::RollPointer pressInView(SelectedRoll& r)
{
    const float middle = static_cast<float>(r.roll.getHeight()) * 0.5f;
    const tq::NoteData* pressed = &r.roll.noteCache.front();
    for (const auto& n : r.roll.noteCache)
        if (std::abs(r.roll.noteNumberToY(n.nn) - middle) < std::abs(r.roll.noteNumberToY(pressed->nn) - middle))
            pressed = &n;
    tq::RollPointer p;
    p.position = p.pressPosition = { r.roll.beatToX(pressed->start + pressed->len * 0.5),
                                     r.roll.noteNumberToY(pressed->nn) + r.roll.getRowHeight() * 0.5f };
    p.modifiers = p.globalModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    r.roll.beginSelectionMove(p, pressed->id, false);
    return p;
}

// The pointer `rows` rows above the press.
tq::RollPointer rowsUp(SelectedRoll& r, const tq::RollPointer& press, int rows)
{
    auto at = press;
    at.position.y -= static_cast<float>(rows) * r.roll.getRowHeight();
    at.roundedDistance = static_cast<int>(std::lround(at.distanceFromPress()));
    at.largestDistance = at.distanceFromPress();
    return at;
}

// One drag event of the selection move (the Select tool's drag of a selected note), a row up
// or two, every note of the sketch selected.
void BM_SelectionDragStep(benchmark::State& state)
{
    SelectedRoll r(static_cast<int>(state.range(0)));
    const auto p = pressInView(r);
    int rows = 1;
    for (auto _ : state)
    {
        r.roll.dragAt(rowsUp(r, p, rows));
        rows = rows == 1 ? 2 : 1;
        state.PauseTiming();
        r.roll.noteCache.releaseRetired();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectionDragStep)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The release that ends a selection move of every note a row up.
void BM_SelectionMoveRelease(benchmark::State& state)
{
    SelectedRoll r(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto p = pressInView(r);
        const auto up = rowsUp(r, p, 1);
        r.roll.dragAt(up);
        r.seq.clearHistory();
        r.roll.noteCache.releaseRetired();
        state.ResumeTiming();
        r.roll.releaseAt(up);
    }
}
BENCHMARK(BM_SelectionMoveRelease)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One paint of the roll with the Quantize dialog open on every note (its live preview shown),
// with nothing else changing: the whole roll (arg 0), or only the dialog's area, as the
// dialog's own repaints on mouse movement paint it (arg 1).
void BM_RollPaintWithQuantizeDialogOpen(benchmark::State& state)
{
    SelectedRoll r(static_cast<int>(state.range(0)));
    r.roll.focusedNoteId = r.roll.noteCache.front().id;
    r.roll.showQuantizeDialog();
    r.roll.refreshNoteCache();
    juce::Image image(juce::Image::ARGB, r.roll.getWidth(), r.roll.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics warm(image);
        r.roll.paintEntireComponent(warm, false);  // the note images made once
    }
    const auto* dialog = r.roll.editDialogs.quantizeDialog.get();
    const auto area = state.range(1) != 0 && dialog != nullptr ? dialog->getBounds() : r.roll.getLocalBounds();
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.reduceClipRegion(area);
        r.roll.paintEntireComponent(g, false);
    }
    state.counters["tags_drawn"] = r.roll.notePass.lfoTagsDrawn;
    if (r.roll.editDialogs.quantizeDialog != nullptr)
        r.roll.editDialogs.quantizeDialog->onCancel();
}
BENCHMARK(BM_RollPaintWithQuantizeDialogOpen)->ArgNames({"notes", "dialogArea"})->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
