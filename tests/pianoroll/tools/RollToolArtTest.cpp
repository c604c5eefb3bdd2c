// The tools' artwork built with the roll: seven icons, the hint glyphs, the cursors with
// their hot spots, and what damaged artwork gives.

#include "pianoroll/core/RollFixture.h"
#include "app/Theme.h"

#include <RollArt.h>

namespace tq::test
{
namespace
{

TEST_F (RollTest, SevenToolIconsParse)
{
    const auto& art = roll->toolArt;
    // The tool numbers index the icon array directly, so this loop depends on Pencil to Perform
    // being consecutive.
    for (int tool = kToolPencil; tool <= kToolPerform; ++tool)
    {
        // ASSERT rather than EXPECT, because the next line dereferences the icon.
        ASSERT_NE (art.icons[static_cast<size_t> (tool)], nullptr) << tool;
        const auto bounds = art.icons[static_cast<size_t> (tool)]->getDrawableBounds();
        EXPECT_GT (bounds.getWidth(), 0.0f) << tool;
        EXPECT_GT (bounds.getHeight(), 0.0f) << tool;
    }
    // Drawn into a button-sized square the icons leave white marks.
    juce::Image image (juce::Image::ARGB, 18, 18, true);
    {
        // The inner scope ends the Graphics object before any pixel is read.
        juce::Graphics g (image);
        art.icons[kToolCut]->drawWithin (g, { 0.0f, 0.0f, 18.0f, 18.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (1, 5).getARGB(), 0xFFFFFFFFu) << "the cut icon's triangle";
}

TEST_F (RollTest, HintGlyphs)
{
    const auto& glyphs = roll->toolArt.hintGlyphs;
    const struct { int tool, w, h; } sizes[] = { { kToolPencil, 48, 48 }, { kToolPoint, 64, 64 }, { kToolSelect, 64, 64 },
                                                 { kToolCut, 64, 64 },    { kToolBrush, 64, 64 }, { kToolStamp, 49, 55 },
                                                 { kToolCamera, 32, 32 } };
    for (const auto& s : sizes)
    {
        EXPECT_EQ (glyphs[static_cast<size_t> (s.tool)].getWidth(), s.w) << s.tool;
        EXPECT_EQ (glyphs[static_cast<size_t> (s.tool)].getHeight(), s.h) << s.tool;
    }
    // Perform has no hint glyph, so code that draws glyphs must expect an invalid image at its
    // index.
    EXPECT_FALSE (glyphs[kToolPerform].isValid());

    // The pencil icon rendered inside (4, 4, 40, 40): nothing outside that square.
    const auto& pencil = glyphs[kToolPencil];
    // Row 1 and column 1 both lie in the 4-pixel margin above and to the left of the icon.
    for (int i = 0; i < 48; ++i)
    {
        EXPECT_EQ (pencil.getPixelAt (i, 1).getAlpha(), 0);
        EXPECT_EQ (pencil.getPixelAt (1, i).getAlpha(), 0);
    }

    const auto& camera = glyphs[kToolCamera];
    EXPECT_EQ (camera.getPixelAt (5, 20).getARGB(), 0xFFFFFFFFu) << "body";
    // The lens is drawn in the current skin's header colour, so the expected value is taken from
    // the theme instead of being fixed.
    EXPECT_EQ (camera.getPixelAt (14, 17).getARGB(), juce::Colour (getTheme().getCurrentSkin().header).getARGB()) << "lens";
    EXPECT_EQ (camera.getPixelAt (15, 7).getARGB(), 0xFFFFFFFFu) << "top";
    EXPECT_EQ (camera.getPixelAt (1, 1).getAlpha(), 0);
}

TEST_F (RollTest, CursorsAndHotSpots)
{
    const auto& art = roll->toolArt;
    const struct { int tool, x, y; } spots[] = { { kToolPoint, 4, 4 }, { kToolSelect, 3, 0 }, { kToolCut, 2, 4 },
                                                 { kToolStamp, 3, 0 }, { kToolPerform, 10, 8 } };
    for (const auto& s : spots)
    {
        const auto& c = art.toolCursors[static_cast<size_t> (s.tool)];
        EXPECT_EQ (c.image.getWidth(), 48) << s.tool;
        EXPECT_EQ (c.image.getHeight(), 48) << s.tool;
        EXPECT_EQ (c.hotSpot, juce::Point<int> (s.x, s.y)) << s.tool;
    }
    // Pencil and Brush have no image in toolCursors; the brush has its own image, checked below.
    EXPECT_FALSE (art.toolCursors[kToolPencil].image.isValid());
    EXPECT_FALSE (art.toolCursors[kToolBrush].image.isValid());

    EXPECT_EQ (art.handCursor.hotSpot, juce::Point<int> (9, 2));
    EXPECT_EQ (art.handCursor.image.getWidth(), 48);

    EXPECT_EQ (art.moveCursor.hotSpot, juce::Point<int> (12, 12));
    EXPECT_EQ (art.moveCursor.image.getWidth(), 48);
    // Hot spots use half the image's pixel scale: the 48-pixel image spans 24 units, so hot spot
    // (12, 12) is pixel (24, 24).
    EXPECT_EQ (art.moveCursor.image.getPixelAt (24, 24).getARGB(), 0xFFFFFFFFu) << "the crossing at (12, 12)";
    EXPECT_EQ (art.moveCursor.image.getPixelAt (24, 10).getAlpha(), 255) << "the vertical arm";
    EXPECT_EQ (art.moveCursor.image.getPixelAt (4, 4).getAlpha(), 0);

    EXPECT_TRUE (art.brushCursorImage.isValid());
    EXPECT_EQ (art.brushCursorImage.getWidth(), 64);
}

TEST (RollToolArtwork, DamagedArtworkGivesEmptyImages)
{
    // Here sizeof counts the closing zero byte too; the SVG calls below subtract 1 to pass the
    // text alone.
    const char junk[] = "not a picture at all";
    EXPECT_FALSE (loadToolGlyph (junk, sizeof (junk)).isValid());
    EXPECT_FALSE (loadToolGlyph (nullptr, 0).isValid());
    // A PNG cut short, one with a flipped byte in its image data, and the intact one.
    const auto* png = reinterpret_cast<const juce::uint8*> (RollArt::glyph_cut_png);
    const auto size = static_cast<size_t> (RollArt::glyph_cut_pngSize);
    // A PNG's signature and header chunk take 33 bytes, so 40 bytes keep the picture's size but
    // none of its image data.
    EXPECT_FALSE (loadToolGlyph (png, 40).isValid());
    // Only the last byte is gone, part of the end chunk's checksum. Even so the whole glyph is
    // refused rather than shown in part.
    EXPECT_FALSE (loadToolGlyph (png, size - 1).isValid());
    std::vector<juce::uint8> flipped (png, png + size);
    // One bit changes while the length stays the same, so only a check of the content can notice
    // it.
    flipped[60] ^= 0x40;
    EXPECT_FALSE (loadToolGlyph (flipped.data(), flipped.size()).isValid());
    EXPECT_TRUE (loadToolGlyph (png, size).isValid());

    // The requested hot spot is kept even when the image fails, so callers must test the image and
    // not the hot spot.
    const auto cursor = makeImageCursor (junk, sizeof (junk), 3, 0);
    EXPECT_FALSE (cursor.image.isValid());
    EXPECT_EQ (cursor.hotSpot, juce::Point<int> (3, 0));

    // Without an image there is no size to work from, and the hot spot falls back to (6, 2).
    const auto hand = makeHandCursor (junk, sizeof (junk));
    EXPECT_FALSE (hand.image.isValid());
    EXPECT_EQ (hand.hotSpot, juce::Point<int> (6, 2));

    EXPECT_EQ (parseToolSvg (junk, sizeof (junk) - 1), nullptr);
    // This is well-formed XML, so it gets past the parser and must be refused because its root is
    // not an SVG element.
    const char notSvg[] = "<html><body/></html>";
    EXPECT_EQ (parseToolSvg (notSvg, sizeof (notSvg) - 1), nullptr);
    EXPECT_EQ (parseToolSvg (nullptr, 0), nullptr);
}

TEST (RollToolArtwork, ImageCursorsRescaleAnySource)
{
    // The source is neither square nor 48 pixels wide, so both sides have to be rescaled.
    juce::Image big (juce::Image::ARGB, 128, 96, true);
    big.clear (big.getBounds(), juce::Colours::white);
    juce::MemoryOutputStream out;
    // The cursor functions take encoded bytes, so the picture is written as a PNG in memory first.
    juce::PNGImageFormat().writeImageToStream (big, out);
    const auto c = makeImageCursor (out.getData(), out.getDataSize(), 5, 6);
    EXPECT_EQ (c.image.getWidth(), 48);
    EXPECT_EQ (c.image.getHeight(), 48);
    const auto hand = makeHandCursor (out.getData(), out.getDataSize());
    // The hot spot depends on the source size: 4.5 and 1.5 are exact halves, and both round up.
    EXPECT_EQ (hand.hotSpot, juce::Point<int> (5, 2));  // round (576 / 128), round (144 / 96)
}

} // namespace
} // namespace tq::test
