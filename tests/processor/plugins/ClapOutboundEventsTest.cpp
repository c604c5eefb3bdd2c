/*
 * Feeds short MIDI buffers to one ClapOutboundEvents object and checks the CLAP events it pushes.
 * Each block goes through run, which gives the converter a new Queue; push flattens what arrives
 * into Event records, and take picks out the records of one type for the assertions. The converter
 * belongs to the fixture and keeps held notes, channel values and the next note id between blocks,
 * so the order of the runs in a test matters. Switching to note output starts with a burst of
 * sixteen MIDI messages, which is why many tests first spend an empty block on enterNoteMode and
 * discard its queue.
 */
#include "processor/plugins/ClapOutboundEvents.h"

#include <clap/events.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{

// Flat copy of one pushed event. A field that the event's type does not carry keeps its default,
// so a MIDI record has key and noteId at -1.
struct Event
{
    uint16_t type = 0;
    uint32_t size = 0;
    uint32_t time = 0;
    int32_t noteId = -1;
    // Channels count from 0 here and from 1 in juce::MidiMessage: a note on MIDI channel 5 is
    // recorded as 4.
    int channel = -1;
    int key = -1;
    double value = 0.0; // velocity or expression value
    int32_t expression = -1;
    uint8_t midi[3] {};
};

// The list's ctx is the address of this very object, so events can be pushed only while the Queue
// stays where it was built. run finishes pushing before it returns the Queue, and the tests then
// read just the events.
struct Queue
{
    std::vector<Event> events;
    clap_output_events_t clap { this, &Queue::push };

    // Static because CLAP calls it through a plain function pointer; the Queue is found again
    // through ctx. It copies the fields out at once, since the event is only lent for the call,
    // and returns true to say that the event was accepted.
    static bool push (const clap_output_events_t* list, const clap_event_header_t* h)
    {
        Event e;
        e.type = h->type;
        e.size = h->size;
        e.time = h->time;
        // Every CLAP event struct begins with its header, so the header's type tells which struct
        // the pointer may be cast to.
        if (h->type == CLAP_EVENT_NOTE_ON || h->type == CLAP_EVENT_NOTE_OFF)
        {
            const auto* n = reinterpret_cast<const clap_event_note_t*> (h);
            e.noteId = n->note_id;
            e.channel = n->channel;
            e.key = n->key;
            e.value = n->velocity;
        }
        else if (h->type == CLAP_EVENT_NOTE_EXPRESSION)
        {
            const auto* n = reinterpret_cast<const clap_event_note_expression_t*> (h);
            e.noteId = n->note_id;
            e.channel = n->channel;
            e.key = n->key;
            e.value = n->value;
            e.expression = n->expression_id;
        }
        else if (h->type == CLAP_EVENT_MIDI)
        {
            std::memcpy (e.midi, reinterpret_cast<const clap_event_midi_t*> (h)->data, 3);
        }
        static_cast<Queue*> (list->ctx)->events.push_back (e);
        return true;
    }

    // Returns copies in push order, so index 0 is the earliest event of that type. The result is
    // independent of the Queue, which allows run (...).take (...) on a temporary.
    std::vector<Event> take (uint16_t type) const
    {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.type == type)
                out.push_back (e);
        return out;
    }
};

// Takes pairs of message and sample position. MidiBuffer sorts by position and keeps insertion
// order for equal positions, so several messages at 0 are converted in the order they are listed.
juce::MidiBuffer midi (std::initializer_list<std::pair<juce::MidiMessage, int>> messages)
{
    juce::MidiBuffer b;
    for (const auto& [m, pos] : messages)
        b.addEvent (m, pos);
    return b;
}

class ClapOutboundEventsTest : public ::testing::Test
{
protected:
    // One block; the queue holds only this block's events.
    Queue run (const juce::MidiBuffer& m, bool noteOutput = true, int offset = 0, bool reset = false, bool suspended = false)
    {
        // A new queue for each block keeps events of earlier blocks out of the counts.
        Queue q;
        // The braces are filled by position: note output, reset, suspended.
        out.addToQueue (&q.clap, m, offset, { noteOutput, reset, suspended }, ranges);
        return q;
    }

    // Switches note mode on with an empty block.
    void enterNoteMode() { run ({}); }

    // Carries its state from run to run within a test. GoogleTest builds a new fixture for each
    // test, so note ids begin at 0 again.
    tq::ClapOutboundEvents out;
    // Tests that leave this alone rely on the defaults: 48 semitones for a member channel, 2 for
    // the manager channel.
    tq::ClapOutputRanges ranges;
};

// With note output off, messages of two or three bytes pass as MIDI events. The five-byte sysex
// and the one-byte clock are dropped, which leaves three of the five messages.
TEST_F (ClapOutboundEventsTest, PlainMidiKeepsTwoAndThreeByteMessagesOnly)
{
    juce::MidiBuffer m;
    m.addEvent (juce::MidiMessage::noteOn (3, 60, juce::uint8 (100)), 0);
    m.addEvent (juce::MidiMessage::programChange (1, 5), 4);
    const uint8_t sysex[] = { 0xF0, 0x7E, 0x01, 0x02, 0xF7 };
    m.addEvent (sysex, 5, 6);
    m.addEvent (juce::MidiMessage::midiClock(), 7);
    m.addEvent (juce::MidiMessage::controllerEvent (2, 7, 90), 20);

    // The offset is added to each position and the result is held at 0 or above: 0 and 4 become 0,
    // and 20 becomes 15.
    const auto q = run (m, false, -5);
    ASSERT_EQ (q.events.size(), 3u);
    for (const auto& e : q.events)
    {
        EXPECT_EQ (e.type, CLAP_EVENT_MIDI);
        // 16 bytes of header, 2 of port index and 3 of data make 21, padded to 24.
        EXPECT_EQ (e.size, 24u);
    }
    EXPECT_EQ (q.events[0].time, 0u); // -5 + 0 is clamped
    // The low four bits hold the channel counted from 0, so a note-on for channel 3 is 0x92.
    EXPECT_EQ (q.events[0].midi[0], 0x92);
    EXPECT_EQ (q.events[1].time, 0u);
    EXPECT_EQ (q.events[1].midi[0], 0xC0);
    EXPECT_EQ (q.events[1].midi[2], 0); // two-byte message
    EXPECT_EQ (q.events[2].time, 15u);
    EXPECT_FALSE (out.isNoteMode());
    EXPECT_EQ (out.notesOut(), 0);
}

// Goes through off to on, on to on and on to off with the same converter; each step depends on the
// notes left open by the one before.
TEST_F (ClapOutboundEventsTest, SwitchingOnSilencesEveryChannelOnceThenSendsNotes)
{
    auto q = run (midi ({ { juce::MidiMessage::noteOn (1, 60, juce::uint8 (127)), 10 } }), true, 3);
    // Fatal on purpose, because the loop below indexes the first sixteen events.
    ASSERT_GE (q.events.size(), 16u);
    for (int c = 0; c < 16; ++c)
    {
        const auto& e = q.events[size_t (c)];
        EXPECT_EQ (e.type, CLAP_EVENT_MIDI);
        // The burst is stamped with the block's offset, 3, so it comes before the note, whose time
        // is 3 + 10 = 13.
        EXPECT_EQ (e.time, 3u);
        EXPECT_EQ (e.midi[0], 0xB0 + c);
        // Controller 123 is all-notes-off. It ends whatever was started by plain MIDI before the
        // notes change to CLAP events.
        EXPECT_EQ (e.midi[1], 123);
        EXPECT_EQ (e.midi[2], 0);
    }
    const auto on = q.take (CLAP_EVENT_NOTE_ON);
    ASSERT_EQ (on.size(), 1u);
    // 16 bytes of header, 4 of note id and three 2-byte fields make 26; padding to 32 aligns the
    // 8-byte velocity, which gives 40.
    EXPECT_EQ (on[0].size, 40u);
    EXPECT_EQ (on[0].time, 13u);
    EXPECT_EQ (on[0].noteId, 0);
    EXPECT_EQ (on[0].channel, 0);
    // Velocity is divided by 127, so the largest MIDI value gives exactly 1.
    EXPECT_DOUBLE_EQ (on[0].value, 1.0);
    const auto tuning = q.take (CLAP_EVENT_NOTE_EXPRESSION);
    // A new note is sent with its tuning even when the wheel is centred. Pressure and brightness
    // are absent because the channel has not received either.
    ASSERT_EQ (tuning.size(), 1u);
    EXPECT_EQ (tuning[0].expression, CLAP_NOTE_EXPRESSION_TUNING);
    EXPECT_EQ (tuning[0].size, 40u);
    EXPECT_DOUBLE_EQ (tuning[0].value, 0.0);
    EXPECT_TRUE (out.isNoteMode());
    EXPECT_EQ (out.notesOut(), 1);

    // Still on: no second round of all-notes-off.
    q = run (midi ({ { juce::MidiMessage::noteOn (2, 61, juce::uint8 (64)), 0 } }));
    EXPECT_TRUE (q.take (CLAP_EVENT_MIDI).empty());

    // Off: every open note ends, then plain MIDI again.
    q = run (midi ({ { juce::MidiMessage::noteOn (2, 62, juce::uint8 (64)), 8 } }), false, 2);
    const auto off = q.take (CLAP_EVENT_NOTE_OFF);
    // One note from each of the two earlier blocks, ended in channel order and at the block's
    // offset, before the plain note-on at 2 + 8 = 10.
    ASSERT_EQ (off.size(), 2u);
    EXPECT_EQ (off[0].key, 60);
    EXPECT_EQ (off[0].time, 2u);
    EXPECT_EQ (off[1].key, 61);
    EXPECT_EQ (off[1].channel, 1);
    ASSERT_EQ (q.take (CLAP_EVENT_MIDI).size(), 1u);
    EXPECT_EQ (q.take (CLAP_EVENT_MIDI)[0].time, 10u);
    EXPECT_FALSE (out.isNoteMode());
}

// A channel holds a key at most once. Without the note-off, the host would be left with id 0
// sounding and nothing to end it.
TEST_F (ClapOutboundEventsTest, SameKeyAgainEndsTheFirstNoteAndTakesANewId)
{
    enterNoteMode();
    run (midi ({ { juce::MidiMessage::noteOn (5, 64, juce::uint8 (100)), 0 } }));
    const auto q = run (midi ({ { juce::MidiMessage::noteOn (5, 64, juce::uint8 (50)), 4 } }));
    // Note-off for id 0, note-on for id 1, then the new note's tuning.
    ASSERT_EQ (q.events.size(), 3u);
    EXPECT_EQ (q.events[0].type, CLAP_EVENT_NOTE_OFF);
    EXPECT_EQ (q.events[0].noteId, 0);
    EXPECT_DOUBLE_EQ (q.events[0].value, 0.0);
    EXPECT_EQ (q.events[1].type, CLAP_EVENT_NOTE_ON);
    EXPECT_EQ (q.events[1].noteId, 1);
    // channel() counts from 0, so index 4 is MIDI channel 5. The count stays at 1 because the
    // second note takes the first one's place.
    EXPECT_EQ (out.channel (4).noteCount, 1);
}

// A channel keeps at most sixteen notes. Keys 40 to 55 fill it, and key 80 pushes out key 40, the
// one held longest.
TEST_F (ClapOutboundEventsTest, SeventeenthNoteOnAChannelEndsTheOldest)
{
    enterNoteMode();
    juce::MidiBuffer m;
    for (int k = 0; k < 16; ++k)
        m.addEvent (juce::MidiMessage::noteOn (1, 40 + k, juce::uint8 (90)), k);
    run (m);
    const auto q = run (midi ({ { juce::MidiMessage::noteOn (1, 80, juce::uint8 (90)), 0 } }));
    const auto off = q.take (CLAP_EVENT_NOTE_OFF);
    ASSERT_EQ (off.size(), 1u);
    EXPECT_EQ (off[0].key, 40);
    EXPECT_EQ (off[0].noteId, 0);
    EXPECT_EQ (out.channel (0).noteCount, 16);
    // The list stays in order of age: had the new note been put in the freed place at index 0, key
    // 55 would still be last.
    EXPECT_EQ (out.channel (0).notes[15].key, 80);
}

TEST_F (ClapOutboundEventsTest, ManagerBendRetunesEveryMemberNoteOnTopOfItsOwnBend)
{
    enterNoteMode();
    // Channel 4 bends up a quarter of the member range (48): +12.
    run (midi ({ { juce::MidiMessage::pitchWheel (4, 8192 + 2048), 0 }, { juce::MidiMessage::noteOn (4, 60, juce::uint8 (100)), 1 },
                 { juce::MidiMessage::noteOn (9, 67, juce::uint8 (100)), 2 } }));
    // Channel 1 is the manager, so its wheel sends one tuning event for each held member note,
    // whatever channel the note is on.
    const auto q = run (midi ({ { juce::MidiMessage::pitchWheel (1, 16383), 0 } }));
    // The wheel's centre is 8192, so its top is only 8191 steps above it: 8191 / 8192 x 2 is about
    // 1.99976 semitones, not 2.
    const double manager = (16383 - 8192) / 8192.0 * 2.0;
    const auto tuning = q.take (CLAP_EVENT_NOTE_EXPRESSION);
    ASSERT_EQ (tuning.size(), 2u);
    EXPECT_EQ (tuning[0].channel, 3);
    // The two bends add up: 12 from channel 4's own wheel and nearly 2 from the manager. The note
    // on channel 9 has no bend of its own and gets the manager's alone.
    EXPECT_NEAR (tuning[0].value, manager + 12.0, 1e-9);
    EXPECT_EQ (tuning[1].channel, 8);
    EXPECT_NEAR (tuning[1].value, manager, 1e-9);

    // A new member note starts with the manager's bend.
    const auto next = run (midi ({ { juce::MidiMessage::noteOn (2, 50, juce::uint8 (100)), 0 } })).take (CLAP_EVENT_NOTE_EXPRESSION);
    ASSERT_EQ (next.size(), 1u);
    EXPECT_NEAR (next[0].value, manager, 1e-9);
}

// One wheel position and the tuning in semitones that it must give under an output mode.
struct BendCase
{
    int32_t outputMode;
    bool multiChannel;
    int midiChannel;
    int wheel;
    double expected;
};

class ClapOutboundBendTest : public ClapOutboundEventsTest, public ::testing::WithParamInterface<BendCase>
{
};

TEST_P (ClapOutboundBendTest, BendRangeFollowsTheOutputMode)
{
    const auto c = GetParam();
    // Filled by position: member range 48, manager range 2 and mono range 12. They all differ, so
    // a wrong choice of range shows in the result.
    ranges = { 48.0, 2.0, 12.0, c.outputMode, c.multiChannel };
    enterNoteMode();
    // The note's own starting tuning goes to a queue that is thrown away; the next block therefore
    // holds just the event caused by the wheel.
    run (midi ({ { juce::MidiMessage::noteOn (c.midiChannel, 60, juce::uint8 (100)), 0 } }));
    const auto tuning = run (midi ({ { juce::MidiMessage::pitchWheel (c.midiChannel, c.wheel), 0 } })).take (CLAP_EVENT_NOTE_EXPRESSION);
    ASSERT_EQ (tuning.size(), 1u);
    EXPECT_NEAR (tuning[0].value, c.expected, 1e-9);
}

// The tuning is (wheel - 8192) / 8192 x range. In mode 1, 4096 gives -0.5 x 12 = -6; in mode 2,
// 12288 gives 0.5 x 48 = 24. The last case shows that a centred wheel still sends an event, though
// the tuning stays 0.
INSTANTIATE_TEST_SUITE_P (Modes, ClapOutboundBendTest,
                          ::testing::Values (BendCase { 0, false, 1, 0, -2.0 },     // MPE manager channel
                                             BendCase { 0, false, 2, 0, -48.0 },    // MPE member channel
                                             BendCase { 0, true, 1, 0, -48.0 },     // multi-channel: every channel a member
                                             BendCase { 1, false, 1, 4096, -6.0 },  // mono bend range
                                             BendCase { 2, false, 1, 12288, 24.0 }, // other modes: member range
                                             BendCase { 0, false, 1, 8192, 0.0 }));

TEST_F (ClapOutboundEventsTest, TuningIsClampedTo120Semitones)
{
    // At this range the wheel's ends would give about +499.9 and exactly -500, well beyond the
    // limit on both sides.
    ranges.memberBend = 500.0;
    ranges.outputMode = 2;
    enterNoteMode();
    run (midi ({ { juce::MidiMessage::noteOn (3, 60, juce::uint8 (100)), 0 } }));
    auto tuning = run (midi ({ { juce::MidiMessage::pitchWheel (3, 16383), 0 } })).take (CLAP_EVENT_NOTE_EXPRESSION);
    ASSERT_EQ (tuning.size(), 1u);
    EXPECT_DOUBLE_EQ (tuning[0].value, 120.0);
    tuning = run (midi ({ { juce::MidiMessage::pitchWheel (3, 0), 0 } })).take (CLAP_EVENT_NOTE_EXPRESSION);
    EXPECT_DOUBLE_EQ (tuning[0].value, -120.0);
}

struct PanCase
{
    int value;
    double pan;
};

class ClapOutboundPanTest : public ClapOutboundEventsTest, public ::testing::WithParamInterface<PanCase>
{
};

TEST_P (ClapOutboundPanTest, ControllerTenGivesPan)
{
    enterNoteMode();
    run (midi ({ { juce::MidiMessage::noteOn (2, 60, juce::uint8 (100)), 0 } }));
    const auto e = run (midi ({ { juce::MidiMessage::controllerEvent (2, 10, GetParam().value), 0 } })).take (CLAP_EVENT_NOTE_EXPRESSION);
    ASSERT_EQ (e.size(), 1u);
    EXPECT_EQ (e[0].expression, CLAP_NOTE_EXPRESSION_PAN);
    EXPECT_DOUBLE_EQ (e[0].value, GetParam().pan);
}

// The two halves have different steps so that 64 is exactly the centre: up to 64 the pan is value
// / 128 (32 gives 0.25), above it 0.5 + (value - 64) / 126 (127 gives 0.5 + 63 / 126 = 1).
INSTANTIATE_TEST_SUITE_P (Values, ClapOutboundPanTest,
                          ::testing::Values (PanCase { 64, 0.5 }, PanCase { 127, 1.0 }, PanCase { 0, 0.0 }, PanCase { 32, 0.25 },
                                             PanCase { 65, 0.5 + 1.0 / 126.0 }));

TEST_F (ClapOutboundEventsTest, ManagerChannelPassesPressureBrightnessAndPanOnAsMidi)
{
    enterNoteMode();
    // A held note on the channel, so that the missing expression events below cannot be put down
    // to having no note to address.
    run (midi ({ { juce::MidiMessage::noteOn (1, 60, juce::uint8 (100)), 0 } }));
    const auto q = run (midi ({ { juce::MidiMessage::channelPressureChange (1, 90), 0 },
                                { juce::MidiMessage::controllerEvent (1, 74, 10), 1 },
                                { juce::MidiMessage::controllerEvent (1, 10, 10), 2 },
                                { juce::MidiMessage::controllerEvent (1, 1, 10), 3 } }));
    EXPECT_TRUE (q.take (CLAP_EVENT_NOTE_EXPRESSION).empty());
    const auto m = q.take (CLAP_EVENT_MIDI);
    ASSERT_EQ (m.size(), 4u);
    EXPECT_EQ (m[0].midi[0], 0xD0);
    EXPECT_EQ (m[0].midi[1], 90);
    EXPECT_EQ (m[1].midi[1], 74);
    // The manager's pressure is not stored as a channel value either.
    EXPECT_FALSE (out.channel (0).pressureSet);
}

TEST_F (ClapOutboundEventsTest, MemberExpressionsReachHeldAndLaterNotes)
{
    enterNoteMode();
    run (midi ({ { juce::MidiMessage::noteOn (3, 60, juce::uint8 (100)), 0 }, { juce::MidiMessage::noteOn (3, 64, juce::uint8 (100)), 0 } }));
    // Pressure and controller 74 act on both held notes, two events each; polyphonic aftertouch
    // names key 64 and adds one for that note, which makes five.
    auto q = run (midi ({ { juce::MidiMessage::channelPressureChange (3, 127), 0 }, { juce::MidiMessage::controllerEvent (3, 74, 0), 1 },
                          { juce::MidiMessage::aftertouchChange (3, 64, 127), 2 } }));
    auto e = q.take (CLAP_EVENT_NOTE_EXPRESSION);
    ASSERT_EQ (e.size(), 5u);
    EXPECT_EQ (e[0].expression, CLAP_NOTE_EXPRESSION_PRESSURE);
    EXPECT_EQ (e[0].key, 60);
    EXPECT_EQ (e[1].key, 64);
    EXPECT_EQ (e[2].expression, CLAP_NOTE_EXPRESSION_BRIGHTNESS);
    EXPECT_DOUBLE_EQ (e[2].value, 0.0);
    EXPECT_EQ (e[4].expression, CLAP_NOTE_EXPRESSION_PRESSURE);
    EXPECT_EQ (e[4].key, 64);
    EXPECT_TRUE (q.take (CLAP_EVENT_MIDI).empty());

    // A new note carries the channel's values; controller 121 clears them.
    q = run (midi ({ { juce::MidiMessage::noteOn (3, 67, juce::uint8 (100)), 0 } }));
    e = q.take (CLAP_EVENT_NOTE_EXPRESSION);
    ASSERT_EQ (e.size(), 3u);
    EXPECT_EQ (e[0].expression, CLAP_NOTE_EXPRESSION_TUNING);
    EXPECT_EQ (e[1].expression, CLAP_NOTE_EXPRESSION_PRESSURE);
    // 127 / 127, taken from the channel's pressure, which arrived before this note began.
    EXPECT_DOUBLE_EQ (e[1].value, 1.0);
    EXPECT_EQ (e[2].expression, CLAP_NOTE_EXPRESSION_BRIGHTNESS);

    // Controller 121 has to come first, at position 0, to affect the note at 1. The single event
    // is that note's tuning, so the three notes already held are sent nothing by the reset.
    q = run (midi ({ { juce::MidiMessage::controllerEvent (3, 121, 0), 0 }, { juce::MidiMessage::noteOn (3, 70, juce::uint8 (100)), 1 } }));
    EXPECT_EQ (q.take (CLAP_EVENT_NOTE_EXPRESSION).size(), 1u);
    EXPECT_TRUE (q.take (CLAP_EVENT_MIDI).empty());
    // Back from the 0 set by controller 74 to the neutral middle.
    EXPECT_DOUBLE_EQ (out.channel (2).brightness, 0.5);
}

TEST_F (ClapOutboundEventsTest, NoteOffsAndControllersEndNotes)
{
    enterNoteMode();
    run (midi ({ { juce::MidiMessage::noteOn (1, 60, juce::uint8 (100)), 0 }, { juce::MidiMessage::noteOn (2, 62, juce::uint8 (100)), 0 },
                 { juce::MidiMessage::noteOn (2, 63, juce::uint8 (100)), 0 }, { juce::MidiMessage::noteOn (3, 64, juce::uint8 (100)), 0 } }));
    // Three ways to end a note: a note-off, controller 123 for the whole channel, and a note-on
    // with velocity 0. The note-off for key 61 matches no held note and produces nothing, so four
    // events remain.
    const auto q = run (midi ({ { juce::MidiMessage::noteOff (1, 60, juce::uint8 (127)), 0 },
                                { juce::MidiMessage::noteOff (1, 61, juce::uint8 (127)), 0 }, // not held
                                { juce::MidiMessage::controllerEvent (2, 123, 0), 1 },
                                { juce::MidiMessage::noteOn (3, 64, juce::uint8 (0)), 2 } }));
    const auto off = q.take (CLAP_EVENT_NOTE_OFF);
    ASSERT_EQ (off.size(), 4u);
    EXPECT_DOUBLE_EQ (off[0].value, 1.0);
    EXPECT_EQ (off[1].key, 62);
    EXPECT_EQ (off[2].key, 63);
    EXPECT_EQ (off[3].key, 64);
    EXPECT_DOUBLE_EQ (off[3].value, 0.0);
    // Controller 123 is used up by ending the notes and is not passed on as well.
    EXPECT_TRUE (q.take (CLAP_EVENT_MIDI).empty());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (out.channel (c).noteCount, 0);
}

TEST_F (ClapOutboundEventsTest, ParameterNumberControllersAreDropped)
{
    enterNoteMode();
    juce::MidiBuffer m;
    // Data entry (6, 38) and the numbers that select a parameter (98 to 101). Controller 64
    // follows as a control that must still pass.
    for (const int cc : { 6, 38, 98, 99, 100, 101 })
        m.addEvent (juce::MidiMessage::controllerEvent (4, cc, 1), 0);
    m.addEvent (juce::MidiMessage::controllerEvent (4, 64, 127), 1);
    const auto q = run (m);
    ASSERT_EQ (q.events.size(), 1u);
    EXPECT_EQ (q.events[0].midi[1], 64);
}

TEST_F (ClapOutboundEventsTest, ResetEndsOpenNotesAndSuspendedPushesNothing)
{
    enterNoteMode();
    run (midi ({ { juce::MidiMessage::noteOn (1, 60, juce::uint8 (100)), 0 } }));
    // The last argument is suspended. The note-on is lost rather than held back for later, and key
    // 60 stays open.
    auto q = run (midi ({ { juce::MidiMessage::noteOn (1, 61, juce::uint8 (100)), 0 } }), true, 0, false, true);
    EXPECT_TRUE (q.events.empty());
    q = run ({}, true, 9, true);
    // One note-off only, for key 60: the note from the suspended block was never opened. The reset
    // also causes no new burst of all-notes-off.
    ASSERT_EQ (q.events.size(), 1u);
    EXPECT_EQ (q.events[0].type, CLAP_EVENT_NOTE_OFF);
    EXPECT_EQ (q.events[0].time, 9u);
    // Counts notes started, not notes held, so ending the note leaves it at 1.
    EXPECT_EQ (out.notesOut(), 1);
}

// Ids must not become negative, because CLAP reads -1 as "no particular note". After the largest
// int32_t the count therefore goes on at 0.
TEST_F (ClapOutboundEventsTest, NoteIdsContinueAtZeroAfterTheLargest)
{
    enterNoteMode();
    out.setNextNoteId (std::numeric_limits<int32_t>::max());
    const auto on = run (midi ({ { juce::MidiMessage::noteOn (1, 60, juce::uint8 (100)), 0 }, { juce::MidiMessage::noteOn (1, 61, juce::uint8 (100)), 0 } }))
                        .take (CLAP_EVENT_NOTE_ON);
    ASSERT_EQ (on.size(), 2u);
    EXPECT_EQ (on[0].noteId, std::numeric_limits<int32_t>::max());
    EXPECT_EQ (on[1].noteId, 0);
}

TEST_F (ClapOutboundEventsTest, NullQueueIsHarmless)
{
    // Calls the converter directly because run always supplies a queue. The state moves on even
    // with nowhere to push: note mode is on and the note is held.
    out.addToQueue (nullptr, midi ({ { juce::MidiMessage::noteOn (1, 60, juce::uint8 (100)), 0 } }), 0, { true, false, false }, ranges);
    EXPECT_TRUE (out.isNoteMode());
    EXPECT_EQ (out.channel (0).noteCount, 1);
}

} // namespace
