// The real standalone program under a window manager on screens of three sizes, started at
// each UI scale a user may have chosen, with the window size saved on a larger screen, and
// then maximised: the window, frame included, stays inside the screen, and the header's outer
// controls, the tool strip and the bottom bar are drawn inside the window.

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include "SavedProcessorState.h"

#include <gtest/gtest.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"

#include <memory>

namespace
{

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly

// The processor's state of an earlier session (so no first-run question covers the window),
// its editor saved at 1900 x 1150.
juce::MemoryBlock earlierSession()
{
    return tq::test::savedProcessorState ([] (tq::TonquillAudioProcessor& processor)
    {
        processor.editorW = 1900;
        processor.editorH = 1150;
        processor.outputModeChosen.store (true);
    });
}

void writeEarlierSession (const juce::File& home, const juce::MemoryBlock& state)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tonquill";
    options.filenameSuffix = ".settings";
    home.getChildFile (".Tonquill").createDirectory();
    juce::PropertiesFile settings (home.getChildFile (".Tonquill/Tonquill.settings"), options);
    settings.setValue ("filterState", state.toBase64Encoding());
    ASSERT_TRUE (settings.saveIfNeeded());
}

// Pixels of a region brighter than the dark panels: an icon, a label or a button's edge.
int inkIn (const tq::test::XTestDisplay::Picture& picture, juce::Rectangle<int> region)
{
    int ink = 0;
    const auto r = region.getIntersection ({ picture.width, picture.height });
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
        {
            const auto p = picture.at (x, y);
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 330)
                ++ink;
        }
    return ink;
}

class StandaloneScreenFit : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneScreenFit() : StandaloneUnderManagerTest ("tq-screen-fit-", "standalone-screen-fit") {}
};

TEST_F (StandaloneScreenFit, TheWindowAndItsControlsStayOnEveryScreenAtEveryScale)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    struct Screen
    {
        int width, height;
        std::vector<std::pair<int, int>> scales;  // chosen, shown
    };
    const Screen screens[] = { { 1366, 768, { { 100, 100 }, { 125, 125 }, { 150, 150 }, { 175, 175 }, { 200, 175 } } },
                               { 1920, 1080, { { 100, 100 }, { 150, 150 }, { 200, 200 } } },
                               { 2560, 1440, { { 100, 100 }, { 200, 200 } } } };
    const auto session = earlierSession();
    for (const auto& screen : screens)
    {
        const auto size = std::to_string (screen.width) + "x" + std::to_string (screen.height);
        SCOPED_TRACE (size);
        tq::test::PrivateDesk desk (dir, size + "x24");
        ASSERT_EQ (desk.fault(), "");
        auto& input = desk.input;
        const auto area = input.screenArea();
        ASSERT_EQ (area, juce::Rectangle<int> (screen.width, screen.height));
        for (const auto& scales : screen.scales)
        {
            const int chosen = scales.first, shown = scales.second;
            SCOPED_TRACE (std::to_string (chosen) + " %");
            desk.home.deleteRecursively();
            tq::test::writeSeenUserSettings (desk.home, { { "uiScale", chosen } });
            writeEarlierSession (desk.home, session);
            tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {}, desk.environment (dir), dir.child ("program.out"));
            ASSERT_TRUE (program.started());
            const auto window = tq::test::deskMainWindow (desk, program, kWindowWaitMs, kWindowWaitMs);
            ASSERT_NE (window.window, 0u) << "no settled window";
            const auto step = juce::String (size) + "-" + juce::String (chosen);

            const auto check = [&] (const tq::test::XTestInput::Found& shownWindow, const juce::String& name)
            {
                // The frame's one-pixel border may sit on the screen's edge.
                const auto frame = input.screenBoundsOf (input.frameOf (shownWindow.window));
                EXPECT_TRUE (area.contains (shownWindow.bounds)) << "the window " << shownWindow.bounds.toString();
                EXPECT_TRUE (area.expanded (1).contains (frame)) << "its frame " << frame.toString();
                const float s = static_cast<float> (shown) / 100.0f;
                const auto k = [s] (float v) { return static_cast<int> (v * s); };
                EXPECT_GE (shownWindow.bounds.getWidth(), std::min (k (600.0f), screen.width - 8)) << "the smallest window at the scale shown";

                // The window shows the editor whole: the outer header buttons at its right edge,
                // the logo at its left, the tool strip down its right side and the bottom bar.
                const auto picture = desk.x.grab (shownWindow.window);
                ASSERT_TRUE (picture.has_value());
                keepPicture (*picture, name);
                const int w = picture->width, h = picture->height, btn = k (28.0f), btnY = (k (48.0f) - btn) / 2;
                const juce::Rectangle<int> fullscreen (w - k (10.0f) - btn, btnY, btn, btn);
                const auto gear = fullscreen.translated (-btn - k (4.0f), 0);
                const std::pair<const char*, juce::Rectangle<int>> regions[] = {
                    { "the full-screen button", fullscreen },
                    { "the gear", gear },
                    { "the logo", { 0, 0, k (60.0f), k (48.0f) } },
                    { "the tool strip", { w - k (48.0f), k (110.0f), k (48.0f), k (200.0f) } },
                    { "the bottom bar", { 0, h - k (30.0f), w, k (30.0f) } },
                };
                for (const auto& [what, region] : regions)
                    EXPECT_GT (inkIn (*picture, region), 6) << what << " at " << region.toString() << " is not drawn; picture "
                                                            << name << ".png";
            };
            check (window, step);

            // Maximised by the window manager, the window still shows the editor whole.
            input.askToMaximise (window.window);
            tq::test::waitFor ([&]
                               {
                                   const auto now = tq::test::mainWindowOf (input.windowsOf (static_cast<long> (program.getPid())));
                                   return now.window != 0 && now.bounds != window.bounds;
                               },
                               10000, program);
            const auto after = tq::test::deskMainWindow (desk, program, kWindowWaitMs, kWindowWaitMs);
            ASSERT_NE (after.window, 0u);
            check (after, step + "-maximised");
            program.signal (SIGTERM);
            program.wait (20000);
        }
    }
#endif
}

} // namespace
