// The panel in a real window under the X server, over a recorder whose analysis thread feeds
// the tracker: clicks through the window switch tabs, a sox tone pushed in lights the Audio and
// Pitch card readouts, and closing the window mid-calibration leaves the run idle.

#include "VoicePanelRig.h"

#include "app/Theme.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"
#include "voice/VoiceSignals.h"
#include "voice/capture/CaptureWaits.h"
#include "voice/panel/VoicePanelText.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using testpanel::RigHost;
using testpanel::clickThroughWindow;

using test::settleUntil;

// Pixels of the band near the accent colour: a lit card readout.
int accentPixels (const juce::Image& im, juce::Rectangle<int> band)
{
    // A pixel counts when red, green and blue are each less than 40 away from the accent, so
    // smoothed text edges can count while a colour far off in one channel does not.
    const auto accent = getTheme().getAccentColour();
    int n = 0;
    for (int y = band.getY(); y < band.getBottom(); ++y)
        for (int x = band.getX(); x < band.getRight(); ++x)
        {
            const auto c = im.getPixelAt (x, y);
            if (std::abs (c.getRed() - accent.getRed()) < 40 && std::abs (c.getGreen() - accent.getGreen()) < 40
                && std::abs (c.getBlue() - accent.getBlue()) < 40)
                ++n;
        }
    return n;
}

// The X error handling is declared first, so it is in place before JUCE starts and stays until
// after JUCE has shut down. Members are built before SetUp runs, so they already exist when a test
// is skipped for want of a display.
class VoicePanelWindow : public ::testing::Test
{
protected:
    void SetUp() override { TQ_SKIP_WITHOUT_DISPLAY(); }

    test::ForgivingXErrors forgiving;
    juce::ScopedJuceInitialiser_GUI gui;
    RigHost host;
};

TEST_F (VoicePanelWindow, ClicksSwitchTabsAndAToneLightsTheReadouts)
{
    ASSERT_TRUE (host.recorder.startCapture (48000.0, true));
    host.tracker.beginTake (48000.0, static_cast<int> (host.recorder.analysisHop.load()), 48.0, [] (const juce::MidiMessage&) {});
    // The consumer is set before any audio is pushed, so no frame of the tone is missed. It holds
    // a pointer to the fixture and must be cleared before the test ends.
    host.recorder.setFrameConsumer ([this] (const PitchTracker::Frame& f) { host.tracker.processFrame (f); });

    auto panel = std::make_unique<VoiceSettingsComponent> (host);
    panel->setTopLeftPosition (40, 40);
    panel->addToDesktop (0);
    panel->setVisible (true);
    // The window system shows a window in its own time. Clicks sent through the window need it to
    // exist and be showing first.
    ASSERT_TRUE (settleUntil ([&] { return panel->getPeer() != nullptr && panel->isShowing(); }));

    // Tab 2 comes last because the readout checks below need the panel to stay there.
    for (const int tab : { 3, 6, 2 })
    {
        clickThroughWindow (*panel, panel->tabButtons[static_cast<size_t> (tab)]);
        EXPECT_TRUE (settleUntil ([&] { return panel->getCurrentTab() == tab; })) << tab;
    }
    ASSERT_EQ (panel->getCurrentTab(), 2);  // TRACK: no card is selected, so no header dot is lit

    // The band is the top 17 scaled pixels of a card, less 17 on the left where the header dot
    // sits, so accent pixels counted here come from the readout and not the dot.
    const auto headerBand = [&] (juce::Rectangle<int> card) {
        return card.withHeight (panel->sc (17.0f)).withTrimmedLeft (panel->sc (6.0f) + panel->sc (11.0f));
    };
    // This paints the panel straight into an image, so the result shows the state at the moment of
    // the call and does not depend on when the window repaints.
    auto image = [&] {
        juce::Image im (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
        juce::Graphics g (im);
        panel->paintEntireComponent (g, false);
        return im;
    };
    const auto before = image();
    EXPECT_EQ (accentPixels (before, headerBand (panel->layoutState.pitchCardArea)), 0);
    EXPECT_EQ (accentPixels (before, headerBand (panel->layoutState.audioCardArea)), 0);

    test::TempFolder dir ("tq-voicepanel-");
    const auto tone = testvoice::soxSignal (dir, 48000.0, { "synth", "1.5", "sine", "440", "vol", "0.5" });
    ASSERT_GT (tone.size(), 48000u);
    // Whole blocks of 512 are pushed and a shorter tail is dropped: 1.5 s is 72000 samples, so 140
    // blocks go in and the last 320 samples do not.
    for (size_t at = 0; at + 512 <= tone.size(); at += 512)
    {
        const float* channels[] = { tone.data() + at };
        host.recorder.pushInput (channels, 1, 512);
    }
    // Frames are handled on the analysis thread. Without this wait the values read below could
    // still be those from before the tone.
    test::waitForAnalysis (host.recorder);

    // The output pitch is used once it is above zero, otherwise the target pitch. Either must be
    // near 69, the MIDI note of 440 Hz.
    const float pitch = host.tracker.outputPitchOut.load() > 0.0f ? host.tracker.outputPitchOut.load() : host.tracker.targetPitchOut.load();
    EXPECT_NEAR (pitch, 69.0f, 0.3f);
    // Note 69 reads A5 here, so this panel's octave numbers put middle C at C5.
    EXPECT_EQ (pitchHeaderText (pitch, -1.0f).substring (0, 2), "A5");
    const auto after = image();
    EXPECT_GT (accentPixels (after, headerBand (panel->layoutState.pitchCardArea)), 0);
    EXPECT_GT (accentPixels (after, headerBand (panel->layoutState.audioCardArea)), 0);

    // The consumer is removed before the thread is stopped, and both happen while the tracker it
    // feeds is still alive.
    host.recorder.setFrameConsumer ({});
    host.recorder.stopAnalysis (2000);
}

TEST_F (VoicePanelWindow, ClosingMidCalibrationLeavesTheRunIdle)
{
    auto panel = std::make_unique<VoiceSettingsComponent> (host);
    panel->addToDesktop (0);
    panel->setVisible (true);
    ASSERT_TRUE (settleUntil ([&] { return panel->isShowing(); }));
    host.calibration.reset();
    // A non-zero state stands for a run in progress. The calibration belongs to the host, so it
    // can still be read after the panel is destroyed.
    host.calibration.state.store (1);
    // The condition never comes true, so this simply waits out its limit.
    settleUntil ([] { return false; }, 100);  // a few repaints with the calibration card up
    panel.reset();
    EXPECT_EQ (host.calibration.state.load(), 0);
    EXPECT_FALSE (host.calibration.isRunning());
}

// Counts paints and then draws as the base class does, so the button behaves as usual.
struct CountingGlyphButton : GlyphButton
{
    int paints = 0;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        ++paints;
        GlyphButton::paintButton (g, highlighted, down);
    }
};

TEST_F (VoicePanelWindow, AGlyphSetTwiceRepaintsOnce)
{
    CountingGlyphButton button;
    button.setBounds (60, 60, 26, 20);
    button.addToDesktop (0);
    button.setVisible (true);
    ASSERT_TRUE (settleUntil ([&] { return button.isShowing() && button.paints > 0; }));
    // Showing a window can bring several paints. They are left to die down first, or a late one
    // would be taken for the glyph's repaint.
    settleUntil ([] { return false; }, 100);
    const int settled = button.paints;

    button.setGlyph (GlyphButton::pause);
    ASSERT_TRUE (settleUntil ([&] { return button.paints > settled; }));
    settleUntil ([] { return false; }, 100);
    const int afterFirst = button.paints;
    // The same glyph again must not ask for a repaint. The wait is twice as long as the earlier
    // ones, giving an unwanted paint time to show up in the count.
    button.setGlyph (GlyphButton::pause);
    settleUntil ([] { return false; }, 200);
    EXPECT_EQ (button.paints, afterFirst);
}

} // namespace
} // namespace tq
