// The mapping strip's layout and its two header paints, the slot box's look, and the
// automation side panel: the lent controls laid out or emptied, its toggle saved, its hint, the
// Learn glow and a timer that repaints only while the strip learns.

#include "MappingTestSupport.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/mapping/AutomationSidePanel.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

namespace tq
{
namespace
{

// The tests here drive a real strip and side panel without a window, apart from one stretch that
// needs a display. Scale and settings are set first, because the layout follows them, and then the
// strip or panel gets its size. Layout is compared with rectangles worked out again from font
// widths and scaled gaps. Painting goes into an off-screen image, where single pixels or counts of
// pixels near a colour are compared with the expected ones. The side panel tests also lend it the
// strip's controls, so both objects then share those components.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return test::colourNear (a, b, tolerance);
}

// Antialiased text and thin lines hold few pixels of their exact colour, so the tests ask for a
// count above a small number inside a rectangle, and for zero where nothing of that colour may be
// drawn.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance = 24)
{
    return test::countPixelsNear (image, area, c, tolerance);
}

// The image starts fully transparent, so a pixel that paint leaves alone keeps alpha 0. A caller
// that checks a translucent colour fills the image with black first, which makes the blended
// result predictable.
template <typename Paint>
juce::Image paintInto (int w, int h, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

class MappingStripLayout : public test::StripFixture
{
protected:
    void setScale (float s) { AppSettings::getInstance().uiScale = juce::roundToInt (s * 100.0f); }
};

// Runs four combinations, two scales by docked and detached. The right-hand buttons are placed
// from the right edge inwards and the guide and MPE buttons from the end of the name, so each
// expected position builds on its neighbour's.
TEST_F (MappingStripLayout, ButtonsFollowTheNameTheScaleAndTheDetachedFlag)
{
    for (const float s : { 1.0f, 1.5f })
        for (const bool detached : { false, true })
        {
            setScale (s);
            const auto px = [s] (float v) { return juce::roundToInt (v * s); };
            const juce::String what = juce::String (s) + (detached ? " detached" : " docked");
            strip->setDetachedFlag (detached);
            strip->setSize (1200, px (40));
            strip->setSynthInfo ({}, {}, 0);
            for (auto* b : { &strip->newSynthButton, &strip->detachButton, &strip->resetSizeButton, &strip->spaceButton,
                             &strip->guideButton, &strip->checkMpeButton })
            {
                EXPECT_TRUE (b->getBounds().isEmpty()) << what;
                EXPECT_FALSE (b->isVisible()) << what;
            }

            strip->setSynthInfo ("Synth One", {}, 0);
            // At scale 1 the gap is 4 and the margin 6, so a strip 40 high gives buttons 32 high;
            // at 1.5 they are 6, 9 and 48 in a strip of 60.
            const int i = px (4), m = px (6), h = strip->getHeight() - 2 * i;
            const auto buttonFont = makeJuraBoldFont (11.0f);
            // The font is made again in each pass, after the scale is set. Just the padding goes
            // through px, so it is 22 at scale 1 and 33 at 1.5.
            const auto widthOf = [&] (const juce::String& t) { return juce::roundToInt (buttonFont.getStringWidthFloat (t)) + px (22); };
            EXPECT_EQ (strip->newSynthButton.getBounds(), juce::Rectangle<int> (1200 - m - widthOf ("New Synth"), i, widthOf ("New Synth"), h)) << what;
            EXPECT_TRUE (strip->newSynthButton.isVisible()) << what;
            for (auto* b : { &strip->detachButton, &strip->resetSizeButton, &strip->spaceButton })
                EXPECT_EQ (b->isVisible(), ! detached) << what;
            if (! detached)
            {
                const auto& d = strip->detachButton.getBounds();
                EXPECT_EQ (d.getRight(), strip->newSynthButton.getX() - i) << what;
                EXPECT_EQ (d.getWidth(), widthOf ("Re-dock")) << what;
                EXPECT_EQ (strip->resetSizeButton.getRight(), d.getX() - i) << what;
                EXPECT_EQ (strip->spaceButton.getRight(), strip->resetSizeButton.getX() - i) << what;
                EXPECT_EQ (strip->spaceButton.getWidth(), widthOf ("Space: Synth")) << what;
            }
            // Name width and padding are added before one rounding, unlike widthOf, which rounds
            // them apart. The two ways can differ by a pixel, so the order matters in an exact
            // comparison.
            const int gx = m + i + juce::roundToInt (makeSairaSemiBoldFont (15.0f).getStringWidthFloat ("Synth One") + 10.0f * s);
            EXPECT_EQ (strip->guideButton.getBounds(), juce::Rectangle<int> (gx, i, px (24), h)) << what;
            EXPECT_EQ (strip->checkMpeButton.getX(), strip->guideButton.getRight() + i) << what;
            EXPECT_EQ (strip->checkMpeButton.getWidth(),
                       juce::roundToInt (makeSairaSemiBoldFont (12.0f).getStringWidthFloat ("Check MPE") + 20.0f * s)) << what;
        }
}

// The hooks go in before the first setSynthInfo, because ratings are reported from inside that
// call. The guide button is then clicked through its callback to show that it hands over the
// identity that was set last.
TEST_F (MappingStripLayout, TheIdentityShowsTheRatingAndTheGuide)
{
    std::vector<int> ratings;
    std::vector<std::pair<juce::String, juce::String>> guides;
    MappingStripHooks hooks;
    hooks.onRatingChanged = [&] (int r) { ratings.push_back (r); };
    hooks.onMpeGuide = [&] (const juce::String& t, const juce::String& x) { guides.emplace_back (t, x); };
    strip->setHooks (hooks);
    // Ratings 0, 1 and 2 are green, amber and red; 3 is grey, and a value beyond these, here 9,
    // falls back to the same grey.
    const std::vector<std::pair<int, juce::uint32>> looks = { { 0, 0xff4ade80 }, { 1, 0xfff59e0b }, { 2, 0xffef4444 }, { 3, 0xff64748b }, { 9, 0xff64748b } };
    for (const auto& [rating, colour] : looks)
    {
        strip->setSynthInfo ("Synth", "Turn MPE on", rating);
        auto* look = dynamic_cast<VoiceStyle::ModalBtnLF*> (&strip->guideButton.getLookAndFeel());
        ASSERT_NE (look, nullptr);
        EXPECT_EQ (look->accentColour.getARGB(), colour) << rating;
    }
    // There is one report for each call, with the number as given: 9 reaches the hook unclamped
    // although its colour is the fallback.
    EXPECT_EQ (ratings, (std::vector<int> { 0, 1, 2, 3, 9 }));
    for (auto* c : { static_cast<juce::Component*> (&strip->slotBox), static_cast<juce::Component*> (&strip->learnButton),
                     static_cast<juce::Component*> (&strip->removeButton), static_cast<juce::Component*> (&strip->helpButton) })
        EXPECT_TRUE (c->isVisible());
    strip->guideButton.onClick();
    strip->setSynthInfo ("Other", {}, 0);
    strip->guideButton.onClick();
    ASSERT_EQ (guides.size(), 2u);
    EXPECT_EQ (guides[0], std::make_pair (juce::String ("Synth"), juce::String ("Turn MPE on")));
    EXPECT_EQ (guides[1].first, "Other");
    EXPECT_TRUE (guides[1].second.startsWith ("No specific MPE guide available for this synth.\n\nGeneral tips:\n"));
    strip->setSynthInfo ({}, {}, 0);
    EXPECT_FALSE (strip->learnButton.isVisible());
    EXPECT_FALSE (strip->slotBox.isVisible());
}

TEST_F (MappingStripLayout, BothHeadersPaintTheirState)
{
    auto& theme = getTheme();
    for (const float s : { 1.0f, 1.5f })
    {
        setScale (s);
        const int h = juce::roundToInt (40.0f * s);
        strip->setSynthInfo ("Synth One", {}, 0);
        strip->setSize (900, h);
        auto named = paintInto (900, h, [&] (juce::Graphics& g) { strip->paint (g); });
        EXPECT_TRUE (near (named.getPixelAt (450, 0), theme.getRaisedBackground(), 2)) << s;
        EXPECT_TRUE (near (named.getPixelAt (700, h / 2), theme.getCurrentSkin().getShadedBackground(), 2)) << s;
        // The name is dark on a light theme and light on a dark one, split at a background
        // brightness of 0.5, so the check holds for whichever skin is active.
        const auto nameColour = theme.getBackgroundColour().getBrightness() > 0.5f ? juce::Colour (0xff111111) : juce::Colour (0xfff1f5f9);
        const int nameW = juce::roundToInt (makeSairaSemiBoldFont (15.0f).getStringWidthFloat ("Synth One"));
        EXPECT_GT (countNear (named, { juce::roundToInt (6 * s), 1, nameW + 2, h - 2 }, nameColour, 40), 10) << s;
        EXPECT_EQ (countNear (named, { 200, 1, 400, h - 2 }, nameColour, 40), 0) << s;

        strip->setSynthInfo ({}, {}, 0);
        const auto shadow = theme.getShadowColour();
        const auto headFont = makeJuraSemiBoldFont (13.0f), hintFont = makeSairaRegularFont (11.0f);
        const float w1 = headFont.getStringWidthFloat ("// "), w2 = headFont.getStringWidthFloat ("SYNTH BROWSER");
        const float w3 = hintFont.getStringWidthFloat ("Click a synth to load it   -   the ? opens that synth's guide");
        // The second width is chosen to miss the hint's limit. At scale 1 it leaves 40 beyond the
        // three texts, where the limit below asks for more than 58 (a gap of 18 before the hint
        // and 40 to spare), so the hint is dropped and the title alone is centred.
        for (const int width : { 1400, juce::roundToInt (w1 + w2 + w3 + 40.0f * s) })
        {
            auto bare = paintInto (width, h, [&] (juce::Graphics& g) { strip->setSize (width, h); strip->paint (g); });
            EXPECT_TRUE (near (bare.getPixelAt (3, h / 2), shadow, 2)) << s;
            EXPECT_TRUE (near (bare.getPixelAt (3, 0), shadow.interpolatedWith (juce::Colours::white, 0x1a / 255.0f), 3)) << s;
            const bool hint = width > w1 + w2 + w3 + 58.0f * s;
            const float left = (static_cast<float> (width) - (w1 + w2 + (hint ? 18.0f * s + w3 : 0.0f))) * 0.5f;
            const int titleX = juce::roundToInt (left + w1);
            EXPECT_GT (countNear (bare, { titleX, 1, juce::roundToInt (w2), h - 2 }, juce::Colour (0xfff1f5f9), 40), 10) << width;
            EXPECT_GT (countNear (bare, { juce::roundToInt (left), 1, juce::roundToInt (w1), h - 2 }, theme.getAccentColour(), 60), 0) << width;
            const int hintX = juce::roundToInt (left + w1 + w2 + 18.0f * s);
            EXPECT_EQ (countNear (bare, { hintX, 1, juce::roundToInt (w3), h - 2 }, juce::Colour (0xffb0bec5), 30) > 5, hint) << width;
        }
    }
}

// The look is used directly, without a strip. The button rectangle passed to drawComboBox is all
// zeros, so the chevron found at the right edge must be placed from the box's width.
TEST_F (MappingStripLayout, TheSlotBoxLook)
{
    ParamMappingStrip::GlassComboLF look;
    juce::ComboBox box;
    box.setSize (160, 28);
    auto image = paintInto (160, 28, [&] (juce::Graphics& g) { look.drawComboBox (g, 160, 28, false, 0, 0, 0, 0, box); });
    // Outline at rest, the dark fill, the chevron near the right edge.
    EXPECT_GT (countNear (image, { 0, 10, 2, 8 }, juce::Colour (0xff475569), 20), 0);
    EXPECT_TRUE (near (image.getPixelAt (60, 20), juce::Colour (0xf0040810).withAlpha (1.0f), 20));
    EXPECT_GT (countNear (image, { 160 - 16, 9, 10, 10 }, juce::Colour (0xff555568), 30), 2);
    EXPECT_EQ (countNear (image, { 20, 9, 100, 10 }, juce::Colour (0xff555568), 10), 0);

    auto item = paintInto (160, 24, [&] (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::black);
        // The flags make an active, highlighted row that is neither ticked nor a submenu. Its
        // accent fill is 0x33 / 255, a fifth, so over black each channel comes out at about a
        // fifth of the accent's.
        look.drawPopupMenuItem (g, { 0, 0, 160, 24 }, false, true, true, false, false, "Param 1", {}, nullptr, nullptr);
    });
    EXPECT_TRUE (near (item.getPixelAt (150, 3), juce::Colours::black.interpolatedWith (getTheme().getAccentColour(), 0x33 / 255.0f), 4));
    EXPECT_TRUE (near (item.getPixelAt (0, 12), juce::Colours::black, 2));  // inset by two pixels
}

// ---- the side panel ---------------------------------------------------------------------------

class SidePanel : public test::StripFixture
{
protected:
    // Adds the controls as children before handing them over, so that setMappingControls works on
    // components already inside the panel. addAndMakeVisible also shows them, whatever visibility
    // the strip had given them, and the hint test depends on that.
    void lend()
    {
        const auto controls = strip->getMappingControls();
        for (auto* c : controls)
            panel.addAndMakeVisible (c);
        panel.setMappingControls (controls);
    }

    AutomationSidePanel panel;
};

TEST_F (SidePanel, LaysTheLentControlsOutOrEmptiesThem)
{
    auto& settings = AppSettings::getInstance();
    for (const float s : { 1.0f, 1.5f })
    {
        settings.uiScale = juce::roundToInt (s * 100.0f);
        const auto px = [s] (float v) { return juce::roundToInt (v * s); };
        settings.automationPanelOpen = true;
        panel.setSize (px (196), 500);
        lend();
        // At scale 1 the margin is 12, the usable width 172 and a row 28 high. The box takes the
        // first row at y 66 and the second starts at 66 + 28 + 8 = 102: help at x 156, remove at
        // 124, and Learn from 12 with a width of 172 - 56 - 8 = 108, which ends 4 before remove.
        const int m = px (12), w = panel.getWidth() - 2 * m, r = px (28);
        EXPECT_EQ (strip->slotBox.getBounds(), juce::Rectangle<int> (m, px (66), w, r)) << s;
        const int y = px (66) + r + px (8);
        EXPECT_EQ (strip->helpButton.getBounds(), juce::Rectangle<int> (m + w - r, y, r, r)) << s;
        EXPECT_EQ (strip->removeButton.getBounds(), juce::Rectangle<int> (m + w - r - px (4) - r, y, r, r)) << s;
        EXPECT_EQ (strip->learnButton.getBounds(), juce::Rectangle<int> (m, y, w - 2 * r - 2 * px (4), r)) << s;

        settings.automationPanelOpen = false;
        // The setting was changed directly and the size is the same, so nothing else here would
        // trigger a new layout.
        panel.resized();
        for (auto* c : strip->getMappingControls())
        {
            EXPECT_TRUE (c->getBounds().isEmpty()) << s;
            EXPECT_EQ (c->getParentComponent(), &panel) << "closing leaves them in place";
        }
    }
    // A short panel squeezes the second row.
    settings.uiScale = 100;
    settings.automationPanelOpen = true;
    // The height of 99 ends before the second row's usual start at 102, so the row is pinned to
    // the bottom edge with no height instead of being placed outside the panel.
    panel.setSize (196, 66 + 28 + 5);
    EXPECT_EQ (strip->learnButton.getHeight(), 0);
    EXPECT_EQ (strip->learnButton.getY(), 66 + 28 + 5);
}

TEST_F (SidePanel, WithoutLentControlsItKeepsAwayAndShowsTheHint)
{
    auto& settings = AppSettings::getInstance();
    settings.uiScale = 100;
    settings.automationPanelOpen = true;
    panel.setSize (196, 300);
    strip->slotBox.setBounds (1, 2, 3, 4);
    panel.resized();
    EXPECT_EQ (strip->slotBox.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    const auto hint = juce::Colour (0xff8a99ad);
    auto image = paintInto (196, 300, [&] (juce::Graphics& g) { panel.paint (g); });
    EXPECT_GT (countNear (image, { 12, 66, 172, 40 }, hint, 30), 10);
    EXPECT_GT (countNear (image, { 12, 8, 148, 22 }, getTheme().getAccentColour(), 40), 10) << "the heading";

    lend();
    image = paintInto (196, 300, [&] (juce::Graphics& g) { panel.paint (g); });
    EXPECT_EQ (countNear (image, { 12, 66, 172, 40 }, hint, 30), 0);
    // The hint follows the visibility of the box, not just whether a box was lent, so it comes
    // back here although the controls are still in place.
    strip->slotBox.setVisible (false);  // no synth: the strip hides its box
    image = paintInto (196, 300, [&] (juce::Graphics& g) { panel.paint (g); });
    EXPECT_GT (countNear (image, { 12, 66, 172, 40 }, hint, 30), 10);
}

TEST_F (SidePanel, TheToggleIsSavedAndClosedPaintsOnlyTheTab)
{
    auto& settings = AppSettings::getInstance();
    settings.uiScale = 100;
    settings.automationPanelOpen = true;
    int toggled = 0;
    panel.setHooks ([] { return -1.0f; }, [&] { ++toggled; });
    panel.setSize (196, 400);
    lend();
    // A press outside the toggle does nothing; on it the panel closes and saves that.
    panel.mouseDown (test::mouseAt (panel, { 20.0f, 200.0f }));
    EXPECT_TRUE (settings.automationPanelOpen);
    panel.mouseDown (test::mouseAt (panel, { 196.0f - 20.0f, 18.0f }));
    EXPECT_FALSE (settings.automationPanelOpen);
    EXPECT_EQ (toggled, 1);
    EXPECT_TRUE (strip->learnButton.getBounds().isEmpty());
    // Memory is set to the opposite of what the press saved, so a false after loading must have
    // come from the file.
    settings.automationPanelOpen = true;
    settings.loadSettings();
    EXPECT_FALSE (settings.automationPanelOpen) << "read back from the saved file";

    panel.setSize (30, 400);
    auto image = paintInto (30, 400, [&] (juce::Graphics& g) { panel.paint (g); });
    EXPECT_GT (countNear (image, { 0, 100, 30, 200 }, getTheme().getAccentColour(), 40), 10) << "the turned label";
    EXPECT_EQ (countNear (image, { 0, 0, 30, 60 }, getTheme().getAccentColour(), 40), 0);
    // Closed, a press anywhere opens it again.
    panel.mouseDown (test::mouseAt (panel, { 15.0f, 300.0f }));
    EXPECT_TRUE (settings.automationPanelOpen);
    EXPECT_EQ (toggled, 2);
}

TEST_F (SidePanel, TheGlowShowsAndAnimatesOnlyWhileLearning)
{
    auto& settings = AppSettings::getInstance();
    settings.uiScale = 100;
    settings.automationPanelOpen = true;
    // While learning, the glow's alpha swings between 0.05 and 0.55 with the phase; -1 tells the
    // panel that there is no glow to draw.
    panel.setHooks ([this] { return strip->isLearnActive() ? std::sin (strip->getLearnPhase()) * 0.25f + 0.3f : -1.0f; }, [] {});
    panel.setSize (196, 400);
    lend();
    EXPECT_FALSE (panel.isTimerRunning()) << "not on a window, it has nothing to animate";
    // The window part is skipped without a display; the checks after it run either way because
    // they call timerCallback directly.
    if (test::missingDisplayReason().empty())
    {
        test::ForgivingXErrors forgiving;
        panel.addToDesktop (0);
        panel.setVisible (true);
        EXPECT_TRUE (panel.isTimerRunning());
        panel.setVisible (false);
        EXPECT_FALSE (panel.isTimerRunning());
        panel.setVisible (true);
        EXPECT_TRUE (panel.isTimerRunning()) << "shown again";
        panel.removeFromDesktop();
    }
    for (int i = 0; i < 5; ++i)
        panel.timerCallback();
    EXPECT_EQ (panel.timerRepaints, 0);
    const auto learnBox = strip->learnButton.getBounds().expanded (3);
    auto image = paintInto (196, 400, [&] (juce::Graphics& g) { panel.paintOverChildren (g); });
    EXPECT_EQ (countNear (image, learnBox, juce::Colour (0xff22c55e), 60), 0);

    // The state is set directly, so no synth is needed and the strip's own timer is not started to
    // move the phase, which stays at its peak through the ticks below.
    strip->learning = true;
    strip->glowPhase = juce::MathConstants<float>::halfPi;  // alpha 0.55
    for (int i = 0; i < 5; ++i)
        panel.timerCallback();
    EXPECT_EQ (panel.timerRepaints, 5);
    image = paintInto (196, 400, [&] (juce::Graphics& g) { g.fillAll (juce::Colours::black); panel.paintOverChildren (g); });
    const auto expected = juce::Colours::black.interpolatedWith (juce::Colour (0xff22c55e), 0.55f);
    // The glow is a ring around the button: a narrow band at the left edge must hold the blended
    // green, while the next check finds none of it inside.
    EXPECT_GT (countNear (image, { learnBox.getX() - 2, learnBox.getCentreY() - 4, 4, 8 }, expected, 40), 0);
    EXPECT_EQ (countNear (image, learnBox.reduced (8), juce::Colour (0xff22c55e), 80), 0);
    strip->learning = false;
}

} // namespace
} // namespace tq
