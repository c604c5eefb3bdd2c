#include "support/AllocationCounter.h"

#include "SynthTestSupport.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using juce::MidiMessage;

TEST(AllocationCounter, SeesAllocationsOfThisThread)
{
    test::AllocationCounter count;
    // Kept observable so that an optimiser may not elide the allocations.
    static int* volatile sink = nullptr;
    sink = new int(3);
    delete sink;
    std::vector<int> v(10);
    sink = v.data();
    EXPECT_EQ(count.count(), 2);
}

// Everything the audio thread does for a block: MIDI events, both oscillators with unison
// and frames, sub, noise, filter with its envelope, LFOs, routes, pressure and response
// curves, glide, voice stealing and all-sound-off.
TEST(SynthRealTime, RenderBlockAllocatesNothing)
{
    BuiltInSynth synth;
    synth.prepareToPlay(48000.0);
    synth.setOscEnabled(1, true);
    synth.setUnisonVoices(0, 7);
    synth.setUnisonVoices(1, 3);
    synth.setUnisonMode(0, 3);
    synth.setWavetableSpread(0, 0.5);
    synth.setSub(true, 1, -1, 0.5);
    synth.setNoise(true, 1, 0.2);
    synth.setFilterOn(true);
    synth.setFilterType(8);
    synth.setFilterEnvAmount(2.0);
    synth.setGlide(0.1);
    synth.setLfoShape(1, 6);
    synth.setLfoRetrigger(2, false);
    synth.setModRoute(modsrc::lfo1, moddst::positionA, 0.5, false);
    synth.setModRoute(modsrc::lfo1 + 1, moddst::detuneA, 0.3, true);
    synth.setModRoute(modsrc::pressure, moddst::cutoff, 0.4, false);
    synth.setModRoute(modsrc::filterEnvelope, moddst::blendB, 0.2, false);
    PitchPoint a, b;
    b.t = 1.0;
    b.p = 1.0;
    synth.setResponseCurve(1, { a, b });

    juce::AudioBuffer<float> buffer(2, 512);
    std::vector<juce::MidiBuffer> blocks(6);
    for (int n = 0; n < 16; ++n)
        blocks[0].addEvent(MidiMessage::noteOn(1 + (n % 3), 48 + n, 0.8f), n * 7);
    blocks[1].addEvent(MidiMessage::channelPressureChange(2, 90), 10);
    blocks[1].addEvent(MidiMessage::pitchWheel(3, 9000), 20);
    blocks[1].addEvent(MidiMessage::controllerEvent(1, 74, 50), 30);
    blocks[2].addEvent(MidiMessage::noteOn(16, 70, 1.0f), 0);
    blocks[3].addEvent(MidiMessage::noteOff(1, 48), 100);
    blocks[4].addEvent(MidiMessage::controllerEvent(1, 120, 0), 256);
    juce::uint8 sysex[] = { 0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7 };
    blocks[5].addEvent(sysex, int(sizeof(sysex)), 5);
    blocks[5].addEvent(MidiMessage::noteOn(4, 60, 1.0f), 6);

    // The first block takes the tables; count from the second on.
    synth.renderBlock(buffer, blocks[0]);
    test::AllocationCounter count;
    for (int round = 0; round < 20; ++round)
        for (size_t i = 1; i < blocks.size(); ++i)
            synth.renderBlock(buffer, blocks[i]);
    EXPECT_EQ(count.count(), 0);
}

}  // namespace
}  // namespace tq
