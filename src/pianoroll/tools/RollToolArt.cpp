// Tool icons, hint glyphs and cursors from the artwork compiled into the program.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "files/ImageCheck.h"

#include <RollArt.h>

#include <array>
#include <cmath>

namespace tq
{

// The hot spot is given in the 24-point units of the finished cursor, not in source pixels. The
// picture is stretched to 48 x 48 whatever its shape, so artwork that is not square would be
// distorted.
RollImageCursor makeImageCursor (const void* pngData, size_t size, int hotX, int hotY)
{
    RollImageCursor c;
    c.hotSpot = { hotX, hotY };
    const auto source = loadToolGlyph (pngData, size);
    if (source.isValid())
        c.image = source.rescaled (48, 48, juce::Graphics::highResamplingQuality);
    return c;
}

std::unique_ptr<juce::Drawable> parseToolSvg (const char* svgText, size_t size)
{
    if (svgText == nullptr || size == 0)
        return nullptr;
    // Text that is not well-formed XML gives null here, and a root element other than svg is
    // refused before a drawable is built.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (svgText, static_cast<int> (size)));
    if (xml == nullptr || ! xml->hasTagName ("svg"))
        return nullptr;
    return juce::Drawable::createFromSVG (*xml);
}

juce::Image loadToolGlyph (const void* pngData, size_t size)
{
    // The decoder does not survive damaged data, so only intact pictures reach it.
    if (! isIntactPng (pngData, size))
        return {};
    juce::PNGImageFormat png;
    // The stream reads the caller's bytes in place without copying them, which is enough because
    // it lives only as long as this call.
    juce::MemoryInputStream in (pngData, size, false);
    if (! png.canUnderstand (in))
        return {};
    // The format check above has already read from the stream, so decoding must start again from
    // the first byte.
    in.setPosition (0);
    auto image = png.decodeImage (in);
    if (image.getWidth() <= 0 || image.getHeight() <= 0)
        return {};
    return image;
}

juce::Image drawCameraGlyph (juce::Colour headerColour)
{
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (3.0f, 9.0f, 22.0f, 15.0f, 3.0f);
    // An 11 pixel circle inside the body. Painted in the header colour it looks like a hole
    // through the camera, which holds only while the glyph is drawn over that same colour.
    const juce::Rectangle<float> lens (9.0f, 11.5f, 11.0f, 11.0f);
    g.setColour (headerColour);
    g.fillEllipse (lens);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawEllipse (lens, 1.5f);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (11.0f, 6.0f, 8.0f, 5.0f, 2.0f);
    return image;
}

RollImageCursor makeMoveCursor()
{
    RollImageCursor c;
    c.image = juce::Image (juce::Image::ARGB, 48, 48, true);
    {
        // The inner block ends the drawing context before the image is handed on in the cursor.
        juce::Graphics g (c.image);
        // Coordinates below are on a 24-unit grid, so the crossing at (12, 12) lands on pixel (24,
        // 24) of the image. The hot spot stays in grid units because the cursor is shown at scale
        // 2.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        g.setColour (juce::Colours::white);
        const auto line = [&g] (float x1, float y1, float x2, float y2) { g.drawLine (x1, y1, x2, y2, 1.5f); };
        line (12.0f, 4.0f, 12.0f, 20.0f);
        line (4.0f, 12.0f, 20.0f, 12.0f);
        // Arrowheads of two 3-unit lines at each end.
        line (12.0f, 4.0f, 9.0f, 7.0f);
        line (12.0f, 4.0f, 15.0f, 7.0f);
        line (12.0f, 20.0f, 9.0f, 17.0f);
        line (12.0f, 20.0f, 15.0f, 17.0f);
        line (4.0f, 12.0f, 7.0f, 9.0f);
        line (4.0f, 12.0f, 7.0f, 15.0f);
        line (20.0f, 12.0f, 17.0f, 9.0f);
        line (20.0f, 12.0f, 17.0f, 15.0f);
    }
    c.hotSpot = { 12, 12 };
    return c;
}

// Fills toolArt, using the tool numbers directly as array indices. The order matters in two
// places: the Pencil's hint glyph is drawn from its finished icon, and the brush cursor image is
// copied from the finished hint glyph.
void PianoRollEditor::buildToolIcons()
{
    auto& art = toolArt;
    using namespace RollArt;

    struct Art
    {
        int tool;
        const char* data;
        int size;
    };
    for (const auto& glyph : { Art { kToolPencil, glyph_pencil_png, glyph_pencil_pngSize },
                               Art { kToolPoint, glyph_point_png, glyph_point_pngSize },
                               Art { kToolSelect, glyph_select_png, glyph_select_pngSize },
                               Art { kToolCut, glyph_cut_png, glyph_cut_pngSize },
                               Art { kToolBrush, glyph_brush_png, glyph_brush_pngSize },
                               Art { kToolStamp, glyph_stamp_png, glyph_stamp_pngSize } })
        art.hintGlyphs[static_cast<size_t> (glyph.tool)] = loadToolGlyph (glyph.data, static_cast<size_t> (glyph.size));

    for (const auto& icon : { Art { kToolPencil, tool_pencil_svg, tool_pencil_svgSize },
                              Art { kToolPoint, tool_point_svg, tool_point_svgSize },
                              Art { kToolSelect, tool_select_svg, tool_select_svgSize },
                              Art { kToolCut, tool_cut_svg, tool_cut_svgSize },
                              Art { kToolBrush, tool_brush_svg, tool_brush_svgSize },
                              Art { kToolStamp, tool_stamp_svg, tool_stamp_svgSize },
                              Art { kToolPerform, tool_perform_svg, tool_perform_svgSize } })
    {
        art.icons[static_cast<size_t> (icon.tool)] = parseToolSvg (icon.data, static_cast<size_t> (icon.size));
        // Parsed a second time because replaceColour changes the drawable in place; recolouring
        // the first one would darken the normal icon too.
        auto dark = parseToolSvg (icon.data, static_cast<size_t> (icon.size));
        if (dark != nullptr)
            dark->replaceColour (juce::Colours::white, juce::Colour (0xFF111111));
        art.darkIcons[static_cast<size_t> (icon.tool)] = std::move (dark);
    }

    // The Pencil's glyph is its own icon when that parses.
    if (art.icons[kToolPencil] != nullptr)
    {
        // Replaces the PNG glyph loaded above, which stays as the fallback. The icon is fitted
        // into 40 x 40 pixels, leaving a margin of 4 on each side.
        juce::Image glyph (juce::Image::ARGB, 48, 48, true);
        juce::Graphics g (glyph);
        art.icons[kToolPencil]->drawWithin (g, { 4.0f, 4.0f, 40.0f, 40.0f }, juce::RectanglePlacement::centred, 1.0f);
        art.hintGlyphs[kToolPencil] = glyph;
    }

    // The header colour is read once, here, so the lens follows a change of skin only when the
    // glyph is drawn again.
    art.hintGlyphs[kToolCamera] = drawCameraGlyph (juce::Colour (getTheme().getCurrentSkin().header));

    // Tools without an entry here keep an empty RollImageCursor, whose get() gives the normal
    // cursor. Perform borrows the brush glyph with a hot spot of its own.
    art.toolCursors[kToolPoint] = makeImageCursor (glyph_point_png, glyph_point_pngSize, 4, 4);
    art.toolCursors[kToolSelect] = makeImageCursor (cursor_select_png, cursor_select_pngSize, 3, 0);
    art.toolCursors[kToolCut] = makeImageCursor (glyph_cut_png, glyph_cut_pngSize, 2, 4);
    art.toolCursors[kToolStamp] = makeImageCursor (cursor_stamp_png, cursor_stamp_pngSize, 3, 0);
    art.toolCursors[kToolPerform] = makeImageCursor (glyph_brush_png, glyph_brush_pngSize, 10, 8);

    art.handCursor = makeHandCursor (cursor_hand_png, cursor_hand_pngSize);
    art.moveCursor = makeMoveCursor();
    art.eraserCursor = makeEraserCursor (juce::Colour (0xFFFF7A1A), juce::Colour (0xFF0B0E14));
    // A juce::Image shares its pixels when assigned, so a true copy is needed to keep changes to
    // the cursor image out of the hint glyph.
    art.brushCursorImage = art.hintGlyphs[kToolBrush].createCopy();
    art.defaultCursor = juce::MouseCursor (juce::MouseCursor::NormalCursor);
    setMouseCursor (art.defaultCursor);
}

juce::MouseCursor PianoRollEditor::makeEraserCursor (juce::Colour fill, juce::Colour rim)
{
    // The eraser artwork belongs to the roll's cursor drawing; until it exists the eraser
    // shows the normal cursor.
    juce::ignoreUnused (fill, rim);
    return juce::MouseCursor (juce::MouseCursor::NormalCursor);
}

RollImageCursor makeHandCursor (const void* pngData, size_t size)
{
    // Decoded here only to learn the size; makeImageCursor decodes the bytes again for the picture
    // itself.
    const auto source = loadToolGlyph (pngData, size);
    // Passing no bytes gives a cursor without an image that still carries the fallback hot spot.
    if (! source.isValid())
        return makeImageCursor (nullptr, 0, 6, 2);
    // The cursor is 24 points wide, so this places the hot spot 24 source pixels from the left and
    // 6 from the top. A 96 x 72 picture gives 576 / 96 = 6 and 144 / 72 = 2.
    const int hx = static_cast<int> (std::lround (576.0 / source.getWidth()));
    const int hy = static_cast<int> (std::lround (144.0 / source.getHeight()));
    return makeImageCursor (pngData, size, hx, hy);
}

} // namespace tq
