// The Visualizer window's cursors go with the window: a cursor still held when the framework
// shuts down (a static's, destroyed as the program or the plug-in's library unloads) opens the
// window system again on a new X connection and frees itself there. Run in a child process,
// which shuts the framework down.

#include "pianoroll/visualizer/Oscilloscope.h"

#include "app/AppSettings.h"
#include "editor/header/HeaderTestSupport.h"
#include "support/window/ShutdownProbe.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace tq::test
{
namespace
{

TEST (VisualizerShutdown, TheGripsResizeCursorGoesWithTheWindow)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            ShutdownProbe probe;
            {
                AppSettings::getInstance().uiScale = 100;
                Oscilloscope v (nullptr);
                v.setBounds (0, 0, 420, 220);
                juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
                {
                    juce::Graphics g (image);
                    v.paint (g);
                }
                v.mouseMove (mouseAt (v, v.hits.grip.getCentre(), {}));
                if (v.getMouseCursor() != juce::MouseCursor::BottomRightCornerResizeCursor)
                {
                    std::fputs ("the grip shows no resize cursor\n", stderr);
                    std::_Exit (2);
                }
            }
            probe.shutDownAndExit();
        },
        ::testing::ExitedWithCode (0), "");
}

} // namespace
} // namespace tq::test
