// The header controls painted under a light and a dark skin at UI scales 1 and 2: the pixels
// that carry state (the armed record dot, the loop colour with the host in charge, the green
// Pitch Wheel pill, the metronome's fading beat flash).

#include "HeaderTestSupport.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "editor/header/HeaderControls.h"
#include "support/SkinChoice.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Paints header controls into images and checks pixels whose colour or alpha depends on a widget's
// state. The fixture sets the application-wide scale and skin before each test and restores them
// afterwards. Its place method gives a widget scaled bounds and a clock that the test moves by
// hand, so fades can be measured without waiting. The tests paint, change a field and paint again,
// comparing against theme colours or fixed ones within a tolerance.
struct SkinScale
{
    bool light;
    int scalePercent;
};

class HeaderPaintTest : public ::testing::TestWithParam<SkinScale>
{
protected:
    // The old values are read before anything is overwritten. GoogleTest calls TearDown even when
    // the ASSERT here fails, so they are restored in that case too, while the test body is
    // skipped.
    void SetUp() override
    {
        auto& settings = AppSettings::getInstance();
        savedScale = settings.uiScale;
        savedSkin = getTheme().current;
        settings.uiScale = GetParam().scalePercent;
        ASSERT_TRUE (test::selectSkinOfLightness (GetParam().light));
        clock.pointerOver = false;
    }
    void TearDown() override
    {
        AppSettings::getInstance().uiScale = savedScale;
        getTheme().setSkinIndex (savedSkin);
    }

    // Multiplying before dividing keeps the integer result right: 28 stays 28 at 100 percent and
    // becomes 56 at 200.
    int k (int v) const { return v * GetParam().scalePercent / 100; }
    void place (HeaderWidget& w, int width, int height)
    {
        // The widget keeps only a pointer. The clock is a fixture member, so it outlives widgets
        // that are local to a test body.
        w.clock = &clock;
        w.setBounds (0, 0, k (width), k (height));
    }

    int savedScale = 100, savedSkin = 0;
    SteppedRollClock clock;

public:
    // Public because the instantiation at the end names it from outside the class. Names must be
    // unique and free of spaces and punctuation, for example LightScale200.
    static std::string paramName (const ::testing::TestParamInfo<SkinScale>& info)
    {
        return std::string (info.param.light ? "Light" : "Dark") + "Scale" + std::to_string (info.param.scalePercent);
    }
};

// How many pixels (of the area, else the whole image) lie within the distance of the colour.
int pixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 12, juce::Rectangle<int> area = {})
{
    // An empty rectangle means the whole image, so a caller whose computed area shrinks to nothing
    // would count every pixel.
    if (area.isEmpty())
        area = image.getBounds();
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += test::colourDistance (image.getPixelAt (x, y), colour) <= tolerance ? 1 : 0;
    return n;
}

TEST_P (HeaderPaintTest, ArmedRecordDot)
{
    RecordButton b;
    place (b, 28, 28);
    const int cx = b.getWidth() / 2, cy = b.getHeight() / 2;
    EXPECT_EQ (test::paintToImage (b).getPixelAt (cx, cy).getAlpha(), 0) << "a ring only while not armed";
    b.armed = true;
    EXPECT_LE (test::colourDistance (test::paintToImage (b).getPixelAt (cx, cy), juce::Colour (0xFFEF4444)), 4);
    b.recording = true;
    b.pulsePhase = juce::MathConstants<float>::halfPi;  // the widest halo
    // The sample lies above the centre, with only the 7 scaled: a 28 pixel button gives row 14 - 7
    // - 2 = 5, and at 200 percent row 28 - 14 - 2 = 12.
    const auto halo = test::paintToImage (b).getPixelAt (cx, cy - k (7) - 2);
    EXPECT_GT (halo.getAlpha(), 60) << "the halo around the dot while recording";
    EXPECT_GT (halo.getRed(), 200);
}

TEST_P (HeaderPaintTest, LoopColourWithTheHostInCharge)
{
    LoopButton b;
    place (b, 28, 28);
    b.loopOn = true;
    b.canLoopSelection = true;
    // The most opaque pixel of the middle column's lower half lies on the bottom edge.
    const auto bottomEdge = [&b]
    {
        // Each call paints again, so the result follows the fields as they are at that moment. The
        // strict comparison keeps the upper of two equally opaque pixels, and an unpainted column
        // yields a transparent colour.
        const auto image = test::paintToImage (b);
        juce::Colour best;
        for (int y = b.getHeight() / 2; y < b.getHeight(); ++y)
            if (image.getPixelAt (b.getWidth() / 2, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (b.getWidth() / 2, y);
        return best;
    };
    // The offsets are not scaled: the dot is read at (23, 4) in a 28 pixel button and at (51, 4)
    // in a 56 pixel one.
    const auto amberDot = [&b] { return test::paintToImage (b).getPixelAt (b.getWidth() - 5, 4); };

    const auto accent = getTheme().getAccentColour();
    EXPECT_LE (test::colourDistance (bottomEdge(), accent), 8) << "the loop in the accent";
    EXPECT_LE (test::colourDistance (amberDot(), juce::Colour (0xFFF59E0B)), 8) << "a loopable selection";

    // The loop and the selection flags stay true, so the grey edge and the missing dot can come
    // only from this flag.
    b.hostInCharge = true;
    EXPECT_LE (test::colourDistance (bottomEdge(), juce::Colour (0xFF8FA0B5).withAlpha (static_cast<juce::uint8> (140))), 8)
        << "grey whatever the loop says";
    EXPECT_EQ (amberDot().getAlpha(), 0) << "no selection dot while the host governs";
}

TEST_P (HeaderPaintTest, GreenPitchWheelPill)
{
    OutputModePill pill;
    place (pill, 120, 28);
    // The margins reject greys, whose channels are equal, and accept a colour only where green
    // clearly leads both others.
    const auto greenish = [] (juce::Colour c) { return c.getGreen() > c.getRed() + 30 && c.getGreen() > c.getBlue() + 10; };
    const auto greenPixels = [&] (const juce::Image& image)
    {
        int n = 0;
        // The whole condition before the question mark is one test: greenish and alpha above 200.
        // Faint fills and soft edges are left out of the count.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += greenish (image.getPixelAt (x, y)) && image.getPixelAt (x, y).getAlpha() > 200 ? 1 : 0;
        return n;
    };
    pill.values.pitchWheelMode = true;
    pill.values.bendRange = 12;
    const auto image = test::paintToImage (pill);
    EXPECT_TRUE (greenish (image.getPixelAt (pill.getWidth() / 2, 0))) << "the outline in the mode colour";
    EXPECT_GT (greenPixels (image), 20 * k (1)) << "the text in green";

    // Under a skin whose own accent is greenish the count could not tell the two modes apart, so
    // the check is skipped there.
    if (! greenish (getTheme().getAccentColour()))
    {
        pill.values.pitchWheelMode = false;
        EXPECT_LT (greenPixels (test::paintToImage (pill)), 3) << "MPE mode in the accent";
    }
}

TEST_P (HeaderPaintTest, BeatFlashFadesOut)
{
    MetronomeButton b;
    place (b, 32, 28);
    b.on = true;
    b.noteBeat (clock.nowMs, 0);
    const auto accentAlpha = static_cast<float> (getTheme().getAccentColour().getAlpha());
    // The last step expects an alpha of about 0 here, so this pixel must be one that only the
    // flash paints.
    const auto flashAlpha = [&b] { return test::paintToImage (b).getPixelAt (3, b.getHeight() / 2).getAlpha(); };

    struct Step
    {
        double after;
        float factor;
    };
    // The factors fall in a straight line from 0.55 to 0 over 180 ms, as 0.55 * (1 - t / 180).
    // With an opaque accent that is an alpha of about 140, 70, 8 and 0.
    const Step steps[] = { { 0.0, 0.55f }, { 90.0, 0.275f }, { 170.0, 0.55f * 10.0f / 180.0f }, { 180.0, 0.0f } };
    // Above any 8-bit alpha, so the first step passes the strictly falling check.
    int previous = 256;
    for (const auto& s : steps)
    {
        // Measured from the beat and not from the previous step, so the offsets do not add up.
        clock.nowMs = b.lastBeatMs + s.after;
        const int alpha = flashAlpha();
        EXPECT_NEAR (alpha, accentAlpha * s.factor, 3.0) << s.after;
        EXPECT_LT (alpha, previous);
        previous = alpha;
    }
    // The first flash has run out by now, so what is measured comes from the new beat alone: about
    // 71 with an opaque accent, against 140 on the downbeat.
    b.noteBeat (clock.nowMs, 1);
    EXPECT_NEAR (flashAlpha(), accentAlpha * 0.28f, 3.0) << "weaker off the downbeat";
}

TEST_P (HeaderPaintTest, FollowOnFillsInThePlayColour)
{
    FollowButton follow;
    place (follow, 30, 28);
    const auto fillAt = [&follow] { return test::paintToImage (follow).getPixelAt (3, follow.getHeight() / 2); };
    const auto off = fillAt();
    follow.followMode = 2;
    const auto on = fillAt();
    const auto expected = scaledChannels (getTheme().getPlayColour(), 0.8f);
    // The pixel must move towards the play colour when following is on. The next check forces both
    // alphas to 1, so it compares the colour channels and not the opacity.
    EXPECT_LT (test::colourDistance (on, expected), test::colourDistance (off, expected));
    EXPECT_LE (test::colourDistance (on.withAlpha (1.0f), expected.withAlpha (1.0f)), 60);
}

// Each colour is counted in both states, so it must come from the state and not from a fixed part
// of the icon. The minimum counts grow with the scale.
TEST_P (HeaderPaintTest, IconColoursFollowTheirState)
{
    MicButton mic;
    place (mic, 28, 28);
    const juce::Colour red (0xFFEF4444);
    EXPECT_EQ (pixelsNear (test::paintToImage (mic), red), 0);
    mic.armed = true;
    EXPECT_GT (pixelsNear (test::paintToImage (mic), red), 10 * k (1)) << "armed voice recording in red";

    SoundButton sound;
    place (sound, 28, 28);
    const juce::Colour mutedRed (0xFFDC2626);
    EXPECT_EQ (pixelsNear (test::paintToImage (sound), mutedRed), 0);
    sound.outputOn = false;
    EXPECT_GT (pixelsNear (test::paintToImage (sound), mutedRed), 5 * k (1)) << "muted output in red";

    UndoRedoButton undo (false);
    place (undo, 28, 28);
    const juce::Colour enabledArrow (0xFFD0D8E0), disabledArrow (0xFF5B6577);
    EXPECT_GT (pixelsNear (test::paintToImage (undo), enabledArrow), 5 * k (1));
    undo.enabled = false;
    const auto disabled = test::paintToImage (undo);
    EXPECT_EQ (pixelsNear (disabled, enabledArrow), 0);
    EXPECT_GT (pixelsNear (disabled, disabledArrow), 5 * k (1)) << "nothing to undo: the arrow dims";
}

TEST_P (HeaderPaintTest, SynthTabShowsItsMenuMarkEvenWithoutALabel)
{
    SynthTabButton tab;
    place (tab, 80, 28);
    const auto accent = getTheme().getAccentColour();
    // Accent pixels inside the outline (the label and the mark), away from the frame.
    const auto inner = [&tab, accent]
    { return pixelsNear (test::paintToImage (tab), accent, 40, tab.getLocalBounds().reduced (8, 4)); };
    // This relies on the tab having a label from its constructor. The same widget is measured
    // again after clearing it, so the drop in accent pixels is the label's share.
    const int withLabel = inner();
    tab.setLabel ({});
    const int markOnly = inner();
    EXPECT_GT (markOnly, 3 * k (1)) << "the mark stays";
    EXPECT_GT (withLabel, markOnly + 10);
}

// The seven tests above run once for each of these four pairs, 28 runs in all; without this line
// none of their bodies would run.
INSTANTIATE_TEST_SUITE_P (Skins, HeaderPaintTest,
                          ::testing::Values (SkinScale { false, 100 }, SkinScale { true, 100 }, SkinScale { false, 200 },
                                             SkinScale { true, 200 }),
                          HeaderPaintTest::paramName);

} // namespace
} // namespace tq
