// Hearing the Stamp tool's chords on a real processor, read back from its UI event ring: the
// click audition of a build with its note-offs, and the live voices while the song plays.

#include "pianoroll/input/keys/RollKeyboardFixture.h"
#include "pianoroll/stamps/RollChordFeature.h"

namespace tq::test
{
namespace
{

class RollChordAuditionTest : public RollKeyboardTest
{
protected:
    void SetUp() override
    {
        RollKeyboardTest::SetUp();
        roll->setTool (kToolStamp);
        roll->scaleHighlight = false;
        takeUiEvents();
    }

    struct Sounding
    {
        std::vector<std::pair<int, int>> on, off;  // (channel, note)
    };
    Sounding take()
    {
        Sounding s;
        processor->drainUiEventsForTest ([&s] (const juce::MidiMessage& m)
        {
            if (m.isNoteOn())
                s.on.emplace_back (m.getChannel(), m.getNoteNumber());
            else if (m.isNoteOff())
                s.off.emplace_back (m.getChannel(), m.getNoteNumber());
        });
        return s;
    }
};

TEST_F (RollChordAuditionTest, PressOnANoteSoundsTheBuildThenReleasesIt)
{
    const int id = processor->mainSequence.addNote (60, 2.0, 1.0);
    roll->refreshNoteCache();
    roll->chordFeature->pressOnNote (id);
    auto s = take();
    const std::vector<std::pair<int, int>> expected { { 2, 64 }, { 3, 67 }, { 4, 60 } };
    EXPECT_EQ (s.on, expected);
    EXPECT_TRUE (s.off.empty());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
    s = take();
    EXPECT_EQ (s.off, expected) << "every note is released after 450 ms";

    // A new chord on the same target is heard again through the timer's change check.
    roll->chordFeature->updateChordBuildSignature();  // stores the signature
    take();
    roll->chordSelection.chordIndex = 1;  // Minor
    roll->chordSelection.chordSelectionChanged = true;
    roll->chordFeature->updateChordBuildSignature();
    s = take();
    ASSERT_FALSE (s.on.empty());
    EXPECT_EQ (s.on.front(), (std::pair<int, int> { 2, 63 }));
    // Turning the preview off silences the click audition.
    roll->chordFeature->releaseDirectNotes();
    take();
    roll->chordSelection.chordPreviewEnabled = false;
    roll->chordFeature->auditionChordNow();
    EXPECT_TRUE (take().on.empty());
    // The release timer of the second audition runs out before the test ends.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
}

TEST_F (RollChordAuditionTest, LiveVoicesFollowThePlayheadThroughTheGhost)
{
    roll->releaseState.stampChordLength = 2.0;
    roll->chordFeature->hoverPosition = { roll->beatToX (4.0) + 1.0f, roll->noteNumberToY (60) + 2.0f };
    roll->setPlaying (true);
    roll->playheadBeat = 3.0;
    roll->chordFeature->stepLiveAudition();
    EXPECT_TRUE (take().on.empty()) << "the playhead is before the chord";
    roll->playheadBeat = 4.5;
    roll->chordFeature->stepLiveAudition();
    auto s = take();
    ASSERT_EQ (s.on.size(), 3u);
    for (const auto& [channel, note] : s.on)
        EXPECT_TRUE (channel >= 2 && channel <= 15) << channel;
    roll->playheadBeat = 6.5;
    roll->chordFeature->stepLiveAudition();
    s = take();
    EXPECT_EQ (s.off.size(), 3u) << "leaving the chord releases every voice";
    // Stopping the song releases voices that still sound.
    roll->playheadBeat = 4.5;
    roll->chordFeature->stepLiveAudition();
    take();
    roll->setPlaying (false);
    roll->chordFeature->stepLiveAudition();
    EXPECT_EQ (take().off.size(), 3u);
}

TEST_F (RollChordAuditionTest, TheHeldAuditionKeySoundsFollowsAndReleases)
{
    roll->chordFeature->hoverPosition = { roll->beatToX (2.0) + 1.0f, roll->noteNumberToY (60) + 2.0f };
    const juce::KeyPress shiftSpace (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ');
    keys.press (juce::KeyPress::spaceKey);
    ASSERT_TRUE (roll->keyPressed (shiftSpace));
    auto s = take();
    ASSERT_EQ (s.on.size(), 3u);
    EXPECT_EQ (s.on[0], (std::pair<int, int> { 15, 60 }));
    // Held: the next ticks send nothing until the pointer moves to another row.
    roll->timerCallback();
    EXPECT_TRUE (take().on.empty());
    roll->chordFeature->hoverPosition.y = roll->noteNumberToY (62) + 2.0f;
    roll->timerCallback();
    s = take();
    EXPECT_EQ (s.off.size(), 3u);
    ASSERT_EQ (s.on.size(), 3u);
    EXPECT_EQ (s.on[0].second, 62);
    // The key goes up: every note is released.
    keys.release (juce::KeyPress::spaceKey);
    roll->timerCallback();
    s = take();
    EXPECT_EQ (s.off.size(), 3u);
    EXPECT_FALSE (roll->chordFeature->auditionHoldActive);
}

} // namespace
} // namespace tq::test
