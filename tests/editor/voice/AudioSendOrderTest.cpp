// The Audio Send and the instrument in one host, on the real bus A, in the order a session just
// built brings them (the send's track plays before the instrument exists; the instrument runs
// with its window closed, then its voice window opens and its header's REC is armed) and the
// reverse: the send says an instrument is there from the first, and a take recorded by the
// host prints the sung pieces, each ending on the key it was sung on.

#include "audiosend/AudioSendTestSupport.h"
#include "audiosend/VoiceSendEditor.h"
#include "audiosend/VoiceSendProcessor.h"
#include "editor/core/EditorFixture.h"
#include "editor/header/HeaderTestSupport.h"
#include "processor/block/BlockDriver.h"
#include "support/EspeakVoice.h"
#include "support/NoteMatchScore.h"
#include "voice/VoiceSignals.h"
#include "voice/capture/CaptureWaits.h"
#include "voice/files/PrintMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace tq
{
namespace
{

constexpr int kBlock = 1024;
constexpr double kRate = 48000.0;
constexpr int kKeys[] = { 57, 60, 64, 57 };  // 0, +3, +7 and 0 semitones

class AudioSendOrder : public test::SteppedEditorTest
{
protected:
    void TearDown() override
    {
        sendEditor.reset();
        if (processor != nullptr)
            processor->setPlayHead (nullptr);
        test::SteppedEditorTest::TearDown();
        send.reset();
    }

    void addSend()
    {
        send = std::make_unique<VoiceSendProcessor>();  // on bus A from its constructor
        send->prepareToPlay (kRate, kBlock);
        sendEditor.reset (dynamic_cast<VoiceSendEditor*> (send->createEditor()));
        ASSERT_NE (sendEditor, nullptr);  // its timer waits for a message loop: ticked below
    }

    void addInstrument()
    {
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        processor->setPlayHead (&host);
        processor->prepareToPlay (kRate, kBlock);
    }

    // Four monotone "aaah"s, each ending in silence, at 1.0, 2.1, 3.2 and 4.3 s. sox runs
    // repeatable (-R): its dither is the same noise every run.
    juce::File writePieces()
    {
        juce::StringArray parts { "sox", "-R", "-V1" };
        const auto lead = dir.child ("lead.wav");
        test::runTool ({ "sox", "-R", "-V1", "-n", "-r", "48000", "-c", "1", lead.getFullPathName(), "trim", "0", "1.0" });
        parts.add (lead.getFullPathName());
        int k = 0;
        for (const int key : kKeys)
        {
            // The variant's pitch F gives a voice near F - 9 Hz.
            const int hz = juce::roundToInt (440.0 * std::pow (2.0, (key - 69) / 12.0) + 9.0);
            const auto root = test::monotoneVoiceData (dir, hz);
            EXPECT_TRUE (root.isDirectory()) << "espeak-ng's data";
            const auto raw = dir.child ("aaah" + juce::String (k) + ".wav");
            const auto piece = dir.child ("piece" + juce::String (k++) + ".wav");
            test::runTool ({ "espeak-ng", "--path=" + root.getFullPathName(), "-v", "en+tqmono", "-w", raw.getFullPathName(), "-s", "60",
                             "[[a::::]]" });
            test::runTool ({ "sox", "-R", "-V1", raw.getFullPathName(), "-r", "48000", "-c", "1", piece.getFullPathName(), "pad", "0", "1.1",
                             "trim", "0", "1.1" });
            parts.add (piece.getFullPathName());
        }
        const auto wav = dir.child ("pieces.wav");
        parts.add (wav.getFullPathName());
        test::runTool (parts);
        return wav;
    }

    // Host blocks: the audio track first, then the instrument when there is one; the send's
    // window ticks every block (about 21 ms, its timer's pace), the instrument's every third.
    void play (const std::vector<float>& track, int blocks)
    {
        juce::AudioBuffer<float> audio (2, kBlock), out (2, kBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int s = 0; s < kBlock; ++s)
            {
                const auto k = static_cast<size_t> (b * kBlock + s);
                const float v = k < track.size() ? track[k] : 0.0f;
                audio.setSample (0, s, v);
                audio.setSample (1, s, v);
            }
            if (send != nullptr)
            {
                midi.clear();
                send->processBlock (audio, midi);
            }
            if (processor != nullptr)
            {
                out.clear();
                midi.clear();
                processor->processBlock (out, midi);
            }
            if (sendEditor != nullptr)
                sendEditor->timerCallback();
            if (host.playing)
                host.ppq += kBlock / kRate * 2.0;
            if (b % 3 == 2 && processor != nullptr)
            {
                test::waitForAnalysis (processor->getInputRecorder());
                clock.advance (64.0);
                if (editor != nullptr)
                    editor->runTick();
            }
        }
    }

    void expectSendSeesTheInstrument()
    {
        play ({}, 40);
        EXPECT_EQ (sendEditor->getStatusText(), "Connected  -  48000 Hz");
    }

    // The voice window opened and the header's REC armed, as a user does.
    void armFromTheWindow()
    {
        openSteppedEditor();
        editor->setVoiceInputOn (true, false);
        editor->recordButton.mouseDown (test::mouseAtCentre (editor->recordButton));
        editor->recordButton.mouseUp (test::mouseAtCentre (editor->recordButton));
        ASSERT_TRUE (processor->recordingArmed.load());
        play ({}, 20);
    }

    // The host records from its start: our notes against aubionotes' reading of the same file,
    // their keys, their ends, and no pitch curve leaving its key where the piece falls silent.
    void expectPiecesPrinted()
    {
        const auto wav = writePieces();
        const auto track = testvoice::soxConvert (dir, wav, kRate);
        ASSERT_FALSE (track.empty());
        const auto aubio = testprint::aubioNotes (wav);
        ASSERT_EQ (aubio.size(), 4u);

        host.ppq = 0.0;
        host.playing = host.recording = true;
        play (track, static_cast<int> (track.size() / kBlock) + 10);
        EXPECT_EQ (processor->getVoiceSource(), 2) << "the voice window would not say it receives from the Audio Send";
        host.playing = host.recording = false;
        play ({}, 10);
        ASSERT_FALSE (processor->getInputRecorder().isFrameLogging());

        std::vector<notematch::Note> ours;
        for (const auto& n : processor->mainSequence.getNotes())
        {
            ours.push_back ({ n.start / 2.0, static_cast<double> (n.nn), n.len / 2.0 });  // 120 BPM
            for (const auto& q : n.PP)
                EXPECT_LT (std::abs (q.p), 1.0) << "note " << n.nn << " at " << n.start / 2.0 << " s leaves its key at x " << q.t;
        }
        std::sort (ours.begin(), ours.end(), [] (const auto& a, const auto& b) { return a.onset < b.onset; });
        const auto score = notematch::scoreNotes (aubio, ours, 0.1);
        std::cout << "aubionotes" << notematch::notesText (aubio) << "\nprinted" << notematch::notesText (ours) << std::endl;
        EXPECT_EQ (score.matched, 4) << score.text();
        ASSERT_EQ (ours.size(), 4u);
        // aubionotes holds a note to the next onset: where each piece's voice ends is the last
        // frame of aubiopitch's track on its key. A frame stamped within a few ms before the next
        // piece already reads its onset, at any pitch: those are not this piece's.
        const auto frames = testprint::aubioPitch (wav);
        constexpr double kOnsetReach = 0.025;
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (ours[i].pitch, kKeys[i]);
            const double from = 1.0 + 1.1 * static_cast<double> (i);
            double voiceEnd = from;
            for (const auto& f : frames)
                if (f.time >= from && f.time < from + 1.1 - kOnsetReach && std::abs (f.pitch - kKeys[i]) < 1.0)
                    voiceEnd = f.time;
            const double end = ours[i].onset + ours[i].duration;
            std::cout << "piece " << i << ": voice ends at " << voiceEnd << " s, note at " << end << " s" << std::endl;
            EXPECT_NEAR (end, voiceEnd, 0.1) << "note " << i;
        }
    }

    test::RealBusesLock buses;  // before any bus is opened
    std::unique_ptr<VoiceSendProcessor> send;
    std::unique_ptr<VoiceSendEditor> sendEditor;
    test::DriverPlayHead host;
    test::TempFolder dir;
};

TEST_F (AudioSendOrder, TheSendPlaysBeforeTheInstrumentExists)
{
    addSend();
    play ({}, 60);
    EXPECT_EQ (sendEditor->getStatusText(), "No Tonquill on bus A");
    addInstrument();
    expectSendSeesTheInstrument();
    armFromTheWindow();
    expectPiecesPrinted();
}

TEST_F (AudioSendOrder, TheInstrumentPlaysBeforeTheSendExists)
{
    addInstrument();
    play ({}, 60);
    addSend();
    expectSendSeesTheInstrument();
    armFromTheWindow();
    expectPiecesPrinted();
}

} // namespace
} // namespace tq
