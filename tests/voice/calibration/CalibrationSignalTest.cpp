// The CAL tab end to end: sox and espeak-ng signals through the real recorder and tracker, with
// the panel ticking 30 times a second of audio, set the gates, the range and the vowel map.

#include "CalibrationRig.h"

#include "voice/VoiceSignals.h"
#include "voice/calibration/CalibrationPage.h"
#include "voice/capture/CaptureWaits.h"
#include "voice/panel/VoicePanelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{
// Synthetic sound goes through the whole calibration path: samples are pushed into the recorder,
// each analysed frame is handed to the tracker, and the panel's timer callback then lets the
// calibration session read the result. Signals are made at 48 kHz and fed in 1600-sample ticks, so
// results depend on sample counts and not on the wall clock. A step is recorded by clicking its
// button, playing a signal and clicking again if the take is still open. The tests then compare
// the stored profile, the session state and the tracker's live values.
constexpr double kRate = 48000.0;
constexpr int kTickSamples = 1600;  // one 30 Hz tick

struct SignalPanel : testcal::Folders
{
    // Declared first so that JUCE is initialised before the host and the panel are built and shut
    // down after both are destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    testpanel::RigHost host;
    std::unique_ptr<VoiceSettingsComponent> p;
    test::TempFolder dir { "tq-calsignal-" };

    SignalPanel()
    {
        EXPECT_TRUE (host.recorder.startCapture (kRate, true));
        // The hop is read after capture has started, so the tracker gets the value the recorder
        // holds at that point.
        host.tracker.beginTake (kRate, static_cast<int> (host.recorder.analysisHop.load()), 48.0, [] (const juce::MidiMessage&) {});
        host.recorder.setFrameConsumer ([this] (const PitchTracker::Frame& f) { host.tracker.processFrame (f); });
        p = std::make_unique<VoiceSettingsComponent> (host);
        p->setSize (p->sc (480.0f), p->sc (850.0f));
        p->setVoiceTab (VoiceSettingsComponent::tabCal);
    }
    // The consumer lambda captures this, so it is removed before the members it uses are
    // destroyed.
    ~SignalPanel() { host.recorder.setFrameConsumer ({}); }

    CalibrationSession& session() { return p->calibrationPage->session; }

    // Feeds the signal tick by tick, each tick analysed before the panel's timer runs.
    void play (const std::vector<float>& x, int maxTicks = 100000)
    {
        // A remainder shorter than a tick is dropped: 72000 samples (1.5 s) give exactly 45 ticks,
        // while 2000 samples give one.
        for (size_t at = 0; at + kTickSamples <= x.size() && maxTicks-- > 0; at += kTickSamples)
        {
            // Four blocks of 400 samples make up one tick of 1600; the block size must divide the
            // tick, or the last push would read past it.
            for (size_t k = 0; k < kTickSamples; k += 400)
            {
                const float* channels[] = { x.data() + at + k };
                host.recorder.pushInput (channels, 1, 400);
            }
            test::waitForAnalysis (host.recorder);
            p->timerCallback();
        }
    }
    void silence (double seconds) { play (std::vector<float> (static_cast<size_t> (seconds * kRate), 0.0f)); }

    std::vector<float> sox (const juce::StringArray& effect) { return testvoice::soxSignal (dir, kRate, effect); }

    void record (int step, const std::vector<float>& x)
    {
        p->cal.calStepButtons[static_cast<size_t> (step)].onClick();
        play (x);
        // A take may have ended by itself during playback; a second click then would act on a step
        // that is no longer recording.
        if (session().state.recordingCard >= 0)
            p->cal.calStepButtons[static_cast<size_t> (step)].onClick();
    }
};

std::vector<float> joined (std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> out;
    for (const auto& part : parts)
        out.insert (out.end(), part.begin(), part.end());
    return out;
}

TEST (CalibrationSignal, RoomSoftAndLoudSetTheGates)
{
    SignalPanel s;
    ASSERT_EQ (s.session().state.currentCard, 0);
    s.record (0, s.sox ({ "synth", "1.5", "whitenoise", "vol", "0.0005" }));
    s.record (1, s.sox ({ "synth", "1.5", "sine", "220", "vol", "0.03" }));
    s.record (2, s.sox ({ "synth", "1.5", "sine", "220", "vol", "0.5" }));
    const auto& profile = s.host.state.voiceProfile;
    ASSERT_TRUE (profile.haveLevels);
    EXPECT_LT (profile.noiseFloorDb, -55.0f);
    // A sine's peak equals its volume factor, so 0.03 is about -30.5 dB and 0.5 about -6 dB.
    EXPECT_NEAR (profile.quietPeakDb, 20.0f * std::log10 (0.03f), 4.0f);
    EXPECT_NEAR (profile.loudPeakDb, 20.0f * std::log10 (0.5f), 4.0f);
    EXPECT_GT (profile.gateOnDb, profile.noiseFloorDb);
    EXPECT_LT (profile.gateOnDb, profile.quietPeakDb);
    // The gate closes at least 2 dB below where it opens, so a level hovering at the threshold
    // does not toggle it.
    EXPECT_LE (profile.gateOffDb, profile.gateOnDb - 2.0f);
    // The profile keeps decibels and the tracker a linear amplitude: -40 dB would be stored there
    // as 0.01.
    EXPECT_NEAR (s.host.tracker.gateOn.load(), std::pow (10.0f, profile.gateOnDb / 20.0f), 1e-5f);
    EXPECT_EQ (s.session().state.currentCard, 1) << "on to PITCH";
    EXPECT_TRUE (s.currentFile().existsAsFile());
}

TEST (CalibrationSignal, SawtoothHeldLowGlidedAndHeldHighSetsTheRange)
{
    SignalPanel s;
    // The card is chosen on the panel, and the capture hook has to run once before the session
    // follows.
    s.p->currentCalCard = 1;
    s.p->tickHooks.calibrationCapture();
    ASSERT_EQ (s.session().state.currentCard, 1);
    // 110 Hz (note 45) held, then a glide up to 440 Hz (note 69); the high take the other way round.
    const auto low = joined ({ s.sox ({ "synth", "3.5", "sawtooth", "110", "vol", "0.4" }),
                               s.sox ({ "synth", "1.5", "sawtooth", "110/440", "vol", "0.4" }) });
    const auto high = joined ({ s.sox ({ "synth", "1.5", "sawtooth", "110/440", "vol", "0.4" }),
                                s.sox ({ "synth", "3.5", "sawtooth", "440", "vol", "0.4" }) });
    s.record (0, low);
    EXPECT_NEAR (s.session().state.pickedNote[0], 45, 1);
    s.silence (0.3);
    s.record (1, high);
    const auto& st = s.session().state;
    EXPECT_NEAR (st.pickedNote[1], 69, 1);
    EXPECT_TRUE (st.rangeRefusal.isEmpty()) << st.rangeRefusal;
    const auto& profile = s.host.state.voiceProfile;
    // The limits sit outside the picked notes: 45 - 3 = 42 at the bottom and 69 + 5 = 74 at the
    // top.
    EXPECT_NEAR (profile.pitchLoNote, 42.0f, 1.0f);
    EXPECT_NEAR (profile.pitchHiNote, 74.0f, 1.0f);
    EXPECT_FLOAT_EQ (s.host.tracker.pitchRangeLow.load(), profile.pitchLoNote);

    // The log holds the glide.
    const auto log = s.logFile().loadFileAsString();
    // Octaves are numbered from 0 at note 0 here, which makes note 45 A3 and not A2.
    EXPECT_TRUE (log.contains ("  [LOW]\r\n    A3 (110 Hz)  "));
    EXPECT_TRUE (log.contains ("  [HIGH]\r\n"));
    EXPECT_FALSE (log.contains ("ticks=0 "));
}

TEST (CalibrationSignal, EspeakVowelsFillTheTenHolds)
{
    SignalPanel s;
    // -1 serves as a marker that the final comparison of slots 0 and 1 can tell from a written
    // anchor.
    for (int i = 0; i < 5; ++i)
        s.host.tracker.vowelCentreF2[static_cast<size_t> (i)].store (-1.0f);
    s.p->currentCalCard = 2;
    s.p->tickHooks.calibrationCapture();
    s.p->cal.calStepButtons[0].onClick();
    ASSERT_TRUE (s.session().state.vowelPass);

    // Listed in profile order OO, OH, AH, EH, EE. Each vowel takes two holds, so hold 7 is 7 / 2 =
    // 3, EH, and being odd uses the higher voice pitch of 90.
    const char* phonemes[5] = { "[[u::::::]]", "[[o::::::]]", "[[a::::::]]", "[[E::::::]]", "[[i::::::]]" };
    for (int hold = 0; hold < numVowelHolds && s.session().state.vowelPass; ++hold)
    {
        const auto wav = testvoice::espeakWav (s.dir, "hold" + juce::String (hold), phonemes[hold / 2], hold % 2 == 0 ? 35 : 90, "de");
        auto x = testvoice::soxConvert (s.dir, wav, kRate);
        // The lower bound keeps the scaling below from dividing by zero on a silent file. Scaling
        // the peak to 0.5 puts the 0.2 onset threshold at 40 % of it.
        const float peak = std::max (1e-6f, *std::max_element (x.begin(), x.end()));
        for (auto& v : x)
            v *= 0.5f / peak;
        // From the first loud sample on, so that the hold starts where the voice is steady.
        const auto loud = std::find_if (x.begin(), x.end(), [] (float v) { return std::abs (v) > 0.2f; });
        s.play (std::vector<float> (loud, x.end()));
        // 0.6 s is 18 quiet ticks, enough to outlast the breath pause before the next hold.
        s.silence (0.6);
    }
    const auto& st = s.session().state;
    const auto& profile = s.host.state.voiceProfile;
    EXPECT_EQ (st.doneHolds(), 10);
    ASSERT_TRUE (profile.hasAllVowels());
    const auto& oo = profile.vowels[0];
    const auto& ah = profile.vowels[2];
    const auto& ee = profile.vowels[4];
    EXPECT_GT (ee.f2, oo.f2 + 700.0f) << ee.f2 << " " << oo.f2;
    for (int v : { 0, 1, 3, 4 })
        EXPECT_GT (ah.f1, profile.vowels[v].f1) << vowelName (v);
    // High holds sound higher: the low ones either below them or without a tracked pitch yet.
    for (int v = 0; v < 5; ++v)
    {
        EXPECT_GT (st.holds[static_cast<size_t> (2 * v + 1)].f0, 120.0f) << vowelName (v);
        // A factor of 1.15 is roughly 2.4 semitones; a low hold with an f0 of 0 passes for any
        // positive high one.
        EXPECT_GT (profile.vowels[v].registers[1].f0, 1.15f * profile.vowels[v].registers[0].f0) << vowelName (v);
    }
    EXPECT_GE (st.vowelScore, 0);
    EXPECT_TRUE (st.vowelVerdict.isNotEmpty());
    EXPECT_TRUE (s.currentFile().existsAsFile());
    // The tracker's slots are ordered differently from the profile: EE is vowel 4 there but slot 1
    // here.
    EXPECT_GT (s.host.tracker.vowelCentreF2[1].load(), s.host.tracker.vowelCentreF2[0].load()) << "EE in front of OO";
    EXPECT_FALSE (st.vowelPass);
}

} // namespace
} // namespace tq
