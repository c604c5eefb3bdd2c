// The notes' static layer through one cached image.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>

namespace tq
{

namespace
{
void addPoints (GridKeyHash& h, const PitchPointList& points)
{
    h.add (static_cast<int> (points.size()));
    for (const auto& p : points)
        for (const double v : { p.t, p.p, p.hix, p.hiy, p.hox, p.hoy, static_cast<double> (p.org) })
            h.add (v);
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

    // Where notes land: the view, the rows and the areas.
    for (const float v : { beatToX (0.0), getPixelsPerBeat(), pitchToY (0.0), pitchToY (127.0), getRowHeight(),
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

    // Row labels on the bodies.
    if (! uiClean && ! isEdoGridActive())
    {
        const auto& used = noteCache.usedPitches();
        for (int nn = 0; nn < 128; ++nn)
            if (used.test (static_cast<size_t> (nn)))
                h.add (static_cast<std::uint64_t> (getPitchRowLabel (nn).hashCode64()));
    }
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

    // 0 stands for "not cached".
    const auto key = h.get();
    return key != 0 ? key : 1;
}

void PianoRollEditor::drawNoteLayer (juce::Graphics& g, juce::Rectangle<float> content, juce::Rectangle<float> clip, bool direct)
{
    const std::uint64_t key = direct || ! noteLayer.enabled ? 0 : noteLayerKey (content, clip);
    bool rendered = false;
    drawThroughLayerCache (g, noteLayer.cache, key, { getWidth(), getHeight() }, key == 0,
                           clip.getSmallestIntegerContainer(), juce::Colours::transparentBlack,
                           [&] (juce::Graphics& c) {
                               rendered = true;
                               renderNoteLayer (c, content, clip);
                               if (key != 0)
                                   noteLayer.lfoBandTop = noteDraw.lfoBandTop;
                           });
    // The image stands in for the drawing: give back what the drawing records for the mouse.
    if (! rendered)
        noteDraw.lfoBandTop = noteLayer.lfoBandTop;
    // Images the cache dropped that no sprite helper let go of.
    noteSprites.retired.clear();
    // Stand-ins were drawn: the drawing is not kept, and the next paints complete it.
    if (rendered && noteLayer.deferral.lastWaiting > 0)
    {
        noteLayer.cache.cachedKey = 0;
        ++noteLayer.deferral.repaintsAsked;
        repaint (clip.getSmallestIntegerContainer());
    }
}

} // namespace tq
