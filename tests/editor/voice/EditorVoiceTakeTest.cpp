// A plug-in voice take end to end: the host records with a moving play head, a sox-sung phrase
// comes in on the side-chain, the editor ticks; when the play head stops, the watchdog closes the
// take, its notes land at the beats they were sung at and LOUD prints its lane inside the take;
// with another pattern shown, all of it lands in that pattern.

#include "editor/core/EditorFixture.h"
#include "pianoroll/playlist/PlaylistView.h"
#include "processor/block/BlockDriver.h"
#include "voice/capture/CaptureWaits.h"
#include "voice/VoiceSignals.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tq
{
namespace
{


class EditorVoiceTakeTest : public test::SteppedEditorTest
{
protected:
    void TearDown() override
    {
        if (processor != nullptr)
            processor->setPlayHead (nullptr);
        test::SteppedEditorTest::TearDown();
    }

    // One 512-sample block of the signal from `at` (silence past its end).
    void block (const std::vector<float>& signal, size_t at)
    {
        juce::AudioBuffer<float> b (2, 512);
        for (int i = 0; i < 512; ++i)
        {
            const size_t k = at + static_cast<size_t> (i);
            const float v = k < signal.size() ? signal[k] : 0.0f;
            b.setSample (0, i, v);
            b.setSample (1, i, v);
        }
        juce::MidiBuffer midi;
        processor->processBlock (b, midi);
    }

    // A plug-in reading voice bus 5 on its input, on the host's play head at 48 kHz, its LOUD
    // going to controller 11, and its editor stepped by the test.
    TonquillAudioProcessorEditor& openListeningEditor()
    {
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        processor->getBus (true, 0)->enable (true);
        processor->setVoiceBus (5);
        processor->setPlayHead (&host);
        processor->prepareToPlay (48000.0, 512);
        auto& e = openSteppedEditor();
        processor->getVoiceTracker().loudTarget = 11;
        return e;
    }

    // A4 for 0.8 s, a breath of 0.3 s, E4 for 0.8 s; at 120 BPM a second is two beats.
    std::vector<float> twoNotePhrase()
    {
        auto phrase = testvoice::soxSignal (dir, 48000.0, { "synth", "0.8", "sine", "440", "gain", "-8", "pad", "0", "0.3" });
        const auto second = testvoice::soxSignal (dir, 48000.0, { "synth", "0.8", "sine", "329.63", "gain", "-8" });
        if (phrase.empty() || second.empty())
            return {};
        phrase.insert (phrase.end(), second.begin(), second.end());
        return phrase;
    }

    // `count` blocks of the phrase from `at` with the play head on them (`moving`) or still,
    // the editor ticking every third block.
    void runFor (TonquillAudioProcessorEditor& e, const std::vector<float>& phrase, int count, bool moving)
    {
        for (int i = 0; i < count; ++i)
        {
            if (moving)
                host.ppq = startBeat + static_cast<double> (at) / 24000.0;
            block (phrase, at);
            if (moving)
                at += 512;
            if (++blocks % 3 == 0)
            {
                // The blocks come faster than real time: let the analysis catch up before the tick.
                test::waitForAnalysis (processor->getInputRecorder());
                clock.advance (32.0);
                e.runTick();
            }
        }
    }

    test::DriverPlayHead host;
    test::TempFolder dir;
    double startBeat = 8.0;
    size_t at = 0;
    int blocks = 0;
};

TEST_F (EditorVoiceTakeTest, APhraseSungWhileTheHostRecordsBecomesNotesAndALane)
{
    auto& e = openListeningEditor();

    // A lane that already holds points before and after the take.
    auto& seq = processor->mainSequence;
    const int lane = seq.addCCLane (11, "Expression");
    CCPointList old;
    for (const double t : { 2.0, 40.0 })
    {
        CCPoint p;
        p.t = t;
        p.v = 0.9;
        old.push_back (p);
    }
    seq.setCCLanePoints (lane, old);

    e.setVoiceInputOn (true, false);
    e.setVoiceRecordArmed (true);
    ASSERT_TRUE (e.voice.voiceTrackerActive);

    const auto phrase = twoNotePhrase();
    ASSERT_FALSE (phrase.empty());

    host.playing = host.recording = true;
    runFor (e, phrase, 2, true);  // the first tick of an editor does only its first half
    runFor (e, phrase, static_cast<int> (phrase.size() / 512) + 20, true);
    EXPECT_TRUE (processor->getInputRecorder().isFrameLogging());

    // The play head stops while the host stays in record: the watchdog ends the take.
    int ticks = 0;
    for (; ticks < 120 && e.roll.canvas.bannerTitle != "Voice take closed - transport stopped"; ++ticks)
        runFor (e, phrase, 3, false);
    EXPECT_GE (ticks, 55);  // about 2 seconds of 32 ms ticks
    EXPECT_LE (ticks, 70);
    EXPECT_EQ (e.roll.canvas.bannerText, "The take was still capturing after the transport stopped.");
    EXPECT_FALSE (processor->getInputRecorder().isFrameLogging());

    auto notes = seq.getNotes();
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.start < b.start; });
    ASSERT_GE (notes.size(), 2u);
    EXPECT_EQ (notes.front().nn, 69);
    EXPECT_NEAR (notes.front().start, startBeat, 0.3);
    EXPECT_FALSE (notes.front().PP.empty());
    const auto e4 = std::find_if (notes.begin(), notes.end(), [] (const NoteData& n) { return n.nn == 64; });
    ASSERT_NE (e4, notes.end());
    EXPECT_NEAR (e4->start, startBeat + 2.2, 0.3);
    EXPECT_FALSE (e4->PP.empty());

    // LOUD printed inside the take; the old points outside it are kept.
    for (const auto& l : seq.getCCLanes())
    {
        if (l.id != lane)
            continue;
        ASSERT_GE (l.points.size(), 4u);
        EXPECT_DOUBLE_EQ (l.points.front().t, 2.0);
        EXPECT_DOUBLE_EQ (l.points.back().t, 40.0);
        EXPECT_EQ (l.ch, 0);
        for (size_t i = 1; i + 1 < l.points.size(); ++i)
        {
            EXPECT_GE (l.points[i].t, startBeat - 0.3);
            EXPECT_LE (l.points[i].t, startBeat + 5.0);
        }
    }
}

// A take sung while the roll shows another pattern than the main one lands in it: its notes,
// its trigger hits and its LOUD lane; opening a third pattern during the take changes nothing of
// that. The main pattern keeps its own note, lanes and undo history.
TEST_F (EditorVoiceTakeTest, ATakeLandsInThePatternShownWhenItStarted)
{
    auto& e = openListeningEditor();
    auto& tracker = processor->getVoiceTracker();
    e.voice.panelState.recordChoices[CaptureTriggerHits] = true;

    auto& main = processor->mainSequence;
    main.addNote (50, 0.0, 1.0);
    const bool mainCouldUndo = main.canUndo();
    auto& verse = processor->patternList.addPattern ("Verse", 32.0);
    auto& chorus = processor->patternList.addPattern ("Chorus", 32.0);
    e.playlistView->onOpenPattern (verse.id);
    ASSERT_EQ (e.roll.getSequence(), verse.sequence);

    e.setVoiceInputOn (true, false);
    e.setVoiceRecordArmed (true);
    ASSERT_TRUE (e.voice.voiceTrackerActive);
    const auto phrase = twoNotePhrase();
    ASSERT_FALSE (phrase.empty());

    host.playing = host.recording = true;
    runFor (e, phrase, 2, true);
    // Half-way through, a pad fires and the chorus is opened in the roll.
    const int half = static_cast<int> (phrase.size() / 1024);
    runFor (e, phrase, half, true);
    ASSERT_TRUE (processor->getInputRecorder().isFrameLogging());
    const int head = tracker.kitHitLogHead.load();
    tracker.kitHitBeat[static_cast<size_t> (head)] = startBeat + 1.0;
    tracker.kitHitNote[static_cast<size_t> (head)] = 38;
    tracker.kitHitVelocity[static_cast<size_t> (head)] = 90;
    tracker.kitHitLogHead = head + 1;
    e.playlistView->onOpenPattern (chorus.id);
    ASSERT_EQ (e.roll.getSequence(), chorus.sequence);
    EXPECT_EQ (e.roll.canvas.bannerTitle, "Recording goes on into Verse");
    runFor (e, phrase, static_cast<int> (phrase.size() / 512) - half + 20, true);

    host.playing = host.recording = false;  // the host stops: the take closes
    runFor (e, phrase, 6, false);
    EXPECT_FALSE (processor->getInputRecorder().isFrameLogging());

    const auto notes = verse.sequence->getNotes();
    const auto has = [&] (int key) { return std::any_of (notes.begin(), notes.end(), [key] (const NoteData& n) { return n.nn == key; }); };
    EXPECT_TRUE (has (69)) << "the note sung before the switch";
    EXPECT_TRUE (has (64)) << "the note sung after it";
    EXPECT_TRUE (has (38)) << "the pad's hit";
    const auto lanes = verse.sequence->getCCLanes();
    const auto loud = std::find_if (lanes.begin(), lanes.end(), [] (const CCAutomationLane& l) { return l.cc == 11; });
    ASSERT_NE (loud, lanes.end()) << "LOUD printed into the verse's lanes";
    EXPECT_GE (loud->points.size(), 2u);
    EXPECT_TRUE (verse.sequence->canUndo());

    EXPECT_EQ (chorus.sequence->getNumNotes(), 0);
    EXPECT_TRUE (chorus.sequence->getCCLanes().empty());
    ASSERT_EQ (main.getNumNotes(), 1);
    EXPECT_EQ (main.getNotes().front().nn, 50);
    EXPECT_TRUE (main.getCCLanes().empty());
    EXPECT_EQ (main.canUndo(), mainCouldUndo);
}

} // namespace
} // namespace tq
