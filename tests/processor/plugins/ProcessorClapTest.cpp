/*
 * Checks how the processor switches between plain MIDI and CLAP note events when the host is not
 * Bitwig Studio. One part toggles note expressions and watches the internal audio flag go off and
 * come back. The other sends MIDI buffers through addOutboundEventsToQueue into a collecting
 * queue, whose callback notes types and note ids for the assertions. The processor keeps its open
 * notes between those calls, so the order of sending, preparing and sending again matters.
 */
#include "processor/core/TonquillAudioProcessor.h"

#include <clap/events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tq
{
namespace
{

// The queue's context is this object's own address, so a collector has to stay where it was built;
// a copy would still write into the original.
struct Collected
{
    std::vector<uint16_t> types;
    std::vector<int32_t> noteIds;
    clap_output_events_t queue { this, [] (const clap_output_events_t* l, const clap_event_header_t* h)
                                 {
                                     auto& self = *static_cast<Collected*> (l->ctx);
                                     self.types.push_back (h->type);
                                     // The cast is valid for these two types, whose event struct
                                     // starts with the header.
                                     if (h->type == CLAP_EVENT_NOTE_ON || h->type == CLAP_EVENT_NOTE_OFF)
                                         self.noteIds.push_back (reinterpret_cast<const clap_event_note_t*> (h)->note_id);
                                     return true;
                                 } };

    size_t count (uint16_t type) const { return size_t (std::count (types.begin(), types.end(), type)); }
};

TEST(ProcessorClap, NoteExpressionsToggleInternalAudioOutsideBitwigToo)
{
    TonquillAudioProcessor p;
    ASSERT_TRUE(p.internalAudioEnabled.load());

    EXPECT_TRUE(p.setClapNoteExpressions(true));
    EXPECT_FALSE(p.clapNoteOutput.load()); // only under Bitwig Studio
    EXPECT_FALSE(p.internalAudioEnabled.load());
    // Remembers that the switch, not the user, turned internal audio off; turning expressions off
    // restores audio on that condition.
    EXPECT_TRUE(p.iaOffBitwig.load());
    EXPECT_FALSE(p.setClapNoteExpressions(true)); // already off

    EXPECT_TRUE(p.setClapNoteExpressions(false));
    EXPECT_TRUE(p.internalAudioEnabled.load());
    EXPECT_FALSE(p.iaOffBitwig.load());
    EXPECT_FALSE(p.setClapNoteExpressions(false));

    // Internal audio the user switched off stays off.
    p.internalAudioEnabled.store(false);
    EXPECT_FALSE(p.setClapNoteExpressions(true));
    EXPECT_FALSE(p.setClapNoteExpressions(false));
    EXPECT_FALSE(p.internalAudioEnabled.load());
}

TEST(ProcessorClap, DialectsAndOutboundEventsOutsideBitwig)
{
    TonquillAudioProcessor p;
    EXPECT_FALSE(p.offersClapNoteDialect(false));
    EXPECT_FALSE(p.prefersClapNoteDialect(false));
    EXPECT_FALSE(p.offersClapNoteDialect(true));
    EXPECT_TRUE(p.isMainInputBus(0));
    EXPECT_FALSE(p.supportsOutboundEvents());
}

TEST(ProcessorClap, OutboundEventsFollowTheNoteFlagAndPrepareEndsOpenNotes)
{
    TonquillAudioProcessor p;
    // Stored directly, because setClapNoteExpressions leaves this flag off outside Bitwig Studio.
    p.clapNoteOutput.store(true);
    EXPECT_TRUE(p.supportsOutboundEvents());

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(2, 60, juce::uint8(100)), 0);
    Collected first;
    p.addOutboundEventsToQueue(&first.queue, midi, 0);
    EXPECT_EQ(first.count(CLAP_EVENT_MIDI), 16u);
    EXPECT_EQ(first.count(CLAP_EVENT_NOTE_ON), 1u);
    EXPECT_EQ(p.clapOutbound.notesOut(), 1);

    p.prepareToPlay(48000.0, 256);
    Collected second;
    // Preparing does not send anything itself. The note-off comes with the next call, even with an
    // empty buffer, and carries the id of the note-on it ends.
    p.addOutboundEventsToQueue(&second.queue, {}, 0);
    ASSERT_EQ(second.count(CLAP_EVENT_NOTE_OFF), 1u);
    EXPECT_EQ(second.noteIds, first.noteIds);

    // Off again: plain MIDI, and the hook is no longer wanted.
    p.clapNoteOutput.store(false);
    Collected third;
    p.addOutboundEventsToQueue(&third.queue, midi, 0);
    EXPECT_EQ(third.types, std::vector<uint16_t>{ CLAP_EVENT_MIDI });
    EXPECT_FALSE(p.supportsOutboundEvents());
    p.releaseResources();
}

} // namespace
} // namespace tq
