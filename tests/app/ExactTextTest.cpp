/*
 * Checks that text drawn through the glyph cache has the same bytes as the framework's own text.
 * paint() builds one picture from a scene (scale and clips) and a text (font, colour and draw
 * call), and its flag sends the same call through the cache or the framework. The tests compare
 * the two pictures and read exactGlyphStats() before and after the exact paint, to learn whether
 * the cache drew and whether it had to make a glyph. They compare differences between readings,
 * never totals, so counts left by an earlier test do not matter.
 */
#include "app/ExactText.h"

#include "app/ExactBlend.h"
#include "app/UiStyle.h"
#include "support/ImageBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace tq
{
namespace
{

using tq::test::bytesOf;

// The seed is fixed so that both pictures of a pair start from the same pixels, and a difference
// in bytes then comes from the text.
juce::Image background (juce::Image::PixelFormat format)
{
    juce::Image image (format, 440, 200, false, juce::SoftwareImageType());
    test::fillBusy (image, 777u);
    return image;
}

struct Scene
{
    const char* name;
    float scale;
    std::vector<juce::Rectangle<int>> clip;  // user coordinates; empty: the whole image
    juce::Rectangle<int> excluded;
    bool pathClip;
};

// Holds a function that makes the font, not the font itself: the static list in texts() outlives
// each test's JUCE initialiser, and a stored Font would keep its typeface past JUCE's shutdown.
// paint() makes the font while the test runs.
struct Text
{
    const char* name;
    std::function<juce::Font()> font;
    juce::Colour colour;
    std::function<void (juce::Graphics&, bool exact)> draw;
};

// Draws `text` as `setup` arranges the context, through the cache or the framework.
juce::Image paint (juce::Image::PixelFormat format, const Scene& setup, const Text& text, bool exact)
{
    auto image = background (format);
    juce::Graphics g (image);
    // The transform comes before the clips because the scene gives its clips in user coordinates.
    // At scale 2 the excluded { 30, 12, 9, 7 } covers pixels { 60, 24, 18, 14 }; added afterwards,
    // the scale would leave the clips unscaled.
    if (setup.scale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (setup.scale));
    if (! setup.clip.empty())
    {
        juce::RectangleList<int> list;
        for (auto r : setup.clip)
            list.add (r);
        g.reduceClipRegion (list);
    }
    if (! setup.excluded.isEmpty())
        g.excludeClipRegion (setup.excluded);
    if (setup.pathClip)
    {
        juce::Path p;
        p.addRoundedRectangle (4.0f, 4.0f, 150.0f, 60.0f, 12.0f);
        g.reduceClipRegion (p);
    }
    g.setFont (text.font());
    g.setColour (text.colour);
    if (exact)
    {
        text.draw (g, true);
    }
    else
    {
        // Lives only in this branch, so it ends before paint() returns.
        const ScopedFrameworkFills framework;
        text.draw (g, false);
    }
    return image;
}

// The two clip rectangles share the edge at user x 40, which is pixel 60 at scale 1.5, so a run of
// text can continue across the seam. The path clip is the one scene whose region is not made of
// rectangles, and the first test expects other counts for it.
const std::vector<Scene>& scenes()
{
    static const std::vector<Scene> s {
        { "plain", 1.0f, {}, {}, false },
        { "scale 1.25", 1.25f, {}, {}, false },
        { "scale 1.5", 1.5f, {}, {}, false },
        { "scale 2", 2.0f, {}, {}, false },
        { "clip cutting glyphs", 1.0f, { { 23, 9, 110, 62 } }, {}, false },
        { "two clip rectangles", 1.5f, { { 0, 0, 40, 80 }, { 40, 10, 90, 30 } }, {}, false },
        { "excluded middle", 2.0f, {}, { 30, 12, 9, 7 }, false },
        { "path clip", 1.25f, {}, {}, true },
    };
    return s;
}

// Both branches must pass the same arguments, since the tests put any difference in the pixels
// down to the cache.
void both (juce::Graphics& g, bool exact, const juce::String& s, juce::Rectangle<float> r, juce::Justification j, bool ellipses)
{
    if (exact)
        exactDrawText (g, s, r, j, ellipses);
    else
        g.drawText (s, r, j, ellipses);
}

void fitted (juce::Graphics& g, bool exact, const juce::String& s, juce::Rectangle<int> r, juce::Justification j, int lines,
             float squeeze)
{
    if (exact)
        exactDrawFittedText (g, s, r, j, lines, squeeze);
    else
        g.drawFittedText (s, r, j, lines, squeeze);
}

const std::vector<Text>& texts()
{
    static const std::vector<Text> t {
        { "Jura left, white", [] { return makeJuraSemiBoldFont (15.0f); }, juce::Colours::white,
          [] (juce::Graphics& g, bool e) { both (g, e, "Scan Audio - 12:04 (mono)", { 6.3f, 4.0f, 200.0f, 20.0f }, juce::Justification::centredLeft, false); } },
        { "Saira centred, translucent", [] { return makeSairaRegularFont (11.5f); }, juce::Colour (0x9Fcbd5e1),
          [] (juce::Graphics& g, bool e) { both (g, e, "Maps the file's frequencies", { 10.0f, 20.7f, 150.0f, 14.0f }, juce::Justification::centred, true); } },
        { "Jura right, dark", [] { return makeJuraMediumFont (13.0f); }, juce::Colour (0xE0202a3a),
          [] (juce::Graphics& g, bool e) { both (g, e, "Cancel  Ok  jgpqy", { 0.0f, 30.0f, 118.6f, 18.0f }, juce::Justification::centredRight, false); } },
        { "ellipsis", [] { return makeSairaSemiBoldFont (12.0f); }, juce::Colour (0xFFe4ebf5),
          [] (juce::Graphics& g, bool e) { both (g, e, "a very long file name that does not fit.wav", { 3.0f, 44.0f, 90.0f, 16.0f }, juce::Justification::centredLeft, true); } },
        { "fitted, squeezed to two lines", [] { return makeJuraBoldFont (14.0f); }, juce::Colour (0xC0ffd166),
          [] (juce::Graphics& g, bool e) { fitted (g, e, "Equal temperament, nineteen tones to the octave", { 5, 50, 80, 30 }, juce::Justification::centred, 2, 0.6f); } },
        { "default font", [] { return juce::Font (13.0f); }, juce::Colour (0xFF7dd3fc),
          [] (juce::Graphics& g, bool e) { both (g, e, "Default 0123", { 2.5f, 60.0f, 120.0f, 16.0f }, juce::Justification::topLeft, false); } },
    };
    return t;
}

// Runs 2 formats x 8 scenes x 6 texts, 96 pairs of pictures. The counters are read around the
// exact paint alone, so the framework paint that follows cannot add to them.
TEST (ExactTextTest, BytesMatchTheFrameworksTextForEveryContext)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& setup : scenes())
            for (const auto& text : texts())
            {
                SCOPED_TRACE (std::string (setup.name) + " / " + text.name + (format == juce::Image::ARGB ? " / ARGB" : " / RGB"));
                const auto before = exactGlyphStats();
                const auto exact = paint (format, setup, text, true);
                const auto after = exactGlyphStats();
                const auto framework = paint (format, setup, text, false);
                EXPECT_EQ (bytesOf (exact), bytesOf (framework));
                // Equal bytes alone would also pass if the cache handed all its text to the
                // framework, so the counter must rise. Under a path clip it must stand still while
                // the bytes still match.
                if (! setup.pathClip)
                    EXPECT_GT (after.drawn, before.drawn) << "the cache drew none of it";
                else
                    EXPECT_EQ (after.drawn, before.drawn);
            }
}

// One glyph drawn over and over while one input changes at a time.
TEST (ExactTextTest, CacheRedrawsWhenAnInputOfThePixelsChangesOnly)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The steps count the glyphs made from an empty cache; an entry left by an earlier test could
    // turn an expected make into a hit.
    resetExactGlyphCache();
    struct Step
    {
        const char* name;
        juce::Font font;
        float scale;
        juce::Colour colour;
        juce::String text;
        float x;
        bool redraws;
    };
    const auto jura = makeJuraSemiBoldFont (14.0f);
    // Each step builds on the one before, so their order matters. Moving from x 10 to 31 keeps the
    // sub-pixel part at 0 and reuses the glyph, while 31.25 needs a new one. The scale step halves
    // x to 15.625 because 15.625 x 2 is again 31.25, which leaves the horizontal offset as it was.
    // The last step finds the first glyph still cached after seven others were made.
    const std::vector<Step> steps {
        { "first draw", jura, 1.0f, juce::Colours::white, "W", 10.0f, true },
        { "the same again", jura, 1.0f, juce::Colours::white, "W", 10.0f, false },
        { "moved by whole pixels", jura, 1.0f, juce::Colours::white, "W", 31.0f, false },
        { "alpha only", jura, 1.0f, juce::Colours::white.withAlpha (0.5f), "W", 31.0f, false },
        { "sub-pixel offset", jura, 1.0f, juce::Colours::white, "W", 31.25f, true },
        { "colour brightness", jura, 1.0f, juce::Colour (0xFF909090), "W", 31.25f, true },
        { "glyph", jura, 1.0f, juce::Colour (0xFF909090), "M", 31.25f, true },
        { "height", makeJuraSemiBoldFont (15.0f), 1.0f, juce::Colour (0xFF909090), "M", 31.25f, true },
        { "typeface", makeSairaRegularFont (15.0f), 1.0f, juce::Colour (0xFF909090), "M", 31.25f, true },
        { "scale", makeSairaRegularFont (15.0f), 2.0f, juce::Colour (0xFF909090), "M", 15.625f, true },
        { "squeezed", makeSairaRegularFont (15.0f).withHorizontalScale (0.8f), 2.0f, juce::Colour (0xFF909090), "M", 15.625f, true },
        { "back to the first", jura, 1.0f, juce::Colours::white, "W", 10.0f, false },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        Text text { step.name, [f = step.font] { return f; }, step.colour,
                    [s = step.text, x = step.x] (juce::Graphics& g, bool e) { both (g, e, s, { x, 10.0f, 60.0f, 30.0f }, juce::Justification::centredLeft, false); } };
        const Scene setup { "plain", step.scale, {}, {}, false };
        const auto before = exactGlyphStats();
        const auto exact = paint (juce::Image::ARGB, setup, text, true);
        const auto after = exactGlyphStats();
        EXPECT_EQ (bytesOf (exact), bytesOf (paint (juce::Image::ARGB, setup, text, false)));
        // The text is a single letter, so each step draws exactly one glyph, whether it was made
        // now or found in the cache.
        EXPECT_EQ (after.drawn, before.drawn + 1);
        EXPECT_EQ (after.made, before.made + (step.redraws ? 1u : 0u));
    }
}

// Bytes off the message thread come from the framework, and nothing is cached there.
TEST (ExactTextTest, OtherThreadsDrawThroughTheFramework)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto& text = texts().front();
    const auto framework = paint (juce::Image::ARGB, scenes().front(), text, false);
    const auto before = exactGlyphStats();
    juce::Image onThread;
    std::thread worker ([&] { onThread = paint (juce::Image::ARGB, scenes().front(), text, true); });
    // The join must come before onThread is read, as the worker assigns it.
    worker.join();
    EXPECT_EQ (bytesOf (onThread), bytesOf (framework));
    EXPECT_EQ (exactGlyphStats().drawn, before.drawn);
}

} // namespace
} // namespace tq
