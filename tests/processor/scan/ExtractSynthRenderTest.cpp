// Notes of a sketch rendered offline by the built-in Synth (the export's own render path) and
// extracted again by the native engine: exact MIDI pitches and onsets within 50 ms, beside
// aubionotes' reading of the same file.

#include "analysis/ExtractJob.h"
#include "files/AudioExportFile.h"
#include "instruments/synth/BuiltInSynth.h"
#include "processor/engine/PlaybackEngine.h"
#include "support/TestSupport.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tq
{
namespace
{

// The playback engine turning the render's notes into each block's MIDI.
class EngineNotes : public RenderNoteSource
{
public:
    void renderBlock (juce::MidiBuffer& midi, const NoteList& notes, double start, double length, int n, bool inRange) override
    {
        // The index is built from the first block's notes and kept, so a list that changed later
        // in the render would go unseen. One EngineNotes therefore serves one render.
        if (! indexed)
        {
            engine.indexNotes (NoteView (notes));
            indexed = true;
        }
        // The engine takes a span from start to end, while the caller gives a start and a length.
        engine.renderNotesForBlock (midi, NoteView (notes), start, start + length, n, inRange);
    }
    void releaseAll (juce::MidiBuffer& midi) override { engine.stop (midi); }

private:
    PlaybackEngine engine;
    bool indexed = false;
};

TEST (ExtractSynthRender, NativeEngineFindsTheRenderedSketchNotes)
{
    test::TempFolder dir ("tq-extract-render-");
    const std::vector<int> pitches { 60, 64, 67, 72, 71, 69, 65, 62, 55, 57 };
    NoteList notes;
    // The notes start at beats 0.5 to 9.5 and the last ends at 10.3, inside the render's 11 beats.
    // With a length of 0.8, neighbours are 0.2 beat (100 ms) apart, so no two notes overlap.
    for (size_t k = 0; k < pitches.size(); ++k)
    {
        NoteData n;
        n.id = static_cast<int> (k) + 1;
        n.nn = pitches[k];
        n.start = 0.5 + static_cast<double> (k);  // one note a beat at 120 bpm
        n.len = 0.8;
        n.vel = 100;
        notes.push_back (n);
    }
    BuiltInSynth synth;
    // Prepared at the same rate as the render settings below; a different rate would put the
    // pitches and envelopes out.
    synth.prepareToPlay (44100.0);
    AudioRenderSettings s;
    s.sampleRate = 44100.0;
    s.bpm = 120.0;
    s.startBeat = 0.0;
    s.endBeat = 11.0;
    s.tailSeconds = 0.5;
    s.bitDepth = 24;
    // A factory, so a render gets a new EngineNotes whose index is not built yet.
    s.noteSource = [] (const AudioRenderSettings&) { return std::make_unique<EngineNotes>(); };
    const auto wav = dir.child ("sketch.wav");
    ASSERT_TRUE (writeAudioExportFile (wav, [&synth] (juce::AudioBuffer<float>& a, juce::MidiBuffer& m) { synth.renderBlock (a, m); },
                                       notes, s, nullptr));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    // The vector starts at zero and the loop adds the channels' shares: two channels of 0.5 give
    // 0.5, not 1.0.
    auto mono = std::make_shared<std::vector<float>> (static_cast<size_t> (buffer.getNumSamples()));
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            (*mono)[static_cast<size_t> (i)] += buffer.getSample (c, i) / static_cast<float> (buffer.getNumChannels());

    auto source = std::make_shared<SpectralSourceContext>();
    source->sampleRate = reader->sampleRate;
    source->sampleCount = static_cast<int> (mono->size());
    source->samples = mono;
    // The same tempo as the render, which starts at beat 0, so the beats found compare directly
    // with the beats written.
    source->projectTempo = 120.0;
    ExtractRequest q;
    q.source = source;
    q.sampleCount = static_cast<std::int64_t> (mono->size());
    const std::atomic<bool> cancel { false };
    const auto r = ExtractJob::run (q, cancel);
    ASSERT_EQ (r.status, ExtractStatus::notesFound) << r.message;

    // Gives precision first and recall second. A found note can match one sketch note only, so a
    // note reported twice lowers precision: 12 found with 9 matched give 0.75 and 0.9.
    const auto score = [&] (const std::vector<std::pair<double, int>>& found) {
        std::vector<char> used (found.size(), 0);
        int matched = 0;
        for (const auto& n : notes)
            for (size_t k = 0; k < found.size(); ++k)
                if (! used[k] && found[k].second == n.nn && std::abs (found[k].first - n.start) <= 0.1)  // 50 ms at 120 bpm
                {
                    used[k] = 1;
                    ++matched;
                    break;
                }
        // Nothing found counts as precision 0 instead of dividing by zero.
        return std::pair<double, double> { found.empty() ? 0.0 : static_cast<double> (matched) / found.size(),
                                           static_cast<double> (matched) / notes.size() };
    };
    std::vector<std::pair<double, int>> ours;
    for (const auto& n : r.notes)
        ours.emplace_back (n.startBeat, n.pitch);
    const auto native = score (ours);
    std::vector<std::pair<double, int>> theirs;
    for (const auto& line : juce::StringArray::fromLines (test::runTool ({ "aubionotes", "-i", wav.getFullPathName() })))
    {
        // Lines that do not split into three fields are skipped. The first field is read as the
        // pitch, rounded to a whole note, and the second as the onset in seconds: 0.25 s times 2
        // is beat 0.5.
        const auto parts = juce::StringArray::fromTokens (line, "\t ", "");
        if (parts.size() == 3)
            theirs.emplace_back (parts[1].getDoubleValue() * 2.0, static_cast<int> (std::lround (parts[0].getDoubleValue())));
    }
    // The aubionotes scores are printed for comparison and decide nothing; only the native ones
    // are held to a limit.
    const auto aubio = score (theirs);
    std::cout << "synth render native: precision " << native.first << ", recall " << native.second << std::endl;
    std::cout << "synth render aubionotes: precision " << aubio.first << ", recall " << aubio.second << std::endl;
    // With ten notes, one miss still passes recall. All ten plus one extra give precision 0.91,
    // but two extras give 0.83 and fail.
    EXPECT_GE (native.first, 0.9);
    EXPECT_GE (native.second, 0.9);
}

} // namespace
} // namespace tq
