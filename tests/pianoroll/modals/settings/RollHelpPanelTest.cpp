// The Quick Start help panel: its layout per tab, hints from the key bindings, the footer's
// renderer options and the UI-scale and theme buttons.

#include "SettingsModalFixture.h"
#include "support/GlyphInk.h"

#include "app/ToolRegistry.h"
#include "pianoroll/modals/settings/RollHelpStripPlacement.h"
#include "pianoroll/modals/settings/RollQuickStartHints.h"

namespace tq::test
{

class RollHelpPanelTest : public SettingsModalTest
{
protected:
    void SetUp() override
    {
        SettingsModalTest::SetUp();
        savedTab = RollHelpStripState::currentTab();
        roll->canvas.helpButtonRect = { 1000.0f, 500.0f, 28.0f, 28.0f };
        roll->helpStripOpen = true;
        paint();
    }
    void TearDown() override
    {
        RollHelpStripState::currentTab() = savedTab;
        SettingsModalTest::TearDown();
    }
    juce::Image paint() { return paintSlot (PaintSlot::helpStrip); }
    RollHelpStripState& strip() { return roll->bandPress.helpStrip; }
    int savedTab = 0;
};

TEST_F (RollHelpPanelTest, HeightIsTheTallestTabsAtBothScales)
{
    roll->quickBarCollapsed = true;  // (no curve tools to keep clear of: the panel stays at the button)
    for (const int percent : { 100, 200 })
    {
        setScale (percent);
        const float s = percent / 100.0f;
        // (a roll high enough for the panel at the scale: a lower one keeps it under the tool row)
        roll->setSize (roll->getWidth(), juce::roundToInt (600.0f * s));
        roll->canvas.helpButtonRect = { 1000.0f, 500.0f * s, 28.0f, 28.0f };
        for (int tab = 0; tab < 7; ++tab)
        {
            RollHelpStripState::currentTab() = tab;
            paint();
            const int hints = quickStartHints (tab, AppSettings::getInstance().getRegistry(), 0).size();
            EXPECT_EQ (hints, (tab == 1 || tab == 4 || tab == 6) ? 8 : 9) << tab;  // four rows or five
            const auto panel = roll->helpStripRect;
            const float rows = 5.0f;  // the five rows of the tabs with nine hints, on every tab
            EXPECT_NEAR (panel.getHeight(), (30.0f + 45.0f + 8.0f + rows * 30.0f + 8.0f + 38.0f) * s, 0.01f) << tab;
            EXPECT_EQ (panel.getBottomRight(), roll->canvas.helpButtonRect.getBottomRight());
            EXPECT_EQ (roll->quickBar.helpStripTop, panel.getY());
            ASSERT_EQ (strip().tabRects.size(), 7u);
            EXPECT_NEAR (strip().tabRects[0].getWidth(), 62.0f * s, 0.01f);
        }
    }
}

// The curve tools down the roll's right edge keep above the panel while they fit there at their
// smallest; where they do not, the panel lies left of them, 8 s apart, level with the help
// button, and they take their own room.
TEST_F (RollHelpPanelTest, ThePanelLiesLeftOfTheCurveToolsWhenTheyCannotKeepAboveIt)
{
    struct Case
    {
        int percent;
        float buttonBottom;  // in the roll of 1046 x 600; the panel is 279 high at 100 %, 558 at 200 %
        bool beside;
    };
    for (const auto c : { Case { 100, 590.0f, false }, Case { 100, 420.0f, true }, Case { 200, 590.0f, true } })
    {
        SCOPED_TRACE (juce::String (c.percent) + " %, the button's bottom at " + juce::String (c.buttonBottom));
        setScale (c.percent);
        const float s = static_cast<float> (c.percent) / 100.0f;
        roll->canvas.helpButtonRect = { 1000.0f, c.buttonBottom - 28.0f, 28.0f, 28.0f };
        for (int twice = 0; twice < 2; ++twice)  // (the bar reads where the panel was last drawn)
        {
            paintSlot (PaintSlot::quickActionBar);
            paint();
        }
        const auto panel = roll->helpStripRect;
        const auto& bar = roll->quickBar;
        // Level with the button where the roll holds it; a roll lower than it (200 %) keeps it
        // under the tool row, scrolled.
        if (panel.getHeight() >= 279.0f * s - 0.01f)
            EXPECT_FLOAT_EQ (panel.getBottom(), c.buttonBottom);
        else
            EXPECT_GE (panel.getY(), roll->getRollContentArea().getY());
        EXPECT_GE (panel.getX(), 20.0f);
        for (const auto& tool : bar.actionRects)
            EXPECT_FALSE (panel.intersects (tool)) << "the panel " << panel.toString() << " over " << tool.toString();
        EXPECT_FALSE (panel.intersects (bar.chevronRect)) << bar.chevronRect.toString();
        if (c.beside)
            EXPECT_FLOAT_EQ (panel.getRight(), bar.actionRects[0].getX() - 8.0f * s);
        else
            EXPECT_FLOAT_EQ (panel.getRight(), roll->canvas.helpButtonRect.getRight());
    }
}

// A user switches tabs and closes the panel where its close button was: on every pair of tabs
// the button and the footer stay put, and the click closes the panel without touching the roll.
TEST_F (RollHelpPanelTest, ATabSwitchLeavesTheCloseButtonWhereItWas)
{
    setScale (100);
    for (int from = 0; from < 7; ++from)
        for (int to = 0; to < 7; ++to)
        {
            RollHelpStripState::currentTab() = from;
            paint();
            const auto close = strip().closeRect;
            const auto footer = strip().showOnStartupRect;
            ASSERT_EQ (strip().tabRects.size(), 7u);
            pressAt (strip().tabRects[static_cast<size_t> (to)].getCentre());
            ASSERT_EQ (RollHelpStripState::currentTab(), to);
            paint();
            EXPECT_EQ (strip().closeRect, close) << from << " -> " << to;
            EXPECT_EQ (strip().showOnStartupRect, footer) << from << " -> " << to;
        }

    RollHelpStripState::currentTab() = 0;
    paint();
    const auto close = strip().closeRect.getCentre();
    pressAt (strip().tabRects[1].getCentre());  // "Curves": fewer hints
    paint();
    const auto notes = seq.getNotes().size();
    pressAt (close);
    EXPECT_FALSE (roll->helpStripOpen) << "the close button had moved";
    EXPECT_EQ (seq.getNotes().size(), notes) << "the click went through to the roll";
}

// With the owner's panel (the mixer) above the Quick Start panel, reaching down between the
// tops of its short and tall tabs, a tab switch keeps the panel where it is.
TEST_F (RollHelpPanelTest, ATabSwitchNeverMovesThePanelSideways)
{
    setScale (100);
    setHelpStripOwnerPanel (*roll, { 700.0f, 0.0f, 330.0f, 265.0f });
    std::vector<float> lefts;
    for (int tab = 0; tab < 7; ++tab)
    {
        RollHelpStripState::currentTab() = tab;
        paint();
        lefts.push_back (roll->helpStripRect.getX());
        EXPECT_FALSE (roll->helpStripRect.intersects (getHelpStripOwnerPanel (*roll))) << tab;
    }
    for (const float left : lefts)
        EXPECT_EQ (left, lefts.front());
    setHelpStripOwnerPanel (*roll, {});
}

TEST_F (RollHelpPanelTest, CurrentTabAndScaleButtonCarryTheAccent)
{
    RollHelpStripState::currentTab() = 2;
    const auto image = paint();
    const auto mid = [&image] (juce::Rectangle<float> r) { return image.getPixelAt (juce::roundToInt (r.getCentreX()), juce::roundToInt (r.getBottom() - 4.0f)); };
    const auto accentBottom = modalScaled (getTheme().getAccentColour(), 0.714f);
    EXPECT_GT (mid (strip().tabRects[2]).getBrightness(), mid (strip().tabRects[3]).getBrightness() + 0.1f);
    EXPECT_TRUE (near (mid (strip().scaleRects[1]), accentBottom, 40)) << mid (strip().scaleRects[1]).toDisplayString (true);
    EXPECT_FALSE (near (mid (strip().scaleRects[0]), accentBottom, 40));
}

TEST_F (RollHelpPanelTest, HintsFollowTheKeyBindingsAndRightClickMode)
{
    ToolRegistry keys;
    auto notes = quickStartHints (0, keys, 0);
    EXPECT_EQ (notes[2], "Right-click = context menu");
    EXPECT_EQ (quickStartHints (0, keys, 1)[2], "Right-click drag = erase");
    EXPECT_EQ (notes[3], formatModifierName (keys.getModifierBinding (highlightSelect)) + "+drag to highlight");
    EXPECT_EQ (quickStartHints (1, keys, 0)[3], "J = join notes/points");
    keys.setKey (quickJoin, 'k');
    EXPECT_EQ (quickStartHints (1, keys, 0)[3], "K = join notes/points");
    EXPECT_EQ (quickStartHints (9, keys, 0), quickStartHints (6, keys, 0));
}

TEST_F (RollHelpPanelTest, LaggyTextOpensTheRendererRow)
{
    auto& settings = AppSettings::getInstance();
    settings.useSoftwareRenderer = false;
    ASSERT_FALSE (strip().laggyRect.isEmpty());
    EXPECT_TRUE (strip().rendererRect.isEmpty());
    const float closedHeight = roll->helpStripRect.getHeight();
    pressAt (strip().laggyRect.getCentre());
    EXPECT_TRUE (strip().rendererOptionsOpen);
    EXPECT_FALSE (settings.useSoftwareRenderer);
    paint();
    EXPECT_NEAR (roll->helpStripRect.getHeight(), closedHeight + 30.0f, 0.01f);
    ASSERT_FALSE (strip().rendererRect.isEmpty());
    pressAt (strip().rendererRect.getCentre());
    EXPECT_TRUE (settings.useSoftwareRenderer);
    if (const auto v = settingsFileValue ("useSoftwareRenderer"); v.isNotEmpty())
    {
        EXPECT_EQ (v, "true");
    }
    paint();
    pressAt (strip().laggyRect.getCentre());
    EXPECT_FALSE (strip().rendererOptionsOpen);
    EXPECT_TRUE (roll->helpStripOpen);
}

TEST_F (RollHelpPanelTest, NarrowFooterHidesTheLaggyTextButKeepsAnOpenRow)
{
    strip().rendererOptionsOpen = true;
    roll->quickBarCollapsed = true;  // (as wide as the roll allows: no curve tools to keep clear of)
    roll->canvas.helpButtonRect = { 440.0f, 500.0f, 28.0f, 28.0f };
    roll->setSize (470, 600);
    paint();
    EXPECT_TRUE (strip().laggyRect.isEmpty());
    EXPECT_FALSE (strip().rendererRect.isEmpty());
    EXPECT_NEAR (roll->helpStripRect.getWidth(), 430.0f, 0.01f);
}

TEST_F (RollHelpPanelTest, UnmatchedScaleSelectsNoButton)
{
    AppSettings::getInstance().uiScale = 110;
    const auto image = paint();
    const auto accentBottom = modalScaled (getTheme().getAccentColour(), 0.714f);
    for (const auto& r : strip().scaleRects)
        EXPECT_FALSE (near (image.getPixelAt (juce::roundToInt (r.getCentreX()), juce::roundToInt (r.getBottom() - 4.0f)), accentBottom, 40));
}

TEST_F (RollHelpPanelTest, OpeningFadesInOverAHundredFiftyMilliseconds)
{
    roll->helpStripOpen = false;
    roll->forgetHelpStripFade();
    roll->helpStripOpen = true;
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
    const auto centre = juce::Point<int> (juce::roundToInt (roll->helpStripRect.getX() + 8.0f), juce::roundToInt (roll->helpStripRect.getCentreY()));
    const auto alphaAt = [&] (double ms)
    {
        clock.nowMs = ms;
        image.clear (image.getBounds());
        juce::Graphics g (image);
        roll->drawHelpStripWithFade (g);
        return image.getPixelAt (centre.x, centre.y).getAlpha();
    };
    const int first = alphaAt (1000.0);
    const int half = alphaAt (1075.0);
    const int done = alphaAt (1200.0);
    EXPECT_LT (first, 20);
    EXPECT_GT (half, first);
    EXPECT_LT (half, done);
    EXPECT_GT (done, 200);
}

// The close mark is drawn as a cross, not as the font's missing-glyph box, at both scales.
TEST_F (RollHelpPanelTest, TheCloseMarkIsACross)
{
    for (const int percent : { 100, 200 })
    {
        setScale (percent);
        const auto image = paint();
        EXPECT_TRUE (closeMarkIsACross (image, strip().closeRect)) << percent;
    }
}

} // namespace tq::test
