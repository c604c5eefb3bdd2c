/*
 * Drives a PlaybackEngine in output mode 1, where everything goes out on channel 1 and the notes
 * share one pitch wheel, and compares the MIDI it emits event by event. The fixture keeps one
 * engine and one note list, and each call of block() renders the next stretch of beats, so held
 * notes and the wheel position carry over between calls. Blocks in a test must therefore follow on
 * from each other unless a jump is wanted. Default blocks have 512 samples, so a one-beat block
 * puts a start of 1.0 + 20/512 on sample 20.
 */
#include "processor/engine/PlaybackEngine.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

class MonoBend : public ::testing::Test
{
protected:
    PlaybackEngine engine;
    NoteList notes;

    void SetUp() override
    {
        engine.setOutputMode(1);
        juce::MidiBuffer ignored;
        // Whatever the mode change itself sends lands in the discarded buffer, so the tests see
        // only the output of their own blocks.
        engine.renderNotesForBlock(ignored, notes, 0.0, 0.0, 0, false);  // takes the mode change
    }

    std::vector<Ev> block(double x, double e, int n = 512, bool playing = true)
    {
        juce::MidiBuffer midi;
        engine.renderNotesForBlock(midi, notes, x, e, n, playing);
        return events(midi);
    }

    static std::vector<Ev> setup(int range = 12)
    {
        // Controllers 101 and 100 at 0 select the pitch bend sensitivity parameter, 6 carries the
        // semitones and 38 the cents. The wheel is centred last, once the range is in place.
        return {cc(0, 1, 101, 0), cc(0, 1, 100, 0), cc(0, 1, 6, range), cc(0, 1, 38, 0), bend(0, 1, 8192)};
    }
};

TEST_F(MonoBend, FirstBlockSendsSetupAndJoinsSoundingNotes)
{
    auto a = makeNote(1, 60, 0.0, 4.0);
    a.mp = 1.0;  // 683 steps with range 12
    // This is what brings the pressure message into the expected list; the glide test below leaves
    // it alone and expects none.
    a.prEd = true;
    notes = {a, makeNote(2, 64, 0.5, 4.0)};
    auto expected = setup();
    // The resync releases what was held (nothing) with an all-notes-off, then joins note 1.
    append(expected, {cc(0, 1, 123, 0), bend(0, 1, 8192 + 683), pressure(0, 1, 127), on(1, 1, 60, 100)});
    // The block ends at 0.375, before note 2 starts at 0.5, so just note 1 is joined, part way
    // through its length.
    EXPECT_EQ(block(0.25, 0.375), expected);
    EXPECT_EQ(engine.getActiveMemberCount(), 1);
}

TEST_F(MonoBend, GlideLeadsIntoANoteFarFromTheWheel)
{
    block(0.0, 1.0);  // wheel at the centre
    auto n = makeNote(1, 62, 1.0 + 20.0 / 512.0, 1.0);
    n.mp = 1.0;
    notes = {n};
    // The wheel has 683 steps to go, 8192 to 8875, in nine bends on samples 11 to 19. The k-th
    // bend is k ninths of the way, rounded down: 683 / 9 = 75.9 gives 8267 and 2 * 75.9 = 151.8
    // gives 8343. The target is reached one sample before the note-on.
    const std::vector<Ev> expected{bend(11, 1, 8267), bend(12, 1, 8343), bend(13, 1, 8419), bend(14, 1, 8495),
                                   bend(15, 1, 8571), bend(16, 1, 8647), bend(17, 1, 8723), bend(18, 1, 8799),
                                   bend(19, 1, 8875), on(20, 1, 62, 100)};
    EXPECT_EQ(block(1.0, 2.0), expected);
    EXPECT_EQ(engine.getMonoLastBend(), 8875);
}

TEST_F(MonoBend, NoGlideCloseToTheBlockStartOrForSmallSteps)
{
    struct Case { int offset; double mp; std::vector<Ev> expected; };
    // With no room for a ramp, or a small step, one bend is sent on the sample before the note. At
    // offset 0 there is no earlier sample in the block, so the bend takes sample 0 and the note-on
    // moves to 1.
    const Case cases[] = {
        {1, 1.0, {bend(0, 1, 8875), on(1, 1, 62, 100)}},
        {2, 1.0, {bend(1, 1, 8875), on(2, 1, 62, 100)}},
        {0, 1.0, {bend(0, 1, 8875), on(1, 1, 62, 100)}},
        {20, 0.12, {bend(19, 1, 8192 + 82), on(20, 1, 62, 100)}},  // 81.9 steps: within 85
    };
    for (const auto& c : cases)
    {
        // A new engine for each case starts the wheel at the centre; the first, empty block
        // absorbs the setup messages in buffer a.
        PlaybackEngine e;
        e.setOutputMode(1);
        NoteList list;
        juce::MidiBuffer a, b;
        e.renderNotesForBlock(a, list, 0.0, 1.0, 512, true);
        auto n = makeNote(1, 62, 1.0 + c.offset / 512.0, 1.0);
        n.mp = c.mp;
        list = {n};
        e.renderNotesForBlock(b, list, 1.0, 2.0, 512, true);
        EXPECT_EQ(events(b), c.expected) << "offset " << c.offset;
    }
}

TEST_F(MonoBend, NotesEndAtTheirExactSample)
{
    // Start plus length is 1.0 + 300/512, which is sample 300 of the second block. The MPE path
    // differs: there the note-off waits for a block start.
    auto n = makeNote(1, 60, 0.5, 0.5 + 300.0 / 512.0);
    n.relVel = 40;
    notes = {n};
    block(0.0, 1.0);
    EXPECT_EQ(block(1.0, 2.0), std::vector<Ev>{off(300, 1, 60, 40)});
    EXPECT_EQ(engine.getActiveMemberCount(), 0);
}

TEST_F(MonoBend, LaterPlainNoteDrivesAndTheWheelReturnsWhenItEnds)
{
    auto b = makeNote(2, 64, 0.5, 1.0);
    b.mp = 2.0;  // 1365 steps
    notes = {makeNote(1, 60, 0.0, 2.0), b};
    block(0.0, 0.5);
    const auto second = block(0.5, 1.0);
    EXPECT_EQ(engine.chooseDrivingNote(notes), 2);
    EXPECT_EQ(second.back(), on(1, 1, 64, 100));
    EXPECT_EQ(engine.getMonoLastBend(), 8192 + 1365);
    block(1.0, 1.5);
    const auto third = block(1.5, 2.0);
    // The note-off comes before the wheel moves, so the ending note is not heard sliding down from
    // its two semitones. The wheel then goes to note 1, which has no bend.
    EXPECT_EQ(third, (std::vector<Ev>{off(0, 1, 64, 64), bend(0, 1, 8192)}));
    EXPECT_EQ(engine.chooseDrivingNote(notes), 1);
}

TEST_F(MonoBend, NoteWithADrawnCurveKeepsTheWheel)
{
    auto curved = makeNote(1, 60, 0.0, 4.0);
    // A flat curve of one semitone keeps the expected wheel value the same wherever it is sampled.
    // Having points at all is what lets note 1 go on driving although note 2 starts later.
    curved.PP = {PitchPoint{0.0, 1.0}, PitchPoint{1.0, 1.0}};
    auto plain = makeNote(2, 67, 0.5, 1.0);
    plain.mp = -3.0;
    notes = {curved, plain};
    block(0.0, 0.5);
    const auto evs = block(0.5, 1.0);
    EXPECT_EQ(engine.chooseDrivingNote(notes), 1);
    // The plain note's own bend at its start, then the curved note's at the first step.
    std::vector<int> bends;
    for (const auto& e : evs)
        if (e.isBend())
            bends.push_back(e.bendValue());
    // -3 / 12 * 8192 = -2048 gives 6144 for the plain note, and the curve then brings the wheel
    // back to 8875.
    EXPECT_EQ(bends, (std::vector<int>{6144, 8192 + 683}));
}

TEST_F(MonoBend, TieKeepsSamePitchHeldNotesInAnyEntry)
{
    engine.tieOnResync = true;
    for (int k = 0; k < 16; ++k)
        notes.push_back(makeNote(k + 1, 40 + k, 7.0, 1.0));
    notes.push_back(makeNote(100, 55, 0.0, 1.0));  // same pitch as the last entry
    // All 16 entries fill here with pitches 40 to 55. The next block jumps back to 0.0, where note
    // 100 alone is sounding, so its partner sits in the last entry and a search that stopped early
    // would miss it.
    block(7.5, 8.0);
    const auto evs = block(0.0, 0.5);
    for (const auto& e : evs)
    {
        if (e.isNoteOff() || e.isNoteOn())
        {
            EXPECT_NE(e.bytes[1], 55) << e;
        }
    }
    EXPECT_EQ(engine.getHeldNotes()[15].noteId, 100);
    EXPECT_EQ(engine.getActiveMemberCount(), 1);
}

TEST_F(MonoBend, EndingPlaybackReleasesHeldNotesThenAllNotesOff)
{
    notes = {makeNote(1, 60, 0.0, 4.0), makeNote(2, 64, 0.0, 4.0)};
    block(0.0, 0.5);
    // A forced release uses velocity 0, not the note's own release velocity, and the all-notes-off
    // follows the single note-offs.
    EXPECT_EQ(block(0.5, 1.0, 512, false), (std::vector<Ev>{off(0, 1, 60, 0), off(0, 1, 64, 0), cc(0, 1, 123, 0)}));
    EXPECT_EQ(engine.getMonoLastBend(), 8192);

    juce::MidiBuffer stopped;
    engine.stop(stopped);
    EXPECT_EQ(events(stopped), std::vector<Ev>{cc(0, 1, 123, 0)});
    const auto again = block(0.0, 0.5);
    // After stop() the next run sends the whole five-message setup again, ahead of any note.
    EXPECT_EQ(std::vector<Ev>(again.begin(), again.begin() + 5), setup());
}

TEST_F(MonoBend, SeventeenthNoteStealsTheEarliestAtItsSample)
{
    for (int k = 0; k < 16; ++k)
        notes.push_back(makeNote(k + 1, 40 + k, k / 512.0, 10.0));
    block(0.0, 1.0);
    notes.push_back(makeNote(17, 90, 1.0 + 64.0 / 512.0, 1.0));
    const auto evs = block(1.0, 2.0);
    // Note 1 has the smallest start, so pitch 40 gives way on the very sample of the new note-on,
    // and the new note takes over its entry 0. The bend goes out although the wheel is already at
    // the centre.
    EXPECT_EQ(evs, (std::vector<Ev>{bend(63, 1, 8192), off(64, 1, 40, 0), on(64, 1, 90, 100)}));
    EXPECT_EQ(engine.getHeldNotes()[0].noteId, 17);
}

TEST_F(MonoBend, RangeChangeResendsSetupAndRecentresTheWheel)
{
    auto n = makeNote(1, 60, 0.0, 8.0);
    n.mp = 1.0;
    notes = {n};
    block(0.0, 0.5);
    engine.setMonoBendRange(24);
    const auto evs = block(0.5, 1.0);
    // One semitone is now 8192 / 24 = 341.3 steps instead of 683. The held note is not restarted;
    // its bend follows the centring on the same sample, so it returns to pitch under the new
    // range.
    const std::vector<Ev> expected{cc(0, 1, 101, 0), cc(0, 1, 100, 0), cc(0, 1, 6, 24), cc(0, 1, 38, 0),
                                   bend(0, 1, 8192), bend(0, 1, 8192 + 341)};
    EXPECT_EQ(evs, expected);
}

}  // namespace
}  // namespace tq::test
