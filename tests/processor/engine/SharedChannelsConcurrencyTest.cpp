// The message thread writes the transport values and the user interface's MIDI while the audio
// thread runs blocks; run under ThreadSanitizer as well.

#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tq
{
namespace
{

TEST(SharedChannelsConcurrency, TransportAndUiMidiWhileBlocksRun)
{
    TonquillAudioProcessor p;
    p.prepareToPlay(48000.0, 64);

    // A first consistent set, read once before the writer starts.
    p.setLoopRegion(true, 0.0, 4.0);
    p.setTransportRange(0.0, 4.0);
    std::atomic<bool> started{ false };
    std::atomic<bool> done{ false };
    std::atomic<int> notesOn{ 0 }, notesOff{ 0 };
    std::atomic<int> mixedSets{ 0 };

    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        p.readTransportSnapshot();
        started.store(true);
        while (!done.load())
        {
            midi.clear();
            p.processBlock(buffer, midi);
            for (const auto e : midi)
            {
                const auto m = e.getMessage();
                if (m.isNoteOn())
                    notesOn.fetch_add(1);
                else if (m.isNoteOff())
                    notesOff.fetch_add(1);
            }
            // Every consistent set has end = start + 4 and wrap = start.
            const auto v = p.readTransportSnapshot();
            if (v.loopEnd != v.loopStart + 4.0 || v.loopWrapStart != v.loopStart || v.loopEndEffective != v.loopEnd)
                mixedSets.fetch_add(1);
        }
        // Whatever is still waiting.
        midi.clear();
        p.processBlock(buffer, midi);
        for (const auto e : midi)
        {
            const auto m = e.getMessage();
            notesOn.fetch_add(m.isNoteOn() ? 1 : 0);
            notesOff.fetch_add(m.isNoteOff() ? 1 : 0);
        }
    });

    while (!started.load())
        std::this_thread::yield();
    int posted = 0;
    auto& transport = p.getTransportChannel();
    for (int i = 0; i < 20000; ++i)
    {
        const double s = i % 64;
        transport.beginWrite();
        transport.storeLoop(true, s, s + 4.0);
        transport.storeRange(s, s + 4.0);
        transport.endWrite();
        if (p.postUiEvent(juce::MidiMessage::noteOn(16, i % 128, 0.5f)))
        {
            ++posted;
            ASSERT_TRUE(p.postUiEvent(juce::MidiMessage::noteOff(16, i % 128))) << "note-offs are never dropped";
        }
        if (i % 7 == 0)
            p.postTimedUiEvent(juce::MidiMessage::controllerEvent(16, 74, i % 128));
    }
    // Let the audio thread see the last messages, then stop it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done.store(true);
    audio.join();

    EXPECT_EQ(mixedSets.load(), 0);
    EXPECT_EQ(notesOn.load(), posted);
    EXPECT_EQ(notesOff.load(), posted);
}

TEST(SharedChannelsConcurrency, TwoWritersOfTheTimedRing)
{
    UiEventRing<256, 64> ring;
    std::atomic<bool> done{ false };
    std::atomic<int> offsSent{ 0 };
    int offsSeen = 0;

    auto writer = [&](int channel) {
        for (int i = 0; i < 5000; ++i)
        {
            ring.post(juce::MidiMessage::pitchWheel(channel, i % 16384), i);
            if (ring.post(juce::MidiMessage::noteOff(channel, i % 128), i) != kUiEventDropped)
                offsSent.fetch_add(1);
        }
    };
    std::thread reader([&] {
        while (!done.load())
            ring.drain([&](const juce::MidiMessage& m, std::int64_t) { offsSeen += m.isNoteOff() ? 1 : 0; });
    });
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();
    done.store(true);
    reader.join();
    ring.drain([&](const juce::MidiMessage& m, std::int64_t) { offsSeen += m.isNoteOff() ? 1 : 0; });
    EXPECT_EQ(offsSent.load(), 10000) << "note-offs are never refused";
    // Overflowed note-offs of the same note coalesce, so at least one per distinct note arrives.
    EXPECT_GE(offsSeen, 2 * 128);
    EXPECT_LE(offsSeen, 10000);
}

}  // namespace
}  // namespace tq
