// Pads taught with sox-made sounds through the processor's Voice Sidechain, its recorder and
// tracker while the panel ticks; then a mixed sequence fires channel-16 notes for the right
// pads in order, louder hits higher, the taught noise nothing, and each pad's sample after its
// hit.

#include "audiosend/AudioSendTestSupport.h"
#include "processor/block/BlockDriver.h"
#include "support/TestSupport.h"
#include "voice/VoiceSignals.h"
#include "voice/capture/CaptureWaits.h"
#include "voice/engine/VoiceCalibration.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/triggers/TriggersPage.h"
#include "voice/triggers/TriggerTestWav.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

constexpr int kBlock = 512;
// The rig sets this as the processor's voice bus and the panel host reports it to the panel, so
// both must use the same number.
constexpr int kStageBus = 5;

// The recorder, tracker and pads come from the real processor, so what the panel teaches is what
// the processor later plays. Calibration, panel state and tips live here. The processor is held by
// reference and must outlive the host.
struct ProcessorPanelHost : VoicePanelHost
{
    explicit ProcessorPanelHost (TonquillAudioProcessor& processor) : p (processor) {}
    TonquillAudioProcessor& p;
    VoiceCalibration calibration;
    VoicePanelState state;
    bool trackerOn = true;
    std::vector<std::pair<juce::String, juce::String>> tips;

    InputRecorder& getInputRecorder() override { return p.getInputRecorder(); }
    VoiceTracker& getVoiceTracker() override { return p.getVoiceTracker(); }
    VoiceCalibration& getVoiceCalibration() override { return calibration; }
    VoicePanelState& getVoicePanelState() override { return state; }
    double getHostSampleRate() const override { return 48000.0; }
    int getHostBlockSize() const override { return kBlock; }
    int getVoiceBusIndex() const override { return kStageBus; }
    VoiceInputFeed getVoiceInputFeed() const override { return {}; }
    bool isStandaloneProgram() const override { return false; }
    bool isVoiceTrackerActive() const override { return trackerOn; }
    void setVoiceTrackerActive (bool on) override { trackerOn = on; }
    void showHeaderTip (const juce::String& t, const juce::String& x) override { tips.emplace_back (t, x); }
    juce::String getBusRoutingHint (int) const override { return {}; }
    float getUiScale() const override { return 1.0f; }
    TriggerPads* getTriggerPads() override { return &p.block.pads; }
};

// Held before the processor opens a bus.
struct LockedBuses
{
    test::RealBusesLock lock;
};

// Base classes are built from left to right and destroyed in reverse, so the lock is taken before
// the driver exists and released after it is gone. Swapping the two bases would break that.
struct SidechainRig : LockedBuses, test::BlockDriver
{
    SidechainRig() : BlockDriver (kBlock)
    {
        p.getBus (true, 0)->enable (true);
        p.setVoiceBus (kStageBus);
        p.prepareToPlay (kRate, kBlock);
        rec().hpfHz = 0.0f;
        rec().curveEnabled = false;
        auto& t = p.getVoiceTracker();
        t.pressureEnabled = false;
        t.slideFromBrightness = false;
        // The tracker's notes are posted to the processor instead of being collected directly, so
        // they leave through the MIDI of a later block, just as a host would receive them.
        t.beginTake (kRate, static_cast<int> (rec().analysisHop.load()), 48.0,
                     [this] (const juce::MidiMessage& m) { p.postTimedUiEvent (m); });
        rec().setFrameConsumer ([&t] (const PitchTracker::Frame& f) { t.processFrame (f); });
    }
    // The consumer refers to the tracker inside the processor. This body runs before the base
    // classes are destroyed, so no frame can reach a tracker that is already gone.
    ~SidechainRig() { rec().setFrameConsumer ({}); }

    InputRecorder& rec() { return p.getInputRecorder(); }

    // The sound through the side-chain in blocks, then silence, then the analysis caught up.
    void play (const std::vector<float>& sound, float gain, int silenceSamples)
    {
        std::vector<float> x (sound.size() + static_cast<size_t> (silenceSamples), 0.0f);
        for (size_t i = 0; i < sound.size(); ++i)
            x[i] = sound[i] * gain;
        for (size_t at = 0; at < x.size(); at += kBlock)
        {
            // The last block may be short: a kick of 9600 samples plus 24000 of silence is 65 full
            // blocks and one of 320.
            const int n = static_cast<int> (std::min<size_t> (kBlock, x.size() - at));
            // The view shares the driver's memory and the processor works in place, so after
            // processBlock it holds the output. The input has to be written anew for every block.
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    view.setSample (ch, i, x[at + static_cast<size_t> (i)]);
            midi.clear();
            p.processBlock (view, midi);
            // Event positions count from the start of a block. Adding the running position gives
            // one time line across all plays.
            for (const auto e : midi)
                received.push_back ({ position + e.samplePosition, e.getMessage() });
            outputMean.push_back (mean (view));
            position += n;
            // Blocks are fed faster than real time, so the analysis is allowed to catch up after
            // every eighth one. At most 4096 samples are waiting at any time.
            if ((at / kBlock) % 8 == 7)
                test::waitForAnalysis (rec());
        }
        test::waitForAnalysis (rec());
    }

    // The pad samples are constant values, so the mean of a block tells them apart by sign, while
    // tones and noise average out near zero.
    static float mean (const juce::AudioBuffer<float>& b)
    {
        double s = 0.0;
        for (int i = 0; i < b.getNumSamples(); ++i)
            s += b.getSample (0, i);
        return static_cast<float> (s / std::max (1, b.getNumSamples()));
    }

    std::vector<float> outputMean;
};

// sox synthesis with repeatable noise.
std::vector<float> soxSound (const test::TempFolder& dir, const juce::String& name, const juce::StringArray& effect)
{
    const auto raw = dir.child (name + ".f32");
    // The -R switch makes sox repeat the same random noise on each run. Effects have to follow the
    // output file on its command line, so they are added last. The output is headerless mono
    // 32-bit float, which is read back as it is.
    juce::StringArray args { "sox", "-R", "-V1", "-n", "-r", "48000", "-c", "1", "-b", "32", "-e", "floating-point", "-t", "raw",
                             raw.getFullPathName() };
    args.addArray (effect);
    test::runTool (args);
    return testvoice::readRawFloats (raw);
}

juce::File writeConstantWav (const juce::File& f, float value, int samples)
{
    return testtrig::writeTestWav (f, 48000.0, 1, samples, [=] (int, int) { return value; });
}

TEST (TriggersEndToEnd, TaughtPadsFireTheirNotesAndSamples)
{
    // The order of these objects matters. JUCE must be running before any component exists, and
    // the application data folder must be redirected before the processor is built. Destruction
    // runs backwards, so the panel goes before the host it uses, and the host before the
    // processor.
    juce::ScopedJuceInitialiser_GUI gui;
    test::TempFolder dir;
    platform::ScopedFolderOverride appData { platform::UserFolder::applicationData, dir.child ("appdata") };
    SidechainRig rig;
    ProcessorPanelHost host (rig.p);
    VoiceSettingsComponent panel (host);
    panel.setSize (480, 850);
    panel.setVoiceTab (VoiceSettingsComponent::tabTrig);
    panel.trig.triggersActiveToggle.setToggleState (true, juce::sendNotificationSync);
    auto& page = *panel.triggersPage;
    auto& tracker = rig.p.getVoiceTracker();
    // A new panel asks the tracker for a reset; let a frame of silence take it before teaching.
    rig.play ({}, 0.0f, 4800);
    ASSERT_FALSE (tracker.resetRequest.load());

    // The three sounds differ in both band and length: a falling low sweep of 9600 samples,
    // high-passed noise with a tone of 3840 samples, and a square burst of just 192.
    const auto kick = soxSound (dir, "kick", { "synth", "0.2", "sine", "150:45", "synth", "0.2", "brownnoise", "mix", "lowpass", "400",
                                                            "fade", "0", "0.2", "0.15", "vol", "0.8" });
    const auto hat = soxSound (dir, "hat", { "synth", "0.08", "sine", "2600", "synth", "0.08", "whitenoise", "mix",
                                                           "highpass", "1500", "fade", "0", "0.08", "0.06", "vol", "0.6" });
    const auto click = soxSound (dir, "click", { "synth", "0.004", "square", "1500", "vol", "0.5" });
    ASSERT_FALSE (kick.empty() || hat.empty() || click.empty());

    // Runs by hand what the panel does while it ticks, so each step happens at a known point
    // between sounds. A heard hit becomes a take only here, and only while capture is armed.
    auto tick = [&] {
        auto& h = panel.tickHooks;
        h.triggerFlash();
        h.triggerTeachFlags();
        h.triggerDiagnosis();
        if (panel.captureArmed)
            h.teachTake (0.0f);
    };

    // Pad 0 "Kick" (note 36), pad 1 a hat (note 42), pad 2 the reject pad taught with clicks.
    page.addTrigger();
    panel.triggers[0].type = PercussiveTrigger::kick;
    panel.triggers[1].name = "Hat";
    panel.triggers[1].type = PercussiveTrigger::hiHat;
    panel.triggers[1].note = 42;
    // Note 99 belongs to no other pad, so a note sent by the reject pad by mistake would show up
    // under its own number.
    PercussiveTrigger reject;
    reject.name = "Reject";
    reject.type = PercussiveTrigger::reject;
    reject.vel = false;
    reject.note = 99;
    panel.triggers.push_back (reject);

    struct Teach
    {
        int pad;
        const std::vector<float>* sound;
    };
    for (const auto& t : { Teach { 0, &kick }, Teach { 1, &hat }, Teach { 2, &click } })
    {
        // The pad is selected before arming because takes go to the selected pad. The tick after
        // arming passes the teaching state on to the tracker before the first sound arrives.
        panel.selectedTrigger = t.pad;
        page.refreshTriggerControls();
        page.setCaptureArmed (true);
        tick();
        // A hit may be missed or held back, so there are up to 24 tries for the twelve takes. The
        // panel disarms itself once the bank is full, which ends the loop early.
        for (int take = 0; take < 24 && panel.captureArmed; ++take)
        {
            // The gain climbs from 0.35 to 1.01 over twelve tries and then starts again, so the
            // pad learns soft and loud takes.
            rig.play (*t.sound, 0.35f + 0.06f * static_cast<float> (take % 12), 24000);
            tick();
        }
        juce::String said;
        for (const auto& tip : host.tips)
            said << tip.first << ": " << tip.second << "\n";
        EXPECT_EQ (panel.triggers[static_cast<size_t> (t.pad)].takeCount, 12) << "pad " << t.pad << "\n" << said;
        host.tips.clear();
        EXPECT_FALSE (panel.captureArmed);
    }
    // One more tick after the last pad turns teaching off in the tracker and lets the taught pads
    // go live.
    tick();
    ASSERT_TRUE (tracker.bank.triggersLive.load());
    EXPECT_FALSE (tracker.kitTeach.load());

    page.assignTriggerSample (0, writeConstantWav (dir.child ("kick.wav"), 0.8f, 9600).getFullPathName());
    page.assignTriggerSample (1, writeConstantWav (dir.child ("hat.wav"), -0.8f, 9600).getFullPathName());
    // The files load in the background and finish through the message loop, so it has to be run
    // here. The wait ends when nothing is pending, or after about four seconds.
    for (int i = 0; i < 400 && page.hasPendingSamples(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    ASSERT_EQ (rig.p.block.pads.samples[0].getNumSamples(), 9600);
    ASSERT_EQ (rig.p.block.pads.samples[1].getNumSamples(), 9600);

    // The mixed sequence: soft kick, hat, clicks, loud kick, hat.
    struct Hit
    {
        const std::vector<float>* sound;
        float gain;
        int note;  // -1: nothing fires
    };
    const Hit hits[] = { { &kick, 0.4f, 36 }, { &hat, 0.6f, 42 }, { &click, 0.6f, -1 }, { &kick, 0.95f, 36 }, { &hat, 0.5f, 42 } };
    std::vector<int> velocities;
    for (const auto& h : hits)
    {
        // Singing notes can share the output, so only channel 16 with the three pad notes is
        // counted. Comparing the count before and after a hit catches a missing note as well as a
        // double one.
        auto padOns = [&rig] {
            std::vector<test::HostMessage> out;
            for (const auto& e : rig.noteOns())
                if (e.message.getChannel() == 16 && (e.message.getNoteNumber() == 36 || e.message.getNoteNumber() == 42
                                                     || e.message.getNoteNumber() == 99))
                    out.push_back (e);
            return out;
        };
        const auto before = padOns().size();
        const auto firstBlock = rig.outputMean.size();
        // Half a second of silence follows each sound, longer than the 9600 samples of a pad's
        // file, so one hit's sample does not run into the next hit's blocks.
        rig.play (*h.sound, h.gain, 24000);
        rig.block (kBlock);  // delivers what the last analysis posted
        // Only play records block means, so the extra block has to add its own.
        rig.outputMean.push_back (SidechainRig::mean (rig.audio));
        tick();
        const auto ons = padOns();
        juce::String why = page.triggerStatusText + " | " + page.triggerStatusDetail;
        if (h.note < 0)
        {
            EXPECT_EQ (ons.size(), before) << why;
            continue;
        }
        ASSERT_EQ (ons.size(), before + 1) << why;
        EXPECT_EQ (ons.back().message.getNoteNumber(), h.note) << why;
        EXPECT_EQ (ons.back().message.getChannel(), 16);
        velocities.push_back (ons.back().message.getVelocity());
        // The kick's file is positive and the hat's negative, so the search takes the maximum for
        // one and the minimum for the other. Starting from 0, the wrong pad's sample cannot meet
        // the limit.
        float peakMean = 0.0f;
        for (size_t b = firstBlock; b < rig.outputMean.size(); ++b)
            peakMean = h.note == 36 ? std::max (peakMean, rig.outputMean[b]) : std::min (peakMean, rig.outputMean[b]);
        if (h.note == 36)
            EXPECT_GT (peakMean, 0.1f) << "the kick's sample sounds";
        else
            EXPECT_LT (peakMean, -0.1f) << "the hat's sample sounds ";
    }
    // The click adds no velocity, so the list holds soft kick, hat, loud kick, hat, and index 2 is
    // the loud kick.
    ASSERT_EQ (velocities.size(), 4u);
    EXPECT_GT (velocities[2], velocities[0]) << "the loud kick fires higher";
}

} // namespace
} // namespace tq
