/*
 * Feeds blocks of constant level to the Audio Send's processor and reads back from the real bus
 * what it sent. The fixture prepares the processor for 256 samples, and a test that looks at the
 * sent audio opens the reader before it processes a block. Other tests cover the channel layouts,
 * the saved state with its limits and damaged forms, and switching buses. Several create a
 * processor of their own, to start from a state that the fixture's one has already left.
 */
#include "AudioSendTestSupport.h"
#include "audiosend/VoiceSendProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using namespace tq;
using test::makeSendState;

// With one level for the whole block, a single sample at any index can stand for all of its
// channel.
juce::AudioBuffer<float> stereoBlock (int n, float left, float right)
{
    juce::AudioBuffer<float> buffer (2, n);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, n);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, n);
    return buffer;
}

class VoiceSendProcessorTest : public ::testing::Test
{
protected:
    VoiceSendProcessorTest() { processor.prepareToPlay (48000.0, 256); }

    // The vector is made large first, because read fills raw memory, and is then cut to the count
    // that read returned. Its size therefore tells a test how many samples were sent.
    std::vector<float> readAll()
    {
        std::vector<float> out (40000);
        out.resize (static_cast<size_t> (reader.read (out.data(), 40000)));
        return out;
    }

    // The lock has to be the first member: it clears the buses before the processor opens one, and
    // it is released only after the processor and the reader are gone.
    test::RealBusesLock lock;
    juce::ScopedJuceInitialiser_GUI juce;
    VoiceSendProcessor processor;
    VoiceBusReader reader;
    juce::MidiBuffer midi;
};

TEST_F (VoiceSendProcessorTest, StartsOnBusAAndSendsTheAverageOfTheChannels)
{
    EXPECT_EQ (processor.getName(), "Tonquill Audio Send");
    EXPECT_EQ (processor.getBusIndex(), 0);
    ASSERT_TRUE (processor.getVoiceBus().isOpen());
    ASSERT_TRUE (reader.open (0));

    // Unequal channels tell an average from the alternatives: (1 + 0) / 2 = 0.5, while a sum or
    // the left channel alone would give 1 and the right channel alone 0.
    auto buffer = stereoBlock (256, 1.0f, 0.0f);
    processor.processBlock (buffer, midi);

    const auto sent = readAll();
    ASSERT_EQ (sent.size(), 256u);
    for (auto s : sent)
        ASSERT_EQ (s, 0.5f);
    EXPECT_EQ (processor.getPeak(), 0.5f);
    EXPECT_EQ (reader.getBus().getSenderSampleRate(), 48000.0);

    // The track passes through untouched.
    EXPECT_EQ (buffer.getSample (0, 100), 1.0f);
    EXPECT_EQ (buffer.getSample (1, 100), 0.0f);
}

TEST_F (VoiceSendProcessorTest, TrimActsOnTheSentCopyOnly)
{
    struct Case { float gainDb; float expected; };
    // The gain factor is 10^(dB / 20), so 6 dB gives 10^0.3, about 1.995, and 0.25 is sent as
    // about 0.499. A trim of 0.0001 dB would move 0.25 by about 0.000003, more than
    // EXPECT_FLOAT_EQ allows, so a trim this close to zero has to count as none.
    for (auto c : { Case { 0.0001f, 0.25f }, Case { 6.0f, 0.25f * std::pow (10.0f, 0.3f) }, Case { -12.0f, 0.25f * std::pow (10.0f, -0.6f) } })
    {
        processor.setGainDb (c.gainDb);
        ASSERT_TRUE (reader.open (0));
        // Resyncing before the block goes out makes the 64 samples counted below those of this
        // pass alone.
        reader.resync();
        auto buffer = stereoBlock (64, 0.25f, 0.25f);
        processor.processBlock (buffer, midi);
        const auto sent = readAll();
        ASSERT_EQ (sent.size(), 64u) << c.gainDb;
        EXPECT_FLOAT_EQ (sent[10], c.expected) << c.gainDb;
        EXPECT_EQ (buffer.getSample (0, 10), 0.25f);
    }

    // From -100 dB down the factor is exactly 0, not the 0.00001 of the formula. At -99 dB the
    // formula still holds.
    EXPECT_EQ (VoiceSendProcessor::sendGainFor (-100.0f), 0.0f);
    EXPECT_EQ (VoiceSendProcessor::sendGainFor (-150.0f), 0.0f);
    EXPECT_FLOAT_EQ (VoiceSendProcessor::sendGainFor (-99.0f), std::pow (10.0f, -99.0f * 0.05f));
}

TEST_F (VoiceSendProcessorTest, PausedSendWritesNothingButKeepsTheMeter)
{
    ASSERT_TRUE (reader.open (0));
    processor.setSendEnabled (false);
    // The negative level shows that the peak is a magnitude: -0.8 is metered as 0.8.
    auto buffer = stereoBlock (128, -0.8f, -0.8f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (reader.available(), 0);
    // The heartbeat stays at 0 as well, so a paused send does not even announce itself with an
    // empty write.
    EXPECT_EQ (reader.writerHeartbeat(), 0u);
    EXPECT_FLOAT_EQ (processor.getPeak(), 0.8f);
    EXPECT_TRUE (processor.getVoiceBus().isOpen());
}

TEST_F (VoiceSendProcessorTest, BlockLongerThanTwiceTheMaximumIsNotSent)
{
    ASSERT_TRUE (reader.open (0));
    // Prepared for 256 samples, the processor takes up to 2 x 256 = 512.
    auto ok = stereoBlock (512, 0.5f, 0.5f);
    processor.processBlock (ok, midi);
    EXPECT_EQ (reader.available(), 512);

    auto tooLong = stereoBlock (513, 0.9f, 0.9f);
    processor.processBlock (tooLong, midi);
    // The long block is dropped whole, not cut to 512. The peak also stays at the 0.5 of the block
    // before, so the meter does not show audio that was not sent.
    EXPECT_EQ (reader.available(), 512);
    EXPECT_EQ (processor.getPeak(), 0.5f);

    VoiceSendProcessor unprepared;
    auto block = stereoBlock (16, 0.5f, 0.5f);
    unprepared.processBlock (block, midi);  // no scratch yet: nothing happens
    EXPECT_EQ (unprepared.getPeak(), 0.0f);
}

TEST_F (VoiceSendProcessorTest, LayoutsAreMonoOrStereoOnEachSide)
{
    using Set = juce::AudioChannelSet;
    // This asks only which sets are supported. Mono to stereo and stereo to mono count as
    // supported here, although the next test shows that they are not applied.
    struct Case { Set in, out; bool supported; };
    for (const auto& c : { Case { Set::mono(), Set::mono(), true }, Case { Set::stereo(), Set::stereo(), true },
                           Case { Set::stereo(), Set::mono(), true }, Case { Set::mono(), Set::stereo(), true },
                           Case { Set::disabled(), Set::stereo(), false }, Case { Set::stereo(), Set::disabled(), false },
                           Case { Set::disabled(), Set::disabled(), false }, Case { Set::create5point1(), Set::create5point1(), false },
                           Case { Set::stereo(), Set::createLCR(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// A mono track in a host with strict I/O asks for two in, one out and then passes two and two:
// the request is turned down and the layout stays as it was. Equal counts are applied.
TEST_F (VoiceSendProcessorTest, UnequalCountsAreNotAppliedAndTheLayoutStays)
{
    using Set = juce::AudioChannelSet;
    const auto layoutOf = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    for (const auto& unequal : { layoutOf (Set::stereo(), Set::mono()), layoutOf (Set::mono(), Set::stereo()) })
    {
        // canApplyBusesLayout is the stricter question: it refuses what checkBusesLayoutSupported
        // accepted above. After the refusal the layout must still be stereo on both sides, with
        // neither side changed on its own.
        EXPECT_FALSE (processor.canApplyBusesLayout (unequal));
        EXPECT_FALSE (processor.setBusesLayout (unequal));
        EXPECT_EQ (processor.getBusesLayout(), layoutOf (Set::stereo(), Set::stereo()));
    }

    EXPECT_TRUE (processor.setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 1);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}

TEST_F (VoiceSendProcessorTest, StateRoundTrips)
{
    processor.setBus (5);
    processor.setSendEnabled (false);
    processor.setGainDb (-3.5f);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // JUCE puts an 8-byte header before the XML text, so a larger size means that there is text
    // behind it.
    ASSERT_GT (state.getSize(), 8u);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("TonquillFX"));
    EXPECT_EQ (xml->getStringAttribute ("bus"), "5");
    EXPECT_EQ (xml->getStringAttribute ("enabled"), "0");

    VoiceSendProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.getBusIndex(), 5);
    // The first index is the processor's setting, this one belongs to the bus it opened. Loading a
    // state has to move both, even in a processor that was never prepared.
    EXPECT_EQ (restored.getVoiceBus().getBusIndex(), 5);
    EXPECT_FALSE (restored.isSendEnabled());
    EXPECT_EQ (restored.getGainDb(), -3.5f);
}

TEST_F (VoiceSendProcessorTest, StateValuesAreReadWithinTheirRanges)
{
    // Bus numbers are held within 0 to 7 and gains within -12 to 24 dB. A gain that is not a
    // number becomes 0, and a missing "enabled" means on. The gain 1e300 does not fit a float and
    // still has to end at 24.
    struct Case { const char* attributes; int bus; bool enabled; float gainDb; };
    const Case cases[] = {
        { R"(bus="12" enabled="1" gainDb="2")", 7, true, 2.0f },
        { R"(bus="-4" enabled="0" gainDb="-3.5")", 0, false, -3.5f },
        { R"(bus="3" gainDb="1000")", 3, true, 24.0f },
        { R"(bus="3" gainDb="1e300")", 3, true, 24.0f },
        { R"(bus="3" gainDb="-1e9")", 3, true, -12.0f },
        { R"(bus="3" gainDb="-100")", 3, true, -12.0f },
        { R"(bus="3" gainDb="nan")", 3, true, 0.0f },
        { R"(bus="3" gainDb="abc")", 3, true, 0.0f },
        { R"(bus="99999" enabled="0")", 7, false, 0.0f },
        { R"()", 0, true, 0.0f },
    };

    for (const auto& c : cases)
    {
        VoiceSendProcessor p;
        // The gain and the switch start away from the expected values, so a default has to be
        // written by the load and cannot be a leftover.
        p.setGainDb (5.0f);
        p.setSendEnabled (! c.enabled);
        const auto state = makeSendState (c.attributes);
        p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (p.getBusIndex(), c.bus) << c.attributes;
        EXPECT_EQ (p.isSendEnabled(), c.enabled) << c.attributes;
        EXPECT_EQ (p.getGainDb(), c.gainDb) << c.attributes;
        EXPECT_TRUE (std::isfinite (VoiceSendProcessor::sendGainFor (p.getGainDb())));
    }
}

TEST_F (VoiceSendProcessorTest, ForeignOrDamagedStateChangesNothing)
{
    processor.setBus (2);
    processor.setGainDb (4.0f);
    // The serial shows that a refused state leaves no trace, even where the values would come out
    // the same.
    const auto serial = processor.getStateSerial();

    // This state is never loaded as it is. Its values differ from those set above, so a partly
    // applied copy would show.
    auto good = makeSendState (R"(bus="6" enabled="0" gainDb="1")");
    auto truncated = good;
    truncated.setSize (good.getSize() / 2);
    auto corrupt = good;
    // Changing the first byte spoils the mark by which JUCE knows its binary XML, while the text
    // behind it stays intact.
    static_cast<char*> (corrupt.getData())[0] ^= 0x55;
    auto otherRoot = makeSendState (R"(bus="6" enabled="0" gainDb="1")", "OtherFX");
    const char junk[] = "not a state at all";

    for (const juce::MemoryBlock* block : { &truncated, &corrupt, &otherRoot })
        processor.setStateInformation (block->getData(), static_cast<int> (block->getSize()));
    processor.setStateInformation (junk, sizeof junk);
    // A null pointer with a positive size, and below it a negative size, must be turned down
    // before anything is read.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (junk, -5);

    EXPECT_EQ (processor.getBusIndex(), 2);
    EXPECT_TRUE (processor.isSendEnabled());
    EXPECT_EQ (processor.getGainDb(), 4.0f);
    EXPECT_EQ (processor.getStateSerial(), serial);
}

TEST_F (VoiceSendProcessorTest, SettingTheOpenBusKeepsTheMappingAndAnotherReopensIt)
{
    processor.setBus (1);
    ASSERT_TRUE (processor.getVoiceBus().isOpen());

    // Make the block read as foreign: only a reopen would notice.
    platform::SharedMemory raw;
    // This is a second mapping of the same block, so what is written here also changes the memory
    // under the processor's bus.
    ASSERT_TRUE (raw.open (voicebus::busName (1), voicebus::blockBytes));
    const std::uint32_t otherMagic = 0x12345678;
    std::memcpy (raw.getData(), &otherMagic, 4);

    processor.setBus (1);
    EXPECT_FALSE (processor.getVoiceBus().isForeign());
    EXPECT_FALSE (processor.isSuspended());

    // Going to another bus and back forces a new open, and only that looks at the changed mark.
    processor.setBus (4);
    processor.setBus (1);
    EXPECT_TRUE (processor.getVoiceBus().isForeign());
    EXPECT_EQ (processor.getVoiceBus().getBusIndex(), 1);
    // A switch must leave the suspension as it found it: off here, on in the case below.
    EXPECT_FALSE (processor.isSuspended());

    processor.suspendProcessing (true);  // a host's own suspension survives a bus switch
    processor.setBus (3);
    EXPECT_TRUE (processor.isSuspended());
}

} // namespace
