// The built-in instrument shell: card geometry, moving and resizing, the buttons' callbacks and
// the floating placeholder.

#include "instruments/panels/BuiltInSynthShell.h"
#include "instruments/panels/PanelTestSupport.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The fixture gives the shell three bare components as its panels, so the tests can look at
// bounds, visibility and parent without real instruments. The shell gets plain pointers; a, b and
// c are declared before it and so outlive it.
class ShellTest : public test::PanelTest
{
public:
    void SetUp() override
    {
        // The base class brings the GUI side up first, because the shell is a component itself.
        PanelTest::SetUp();
        shell = std::make_unique<BuiltInSynthShell>(&a, &b, &c);
    }
    void TearDown() override
    {
        // The shell goes while the GUI side is still up, so this has to stay before the base
        // class's TearDown.
        shell.reset();
        PanelTest::TearDown();
    }

    juce::Component a, b, c;
    std::unique_ptr<BuiltInSynthShell> shell;
};

TEST_F(ShellTest, DefaultCardSizeAndClamps)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<float> card;
    };
    // At 1200 x 900 the card has its full 1004 x 816 and is centred: (1200 - 1004) / 2 = 98 and
    // (900 - 816) / 2 = 42. At 600 x 400, taking 24 off would leave 576 x 376, under the 640 x 420
    // minimum seen in the resize test, so the card grows until the view minus 8 stops it at 592 x
    // 392.
    const Case cases[] = {
        { 1200, 900, { 98, 42, 1004, 816 } },   // default size, centred
        { 1028, 840, { 12, 12, 1004, 816 } },
        { 800, 600, { 12, 12, 776, 576 } },     // 24 smaller than the view
        { 600, 400, { 4, 4, 592, 392 } },       // never below the view minus 8
    };
    for (const auto& k : cases)
    {
        shell->setSize(k.w, k.h);
        EXPECT_EQ(shell->getContentBounds(), k.card) << k.w << " x " << k.h;
    }
}

TEST_F(ShellTest, PanelsFillTheCardBelowTheTitle)
{
    shell->setSize(1200, 900);
    shell->showSamplerTab();
    EXPECT_FALSE(a.isVisible());
    EXPECT_TRUE(b.isVisible());
    // The card is at (98, 42): 5 in from each side gives x 103 and width 994, a 32 high title
    // gives y 74, and 816 - 32 - 5 gives height 779.
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(103, 74, 994, 779));
    // The hidden panel is laid out as well, so a change of tab needs no new layout.
    EXPECT_EQ(a.getBounds(), b.getBounds());
    EXPECT_TRUE(shell->isShown());
}

TEST_F(ShellTest, MovingIsLimitedAndResizingKeepsTheCorner)
{
    shell->setSize(1200, 900);
    (void) test::paintComponent(*shell);
    const auto card = shell->getContentBounds();
    // A press on the title bar moves the card; a huge move is limited to 4000 and kept in view.
    shell->mouseDown(test::panelMouse(*shell, { card.getX() + 100, card.getY() + 10 }));
    shell->mouseDrag(test::panelMouse(*shell, { card.getX() + 100 + 9000, card.getY() + 10 - 9000 }));
    shell->mouseUp(test::panelMouse(*shell, { 0, 0 }));
    EXPECT_FLOAT_EQ(shell->getCardOffsetX(), 4000.0f);
    EXPECT_FLOAT_EQ(shell->getCardOffsetY(), -4000.0f);
    // The stored offset and the shown place are limited separately. 98 + 4000 would be far outside
    // the view, so x stops 4 short of the right edge, at 192, and y stops at 4.
    const auto moved = shell->getContentBounds();
    EXPECT_FLOAT_EQ(moved.getX(), 1200 - 1004 - 4);
    EXPECT_FLOAT_EQ(moved.getY(), 4);

    // Resizing from the grip keeps the top-left corner; the width stops at 640 and at the view.
    const auto grip = shell->getGripBounds().getCentre();
    shell->mouseDown(test::panelMouse(*shell, grip));
    // 1004 - 600 = 404 and 816 - 600 = 216 are both under the minimum, so both sides stop there.
    shell->mouseDrag(test::panelMouse(*shell, grip - juce::Point<float>(600, 600)));
    const auto small = shell->getContentBounds();
    EXPECT_FLOAT_EQ(small.getWidth(), 640.0f);
    EXPECT_FLOAT_EQ(small.getHeight(), 420.0f);
    // A card is centred by default, so a smaller one would shift its corner if the resize did not
    // make up for it.
    EXPECT_FLOAT_EQ(small.getX(), moved.getX());
    EXPECT_FLOAT_EQ(small.getY(), moved.getY());
    // The limit is the view width minus 8, not the room to the right of the corner at 192.
    shell->mouseDrag(test::panelMouse(*shell, grip + juce::Point<float>(5000, 5000)));
    EXPECT_FLOAT_EQ(shell->getContentBounds().getWidth(), 1192.0f);
    shell->mouseUp(test::panelMouse(*shell, { 0, 0 }));
}

TEST_F(ShellTest, ButtonsFireTheirCallbacksAndStartNoDrag)
{
    int floats = 0, closes = 0, redocks = 0;
    shell->onFloat = [&] { ++floats; };
    shell->onClose = [&] { ++closes; };
    shell->onRedock = [&] { ++redocks; };
    shell->setSize(1200, 900);
    // Before the first paint no button is hit.
    shell->mouseDown(test::panelMouse(*shell, { 1080, 58 }));
    // The point is in the title bar, near the card's right edge at 1102. The release ends any drag
    // the press began.
    shell->mouseUp(test::panelMouse(*shell, { 1080, 58 }));
    EXPECT_EQ(floats + closes, 0);
    (void) test::paintComponent(*shell);
    const auto offset = shell->getCardOffsetX();
    shell->mouseDown(test::panelMouse(*shell, shell->getFloatButtonBounds().getCentre()));
    // The press landed on a button, so the 50 units of movement must leave the card where it is.
    shell->mouseDrag(test::panelMouse(*shell, shell->getFloatButtonBounds().getCentre() + juce::Point<float>(50, 0)));
    // The callback comes with the press; no release has been sent yet.
    EXPECT_EQ(floats, 1);
    EXPECT_FLOAT_EQ(shell->getCardOffsetX(), offset);
    shell->mouseDown(test::panelMouse(*shell, shell->getCloseButtonBounds().getCentre()));
    EXPECT_EQ(closes, 1);

    // Floating: the moved panel leaves, the rest hide; the placeholder's Re-dock fires onRedock.
    shell->showSynthTab();
    juce::Component window;
    // A component has one parent, so this takes a out of the shell, which is the state the shell
    // meets when its panel floats.
    window.addChildComponent(a);
    shell->setDetached(true);
    EXPECT_FALSE(b.isVisible());
    // A tab chosen while detached is only remembered: a stays in its window and c stays hidden
    // until the panel is docked again.
    shell->showSoundFontTab();
    EXPECT_EQ(a.getParentComponent(), &window);
    EXPECT_FALSE(c.isVisible());
    (void) test::paintComponent(*shell);
    shell->mouseDown(test::panelMouse(*shell, shell->getRedockButtonBounds().getCentre()));
    EXPECT_EQ(redocks, 1);
    shell->setDetached(false);
    // Docking takes a back as a child, then shows the tab chosen meanwhile, so c is visible and a
    // is not.
    EXPECT_EQ(a.getParentComponent(), shell.get());
    EXPECT_TRUE(c.isVisible());
    EXPECT_FALSE(a.isVisible());
}

TEST_F(ShellTest, PaintShowsTheCardOrThePlaceholder)
{
    shell->setSize(1200, 900);
    auto docked = test::paintComponent(*shell);
    // The pixel at (2, 2) is outside the card and shows the backdrop colour, which the checks
    // below compare with.
    EXPECT_EQ(docked.getPixelAt(2, 2).getARGB(), 0xff080b14u);
    const auto card = shell->getContentBounds();
    EXPECT_NE(docked.getPixelAt(int(card.getCentreX()), int(card.getY() + 5)).getARGB(), 0xff080b14u);
    shell->setDetached(true);
    auto floating = test::paintComponent(*shell);
    // Inside the former card's corner there is now only backdrop.
    EXPECT_EQ(floating.getPixelAt(int(card.getX() + 5), int(card.getY() + 5)).getARGB(), 0xff080b14u);
    EXPECT_FALSE(shell->getRedockButtonBounds().isEmpty());
}

}  // namespace
}  // namespace tq
