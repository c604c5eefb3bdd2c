// The note layer during a move that moves every note as one: the image of one place of the move
// shifted to the next, instead of every note drawn again each step.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ExactBlend.h"
#include "app/ExactOpaque.h"
#include "pianoroll/paint/notes/RollNoteBands.h"
#include "pianoroll/paint/notes/RollSpriteThreads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace tq
{

namespace
{
// The row of a note changes its drawing only through a colour read from its pitch or the name
// written on it; with neither anywhere (and rows of one height, in note order) a shift in rows
// is drawn by shifting too.
bool rowsShiftAsImage (const PianoRollEditor& roll)
{
    if (roll.rowsFolded || roll.rowsFollowTuning() || roll.isEdoGridActive())
        return false;
    // A name needs a row of 7 px and a note 10 px wider than its 18 (at the UI scale).
    const float ui = AppSettings::getInstance().getUiScale();
    const bool names = ! roll.uiClean && std::min (13.0f, (roll.getRowHeight() - 2.0f) / ui) * ui >= 7.0f;
    const double named = (18.0 * ui + 10.0) / std::max (1.0e-6, static_cast<double> (roll.getPixelsPerBeat()));
    for (const auto& n : roll.noteCache)
        if (n.exprCol == 3 || (names && n.len > named))
            return false;
    return true;
}

constexpr int kAnyRows = std::numeric_limits<int>::min();

// The notes' drawing of the content area: a shift in rows is part of the key unless the rows
// shift as the image does (`rowShift` kAnyRows).
std::uint64_t shiftedLayerKey (PianoRollEditor& roll, juce::Rectangle<float> content, juce::Rectangle<float> clip, int rowShift)
{
    if (roll.noteCache.isPrivateCopy() || ! roll.notePass.equationPreviewNotes.empty())
        return 0;
    GridKeyHash h;
    h.add (roll.noteSpriteViewKey());
    h.add (roll.notesMoveGesture());
    h.add (rowShift);
    roll.addNoteLayerInputs (h, content, clip);
    const auto key = h.get();
    return key != 0 ? key : 1;
}

// The layer image's size in device pixels, and whether the cache's image has it (and the scale).
juce::Point<int> layerImageSize (const PianoRollEditor& roll, float scale)
{
    return { std::max (1, static_cast<int> (std::ceil (static_cast<float> (roll.getWidth()) * scale))),
             std::max (1, static_cast<int> (std::ceil (static_cast<float> (roll.getHeight()) * scale))) };
}

bool imageSized (const juce::Image& image, juce::Point<int> size)
{
    return image.isValid() && image.getWidth() == size.x && image.getHeight() == size.y && image.getFormat() == juce::Image::ARGB;
}

bool layerImageFits (const RollNoteLayer& layer, const PianoRollEditor& roll, float scale)
{
    return imageSized (layer.cache.image, layerImageSize (roll, scale)) && layer.cache.cachedScale == scale;
}

enum class ShiftBase
{
    kept,       // the image shows every note: later steps shift it
    standIns,   // drawn, with notes standing in: shown once, not kept
    none        // no image
};

// Draws the layer as it is now into the cache's image and keeps it as the place the move shifts
// from when every note was drawn in full.
ShiftBase drawLayerToShift (PianoRollEditor& roll, juce::Rectangle<float> content, juce::Rectangle<float> clip,
                            std::uint64_t key, const RollMoveShift& shift, float scale)
{
    auto& layer = roll.noteLayer;
    auto& cache = layer.cache;
    auto& s = layer.shifted;
    s.key = 0;
    // The image the layer's cache holds for this very state serves as it is.
    const auto now = roll.noteLayerKey (content, clip);
    if (! (now != 0 && cache.cachedKey == now && layerImageFits (layer, roll, scale)))
    {
        const auto size = layerImageSize (roll, scale);
        if (! imageSized (cache.image, size))
            cache.image = juce::Image (juce::Image::ARGB, size.x, size.y, false);
        if (! cache.image.isValid())
            return ShiftBase::none;
        cache.image.clear (cache.image.getBounds(), juce::Colours::transparentBlack);
        {
            // Every note in full: the steps that follow shift this image, however many images
            // were missing (each is drawn into its image, so later paints blit it).
            juce::Graphics ig (cache.image);
            ig.addTransform (juce::AffineTransform::scale (scale));
            const double budget = std::exchange (layer.deferral.budgetMs, std::numeric_limits<double>::max());
            roll.renderNoteLayer (ig, content, clip);
            layer.deferral.budgetMs = budget;
        }
        cache.cachedScale = scale;
        ++cache.builds;
        layer.lfoBandTop = roll.noteDraw.lfoBandTop;
        // Kept for the layer's cache too while nothing stood in.
        cache.cachedKey = cache.lastKey = layer.deferral.lastWaiting == 0 ? now : 0;
        if (layer.deferral.lastWaiting > 0)
            return ShiftBase::standIns;
    }
    s.key = key;
    s.beatShift = shift.beats;
    s.rowShift = shift.rows;
    s.builds = cache.builds;
    return ShiftBase::kept;
}
} // namespace

namespace
{
// `origins`: the notes the press took; `generation`: the cache's at the press.
std::optional<RollMoveShift> shiftOfMove (const NoteCache& cache, const RollNotesMoveProgress& progress, size_t origins,
                                          std::uint64_t generation)
{
    if (cache.empty())
        return std::nullopt;
    // Before the first step: every cached note is one the press took, where it found it.
    if (progress.notes.empty())
    {
        if (origins == cache.size() && cache.getGeneration() == generation)
            return RollMoveShift { true, 0.0, 0, 0.0, generation };
        return std::nullopt;
    }
    if (! progress.shift.valid || cache.getGeneration() != progress.shift.generation)
        return std::nullopt;
    return progress.shift;
}
} // namespace

std::optional<RollMoveShift> PianoRollEditor::notesMoveShift() const
{
    if (const auto& m = press.selectionMove; m.active)
    {
        if (drag.selectionMove.duplicated)
            return std::nullopt;
        return shiftOfMove (noteCache, drag.selectionMove, m.origins.size(), m.generation);
    }
    const auto& d = pencilPress.noteDrag;
    if (noteDragging && d.active && d.gesture != 0 && ! d.shiftPress && ! drag.noteDrag.copied && d.originNotes.size() > 1)
        return shiftOfMove (noteCache, drag.noteDrag, d.originNotes.size(), d.generation);
    return std::nullopt;
}

std::uint64_t PianoRollEditor::notesMoveGesture() const
{
    if (press.selectionMove.active)
        return press.selectionMove.gesture;
    return noteDragging && pencilPress.noteDrag.active ? pencilPress.noteDrag.gesture : 0;
}

std::uint64_t PianoRollEditor::nextNotesMoveGesture()
{
    static std::uint64_t gestures = 0;
    return ++gestures;
}

void PianoRollEditor::keepNoteLayerForShift()
{
    const auto shift = notesMoveShift();
    if (! shift || shift->clampedLength > 0.0 || ! noteLayer.enabled || getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto content = getRollContentArea();
    const auto clip = noteLayerArea (content, getHeightF());
    if (clip.isEmpty())
        return;
    const auto key = shiftedLayerKey (*this, content, clip, rowsShiftAsImage (*this) ? kAnyRows : shift->rows);
    auto& s = noteLayer.shifted;
    if (key == 0 || (s.key == key && s.builds == noteLayer.cache.builds && layerImageFits (noteLayer, *this, s.scale)))
        return;
    auto& deferral = noteLayer.deferral;
    deferral.paintTicks = juce::Time::getHighResolutionTicks();
    deferral.imagesEndTicks = 0;
    drawLayerToShift (*this, content, clip, key, *shift, s.scale);
    // Images the cache dropped, let go of off this step.
    noteSprites.releaseRetired();
}

bool PianoRollEditor::drawShiftedNoteLayer (juce::Graphics& g, juce::Rectangle<float> content, juce::Rectangle<float> clip,
                                            bool& stripsDrawn)
{
    stripsDrawn = false;
    auto& s = noteLayer.shifted;
    const auto shift = notesMoveShift();
    if (! shift)
    {
        s.key = 0;
        return false;
    }
    const float scale = s.scale;
    const bool rowsToo = rowsShiftAsImage (*this);
    const auto key = shiftedLayerKey (*this, content, clip, rowsToo ? kAnyRows : shift->rows);
    if (key == 0)
        return false;
    const bool kept = s.key == key && s.builds == noteLayer.cache.builds && layerImageFits (noteLayer, *this, scale);
    // The strips are cut in device pixels, so the image and the strips meet without a gap or
    // a column drawn twice.
    const auto area = clip.getSmallestIntegerContainer();
    const auto device = [&] (juce::Graphics& c) {
        c.reduceClipRegion (area);
        c.addTransform (juce::AffineTransform::scale (1.0f / scale));
    };
    const auto drawImage = [&] (int dx, int dy, const std::vector<juce::Rectangle<int>>& bare) {
        juce::Graphics::ScopedSaveState saved (g);
        device (g);
        for (const auto& r : bare)
            g.excludeClipRegion (r);
        if (g.getClipBounds().isEmpty())
            return;
        g.setOpacity (1.0f);
        // The layer's image has transparent pixels: blended, through the renderer's own blend where it can.
        const auto at = juce::AffineTransform::translation (static_cast<float> (dx), static_cast<float> (dy));
        if (! exactTryBlitImage (g, noteLayer.cache.image, at))
            exactDrawOpaqueImageTransformed (g, noteLayer.cache.image, at);
    };
    if (! kept)
    {
        // After a paint that drew every note, the layer drawn into the image: in full, it is the
        // place later steps shift from; with stand-ins it shows once, as the layer drawn directly.
        if (noteLayer.deferral.lastWaiting > 0 || shift->clampedLength > 0.0)
            return false;
        const auto base = drawLayerToShift (*this, content, clip, key, *shift, scale);
        if (base == ShiftBase::none)
            return false;
        drawImage (0, 0, {});
        stripsDrawn = base == ShiftBase::standIns;
        return true;
    }

    // The shift in whole device pixels; a shift past the area draws the layer as usual.
    const double beats = shift->beats - s.beatShift;
    const double shiftDevice = std::round (beats * getPixelsPerBeat() * scale);
    if (! std::isfinite (shiftDevice) || std::abs (shiftDevice) >= clip.getWidth() * scale)
        return false;
    const int dx = static_cast<int> (shiftDevice);
    const float px = static_cast<float> (dx) / scale;
    // Rows up move the notes up; by whole device pixels as in time.
    const double rowsDevice = rowsToo ? std::round (-(shift->rows - s.rowShift) * static_cast<double> (getRowHeight()) * scale) : 0.0;
    if (! std::isfinite (rowsDevice) || std::abs (rowsDevice) >= clip.getHeight() * scale)
        return false;
    const int dy = static_cast<int> (rowsDevice);

    // The bare strips: where notes come in from past the edge the image was cut at, and at the
    // left edge the notes whose names keep to it (now, or in the image).
    const auto areaDevice = (area.toFloat() * scale).getSmallestIntegerContainer();
    float leftEnd = px > 0.0f ? area.toFloat().getX() + px : area.toFloat().getX();
    // Notes held at the first beat: where they are, and where the image shows them shifted on;
    // and the notes they now lie over (marked as stacked).
    const float reach = pointMarkReach (*this, getNoteMarkerMetrics());
    const double held = shift->clampedLength;
    if (held > 0.0)
        leftEnd = std::max (leftEnd, beatToX (held) + reach);
    if (dx != 0 && (! uiClean || held > 0.0))
    {
        const float stuck = static_cast<float> (keyboardWidth) + 2.0f - 8.0f;
        const float ppb = getPixelsPerBeat();
        for (const auto& n : noteCache)
        {
            const float x = beatToX (n.start), w = ppb * static_cast<float> (n.len);
            if (x + w + reach <= leftEnd)
                continue;
            if (n.start < held)
                leftEnd = std::max (leftEnd, x + w + reach);
            // Its name starts at the edge, and so has another place or room, in either.
            else if (! uiClean && std::min (x, x - px) < stuck
                     && (noteLabelShown (*this, n, x, w) || noteLabelShown (*this, n, x - px, w)))
                leftEnd = std::max (leftEnd, x + w + 1.0f);
        }
    }
    // Where notes come in past the top or the bottom, across the whole width; the strips at the
    // sides take the rows between (no pixel is drawn twice).
    std::vector<juce::Rectangle<int>> strips;
    auto sides = areaDevice;
    if (dy > 0)
        strips.push_back (sides.removeFromTop (std::min (sides.getHeight(), dy)));
    if (dy < 0)
        strips.push_back (sides.removeFromBottom (std::min (sides.getHeight(), -dy)));
    const int leftDevice = static_cast<int> (std::ceil (leftEnd * scale));
    if (leftDevice > sides.getX())
        strips.push_back (sides.withRight (std::min (sides.getRight(), leftDevice)));
    if (dx < 0)
        strips.push_back (sides.withLeft (std::max (sides.getX(), sides.getRight() + dx)));
    strips.erase (std::remove_if (strips.begin(), strips.end(), [] (const auto& r) { return r.isEmpty(); }), strips.end());
    drawImage (dx, dy, strips);
    for (const auto& strip : strips)
    {
        juce::Graphics::ScopedSaveState saved (g);
        device (g);
        g.reduceClipRegion (strip);
        if (g.getClipBounds().isEmpty())
            continue;
        g.addTransform (juce::AffineTransform::scale (scale));
        // Only the notes near the strip: a marker's reach past its note's ends at most (a strip
        // across the top or bottom takes notes of every column).
        const auto bounds = (strip.toFloat() / scale).expanded (1.0f);
        const auto near = content.getIntersection (bounds.expanded (reach, 0.0f));
        const bool across = dy != 0 && strip.getWidth() == areaDevice.getWidth();
        renderNoteLayer (g, near.isEmpty() || across ? content : near, bounds);
        stripsDrawn = true;
    }
    // What the drawing records for the mouse: the image's, moved with it (a shift in time moves
    // no band's top).
    noteDraw.lfoBandTop = noteLayer.lfoBandTop;
    if (dy != 0)
        for (auto& [band, top] : noteDraw.lfoBandTop)
            top += static_cast<float> (dy) / scale;
    ++s.paints;
    return true;
}

} // namespace tq
