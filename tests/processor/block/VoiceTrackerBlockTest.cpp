// The processor's voice tracker: its messages through the timed ring to the block's output,
// the played pad's sample, the transport it is told about, trigger mode and the sketch state.

#include "processor/block/BlockDriver.h"
#include "voice/engine/TrackerRig.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using testtracker::voiced;

// Frames go straight into the tracker on the calling thread, and the messages it sends are posted
// to the processor, so a test sees them only after the next block(). Each test therefore feeds
// frames first and renders a block second.
struct VoiceBlockRig : test::BlockDriver
{
    VoiceTracker& t = p.getVoiceTracker();

    VoiceBlockRig()
    {
        t.pressureEnabled = false;
        t.slideFromBrightness = false;
        // The sink captures this rig by address, so the rig must stay where it was built while the
        // take runs.
        t.beginTake(kRate, 128, 48.0, [this](const juce::MidiMessage& m) { p.postTimedUiEvent(m); });
    }

    void frames(const PitchTracker::Frame& f, int n)
    {
        for (int i = 0; i < n; ++i)
            t.processFrame(f);
    }
};

TEST(VoiceTrackerBlock, TrackerNotesReachTheOutputOnChannel16)
{
    VoiceBlockRig rig;
    rig.frames(voiced(60.0f), 6);
    rig.block(512);
    const auto ons = rig.noteOns(60);
    ASSERT_EQ(ons.size(), 1u);
    EXPECT_EQ(ons[0].message.getChannel(), 16);
    EXPECT_TRUE(rig.hostGot([](const juce::MidiMessage& m) { return m.isPitchWheel() && m.getChannel() == 16; }));

    // The release is called on the tracker itself; its note-off still needs one more block to come
    // out.
    rig.t.releaseActiveNote(1024);
    rig.block(512);
    ASSERT_EQ(rig.noteOffs(60).size(), 1u);
    EXPECT_EQ(rig.noteOffs(60)[0].message.getChannel(), 16);
}

TEST(VoiceTrackerBlock, AFiredPadPlaysItsSample)
{
    VoiceBlockRig rig;
    auto& pads = rig.p.block.pads;
    pads.samples[1].setSize(1, 4000);
    for (int i = 0; i < 4000; ++i)
        pads.samples[1].setSample(0, i, 0.5f);
    // This block runs before any hit and must be silent, so the level measured at the end can only
    // come from the fired pad.
    rig.block(512);
    EXPECT_EQ(rig.audio.getMagnitude(0, 0, 512), 0.0f);

    // Pad 1 matches a flat noise burst; pad 0 wants a brighter one.
    TriggerBankEntry entries[2];
    for (auto& e : entries)
    {
        e.hasProfile = true;
        e.templateCount = 0;
        for (auto& v : e.meanProfile)
            v = 0.25f;
    }
    // Pad 0 loses its four lowest bands, while pad 1 keeps 0.25 throughout, the same as the hit's
    // shape below. Pad 1 is therefore the exact match.
    for (int i = 0; i < 4; ++i)
        entries[0].meanProfile[i] = 0.0f;
    rig.t.bank.publish(entries, 2);
    rig.t.bank.triggersLive = true;
    PitchTracker::Frame hit;
    hit.peak = 0.5f;
    hit.rms = 0.3f;
    hit.brightness = 0.5f;
    for (auto& v : hit.shape)
        v = 0.25f;
    // Three frames of the same burst must count as one hit, not three.
    rig.frames(hit, 3);
    ASSERT_EQ(rig.t.playedHitCount.load(), 1);
    EXPECT_EQ(rig.t.lastPlayedPad.load(), 1);
    rig.block(512);
    EXPECT_GT(rig.audio.getMagnitude(0, 0, 512), 0.1f);
    EXPECT_EQ(rig.noteOns(36).size(), 1u);
}

TEST(VoiceTrackerBlock, BlocksTellTheTrackerTheTransport)
{
    VoiceBlockRig rig;
    rig.host.bpm = 90.0;
    rig.host.ppq = 8.0;
    rig.host.playing = true;
    rig.block(512);
    EXPECT_DOUBLE_EQ(rig.t.hostTempo.load(), 90.0);
    EXPECT_DOUBLE_EQ(rig.t.hostBeat.load(), 8.0);
    EXPECT_TRUE(rig.t.hostPlaying.load());
    rig.host.playing = false;
    rig.block(512);
    EXPECT_FALSE(rig.t.hostPlaying.load());
}

TEST(VoiceTrackerBlock, LeavingTriggerModeEndsTheVoiceNote)
{
    VoiceBlockRig rig;
    rig.frames(voiced(60.0f), 6);
    rig.block(512);
    // These frames follow an ordinary block. The state staying at 60 shows that the block did not
    // end the note.
    rig.frames(voiced(60.0f), 5);
    EXPECT_FALSE(rig.t.resetRequest.load()) << "plain blocks do not reset the voice";
    EXPECT_EQ(rig.t.getState(), 60);

    rig.p.block.playbackMode.store(1);
    rig.block(512);
    rig.p.block.playbackMode.store(0);
    rig.block(512);
    // The block only raises the request. The next frame acts on it, taking the state from 60 to
    // -1, and the block after that delivers the note-off.
    EXPECT_TRUE(rig.t.resetRequest.load());
    rig.frames(voiced(60.0f), 1);
    EXPECT_EQ(rig.t.getState(), -1);
    rig.block(512);
    EXPECT_EQ(rig.noteOffs(60).size(), 1u);
}

TEST(VoiceTrackerBlock, SketchStateCarriesTheRoutes)
{
    TonquillAudioProcessor a;
    a.getVoiceTracker().growlRouteOn = true;
    a.getVoiceTracker().growlTarget = 21;
    // The value has more digits than a float needs and is compared exactly below, so a state that
    // rounded it when saving would fail.
    a.getVoiceTracker().growlSmooth = 0.123456789f;
    a.getVoiceRoutes().routeSlots = "6,0,1";
    juce::MemoryBlock state;
    a.getStateInformation(state);

    TonquillAudioProcessor b;
    ASSERT_TRUE(b.loadSketchState(state.getData(), state.getSize(), true).wasOk());
    EXPECT_TRUE(b.getVoiceTracker().growlRouteOn.load());
    EXPECT_EQ(b.getVoiceTracker().growlTarget.load(), 21);
    EXPECT_EQ(b.getVoiceTracker().growlSmooth.load(), 0.123456789f);
    EXPECT_EQ(b.getVoiceRoutes().routeSlots, "6,0,1");
    EXPECT_TRUE(b.getVoiceRoutes().routesChanged.load());
}

}  // namespace
}  // namespace tq
