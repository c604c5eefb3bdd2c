// Fills cut to a shape's bounds give the bytes of the framework's plain fills, for note outlines,
// shadows, rounded boxes and strokes, under every kind of clip, origin and scale (75 to 200 %),
// into ARGB and RGB images, and the roll's notes drawn with them.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/paint/notes/RollCurveRender.h"
#include "pianoroll/paint/notes/RollImageCompare.h"
#include "pianoroll/paint/notes/RollPathFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace tq::test
{
namespace
{

// A curve note's outline as the roll builds it: a bent line of discs with rounded tips.
juce::Path curveOutline (float x0, float x1, float y, float half)
{
    CurveColumns cols;
    // One step per two units of width: 131.7 - 30.3 = 101.4 gives n = 50. The loop then adds 4n +
    // 1 = 201 samples, so u reaches exactly 1 and the last one sits at x1. The shading band below
    // keeps the same ratio, with 40 and 161.
    const int n = static_cast<int> ((x1 - x0) / 2.0f);
    cols.reset (x0, x1, n);
    for (int i = 0; i <= 4 * n; ++i)
    {
        const float u = static_cast<float> (i) / static_cast<float> (4 * n);
        cols.add (x0 + (x1 - x0) * u, y + 14.0f * std::sin (6.0f * u), half);
    }
    EnvelopeEdges edges;
    envelopeEdges (cols, true, true, half, edges);
    return envelopePath (edges);
}

// A background of varied translucent pixels, so every blend shows.
juce::Image backdrop (juce::Image::PixelFormat format = juce::Image::ARGB)
{
    // A software image keeps its pixels in ordinary memory, so sameBytes can compare the rows as
    // they were drawn.
    juce::Image image (format, 240, 160, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    // The casts to uint8 wrap, so red starts over about every 37 columns. Alpha stays within 40 to
    // 239, neither clear nor opaque: at x 10, y 30 the colour is red 70, green 150, blue 20, alpha
    // 140. An RGB image has no room for the alpha and keeps the colours only.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            data.setPixelColour (x, y, juce::Colour (static_cast<juce::uint8> (x * 7), static_cast<juce::uint8> (y * 5),
                                                     static_cast<juce::uint8> (x ^ y), static_cast<juce::uint8> (40 + (x * y) % 200)));
    return image;
}

// Exact equality, without a tolerance. Both images must have the same size and format, since the
// height, width and pixel stride are taken from a alone. Comparing row by row leaves out any
// padding at the end of a line, which is not part of the picture.
bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), static_cast<size_t> (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

// A linear gradient through the middle of r, with 99 stops between the two end colours, at 0.01 to
// 0.99. Neighbouring columns so differ in hue, and a cut fill that looked up the gradient from a
// shifted start would give other bytes.
juce::ColourGradient manyStops (juce::Rectangle<float> r)
{
    juce::ColourGradient g (juce::Colour (0xE00066FF), r.getX(), r.getCentreY(), juce::Colour (0xD0EF4444), r.getRight(), r.getCentreY(), false);
    for (int i = 1; i < 100; ++i)
        g.addColour (i / 100.0, juce::Colour::fromHSV (static_cast<float> (i) / 100.0f, 0.8f, 0.9f, 0.85f));
    return g;
}

} // namespace

// Draws each combination twice on equal backdrops, once plain and once cut, and compares the
// bytes: 2 formats, 5 scales, 3 fills, 8 shapes and 5 clips make 1200 pairs. The plain fill is the
// only reference; no expected pixels are stored.
TEST (RollPathFill, CutFillsGiveThePlainFillsBytes)
{
    using Draw = std::function<void (juce::Graphics&, bool cut)>;
    const auto fill = [] (juce::Path p, juce::AffineTransform t = {}) -> Draw {
        // Path and transform are captured by value, because the returned function is called long
        // after fill has ended.
        return [p, t] (juce::Graphics& g, bool cut) { cut ? fillPathWithinItsBounds (g, p, t) : g.fillPath (p, t); };
    };
    const auto outline = curveOutline (30.3f, 131.7f, 60.2f, 5.4f);
    juce::Path band = envelopeBandPath ([&] {
        EnvelopeEdges e;
        CurveColumns c;
        c.reset (20.0f, 100.0f, 40);
        for (int i = 0; i <= 160; ++i)
            c.add (20.0f + i * 0.5f, 90.0f + 8.0f * std::cos (i * 0.05f), 6.0f);
        envelopeEdges (c, true, true, 6.0f, e);
        return e;
    }(), true, 2.5f, 0.45f);
    juce::Path whole;  // edges on whole pixels: the table's side clamp would cut them without a margin
    // At scales 1, 1.5 and 2 all four edges stay on whole pixels. At 0.75 and 1.25 the bottom edge
    // falls on a half pixel instead (50 * 1.25 = 62.5), so the same box also covers a partly
    // filled last row.
    whole.addRectangle (40.0f, 20.0f, 60.0f, 30.0f);
    juce::Path line;
    // The wave swings between y 110 and 130. At scale 1.5 its top lands near 165, under the 160
    // rows of the image, so there the pair covers a stroke that misses its target; the shifted
    // origin brings part of it back in.
    line.startNewSubPath (10.0f, 120.0f);
    for (int i = 1; i <= 40; ++i)
        line.lineTo (10.0f + i * 5.0f, 120.0f + 10.0f * std::sin (i * 0.4f));
    juce::Path beyond;  // out over every side of the image
    beyond.addEllipse (-30.0f, -20.0f, 300.0f, 200.0f);
    beyond.addEllipse (50.0f, 40.0f, 60.0f, 50.0f);
    // Both ellipses run the same way round, so non-zero winding would fill the inner one too.
    // Even-odd turns it into a hole, and the cut fill has to carry the path's winding rule over to
    // match.
    beyond.setUsingNonZeroWinding (false);

    struct Shape { const char* name; Draw draw; };
    const Shape shapes[] = {
        { "curve outline", fill (outline) },
        { "its shadow", fill (outline, juce::AffineTransform::translation (2.5f, 2.5f)) },
        { "shading band", fill (band) },
        { "whole-pixel box", fill (whole) },
        { "box shifted by an integer", fill (whole, juce::AffineTransform::translation (3.0f, -2.0f)) },
        { "shape beyond the image, even-odd", fill (beyond) },
        { "rounded box", [] (juce::Graphics& g, bool cut) {
              const juce::Rectangle<float> r (12.0f, 8.0f, 50.0f, 17.6f);
              cut ? fillRoundedRectangleWithinItsBounds (g, r, 3.0f) : g.fillRoundedRectangle (r, 3.0f);
          } },
        { "thin stroke", [line] (juce::Graphics& g, bool cut) {
              cut ? strokePathWithinItsBounds (g, line, juce::PathStrokeType (0.8f)) : g.strokePath (line, juce::PathStrokeType (0.8f));
          } },
    };

    // Clips are applied after the scale, so their numbers are in the shapes' units and grow with
    // them: the box's left side at 25 lies at pixel 31.25 for scale 1.25. The last entry clips
    // nothing and moves the drawing instead.
    struct Clip { const char* name; std::function<void (juce::Graphics&)> apply; };
    const Clip clips[] = {
        { "none", [] (juce::Graphics&) {} },
        { "a box", [] (juce::Graphics& g) { g.reduceClipRegion (25, 15, 90, 70); } },
        { "a hole", [] (juce::Graphics& g) { g.excludeClipRegion ({ 50, 50, 30, 12 }); } },
        { "a path", [] (juce::Graphics& g) {
              juce::Path p;
              p.addEllipse (20.0f, 10.0f, 120.0f, 90.0f);
              g.reduceClipRegion (p);
          } },
        { "an origin", [] (juce::Graphics& g) { g.setOrigin (7, -5); } },
    };

    // Every fill is translucent. An opaque one would hide a pixel that was blended twice or that
    // lost part of its coverage against the backdrop.
    struct Fill { const char* name; std::function<void (juce::Graphics&)> set; };
    const Fill fills[] = {
        { "colour", [] (juce::Graphics& g) { g.setColour (juce::Colour (0x8C1A2B3C)); } },
        { "gradient", [] (juce::Graphics& g) { g.setGradientFill (manyStops ({ 20.0f, 0.0f, 120.0f, 10.0f })); } },
        { "radial gradient", [] (juce::Graphics& g) {
              g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0FFCC00), 80.0f, 60.0f, juce::Colour (0x600066FF), 140.0f, 90.0f, true));
          } },
    };

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const float scale : { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f })
            for (const auto& fillType : fills)
                for (const auto& shape : shapes)
                    for (const auto& clip : clips)
                    {
                        SCOPED_TRACE (::testing::Message() << shape.name << ", clip " << clip.name << ", scale " << scale
                                                           << ", " << fillType.name
                                                           << (format == juce::Image::RGB ? ", RGB" : ", ARGB"));
                        // Index 0 takes the plain drawing and index 1 the cut one. Both start from
                        // a fresh backdrop, so nothing carries over from the combination before.
                        juce::Image images[2] = { backdrop (format), backdrop (format) };
                        for (const bool cut : { false, true })
                        {
                            // The Graphics lives for one pass of the loop, so its drawing is
                            // finished and released before the bytes are read. Transform, clip and
                            // fill have to be set in the same order for both images, as clip and
                            // gradient are placed in the scaled space.
                            juce::Graphics g (images[cut ? 1 : 0]);
                            g.addTransform (juce::AffineTransform::scale (scale));
                            clip.apply (g);
                            fillType.set (g);
                            shape.draw (g, cut);
                        }
                        EXPECT_TRUE (sameBytes (images[0], images[1]));
                    }
}

// Whatever the plain fill makes of a degenerate path is the expected result, be it nothing or
// something odd. The cut fill must not work out an area from unusable bounds, nor skip a path that
// the plain fill would still draw.
TEST (RollPathFill, EmptyAndNonFiniteShapesDrawWhatThePlainFillDraws)
{
    juce::Path empty, nan;
    nan.startNewSubPath (10.0f, 10.0f);
    nan.lineTo (std::nanf (""), 40.0f);
    nan.lineTo (50.0f, 50.0f);
    nan.closeSubPath();
    juce::Path flat;  // no height: nothing to cover
    flat.startNewSubPath (10.0f, 30.0f);
    flat.lineTo (90.0f, 30.0f);
    juce::Path inf;  // its bounds miss the clip below, its infinite point does not
    inf.startNewSubPath (10.0f, 10.0f);
    inf.lineTo (std::numeric_limits<float>::infinity(), 20.0f);
    inf.lineTo (30.0f, 30.0f);
    inf.closeSubPath();
    for (const auto* path : { &empty, &nan, &flat, &inf })
        for (const bool clipped : { false, true })
        {
            juce::Image images[2] = { backdrop(), backdrop() };
            for (const bool cut : { false, true })
            {
                juce::Graphics g (images[cut ? 1 : 0]);
                // The finite coordinates end at x 90 and y 50, and this clip begins at 120, 80.
                // Any pixel changed inside it can only come from the non-finite point.
                if (clipped)
                    g.reduceClipRegion (120, 80, 100, 60);
                g.setColour (juce::Colours::red);
                cut ? fillPathWithinItsBounds (g, *path) : g.fillPath (*path);
            }
            EXPECT_TRUE (sameBytes (images[0], images[1]));
        }
}

} // namespace tq::test

namespace tq::test
{
namespace
{

// The roll's notes drawn one by one (no images), with the fills cut to their shapes and plain.
class RollPathFillPaintTest : public RollTest
{
protected:
    void TearDown() override
    {
        // The switch and the settings outlive the test, so they are put back here, where a failed
        // assertion cannot skip it. The values come from saved, which the test has to fill before
        // it changes anything; otherwise zeros would be written back.
        pathFillsCutToBounds = true;
        auto& s = AppSettings::getInstance();
        s.uiScale = saved.uiScale;
        s.noteShading = saved.shading;
        s.bentNoteShading = saved.bent;
        s.assignWidthSource = saved.widthSource;
        RollTest::TearDown();
    }

    // Notes of every body kind in gradient designs and without: curves (with an LFO segment and
    // its base line), a pressure ribbon, plain bodies, a selected curve, one cut by the view's edge.
    void makeRoll()
    {
        NoteList notes;
        auto curve = makeNote (57, 1.0, 3.0);
        curve.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.4, 1.0 }, PitchPoint { 1.0, -0.5 } };
        curve.exprCol = 3;
        NoteLfo lfo;
        lfo.t0 = 0.5;
        lfo.t1 = 0.9;
        lfo.cy = 3.0;
        // 25 points spread evenly from t0 to t1, both ends included: k = 12 lies at 0.5 + 0.4 *
        // 0.5 = 0.7. The values swing about three times within plus and minus 0.5.
        for (int k = 0; k <= 24; ++k)
            lfo.GP.push_back ({ lfo.t0 + (lfo.t1 - lfo.t0) * k / 24.0, 0.5 * std::sin (k * 0.8) });
        curve.LFO.push_back (lfo);
        notes.push_back (curve);
        auto pressed = makeNote (60, 5.0, 2.5);  // its width follows pressure when that is the source
        pressed.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.6, -1.5 }, PitchPoint { 1.0, 0.5 } };
        pressed.PressP = { CCPoint { 0.0, 0.2 }, CCPoint { 0.5, 1.0 }, CCPoint { 1.0, 0.1 } };
        pressed.prEd = true;
        pressed.exprCol = 4;
        notes.push_back (pressed);
        auto ribbon = makeNote (55, 8.5, 2.0);
        ribbon.PressP = pressed.PressP;
        ribbon.prEd = true;
        ribbon.exprCol = 3;
        notes.push_back (ribbon);
        auto plain = makeNote (59, 11.0, 1.5);
        plain.exprCol = 1;
        notes.push_back (plain);
        notes.push_back (makeNote (62, 13.0, 1.0));
        auto selected = makeNote (53, 14.5, 2.0);
        selected.PP = curve.PP;
        selected.exprCol = 3;
        notes.push_back (selected);
        auto edge = makeNote (64, -0.5, 1.5);
        edge.PP = pressed.PP;
        edge.exprCol = 3;
        notes.push_back (edge);
        roll = makeWholePixelRoll (seq, std::move (notes), 50.0f);
        // With sprites on, notes could come from images drawn earlier, and switching the kind of
        // fill between two paints would compare nothing.
        roll->noteSprites.enabled = false;
        // `selected` is the sixth note pushed. A note inserted before it would shift that place,
        // so keep this number in step with the list.
        roll->selectedNoteIds = { 6 };
    }

    // pieces: under a clip of several rectangles whose inner sides cross the notes (a window's
    // repaint of several areas).
    juce::Image paint (float scale, bool pieces = false)
    {
        // The settings change between calls, so the note cache is brought up to date before each
        // drawing.
        roll->refreshNoteCache();
        juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (roll->getWidth()) * scale),
                           juce::roundToInt (static_cast<float> (roll->getHeight()) * scale),
                           true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF20242C));
        g.addTransform (juce::AffineTransform::scale (scale));
        if (pieces)
        {
            // The areas are in roll units, as the scale is already set. For a roll of 800 by 600
            // they are the full top half, a lower piece 407 wide, and a hole of 61 by 43 at 266,
            // 200. Adding without merging keeps the two rectangles apart.
            const int w = roll->getWidth(), h = roll->getHeight();
            juce::RectangleList<int> areas;
            areas.addWithoutMerging ({ 0, 0, w, h / 2 });
            areas.addWithoutMerging ({ 0, h / 2, w / 2 + 7, h - h / 2 });
            g.reduceClipRegion (areas);
            g.excludeClipRegion ({ w / 3, h / 3, 61, 43 });
        }
        roll->paintSlots[PaintSlot::notes](g);
        return image;
    }

    // The order of the members matters: the test fills them by position, without names.
    struct Saved { int uiScale, shading, bent, widthSource; } saved {};
};

} // namespace

TEST_F (RollPathFillPaintTest, NotesDrawnWithCutFillsHaveThePlainFillsBytes)
{
    auto& s = AppSettings::getInstance();
    saved = { s.uiScale, s.noteShading, s.bentNoteShading, s.assignWidthSource };
    makeRoll();
    // Painting first is a simple way to get an image of the right size for the scale; the fill
    // then covers the notes with the background colour.
    const auto blank = [&] (float scale) {
        juce::Image image = paint (scale);
        juce::Graphics (image).fillAll (juce::Colour (0xFF20242C));
        return image;
    };
    for (const int uiScale : { 100, 200 })
        for (const int widthSource : { 0, 1 })
            for (int shading = 0; shading < 4; ++shading)
            {
                s.uiScale = uiScale;
                s.assignWidthSource = widthSource;
                s.noteShading = shading;
                // Shading runs from 0 to 3 and the bent kind from 0 to 2, so the fourth round
                // pairs shading 3 with bent shading 0.
                s.bentNoteShading = shading % 3;
                for (const float scale : { 1.0f, 1.25f, 2.0f })
                {
                    SCOPED_TRACE (::testing::Message() << "ui scale " << uiScale << ", width source " << widthSource
                                                       << ", shading " << shading << ", graphics scale " << scale);
                    pathFillsCutToBounds = false;
                    const auto plain = paint (scale);
                    pathFillsCutToBounds = true;
                    const auto cut = paint (scale);
                    EXPECT_TRUE (sameBytes (plain, cut));
                    // Two empty pictures would also be equal. This keeps the comparison above from
                    // passing when no note was drawn at all.
                    EXPECT_FALSE (sameBytes (plain, blank (scale)));  // the notes are there
                    pathFillsCutToBounds = false;
                    const auto plainPieces = paint (scale, true);
                    pathFillsCutToBounds = true;
                    EXPECT_TRUE (sameBytes (plainPieces, paint (scale, true))) << "under a clip of several rectangles";
                }
            }
}

} // namespace tq::test
