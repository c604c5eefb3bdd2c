// A menu of the playlist view closed by a click elsewhere in the window, with the X server's
// own pointer and the framework's real menu.

#include "EditorFixture.h"

#include "app/AppSettings.h"
#include "pianoroll/playlist/PlaylistView.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "editor/core/RealPointerPresses.h"

namespace tq::test
{
namespace
{

class EditorPlaylistMenuClickTest : public SteppedEditorTest
{
protected:
    void SetUp() override
    {
        SteppedEditorTest::SetUp();
        savedOpen = AppSettings::getInstance().playlistOpen;
    }
    void TearDown() override
    {
        SteppedEditorTest::TearDown();
        AppSettings::getInstance().playlistOpen = savedOpen;
    }
    TonquillAudioProcessorEditor& openWithPlaylist (bool open)
    {
        AppSettings::getInstance().playlistOpen = open;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->outputModeChosen.store (true);  // no first-run card over the window
        auto& e = openSteppedEditor();
        e.setSize (1100, 700);
        return e;
    }
    bool savedOpen = false;
};

// The "+" menu of the pattern column is closed by a click on the roll: that click closes the
// menu and nothing else. With the X server's own pointer and the framework's real menu.
TEST_F (EditorPlaylistMenuClickTest, AClickOnTheRollThatClosesThePlusMenuPlacesNoNote)
{
    ForgivingXErrors forgiving;
    XTestDisplay x;
    XTestInput input (x);
    if (! input.ok())
        GTEST_SKIP() << "needs an X display with the XTest extension";
    auto& e = openWithPlaylist (true);
    e.setTopLeftPosition (40, 40);
    e.addToDesktop (0);
    e.setVisible (true);
    const auto settle = settleMessages;
    // Waits for a state rather than a time, so a busy machine only makes it slower.
    const auto waitFor = [] (auto&& reached) { return settleUntil (reached, 20000); };
    ASSERT_TRUE (waitFor ([&] { return e.isShowing() && e.getPeer() != nullptr; }));
    e.toFront (true);  // a menu of a program in the background closes itself
    waitFor ([&] { return e.getPeer()->isFocused(); });
    auto& view = *e.playlistView;
    ASSERT_TRUE (view.isShowing());
    ASSERT_NE (e.getPeer(), nullptr);
    RealPointerPresses pointer (input, e, 50);
    const auto click = [&] (juce::Point<int> screen) { pointer.click (screen); };
    const auto notes = [&] { return processor->mainSequence.getNotes().size(); };
    const auto modals = openModalCount;
    const auto inRoll = e.roll.getScreenBounds().getCentre() + juce::Point<int> (0, 40);
    const auto before = notes();

    // The menu's own window, on screen: a click before it shows would not be the menu's.
    const auto menuShowing = [&]
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        return modal != nullptr && modal->isShowing() && modal->getPeer() != nullptr;
    };
    // A menu closes itself when another program's window takes the focus (tests beside this one
    // share the display): the menu is opened again until it is still open just before the click.
    bool openAtTheClick = false;
    for (int attempt = 0; attempt < 5 && ! openAtTheClick; ++attempt)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        waitFor ([&] { return modals() == 0; });
        e.toFront (true);
        waitFor ([&] { return e.getPeer()->isFocused(); });
        click (view.getScreenPosition() + view.newPatternButton.getCentre().roundToInt());
        if (! waitFor (menuShowing))
            continue;
        settle (100);
        openAtTheClick = menuShowing() && e.getPeer()->isFocused();
    }
    ASSERT_TRUE (openAtTheClick) << "the \"+\" menu did not open";
    click (inRoll);
    EXPECT_TRUE (waitFor ([&] { return modals() == 0; })) << "the menu stayed open";
    settle (300);
    EXPECT_EQ (notes(), before) << "the click that closed the menu drew a note";
    juce::PopupMenu::dismissAllActiveMenus();
    settle (100);

    // A plain click there draws a note: the place is one a click acts on.
    click (inRoll);
    EXPECT_TRUE (waitFor ([&] { return notes() == before + 1; })) << "a click on the roll draws no note there";
    e.removeFromDesktop();
}

} // namespace
} // namespace tq::test
