// The editor's background painting under a light and a dark skin at UI scales 1 and 2:
// background and header, shadows, the callout and its close box, the logo colours, its click
// and the status word.

#include "EditorFixture.h"

#include "editor/core/EditorPaint.h"
#include "support/ScopedWebAddress.h"
#include "support/SkinChoice.h"

namespace tq
{
namespace
{

// Paints the editor into an image and checks single pixels, together with the rectangles and label
// texts that painting leaves in the editor. The fixture sets skin, scale and window size before a
// test opens the editor, and each fixture test runs for a light and a dark skin at both scales.
// The painted brand block changes the header's layout through a posted message, so most checks
// follow a second paint. The plain tests at the end call the paint rules directly with fixed
// values and need no editor.
struct PaintParam
{
    bool lightSkin;
    int scalePercent;
};

class EditorPaintTest : public test::EditorTest, public ::testing::WithParamInterface<PaintParam>
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs with the
        // wrong skin.
        ASSERT_TRUE (test::selectSkinOfLightness (GetParam().lightSkin));
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        // After the processor, which reads the settings.
        auto& settings = AppSettings::getInstance();
        settings.pluginContext = false;
        // The setting is in percent, while s() turns it into the factor that lengths are
        // multiplied by.
        settings.uiScale = GetParam().scalePercent;
        settings.pillCalloutDismissed = false;
        // The editor opens at the remembered size, so this gives the header room from the start.
        processor->editorW = 1600;
        processor->editorH = 900;
    }

    float s() const { return GetParam().scalePercent / 100.0f; }

    // The editor's own paint, without its children.
    juce::Image paintEditor (TonquillAudioProcessorEditor& e)
    {
        // The image starts transparent and has the editor's size, so pixel positions equal editor
        // coordinates.
        juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g (image);
        e.paint (g);
        return image;
    }

    // Paints once, lets the relayout that the measured brand block posts run, and paints again.
    juce::Image paintSettled (TonquillAudioProcessorEditor& e)
    {
        // This image is thrown away; the first paint is only needed to measure the brand block.
        // Without the second one, checks would see the layout from before the relayout.
        paintEditor (e);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        return paintEditor (e);
    }

    // The sum runs from 0 for black to 765 for white. It is good enough to compare two pixels, but
    // is not a perceived brightness.
    static int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

public:
    // Public because the suite instantiation outside the class uses it. GoogleTest does not accept
    // spaces or punctuation in these names, so they read like "LightScale100".
    static std::string paramName (const ::testing::TestParamInfo<PaintParam>& info)
    {
        return std::string (info.param.lightSkin ? "Light" : "Dark") + "Scale" + std::to_string (info.param.scalePercent);
    }
};

TEST_P (EditorPaintTest, BackgroundHeaderAndShadows)
{
    // Keeps the callout away from the left side of the pill, where the unshadowed pixel is read.
    AppSettings::getInstance().pillCalloutDismissed = true;
    auto& e = openEditor();
    e.setSize (1600, 900);
    const auto image = paintSettled (e);

    const auto& skin = getTheme().getCurrentSkin();
    const auto bg = skin.getCustomOrBackground();
    const auto below = image.getPixelAt (5, e.getHeight() - 5);
    // The factor is 1 / 1.05, so a channel of 210 is painted as 200. The tolerance of 1 covers
    // rounding to whole channel values.
    EXPECT_NEAR (below.getRed(), bg.getRed() * 0.952381f, 1.0f);
    EXPECT_NEAR (below.getGreen(), bg.getGreen() * 0.952381f, 1.0f);

    const auto pill = e.outputModePill.getBounds();
    ASSERT_FALSE (pill.isEmpty());
    const int y = pill.getBottom() + 2;
    // The sample 2 pixels below the pill must still lie in the header; further down it would hit
    // another background.
    ASSERT_LT (y, scaledLength (48, s()));
    const auto underPill = image.getPixelAt (pill.getX() + 4, y);
    // Taken from the same row as the pixel under the pill, so shading that changes only from top
    // to bottom cannot cause a difference.
    const auto clear = image.getPixelAt (pill.getX() - 12, y);
    // Shadows depend on how bright the shaded background is, not on the skin's label. A dark skin
    // must have them; for a light one the test follows the computed value.
    const bool shadows = perceivedBrightness (skin.getShadedCustomBackground()) <= 0.5f;
    if (! GetParam().lightSkin)
    {
        EXPECT_TRUE (shadows);
    }
    if (shadows)
    {
        EXPECT_LT (brightness (underPill), brightness (clear)) << "a shadow under the pill";
    }
    else
    {
        EXPECT_EQ (underPill, clear) << "no shadows on a light background";
    }

    // The transport strip's frame spans the row buttons.
    EXPECT_EQ (e.layout.transportGroup.getX(), e.soundButton.getX());
    EXPECT_EQ (e.layout.transportGroup.getRight(), e.loopButton.getRight());
}

TEST_P (EditorPaintTest, CalloutOnlyWithRoomAndCloseBoxSavesTheSetting)
{
    auto& e = openEditor();
    e.setSize (1600, 900);
    const auto image = paintSettled (e);
    // Only scale 1 is required to have room. At scale 2 everything in the header doubles while the
    // window stays 1600 wide.
    if (GetParam().scalePercent == 100)
    {
        ASSERT_FALSE (e.calloutRect.isEmpty()) << e.getWidth() << " pill " << e.outputModePill.getBounds().toString() << " logo "
                                               << e.logoRect.toString() << " vis " << e.outputModePill.isVisible();
        // 125 units is the narrowest callout that is drawn; with less room there is none.
        EXPECT_GE (e.calloutRect.getWidth(), 125.0f * s());
        EXPECT_LT (e.calloutRect.getRight(), static_cast<float> (e.outputModePill.getX()));
        const auto body = image.getPixelAt (juce::roundToInt (e.calloutRect.getX() + 4.0f * s()),
                                            juce::roundToInt (e.calloutRect.getBottom() - 3.0f * s()));
        // 3 * 40 means an average below 40 in each channel.
        EXPECT_LT (brightness (body), 3 * 40) << "the callout's dark body";
    }

    // A narrow header leaves no room.
    e.setSize (700, 600);
    paintSettled (e);
    EXPECT_TRUE (e.calloutRect.isEmpty());
    EXPECT_TRUE (e.calloutCloseRect.isEmpty());

    // The synth view draws none (without the quick-start card, which takes clicks itself).
    AppSettings::getInstance().showSynthQuickStart = false;
    e.setSize (1600, 900);
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    paintEditor (e);
    EXPECT_TRUE (e.calloutRect.isEmpty());
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::PianoRoll);
    paintSettled (e);
    // The close box exists only while the callout is drawn, so without room there is nothing to
    // click and the rest does not apply.
    if (e.calloutCloseRect.isEmpty())
        return;  // no room at this scale

    const auto at = e.calloutCloseRect.getCentre();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The position and the mouse-down position are the same and the click count is 1, which makes
    // it a plain click without a drag.
    const juce::MouseEvent click (source, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &e, &e, juce::Time::getCurrentTime(), at,
                                  juce::Time::getCurrentTime(), 1, false);
    e.mouseDown (click);
    EXPECT_TRUE (AppSettings::getInstance().pillCalloutDismissed);
    // The rectangle is emptied by the click itself, before the next paint. The paint after it then
    // shows that the saved setting keeps the callout away.
    EXPECT_TRUE (e.calloutRect.isEmpty());
    paintEditor (e);
    EXPECT_TRUE (e.calloutRect.isEmpty()) << "dismissed for good";
}

TEST_P (EditorPaintTest, LogoAndStatusLabel)
{
    auto& e = openEditor();
    e.setSize (1600, 900);
    const auto image = paintSettled (e);
    ASSERT_NE (e.logo, nullptr);
    EXPECT_FALSE (e.logoRect.isEmpty());
    EXPECT_EQ (e.logoColours.text, GetParam().lightSkin ? juce::Colours::black : juce::Colours::white);
    // At scale 1 this is 18 + 6 + 1888 * 11 / 193, about 131.6. Each term carries the scale, so
    // scale 2 gives about 263.2.
    EXPECT_NEAR (e.headerFit.logoEnd, 18.0f * s() + 6.0f * s() + 1888.0f * 11.0f * s() / 193.0f, 0.01f);
    EXPECT_GT (e.headerFit.brandFullWidth, e.headerFit.logoEnd);

    // Some of the logo's wordmark shows in the text colour.
    int textPixels = 0;
    // Counts only exact matches. Smoothed letter edges have mixed colours and are left out, so the
    // limit of 10 is far below the area of the wordmark.
    const auto r = e.logoRect.toNearestInt();
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            if (image.getPixelAt (x, y) == e.logoColours.text)
                ++textPixels;
    EXPECT_GT (textPixels, 10) << r.toString() << " " << image.getPixelAt (r.getX() + 30, r.getCentreY()).toString();

    // A click on the logo opens the product's page; without a web address it says why.
    juce::StringArray pages;
    // Collects the addresses instead of opening a browser.
    e.headerActions.openWebPage = [&] (const juce::URL& url) { pages.add (url.toString (false)); };
    const auto clickLogo = [&]
    {
        const auto at = e.logoRect.getCentre();
        e.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                       0.0f, &e, &e, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1,
                                       false));
    };
    // Emptied first, so the hint found afterwards must come from this click.
    e.roll.hintText.clear();
    clickLogo();
    EXPECT_TRUE (pages.isEmpty());
    EXPECT_EQ (e.roll.hintText, kNoProductWebAddressHint);
    {
        const test::ScopedWebAddress address ("https://example.test");
        clickLogo();
        EXPECT_EQ (pages, juce::StringArray ("https://example.test"));
    }

    EXPECT_EQ (e.statusLabelText, "IDLE");
    processor->ownTransportPlaying.store (true);
    // The status text is worked out while painting; changing the transport alone would leave
    // "IDLE" in place.
    paintEditor (e);
    EXPECT_EQ (e.statusLabelText, "PLAYING");
    EXPECT_EQ (e.statusLabelColour, getTheme().getPlayColour());
    // Stops the transport again, so the fixture does not take down a processor that is marked as
    // playing.
    processor->ownTransportPlaying.store (false);
}

INSTANTIATE_TEST_SUITE_P (Skins, EditorPaintTest,
                          ::testing::Values (PaintParam { false, 100 }, PaintParam { true, 100 }, PaintParam { false, 200 },
                                             PaintParam { true, 200 }),
                          EditorPaintTest::paramName);

TEST (EditorPaintRules, StatusWord)
{
    struct Case
    {
        StatusWordInputs in;
        const char* word;
        const char* suffix;
    };
    // The inputs are filled by position, seven flags and one number, so moving a field in
    // StatusWordInputs can change these rows without a compile error. With both leading flags set,
    // the number decides the word: 0 gives PLAYING, 1 gives DAW and 2 gives IDLE.
    const Case cases[] = {
        { { false, false, 0, false, false, false, true, false }, "IDLE", "" },
        { { true, false, 0, true, false, false, true, false }, "PLAYING", "" },
        { { true, true, 1, true, false, false, true, false }, "DAW", "" },   // an audition is not playback
        { { true, true, 0, false, false, false, true, false }, "PLAYING", "" },  // a dialog preview is
        { { true, true, 2, false, false, false, true, false }, "IDLE", "" },
        { { false, false, 0, false, true, true, true, false }, "IDLE", " TIMELINE" },
        { { false, false, 0, false, true, false, true, false }, "IDLE", " ROLL" },
        { { false, false, 0, false, false, false, false, false }, "IDLE", " ROLL" },
        { { false, false, 0, false, true, true, false, true }, "IDLE", "" },  // short label
    };
    for (const auto& c : cases)
    {
        const auto w = getStatusWord (c.in);
        EXPECT_EQ (w.word, c.word);
        EXPECT_EQ (w.suffix, c.suffix);
    }
    // DAW has a fixed red even though green is passed in. IDLE ignores the passed colour too and
    // has two greys chosen by the last flag; only PLAYING takes the colour it is given.
    EXPECT_EQ (getStatusColour ("DAW", juce::Colours::green, false), juce::Colour (0xFFEF4444));
    EXPECT_EQ (getStatusColour ("IDLE", juce::Colours::green, false), juce::Colour (0xFF94A3B8));
    EXPECT_EQ (getStatusColour ("IDLE", juce::Colours::green, true), juce::Colour (0xFF555555));
    EXPECT_EQ (getStatusColour ("PLAYING", juce::Colours::green, true), juce::Colours::green);
}

TEST (EditorPaintRules, LogoColours)
{
    const juce::Colour bright (0xFFF0F060), dark (0xFF3050A0), bg (0xFF101018);
    // On a light skin a bright accent would be hard to see, so it becomes nearly black. The darker
    // accent is kept there, and on a dark skin the bright one stays.
    EXPECT_EQ (getLogoColours (true, bright, bg).accent, juce::Colour (0xFF111111));
    EXPECT_EQ (getLogoColours (true, dark, bg).accent, dark);
    EXPECT_EQ (getLogoColours (false, bright, bg).accent, bright);
    EXPECT_EQ (getLogoColours (false, bright, bg).text, juce::Colours::white);
    EXPECT_EQ (getLogoColours (true, bright, bg).background, bg);

    // The plate is removed; the accent parts take the new accent.
    const auto logo = buildLogo ({ juce::Colours::white, juce::Colour (0xFFFF0000), juce::Colour (0xFF0000FF) });
    ASSERT_NE (logo, nullptr);
    juce::Image image (juce::Image::ARGB, 2200, 700, true);
    {
        // The inner block ends the Graphics object before pixels are read, so that the drawing is
        // finished.
        juce::Graphics g (image);
        // The 1.0 is the opacity, not a scale: the logo is drawn at its own size, and the
        // positions sampled below are in the artwork's coordinates.
        logo->draw (g, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (150, 170).getAlpha(), 0) << "no background plate";
    EXPECT_EQ (image.getPixelAt (1900, 400), juce::Colour (0xFFFF0000));
    EXPECT_EQ (image.getPixelAt (700, 250), juce::Colours::white);
}

TEST (EditorPaintRules, CalloutNeedsRoom)
{
    const juce::Rectangle<float> logo (18, 14, 107, 20), pill (700, 12, 100, 24);
    const auto c = getCalloutRect (logo, std::nullopt, pill, 1.0f, 48.0f);
    ASSERT_TRUE (c.has_value());
    // The callout ends 17 before the pill, at 683. The left limit is 125 + 200 = 325, which would
    // leave 358, so the width of 300 is a cap and not the available room.
    EXPECT_FLOAT_EQ (c->getRight(), 700 - 17);
    EXPECT_FLOAT_EQ (c->getWidth(), 300);
    EXPECT_FLOAT_EQ (c->getHeight(), 40);
    EXPECT_FLOAT_EQ (c->getCentreY(), pill.getCentreY());
    // The pill at 466 leaves 466 - 17 - 325 = 124, one too few; at 467 the room is exactly 125 and
    // the callout appears.
    EXPECT_FALSE (getCalloutRect (logo, std::nullopt, pill.withX (125 + 200 + 17 + 124), 1.0f, 48.0f).has_value());
    EXPECT_TRUE (getCalloutRect (logo, std::nullopt, pill.withX (125 + 200 + 17 + 125), 1.0f, 48.0f).has_value());
    // A visible scope pushes the left limit.
    EXPECT_FALSE (getCalloutRect (logo, juce::Rectangle<float> (300, 12, 300, 24), pill, 1.0f, 48.0f).has_value());
}

} // namespace
} // namespace tq
