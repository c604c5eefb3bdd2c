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
#include "pianoroll/core/RollTimelineFit.h"
#include "pianoroll/paint/notes/RollNoteLayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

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

} // namespace
