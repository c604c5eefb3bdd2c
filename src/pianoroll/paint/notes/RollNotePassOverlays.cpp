// The decorations of the note pass that belong to sets of notes: the Reveal clip, mono-bend
// glide bands, stacked-note marks, LFO tags, quantize preview outlines, live takes and
// chop-range curves.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/NoteCacheFacts.h"

#include "app/ExactBlend.h"
#include "app/Theme.h"
#include "model/CurveEval.h"
#include "model/ParallelChunks.h"
#include "pianoroll/playback/RollMonoBend.h"
#include "pianoroll/paint/RollGridDraw.h"
#include "pianoroll/paint/notes/RollStackedNotes.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

namespace tq
{

namespace
{
// A dashed polyline, dashes 4 and gaps 3.
void strokeDashed (juce::Graphics& g, const juce::Path& path, float width)
{
    static const float dashes[] = { 4.0f, 3.0f };
    juce::Path dashed;
    // createDashedStroke returns the outline of the dashes as a closed shape, so it is filled
    // rather than stroked. The colour is whatever the caller last set on g, and the 2 is the
    // number of entries in the dash array.
    juce::PathStrokeType (width).createDashedStroke (dashed, path, dashes, 2);
    g.fillPath (dashed);
}

// Samples beyond this along one note draw no finer.
constexpr int kMaxCurveSamples = 4096;
} // namespace

// Returns true only when g's clip was reduced. The reduction stays on g afterwards, so a caller
// that goes on to draw unclipped content has to save and restore the graphics state itself. Every
// false return leaves the clip untouched.
bool PianoRollEditor::clipToRevealedArea (juce::Graphics& g)
{
    const double playhead = getPlayheadBeat();
    // Written as a negated comparison so that a NaN playhead is turned away along with a negative
    // one.
    if (! uiReveal || ! isPlaying() || ! (playhead >= 0.0))
        return false;
    const auto content = getRollContentArea().toNearestInt();
    const float x = beatToX (playhead);
    if (! std::isfinite (x))
        return false;
    const int w = static_cast<int> (x - static_cast<float> (content.getX()));
    if (w <= 0)
        return false;
    g.reduceClipRegion (content.withWidth (w));
    return true;
}

// Value of a note's pitch curve at a fraction of its length. The first LFO region in list order
// that contains the fraction and has points replaces the note's own PP curve; both ends of a
// region count, so on a shared border the earlier entry wins. With no such region and no PP the
// result is 0.
double PianoRollEditor::noteCurveValueAt (const NoteData& note, double fraction)
{
    // A non-finite fraction becomes 0 before clamping, because std::clamp would let a NaN through
    // and every region test would then fail.
    const double f = std::clamp (std::isfinite (fraction) ? fraction : 0.0, 0.0, 1.0);
    for (const auto& region : note.LFO)
        if (region.t0 <= f && f <= region.t1 && ! region.GP.empty())
            return evaluatePitchCurve (region.GP, f);
    return note.PP.empty() ? 0.0 : evaluatePitchCurve (note.PP, f);
}

// ---- mono-bend glide ---------------------------------------------------------------------------

void PianoRollEditor::drawMonoBendGlide (juce::Graphics& g, const NoteData& note)
{
    // Paints the path the note's pitch takes under mono bend as a translucent band one row high
    // with a dashed centre and dashed edges. Ghosted notes, notes without a positive length and
    // notes outside the view draw nothing.
    const float ppb = getPixelsPerBeat(), rowH = getRowHeight();
    const float x = beatToX (note.start), w = ppb * static_cast<float> (note.len);
    if (note.ghosted || ! (note.len > 0.0) || ! std::isfinite (x) || ! std::isfinite (w) || x + w < static_cast<float> (keyboardWidth)
        || x > static_cast<float> (getWidth()))
        return;

    // Only the notes that overlap this one can be heard over it.
    std::vector<const NoteData*> overlapping;
    // Both comparisons are inclusive, so a note that ends exactly where this one starts is kept.
    // The note itself also passes the test and is part of the list.
    for (const auto& n : noteCache)
        if (! n.ghosted && n.start <= note.getEnd() && note.start <= n.start + n.len)
            overlapping.push_back (&n);
    // The view is built on the vector's storage, so overlapping must stay alive and unchanged
    // until the last monoBendOffsetAt call below.
    const NoteView heardFrom (overlapping.data(), overlapping.size());
    // Ends here, before any sampling, for a note whose bend makes no difference at this width.
    if (! monoBendDiffers (note, heardFrom, w))
        return;

    // About one segment per 3 px, with at least 12: a note 240 px wide gets 80 segments, one 30 px
    // wide would get 10 and is raised to 12.
    const int n = std::clamp (static_cast<int> (w / 3.0f), 12, kMaxCurveSamples);
    const double pitch = note.getExactPitch();
    const float yc = pitchToY (pitch) + rowH * 0.5f;
    juce::Path band, centre, topEdge, bottomEdge;
    // n segments have n + 1 end points, hence the extra element and the inclusive loops.
    std::vector<juce::Point<float>> centres (static_cast<size_t> (n) + 1);
    for (int i = 0; i <= n; ++i)
    {
        // Beat and x are both derived from the same i / n, which keeps each offset under the place
        // in the note where it applies, from the start to the exact end.
        const double b = note.start + note.len * i / n;
        centres[static_cast<size_t> (i)] = { x + w * static_cast<float> (i) / static_cast<float> (n),
                                             yc + pitchSpanToPixels (pitch, monoBendOffsetAt (heardFrom, b)) };
    }
    for (int i = 0; i <= n; ++i)
    {
        const auto c = centres[static_cast<size_t> (i)];
        if (i == 0)
        {
            band.startNewSubPath (c.x, c.y - rowH * 0.5f);
            centre.startNewSubPath (c);
            topEdge.startNewSubPath (c.x, c.y - rowH * 0.5f);
            bottomEdge.startNewSubPath (c.x, c.y + rowH * 0.5f);
        }
        else
        {
            band.lineTo (c.x, c.y - rowH * 0.5f);
            centre.lineTo (c);
            topEdge.lineTo (c.x, c.y - rowH * 0.5f);
            bottomEdge.lineTo (c.x, c.y + rowH * 0.5f);
        }
    }
    // The band already holds its upper edge from left to right. The lower edge is added from right
    // to left so that closing the path gives one ring; in the other direction the outline would
    // cross itself.
    for (int i = n; i >= 0; --i)
        band.lineTo (centres[static_cast<size_t> (i)].x, centres[static_cast<size_t> (i)].y + rowH * 0.5f);
    band.closeSubPath();

    const auto colour = note.customCol ? juce::Colour (note.colA) : getTheme().getAccentColour();
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (31)));
    g.fillPath (band);
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (89)));
    strokeDashed (g, centre, 1.0f);
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (51)));
    strokeDashed (g, topEdge, 1.0f);
    strokeDashed (g, bottomEdge, 1.0f);
}

// ---- stacked notes -----------------------------------------------------------------------------

const juce::Image& PianoRollEditor::stackedHatchTile (float scale)
{
    // Returns the kept tile while the scale is unchanged and redraws it otherwise. The reference
    // is to the member in notePass, so a later call with another scale changes what it refers to.
    auto& tile = notePass.hatchTile;
    if (tile.isValid() && notePass.hatchTileScale == scale)
        return tile;
    // One period of the lines x + y = 5m: black at 0.42, 1.5 px wide, drawn over the tile's
    // edges so that the tiles join.
    const int side = std::max (1, juce::roundToInt (5.0f * scale));
    // The size is rounded to whole pixels and the drawing is then scaled by side / 5 instead of by
    // scale, so exactly one period fits the tile. At scale 1.25 the side is 6 and the drawing
    // scale 1.2.
    tile = juce::Image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics tg (tile);
    tg.addTransform (juce::AffineTransform::scale (static_cast<float> (side) / 5.0f));
    tg.setColour (juce::Colours::black.withAlpha (0.42f));
    // Each line runs where x + y = c. Those for 0, 5 and 10 touch the tile, and the ones through
    // its corners supply the half strokes that the neighbouring tiles complete.
    for (float c = -5.0f; c <= 15.0f; c += 5.0f)
        tg.drawLine (c + 5.0f, -5.0f, c - 10.0f, 10.0f, 1.5f);
    notePass.hatchTileScale = scale;
    return tile;
}

namespace
{
// Selected and focused notes are drawn over the rest.
std::function<bool (const NoteData&)> rankedOnTop (const PianoRollEditor& roll)
{
    // The predicate holds the editor by reference, so it must not outlive it. Both users pass it
    // straight into a search call.
    return [&roll] (const NoteData& n) { return roll.isFocusedOrSelected (n.id); };
}
} // namespace

// Brings the two stacked id sets up to date before they are drawn from. The search over the whole
// cache runs only when the cache version, the selection or the focus has changed since the sets
// were last signed.
void PianoRollEditor::computeSelectionSignature()
{
    const auto signature = stackedNotesSignature (cacheVersion, selectedNoteIds, focusedNoteId);
    if (signature == notePass.stackedSignature)
        return;
    notePass.stackedSignature = signature;
    // Counts full searches only; followStacksOfMove updates the sets without touching it.
    ++notePass.stackedSearches;
    findStackedNotes (noteCache.get(), rankedOnTop (*this), notePass.stackedUnderIds, notePass.stackedOverIds);
}

// Keeps the stacked sets usable during a move without a full search at each step. It ends by
// signing the sets with the current cacheVersion, which makes computeSelectionSignature skip its
// search, so it has to run after the version has changed for this step and before that method is
// called.
void PianoRollEditor::followStacksOfMove (RollNotesMoveProgress& progress, bool stacksKnown)
{
    auto& kept = progress.stacks;
    // The first known state is remembered once per progress object. Its signature uses version 0
    // in place of cacheVersion, so it compares selection and focus alone and still matches after
    // the cache has changed.
    if (stacksKnown && ! kept.valid)
        kept = { true, stackedNotesSignature (0, selectedNoteIds, focusedNoteId), notePass.stackedUnderIds, notePass.stackedOverIds };
    const auto& shift = progress.shift;
    // The remembered sets are worthless once selection or focus differ, since those decide which
    // note ranks on top. When the notes did not move as one, a valid shift is needed as well.
    const bool keptHolds = kept.valid && (progress.asOne || shift.valid)
                           && kept.selection == stackedNotesSignature (0, selectedNoteIds, focusedNoteId);
    // The notes moved as one but the current sets are not known to be right, for example after a
    // step that ranked held notes differently, so the remembered sets are put back.
    if (progress.asOne && ! stacksKnown && keptHolds)
    {
        notePass.stackedUnderIds = kept.under;
        notePass.stackedOverIds = kept.over;
    }
    else if (! progress.asOne && keptHolds)
    {
        // Notes held at the first beat: the notes there are ranked again.
        findStackedNotesBeyondHeld (noteCache.get(), rankedOnTop (*this), shift.clampedLength, kept.under, kept.over,
                                    notePass.stackedUnderIds, notePass.stackedOverIds);
    }
    else if (! (progress.asOne && stacksKnown))
    {
        // Nothing reliable is at hand. Returning before the signature is renewed leaves the old
        // one in place, so the next computeSelectionSignature sees a mismatch and searches in
        // full.
        return;
    }
    notePass.stackedSignature = stackedNotesSignature (cacheVersion, selectedNoteIds, focusedNoteId);
}

// Reads the id sets left by computeSelectionSignature or followStacksOfMove. A note found in both
// sets is treated as lying under: it gets the hatching and not the double outline.
void PianoRollEditor::drawStackedNoteMarks (juce::Graphics& g, const NoteData& note)
{
    const bool under = notePass.stackedUnderIds.count (note.id) > 0;
    if (! under && notePass.stackedOverIds.count (note.id) == 0)
        return;
    const auto outline = getNoteOutlinePath (note);
    if (outline.isEmpty())
        return;
    if (under)
    {
        // Hatching: 45-degree lines every 5 px, laid from the outline's corner and filled
        // through the outline as one repeating tile.
        const float scale = std::clamp (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f, 4.0f);
        const auto b = outline.getBounds();
        // The tile holds physical pixels, so scaling by 1 / scale brings it back to drawing units.
        // The translation ties the pattern to the note, which keeps the hatching still relative to
        // it while the view scrolls.
        g.setFillType (juce::FillType (stackedHatchTile (scale),
                                       juce::AffineTransform::scale (1.0f / scale).translated (b.getX(), b.getY())));
        g.fillPath (outline);
        return;
    }
    // The wide dark stroke comes first and the narrow light one on top, leaving about 0.65 units
    // of dark on either side so that the outline reads on light and dark notes alike.
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (outline, juce::PathStrokeType (2.2f));
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    g.strokePath (outline, juce::PathStrokeType (0.9f));
}

// ---- LFO tags ----------------------------------------------------------------------------------

juce::Rectangle<float> PianoRollEditor::getLfoTagSquare (const NoteData& note) const
{
    // An empty rectangle means the note has no tag: it has neither PP points nor an LFO region
    // with points, or its position is not finite. Callers test isEmpty() before using the result.
    const bool rendered = std::any_of (note.LFO.begin(), note.LFO.end(), [] (const NoteLfo& l) { return ! l.GP.empty(); });
    if (note.PP.empty() && ! rendered)
        return {};
    const float rowH = getRowHeight();
    const float x = beatToX (note.start), w = getPixelsPerBeat() * static_cast<float> (note.len);
    const double pitch = note.getExactPitch();
    const double anchor = note.curveOrigin >= 0.0 ? note.curveOrigin : note.start;
    // The curve may be anchored elsewhere than the note's start; a negative curveOrigin stands for
    // the start. With an end at beat 6, length 2 and origin 5 the fraction is 0.5. With origin 3
    // it is 1.5, which noteCurveValueAt clamps to 1.
    const double endFraction = note.len > 0.0 ? (note.getEnd() - anchor) / note.len : 1.0;
    const float cy = pitchToY (pitch) + rowH * 0.5f + pitchSpanToPixels (pitch, noteCurveValueAt (note, endFraction));
    // The side follows the row height up to a cap: rows of 16 give 18, rows of 30 give 24. The
    // square starts 12 px right of the note's end, centred on the height where the curve finishes.
    const float side = std::min (rowH + 2.0f, 24.0f);
    const juce::Rectangle<float> square (x + w + 12.0f, cy - side * 0.5f, side, side);
    if (! std::isfinite (square.getX()) || ! std::isfinite (square.getY()))
        return {};
    return square;
}

namespace
{

constexpr int kTagStampPad = 3;      // the shadow and the strokes reach past the square
constexpr float kTagStampSteps = 4;  // places within a pixel a stamp is drawn for
constexpr size_t kMostTagStamps = 512;

// The chevron of an LFO tag in `square`, at strength l.
void drawLfoTagChevron (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour, juce::Colour dark, float l)
{
    // The shape is laid out on a 32 by 32 grid, so u is the size of one grid step; a square 16
    // wide gives 0.5.
    const float u = square.getWidth() / 32.0f;
    juce::Path chevron;
    chevron.startNewSubPath (square.getX() + 11.0f * u, square.getY() + 5.0f * u);
    chevron.lineTo (square.getX() + 21.0f * u, square.getY() + 15.0f * u);
    chevron.lineTo (square.getX() + 11.0f * u, square.getY() + 26.0f * u);
    chevron.lineTo (square.getX() + 16.0f * u, square.getY() + 15.0f * u);
    chevron.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha (0.35f * l));
    g.fillPath (chevron, juce::AffineTransform::translation (1.0f, 1.5f));
    g.setColour (colour.withMultipliedAlpha (l));
    g.fillPath (chevron);
    g.setColour (dark.withMultipliedAlpha (l));
    g.strokePath (chevron, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.25f * l));
    // The highlight is shifted up and left, and the body is then filled again over it. That tones
    // it down inside the shape and leaves it clearest along the shifted edge, so the order of
    // these fills matters.
    g.fillPath (chevron, juce::AffineTransform::translation (-0.5f, -0.8f));
    g.setColour (colour.withMultipliedAlpha (l));
    g.fillPath (chevron);
    g.setColour (dark.withMultipliedAlpha (0.7f * l));
    g.strokePath (chevron, juce::PathStrokeType (0.8f));
}

// A coordinate as a whole pixel and the nearest quarter within it (0..3).
int stampPlace (float v, int& whole)
{
    // Rounding to quarters comes before the split, so a value may carry into the next pixel: 10.9
    // gives 44 quarters, whole 11 and place 0. Using floor keeps the place in 0..3 for negatives
    // too: -0.3 gives whole -1 and place 3. The value must fit an int.
    const float steps = std::round (v * kTagStampSteps);
    const float w = std::floor (steps / kTagStampSteps);
    whole = static_cast<int> (w);
    return static_cast<int> (steps - w * kTagStampSteps);
}

// The tags' stamps kept and blended together, as exactDrawImageAt one after another gives them.
class TagStampBlits
{
public:
    explicit TagStampBlits (juce::Graphics& graphics) : g (graphics), batch (graphics) {}
    // Whatever is still queued is painted when the object goes out of scope, so g has to outlive
    // it.
    ~TagStampBlits() { flush(); }
    TagStampBlits (const TagStampBlits&) = delete;
    TagStampBlits& operator= (const TagStampBlits&) = delete;

    // Queues the stamp if the batch takes it. Otherwise the queue is painted first and this image
    // drawn at once, so overlapping stamps keep the order in which they were drawn.
    void draw (const juce::Image& image, int x, int y)
    {
        if (batch.add (image, x, y))
            return;
        flush();
        exactDrawImageAt (g, image, x, y);
    }

    // Before anything else is drawn into g.
    void flush()
    {
        if (batch.isEmpty())
            return;
        // Bands of rows on a few threads once there are many pixels (the blend is bound by memory).
        constexpr size_t kThreads = 4, kManyPixels = size_t { 1 } << 16;
        // Below 65536 pixels the work is done on the calling thread, where starting helpers would
        // cost more than it saves.
        if (batch.pixels() < kManyPixels)
        {
            const int bands = batch.planBands (1);
            for (int i = 0; i < bands; ++i)
                batch.blendBand (i);
        }
        else
        {
            const int bands = batch.planBands (4 * static_cast<int> (kThreads));
            // More bands than threads are planned, and each worker takes the next free index from
            // the shared counter. No band is blended twice, and a slow band does not hold up the
            // others.
            std::atomic<int> next { 0 };
            runInChunks (kThreads, 1, [&] (size_t, size_t, size_t) {
                for (int i = next.fetch_add (1); i < bands; i = next.fetch_add (1))
                    batch.blendBand (i);
            });
        }
        batch.clear();
    }

private:
    juce::Graphics& g;
    ExactImageBatch batch;
};

} // namespace

// Draws the tags of the focused and selected notes, and none at all while no note has focus. Quiet
// tags go through cached stamps and the batch; emphasised ones, under the mouse or at the end
// being resized, are drawn directly.
void PianoRollEditor::drawLfoTags (juce::Graphics& g)
{
    notePass.lfoTagsDrawn = 0;
    if (focusedNoteId < 0)
        return;
    // Only the tags the clip shows: a large selection costs what is in view.
    const auto clip = g.getClipBounds().toFloat();
    const float ppb = getPixelsPerBeat();
    // Quiet tags are stamped from images at whole pixels where the context's pixels are its units.
    auto& stamps = notePass.lfoTagStamps;
    const bool stamping = notePass.lfoTagStampsOn && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
    // The limit is checked only here, before any stamp is queued, so one pass may still take the
    // map past 512.
    if (stamps.size() > kMostTagStamps)
        stamps.clear();
    // The stamps are blended together (in bands over a few threads for a large selection).
    TagStampBlits blits (g);
    for (const auto& note : noteCache)
    {
        // A cheap horizontal test before the id lookup and the curve evaluation in
        // getLfoTagSquare. Its margins are wider than the exact test below needs: a tag is at most
        // 24 px wide and that test adds 2 px, within the 28 allowed here.
        const float tagLeft = beatToX (note.start) + ppb * static_cast<float> (note.len) + 12.0f;
        if (! (tagLeft - 2.0f < clip.getRight() && tagLeft + 28.0f > clip.getX()))
            continue;
        if (note.id != focusedNoteId && selectedNoteIds.count (note.id) == 0)
            continue;
        auto square = getLfoTagSquare (note);
        if (square.isEmpty() || ! square.expanded (2.0f).intersects (clip))
            continue;
        ++notePass.lfoTagsDrawn;
        const bool emphasised = (notePass.lfoTagHover && notePass.lfoTagHoverNoteId == note.id)
                                || (notePass.resizeActive && ! notePass.resizeFromStart && notePass.resizeNoteId == note.id);
        if (emphasised)
            square = square.withSizeKeepingCentre (square.getWidth() * 1.1f, square.getHeight() * 1.1f);
        const float l = emphasised ? 1.0f : 0.45f;
        // The point colour, else the note's colour at its middle.
        auto colour = juce::Colour (note.ptCol);
        if (! note.ptColSet)
        {
            if (note.exprCol != 0 || note.customCol)
                colour = getPointMarkerColour (note, 0.5);
            else
                colour = getDefaultNoteColour().interpolatedWith (getThemeSelectionColour(), 0.5f);
        }
        if (emphasised)
        {
            // Moves each channel two sevenths of the way to 255: 100 becomes 145 and 255 stays.
            // The outline shade is taken afterwards, so it follows the lifted colour.
            const auto lift = [] (juce::uint8 c) { return static_cast<juce::uint8> (255 - (255 - c) * 5 / 7); };
            colour = juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
        }
        const auto shade = [] (juce::uint8 c) { return static_cast<juce::uint8> (c * 2 / 3); };
        const juce::Colour dark (shade (colour.getRed()), shade (colour.getGreen()), shade (colour.getBlue()), colour.getAlpha());

        if (! stamping || emphasised || ! (std::abs (square.getX()) < 1.0e6f) || ! (std::abs (square.getY()) < 1.0e6f))
        {
            // Queued stamps belong to earlier notes and must reach g before this direct drawing,
            // or they would end up on top of it. The bound of 1.0e6 on the coordinates keeps the
            // integer conversions in stampPlace within range.
            blits.flush();
            drawLfoTagChevron (g, square, colour, dark, l);
            continue;
        }
        int ox = 0, oy = 0;
        const int qx = stampPlace (square.getX(), ox), qy = stampPlace (square.getY(), oy);
        GridKeyHash h;
        h.add (static_cast<std::uint64_t> (colour.getARGB()));
        h.add (square.getWidth());
        // The two quarter places fold into one number from 0 to 15; 3 and 2 give 14. Strength is
        // not part of the key because only quiet tags, all at 0.45, get this far. A look that
        // starts to vary between quiet tags must be added to the key.
        h.add (qx * 4 + qy);
        // A key not seen before yields an invalid image here, which is the sign to draw the stamp.
        auto& stamp = stamps[h.get()];
        if (! stamp.isValid())
        {
            // Padding on both sides plus one pixel for the quarter offset, which is at most 0.75.
            // An 18 px square gives an image of 25 px.
            const int size = static_cast<int> (std::ceil (square.getWidth())) + 2 * kTagStampPad + 1;
            stamp = juce::Image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
            juce::Graphics sg (stamp);
            drawLfoTagChevron (sg, { static_cast<float> (kTagStampPad) + static_cast<float> (qx) / kTagStampSteps,
                                     static_cast<float> (kTagStampPad) + static_cast<float> (qy) / kTagStampSteps,
                                     square.getWidth(), square.getHeight() },
                               colour, dark, l);
        }
        // The chevron sits inside the padding, so the image is placed that much further up and
        // left. A square at x = 100.3 has whole 100 and place 1: the stamp goes to 97 and the tag
        // appears at 100.25.
        blits.draw (stamp, ox - kTagStampPad, oy - kTagStampPad);
    }
}

// ---- quantize preview, live takes, chop ranges -------------------------------------------------

void PianoRollEditor::drawQuantizePreviewOutlines (juce::Graphics& g)
{
    // Outlines where notes stood in the snapshot, for those whose start or length has since
    // changed. Ids no longer in the cache draw nothing.
    notePass.quantizeOutlinesDrawn = 0;
    if (quantizeSnapshot.empty())
        return;
    const float rowH = getRowHeight(), ppb = getPixelsPerBeat();
    const auto clip = g.getClipBounds().toFloat();
    // The saved notes the clip shows, then each one's note as it is now, found in one pass.
    std::unordered_map<int, const NoteData*> shown;
    for (const auto& snap : quantizeSnapshot)
    {
        const juce::Rectangle<float> box (beatToX (snap.start), pitchToY (snap.getExactPitch()) + 1.0f,
                                          ppb * static_cast<float> (snap.len), rowH - 2.0f);
        // The map points into quantizeSnapshot, which must not change during this call. If an id
        // occurs twice, emplace keeps the first visible entry. Rows of 2 px or less make an empty
        // box and are skipped.
        if (box.isFinite() && ! box.isEmpty() && box.expanded (1.0f).intersects (clip))
            shown.emplace (snap.id, &snap);
    }
    if (shown.empty())
        return;
    g.setColour (getTheme().getAccentColour().withAlpha (static_cast<juce::uint8> (76)));
    for (const auto& now : noteCache)
    {
        const auto it = shown.find (now.id);
        if (it == shown.end())
            continue;
        const auto& snap = *it->second;
        shown.erase (it);  // the first cached note of an id, as a lookup by id finds
        // Only timing is compared, with a tolerance of a millionth of a beat so that rounding does
        // not count as a move.
        if (std::abs (now.start - snap.start) < 1e-6 && std::abs (now.len - snap.len) < 1e-6)
            continue;
        const juce::Rectangle<float> box (beatToX (snap.start), pitchToY (snap.getExactPitch()) + 1.0f,
                                          ppb * static_cast<float> (snap.len), rowH - 2.0f);
        g.drawRoundedRectangle (box, 2.0f, 1.0f);
        ++notePass.quantizeOutlinesDrawn;
    }
}

// Draws the notes being recorded, each as a box that grows to the current beat with its pitch,
// pressure and slide traces. A set liveTakeTarget limits this to the sequence it names; a null one
// sets no limit.
void PianoRollEditor::drawLiveTakes (juce::Graphics& g)
{
    if (processor == nullptr || ! processor->isRecording.load())
        return;
    if (notePass.liveTakeTarget != nullptr && notePass.liveTakeTarget != sequence)
        return;
    // The notes are copied into a buffer kept in notePass, and all drawing works from that copy.
    auto& takes = *notePass.liveTakes;
    if (! processor->copyLiveRecordingNotes (takes))
        return;

    const auto content = getRollContentArea();
    const float rowH = getRowHeight(), ppb = getPixelsPerBeat(), height = getHeightF();
    const auto& skin = getTheme().getCurrentSkin();
    const auto noteColour = juce::Colour (skin.note);
    const auto accent = getTheme().getAccentColour();
    // Swings between 0 and 1 about once every 1.05 seconds (2 pi / 0.006 ms). The remainder keeps
    // the counter below 2^20, where a float still holds every whole millisecond.
    const float pulse = 0.5f + 0.5f * std::sin (0.006f * static_cast<float> (clock->millisecondCounter() % 1048576u));

    for (const auto& take : takes)
    {
        // The negated comparison skips takes shorter than a hundredth of a beat and also NaN
        // lengths.
        if (! take.active || ! (take.currentBeat - take.startBeat >= 0.01))
            continue;
        const float sx = beatToX (take.startBeat);
        const float u = ppb * static_cast<float> (take.currentBeat - take.startBeat);
        const float v = noteNumberToY (take.note);
        if (! std::isfinite (sx) || ! std::isfinite (u) || ! std::isfinite (v) || sx + u < content.getX()
            || sx > content.getRight() || v + rowH < content.getY() || v > height)
            continue;
        const juce::Rectangle<float> box (sx, v + 1.0f, u, rowH - 2.0f);
        g.setColour (noteColour.withAlpha (0.45f));
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (juce::Colour (0xFFEF4444).withAlpha (0.7f * pulse));
        g.drawRoundedRectangle (box, 2.0f, 1.5f);
        g.setColour (accent.withAlpha (0.7f + 0.3f * pulse));
        g.fillRect (sx + u - 2.0f, v + 1.0f, 2.0f, rowH - 2.0f);

        const float mid = v + rowH * 0.5f;
        // Turns recorded pairs into a path: the first member is a fraction of the take's drawn
        // length, the second goes through yOf to a height. Fewer points than the minimum give an
        // empty path.
        const auto trace = [&] (const auto& points, int count, int minimum, auto yOf) {
            if (count < minimum)
                return juce::Path();
            juce::Path path;
            for (int i = 0; i < count; ++i)
            {
                const auto& p = points[static_cast<size_t> (i)];
                const juce::Point<float> at (sx + u * p.first, yOf (p.second));
                if (i == 0)
                    path.startNewSubPath (at);
                else
                    path.lineTo (at);
            }
            return path;
        };
        // One point is enough for pitch, because the line is then carried on at its last height to
        // the current beat. The other two traces are not extended and need two points.
        auto pitchPath = trace (take.pitch, take.pitchCount, 1,
                                [&] (float value) { return mid + pitchSpanToPixels (take.note, value); });
        if (! pitchPath.isEmpty())
        {
            pitchPath.lineTo (sx + u, pitchPath.getCurrentPosition().y);
            g.setColour (noteColour.withAlpha (0.65f));
            g.strokePath (pitchPath, juce::PathStrokeType (1.5f));
        }
        // Full pressure of 1 rises two rows above the middle of the note, and 0 lies on the
        // middle.
        const auto pressure = trace (take.pressure, take.pressureCount, 2, [&] (float value) { return mid - 2.0f * rowH * value; });
        g.setColour (juce::Colour (0xFFF472B6).withAlpha (0.4f));
        g.strokePath (pressure, juce::PathStrokeType (1.0f));
        // Slide is centred on 0.5: a value of 1 lies one row below the middle, 0 one row above.
        const auto slide = trace (take.slide, take.slideCount, 2,
                                  [&] (float value) { return mid + 2.0f * rowH * (value - 0.5f); });
        g.setColour (juce::Colour (0x6660A5FA));
        g.strokePath (slide, juce::PathStrokeType (1.0f));
    }
}

// Dashes the pitch curve over the chop range of each chopped note. It evaluates PP directly, so
// LFO regions, which noteCurveValueAt would prefer, do not show here.
void PianoRollEditor::drawChopRangeCurves (juce::Graphics& g)
{
    if (! noteCacheFacts (noteCache).anyChop)
        return;
    const auto content = getRollContentArea();
    const float rowH = getRowHeight(), ppb = getPixelsPerBeat();
    // Set once for the whole loop, since strokeDashed only fills and leaves the colour alone.
    g.setColour (juce::Colour (0x40FBBF24));
    for (const auto& note : noteCache)
    {
        if (! note.chop || note.PP.empty())
            continue;
        // The range is given in fractions of the note's length. A range that is empty, reversed or
        // not finite is skipped, as is one whose own stretch, not the whole note, lies outside the
        // content area.
        const double rs = note.chopSettings.rs, re = note.chopSettings.re;
        const float x = beatToX (note.start), w = ppb * static_cast<float> (note.len);
        if (! (re > rs) || ! std::isfinite (rs) || ! std::isfinite (re) || ! std::isfinite (x) || ! (w > 0.0f)
            || x + w * static_cast<float> (re) < content.getX() || x + w * static_cast<float> (rs) > content.getRight())
            continue;
        const double pitch = note.getExactPitch();
        const float yc = pitchToY (pitch) + rowH * 0.5f;
        // One segment per 4 px of the range, at least 16: a note 400 px wide with a range from
        // 0.25 to 0.75 gets 50, each covering 0.01 of the note.
        const int n = std::clamp (static_cast<int> (0.25 * w * (re - rs)), 16, kMaxCurveSamples);
        juce::Path curve;
        for (int i = 0; i <= n; ++i)
        {
            const double t = rs + (re - rs) * i / n;
            const juce::Point<float> at (x + w * static_cast<float> (t),
                                         yc + pitchSpanToPixels (pitch, evaluatePitchCurve (note.PP, t)));
            if (i == 0)
                curve.startNewSubPath (at);
            else
                curve.lineTo (at);
        }
        strokeDashed (g, curve, 1.0f);
    }
}

} // namespace tq
