// Stand-in boxes blended straight into the pixels give the bytes of the renderer's own fill, on
// busy backgrounds, through clips of one or several rectangles, with an origin and any alpha.

#include "pianoroll/paint/notes/RollStandInFill.h"

#include "support/ImageBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq::test
{
namespace
{

struct Clip
{
    const char* name;
    std::vector<juce::Rectangle<int>> rectangles;
    juce::Rectangle<int> excluded;
};

void prepare (juce::Graphics& g, const Clip& clip, juce::Point<int> origin, juce::Colour colour)
{
    // The clip is set before the origin moves, so its rectangles stay in image pixels while the
    // boxes shift. With origin (-3, 5) the box at (3, 4) lands at (0, 9).
    clipToRectangles (g, clip.rectangles, clip.excluded);
    g.setOrigin (origin);
    g.setColour (colour);
}

TEST (RollStandInFill, BoxesPaintAsTheRenderersFill)
{
    // Boxes about 2 px wide as the stand-ins draw them, a body box, a single row and column,
    // boxes past the image's edges and an empty one.
    const std::vector<juce::Rectangle<int>> boxes { { 3, 4, 2, 9 },   { 5, 2, 2, 14 }, { 7, 6, 3, 5 }, { 10, 0, 40, 12 },
                                                    { 0, 20, 64, 1 }, { 30, 0, 1, 48 }, { -5, -3, 9, 8 }, { 58, 40, 20, 20 },
                                                    { 12, 12, 0, 5 } };
    // The rectangle of the last clip lies wholly outside the 64 x 48 image, so nothing may be
    // painted through it.
    const std::vector<Clip> clips { { "whole", {}, {} },
                                    { "one rectangle", { { 4, 3, 40, 30 } }, {} },
                                    { "two rectangles", { { 0, 0, 20, 48 }, { 26, 5, 30, 20 } }, {} },
                                    { "a hole", {}, { 6, 6, 10, 10 } },
                                    { "empty", { { 70, 70, 4, 4 } }, {} } };
    // Alpha runs from 0 through faint and medium values to fully opaque. The colour with alpha 0
    // must leave the background bytes as they are.
    const std::vector<juce::Colour> colours { juce::Colour (0x80e05030), juce::Colour (0xff22c55e), juce::Colour (0x0c3070f0),
                                              juce::Colour (0x00ffffff), juce::Colour (0xb4777777) };
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& clip : clips)
            for (const auto origin : { juce::Point<int> (0, 0), juce::Point<int> (-3, 5) })
                for (const auto colour : colours)
                {
                    SCOPED_TRACE (juce::String (format == juce::Image::ARGB ? "ARGB " : "RGB ") + clip.name + " origin "
                                  + origin.toString() + " colour " + colour.toDisplayString (true));
                    // The software image type keeps the pixels in memory and draws with JUCE's own
                    // renderer, so the reference bytes do not come from a platform's native
                    // drawing.
                    juce::Image expected (format, 64, 48, true, juce::SoftwareImageType());
                    fillBusy (expected, 7);
                    // A real copy is needed: juce::Image objects share their pixels when merely
                    // assigned, and both sides would then paint into one image.
                    auto actual = expected.createCopy();
                    {
                        juce::Graphics g (expected);
                        prepare (g, clip, origin, colour);
                        for (const auto& box : boxes)
                            g.fillRect (box);
                    }
                    {
                        juce::Graphics g (actual);
                        prepare (g, clip, origin, colour);
                        // Built after prepare, so that the clip, origin and colour are already in
                        // the context it is given.
                        StandInFill fill (g);
                        for (const auto& box : boxes)
                            fill.fill (box);
                    }
                    juce::String where;
                    EXPECT_TRUE (sameBytes (expected, actual, where)) << where;
                }
}

TEST (RollStandInFill, OtherContextsAreLeftToTheFramework)
{
    // A scaled origin, a path clip and a gradient fill: the fill goes through the framework.
    juce::Image expected (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    fillBusy (expected, 3);
    auto actual = expected.createCopy();
    const auto paint = [] (juce::Image& image, bool direct) {
        juce::Graphics g (image);
        juce::Path circle;
        circle.addEllipse (2.0f, 2.0f, 30.0f, 30.0f);
        for (int k = 0; k < 3; ++k)
        {
            // Undoes the transform, clip or fill at the end of each pass, so the three cases do
            // not pile up on one another.
            juce::Graphics::ScopedSaveState save (g);
            // Scaling by 1.5 takes the box's top from 3 to 4.5 and its bottom from 23 to 34.5, so
            // its edges fall inside pixels and need partial coverage.
            if (k == 0)
                g.addTransform (juce::AffineTransform::scale (1.5f));
            // A circular clip has soft edges and cannot be described by a few whole rectangles.
            if (k == 1)
                g.reduceClipRegion (circle);
            // A gradient gives each row its own colour, so there is no single colour to blend.
            if (k == 2)
                g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 0.0f, 40.0f, false));
            else
                g.setColour (juce::Colour (0x90407050));
            const juce::Rectangle<int> box (4 + k, 3, 2, 20);
            if (direct)
                g.fillRect (box);
            else
                StandInFill (g).fill (box);
        }
    };
    paint (expected, true);
    paint (actual, false);
    EXPECT_TRUE (sameBytes (expected, actual));
}

// Boxes kept for later and blended in bands of rows, on one thread or several, in the order they
// came: the bytes of the renderer's fills one by one, colours and overlaps included.
TEST (RollStandInBoxesConcurrency, KeptBoxesBlendAsTheRenderersFillsInTheirOrder)
{
    const juce::Colour colours[] { juce::Colour (0x80e05030), juce::Colour (0xff22c55e), juce::Colour (0x403070f0) };
    // Depends on k alone, so both passes below get the same list. Boxes are 2 to 4 px wide and 40
    // to 125 px tall, and some start left of or above the image or run past its bottom.
    const auto boxesOf = [] (int k) {
        // Tall boxes about 2 px wide stepping across the image, overlapping their neighbours.
        return juce::Rectangle<int> ((k * 7) % 600 - 4, (k * 13) % 420 - 10, 2 + k % 3, 40 + (k * 5) % 90);
    };
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const size_t threads : { size_t { 1 }, size_t { 8 } })
            for (const int count : { 40, 4000 })
            {
                SCOPED_TRACE (juce::String (format == juce::Image::ARGB ? "ARGB" : "RGB") + " threads " + juce::String (threads)
                              + " boxes " + juce::String (count));
                juce::Image expected (format, 600, 420, true, juce::SoftwareImageType());
                fillBusy (expected, 11);
                auto actual = expected.createCopy();
                // The clip leaves a 10 px gap between x 300 and 310 and a 30 px square hole, so
                // one tall box can be cut into several pieces.
                const Clip clip { "two rectangles", { { 0, 0, 300, 420 }, { 310, 20, 290, 380 } }, { 40, 40, 30, 30 } };
                {
                    juce::Graphics g (expected);
                    for (int k = 0; k < count; ++k)
                    {
                        // The colour changes after seven boxes in a row: 0 to 6 take the first, 7
                        // to 13 the second, and 21 starts again with the first. Clipping again to
                        // the same rectangles leaves the region unchanged.
                        prepare (g, clip, {}, colours[k / 7 % 3]);
                        g.fillRect (boxesOf (k));
                        g.resetToDefaultState();
                    }
                }
                {
                    juce::Graphics g (actual);
                    StandInBoxes kept;
                    clipToRectangles (g, clip.rectangles, clip.excluded);
                    for (int k = 0; k < count; ++k)
                    {
                        g.setColour (colours[k / 7 % 3]);
                        // A new fill for each box picks up the colour just set. Given &kept, it
                        // stores the box there for later.
                        StandInFill fill (g, &kept);
                        fill.fill (boxesOf (k));
                    }
                    // Proves that the boxes were really held back; had they been painted at once,
                    // the byte comparison alone would not show it.
                    EXPECT_FALSE (kept.isEmpty());
                    // Blends while the graphics context is still open, and leaves the store empty
                    // for the check below.
                    kept.blend (threads);
                    EXPECT_TRUE (kept.isEmpty());
                }
                juce::String where;
                EXPECT_TRUE (sameBytes (expected, actual, where)) << where;
            }
}

} // namespace
} // namespace tq::test
