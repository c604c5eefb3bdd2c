// DETECT: listening, the time-weighted histogram of sung notes and the ranking of the 24 keys,
// down to an A-minor phrase made by sox and sung through the recorder and the tracker.

#include "voice/panel/BehaviourRig.h"

#include "voice/VoiceSignals.h"
#include "voice/capture/CaptureWaits.h"

#include <gtest/gtest.h>

namespace tq::testpanel
{
namespace
{
struct KeyDetect : ::testing::Test, BehaviourPanel
{
    KeyDetect() { open(); }
    KeyDetectState& k() { return p->keyDetect; }
    void rank (std::array<double, 12> histogram, int first = -1, int last = -1)
    {
        k().keyHistogram = histogram;
        k().keyFirstPitchClass = first;
        k().keyLastPitchClass = last;
        p->detectKey();
    }
    // One note held for `ticks` timer ticks, then a tick of silence.
    void sing (int note, float pitch, int ticks)
    {
        host.tracker.activeNote = note;
        host.tracker.targetPitchOut = pitch;
        for (int i = 0; i < ticks; ++i)
            p->timerCallback();
        host.tracker.activeNote = -1;
        host.tracker.targetPitchOut = -1.0f;
        p->timerCallback();
    }
};
} // namespace

TEST_F (KeyDetect, RanksTheKeysLikeTheProbeToneProfiles)
{
    struct Expected
    {
        int root, scale;
        float score;
    };
    const struct
    {
        std::array<double, 12> histogram;
        int first, last;
        std::array<Expected, 3> best;
    } cases[] = {
        // All weight on C, no bonuses.
        { { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, -1, -1, { { { 0, 2, 0.6845f }, { 0, 3, 0.6842f }, { 9, 3, 0.4362f } } } },
        // C, E and G, with C first and last.
        { { 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0 }, 0, 0, { { { 0, 2, 0.9838f }, { 4, 3, 0.7602f }, { 0, 3, 0.5753f } } } },
    };
    for (const auto& c : cases)
    {
        rank (c.histogram, c.first, c.last);
        ASSERT_EQ (k().keyCandidateCount, 3);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (k().keyCandidates[i].root, c.best[i].root) << i;
            EXPECT_EQ (k().keyCandidates[i].scaleId, c.best[i].scale) << i;
            EXPECT_NEAR (k().keyCandidates[i].score, c.best[i].score, 0.0005f) << i;
        }
    }
}

TEST_F (KeyDetect, AFlatHistogramIsOrderedByTheBonusesAlone)
{
    std::array<double, 12> flat;
    flat.fill (2.0);
    rank (flat, 2, 7);
    ASSERT_EQ (k().keyCandidateCount, 3);
    EXPECT_EQ (k().keyCandidates[0].root, 7);
    EXPECT_EQ (k().keyCandidates[1].root, 7);
    EXPECT_NEAR (k().keyCandidates[0].score, 0.09f, 1.0e-6f);
    EXPECT_EQ (k().keyCandidates[2].root, 2);
    EXPECT_NEAR (k().keyCandidates[2].score, 0.06f, 1.0e-6f);

    rank ({}, 0, 0);  // nothing counted: no candidates
    EXPECT_EQ (k().keyCandidateCount, 0);
}

TEST_F (KeyDetect, CandidateNamesAreSpelledForTheirKey)
{
    k().keyCandidateCount = 3;
    k().keyCandidates[0] = { 3, 2, 0.5f };
    k().keyCandidates[1] = { 8, 3, 0.4f };
    k().keyCandidates[2] = { -1, 2, 0.3f };
    EXPECT_EQ (p->keyCandidateName (0), "Eb major");
    EXPECT_EQ (p->keyCandidateName (1), "G# minor");
    EXPECT_EQ (p->keyCandidateName (2), "");  // no root
    EXPECT_EQ (p->keyCandidateName (3), "");
    EXPECT_EQ (p->keyCandidateName (-1), "");
    k().keyCandidates[0] = { 9, 3, 0.5f };
    EXPECT_EQ (p->keyCandidateName (0), "A minor");
}

TEST_F (KeyDetect, HistogramCountsNotesFromTheirThirdTick)
{
    p->toggleKeyListening();
    EXPECT_TRUE (p->keyListening);
    EXPECT_EQ (p->tune.detectKeyButton.getButtonText(), "LISTENING");
    EXPECT_EQ (host.lastTip().title, "Key detect");
    EXPECT_EQ (host.lastTip().text, "Sing a melody - a phrase or two is plenty.");
    EXPECT_TRUE (host.trackerOn);  // listening switched the input on

    sing (60, 60.2f, 2);   // two ticks: nothing
    EXPECT_EQ (k().keyNotesHeard, 0);
    sing (62, 62.0f, 3);   // three ticks: one count, one note
    EXPECT_EQ (k().keyNotesHeard, 1);
    EXPECT_EQ (k().keyHistogram[2], 1.0);
    sing (64, 63.6f, 10);  // ten ticks: eight counts at E
    EXPECT_EQ (k().keyHistogram[4], 8.0);
    sing (12, 12.0f, 10);  // note 12 and below is never counted
    EXPECT_EQ (k().keyNotesHeard, 2);
    EXPECT_EQ (k().keyFirstPitchClass, 2);
    EXPECT_EQ (k().keyLastPitchClass, 4);

    // The transposition is taken off: a shifted note counts as sung.
    host.tracker.octaveShift = 1;
    sing (79, 79.0f, 3);
    EXPECT_EQ (k().keyHistogram[7], 1.0);
    host.tracker.octaveShift = 0;

    // Three notes: not enough.
    p->toggleKeyListening();
    EXPECT_FALSE (p->keyListening);
    EXPECT_EQ (p->tune.detectKeyButton.getButtonText(), "DETECT");
    EXPECT_FALSE (host.trackerOn);
    EXPECT_EQ (k().keyCandidateCount, 0);
    EXPECT_EQ (host.lastTip().title, "Not enough to go on");
    EXPECT_EQ (host.lastTip().text, "Only 3 notes heard. Sing a phrase or two so the key has something to stand on.");
}

TEST_F (KeyDetect, FourNotesGiveChipsAndSilenceSaysSo)
{
    host.trackerOn = true;  // already on: listening leaves it on
    p->toggleKeyListening();
    for (int note : { 57, 60, 64, 57 })
        sing (note, static_cast<float> (note), 4);
    p->toggleKeyListening();
    EXPECT_TRUE (host.trackerOn);
    EXPECT_EQ (k().keyCandidateCount, 3);
    EXPECT_EQ (p->display.keyCandidates.size(), 3);

    p->toggleKeyListening();
    EXPECT_EQ (k().keyCandidateCount, 0);  // a new start clears the candidates
    p->toggleKeyListening();
    EXPECT_EQ (host.lastTip().text, "No sung notes were heard - check the mic and try again.");
}

TEST_F (KeyDetect, ClosingThePanelWhileListeningStopsTheInputItStarted)
{
    p->toggleKeyListening();
    ASSERT_TRUE (host.trackerOn);
    EXPECT_TRUE (host.tracker.muteLiveNotes.load());
    p.reset();
    EXPECT_FALSE (host.trackerOn);
}

TEST_F (KeyDetect, ChipClickSetsKeyAndScale)
{
    p->setVoiceTab (VoiceSettingsComponent::tabTune);
    k().keyCandidateCount = 3;
    k().keyCandidates[0] = { 9, 3, 0.7f };
    k().keyCandidates[1] = { 0, 2, 0.6f };
    k().keyCandidates[2] = { -1, 2, 0.5f };
    p->layoutState.detectedKeyChips = { juce::Rectangle<int> (10, 10, 40, 16), { 60, 10, 40, 16 }, { 110, 10, 40, 16 } };
    const auto press = [this] (int x, int y) {
        const juce::Point<float> at (static_cast<float> (x), static_cast<float> (y));
        p->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0, 0, 0, 0,
                                        p.get(), p.get(), juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false));
    };
    press (20, 15);
    EXPECT_EQ (p->tune.keyRootBox.getSelectedId(), 10);
    EXPECT_EQ (p->tune.keyScaleBox.getSelectedId(), 3);
    EXPECT_EQ (host.state.scaleSel, 3);
    EXPECT_EQ (host.state.tuneRoot, 9);
    EXPECT_EQ (host.lastTip().title, "Key set");
    EXPECT_EQ (host.lastTip().text, "A minor - auto-tune targets follow it now.");
    const auto tips = host.tips.size();
    press (120, 15);  // no root: nothing
    EXPECT_EQ (host.tips.size(), tips);
    p->keyListening = true;  // chips wait while listening
    press (70, 15);
    EXPECT_EQ (p->tune.keyRootBox.getSelectedId(), 10);
}

// An A-minor phrase made by sox, through the recorder's analysis and the tracker at panel-tick
// pace: after DETECT, A minor ranks first.
TEST_F (KeyDetect, SungAMinorPhraseRanksAMinorFirst)
{
    test::TempFolder dir ("tq-keydetect-");
    // A3 C4 E4 A4 G4 E4 D4 C4 B3 A3, the A's held longest, each followed by a short rest.
    const std::pair<int, double> phrase[] = { { -12, 0.7 }, { -9, 0.4 }, { -5, 0.4 }, { 0, 0.6 }, { -2, 0.35 },
                                              { -5, 0.35 }, { -7, 0.35 }, { -9, 0.4 }, { -10, 0.4 }, { -12, 0.9 } };
    std::vector<float> audio;
    for (const auto& [semitones, seconds] : phrase)
    {
        const auto note = testvoice::soxSignal (dir, 48000.0, { "synth", juce::String (seconds), "sawtooth",
                                                                "%" + juce::String (semitones), "fade", "0.01",
                                                                juce::String (seconds), "0.03", "vol", "0.5" });
        audio.insert (audio.end(), note.begin(), note.end());
        audio.insert (audio.end(), 5760, 0.0f);  // a 0.12 s rest
    }
    ASSERT_GT (audio.size(), 48000u * 5);

    auto& r = host.recorder;
    auto& t = host.tracker;
    r.hpfHz = 0.0f;
    t.beginTake (48000.0, 256, 48.0, [] (const juce::MidiMessage&) {});
    r.setFrameConsumer ([&t] (const PitchTracker::Frame& f) { t.processFrame (f); });
    ASSERT_TRUE (r.startCapture (48000.0, true));
    host.trackerOn = true;
    p->toggleKeyListening();
    constexpr int tickSamples = 1600;  // 30 ticks a second
    for (size_t at = 0; at + tickSamples <= audio.size(); at += tickSamples)
    {
        const float* channels[] = { audio.data() + at };
        r.pushInput (channels, 1, tickSamples);
        test::waitForAnalysis (r);
        p->timerCallback();
    }
    p->toggleKeyListening();
    r.setFrameConsumer ({});
    r.stopAnalysis (2000);
    EXPECT_GE (k().keyNotesHeard, 6);
    ASSERT_EQ (k().keyCandidateCount, 3);
    EXPECT_EQ (p->keyCandidateName (0), "A minor");
}

} // namespace tq::testpanel
