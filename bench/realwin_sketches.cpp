// Writes the two sketches of the real-window benchmark (scripts/realwin_bench.sh) as sketch
// files: a dense piano part and a worst case of overlapping jagged curves.
// Usage: tq_realwin_sketches DIR   (writes DIR/piano.tq and DIR/jagged.tq)

#include "BenchSketches.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

namespace
{

bool writeSketch (const tq::NoteList& notes, const juce::File& file)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<tq::TonquillAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->mainSequence.setNotes (notes);
    processor->setSketchFile (file);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return file.replaceWithData (state.getData(), state.getSize());
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tq_realwin_sketches DIR\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! dir.createDirectory().wasOk())
        return 1;
    const bool ok = writeSketch (tq::bench::makePianoNotes(), dir.getChildFile ("piano.tq"))
                    && writeSketch (tq::bench::makeJaggedOverlapNotes(), dir.getChildFile ("jagged.tq"));
    std::cerr << (ok ? "" : "could not write the sketches\n");
    return ok ? 0 : 1;
}
