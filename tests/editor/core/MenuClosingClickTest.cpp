// The menus of the header, the roll and the playlist, closed by a click on the roll with the
// Pencil, on each screen and UI scale of the layout table: the click closes the menu and places
// no note, also with a submenu open (the framework closes the menus at once on a click outside
// a submenu). With the X server's own pointer and the framework's real menus.

#include "EditorFixture.h"
#include "editor/core/ScreenCases.h"

#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/playlist/PlaylistView.h"
#include "platform/PinnedScreen.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <vector>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "editor/core/RealPointerPresses.h"

namespace tq::test
{
namespace
{

juce::MouseEvent pressOn (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at,
                             now, 1, false);
}

// A press given to the component itself, as a click there would give it.
void pressComponent (juce::Component& c, juce::Point<float> at, bool right = false)
{
    const auto mods = juce::ModifierKeys (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (pressOn (c, at, mods));
    c.mouseUp (pressOn (c, at, mods));
}

struct MenuOpener
{
    const char* name;
    std::function<void (TonquillAudioProcessorEditor&)> open;
    bool onlyWithTheScope = false;  // the header scope is shown where the header has room
    const char* submenu = nullptr;  // the item whose submenu the pointer opens before the click
};

// The shown menus' windows (beside the editor's), topmost last.
std::vector<juce::Component*> menuWindows (const juce::Component& editor)
{
    std::vector<juce::Component*> shown;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = desktop.getComponent (i); w != nullptr && w != &editor && w->isVisible())
            shown.push_back (w);
    return shown;
}

// The item of a menu window that reads `text`, as the framework names it to assistive tools.
juce::Component* menuItemReading (juce::Component& window, const juce::String& text)
{
    for (auto* item : window.getChildren())
        if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle().startsWith (text))
            return item;
    return nullptr;
}

class MenuClosingClickAtEveryScale : public SteppedEditorTest, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void SetUp() override
    {
        SteppedEditorTest::SetUp();
        const auto c = GetParam();
        pin.emplace (platform::PinnedScreen { c.width, c.height, 0.0, 0.0 });
        auto& s = AppSettings::getInstance();
        saved = { s.mixerPanelOpen, s.showQuickStartOnOpen, s.playlistOpen };
        s.pluginContext = false;
        s.uiScale = c.scalePercent;
        s.uiScaleChosen = true;
        s.pillCalloutDismissed = true;
        s.showSynthQuickStart = false;
        s.mixerPanelOpen = false;
        s.showQuickStartOnOpen = false;
        s.playlistOpen = true;
    }

    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        std::tie (s.mixerPanelOpen, s.showQuickStartOnOpen, s.playlistOpen) = saved;
        SteppedEditorTest::TearDown();
    }

    std::optional<platform::ScopedPinnedScreen> pin;
    std::tuple<bool, bool, bool> saved;
};

TEST_P (MenuClosingClickAtEveryScale, AClickOnTheRollThatClosesAMenuPlacesNoNote)
{
    ForgivingXErrors forgiving;
    XTestDisplay x;
    XTestInput input (x);
    if (! input.ok())
        GTEST_SKIP() << "needs an X display with the XTest extension";
    const auto c = GetParam();
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    processor->editorW = c.width - 2;
    processor->editorH = c.height - 25;
    processor->outputModeChosen.store (true);  // no first-run card over the window
    auto& e = openSteppedEditor();
    e.setTopLeftPosition (0, 0);
    e.addToDesktop (0);
    e.setVisible (true);
    const auto settle = settleMessages;
    // Waits for a state rather than a time, so a busy machine only makes it slower.
    const auto waitFor = [] (auto&& reached) { return settleUntil (reached, 20000); };
    ASSERT_TRUE (waitFor ([&] { return e.isShowing() && e.getPeer() != nullptr; }));
    // (a menu left open by a failed step would outlive the editor)
    const juce::ScopeGuard closeMenus { [&]
    {
        juce::PopupMenu::dismissAllActiveMenus();
        settle (100);
        e.removeFromDesktop();
    } };
    e.toFront (true);  // a menu of a program in the background closes itself
    waitFor ([&] { return e.getPeer()->isFocused(); });
    auto& roll = e.roll;
    ASSERT_EQ (roll.tool, kToolPencil);
    ASSERT_NE (e.playlistView, nullptr);
    ASSERT_TRUE (e.isPlaylistViewShown());

    ASSERT_NE (e.getPeer(), nullptr);
    RealPointerPresses pointer (input, e, 40);
    const auto click = [&] (juce::Point<int> screen) { pointer.click (screen); };
    const auto notes = [&] { return processor->mainSequence.getNotes().size(); };
    const auto modals = openModalCount;
    const auto menuShowing = [&]
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        return modal != nullptr && modal->isShowing() && modal->getPeer() != nullptr;
    };
    // An empty place of the roll's grid near its left edge, on the X screen.
    const auto content = roll.getRollContentArea();
    const auto xScreen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    auto inRoll = roll.localPointToGlobal (juce::Point<float> (content.getX() + 30.0f, content.getCentreY())).roundToInt();
    inRoll.y = std::min (inRoll.y, xScreen.getBottom() - 40);
    ASSERT_TRUE (xScreen.contains (inRoll));

    const MenuOpener openers[] = {
        { "FILE", [] (auto& ed) { ed.showFileMenu(); } },
        { "the gear", [] (auto& ed) { ed.showSettingsMenu(); } },
        { "the record menu", [] (auto& ed) { ed.showRecordMenu(); } },
        { "the tempo menu", [] (auto& ed) { pressComponent (ed.bpmDisplay, ed.bpmDisplay.getLocalBounds().getCentre().toFloat(), true); } },
        { "the header scope's menu",
          [] (auto& ed) { pressComponent (ed.headerScope, ed.headerScope.getLocalBounds().getCentre().toFloat(), true); }, true },
        { "the roll's grid menu", [] (auto& ed) { pressComponent (ed.roll, ed.roll.transportRects.gridSettings.getCentre()); } },
        { "the roll's grid menu with Grid Division open",
          [] (auto& ed) { pressComponent (ed.roll, ed.roll.transportRects.gridSettings.getCentre()); }, false, "Grid Division" },
        { "the playlist's + menu",
          [] (auto& ed) { pressComponent (*ed.playlistView, ed.playlistView->newPatternButton.getCentre()); } },
    };
    const auto before = notes();
    for (const auto& opener : openers)
    {
        SCOPED_TRACE (opener.name);
        if (opener.onlyWithTheScope && ! e.headerScope.isShowing())
            continue;
        // A menu closes itself when another program's window takes the focus (tests beside this
        // one share the display): it is opened again until it is still open just before the click.
        bool openAtTheClick = false;
        for (int attempt = 0; attempt < 5 && ! openAtTheClick; ++attempt)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            waitFor ([&] { return modals() == 0; });
            e.toFront (true);
            waitFor ([&] { return e.getPeer()->isFocused(); });
            opener.open (e);
            if (! waitFor (menuShowing))
                continue;
            settle (300);  // (a menu takes no click in its first quarter second)
            openAtTheClick = menuShowing() && e.getPeer()->isFocused();
        }
        ASSERT_TRUE (openAtTheClick) << "the menu did not open";
        if (opener.submenu != nullptr)
        {
            // The pointer rests on the item until its submenu opens beside the menu.
            const auto windows = menuWindows (e);
            ASSERT_FALSE (windows.empty());
            auto* item = menuItemReading (*windows.front(), opener.submenu);
            ASSERT_NE (item, nullptr) << "no item " << opener.submenu;
            const auto onItem = item->getScreenBounds().getCentre();
            input.moveTo (onItem - juce::Point<int> (4, 0));
            settle (60);
            input.moveTo (onItem);
            ASSERT_TRUE (waitFor ([&] { return menuWindows (e).size() == 2; })) << "the submenu did not open";
            settle (200);
        }
        // Beside the menu (and a submenu the pointer opened) where they lie over the place.
        juce::Rectangle<int> menus;
        for (auto* w : menuWindows (e))
            menus = menus.isEmpty() ? w->getScreenBounds() : menus.getUnion (w->getScreenBounds());
        const auto gridAt = [&] (float fx, float fy)
        {
            auto p = roll.localPointToGlobal (juce::Point<float> (content.getX() + fx * content.getWidth(), content.getY() + fy * content.getHeight()))
                         .roundToInt();
            p.y = std::min (p.y, xScreen.getBottom() - 40);
            p.x = std::min (p.x, xScreen.getRight() - 60);
            return p;
        };
        auto at = inRoll;
        for (const auto candidate : { inRoll, gridAt (0.5f, 0.85f), gridAt (0.8f, 0.5f), gridAt (0.1f, 0.9f) })
            if (! menus.expanded (8).contains (candidate))
            {
                at = candidate;
                break;
            }
        ASSERT_FALSE (menus.expanded (8).contains (at)) << "no place beside the menus " << menus.toString();
        ASSERT_TRUE (xScreen.contains (at) && roll.getScreenBounds().contains (at));
        click (at);
        SCOPED_TRACE ("clicked at " + at.toString() + " beside " + menus.toString());
        EXPECT_TRUE (waitFor ([&] { return modals() == 0; })) << "the menu stayed open";
        settle (200);
        EXPECT_EQ (notes(), before) << "the click that closed the menu placed a note";
    }
    juce::PopupMenu::dismissAllActiveMenus();
    settle (100);

    // A plain click there places a note: the place is one a click acts on.
    click (inRoll);
    EXPECT_TRUE (waitFor ([&] { return notes() == before + 1; })) << "a click on the roll places no note there";
}

INSTANTIATE_TEST_SUITE_P (Screens, MenuClosingClickAtEveryScale, kScreensAtLargeScales, screenCaseName);

} // namespace
} // namespace tq::test
