// A plug-in voice take end to end: the host records with a moving play head, a sox-sung phrase
// comes in on the side-chain, the editor ticks; when the play head stops, the watchdog closes the
// take, its notes land at the beats they were sung at and LOUD prints its lane inside the take.

#include "editor/core/EditorFixture.h"
#include "processor/block/BlockDriver.h"
#include "voice/capture/CaptureWaits.h"
#include "voice/VoiceSignals.h"

#include <gtest/gtest.h>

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

    test::DriverPlayHead host;
    test::TempFolder dir;
};

TEST_F (EditorVoiceTakeTest, APhraseSungWhileTheHostRecordsBecomesNotesAndALane)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->getBus (true, 0)->enable (true);
    processor->setVoiceBus (5);
    processor->setPlayHead (&host);
    processor->prepareToPlay (48000.0, 512);
    auto& e = openSteppedEditor();
    auto& tracker = processor->getVoiceTracker();
    tracker.loudTarget = 11;  // LOUD to a controller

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

    // A4 for 0.8 s, a breath of 0.3 s, E4 for 0.8 s; at 120 BPM a second is two beats.
    auto phrase = testvoice::soxSignal (dir, 48000.0, { "synth", "0.8", "sine", "440", "gain", "-8", "pad", "0", "0.3" });
    const auto second = testvoice::soxSignal (dir, 48000.0, { "synth", "0.8", "sine", "329.63", "gain", "-8" });
    ASSERT_FALSE (phrase.empty());
    ASSERT_FALSE (second.empty());
    phrase.insert (phrase.end(), second.begin(), second.end());

    const double startBeat = 8.0;
    host.playing = host.recording = true;
    size_t at = 0;
    int blocks = 0;
    const auto runFor = [&] (int count, bool moving)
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
    };
    runFor (2, true);  // the first tick of an editor does only its first half
    runFor (static_cast<int> (phrase.size() / 512) + 20, true);
    EXPECT_TRUE (processor->getInputRecorder().isFrameLogging());

    // The play head stops while the host stays in record: the watchdog ends the take.
    int ticks = 0;
    for (; ticks < 120 && e.roll.canvas.bannerTitle != "Voice take closed - transport stopped"; ++ticks)
        runFor (3, false);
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

} // namespace
} // namespace tq
