// A sung phrase made by sox, played into a test audio device while a take records: the WAV, the
// live MIDI and the notes placed on the roll, checked against the input and aubionotes.

#include "voice/takes/TakeRig.h"

#include "processor/block/BlockDriver.h"

#include "platform/AppFolders.h"
#include "support/TestSupport.h"
#include "voice/VoiceSignals.h"
#include "voice/capture/CaptureWaits.h"
#include "voice/capture/TestAudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

using testtake::TakeHost;
using testvoice::runTool;

// Three sawtooth notes with gaps: A3, a glide from C4 to E4, and D4 with a vibrato.
juce::File soxPhrase (const test::TempFolder& dir)
{
    const auto part = [&dir] (const char* name, const juce::StringArray& synth) {
        const auto f = dir.child (name);
        juce::StringArray args { "sox", "-V1", "-n", "-r", "48000", "-c", "1", "-b", "16", f.getFullPathName() };
        args.addArray (synth);
        runTool (args);
        return f.getFullPathName();
    };
    const juce::StringArray parts {
        part ("lead.wav", { "trim", "0", "0.2" }),
        part ("a.wav", { "synth", "0.5", "sawtooth", "220", "vol", "0.4", "fade", "0.01", "0.5", "0.02", "pad", "0", "0.3" }),
        part ("glide.wav", { "synth", "0.6", "sawtooth", "262-330", "vol", "0.4", "fade", "0.01", "0.6", "0.02", "pad", "0", "0.3" }),
        part ("vib.wav", { "synth", "0.8", "sawtooth", "294", "vol", "0.4", "bend", "0.1,40,0.1", "0,-80,0.1", "0,80,0.1",
                           "0,-80,0.1", "0,80,0.1", "0,-80,0.1", "fade", "0.01", "0.8", "0.02", "pad", "0", "0.4" }),
    };
    const auto phrase = dir.child ("phrase.wav");
    juce::StringArray join { "sox", "-V1" };
    join.addArray (parts);
    join.add (phrase.getFullPathName());
    runTool (join);
    return phrase;
}

std::vector<double> aubioNoteNumbers (const juce::File& wav)
{
    bool ok = false;
    std::vector<double> out;
    for (const auto& line : juce::StringArray::fromLines (runTool ({ "aubionotes", "-i", wav.getFullPathName() }, &ok)))
    {
        const auto parts = juce::StringArray::fromTokens (line, "\t ", "");
        if (parts.size() == 3)
            out.push_back (parts[0].getDoubleValue());
    }
    return out;
}

// Where each note starts in the input (sox's bend delays the third a little), in beats at 120 BPM.
std::vector<double> onsetBeatsOf (const std::vector<float>& samples)
{
    std::vector<double> onsets;
    for (size_t i = 0, quiet = 0; i < samples.size(); ++i)
    {
        if (std::abs (samples[i]) > 0.05f && quiet > 4800)
            onsets.push_back (static_cast<double> (i) / 24000.0);
        quiet = std::abs (samples[i]) > 0.05f ? 0 : quiet + 1;
    }
    return onsets;
}

// One note per sung note: pitch within a quarter semitone of the input and of aubionotes, start
// within 1/16 beat, the glide a rising curve.
void expectPhraseNotes (const NoteSequence& sequence, const juce::File& phrase, const std::vector<float>& samples)
{
    auto notes = sequence.getNotes();
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.start < b.start; });
    ASSERT_EQ (notes.size(), 3u);
    const auto reference = aubioNoteNumbers (phrase);
    ASSERT_EQ (reference.size(), 3u);
    const auto onsets = onsetBeatsOf (samples);
    ASSERT_EQ (onsets.size(), 3u);
    const double sung[] = { 57.0, 60.0, 62.0 };  // the glide starts on C4
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        if (i != 1)
        {
            EXPECT_NEAR (notes[i].nn + notes[i].mp, sung[i], 0.25);
            EXPECT_NEAR (notes[i].nn + notes[i].mp, reference[i], 0.25);
        }
        EXPECT_NEAR (notes[i].start, onsets[i], 1.0 / 16.0);
    }
    const auto& glide = notes[1];
    ASSERT_GE (glide.PP.size(), 2u);
    EXPECT_GT (glide.PP.back().p - glide.PP.front().p, 2.5);
    EXPECT_LE (std::abs (glide.nn + glide.PP.front().p - 60.0), 0.75);
}

TEST (TakeEndToEnd, ASungPhraseRecordsAsNotesWithOneUndoStepPerSegment)
{
    test::TempFolder dir;
    const platform::ScopedFolderOverride redirect (platform::UserFolder::documents, dir.child ("Documents"));
    const auto phrase = soxPhrase (dir);
    const auto samples = testvoice::soxConvert (dir, phrase, 48000.0);
    ASSERT_GT (samples.size(), 100000u);

    test::TestDeviceManager devices (1, 2, 48000.0);
    TakeHost host;
    host.devices = &devices.manager;
    host.clock = 0.0;
    host.state.recordOn = true;
    VoiceTake take (host);
    ASSERT_FALSE (take.pollStandalone (true, true));
    ASSERT_TRUE (take.isRecording()) << (host.tips.empty() ? juce::String() : host.tips.back().first);

    for (size_t at = 0; at + 256 <= samples.size(); at += 256)
    {
        devices.device()->pump (std::vector<float> (samples.begin() + static_cast<long> (at), samples.begin() + static_cast<long> (at + 256)));
        if ((at / 256) % 6 == 5)  // about every 32 ms, like the editor's timer
        {
            test::waitForAnalysis (host.recorder);
            take.flushTakeEvents (false);
        }
    }
    test::waitForAnalysis (host.recorder);
    const int liveNotes = host.postedNoteOns.load();
    take.pollStandalone (false, true);
    EXPECT_FALSE (take.isRecording());

    // The file: mono 24-bit, and the last take.
    const auto wav = host.state.lastTakeFile;
    ASSERT_TRUE (wav.existsAsFile());
    EXPECT_TRUE (wav.getFileName().startsWith ("take_"));
    EXPECT_EQ (runTool ({ "sox", "--i", "-c", wav.getFullPathName() }).trim(), "1");
    EXPECT_EQ (runTool ({ "sox", "--i", "-b", wav.getFullPathName() }).trim(), "24");
    EXPECT_EQ (liveNotes, 3);  // the tracker played the voice live

    expectPhraseNotes (host.sequence, phrase, samples);
    EXPECT_EQ (host.sequence.getUndoDepth(), 3);

    ASSERT_FALSE (host.tips.empty());
    EXPECT_EQ (host.tips.back().first.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("(", false, false).trim(),
               "notes placed from voice");
}

// The same phrase through the processor's voice side-chain, the take cutting the recorder's frame
// log as the editor's timer does in the plug-in builds.
TEST (TakeEndToEnd, ThePhraseThroughTheSidechainGivesTheSameNotes)
{
    test::TempFolder dir;
    const auto phrase = soxPhrase (dir);
    const auto samples = testvoice::soxConvert (dir, phrase, 48000.0);
    juce::ScopedJuceInitialiser_GUI gui;
    test::BlockDriver driver (512);
    driver.p.getBus (true, 0)->enable (true);
    driver.p.setVoiceBus (6);
    driver.p.prepareToPlay (48000.0, 512);
    auto& rec = driver.p.getInputRecorder();
    ASSERT_TRUE (rec.isCapturing());

    TakeHost host;
    host.externalRecorder = &rec;
    host.externalTracker = &driver.p.getVoiceTracker();
    VoiceTake take (host);
    take.resetTakeTempo();
    rec.startFrameLog (0.0);
    driver.host.playing = true;

    juce::AudioBuffer<float> block (2, 512);
    for (size_t at = 0, n = 0; at + 512 <= samples.size(); at += 512, ++n)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, samples.data() + at, 512);
        juce::MidiBuffer midi;
        driver.p.processBlock (block, midi);
        driver.host.ppq += 512.0 / 24000.0;
        if (n % 3 == 2)
        {
            test::waitForAnalysis (rec);
            take.flushTakeEvents (false);
        }
    }
    test::waitForAnalysis (rec);
    take.flushTakeEvents (true);
    expectPhraseNotes (host.sequence, phrase, samples);
    EXPECT_EQ (host.sequence.getUndoDepth(), 3);
}

} // namespace
} // namespace tq
