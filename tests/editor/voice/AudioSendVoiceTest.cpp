// A sung melody (espeak-ng vowels at four pitches, made on the spot) on a host's audio track
// through the Audio Send effect, and the instrument on the same voice bus recording a voice take
// while the host records: its notes against aubionotes' reading of the same file. Two
// instruments on one bus: only the one whose voice input is on reads it, and only two that
// both read it are warned about each other; a REC armed while the host plays without
// recording says which step is missing. The instrument's REC in its header arms a voice take as
// the voice window's RECORD does. A host that deletes both plug-ins' editors when their windows
// close, and makes new ones when they open again, loses nothing of a take; nor does a host
// whose one thread stalls for seconds in the middle of a held tone.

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

constexpr int kBus = 3;
constexpr int kBlock = 512;
constexpr double kRate = 44100.0;

class AudioSendVoice : public test::SteppedEditorTest
{
protected:
    void SetUp() override
    {
        test::SteppedEditorTest::SetUp();
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        prepare (*processor);
        openSteppedEditor();
        send.setBus (kBus);
        send.prepareToPlay (kRate, kBlock);
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->setPlayHead (nullptr);
        test::SteppedEditorTest::TearDown();
    }

    void prepare (TonquillAudioProcessor& p)
    {
        p.setVoiceBus (kBus);
        p.setPlayHead (&host);
        p.prepareToPlay (kRate, kBlock);
    }

    // A3 C4 E4 A3 sung as sustained vowels by a monotone espeak-ng voice (a variant of its own
    // whose pitch has no range and no flutter), with breaths between, as one 44.1 kHz WAV.
    juce::File writeMelody()
    {
        return test::writeMonotoneVowels (dir, { { "[[a::::]]", 57 }, { "[[o::::]]", 60 }, { "[[a::::]]", 64 }, { "[[o::::]]", 57 } },
                                          "melody.wav");
    }

    // A new plug-in instrument with its editor open, voice input on and a voice take armed.
    void armFreshInstrument()
    {
        editor.reset();
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        prepare (*processor);
        openSteppedEditor();
        editor->setVoiceInputOn (true, false);
        editor->setVoiceRecordArmed (true);
    }

    // Block b of the track through the send, then the instruments in that order; the play head
    // moves while the host plays.
    void sendBlock (const std::vector<float>& track, int b, const std::vector<TonquillAudioProcessor*>& instruments)
    {
        juce::AudioBuffer<float> audio (2, kBlock), out (2, kBlock);
        juce::MidiBuffer midi;
        for (int s = 0; s < kBlock; ++s)
        {
            const auto k = static_cast<size_t> (b * kBlock + s);
            const float v = k < track.size() ? track[k] : 0.0f;
            audio.setSample (0, s, v);
            audio.setSample (1, s, v);
        }
        send.processBlock (audio, midi);
        for (auto* p : instruments)
        {
            out.clear();
            midi.clear();
            p->processBlock (out, midi);
        }
        if (host.playing)
            host.ppq += kBlock / kRate * 2.0;
    }

    // The host's blocks: the audio track (the send) before the instruments' tracks, which take
    // turns at going first, as a host's threads do; the editors tick every third block once the
    // analysis caught up.
    void play (const std::vector<float>& track, const std::vector<TonquillAudioProcessor*>& instruments,
               const std::vector<TonquillAudioProcessorEditor*>& editors, int extraBlocks)
    {
        const int blocks = static_cast<int> (track.size() / kBlock) + extraBlocks;
        for (int b = 0; b < blocks; ++b)
        {
            auto order = instruments;
            if (b % 2 == 1)
                std::reverse (order.begin(), order.end());
            sendBlock (track, b, order);
            if (b % 3 == 2)
            {
                for (auto* p : instruments)
                    test::waitForAnalysis (p->getInputRecorder());
                clock.advance (32.0);
                for (auto* e : editors)
                    e->runTick();
            }
        }
    }

    // The header's REC pressed and released as a click does.
    void clickHeaderRec()
    {
        editor->recordButton.mouseDown (test::mouseAtCentre (editor->recordButton));
        editor->recordButton.mouseUp (test::mouseAtCentre (editor->recordButton));
    }

    // The melody played while the host records, then the host stopped: our notes against
    // aubionotes' reading of the same file.
    void expectMelodyPrinted()
    {
        const auto wav = writeMelody();
        const auto melody = testvoice::soxConvert (dir, wav, kRate);
        ASSERT_FALSE (melody.empty());
        const auto aubio = testprint::aubioNotes (wav);
        ASSERT_FALSE (aubio.empty());

        host.playing = host.recording = true;
        play (melody, { processor.get() }, { editor.get() }, 10);
        host.playing = host.recording = false;
        play ({}, { processor.get() }, { editor.get() }, 10);
        ASSERT_FALSE (processor->getInputRecorder().isFrameLogging());

        const auto ours = notesOf (processor->mainSequence);
        const auto score = notematch::scoreNotes (aubio, ours, 0.1);
        std::cout << "aubionotes" << notematch::notesText (aubio) << "\nprinted" << notematch::notesText (ours) << "\n"
                  << score.matched << " of " << aubio.size() << " matched" << std::endl;
        EXPECT_EQ (score.matched, static_cast<int> (aubio.size())) << score.text();
        EXPECT_EQ (ours.size(), aubio.size());
    }

    static std::vector<notematch::Note> notesOf (const NoteSequence& seq)
    {
        std::vector<notematch::Note> out;
        for (const auto& n : seq.getNotes())
            out.push_back ({ n.start / 2.0, static_cast<double> (n.nn), n.len / 2.0 });  // 120 BPM: two beats a second
        std::sort (out.begin(), out.end(), [] (const auto& a, const auto& b) { return a.onset < b.onset; });
        return out;
    }

    test::RealBusesLock buses;  // before any bus is opened
    VoiceSendProcessor send;
    test::DriverPlayHead host;
    test::TempFolder dir;
};

TEST_F (AudioSendVoice, AMelodySentThroughTheBusPrintsItsNotes)
{
    editor->setVoiceInputOn (true, false);
    editor->setVoiceRecordArmed (true);
    expectMelodyPrinted();
    EXPECT_FALSE (editor->getVoiceInputFeed().busSharedByTwoReaders);
}

// The instrument armed from its header, the voice window's RECORD left off.
TEST_F (AudioSendVoice, TheInstrumentsRecPrintsTheMelodyWhileTheHostRecords)
{
    editor->setVoiceInputOn (true, false);
    clickHeaderRec();
    ASSERT_TRUE (processor->recordingArmed.load());
    ASSERT_FALSE (editor->voice.panelState.recordOn);
    expectMelodyPrinted();
}

// Blocks at which the host deletes the instrument's editor as its window closes, or makes a new
// one as it opens again; the send's editor goes at the first of them.
struct EditorWindowCase
{
    const char* name;
    std::vector<double> toggles;  // fractions of the melody; past 1 after the host stopped
};

TEST_F (AudioSendVoice, ATakeKeepsItsNotesWhenTheHostDeletesTheEditors)
{
    const auto wav = writeMelody();
    const auto melody = testvoice::soxConvert (dir, wav, kRate);
    ASSERT_FALSE (melody.empty());
    const auto aubio = testprint::aubioNotes (wav);
    ASSERT_FALSE (aubio.empty());
    const int melodyBlocks = static_cast<int> (melody.size() / kBlock);
    constexpr int tail = 10;  // blocks recorded after the melody, and played after the stop

    for (const auto& c : { EditorWindowCase { "closed during the take, opened after the stop", { 0.4, 1.5 } },
                           EditorWindowCase { "closed before the take, opened during it", { 0.0, 0.5 } },
                           EditorWindowCase { "closed and opened twice during the take", { 0.2, 0.45, 0.7, 0.9 } } })
    {
        SCOPED_TRACE (c.name);
        armFreshInstrument();
        std::unique_ptr<juce::AudioProcessorEditor> sendEditor (send.createEditor());
        ASSERT_NE (sendEditor, nullptr);

        std::vector<int> toggles;
        for (const double at : c.toggles)
            toggles.push_back (at <= 1.0 ? juce::roundToInt (at * melodyBlocks) : melodyBlocks + tail + 1 + tail / 2);
        host.playing = host.recording = true;
        for (int b = 0; b < melodyBlocks + 2 * tail; ++b)
        {
            if (std::find (toggles.begin(), toggles.end(), b) != toggles.end())
            {
                sendEditor.reset();
                if (editor != nullptr)
                    editor.reset();  // as the host lets go of the view
                else
                    openSteppedEditor();
            }
            if (b == melodyBlocks + tail)
                host.playing = host.recording = false;
            sendBlock (melody, b, { processor.get() });
            if (b % 3 == 2)
            {
                test::waitForAnalysis (processor->getInputRecorder());
                clock.advance (32.0);
                if (editor != nullptr)
                    editor->runTick();
                else
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (40);  // the plug-in's own timers
            }
        }
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (editor->voice.voiceInputOn) << "the reopened window's voice input";
        EXPECT_TRUE (editor->voice.panelState.recordOn) << "the reopened window's RECORD";
        for (int i = 0; i < 6; ++i)
        {
            clock.advance (32.0);
            editor->runTick();
        }
        EXPECT_FALSE (processor->getInputRecorder().isFrameLogging()) << "the take closed with the host's stop";

        const auto ours = notesOf (processor->mainSequence);
        const auto score = notematch::scoreNotes (aubio, ours, 0.1);
        std::cout << c.name << ": aubionotes" << notematch::notesText (aubio) << "\nprinted" << notematch::notesText (ours) << std::endl;
        EXPECT_EQ (score.matched, static_cast<int> (aubio.size())) << score.text();
        EXPECT_EQ (ours.size(), aubio.size());
        host.ppq = 0.0;
    }
}

// A host that runs its blocks and its windows on one thread stops both while a window paints
// for long (a big window on a loaded machine): the take's timer comes back seconds later with
// no block in between, in the middle of a held tone. On a machine with every core busy the
// thread can also stay for many seconds in the plug-in's message loop, the take's timer coming
// every quarter of a second with no block between. The take goes on: each tone is one note.
TEST_F (AudioSendVoice, ATakeGoesOnThroughALongStallOfTheHostsThread)
{
    const auto wav = writeMelody();
    const auto melody = testvoice::soxConvert (dir, wav, kRate);
    const auto aubio = testprint::aubioNotes (wav);
    ASSERT_EQ (aubio.size(), 4u);
    const int melodyBlocks = static_cast<int> (melody.size() / kBlock);
    constexpr int tail = 10;
    // The second tone's middle.
    const int stallAt = juce::roundToInt ((aubio[1].onset + 0.5 * aubio[1].duration) * kRate / kBlock);

    struct Case
    {
        const char* name;
        bool editorOpen;  // the editor's timer, or its keeper's after the host deleted it
        double stallMs;
        int steps;  // the take's timer steps in the stall, evenly spread
    };
    for (const auto& c : { Case { "editor open, 2.5 s", true, 2500.0, 1 }, Case { "editor open, 6 s", true, 6000.0, 1 },
                           Case { "editor deleted, 2.5 s", false, 2500.0, 1 },
                           Case { "editor open, 13 s in steps of 250 ms", true, 13000.0, 52 },
                           Case { "editor deleted, 13 s in steps of 250 ms", false, 13000.0, 52 } })
    {
        SCOPED_TRACE (c.name);
        armFreshInstrument();
        if (! c.editorOpen)
            editor.reset();
        const auto tick = [&] (double ms)
        {
            clock.advance (ms);
            if (editor != nullptr)
                editor->runTick();
            else
                juce::MessageManager::getInstance()->runDispatchLoopUntil (40);  // the keeper's own timer
        };
        host.playing = host.recording = true;
        for (int b = 0; b < melodyBlocks + 2 * tail; ++b)
        {
            if (b == melodyBlocks + tail)
                host.playing = host.recording = false;
            sendBlock (melody, b, { processor.get() });
            if (b % 3 == 2 || b == stallAt)
            {
                test::waitForAnalysis (processor->getInputRecorder());
                tick (32.0);
            }
            if (b == stallAt)
                for (int step = 0; step < c.steps; ++step)
                    tick (c.stallMs / c.steps);  // no block comes meanwhile
        }
        if (editor == nullptr)
            openSteppedEditor();
        for (int i = 0; i < 6; ++i)
            tick (32.0);
        EXPECT_FALSE (processor->getInputRecorder().isFrameLogging()) << "the take closed with the host's stop";
        EXPECT_NE (editor->roll.canvas.bannerTitle, "Voice take closed - transport stopped");

        const auto ours = notesOf (processor->mainSequence);
        const auto score = notematch::scoreNotes (aubio, ours, 0.1);
        std::cout << c.name << ": aubionotes" << notematch::notesText (aubio) << "\nprinted" << notematch::notesText (ours) << std::endl;
        EXPECT_EQ (score.matched, static_cast<int> (aubio.size())) << score.text();
        EXPECT_EQ (ours.size(), aubio.size());
        host.ppq = 0.0;
    }
}

TEST_F (AudioSendVoice, OnlyInstancesWhoseVoiceInputIsOnReadTheBus)
{
    const auto melody = testvoice::soxSignal (dir, kRate, { "synth", "3", "sine", "220", "gain", "-8" });
    auto second = test::makeProcessorOfType (juce::AudioProcessor::wrapperType_VST3);
    prepare (*second);
    std::unique_ptr<TonquillAudioProcessorEditor> secondEditor (dynamic_cast<TonquillAudioProcessorEditor*> (second->createEditor()));
    ASSERT_NE (secondEditor, nullptr);
    secondEditor->stopTicking();
    secondEditor->clock = &clock;
    secondEditor->roll.clock = &clock;
    const juce::ScopeGuard closeSecond { [&] { secondEditor.reset(); second->setPlayHead (nullptr); } };

    // Only the first instance's voice input is on: it gets every sample, nobody is warned, and
    // the other one still follows the bus.
    editor->setVoiceInputOn (true, false);
    play (melody, { processor.get(), second.get() }, { editor.get(), secondEditor.get() }, 0);
    const auto pushed = static_cast<double> (processor->getInputRecorder().getPushedSamples());
    EXPECT_GT (pushed, 0.9 * static_cast<double> (melody.size()));
    EXPECT_FALSE (editor->getVoiceInputFeed().busSharedByTwoReaders);
    EXPECT_FALSE (secondEditor->getVoiceInputFeed().busSharedByTwoReaders);
    EXPECT_GT (second->getInputRecorder().getInputPeak(), 0.1f);

    // Both on: now they share it, and say so.
    secondEditor->setVoiceInputOn (true, false);
    play (melody, { processor.get(), second.get() }, { editor.get(), secondEditor.get() }, 0);
    EXPECT_TRUE (editor->getVoiceInputFeed().busSharedByTwoReaders || secondEditor->getVoiceInputFeed().busSharedByTwoReaders);
}

TEST_F (AudioSendVoice, ARecArmedWhileTheHostPlaysWithoutRecordingSaysWhatIsMissing)
{
    const auto melody = testvoice::soxSignal (dir, kRate, { "synth", "1", "sine", "220", "gain", "-8" });
    editor->setVoiceInputOn (true, false);
    for (const bool fromHeader : { false, true })
    {
        SCOPED_TRACE (fromHeader ? "the header's REC" : "the voice window's RECORD");
        editor->setVoiceRecordArmed (! fromHeader);
        if (fromHeader && ! processor->recordingArmed.load())
            clickHeaderRec();
        editor->roll.canvas.bannerTitle.clear();
        host.playing = true;
        play (melody, { processor.get() }, { editor.get() }, 0);
        host.playing = false;
        play ({}, { processor.get() }, { editor.get() }, 3);
        EXPECT_FALSE (processor->getInputRecorder().isFrameLogging());
        EXPECT_TRUE (processor->mainSequence.getNotes().empty());
        EXPECT_EQ (editor->roll.canvas.bannerTitle, "Voice take waits for the host to record");
        EXPECT_EQ (editor->roll.canvas.bannerText, "REC is armed here, but voice takes follow the host: press record in the host as well as Play.");
    }
}

} // namespace
} // namespace tq
