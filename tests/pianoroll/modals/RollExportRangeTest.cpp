// Export range availability, the trivial-playlist test, the header tip, and the trigger
// voice cursors drawn from a processor.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/core/RollProcessorFixture.h"

#include "model/playback/PatternList.h"
#include "pianoroll/modals/RollLoopRegion.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Checks which export ranges the roll offers, when a playlist counts as trivial, and how the
// header tip and playback cursor appear. The range tests change notes, selection, loop fields or
// the bound processor's playlist and then ask the roll again. The cursor tests draw into a
// transparent image, so a pixel's alpha tells whether something was painted there. Tests that need
// a processor call bind() before they use it, since without one the roll has no song range.
struct PlaylistCase
{
    const char* name;
    std::function<void (PatternList&)> build;
    bool trivial;
};

TEST (RollPlaylist, TrivialOnlyForOnePlainClipAtZero)
{
    // Static so that the lambda can use it without a capture, and so that the pointer given to
    // each pattern outlives the list holding it.
    static NoteSequence boundSequence;
    const auto oneClip = [] (PatternList& list) -> PatternClip&
    {
        list.addPatternWithId (1, "P", 4.0).setSequence (&boundSequence);
        auto& track = list.addTrack ("MAIN");
        auto& clip = list.addClip (track, 1, 1);
        // The clip covers exactly the pattern's 4 beats, starts at zero and plays once. These
        // fields are set by hand so that each case below departs from a trivial clip in one point.
        clip.len = 4.0;
        clip.start = 0.0;
        clip.patOff = 0.0;
        clip.loop = 1;
        return clip;
    };
    // A list without clips is trivial too. For repeats only the value 1 passes: both 2 and 0 make
    // the playlist count as an arrangement.
    const PlaylistCase cases[] = {
        { "empty", [] (PatternList&) {}, true },
        { "tracks without clips", [] (PatternList& l) { l.addTrack ("A"); l.addTrack ("B"); }, true },
        { "one plain clip", [&] (PatternList& l) { oneClip (l); }, true },
        { "one plain clip cut short", [&] (PatternList& l) { oneClip (l).len = 2.0; }, false },
        { "muted", [&] (PatternList& l) { oneClip (l).muted = true; }, false },
        { "trigger clip", [&] (PatternList& l) { oneClip (l).kind = 1; }, false },
        { "not at zero", [&] (PatternList& l) { oneClip (l).start = 4.0; }, false },
        { "offset", [&] (PatternList& l) { oneClip (l).patOff = 0.5; }, false },
        { "repeated", [&] (PatternList& l) { oneClip (l).loop = 2; }, false },
        { "repeats to its end", [&] (PatternList& l) { oneClip (l).loop = 0; }, false },
        { "two clips on two tracks",
          [&] (PatternList& l)
          {
              oneClip (l);
              auto& other = l.addTrack ("B");
              l.addClip (other, 2, 1);
          },
          false },
    };
    for (const auto& c : cases)
    {
        PatternList list;
        c.build (list);
        EXPECT_EQ (isPlaylistTrivial (list), c.trivial) << c.name;
    }
}

using RollExportRangeTest = RollTest;

TEST_F (RollExportRangeTest, AllAlwaysSongNeedsAProcessor)
{
    // Values that name no range, such as -3 and 9, are answered like "all" and not refused.
    for (const int range : { static_cast<int> (kExportAll), -3, 9 })
        EXPECT_TRUE (roll->isExportRangeAvailable (range)) << range;
    EXPECT_FALSE (roll->isExportRangeAvailable (kExportSong));
}

// The loop region runs from where playback wraps back to the loop's end, as the transport
// loops: a wrap start within a beat of the end wraps to 0; the host's start bar is no part of
// it (it maps roll beats to the host's).
TEST_F (RollExportRangeTest, LoopNeedsAnEndAfterTheStart)
{
    seq.addNote (60, 0.0, 6.0);
    // The note went straight into the sequence, so the cached notes are refreshed before the
    // loop's end is derived from them: 6 beats round up to 8, two bars of four.
    roll->refreshNoteCache();
    roll->loopMarkerGhosted = false;  // loop on: ends at the notes' bar-rounded end (8 beats)
    roll->loopStartBar = 1.0;
    EXPECT_TRUE (roll->isExportRangeAvailable (kExportLoop));
    using Range = std::pair<double, double>;
    EXPECT_EQ (exportLoopRange (*roll), (Range { 0.0, 8.0 }));
    roll->loopWrapStart = 4.0;
    // The start 4.0 is kept because 4 beats remain before the end at 8. Further down, 7.5 leaves
    // only 0.5, less than a beat, and the range starts at 0.
    EXPECT_EQ (exportLoopRange (*roll), (Range { 4.0, 8.0 }));
    roll->loopStartBar = 3.0;
    EXPECT_EQ (exportLoopRange (*roll), (Range { 4.0, 8.0 }));
    roll->loopWrapStart = 7.5;
    EXPECT_EQ (exportLoopRange (*roll), (Range { 0.0, 8.0 }));
    EXPECT_TRUE (roll->isExportRangeAvailable (kExportLoop));
    // Start bar and wrap start go back to their first values, so the refusal below comes from the
    // loop being off.
    roll->loopStartBar = 1.0;
    roll->loopWrapStart = 0.0;
    roll->loopMarkerGhosted = true;  // loop off: the endless value
    roll->loopEndManual = false;
    EXPECT_FALSE (roll->isExportRangeAvailable (kExportLoop));
}

TEST_F (RollExportRangeTest, SelectionNeedsLength)
{
    EXPECT_FALSE (roll->isExportRangeAvailable (kExportSelection));
    const int a = seq.addNote (60, 2.0, 0.0);
    const int b = seq.addNote (62, 2.0, 0.0);
    roll->selectedNoteIds = { a, b };
    EXPECT_FALSE (roll->isExportRangeAvailable (kExportSelection));  // zero-length notes only
    // One note with a length is enough; the two of zero length may stay selected.
    roll->selectedNoteIds.insert (seq.addNote (64, 1.0, 0.5));
    EXPECT_TRUE (roll->isExportRangeAvailable (kExportSelection));
}

TEST_F (RollExportRangeTest, HeaderTipShowsTheTitleAtFullOpacity)
{
    // Values as a fading banner would leave them; showing a new tip has to reset both, or it would
    // appear faint and shifted.
    roll->canvas.bannerAlpha = 0.3f;
    roll->canvas.bannerYOffset = 12.0f;
    roll->showHeaderTip ("Take replaced", {});
    EXPECT_TRUE (roll->canvas.bannerVisible);
    EXPECT_FLOAT_EQ (roll->canvas.bannerAlpha, 1.0f);
    EXPECT_FLOAT_EQ (roll->canvas.bannerYOffset, 0.0f);
    EXPECT_EQ (roll->canvas.bannerTitle, "Take replaced");
    EXPECT_TRUE (roll->canvas.bannerText.isEmpty());
    roll->showHeaderTip ("Scan changed", "Trace again over the new scan");
    EXPECT_EQ (roll->canvas.bannerText, "Trace again over the new scan");
}

using RollProcessorChromeTest = RollProcessorTest;

TEST_F (RollProcessorChromeTest, SongRangeFollowsThePlaylist)
{
    bind();
    auto& list = processor->patternList;
    // Starts from a playlist known to be empty, so the single clip added below is what makes the
    // range available.
    list.clearAll();
    EXPECT_FALSE (roll->isExportRangeAvailable (kExportSong));
    auto& track = list.addTrack ("MAIN");
    list.addClip (track, 1, 1).start = 8.0;
    EXPECT_TRUE (roll->isExportRangeAvailable (kExportSong));
}

TEST_F (RollProcessorChromeTest, TriggerVoicesReplaceTheCursor)
{
    AppSettings::getInstance().autoExpandTimeline = true;
    bind();
    roll->playheadColor = 0xffff0000;
    roll->setPlaying (true);
    roll->setPlayheadBeat (6.0);
    // With a voice active, the cursor goes to the voice's place in its pattern. The voice began at
    // beat 4 from offset 1 and the playhead is at 6, so it stands at beat 3, below the loop length
    // of 8 and thus not wrapped.
    processor->block.triggerPolyMode.store (1);
    auto& slot = processor->publishedTriggerSlots[2];
    slot.active.store (true);
    slot.startBeat.store (4.0);
    slot.patternOffset.store (1.0);
    slot.loopLength.store (8.0);
    slot.cueColour.store (3);

    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    {
        juce::Graphics g (image);
        roll->drawPlaybackCursor (g);
    }
    const int y = static_cast<int> (roll->getRollContentArea().getCentreY());
    const auto voice = image.getPixelAt (static_cast<int> (roll->beatToX (3.0)), y);  // 1 + (6 - 4)
    EXPECT_NEAR (voice.getGreen(), 0xd3, 12);
    EXPECT_NEAR (voice.getBlue(), 0x99, 12);
    // A line at 70 % lies over a layer at 12 %, which shows through the remaining 30 %: 178.5 +
    // 9.2 gives about 188 of 255.
    EXPECT_NEAR (voice.getAlpha(), 0.7f * 255.0f + 0.3f * 0.12f * 255.0f, 8.0f);
    // No single cursor at the playhead while a voice is drawn.
    EXPECT_EQ (image.getPixelAt (static_cast<int> (roll->beatToX (6.0)), y).getAlpha(), 0);
    slot.active.store (false);
    processor->block.triggerPolyMode.store (0);
}

TEST_F (RollProcessorChromeTest, PluginStopLineAtTheHostStopPosition)
{
    auto& settings = AppSettings::getInstance();
    const bool savedStopLine = settings.showStopLine2;
    settings.showStopLine2 = true;
    // The wrapper type is fixed when the processor is made, so this comes before bind().
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    bind();
    roll->loopStartBar = 2.0;  // the ruler starts at beat 4
    roll->nav.hostStopBeat = [] { return 10.0; };
    const auto paint = [this]
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->drawPlaybackCursor (g);
        return image;
    };
    // The host's beat 10 is drawn at 10 - 4 = 6 on the roll, because the ruler starts at beat 4.
    const int x = static_cast<int> (roll->beatToX (6.0));
    const int top = static_cast<int> (roll->getRollContentArea().getY());
    const auto dashedPixels = [&] (const juce::Image& image)
    {
        int n = 0;
        // Counts painted pixels down one column of 90. A missing line gives 0 and a solid one 90,
        // so only a dashed line falls between the limits of 30 and 80.
        for (int y = top; y < top + 90; ++y)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    };
    const auto stopped = paint();
    EXPECT_GT (dashedPixels (stopped), 30);
    EXPECT_LT (dashedPixels (stopped), 80);

    // A negative beat means that there is no stop position. The same column must then be blank,
    // which also shows that the earlier pixels came from the stop line.
    roll->nav.hostStopBeat = [] { return -1.0; };  // none reported
    EXPECT_EQ (dashedPixels (paint()), 0);
    settings.showStopLine2 = savedStopLine;
}

} // namespace
} // namespace tq::test
