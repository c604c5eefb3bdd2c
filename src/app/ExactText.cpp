/*
 * Draws text through two caches, one of laid-out glyph arrangements and one of each glyph's pixel
 * coverage at a 1/256 pixel offset. The public calls get an arrangement from layoutFor and pass it
 * to drawGlyphs, which sends each visible glyph through a GlyphRun. That blends the glyph from
 * cached coverage if the renderer's state, the position and the clip allow it, and otherwise has
 * the framework draw that one glyph, so a line may mix both. References into either cache hold
 * only until a later insertion empties it.
 */
#include "app/ExactText.h"

#include "app/ExactBlend.h"
#include "app/RendererState.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tq::renderer
{
// A positioned glyph's font and glyph number, which it keeps private.
struct GlyphFontTag
{
    friend constexpr auto memberOf (GlyphFontTag);
};
struct GlyphNumberTag
{
    friend constexpr auto memberOf (GlyphNumberTag);
};
// Explicit instantiations may name private members. These two have to come before fontOf and
// glyphOf, which call memberOf and need its deduced return type to be known.
template struct MemberOf<&juce::PositionedGlyph::font, GlyphFontTag>;
template struct MemberOf<&juce::PositionedGlyph::glyph, GlyphNumberTag>;
} // namespace tq::renderer

namespace tq
{

namespace
{

using namespace renderer;

const juce::Font& fontOf (const juce::PositionedGlyph& pg) { return pg.*memberOf (GlyphFontTag {}); }
int glyphOf (const juce::PositionedGlyph& pg) { return pg.*memberOf (GlyphNumberTag {}); }

// A glyph's coverage at one sub-pixel offset: per pixel the factor v (1..256) its colour is
// scaled by before the blend, (v * channel) >> 8; 0 where the glyph leaves the pixel alone. A
// partial pixel of the edge table scales by its level, a pixel inside a run by level + 1 (the
// framework's multiplyAlpha), a full one by 256.
struct Coverage
{
    juce::Typeface::Ptr face;      // held so its address stays unique while the entry lives
    juce::Rectangle<int> bounds;   // the edge table's bounds before it is moved
    int x0 = 0, y0 = 0, w = 0, h = 0;  // the pixels, relative to the whole-pixel position
    std::vector<std::uint16_t> v;
};

struct GlyphKey
{
    const juce::Typeface* face;
    float height, width;
    // sub is the horizontal offset in 1/256 pixel, 0 to 255. levels is the contrast factor in
    // 1/256, with 256 for unchanged. Both alter the coverage, so one glyph can have several
    // entries.
    int glyph, sub, levels;

    bool operator== (const GlyphKey& o) const noexcept
    {
        return face == o.face && height == o.height && width == o.width && glyph == o.glyph && sub == o.sub
               && levels == o.levels;
    }
};

struct GlyphKeyHash
{
    size_t operator() (const GlyphKey& k) const noexcept
    {
        // The floats are mixed in as bits, since a conversion to an integer would give sizes such
        // as 12.25 and 12.5 the same hash.
        std::uint32_t hb = 0, wb = 0;
        std::memcpy (&hb, &k.height, sizeof hb);
        std::memcpy (&wb, &k.width, sizeof wb);
        auto h = reinterpret_cast<std::uintptr_t> (k.face);
        for (const std::uint64_t part : { std::uint64_t (hb), std::uint64_t (wb), std::uint64_t (std::uint32_t (k.glyph)),
                                          std::uint64_t (k.sub), std::uint64_t (k.levels) })
            h = (h ^ part) * 0x100000001b3ull;
        return static_cast<size_t> (h);
    }
};

// Records which pixels an edge table's iteration touches and how.
struct Recorder
{
    struct Hit
    {
        int x, y, v;
    };
    std::vector<Hit> hits;
    int y = 0;

    void setEdgeTableYPos (int row) noexcept { y = row; }
    void handleEdgeTablePixel (int x, int alpha) { hits.push_back ({ x, y, alpha }); }
    void handleEdgeTablePixelFull (int x) { hits.push_back ({ x, y, 256 }); }
    // A run is stored pixel by pixel, because the coverage is a plain grid. Only the solid
    // colour's factor, level + 1, is kept: prepare() lets no other fill through.
    void handleEdgeTableLine (int x, int width, int alpha)
    {
        for (int i = 0; i < width; ++i)
            hits.push_back ({ x + i, y, alpha + 1 });
    }
    void handleEdgeTableLineFull (int x, int width)
    {
        for (int i = 0; i < width; ++i)
            hits.push_back ({ x + i, y, 256 });
    }
};

// When this many are held, findCoverage drops them all instead of choosing which to keep.
constexpr size_t maxGlyphEntries = 8192;


// Arrangements laid out once per font, text, area and layout.
struct LayoutKey
{
    // Says which layout call layoutFor makes. Callers give the fields their kind does not use
    // fixed values, so equal requests make equal keys.
    int kind;  // 0: a line, 1: fitted
    juce::Font font;
    juce::String text;
    juce::Rectangle<float> area;
    int justification;
    bool ellipses;
    int maximumLines;
    float minimumScale;

    bool operator== (const LayoutKey& o) const
    {
        return kind == o.kind && area == o.area && justification == o.justification && ellipses == o.ellipses
               && maximumLines == o.maximumLines && minimumScale == o.minimumScale && text == o.text && font == o.font;
    }
};

// Leaves out the ellipses flag, the line limit, the minimum scale and all of the font but its
// height. Keys that differ only there share a hash, and operator== tells them apart.
struct LayoutKeyHash
{
    size_t operator() (const LayoutKey& k) const noexcept
    {
        auto h = static_cast<std::uint64_t> (k.text.hashCode64());
        for (const float f : { k.area.getX(), k.area.getY(), k.area.getWidth(), k.area.getHeight(), k.font.getHeight() })
        {
            std::uint32_t b = 0;
            std::memcpy (&b, &f, sizeof b);
            h = (h ^ b) * 0x100000001b3ull;
        }
        return static_cast<size_t> (h ^ static_cast<std::uint64_t> (k.justification + 31 * k.kind));
    }
};

constexpr size_t maxLayouts = 512;

// The caches, gone with the framework's shutdown (they hold its typefaces and fonts).
struct TextCaches : juce::DeletedAtShutdown
{
    std::unordered_map<GlyphKey, std::unique_ptr<Coverage>, GlyphKeyHash> entries;
    std::unordered_map<LayoutKey, juce::GlyphArrangement, LayoutKeyHash> layouts;
    ExactGlyphStats stats;

    // Lets the statistics and reset functions see that the caches are gone.
    ~TextCaches() override { instance = nullptr; }

    static TextCaches& get()
    {
        if (instance == nullptr)
            instance = new TextCaches();
        return *instance;
    }

    static inline TextCaches* instance = nullptr;
};

TextCaches& glyphCache() { return TextCaches::get(); }

// Rasterises one glyph and stores its factors in the smallest grid that holds them. A glyph with
// no edge table or no touched pixels gives an empty grid, which is cached too, so it is not
// rasterised again.
std::unique_ptr<Coverage> makeCoverage (const juce::Typeface::Ptr& face, float height, float width, int glyph, int sub,
                                        int levels)
{
    auto c = std::make_unique<Coverage>();
    c->face = face;
    // The glyph is scaled by height both ways and by the extra width factor across.
    std::unique_ptr<juce::EdgeTable> et (face->getEdgeTableForGlyph (glyph, juce::AffineTransform::scale (height * width, height),
                                                                     height));
    if (et == nullptr)
        return c;
    // Read before the move, because tryCached places these bounds at the glyph's whole-pixel
    // position for its clip test.
    c->bounds = et->getMaximumBounds();
    // moved right by whole pixels too, so that no edge lies left of zero (the iteration's
    // divisions round towards zero)
    const int shift = std::max (0, 1 - c->bounds.getX());
    // With a sub of 64 and a shift of 4 this moves the table by (64 + 1024) / 256 = 4.25 pixels.
    et->translate (static_cast<float> (sub + 256 * shift) / 256.0f, 0);
    if (levels != 256)
        et->multiplyLevels (static_cast<float> (levels) / 256.0f);
    Recorder r;
    et->iterate (r);
    if (r.hits.empty())
        return c;
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (const auto& hit : r.hits)
    {
        left = std::min (left, hit.x);
        right = std::max (right, hit.x + 1);
        top = std::min (top, hit.y);
        bottom = std::max (bottom, hit.y + 1);
    }
    c->x0 = left - shift;
    c->y0 = top;
    c->w = right - left;
    c->h = bottom - top;
    // Starts at 0, the mark for a pixel the glyph does not touch, since the hits need not fill the
    // grid.
    c->v.assign (static_cast<size_t> (c->w) * static_cast<size_t> (c->h), 0);
    for (const auto& hit : r.hits)
        c->v[static_cast<size_t> (hit.y - top) * static_cast<size_t> (c->w) + static_cast<size_t> (hit.x - left)]
            = static_cast<std::uint16_t> (hit.v);
    return c;
}

// Returns the coverage, making it on a miss. The reference is good until a later call finds the
// cache full and clears it, so use it before asking for another glyph.
const Coverage& findCoverage (const juce::Typeface::Ptr& face, float height, float width, int glyph, int sub, int levels)
{
    auto& cache = glyphCache();
    const GlyphKey key { face.get(), height, width, glyph, sub, levels };
    if (auto found = cache.entries.find (key); found != cache.entries.end())
        return *found->second;
    if (cache.entries.size() >= maxGlyphEntries)
        cache.entries.clear();
    ++cache.stats.made;
    auto& slot = cache.entries[key];
    slot = makeCoverage (face, height, width, glyph, sub, levels);
    return *slot;
}

// Whether the clip holds the whole area. One rectangle that does is the quick answer; with
// several, the area may also be covered by them together.
bool clipHolds (const juce::RectangleList<int>& clip, juce::Rectangle<int> area)
{
    for (const auto& r : clip)
        if (r.contains (area))
            return true;
    return clip.getNumRectangles() > 1 && clip.containsRectangle (area);
}

// The colour scaled by each factor v the coverage holds, as the framework's blends scale it.
struct ScaledColours
{
    // Indexed directly by a coverage factor, hence 257 places. Place 256 is the colour itself, as
    // (256 * c) >> 8 is c, while place 255 turns a channel of 255 into 254.
    std::array<juce::PixelARGB, 257> by {};

    explicit ScaledColours (juce::PixelARGB c)
    {
        const auto scale = [] (std::uint32_t v, juce::uint8 channel) { return static_cast<juce::uint8> ((v * channel) >> 8); };
        for (std::uint32_t v = 0; v <= 256; ++v)
            by[v] = juce::PixelARGB (scale (v, c.getAlpha()), scale (v, c.getRed()), scale (v, c.getGreen()), scale (v, c.getBlue()));
    }
};

// One pass over an arrangement's glyphs for a software renderer's current state.
class GlyphRun
{
public:
    explicit GlyphRun (juce::Graphics& graphics) : g (graphics) {}

    // Undoes the single saveState of drawByFramework, so the context's own font is back after the
    // pass. A copy of this object would restore twice, which is why copying is deleted.
    ~GlyphRun()
    {
        if (saved)
            g.getInternalContext().restoreState();
    }

    GlyphRun (const GlyphRun&) = delete;
    GlyphRun& operator= (const GlyphRun&) = delete;

    void draw (const juce::PositionedGlyph& pg)
    {
        if (! tryCached (pg))
            drawByFramework (pg);
    }

private:
    juce::Graphics& g;
    bool saved = false, fontSet = false;
    juce::Font contextFont;
    bool prepared = false, usable = false;
    // This and clip point into the renderer's current state, so they go stale when drawByFramework
    // saves it. It clears prepared for that reason, and the next glyph fetches them again.
    State* state = nullptr;
    const juce::RectangleList<int>* clip = nullptr;
    // Kept for the whole pass, like colours: a pass changes the context's font but not its image
    // or its colour.
    std::unique_ptr<juce::Image::BitmapData> pixels;
    std::unique_ptr<ScaledColours> colours;
    bool rgb = false;
    int levels = 256;

    // The framework's draw, with the glyph's font set as GlyphArrangement::draw sets it.
    void drawByFramework (const juce::PositionedGlyph& pg)
    {
        auto& context = g.getInternalContext();
        // contextFont remembers the font the context is known to have, so a row of glyphs in one
        // font skips the lookup. The state is saved only if the font really has to change, and
        // once at most.
        if (! fontSet || contextFont != fontOf (pg))
        {
            if (context.getFont() != fontOf (pg))
            {
                if (! saved)
                {
                    saved = true;
                    context.saveState();
                    prepared = false;  // the renderer's state is a copy now
                }
                context.setFont (fontOf (pg));
            }
            contextFont = fontOf (pg);
            fontSet = true;
        }
        ++glyphCache().stats.framework;
        context.drawGlyph (glyphOf (pg), juce::AffineTransform::translation (pg.getLeft(), pg.getBaselineY()));
    }

    // Checks what is common to all glyphs of the pass and collects what blending needs. prepared
    // is set first, so a refusal is remembered too and the checks are not repeated for each glyph.
    bool prepare()
    {
        prepared = true;
        usable = false;
        if (frameworkFillsForced() || ! juce::MessageManager::existsAndIsCurrentThread())
            return false;
        state = pixelStateOf (g);
        if (state == nullptr || state->clip == nullptr || state->transform.isRotated || ! state->fillType.isColour())
            return false;
        const auto* list = dynamic_cast<const ListRegion*> (state->clip.get());
        if (list == nullptr)
            return false;
        clip = &list->clip;
        rgb = state->image.getFormat() == juce::Image::RGB;
        if (pixels == nullptr)
            pixels = std::make_unique<juce::Image::BitmapData> (state->image, juce::Image::BitmapData::readWrite);
        const auto colour = state->fillType.colour;
        if (colours == nullptr)
            colours = std::make_unique<ScaledColours> (colour.getPixelARGB());
        const auto brightness = colour.getBrightness() - 0.5f;
        // Lifts the coverage of light colours. A brightness of 1 gives (1 + 1.6 * 0.5) * 256 =
        // 460, cut to a whole number; at 0.5 or less it stays 256.
        levels = brightness > 0.0f ? static_cast<int> ((1.0f + 1.6f * brightness) * 256.0f) : 256;
        usable = true;
        return true;
    }

    // Blends the glyph from the cache, or returns false with no pixel touched, so that draw can
    // hand it to the framework without blending it twice.
    bool tryCached (const juce::PositionedGlyph& pg)
    {
        if (! prepared)
            prepare();
        if (! usable)
            return false;
        const auto& font = fontOf (pg);
        const auto& t = state->transform;
        juce::Point<float> pos (pg.getLeft(), pg.getBaselineY());
        float height = font.getHeight(), across = font.getHorizontalScale();
        if (t.isOnlyTranslated)
        {
            pos += t.offset.toFloat();
        }
        else
        {
            pos = t.transformed (pos);
            // The vertical scale goes into the height, and only the ratio of the two scales is
            // left for the width. At a scale of 2 both ways the height doubles and the font's own
            // horizontal scale stays; a ratio more than 0.01 away from 1 takes that scale's place.
            height = juce::jlimit (0.1f, 10000.0f, font.getHeight() * t.complexTransform.mat11);
            const auto xScale = t.complexTransform.mat00 / t.complexTransform.mat11;
            if (std::abs (xScale - 1.0f) > 0.01f)
                across = xScale;
        }
        auto face = font.getTypefacePtr();
        if (face == nullptr)
            return false;
        // A hinted face goes to whole pixels, 10.6 to 11, so its sub is 0 and it needs one entry
        // per size.
        if (face->isHinted())
            pos.x = std::floor (pos.x + 0.5f);
        // Also refuses NaN, and keeps x * 256 within an int. Left of zero the cast below and the
        // floor would disagree: -0.001 gives dx 0, thus pixel 0, where floor gives -1.
        if (! (pos.x >= 0.0f && pos.x < 1.0e6f && std::abs (pos.y) < 1.0e6f))
            return false;
        // Splits x into a whole pixel and an offset: 10.25 gives 2624, which is pixel 10 (dx >> 8)
        // and offset 64 (dx & 255). The baseline is rounded to a whole row, so there is no
        // vertical offset in the key.
        const int dx = static_cast<int> (pos.x * 256.0f);
        const int y = juce::roundToInt (pos.y);
        const auto& c = findCoverage (face, height, across, glyphOf (pg), dx & 255, levels);
        const juce::Rectangle<int> pixelsAt (c.x0 + (dx >> 8), c.y0 + y, c.w, c.h);
        const auto tableAt = c.bounds.translated (static_cast<int> (std::floor (pos.x)), y);
        // Both areas must lie in the clip, since blend does no clipping. The table's bounds were
        // read before the move, and an offset can push coverage into the column to the right of
        // them.
        if (! clipHolds (*clip, tableAt) || (! pixelsAt.isEmpty() && ! clipHolds (*clip, pixelsAt)))
            return false;
        ++glyphCache().stats.drawn;
        blend (c, pixelsAt);
        return true;
    }

    // `at` must have the coverage's own size and lie inside the image; tryCached has tested it
    // against the clip.
    void blend (const Coverage& c, juce::Rectangle<int> at) const
    {
        const auto& by = colours->by;
        const int stride = pixels->pixelStride;
        for (int row = 0; row < c.h; ++row)
        {
            const auto* v = c.v.data() + static_cast<size_t> (row) * static_cast<size_t> (c.w);
            auto* p = pixels->getPixelPointer (at.getX(), at.getY() + row);
            for (int i = 0; i < c.w; ++i, p += stride)
            {
                if (v[i] == 0)
                    continue;
                if (rgb)
                    reinterpret_cast<juce::PixelRGB*> (p)->blend (by[v[i]]);
                else
                    reinterpret_cast<juce::PixelARGB*> (p)->blend (by[v[i]]);
            }
        }
    }
};

// Finds the arrangement for the key, or lays it out. The reference holds until a later call clears
// the full cache. The area's position is part of the key, so the same text at another place is
// laid out again.
juce::GlyphArrangement& layoutFor (LayoutKey key)
{
    auto& cache = glyphCache().layouts;
    if (auto found = cache.find (key); found != cache.end())
        return found->second;
    if (cache.size() >= maxLayouts)
        cache.clear();
    juce::GlyphArrangement arrangement;
    if (key.kind == 0)
    {
        // Laid out from the origin first, then moved into the area by the justification.
        arrangement.addCurtailedLineOfText (key.font, key.text, 0.0f, 0.0f, key.area.getWidth(), key.ellipses);
        arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), key.area.getX(), key.area.getY(), key.area.getWidth(),
                                   key.area.getHeight(), juce::Justification (key.justification));
    }
    else
    {
        arrangement.addFittedText (key.font, key.text, key.area.getX(), key.area.getY(), key.area.getWidth(),
                                   key.area.getHeight(), juce::Justification (key.justification), key.maximumLines,
                                   key.minimumScale);
    }
    // The key is moved from only here, after its last use in the layout above.
    return cache.emplace (std::move (key), std::move (arrangement)).first->second;
}

bool cacheApplies()
{
    return ! frameworkFillsForced() && juce::MessageManager::existsAndIsCurrentThread();
}

// As arrangement.draw (g).
void drawGlyphs (juce::Graphics& g, juce::GlyphArrangement& arrangement)
{
    const int n = arrangement.getNumGlyphs();
    // Looks at all the glyphs before any is drawn, because arrangement.draw paints the whole text
    // and would paint earlier glyphs a second time.
    for (int i = 0; i < n; ++i)
        if (fontOf (arrangement.getGlyph (i)).isUnderlined())
            return arrangement.draw (g);
    GlyphRun run (g);
    for (int i = 0; i < n; ++i)
    {
        const auto& pg = arrangement.getGlyph (i);
        if (! pg.isWhitespace())
            run.draw (pg);
    }
}

} // namespace

void exactDrawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                    bool useEllipses)
{
    // Tested before layoutFor, so that a call from another thread does not touch the caches.
    if (! cacheApplies())
        return g.drawText (text, area, justification, useEllipses);
    if (text.isEmpty() || ! g.getInternalContext().clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;
    // The 0 and 0.0f fill the line limit and minimum scale, which a single line does not use.
    drawGlyphs (g, layoutFor ({ 0, g.getCurrentFont(), text, area, justification.getFlags(), useEllipses, 0, 0.0f }));
}

void exactDrawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification,
                    bool useEllipses)
{
    exactDrawText (g, text, area.toFloat(), justification, useEllipses);
}

void exactDrawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                          juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    if (! cacheApplies())
        return g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale);
    if (text.isEmpty() || area.isEmpty() || ! g.getInternalContext().clipRegionIntersects (area))
        return;
    // Ellipses is fixed to false, as the fitted layout does not read it.
    drawGlyphs (g, layoutFor ({ 1, g.getCurrentFont(), text, area.toFloat(), justification.getFlags(), false,
                                     maximumLines, minimumHorizontalScale }));
}

ExactGlyphStats exactGlyphStats()
{
    // Returns zeros if no text has been drawn through the caches yet, without creating them.
    if (TextCaches::instance == nullptr)
        return {};
    auto s = TextCaches::instance->stats;
    s.entries = TextCaches::instance->entries.size();
    return s;
}

void resetExactGlyphCache()
{
    if (TextCaches::instance == nullptr)
        return;
    auto& c = *TextCaches::instance;
    // Drops layouts as well as glyphs, so the next draw of any text starts from nothing.
    c.entries.clear();
    c.layouts.clear();
    c.stats = {};
}

} // namespace tq
