/*
 * Lays the scan layers' spectrograms over the note grid, with a tab for moving the active layer in
 * time and an optional frequency band that clips the pictures. planLayers turns the layer list and
 * the current view into a plan; drawSpectrogramLayer paints that plan straight away, while
 * drawStack composes it over the roll and keeps the result for later frames. Both go through
 * drawPictures, which caches each layer as it lands on the view in viewImages, and drawTab.
 * Planning also sets tabRect, so the press test in install answers for the latest plan. The range
 * fields are read while planning, so a change shows at the next paint.
 */
#include "pianoroll/scan/RollSpectrogram.h"

#include "app/ExactBlend.h"
#include "app/ExactOpaque.h"
#include "app/Theme.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollNaming.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"
#include "model/xml/XmlValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

namespace tq
{

juce::String formatScanHz (double hz)
{
    // The limit is tested before rounding: 1234 gives "1.23k", while 999.6 stays a plain number.
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 2) + "k";
    return juce::String (hz);
}

RollSpectrogram::RollSpectrogram (PianoRollEditor& r) : roll (r) {}

// The two lambdas and the seam pointer refer back to this object, so they hold good only as long
// as it lives.
void RollSpectrogram::install()
{
    roll.paintSlots.fill (PaintSlot::spectrogramLayer, [this] (juce::Graphics& g) { drawSpectrogramLayer (g); });
    // Only a press on the tab moves the layer; a press on the picture goes on to the notes.
    roll.commandHooks.scanMoveOrigin = [this] (juce::Point<float> p) -> std::optional<double>
    {
        // The answer is the layer's start beat, from which a move is counted; nullopt says the
        // press is not on the tab. An empty tabRect, left by a plan without a tab, takes no press.
        const auto* a = activeAnalyzer();
        const auto shown = a != nullptr ? a->getDisplaySnapshot() : nullptr;
        if (shown == nullptr || tabRect.isEmpty() || ! tabRect.contains (p))
            return std::nullopt;
        return shown->startBeat;
    };
    roll.releaseSeams.scan = &offsetSeam;
}

// Null without a layer list, without an active layer, or when the active layer's analyzer is of
// another type, so callers test the result before use.
SpectralAnalyzer* RollSpectrogram::activeAnalyzer() const
{
    if (roll.scanLayers == nullptr)
        return nullptr;
    auto* layer = roll.scanLayers->getActiveLayer();
    return layer != nullptr ? dynamic_cast<SpectralAnalyzer*> (layer->analyzer.get()) : nullptr;
}

double RollSpectrogram::ActiveLayerOffset::timeOffset() const
{
    const auto* a = owner.activeAnalyzer();
    return a != nullptr ? a->audioOffsetBeats.load() : 0.0;
}

void RollSpectrogram::ActiveLayerOffset::setTimeOffset (double beats)
{
    if (auto* a = owner.activeAnalyzer())
    {
        // The offset is stored before the reload is started, so whatever the reload reads of it is
        // already the new value.
        a->audioOffsetBeats.store (beats);
        a->reloadSource();
    }
}

// ---- drawing ----------------------------------------------------------------------------------

int RollSpectrogram::contentTopOf (const std::shared_ptr<const SpectralAnalysisSnapshot>& a)
{
    // The answer is kept for one analysis at a time. The weak pointer neither keeps an old
    // analysis alive nor mistakes a new one at the same address for it. `a` must not be null;
    // planLayers checks that first.
    if (contentTopAnalysis.lock() == a)
        return contentTopBin;
    contentTopAnalysis = a;
    // Reset before the size checks, so an analysis that is empty or too short for its frames and
    // rows is remembered as -1 and not measured again.
    contentTopBin = -1;
    const int frames = a->frames, bins = a->rows;
    if (frames < 1 || bins < 1 || a->levels.size() < static_cast<size_t> (frames) * static_cast<size_t> (bins))
        return contentTopBin;
    float loudest = 0.0f;
    for (float l : a->frameLevel)
        loudest = std::max (loudest, l);
    std::vector<int> tops;
    for (int f = 0; f < frames; ++f)
    {
        // Frames below a quarter of the loudest are left out, so near silence doesn't set the
        // height: with a loudest of 0.8, frames under 0.2 are skipped. A frame past the end of
        // frameLevel counts as loud enough.
        if (f < static_cast<int> (a->frameLevel.size()) && a->frameLevel[static_cast<size_t> (f)] < 0.25f * loudest)
            continue;
        // Levels lie frame after frame, with a frame's bins side by side from low to high, so the
        // scan down from the last bin stops at the highest strong one.
        const float* column = a->levels.data() + static_cast<size_t> (f) * static_cast<size_t> (bins);
        for (int b = bins - 1; b >= 0; --b)
            if (column[b] >= 0.6f)
            {
                tops.push_back (b);
                break;
            }
    }
    if (! tops.empty())
    {
        std::sort (tops.begin(), tops.end());
        // Takes about the 90th percentile rather than the maximum, so a few stray high frames
        // don't lift the tab: of 11 tops it picks index 9, the second highest; a single top gives
        // index 0.
        contentTopBin = tops[(tops.size() - 1) * 9 / 10];
    }
    return contentTopBin;
}

// Applies the visible and solo rules of planLayers without planning, so drawStack can give up
// early. True does not promise a picture: planLayers still drops layers too narrow to draw.
bool RollSpectrogram::anyLayerShown() const
{
    if (roll.scanLayers == nullptr)
        return false;
    const auto& layers = roll.scanLayers->layers;
    // A soloed layer mutes the others even when it is itself hidden, here as in planLayers.
    const bool anySolo = std::any_of (layers.begin(), layers.end(), [] (const auto& l) { return l.solo; });
    return std::any_of (layers.begin(), layers.end(), [anySolo] (const auto& l)
    {
        const auto* analyzer = dynamic_cast<const SpectralAnalyzer*> (l.analyzer.get());
        const auto shown = analyzer != nullptr && l.visible && (l.solo || ! anySolo) ? analyzer->getDisplaySnapshot() : nullptr;
        return shown != nullptr && shown->image.isValid();
    });
}

RollSpectrogram::LayerPlan RollSpectrogram::planLayers (float physicalScale)
{
    LayerPlan plan;
    // Cleared before any return, so a plan that ends early leaves no tab to press.
    tabRect = {};
    if (roll.scanLayers == nullptr || roll.scanLayers->layers.empty())
        return plan;

    const float rh = roll.getRowHeight();
    const float y108 = roll.noteNumberToY (108);
    // A pitch maps to the middle of its row: with rows 16 high, pitch 96 lies 12 * 16 + 8 = 200
    // below the top of row 108.
    const auto yOf = [rh, y108] (double pitch) { return static_cast<float> (y108 + (108.0 - pitch) * rh + rh / 2.0); };
    // The content is in quarter-semitone steps, so an eighth of a row is half a step: the band
    // reaches the outer edges of its first and last steps. With rows 16 high that is 86.75 * 16 +
    // 4 = 1392.
    const float bandTop = yOf (107.75) - rh / 8.0f, bandBottom = yOf (21.0) + rh / 8.0f;
    if (bandBottom - bandTop <= 1.0f)
        return plan;

    const auto area = roll.getRollContentArea();
    const float height = roll.getHeightF();
    const float clipTop = std::min (area.getY(), height);
    // Rounded outwards to whole units. The top is held at or above the roll's bottom edge, so the
    // height can't go negative.
    const auto contentClip = juce::Rectangle<float> (area.getX(), clipTop, area.getWidth(), height - clipTop).getSmallestIntegerContainer();
    plan.any = true;
    plan.contentClip = contentClip;

    // The inverse of yOf. The check on the band's height above has ruled out a row height of zero,
    // so the division holds.
    const auto pitchAt = [rh, y108] (float y) { return 108.0 - (y - y108 - rh / 2.0) / rh; };
    const float pixelScale = std::max (1.0f, physicalScale);
    ViewportRequest view;
    view.t0 = roll.xToBeat (area.getX());
    view.t1 = roll.xToBeat (area.getRight());
    view.topPitch = pitchAt (area.getY());
    view.bottomPitch = pitchAt (area.getBottom());
    view.width = static_cast<int> (std::lround (area.getWidth() * pixelScale));
    view.height = static_cast<int> (std::lround (area.getHeight() * pixelScale));
    view.lineWidth = juce::jlimit (0.8f, 2.5f, pixelScale * rh * 0.045f);
    const double viewPixels = static_cast<double> (view.width) * static_cast<double> (view.height);
    // The active layer's share is taken off first, so other layers can't use it up. A view of 2000
    // x 1000 pixels leaves about 14.8 million, enough for seven more fine layers; a larger view
    // may leave less than nothing, and then just the active one is fine.
    double budget = kFinePixelBudget - viewPixels;

    auto& list = *roll.scanLayers;
    const bool anySolo = std::any_of (list.layers.begin(), list.layers.end(), [] (const auto& l) { return l.solo; });
    const auto& move = roll.press.scanMove;
    std::optional<float> tabX;
    float contentTopY = -1.0f;
    bool hasContentTop = false;

    for (auto& layer : list.layers)
    {
        auto* analyzer = dynamic_cast<SpectralAnalyzer*> (layer.analyzer.get());
        if (analyzer == nullptr)
            continue;
        if (! layer.visible || (anySolo && ! layer.solo))
        {
            // A hidden or muted layer gives up its fine picture and doesn't count against the
            // budget.
            analyzer->clearFineDetail();
            continue;
        }
        const auto shown = analyzer->getDisplaySnapshot();
        if (shown == nullptr || ! shown->image.isValid())
            continue;
        const bool active = layer.id == list.activeLayerId;
        float shift = 0.0f;
        if (active)
        {
            // The drag is kept in beats; the difference of two x positions turns it into a
            // distance on screen. The layer's own start stays put until the move is done.
            if (move.active)
                shift = roll.beatToX (shown->startBeat + move.moved) - roll.beatToX (shown->startBeat);
            if (const auto analysed = analyzer->getDisplayedAnalysis())
            {
                const int top = contentTopOf (analysed);
                if (top >= 0)
                {
                    // Bin to pitch at four bins a semitone: bin 100 lies 25 semitones above the
                    // lowest pitch, and an octave shift of 1 adds 12 more.
                    contentTopY = yOf (top * 0.25 + kSpectralLowestPitch + 12.0 * analyzer->octaveShift);
                    hasContentTop = true;
                }
            }
            // Set before the width check below, so an active layer too narrow to draw still has
            // its tab.
            tabX = roll.beatToX (shown->startBeat) + shift;
        }

        const float left = roll.beatToX (shown->startBeat);
        const float width = roll.beatToX (shown->endBeat) - left;
        if (width <= 1.0f)
            continue;

        const double layerPixels = viewPixels;
        bool fine = ! view.isEmpty() && analyzer->fineView && analyzer->isAnalysisComplete();
        if (fine && ! active)
        {
            // Layers are served in list order: one that no longer fits falls back to its
            // full-layer image, and the budget stays as it was.
            fine = budget >= layerPixels;
            if (fine)
                budget -= layerPixels;
        }
        if (! fine)
            analyzer->clearFineDetail();

        LayerPicture picture;
        picture.shift = shift;
        picture.opacity = juce::jlimit (0.0f, 1.0f, layer.opacity);
        picture.clip = contentClip;
        if (rangeApplies())
        {
            // Frequency to pitch by the layer's own tuning: with A4 at 440, 880 Hz gives 12 * 1 +
            // 69 = 81. The floor of 1 keeps the division and the logarithm defined. The octave
            // shift is added so that the band moves along with the picture.
            const double a4 = std::max (1.0, static_cast<double> (analyzer->tuningA4));
            const double octave = 12.0 * analyzer->octaveShift;
            const float top = yOf (12.0 * std::log2 (scanRangeMaxHz / a4) + 69.0 + octave);
            const float bottom = yOf (12.0 * std::log2 (scanRangeMinHz / a4) + 69.0 + octave);
            // The clip is applied after the picture's translation and so moves with it; widening
            // it by the shift on both sides keeps the whole content area covered during a drag.
            picture.rangeClip = juce::Rectangle<float> (area.getX() - std::abs (shift), top, area.getWidth() + 2.0f * std::abs (shift),
                                                        std::max (0.0f, bottom - top))
                                    .getSmallestIntegerContainer();
            picture.hasRangeClip = true;
        }

        const auto detail = fine ? analyzer->getViewportSnapshot() : nullptr;
        // A fine image from an earlier analysis is passed over for the full-layer image.
        if (detail != nullptr && detail->image.isValid() && detail->analysisGeneration == shown->analysisGeneration)
        {
            // Placed by the view it was rendered for, not the current one, so after a scroll or
            // zoom an older fine image still lies on the right beats and pitches.
            const float x0 = roll.beatToX (detail->view.t0);
            const float w = roll.beatToX (detail->view.t1) - x0;
            const float y0 = yOf (detail->view.topPitch);
            const float h = yOf (detail->view.bottomPitch) - y0;
            if (w > 1.0f && h > 1.0f)
            {
                picture.source = detail->image;
                picture.target = { x0, y0, w, h };
                picture.needsClip = true;
            }
        }
        else
        {
            picture.source = shown->image;
            picture.target = { left, bandTop, width, bandBottom - bandTop };
        }
        // A fine image one unit or less wide or high has set no source above, and the layer is
        // then left out of this paint.
        if (picture.source.isValid())
            plan.pictures.emplace_back (layer.id, std::move (picture));
        // Asked for even when a fine image was found, since that one may belong to an earlier
        // view. This paint's picture is already chosen and doesn't wait for it.
        if (fine)
            analyzer->requestViewportImage (view);
    }

    if (! tabX)
        return plan;
    const float s = roll.uiScale();
    const float tabW = 14.0f * s, tabH = 18.0f * s;
    const float rowsTop = static_cast<float> (roll.headerHeight);
    // The tab's lower edge sits 2 units above the content: at scale 1, content at 200 puts its top
    // at 180. It is kept inside the view, and where both limits clash the one below the header
    // wins. Without a content top it hangs right under the header.
    const float top = hasContentTop ? std::max (rowsTop, std::min (contentTopY - tabH - 2.0f * s, height - tabH)) : rowsTop;
    const float tabLeft = *tabX - tabW / 2.0f;
    if (! (tabLeft + tabW > area.getX() && tabLeft < static_cast<float> (roll.getWidth())))
        return plan;
    plan.tab = true;
    plan.tabX = *tabX;
    tabRect = { tabLeft, top, tabW, tabH };
    return plan;
}

void RollSpectrogram::drawTab (juce::Graphics& g, const LayerPlan& plan) const
{
    if (! plan.tab)
        return;
    const float s = roll.uiScale();
    // `k` places the control points of the two lower corners; a quarter circle would need about
    // 0.55 of the radius, so these are a little flatter.
    const float r = 3.0f * s, k = 0.45f * r;
    const float l = tabRect.getX(), t = tabRect.getY(), rgt = tabRect.getRight(), b = tabRect.getBottom();
    juce::Path tab;
    tab.startNewSubPath (l, t);
    tab.lineTo (rgt, t);
    tab.lineTo (rgt, b - r);
    tab.cubicTo (rgt, b - r + k, rgt - r + k, b, rgt - r, b);
    tab.lineTo (l + r, b);
    tab.cubicTo (l + r - k, b, l, b - r + k, l, b - r);
    tab.closeSubPath();

    const bool moving = roll.press.scanMove.active;
    const auto accent = getTheme().getAccentColour();
    g.setColour (moving ? accent : accent.withAlpha (0.85f));
    g.fillPath (tab);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (tab, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    for (int i = 0; i < 3; ++i)
    {
        // Three grip dots, centred 4, 8 and 12 units below the top of the 18 unit tab.
        const float cy = t + 4.0f * s + 4.0f * s * static_cast<float> (i);
        g.fillEllipse (plan.tabX - s, cy - s, 2.0f * s, 2.0f * s);
    }
    // During a drag a thin line runs from the tab to the bottom, marking the layer's start across
    // all rows.
    if (moving)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (89)));
        g.fillRect (juce::Rectangle<float> (plan.tabX - 0.5f, b, 1.0f, roll.getHeightF() - b));
    }
}

void RollSpectrogram::drawPictures (juce::Graphics& g, const LayerPlan& plan)
{
    // Marks are cleared here, set again by drawLayerPicture for each layer it caches, and read by
    // pruneViewImages; the three steps must keep this order.
    for (auto& [id, entry] : viewImages.layers)
        entry.used = false;
    // One running sum for the whole paint, so the limit holds for all layers together; earlier
    // layers in the list get their images first.
    double cachedPixels = 0.0;
    for (const auto& [id, picture] : plan.pictures)
        drawLayerPicture (g, id, picture, cachedPixels);
    pruneViewImages();
}

void RollSpectrogram::pruneViewImages()
{
    // Images of layers not drawn in this paint go.
    for (auto it = viewImages.layers.begin(); it != viewImages.layers.end();)
        it = it->second.used ? std::next (it) : viewImages.layers.erase (it);
}

void RollSpectrogram::drawSpectrogramLayer (juce::Graphics& g)
{
    const auto plan = planLayers (g.getInternalContext().getPhysicalPixelScaleFactor());
    if (! plan.any)
    {
        // With nothing planned, drawPictures doesn't run and so can't prune; the images are
        // dropped here instead.
        viewImages.layers.clear();
        return;
    }
    const juce::Graphics::ScopedSaveState outer (g);
    g.reduceClipRegion (plan.contentClip);
    drawPictures (g, plan);
    drawTab (g, plan);
}

void RollSpectrogram::drawLayerPictureDirect (juce::Graphics& g, const LayerPicture& p)
{
    const juce::Graphics::ScopedSaveState state (g);
    // The translation comes before the range clip, which planLayers made in the moved coordinates.
    // The same code serves the screen and the cached image, so both get the same placing and
    // opacity.
    if (p.shift != 0.0f)
        g.addTransform (juce::AffineTransform::translation (p.shift, 0.0f));
    if (p.hasRangeClip)
        g.reduceClipRegion (p.rangeClip);
    g.setOpacity (p.opacity);
    if (p.needsClip && g.getClipBounds().isEmpty())
        return;
    g.drawImage (p.source, p.target, juce::RectanglePlacement::stretchToFit);
}

void RollSpectrogram::drawLayerPicture (juce::Graphics& g, int layerId, const LayerPicture& p, double& cachedPixels)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Measured from the view's origin to the clip's far edge, not by the clip's own width, so the
    // image can be drawn at 0, 0 without an offset. A right edge at 800 with scale 2 gives 1600
    // pixels.
    const int w = static_cast<int> (static_cast<float> (p.clip.getRight()) * scale);
    const int h = static_cast<int> (static_cast<float> (p.clip.getBottom()) * scale);
    const double pixels = static_cast<double> (w) * static_cast<double> (h);
    if (! viewImages.enabled || ! ScanViewImages::scaleFits (scale) || p.clip.isEmpty() || w <= 0 || h <= 0
        || cachedPixels + pixels > ScanViewImages::maxPixels)
    {
        // A layer drawn directly adds nothing to the sum and leaves its entry unmarked, so an
        // image it had before is pruned after this paint.
        drawLayerPictureDirect (g, p);
        return;
    }
    cachedPixels += pixels;

    // The key must hold every input that drawLayerPictureDirect or its clip depends on; one left
    // out would let a stale image stay on screen. drawStack builds the same key for its own
    // comparison.
    ScanViewImages::Key key;
    key.source = p.source;
    key.target = p.target;
    key.shift = p.shift;
    key.opacity = p.opacity;
    key.clip = p.clip;
    key.rangeClip = p.rangeClip;
    key.hasRangeClip = p.hasRangeClip;
    key.scale = scale;

    auto& entry = viewImages.layers[layerId];
    entry.used = true;
    if (! entry.image.isValid() || entry.image.getWidth() != w || entry.image.getHeight() != h)
    {
        entry.image = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        // The new image is blank, so the old key must go, or unchanged inputs would pass for a
        // finished render.
        entry.key = {};
    }
    if (! (entry.key == key))
    {
        // Rendering blends onto what is there, so the former picture has to be wiped to
        // transparent first.
        entry.image.clear (entry.image.getBounds());
        juce::Graphics image (entry.image);
        image.addTransform (juce::AffineTransform::scale (scale));
        image.reduceClipRegion (p.clip);
        drawLayerPictureDirect (image, p);
        entry.key = std::move (key);
        ++viewImages.rendered;
    }
    const juce::Graphics::ScopedSaveState state (g);
    // The layer's opacity is already in the cached pixels; applying it again would make 0.5 come
    // out as 0.25.
    g.setOpacity (1.0f);
    if (scale == 1.0f)
        ExactImageBlits (g).drawImageAt (entry.image, 0, 0);
    else
        g.drawImageTransformed (entry.image, juce::AffineTransform::scale (1.0f / scale));
    ++viewImages.blitted;
}

// ---- the stack beneath the notes --------------------------------------------------------------

namespace
{

// Both images must have the same size and pixel format, as drawStack's do. Rows are compared one
// by one over their used bytes, so padding at the end of a line doesn't count.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    const auto row = static_cast<size_t> (a.getWidth() * da.pixelStride);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), row) != 0)
            return false;
    return true;
}

// `to` must match `from` in size and format; each row is overwritten in full.
void copyPixels (const juce::Image& from, juce::Image& to)
{
    const juce::Image::BitmapData src (from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (to, juce::Image::BitmapData::writeOnly);
    const auto row = static_cast<size_t> (from.getWidth() * src.pixelStride);
    for (int y = 0; y < from.getHeight(); ++y)
        std::memcpy (dst.getLinePointer (y), src.getLinePointer (y), row);
}

} // namespace

bool RollSpectrogram::drawStack (juce::Graphics& g, const std::function<void (juce::Graphics&)>& paintBeneath)
{
    auto& stack = viewImages.stack;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = roll.getLocalBounds();
    const int w = static_cast<int> (static_cast<float> (bounds.getWidth()) * scale);
    const int h = static_cast<int> (static_cast<float> (bounds.getHeight()) * scale);
    if (! stack.enabled || ! viewImages.enabled || ! ScanViewImages::scaleFits (scale) || w <= 0 || h <= 0
        || static_cast<double> (w) * static_cast<double> (h) > ScanViewImages::Stack::maxPixels || ! anyLayerShown())
    {
        stack.release();
        return false;
    }
    // A partial repaint or a moving layer: the images stay for the next whole frame.
    if (roll.press.scanMove.active || ! g.getClipBounds().contains (bounds))
        return false;

    // RGB: the layers blend onto an opaque picture alike, and the renderer copies such an image
    // onto an opaque window instead of blending it.
    if (! stack.beneath.isValid() || stack.beneath.getWidth() != w || stack.beneath.getHeight() != h)
    {
        stack.release();
        // Left uncleared, since paintBeneath fills the one and copyPixels the other before they
        // are shown.
        for (auto* image : { &stack.beneath, &stack.previous, &stack.composed })
            *image = juce::Image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    }
    // The last frame's picture becomes `previous` and the older one is painted over. As a reused
    // frame has equal pixels in both, `previous` still matches what `composed` was built on.
    std::swap (stack.beneath, stack.previous);
    {
        juce::Graphics beneath (stack.beneath);
        beneath.addTransform (juce::AffineTransform::scale (scale));
        paintBeneath (beneath);
    }

    // Planned on each whole frame, reused or not, as this also places the tab and asks for the
    // fine images.
    const auto plan = planLayers (scale);
    std::vector<std::pair<int, ScanViewImages::Key>> keys;
    keys.reserve (plan.pictures.size());
    for (const auto& [id, p] : plan.pictures)
        keys.emplace_back (id, ScanViewImages::Key { p.source, p.target, p.shift, p.opacity, p.clip, p.rangeClip, p.hasRangeClip, scale });

    // The comparison of pixels reads whole images, so it comes last, after the cheap tests. Keys
    // are compared in list order, so swapping two layers also redraws.
    if (stack.valid && stack.scale == scale && stack.keys == keys && samePixels (stack.beneath, stack.previous))
    {
        // Nothing is drawn on this path, so the marks are set from the keys; without them pruning
        // would drop images that are still wanted.
        for (auto& [id, entry] : viewImages.layers)
            entry.used = std::any_of (keys.begin(), keys.end(), [id = id] (const auto& k) { return k.first == id; });
        pruneViewImages();
        ++stack.reused;
    }
    else
    {
        // The layers blend onto a copy, which leaves `beneath` untouched for the next frame's
        // comparison.
        copyPixels (stack.beneath, stack.composed);
        if (plan.any)
        {
            juce::Graphics composed (stack.composed);
            composed.addTransform (juce::AffineTransform::scale (scale));
            composed.reduceClipRegion (plan.contentClip);
            drawPictures (composed, plan);
        }
        else
        {
            viewImages.layers.clear();
        }
        stack.keys = std::move (keys);
        stack.scale = scale;
        stack.valid = true;
        ++stack.drawn;
    }

    {
        const juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        exactDrawOpaqueImageTransformed (g, stack.composed, juce::AffineTransform::scale (1.0f / scale));
    }
    // The tab is drawn on top each time and is not part of the composed image, so a change to it
    // doesn't force the layers to be drawn again.
    if (plan.tab)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plan.contentClip);
        drawTab (g, plan);
    }
    return true;
}

// ---- display range ----------------------------------------------------------------------------

juce::String RollSpectrogram::getScanDisplayRangeText() const
{
    if (! rangeApplies())
        return "Full";
    return formatScanHz (scanRangeMinHz) + "-" + formatScanHz (scanRangeMaxHz) + " Hz";
}

void RollSpectrogram::showScanDisplayRangeDialog()
{
    const auto* analyzer = activeAnalyzer();
    if (analyzer == nullptr)
        return;
    const double nyquist = analyzer->getSampleRate() / 2.0;
    // An unset limit shows as an empty field, and confirming two empty fields keeps the full
    // range.
    const auto field = [] (double hz) { return hz > 0.0 ? juce::String (hz, 1) : juce::String(); };

    auto window = std::make_shared<juce::AlertWindow> (
        "Scan display range",
        "Show only this frequency band. Display only: audio, extraction and tuning are untouched, and the keyboard stays aligned.\n"
        "Leave both empty for the full range. Analysis covers 27.5 Hz (A0) to 4186 Hz (C8).",
        juce::MessageBoxIconType::QuestionIcon, &roll);
    window->addTextEditor ("min", field (scanRangeMinHz), "Min Hz");
    window->addTextEditor ("max", field (scanRangeMaxHz), "Max Hz");
    window->addButton ("OK", 1);
    window->addButton ("Cancel", 0);
    // Becomes null if the editor is deleted while the dialog is open, and the callback then does
    // nothing.
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    // The callback's copy of the shared pointer keeps the window alive until it is dismissed. The
    // closing `false` tells JUCE not to delete the window, which the shared pointer owns.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, safe, nyquist] (int result)
    {
        if (result == 1 && safe != nullptr && safe->spectrogram != nullptr)
            safe->spectrogram->applyScanDisplayRange (window->getTextEditorContents ("min"),
                                                      window->getTextEditorContents ("max"), nyquist);
    }), false);
}

void RollSpectrogram::applyScanDisplayRange (const juce::String& minText, const juce::String& maxText, double nyquist)
{
    const auto lo = minText.trim(), hi = maxText.trim();
    // Both fields must be empty for the full range; with just one empty, the texts go through the
    // parsing and the check below.
    if (lo.isEmpty() && hi.isEmpty())
    {
        scanRangeMinHz = scanRangeMaxHz = 0.0;
        roll.repaint();
        return;
    }
    const double minHz = xmlvalues::parseDouble (lo, xmlvalues::NonFinite::kept), maxHz = xmlvalues::parseDouble (hi, xmlvalues::NonFinite::kept);
    // Parsing lets infinities and NaN through, so they are turned away here. A minimum of 1 keeps
    // the logarithms in planLayers defined. With a 48000 Hz source, 80 to 1200 passes and 1200 to
    // 80 does not; a refused entry leaves the former range in place.
    if (! (std::isfinite (minHz) && std::isfinite (maxHz) && minHz >= 1.0 && minHz < maxHz && maxHz <= nyquist))
    {
        roll.showHeaderTip ("Range not applied",
                            "Needs 1 Hz <= min < max <= " + juce::String (nyquist) + " Hz (the source's Nyquist)");
        return;
    }
    scanRangeMinHz = minHz;
    scanRangeMaxHz = maxHz;
    const auto& key = roll.syncScaleSnapToProcessor();
    const auto name = [&key] (double hz)
    {
        // The nearest note number, with 440 Hz as 69: 880 Hz gives 81.
        const auto note = std::lround (12.0 * std::log2 (hz / 440.0) + 69.0);
        return noteNameInKey (key, static_cast<int> (note), 0);
    };
    roll.showHeaderTip ("Scan range " + juce::String (minHz, 1) + " Hz (" + name (minHz) + ") to " + juce::String (maxHz, 1)
                            + " Hz (" + name (maxHz) + ")",
                        "Display only - clipped on the keyboard's own pitch mapping");
    roll.repaint();
}

} // namespace tq
