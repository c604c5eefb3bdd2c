// The header's FILE button and gear in a host's plug-in window, as large as a host makes it, at
// each UI scale: a press with the X server's own pointer opens the framework's real menu, whole
// on the screen.

#include "EditorFixture.h"

#include "app/AppSettings.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "editor/core/RealPointerPresses.h"

namespace tq::test
{
namespace
{

class PluginHeaderMenuClickTest : public SteppedEditorTest, public ::testing::WithParamInterface<int>
{
};

TEST_P (PluginHeaderMenuClickTest, FileAndGearOpenTheirMenusOnTheScreen)
{
    ForgivingXErrors forgiving;
    XTestDisplay x;
    XTestInput input (x);
    if (! input.ok())
        GTEST_SKIP() << "needs an X display with the XTest extension";
    auto& s = AppSettings::getInstance();
    s.pluginContext = true;
    s.uiScalePlugin = GetParam();
    s.pillCalloutDismissed = true;
    s.showQuickStartOnOpen = false;
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->outputModeChosen.store (true);
    auto& e = openSteppedEditor();
    e.setSize (1400, 884);
    e.setTopLeftPosition (40, 40);
    e.addToDesktop (0);
    e.setVisible (true);
    const auto settle = settleMessages;
    // Waits for a state rather than a time, so a busy machine only makes it slower.
    const auto waitFor = [] (auto&& reached) { return settleUntil (reached, 20000); };
    ASSERT_TRUE (waitFor ([&] { return e.isShowing() && e.getPeer() != nullptr; }));
    for (int i = 0; i < 3; ++i)
        e.runTick();
    settle (50);
    ASSERT_NE (e.getPeer(), nullptr);
    RealPointerPresses pointer (input, e, 30);
    const auto send = [&] (juce::Point<int> screen, juce::ModifierKeys mods) { pointer.send (screen, mods); };
    const auto modals = openModalCount;
    const auto menuShowing = []
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        return modal != nullptr && modal->isShowing() && modal->getPeer() != nullptr;
    };
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    const std::pair<const char*, juce::Component*> buttons[] = { { "FILE", &e.fileButton }, { "gear", &e.settingsButton } };
    for (const auto& [name, button] : buttons)
    {
        SCOPED_TRACE (juce::String (name) + " at " + juce::String (GetParam()) + " %, shown at "
                      + juce::String (s.getUiScalePercent()) + " %");
        ASSERT_TRUE (button->isShowing());
        bool opened = false;
        juce::Rectangle<int> menu;
        // A menu closes itself when another program's window takes the focus: tried again then.
        for (int attempt = 0; attempt < 4 && ! opened; ++attempt)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            waitFor ([&] { return modals() == 0; });
            e.toFront (true);
            const auto at = button->getScreenBounds().getCentre();
            send (at, {});
            send (at, juce::ModifierKeys::leftButtonModifier);
            send (at, {});
            if (! waitFor (menuShowing))
                continue;
            settle (100);
            if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0); modal != nullptr && menuShowing())
            {
                opened = true;
                menu = modal->getScreenBounds();
            }
        }
        EXPECT_TRUE (opened) << name << " opened no menu";
        if (opened)
        {
            EXPECT_TRUE (screen.contains (menu)) << name << "'s menu " << menu.toString() << " leaves the screen " << screen.toString();
            EXPECT_GT (menu.getHeight(), 40) << name << "'s menu " << menu.toString();
        }
        juce::PopupMenu::dismissAllActiveMenus();
        waitFor ([&] { return modals() == 0; });
    }
    e.removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P (Scales, PluginHeaderMenuClickTest, ::testing::Values (100, 125, 150, 175, 200));

} // namespace
} // namespace tq::test
