// The editor's opening size and limits, and the clamp of a size to the display.

#include "EditorFixture.h"
#include "TextCutRecorder.h"

#include "editor/core/EditorSizing.h"
#include "platform/PinnedScreen.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/PaintToImage.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/modals/settings/RollSettingsModalsState.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The scale a row of scale buttons marks, read from the drawn row: the lit button is the one
// clearly brighter than the others on average over its face; -1 when none is.
int markedScale (const juce::Image& image, const std::vector<std::pair<int, juce::Rectangle<float>>>& buttons, juce::String& seen)
{
    // Returned unchanged for an empty row, since -1 is not above -1 + 0.03.
    int marked = -1;
    // Averages lie between 0 and 1, so starting below that range lets even a black first button
    // take the lead. Buttons averaging 0.40, 0.62 and 0.41 end with brightest 0.62 and next 0.41,
    // and the second one is marked.
    float brightest = -1.0f, next = -1.0f;
    for (const auto& [percent, r] : buttons)
    {
        // The 2 pixels taken off each side keep the button's outline and neighbouring background
        // out of the average. The cut to the image keeps getPixelAt on real pixels when a button
        // lies partly outside it.
        const auto face = r.reduced (2.0f).toNearestInt().getIntersection (image.getBounds());
        double sum = 0.0;
        for (int y = face.getY(); y < face.getBottom(); ++y)
            for (int x = face.getX(); x < face.getRight(); ++x)
                sum += image.getPixelAt (x, y).getPerceivedBrightness();
        // A button wholly outside the image has no pixels to average; it counts as black, which
        // also avoids dividing by zero.
        const float b = face.isEmpty() ? 0.0f : static_cast<float> (sum / (face.getWidth() * face.getHeight()));
        seen << percent << "%: " << juce::String (b, 2) << "  ";
        if (b > brightest)
        {
            // The former leader becomes the runner-up before it is overwritten, so the result does
            // not depend on the order of the buttons.
            next = brightest;
            brightest = b;
            marked = percent;
        }
        else
        {
            // A button exactly as bright as the leader lands here and raises next to the same
            // value, so a tie ends as "none marked".
            next = std::max (next, b);
        }
    }
    // The margin of 0.03 keeps small drawing differences, such as the digits of each label, from
    // passing for a lit button.
    return brightest > next + 0.03f ? marked : -1;
}

// One row of the table: the saved size, the UI scale and the screens go in, and the whole result
// is compared. A row's expected numbers run width, height, minimum width and height, maximum width
// and height.
struct SizeCase
{
    const char* name;
    int savedW, savedH;
    float scale;
    juce::Rectangle<int> displays;
    // Empty when there is no display to take a usable area from.
    std::optional<juce::Rectangle<int>> userArea;
    EditorSizeLimits expected;
};

TEST (EditorSizing, OpeningSizeAndLimits)
{
    // The minimum is 600 x 400 times the scale, so scale 2 gives 1200 x 800. The maximum in these
    // rows is the displays' extent plus 64, but at least 2000 x 1200: 2560 x 1440 gives 2624 x
    // 1504, while 1920 x 1080 stays at 2000 x 1200. On the 300 wide display the opening width,
    // 300, lies below the minimum width of 320; the cut to the screen wins there.
    const SizeCase cases[] = {
        { "fits a large display", 1400, 850, 1.0f, { 0, 0, 2560, 1440 }, juce::Rectangle<int> (0, 0, 2560, 1400),
          { 1400, 850, 600, 400, 2624, 1504 } },
        { "saved size cut to the usable area less 40", 3000, 2000, 1.0f, { 0, 0, 1920, 1080 },
          juce::Rectangle<int> (0, 0, 1920, 1040), { 1920, 1000, 600, 400, 2000, 1200 } },
        { "small saved size raised to the scaled minimum", 300, 200, 2.0f, { 0, 0, 3840, 2160 },
          juce::Rectangle<int> (0, 0, 3840, 2100), { 1200, 800, 1200, 800, 3904, 2224 } },
        { "300 wide display floors the minimum width at 320", 1000, 700, 1.0f, { 0, 0, 300, 800 },
          juce::Rectangle<int> (0, 0, 300, 800), { 300, 700, 320, 400, 2000, 1200 } },
        { "no display keeps the first limits", 900, 500, 1.5f, {}, std::nullopt, { 900, 600, 900, 600, 2000, 1200 } },
        { "display of 200 or less is ignored", 900, 500, 1.0f, { 0, 0, 200, 150 }, juce::Rectangle<int> (0, 0, 200, 150),
          { 900, 500, 600, 400, 2000, 1200 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = computeEditorSize (c.savedW, c.savedH, c.scale, c.displays, c.userArea);
        EXPECT_EQ (r.width, c.expected.width);
        EXPECT_EQ (r.height, c.expected.height);
        EXPECT_EQ (r.minWidth, c.expected.minWidth);
        EXPECT_EQ (r.minHeight, c.expected.minHeight);
        EXPECT_EQ (r.maxWidth, c.expected.maxWidth);
        EXPECT_EQ (r.maxHeight, c.expected.maxHeight);
    }
}

// The input size and minimum, the margin to leave free, the display's area and the window's top
// left corner, followed by the answer and the size expected afterwards. The area and the corner
// share one coordinate space, which matters for displays that do not start at 0.
struct ClampCase
{
    const char* name;
    int w, h, minW, minH, margin;
    juce::Rectangle<int> area;
    juce::Point<int> topLeft;
    bool changed;
    int outW, outH;
};

TEST (EditorSizing, ClampToDisplayArea)
{
    // The room is the area's right or bottom edge less the window's corner less the margin: 1920 -
    // 1600 - 8 = 312. On the second display the right edge is 1920 + 1280 = 3200, so 3200 - 2000 -
    // 8 = 1192. The room is not followed below 320 x 240 unless the minimum itself is smaller:
    // with a minimum width of 300 the 312 stands, with 400 it becomes 320. A corner outside the
    // area still counts as it is: 900 - 0 - 8 = 892.
    const ClampCase cases[] = {
        { "fits: unchanged", 1000, 700, 600, 400, 8, { 0, 0, 1500 + 8, 900 + 8 }, { 0, 0 }, false, 1000, 700 },
        { "cut to the space right of the window", 800, 600, 300, 300, 8, { 0, 0, 1920, 1080 }, { 1600, 0 }, true, 312, 600 },
        { "320 is always allowed above the space", 800, 600, 400, 300, 8, { 0, 0, 1920, 1080 }, { 1600, 0 }, true, 320, 600 },
        { "minimum kept when there is room", 500, 300, 600, 400, 8, { 0, 0, 1920, 1080 }, { 0, 0 }, true, 600, 400 },
        { "usable area 150 high changes nothing", 800, 600, 600, 400, 8, { 0, 0, 1920, 150 }, { 0, 0 }, false, 800, 600 },
        { "usable area 199 wide changes nothing", 800, 600, 600, 400, 8, { 0, 0, 199, 1080 }, { 0, 0 }, false, 800, 600 },
        { "height cut by the bottom edge and margin", 800, 900, 600, 400, 8, { 0, 0, 1920, 1000 }, { 0, 200 }, true, 800, 792 },
        { "no margin: exactly to the edge", 2000, 1200, 600, 400, 0, { 0, 0, 1920, 1080 }, { 0, 0 }, true, 1920, 1080 },
        { "wide margin", 2000, 1200, 600, 400, 40, { 0, 0, 1920, 1080 }, { 100, 80 }, true, 1780, 960 },
        { "second display to the right", 1800, 700, 600, 400, 8, { 1920, 0, 1280, 1024 }, { 2000, 100 }, true, 1192, 700 },
        { "window left of and above the area", 1000, 800, 600, 400, 8, { 100, 100, 800, 600 }, { 0, 0 }, true, 892, 692 },
        { "240 high always allowed", 800, 600, 600, 500, 8, { 0, 0, 1920, 1080 }, { 0, 900 }, true, 800, 240 },
        { "space below both floors", 800, 600, 600, 400, 8, { 0, 0, 1920, 1080 }, { 1700, 1000 }, true, 320, 240 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The clamp writes its result into these two, so each case works on copies and leaves the
        // table as it was.
        int w = c.w, h = c.h;
        EXPECT_EQ (clampSizeToArea (w, h, c.minW, c.minH, c.margin, c.area, c.topLeft), c.changed);
        EXPECT_EQ (w, c.outW);
        EXPECT_EQ (h, c.outH);
    }
}

// A component that was never put on the desktop has no window and so no display to measure
// against. The call must answer false and leave both numbers alone, however large they are.
TEST (EditorSizing, ComponentWithoutWindowIsLeftAlone)
{
    juce::Component c;
    c.setSize (5000, 5000);
    int w = 5000, h = 5000;
    EXPECT_FALSE (clampSizeToDisplayArea (c, w, h, 600, 400, 8));
    EXPECT_EQ (w, 5000);
    EXPECT_EQ (h, 5000);
}

// The opening size follows the screen the editor is fitted to, also after the deferred resize.
class EditorOpeningSize : public test::EditorTest
{
};

TEST_F (EditorOpeningSize, KeptWithinTheScreen)
{
    struct Case
    {
        const char* name;
        platform::PinnedScreen screen;
        juce::Point<int> expected;
    };
    // The first screen leaves 1080 - 40 = 1040 for the height, enough for the saved 900. The
    // second cuts both ways: the width to 1100 and the height to 700 - 40 = 660.
    const Case cases[] = {
        { "a screen that holds the saved size", { 1920, 1080, 0.0, 0.0 }, { 1600, 900 } },
        { "a smaller screen: its width and its height less 40", { 1100, 700, 0.0, 0.0 }, { 1100, 660 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Pinned before the processor and editor are made, so the opening size is worked out
        // against this screen, and released only after the editor is closed at the end of the
        // pass.
        const platform::ScopedPinnedScreen pin (c.screen);
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        AppSettings::getInstance().uiScale = 100;
        // The saved size has to be in the processor before the editor opens, because the opening
        // size is derived from it.
        processor->editorW = 1600;
        processor->editorH = 900;
        auto& e = openEditor();
        EXPECT_EQ (e.getWidth(), c.expected.x);
        EXPECT_EQ (e.getHeight(), c.expected.y);
        // The size is checked once straight after opening and again after the message loop has
        // run, so a resize posted during opening cannot bring back the size that did not fit.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        EXPECT_EQ (e.getWidth(), c.expected.x);
        EXPECT_EQ (e.getHeight(), c.expected.y);
        // A processor must outlive its editor, so the editor goes before the next pass makes a new
        // processor.
        editor.reset();
    }
}

// The editor in a window of its own, as the standalone shows it, on screens no larger than the
// X screen the tests run on (the standalone's own test covers larger ones):
// a UI scale pressed on the Quick Start panel keeps the window inside the screen's usable area,
// and a scale whose smallest window the screen cannot hold acts as the largest it holds.
TEST_F (EditorOpeningSize, AScalePressedKeepsTheWindowOnTheScreen)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    struct Case
    {
        platform::PinnedScreen screen;
        int from, pressed, expected;
    };
    // The smallest window at 200 % is 1200 x 800, at 175 % it is 1050 x 700. A 768 high screen
    // therefore stops at 175, a 1000 high one takes 200. On 1280 x 800 the 800 would need the
    // screen's full height, and 175 is expected there too.
    const Case cases[] = {
        { { 1366, 768, 0.0, 0.0 }, 100, 150, 150 }, { { 1366, 768, 0.0, 0.0 }, 100, 200, 175 },
        { { 1366, 768, 0.0, 0.0 }, 175, 125, 125 }, { { 1600, 1000, 0.0, 0.0 }, 100, 200, 200 },
        { { 1600, 1000, 0.0, 0.0 }, 150, 175, 175 }, { { 1280, 800, 0.0, 0.0 }, 100, 200, 175 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.screen.width) + "x" + juce::String (c.screen.height) + " from " + juce::String (c.from)
                      + " % pressing " + juce::String (c.pressed) + " %");
        const platform::ScopedPinnedScreen pin (c.screen);
        const juce::Rectangle<int> area (c.screen.width, c.screen.height);
        auto& s = AppSettings::getInstance();
        // The settings are one shared object that carries over from pass to pass, so each case
        // sets its starting scale again, before the processor and editor are made.
        s.uiScale = c.from;
        s.uiScaleChosen = true;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        // Grows with the starting scale: 1100 x 680 at 100 %, but 1925 x 1190 at 175 %, which is
        // more than the 1366 x 768 screen holds, so that case starts from a window already held
        // back.
        processor->editorW = 1100 * c.from / 100;
        processor->editorH = 680 * c.from / 100;
        auto& e = openEditor();
        {
            // The window lives in a block of its own so that it is gone before the editor it shows
            // is deleted.
            juce::DocumentWindow window ("Tonquill", juce::Colours::black, juce::DocumentWindow::allButtons);
            window.setUsingNativeTitleBar (true);
            window.setResizable (true, false);
            // Non-owned, because the fixture deletes the editor; a window that owned it would
            // delete it a second time. The true makes the window take its size from the editor.
            window.setContentNonOwned (&e, true);
            // Only 20 pixels are left to the right of the window, so a larger scale cannot simply
            // grow it in place without passing the screen's edge.
            window.setTopLeftPosition (area.getWidth() - window.getWidth() - 20, 10);
            window.setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

            // The Quick Start panel's scale buttons, as drawn, pressed with the mouse.
            auto& roll = e.roll;
            // (where the strip shows only in part beside the mixer, the wheel over it brings the
            // button into sight)
            roll.helpStripOpen = true;
            // The buttons run from 75 % in steps of 25, so 75 is index 0, 150 is 3 and 200 is 5.
            // It is a lambda because the rectangles move with each scroll and must be read afresh.
            const auto button = [&] { return roll.bandPress.helpStrip.scaleRects[static_cast<size_t> ((c.pressed - 75) / 25)]; };
            // Paints first, as the rectangles are those of the last drawing. An empty one was not
            // drawn, and one that sticks out of the strip could be pressed where it is not
            // visible.
            const auto shown = [&] {
                test::paintToImage (roll);
                return ! button().isEmpty() && roll.helpStripRect.contains (button());
            };
            // Each turn repaints and scrolls one small step; the limit of 60 turns ends the loop
            // when the button never comes into sight.
            for (int turn = 0; turn < 60 && ! shown(); ++turn)
            {
                juce::MouseWheelDetails wheel {};
                wheel.deltaY = -0.1f;
                const auto centre = roll.helpStripRect.getCentre();
                roll.mouseWheelMove (test::rollMouseEvent (roll, centre.x, centre.y), wheel);
            }
            ASSERT_TRUE (shown()) << "the " << c.pressed << " % button never shows";
            // Read after the paint in the assertion above, so the press lands where the button is
            // now. The release uses the same point, even if the press has already changed the
            // layout.
            const auto at = button().getCentre();
            roll.mouseDown (test::rollMouseEvent (roll, at.x, at.y));
            roll.mouseUp (test::rollMouseEvent (roll, at.x, at.y));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

            // This is the scale in effect, which may be smaller than the one chosen and kept in
            // uiScale.
            EXPECT_EQ (s.getUiScalePercent(), c.expected);
            const auto bounds = window.getScreenBounds();
            EXPECT_TRUE (area.contains (bounds)) << bounds.toString();
            EXPECT_EQ (e.getWidth(), window.getWidth()) << "the editor fills its window";
            // The window must not be kept on the screen by going under the minimum of the scale
            // shown: at 175 % that is 1050 x 700.
            EXPECT_GE (e.getWidth(), 600 * c.expected / 100);
            EXPECT_GE (e.getHeight(), 400 * c.expected / 100);
            window.clearContentComponent();
        }
        editor.reset();
    }
}

// On a 1366 x 768 screen, from both places that hold the scale buttons (the Quick Start panel
// and User Preferences): a scale the screen cannot hold says so on the screen while the panel
// stays open, and a step down from a window the screen held back does not shrink the window.
TEST_F (EditorOpeningSize, AScaleStepOnASmallScreenIsToldAndKeepsASensibleWindow)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    const platform::PinnedScreen screen { 1366, 768, 0.0, 0.0 };
    const platform::ScopedPinnedScreen pin (screen);
    const juce::Rectangle<int> area (screen.width, screen.height);
    enum class From { quickStart, preferences };
    struct Case
    {
        From from;
        int start, pressed, expected;
    };
    // Each place is tried with a step up that the screen cannot hold, 200 shown as 175, and with a
    // step down that it can, 175 to 100.
    const Case cases[] = { { From::quickStart, 100, 200, 175 }, { From::preferences, 100, 200, 175 },
                           { From::quickStart, 175, 100, 100 }, { From::preferences, 175, 100, 100 } };
    for (const auto& c : cases)
    {
        const auto where = c.from == From::quickStart ? "Quick Start" : "Preferences";
        SCOPED_TRACE (juce::String (where) + " from " + juce::String (c.start) + " % pressing " + juce::String (c.pressed) + " %");
        auto& s = AppSettings::getInstance();
        s.uiScale = c.start;
        s.uiScaleChosen = true;
        s.prefsTab2 = 0;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        // As large as the screen holds (the window was made at 100 % and the screen held it back).
        processor->editorW = screen.width;
        processor->editorH = screen.height;
        auto& e = openEditor();
        e.stopTicking();
        {
            juce::DocumentWindow window ("Tonquill", juce::Colours::black, juce::DocumentWindow::allButtons);
            window.setUsingNativeTitleBar (true);
            window.setResizable (true, false);
            window.setContentNonOwned (&e, true);
            window.setTopLeftPosition (0, 0);
            window.setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
            // Taken after the loop has run, so it is the size the screen left the window with and
            // not the one asked for.
            const auto before = e.getBounds();

            auto& roll = e.roll;
            RollPointer p;
            p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            p.clickCount = 1;
            if (c.from == From::quickStart)
            {
                roll.helpStripOpen = true;
                // The press point comes from the drawn rectangles, so the panel has to be painted
                // after it is opened and before they are read.
                test::paintToImage (roll);
                p.position = roll.bandPress.helpStrip.scaleRects[static_cast<size_t> ((c.pressed - 75) / 25)].getCentre();
            }
            else
            {
                roll.preferencesOpen = true;
                test::paintToImage (roll);
                for (const auto& row : roll.settingsModals.prefs.rows)
                    if (row.control == PrefControl::uiScale && row.value == c.pressed)
                        p.position = row.rect.getCentre();
            }
            // The point stays at the origin when no preferences row matches, and the centre of an
            // undrawn button's empty rectangle is there too. Stopping here keeps the test from
            // pressing an unrelated spot.
            ASSERT_FALSE (p.position.isOrigin());
            // Press point and current point are the same, so the pointer has not travelled and
            // this is a plain click.
            p.pressPosition = p.position;
            roll.pressAt (p);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            EXPECT_EQ (s.getUiScalePercent(), c.expected);
            EXPECT_TRUE (c.from == From::quickStart ? roll.helpStripOpen : roll.preferencesOpen) << "the panel stays open";

            // What the screen shows: the panel and, over it, the word why the scale differs.
            const auto why = juce::String (c.pressed) + "% needs a larger screen";
            // Has to exist before the painting, since it collects the texts drawn while it is
            // alive.
            test::TextCutRecorder recorder;
            test::paintToImage (e);
            const bool told = std::any_of (recorder.drawn.begin(), recorder.drawn.end(),
                                           [&why] (const test::DrawnText& d) { return d.text.contains (why); });
            // Checks both directions: going from 100 to 200 must draw the notice, and going from
            // 175 to 100 must not.
            EXPECT_EQ (told, c.expected != c.pressed) << "\"" << why << "\" drawn";
            if (c.expected != c.pressed)
            {
                EXPECT_TRUE (roll.canvas.bannerText.contains ("Shown at " + juce::String (c.expected) + "%"))
                    << "the notice names the scale shown: " << roll.canvas.bannerText;
            }

            // The row marks the scale chosen, also when a smaller one is shown.
            {
                // Painted again after the press, so both the lit button and the rectangles belong
                // to the new layout.
                const auto image = test::paintToImage (roll);
                std::vector<std::pair<int, juce::Rectangle<float>>> buttons;
                if (c.from == From::quickStart)
                {
                    for (size_t i = 0; i < kHelpStripScales.size(); ++i)
                        buttons.emplace_back (kHelpStripScales[i], roll.bandPress.helpStrip.scaleRects[i]);
                }
                else
                {
                    for (const auto& row : roll.settingsModals.prefs.rows)
                        if (row.control == PrefControl::uiScale)
                            buttons.emplace_back (row.value, row.rect);
                }
                juce::String seen;
                // Compared with the scale pressed and not the one shown: after pressing 200 on
                // this screen the row marks 200 while the editor runs at 175.
                EXPECT_EQ (markedScale (image, buttons, seen), c.pressed) << "the scale row marks another scale than the one chosen; " << seen;
            }

            EXPECT_TRUE (area.contains (window.getScreenBounds())) << window.getScreenBounds().toString();
            // Only a step down is held to this. The smallest size at 100 % is just 600 x 400, so
            // without the check the window could drop far below what it had.
            if (c.pressed < c.start)
            {
                EXPECT_GE (e.getWidth(), before.getWidth()) << "the window shrank, " << e.getBounds().toString();
                EXPECT_GE (e.getHeight(), before.getHeight()) << "the window shrank, " << e.getBounds().toString();
            }
            window.clearContentComponent();
        }
        editor.reset();
    }
}

// A scale chosen on a larger screen opens, on a smaller one, as the largest the screen holds,
// and again as chosen on a screen that holds it.
TEST_F (EditorOpeningSize, AScaleChosenOnALargerScreenOpensAsTheLargestTheScreenHolds)
{
    auto& s = AppSettings::getInstance();
    s.uiScale = 200;
    s.uiScaleChosen = true;
    // The smaller screen comes first, so the 200 expected on the second one also shows that
    // opening at 175 did not overwrite the choice.
    for (const auto& [screen, expected] : { std::pair { platform::PinnedScreen { 1366, 768, 0.0, 0.0 }, 175 },
                                            std::pair { platform::PinnedScreen { 1920, 1080, 0.0, 0.0 }, 200 } })
    {
        const platform::ScopedPinnedScreen pin (screen);
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_EQ (s.getUiScalePercent(), expected);
        EXPECT_EQ (s.uiScale, 200) << "the choice itself is kept";
        auto& e = openEditor();
        EXPECT_LE (e.getWidth(), screen.width);
        // On the 768 high screen the limit is 728: the 700 of 175 % fits, the 800 of 200 % would
        // not.
        EXPECT_LE (e.getHeight(), screen.height - 40);
        editor.reset();
    }
}

// At the smallest size of each UI scale every header control shows inside the editor and
// none lies over another.
TEST_F (EditorOpeningSize, HeaderControlsNeitherOverlapNorLeaveTheSmallestWindow)
{
    auto& s = AppSettings::getInstance();
    s.uiScaleChosen = true;
    for (const int percent : { 75, 100, 125, 150, 175, 200 })
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        s.uiScale = percent;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        auto& e = openEditor();
        // From 450 x 300 at 75 % up to 1200 x 800 at 200 %, the tightest layout the header has to
        // cope with at each scale.
        e.setSize (600 * percent / 100, 400 * percent / 100);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        test::paintToImage (e);  // measures the brand and posts the relayout it asks for
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        e.resized();

        // The header band grows with the scale: 36 pixels at 75 %, 96 at 200 %.
        const int header = 48 * percent / 100;
        std::vector<juce::Component*> controls;
        // Controls are picked by where they lie, so a new one in the header is covered without
        // being listed here. A child that reaches below the band is not counted as a header
        // control.
        for (auto* c : e.getChildren())
            if (c->isVisible() && c->getY() >= 0 && c->getBottom() <= header && ! c->getBounds().isEmpty())
                controls.push_back (c);
        // With too few controls found the checks below would pass without testing much.
        EXPECT_GE (controls.size(), 10u);
        for (size_t i = 0; i < controls.size(); ++i)
        {
            const auto& one = *controls[i];
            const auto a = one.getBounds();
            // The selection above already bounds top and bottom, so this catches controls pushed
            // past the left or right edge.
            EXPECT_TRUE (e.getLocalBounds().contains (a)) << typeid (one).name() << " " << a.toString();
            // Starting at i + 1 compares each pair once and no control with itself. Controls that
            // merely touch at an edge do not intersect and pass.
            for (size_t j = i + 1; j < controls.size(); ++j)
            {
                const auto& other = *controls[j];
                EXPECT_FALSE (a.intersects (other.getBounds()))
                    << typeid (one).name() << " " << a.toString() << " and " << typeid (other).name() << " "
                    << other.getBounds().toString();
            }
        }
        editor.reset();
    }
}

} // namespace
} // namespace tq
