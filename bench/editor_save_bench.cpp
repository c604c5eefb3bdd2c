// The message thread's work after Ctrl+S on a sketch of 100,000 notes imported from a MIDI file,
// and on the same sketch saved and opened again: the editor's ticks while the "Saved" tip shows,
// each followed by the paint of what it asked to repaint, until the tip is gone. The save itself
// is left out. No window: the areas asked for are caught on the editor and painted into an image.

#include "BenchGui.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "editor/dialogs/SketchOpenDialog.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// The figures are of 100,000 notes; a sanitizer build only shows that the run works, on fewer
// (its smoke run under ctest has ten minutes on a loaded machine).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kNotes = 5000;
#else
constexpr int kNotes = 100000;
#endif
constexpr int kMaxTicks = 2000;

// A MIDI file of `count` notes on one track, a sixteenth apart over four octaves.
void writeMidiFile(const juce::File& file, int count)
{
    juce::MidiMessageSequence track;
    for (int i = 0; i < count; ++i)
    {
        const double tick = i * 120.0;
        const int key = 36 + (i * 7) % 48;
        track.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(60 + i % 60)), tick);
        track.addEvent(juce::MidiMessage::noteOff(1, key), tick + 110.0);
    }
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(480);
    midi.addTrack(track);
    file.deleteFile();
    juce::FileOutputStream out(file);
    midi.writeTo(out);
}

// Stands in for the window: collects the areas the editor asks to repaint.
struct AskedAreas : juce::CachedComponentImage
{
    explicit AskedAreas(juce::Component& c) : owner(c) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add(owner.getLocalBounds());
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area.getIntersection(owner.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

    juce::Component& owner;
    juce::RectangleList<int> areas;
};

struct SavedSketchEditor
{
    tq::bench::GuiBenchEnvironment env { "tq-editor-save-bench" };
    std::unique_ptr<tq::TonquillAudioProcessor> processor;
    std::unique_ptr<tq::TonquillAudioProcessorEditor> editor;
    AskedAreas* asked = nullptr;
    juce::Image window { juce::Image::RGB, 1400, 850, true };

    explicit SavedSketchEditor(bool reopened)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<tq::TonquillAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        processor->outputModeChosen.store(true);
        editor.reset(dynamic_cast<tq::TonquillAudioProcessorEditor*>(processor->createEditor()));
        editor->stopTicking();
        editor->setBounds(0, 0, window.getWidth(), window.getHeight());
        editor->setVisible(true);
        editor->sketchHooks.showInfoBox = [](const juce::String&, const juce::String&) {};
        editor->showWarningBox = [](const juce::String&, const juce::String&) {};

        const auto folder = env.folder.getFile();
        const auto midi = folder.getChildFile("imported.mid");
        writeMidiFile(midi, kNotes);
        editor->onImportSketchChosen(midi);
        const auto sketch = folder.getChildFile("imported.tq");
        editor->onSaveSketchAsChosen(sketch);
        if (reopened)
        {
            juce::MemoryBlock bytes;
            sketch.loadFileAsData(bytes);
            editor->onOpenSketchAnswered(tq::SketchOpenDialog::everything, false, false, bytes, sketch);
        }
        auto catcher = std::make_unique<AskedAreas>(*editor);
        asked = catcher.get();
        editor->setCachedComponentImage(catcher.release());
        settle();
    }

    ~SavedSketchEditor()
    {
        editor->setCachedComponentImage(nullptr);
        editor.reset();
        processor.reset();
    }

    // One tick, then the paint of the areas it asked for.
    void tickAndPaint()
    {
        editor->runTick();
        if (asked->areas.isEmpty())
            return;
        juce::Graphics g(window);
        g.reduceClipRegion(asked->areas);
        asked->areas.clear();
        editor->paintEntireComponent(g, false);
    }

    bool tipShows() const { return editor->roll.canvas.bannerVisible; }

    // Ticks until the tips of the last save are gone.
    int settle()
    {
        int ticks = 0;
        do
        {
            tickAndPaint();
        } while (++ticks < kMaxTicks && tipShows());
        return ticks;
    }
};

void runPostSave(benchmark::State& state, bool reopened)
{
    SavedSketchEditor s(reopened);
    int ticks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        s.editor->saveSketch();
        state.ResumeTiming();
        ticks = s.settle();
    }
    if (s.editor->processor->mainSequence.getNumNotes() != kNotes)
        state.SkipWithError("the sketch does not hold the imported notes");
    state.counters["ticks"] = ticks;
}

void BM_PostSaveTicksImported100kNotes(benchmark::State& state) { runPostSave(state, false); }
BENCHMARK(BM_PostSaveTicksImported100kNotes)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PostSaveTicksReopened100kNotes(benchmark::State& state) { runPostSave(state, true); }
BENCHMARK(BM_PostSaveTicksReopened100kNotes)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
