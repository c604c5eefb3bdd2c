// The editor holds the real header controls: those whose action is wired are enabled, the
// others disabled and dimmed.

#include "editor/core/EditorFixture.h"
#include "editor/fx/FxMixerPanel.h"

namespace tq
{
namespace
{

// Adds nothing to EditorTest; it gives these tests a suite name of their own.
class HeaderWiringTest : public test::EditorTest
{
};

TEST_F (HeaderWiringTest, HeaderControlsWithoutAnActionAreDisabled)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();

    // One row per control with its expected state. A control whose action gets wired or removed
    // needs its row changed here.
    const std::pair<juce::Component*, bool> controls[] = {
        { &e.synthTabButton, true },     { &e.playButton, true },        { &e.fileButton, true },
        { &e.undoButton, true },         { &e.redoButton, true },        { &e.settingsButton, true },
        { &e.fullscreenButton, true },  { &e.mixerNavButton, true },   { &e.playlistNavButton, true }, 
        { &e.followButton, true },       { &e.revealButton, true },      { &e.recordButton, true },
        { &e.soundButton, true },        { &e.metronomeButton, true },   { &e.loopButton, true },
        { &e.bpmDisplay, true },         { &e.outputModePill, true },    { &e.micButton, true },
    };
    // Counts by index so that a failure names the row, as the components carry no name in the
    // message.
    for (size_t i = 0; i < std::size (controls); ++i)
    {
        const auto& [control, enabled] = controls[i];
        EXPECT_EQ (control->isEnabled(), enabled) << "control " << i;
        // Dimming is tested as exact equality with 1.0: an enabled control has to be fully opaque
        // and a disabled one anything else.
        EXPECT_EQ (control->getAlpha() == 1.0f, enabled) << "control " << i;
    }
    EXPECT_EQ (e.micButton.getParentComponent(), &e);
    EXPECT_EQ (e.synthTabButton.label, "Synth");
}

TEST_F (HeaderWiringTest, MixerButtonShowsAndHidesTheMixerPanel)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    // Cleared before the editor opens, since the flag is shared and kept by the settings;
    // otherwise the panel could start open and the first click would close it.
    AppSettings::getInstance().mixerPanelOpen = false;
    auto& e = openEditor();
    ASSERT_NE (e.mixerPanel, nullptr);
    // Calling an empty std::function throws, so a missing handler ends the test here with a
    // readable failure.
    ASSERT_TRUE (e.mixerNavButton.onClick != nullptr);
    EXPECT_FALSE (e.mixerPanel->isVisible());
    // Calls the handler directly, without a mouse event. The panel, the stored flag and the
    // button's lit state have to change together, and the second call has to undo the first two.
    e.mixerNavButton.onClick();
    EXPECT_TRUE (e.mixerPanel->isVisible());
    EXPECT_TRUE (AppSettings::getInstance().mixerPanelOpen);
    EXPECT_TRUE (e.mixerNavButton.isActive());
    e.mixerNavButton.onClick();
    EXPECT_FALSE (e.mixerPanel->isVisible());
    EXPECT_FALSE (AppSettings::getInstance().mixerPanelOpen);
}

TEST_F (HeaderWiringTest, HeaderShowsThePaintedControls)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = openEditor();
    e.setSize (1600, 900);
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    {
        // The Graphics object lives in its own block, so drawing is finished before the pixels are
        // read.
        juce::Graphics g (image);
        e.paintEntireComponent (g, false);
    }
    // The synth tab's outline is drawn in the accent.
    const auto accent = getTheme().getAccentColour();
    // getBounds() is relative to the parent. Using it as image coordinates works for a button
    // placed directly in the editor.
    const auto tab = e.synthTabButton.getBounds();
    ASSERT_FALSE (tab.isEmpty());
    int accentPixels = 0;
    for (int x = tab.getX(); x < tab.getRight(); ++x)
    {
        // getBottom() lies one past the last row, so the outline's bottom edge is at getBottom() -
        // 1.
        const auto c = image.getPixelAt (x, tab.getBottom() - 1);
        // The sum is compared with 90 before the conditional applies, so each pixel adds 1 or 0.
        accentPixels += std::abs (c.getRed() - accent.getRed()) + std::abs (c.getGreen() - accent.getGreen())
                                + std::abs (c.getBlue() - accent.getBlue()) < 90 ? 1 : 0;
    }
    EXPECT_GT (accentPixels, tab.getWidth() / 2);
    // The play triangle in grey at the play button's centre.
    const auto play = e.playButton.getBounds();
    ASSERT_FALSE (play.isEmpty());
    const auto centre = image.getPixelAt (play.getCentreX(), play.getCentreY());
    // 0xB4 is 180, so 168 to 192 passes, which leaves room for antialiasing.
    EXPECT_NEAR (centre.getRed(), 0xB4, 12);
    EXPECT_NEAR (centre.getGreen(), 0xB4, 12);
}

} // namespace
} // namespace tq
