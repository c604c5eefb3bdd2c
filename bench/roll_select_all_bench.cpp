// Ctrl+A on a dense imported file: 20,000 notes, 16 at each sixteenth, one per channel, with a
// stream of pitch bends on every channel, read by the MIDI import into a roll of the real window's
// size, in the whole editor. One iteration presses Ctrl+A through the roll's key handler and paints
// the editor, with the editor's and the roll's timer ticks between paints, until the selection is
// drawn in full, then the same for Ctrl+D.

#include "BenchGui.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "files/MidiImport.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollPointer.h"
#include "pianoroll/core/RollTimelineFit.h"
#include "pianoroll/paint/notes/RollNoteLayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

// The file in seconds at 120 BPM: 1,250 sixteenths of 16 notes, each channel's bend moving every
// 32nd (a tenth of it in a sanitizer build's smoke run). `bent` false: the same notes with no bends.
juce::MidiFile makeDenseFile(bool bent)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int steps = 125;
#else
    constexpr int steps = 1250;
#endif
    constexpr double step = 0.125;
    juce::MidiMessageSequence track;
    for (int ch = 1; ch <= 16; ++ch)
    {
        for (int s = 0; s < steps; ++s)
        {
            const double t = s * step;
            const int key = 36 + (ch * 3 + s % 12) % 60;
            track.addEvent(juce::MidiMessage::noteOn(ch, key, static_cast<juce::uint8>(90)), t);
            track.addEvent(juce::MidiMessage::noteOff(ch, key), t + step * 0.9);
            for (int k = 0; bent && k < 4; ++k)
            {
                const double v = std::sin((s * 4 + k) * 0.37 + ch);
                track.addEvent(juce::MidiMessage::pitchWheel(ch, 8192 + static_cast<int>(v * 4000.0)), t + k * step / 4.0);
            }
        }
    }
    track.sort();
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote(960);
    file.addTrack(track);
    return file;
}

struct SelectAllEnvironment : tq::bench::GuiBenchEnvironment
{
    SelectAllEnvironment() : GuiBenchEnvironment("tq-roll-select-all-bench") {}
};

// Args: bends (1) or plain notes (0); the view the import gives (0) or every note in view (1, as Z
// leaves it). Counters: the time and paints
// until each is drawn, the longest paint (with its ticks; the real window's budget is 33 ms), the
// notes in view.
void BM_SelectAllDenseImport(benchmark::State& state)
{
    SelectAllEnvironment env;
    auto processor = std::make_unique<tq::TonquillAudioProcessor>();
    const auto imported = tq::importNotesFromMidi(makeDenseFile(state.range(0) != 0), 120.0);
    tq::installImportedNotes(processor->mainSequence, imported.notes, tq::NoteInstall::replace);
    std::unique_ptr<tq::TonquillAudioProcessorEditor> editor(dynamic_cast<tq::TonquillAudioProcessorEditor*>(processor->createEditor()));
    editor->stopTicking();
    editor->setBounds(0, 0, 1600, 1000);
    auto& roll = editor->roll;
    tq::fitTimelineToReplacedNotes(roll);  // as File > Import MIDI leaves the view
    if (state.range(1) != 0)
        roll.zoomToFitNotes();
    juce::Image image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    int paints = 0;
    double worst = 0.0, paintMs = 0.0;
    const auto paintUntilDrawn = [&] {
        for (int i = 0; i < 2000; ++i)
        {
            const auto t0 = juce::Time::getHighResolutionTicks();
            {
                juce::Graphics g(image);
                editor->paintEntireComponent(g, false);
            }
            editor->runTick();
            roll.timerCallback();
            const double ms = tq::RollNoteLayerPieces::millisecondsSince(t0);
            worst = std::max(worst, ms);
            paintMs += ms;
            ++paints;
            if (i >= 1 && roll.noteLayer.pieces.key == 0 && roll.noteLayer.deferral.lastWaiting == 0)
                break;
        }
    };
    paintUntilDrawn();  // the file as it opens
    worst = paintMs = 0.0;
    // Ctrl+A, then Ctrl+D: both change every note's drawing.
    double msSelect = 0.0, msDeselect = 0.0;
    int paintsSelect = 0, paintsDeselect = 0;
    for (auto _ : state)
    {
        for (const char letter : { 'a', 'd' })
        {
            paints = 0;
            const auto t0 = juce::Time::getHighResolutionTicks();
            roll.keyPressed(juce::KeyPress(letter, juce::ModifierKeys::commandModifier, 0));
            paintUntilDrawn();
            (letter == 'a' ? msSelect : msDeselect) += tq::RollNoteLayerPieces::millisecondsSince(t0);
            (letter == 'a' ? paintsSelect : paintsDeselect) += paints;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["select_ms"] = msSelect / n;
    state.counters["select_paints"] = paintsSelect / n;
    state.counters["deselect_ms"] = msDeselect / n;
    state.counters["deselect_paints"] = paintsDeselect / n;
    state.counters["worst_ms"] = worst;
    state.counters["paints_ms"] = paintMs / n;
    state.counters["pieceBuilds"] = roll.noteLayer.pieces.builds;
    state.counters["standIns"] = roll.noteLayer.deferral.standIns;
    state.counters["crowded"] = roll.noteLayer.deferral.crowded;
    state.counters["spritesMB"] = static_cast<double>(roll.noteSprites.bytes) / (1 << 20);
    state.counters["inView"] = static_cast<double>(roll.passSelected.size() + roll.passUnselected.size());
    state.counters["notes"] = static_cast<double>(roll.noteCache.size());
    editor.reset();
    processor.reset();
}
BENCHMARK(BM_SelectAllDenseImport)->Args({1, 0})->Args({0, 0})->Args({1, 1})->ArgNames({"bends", "fit"})->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole selection of the dense file dragged as the Select tool drags it, or as the Pencil
// drags a selected note with the others: a press on a selected note in the middle of the view,
// then steps of a beat and a bit out and back (each lands the notes elsewhere), in time only or a
// row more each step too, each followed by one paint of the editor, as the window shows it. Args:
// the view the import gives (0) or every note in view (1); the Select tool (0) or the Pencil (1);
// steps in time (0) or in time and rows (1). Counters: a step's time (the drag event and the
// paint that shows it: median, worst, and worst of the steps holding notes at the first beat;
// the window's goal is 100 ms, its frame's 33), the drag event alone (median), the note images
// drawn and handed on to moved notes a step, the steps drawn by shifting the layer's image, and
// the time from the release until every note is drawn in full.
void BM_DragSelectionDenseImport(benchmark::State& state)
{
    SelectAllEnvironment env;
    auto processor = std::make_unique<tq::TonquillAudioProcessor>();
    const auto imported = tq::importNotesFromMidi(makeDenseFile(true), 120.0);
    tq::installImportedNotes(processor->mainSequence, imported.notes, tq::NoteInstall::replace);
    std::unique_ptr<tq::TonquillAudioProcessorEditor> editor(dynamic_cast<tq::TonquillAudioProcessorEditor*>(processor->createEditor()));
    editor->stopTicking();
    editor->setBounds(0, 0, 1600, 1000);
    auto& roll = editor->roll;
    tq::fitTimelineToReplacedNotes(roll);
    if (state.range(0) != 0)
        roll.zoomToFitNotes();
    juce::Image image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    const auto paint = [&] {
        {
            juce::Graphics g(image);
            editor->paintEntireComponent(g, false);
        }
        editor->runTick();
        roll.timerCallback();
    };
    const auto paintUntilDrawn = [&] {
        for (int i = 0; i < 2000; ++i)
        {
            paint();
            if (i >= 1 && roll.noteLayer.pieces.key == 0 && roll.noteLayer.deferral.lastWaiting == 0)
                break;
        }
    };
    paintUntilDrawn();
    roll.selectAllFromKey();
    paintUntilDrawn();

    // A press on the selected note nearest the middle of the view.
    const auto middle = roll.getRollContentArea().getCentre();
    const tq::NoteData* pressed = nullptr;
    float nearest = 1.0e9f;
    for (const auto& n : roll.noteCache)
    {
        const juce::Point<float> at(roll.beatToX(n.start + n.len * 0.5), roll.pitchToY(n.getExactPitch()) + roll.getRowHeight() * 0.5f);
        if (at.getDistanceFrom(middle) < nearest)
            nearest = at.getDistanceFrom(middle), pressed = &n;
    }
    if (pressed == nullptr)
    {
        state.SkipWithError("no note in view");
        return;
    }
    tq::RollPointer p;
    p.position = p.pressPosition = { roll.beatToX(pressed->start + pressed->len * 0.5),
                                     roll.pitchToY(pressed->getExactPitch()) + roll.getRowHeight() * 0.5f };
    p.modifiers = p.globalModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const bool pencil = state.range(1) != 0;
    if (pencil)
    {
        // The Pencil's press on a selected note's body (a real press could find a curve segment
        // of these bent notes first).
        auto& d = roll.pencilPress.noteDrag;
        d = {};
        roll.armGestureUndo();
        d.anchor(*pressed, p.position.x, p.position.y, roll.xToBeat(p.position.x), roll.yToPitch(p.position.y));
        roll.focusedNoteId = pressed->id;
        roll.setEditLane(4);
        roll.noteDragging = true;
        d.gesture = tq::PianoRollEditor::nextNotesMoveGesture();
        d.generation = roll.noteCache.getGeneration();
        for (int id : roll.selectedNoteIds)
            if (const auto* n = roll.findCachedNote(id))
            {
                d.originNotes[id] = { n->nn, n->start };
                d.originFinePitches[id] = n->mp;
            }
        roll.keepNoteLayerForShift();
    }
    else
    {
        roll.beginSelectionMove(p, pressed->id, false);
    }
    const float step = roll.getPixelsPerBeat() * 1.15f;
    const float rowStep = state.range(2) != 0 ? roll.getRowHeight() : 0.0f;

    std::vector<double> steps, events;
    double worstHeld = 0.0;  // the worst step that leaves notes held at the first beat
    const int drawn0 = roll.noteSprites.drawn;
    const auto moved0 = roll.noteSprites.moved;
    const auto evictions0 = roll.noteSprites.evictions;
    const int standIns0 = roll.noteLayer.deferral.standIns;
    const int shifted0 = roll.noteLayer.shifted.paints;
    const auto inView = static_cast<double>(roll.passSelected.size() + roll.passUnselected.size());
    for (auto _ : state)
    {
        int at = 0, way = 1;
        for (int k = 0; k < 24; ++k)
        {
            at += way;
            if (std::abs(at) >= 6)
                way = -way;
            auto q = p;
            q.position.x = p.pressPosition.x + step * static_cast<float>(at);
            q.position.y = p.pressPosition.y + rowStep * static_cast<float>(at);
            q.roundedDistance = static_cast<int>(std::lround(q.distanceFromPress()));
            q.largestDistance = std::max(p.largestDistance, q.distanceFromPress());
            const auto t0 = juce::Time::getHighResolutionTicks();
            roll.dragAt(q);
            events.push_back(tq::RollNoteLayerPieces::millisecondsSince(t0));
            paint();
            steps.push_back(tq::RollNoteLayerPieces::millisecondsSince(t0));
            if (roll.drag.selectionMove.shift.clampedLength > 0.0 || roll.drag.noteDrag.shift.clampedLength > 0.0)
                worstHeld = std::max(worstHeld, steps.back());
            roll.noteCache.releaseRetired();
        }
    }
    std::sort(steps.begin(), steps.end());
    const double n = static_cast<double>(steps.size());
    state.counters["step_median_ms"] = steps[steps.size() / 2];
    state.counters["step_worst_ms"] = steps.back();
    state.counters["step_worst_held_ms"] = worstHeld;
    std::sort(events.begin(), events.end());
    state.counters["drag_event_median_ms"] = events[events.size() / 2];
    state.counters["images_drawn_a_step"] = (roll.noteSprites.drawn - drawn0) / n;
    state.counters["images_moved_a_step"] = static_cast<double>(roll.noteSprites.moved - moved0) / n;
    state.counters["images_dropped_a_step"] = static_cast<double>(roll.noteSprites.evictions - evictions0) / n;
    state.counters["stand_ins_a_step"] = (roll.noteLayer.deferral.standIns - standIns0) / n;
    state.counters["spritesMB"] = static_cast<double>(roll.noteSprites.bytes) / (1 << 20);
    state.counters["crowded"] = roll.noteLayer.deferral.crowded;
    state.counters["shifted_a_step"] = (roll.noteLayer.shifted.paints - shifted0) / n;
    state.counters["inView"] = inView;
    // the release: the paints until every moved note is drawn in full
    const auto t0 = juce::Time::getHighResolutionTicks();
    roll.releaseAt(p);
    paintUntilDrawn();
    state.counters["landed_ms"] = tq::RollNoteLayerPieces::millisecondsSince(t0);
    editor.reset();
    processor.reset();
}
BENCHMARK(BM_DragSelectionDenseImport)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "fit", "pencil", "rows" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
