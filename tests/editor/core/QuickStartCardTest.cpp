// The synth quick-start card: its geometry and hit areas, the clicks that keep or dismiss it
// (with the "Don't show again" box), the overlay's routing and a painted card.

#include "EditorFixture.h"

#include "app/Theme.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The geometry is a pure function of view width, view height and scale, so this test needs no
// editor. The rectangles are compared exactly, which works because every expected edge is a whole
// number.
TEST (QuickStartCardGeometry, CardButtonAndBoxAtTwoScales)
{
    struct Case
    {
        float s;
        juce::Rectangle<float> card, button, box, boxHit;
        float separator;
    };
    // The card is centred: at scale 1, (1200 - 560) / 2 = 320 and (800 - 484) / 2 = 158. At scale
    // 2 it is 968 high in a view of 800, so its top is (800 - 968) / 2 = -84: it runs off the view
    // and isn't clamped. The box's hit area grows with the scale in width (200 to 400), but its
    // margin above and below the box stays 4 px: 16 + 8 = 24, then 32 + 8 = 40.
    const Case cases[] = {
        { 1.0f, { 320, 158, 560, 484 }, { 724, 574, 124, 38 }, { 352, 585, 16, 16 }, { 352, 581, 200, 24 }, 558 },
        { 2.0f, { 40, -84, 1120, 968 }, { 848, 748, 248, 76 }, { 104, 770, 32, 32 }, { 104, 766, 400, 40 }, 716 },
    };
    for (const auto& c : cases)
    {
        const auto g = quickStartCardGeometry (1200.0f, 800.0f, c.s);
        EXPECT_EQ (g.card, c.card) << c.s;
        EXPECT_EQ (g.button, c.button) << c.s;
        EXPECT_EQ (g.box, c.box) << c.s;
        EXPECT_EQ (g.boxHit, c.boxHit) << c.s;
        EXPECT_FLOAT_EQ (g.separatorY, c.separator) << c.s;
    }
}

struct QuickStartCard : test::EditorTest
{
    // The order matters: showSynthQuickStart is set before the Synth tab is chosen, since choosing
    // it opens the card. The scale is set again after makeProcessor, so 100 holds whatever that
    // call leaves in the settings.
    void SetUp() override
    {
        EditorTest::SetUp();
        auto& s = AppSettings::getInstance();
        s.uiScale = 100;
        s.showSynthQuickStart = true;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        s.pluginContext = false;  // the scale is uiScale
        s.uiScale = 100;
        auto& e = openEditor();
        e.stopTicking();
        e.setSize (1200, 800);
        e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
        // A fatal failure here makes GoogleTest skip the test body, so the tests can dereference
        // noticeOverlay without a check of their own.
        ASSERT_TRUE (e.notice.visible) << "the synth view opens the card";
        ASSERT_NE (e.noticeOverlay, nullptr);
    }
};

// Points of the card at the editor's own scale.
struct CardPoints
{
    // The geometry is taken once, at construction: after a resize or with a new editor, build a
    // new CardPoints.
    explicit CardPoints (const TonquillAudioProcessorEditor& e) : g (e.getQuickStartCardGeometry()) {}
    juce::Point<int> button() const { return g.button.getCentre().toInt(); }
    // The middle of the hit area, 100 px from its left edge at scale 1, lies right of the 16 px
    // box itself, so these clicks also show that the area beside the box toggles it.
    juce::Point<int> box() const { return g.boxHit.getCentre().toInt(); }
    // Four pixels under the card's top edge, far above the separator and the controls.
    juce::Point<int> emptyCardArea() const { return { static_cast<int> (g.card.getCentreX()), static_cast<int> (g.card.getY()) + 4 }; }
    QuickStartCardGeometry g;
};

TEST_F (QuickStartCard, HitTestIsHalfOpenOnTheButtonAndTheBoxArea)
{
    auto& e = *editor;
    const auto g = e.getQuickStartCardGeometry();
    const auto b = g.button.getSmallestIntegerContainer(), h = g.boxHit.getSmallestIntegerContainer();
    // With a fractional button the integer container would be larger than the button, and the edge
    // cases below would test the wrong pixels.
    ASSERT_EQ (g.button, b.toFloat()) << "whole pixels at 100 per cent";
    struct Case
    {
        juce::Point<int> p;
        bool hit;
    };
    // The right and bottom edges are outside: a button at x 724, 124 wide, is hit at 847 and
    // missed at 848.
    const Case cases[] = {
        { b.getTopLeft(), true }, { { b.getRight() - 1, b.getBottom() - 1 }, true }, { { b.getRight(), b.getCentreY() }, false },
        { { b.getCentreX(), b.getBottom() }, false }, { h.getTopLeft(), true }, { { h.getX() - 1, h.getCentreY() }, false },
        { CardPoints (e).emptyCardArea(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (e.hitTestMpeNoticeControls (c.p.x, c.p.y), c.hit) << c.p.toString();
}

TEST_F (QuickStartCard, ClicksInsideKeepTheCardOutsideDismissesWithoutSaving)
{
    auto& e = *editor;
    const CardPoints at (e);
    e.handleMpeNoticeClick (at.emptyCardArea().x, at.emptyCardArea().y);
    EXPECT_TRUE (e.notice.visible);
    EXPECT_NE (e.noticeOverlay, nullptr);

    e.handleMpeNoticeClick (2, 2);  // outside the card
    EXPECT_FALSE (e.notice.visible);
    EXPECT_EQ (e.noticeOverlay, nullptr);
    EXPECT_TRUE (AppSettings::getInstance().showSynthQuickStart);
}

// A click on the box changes only notice.dontShowAgain; the setting is written when the button
// closes the card with the box checked.
TEST_F (QuickStartCard, TheBoxCountsOnlyWhenLeftChecked)
{
    auto& e = *editor;
    const CardPoints at (e);
    e.handleMpeNoticeClick (at.box().x, at.box().y);
    EXPECT_TRUE (e.notice.dontShowAgain);
    e.handleMpeNoticeClick (at.box().x, at.box().y);
    EXPECT_FALSE (e.notice.dontShowAgain);
    EXPECT_TRUE (e.notice.visible) << "the box leaves the card open";
    e.handleMpeNoticeClick (at.button().x, at.button().y);  // "Got it"
    EXPECT_FALSE (e.notice.visible);
    EXPECT_TRUE (AppSettings::getInstance().showSynthQuickStart);

    // Shown again by a new editor: checked, then "Got it" turns the card off.
    editor.reset();
    // From here `e` refers to a destroyed editor, so only `again` is used. The card opens because
    // the first round left the setting on.
    auto& again = openEditor();
    again.stopTicking();
    again.setSize (1200, 800);
    again.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    ASSERT_TRUE (again.notice.visible);
    const CardPoints atAgain (again);
    again.handleMpeNoticeClick (atAgain.box().x, atAgain.box().y);
    again.handleMpeNoticeClick (atAgain.button().x, atAgain.button().y);
    EXPECT_FALSE (AppSettings::getInstance().showSynthQuickStart);
}

TEST_F (QuickStartCard, TheOverlayRoutesItsPressToTheCard)
{
    auto& e = *editor;
    auto& overlay = *e.noticeOverlay;
    // The editor's coordinates serve as the overlay's own, which fits while both share the same
    // top-left corner.
    const auto at = CardPoints (e).button().toFloat();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &overlay, &overlay, juce::Time::getCurrentTime(), at,
                                  juce::Time::getCurrentTime(), 1, false);
    // This press clears noticeOverlay, so `overlay` must not be used after it.
    overlay.mouseDown (press);
    EXPECT_FALSE (e.notice.visible);
    EXPECT_EQ (e.noticeOverlay, nullptr);
}

TEST_F (QuickStartCard, PaintedCardShowsTheButtonAndTheCheckedBoxInTheAccent)
{
    auto& e = *editor;
    // Ticking is stopped, so the fade is set to full by hand.
    e.notice.fade = 1.0f;
    e.notice.dontShowAgain = true;
    // The image starts transparent, so the alpha read outside the card is that of the dim alone;
    // on an opaque image it would be 255.
    juce::Image image (juce::Image::ARGB, 1200, 800, true);
    {
        juce::Graphics g (image);
        e.paintQuickStartCard (g);
    }
    const auto accent = getTheme().getAccentColour();
    const auto g = e.getQuickStartCardGeometry();
    // The box's fill beside its tick; the button's edge away from its label.
    const auto box = image.getPixelAt (static_cast<int> (g.box.getX()) + 2, static_cast<int> (g.box.getCentreY()));
    EXPECT_NEAR (box.getRed(), accent.getRed(), 3);
    EXPECT_NEAR (box.getGreen(), accent.getGreen(), 3);
    const auto button = image.getPixelAt (static_cast<int> (g.button.getX()) + 6, static_cast<int> (g.button.getY()) + 4);
    EXPECT_NEAR (button.getGreen(), accent.getGreen(), 40);
    // Outside the card: the dim only.
    const auto dim = image.getPixelAt (5, 5);
    EXPECT_EQ (dim.getRed(), 0);
    // 209 of 255 is black at about 82 per cent.
    EXPECT_NEAR (dim.getAlpha(), 209, 1);
}

} // namespace
} // namespace tq
