// The tempo display: tap averaging, zone clicks, the wheel, host-tempo mode, typed entry and
// the menu.

#include "HeaderTestSupport.h"

#include "app/AppSettings.h"
#include "editor/header/BpmDisplay.h"
#include "support/SettleUntil.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Each case replays its tap times, in milliseconds, into registerTap, which edits the list passed
// in and returns a tempo once two taps pair up. The tempo is 60000 divided by the mean interval,
// rounded to one decimal and held at 999 or less: 1900 ms gives 31.578, so 31.6, and 10 ms would
// give 6000, so 999.
TEST (TapTempo, Sequences)
{
    struct Case
    {
        const char* name;
        std::vector<double> taps;
        std::optional<double> last;  // what the last tap gives
        // Taps left in the list after the last one. A gap of more than 2 s empties the list first,
        // so the tap that follows the pause is the one that remains.
        size_t kept;
    };
    // The last case shows that the dropped tap no longer counts. Ten taps leave nine, from 600 to
    // 4500 ms, so eight intervals average 487.5 ms and give 123.1. With the tap at 0 still
    // counted, the mean would be 500 ms and the result 120.0.
    const Case cases[] = {
        { "single tap", { 0.0 }, std::nullopt, 1 },
        { "two taps 500 ms apart", { 0.0, 500.0 }, 120.0, 2 },
        { "400 ms intervals", { 0.0, 400.0, 800.0, 1200.0 }, 150.0, 4 },
        { "pause restarts", { 0.0, 500.0, 3000.0 }, std::nullopt, 1 },
        { "exactly 2 s still pairs", { 0.0, 2000.0 }, 30.0, 2 },
        { "one decimal", { 0.0, 1900.0 }, 31.6, 2 },
        { "too fast clamps", { 0.0, 10.0 }, 999.0, 2 },
        { "4 s apart never pair", { 0.0, 4000.0, 8000.0 }, std::nullopt, 1 },
        { "ten taps keep nine", { 0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500 }, 120.0, 9 },
        { "average over the kept taps", { 0, 600, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500 }, 123.1, 9 },
    };
    for (const auto& c : cases)
    {
        // The list holds the whole state of the tapping, so a fresh one per case keeps the cases
        // independent.
        std::vector<double> kept;
        std::optional<double> result;
        for (double t : c.taps)
            result = registerTap (kept, t);
        // Presence is compared before the value, because reading an empty optional is undefined.
        // The value check then runs when both sides hold one.
        EXPECT_EQ (result.has_value(), c.last.has_value()) << c.name;
        if (result && c.last)
        {
            EXPECT_DOUBLE_EQ (*result, *c.last) << c.name;
        }
        EXPECT_EQ (kept.size(), c.kept) << c.name;
    }
}

// The pad takes its tap times from the clock it is given, so the intervals are exactly 400 ms and
// 60000 / 400 gives 150 without rounding. The presses use test::kRight, so tapping does not depend
// on the left button.
TEST (TapTempo, PadTapsOnTheInjectedClock)
{
    SteppedRollClock clock;
    BpmDisplay::TapTempoComp pad;
    pad.clock = &clock;
    std::vector<double> told;
    pad.onTempoTapped = [&told] (double bpm) { told.push_back (bpm); };
    EXPECT_EQ (pad.getWidth(), 200);
    EXPECT_EQ (pad.getHeight(), 128);
    for (int i = 0; i < 3; ++i)
    {
        pad.mouseDown (test::mouseAtCentre (pad, test::kRight));
        // Advancing after the press puts the three taps at 0, 400 and 800 ms from the start. The
        // first has nothing to pair with, which leaves two reports.
        clock.advance (400.0);
    }
    EXPECT_EQ (told, (std::vector<double> { 150.0, 150.0 })) << "every tap after the first reports";
    EXPECT_DOUBLE_EQ (pad.lastTappedBpm, 150.0);
}

// Gives each test a display of its own whose callbacks record into the fixture: reported tempos go
// to changes, and clicks refused because the host sets the tempo go to lockedClicks.
class BpmDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // AppSettings is one object for the whole process, so the scale is put back in TearDown.
        // The x positions used by the tests hold at 100 percent only.
        saved = AppSettings::getInstance().uiScale;
        AppSettings::getInstance().uiScale = 100;
        // At this width and scale the minus zone ends at x = 22.5 and the plus zone begins just
        // after 69.5, with the number area between them.
        display.setBounds (0, 0, 92, 28);
        display.onTempoChanged = [this] (double bpm) { changes.push_back (bpm); };
        display.onLockedClick = [this] { ++lockedClicks; };
    }
    void TearDown() override { AppSettings::getInstance().uiScale = saved; }

    // Only x chooses the zone, so y stays at 14, half the display's height of 28.
    juce::MouseEvent at (float x, juce::ModifierKeys mods = test::kLeft, int clicks = 1)
    {
        return test::mouseAt (display, { x, 14.0f }, mods, clicks);
    }

    int saved = 100;
    BpmDisplay display;
    std::vector<double> changes;
    int lockedClicks = 0;
};

// A zone click steps the tempo by 1, or by 0.1 with shift, and keeps it within 20 to 999. It also
// ends the following of another tempo, even when the limit leaves the number as it was, and it
// reports once in either case.
TEST_F (BpmDisplayTest, ZoneClicks)
{
    struct Case
    {
        const char* name;
        double start;
        bool followed;
        float x;
        juce::ModifierKeys mods;
        double expected;
        // -1 is the minus zone, 1 the plus zone and 0 neither.
        int zone;
    };
    const Case cases[] = {
        { "minus copies the followed tempo", 120.0, true, 5.0f, test::kLeft, 119.0, -1 },
        { "shift plus", 120.0, false, 85.0f, test::kShiftLeft, 120.1, 1 },
        { "shift minus", 100.0, false, 22.0f, test::kShiftLeft, 99.9, -1 },
        { "clamped low", 20.0, false, 1.0f, test::kLeft, 20.0, -1 },
        { "clamped high", 999.0, false, 91.0f, test::kLeft, 999.0, 1 },
    };
    for (const auto& c : cases)
    {
        changes.clear();
        display.showingFollowedTempo = c.followed;
        // Both fields get the start value, since the case before left its own result in tempo.
        display.followedTempo = display.tempo = c.start;
        display.mouseDown (at (c.x, c.mods));
        // A tolerance is needed because 0.1 has no exact binary form, so 120 + 0.1 need not equal
        // the literal 120.1.
        EXPECT_NEAR (display.tempo, c.expected, 1.0e-9) << c.name;
        EXPECT_FALSE (display.showingFollowedTempo) << c.name;
        // An assertion rather than an expectation: the next check reads changes[0], which must
        // exist.
        ASSERT_EQ (changes.size(), 1u) << c.name;
        EXPECT_NEAR (changes[0], c.expected, 1.0e-9) << c.name;
        EXPECT_EQ (display.pressedZone, c.zone) << c.name;
        EXPECT_TRUE (display.isFlashRunning()) << c.name;
        // The timer's callback is run by hand instead of being waited for. One call ends the
        // flash, clearing the pressed zone and stopping the timer.
        display.timerCallback();
        EXPECT_EQ (display.pressedZone, 0);
        EXPECT_FALSE (display.isFlashRunning());
    }
    EXPECT_EQ (formatTempoNumber (120.1), "120.1");
    EXPECT_FALSE (display.isTextEntryOpen()) << "zone clicks never open the entry";
}

// x = 46 is the middle of the 92 pixel display, outside both zones. Opening the entry only
// prepares the text, so no tempo is reported until it is committed.
TEST_F (BpmDisplayTest, NumberAreaClickStartsTypedEntry)
{
    display.tempo = 120.1;
    display.showingFollowedTempo = false;
    display.mouseDown (at (46.0f));
    EXPECT_TRUE (display.isTextEntryOpen());
    EXPECT_EQ (display.getTempoEditor()->getText(), "120.1000");
    EXPECT_TRUE (changes.empty());
    EXPECT_GE (display.getTempoEditor()->getWidth(), 34);
}

// Every live text editor keeps the framework's pointer poll running, so the entry's editor
// lives only while an entry is open.
TEST_F (BpmDisplayTest, TheEntrysEditorLivesOnlyWhileAnEntryIsOpen)
{
    // Counts the children themselves, so an editor still attached to the display would show up
    // even when getTempoEditor already returns null.
    const auto textEditors = [this]
    {
        int n = 0;
        for (auto* child : display.getChildren())
            n += dynamic_cast<juce::TextEditor*> (child) != nullptr ? 1 : 0;
        return n;
    };
    EXPECT_EQ (display.getTempoEditor(), nullptr);
    EXPECT_EQ (textEditors(), 0);
    // The commit comes first and Escape second, both with 100 typed, so one entry in changes at
    // the end proves that Escape reported nothing.
    for (const bool commit : { true, false })
    {
        display.mouseDoubleClick (at (46.0f, test::kLeft, 2));
        ASSERT_NE (display.getTempoEditor(), nullptr);
        EXPECT_TRUE (display.isTextEntryOpen());
        EXPECT_EQ (textEditors(), 1);
        // The false argument sets the text without a change message, which leaves Return or Escape
        // as the only event.
        display.getTempoEditor()->setText ("100", false);
        if (commit)
            display.getTempoEditor()->onReturnKey();
        else
            display.getTempoEditor()->onEscapeKey();
        EXPECT_FALSE (display.isTextEntryOpen());
        // The entry closes at once, but its editor goes later, from the message loop. The key
        // callback belongs to the editor, and deleting the editor there would destroy the function
        // while it runs.
        EXPECT_TRUE (test::settleUntil ([this] { return display.getTempoEditor() == nullptr; }, 2000)) << commit;
        EXPECT_EQ (textEditors(), 0);
    }
    EXPECT_EQ (changes, (std::vector<double> { 100.0 })) << "only the committed entry reports";

    // An entry begun again before the release runs keeps its editor.
    display.beginTextEntry();
    // Escape leaves a release pending, and the next entry begins before any message runs. The
    // release must then see that an entry is open and leave the editor alone.
    display.getTempoEditor()->onEscapeKey();
    display.beginTextEntry();
    // The condition never holds, so this simply lets messages run for 100 ms, time for the pending
    // release to arrive.
    test::settleUntil ([] { return false; }, 100);
    ASSERT_NE (display.getTempoEditor(), nullptr);
    EXPECT_TRUE (display.isTextEntryOpen());
}

// The sign of deltaY gives the direction, and 0.2 makes one step of 1, or 0.1 with shift. The huge
// negative value would go far below the range and stops at 20.
TEST_F (BpmDisplayTest, Wheel)
{
    struct Case
    {
        float deltaY;
        juce::ModifierKeys mods;
        double expected;
    };
    const Case cases[] = { { 0.2f, test::kLeft, 121.0 }, { -0.2f, test::kLeft, 119.0 }, { 0.2f, test::kShiftLeft, 120.1 },
                           { -1000.0f, test::kLeft, 20.0 } };
    for (const auto& c : cases)
    {
        // Following is switched on again for each case, so the step starts from the followed 120
        // and not from the tempo left behind. After the first case tempo is 121, yet the second
        // expects 119.
        display.showingFollowedTempo = true;
        display.followedTempo = 120.0;
        changes.clear();
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        display.mouseWheelMove (at (46.0f, c.mods), wheel);
        EXPECT_NEAR (display.tempo, c.expected, 1.0e-6) << c.deltaY;
        EXPECT_EQ (changes.size(), 1u);
        EXPECT_EQ (display.pressedZone, 0) << "no zone flash";
    }
}

// With the host in charge, three clicks and one wheel move give four reports to onLockedClick.
// None of them may change the tempo, stop the following or open the entry.
TEST_F (BpmDisplayTest, HostLockedClicksOnlyReport)
{
    display.lockedToHost = true;
    display.followedTempo = 128.0;
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    display.mouseDown (at (5.0f));
    display.mouseDown (at (46.0f));
    display.mouseDown (at (85.0f));
    display.mouseWheelMove (at (46.0f), wheel);
    EXPECT_EQ (lockedClicks, 4);
    EXPECT_TRUE (changes.empty());
    EXPECT_TRUE (display.showingFollowedTempo);
    EXPECT_FALSE (display.isTextEntryOpen());

    // A double-click on the number still opens the entry; in a zone it does not.
    display.mouseDoubleClick (at (5.0f, test::kLeft, 2));
    EXPECT_FALSE (display.isTextEntryOpen());
    display.mouseDoubleClick (at (46.0f, test::kLeft, 2));
    EXPECT_TRUE (display.isTextEntryOpen());
    // The entry starts from the followed tempo, as that is the one on display, and a whole number
    // is written without decimals.
    EXPECT_EQ (display.getTempoEditor()->getText(), "128");
}

// A typed tempo counts only from 20 to 999, both ends included. Anything else is dropped and not
// moved to the limit as a zone click would be: 19.99 and 1000 leave the display following, with
// nothing reported.
TEST_F (BpmDisplayTest, TypedEntryCommitsOnce)
{
    struct Case
    {
        const char* typed;
        bool commit;
        std::optional<double> expected;
    };
    const Case cases[] = {
        { "85.5", true, 85.5 }, { "1000", true, std::nullopt }, { "", true, std::nullopt }, { ".", true, std::nullopt },
        { "19.99", true, std::nullopt }, { "20", true, 20.0 }, { "999", true, 999.0 }, { "12.5.3", true, std::nullopt },
        { "140", false, std::nullopt },
    };
    for (const auto& c : cases)
    {
        changes.clear();
        display.showingFollowedTempo = true;
        display.followedTempo = display.tempo = 120.0;
        display.beginTextEntry();
        display.getTempoEditor()->setText (c.typed, false);
        if (c.commit)
        {
            // Return, then the focus loss that hiding the editor brings.
            display.getTempoEditor()->onReturnKey();
            // The editor must still exist here, which the deferred release ensures. The entry is
            // already closed, so this second event must not commit again; the exact comparison of
            // changes below would show a second report.
            display.getTempoEditor()->onFocusLost();
        }
        else
        {
            display.getTempoEditor()->onEscapeKey();
        }
        EXPECT_FALSE (display.isTextEntryOpen()) << c.typed;
        if (c.expected)
        {
            EXPECT_EQ (changes, (std::vector<double> { *c.expected })) << c.typed;
            EXPECT_FALSE (display.showingFollowedTempo);
        }
        else
        {
            EXPECT_TRUE (changes.empty()) << c.typed;
            EXPECT_TRUE (display.showingFollowedTempo) << c.typed;
        }
    }
}

// The drawn text drops the decimals sooner than the entry text does: 120.0004 is drawn as 120 but
// typed as 120.0004, while 20.00005 is 20 in both. Other values get four decimals in the entry,
// and the drawn text leaves out trailing zeros.
TEST (BpmDisplayText, NumberAndEntryTexts)
{
    struct Case
    {
        double tempo;
        const char* drawn;
        const char* entry;
    };
    const Case cases[] = { { 120.0, "120", "120" },          { 120.5, "120.5", "120.5000" }, { 120.0004, "120", "120.0004" },
                           { 99.12346, "99.1235", "99.1235" }, { 20.00005, "20", "20" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (formatTempoNumber (c.tempo), c.drawn) << c.tempo;
        EXPECT_EQ (tempoEntryText (c.tempo), c.entry) << c.tempo;
    }
    EXPECT_EQ (parseTypedTempo ("12.5.3"), std::nullopt) << "12.5 lies below 20";
    EXPECT_EQ (parseTypedTempo ("85.5.1"), 85.5) << "the leading number";
    // Exponents too long for an int: out of range either way, never an overflow.
    EXPECT_EQ (parseTypedTempo ("1e99999999999"), std::nullopt);
    EXPECT_EQ (parseTypedTempo ("120e-99999999999"), std::nullopt);
    // Leading zeros in an exponent add length but no size: this is 0.0012 times 10 to the 5th, so
    // 120.
    EXPECT_EQ (parseTypedTempo ("0.0012e00000000000000005"), 120.0);
}

// The count equals the beats per bar. Up to eight dots are set 2 pixels apart and more than eight
// 1 pixel apart, both times the scale, so nine dots at scale 2 have gaps of 2.
TEST (BpmDisplayText, BeatDots)
{
    struct Case
    {
        float w, scale;
        int beat, perBar;
        int count;
        float gap;
    };
    const Case cases[] = { { 200, 1, 0, 20, 16, 1 }, { 200, 1, 3, 12, 12, 1 }, { 200, 1, 0, 8, 8, 2 },
                           { 400, 2, 0, 4, 4, 4 },   { 400, 2, 1, 9, 9, 2 } };
    for (const auto& c : cases)
    {
        const auto row = layoutBeatDots (c.w, 28.0f * c.scale, c.scale, c.beat, c.perBar);
        ASSERT_TRUE (row.has_value()) << c.perBar;
        EXPECT_EQ (row->count, c.count) << c.perBar;
        EXPECT_FLOAT_EQ (row->gap, c.gap) << c.perBar;
        // The right edge is rebuilt from the dots and gaps. For 200 pixels at scale 1 it must be
        // 200 - 0.5 - 22 - 4 = 173.5.
        const float right = row->x0 + static_cast<float> (row->count) * row->width + static_cast<float> (row->count - 1) * row->gap;
        EXPECT_NEAR (right, (c.w - 0.5f - 22.0f * c.scale) - 4.0f * c.scale, 1.0e-3f) << "the row fills the space between the zones";
    }
    EXPECT_FALSE (layoutBeatDots (200, 28, 1, -1, 4).has_value()) << "stopped";
    EXPECT_FALSE (layoutBeatDots (200, 28, 1, 0, 0).has_value());
    // At 60 pixels the row would have to end at 33.5, while the minus zone reaches 22.5. The
    // fifteen gaps of sixteen dots need more than that on their own.
    EXPECT_FALSE (layoutBeatDots (60, 28, 1, 0, 16).has_value()) << "dots thinner than half a pixel are not drawn";
}

// The minus zone ends at 22 * scale + 0.5, and the plus zone begins after width - 0.5 - 22 *
// scale. Both limits belong to the number area: 22.5 and 69.5 give 0 at scale 1, and at scale 2
// the limits move to 44.5 and 139.5.
TEST (BpmDisplayText, ZonesScaleWithTheUi)
{
    struct Case
    {
        float x, width, scale;
        int zone;
    };
    const Case cases[] = { { 22.4f, 92, 1, -1 }, { 22.5f, 92, 1, 0 }, { 69.5f, 92, 1, 0 }, { 69.6f, 92, 1, 1 },
                           { 44.4f, 184, 2, -1 }, { 44.5f, 184, 2, 0 }, { 139.6f, 184, 2, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (tempoZoneAt (c.x, c.width, c.scale), c.zone) << c.x << " " << c.scale;
}

// In host mode typing and tapping are disabled, since the tempo is not the display's to set, while
// stretching stays available.
TEST_F (BpmDisplayTest, MenuItemsAndResults)
{
    const auto standalone = tempoMenuItems (false), host = tempoMenuItems (true);
    ASSERT_EQ (standalone.size(), 3u);
    const char* texts[] = { "Type BPM...", "Tap Tempo...", "Stretch MIDI to BPM..." };
    const bool hostEnabled[] = { false, false, true };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (standalone[i].id, static_cast<int> (i) + 1);
        EXPECT_STREQ (standalone[i].text, texts[i]);
        EXPECT_TRUE (standalone[i].enabled);
        EXPECT_EQ (host[i].enabled, hostEnabled[i]);
    }

    int stretches = 0;
    display.onStretchMidiToBpm = [&stretches] { ++stretches; };
    // A popup menu gives 0 when it is dismissed, so nothing may happen. 3 and 1 are the IDs
    // checked above for stretching and typing.
    display.handleMenuResult (0);
    display.handleMenuResult (3);
    EXPECT_EQ (stretches, 1);
    EXPECT_FALSE (display.isTextEntryOpen());
    display.handleMenuResult (1);
    EXPECT_TRUE (display.isTextEntryOpen());
}

// The pad may outlive the display that made it. Its callback sets the tempo, ends the following
// and reports while the display exists, and must notice when the display has been destroyed
// instead of reaching into freed memory.
TEST (BpmDisplayTap, TappedTempoSetsTheDisplayWhileItLives)
{
    auto display = std::make_unique<BpmDisplay>();
    std::vector<double> changes;
    display->onTempoChanged = [&changes] (double bpm) { changes.push_back (bpm); };
    auto pad = display->makeTapTempoComp();
    pad->onTempoTapped (130.5);
    EXPECT_DOUBLE_EQ (display->tempo, 130.5);
    EXPECT_FALSE (display->showingFollowedTempo);
    EXPECT_EQ (changes, (std::vector<double> { 130.5 }));
    display.reset();
    pad->onTempoTapped (90.0);  // the display is gone: ignored
    EXPECT_EQ (changes.size(), 1u);
}

} // namespace
} // namespace tq
