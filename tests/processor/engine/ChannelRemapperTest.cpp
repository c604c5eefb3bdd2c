/*
 * Checks how ChannelRemapper moves messages from the engine's source channels onto a pool of
 * output channels. Most tests turn a list of events into a MidiBuffer, let remapChannels rewrite
 * it in place, and compare the events read back. The remapper keeps its channel map, busy counts,
 * cursor and the ranges already sent from call to call, so a test often feeds one object several
 * buffers, the first of which just builds up that state.
 */
#include "processor/engine/ChannelRemapper.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Events at the same sample stay in the order they were added, which the tests with several
// messages on one sample rely on.
juce::MidiBuffer bufferOf(const std::vector<Ev>& evs)
{
    juce::MidiBuffer b;
    for (const auto& e : evs)
        b.addEvent(e.bytes.data(), static_cast<int>(e.bytes.size()), e.sample);
    return b;
}

// Passes neither notes nor engine, so the remapper has to work from the messages alone.
std::vector<Ev> remap(ChannelRemapper& r, const std::vector<Ev>& in, int range = 48)
{
    auto b = bufferOf(in);
    r.remapChannels(b, nullptr, nullptr, range);
    return events(b);
}

// The pitch bend range message of the MIDI standard: controllers 101 and 100 at 0 select the
// parameter, then 6 and 38 carry the value. The order matters, because the value applies to
// whatever parameter was selected last.
std::vector<Ev> group(int s, int ch, int v)
{
    return {cc(s, ch, 101, 0), cc(s, ch, 100, 0), cc(s, ch, 6, v), cc(s, ch, 38, 0)};
}

// The default pool has 8 channels. Source 2 is the first member, so source 10 gives (10 - 2) mod 8
// = 0, output 1 again, and source 15 gives 13 mod 8 = 5, output 6. Source 16 is left as it is.
TEST(ChannelRemapper, RangeIsClampedAndMapsMemberChannelsRoundThePool)
{
    ChannelRemapper r;
    EXPECT_EQ(r.getOutputChannel(2), 1);
    EXPECT_EQ(r.getOutputChannel(10), 1);
    EXPECT_EQ(r.getOutputChannel(15), 6);
    EXPECT_EQ(r.getOutputChannel(16), 16);
    r.setChannelRange(0, 40);
    EXPECT_EQ(r.getLowChannel(), 1);
    EXPECT_EQ(r.getHighChannel(), 15);
    // A high channel below the low one is raised to it, which leaves a pool of one channel for
    // every member.
    r.setChannelRange(9, 3);
    EXPECT_EQ(r.getLowChannel(), 9);
    EXPECT_EQ(r.getHighChannel(), 9);
    EXPECT_EQ(r.getOutputChannel(5), 9);
}

TEST(ChannelRemapper, NewNotesTurnRoundThePoolAndTheCursorFollows)
{
    ChannelRemapper r;
    // Three notes on one sample take outputs 1, 2 and 3. Each output gets its range one sample
    // earlier, at 9, so that it is in force when the note starts.
    const auto out = remap(r, {on(10, 2, 60, 100), on(10, 3, 62, 100), on(10, 4, 64, 100)});
    std::vector<Ev> expected;
    append(expected, group(9, 1, 48));
    append(expected, group(9, 2, 48));
    append(expected, group(9, 3, 48));
    append(expected, {on(10, 1, 60, 100), on(10, 2, 62, 100), on(10, 3, 64, 100)});
    EXPECT_EQ(out, expected);
    EXPECT_EQ(r.getCursor(), 3);
    EXPECT_EQ(r.getBusy(1), 1);

    const auto later = remap(r, {on(0, 5, 65, 100)});
    // Compared with the last event because the range for output 4 comes before the note.
    EXPECT_EQ(later.back(), on(0, 4, 65, 100));
}

TEST(ChannelRemapper, ReplacedNoteEndsOnItsOldChannel)
{
    ChannelRemapper r;
    remap(r, {on(0, 2, 60, 100)});  // source 2 sounds on output 1
    // The engine steals channel 2: new bend one sample early, then centre, note-off, note-on.
    const auto out = remap(r, {bend(49, 2, 9000), bend(50, 2, 8192), off(50, 2, 60), on(50, 2, 70, 100),
                               bend(80, 2, 9100), off(90, 2, 70)});
    // The bend at 49 already belongs to the new note and goes to output 2, while the centring bend
    // and the note-off at 50 still go to output 1, where the old note sounds. Sent to output 2
    // instead, the note-off would leave the old note hanging.
    std::vector<Ev> expected{bend(49, 2, 9000)};
    append(expected, group(49, 2, 48));
    append(expected, {bend(50, 1, 8192), off(50, 1, 60), on(50, 2, 70, 100), bend(80, 2, 9100), off(90, 2, 70)});
    EXPECT_EQ(out, expected);
    EXPECT_EQ(r.getBusy(1), 0);
    EXPECT_EQ(r.getBusy(2), 0);
    EXPECT_EQ(r.getOutputChannel(2), 2);
}

TEST(ChannelRemapper, EarlierMessagesStayOnTheCurrentChannel)
{
    ChannelRemapper r;
    remap(r, {on(0, 2, 60, 100)});
    // The counterpart of the case above: these messages lie well before the new note at 100, so
    // they belong to the old note and stay on output 1.
    const auto out = remap(r, {pressure(10, 2, 50), off(20, 2, 60), on(100, 2, 62, 100)});
    EXPECT_EQ(out[0], pressure(10, 1, 50));
    EXPECT_EQ(out[1], off(20, 1, 60));
    EXPECT_EQ(out.back(), on(100, 2, 62, 100));
}

// On channel 1 the four range controllers are removed, while volume and bend pass. The same
// controller 6 on channel 16 is kept.
TEST(ChannelRemapper, ManagerRangeMessagesAreDroppedAndOthersPass)
{
    ChannelRemapper r;
    const auto out = remap(r, {cc(0, 1, 101, 0), cc(0, 1, 100, 0), cc(0, 1, 6, 2), cc(0, 1, 38, 0), cc(0, 1, 7, 90),
                               bend(0, 1, 8192), cc(0, 16, 6, 3)});
    EXPECT_EQ(out, (std::vector<Ev>{cc(0, 1, 7, 90), bend(0, 1, 8192), cc(0, 16, 6, 3)}));
}

TEST(ChannelRemapper, EngineSetupReachesEveryPoolChannel)
{
    PlaybackEngine engine;
    NoteList notes;
    juce::MidiBuffer midi;
    // With an empty note list the first block still carries the engine's setup messages, which are
    // what this test follows.
    engine.renderNotesForBlock(midi, notes, 0.0, 0.25, 256, true);
    ChannelRemapper r;
    r.setChannelRange(1, 15);
    r.remapChannels(midi, &notes, &engine, 48);
    const auto out = events(midi);

    // The manager's configuration and range never arrive; output 1 carries source 2's group.
    int rangesOnOne = 0;
    for (const auto& e : out)
    {
        EXPECT_FALSE(e.isController(100) && e.bytes[2] == 6) << e;
        if (e.channel() == 1 && e.isController(6))
        {
            ++rangesOnOne;
            EXPECT_EQ(e.bytes[2], 48);
        }
    }
    // Exactly one group must arrive: the manager's own range on channel 1 would otherwise be a
    // second one on the same output.
    EXPECT_EQ(rangesOnOne, 1);
    // Source channels 2..15 land on 1..14; channel 15 gets source 2's messages beside them.
    std::vector<Ev> onFifteen;
    for (const auto& e : out)
        if (e.channel() == 15)
            onFifteen.push_back(e);
    // The closing pair of 127 deselects the parameter, so a later controller 6 cannot change the
    // range by accident.
    EXPECT_EQ(onFifteen, (std::vector<Ev>{cc(0, 15, 101, 0), cc(0, 15, 100, 0), cc(0, 15, 6, 48), cc(0, 15, 38, 0),
                                          cc(0, 15, 101, 127), cc(0, 15, 100, 127)}));
    for (int ch = 1; ch <= 15; ++ch)
        EXPECT_TRUE(r.isRangeSent(ch)) << ch;
}

TEST(ChannelRemapper, EveryPoolChannelGetsItsRangeWithItsFirstNote)
{
    ChannelRemapper r;
    r.setChannelRange(3, 4);
    auto first = remap(r, {on(5, 2, 60, 100)});
    EXPECT_EQ(first, (std::vector<Ev>{cc(4, 3, 101, 0), cc(4, 3, 100, 0), cc(4, 3, 6, 48), cc(4, 3, 38, 0), on(5, 3, 60, 100)}));
    auto second = remap(r, {on(1, 3, 61, 100)});
    EXPECT_EQ(second, (std::vector<Ev>{cc(0, 4, 101, 0), cc(0, 4, 100, 0), cc(0, 4, 6, 48), cc(0, 4, 38, 0), on(1, 4, 61, 100)}));
    auto third = remap(r, {off(0, 2, 60), on(2, 2, 62, 100)});  // channel 3 free again, range known
    EXPECT_EQ(third, (std::vector<Ev>{off(0, 3, 60), on(2, 3, 62, 100)}));

    // Setting the pool again, even to the same channels, forgets which ranges were sent, so the
    // note brings its group along once more: 4 + 1 = 5 events.
    r.setChannelRange(3, 4);
    EXPECT_EQ(remap(r, {on(0, 2, 60, 100)}).size(), 5u);
}

TEST(ChannelRemapper, AnnouncedRangeIsClampedToOneTo96)
{
    for (auto [given, sent] : {std::pair{0, 1}, std::pair{-3, 1}, std::pair{200, 96}, std::pair{24, 24}})
    {
        ChannelRemapper r;
        // The note is at sample 0, so the group cannot go one sample earlier and is put at 0 as
        // well. Index 2 is the controller that carries the range.
        const auto out = remap(r, {on(0, 2, 60, 100)}, given);
        EXPECT_EQ(out[2], cc(0, 1, 6, sent)) << given;
    }
}

TEST(ChannelRemapper, FullPoolReusesTheChannelAtTheCursor)
{
    ChannelRemapper r;
    r.setChannelRange(1, 2);
    remap(r, {on(0, 2, 60, 100), on(0, 3, 61, 100)});
    const auto out = remap(r, {on(0, 4, 62, 100)});
    // Both channels are busy and the cursor stands on 2, so the turn goes on to 1, which now
    // carries two notes.
    EXPECT_EQ(out.back(), on(0, 1, 62, 100));
    EXPECT_EQ(r.getBusy(1), 2);
}

TEST(ChannelRemapper, PinnedNoteKeepsItsChannelOutsideThePool)
{
    PlaybackEngine engine;
    auto n = makeNote(1, 60, 0.0, 1.0);
    // Channel 12 lies outside the default pool of 1 to 8. The pin is a property of the note, so
    // the note list and the engine have to be passed to remapChannels below.
    n.och = 12;
    NoteList notes{n, makeNote(2, 64, 0.0, 1.0)};
    juce::MidiBuffer midi;
    engine.renderNotesForBlock(midi, notes, 0.0, 0.25, 256, true);
    ChannelRemapper r;
    r.remapChannels(midi, &notes, &engine, 48);
    int pinned = 0, other = 0;
    for (const auto& e : events(midi))
        if (e.isNoteOn())
            (e.bytes[1] == 60 ? pinned : other) = e.channel();
    EXPECT_EQ(pinned, 12);
    EXPECT_EQ(other, 1);
}

TEST(ChannelRemapper, StopMessagesWithoutNotesFollowTheMap)
{
    ChannelRemapper r;
    remap(r, {on(0, 2, 60, 100), on(0, 3, 62, 100)});
    PlaybackEngine engine;
    // The note-offs follow the map learned from the earlier note-ons, so each ends its note on the
    // output where it sounds.
    const auto out = remap(r, {off(0, 2, 60), off(0, 3, 62)});
    EXPECT_EQ(out, (std::vector<Ev>{off(0, 1, 60), off(0, 2, 62)}));
    EXPECT_EQ(r.getBusy(1), 0);
}

}  // namespace
}  // namespace tq::test
