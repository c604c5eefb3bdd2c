// The eyedropper's read of the screen under a point, against a window of a known colour on
// the test run's X display, and the playhead picture chooser's result.

#include "pianoroll/core/RollFixture.h"

#include "platform/AppFolders.h"
#include "support/ColourSwatch.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/ScratchTempFile.h"

namespace tq::test
{
namespace
{

using Swatch = ColourSwatch;

} // namespace

TEST (RollEyedropper, ReadsAWindowOfKnownColourAtEachUiScale)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    PausedLeakCheck pausedLeakCheck;
    ForgivingXErrors forgiving;
    auto& settings = AppSettings::getInstance();
    // The getter gives a factor and the setter takes a percentage. Rounding keeps a factor just
    // under a whole percentage from being restored one too low.
    const int savedScale = static_cast<int> (std::lround (settings.getUiScale() * 100.0f));
    for (const int scale : { 100, 200 })
    {
        SCOPED_TRACE (scale);
        settings.setUiScalePercent (scale);
        const float s = settings.getUiScale();
        // Each scale has its own green value, so a picture of the previous window still on the
        // screen cannot pass for the new one.
        const juce::Colour colour (0xff, static_cast<juce::uint8> (scale == 100 ? 0x40 : 0x20), 0x80);
        Swatch swatch (colour);
        swatch.setBounds (60, 60, juce::roundToInt (120 * s), juce::roundToInt (90 * s));
        swatch.addToDesktop (0);
        swatch.setVisible (true);
        // The point scales with the window: (40, 30) in 120 x 90 at 100 percent, (80, 60) in 240 x
        // 180 at 200 percent.
        const juce::Point<float> inside (40.0f * s, 30.0f * s);
        juce::Colour read;
        // The window is on the screen once the server has drawn it.
        for (int i = 0; i < 100 && ! (sampleScreenColour (swatch, inside, read) && read == colour); ++i)
        {
            // Repaints and lets messages run for 20 ms between reads, for about two seconds at
            // most. If the colour never appears, the comparison after the loop reports the last
            // one read.
            swatch.repaint();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        EXPECT_EQ (read.getARGB(), colour.getARGB());
        EXPECT_FALSE (sampleScreenColour (swatch, { -100000.0f, 10.0f }, read)) << "off the screen";
        swatch.removeFromDesktop();
    }
    // The scale belongs to the application settings and would otherwise carry over into later
    // tests.
    settings.setUiScalePercent (savedScale);
}

TEST_F (RollTest, PlayheadPictureChoiceTakesOnlyAnExistingFile)
{
    const tq::test::ScratchTempFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());
    auto& settings = AppSettings::getInstance();
    // Both the setting and the loaded picture start empty, so a rejected choice that touched
    // either would show.
    settings.playheadImageFile = {};
    roll->playheadPicture.clear();
    // An empty file, a folder and a path with nothing behind it: being a valid path is not enough,
    // it has to be a file that exists.
    for (const auto& ignored : { juce::File(), folder, folder.getChildFile ("missing.png") })
    {
        roll->onPlayheadImageChosen (ignored);
        EXPECT_TRUE (settings.playheadImageFile.isEmpty());
        EXPECT_TRUE (roll->playheadPicture.isEmpty());
    }
    const auto picture = folder.getChildFile ("head.svg");
    ASSERT_TRUE (picture.replaceWithText (
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"20\"><rect width=\"10\" height=\"20\" fill=\"red\"/></svg>"));
    roll->onPlayheadImageChosen (picture);
    // Only the file name is stored. The copy itself is in the Playhead folder of the application
    // data, so the picture does not depend on the user's original.
    EXPECT_EQ (settings.playheadImageFile, "head.svg") << "stored as a copy";
    EXPECT_TRUE (platform::getApplicationDataFolder().getChildFile ("Playhead/head.svg").existsAsFile());
    EXPECT_FALSE (roll->playheadPicture.isEmpty());
    roll->clearPlayheadImage();
    folder.deleteRecursively();
}

} // namespace tq::test
