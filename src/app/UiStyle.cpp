/*
 * Supplies the interface's fonts at the current UI scale and paints its shared shapes: icons,
 * panels, fields and captions. Embedded font data passes through loadTypeface, which puts each
 * face over a symbol fallback, into one singleton that the font makers read. Icons are laid out on
 * a 24 x 24 grid that gridTransform fits into the target area. Both public gradient fills end in
 * fillGradientPanel, which paints the straight middle row by row and leaves the rounded ends to
 * the normal gradient fill. The drawing helpers change the current colour of the Graphics and do
 * not restore it.
 */
#include "app/UiStyle.h"

#include "app/ExactBlend.h"

#include "app/FallbackTypeface.h"
#include "app/PanelGradient.h"
#include "app/AppSettings.h"
#include "app/Theme.h"

#include <TonquillFonts.h>

namespace tq
{
namespace
{

// Extra letter spacing as a proportion of the font height: 0.2 pixels at height 20.
constexpr float kerning = 0.01f;
// Applied by the three Saira font makers only: a requested size of 10 becomes a height of 11.4 at
// scale 1.
constexpr float sairaSizeFactor = 1.14f;

GlyphCoverage coverageOf (const char* data, int size)
{
    return GlyphCoverage::fromFontData (data, static_cast<size_t> (size));
}

juce::Typeface::Ptr loadTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

// The symbols the embedded faces lack come from the fallback face, and the few it lacks too
// from the drawn symbols.
struct SymbolFallback
{
    std::vector<FallbackTypeface::Face> faces {
        { loadTypeface (TonquillFonts::DejaVuSans_ttf, TonquillFonts::DejaVuSans_ttfSize),
          coverageOf (TonquillFonts::DejaVuSans_ttf, TonquillFonts::DejaVuSans_ttfSize) },
        { makeDrawnSymbolTypeface(), drawnSymbolCoverage() }
    };
};

juce::Typeface::Ptr loadTypeface (const char* data, int size, const SymbolFallback& fallback)
{
    auto primary = loadTypeface (data, size);
    // Font data that yields no typeface is replaced by the fallback face alone, so text still has
    // a face to be drawn with.
    if (primary == nullptr)
        return fallback.faces.front().typeface;
    return new FallbackTypeface (std::move (primary), coverageOf (data, size), fallback.faces);
}

juce::Font makeScaledFont (juce::Typeface::Ptr typeface, float height)
{
    return makeFont (FontOptions (std::move (typeface)).withHeight (height).withKerningFactor (kerning));
}

juce::Rectangle<float> insetHalfPixel (juce::Rectangle<float> area)
{
    // The half-pixel inset puts a thin outline on pixel centres, so a stroke up to 1 pixel wide
    // stays inside the area. An area at (10, 20) of 100 x 30 becomes (10.5, 20.5) of 99 x 29;
    // sides shorter than 1 become 0.
    return { area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f),
             juce::jmax (0.0f, area.getHeight() - 1.0f) };
}

// Scales and centres the 24 x 24 design grid in the area.
juce::AffineTransform gridTransform (juce::Rectangle<float> area, float& unit)
{
    // The shorter side sets the unit, so icons keep their proportions. For a 48 x 24 area at the
    // origin the unit is 1 and the shift is (12, 0), which puts the grid at x 12 to 36. Callers
    // get the unit back because they need it for the stroke width.
    unit = juce::jmin (area.getWidth(), area.getHeight()) / 24.0f;
    return juce::AffineTransform::scale (unit).translated (area.getCentreX() - 12.0f * unit,
                                                           area.getCentreY() - 12.0f * unit);
}

} // namespace

float getUiScaleFactor()
{
    return AppSettings::getInstance().getUiScale();
}

// ---- typefaces and fonts ------------------------------------------------------------------

// The six typefaces (each over the symbol fallback), made together on first use and released when JUCE shuts down (so that
// none outlives the framework's font machinery).
class EmbeddedTypefaces : public juce::DeletedAtShutdown
{
public:
    // Delegating builds all six faces from one SymbolFallback, so the fallback fonts are loaded
    // and their coverage read once rather than six times.
    EmbeddedTypefaces() : EmbeddedTypefaces (SymbolFallback()) {}

    explicit EmbeddedTypefaces (const SymbolFallback& f)
        : juraMedium (loadTypeface (TonquillFonts::Jura_500Medium_ttf, TonquillFonts::Jura_500Medium_ttfSize, f)),
          juraSemiBold (loadTypeface (TonquillFonts::Jura_600SemiBold_ttf, TonquillFonts::Jura_600SemiBold_ttfSize, f)),
          juraBold (loadTypeface (TonquillFonts::Jura_700Bold_ttf, TonquillFonts::Jura_700Bold_ttfSize, f)),
          sairaRegular (loadTypeface (TonquillFonts::SairaSemiCondensed_400Regular_ttf,
                                      TonquillFonts::SairaSemiCondensed_400Regular_ttfSize, f)),
          sairaSemiBold (loadTypeface (TonquillFonts::SairaSemiCondensed_600SemiBold_ttf,
                                       TonquillFonts::SairaSemiCondensed_600SemiBold_ttfSize, f)),
          sairaBold (loadTypeface (TonquillFonts::SairaSemiCondensed_700Bold_ttf,
                                   TonquillFonts::SairaSemiCondensed_700Bold_ttfSize, f))
    {
    }

    // Clears the singleton's stored pointer, so that getInstance() cannot hand out the deleted
    // object.
    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr juraMedium, juraSemiBold, juraBold, sairaRegular, sairaSemiBold, sairaBold;

    // The false lets getInstance() build a new instance after a deletion, as when JUCE is shut
    // down and started again within one process.
    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

juce::Typeface::Ptr getJuraTypeface() { return EmbeddedTypefaces::getInstance()->juraMedium; }
juce::Typeface::Ptr getJuraSemiBoldTypeface() { return EmbeddedTypefaces::getInstance()->juraSemiBold; }
juce::Typeface::Ptr getJuraBoldTypeface() { return EmbeddedTypefaces::getInstance()->juraBold; }
juce::Typeface::Ptr getSairaRegularTypeface() { return EmbeddedTypefaces::getInstance()->sairaRegular; }
juce::Typeface::Ptr getSairaSemiBoldTypeface() { return EmbeddedTypefaces::getInstance()->sairaSemiBold; }
juce::Typeface::Ptr getSairaBoldTypeface() { return EmbeddedTypefaces::getInstance()->sairaBold; }

// The UI scale is read when the font is made: size 10 at scale 1.5 gives height 15. A font kept
// across a scale change stays at its old size and has to be made again.
juce::Font makeJuraMediumFont (float size) { return makeScaledFont (getJuraTypeface(), size * getUiScaleFactor()); }
juce::Font makeJuraSemiBoldFont (float size) { return makeScaledFont (getJuraSemiBoldTypeface(), size * getUiScaleFactor()); }
juce::Font makeJuraBoldFont (float size) { return makeScaledFont (getJuraBoldTypeface(), size * getUiScaleFactor()); }

juce::Font makeSairaRegularFont (float size)
{
    // Both factors apply: size 10 at UI scale 1.5 gives 10 * 1.14 * 1.5 = 17.1.
    return makeScaledFont (getSairaRegularTypeface(), size * sairaSizeFactor * getUiScaleFactor());
}

juce::Font makeSairaSemiBoldFont (float size)
{
    return makeScaledFont (getSairaSemiBoldTypeface(), size * sairaSizeFactor * getUiScaleFactor());
}

juce::Font makeSairaBoldFont (float size)
{
    return makeScaledFont (getSairaBoldTypeface(), size * sairaSizeFactor * getUiScaleFactor());
}

// ---- drawing helpers ----------------------------------------------------------------------

void drawIconPath (juce::Graphics& g, const juce::String& svgPathText, juce::Rectangle<float> area,
                   juce::Colour colour, float strokeWidth)
{
    // The path text is parsed again at each call, so a fully clipped icon leaves before that work.
    if (g.getClipBounds().isEmpty())
        return;
    const auto path = juce::Drawable::parseSVGPath (svgPathText);
    if (path.isEmpty())
        return;

    float unit = 0.0f;
    const auto transform = gridTransform (area, unit);
    g.setColour (colour);
    // The transform moves the path's points but does not scale the stroke's thickness, so the
    // width is multiplied by the unit by hand.
    g.strokePath (path,
                  juce::PathStrokeType (strokeWidth * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  transform);
}

void drawIconButton (juce::Graphics& g, const juce::String& svgPathText, juce::Rectangle<float> bounds, bool highlighted)
{
    auto colour = juce::Colour (0xFF7C8AA0);
    if (highlighted)
    {
        g.setColour (juce::Colour (0x18FFFFFF));
        g.fillRoundedRectangle (bounds, 4.0f);
        colour = juce::Colours::white;
    }
    // All four insets come from the width. A 50 x 50 button has an inset of 11 and a 28 x 28 icon
    // area; the clamps keep a flat button from producing a negative height.
    const float inset = 0.22f * bounds.getWidth();
    const juce::Rectangle<float> area (bounds.getX() + inset, bounds.getY() + inset,
                                       std::max (0.0f, bounds.getWidth() - 2.0f * inset),
                                       std::max (0.0f, bounds.getHeight() - 2.0f * inset));
    drawIconPath (g, svgPathText, area, colour, 2.0f);
}

void drawCloseButton (juce::Graphics& g, juce::Rectangle<float> area, bool hovered)
{
    auto crossColour = juce::Colour (0xFF7C8AA0);
    if (hovered)
    {
        g.setColour (juce::Colour (0x18FFFFFF));
        g.fillRoundedRectangle (area, 4.0f);
        crossColour = juce::Colours::white;
    }

    // At 20 x 20 the inset is 4 and the inner side 12, so a grid unit is 0.5 pixels: the cross,
    // from 6 to 18 on the grid, is 6 pixels wide with a 1-pixel stroke.
    const float inset = area.getWidth() * 0.2f;
    const juce::Rectangle<float> inner (area.getX() + inset, area.getY() + inset,
                                        juce::jmax (0.0f, area.getWidth() - 2.0f * inset),
                                        juce::jmax (0.0f, area.getHeight() - 2.0f * inset));
    drawIconPath (g, "M18 6 L6 18 M6 6 L18 18", inner, crossColour, 2.0f);
}

void drawPanelFrame (juce::Graphics& g, juce::Rectangle<float> area, bool active, bool alternate, juce::Colour colour)
{
    const auto r = insetHalfPixel (area);

    const auto top = juce::Colour (alternate ? 0xFF141420 : 0xFF0F0F14);
    const auto bottom = juce::Colour (alternate ? 0xFF0F0F18 : 0xFF0A0A10);
    fillVerticalGradientRoundedRect (g, r, 2.0f, top, bottom);

    g.setColour (juce::Colour (0x10FFFFFF));
    // A faint highlight along the top edge. It stops 2 pixels short of each side to stay clear of
    // the rounded corners, and is drawn before the border so that the border lies over it.
    g.fillRect (juce::Rectangle<float> (r.getX() + 2.0f, r.getY(), juce::jmax (0.0f, r.getWidth() - 4.0f), 1.0f));

    if (active)
    {
        // A fully transparent colour means "none given" and selects the theme's accent. The colour
        // argument has no effect on an inactive panel.
        g.setColour (colour.getAlpha() == 0 ? getTheme().getAccentColour() : colour);
        g.drawRoundedRectangle (r, 2.0f, 1.5f);
    }
    else
    {
        g.setColour (alternate ? mutedBorderColour() : panelBorderColour());
        g.drawRoundedRectangle (r, 2.0f, 0.8f);
    }
}

namespace
{

// The colour a vertical gradient fill gives pixel row y: the entry of the renderer's lookup table
// (3 entries a pixel, at most 256) that the row falls on.
juce::Colour gradientRowColour (juce::Colour top, juce::Colour bottom, float y0, float height, int y)
{
    // Worked example: y0 = 10, height = 40, y = 30. There are 120 entries, scale is 120 * 4096 /
    // 40 = 12288 (3 entries a pixel in 12-bit fixed point) and start is 122880. The index is
    // (368640 - 122880) >> 12 = 60, and the blend amount 15360 / 119 = 129 of 256, about halfway.
    const int entries = juce::jlimit (1, 256, 3 * static_cast<int> (height));
    // Heights below 1 give a single entry. Leaving here keeps a zero height, and a zero entries -
    // 1, out of the divisions below.
    if (entries == 1)
        return top;
    const int scale = juce::roundToInt (static_cast<double> (static_cast<juce::int64> (entries) << 12) / height);
    const int start = juce::roundToInt (y0 * static_cast<float> (scale));
    const int index = juce::jlimit (0, entries - 1, (y * scale - start) >> 12);
    if (index == entries - 1)
        return bottom;
    // The blend runs on premultiplied pixels, while a Colour holds plain components, hence the
    // unpremultiply before converting back.
    auto pixel = top.getPixelARGB();
    pixel.tween (bottom.getPixelARGB(), static_cast<juce::uint32> ((index << 8) / (entries - 1)));
    pixel.unpremultiply();
    return juce::Colour (pixel);
}

// The row-by-row gradient panel; with a dim area, that area is filled with the dim colour first
// (and the drop shadow over it), and where the dim (and the shadow) fully cover the panel's
// straight middle they are blended in one pass.
void fillGradientPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top,
                        juce::Colour bottom, const juce::Rectangle<float>* dimArea, juce::Colour dim,
                        const PanelDropShadow* shadow)
{
    // Both lambdas paint under whatever clip is set when they are called; the clip exclusion
    // further down relies on this.
    const auto fillShadow = [&]
    {
        if (shadow == nullptr)
            return;
        g.setColour (shadow->colour);
        g.fillRoundedRectangle (shadow->area, shadow->corner);
    };
    // This dereferences dimArea, so it may be called only where dimArea is known not to be null.
    const auto fillDim = [&]
    {
        // whole-pixel areas take the integer fill, which is cheaper under a clip list
        g.setColour (dim);
        const auto whole = dimArea->toNearestInt();
        if (whole.toFloat() == *dimArea)
            exactFillRect (g, whole, dim);
        else
            g.fillRect (*dimArea);
    };
    // The gradient spans the whole panel even when only a clipped end is painted with it, so the
    // ends meet the middle rows in matching colours.
    const juce::ColourGradient gradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false);
    // The corner is held to half the shorter side. A panel at y = 0, 6 high with corner 4, gets cs
    // = 3, so both band limits are 3 and no straight middle is left.
    const float cs = juce::jmin (corner, area.getWidth() / 2.0f, area.getHeight() / 2.0f);
    // The band holds only whole rows clear of the corners. For y 20.5 to 49.5 and corner 2 the
    // limits are ceil (22.5) = 23 and floor (47.5) = 47, so rows 23 to 46 are the middle.
    const int bandTop = static_cast<int> (std::ceil (area.getY() + cs));
    const int bandBottom = static_cast<int> (std::floor (area.getBottom() - cs));
    // Painting by rows needs one unit to equal one physical pixel and at least one whole row and
    // column in the middle. Otherwise the layers are painted plainly, bottom to top: dim, shadow,
    // gradient.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f || bandBottom <= bandTop
        || std::floor (area.getRight()) <= std::ceil (area.getX()))
    {
        if (dimArea != nullptr)
            fillDim();
        fillShadow();
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (area, corner);
        return;
    }

    // the pixels of the straight middle the dim covers whole
    juce::Rectangle<int> shared;
    if (dimArea != nullptr)
    {
        // Rounding inwards leaves out pixels the dim covers only in part; those must take the
        // ordinary layered fills.
        const auto whole = juce::Rectangle<int>::leftTopRightBottom (
            static_cast<int> (std::ceil (dimArea->getX())), static_cast<int> (std::ceil (dimArea->getY())),
            static_cast<int> (std::floor (dimArea->getRight())), static_cast<int> (std::floor (dimArea->getBottom())));
        shared = juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::ceil (area.getX())), bandTop,
                                                           static_cast<int> (std::floor (area.getRight())), bandBottom)
                     .getIntersection (whole);
        if (shadow != nullptr)
        {
            // where the shadow's straight band covers every pixel
            const auto& sh = shadow->area;
            const float sc = juce::jmin (shadow->corner, sh.getWidth() / 2.0f, sh.getHeight() / 2.0f);
            shared = shared.getIntersection (juce::Rectangle<int>::leftTopRightBottom (
                static_cast<int> (std::ceil (sh.getX())), static_cast<int> (std::ceil (sh.getY() + sc)),
                static_cast<int> (std::floor (sh.getRight())), static_cast<int> (std::floor (sh.getBottom() - sc))));
        }
        // The saved state confines the exclusion to the dim and shadow fills. The clip must be
        // whole again afterwards, because the middle is still to be painted over the excluded
        // pixels.
        juce::Graphics::ScopedSaveState state (g);
        if (! shared.isEmpty())
            g.excludeClipRegion (shared);
        fillDim();
        fillShadow();
    }
    else
    {
        fillShadow();
    }
    // The shadow lies over the dim, as in the layered order. Without a dim area, shared stays
    // empty and no colour made from this is painted.
    const auto under = shadow != nullptr ? dim.overlaidWith (shadow->colour) : dim;

    // the rounded ends: the gradient fill, clipped to whole pixel rows
    const int left = static_cast<int> (std::floor (area.getX()));
    const int right = static_cast<int> (std::ceil (area.getRight()));
    const int first = static_cast<int> (std::floor (area.getY()));
    const int last = static_cast<int> (std::ceil (area.getBottom()));
    // The ends are rounded outwards to take in part-covered rows and stop exactly at the band, so
    // no row is painted twice. With y 20.5 to 49.5 and the band 23 to 47, they are rows 20 to 22
    // and 47 to 49.
    for (const auto& end : { juce::Rectangle<int> (left, first, right - left, bandTop - first),
                             juce::Rectangle<int> (left, bandBottom, right - left, last - bandBottom) })
    {
        if (end.isEmpty() || ! g.clipRegionIntersects (end))
            continue;
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (end);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (area, corner);
    }

    // the straight middle: each row in the colour the gradient fill gives it
    const auto clip = g.getClipBounds();
    // Only rows inside the clip are computed, so a small repaint of a tall panel stays cheap.
    const int from = juce::jmax (bandTop, clip.getY());
    const int to = juce::jmin (bandBottom, clip.getBottom());
    const int innerLeft = static_cast<int> (std::ceil (area.getX()));
    const int innerRight = static_cast<int> (std::floor (area.getRight()));
    // Beyond this point there is at least one row, which the lastRow index at the end depends on.
    if (to <= from)
        return;
    // Both lists are indexed by y - from, not by y.
    std::vector<juce::Colour> colours, overlaid;
    for (int y = from; y < to; ++y)
    {
        const auto fy = static_cast<float> (y);
        const auto colour = gradientRowColour (top, bottom, area.getY(), area.getHeight(), y);
        colours.push_back (colour);
        // Blending the layers into one colour first gives, apart from rounding, what painting them
        // one after another would, with a single write per pixel.
        overlaid.push_back (under.overlaidWith (colour));
        g.setColour (colour);
        // the part-covered edge pixels
        if (static_cast<float> (innerLeft) > area.getX())
            g.fillRect (juce::Rectangle<float> (area.getX(), fy, static_cast<float> (innerLeft) - area.getX(), 1.0f));
        // With a right edge of 109.5, innerRight is 109 and this strip is 0.5 wide, so that pixel
        // gets half coverage. Edge pixels are never part of shared, so the dim and shadow already
        // lie beneath them.
        if (static_cast<float> (innerRight) < area.getRight())
            g.fillRect (juce::Rectangle<float> (static_cast<float> (innerRight), fy, area.getRight() - static_cast<float> (innerRight), 1.0f));
    }
    // then whole pixels, where the dim lies under them with the layers composited
    const auto rowsOf = [&] (int first, int end) {
        // Rows are cut to the visible range; a span wholly outside it comes out without height,
        // which isEmpty() catches.
        return juce::Rectangle<int>::leftTopRightBottom (innerLeft, std::max (first, from), innerRight, std::min (end, to));
    };
    const auto fill = [&] (juce::Rectangle<int> rows, const std::vector<juce::Colour>& c) {
        // The offset lines the first colour up with the first row of this piece.
        if (! rows.isEmpty())
            exactFillRowColours (g, rows, c.data() + (rows.getY() - from));
    };
    const auto middle = shared.isEmpty() ? juce::Rectangle<int>() : rowsOf (shared.getY(), shared.getBottom());
    if (middle.isEmpty())
        fill (rowsOf (from, to), colours);
    else
    {
        // Five pieces that do not overlap: above, below, left and right of the shared pixels in
        // the plain row colours, then the shared pixels in the composited ones. An overlap would
        // blend a translucent colour twice. With visible rows 23 to 47 and shared rows 30 to 40,
        // the first two pieces are 23 to 30 and 40 to 47.
        fill (rowsOf (from, middle.getY()), colours);
        fill (rowsOf (middle.getBottom(), to), colours);
        fill (middle.withRight (shared.getX()), colours);
        fill (middle.withLeft (shared.getRight()), colours);
        fill (middle.withLeft (shared.getX()).withRight (shared.getRight()), overlaid);
    }
    const auto lastRow = static_cast<size_t> (to - from - 1);
    // Leaves the current colour at that of the lowest visible row, the composited one only if the
    // shared pixels reach down to it.
    g.setColour (middle.isEmpty() || middle.getBottom() < to ? colours[lastRow] : overlaid[lastRow]);
}

} // namespace

void fillVerticalGradientRoundedRect (juce::Graphics& g, juce::Rectangle<float> area, float corner,
                                      juce::Colour top, juce::Colour bottom)
{
    // A null dim area switches off the dim and the compositing; the empty dim colour is then never
    // painted.
    fillGradientPanel (g, area, corner, top, bottom, nullptr, {}, nullptr);
}

void fillDimAndVerticalGradientRoundedRect (juce::Graphics& g, juce::Rectangle<float> dimArea, juce::Colour dim,
                                            juce::Rectangle<float> area, float corner, juce::Colour top,
                                            juce::Colour bottom, const PanelDropShadow* shadow)
{
    // The dim covers its whole area, not just the part under the panel; a null shadow leaves only
    // the shadow out.
    fillGradientPanel (g, area, corner, top, bottom, &dimArea, dim, shadow);
}

void drawDarkField (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour outlineColour)
{
    const auto r = insetHalfPixel (area);
    g.setColour (juce::Colour (0xFF07070C));
    g.fillRoundedRectangle (r, 2.0f);
    // The given outline's own alpha only decides whether it is used; it is then replaced by 115 of
    // 255, about 45 %.
    g.setColour (outlineColour.getAlpha() != 0 ? outlineColour.withAlpha (static_cast<juce::uint8> (115))
                                               : panelBorderColour());
    g.drawRoundedRectangle (r, 2.0f, 0.8f);
}

void drawSmallCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float scale)
{
    juce::String spaced;
    const auto upper = text.toUpperCase();
    // Puts a space between the capitals, so "Mix" becomes "M I X"; the width below has to be
    // measured on this spaced text.
    for (int i = 0; i < upper.length(); ++i)
    {
        if (i > 0)
            spaced << ' ';
        spaced << juce::String::charToString (upper[i]);
    }

    const auto font = makeJuraSemiBoldFont (9.0f * scale);
    const float textWidth = font.getStringWidthFloat (spaced);
    g.setFont (font);
    g.setColour (dimTextColour());
    g.drawText (spaced, juce::Rectangle<float> (area.getX(), area.getY(), textWidth + 2.0f, area.getHeight()),
                juce::Justification::centredLeft, false);

    // The rule starts 8 pixels after the text and is drawn only if it would be longer than 6. With
    // an area 100 wide and text 60 wide it runs from 68 to 100.
    if (textWidth + 14.0f < area.getWidth())
    {
        const float x = area.getX() + textWidth + 8.0f;
        g.setColour (juce::Colour (0xFF1C1C26));
        g.fillRect (juce::Rectangle<float> (x, std::floor (area.getCentreY()), area.getRight() - x, 1.0f));
    }
}

void drawCentredCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float scale)
{
    const auto upper = text.toUpperCase();
    const auto font = makeJuraSemiBoldFont (9.0f * scale);
    // The 2 spare pixels keep rounding from cutting the last letter, and the limit keeps a long
    // caption inside its area.
    const float boxWidth = juce::jmin (area.getWidth(), font.getStringWidthFloat (upper) + 2.0f);
    const auto box = area.withSizeKeepingCentre (boxWidth, area.getHeight());

    g.setFont (font);
    g.setColour (dimTextColour());
    g.drawText (upper, box, juce::Justification::centred, false);

    const float gap = 5.0f * scale;
    const float y = std::floor (area.getCentreY());
    g.setColour (juce::Colour (0xFF1C1C26));
    // Each rule is drawn only if longer than 2 pixels. At scale 1, a box of 40 centred in 100
    // spans 30 to 70, so with the gap of 5 the rules run 0 to 25 and 75 to 100.
    if (box.getX() - area.getX() > gap + 2.0f)
        g.fillRect (juce::Rectangle<float> (area.getX(), y, box.getX() - gap - area.getX(), 1.0f));
    if (area.getRight() - box.getRight() > gap + 2.0f)
        g.fillRect (juce::Rectangle<float> (box.getRight() + gap, y, area.getRight() - box.getRight() - gap, 1.0f));
}

void drawLinkIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    juce::Path p;
    p.startNewSubPath (8.0f, 12.0f);
    p.lineTo (16.0f, 12.0f);

    p.startNewSubPath (9.0f, 17.0f);
    p.lineTo (7.0f, 17.0f);
    // Two quarter arcs of radius 5 around (7, 12). The control points lie 5 * 0.5523 = 2.7615 from
    // the arc ends, the usual cubic approximation of a circle, hence 7 - 2.7615 = 4.2385. The
    // right half mirrors this about x = 12.
    p.cubicTo (4.2385f, 17.0f, 2.0f, 14.7615f, 2.0f, 12.0f);
    p.cubicTo (2.0f, 9.2385f, 4.2385f, 7.0f, 7.0f, 7.0f);
    p.lineTo (9.0f, 7.0f);

    p.startNewSubPath (15.0f, 7.0f);
    p.lineTo (17.0f, 7.0f);
    p.cubicTo (19.7615f, 7.0f, 22.0f, 9.2385f, 22.0f, 12.0f);
    p.cubicTo (22.0f, 14.7615f, 19.7615f, 17.0f, 17.0f, 17.0f);
    p.lineTo (15.0f, 17.0f);

    float unit = 0.0f;
    const auto transform = gridTransform (area, unit);
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (2.0f * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  transform);
}

// Goes clockwise from the top edge, rounding the top-left and bottom-right corners by r and
// cutting the other two by c. The width and height must each be at least r + c, or the edges run
// backwards. For width 100, r = 4 and c = 10 the top edge runs from 4 to 90.
juce::Path makeChamferedPanelPath (juce::Rectangle<float> area, float r, float c)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::Path p;
    p.startNewSubPath (x + r, y);
    p.lineTo (x + w - c, y);
    p.lineTo (x + w, y + c);
    p.lineTo (x + w, y + h - r);
    p.quadraticTo (x + w, y + h, x + w - r, y + h);
    p.lineTo (x + c, y + h);
    p.lineTo (x, y + h - c);
    p.lineTo (x, y + r);
    p.quadraticTo (x, y, x + r, y);
    p.closeSubPath();
    return p;
}

juce::Path makeFourPointStarPath (juce::Point<float> centre, float radius)
{
    juce::Path p;
    for (int k = 0; k < 8; ++k)
    {
        const float angle = juce::degreesToRadians (45.0f * static_cast<float> (k));
        // Even points are the tips (up, right, down, left), odd ones the notches on the diagonals.
        // A straight line between two tips passes 0.707 of the radius from the centre, so 0.62
        // pulls the sides inwards; a larger factor than 0.707 would give an octagon-like shape.
        const float r = (k % 2 == 0) ? radius : 0.62f * radius;
        const juce::Point<float> point (centre.x + r * std::sin (angle), centre.y - r * std::cos (angle));
        if (k == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    p.closeSubPath();
    return p;
}

juce::Font makeScaledPanelFont (const juce::Font& font)
{
    auto f = font;
    // The division below takes the UI scale out of a font that already contains it: height 15 at
    // scale 1.5 becomes 10. The lower limit of 0.5 prevents a division by zero and caps the
    // enlargement at double.
    const float scale = std::max (AppSettings::getInstance().getUiScale(), 0.5f);
    float h = f.getHeight();
    // A font that reports no positive height is measured by its ascent and descent instead.
    if (h <= 0.0f)
        h = f.getAscent() + f.getDescent();
    f.setHeight (h / scale);
    return f;
}

} // namespace tq
