// Both extractors on audio of known notes: a sox melody, a MIDI melody rendered by fluidsynth
// with Debian's GM SoundFont, and sox glides. Notes count as found with the exact MIDI pitch
// and an onset within 50 ms; aubionotes' score on the same files is printed beside ours.

#include "analysis/ClassicExtractor.h"
#include "analysis/ExtractSignals.h"
#include "analysis/ScanMaterial.h"
#include "analysis/SpectralAnalysis.h"
#include "support/ScanAudio.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <iostream>

namespace tq
{
namespace
{

using namespace testextract;

// Sample counts are divided by this rate to get onsets in seconds, and the same rate goes to sox,
// the WAV writer and both extractors, so played and found times share one clock.
constexpr double kRate = 44100.0;

struct KnownNote
{
    double onset;  // seconds
    int pitch;
};

// Both are fractions from 0 to 1: precision falls with extra notes, recall with missed ones.
struct Score
{
    double precision = 0.0, recall = 0.0;
};

// Pairs played and found notes one to one, then divides the pairs by each list's length. With 15
// played, 16 found and 14 paired, precision is 14/16 = 0.875 and recall 14/15 = 0.933.
Score scoreOf (const std::vector<KnownNote>& played, const std::vector<KnownNote>& found)
{
    // Marks found notes already paired. Without it one found note could satisfy two played ones of
    // the same pitch and push the score up.
    std::vector<char> used (found.size(), 0);
    int matched = 0;
    // The first free candidate wins, not the nearest. A second found note of the same pitch inside
    // the window stays unpaired and lowers precision.
    for (const auto& p : played)
        for (size_t k = 0; k < found.size(); ++k)
            if (! used[k] && found[k].pitch == p.pitch && std::abs (found[k].onset - p.onset) <= 0.05)
            {
                used[k] = 1;
                ++matched;
                break;
            }
    Score s;
    // An empty list scores 0 rather than dividing zero by zero.
    s.precision = found.empty() ? 0.0 : static_cast<double> (matched) / found.size();
    s.recall = played.empty() ? 0.0 : static_cast<double> (matched) / played.size();
    return s;
}

std::vector<KnownNote> nativeNotes (const std::vector<float>& samples)
{
    std::vector<KnownNote> out;
    for (const auto& n : notesOf (samples, kRate))  // tempo 60: beats are seconds
        out.push_back ({ n.startBeat, n.pitch });
    return out;
}

// The classic extractor on the scan engine's analysis of the audio.
std::vector<KnownNote> classicNotes (const std::vector<float>& samples)
{
    SpectralSourceContext context;
    context.sampleRate = kRate;
    context.sampleCount = static_cast<int> (samples.size());
    // At 60 bpm a beat lasts one second, as in the native path.
    context.projectTempo = 60.0;
    SpectralAnalysisOutput out;
    // A fatal ASSERT can't be used in a function that returns a value, so a failed analysis is
    // recorded here and extraction still runs on whatever the output holds.
    EXPECT_TRUE (analyseContext (samples.data(), context.sampleCount, context, out, nullptr, nullptr));
    std::vector<KnownNote> found;
    for (const auto& n : ClassicExtractor::extractNotes (testscan::classicRequestOf (out, samples, kRate), {}, nullptr))
        found.push_back ({ n.start, n.pitch });
    return found;
}

std::vector<KnownNote> aubioNotes (const juce::File& wav)
{
    std::vector<KnownNote> out;
    bool ok = false;
    const auto text = test::runTool ({ "aubionotes", "-i", wav.getFullPathName() }, &ok);
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto parts = juce::StringArray::fromTokens (line, "\t ", "");
        // A note line has three fields, read as pitch then onset; a line with any other count is
        // skipped. The pitch may be fractional, so it is rounded to the nearest key before the
        // exact comparison in scoreOf.
        if (parts.size() == 3)
            out.push_back ({ parts[1].getDoubleValue(), static_cast<int> (std::lround (parts[0].getDoubleValue())) });
    }
    return out;
}

void report (const char* what, const char* engine, const Score& s)
{
    std::cout << what << " " << engine << ": precision " << s.precision << ", recall " << s.recall << std::endl;
}

// No two neighbours share a pitch, so a late or early note can't be paired with the one next to
// it.
const std::vector<int> kMelody { 60, 62, 64, 65, 67, 69, 67, 64, 72, 71, 69, 67, 57, 59, 60 };

// The same audio in two forms: samples for the two extractors here, the WAV for the aubionotes
// command.
struct Played
{
    std::vector<float> samples;
    std::vector<KnownNote> notes;
    juce::File wav;
};

bool writeWav (const juce::File& file, const std::vector<float>& samples)
{
    return test::writeScanWav (file, kRate, { samples });
}

// Each note a plucked-string tone by sox, 0.35 s with 0.1 s of silence after it.
Played soxMelody (const test::TempFolder& dir)
{
    Played p;
    append (p.samples, silence (kRate, 0.2));
    for (const int pitch : kMelody)
    {
        // The onset is read off the buffer before the tone is appended, so it stays right whatever
        // length sox returns. The first is 0.2 s.
        p.notes.push_back ({ p.samples.size() / kRate, pitch });
        append (p.samples, testvoice::soxSignal (dir, kRate, { "synth", "0.35", "sawtooth", juce::String (test::midiToHz (pitch), 3),
                                                                  "lowpass", "3000", "vol", "0.3", "fade", "0.005", "0.35", "0.03" }));
        append (p.samples, silence (kRate, 0.1));
    }
    p.wav = dir.child ("sox-melody.wav");
    writeWav (p.wav, p.samples);
    return p;
}

// The melody as a MIDI file (flute), rendered by fluidsynth with the GM SoundFont.
Played fluidMelody (const test::TempFolder& dir, int program)
{
    Played p;
    juce::MidiMessageSequence track;
    const double beat = 0.5;  // 120 bpm, a note every half second, 0.4 s long
    // The tempo is in microseconds per quarter note: 500000 is the 0.5 s of `beat`, and the two
    // must change together.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    track.addEvent (juce::MidiMessage::programChange (1, program), 0.0);
    constexpr int ticks = 480;
    for (size_t k = 0; k < kMelody.size(); ++k)
    {
        // Event times are in ticks, the expected onsets in seconds. For k = 1 the note starts at
        // tick 720, which is 0.75 s, and ends 384 ticks (0.4 s) later.
        const double at = (0.5 + k) * ticks;  // half a beat in
        track.addEvent (juce::MidiMessage::noteOn (1, kMelody[k], static_cast<juce::uint8> (100)), at);
        track.addEvent (juce::MidiMessage::noteOff (1, kMelody[k]), at + 0.8 * ticks);
        p.notes.push_back ({ (0.5 + k) * beat, kMelody[k] });
    }
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticks);
    midi.addTrack (track);
    const auto mid = dir.child ("melody-" + juce::String (program) + ".mid");
    {
        // The inner scope closes the stream, so the whole MIDI file is on disk before fluidsynth
        // opens it.
        juce::FileOutputStream out (mid);
        midi.writeTo (out);
    }
    p.wav = dir.child ("fluid-melody-" + juce::String (program) + ".wav");
    bool ok = false;
    // The options keep fluidsynth from opening a MIDI input or its shell, and -F renders to the
    // file instead of playing.
    test::runTool ({ "fluidsynth", "-ni", "-g", "0.8", "-r", "44100", "-F", p.wav.getFullPathName(),
                     "/usr/share/sounds/sf2/default-GM.sf2", mid.getFullPathName() }, &ok);
    EXPECT_TRUE (ok);
    p.samples = testvoice::soxConvert (dir, p.wav, kRate);
    return p;
}

TEST (ExtractAccuracy, SoxMelody)
{
    test::TempFolder dir;
    const auto played = soxMelody (dir);
    const auto native = scoreOf (played.notes, nativeNotes (played.samples));
    const auto classic = scoreOf (played.notes, classicNotes (played.samples));
    report ("sox melody", "native", native);
    report ("sox melody", "classic", classic);
    report ("sox melody", "aubionotes", scoreOf (played.notes, aubioNotes (played.wav)));
    // With 15 notes, a recall of 0.9 allows one miss (14/15 = 0.933) and 0.8 allows three (12/15).
    EXPECT_GE (native.precision, 0.9);
    EXPECT_GE (native.recall, 0.9);
    EXPECT_GE (classic.precision, 0.8);
    EXPECT_GE (classic.recall, 0.8);
}

TEST (ExtractAccuracy, FluidsynthMelody)
{
    test::TempFolder dir;
    for (const int program : { 0, 56, 68 })  // piano, trumpet, oboe
    {
        SCOPED_TRACE (program);
        const auto played = fluidMelody (dir, program);
        // The last note starts at 7.25 s, so under 5 s of audio means the render failed or broke
        // off early. The assertion ends the whole test, later programs included.
        ASSERT_GT (played.samples.size(), static_cast<size_t> (kRate * 5));
        const auto native = scoreOf (played.notes, nativeNotes (played.samples));
        const auto classic = scoreOf (played.notes, classicNotes (played.samples));
        const auto name = "fluidsynth program " + std::to_string (program);
        report (name.c_str(), "native", native);
        report (name.c_str(), "classic", classic);
        report (name.c_str(), "aubionotes", scoreOf (played.notes, aubioNotes (played.wav)));
        EXPECT_GE (native.precision, 0.9);
        EXPECT_GE (native.recall, 0.9);
        // The classic salience favours upper harmonics of these instruments; its score is a
        // reference here (the sox melody holds it to 0.8).
    }
}

// Holds the first pitch, sweeps to the second and holds that, then checks where the last note's
// curve ends.
TEST (ExtractAccuracy, GlidesEndOnTheirTarget)
{
    test::TempFolder dir;
    struct Case
    {
        double from, to;  // Hz
        double seconds;
    };
    const Case cases[] = { { 220.0, 261.63, 0.25 }, { 392.0, 329.63, 0.3 }, { 440.0, 587.33, 0.4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.to);
        auto signal = silence (kRate, 0.1);
        append (signal, testvoice::soxSignal (dir, kRate, { "synth", "0.3", "sine", juce::String (c.from), "vol", "0.4" }));
        // The slash asks sox for an exponential sweep, a constant number of semitones per second.
        append (signal, testvoice::soxSignal (dir, kRate, { "synth", juce::String (c.seconds), "sine",
                                                            juce::String (c.from) + "/" + juce::String (c.to), "vol", "0.4" }));
        append (signal, testvoice::soxSignal (dir, kRate, { "synth", "0.4", "sine", juce::String (c.to), "vol", "0.4" }));
        append (signal, silence (kRate, 0.1));
        const auto notes = notesOf (signal, kRate);
        ASSERT_FALSE (notes.empty());
        const auto& last = notes.back();
        const double target = NoteBuilder::midiOf (c.to);
        // Key plus final bend passes whether the glide is one note or several. For 440 to 587.33
        // Hz the target is about 74: key 69 bent by 500 cents and key 74 unbent both reach it.
        EXPECT_NEAR (last.pitch + last.bends.back().cents / 100.0, target, 0.15);
    }
}

} // namespace
} // namespace tq
