#include "pianoroll/paint/notes/RollNoteBands.h"

#include "app/RendererState.h"
#include "model/ParallelChunks.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/notes/RollCurveShapes.h"
#include "pianoroll/paint/notes/RollNoteLayerPieces.h"
#include "pianoroll/paint/notes/RollNoteDrawState.h"
#include "pianoroll/paint/notes/RollSpriteThreads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <functional>
#include <thread>
#include <utility>

namespace tq
{

namespace
{

// Another image's pixels, written in place through an image of their own: the renderer tells an
// image's listeners of every write, through a list that is not safe from several threads at once.
class BorrowedPixels final : public juce::ImagePixelData
{
public:
    BorrowedPixels (const juce::Image::BitmapData& pixels, juce::Image::PixelFormat format)
        : juce::ImagePixelData (format, pixels.width, pixels.height), data (pixels.data),
          lineStride (pixels.lineStride), pixelStride (pixels.pixelStride)
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        const auto offset = static_cast<size_t> (x) * static_cast<size_t> (pixelStride)
                            + static_cast<size_t> (y) * static_cast<size_t> (lineStride);
        bitmap.data = data + offset;
        bitmap.size = static_cast<size_t> (height) * static_cast<size_t> (lineStride) - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;
    }

    Ptr clone() override
    {
        juce::Image copy (pixelFormat, width, height, false, juce::SoftwareImageType());
        const juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < height; ++row)
            std::copy_n (data + static_cast<size_t> (row) * static_cast<size_t> (lineStride),
                         static_cast<size_t> (width) * static_cast<size_t> (pixelStride), to.getLinePointer (row));
        return copy.getPixelData();
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    juce::uint8* data;
    int lineStride, pixelStride;
};

struct StackAccess : renderer::Renderer
{
    static auto& of (renderer::Renderer& r) { return r.*(&StackAccess::stack); }
};

// Rows of the target a note's drawing may reach, top and bottom.
struct Span
{
    float top = -std::numeric_limits<float>::infinity();
    float bottom = std::numeric_limits<float>::infinity();
};

// Lowest and highest value a curve's points, their handles and the curve's implicit start at 0
// reach: each segment is a Bezier within its control values.
struct CurveRange
{
    double lo = 0.0, hi = 0.0;
    bool finite = true;
    void add (double v)
    {
        if (! std::isfinite (v))
            finite = false;
        else
            lo = std::min (lo, v), hi = std::max (hi, v);
    }
    template <typename Point>
    void add (const Point& p, double value)
    {
        add (value);
        add (value + p.hiy);
        add (value + p.hoy);
    }
};

// Where the note's body, shadows, glow, shading, LFO base line, handles and point markers may land
// (in the roll's coordinates): the curve's range, the thickest stroke, the ribbon and the marks
// around it, with room to spare; unbounded when it cannot be told from the note.
Span noteSpan (const PianoRollEditor& roll, const NoteData& note, float rowH, float marks)
{
    if (roll.rowsFolded || ! std::isfinite (note.lineW))
        return {};
    CurveRange range;
    for (const auto& p : note.PP)
    {
        if (p.org != 0)
            return {};  // drawn where the curve passes, not at its value
        range.add (p, p.p);
    }
    for (const auto& seg : note.LFO)
        for (const auto& p : seg.GP)
            range.add (p, p.v);
    const float row = roll.pitchToY (note.getExactPitch());
    if (! range.finite || ! std::isfinite (row))
        return {};
    const float lineW = std::max (note.lineW < 0.0f ? roll.noteWidthFactor : note.lineW, 0.0f);
    const float margin = rowH * std::max (0.75f, 0.7f * lineW) + std::max (16.0f, marks);
    const float centre = row + 0.5f * rowH;
    const auto top = std::min (row, centre - static_cast<float> (range.hi) * rowH) - margin;
    const auto bottom = std::max (row + rowH, centre - static_cast<float> (range.lo) * rowH) + margin;
    if (! std::isfinite (top) || ! std::isfinite (bottom))
        return {};
    return { top, bottom };
}

// True when the note's body is drawn without its image whatever the cache holds (the image's
// first refusals in placeSprite).
bool bodyWithoutImage (const PianoRollEditor& roll, float scale, const NoteData& note)
{
    const auto& sprites = roll.noteSprites;
    if (! sprites.enabled || sprites.rendering || roll.rowsFolded || roll.noteLayer.deferral.crowded || note.exprCol == 7
        || scale != 1.0f)
        return true;
    const float x = roll.beatToX (note.start), y = roll.pitchToY (note.getExactPitch());
    const float w = roll.getPixelsPerBeat() * static_cast<float> (note.len);
    const auto content = roll.getRollContentArea();
    return ! std::isfinite (x) || ! std::isfinite (y) || x < content.getX() || x + w > content.getRight();
}

// Drawn on the bands: drawn without its image, nothing the drawing writes into the roll, no text.
bool bodyOnBands (const PianoRollEditor& roll, float scale, const NoteData& note)
{
    return ! note.chop && bodyWithoutImage (roll, scale, note)
           && ! noteLabelShown (roll, note, roll.beatToX (note.start), roll.getPixelsPerBeat() * static_cast<float> (note.len));
}

// True when the note's point markers are drawn directly whatever the cache holds (the refusals in
// drawPitchPointsThroughImage before it looks at the cache: a selected note's markers among them).
bool markersOnBands (const PianoRollEditor& roll, float scale, const NoteData& note, const NoteMarkerMetrics& m)
{
    const auto& sprites = roll.noteSprites;
    if (! sprites.enabled || ! roll.noteLayer.deferral.enabled || roll.noteLayer.deferral.crowded || note.PP.empty()
        || roll.rowsFolded || scale != 1.0f)
        return true;
    const float x = roll.beatToX (note.start), y = roll.pitchToY (note.getExactPitch());
    const float w = m.ppb * static_cast<float> (note.len);
    return ! std::isfinite (x) || ! std::isfinite (y) || ! std::isfinite (w) || ! (std::abs (x) < 1.0e6f)
           || ! (std::abs (y) < 1.0e6f) || x + w < m.content.getX() || x > m.content.getRight() || ! noteMarkersQuiet (roll, note);
}

// Band edges in device rows from top to bottom, with about as many rows of notes in each band:
// each item counts at three places of the part of its rows in the clip, an item outside it not
// at all (most base dashes lie outside the view, and would crowd the first and last band).
std::vector<int> bandEdges (juce::Rectangle<int> clip, const std::vector<Span>& spans, int count)
{
    const auto top = static_cast<float> (clip.getY()), bottom = static_cast<float> (clip.getBottom());
    std::vector<float> centres;
    centres.reserve (3 * spans.size());
    for (const auto& s : spans)
    {
        if (! std::isfinite (s.top) || ! std::isfinite (s.bottom) || s.bottom < top || s.top > bottom)
            continue;
        const float from = std::max (s.top, top), to = std::min (s.bottom, bottom);
        for (const float at : { 1.0f / 6.0f, 0.5f, 5.0f / 6.0f })
            centres.push_back (from + (to - from) * at);
    }
    std::sort (centres.begin(), centres.end());
    std::vector<int> edges { clip.getY() };
    for (int k = 1; k < count; ++k)
    {
        const int at = centres.empty() ? clip.getY() + static_cast<int> (static_cast<std::int64_t> (clip.getHeight()) * k / count)
                                       : static_cast<int> (std::lround (centres[centres.size() * static_cast<size_t> (k) / static_cast<size_t> (count)]));
        if (at > edges.back() && at < clip.getBottom())
            edges.push_back (at);
    }
    edges.push_back (clip.getBottom());
    return edges;
}

// Bands of a run at most: one for each core the machine has, up to this.
constexpr size_t kMaxBands = 16;

// What a band thread keeps from paint to paint: the gradients and marker stamps it made (made
// and let go on the message thread; the bands run only while it waits).
struct BandSlot
{
    RollNoteDrawState scratch;
    SpriteThreadDrawing drawing;
};
std::vector<std::unique_ptr<BandSlot>>& bandSlots()
{
    static std::vector<std::unique_ptr<BandSlot>> slots;
    return slots;
}

std::vector<std::unique_ptr<BandSlot>>& bandSlots (size_t count)
{
    auto& slots = bandSlots();
    while (slots.size() < std::min (count, kMaxBands))
    {
        slots.push_back (std::make_unique<BandSlot>());
        slots.back()->drawing.scratch = &slots.back()->scratch;
        slots.back()->drawing.intoTarget = true;
    }
    return slots;
}

// The curve outlines of the items [from, to) as the bands' drawNoteBody places them, built once
// on the chunk helpers (a note reaches several bands); the others stay unbuilt. The helpers that
// built them let them go: a kept thread freeing another's memory would next allocate from that
// thread's arena, and the bands would wait on each other's malloc locks.
struct BodyShapes
{
    BodyShapes() = default;
    BodyShapes (const PianoRollEditor& roll, const std::vector<std::reference_wrapper<const NoteData>>& items, size_t from,
                size_t to)
        : from (from), to (to)
    {
        shapes.resize (items.size());
        auto& slots = bandSlots (kMaxBands);
        eachChunk ([&] (size_t chunk, size_t k) { buildCurveNoteShapesAsPlaced (roll, items[k].get(), slots[chunk]->scratch, shapes[k]); });
    }
    ~BodyShapes()
    {
        eachChunk ([&] (size_t, size_t k) { shapes[k] = {}; });
    }
    BodyShapes (const BodyShapes&) = delete;
    BodyShapes& operator= (const BodyShapes&) = delete;

    template <typename Each>
    void eachChunk (Each&& each)
    {
        // The same chunks on the same kept threads each time.
        runInChunks (
            to - from, 32,
            [&] (size_t chunk, size_t begin, size_t end) {
                for (size_t k = from + begin; k < from + end; ++k)
                    each (chunk, k);
            },
            kMaxBands);
    }

    size_t from = 0, to = 0;
    std::vector<CurveNoteShapes> shapes;
};

// Sets the thread's drawing for the scope.
struct ThreadDrawing
{
    explicit ThreadDrawing (SpriteThreadDrawing& d) : saved (spriteThreadDrawing) { spriteThreadDrawing = &d; }
    ~ThreadDrawing() { spriteThreadDrawing = saved; }
    ThreadDrawing (const ThreadDrawing&) = delete;
    ThreadDrawing& operator= (const ThreadDrawing&) = delete;
    SpriteThreadDrawing* saved;
};

// The target a run of bands draws into, or none when the bands cannot give its bytes: a software
// renderer's pixels under one clip rectangle, the notes without images, enough of them.
struct BandTarget
{
    renderer::State* state = nullptr;
    juce::Rectangle<int> clip;
    int count = 0;
};
BandTarget bandTarget (const PianoRollEditor& roll, juce::Graphics& g, size_t items)
{
    const auto& settings = noteBandSettings;
    const int count = settings.bands > 0 ? settings.bands
                                         : static_cast<int> (std::min<size_t> (kMaxBands, std::max (1u, std::thread::hardware_concurrency())));
    // A clip of several rectangles could have other bounds in a band than in the whole.
    if (! settings.enabled || spriteThreadDrawing != nullptr || items < settings.minRun || count < 2)
        return {};
    auto* state = renderer::pixelStateOf (g);
    const auto* region = state != nullptr ? dynamic_cast<const renderer::ListRegion*> (state->clip.get()) : nullptr;
    if (region == nullptr || region->clip.getNumRectangles() != 1)
        return {};
    return { state, region->clip.getBounds(), count };
}

// Brings up to date what the drawing of these notes reads and only the message thread writes: the
// notes' pitch range and the lanes a design follows.
template <typename Notes>
void prepareReads (PianoRollEditor& roll, const Notes& notes)
{
    bool pitchRange = false, lanes = false;
    for (const NoteData& n : notes)
        if ((n.exprCol == 3 && ! std::exchange (pitchRange, true)) || (n.exprCol == 7 && n.exprCCLane >= 0 && ! std::exchange (lanes, true)))
            roll.makeNoteGradientContext (n);
}

// Calls draw (graphics, i) for i in [0, spans.size()) in order, in each band of the target the
// item's span (the roll's coordinates) reaches.
template <typename Draw>
void drawInBands (PianoRollEditor& roll, juce::Graphics& g, const BandTarget& target, std::vector<Span> spans, Draw&& draw,
                  const std::vector<CurveNoteShapes>& shapes = {})
{
    roll.noteLayer.blits.flushFor (g);
    auto& state = *target.state;
    const auto transform = state.transform.getTransform();
    const bool cull = transform.mat01 == 0.0f && transform.mat10 == 0.0f && transform.mat11 > 0.0f;
    for (auto& s : spans)
    {
        s = cull ? Span { transform.mat11 * s.top + transform.mat12 - 2.0f, transform.mat11 * s.bottom + transform.mat12 + 2.0f } : Span {};
        if (std::isnan (s.top) || std::isnan (s.bottom))
            s = {};
    }
    const auto edges = bandEdges (target.clip, spans, target.count);
    const size_t bandCount = edges.size() - 1;

    auto& slots = bandSlots (bandCount);
    // Each band's state, image and clip are made here: a clip's count of users is not shared
    // safely between threads.
    const juce::Image::BitmapData pixels (state.image, juce::Image::BitmapData::readWrite);  // its one change message
    std::vector<std::unique_ptr<renderer::State>> states;
    for (size_t b = 0; b < bandCount; ++b)
    {
        auto band = std::make_unique<renderer::State> (state);
        band->image = juce::Image (new BorrowedPixels (pixels, state.image.getFormat()));
        // A font of its own: every saved state copies the font, and bands counting the users of
        // one font at once slow each other down (setting a value makes the copy; it is the same).
        band->font.setExtraKerningFactor (band->font.getExtraKerningFactor());
        band->cloneClipIfMultiplyReferenced();
        band->clip = band->clip->clipToRectangle ({ target.clip.getX(), edges[b], target.clip.getWidth(), edges[b + 1] - edges[b] });
        states.push_back (band->clip != nullptr ? std::move (band) : nullptr);
    }

    const auto used = runInChunks (bandCount, 1, [&] (size_t chunk, size_t begin, size_t end) {
        auto& slot = *slots[chunk];
        slot.scratch.lfoBandTop.clear();
        const ThreadDrawing scoped (slot.drawing);
        for (size_t b = begin; b < end; ++b)
        {
            if (states[b] == nullptr)
                continue;
            // The band's own copy: what a band thread allocates it frees, and the other way round.
            juce::LowLevelGraphicsSoftwareRenderer renderer (states[b]->image);
            StackAccess::of (renderer).initialise (new renderer::State (*states[b]));
            juce::Graphics bg (renderer);
            const auto top = static_cast<float> (edges[b]), bottom = static_cast<float> (edges[b + 1]);
            for (size_t i = 0; i < spans.size(); ++i)
                if (spans[i].bottom >= top && spans[i].top <= bottom)
                {
                    slot.drawing.curveShapes = i < shapes.size() ? &shapes[i] : nullptr;
                    draw (bg, i);
                }
        }
        slot.drawing.curveShapes = nullptr;
    }, kMaxBands);
    // The LFO tops the bands recorded (each band of a note records the same).
    auto& tops = roll.noteDraw.lfoBandTop;
    for (size_t k = 0; k < std::min (used, slots.size()); ++k)
    {
        for (const auto& [key, top] : slots[k]->scratch.lfoBandTop)
        {
            if (tops.size() > RollNoteDrawState::maxLfoBandTops)
                tops.clear();
            tops[key] = top;
        }
    }
    ++noteBandSettings.runs;
}

// Runs of notes alike: a run `onBands` takes is drawn on the bands, any other by `oneByOne`. The
// renderer's state is looked up again for each run: a note drawn in between saves and restores it.
template <typename NoteAt, typename OnBands, typename SpanOf, typename OneByOne, typename Draw>
void drawRuns (PianoRollEditor& roll, juce::Graphics& g, size_t count, NoteAt&& noteAt, OnBands&& onBands, SpanOf&& spanOf,
               OneByOne&& oneByOne, Draw&& draw, bool bodies = false)
{
    for (size_t i = 0, end = 0; i < count; i = end)
    {
        const bool banded = onBands (noteAt (i));
        for (end = i + 1; end < count && onBands (noteAt (end)) == banded; ++end)
        {
        }
        const auto target = banded ? bandTarget (roll, g, end - i) : BandTarget {};
        if (target.state == nullptr)
        {
            oneByOne (i, end);
            continue;
        }
        std::vector<std::reference_wrapper<const NoteData>> run;
        std::vector<Span> spans;
        for (size_t k = i; k < end; ++k)
        {
            run.emplace_back (noteAt (k));
            spans.push_back (spanOf (noteAt (k)));
        }
        prepareReads (roll, run);
        const auto shapes = bodies ? std::make_unique<BodyShapes> (roll, run, 0, run.size()) : std::make_unique<BodyShapes>();
        drawInBands (roll, g, target, std::move (spans), [&] (juce::Graphics& bg, size_t k) { draw (bg, run[k].get()); }, shapes->shapes);
    }
}

} // namespace

float pointMarkReach (const PianoRollEditor& roll, const NoteMarkerMetrics& metrics)
{
    return 2.0f * metrics.markerScale * roll.pitchPointSize + 8.0f;
}

NoteReach noteReach (const PianoRollEditor& roll, const NoteData& note, float rowH, float marks)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const auto span = noteSpan (roll, note, rowH, marks);
    NoteReach reach { -inf, span.top, inf, span.bottom };
    if (! std::isfinite (span.top) || ! std::isfinite (span.bottom) || ! note.LFO.empty()
        || std::any_of (note.PP.begin(), note.PP.end(), [] (const PitchPoint& p) { return p.hasHandles() || ! std::isfinite (p.t); }))
        return reach;
    const float x = roll.beatToX (note.start), w = roll.getPixelsPerBeat() * static_cast<float> (note.len);
    if (! std::isfinite (x) || ! std::isfinite (w))
        return reach;
    double first = 0.0, last = 1.0;
    for (const auto& p : note.PP)
        first = std::min (first, p.t), last = std::max (last, p.t);
    const float lineW = std::max (note.lineW < 0.0f ? roll.noteWidthFactor : note.lineW, 0.0f);
    const float margin = std::max (24.0f, rowH * std::max (1.0f, 0.7f * lineW) + std::max (16.0f, marks) + 12.0f);
    const float left = x + w * static_cast<float> (first) - margin, right = x + w * static_cast<float> (last) + margin;
    if (std::isfinite (left) && std::isfinite (right))
        reach.left = left, reach.right = right;
    return reach;
}

void drawNoteBodiesInBands (PianoRollEditor& roll, juce::Graphics& g, const std::vector<const NoteData*>& notes, bool selected)
{
    const auto oneByOne = [&] (size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            roll.drawNoteBody (g, *notes[i], selected);
    };
    if (bandTarget (roll, g, notes.size()).state == nullptr)
        return oneByOne (0, notes.size());

    const float rowH = roll.getRowHeight();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    drawRuns (
        roll, g, notes.size(), [&] (size_t i) -> const NoteData& { return *notes[i]; },
        [&] (const NoteData& n) { return bodyOnBands (roll, scale, n); },
        [&] (const NoteData& n) { return noteSpan (roll, n, rowH, 0.0f); }, oneByOne,
        [&] (juce::Graphics& bg, const NoteData& n) { roll.drawNoteBody (bg, n, selected); }, true);
}

bool dashesFitBands (juce::Graphics& g)
{
    const auto* state = renderer::pixelStateOf (g);
    return state != nullptr && state->transform.isOnlyTranslated;
}

bool drawNoteBodiesAndPointsInBands (PianoRollEditor& roll, juce::Graphics& g, const std::vector<const NoteData*>& notes,
                                     const std::vector<const NoteData*>& marked, const NoteMarkerMetrics& metrics, bool soloActive,
                                     const BasePitchDashes* dashes)
{
    const auto& cache = roll.noteCache;
    const auto target = bandTarget (roll, g, std::min (notes.size(), cache.size()));
    if (target.state == nullptr || (dashes != nullptr && ! dashesFitBands (g)))
        return false;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! std::all_of (notes.begin(), notes.end(), [&] (const NoteData* n) { return bodyOnBands (roll, scale, *n); })
        || ! std::all_of (marked.begin(), marked.end(), [&] (const NoteData* n) { return markersOnBands (roll, scale, *n, metrics); }))
        return false;

    const float rowH = roll.getRowHeight();
    const float marks = pointMarkReach (roll, metrics);
    const auto& generator = roll.pointMarks.lfoGenerator;
    std::vector<std::reference_wrapper<const NoteData>> items;
    std::vector<Span> spans;
    const size_t dashed = dashes != nullptr ? cache.size() : 0;
    items.reserve (dashed + notes.size() + marked.size());
    spans.reserve (dashed + notes.size() + marked.size());
    for (size_t k = 0; k < dashed; ++k)
    {
        items.emplace_back (cache[k]);
        const float row = dashes->rowOf (roll, cache[k]);
        spans.push_back (std::isfinite (row) ? Span { row, row + 1.0f } : Span {});
    }
    for (const auto* n : notes)
    {
        items.emplace_back (*n);
        spans.push_back (noteSpan (roll, *n, rowH, 0.0f));
    }
    for (const auto* n : marked)
    {
        items.emplace_back (*n);
        spans.push_back (generator.open && generator.noteId == n->id ? Span {} : noteSpan (roll, *n, rowH, marks));
    }
    prepareReads (roll, items);
    const size_t bodies = dashed + notes.size();
    // Items [from, to) as one run of bands.
    const auto drawItems = [&] (size_t from, size_t to) {
        const std::vector<std::reference_wrapper<const NoteData>> part (items.begin() + static_cast<std::ptrdiff_t> (from),
                                                                        items.begin() + static_cast<std::ptrdiff_t> (to));
        std::vector<Span> partSpans (spans.begin() + static_cast<std::ptrdiff_t> (from), spans.begin() + static_cast<std::ptrdiff_t> (to));
        const BodyShapes shapes (roll, part, std::clamp (dashed, from, to) - from, std::clamp (bodies, from, to) - from);
        drawInBands (
            roll, g, target, std::move (partSpans), [&] (juce::Graphics& bg, size_t k) {
            const size_t i = from + k;
            if (i < dashed)
            {
                bg.setColour (BasePitchDashes::colour());
                dashes->draw (roll, bg, items[i].get());
            }
            else if (i < bodies)
            {
                roll.drawNoteBody (bg, items[i].get(), false);
            }
            else
            {
                roll.drawPitchPoints (bg, items[i].get(), metrics, soloActive);
            }
        },
            shapes.shapes);
    };
    // What an item weighs in a piece's budget: a body 1, its markers a fifth, a dash nothing.
    const auto weight = [&] (size_t i) { return i < dashed ? 0.0 : i < bodies ? 1.0 : 0.2; };
    const auto weightOf = [&] (size_t from, size_t to) {
        double w = 0.0;
        for (size_t i = from; i < to; ++i)
            w += weight (i);
        return w;
    };

    auto& pieces = roll.noteLayer.pieces;
    const size_t total = items.size();
    if (! pieces.inPiece)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        drawItems (0, total);
        pieces.lastRunMs = RollNoteLayerPieces::millisecondsSince (start);
        if (const double w = weightOf (0, total); w > 0.0)
            pieces.msPerItem = pieces.lastRunMs / w;
        return true;
    }

    // A piece of a layer built over several paints: slices of the items from where the last piece
    // stopped, each as long as the budget has room for, until it is spent. A run of other items
    // than the first piece's is not taken up (the layer is drawn again at once).
    if (pieces.drawn > 0 && pieces.items != total)
        return true;
    pieces.items = total;
    pieces.resumed = true;
    size_t from = pieces.drawn;
    const auto runTicks = juce::Time::getHighResolutionTicks();
    const double budget = pieces.runBudgetMs();
    do
    {
        const double rate = pieces.msPerItem > 0.0 ? pieces.msPerItem : 0.05;
        // Most of the room left, so that a slice slower than the last ones overruns it less. A new
        // build's first slice is the least: the rate it has was measured in another view (a
        // zoom or scroll brings other notes, other curves and more of them into each band).
        const double room = from == 0 ? pieces.minItems
                                      : std::max (pieces.minItems, 0.6 * (budget - RollNoteLayerPieces::millisecondsSince (runTicks)) / rate);
        size_t to = from;
        for (double w = 0.0; to < total && w < room; ++to)
            w += weight (to);
        const auto start = juce::Time::getHighResolutionTicks();
        drawItems (from, to);
        if (const double w = weightOf (from, to); w >= 1.0)
            pieces.msPerItem = RollNoteLayerPieces::millisecondsSince (start) / w;
        from = to;
    } while (from < total && RollNoteLayerPieces::millisecondsSince (runTicks) + pieces.msPerItem * pieces.minItems <= budget);
    pieces.runMs = RollNoteLayerPieces::millisecondsSince (runTicks);
    pieces.drawn = from;
    pieces.waiting.clear();
    for (size_t i = std::max (from, dashed); i < bodies; ++i)
        pieces.waiting.push_back (&items[i].get());
    return true;
}

void drawPitchPointsInBands (PianoRollEditor& roll, juce::Graphics& g, const std::vector<const NoteData*>& notes,
                             const NoteMarkerMetrics& metrics, bool soloActive)
{
    const auto throughImages = [&] (size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            drawPitchPointsThroughImage (roll, g, *notes[i], metrics, soloActive);
    };
    if (bandTarget (roll, g, notes.size()).state == nullptr)
        return throughImages (0, notes.size());

    const float rowH = roll.getRowHeight();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float marks = pointMarkReach (roll, metrics);
    const auto& generator = roll.pointMarks.lfoGenerator;
    // Drawn directly, as drawPitchPointsThroughImage draws these.
    drawRuns (
        roll, g, notes.size(), [&] (size_t i) -> const NoteData& { return *notes[i]; },
        [&] (const NoteData& n) { return markersOnBands (roll, scale, n, metrics); },
        [&] (const NoteData& n) { return generator.open && generator.noteId == n.id ? Span {} : noteSpan (roll, n, rowH, marks); },
        throughImages, [&] (juce::Graphics& bg, const NoteData& n) { roll.drawPitchPoints (bg, n, metrics, soloActive); });
}

} // namespace tq
