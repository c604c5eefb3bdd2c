/*
 * Turns a path or stroke into a list of device-pixel runs once, keeps the list in a cache and
 * blends later draws from it. Fills and strokes go through fillFromCache, where lookUp identifies
 * the shape by its points, stroke and transform, calls makeEntry on a miss, and answers whether to
 * blend the runs, draw nothing or leave the shape to the framework. That answer points into the
 * cache and the renderer's state, so it must be used before another lookup. The two
 * exactFillEdgeTable functions stand apart: they use no cache and blend a caller's edge table
 * straight into its pixels.
 */
#include "app/ExactShape.h"

#include "app/ExactBlend.h"
#include "app/RendererState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>

namespace tq::renderer
{
// A path's points, which it keeps private.
struct PathPointsTag
{
    friend constexpr auto memberOf (PathPointsTag);
};
// An explicit instantiation may name a private member, which ordinary code may not. It has to
// stand before pathPointsOf, because memberOf has a deduced return type and cannot be called until
// it is defined.
template struct MemberOf<&juce::Path::data, PathPointsTag>;

const juce::Array<float>& pathPointsOf (const juce::Path& path) { return path.*memberOf (PathPointsTag {}); }
} // namespace tq::renderer

namespace tq
{

namespace
{

using namespace renderer;

// What a shape's pixels depend on besides its colour: the path, the stroke and the transform.
struct ShapeInput
{
    // Borrowed from the path's own array, so a ShapeInput must not outlive the path or see it
    // change. makeEntry copies the points into the entry.
    const float* points;
    int count;
    bool nonZero;
    float stroke[4];  // thickness, joint, end, and 1 for a stroke (all 0 for a fill)
    float transform[6];

    // Mixes the raw bits of the floats, just as matches compares them with memcmp, so inputs that
    // match have the same hash. It also means that 0.0 and -0.0 count as different shapes.
    // Different shapes may still share a hash; matches tells them apart.
    std::uint64_t hash() const noexcept
    {
        std::uint64_t h = 0xcbf29ce484222325ull ^ static_cast<std::uint64_t> (count) ^ (nonZero ? 0x9e37u : 0u);
        const auto mix = [&h] (const float* f, int n)
        {
            for (int i = 0; i < n; ++i)
            {
                std::uint32_t b = 0;
                std::memcpy (&b, f + i, sizeof b);
                h = (h ^ b) * 0x100000001b3ull;
            }
        };
        mix (points, count);
        mix (stroke, 4);
        mix (transform, 6);
        return h;
    }
};

// The result for one ShapeInput: marked for the framework, or with an empty table (nothing to
// draw), or with a table and its runs. The input is copied in full because equal hashes do not
// prove equal shapes.
struct Entry
{
    std::vector<float> points;
    bool nonZero = true;
    float stroke[4] {};
    float transform[6] {};
    bool framework = false;       // too large or not finite: the framework draws it
    juce::Rectangle<int> table;   // device pixels the coverage was taken over; empty: nothing to draw
    // Shared so that the runs exactShapeSpans hands out stay alive when the cache is cleared.
    std::shared_ptr<std::vector<ShapeSpan>> spans = std::make_shared<std::vector<ShapeSpan>>();

    bool matches (const ShapeInput& in) const noexcept
    {
        // The counts are compared first, so the last memcmp reads the same length on both sides.
        // With no points it is skipped, as data() may then be null.
        return static_cast<int> (points.size()) == in.count && nonZero == in.nonZero
               && std::memcmp (stroke, in.stroke, sizeof stroke) == 0 && std::memcmp (transform, in.transform, sizeof transform) == 0
               && (in.count == 0 || std::memcmp (points.data(), in.points, sizeof (float) * points.size()) == 0);
    }
};

// Records the runs an edge table's iteration gives, with the factor each of the renderer's
// fillers scales its colour by: a partial pixel by its level; a run by level + 1 for a solid
// colour and by its level (256 when full) for a gradient; a full pixel or run by 256.
struct SpanRecorder
{
    std::vector<ShapeSpan>& spans;
    int y = 0;

    // Joins a run to the one before it when they touch on the same row and both factors agree: a
    // full pixel at x 5 followed by a full run of 10 from x 6 becomes one run of 11. Both must
    // agree, since a pixel at level 128 gives 128/128 and a run at level 127 gives 128/127.
    void add (int x, int n, int solid, int gradient)
    {
        if (! spans.empty())
        {
            auto& last = spans.back();
            if (last.y == y && last.x + last.n == x && last.solid == solid && last.gradient == gradient)
            {
                last.n += n;
                return;
            }
        }
        spans.push_back ({ y, x, n, static_cast<std::uint16_t> (solid), static_cast<std::uint16_t> (gradient) });
    }

    void setEdgeTableYPos (int row) noexcept { y = row; }
    void handleEdgeTablePixel (int x, int alpha) { add (x, 1, alpha, alpha); }
    void handleEdgeTablePixelFull (int x) { add (x, 1, 256, 256); }
    // Level 128 records 129 for a solid colour and 128 for a gradient; level 255 records 256 for
    // both, which leaves the colour unscaled.
    void handleEdgeTableLine (int x, int width, int alpha) { add (x, width, alpha + 1, alpha < 0xff ? alpha : 256); }
    void handleEdgeTableLineFull (int x, int width) { add (x, width, 256, 256); }
};

constexpr size_t maxEntries = 2048;
// Limits the total of runs over all entries, 2097152. lookUp empties the cache before an insertion
// would pass it, so a single shape with more runs than this is still stored, alone.
constexpr size_t maxSpans = size_t { 1 } << 21;

// The cache, gone with the framework's shutdown.
struct ShapeCache : juce::DeletedAtShutdown
{
    // Entries by hash, with a list for those that collide. Each is held by pointer, so its address
    // stays the same when the list or the map grows.
    std::unordered_map<std::uint64_t, std::vector<std::unique_ptr<Entry>>> entries;
    // The number of entries and of their runs. entries.size() would count hashes instead, so these
    // have to be updated with each insertion and each clear.
    size_t count = 0, spans = 0;
    ExactShapeStats stats;

    // With the pointer back to null, exactShapeStats and resetExactShapeCache see that there is no
    // cache instead of using a deleted one.
    ~ShapeCache() override { instance = nullptr; }

    static ShapeCache& get()
    {
        if (instance == nullptr)
            instance = new ShapeCache();
        return *instance;
    }

    // Destroys the entries, so an Entry pointer from an earlier lookup is invalid afterwards. The
    // statistics are kept.
    void clear()
    {
        entries.clear();
        count = spans = 0;
    }

    static inline ShapeCache* instance = nullptr;
};

// Builds the entry for an input not yet cached. Returning early with framework false and the table
// still empty means that the shape draws nothing, and that result is cached like any other.
std::unique_ptr<Entry> makeEntry (const ShapeInput& in, const juce::Path& path, const juce::PathStrokeType* stroke,
                                  const juce::AffineTransform& transform, float pixelScale)
{
    auto e = std::make_unique<Entry>();
    e->points.assign (in.points, in.points + in.count);
    e->nonZero = in.nonZero;
    std::memcpy (e->stroke, in.stroke, sizeof e->stroke);
    std::memcpy (e->transform, in.transform, sizeof e->transform);
    juce::Path stroked;
    const juce::Path* shape = &path;
    if (stroke != nullptr)
    {
        // The outline is made in the path's own coordinates, with no transform, because the edge
        // table below applies the transform. pixelScale only sets how finely curves are followed.
        stroke->createStrokedPath (stroked, path, {}, pixelScale);
        shape = &stroked;
    }
    if (shape->isEmpty())
        return e;
    const auto box = shape->getBoundsTransformed (transform);
    // far or broken coordinates: the renderer's fixed point would not hold them
    constexpr float far = 1.0e6f;
    // Written as a negated "less than" so that a NaN, which fails every comparison, is caught here
    // too.
    if (! (std::abs (box.getX()) < far && std::abs (box.getY()) < far && std::abs (box.getRight()) < far
           && std::abs (box.getBottom()) < far))
    {
        e->framework = true;
        return e;
    }
    // the framework draws nothing when this container is empty
    const auto device = box.getSmallestIntegerContainer();
    if (device.isEmpty())
        return e;
    // room on every side, so that no edge is clamped to the table's bounds: the runs are then
    // those of the renderer's table over any clip rectangle that holds this one
    e->table = device.expanded (2);
    const juce::EdgeTable et (e->table, *shape, transform);
    SpanRecorder recorder { *e->spans };
    et.iterate (recorder);
    e->spans->shrink_to_fit();
    return e;
}

enum class Outcome
{
    framework,
    nothing,
    spans
};

// What lookUp found. Test outcome first: entry and state can be set while it still says framework,
// and clip is set only with spans.
struct Found
{
    Outcome outcome = Outcome::framework;
    const Entry* entry = nullptr;
    State* state = nullptr;
    juce::Rectangle<int> clip;
};

// Decides how a shape is to be drawn, without drawing it. The outcome starts as framework, so each
// early return leaves the shape to the framework unless it says otherwise. The fill type is not
// looked at, since exactShapeSpans allows any; fillFromCache checks it.
Found lookUp (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType* stroke)
{
    Found f;
    if (frameworkFillsForced() || ! juce::MessageManager::existsAndIsCurrentThread())
        return f;
    auto* found = pixelStateOf (g);
    if (found == nullptr)
        return f;
    auto& state = *found;
    // Tested before the cast below, which would turn a null clip into a null list and so give the
    // shape to the framework.
    if (state.clip == nullptr || path.isEmpty())
    {
        f.outcome = Outcome::nothing;
        return f;
    }
    const auto* list = dynamic_cast<const ListRegion*> (state.clip.get());
    if (list == nullptr)
        return f;

    const auto transform = state.transform.getTransformWith ({});
    const auto& points = pathPointsOf (path);
    ShapeInput in { points.begin(), points.size(), path.isUsingNonZeroWinding(), { 0.0f, 0.0f, 0.0f, 0.0f },
                    { transform.mat00, transform.mat01, transform.mat02, transform.mat10, transform.mat11, transform.mat12 } };
    if (stroke != nullptr)
    {
        in.stroke[0] = stroke->getStrokeThickness();
        in.stroke[1] = static_cast<float> (stroke->getJointStyle());
        in.stroke[2] = static_cast<float> (stroke->getEndStyle());
        // Keeps a stroke apart from a fill of the same path even if its thickness, joint and end
        // values are all 0.
        in.stroke[3] = 1.0f;
    }

    auto& cache = ShapeCache::get();
    const auto hash = in.hash();
    const Entry* entry = nullptr;
    if (auto bucket = cache.entries.find (hash); bucket != cache.entries.end())
        for (const auto& e : bucket->second)
            if (e->matches (in))
            {
                entry = e.get();
                break;
            }
    if (entry == nullptr)
    {
        // Made before the limits are tested, because its number of runs is part of the test. The
        // bucket is looked up again after that, as clearing would have destroyed the one found
        // earlier.
        auto made = makeEntry (in, path, stroke, transform, g.getInternalContext().getPhysicalPixelScaleFactor());
        ++cache.stats.made;
        if (cache.count >= maxEntries || cache.spans + made->spans->size() > maxSpans)
            cache.clear();
        ++cache.count;
        cache.spans += made->spans->size();
        auto& bucket = cache.entries[hash];
        bucket.push_back (std::move (made));
        entry = bucket.back().get();
    }
    // The mark is cached as well, so a shape with far coordinates is not stroked and measured
    // again at each draw.
    if (entry->framework)
        return f;
    f.entry = entry;
    f.state = &state;
    if (entry->table.isEmpty())
    {
        f.outcome = Outcome::nothing;
        return f;
    }
    // The whole table has to fit, margin included. A shape whose device box runs from x 10 to 20
    // has a table from 8 to 22, so a clip rectangle that starts at 9 leaves it to the framework
    // although it would cut no pixel.
    for (const auto& rect : list->clip)
        if (rect.contains (entry->table))
        {
            f.clip = rect;
            f.outcome = Outcome::spans;
            return f;
        }
    // clipped: whatever the clip leaves of the shape stays with the framework
    if (! list->clip.intersects (entry->table))
        f.outcome = Outcome::nothing;
    return f;
}

// Scales all four premultiplied channels by v / 256, rounding down: 255 at v 128 gives 32640 >> 8
// = 127. From 256 up the colour is returned as it is.
juce::PixelARGB scaled (juce::PixelARGB c, std::uint32_t v)
{
    if (v >= 256)
        return c;
    const auto by = [v] (juce::uint8 channel) { return static_cast<juce::uint8> ((v * channel) >> 8); };
    return juce::PixelARGB (by (c.getAlpha()), by (c.getRed()), by (c.getGreen()), by (c.getBlue()));
}

// Blends runs with no clipping of its own. It relies on lookUp having found one clip rectangle
// that holds the entry's whole table.
void blendSpans (State& state, const std::vector<ShapeSpan>& spans, juce::PixelARGB colour)
{
    const juce::Image::BitmapData data (state.image, juce::Image::BitmapData::readWrite);
    const bool rgb = data.pixelFormat == juce::Image::RGB;
    for (const auto& s : spans)
        exactBlendColourRun (data.getPixelPointer (s.x, s.y), data.pixelStride, s.n, scaled (colour, s.solid), rgb);
}

// Runs shorter than this are blended one pixel at a time.
constexpr int shortRun = 8;

// The renderer's solid filler (without replacing) for pixels of type Pixel, its runs blended
// several pixels at a time.
template <typename Pixel>
struct SolidRuns
{
    const juce::Image::BitmapData& data;
    juce::PixelARGB colour;
    // Null until setEdgeTableYPos sets the row, which the table's iteration does before it reports
    // that row's pixels.
    juce::uint8* line = nullptr;

    static constexpr bool rgb = std::is_same_v<Pixel, juce::PixelRGB>;
    juce::uint8* at (int x) const noexcept { return line + static_cast<std::ptrdiff_t> (x) * data.pixelStride; }

    void setEdgeTableYPos (int y) noexcept { line = data.getLinePointer (y); }
    void handleEdgeTablePixel (int x, int alpha) const noexcept
    {
        reinterpret_cast<Pixel*> (at (x))->blend (colour, static_cast<juce::uint32> (alpha));
    }
    void handleEdgeTablePixelFull (int x) const noexcept { reinterpret_cast<Pixel*> (at (x))->blend (colour); }
    void handleEdgeTableLine (int x, int width, int alpha) const noexcept
    {
        // At level 255 the factor is 256, so the run gets the unscaled colour, as a full one does.
        run (x, width, scaled (colour, static_cast<std::uint32_t> (alpha) + 1));
    }
    void handleEdgeTableLineFull (int x, int width) const noexcept { run (x, width, colour); }

    // A short run costs less one pixel at a time.
    void run (int x, int width, juce::PixelARGB c) const noexcept
    {
        if (width >= shortRun)
            return exactBlendColourRun (at (x), data.pixelStride, width, c, rgb);
        for (int i = 0; i < width; ++i)
            reinterpret_cast<Pixel*> (at (x + i))->blend (c);
    }
};

// The renderer's linear gradient filler for pixels of type Pixel: the colours of its own
// iterator, each run of whole pixels blended several at a time.
template <typename Pixel>
struct GradientRuns : juce::RenderingHelpers::GradientPixelIterators::Linear
{
    // The pixels and the colour table are referred to, not copied, so both must outlive this
    // object. The base class takes the table's last index rather than its size, hence the - 1.
    GradientRuns (const juce::Image::BitmapData& pixels, const juce::ColourGradient& gradient, const juce::AffineTransform& transform,
                  const juce::PixelARGB* colours, int numColours)
        : Linear (gradient, transform, colours, numColours - 1), data (pixels)
    {
    }

    const juce::Image::BitmapData& data;
    juce::uint8* line = nullptr;

    static constexpr bool rgb = std::is_same_v<Pixel, juce::PixelRGB>;
    juce::uint8* at (int x) const noexcept { return line + static_cast<std::ptrdiff_t> (x) * data.pixelStride; }
    Pixel* pixel (int x) const noexcept { return reinterpret_cast<Pixel*> (at (x)); }

    void setEdgeTableYPos (int y) noexcept
    {
        line = data.getLinePointer (y);
        // The base class works out its per-row values here; getPixel would otherwise use those of
        // an earlier row.
        setY (y);
    }
    void handleEdgeTablePixel (int x, int alpha) const noexcept { pixel (x)->blend (getPixel (x), static_cast<juce::uint32> (alpha)); }
    void handleEdgeTablePixelFull (int x) const noexcept { pixel (x)->blend (getPixel (x)); }
    void handleEdgeTableLine (int x, int width, int alpha) const noexcept
    {
        // Level 255 counts as full, which is why SpanRecorder gives a gradient 256 there.
        if (alpha >= 0xff)
            return handleEdgeTableLineFull (x, width);
        for (int i = 0; i < width; ++i)
            pixel (x + i)->blend (getPixel (x + i), static_cast<juce::uint32> (alpha));
    }
    void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        if (width < shortRun)
        {
            for (int i = 0; i < width; ++i)
                pixel (x + i)->blend (getPixel (x + i));
            return;
        }
        constexpr int chunk = 64;
        juce::PixelARGB colours[chunk];
        // Works through the run in pieces that fit the stack buffer: a width of 150 goes as 64, 64
        // and 22.
        while (width > 0)
        {
            const int n = std::min (width, chunk);
            for (int i = 0; i < n; ++i)
                colours[i] = getPixel (x + i);
            exactBlendImageRun (at (x), data.pixelStride, reinterpret_cast<const juce::uint8*> (colours), n, rgb);
            x += n;
            width -= n;
        }
    }
};

// Draws the shape from the cache; false where the framework must.
bool fillFromCache (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType* stroke)
{
    auto* r = dynamic_cast<Renderer*> (&g.getInternalContext());
    // Only a plain colour can be blended here. Other fills return before the counters, so they do
    // not show up in stats.framework.
    if (r == nullptr || ! StateAccess::current (*r).fillType.isColour())
        return false;
    const auto f = lookUp (g, path, stroke);
    auto& stats = ShapeCache::get().stats;
    if (f.outcome == Outcome::framework)
    {
        ++stats.framework;
        return false;
    }
    if (f.outcome == Outcome::spans)
    {
        ++stats.drawn;
        blendSpans (*f.state, *f.entry->spans, f.state->fillType.colour.getPixelARGB());
    }
    // True also when there was nothing to draw, so that the caller does not call the framework for
    // it.
    return true;
}

} // namespace

bool exactTryFillShape (juce::Graphics& g, const juce::Path& path) { return fillFromCache (g, path, nullptr); }

void exactFillShape (juce::Graphics& g, const juce::Path& path)
{
    if (! fillFromCache (g, path, nullptr))
        g.fillPath (path);
}

void exactStrokeShape (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke)
{
    if (! fillFromCache (g, path, &stroke))
        g.strokePath (path, stroke);
}

// The path is new at each call, yet the cache still finds it, because the key is made of the
// points and not of the path object.
void exactDrawRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness)
{
    juce::Path p;
    p.addRoundedRectangle (area, corner);
    exactStrokeShape (g, p, juce::PathStrokeType (thickness));
}

void exactFillRoundedShape (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (area, corner);
    exactFillShape (g, p);
}

void exactFillEllipse (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path p;
    p.addEllipse (area);
    exactFillShape (g, p);
}

std::shared_ptr<const std::vector<ShapeSpan>> exactShapeSpans (juce::Graphics& g, const juce::Path& path,
                                                               juce::Rectangle<int>& clip)
{
    const auto f = lookUp (g, path, nullptr);
    auto& stats = ShapeCache::get().stats;
    // Null stands for both "the framework must draw it" and "nothing to draw"; only the first is
    // counted. `clip` is left untouched in either case.
    if (f.outcome != Outcome::spans)
    {
        stats.framework += f.outcome == Outcome::framework ? 1u : 0u;
        return {};
    }
    ++stats.drawn;
    clip = f.clip;
    return f.entry->spans;
}

void exactFillEdgeTable (const juce::Image::BitmapData& pixels, const juce::EdgeTable& table, juce::PixelARGB colour)
{
    jassert (pixels.pixelFormat == juce::Image::ARGB || pixels.pixelFormat == juce::Image::RGB);
    // The pixel type is chosen once per table, so the blends inside the iteration need no test of
    // the format.
    if (pixels.pixelFormat == juce::Image::RGB)
    {
        SolidRuns<juce::PixelRGB> runs { pixels, colour };
        table.iterate (runs);
    }
    else
    {
        SolidRuns<juce::PixelARGB> runs { pixels, colour };
        table.iterate (runs);
    }
}

bool exactFillEdgeTable (const juce::Image::BitmapData& pixels, const juce::EdgeTable& table, const juce::ColourGradient& gradient,
                         const juce::AffineTransform& transform)
{
    jassert (pixels.pixelFormat == juce::Image::ARGB || pixels.pixelFormat == juce::Image::RGB);
    if (gradient.isRadial)
        return false;
    juce::HeapBlock<juce::PixelARGB> colours;
    // The table's size depends on the transform, so the same transform must go to the filler.
    // `colours` has to live until the iteration ends.
    const int count = gradient.createLookupTable (transform, colours);
    if (pixels.pixelFormat == juce::Image::RGB)
    {
        GradientRuns<juce::PixelRGB> runs (pixels, gradient, transform, colours, count);
        table.iterate (runs);
    }
    else
    {
        GradientRuns<juce::PixelARGB> runs (pixels, gradient, transform, colours, count);
        table.iterate (runs);
    }
    return true;
}

ExactShapeStats exactShapeStats()
{
    // Reads the pointer instead of calling get(), so that asking for statistics does not create a
    // cache.
    if (ShapeCache::instance == nullptr)
        return {};
    auto s = ShapeCache::instance->stats;
    s.entries = ShapeCache::instance->count;
    return s;
}

void resetExactShapeCache()
{
    if (ShapeCache::instance == nullptr)
        return;
    // clear() leaves the statistics alone, so they are reset separately. Runs a caller still holds
    // from exactShapeSpans remain valid.
    ShapeCache::instance->clear();
    ShapeCache::instance->stats = {};
}

} // namespace tq
