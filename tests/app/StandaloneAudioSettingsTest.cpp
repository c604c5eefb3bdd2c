// The real standalone program on a private X server with a window manager: the Audio Settings
// window, opened from the gear's menu, is painted all over each time it grows while the pointer
// stays off it: when an output device is chosen and the device's rows appear below the first
// ones, and when the window manager makes it wider.
//
// When the window grows by itself, the framework paints the new part once the X server reports
// it exposed. That report used to wait in Xlib's queue, read there by a query made outside the
// framework's X handler, until the next input: the window stayed blank below its first rows
// until the pointer passed over it (XEventDrain).

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{

using tq::test::XTestInput;
using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 60000;

// The Audio Settings window's own fills, its background and its lists' background, and its
// labels' text colour.
constexpr std::uint32_t kBackground = 0x0a0a10, kList = 0x07070c, kLabelText = 0xcbd5e1;

bool nearColour (std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs (static_cast<int> ((a >> shift) & 0xff) - static_cast<int> ((b >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

// What an area of the window shows: how many of its pixels are the window's background, how
// many a list's, how many the labels' ink, and how many there are.
struct Area
{
    int background = 0, list = 0, ink = 0, total = 0;
    double fillShare() const { return total > 0 ? static_cast<double> (background + list) / total : 0.0; }
};

Area look (const tq::test::XTestDisplay::Picture& picture, juce::Rectangle<int> area)
{
    Area a;
    area = area.getIntersection ({ picture.width, picture.height });
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = picture.at (x, y);
            ++a.total;
            if (c == kBackground)
                ++a.background;
            else if (c == kList)
                ++a.list;
            else if (nearColour (c, kLabelText, 40))
                ++a.ink;
        }
    return a;
}

std::string describe (const Area& a)
{
    return "of " + std::to_string (a.total) + " pixels " + std::to_string (a.background) + " the window's background, "
           + std::to_string (a.list) + " a list's, " + std::to_string (a.ink) + " label ink";
}

class StandaloneAudioSettings : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneAudioSettings() : StandaloneUnderManagerTest ("tq-audio-settings-", "standalone-audio-settings") {}

    // An output and input device the sound system lists for this user, as it lists a sound
    // card's: it takes every sample and gives silence. It is the only one listed: the program's
    // sound system reads this file instead of the machine's configuration, whose plug-ins (a
    // sound server's device first of all) may list devices that cannot open here, so the
    // program would open none at the start.
    static juce::File soundConfig (const juce::File& home) { return home.getChildFile (".asoundrc"); }

    static bool writeSoundDevice (const juce::File& home)
    {
        return soundConfig (home).replaceWithText ("pcm.tqsilent {\n"
                              "    type null\n"
                              "    hint { show on description \"Silent Test Device\" }\n"
                              "}\n");
    }
};

XTestInput::Found audioSettingsWindowOf (const std::vector<XTestInput::Found>& found)
{
    for (const auto& f : found)
        if (f.name.startsWith ("Audio Settings"))
            return f;
    return {};
}

TEST_F (StandaloneAudioSettings, TheWindowIsPaintedAllOverAfterItGrows)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& x = desk.x;
    auto& input = desk.input;
    const auto& home = desk.home;
    tq::test::writeSeenUserSettings (home, { { "showModeOnboarding", 0 } });
    ASSERT_TRUE (writeSoundDevice (home));

    auto environment = tq::test::userEnvironment (home, desk.runtime, dir.get(), desk.server.display());
    environment["ALSA_CONFIG_PATH"] = soundConfig (home).getFullPathName().toStdString();
    tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {}, environment, dir.child ("program.out"));
    ASSERT_TRUE (program.started());
    const long pid = static_cast<long> (program.getPid());
    ASSERT_TRUE (waitFor ([&] { return input.managerRuns(); }, kStepWaitMs, program)) << "openbox did not start";
    const auto main = tq::test::settledWindow (input, program, tq::test::mainWindowOf, kWindowWaitMs);
    ASSERT_NE (main.window, 0u) << "no settled main window";

    if (const auto picture = x.grab (main.window))
        keepPicture (*picture, "0-main-window");

    // The output mode question covers a new user's window: its left card is chosen. Then the
    // gear's menu, its third item; the pointer stays on the gear. A loaded machine can take many
    // seconds to show the menu: a second click on the gear, which would close a menu about to
    // show, comes only after a long wait (a click the card took while it went, for one).
    const auto card = tq::test::outputModeMpeCardOf (main.bounds) + main.bounds.getPosition();
    const auto gear = tq::test::gearOf (main.bounds);
    const auto menuShown = [&] { return input.windowsOf (pid).size() > 1; };
    input.click (card.getCentre());
    bool menu = false;
    for (int attempt = 0; attempt < 3 && ! menu; ++attempt)
    {
        input.click (gear);
        menu = waitFor (menuShown, kStepWaitMs / 3, program);
    }
    ASSERT_TRUE (menu) << "the gear's menu did not open";
    juce::Thread::sleep (300);
    for (int i = 0; i < 3; ++i)
        input.press (XK_Down);
    input.press (XK_Return);
    const auto settled = [&] { return tq::test::settledWindow (input, program, audioSettingsWindowOf, kStepWaitMs); };
    auto window = settled();
    ASSERT_NE (window.window, 0u) << "no Audio Settings window";
    ASSERT_FALSE (window.bounds.contains (gear)) << "the window opened under the pointer";

    const auto grab = [&] (const juce::String& step)
    {
        auto picture = x.grab (window.window);
        if (picture)
            keepPicture (*picture, step);
        return picture;
    };
    {
        const auto opened = grab ("1-opened");
        ASSERT_TRUE (opened.has_value());
        const auto all = look (*opened, { opened->width, opened->height });
        ASSERT_GT (all.fillShare(), 0.6) << "the window as opened: " << describe (all);
        ASSERT_GT (all.ink, 0) << "the window as opened shows no labels";
    }

    // The output drop-down, the window's first row (the framework's layout at scale 1: rows
    // 24 pixels high from 15 down, drop-downs from 35% of the width). A click opens its list
    // with the current device highlighted: the first listed, which the program opened at
    // start. The pointer leaves for the gear before the key that moves to the item above or
    // below (round the ends) and Return.
    const auto chooseOutput = [&] (KeySym key)
    {
        const auto before = input.windowsOf (pid).size();
        input.click (window.bounds.getPosition() + juce::Point<int> (window.bounds.getWidth() * 35 / 100 + 60, 27));
        if (! waitFor ([&] { return input.windowsOf (pid).size() > before; }, kStepWaitMs, program))
            return false;
        input.moveTo (gear);
        // The keys go to the list once it is up: on a loaded machine that is after its first
        // paints, which can take seconds; then two pictures half a second apart are the same.
        std::optional<tq::test::XTestDisplay::Picture> last;
        waitFor ([&]
                 {
                     std::optional<tq::test::XTestDisplay::Picture> now;
                     for (const auto& f : input.windowsOf (pid))
                         if (f.window != main.window && f.window != window.window)
                             now = x.grab (f.window);
                     const bool same = now && last && now->width == last->width && now->rgb == last->rgb;
                     last = std::move (now);
                     juce::Thread::sleep (500);
                     return same;
                 },
                 kStepWaitMs, program);
        input.press (key);
        input.press (XK_Return);
        return waitFor ([&] { return input.windowsOf (pid).size() == before; }, kStepWaitMs, program);
    };

    // No output device (the last item, above the first round the end): the device's rows go,
    // the window shrinks to the first rows.
    ASSERT_TRUE (chooseOutput (XK_Up)) << "the output list did not open and close";
    const auto small = settled();
    ASSERT_EQ (small.window, window.window);
    if (const auto picture = x.grab (small.window))
        keepPicture (*picture, "2-no-device");
    ASSERT_LT (small.bounds.getHeight() + 40, window.bounds.getHeight()) << "the device's rows did not go";

    // The device chosen again (the first item, below the last): its rows appear below the
    // first ones and the window grows. Nothing moves over the window afterwards.
    ASSERT_TRUE (chooseOutput (XK_Down)) << "the output list did not open and close";
    window = settled();
    ASSERT_EQ (window.window, small.window);
    ASSERT_GT (window.bounds.getHeight(), small.bounds.getHeight() + 40) << "the device's rows did not appear";
    // The new rows are painted once the X server has reported them exposed and the program has
    // drawn them: on a busy machine that can take a while, so the window is looked at until
    // they show (or the time runs out, and the last look is the one judged).
    const int firstRows = small.bounds.getHeight();
    const auto grownShows = [&] (const tq::test::XTestDisplay::Picture& grown)
    {
        const juce::Rectangle<int> below (0, firstRows, grown.width, grown.height - firstRows);
        const auto all = look (grown, below);
        const auto labels = look (grown, below.withWidth (grown.width * 35 / 100));
        return all.fillShare() > 0.6 && all.list > 1000 && labels.ink > 20;
    };
    {
        std::optional<tq::test::XTestDisplay::Picture> grown;
        waitFor ([&] { grown = x.grab (window.window); return grown && grownShows (*grown); }, kStepWaitMs, program);
        ASSERT_TRUE (grown.has_value());
        keepPicture (*grown, "3-device-chosen");
        const juce::Rectangle<int> below (0, firstRows, grown->width, grown->height - firstRows);
        const auto all = look (*grown, below);
        EXPECT_GT (all.fillShare(), 0.6) << "below the first " << firstRows << " rows: " << describe (all);
        EXPECT_GT (all.list, 1000) << "no channel list below the first rows: " << describe (all);
        const auto labels = look (*grown, below.withWidth (grown->width * 35 / 100));
        EXPECT_GT (labels.ink, 20) << "no label below the first rows: " << describe (labels);
    }

    // Wider through the window manager, as a drag of its frame's edge makes it.
    const auto narrow = window.bounds;
    input.moveResize (window.window, narrow.withWidth (narrow.getWidth() + 200));
    ASSERT_TRUE (waitFor ([&]
                          {
                              const auto w = audioSettingsWindowOf (input.windowsOf (pid));
                              return w.window == window.window && w.bounds.getWidth() >= narrow.getWidth() + 200;
                          },
                          kStepWaitMs, program))
        << "the window did not get wider";
    window = settled();
    const auto wideShows = [&] (const tq::test::XTestDisplay::Picture& wide)
    {
        const auto all = look (wide, { narrow.getWidth(), 0, wide.width - narrow.getWidth(), wide.height });
        return all.fillShare() > 0.6 && all.list > 1000;
    };
    {
        std::optional<tq::test::XTestDisplay::Picture> wide;
        waitFor ([&] { wide = x.grab (window.window); return wide && wideShows (*wide); }, kStepWaitMs, program);
        ASSERT_TRUE (wide.has_value());
        keepPicture (*wide, "4-wider");
        const juce::Rectangle<int> right (narrow.getWidth(), 0, wide->width - narrow.getWidth(), wide->height);
        const auto all = look (*wide, right);
        EXPECT_GT (all.fillShare(), 0.6) << "right of the first " << narrow.getWidth() << " columns: " << describe (all);
        EXPECT_GT (all.list, 1000) << "the channel list does not reach into the new columns: " << describe (all);
    }

    program.signal (SIGTERM);
    program.wait (20000);
#endif
}

} // namespace
