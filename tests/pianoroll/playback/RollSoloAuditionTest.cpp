// Solo and the ruler audition of the selection, with a real processor bound: what reaches
// the processor's solo count and its user-interface MIDI ring.

#include "pianoroll/commands/RollPointActionsFixture.h"

namespace tq::test
{
namespace
{

using RollSoloTest = RollPointActionsTest;

// A toggle on a selected note acts on the whole selection, while a toggle on a note outside it
// acts on that note alone. The processor's count has to follow each change, as do the menu text
// and the hint.
TEST_F (RollSoloTest, SoloOfASelectedNoteTakesTheSelection)
{
    const int a = add (makeNote (60, 1.0, 1.0));
    const int b = add (makeNote (64, 1.0, 1.0));
    const int c = add (makeNote (67, 3.0, 1.0));
    roll->selectedNoteIds = { a, b };

    EXPECT_EQ (roll->getSoloMenuText (a), "Solo 2 notes");
    EXPECT_EQ (roll->getSoloMenuText (c), "Solo Note");
    ASSERT_TRUE (roll->commandHooks.soloMenuText);
    ASSERT_TRUE (roll->commandHooks.toggleSoloFromMenu);
    roll->commandHooks.toggleSoloFromMenu (a);
    EXPECT_TRUE (note (a)->solo);
    EXPECT_TRUE (note (b)->solo);
    EXPECT_FALSE (note (c)->solo);
    EXPECT_EQ (processor->soloCount.load(), 2);
    EXPECT_EQ (hint(), "Solo 2 notes: every other note is muted. Right-click to unsolo.");
    // Asked through b although the toggle went through a: the text describes the selection, not
    // the note that was clicked.
    EXPECT_EQ (roll->commandHooks.soloMenuText (b), "Unsolo 2 notes");

    // The new solo replaces the old one, so the count drops from 2 to 1 and does not rise to 3.
    // The selection is still a and b.
    roll->toggleSoloFromMenu (c);  // an unsoloed note: solo moves to it
    EXPECT_TRUE (note (c)->solo);
    EXPECT_FALSE (note (a)->solo);
    EXPECT_EQ (processor->soloCount.load(), 1);
    EXPECT_EQ (hint(), "Solo: every other note is muted. Right-click to unsolo.");
    EXPECT_EQ (roll->getSoloMenuText (c), "Unsolo Note");

    roll->toggleSoloFromMenu (c);
    EXPECT_FALSE (note (c)->solo);
    EXPECT_EQ (processor->soloCount.load(), 0);
    EXPECT_EQ (hint(), "Solo off");
}

TEST_F (RollSoloTest, WithoutAProcessorSoloDoesNothing)
{
    const int a = add (makeNote (60, 1.0, 1.0));
    // Without a processor the toggle must leave the note's own flag alone too, or the roll would
    // show a solo that nothing plays.
    roll->processor = nullptr;
    roll->toggleSoloFromMenu (a);
    EXPECT_FALSE (note (a)->solo);
    EXPECT_TRUE (hint().isEmpty());
}

class RollAuditionSelectionTest : public RollPointActionsTest
{
protected:
    // The low four bits of a MIDI status byte hold the channel counted from 0, so 0xE1 is a pitch
    // bend on channel 2.
    static int channelOf (const std::vector<juce::uint8>& m) { return (m[0] & 0x0F) + 1; }
    static int typeOf (const std::vector<juce::uint8>& m) { return m[0] & 0xF0; }
};

TEST_F (RollAuditionSelectionTest, SoundsAtMostEightNotesEachOnItsOwnChannel)
{
    // Twelve notes from pitch 48 to 59, all sounding at beat 2, so the limit of eight is what cuts
    // the list and not the audition position.
    for (int i = 0; i < 12; ++i)
        roll->selectedNoteIds.insert (add (makeNote (48 + i, 1.0, 2.0)));
    // Empties the ring, so that the events read later come from the audition alone.
    takeUiEvents();

    ASSERT_TRUE (roll->commandHooks.auditionSelectedNotesAt);
    roll->commandHooks.auditionSelectedNotesAt (2.0);
    const auto events = takeUiEvents();
    ASSERT_EQ (roll->pointActions.auditionNotes.size(), 8u);

    // Per note: the bend first, then the expression defaults, the note-on last, channels 2..9.
    int channel = 1, notesOn = 0;
    // A bend opens the block of the next note and must move on by exactly one channel. Whatever
    // follows, up to the next bend, has to stay on that channel.
    for (const auto& m : events)
    {
        if (typeOf (m) == 0xE0)
        {
            EXPECT_EQ (channelOf (m), channel + 1);
            channel = channelOf (m);
            continue;
        }
        EXPECT_EQ (channelOf (m), channel);
        if (typeOf (m) == 0x90)
        {
            // The pitches rise from 48 without a gap, so the first eight notes are the ones that
            // sound.
            EXPECT_EQ (m[1], 48 + notesOn);
            EXPECT_EQ (m[2], 80);
            ++notesOn;
        }
    }
    // Eight steps up from 1: the first note uses channel 2, the last one channel 9.
    EXPECT_EQ (channel, 9);
    EXPECT_EQ (notesOn, 8);
    ASSERT_FALSE (events.empty());
    // With the note-on last, the bend and the expression values are in place before the sound
    // starts.
    EXPECT_EQ (typeOf (events.back()), 0x90);

    // The release: a note-off and a centred bend on every channel.
    EXPECT_TRUE (roll->releaseAuditionNotes());
    const auto released = takeUiEvents();
    // Two messages for each of the eight notes.
    ASSERT_EQ (released.size(), 16u);
    for (size_t i = 0; i < 8; ++i)
    {
        // For i = 0 this is 0x81, 48, 0: a note-off on channel 2. The bend after it carries 0x40
        // in the high seven bits, and 0x40 * 128 = 8192 is the centre.
        EXPECT_EQ (released[2 * i], (std::vector<juce::uint8> { static_cast<juce::uint8> (0x80 | (i + 1)),
                                                                static_cast<juce::uint8> (48 + i), 0 }));
        EXPECT_EQ (released[2 * i + 1],
                   (std::vector<juce::uint8> { static_cast<juce::uint8> (0xE0 | (i + 1)), 0x00, 0x40 }));
    }
    // The first release emptied the list, so a second one has nothing to stop and says so.
    EXPECT_FALSE (roll->releaseAuditionNotes());
}

TEST_F (RollAuditionSelectionTest, TheBendFollowsThePitchCurveAndTheRange)
{
    const int a = add (curve (60, 1.0, 2.0, { { 0.0, 1.0 }, { 1.0, 1.0 } }));
    const int b = add (makeNote (64, 1.0, 2.0));
    // Selected, but it starts at beat 5 and so does not sound at beat 2.
    const int outside = add (makeNote (67, 5.0, 1.0));
    roll->selectedNoteIds = { a, b, outside };
    processor->mpePitchBendRange.store (48);
    takeUiEvents();

    roll->auditionSelectedNotesAt (2.0);
    const auto& sounding = roll->pointActions.auditionNotes;
    ASSERT_EQ (sounding.size(), 2u);
    EXPECT_EQ (sounding[0].bend, 8192 + 171);  // +1 semitone of 48: 8192 + round (8192 / 48)
    EXPECT_EQ (sounding[1].bend, 8192);
    const auto events = takeUiEvents();
    ASSERT_FALSE (events.empty());
    // A bend is sent with its low seven bits first: 8363 = 65 * 128 + 43, giving the bytes 43 and
    // 65.
    EXPECT_EQ (events.front(), (std::vector<juce::uint8> { 0xE1, 8363 & 0x7F, 8363 >> 7 }));

    // A new audition silences the last one first; one selected note sounds nothing.
    roll->selectedNoteIds = { a };
    roll->auditionSelectedNotesAt (2.0);
    const auto after = takeUiEvents();
    EXPECT_TRUE (roll->pointActions.auditionNotes.empty());
    // A note-off and a bend for both notes of the previous audition, and no note-on after them.
    // The note-offs are at 0 and 2, each followed by its bend.
    ASSERT_EQ (after.size(), 4u);
    EXPECT_EQ (typeOf (after[0]), 0x80);
    EXPECT_EQ (typeOf (after[2]), 0x80);
}

} // namespace
} // namespace tq::test
