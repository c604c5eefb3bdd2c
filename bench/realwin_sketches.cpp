// Writes the two sketches of the real-window benchmark (scripts/realwin_bench.sh) as sketch
// files: a dense piano part and a worst case of overlapping jagged curves.
// Usage: tq_realwin_sketches DIR   (writes DIR/piano.tq and DIR/jagged.tq)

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

// 2,000 notes overlapping in 32 beats, each with a pitch curve of 16 jagged points.
tq::NoteList jaggedNotes()
{
    tq::NoteList notes;
    juce::Random random (2000);
    for (int i = 0; i < 2000; ++i)
    {
        tq::NoteData n;
        n.nn = 40 + random.nextInt (40);
        n.start = random.nextDouble() * 28.0;
        n.len = 1.0 + random.nextDouble() * 3.0;
        for (int k = 0; k < 16; ++k)
            n.PP.push_back ({ k / 15.0, (k % 2 == 0 ? -1.0 : 1.0) * (0.5 + random.nextDouble() * 2.5) });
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
                    && writeSketch (jaggedNotes(), dir.getChildFile ("jagged.tq"));
    std::cerr << (ok ? "" : "could not write the sketches\n");
    return ok ? 0 : 1;
}
