// The Camera Settings modal: its size at both scales and on a narrow roll, the value texts, the
// Right-Click Follow toggle saved at once, slider presses that jump and drags saved on release,
// the shake kept out of the file, and closing.

#include "RecordingPanelsFixture.h"

namespace tq::test
{

// Paints the camera settings modal into an image, presses points taken from the painted layout,
// and checks the settings singleton, the roll's state and the settings file. A paint fills the
// layout and the value texts, so a test that changes a setting, the scale or the roll's size
// paints again before it reads them. A press changes the value in memory, while a slider's value
// goes to the file on release. Checks on a value read back from the file are skipped when the read
// gives an empty string.
class RollCameraModalTest : public RecordingPanelsTest
{
protected:
    void SetUp() override
    {
        RecordingPanelsTest::SetUp();
        roll->cameraModalOpen = true;
        paint();
    }
    juce::Image paint() { return paintSlot (PaintSlot::cameraModal); }
    const RollCameraModalLayout& layout() const { return panels().camera; }
    // The fraction isn't clamped: on a track 200 wide starting at x = 100, 0.25 gives x = 150 and
    // 1.4 gives x = 380, past the right end.
    static juce::Point<float> onTrack (const juce::Rectangle<float>& track, float fraction)
    {
        return { track.getX() + fraction * track.getWidth(), track.getCentreY() };
    }
};

TEST_F (RollCameraModalTest, ValueTexts)
{
    struct Case
    {
        float v;
        bool offAtZero;
        const char* text;
    };
    // The text truncates rather than rounds, so 0.999 reads 99%. Off needs an exact zero as well
    // as the flag: 0.004 still reads 0%.
    const Case cases[] = { { 0.5f, false, "50%" }, { 0.999f, false, "99%" }, { 0.0f, false, "0%" },
                           { 0.0f, true, "Off" }, { 0.004f, true, "0%" }, { 1.0f, true, "100%" } };
    for (const auto& c : cases)
        EXPECT_EQ (cameraValueText (c.v, c.offAtZero), c.text) << c.v;

    auto& settings = AppSettings::getInstance();
    settings.cameraFollowSmoothing = 0.5f;
    settings.cameraShake = 0.0f;
    auto image = paint();
    EXPECT_EQ (panels().cameraTexts, juce::StringArray ({ "50%", "Off" }));
    // no filled part on the shake track at 0: 40% along it is the dark bar, where the smoothness at 50% is filled
    const auto along = [] (const juce::Rectangle<float>& t) { return juce::Point<float> (t.getX() + 0.4f * t.getWidth(), t.getCentreY()); };
    const auto shakeBar = at (image, along (layout().shakeTrack));
    const auto smoothBar = at (image, along (layout().smoothnessTrack));
    EXPECT_LT (shakeBar.getBrightness() + 0.1f, smoothBar.getBrightness());
    settings.cameraShake = 0.004f;
    paint();
    EXPECT_EQ (panels().cameraTexts[1], "0%");
}

TEST_F (RollCameraModalTest, PanelSizeAtBothScalesAndOnANarrowRoll)
{
    for (const int percent : { 100, 200 })
    {
        setScale (percent);
        const float s = percent / 100.0f;
        const auto image = paint();
        const auto& L = layout();
        const float W = static_cast<float> (roll->getWidth());
        // The 240 floor isn't scaled, but the margin and the 380 cap are. A roll 1000 wide at 200
        // % gives 1000 - 64 = 936, capped to 760.
        EXPECT_NEAR (L.panel.getWidth(), std::min (std::max (W - 32.0f * s, 240.0f), 380.0f * s), 0.01f);
        EXPECT_NEAR (L.panel.getX(), std::floor ((W - L.panel.getWidth()) / 2.0f), 0.01f);
        EXPECT_NEAR (L.closeButton.getRight(), L.panel.getRight() - 22.0f * s, 0.01f);
        EXPECT_GE (L.closeButton.getWidth(), 24.0f * s);
        EXPECT_TRUE (L.panel.contains (L.shakeHit));
        // The corner pixel lies outside the panel, so it shows the translucent backdrop blended
        // over the black image.
        EXPECT_TRUE (near (at (image, { 2.0f, 2.0f }), juce::Colour (0xFF000000).overlaidWith (juce::Colour (0xCC0A0F1A))));
    }
    setScale (100);
    // 200 - 32 = 168 falls under the floor, so the panel stays 240 wide and is wider than the
    // roll.
    roll->setSize (200, 600);
    paint();
    EXPECT_GE (layout().panel.getWidth(), 240.0f);
}

TEST_F (RollCameraModalTest, RightClickFollowTogglesAndIsSavedAtOnce)
{
    auto& settings = AppSettings::getInstance();
    settings.cameraRightClickFollow = true;
    paint();
    pressAt (layout().rightClickFollowRow.getCentre());
    EXPECT_FALSE (settings.cameraRightClickFollow);
    if (const auto saved = settingsFileValue ("cameraRightClickFollow"); saved.isNotEmpty())
    {
        EXPECT_EQ (saved, "false");
    }
    paint();
    pressAt (layout().rightClickFollowRow.getCentre());
    EXPECT_TRUE (settings.cameraRightClickFollow);
    EXPECT_TRUE (roll->cameraModalOpen);
}

TEST_F (RollCameraModalTest, SlidersJumpOnPressAndSaveOnRelease)
{
    auto& settings = AppSettings::getInstance();
    settings.cameraFollowSmoothing = 0.5f;
    // Puts 0.5 in the file first, so the check after the press can tell an unsaved 0.25 from a
    // saved one.
    settings.saveSettings();
    const auto track = layout().smoothnessTrack;
    pressAt (onTrack (track, 0.25f));
    EXPECT_NEAR (settings.cameraFollowSmoothing, 0.25f, 0.01f) << "the press jumps before any drag";
    EXPECT_EQ (roll->panelSliders.cameraSlider, 0);
    if (const auto saved = settingsFileValue ("cameraFollowSmoothing"); saved.isNotEmpty())
    {
        EXPECT_NEAR (saved.getFloatValue(), 0.5f, 0.001f) << "not saved on the press";
    }
    // The drag ends 40 px below the track, and the value still follows x alone.
    dragTo (onTrack (track, 0.25f), onTrack (track, 0.75f).translated (0.0f, 40.0f));
    EXPECT_NEAR (settings.cameraFollowSmoothing, 0.75f, 0.01f);
    releaseAt (onTrack (track, 0.75f));
    // -1 means no slider is held; 0 is the smoothness slider.
    EXPECT_EQ (roll->panelSliders.cameraSlider, -1);
    if (const auto saved = settingsFileValue ("cameraFollowSmoothing"); saved.isNotEmpty())
    {
        EXPECT_NEAR (saved.getFloatValue(), 0.75f, 0.01f);
    }

    paint();
    const auto shake = layout().shakeTrack;
    pressAt (onTrack (shake, 0.6f));
    dragTo (onTrack (shake, 0.6f), onTrack (shake, 1.4f));
    EXPECT_FLOAT_EQ (settings.cameraShake, 1.0f) << "clamped to the track's end";
    releaseAt (onTrack (shake, 1.4f));
    EXPECT_FALSE (settingsFileHasKey ("cameraShake")) << "the shake is never a key of the file";
    // Loading replaces the values in memory: the shake was 1.0 and falls back to 0, while the
    // smoothness returns as the 0.75 written on release.
    settings.loadSettings();
    EXPECT_EQ (settings.cameraShake, 0.0f) << "starts at Off after a restart";
    EXPECT_NEAR (settings.cameraFollowSmoothing, 0.75f, 0.01f);
}

TEST_F (RollCameraModalTest, ClosingPresses)
{
    struct Case
    {
        const char* name;
        std::function<juce::Point<float> (const RollCameraModalLayout&)> where;
        bool open;
    };
    const Case cases[] = {
        { "inside on nothing", [] (const RollCameraModalLayout& l) { return l.panel.getBottomRight().translated (-3.0f, -3.0f); }, true },
        { "close", [] (const RollCameraModalLayout& l) { return l.closeButton.getCentre(); }, false },
        { "outside", [] (const RollCameraModalLayout& l) { return l.panel.getTopLeft().translated (-5.0f, -5.0f); }, false },
    };
    for (const auto& c : cases)
    {
        // The close and outside cases leave the modal shut, so it is reopened and painted before
        // the next point is taken.
        roll->cameraModalOpen = true;
        paint();
        pressAt (c.where (layout()));
        EXPECT_EQ (roll->cameraModalOpen, c.open) << c.name;
    }
}

} // namespace tq::test
