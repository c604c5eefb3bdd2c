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

// A note every eighth of a beat over 256 beats, keys 36-96, a quarter to one beat long, one in
// three with a bend of three points.
tq::NoteList pianoNotes()
{
    tq::NoteList notes;
    juce::Random random (132);
    for (int i = 0; i < 256 * 8; ++i)
    {
        tq::NoteData n;
        n.nn = 36 + random.nextInt (61);
        n.start = i * 0.125;
        n.len = 0.25 + 0.25 * random.nextInt (4);
        if (i % 3 == 0)
            n.PP = { { 0.0, 0.0 }, { 0.4, 0.0 }, { 1.0, (random.nextInt (5) - 2) * 1.0 } };
        else
            n.PP = { { 0.0, 0.0 }, { 1.0, 0.0 } };
        n.ensureDefaultPressurePoints();
        n.ensureDefaultSlidePoints();
        n.ensureDefaultPanPoints();
        notes.push_back (n);
    }
    return notes;
}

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
    const bool ok = writeSketch (pianoNotes(), dir.getChildFile ("piano.tq"))
                    && writeSketch (tq::bench::makeJaggedOverlapNotes(), dir.getChildFile ("jagged.tq"));
    std::cerr << (ok ? "" : "could not write the sketches\n");
    return ok ? 0 : 1;
}
