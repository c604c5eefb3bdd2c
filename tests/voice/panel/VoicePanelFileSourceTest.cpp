// The panel's audio file source: what a drop accepts and where it goes, loading and its
// messages, the MIC / FILE switch, and the singer's range read from a dropped file.

#include "voice/panel/BehaviourRig.h"

#include "voice/VoiceSignals.h"
#include "voice/files/VoiceFileFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tq::testpanel
{
namespace
{
struct FileSource : ::testing::Test, BehaviourPanel
{
    FileSource() { open(); }
    // The panel goes first, then the recorder lets go of its file source. Both steps run while the
    // host still exists, since it belongs to the base class and is destroyed after this body and
    // after the temp folder.
    ~FileSource() override
    {
        p.reset();
        host.getInputRecorder().setFileSource (nullptr);
    }
    // Loads finish in the background and report through the message loop, so a test has to run
    // that loop to see the outcome. The result is false if the condition was not met in time.
    bool waitFor (const std::function<bool()>& done) { return testvoice::runMessagesUntil (done); }
    // Searches all tips so far and not just the last, because one load can show several in a row.
    bool tipWith (const juce::String& title) const
    {
        return std::any_of (host.tips.begin(), host.tips.end(), [&] (const Tip& t) { return t.title == title; });
    }
    test::TempFolder dir { "tq-panelfile-" };
};

// A frame that counts towards the range: a clarity of 0.9 is accepted, where the 0.6 used further
// down is not.
PitchTracker::Frame clear (float pitch)
{
    PitchTracker::Frame f;
    f.pitch = pitch;
    f.clarity = 0.9f;
    return f;
}
} // namespace

TEST_F (FileSource, DragTestAcceptsAudioExtensionsInAnyCase)
{
    // The last case is a file called wav with no extension, which must be refused. None of these
    // files is created here, so the answer has to come from the name.
    const struct
    {
        const char* name;
        bool wanted;
    } cases[] = { { "/tmp/a.wav", true }, { "/tmp/a.WAV", true }, { "/tmp/b.Flac", true }, { "/tmp/c.aiff", true },
                  { "/tmp/d.ogg", true }, { "/tmp/e.mp3", true }, { "/tmp/f.txt", false }, { "/tmp/wav", false } };
    for (const auto& c : cases)
        EXPECT_EQ (p->isInterestedInFileDrag ({ c.name }), c.wanted) << c.name;
    // One audio file among those dragged is enough.
    EXPECT_TRUE (p->isInterestedInFileDrag ({ "/tmp/x.txt", "/tmp/y.aif" }));
}

TEST_F (FileSource, DropOnAPadTileAssignsItsSampleElseLoadsTheSource)
{
    p->setVoiceTab (VoiceSettingsComponent::tabTrig);
    p->triggers.resize (2);
    // The tiles are placed by hand so that the drop points are known. They cover x 10 to 69 and 80
    // to 139, with a gap between.
    p->layoutState.trigPadAreas[0] = { 10, 100, 60, 40 };
    p->layoutState.trigPadAreas[1] = { 80, 100, 60, 40 };
    std::vector<std::pair<int, juce::String>> assigned;
    p->pageHooks.assignTriggerSample = [&] (int pad, const juce::String& path) { assigned.push_back ({ pad, path }); };
    // The text file comes first in the list, so the drop has to skip to the first audio file and
    // not simply take the first entry.
    p->filesDropped ({ "/tmp/notes.txt", "/tmp/hit.wav" }, 80, 100);  // left and top edges are inside
    ASSERT_EQ (assigned.size(), 1u);
    EXPECT_EQ (assigned[0].first, 1);
    EXPECT_EQ (assigned[0].second, "/tmp/hit.wav");
    EXPECT_EQ (p->getSelectedTrigger(), 1);
    EXPECT_TRUE (host.tips.empty());

    // The gap between two tiles: the file is loaded as the voice source instead.
    p->filesDropped ({ "/tmp/hit.wav" }, 75, 110);
    EXPECT_EQ (assigned.size(), 1u);
    // The tip is there as soon as the drop returns, before any message has run and so before the
    // load can report back.
    EXPECT_EQ (host.lastTip().title, "Loading hit.wav...");
    EXPECT_EQ (host.lastTip().text, "Long files decode in the background.");
    // An unsupported drop does nothing.
    const auto tips = host.tips.size();
    // This point is inside the first tile, so it is the extension and not the position that turns
    // the drop away. The direct load on the next line has to refuse by itself, as it does not pass
    // through the drop.
    p->filesDropped ({ "/tmp/x.doc" }, 20, 110);
    p->loadDroppedAudioFile (juce::File ("/tmp/y.doc"));
    EXPECT_EQ (host.tips.size(), tips);
    // The load of the missing hit.wav is still under way. Waiting for its failure lets it finish
    // before the fixture is torn down.
    waitFor ([&] { return tipWith ("Could not load hit.wav"); });
}

TEST_F (FileSource, UnreadableFileSaysSoAndKeepsTheSource)
{
    const auto bad = dir.child ("broken.wav");
    // The text opens like a WAV but has no valid header after that, so the name is accepted and
    // the failure comes from reading it.
    bad.replaceWithText ("RIFF not really a wave file");
    p->loadDroppedAudioFile (bad);
    ASSERT_TRUE (waitFor ([&] { return tipWith ("Could not load broken.wav"); }));
    EXPECT_TRUE (host.lastTip().text.isNotEmpty());
    EXPECT_FALSE (host.getInputRecorder().isSourceFile());
}

TEST_F (FileSource, SwitchColoursAndMonitorButton)
{
    auto& f = p->frame;
    host.getInputRecorder().liveMonitorOn = true;
    p->setSourceIsFile (false);
    // The chosen source has the translucent green and the other the plain dark fill; the two swap
    // when the source changes.
    EXPECT_EQ (f.sourceMicButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0x4022c55e));
    EXPECT_EQ (f.sourceFileButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1a2235));
    EXPECT_EQ (f.fileMonitorButton.getGlyph(), GlyphButton::speaker);
    EXPECT_TRUE (f.fileMonitorButton.getTooltip().startsWith ("Hear your own processed mic in the output."));

    p->setSourceIsFile (true);
    EXPECT_TRUE (host.getInputRecorder().isSourceFile());
    // Going over to the file stops a running preview once. The count must still be 1 after the
    // repeated call below.
    EXPECT_EQ (host.previewStops, 1);
    EXPECT_EQ (f.sourceFileButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0x4022c55e));
    EXPECT_TRUE (f.filePlayButton.isVisible());
    host.player.setFileMonitorMuted (true);
    // Despite its name this also updates the glyph and the colour, which the next lines check
    // after the mute was set on the player directly.
    p->refreshMonitorTooltip();
    EXPECT_EQ (f.fileMonitorButton.getGlyph(), GlyphButton::mutedSpeaker);
    EXPECT_EQ (f.fileMonitorButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1a2235));
    EXPECT_TRUE (f.fileMonitorButton.getTooltip().startsWith ("Monitor the file's own audio while it plays."));
    p->setSourceIsFile (true);  // no change: the preview is left alone
    EXPECT_EQ (host.previewStops, 1);
    p->setSourceIsFile (false);
    EXPECT_FALSE (host.getInputRecorder().isSourceFile());
}

TEST (VoiceRangeFromFrames, PercentilesWithMarginAndLimits)
{
    std::vector<PitchTracker::Frame> frames;
    // 29 clear frames are one short of the 30 needed, so there is no range yet.
    for (int i = 0; i < 29; ++i)
        frames.push_back (clear (60.0f + i * 0.1f));
    EXPECT_FALSE (voiceRangeFromFrames (frames).has_value());
    frames.push_back (clear (62.0f));
    ASSERT_TRUE (voiceRangeFromFrames (frames).has_value());  // exactly 30

    // 60 at the 4th percentile, 62 at the 96th: 57 .. 65.
    frames.clear();
    for (int i = 0; i < 100; ++i)
        frames.push_back (clear (i < 50 ? 60.0f : 62.0f));
    auto range = voiceRangeFromFrames (frames);
    ASSERT_TRUE (range.has_value());
    // The margin is 3 semitones on each side: 60 - 3 and 62 + 3.
    EXPECT_EQ (range->first, 57.0f);
    EXPECT_EQ (range->second, 65.0f);

    // Unclear or out-of-range pitches do not count.
    frames.clear();
    // 300 frames that must not count, then 29 that do. If any one of the three kinds were let in,
    // the total would reach 30 and a range would come back. Note 24 itself is already outside.
    for (int i = 0; i < 100; ++i)
    {
        auto murky = clear (40.0f);
        murky.clarity = 0.6f;
        frames.push_back (murky);
        frames.push_back (clear (110.0f));
        frames.push_back (clear (24.0f));
    }
    for (int i = 0; i < 29; ++i)
        frames.push_back (clear (60.0f));
    EXPECT_FALSE (voiceRangeFromFrames (frames).has_value());
}

// A dropped WAV of a sung line sets the range; its ends match aubiopitch's within a semitone.
TEST_F (FileSource, DroppedWavSetsTheRangeLikeAubioHearsIt)
{
    // G3, C4, F4, D5 made by sox, one after the other in one WAV with rests between.
    std::vector<float> line;
    for (const auto& [hz, seconds] : { std::pair { "196", "1.2" }, { "261.63", "1.0" }, { "349.23", "1.0" }, { "587.33", "1.2" } })
    {
        const auto note = testvoice::soxSignal (dir, 44100.0, { "synth", seconds, "sawtooth", hz, "vol", "0.5" });
        line.insert (line.end(), note.begin(), note.end());
        // 13230 samples are 0.3 s at 44.1 kHz. Four rests and 4.4 s of notes make the 5.6 s shown
        // in the name line at the end.
        line.insert (line.end(), 13230, 0.0f);
    }
    const auto wav = testvoice::writtenWav (dir, "line.wav", static_cast<int> (line.size()),
                                            [&line] (int i) { return line[static_cast<size_t> (i)]; });
    host.recorder.setSampleRate (44100.0);
    p->filesDropped ({ wav.getFullPathName() }, 5, 5);
    // Waits for either outcome, so a failed load ends the wait at once; the next line then tells
    // the two apart.
    ASSERT_TRUE (waitFor ([&] { return tipWith ("Range set from file") || tipWith ("Could not load line.wav"); }));
    ASSERT_TRUE (tipWith ("Loaded: line.wav"));
    EXPECT_TRUE (host.getInputRecorder().isSourceFile());
    const float low = host.tracker.pitchRangeLow.load(), high = host.tracker.pitchRangeHigh.load();
    // The profile must hold exactly the values the tracker was given, not a rounded copy.
    EXPECT_EQ (host.profileRange.first, low);
    EXPECT_EQ (host.profileRange.second, high);
    EXPECT_TRUE (host.lastTip().text.endsWith (", with margin. The RANGE knobs on TUNE adjust it."));

    bool ok = false;
    auto reference = testvoice::aubioPitches (wav, ok);
    ASSERT_TRUE (ok);
    std::vector<double> notes;
    for (const auto& [t, note] : reference)
        if (note > 24.0 && note < 108.0)
            notes.push_back (note);
    ASSERT_GE (notes.size(), 30u);
    std::sort (notes.begin(), notes.end());
    // The same rule applied to the reference pitches: sort, take the values 4% and 96% of the way
    // in, and widen by 3. The std::min keeps the upper index inside the list.
    const double aubioLow = notes[static_cast<size_t> (notes.size() * 0.04)] - 3.0;
    const double aubioHigh = notes[std::min (static_cast<size_t> (notes.size() * 0.96), notes.size() - 1)] + 3.0;
    EXPECT_NEAR (low, aubioLow, 1.0);
    EXPECT_NEAR (high, aubioHigh, 1.0);
    // 196 Hz is note 55 and 587.33 Hz is note 74, so the range should be about 52 to 77. This
    // holds the result to the notes as made, apart from what aubiopitch hears.
    EXPECT_NEAR (low, 55.0 - 3.0, 1.0);  // G3
    EXPECT_NEAR (high, 74.0 + 3.0, 1.0); // D5

    // The file view follows: peaks for the strip, the time and name line.
    p->timerCallback();
    // The strip and the name line are filled on the panel's timer tick, called by hand just above.
    EXPECT_FALSE (p->display.filePeaks.empty());
    EXPECT_TRUE (p->frame.fileNameLabel.getText().endsWith ("  line.wav"));
    EXPECT_TRUE (p->frame.fileNameLabel.getText().startsWith ("0:00.0 / 0:05.6"));
}

TEST_F (FileSource, ClosingThePanelMidDecodeDropsTheResult)
{
    // 20 seconds of audio, to keep the decode busy while the panel is closed right after the load
    // starts.
    const auto wav = testvoice::soxFile (dir, "long.wav", { "-r", "44100", "-c", "1", "-b", "16" },
                                         { "synth", "20", "sine", "220" });
    p->loadDroppedAudioFile (wav);
    p.reset();
    // The player belongs to the host and outlives the panel, so the decode can run to its end with
    // no panel left to take the result.
    EXPECT_TRUE (waitFor ([&] { return ! host.player.isDecodeBusy(); }));
    // Gives a completion message that is still queued time to be delivered. Without this the
    // checks below could pass just because it had not arrived yet.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (tipWith ("Loaded: long.wav"));
    EXPECT_FALSE (host.getInputRecorder().isSourceFile());
}

} // namespace tq::testpanel
