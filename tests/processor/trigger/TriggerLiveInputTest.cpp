// The live controller values as the message thread reads them: copied once per block from the
// block's own record, normalised per source, read while the audio thread writes (TSan runs the
// Concurrency suite), and a learned note ending a cue's ANY KEY.

#include "processor/block/BlockDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tq
{
namespace
{

using test::BlockDriver;

TriggerModRoute routeFrom (int source, int cc = 1)
{
    TriggerModRoute r;
    r.source = source;
    r.sourceCc = cc;
    return r;
}

// The cue list is edited first and then published, because blocks work from the published
// snapshot. One any-key cue is enough for whichever notes a test sends.
struct TriggerKeyRig : BlockDriver
{
    TriggerKeyRig()
    {
        p.block.playbackMode.store (1);
        TriggerCue any;
        any.anyKey = true;
        p.triggerCues = { any };
        p.publishTriggerCues();
    }
    // Everything goes in at sample 0 of a single 512-sample block, so one call to this method
    // leads to one copy of the live values.
    void send (std::initializer_list<juce::MidiMessage> messages)
    {
        block (512, [&] (juce::MidiBuffer& m) {
            for (const auto& message : messages)
                m.addEvent (message, 0);
        });
    }
};

TEST (TriggerLiveInput, EachSourceReadsItsValueNormalised)
{
    TriggerKeyRig rig;
    rig.send ({ juce::MidiMessage::noteOn (3, 60, static_cast<juce::uint8> (90)) });
    // The note went out in the block before this one. The source 6 row still expects 90 / 127, so
    // its value has to outlast a block that brings no note.
    rig.send ({ juce::MidiMessage::pitchWheel (3, 12000), juce::MidiMessage::channelPressureChange (3, 64),
                juce::MidiMessage::controllerEvent (3, 74, 100), juce::MidiMessage::controllerEvent (3, 5, 127) });
    const auto& live = rig.p.publishedLiveInput;
    // Wheel-range values are divided by 16383 and 7-bit ones by 127, so 12000 reads about 0.7325
    // and controller 5 at 127 reads exactly 1.0. Source 4 is expected just above one half,
    // although no message here carries 8192. Source 0 and controller 300 read 0.0.
    struct Case
    {
        int source, cc;
        double expected;
    } cases[] = { { 1, 1, 12000.0 / 16383.0 }, { 2, 1, 64.0 / 127.0 }, { 3, 1, 100.0 / 127.0 }, { 4, 1, 8192.0 / 16383.0 },
                  { 5, 5, 1.0 },   { 5, -4, 0.0 },  // a negative controller reads controller 0
                  { 5, 300, 0.0 }, { 6, 1, 90.0 / 127.0 }, { 0, 1, 0.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (live.readNormalised (routeFrom (c.source, c.cc)), c.expected, 1e-12) << c.source << " cc " << c.cc;
}

TEST (TriggerLiveInput, ALearnedNoteEndsAnyKey)
{
    BlockDriver rig;
    TriggerCue cue;
    cue.anyKey = true;
    cue.allOctaves = true;
    rig.p.triggerCues = { cue };
    rig.p.startTriggerLearn (0);
    // The token is fetched after the learn starts, since a request with an outdated token is
    // dropped when it is applied. Note 64 differs from the default of 60, so the check below can
    // tell that the learn took effect.
    ASSERT_TRUE (rig.p.requestTriggerLearn (0, 64, rig.p.getLearnToken()));
    rig.p.applyPendingTriggerLearn();
    EXPECT_EQ (rig.p.triggerCues[0].note, 64);
    EXPECT_FALSE (rig.p.triggerCues[0].anyKey);
    EXPECT_EQ (rig.p.getCueBeingTaught(), -1);
}

TEST (TriggerLiveInputConcurrency, TheMessageThreadReadsWhileBlocksWrite)
{
    TriggerKeyRig rig;
    rig.send ({ juce::MidiMessage::noteOn (2, 60, static_cast<juce::uint8> (100)) });
    std::atomic<bool> done { false };
    // Only this thread runs blocks while the loop below reads; the two sides meet in
    // publishedLiveInput and the done flag.
    std::thread audio ([&] {
        for (int i = 0; i < 400; ++i)
            rig.send ({ juce::MidiMessage::controllerEvent (2, 7, i % 128), juce::MidiMessage::pitchWheel (2, (i * 41) % 16384) });
        done.store (true);
    });
    const auto cc7 = routeFrom (5, 7), bend = routeFrom (1);
    double seen = 0.0;
    while (! done.load())
    {
        const double v = rig.p.publishedLiveInput.readNormalised (cc7);
        EXPECT_GE (v, 0.0);
        EXPECT_LE (v, 1.0);
        seen += rig.p.publishedLiveInput.readNormalised (bend);
    }
    audio.join();
    // After the join the values of the last block, i = 399, must remain: 399 % 128 is 15 and 399 *
    // 41 is 16359. read gives these raw numbers, unlike readNormalised.
    EXPECT_EQ (rig.p.publishedLiveInput.read (cc7), 399 % 128);
    EXPECT_EQ (rig.p.publishedLiveInput.read (bend), (399 * 41) % 16384);
    EXPECT_GE (seen, 0.0);
}

} // namespace
} // namespace tq
