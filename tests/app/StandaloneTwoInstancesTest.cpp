// Two real standalone programs on one home, as a user runs them: the second, started without a
// file, runs as a second instance. A setting changed there (Quick Start's "Show on Startup" off)
// must survive the first instance's next settings write (its first save through the chooser,
// which remembers the sketch folder).

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"
#include "StandaloneModeCard.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace
{

using tq::test::XTestInput;
using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 60000;
constexpr std::uint32_t kAccent = 0x22C534;     // the default theme's accent: a ticked box

class StandaloneTwoInstances : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneTwoInstances() : StandaloneUnderManagerTest ("tq-two-instances-", "standalone-two-instances") {}
};

// Boxes (bounds in the picture) of 10 to 18 pixels a side filled with the accent colour, below
// the picture's middle: the ticked "Show on Startup" box of the open Quick Start panel.
std::vector<juce::Rectangle<int>> tickedBoxesIn (const tq::test::XTestDisplay::Picture& picture)
{
    std::vector<juce::Rectangle<int>> boxes;
    std::vector<bool> seen (static_cast<size_t> (picture.width * picture.height), false);
    const auto accentAt = [&] (int x, int y) { return (picture.at (x, y) & 0xFFFFFF) == kAccent; };
    for (int y = picture.height / 2; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            if (seen[static_cast<size_t> (y * picture.width + x)] || ! accentAt (x, y))
                continue;
            // The pixels of one colour joined to this one (four neighbours).
            juce::Rectangle<int> bounds (x, y, 1, 1);
            int count = 0;
            std::vector<juce::Point<int>> todo { { x, y } };
            seen[static_cast<size_t> (y * picture.width + x)] = true;
            while (! todo.empty())
            {
                const auto p = todo.back();
                todo.pop_back();
                ++count;
                bounds = bounds.getUnion ({ p.x, p.y, 1, 1 });
                for (const auto d : { juce::Point<int> (1, 0), juce::Point<int> (-1, 0), juce::Point<int> (0, 1), juce::Point<int> (0, -1) })
                {
                    const auto q = p + d;
                    if (q.x < 0 || q.y < picture.height / 2 || q.x >= picture.width || q.y >= picture.height)
                        continue;
                    const auto index = static_cast<size_t> (q.y * picture.width + q.x);
                    if (seen[index] || ! accentAt (q.x, q.y))
                        continue;
                    seen[index] = true;
                    todo.push_back (q);
                }
            }
            const auto w = bounds.getWidth(), h = bounds.getHeight();
            if (w >= 10 && w <= 18 && h >= 10 && h <= 18 && count * 2 >= w * h)
                boxes.push_back (bounds);
        }
    return boxes;
}

juce::var settingsOf (const juce::File& home)
{
    juce::var json;
    const auto file = tq::test::userConfigFolder (home).getChildFile ("Tonquill/settings.json");
    if (! juce::JSON::parse (file.loadFileAsString(), json).wasOk())
        return {};
    return json;
}

TEST_F (StandaloneTwoInstances, ASettingChangedInTheSecondSurvivesTheFirstsSave)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& x = desk.x;
    auto& input = desk.input;
    const auto& home = desk.home;
    // A user who has seen the news but keeps Quick Start on: it opens with each editor.
    tq::test::writeSeenUserSettings (home, { { "showQuickStartOnOpen", 1 } });
    const auto target = dir.child ("sketches").getChildFile ("first-song.tq");
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
    const auto environment = tq::test::userEnvironment (home, desk.runtime, dir.get(), desk.server.display());
    const auto keeper = [this] (tq::test::XTestDisplay& d, Window win, const juce::String& step) { keepPicture (d, win, step); };

    tq::test::Process first (TQ_STANDALONE_TONQUILL_PROGRAM, {}, environment, dir.child ("program.out"));
    ASSERT_TRUE (first.started());
    ASSERT_TRUE (waitFor ([&] { return input.managerRuns(); }, kStepWaitMs, first)) << "openbox did not start";
    const auto firstWindow = [&] { return tq::test::mainWindowOf (input.windowsOf (static_cast<long> (first.getPid()))); };
    ASSERT_TRUE (waitFor ([&] { return firstWindow().window != 0; }, kWindowWaitMs, first)) << "no window of the first";

    // The second: no file, so it runs beside the first rather than handing over to it.
    auto second = std::make_unique<tq::test::Process> (TQ_STANDALONE_TONQUILL_PROGRAM, std::vector<std::string> {},
                                                       environment, dir.child ("program.out"));
    ASSERT_TRUE (second->started());
    const long secondPid = static_cast<long> (second->getPid());
    ASSERT_TRUE (tq::test::chooseMpeOutputMode (desk, *second, "second", keeper));

    // Its Quick Start panel is open, "Show on Startup" ticked: one click clears it.
    XTestInput::Found w;
    std::vector<juce::Rectangle<int>> boxes;
    const bool ticked = waitFor ([&]
                                 {
                                     w = tq::test::mainWindowOf (input.windowsOf (secondPid));
                                     const auto picture = w.window != 0 ? x.grab (w.window) : std::nullopt;
                                     boxes = picture ? tickedBoxesIn (*picture) : std::vector<juce::Rectangle<int>> {};
                                     return boxes.size() == 1;
                                 },
                                 kStepWaitMs, *second);
    keepPicture (x, w.window, "second-3-quick-start");
    ASSERT_TRUE (ticked) << "no single ticked box in the second's Quick Start panel (" << boxes.size() << " found)";
    const auto box = boxes.front();
    input.click (w.bounds.getPosition() + box.getCentre());
    const bool cleared = waitFor ([&] { return settingsOf (home).hasProperty ("showQuickStartOnOpen")
                                               && ! static_cast<bool> (settingsOf (home)["showQuickStartOnOpen"]); },
                                  kStepWaitMs, *second);
    keepPicture (x, w.window, "second-4-show-on-startup-off");
    ASSERT_TRUE (cleared) << "the second's click did not turn \"Show on Startup\" off in the file";

    // The second goes (its window covered the first's); the first saves its sketch for the
    // first time through the chooser, which writes the settings from its own copy.
    second.reset();
    ASSERT_TRUE (tq::test::chooseMpeOutputMode (desk, first, "first", keeper));
    // A note drawn with the Pencil gives the roll the keyboard, as a user's first click does.
    const auto at = [&] { const auto b = firstWindow().bounds; return b.getPosition() + juce::Point<int> (b.getWidth() * 30 / 100, b.getHeight() * 40 / 100); };
    input.click (at());
    juce::Thread::sleep (600);  // past the double-click time
    input.press (XK_s, { XK_Control_L });
    XTestInput::Found chooser;
    const bool opened = waitFor ([&]
                                 {
                                     for (const auto& f : input.windowsOf (static_cast<long> (first.getPid())))
                                         if (f.window != firstWindow().window && f.bounds.getWidth() >= 200)
                                             chooser = f;
                                     return chooser.window != 0;
                                 },
                                 kStepWaitMs, first);
    keepPicture (x, firstWindow().window, "first-3-save-pressed");
    ASSERT_TRUE (opened) << "no save chooser";
    juce::Thread::sleep (500);  // the chooser lists its folder
    input.click ({ chooser.bounds.getCentreX(), chooser.bounds.getBottom() - 61 });
    input.type (target.getFullPathName().toStdString());
    input.press (XK_Return);
    juce::Thread::sleep (500);
    input.press (XK_Return);

    const auto folder = target.getParentDirectory().getFullPathName();
    const bool remembered = waitFor ([&] { return settingsOf (home)["lastSketchDirectory"].toString() == folder; },
                                     kStepWaitMs, first);
    keepPicture (x, firstWindow().window, "first-4-saved");
    ASSERT_TRUE (target.existsAsFile()) << "the sketch was not saved";
    ASSERT_TRUE (remembered) << "the first's save did not write the settings";
    const auto settings = settingsOf (home);
    EXPECT_FALSE (static_cast<bool> (settings["showQuickStartOnOpen"]))
        << "the first's write reverted the second's \"Show on Startup\": "
        << juce::JSON::toString (settings, true);
    // The first's own keys are written as before.
    EXPECT_TRUE (static_cast<bool> (settings["uiScaleChosen"]));
    EXPECT_EQ (settings["sessionId"].toString().length(), 32);

    first.signal (SIGTERM);
    first.wait (20000);
#endif
}

} // namespace
