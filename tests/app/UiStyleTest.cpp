/*
 * Checks the app's interval arithmetic and its drawing code, from fonts and look-and-feel classes
 * to icon paths, captions and gradient panels. Drawing is tested without a window: a test paints
 * into an in-memory image, then probes single pixels, counts the painted ones or compares two
 * renderings. The tests built on the GUI fixture share the global UI scale, which is put back to
 * 100 around each of them, and keep JUCE's GUI set-up alive while they run. Two table-driven
 * suites push rows of inputs through one test body.
 */
#include "app/AppSettings.h"
#include "app/Intervals.h"
#include "app/PanelGradient.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "app/VoiceStyle.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// ---- approximateRatio and decibels --------------------------------------------------------

struct RatioCase
{
    // The tempered interval, 100 cents to the semitone; it may be negative or fractional.
    double semitones;
    int numerator;
    int denominator;
    // The tempered interval minus the pure ratio. For 7 semitones that is 700 - 701.955 = -1.955,
    // so a negative value means the tempered interval is the narrower one.
    double cents;
    // Tells a real unison from a failed match: the rows for 0 and 0.5 semitones both expect 1/1
    // with 0 cents, and differ only here.
    bool found;
};

class ApproximateRatio : public ::testing::TestWithParam<RatioCase>
{
};

TEST_P (ApproximateRatio, Cases)
{
    const auto& c = GetParam();
    const auto r = approximateRatio (c.semitones);
    EXPECT_EQ (r.numerator, c.numerator);
    EXPECT_EQ (r.denominator, c.denominator);
    // The table gives its cents to three decimals, so the tolerance is one unit of the last.
    EXPECT_NEAR (r.cents, c.cents, 0.001);
    EXPECT_EQ (r.found, c.found);
}

// The rows cover a falling interval, which inverts the ratio (-12 gives 1/2), one beyond the
// octave (24 gives 4/1) and a loose match that still counts (13/12 is 138.573 cents, 38.573 away
// from one semitone). Half a semitone is the row that must stay unmatched.
INSTANTIATE_TEST_SUITE_P (Intervals, ApproximateRatio,
                          ::testing::Values (RatioCase { 7, 3, 2, -1.955, true },
                                             RatioCase { 4, 5, 4, 13.686, true },
                                             RatioCase { 1, 13, 12, -38.573, true },
                                             RatioCase { 12, 2, 1, 0.0, true },
                                             RatioCase { -12, 1, 2, 0.0, true },
                                             RatioCase { 0, 1, 1, 0.0, true },
                                             RatioCase { 0.5, 1, 1, 0.0, false },
                                             RatioCase { 24, 4, 1, 0.0, true },
                                             RatioCase { 3, 6, 5, -15.641, true }));

TEST (Intervals, GainToDecibelsFloor)
{
    EXPECT_FLOAT_EQ (gainToDecibelsFloor (1.0f, -60.0f), 0.0f);
    // 20 x log10 (0.5) = -6.0206.
    EXPECT_NEAR (gainToDecibelsFloor (0.5f, -60.0f), -6.0206f, 1e-4);
    // A gain of 1e-6 is -120 dB, so the floor takes over.
    EXPECT_FLOAT_EQ (gainToDecibelsFloor (1e-6f, -60.0f), -60.0f);
    // Zero and negative gains have no finite logarithm; both must come back as the floor that was
    // passed in, not as minus infinity or NaN.
    EXPECT_FLOAT_EQ (gainToDecibelsFloor (0.0f, -96.0f), -96.0f);
    EXPECT_FLOAT_EQ (gainToDecibelsFloor (-1.0f, -96.0f), -96.0f);
}

// ---- GUI fixture --------------------------------------------------------------------------

class UiStyleTest : public ::testing::Test
{
protected:
    // The scale lives in a singleton that outlasts the test. Resetting it on both sides keeps a
    // test that calls setScale from changing the font sizes seen by later ones, even when an
    // assertion ends it early.
    void SetUp() override { AppSettings::getInstance().uiScale = 100; }
    void TearDown() override { AppSettings::getInstance().uiScale = 100; }

    // Takes a percentage: 150 makes getUiScaleFactor return 1.5.
    static void setScale (int percent) { AppSettings::getInstance().uiScale = percent; }

    // Pixels whose alpha is above zero.
    static int paintedPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        // The right and bottom edges are exclusive, so two areas that touch never count a pixel
        // twice.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ++count;
        return count;
    }

    // Gives the strongest opacity anywhere in the image, from 0 to 255, which lets a test check
    // how faint a drawing is without knowing its shape.
    static int maxAlpha (const juce::Image& image)
    {
        int result = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                result = juce::jmax (result, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
        return result;
    }

    // Averages over the whole image and divides by its pixel count, so the image must not be
    // empty. Brightness ignores alpha, so it compares fairly only where the backdrop is opaque.
    static float averageBrightness (const juce::Image& image)
    {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return static_cast<float> (sum / (image.getWidth() * image.getHeight()));
    }

    // As a fixture member this is built before SetUp and destroyed after TearDown, so components
    // and fonts made in a test body are gone before JUCE shuts down.
    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F (UiStyleTest, EmbeddedTypefacesHaveTheirFamilyNames)
{
    struct Face { juce::Typeface::Ptr face; const char* family; };
    const Face faces[] = {
        { getJuraTypeface(), "Jura" },
        { getJuraSemiBoldTypeface(), "Jura" },
        { getJuraBoldTypeface(), "Jura" },
        { getSairaRegularTypeface(), "Saira SemiCondensed" },
        { getSairaSemiBoldTypeface(), "Saira SemiCondensed" },
        { getSairaBoldTypeface(), "Saira SemiCondensed" },
    };
    for (const auto& f : faces)
    {
        // An assertion rather than an expectation, because the next check dereferences the
        // pointer.
        ASSERT_NE (f.face, nullptr);
        EXPECT_EQ (f.face->getName(), f.family);
    }
    EXPECT_EQ (getJuraTypeface()->getStyle(), "Medium");
    EXPECT_EQ (getJuraBoldTypeface()->getStyle(), "Bold");
    EXPECT_EQ (getSairaSemiBoldTypeface()->getStyle(), "SemiBold");
    // Compares the pointers, not the names: a second call must hand back the same typeface object.
    EXPECT_EQ (getJuraTypeface(), getJuraTypeface());  // made once
}

TEST_F (UiStyleTest, FontHeightsFollowTheUiScale)
{
    setScale (150);
    EXPECT_FLOAT_EQ (getUiScaleFactor(), 1.5f);
    EXPECT_FLOAT_EQ (makeJuraMediumFont (10.0f).getHeight(), 15.0f);
    // Saira is enlarged by a further 1.14 on top of the scale: 10 x 1.5 x 1.14 = 17.1, where Jura
    // stops at 15.
    EXPECT_NEAR (makeSairaBoldFont (10.0f).getHeight(), 17.1f, 1e-4);

    setScale (100);
    const auto jura = makeJuraSemiBoldFont (12.0f);
    EXPECT_FLOAT_EQ (jura.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (jura.getExtraKerningFactor(), 0.01f);
    EXPECT_EQ (jura.getTypefaceName(), "Jura");
    EXPECT_EQ (makeSairaRegularFont (12.0f).getTypefaceName(), "Saira SemiCondensed");
}

TEST_F (UiStyleTest, BothTypefacesRenderText)
{
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    {
        // The inner scope ends the Graphics before the pixels are read, so that its drawing is
        // complete by then.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (makeJuraMediumFont (16.0f));
        g.drawText ("Tonquill", 0, 0, 200, 30, juce::Justification::centredLeft);
        g.setFont (makeSairaSemiBoldFont (16.0f));
        g.drawText ("Tonquill", 0, 30, 200, 30, juce::Justification::centredLeft);
    }
    // The halves are counted apart, so one typeface that renders nothing cannot hide behind the
    // other. The image starts out transparent, so what is counted comes from the text.
    EXPECT_GT (paintedPixels (image, { 0, 0, 200, 30 }), 50);
    EXPECT_GT (paintedPixels (image, { 0, 30, 200, 30 }), 50);
    // The two families draw the same word differently.
    EXPECT_NE (makeJuraMediumFont (16.0f).getStringWidthFloat ("Tonquill"),
               makeSairaSemiBoldFont (16.0f).getStringWidthFloat ("Tonquill"));
}

TEST_F (UiStyleTest, PanelPaintedWithTheSharedLookAndFeels)
{
    // The look-and-feels are declared before the components and so are destroyed after them; a
    // component keeps only a reference to the one it is given.
    VoiceStyle::AudioSetupLnF audioSetup;
    VoiceStyle::LinkLnF link;
    VoiceStyle::ModalBtnLF modal (juce::Colour (0xFF38BDF8), true);

    // A plain component paints nothing of its own, so the painted pixels found later belong to its
    // children. It is declared before them, which lets them detach from it as they are destroyed.
    juce::Component panel;
    panel.setSize (320, 200);

    juce::ComboBox combo;
    combo.addItem ("Built-in output", 1);
    combo.setSelectedId (1, juce::dontSendNotification);
    combo.setLookAndFeel (&audioSetup);
    combo.setBounds (10, 10, 200, 24);

    juce::Label label ({}, "Sample rate");
    label.setLookAndFeel (&audioSetup);
    label.setBounds (10, 40, 200, 20);

    juce::TextButton setupButton ("Test");
    setupButton.setLookAndFeel (&audioSetup);
    setupButton.setBounds (10, 70, 100, 24);

    juce::ToggleButton linkToggle;
    linkToggle.setLookAndFeel (&link);
    linkToggle.setBounds (220, 10, 24, 24);

    juce::TextButton modalButton ("Calibrate");
    modalButton.setLookAndFeel (&modal);
    modalButton.setBounds (10, 110, 140, 28);

    // The bounds set above do not overlap, so the pixels counted inside one child's bounds cannot
    // come from another.
    for (auto* c : std::initializer_list<juce::Component*> { &combo, &label, &setupButton, &linkToggle, &modalButton })
        panel.addAndMakeVisible (c);

    EXPECT_EQ (audioSetup.getComboBoxFont (combo).getTypefaceName(), "Jura");
    EXPECT_EQ (audioSetup.getLabelFont (label).getTypefaceName(), "Jura");
    EXPECT_EQ (audioSetup.getTextButtonFont (setupButton, 24).getTypefaceName(), "Jura");

    juce::Image image (juce::Image::ARGB, 320, 200, true);
    {
        juce::Graphics g (image);
        // Paints the panel and its visible children straight into the image, with no window on
        // screen. The flag makes it ignore the panel's own alpha.
        panel.paintEntireComponent (g, true);
    }

    for (auto* c : std::initializer_list<juce::Component*> { &combo, &label, &setupButton, &linkToggle, &modalButton })
        EXPECT_GT (paintedPixels (image, c->getBounds()), 20) << c->getName();

    // Text inside the combo box: light pixels right of the text inset.
    int lightPixels = 0;
    // Scans the combo's own rows, 10 to 33, from 8 pixels inside its left edge and stops at 120,
    // well short of its right edge at 210. Bright pixels there show that the text was drawn and
    // not just the box.
    for (int y = 10; y < 34; ++y)
        for (int x = 18; x < 120; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                ++lightPixels;
    EXPECT_GT (lightPixels, 10);

    // Detaches the look-and-feels while both sides still exist, since JUCE asserts when one is
    // destroyed while still in use.
    for (auto* c : std::initializer_list<juce::Component*> { &combo, &label, &setupButton, &linkToggle, &modalButton })
        c->setLookAndFeel (nullptr);
}

TEST_F (UiStyleTest, ComboFontAtScaleTwoIsClampedBeforeScaling)
{
    setScale (200);
    VoiceStyle::AudioSetupLnF lnf;
    juce::ComboBox box;
    box.setSize (100, 24);
    // A result of 20 pixels is a size of 10 before the scale of two is applied.
    EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), 20.0f);

    juce::Label label;
    label.setSize (100, 60);  // 60 x 0.62 / 2 = 18.6, clamped to 12.5
    // 12.5 x 2 = 25. Clamping after the multiplication would cap the height at 12.5 and stop large
    // scales from enlarging the text.
    EXPECT_FLOAT_EQ (lnf.getLabelFont (label).getHeight(), 25.0f);
}

TEST_F (UiStyleTest, LinkToggleOffAndNotHoveredIsFaint)
{
    VoiceStyle::LinkLnF lnf;
    juce::ToggleButton toggle;
    toggle.setSize (24, 24);

    juce::Image off (juce::Image::ARGB, 24, 24, true);
    {
        juce::Graphics g (off);
        // Calls the drawing method directly with the hover and pressed flags false, so the result
        // does not depend on where the mouse is.
        lnf.drawToggleButton (g, toggle, false, false);
    }
    // 115 of 255 is an opacity of about 0.45. The match is exact, so overlapping strokes must not
    // build up to anything stronger.
    EXPECT_EQ (maxAlpha (off), 115);

    toggle.setToggleState (true, juce::dontSendNotification);
    juce::Image on (juce::Image::ARGB, 24, 24, true);
    {
        juce::Graphics g (on);
        lnf.drawToggleButton (g, toggle, false, false);
    }
    EXPECT_EQ (maxAlpha (on), 255);
}

TEST_F (UiStyleTest, DisabledModalButtonIsVeiled)
{
    VoiceStyle::ModalBtnLF lnf (juce::Colour (0xFF94A3B8), false);
    juce::TextButton button ("Map");
    button.setSize (80, 26);
    button.setLookAndFeel (&lnf);

    // Captures the button by reference, so each call draws its state at that moment. The returned
    // image shares its pixels with the one being drawn on, since a JUCE image is a counted handle.
    auto render = [&] {
        juce::Image image (juce::Image::ARGB, 80, 26, true);
        juce::Graphics g (image);
        // An opaque mid-grey backdrop gives the veil something to darken; over a transparent image
        // the brightness of the two renderings would say little.
        g.fillAll (juce::Colour (0xFF808080));
        lnf.drawButtonBackground (g, button, {}, false, false);
        lnf.drawButtonText (g, button, false, false);
        return image;
    };

    const auto enabled = render();
    button.setEnabled (false);
    const auto disabled = render();
    EXPECT_LT (averageBrightness (disabled), averageBrightness (enabled));
    button.setLookAndFeel (nullptr);
}

// ---- drawing helpers ----------------------------------------------------------------------

TEST_F (UiStyleTest, IconPathDrawsOnlyValidPaths)
{
    for (const char* path : { "", "not a path", "M18 6 L6 18 M6 6 L18 18" })
    {
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        {
            juce::Graphics g (image);
            drawIconPath (g, path, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::Colours::white, 2.0f);
        }
        // The leading M tells valid from invalid for this list only. A path starting with a
        // lower-case m, or broken text starting with M, would need an explicit expected value.
        const bool valid = juce::String (path).startsWith ("M");
        EXPECT_EQ (paintedPixels (image, image.getBounds()) > 0, valid) << path;
    }
}

TEST_F (UiStyleTest, IconGridIsCentredInWideAreas)
{
    juce::Image image (juce::Image::ARGB, 96, 24, true);
    {
        juce::Graphics g (image);
        drawIconPath (g, "M0 0 L24 0 L24 24 L0 24 Z", { 0.0f, 0.0f, 96.0f, 24.0f }, juce::Colours::white, 2.0f);
    }
    // The 24-unit grid fits the height at a scale of 1 and sits at x = (96 - 24) / 2 = 36 up to
    // 60. The 2-pixel stroke adds one pixel on either side, so both outer strips of 30 stay blank
    // with room for antialiasing.
    EXPECT_EQ (paintedPixels (image, { 0, 0, 30, 24 }), 0);
    EXPECT_EQ (paintedPixels (image, { 66, 0, 30, 24 }), 0);
    EXPECT_GT (paintedPixels (image, { 36, 0, 24, 24 }), 0);
}

TEST_F (UiStyleTest, PanelFrameOutlinesActiveFramesInTheAccent)
{
    // The accent depends on the current skin, so the test chooses one instead of relying on
    // whatever was selected before.
    getTheme().setSkinIndex (0);
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (image);
        drawPanelFrame (g, { 0.0f, 0.0f, 40.0f, 20.0f }, true, false);
    }
    // The middle of the bottom row, away from the corners, where the outline runs straight.
    const auto edge = image.getPixelAt (20, 19);
    EXPECT_GT (edge.getGreen(), edge.getRed() + 40);  // Midnight's green accent
    const auto inside = image.getPixelAt (20, 10);
    // Half-way down the gradient from FF0F0F14 to FF0A0A10.
    EXPECT_NEAR (inside.getRed(), 0x0C, 1);
    EXPECT_NEAR (inside.getBlue(), 0x12, 1);
}

TEST_F (UiStyleTest, CaptionRulesOnlyWhereThereIsRoom)
{
    // Lays out the caption in the given width, but the image stays 300 wide, so a rule that ran
    // past its area would still be visible.
    auto render = [] (float width, bool centred) {
        juce::Image image (juce::Image::ARGB, 300, 16, true);
        juce::Graphics g (image);
        const juce::Rectangle<float> area (0.0f, 0.0f, width, 16.0f);
        if (centred)
            drawCentredCaption (g, area, "Output", 1.0f);
        else
            drawSmallCaption (g, area, "Input", 1.0f);
        return image;
    };
    // Compared as an exact value, so the rule must cover its pixel row fully, without
    // antialiasing. Row 8 is the middle of the 16-pixel height.
    const auto rule = juce::Colour (0xFF1C1C26).getARGB();

    const auto wide = render (300.0f, true);
    EXPECT_EQ (wide.getPixelAt (1, 8).getARGB(), rule);
    EXPECT_EQ (wide.getPixelAt (298, 8).getARGB(), rule);
    const auto narrow = render (40.0f, true);
    // At 40 pixels the centred caption leaves no room beside it, so the left rule must be dropped.
    EXPECT_NE (narrow.getPixelAt (1, 8).getARGB(), rule);

    const auto small = render (300.0f, false);
    EXPECT_EQ (small.getPixelAt (298, 8).getARGB(), rule);
    EXPECT_NE (small.getPixelAt (1, 8).getARGB(), rule);  // the caption starts at the left edge
    const auto cramped = render (30.0f, false);
    // Searches the entire row, beyond the 30-pixel area too, so a rule that was merely shifted or
    // shortened is also caught.
    for (int x = 0; x < cramped.getWidth(); ++x)
        EXPECT_NE (cramped.getPixelAt (x, 8).getARGB(), rule) << x;
}

TEST_F (UiStyleTest, DarkFieldOutline)
{
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (image);
        drawDarkField (g, { 0.0f, 0.0f, 40.0f, 20.0f }, juce::Colours::transparentBlack);
    }
    // The outline colour is fully transparent here, so this is the field's own fill, which must be
    // opaque even over a clear image.
    EXPECT_EQ (image.getPixelAt (20, 10).getARGB(), 0xFF07070Cu);
}

TEST (SharedPaths, FourPointStar)
{
    const auto star = makeFourPointStarPath ({ 10.0f, 10.0f }, 10.0f);
    const auto bounds = star.getBounds();
    // The tips lie exactly one radius from the centre: 10 - 10 = 0 and 10 + 10 = 20.
    EXPECT_NEAR (bounds.getX(), 0.0f, 1e-4);
    EXPECT_NEAR (bounds.getY(), 0.0f, 1e-4);
    EXPECT_NEAR (bounds.getRight(), 20.0f, 1e-4);
    EXPECT_NEAR (bounds.getBottom(), 20.0f, 1e-4);
    EXPECT_TRUE (star.contains (10.0f, 10.0f));
    EXPECT_TRUE (star.contains (10.0f, 1.0f));        // the upper point
    // This point is 9.19 from the centre, so a circle of radius 10 would contain it; only the
    // drawn-in sides of the star leave it out.
    EXPECT_FALSE (star.contains (3.5f, 3.5f));        // between the points, outside the 0.62 r inner corner
    EXPECT_TRUE (star.contains (6.0f, 6.0f));         // inside it (0.62 x 10 x cos 45 = 4.38 from the centre)
}

TEST (SharedPaths, ChamferedPanel)
{
    const auto p = makeChamferedPanelPath ({ 0.0f, 0.0f, 100.0f, 40.0f }, 4.0f, 7.0f);
    EXPECT_EQ (p.getBounds(), (juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 40.0f)));
    EXPECT_FALSE (p.contains (99.0f, 1.0f));  // cut top-right corner
    EXPECT_FALSE (p.contains (1.0f, 39.0f));  // cut bottom-left corner
    // With a corner radius of 4 the arc is centred on (96, 36) and this point is 2.83 away, hence
    // inside. A radius of 7 would be centred on (93, 33) and leave it just outside at 7.07, so the
    // test notices if the two sizes are swapped.
    EXPECT_TRUE (p.contains (98.0f, 38.0f));  // rounded bottom-right corner keeps most of it
    EXPECT_TRUE (p.contains (50.0f, 20.0f));
}

// ---- vertical gradient panels ------------------------------------------------------------

struct GradientPanelCase
{
    const char* name;
    // Measured from the moved origin, as are the clip and the dim area, and allowed to have
    // fractional edges.
    juce::Rectangle<float> area;
    float corner;
    // Colours as alpha, red, green, blue. The last one fills the whole image first and also serves
    // to recognise untouched pixels.
    juce::uint32 top, bottom, under;
    juce::Point<int> origin;  // where the context's origin is moved first
    juce::Rectangle<int> clip;  // empty: no clip
    juce::uint32 dim;           // with a dim area: the backdrop filled under the panel
    juce::Rectangle<float> dimArea;
};

class VerticalGradientPanel : public ::testing::TestWithParam<GradientPanelCase>
{
};

// The row-by-row fill matches JUCE's own gradient fill of the same rounded rectangle to within
// two levels per channel, rounded corners, fractional edges, origin moves and clips included;
// so does the one-pass dim and panel against the dim filled first.
TEST_P (VerticalGradientPanel, MatchesTheGradientFill)
{
    const auto& c = GetParam();
    // Paints the same case in two ways: with the shared helpers, or step by step with JUCE's own
    // fills as the reference. Everything up to the choice of branch is common to both, so any
    // difference comes from the fills.
    auto paint = [&c] (bool shared)
    {
        // The software image type keeps both renderings on the same renderer whatever the
        // platform's native image type is.
        juce::Image image (juce::Image::ARGB, 240, 180, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colour (c.under));
        // The origin moves before the clip is applied, so the clip is read in the moved
        // coordinates.
        g.setOrigin (c.origin);
        if (! c.clip.isEmpty())
            g.reduceClipRegion (c.clip);
        const bool dimmed = ! c.dimArea.isEmpty();
        if (shared && dimmed)
        {
            fillDimAndVerticalGradientRoundedRect (g, c.dimArea, juce::Colour (c.dim), c.area, c.corner, juce::Colour (c.top),
                                                   juce::Colour (c.bottom));
        }
        else if (shared)
        {
            fillVerticalGradientRoundedRect (g, c.area, c.corner, juce::Colour (c.top), juce::Colour (c.bottom));
        }
        else
        {
            // The reference lays the dim down first and blends the panel over it, the order that
            // the one-pass helper has to reproduce.
            if (dimmed)
            {
                g.setColour (juce::Colour (c.dim));
                g.fillRect (c.dimArea);
            }
            // The ramp runs from the area's exact top to its exact bottom, fractions included.
            // Rounding these would shift the colours on the fractional rows of the table.
            g.setGradientFill (juce::ColourGradient (juce::Colour (c.top), 0.0f, c.area.getY(), juce::Colour (c.bottom),
                                                     0.0f, c.area.getBottom(), false));
            g.fillRoundedRectangle (c.area, c.corner);
        }
        return image;
    };
    const auto expected = paint (false);
    const auto actual = paint (true);
    int worst = 0, painted = 0;
    juce::Point<int> worstAt;
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const auto e = expected.getPixelAt (x, y), a = actual.getPixelAt (x, y);
            // The largest difference of the four channels, so an error in one channel is not
            // averaged away by the others.
            const int d = std::max ({ std::abs (e.getRed() - a.getRed()), std::abs (e.getGreen() - a.getGreen()),
                                      std::abs (e.getBlue() - a.getBlue()), std::abs (e.getAlpha() - a.getAlpha()) });
            // Keeps the first position of the worst difference, which the failure message prints.
            if (d > worst)
            {
                worst = d;
                worstAt = { x, y };
            }
            // Counted on the reference, so a case whose shape falls outside the image or the clip
            // fails instead of passing as two equal blank pictures.
            painted += e != juce::Colour (c.under) ? 1 : 0;
        }
    EXPECT_LE (worst, 2) << c.name << " at " << worstAt.toString();
    EXPECT_GT (painted, 100) << c.name;  // the case draws something to compare
}

// The last row's corner of 40 exceeds half of both sides (30 and 15), so the helper must limit it
// as JUCE does. In "dim partly under" the panel sticks out of the dim at the left, right and top
// while the dim continues below it, so rows with one, both or neither must all blend correctly.
INSTANTIATE_TEST_SUITE_P (
    UiStyle, VerticalGradientPanel,
    ::testing::Values (
        GradientPanelCase { "modal", { 10.0f, 8.0f, 200.0f, 150.0f }, 10.0f, 0xF20E1220, 0xF2060A12, 0xFF202830, {}, {}, 0, {} },
        GradientPanelCase { "fractional", { 10.4f, 7.6f, 180.3f, 141.7f }, 6.5f, 0xF40E1220, 0xF4060A12, 0xFF405060, {}, {}, 0, {} },
        GradientPanelCase { "strong ramp", { 0.0f, 0.0f, 240.0f, 180.0f }, 12.0f, 0xFFFF0000, 0xFF0000FF, 0x00000000, {}, {}, 0, {} },
        GradientPanelCase { "alpha ramp", { 20.0f, 20.0f, 160.0f, 120.0f }, 4.0f, 0x00060A12, 0xE0060A12, 0xFFC0C0C0, {}, {}, 0, {} },
        GradientPanelCase { "origin moved", { 5.5f, 3.25f, 150.0f, 100.0f }, 8.0f, 0xF20E1220, 0xF2405070, 0xFF101010, { 30, 40 }, {}, 0, {} },
        GradientPanelCase { "clipped", { 10.0f, 10.0f, 200.0f, 160.0f }, 9.0f, 0xFF00FF00, 0xFF000000, 0xFF808080, {}, { 0, 15, 120, 90 }, 0, {} },
        GradientPanelCase { "dimmed", { 10.0f, 8.0f, 200.0f, 150.0f }, 10.0f, 0xF20E1220, 0xF2060A12, 0xFF405060, {}, {},
                            0xCC0A0F1A, { 0.0f, 0.0f, 240.0f, 180.0f } },
        GradientPanelCase { "dim partly under", { 10.3f, 8.7f, 200.0f, 150.0f }, 7.0f, 0xF2301220, 0xF2060A40, 0xFFF0F0F0,
                            { 12, 6 }, {}, 0xCC0A0F1A, { 40.5f, 30.25f, 150.0f, 200.0f } },
        GradientPanelCase { "all corners", { 30.0f, 30.0f, 60.0f, 30.0f }, 40.0f, 0xFFFFFFFF, 0xFF000000, 0xFF804020, {}, {}, 0, {} }),
    [] (const auto& info)
    {
        // Test names may hold only letters, digits and underscores, so "strong ramp" becomes
        // "strong_ramp". The names must also stay distinct after the replacement.
        auto n = juce::String (info.param.name).replaceCharacter (' ', '_');
        return n.toStdString();
    });

} // namespace
} // namespace tq
