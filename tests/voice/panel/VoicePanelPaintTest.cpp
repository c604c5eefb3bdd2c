// The panel painted into an image at scales 1 and 2: the selected tab, the source switch, the
// MONITOR and RECORD toggles, the card header dots and the OUT page's capture boxes; and the
// texts of the status line, the Pitch header and the time formats.

#include "VoicePanelRig.h"

#include "app/Theme.h"
#include "voice/panel/VoicePanelText.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using testpanel::RigHost;

// A file source that yields no samples. The source-switch test lends its address to the recorder,
// so the pointer has to be cleared before the object goes out of scope.
struct SilentFile : InputRecorder::FileSource
{
    int readFileBlock (float*, int) noexcept override { return 0; }
    bool isFileMonitorMuted() const noexcept override { return true; }
};

// Each TEST_P opens a fresh panel at the parameter's scale. ScaledPanel declares gui, host and p
// in that order, so the panel goes first, then the host it refers to, and the JUCE initialiser
// last.
class VoicePanelPaint : public ::testing::TestWithParam<float>, protected testpanel::ScaledPanel
{
protected:
    // Passes false for standalone, so these images show the plug-in build's panel.
    void SetUp() override { open (GetParam(), false); }

    // JUCE gives transparent black for a point outside the image, whereas shot() fills with opaque
    // black first. A probe that falls off the image therefore reads differently from unpainted
    // panel.
    static juce::Colour at (const juce::Image& im, juce::Point<int> pt) { return im.getPixelAt (pt.x, pt.y); }
    // Takes the point from the toggle's own laid-out area, so the same probe serves both scales
    // and follows the toggle if the layout moves it.
    static juce::Point<int> dotOf (const juce::Rectangle<int>& toggle, const VoiceSettingsComponent& panel)
    {
        return { toggle.getX() + panel.sc (13.0f), toggle.getCentreY() };
    }
};

TEST_P (VoicePanelPaint, TheShownTabRunsIntoThePage)
{
    // Two tabs are tried in turn on the same panel, so the second pass also proves that tab 0 goes
    // back to the unlit colour once tab 4 is shown.
    for (const int tab : { 0, 4 })
    {
        p->setVoiceTab (tab);
        const auto im = shot();
        for (int i = 0; i < numVoiceTabs; ++i)
        {
            const auto b = p->tabButtons[static_cast<size_t> (i)].getBounds();
            // Probes a quarter of the way across and 2 pixels above the lower edge, where the
            // button meets the page: the shown tab must have 0xff0f0f14 there and the other tabs
            // 0xff0a0a10.
            const auto pixel = at (im, { b.getX() + b.getWidth() / 4, b.getBottom() - 2 });
            EXPECT_EQ (pixel, juce::Colour (i == tab ? 0xff0f0f14 : 0xff0a0a10)) << "tab " << i << " with " << tab;
        }
    }
}

TEST_P (VoicePanelPaint, MonitorAndRecordDotsShowTheirState)
{
    const auto accent = getTheme().getAccentColour();
    for (const bool on : { false, true })
    {
        // The flags are written straight into the host's state with no tick or layout in between,
        // so the paint itself has to read them. When on, the dots differ, MONITOR in the theme's
        // accent and RECORD in a fixed red, so swapped dots would fail.
        host.state.monitorOn = on;
        host.state.recordOn = on;
        const auto im = shot();
        EXPECT_EQ (at (im, dotOf (p->layoutState.monitorToggleArea, *p)), on ? accent : juce::Colour (0xff3a3a48));
        EXPECT_EQ (at (im, dotOf (p->layoutState.recordToggleArea, *p)), on ? juce::Colour (0xffef4444) : juce::Colour (0xff3a3a48));
    }
}

TEST_P (VoicePanelPaint, TheSourceSwitchLightsTheChosenSegment)
{
    // A copy, taken before the layout runs again below. Both images are probed at these same
    // points, so the test relies on the switch keeping its place when the source changes.
    const auto sw = p->layoutState.sourceSwitchArea;
    const auto probe = [&] (int segment) {
        const auto seg = segmentArea (sw, segment, 2);
        return juce::Point<int> (seg.getX() + 3, seg.getY() + 3);
    };
    auto im = shot();
    // No colour is named here: with no file source set the mic segment is the lit one, and its
    // pixel and the file segment's are kept to be compared once the source has changed.
    const auto micLit = at (im, probe (0)), fileDark = at (im, probe (1));
    EXPECT_NE (micLit, fileDark);

    SilentFile file;
    host.recorder.setFileSource (&file);
    // The recorder was given its source behind the panel's back and no tick runs here, so the
    // layout is run by hand before the play button and the waveform area are checked.
    p->resized();
    im = shot();
    EXPECT_EQ (at (im, probe (1)), micLit);
    EXPECT_EQ (at (im, probe (0)), fileDark);
    EXPECT_TRUE (p->frame.filePlayButton.isVisible());
    EXPECT_FALSE (p->layoutState.waveformArea.isEmpty());
    // The recorder lives in the fixture and outlasts the local file, so its pointer is cleared
    // here. The checks above are EXPECTs, which let the test reach this line even when one fails.
    host.recorder.setFileSource (nullptr);
}

TEST_P (VoicePanelPaint, CardDotsFollowTheTab)
{
    const auto accent = getTheme().getAccentColour();
    const auto dot = [this] (juce::Rectangle<int> card) {
        return juce::Point<int> (card.getX() + p->sc (6.0f) + p->sc (5.0f) / 2, card.getY() + p->sc (17.0f) / 2);
    };
    // The three flags say which card header should carry the accent dot on that tab: 1 lights
    // audio, 4 vowel, 6 pitch and 0 none of them.
    struct Case { int tab; bool audio, vowel, pitch; };
    for (const auto c : { Case { 1, true, false, false }, Case { 4, false, true, false }, Case { 6, false, false, true },
                          Case { 0, false, false, false } })
    {
        p->setVoiceTab (c.tab);
        const auto im = shot();
        const auto& L = p->layoutState;
        // Compares "is it the accent" with the expected flag, so an unlit dot may have any other
        // colour.
        EXPECT_EQ (at (im, dot (L.audioCardArea)) == accent, c.audio) << c.tab;
        EXPECT_EQ (at (im, dot (L.vowelCardArea)) == accent, c.vowel) << c.tab;
        EXPECT_EQ (at (im, dot (L.pitchCardArea)) == accent, c.pitch) << c.tab;
    }
}

TEST_P (VoicePanelPaint, CaptureBoxesTintWhileActive)
{
    // Box 0 is chosen for monitoring only, box 1 for recording only and box 2 for neither, which
    // covers both ways of being active and the inactive case in one image.
    host.state.monitorChoices = { true, false, false };
    host.state.recordChoices = { false, true, false };
    p->setVoiceTab (6);
    const auto im = shot();
    const auto inner = [&] (size_t i) {
        const auto b = p->layoutState.outputBoxAreas[i];
        return at (im, { b.getRight() - 4, b.getBottom() - 4 });
    };
    // Either choice alone gives the same tint, so the colour tells active from inactive but not
    // monitor from record.
    EXPECT_EQ (inner (0), inner (1));
    EXPECT_NE (inner (0), inner (2));
    // The slack of 0.001 lets equal brightness through; this only rules out an active box that is
    // darker, while the line above proves that the colours differ.
    EXPECT_GT (inner (0).getPerceivedBrightness(), inner (2).getPerceivedBrightness() - 0.001f);
}

// Five tests at two scales make ten runs.
INSTANTIATE_TEST_SUITE_P (Scales, VoicePanelPaint, ::testing::Values (1.0f, 2.0f));

// The rows run from the highest priority to the lowest, and several set two conditions at once to
// prove which wins: feedback over receiving, side-chain over bus, version mismatch over two
// readers, two readers over receiving, rate mismatch over a live writer.
TEST (VoicePanelTexts, StatusLineTakesTheFirstConditionThatHolds)
{
    const juce::Colour green (0xff22c55e), yellow (0xffeab308), red (0xffef4444);
    // Dot and text are coloured apart: a green dot with red text means that signal arrives but
    // something is wrong with it.
    struct Case { VoiceInputFeed feed; bool feedback; juce::Colour dot, text; const char* message; };
    VoiceInputFeed mismatchAndTwo;
    mismatchAndTwo.busReceiving = true;
    mismatchAndTwo.busVersionMismatch = mismatchAndTwo.busSharedByTwoReaders = true;
    VoiceInputFeed both;
    both.sidechainActive = both.busReceiving = true;
    VoiceInputFeed two;
    two.busReceiving = two.busSharedByTwoReaders = true;
    VoiceInputFeed rate;
    rate.busWriterLive = rate.busRateMismatch = true;
    rate.busSampleRate = 44100.0;
    VoiceInputFeed receiving;
    receiving.busReceiving = true;
    VoiceInputFeed live;
    live.busWriterLive = true;
    VoiceInputFeed silent;
    silent.dawInputSilent = true;
    const Case cases[] = {
        { receiving, true, green, red, "Feedback suppressed - pause singing to reset" },
        { both, false, green, green, "Receiving from the DAW's side-chain" },
        { mismatchAndTwo, false, green, red, "Reinstall Tonquill - Audio Send version mismatch (the installer updates both)" },
        { two, false, green, red, "Two Tonquills reading bus C - each gets half the audio. Use one bus per instance" },
        { rate, false, yellow, yellow, "FX at 44.1k, host at 48.0k - pitch and timing will be wrong" },
        { receiving, false, green, green, "Receiving from Tonquill Audio Send" },
        { live, false, yellow, yellow, "Audio Send is live on bus C - waiting for the DAW input to go quiet" },
        { silent, false, yellow, yellow, "DAW input connected, no signal yet - hint" },
        { {}, false, yellow, yellow, "hint" },
    };
    for (const auto& c : cases)
    {
        // Bus index 2 must read as letter C, counting from A at 0. The 48000 is the host rate set
        // against the feed's 44100, and the hint shows up only in the last two rows, where nothing
        // is arriving.
        const auto line = voiceStatusLine (c.feed, c.feedback, 2, 48000.0, "hint");
        EXPECT_EQ (line.message, c.message);
        EXPECT_EQ (line.dot, c.dot) << c.message;
        EXPECT_EQ (line.text, c.text) << c.message;
    }
}

TEST (VoicePanelTexts, PitchHeaderLevelAndTimes)
{
    struct P { float out, target; const char* text; };
    // The sung note wins over the target, so 61 with target 70 reads C#5; an output of -1 or 0
    // falls back to the target. Cents are taken from the nearest note: 59.93 is 60 less 7 cents,
    // 59.45 is 59 plus 45, and 69.004 rounds to 0 cents, which drops the suffix.
    for (const auto c : { P { 69.12f, -1.0f, "A5 +12c" }, P { 69.004f, -1.0f, "A5" }, P { -1.0f, 60.0f, "C5" },
                          P { 0.0f, 59.93f, "C5 -7c" }, P { -1.0f, 59.45f, "B4 +45c" }, P { -1.0f, -1.0f, "--" }, P { 61.0f, 70.0f, "C#5" } })
        EXPECT_EQ (pitchHeaderText (c.out, c.target), c.text);
    EXPECT_EQ (voiceNoteName (60), "C5");

    struct T { double s; const char* text; };
    // Rounding to tenths has to carry into the minutes: 59.96 s becomes 1:00.0, not 0:60.0.
    for (const auto c : { T { 65.3, "1:05.3" }, T { 59.96, "1:00.0" }, T { 0.0, "0:00.0" }, T { 600.04, "10:00.0" } })
        EXPECT_EQ (formatMinutesSeconds (c.s), c.text);
    EXPECT_EQ (formatMilliseconds (12.5), "12.5 ms");

    // 20 * log10 (0.0707946) is -23.0. The same level with the flag off, or a level as low as
    // 1.0e-6 (-120 dB), gives dashes instead.
    EXPECT_EQ (audioLevelText (0.0707946f, true), "-23 dB");
    EXPECT_EQ (audioLevelText (0.0707946f, false), "--");
    EXPECT_EQ (audioLevelText (1.0e-6f, true), "--");

    EXPECT_EQ (captureStateText (true, true), "Both");
    EXPECT_EQ (captureStateText (false, false), "Off");
    // Ten pixels in three segments give widths 3, 3 and 4: the last one takes the remainder, so no
    // gap is left at the right edge.
    EXPECT_EQ (segmentArea ({ 0, 0, 10, 5 }, 2, 3).getWidth(), 4);
    EXPECT_EQ (segmentArea ({ 0, 0, 10, 5 }, 1, 3), juce::Rectangle<int> (3, 0, 3, 5));
    // An index outside 0 to 7 is clamped to the nearest end, A or H.
    EXPECT_EQ (voiceBusLetterFor (-3), 'A');
    EXPECT_EQ (voiceBusLetterFor (9), 'H');
}

} // namespace
} // namespace tq
