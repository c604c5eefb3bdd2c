// The export helpers: note collection, bend-range messages, "Note steps", "Bend lane" and the
// "Multi-channel" assignment, written with juce::MidiFile and read back with mido.

#include "files/MidiExport.h"

#include "FileTestSupport.h"
#include "NoteFixtures.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tq::test
{
namespace
{

// Checks the export helpers below the level of whole files. Note lists pass through
// collectExportNotes, which filters, sorts and cuts them, then through an event writer into a
// MidiEventList, which eventsOf flattens into Event values that compare exactly. Assigning
// channels changes both the list and the collected notes, so the multi-channel tests look at both
// afterwards. One test goes through a real MIDI file and a Python script, then parses the printed
// text back into the same Event form. Channels are one-based here, and a pitch bend is a single
// 14-bit number in `a` with `b` at 0.
struct Event
{
    int tick;
    int status;  // high nibble
    int channel;
    int a, b;

    bool operator==(const Event& o) const
    {
        return tick == o.tick && status == o.status && channel == o.channel && a == o.a && b == o.b;
    }
};

// gtest finds this overload by argument lookup and uses it to print failed comparisons. The switch
// back to std::dec matters because std::hex stays set on the stream and would garble the channel
// and data numbers.
std::ostream& operator<<(std::ostream& os, const Event& e)
{
    return os << "{" << e.tick << " 0x" << std::hex << e.status << std::dec << " ch" << e.channel << " " << e.a << " " << e.b << "}";
}

// Keeps the order of the sequence, since several tests index into the result or compare it whole.
std::vector<Event> eventsOf(const MidiEventList& list)
{
    std::vector<Event> out;
    // The sequence owns the event holders that the loop points at, so it must stay alive in a
    // local until the loop ends.
    const auto seq = toMidiSequence(list);
    for (const auto* h : seq)
    {
        const auto& m = h->message;
        const auto* d = m.getRawData();
        // A status byte of 0x92 splits into 0x90 and channel 3. Messages with a single data byte,
        // such as channel pressure, get 0 for `b`, so the size checks also keep the read inside
        // the raw data.
        Event e { static_cast<int>(m.getTimeStamp()), d[0] & 0xf0, (d[0] & 0x0f) + 1, m.getRawDataSize() > 1 ? d[1] : 0,
                  m.getRawDataSize() > 2 ? d[2] : 0 };
        if (e.status == 0xE0)
            e.a = m.getPitchWheelValue(), e.b = 0;
        out.push_back(e);
    }
    return out;
}

std::vector<Event> onlyStatus(const std::vector<Event>& all, int status)
{
    std::vector<Event> out;
    for (const auto& e : all)
        if (e.status == status)
            out.push_back(e);
    return out;
}

TEST(MidiExport, RangeRpnIsSixControllersInOrder)
{
    MidiEventList list;
    // The 6 lands in controller 100 and the 200 in controller 6, where it is limited to 127, the
    // largest data byte. The closing 127/127 pair deselects the parameter, so a later data entry
    // cannot change it by accident.
    addPitchBendRangeRpn(list, 3, 6, 200, 0.0);
    const std::vector<Event> expected = { { 0, 0xB0, 3, 101, 0 }, { 0, 0xB0, 3, 100, 6 }, { 0, 0xB0, 3, 6, 127 },
                                          { 0, 0xB0, 3, 38, 0 },  { 0, 0xB0, 3, 101, 127 }, { 0, 0xB0, 3, 100, 127 } };
    EXPECT_EQ(eventsOf(list), expected);
}

TEST(MidiExport, CollectionSkipsGhostsAndCutsToTheRange)
{
    NoteList notes;
    notes.push_back(makeNote(60, 2.0, 1.0));
    notes.push_back(makeNote(61, 0.5, 1.0));  // starts before the range
    notes.push_back(makeNote(62, 3.5, 2.0));  // cut at the range end
    notes.push_back(makeNote(63, 2.0, 0.0));  // no length
    auto ghost = makeNote(64, 2.5, 1.0);
    ghost.ghosted = true;
    notes.push_back(ghost);
    notes.push_back(makeNote(65, 1.0, 0.5));  // first without a range

    MidiExportSettings s;
    // With the default settings no range applies: the ghost and the note of no length drop out,
    // and the other four come back by start beat (0.5, 1.0, 2.0, 3.5) rather than in list order.
    auto all = collectExportNotes(notes, s);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].note.nn, 61);
    EXPECT_EQ(all[1].note.nn, 65);
    EXPECT_EQ(all[2].note.nn, 60);
    EXPECT_EQ(all[3].note.nn, 62);

    // With a range of 1 to 4, a note must start inside it: key 61 sounds until 1.5 but starts at
    // 0.5, so it is dropped whole. Starts become relative to the range, so key 62 moves from 3.5
    // to 2.5 and keeps 4.0 - 3.5 = 0.5 beats.
    s.rangeStartBeat = 1.0;
    s.rangeEndBeat = 4.0;
    auto ranged = collectExportNotes(notes, s);
    ASSERT_EQ(ranged.size(), 3u);
    EXPECT_EQ(ranged[0].note.nn, 65);
    EXPECT_DOUBLE_EQ(ranged[0].exportStart, 0.0);
    EXPECT_EQ(ranged[1].note.nn, 60);
    EXPECT_DOUBLE_EQ(ranged[1].exportStart, 1.0);
    EXPECT_EQ(ranged[2].note.nn, 62);
    EXPECT_DOUBLE_EQ(ranged[2].exportStart, 2.5);
    EXPECT_DOUBLE_EQ(ranged[2].exportLength, 0.5);
    EXPECT_EQ(ranged[2].channel, 1);
}

TEST(MidiExport, NoteStepsFollowThePitchInSemitones)
{
    struct Case
    {
        const char* name;
        NoteData note;
        std::vector<std::pair<int, double>> keysFrom;  // key, start beat of each written note
    };
    // The glide passes 0.5 semitones at beat 0.25 and 1.5 at beat 0.75, which is where the key
    // changes. The two fine-pitch cases below show that halves round away from zero: +0.5 gives 61
    // and -0.5 gives 59.
    auto glide = makeNote(60, 0.0, 1.0);
    glide.PP = { pp(0, 0), pp(1, 2) };
    auto flat = makeNote(60, 0.0, 1.0);
    flat.PP = { pp(0, 0.3), pp(1, 0.3) };
    auto up = makeNote(60, 0.0, 1.0);
    up.mp = 0.5;
    auto down = makeNote(60, 0.0, 1.0);
    down.mp = -0.5;
    const Case cases[] = {
        { "glide of two semitones", glide, { { 60, 0.0 }, { 61, 0.25 }, { 62, 0.75 } } },
        { "flat bent note", flat, { { 60, 0.0 } } },
        { "fine pitch half up", up, { { 61, 0.0 } } },
        { "fine pitch half down", down, { { 59, 0.0 } } },
    };
    for (const auto& c : cases)
    {
        MidiExportSettings s;
        s.mode = 1;
        MidiEventList list;
        addPlainNoteEvents(list, collectExportNotes({ c.note }, s), s);
        const auto ev = eventsOf(list);
        const auto ons = onlyStatus(ev, 0x90);
        const auto offs = onlyStatus(ev, 0x80);
        ASSERT_EQ(ons.size(), c.keysFrom.size()) << c.name;
        ASSERT_EQ(offs.size(), c.keysFrom.size()) << c.name;
        for (std::size_t i = 0; i < ons.size(); ++i)
        {
            EXPECT_EQ(ons[i].a, c.keysFrom[i].first) << c.name;
            // Adding 0.5 before the cast rounds to the nearest tick, so 0.25 beat is tick 120 and
            // 0.75 beat is tick 360.
            EXPECT_EQ(ons[i].tick, static_cast<int>(c.keysFrom[i].second * 480 + 0.5)) << c.name;
            EXPECT_EQ(ons[i].channel, 1);
            EXPECT_EQ(offs[i].b, 0);
            // The written notes must join without a gap or overlap: each ends on the tick where
            // the next begins, and the last ends with the source note at tick 480.
            const int end = i + 1 < ons.size() ? ons[i + 1].tick : 480;
            EXPECT_EQ(offs[i].tick, end) << c.name;
        }
    }
}

TEST(MidiExport, BendLaneFollowsTheBentNote)
{
    auto bent = makeNote(60, 0.0, 2.0);
    bent.PP = { pp(0, 1), pp(1, 1) };
    // This note begins inside the bent one, and the expected bends hold no event at its start on
    // tick 240: a note with a curve keeps the wheel even when a plain one starts later.
    auto plain = makeNote(67, 0.5, 1.0);  // starts later, but has no curve
    MidiExportSettings s;
    s.mode = 2;
    s.bendRange = 2;
    MidiEventList list;
    addSingleChannelNoteEvents(list, collectExportNotes({ bent, plain }, s), s);
    const auto ev = eventsOf(list);
    ASSERT_GE(ev.size(), 7u);
    // The first six events are the range set-up, so index 2 is its data entry with the range of 2,
    // and index 6 is the first event after it.
    EXPECT_EQ(ev[2], (Event { 0, 0xB0, 1, 6, 2 }));
    EXPECT_EQ(ev[6], (Event { 0, 0xE0, 1, 8192, 0 }));
    const auto bends = onlyStatus(ev, 0xE0);
    // Centre, the bent note's +1 semitone from its start, centre at the end.
    const std::vector<Event> expected = { { 0, 0xE0, 1, 8192, 0 }, { 0, 0xE0, 1, 12288, 0 }, { 960, 0xE0, 1, 8192, 0 } };
    // One semitone in a range of 2 is half of the upward travel: 8192 + 8192 / 2 = 12288. The note
    // lasts two beats, hence the return to centre at tick 960.
    EXPECT_EQ(bends, expected);

    // Without a bent note the wheel follows the later plain note's fine pitch.
    auto a = makeNote(60, 0.0, 1.0);
    a.mp = 0.5;
    auto b = makeNote(62, 0.5, 1.0);
    b.mp = -0.5;
    MidiEventList plainList;
    addSingleChannelNoteEvents(plainList, collectExportNotes({ a, b }, s), s);
    // Half a semitone in a range of 2 moves the wheel by 2048, giving 10240 for the first note and
    // 6144 for the second. The second takes over at tick 240 while the first still sounds, and the
    // centre returns when it ends at tick 720.
    const std::vector<Event> plainBends = { { 0, 0xE0, 1, 8192, 0 }, { 0, 0xE0, 1, 10240, 0 }, { 240, 0xE0, 1, 6144, 0 },
                                            { 720, 0xE0, 1, 8192, 0 } };
    EXPECT_EQ(onlyStatus(eventsOf(plainList), 0xE0), plainBends);

    // Equal starts: the later note in the list leads.
    auto c = makeNote(64, 0.0, 1.0);
    c.mp = -0.5;
    MidiEventList tieList;
    addSingleChannelNoteEvents(tieList, collectExportNotes({ a, c }, s), s);
    // The value 10240 of the first note never appears, so the tie is settled before anything is
    // written and the wheel makes no short jump at tick 0.
    const std::vector<Event> tieBends = { { 0, 0xE0, 1, 8192, 0 }, { 0, 0xE0, 1, 6144, 0 }, { 480, 0xE0, 1, 8192, 0 } };
    EXPECT_EQ(onlyStatus(eventsOf(tieList), 0xE0), tieBends);
}

TEST(MidiExport, BendValuesRoundHalvesToEvenAndClamp)
{
    struct Case
    {
        double mp;
        int range;
        int bend;
    };
    // The first two cases land on 8192.5 and 8193.5 and go to the even neighbours 8192 and 8194. A
    // bend of +48 in 48 would be 16384, one above the 14-bit limit, so it becomes 16383. A range
    // of 0 counts as 1: 8192 + 0.5 * 8192 = 12288.
    const Case cases[] = {
        { 0.5 / 8192, 1, 8192 },  { 1.5 / 8192, 1, 8194 }, { 48.0, 48, 16383 }, { -48.0, 48, 0 },
        { 0.5, 0, 12288 },        { -0.25, 2, 7168 },      { 200.0, 1, 16383 },
    };
    for (const auto& c : cases)
    {
        ExportNote n;
        n.note = makeNote(60, 0.0, 1.0);
        n.note.mp = c.mp;
        n.exportLength = 1.0;
        EXPECT_EQ(exportBendValue(n, 0.0, c.range), c.bend) << c.mp << " / " << c.range;
    }
}

// One row of the assignment table. An `och` of 0 leaves the choice to the rotation, and another
// value pins the note to that channel. `channels` follows the collected notes, while `used` is in
// ascending order, so notes on 10 and 1 give { 1, 10 }.
struct AssignCase
{
    const char* name;
    int lo, hi;
    std::vector<std::tuple<double, double, int>> notes;  // start, length, och
    std::vector<int> channels;                           // by start order
    std::vector<int> used;
};

TEST(MidiExport, MultiChannelAssignment)
{
    // In the rotation case channel 1 is free again at beat 1, yet the second note gets 2, because
    // the search starts after the channel taken last. In the clamped case the ends 20 and 15
    // become the range 15 to 16, so the third note shares 15.
    const AssignCase cases[] = {
        { "three on two channels share the first", 1, 2, { { 0, 2, 0 }, { 0.5, 2, 0 }, { 1, 2, 0 } }, { 1, 2, 1 }, { 1, 2 } },
        { "rotation moves on after a free channel", 1, 3, { { 0, 1, 0 }, { 1, 1, 0 }, { 2, 1, 0 }, { 3, 1, 0 } },
          { 1, 2, 3, 1 }, { 1, 2, 3 } },
        { "an end frees its channel for a start at the same time", 1, 1, { { 0, 1, 0 }, { 1, 1, 0 } }, { 1, 1 }, { 1 } },
        { "pinned output channel outside the range", 1, 8, { { 0, 1, 10 }, { 0, 1, 0 } }, { 10, 1 }, { 1, 10 } },
        { "range of one channel, reversed ends", 2, 2, { { 0, 1, 9 }, { 0, 1, 0 }, { 0.5, 1, 0 } }, { 9, 2, 2 }, { 2, 9 } },
        { "range clamped to 16", 20, 15, { { 0, 1, 0 }, { 0, 1, 0 }, { 0, 1, 0 } }, { 15, 16, 15 }, { 15, 16 } },
    };
    for (const auto& c : cases)
    {
        NoteList notes;
        for (const auto& [start, len, och] : c.notes)
        {
            // The key encodes the position in the list, which lets a note-on be traced back to its
            // note further down. This needs rows whose starts never go backwards, so that sorting
            // leaves the order alone.
            auto n = makeNote(60 + static_cast<int>(notes.size()), start, len);
            n.och = och;
            notes.push_back(n);
        }
        MidiExportSettings s;
        s.mode = 4;
        s.channelLow = c.lo;
        s.channelHigh = c.hi;
        s.includePan = false;
        auto exportNotes = collectExportNotes(notes, s);
        MidiEventList list;
        // The call does three things at once: it appends the events to `list`, sets the channel in
        // each of `exportNotes` and returns the channels in use. The checks after it depend on all
        // three.
        EXPECT_EQ(assignExportChannels(list, exportNotes, s), c.used) << c.name;
        for (std::size_t i = 0; i < exportNotes.size(); ++i)
            EXPECT_EQ(exportNotes[i].channel, c.channels[i]) << c.name << " note " << i;

        // Each used channel gets its bend range first, and every note-on sits on its channel.
        const auto ev = eventsOf(list);
        std::vector<int> ranged;
        // Controller 6 is the data entry of a range set-up, so collecting it gives the channels in
        // the order they were set up, which must be the ascending order of `used`.
        for (const auto& e : ev)
            if (e.status == 0xB0 && e.a == 6)
                ranged.push_back(e.channel);
        EXPECT_EQ(ranged, c.used) << c.name;
        for (const auto& e : onlyStatus(ev, 0x90))
            EXPECT_EQ(e.channel, exportNotes[static_cast<std::size_t>(e.a - 60)].channel) << c.name;
        EXPECT_TRUE(onlyStatus(ev, 0xD0).size() >= exportNotes.size());
        // Controller 10 is pan, which must be absent because includePan was switched off above.
        EXPECT_TRUE(std::none_of(ev.begin(), ev.end(), [](const Event& e) { return e.status == 0xB0 && e.a == 10; }));
    }
}

TEST(MidiExport, MultiChannelFileReadsBackWithMido)
{
    const auto python = findPythonWith("mido");
    if (python.isEmpty())
        GTEST_SKIP() << "python3-mido is not installed (scripts/setup.sh installs it)";

    auto a = makeNote(60, 0.0, 1.0);
    a.PP = { pp(0, 0), pp(1, 12) };
    a.SlideP = { CCPoint { 0, 0.999 }, CCPoint { 1, 0.999 } };
    a.relVel = 300;
    // Channel 3 is free again at beat 1, but the rotation still moves this note to channel 4.
    auto b = makeNote(64, 1.0, 0.5);  // starts where a ends
    b.SlideP = { CCPoint { 0, 1.0 }, CCPoint { 1, 1.0 } };
    b.PressP = { CCPoint { 0, 0.5 }, CCPoint { 1, 0.5 } };
    MidiExportSettings s;
    s.mode = 4;
    s.bendRange = 24;
    s.channelLow = 3;
    s.channelHigh = 4;
    auto notes = collectExportNotes({ a, b }, s);
    MidiEventList list;
    ASSERT_EQ(assignExportChannels(list, notes, s), (std::vector<int>{ 3, 4 }));

    juce::MidiFile file;
    file.setTicksPerQuarterNote(s.ticksPerBeat);
    file.addTrack(toMidiSequence(list));
    tq::test::ScratchTempFile temp(".mid");
    {
        // The inner scope destroys the stream, and so flushes and closes the file, before the
        // script opens it.
        juce::FileOutputStream out(temp.getFile());
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(file.writeTo(out));
    }
    juce::String text;
    ASSERT_TRUE(runCommand({ python, testDataFile("processor/read_midi.py").getFullPathName(), temp.getFile().getFullPathName() },
                           &text));

    std::vector<Event> ev;
    std::istringstream lines(text.toStdString());
    int tick, ch, x, y;
    std::string type;
    while (lines >> tick >> type >> ch >> x >> y)
    {
        // Any type not named here falls through to channel pressure, 0xD0. Channels and bends are
        // taken over as printed, so the script has to use the conventions of Event: one-based
        // channels and bends centred on 8192.
        const int status = type == "note_on" ? 0x90 : type == "note_off" ? 0x80 : type == "control_change" ? 0xB0
                                                 : type == "pitchwheel"                       ? 0xE0
                                                                                               : 0xD0;
        ev.push_back({ tick, status, ch, x, y });
    }
    ASSERT_GE(ev.size(), 12u);
    // Bend ranges of 24 on channels 3 and 4, in that order.
    EXPECT_EQ(ev[2], (Event { 0, 0xB0, 3, 6, 24 }));
    // Each range set-up takes six events, so the data entry for channel 4 sits at 6 + 2 = 8 and
    // the first note's own events begin at 12.
    EXPECT_EQ(ev[8], (Event { 0, 0xB0, 4, 6, 24 }));
    // Note a: centred bend, slide 126 (0.999 truncated), pressure, pan, note-on on channel 3.
    EXPECT_EQ(ev[12], (Event { 0, 0xE0, 3, 8192, 0 }));
    EXPECT_EQ(ev[13], (Event { 0, 0xB0, 3, 74, 126 }));
    EXPECT_EQ(ev[14].status, 0xD0);
    EXPECT_EQ(ev[15], (Event { 0, 0xB0, 3, 10, 63 }));
    EXPECT_EQ(ev[16], (Event { 0, 0x90, 3, 60, 100 }));
    // The glide rises through the note and ends at its last sample before the note-off.
    int lastBend = 0;
    // The open tick range leaves out the centred bends at the start and end of the note, which
    // would break the check for a strict rise.
    for (const auto& e : ev)
        if (e.status == 0xE0 && e.channel == 3 && e.tick > 0 && e.tick < 480)
        {
            EXPECT_GT(e.a, lastBend);
            lastBend = e.a;
        }
    // In numbers: 11.7 / 24 * 8192 + 8192 = 12185.6, which rounds to 12186.
    EXPECT_EQ(lastBend, 12186);  // 11.7 semitones at the last sample, 0.975 beat
    // At beat 1: a's note-off (release velocity clamped to 127) and centred bend come before
    // b's start, which takes the next channel of the rotation.
    std::vector<Event> atOne;
    for (const auto& e : ev)
        if (e.tick == 480)
            atOne.push_back(e);
    ASSERT_GE(atOne.size(), 7u);
    EXPECT_EQ(atOne[0], (Event { 480, 0x80, 3, 60, 127 }));
    // The wheel belongs to the channel, not the note, so without this reset the next note given
    // channel 3 would begin bent.
    EXPECT_EQ(atOne[1], (Event { 480, 0xE0, 3, 8192, 0 }));
    EXPECT_EQ(atOne[2], (Event { 480, 0xE0, 4, 8192, 0 }));
    EXPECT_EQ(atOne[3], (Event { 480, 0xB0, 4, 74, 127 }));
    // The pressure of 0.5 scales to 63.5 and is cut to 63. The bend, slide and pressure precede
    // the note-on at index 6, so the note sounds with its own values from the first moment.
    EXPECT_EQ(atOne[4], (Event { 480, 0xD0, 4, 63, 0 }));
    EXPECT_EQ(atOne[6], (Event { 480, 0x90, 4, 64, 100 }));
}

TEST(MidiExport, TinyNoteEndsAfterItStarts)
{
    MidiExportSettings s;
    s.mode = 4;
    // A length of 1e-7 beat is about 0.00005 tick, so start and end both round to tick 480. Ends
    // normally go before starts at an equal tick, which here would put the note-off ahead of its
    // own note-on.
    auto notes = collectExportNotes({ makeNote(60, 1.0, 1e-7), makeNote(62, 1.0, 1.0) }, s);
    MidiEventList list;
    assignExportChannels(list, notes, s);
    const auto ev = eventsOf(list);
    int sounding = 0;
    for (const auto& e : ev)
    {
        if (e.status == 0x90)
            ++sounding;
        if (e.status == 0x80)
        {
            --sounding;
            // A note-off written before its note-on would take the count to -1. Checking the total
            // after the loop alone would miss that, since it comes back to 0 either way.
            EXPECT_GE(sounding, 0);
        }
    }
    EXPECT_EQ(sounding, 0);
    EXPECT_EQ(notes[0].channel, 1);
    EXPECT_EQ(notes[1].channel, 2);
}

}  // namespace
}  // namespace tq::test
