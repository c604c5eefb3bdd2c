/*
 * Exercises the pieces that carry data between the message thread and the audio thread, on one
 * thread so that the results are exact. The channel tests write values and read snapshots back,
 * also in the middle of an open write. The ring tests fill a ring past its limit, then drain it
 * and compare what came out with what post accepted. The processor tests reach such queues through
 * the posting, pushing and popping calls and processBlock, and the last ones check revision
 * bookkeeping and small derived values.
 */
#include "processor/engine/SharedChannels.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <set>

namespace tq
{
namespace
{

// The end comes before the start, as in wrapLoopTime's arguments: WrapCase{ 10, 0, 8, 2, 4 } is
// time 10 in a loop from 2 to 8.
struct WrapCase { double t, offset, end, start, expected; };
class LoopWrapping : public ::testing::TestWithParam<WrapCase> {};
TEST_P(LoopWrapping, WrapLoopTime)
{
    const auto c = GetParam();
    EXPECT_DOUBLE_EQ(wrapLoopTime(c.t, c.offset, c.end, c.start), c.expected);
}
// Time 10 is 2 past the end 8 and lands on 2 + 2 = 4; time 20 is 12 past, two whole loops of 6,
// and lands on the start 2. A start equal to the end acts as 0, giving 10 - 8 = 2. An end of 0
// leaves 5 as it is. The offset is added: 8 wraps to 2 and becomes 2.5, while 7 + 1 stays 8.
INSTANTIATE_TEST_SUITE_P(Cases, LoopWrapping,
                         ::testing::Values(WrapCase{ 10, 0, 8, 2, 4 }, WrapCase{ 10, 0, 8, 8, 2 }, WrapCase{ 7, 1, 8, 2, 8 },
                                           WrapCase{ 20, 0, 8, 2, 2 }, WrapCase{ 8, 0.5, 8, 2, 2.5 },
                                           WrapCase{ 5, 0, 0, 0, 5 }, WrapCase{ 14, 0, 8, 0, 6 }));

TEST(TransportChannel, UnchangedValuesLeaveTheCounterAlone)
{
    TransportChannel t;
    EXPECT_TRUE(t.setTransportRange(0.0, 16.0));
    const auto seq = t.getSequence();
    // An even count means that no write is open. Repeating the same range must return false and
    // leave the count as it is.
    EXPECT_EQ(seq % 2, 0u);
    EXPECT_FALSE(t.setTransportRange(0.0, 16.0));
    EXPECT_EQ(t.getSequence(), seq);
    EXPECT_TRUE(t.setLoopRegion(true, 2.0, 6.0));
    EXPECT_FALSE(t.setLoopRegion(true, 2.0, 6.0));
    const auto v = t.readSnapshot();
    EXPECT_EQ(v, (TransportValues{ 0.0, 16.0, true, 2.0, 6.0 }));
}

TEST(TransportChannel, ReaderMeetingAWriterKeepsThePreviousValues)
{
    TransportChannel t;
    t.setLoopRegion(true, 1.0, 5.0);
    // This read also gives the channel a last good set, which the reads during the open write fall
    // back to.
    const auto before = t.readSnapshot();

    t.beginWrite();
    t.storeLoop(false, 9.0, 12.0);  // half-way through an update
    // The open write belongs to this same thread, so a read that waited for its end would hang
    // here.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.readSnapshot(), before) << "never a mixed set";
    t.endWrite();
    EXPECT_EQ(t.readSnapshot(), (TransportValues{ 0.0, 0.0, false, 9.0, 12.0 }));
}

// A start of 4 in a range up to 16 is kept. One of 15.5 leaves just 0.5 before the end and gives
// 0, as do an end of 0 and a negative start.
TEST(TransportChannel, RegionStart)
{
    EXPECT_EQ(TransportChannel::regionStart({ 4.0, 16.0, false, 0, 0 }), 4.0);
    EXPECT_EQ(TransportChannel::regionStart({ 15.5, 16.0, false, 0, 0 }), 0.0);
    EXPECT_EQ(TransportChannel::regionStart({ 4.0, 0.0, false, 0, 0 }), 0.0);
    EXPECT_EQ(TransportChannel::regionStart({ -3.0, 16.0, false, 0, 0 }), 0.0);
}

using SmallRing = UiEventRing<32, 8>;

std::vector<juce::MidiMessage> drainAll(SmallRing& ring)
{
    std::vector<juce::MidiMessage> out;
    ring.drain([&](const juce::MidiMessage& m, std::int64_t) { out.push_back(m); });
    return out;
}

TEST(UiEventRing, NoteOnsStopBeforeTheReserveAndAreReportedDropped)
{
    SmallRing ring;
    int accepted = 0;
    for (int i = 0; i < 40; ++i)
        if (ring.post(juce::MidiMessage::noteOn(16, 40 + i, 0.8f)) != kUiEventDropped)
            ++accepted;
    // One of the 32 slots stays unused and 8 are held back for note-offs, so 23 of the 40 note-ons
    // fit.
    EXPECT_EQ(accepted, 32 - 1 - 8);
    EXPECT_EQ(ring.post(juce::MidiMessage::controllerEvent(1, 7, 100)), kUiEventDropped);
    EXPECT_EQ(ring.post(juce::MidiMessage::pitchWheel(1, 8192)), kUiEventDropped);
    // Note-offs still fit into the reserve.
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(ring.post(juce::MidiMessage::noteOff(16, 40 + i)), kUiEventDropped);
    EXPECT_EQ(ring.numWaiting(), 31);
    EXPECT_EQ(drainAll(ring).size(), 31u);
    EXPECT_EQ(ring.numWaiting(), 0);
}

TEST(UiEventRing, NoteOffsBeyondAFullRingAreNeverLost)
{
    SmallRing ring;
    std::set<int> on;
    for (int i = 0; i < 23; ++i)
    {
        ASSERT_NE(ring.post(juce::MidiMessage::noteOn(16, 30 + i, 0.8f)), kUiEventDropped);
        on.insert(30 + i);
    }
    // A chord release of 23 notes plus a centring bend each, then all-notes-off: far more
    // than fits.
    for (int i = 0; i < 23; ++i)
    {
        // The 23 note-ons reach up to the reserve. The first 8 note-offs fill it and the other 15
        // go to the overflow. A bend may be refused, so its result is not checked.
        EXPECT_NE(ring.post(juce::MidiMessage::noteOff(16, 30 + i)), kUiEventDropped);
        ring.post(juce::MidiMessage::pitchWheel(16, 8192));
    }
    EXPECT_NE(ring.post(juce::MidiMessage::allNotesOff(5)), kUiEventDropped);
    EXPECT_TRUE(ring.hasOverflow());

    const auto out = drainAll(ring);
    std::set<int> offs;
    bool sawAllOff = false;
    bool onAfterOff = false;
    for (const auto& m : out)
    {
        // A note-on whose pitch is already in offs came after its note-off and would leave that
        // note sounding.
        if (m.isNoteOn())
            onAfterOff = onAfterOff || offs.count(m.getNoteNumber()) != 0;
        if (m.isNoteOff())
            offs.insert(m.getNoteNumber());
        if (m.isAllNotesOff() && m.getChannel() == 5)
            sawAllOff = true;
    }
    EXPECT_EQ(offs, on);
    EXPECT_TRUE(sawAllOff);
    EXPECT_FALSE(onAfterOff) << "every note-off follows its note-on";
    // One drain has to empty the overflow as well as the slots, and the next must not deliver it
    // again.
    EXPECT_FALSE(ring.hasOverflow());
    EXPECT_TRUE(drainAll(ring).empty());
}

TEST(UiEventRing, StampsAndPeekAndSkip)
{
    SmallRing ring;
    EXPECT_EQ(ring.post(juce::MidiMessage::noteOn(1, 60, 0.5f), 1234), 1234);
    ring.post(juce::MidiMessage::noteOn(1, 62, 0.5f), 1240);
    EXPECT_EQ(ring.oldestStamp(), 1234);
    int seen = 0;
    // Returning false lets peek go on to the next message, and peeking removes nothing. skipAll
    // empties the ring without handing the messages out.
    ring.peek([&](const juce::MidiMessage&) { ++seen; return false; });
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(ring.numWaiting(), 2);
    ring.skipAll();
    EXPECT_EQ(ring.numWaiting(), 0);
    EXPECT_EQ(ring.oldestStamp(), -1);
}

TEST(ProcessorRings, PostingCallsReportDrops)
{
    TonquillAudioProcessor p;
    int accepted = 0;
    for (int i = 0; i < 2000; ++i)
        accepted += p.postUiEvent(juce::MidiMessage::noteOn(16, i % 128, 0.5f)) ? 1 : 0;
    // No block runs in this test, so nothing leaves the ring and the count is exact.
    EXPECT_EQ(accepted, TonquillAudioProcessor::kPlainRingSlots - 1 - TonquillAudioProcessor::kPlainRingReserve);
    EXPECT_TRUE(p.postUiEvent(juce::MidiMessage::noteOff(16, 3)));

    std::int64_t last = 0;
    for (int i = 0; i < 2000; ++i)
        last = p.postTimedUiEvent(juce::MidiMessage::controllerEvent(16, 74, i % 128));
    EXPECT_EQ(last, kUiEventDropped) << "a dropped message is not reported with a plausible value";
    const auto stamp = p.postTimedUiEvent(juce::MidiMessage::noteOff(16, 60));
    EXPECT_GT(stamp, 0);
}

TEST(ProcessorRings, UiMessagesReachTheHostOnce)
{
    TonquillAudioProcessor p;
    p.prepareToPlay(48000.0, 256);
    p.postUiEvent(juce::MidiMessage::noteOn(16, 60, 0.5f));
    p.postTimedUiEvent(juce::MidiMessage::noteOn(16, 62, 0.5f));
    p.postPerformedNote(juce::MidiMessage::noteOn(1, 64, 0.5f));
    juce::AudioBuffer<float> audio(2, 256);
    juce::MidiBuffer midi;
    p.processBlock(audio, midi);
    std::set<int> notes;
    for (const auto e : midi)
        notes.insert(e.getMessage().getNoteNumber());
    EXPECT_EQ(notes, (std::set<int>{ 60, 62 })) << "without an instrument the played input is not merged";

    // Without the clear, notes left in the buffer from the first block could pass for notes sent
    // twice.
    midi.clear();
    p.processBlock(audio, midi);
    EXPECT_TRUE(midi.isEmpty());
}

TEST(ProcessorRings, RecordedNotesNeedArmingAndComeFromBothProducers)
{
    TonquillAudioProcessor p;
    NoteData a;
    a.nn = 60;
    // NoteData(a) hands over a temporary copy, so a can be pushed again. An unarmed push is
    // refused and not counted as an attempt.
    EXPECT_FALSE(p.pushRecordedNote(NoteData(a)));
    EXPECT_EQ(p.notePushAttempts.load(), 0);

    p.noteRecordingArmed.store(true);
    EXPECT_TRUE(p.pushRecordedNote(NoteData(a)));
    NoteData b;
    b.nn = 72;
    EXPECT_TRUE(p.pushKeyboardRecordedNote(std::move(b)));
    EXPECT_EQ(p.notePushAttempts.load(), 2);

    // One pop call serves both producers. The multiset leaves their order open but would still
    // show a duplicate.
    std::multiset<int> pitches;
    NoteData out;
    while (p.popRecordedNote(out))
        pitches.insert(out.nn);
    EXPECT_EQ(pitches, (std::multiset<int>{ 60, 72 }));

    int pushed = 0;
    for (int i = 0; i < 300; ++i)
        pushed += p.pushRecordedNote(NoteData(a)) ? 1 : 0;
    // The pop loop has emptied the queue, so 255 is what it holds and 45 of the 300 pushes are
    // refused.
    EXPECT_EQ(pushed, 255);
}

TEST(ProcessorRings, ControllerEventRingHolds4095)
{
    TonquillAudioProcessor p;
    int pushed = 0;
    for (int i = 0; i < 5000; ++i)
        pushed += p.pushRecordedEvent({ 7, 1, i * 0.25, 0.5 }) ? 1 : 0;
    EXPECT_EQ(pushed, 4095);
    RecordedControllerEvent e;
    ASSERT_TRUE(p.popRecordedEvent(e));
    EXPECT_EQ(e.controller, 7);
    // Beat 0.0 belongs to the very first push, so a full queue refuses new events and keeps the
    // old ones.
    EXPECT_EQ(e.beat, 0.0);
}

TEST(SketchRevisions, FailedSaveKeepsTheOldRevision)
{
    SketchRevisionRecord r;
    r.beginRevision("save");
    EXPECT_EQ(r.sketchId.length(), 36);
    r.endRevision(true, 5);
    const auto first = r.revisionId;
    EXPECT_EQ(r.savedNotesRevision, 5);
    EXPECT_EQ(r.revisionKind, "save");

    r.beginRevision("saveas");
    EXPECT_TRUE(r.isPending());
    // Ending with false discards the pending values, so neither the new id nor the notes revision
    // 9 is taken over.
    r.endRevision(false, 9);
    EXPECT_EQ(r.revisionId, first);
    EXPECT_EQ(r.savedNotesRevision, 5);
    EXPECT_TRUE(r.pendingRevisionId.isEmpty() && r.pendingRevisionKind.isEmpty() && r.pendingCreatedAt.isEmpty());

    r.beginRevision("save");
    r.endRevision(true, 11);
    // The parent is the last revision that was saved; the failed one leaves no gap in the chain.
    EXPECT_EQ(r.parentRevisionId, first);
    EXPECT_NE(r.revisionId, first);
}

TEST(ProcessorSmallValues, EffectiveBendRange)
{
    TonquillAudioProcessor p;
    EXPECT_EQ(p.getEffectiveBendRange(), 48);
    // The settings build on each other: a range of 0 falls back to 48, output mode 1 gives 12, and
    // the override of 24 wins over that.
    p.mpePitchBendRange.store(0);
    EXPECT_EQ(p.getEffectiveBendRange(), 48);
    p.midiOutputMode.store(1);
    EXPECT_EQ(p.getEffectiveBendRange(), 12);
    p.recordBendRangeOverride.store(24);
    EXPECT_EQ(p.getEffectiveBendRange(), 24);
    p.setTimeSignature(7, 8);
    EXPECT_DOUBLE_EQ(p.getBarLengthInQuarters(), 3.5);
}

}  // namespace
}  // namespace tq
