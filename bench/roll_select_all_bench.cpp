// Ctrl+A on a dense imported file: 20,000 notes, 16 at each sixteenth, one per channel, with a
// stream of pitch bends on every channel, read by the MIDI import into a roll of the real window's
// size, in the whole editor. One iteration presses Ctrl+A through the roll's key handler and paints
// the editor, with the editor's and the roll's timer ticks between paints, until the selection is
// drawn in full.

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
// 32nd. `bent` false: the same notes with no bends.
juce::MidiFile makeDenseFile(bool bent)
{
    constexpr int steps = 1250;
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

// Args: bends (1) or plain notes (0). Counters: paints until the selection is drawn and the longest
// (paint and ticks; the real window's budget is 33 ms), the notes selected and those in view.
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
    juce::Image image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    int paints = 0;
    double worst = 0.0;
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
            worst = std::max(worst, tq::RollNoteLayerPieces::millisecondsSince(t0));
            ++paints;
            if (i >= 1 && roll.noteLayer.pieces.key == 0 && roll.noteLayer.deferral.lastWaiting == 0)
                break;
        }
    };
    paintUntilDrawn();  // the file as it opens
    for (auto _ : state)
    {
        state.PauseTiming();
        roll.keyPressed(juce::KeyPress('d', juce::ModifierKeys::commandModifier, 0));
        paintUntilDrawn();
        paints = 0;
        worst = 0.0;
        state.ResumeTiming();
        roll.keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
        paintUntilDrawn();
    }
    state.counters["paints"] = paints;
    state.counters["worst_ms"] = worst;
    state.counters["selected"] = static_cast<double>(roll.selectedNoteIds.size());
    state.counters["inView"] = static_cast<double>(roll.passSelected.size());
    state.counters["notes"] = static_cast<double>(roll.noteCache.size());
    editor.reset();
    processor.reset();
}
BENCHMARK(BM_SelectAllDenseImport)->Arg(1)->Arg(0)->ArgName("bends")->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
