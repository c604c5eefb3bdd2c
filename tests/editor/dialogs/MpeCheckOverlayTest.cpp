// The MPE check's report card: its geometry, the painted rows (tick, dots, spinner) and
// buttons, hover, presses inside and outside the card, Escape, and a finish that acts once.

#include "DialogTestSupport.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "editor/dialogs/MpeCheckOverlay.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::colourNear;
using test::countPixelsNear;

// Holds one overlay of 1000 x 700 with its callbacks recorded. The scale and the skin belong to
// the whole process, so they are saved before a test and put back after it, even when the test
// fails.
class MpeOverlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedScale = AppSettings::getInstance().uiScale;
        savedSkin = getTheme().current;
        // A fixed skin keeps the accent colour the same whatever was chosen before.
        getTheme().setSkinIndex (0);
        overlay.setSize (1000, 700);
        // A clock that stands still at 0 gives the spinner the same phase in every painting.
        overlay.clockMs = [] { return 0.0; };
        overlay.onClose = [this] { ++closes; };
        overlay.onButton = [this] (int i) { pressed.push_back (i); };
    }
    void TearDown() override
    {
        AppSettings::getInstance().uiScale = savedScale;
        getTheme().setSkinIndex (savedSkin);
    }

    // The finished report has one row of each settled state and two buttons; the running one has a
    // single working row and no buttons. A button's index in the list is the number that onButton
    // receives.
    MpeReport report (bool running) const
    {
        MpeReport r;
        r.title = "MPE check: Synth";
        if (running)
            r.rows = { { MpeReportRow::working, "Listening..." } };
        else
            r.rows = { { MpeReportRow::good, "MPE is on: each note bends on its own." },
                       { MpeReportRow::problem, "Synth bends 24 semitones where Tonquill sends 48." },
                       { MpeReportRow::remark, "Pressure doesn't change this patch (map it in the synth to use it)." } };
        if (! running)
            r.buttons = { "Match bend range (24)", "Check again" };
        return r;
    }

    // Looks a button up by its id: the index in the report's buttons, or kCloseId for "Close". An
    // id that isn't there gives an empty rectangle.
    juce::Rectangle<float> area (int id) const
    {
        for (const auto& h : overlay.getHitAreas())
            if (h.id == id)
                return h.area;
        return {};
    }

    MpeCheckOverlay overlay;
    int closes = 0;
    std::vector<int> pressed;

private:
    int savedScale = 100, savedSkin = 0;
};

TEST_F (MpeOverlay, CardGeometryFollowsTheRowsAndTheScale)
{
    for (const float s : { 1.0f, 1.5f })
    {
        // The scale is set before setReport, so that the card is laid out with it.
        AppSettings::getInstance().uiScale = juce::roundToInt (s * 100.0f);
        auto r = report (false);
        r.rows.push_back ({ MpeReportRow::remark, "one\ntwo" });
        r.rows.push_back ({ MpeReportRow::remark, juce::String::repeatedString ("very long text ", 60) });
        overlay.setReport (r);
        // The card is 480 wide at scale 1 and 720 at 1.5. Both stay below the limit of 960, which
        // leaves 20 free on each side of the overlay.
        const float w = std::min (1000.0f - 40.0f, 480.0f * s);
        const auto& heights = overlay.getRowHeights();
        ASSERT_EQ (heights.size(), 5u);
        EXPECT_FLOAT_EQ (heights[0], 18.0f * s);
        EXPECT_FLOAT_EQ (heights[3], 2.0f * 18.0f * s) << "a line break adds a line";
        EXPECT_FLOAT_EQ (heights[4], 4.0f * 18.0f * s) << "at most four lines";
        float total = 116.0f * s;
        for (const float h : heights)
            total += h + 6.0f * s;
        const auto card = overlay.getCard();
        EXPECT_FLOAT_EQ (card.getWidth(), w);
        EXPECT_FLOAT_EQ (card.getHeight(), total);
        EXPECT_FLOAT_EQ (card.getX(), (1000.0f - w) * 0.5f);
        // The factor 0.42 puts the card a little above the middle: a card 300 high would start at
        // 168 and not at 200.
        EXPECT_FLOAT_EQ (card.getY(), (700.0f - total) * 0.42f);

        // Buttons from the right edge leftwards, the primary one leftmost, "Close" left of it.
        const auto font = makeSairaSemiBoldFont (13.0f);
        const auto last = area (1), primary = area (0), close = area (MpeCheckOverlay::kCloseId);
        EXPECT_FLOAT_EQ (last.getRight(), card.getRight() - 18.0f * s);
        // The width follows the label, with 28 of padding at scale 1, so a longer text moves the
        // buttons to its left.
        EXPECT_FLOAT_EQ (last.getWidth(), font.getStringWidthFloat ("Check again") + 28.0f * s);
        EXPECT_FLOAT_EQ (primary.getRight(), last.getX() - 8.0f * s);
        EXPECT_FLOAT_EQ (close.getWidth(), 72.0f * s);
        EXPECT_LT (close.getRight(), primary.getX());
        for (const auto& a : { last, primary, close })
        {
            EXPECT_FLOAT_EQ (a.getY(), card.getBottom() - 48.0f * s);
            EXPECT_FLOAT_EQ (a.getHeight(), 32.0f * s);
        }
    }
    // The loop has left the scale at 1.5, hence the factor below. With no other buttons "Close"
    // moves to the right edge itself.
    overlay.setReport (report (true));
    EXPECT_FLOAT_EQ (area (MpeCheckOverlay::kCloseId).getRight(), overlay.getCard().getRight() - 18.0f * 1.5f) << "no actions";
}

TEST_F (MpeOverlay, PaintsRowsIconsAndButtons)
{
    // At a scale of 100 the layout's units are pixels, which the offsets below rely on.
    AppSettings::getInstance().uiScale = 100;
    overlay.setReport (report (false));
    EXPECT_FALSE (overlay.isAnimating());
    auto image = test::paintToImage (overlay);
    const auto card = overlay.getCard().toNearestInt();
    const auto accent = getTheme().getAccentColour();
    // Rows from top + 48, an icon square at left + 18 per row, rows 18 + 6 apart.
    const auto iconAt = [&] (int row) { return juce::Rectangle<int> (card.getX() + 18, card.getY() + 48 + row * 24 + 2, 14, 14); };
    // The tick is made of thin, smoothed strokes, so some near pixels are counted within a wide
    // tolerance. The dots are solid, and their centre pixel is enough.
    EXPECT_GT (countPixelsNear (image, iconAt (0), juce::Colour (0xff4ade80), 40), 4) << "the tick";
    EXPECT_TRUE (colourNear (image.getPixelAt (iconAt (1).getCentreX(), iconAt (1).getCentreY()), juce::Colour (0xfff59e0b), 8));
    EXPECT_TRUE (colourNear (image.getPixelAt (iconAt (2).getCentreX(), iconAt (2).getCentreY()), juce::Colour (0xff64748b), 8));
    // The point is 3 in from the square's left edge, 4 left of its centre, and must already be
    // outside the grey dot.
    EXPECT_FALSE (colourNear (image.getPixelAt (iconAt (2).getX() + 3, iconAt (2).getCentreY()), juce::Colour (0xff64748b), 8))
        << "the grey dot is the smaller one";
    // The primary button is filled from the accent colour; the other only outlined.
    const auto primary = area (0).toNearestInt(), other = area (1).toNearestInt();
    // Looks at a strip 6 wide near the left edge, shortened at the top and bottom, so that it
    // shows the button's fill and not its outline or label.
    EXPECT_GT (countPixelsNear (image, primary.withWidth (6).reduced (0, 4).withX (primary.getX() + 3), accent.darker (0.3f), 50), 10);
    // The top two pixel rows hold the outline.
    EXPECT_GT (countPixelsNear (image, other.withHeight (2), juce::Colour (0xff475569), 30), 10);
    // A similar strip in the second button must not hold a single pixel of the fill.
    EXPECT_EQ (countPixelsNear (image, other.withWidth (6).reduced (0, 8).withX (other.getX() + 4), accent.darker (0.3f), 30), 0);
    // Outside the card the dim wash.
    EXPECT_TRUE (colourNear (image.getPixelAt (5, 5), juce::Colour (0xff060a12), 2));

    // Hovering the outlined button lightens its outline.
    test::hover (overlay, other.getCentre().toFloat());
    EXPECT_EQ (overlay.getHovered(), 1);
    // The earlier image doesn't change with the hover, so the overlay is painted again.
    image = test::paintToImage (overlay);
    EXPECT_GT (countPixelsNear (image, other.withHeight (2), juce::Colour (0xff94a3b8), 30), 10);

    // A running row shows the spinner in the accent colour and the timer animates it.
    overlay.setReport (report (true));
    EXPECT_TRUE (overlay.isAnimating());
    image = test::paintToImage (overlay);
    const auto runCard = overlay.getCard().toNearestInt();
    // The first row's icon square again: 18 in from the left and 48 + 2 = 50 from the top.
    EXPECT_GT (countPixelsNear (image, { runCard.getX() + 18, runCard.getY() + 50, 14, 14 }, accent, 60), 3);
    overlay.setReport (report (false));
    EXPECT_FALSE (overlay.isAnimating());
}

TEST_F (MpeOverlay, PressesKeysAndAFinishThatActsOnce)
{
    AppSettings::getInstance().uiScale = 100;
    overlay.setReport (report (false));
    // The points are measured on the fixture's overlay. They also hold for the overlays made
    // below, which have the same size, scale and report.
    const auto card = overlay.getCard();
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        std::vector<int> buttons;
        // The closes counted right after the first press, before the further presses below.
        int closes;
    };
    const std::vector<Case> cases = {
        { "primary", area (0).getCentre(), { 0 }, 0 },
        { "second", area (1).getCentre(), { 1 }, 0 },
        { "inside the card", card.getCentre(), {}, 0 },
        { "Close", area (MpeCheckOverlay::kCloseId).getCentre(), {}, 1 },
        { "outside", { 4.0f, 4.0f }, {}, 1 },
    };
    for (const auto& c : cases)
    {
        // A close is final, so each row needs an overlay that hasn't been closed yet.
        MpeCheckOverlay fresh;
        int closed = 0;
        std::vector<int> buttons;
        fresh.setSize (1000, 700);
        fresh.onClose = [&] { ++closed; };
        fresh.onButton = [&] (int i) { buttons.push_back (i); };
        fresh.setReport (report (false));
        test::click (fresh, c.at);
        EXPECT_EQ (buttons, c.buttons) << c.what;
        EXPECT_EQ (closed, c.closes) << c.what;
        // Tries three more ways to close. After an action button or a press inside the card the
        // first of them closes the overlay, and in the other rows it is closed already, so the
        // total is 1 in every row.
        test::click (fresh, area (MpeCheckOverlay::kCloseId).getCentre());
        test::click (fresh, { 4.0f, 4.0f });
        fresh.finish();
        EXPECT_EQ (closed, 1) << c.what << ": later closes do nothing";
    }

    // Keys: every one is consumed; Escape without modifiers closes.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress ('a')));
    // Shift+Escape is consumed like any other key but must not close.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (overlay.isClosed());
    // A second Escape on the closed overlay doesn't call onClose again.
    overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (closes, 1);
}

} // namespace
} // namespace tq
