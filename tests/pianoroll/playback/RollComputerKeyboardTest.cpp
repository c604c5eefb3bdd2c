// The computer keyboard as a MIDI keyboard, with a real processor and a fake key state:
// layouts and octaves, channels, the bytes at press and release, TRIGGER routing per key,
// recorded notes, and what focus loss sends.

#include "pianoroll/input/keys/RollKeyboardFixture.h"

namespace tq::test
{
namespace
{

// Each test here starts with keyboard MIDI switched on. The base SetUp has to run first, because
// the line after it already uses the roll.
class RollComputerKeyboardTest : public RollKeyboardTest
{
protected:
    void SetUp() override
    {
        RollKeyboardTest::SetUp();
        roll->canvas.keyboardMidiActive = true;
    }
};

TEST_F (RollComputerKeyboardTest, LayoutsAndOctaves)
{
    struct Case { int layout; int octave; juce::juce_wchar key; int note; };
    // The expected note is 12 x octave plus the key's place in its layout: 'p' in layout 0 sits 28
    // above 'z', so octave 3 gives 36 + 28 = 64 and octave 8 gives 96 + 28 = 124. Two keys may
    // share a note, as ',' and 'q' both give 48. A key with no place in the layout gives -1.
    // Layout 2 swaps 'y' and 'z' against layout 0, and layout 5 is expected to answer for 'z' as
    // layout 0 does.
    const Case cases[] = {
        { 0, 3, 'z', 36 }, { 0, 3, ',', 48 }, { 0, 3, 'q', 48 }, { 0, 3, 'p', 64 }, { 0, 3, '/', 52 },
        { 0, 8, 'p', 124 }, { 0, 0, 'z', 0 },   { 0, 3, 'a', -1 }, { 0, 3, 'y', 57 },
        { 1, 3, 'w', 36 }, { 1, 3, 'm', 51 },   { 1, 3, '!', 52 }, { 1, 3, 'a', 48 }, { 1, 3, 'z', 50 },
        { 1, 3, 'q', -1 }, { 2, 3, 'y', 36 },   { 2, 3, 'z', 57 }, { 2, 3, 'm', 47 }, { 5, 3, 'z', 36 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.layout) + " " + juce::String::charToString (c.key));
        // The layout lives in the application-wide settings and the octave in the roll, so both
        // must be set before each lookup.
        AppSettings::getInstance().keyboardLayout = c.layout;
        roll->setKeyboardOctave (c.octave);
        EXPECT_EQ (roll->computerKeyToNote (key (c.key).getKeyCode()), c.note);
    }
}

TEST_F (RollComputerKeyboardTest, PressAndReleaseBytesOnTheKeysOwnChannel)
{
    EXPECT_TRUE (pressKey ('z'));
    EXPECT_TRUE (pressKey ('s'));
    EXPECT_TRUE (pressKey ('z'));  // auto-repeat: consumed, nothing sent
    // The low half of the status byte is the channel counted from zero, so 0xE1 and 0x91 are
    // channel 2. The bend bytes 0x00, 0x40 make 0x40 x 128 = 8192, the centre. The bend goes out
    // before its note-on, so the note starts at the right pitch.
    EXPECT_EQ (takeUiEvents(), (MidiBytes { { 0xE1, 0x00, 0x40 }, { 0x91, 36, 100 }, { 0xE2, 0x00, 0x40 }, { 0x92, 37, 100 } }));

    EXPECT_FALSE (roll->keyStateChanged (true));  // a key going down releases nothing
    EXPECT_TRUE (releaseKey ('z'));               // only the key that is up
    // Release reverses the order: the note-off first, then the bend back to centre. The take
    // helpers drain their queue, so only events since the last take are compared.
    EXPECT_EQ (takeUiEvents(), (MidiBytes { { 0x81, 36, 0 }, { 0xE1, 0x00, 0x40 } }));
    EXPECT_EQ (roll->computerKeyboard.heldNotes.size(), 1u);
    EXPECT_FALSE (roll->keyStateChanged (false));  // nothing else went up
    EXPECT_TRUE (takeUiEvents().empty());
    EXPECT_TRUE (takePerformedNotes().empty());
}

TEST_F (RollComputerKeyboardTest, ChannelsGoRoundTwoToFifteen)
{
    const juce::String keysInOrder = "zsxdcvghjm,l.;/q2w";  // 18 distinct keys
    std::vector<int> channels;
    for (int i = 0; i < keysInOrder.length(); ++i)
    {
        pressKey (keysInOrder[i]);
        // at() throws when the key is not held, so a key that played no note fails here and not in
        // the comparison below.
        channels.push_back (roll->computerKeyboard.heldChannels.at (key (keysInOrder[i]).getKeyCode()));
    }
    // There are 14 channels for 18 held keys, so the fifteenth key gets channel 2 again although
    // 'z' still holds it. These numbers count from one, unlike the status bytes.
    EXPECT_EQ (channels, (std::vector<int> { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 2, 3, 4, 5 }));
}

TEST_F (RollComputerKeyboardTest, TriggerRoutingIsRememberedPerKey)
{
    roll->playbackMode = 1;  // TRIGGER
    pressKey ('z');
    roll->playbackMode = 0;
    pressKey ('x');
    EXPECT_EQ (takePerformedNotes(), (MidiBytes { { 0x91, 36, 100 } }));  // no bend in TRIGGER mode
    // 'x' gets channel 3, so the TRIGGER press before it used up a channel from the same rotation.
    EXPECT_EQ (takeUiEvents(), (MidiBytes { { 0xE2, 0x00, 0x40 }, { 0x92, 38, 100 } }));

    // The mode is now the opposite of the one 'x' was pressed in. If release looked at the current
    // mode, the note-off for 'x' would go to the other queue and its note would hang.
    roll->playbackMode = 1;  // released the way each key was pressed
    releaseKey ('z');
    releaseKey ('x');
    EXPECT_EQ (takePerformedNotes(), (MidiBytes { { 0x81, 36, 0 } }));
    EXPECT_EQ (takeUiEvents(), (MidiBytes { { 0x82, 38, 0 }, { 0xE2, 0x00, 0x40 } }));
}

TEST_F (RollComputerKeyboardTest, OctaveKeysSilenceHeldNotesAndStopAtTheEnds)
{
    pressKey ('z');
    takeUiEvents();
    EXPECT_TRUE (roll->handleComputerKeyboardKey (key ('-')));
    EXPECT_EQ (roll->getKeyboardOctave(), 2);
    // An octave change sends the note-off alone, without the bend reset that a normal key release
    // adds.
    EXPECT_EQ (takeUiEvents(), (MidiBytes { { 0x81, 36, 0 } }));
    EXPECT_TRUE (roll->computerKeyboard.heldNotes.empty());

    roll->setKeyboardOctave (0);
    // At either end the key is still consumed, though the octave stays put.
    EXPECT_TRUE (roll->handleComputerKeyboardKey (key ('-')));
    EXPECT_EQ (roll->getKeyboardOctave(), 0);
    roll->setKeyboardOctave (8);
    for (const auto& plus : { key ('+'), key ('='), juce::KeyPress (juce::KeyPress::numberPadAdd) })
        EXPECT_TRUE (roll->handleComputerKeyboardKey (plus));
    EXPECT_EQ (roll->getKeyboardOctave(), 8);
    roll->setKeyboardOctave (3);
    EXPECT_TRUE (roll->handleComputerKeyboardKey (juce::KeyPress (juce::KeyPress::numberPadAdd)));
    EXPECT_EQ (roll->getKeyboardOctave(), 4);
}

TEST_F (RollComputerKeyboardTest, KeysAreNotTakenWhenOffWithCtrlOrWithoutAProcessor)
{
    EXPECT_FALSE (roll->handleComputerKeyboardKey (key ('z', juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE (roll->handleComputerKeyboardKey (key ('a')));  // not a note key
    roll->canvas.keyboardMidiActive = false;
    EXPECT_FALSE (pressKey ('z'));
    roll->canvas.keyboardMidiActive = true;
    roll->processor = nullptr;
    EXPECT_FALSE (pressKey ('z'));
    // The fixture keeps ownership of the processor, so clearing the roll's pointer destroys
    // nothing and it can simply be set again.
    roll->processor = processor.get();
    EXPECT_TRUE (takeUiEvents().empty());
}

// Recorded notes: the processor records (armed and capturing); lengths from the held time.
class RollKeyboardRecordingTest : public RollComputerKeyboardTest
{
protected:
    void SetUp() override
    {
        RollComputerKeyboardTest::SetUp();
        processor->recordingArmed = true;
        processor->noteRecordingArmed = true;
        // At 120 BPM a beat lasts 500 ms, which the held times in the tests below rely on.
        processor->tempoBpm = 120.0;
    }

    // Empties the processor's queue, so a second call returns only notes recorded since the first.
    std::vector<NoteData> takeRecorded()
    {
        std::vector<NoteData> out;
        NoteData n;
        while (processor->popRecordedNote (n))
            out.push_back (n);
        return out;
    }
};

TEST_F (RollKeyboardRecordingTest, LengthsComeFromTheHeldTimeAcrossALoopWrap)
{
    roll->setPlayheadBeat (7.5);
    pressKey ('z');
    clock.advance (1000.0);      // two beats at 120 BPM
    roll->setPlayheadBeat (0.5);  // the loop wrapped meanwhile
    // The playhead moved from 7.5 to 0.5, a difference of -7 beats, so the length can only come
    // from the clock: 1000 ms / 500 ms = 2 beats. The start is the playhead position at the press.
    releaseKey ('z');
    const auto notes = takeRecorded();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].nn, 36);
    EXPECT_DOUBLE_EQ (notes[0].start, 7.5);
    EXPECT_NEAR (notes[0].len, 2.0, 1e-9);
    EXPECT_EQ (notes[0].vel, 100);
}

TEST_F (RollKeyboardRecordingTest, ShortestAndTooLongNotes)
{
    pressKey ('x');
    releaseKey ('x');
    pressKey ('c');
    clock.advance (32000.0);  // 64 beats
    releaseKey ('c');
    const auto notes = takeRecorded();
    // 'x' is released with no time passed and is stretched to 1/32 beat; 'c', held for 64 beats,
    // is dropped entirely. Note 38 below shows that the one left is 'x'.
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].nn, 38);
    EXPECT_DOUBLE_EQ (notes[0].len, 1.0 / 32.0);

    processor->recordingArmed = false;  // not armed: nothing is timed or recorded
    pressKey ('v');
    releaseKey ('v');
    EXPECT_TRUE (takeRecorded().empty());
}

MidiBytes allNotesOffMessages()
{
    MidiBytes expected;
    // Here ch counts from zero, so 1 to 14 are channels 2 to 15, the ones the keys rotate through.
    // Each gets controller 123, All Notes Off, and then a centred bend.
    for (juce::uint8 ch = 1; ch <= 14; ++ch)
    {
        expected.push_back ({ static_cast<juce::uint8> (0xB0 | ch), 123, 0 });
        expected.push_back ({ static_cast<juce::uint8> (0xE0 | ch), 0x00, 0x40 });
    }
    return expected;
}

TEST_F (RollComputerKeyboardTest, FocusLossReleasesKeysThenSilencesEveryChannel)
{
    pressKey ('z');
    takeUiEvents();
    roll->focusLost (juce::Component::focusChangedDirectly);
    auto expected = MidiBytes { { 0x81, 36, 0 }, { 0xE1, 0x00, 0x40 } };
    const auto silence = allNotesOffMessages();
    // The held key's own release must come before the 28 channel-wide messages, since the
    // comparison is sensitive to order.
    expected.insert (expected.end(), silence.begin(), silence.end());
    EXPECT_EQ (takeUiEvents(), expected);
    EXPECT_TRUE (roll->computerKeyboard.heldNotes.empty());
}

TEST_F (RollComputerKeyboardTest, FocusLossWhilePlayingOnlyReleasesTheRollsOwnNotes)
{
    pressKey ('z');
    takeUiEvents();
    processor->ownTransportPlaying = true;
    roll->focusLost (juce::Component::focusChangedDirectly);
    // The channel-wide messages are left out while the transport runs, as controller 123 would end
    // other notes sounding on those channels too.
    EXPECT_EQ (takeUiEvents(), (MidiBytes { { 0x81, 36, 0 }, { 0xE1, 0x00, 0x40 } }));
    processor->ownTransportPlaying = false;
}

TEST_F (RollComputerKeyboardTest, HidingTheRollReleasesHeldKeys)
{
    // JUCE reports a visibility change only when the state really changes, so the roll must be
    // visible before it is hidden.
    roll->setVisible (true);
    pressKey ('z');
    takeUiEvents();
    roll->setVisible (false);
    EXPECT_EQ (takeUiEvents(), (MidiBytes { { 0x81, 36, 0 }, { 0xE1, 0x00, 0x40 } }));
}

TEST_F (RollComputerKeyboardTest, BendValues)
{
    NoteData flat;
    EXPECT_EQ (roll->noteBendValueAt (flat, 0.5), 8192);
    NoteData fine;
    fine.mp = 0.5;
    processor->mpePitchBendRange = 48;
    EXPECT_EQ (roll->noteBendValueAt (fine, 0.0), 8192 + 85);  // 8192 / 48 x 0.5 = 85.3
    NoteData curved;
    curved.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 2.0 } };
    processor->mpePitchBendRange = 2;
    EXPECT_EQ (roll->noteBendValueAt (curved, 1.0), 16383);     // clamped
    // The value is 8192 + 8192 x semitones / range. Halfway between 0 and 2 semitones the curve
    // gives 1, and 1 / 2 of 8192 is 4096. At the curve's end the sum would be 16384, one more than
    // 14 bits can hold, hence the limit of 16383.
    EXPECT_EQ (roll->noteBendValueAt (curved, 0.5), 8192 + 4096);
    EXPECT_EQ (roll->noteBendValueAt (curved, 7.0), 16383);     // t clamped to 1
    processor->mpePitchBendRange = 0;                          // range clamped to 1
    EXPECT_EQ (roll->noteBendValueAt (fine, 0.0), 8192 + 4096);
    processor->mpePitchBendRange = 48;
}

} // namespace
} // namespace tq::test
