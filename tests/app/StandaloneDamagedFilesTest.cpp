// The real standalone started over a damaged settings file and a half-written session file, as
// a user meets them: both are kept aside byte for byte before they are replaced, and once What's
// New and the output mode question (back with the defaults) are answered the header banner says
// so, one notice after the other.

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"
#include "StandaloneModeCard.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace
{

using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 60000;

class StandaloneDamagedFiles : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneDamagedFiles() : StandaloneUnderManagerTest ("tq-damaged-files-", "standalone-damaged-files") {}
};

TEST_F (StandaloneDamagedFiles, BothAreKeptAsideAndTheBannerSaysWhere)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& x = desk.x;
    auto& input = desk.input;
    const auto& home = desk.home;

    // A settings file cut off in the middle (a user who had chosen a 1 minute autosave) and a
    // session file cut off inside the sketch's state.
    const juce::String damagedSettings = "{\"showQuickStartOnOpen\": false, \"showWhatsNewOnStartup\": false, "
                                         "\"autosaveIntervalMin\": 1, \"mixerPan";
    const auto settingsFile = tq::test::userConfigFolder (home).getChildFile ("Tonquill/settings.json");
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (settingsFile.replaceWithText (damagedSettings, false, false, "\n"));
    const juce::String halfWritten = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                     "  <VALUE name=\"filterState\" val=\"VC2MQAAAAAAAAA";
    const auto sessionFile = home.getChildFile (".Tonquill/Tonquill.settings");
    ASSERT_TRUE (sessionFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (sessionFile.replaceWithText (halfWritten, false, false, "\n"));

    tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {},
                               tq::test::userEnvironment (home, desk.runtime, dir.get(), desk.server.display()),
                               dir.child ("program.out"));
    ASSERT_TRUE (program.started());
    ASSERT_TRUE (waitFor ([&] { return input.managerRuns(); }, kStepWaitMs, program)) << "openbox did not start";
    const long pid = static_cast<long> (program.getPid());
    const auto mainWindow = [&] { return tq::test::mainWindowOf (input.windowsOf (pid)); };
    ASSERT_TRUE (waitFor ([&] { return mainWindow().window != 0; }, kWindowWaitMs, program)) << "no window";

    const auto settingsCopy = settingsFile.getSiblingFile ("settings.json.bad");
    const auto sessionCopy = sessionFile.getSiblingFile ("Tonquill.settings.bad");
    EXPECT_EQ (settingsCopy.loadFileAsString(), damagedSettings);
    EXPECT_EQ (sessionCopy.loadFileAsString(), halfWritten);

    // With the defaults back, What's New opens over the output mode question: its title is white
    // text at the top left of the card centred on the window, its Close button at the bottom
    // right.
    const auto whiteIn = [&] (juce::Rectangle<int> fromCentre)
    {
        const auto w = mainWindow();
        const auto picture = w.window != 0 ? x.grab (w.window) : std::nullopt;
        if (! picture)
            return -1;
        const auto area = (fromCentre + juce::Point<int> (picture->width / 2, picture->height / 2))
                              .getIntersection ({ picture->width, picture->height });
        int white = 0;
        for (int py = area.getY(); py < area.getBottom(); ++py)
            for (int px = area.getX(); px < area.getRight(); ++px)
            {
                const auto c = picture->at (px, py);
                white += ((c >> 16) & 0xFF) > 225 && ((c >> 8) & 0xFF) > 225 && (c & 0xFF) > 225 ? 1 : 0;
            }
        return white;
    };
    const juce::Rectangle<int> whatsNewTitle (-330, -268, 120, 24);
    const bool whatsNew = waitFor ([&] { return whiteIn (whatsNewTitle) > 40; }, kStepWaitMs, program);
    keepPicture (x, mainWindow().window, "0-whats-new");
    ASSERT_TRUE (whatsNew) << "What's New did not open";
    const auto closeButton = [&] { const auto b = mainWindow().bounds; return b.getCentre() + juce::Point<int> (282, 248); };
    input.moveTo (closeButton() - juce::Point<int> (6, 6));
    tq::test::XTestInput::pause();
    input.click (closeButton());
    ASSERT_TRUE (waitFor ([&] { return whiteIn (whatsNewTitle) == 0; }, kStepWaitMs, program)) << "What's New stayed";

    // Pictures of the steps are written once the banners are done with: writing one takes longer
    // than a banner stays bright.
    std::vector<std::pair<tq::test::XTestDisplay::Picture, juce::String>> steps;
    const juce::ScopeGuard writeSteps { [&]
                                        {
                                            for (const auto& [picture, step] : steps)
                                                keepPicture (picture, step);
                                        } };
    const auto keeper = [&steps] (tq::test::XTestDisplay& d, Window w, const juce::String& step)
    {
        if (auto picture = d.grab (w))
            steps.emplace_back (std::move (*picture), step);
    };
    ASSERT_TRUE (tq::test::chooseMpeOutputMode (desk, program, "start", keeper));

    // The banner: light grey to white text across the middle of the empty roll, left of the
    // panels that the defaults open on the right. A banner fades and drifts up from the moment it
    // shows; the next one starts bright again where the first started.
    const auto band = [] (const tq::test::XTestDisplay::Picture& p)
    {
        return juce::Rectangle<int>::leftTopRightBottom (p.width * 20 / 100, p.height * 42 / 100, p.width * 55 / 100, p.height * 62 / 100);
    };
    const auto lit = [] (std::uint32_t c)
    {
        const int r = static_cast<int> ((c >> 16) & 0xFF), g = static_cast<int> ((c >> 8) & 0xFF), b = static_cast<int> (c & 0xFF);
        return std::min ({ r, g, b }) > 150 && std::max ({ r, g, b }) - std::min ({ r, g, b }) < 40;
    };
    std::optional<tq::test::XTestDisplay::Picture> shown;
    const auto litNow = [&]
    {
        const auto w = mainWindow();
        shown = w.window != 0 ? x.grab (w.window) : std::nullopt;
        if (! shown)
            return -1;
        const auto area = band (*shown);
        int count = 0;
        for (int py = area.getY(); py < area.getBottom(); ++py)
            for (int px = area.getX(); px < area.getRight(); ++px)
                count += lit (shown->at (px, py)) ? 1 : 0;
        return count;
    };
    int firstLit = 0;
    ASSERT_TRUE (waitFor ([&] { return (firstLit = litNow()) > 150; }, kStepWaitMs, program))
        << "no banner after the output mode was chosen";
    const auto first = *shown;
    steps.emplace_back (first, "banner-1");
    // One banner only loses lit pixels as it fades (its fade counts frames, which a loaded machine
    // paints fewer of, so the next may come over it while it still shows).
    int least = firstLit, secondLit = 0;
    const bool second = waitFor ([&]
                                 {
                                     secondLit = litNow();
                                     if (secondLit < 0 || shown->width != first.width || shown->height != first.height)
                                         return false;
                                     least = std::min (least, secondLit);
                                     return secondLit > least + std::max (150, firstLit / 2);
                                 },
                                 kStepWaitMs, program);
    if (shown)
        steps.emplace_back (*shown, "banner-2");
    ASSERT_TRUE (second) << "no second banner: " << firstLit << " lit pixels at first, then " << least << " and "
                         << secondLit;
    // Its words are other words: no upward or downward shift of the first banner's lit pixels
    // covers the second's.
    const auto area = band (first);
    int fewestApart = std::numeric_limits<int>::max();
    for (int dy = -60; dy <= 60; ++dy)
    {
        int apart = 0;
        for (int py = area.getY(); py < area.getBottom(); ++py)
            for (int px = area.getX(); px < area.getRight(); ++px)
            {
                const int from = py + dy;
                const bool before = from >= 0 && from < first.height && lit (first.at (px, from));
                apart += before != lit (shown->at (px, py)) ? 1 : 0;
            }
        fewestApart = std::min (fewestApart, apart);
    }
    EXPECT_GT (fewestApart, std::min (firstLit, secondLit) * 4 / 5) << "the second banner has the first one's words";

    // The settings were replaced by a readable file of the defaults; the copies stay.
    juce::var json;
    EXPECT_TRUE (juce::JSON::parse (settingsFile.loadFileAsString(), json).wasOk()) << settingsFile.loadFileAsString();
    EXPECT_EQ (static_cast<int> (json["autosaveIntervalMin"]), 2);
    EXPECT_EQ (settingsCopy.loadFileAsString(), damagedSettings);
    EXPECT_EQ (sessionCopy.loadFileAsString(), halfWritten);

    program.signal (SIGTERM);
    program.wait (20000);
#endif
}

} // namespace
