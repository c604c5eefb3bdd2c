// The notes' static layer through one cached image.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ExactOpaque.h"
#include "pianoroll/paint/notes/RollStandInFill.h"
#include "processor/block/GiveWayToHost.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq
{

namespace
{
// How long the pointer rests in a gesture before the layer's stand-ins are drawn in full.
constexpr int kCatchUpRestMs = 60;

bool hostThreadHeld (const PianoRollEditor& roll)
{
    return roll.processor != nullptr && tq::hostThreadHeld (*roll.processor);
}

// The paint that goes on with the layer: asked at once, but while a host's one thread is held in
// our code (its next block late) only once it is given back, or after a let-through's wait.
void askNextPaint (PianoRollEditor& roll, juce::Rectangle<int> area)
{
    const auto asked = juce::Time::getMillisecondCounter();
    if (! hostThreadHeld (roll))
    {
        roll.repaint (area);
        return;
    }
    roll.noteLayer.catchUp.ask = [&roll, area, asked] {
        const auto now = juce::Time::getMillisecondCounter();
        if (hostThreadHeld (roll) && now - asked < HostThreadGiveWay::kLetThroughMs)
            roll.noteLayer.catchUp.startTimer (kCatchUpRestMs);
        else
            roll.repaint (area);
    };
    roll.noteLayer.catchUp.startTimer (kCatchUpRestMs);
}

void addPoints (GridKeyHash& h, const PitchPointList& points)
{
    h.add (static_cast<int> (points.size()));
    for (const auto& p : points)
        for (const double v : { p.t, p.p, p.hix, p.hiy, p.hox, p.hoy, static_cast<double> (p.org) })
            h.add (v);
}

// The layer of `key` built into its pieces' image: a new layer whose last run drawn at once was
// slow starts a build; a build of this layer draws its next piece. False (nothing drawn) when the
// layer is not built in pieces. A finished build becomes the layer's cached image.
bool drawNoteLayerInPieces (PianoRollEditor& roll, juce::Graphics& g, juce::Rectangle<float> content,
                            juce::Rectangle<float> clip, std::uint64_t key)
{
    auto& pieces = roll.noteLayer.pieces;
    auto& cache = roll.noteLayer.cache;
    const float scale = juce::jlimit (1.0f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int iw = std::max (1, static_cast<int> (std::ceil (static_cast<float> (roll.getWidth()) * scale)));
    const int ih = std::max (1, static_cast<int> (std::ceil (static_cast<float> (roll.getHeight()) * scale)));
    const auto fits = [&] (const juce::Image& image) {
        return image.isValid() && image.getWidth() == iw && image.getHeight() == ih && image.getFormat() == juce::Image::ARGB;
    };
    const bool ours = key != 0 && pieces.key == key && pieces.scale == scale && fits (pieces.image);
    if (! ours)
    {
        pieces.key = 0;
        const bool cached = cache.cachedKey == key && cache.cachedScale == scale && fits (cache.image);
        if (key == 0 || ! pieces.enabled || cached || ! (pieces.lastRunMs > pieces.slowMs))
            return false;
        if (! fits (pieces.image))
            pieces.image = juce::Image (juce::Image::ARGB, iw, ih, false);
        if (! pieces.image.isValid())
            return false;
        pieces.image.clear (pieces.image.getBounds(), juce::Colours::transparentBlack);
        pieces.key = key;
        pieces.scale = scale;
        pieces.drawn = pieces.items = 0;
        pieces.overheadMs = 0.0;
    }

    const auto piece = [&] (bool inPiece) {
        juce::Graphics ig (pieces.image);
        ig.addTransform (juce::AffineTransform::scale (scale));
        pieces.inPiece = inPiece;
        pieces.resumed = false;
        pieces.runMs = 0.0;
        pieces.pieceTicks = juce::Time::getHighResolutionTicks();
        roll.renderNoteLayer (ig, content, clip);
        pieces.inPiece = false;
    };
    const bool continuing = pieces.drawn > 0;
    piece (true);
    // A later piece whose run did not go on from the last one: the layer is drawn again, at once.
    if (continuing && ! pieces.resumed)
    {
        pieces.image.clear (pieces.image.getBounds(), juce::Colours::transparentBlack);
        pieces.drawn = pieces.items = 0;
        piece (false);
    }

    const bool finished = ! pieces.resumed || pieces.drawn >= pieces.items;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (clip.getSmallestIntegerContainer());
    g.setOpacity (1.0f);
    exactDrawOpaqueImageTransformed (g, pieces.image, scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (1.0f / scale));
    if (finished)
    {
        // Stand-ins in the drawing: not kept (drawNoteLayer asks for the next paints).
        if (roll.noteLayer.deferral.lastWaiting == 0)
        {
            std::swap (cache.image, pieces.image);
            cache.cachedKey = cache.lastKey = key;
            cache.cachedScale = scale;
            ++cache.builds;
            roll.noteLayer.lfoBandTop = roll.noteDraw.lfoBandTop;
            if (continuing)
                ++pieces.builds;
        }
        pieces.key = 0;
        return true;
    }
    StandInBoxes boxes;
    for (const auto* note : pieces.waiting)
        drawNoteStandInAt (roll, g, *note, false, &boxes);
    boxes.blend (8);
    pieces.overheadMs = std::max (0.0, RollNoteLayerPieces::millisecondsSince (pieces.pieceTicks) - pieces.runMs);
    cache.lastKey = key;
    ++pieces.paints;
    askNextPaint (roll, clip.getSmallestIntegerContainer());
    return true;
}

} // namespace

std::uint64_t PianoRollEditor::noteLayerKey (juce::Rectangle<float> content, juce::Rectangle<float> clip)
{
    // Notes edited in place, a preview list or a lane-coloured design: drawn directly; so is
    // the layer while stand-ins wait for their images.
    if (noteCache.isPrivateCopy() || ! notePass.equationPreviewNotes.empty() || noteLayer.deferral.lastWaiting > 0)
        return 0;

    GridKeyHash h;
    h.add (noteSpriteViewKey());
    h.add (noteCache.getGeneration());
    h.add (static_cast<std::uint64_t> (cacheVersion));
    addNoteLayerInputs (h, content, clip);
    // 0 stands for "not cached".
    const auto key = h.get();
    return key != 0 ? key : 1;
}

void PianoRollEditor::addNoteLayerInputs (GridKeyHash& h, juce::Rectangle<float> content, juce::Rectangle<float> clip)
{
    // Where notes land: the view, the rows and the areas.
    for (const float v : { keyedBeatZeroX(), keyedPixelsPerBeat(), pitchToY (0.0), pitchToY (127.0), getRowHeight(),
                           pitchSpanToPixels (60.0, 1.0), pitchSpanToPixels (60.0, -1.0) })
        h.add (v);
    for (const auto& r : { content, clip })
        for (const float v : { r.getX(), r.getY(), r.getWidth(), r.getHeight() })
            h.add (v);
    h.add (getWidth());
    h.add (getHeight());
    h.add (static_cast<int> (rowsFolded));
    if (rowsFolded)
        for (const int n : rowNoteTable)
            h.add (n);

    // Row labels on the bodies: every row's (gathering the rows the notes use would cost more).
    if (! uiClean && ! isEdoGridActive())
        for (int nn = 0; nn < 128; ++nn)
            h.add (static_cast<std::uint64_t> (getPitchRowLabel (nn).hashCode64()));
    h.add (edoDivisions);

    // Emphasis: selection, focus, points, tool and output mode.
    h.add (focusedNoteId);
    h.add (static_cast<int> (selectedNoteIds.size()));
    for (const int id : selectedNoteIds)
        h.add (id);
    h.add (static_cast<int> (selectedPoints.size()));
    for (const auto& [id, index] : selectedPoints)
        h.add ((static_cast<std::uint64_t> (static_cast<std::uint32_t> (id)) << 32) | static_cast<std::uint32_t> (index));
    h.add (static_cast<int> (tool));
    h.add (processor != nullptr ? processor->midiOutputMode.load() : -1);

    // Point markers and handles.
    const auto& pm = pointMarks;
    h.add (static_cast<int> (AppSettings::getInstance().showPitchPoints));
    h.add (pitchPointSize);
    for (const int v : { static_cast<int> (pm.pointsHidden), static_cast<int> (pm.accent2Colouring), pm.hoveredPoint.first,
                         pm.hoveredPoint.second, pm.hoveredSegment.first, pm.hoveredSegment.second,
                         static_cast<int> (pm.segmentDragActive), pm.draggedSegment.first, pm.draggedSegment.second,
                         static_cast<int> (pm.pointDragActive), pm.pointDragAnchor, pm.lfoHoverNoteId, pm.lfoDragNoteId,
                         static_cast<int> (pm.gradientColourAt != nullptr) })
        h.add (v);
    const auto& gen = pm.lfoGenerator;
    for (const int v : { static_cast<int> (gen.open), gen.noteId, gen.startIndex, gen.endIndex,
                         static_cast<int> (gen.dragging), gen.dragIndex })
        h.add (v);
    h.add (gen.rangeStart);
    h.add (gen.rangeEnd);
    addPoints (h, gen.points);
}

void PianoRollEditor::drawNoteLayer (juce::Graphics& g, juce::Rectangle<float> content, juce::Rectangle<float> clip, bool direct)
{
    noteLayer.shifted.scale = juce::jlimit (1.0f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // A selection move's step: the image of an earlier step shifted, and the strips it leaves
    // bare drawn (`rendered` then tells whether any were).
    bool rendered = false;
    if (direct || ! noteLayer.enabled || ! drawShiftedNoteLayer (g, content, clip, rendered))
    {
        const std::uint64_t key = direct || ! noteLayer.enabled ? 0 : noteLayerKey (content, clip);
        rendered = drawNoteLayerInPieces (*this, g, content, clip, key);
        if (! rendered)
            drawThroughLayerCache (g, noteLayer.cache, key, { getWidth(), getHeight() }, key == 0,
                                   clip.getSmallestIntegerContainer(), juce::Colours::transparentBlack,
                                   [&] (juce::Graphics& c) {
                                       rendered = true;
                                       renderNoteLayer (c, content, clip);
                                       if (key != 0)
                                           noteLayer.lfoBandTop = noteDraw.lfoBandTop;
                                   });
    }
    // The image stands in for the drawing: give back what the drawing records for the mouse.
    if (! rendered)
        noteDraw.lfoBandTop = noteLayer.lfoBandTop;
    // Images the cache dropped, let go of off the paint.
    noteSprites.releaseRetired();
    // Stand-ins were drawn: the drawing is not kept, and the next paints complete it. During a
    // gesture the next step repaints anyway: the paint that completes the layer waits until the
    // pointer has rested a moment, so it does not hold back the step after this one.
    if (rendered && noteLayer.deferral.lastWaiting > 0)
    {
        noteLayer.cache.cachedKey = 0;
        ++noteLayer.deferral.repaintsAsked;
        const auto area = clip.getSmallestIntegerContainer();
        if (! isMouseGestureActive() && ! press.selectionMove.active)
        {
            noteLayer.catchUp.stopTimer();
            askNextPaint (*this, area);
        }
        else
        {
            noteLayer.catchUp.ask = [this, area] { repaint (area); };
            noteLayer.catchUp.startTimer (kCatchUpRestMs);
        }
    }
}

} // namespace tq
