/*
 * Waits for the main window to reach its size, finds the panel by the green pixels in its left
 * card, hovers until the card's pixels change, then clicks and waits for the green to go. The
 * steps share one window record, which each pixel reading refreshes, so card, panel and click
 * positions follow the window when it moves or resizes. A step that runs out of time ends the
 * sequence with a failure that starts with the caller's label.
 */
#pragma once

// The output mode question that covers a new user's editor, answered as a user does: its left
// card (MPE) is clicked once the card shows the pointer over it (a click the panel missed would
// place a note). Included after StandaloneFirstRun.h.

#include "StandaloneFirstRun.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tq::test
{

// Keeps a picture of a step for a failure report (StandaloneUnderManagerTest::keepPicture).
using PictureKeeper = std::function<void (XTestDisplay&, Window, const juce::String&)>;

inline ::testing::AssertionResult chooseMpeOutputMode (PrivateDesk& desk, Process& program, const juce::String& who,
                                                       const PictureKeeper& keep)
{
    constexpr juce::uint32 windowWaitMs = 120000, stepWaitMs = 60000;  // a sanitizer build under load is slow
    auto& x = desk.x;
    auto& input = desk.input;
    const long pid = static_cast<long> (program.getPid());
    const auto mainWindow = [&] { return mainWindowOf (input.windowsOf (pid)); };
    XTestInput::Found w;
    const bool sized = waitFor ([&]
                                {
                                    w = mainWindow();
                                    // Above 600 pixels the panel has its full height: min (601 -
                                    // 32, 520) gives 520, so the card is 520 - 130 = 390 high.
                                    return w.window != 0 && w.bounds.getHeight() > 600;
                                },
                                windowWaitMs, program);
    if (! sized)
        return ::testing::AssertionFailure() << who << ": the window never reached its size";
    const auto card = [&] { return outputModeMpeCardOf (w.bounds); };
    const auto panel = [&] { return outputModePanelOf (w.bounds); };
    const auto cardPixels = [&]
    {
        std::vector<std::uint32_t> pixels;
        // Looked up anew on each reading; without a window or a picture the result is empty, which
        // counts as no green.
        w = mainWindow();
        if (const auto picture = w.window != 0 ? x.grab (w.window) : std::nullopt)
        {
            // The window can change size between the lookup and the grab, so the card is clipped
            // to the picture.
            const auto area = card().getIntersection ({ picture->width, picture->height });
            for (int py = area.getY(); py < area.getBottom(); ++py)
                for (int px = area.getX(); px < area.getRight(); ++px)
                    pixels.push_back (picture->at (px, py));
        }
        return pixels;
    };
    const auto greenInCard = [&]
    {
        int count = 0;
        for (const auto c : cardPixels())
        {
            const int r = static_cast<int> ((c >> 16) & 0xFF), g = static_cast<int> ((c >> 8) & 0xFF), b = static_cast<int> (c & 0xFF);
            count += g > 140 && g > r + 40 && g > b + 40 ? 1 : 0;
        }
        return count;
    };
    const bool asked = waitFor ([&] { return greenInCard() > 100; }, stepWaitMs, program);
    // Kept before the check, so a failure has its picture too.
    keep (x, w.window, who + "-1-output-mode");
    if (! asked)
        return ::testing::AssertionFailure() << who << ": the output mode panel did not show";
    const auto onScreen = [&] (juce::Point<int> p) { return w.bounds.getPosition() + p; };
    bool hovered = false;
    const auto hoverEnd = juce::Time::getMillisecondCounter() + stepWaitMs;
    while (! hovered && program.running() && juce::Time::getMillisecondCounter() < hoverEnd)
    {
        // This point lies in the panel but outside the card, which starts 30 right and 110 down,
        // so the baseline shows the card without the pointer.
        input.moveTo (onScreen (panel().getTopLeft() + juce::Point<int> (12, 12)));
        juce::Thread::sleep (300);
        const auto plain = cardPixels();
        input.moveTo (onScreen (card().getCentre() - juce::Point<int> (6, 6)));
        XTestInput::pause();
        input.moveTo (onScreen (card().getCentre()));
        hovered = waitFor ([&]
                           {
                               const auto now = cardPixels();
                               // Pixels are compared by index, which needs equal sizes; after a
                               // resize this attempt times out and the next one takes a new
                               // baseline.
                               if (plain.empty() || now.size() != plain.size())
                                   return false;
                               size_t changed = 0;
                               for (size_t i = 0; i < now.size(); ++i)
                                   changed += now[i] != plain[i] ? 1 : 0;
                               return changed > 100;
                           },
                           2000, program);
    }
    if (! hovered)
        return ::testing::AssertionFailure() << who << ": the card never showed the pointer over it";
    input.click (onScreen (card().getCentre()));
    // The limit is lower than the 100 that counted as shown, so a few leftover green pixels pass.
    const bool gone = waitFor ([&] { return greenInCard() < 20; }, stepWaitMs, program);
    keep (x, w.window, who + "-2-mode-chosen");
    if (! gone)
        return ::testing::AssertionFailure() << who << ": the output mode panel stayed";
    return ::testing::AssertionSuccess();
}

} // namespace tq::test
