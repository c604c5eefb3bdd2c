// Notes of the roll's list drawn once into an image of their own and blitted on later paints,
// while the note and every view input of its drawing stay the same.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/notes/RollPaintStart.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "pianoroll/paint/RollGridDraw.h"
#include "pianoroll/paint/notes/RollNoteShapes.h"
#include "pianoroll/paint/notes/RollSpriteThreads.h"
#include "pianoroll/paint/notes/RollStandInFill.h"
#include "model/ParallelChunks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>

namespace tq
{

namespace
{
using Pixel = juce::PixelARGB;

// Smallest box of pixels with any alpha; empty when none. False when a border pixel is covered,
// which means the drawing may have reached past the image.
bool coveredBounds (const juce::Image& image, juce::Rectangle<int>& bounds)
{
    const juce::Image::BitmapData bd (image, juce::Image::BitmapData::readOnly);
    const int w = bd.width, h = bd.height;
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
    {
        // Only the empty ends of a row are read, from each side.
        const auto* row = reinterpret_cast<const Pixel*> (bd.getLinePointer (y));
        int first = 0;
        while (first < w && row[first].getAlpha() == 0)
            ++first;
        if (first == w)
            continue;
        int last = w - 1;
        while (row[last].getAlpha() == 0)
            --last;
        if (y == 0 || y == h - 1 || first == 0 || last == w - 1)
            return false;
        x0 = std::min (x0, first);
        x1 = std::max (x1, last);
        y0 = std::min (y0, y);
        y1 = y;
    }
    bounds = x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    return true;
}

// Range of the note's curve offsets (semitones), handles included.
void curveOffsetRange (const NoteData& note, double& lo, double& hi)
{
    lo = hi = 0.0;
    const auto take = [&] (double v) {
        if (std::isfinite (v))
            lo = std::min (lo, v), hi = std::max (hi, v);
    };
    for (const auto& p : note.PP)
    {
        take (p.p);
        take (p.p + p.hiy);
        take (p.p + p.hoy);
    }
    for (const auto& seg : note.LFO)
        for (const auto& p : seg.GP)
        {
            take (p.v);
            take (p.v + p.hiy);
            take (p.v + p.hoy);
        }
}
// A note whose image is not drawn yet, in its body colour: the body box, or a band of the
// curve's stroke width straight through its pitch points, as whole-pixel steps about 2 px wide
// (whole-pixel boxes are the renderer's cheapest fill).
void drawNoteStandIn (PianoRollEditor& roll, juce::Graphics& g, const NoteData& note, bool selected, float x, float y, float w,
                      StandInBoxes* boxes)
{
    if (note.ghosted && roll.isPlaying() && AppSettings::getInstance().hideGhostsDuringPlayback)
        return;
    const float rowH = roll.getRowHeight();
    const auto colour = selected ? roll.getNoteSelectionColour (note)
                        : note.customCol ? juce::Colour (note.colA) : roll.getDefaultNoteColour();
    g.setColour (colour.withMultipliedAlpha (roll.getNoteAlpha (note, selected)));
    StandInFill fill (g, boxes);
    if (note.PP.empty())
    {
        fill.fill (juce::Rectangle<float> (x, y + 2.0f, w, rowH - 4.0f).toNearestInt());
        return;
    }
    float lineRowH = rowH;
    if (roll.isEdoGridActive())
        lineRowH = std::min (rowH, static_cast<float> (roll.getEdoStepSemitones()) * rowH);
    const float half = 0.5f * curveStrokeWidth (note, lineRowH, roll.noteWidthFactor);
    const auto place = NotePlace::at (x, y, w, rowH, note.getExactPitch());
    auto& points = roll.noteLayer.deferral.points;
    points.clear();
    for (int i = 0; i < static_cast<int> (note.PP.size()); ++i)
    {
        const auto p = roll.pitchPointPosition (note, place, i);
        if (std::isfinite (p.x) && std::isfinite (p.y) && std::abs (p.x) < 1.0e6f && std::abs (p.y) < 1.0e6f)
            points.push_back (p);
    }
    if (points.empty() || ! (half > 0.0f))
        return;
    const int last = static_cast<int> (points.size()) - 1;
    const float span = points.back().x - points.front().x;
    const int steps = std::clamp (static_cast<int> (std::lround (span / 2.0f)), 1, std::max (1, last));
    for (int k = 0; k < steps; ++k)
    {
        const int i0 = k * last / steps, i1 = (k + 1) * last / steps;
        float lo = points[static_cast<size_t> (i0)].y, hi = lo;
        for (int i = i0; i <= i1; ++i)
            lo = std::min (lo, points[static_cast<size_t> (i)].y), hi = std::max (hi, points[static_cast<size_t> (i)].y);
        const float x0 = k == 0 ? points.front().x - half : points[static_cast<size_t> (i0)].x;
        const float x1 = k == steps - 1 ? points.back().x + half : points[static_cast<size_t> (i1)].x;
        fill.fill (juce::Rectangle<float>::leftTopRightBottom (x0, lo - half, x1, hi + half).toNearestIntEdges());
    }
}

// The note as a stand-in of the paint: its quiet markers wait for its image. With boxes, its
// boxes are kept there.
void standInForImage (PianoRollEditor& roll, juce::Graphics& g, const NoteData& note, bool selected, float x, float y, float w,
                      StandInBoxes* boxes = nullptr)
{
    auto& deferral = roll.noteLayer.deferral;
    for (size_t k = 0; k < note.LFO.size(); ++k)
        roll.noteDraw.lfoBandTop.erase (RollNoteDrawState::lfoBandKey (note.id, static_cast<int> (k)));
    roll.noteLayer.blits.flushFor (g);
    drawNoteStandIn (roll, g, note, selected, x, y, w, boxes);
    deferral.waiting.insert (&note);
    ++deferral.standIns;
}

double millisecondsSince (std::int64_t ticks)
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - ticks) * 1000.0;
}

// Where a note's image goes and what it is keyed on.
struct SpritePlace
{
    float x = 0.0f, y = 0.0f, w = 0.0f;
    int ax = 0, ay = 0;  // the anchor pixel
    NoteSpriteCache::Key key;
};

// False when the note is not drawn through an image.
bool placeSprite (PianoRollEditor& roll, const juce::Graphics& g, const NoteData& note, bool selected, SpritePlace& p)
{
    auto& sc = roll.noteSprites;
    if (spriteThreadDrawing != nullptr || ! sc.enabled || sc.rendering || note.chop || roll.rowsFolded
        || roll.noteLayer.deferral.crowded)
        return false;
    // Designs read from a lane are drawn directly; a relative-pitch gradient's images are
    // dropped whenever the notes' pitch range changes.
    if (note.exprCol == 7)
        return false;
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        return false;

    p.x = roll.beatToX (note.start);
    p.y = roll.pitchToY (note.getExactPitch());
    p.w = roll.getPixelsPerBeat() * static_cast<float> (note.len);
    const auto content = roll.getRollContentArea();
    // Only notes the view does not cut: the drawing samples and places labels by the view edges.
    if (! std::isfinite (p.x) || ! std::isfinite (p.y) || p.x < content.getX() || p.x + p.w > content.getRight())
        return false;
    if (! (std::abs (p.x) < 1.0e6f) || ! (std::abs (p.y) < 1.0e6f))
        return false;

    // The note is drawn at its position rounded to a quarter pixel from an integer anchor.
    const auto anchor = [] (float v, int& pixel, std::uint8_t& quarter) {
        const float f = std::floor (v);
        int q = static_cast<int> (std::lround ((v - f) * 4.0f));
        pixel = static_cast<int> (f) + q / 4;
        quarter = static_cast<std::uint8_t> (q % 4);
    };
    auto& key = p.key;
    key = {};
    anchor (p.x, p.ax, key.phaseX);
    anchor (p.y, p.ay, key.phaseY);

    // The layer's paint has brought the view key up to date for all its notes.
    key.view = roll.noteLayer.deferral.active ? sc.view : roll.noteSpriteViewKey();
    if (key.view != sc.view)
    {
        sc.clear();
        sc.view = key.view;
    }
    key.selected = selected;
    if (selected && note.PP.empty())
        std::tie (key.holdLeft, key.holdRight) = roll.getSelectionHolds (note);
    // Brings the notes' pitch range up to date first: a changed range drops the images.
    if (note.exprCol == 3 && ! roll.exprPitchGlobal)
        roll.makeNoteGradientContext (note);
    if (noteLabelShown (roll, note, p.x, p.w))
        key.label = static_cast<std::uint64_t> ((roll.isEdoGridActive() ? roll.formatPitchLabel (note.getExactPitch())
                                                                         : roll.getPitchRowLabel (note.nn))
                                                    .hashCode64());
    return true;
}

// Same storage (or both empty): a list the move copied along with the note.
template <typename List>
bool sameList (const List& a, const List& b)
{
    return a.size() == b.size() && (a.empty() || a.data() == b.data());
}

// True when b draws as a with only its place changed: every field of the note but its start and
// number is the same, its lists shared. A design coloured by pitch is drawn again.
bool onlyPlaceDiffers (const NoteData& a, const NoteData& b)
{
    return a.id == b.id && a.exprCol != 3 && ! a.chop && ! b.chop && a.mp == b.mp && a.len == b.len && a.vel == b.vel
           && a.relVel == b.relVel && a.prEd == b.prEd && a.slEd == b.slEd && a.paEd == b.paEd && a.endOverride == b.endOverride
           && a.curveOrigin == b.curveOrigin && a.ghosted == b.ghosted && a.solo == b.solo && a.customCol == b.customCol
           && a.colA == b.colA && a.colB == b.colB && a.och == b.och && a.desDef == b.desDef && a.exprCol == b.exprCol
           && a.exprGrad == b.exprGrad && a.exprCCLane == b.exprCCLane && a.lineW == b.lineW && a.sgrp == b.sgrp
           && a.captured == b.captured && a.curvesChanged == b.curvesChanged && a.opac == b.opac && a.ptColSet == b.ptColSet
           && a.ptCol == b.ptCol && sameList (a.PP, b.PP) && sameList (a.PressP, b.PressP) && sameList (a.SlideP, b.SlideP)
           && sameList (a.PanP, b.PanP) && sameList (a.ExprGS, b.ExprGS) && sameList (a.LFO, b.LFO)
           && sameList (a.ExprLFO, b.ExprLFO);
}

// The image of an earlier version of the note, drawn with the same key, handed on to the note
// when only its place changed; null when there is none. `shapeSeen` tells whether an earlier
// version of the same shape was painted (at another quarter pixel, selected or not).
NoteSpriteCache::Entry* adoptMovedImage (PianoRollEditor& roll, const NoteData& note, const NoteSpriteCache::Key& key,
                                         bool& shapeSeen)
{
    auto& sc = roll.noteSprites;
    const auto* versions = sc.versionsOf (note.id);
    if (versions == nullptr)
        return nullptr;
    for (const auto* earlier : *versions)
    {
        if (earlier == &note)
            continue;
        const auto it = sc.entries.find (earlier);
        if (it == sc.entries.end() || it->second.note == nullptr || ! onlyPlaceDiffers (*it->second.note, note))
            continue;
        const auto& e = it->second;
        shapeSeen = shapeSeen || e.key.view == key.view || (e.seen && e.seenKey.view == key.view);
        if (e.direct || ! (e.key == key))
            continue;
        auto owner = roll.findSharedNote (&note);
        if (owner == nullptr)
            return nullptr;
        return &sc.move (earlier, &note, std::move (owner));
    }
    return nullptr;
}

// Estimated area of the image from the anchor: glow and shadows, and for curves and ribbons
// their swing and stroke. Empty when the note is drawn directly instead.
juce::Rectangle<int> spriteArea (const NoteData& note, float rowH, float w)
{
    double lo = 0.0, hi = 0.0;
    curveOffsetRange (note, lo, hi);
    const bool plain = note.PP.empty() && ! hasWidthSourceCurve (note, AppSettings::getInstance().assignWidthSource);
    const float pad = plain ? 8.0f : rowH + 8.0f;
    const auto area = juce::Rectangle<float>::leftTopRightBottom (-pad, static_cast<float> (-hi) * rowH - pad, w + pad + 12.0f,
                                                                  rowH + static_cast<float> (-lo) * rowH + pad + 12.0f)
                          .getSmallestIntegerContainer();
    if (area.isEmpty() || static_cast<double> (area.getWidth()) * area.getHeight() > NoteSpriteCache::maxPixels)
        return {};
    return area;
}

// The note drawn by drawNoteBody into an image of area (from the anchor).
juce::Image drawSpriteImage (PianoRollEditor& roll, const NoteData& note, const SpritePlace& p, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics sg (image);
    sg.setOrigin ({ -(p.ax + area.getX()), -(p.ay + area.getY()) });
    const float dx = static_cast<float> (p.ax) + p.key.phaseX * 0.25f - p.x;
    const float dy = static_cast<float> (p.ay) + p.key.phaseY * 0.25f - p.y;
    if (dx != 0.0f || dy != 0.0f)
        sg.addTransform (juce::AffineTransform::translation (dx, dy));
    roll.drawNoteBody (sg, note, p.key.selected);
    return image;
}

// What is kept of a drawn image: its pieces, or direct when the drawing reached its border.
struct SpriteCut
{
    SpritePieces image;
    juce::Point<int> offset;
    bool direct = false;
};

SpriteCut cutSprite (const juce::Image& image, juce::Rectangle<int> area)
{
    SpriteCut c;
    juce::Rectangle<int> covered;
    if (! coveredBounds (image, covered))
        c.direct = true;
    else if (! covered.isEmpty())
    {
        c.image = SpritePieces::cut (image, covered);
        c.offset = area.getPosition() + covered.getPosition();
    }
    return c;
}

} // namespace

bool noteMarkersQuiet (const PianoRollEditor& roll, const NoteData& note)
{
    const auto& pm = roll.pointMarks;
    if (note.id == roll.focusedNoteId || roll.selectedNoteIds.count (note.id) > 0 || pm.hoveredPoint.first == note.id
        || (pm.lfoGenerator.open && pm.lfoGenerator.noteId == note.id))
        return false;
    const auto firstPoint = roll.selectedPoints.lower_bound ({ note.id, std::numeric_limits<int>::min() });
    return firstPoint == roll.selectedPoints.end() || firstPoint->first != note.id;
}

namespace
{
// The inputs of a note's marker image: markers are stamped at whole pixels from the note's
// position (x, y), so its fraction is part of the key. Never 0.
std::uint64_t markerImageKey (const PianoRollEditor& roll, float x, float y, const NoteMarkerMetrics& m, bool soloActive)
{
    GridKeyHash h;
    h.add (roll.noteSprites.view);
    h.add (x - std::floor (x));
    h.add (y - std::floor (y));
    h.add (m.rowH);
    h.add (m.ppb);
    h.add (roll.pitchPointSize);
    h.add (static_cast<int> (AppSettings::getInstance().showPitchPoints));
    h.add (static_cast<int> (roll.pointMarks.accent2Colouring));
    h.add (static_cast<int> (soloActive));
    h.add (static_cast<int> (roll.tool == kToolPoint));
    return std::max<std::uint64_t> (h.get(), 1);
}

// The note's quiet markers drawn into an image, stamped at the whole pixel (ox, oy); direct when
// their estimated area is too large or the drawing reached its border.
SpriteCut drawMarkerImage (PianoRollEditor& roll, const NoteData& note, const NoteMarkerMetrics& m, bool soloActive,
                           float w, int ox, int oy)
{
    SpriteCut c;
    double lo = 0.0, hi = 0.0;
    curveOffsetRange (note, lo, hi);
    const float rowH = m.rowH;
    const float pad = m.markerScale * roll.pitchPointSize + 12.0f;
    const auto area = juce::Rectangle<float>::leftTopRightBottom (-pad, static_cast<float> (-hi) * rowH - pad, w + pad,
                                                                  rowH + static_cast<float> (-lo) * rowH + pad)
                          .getSmallestIntegerContainer();
    if (area.isEmpty() || static_cast<double> (area.getWidth()) * area.getHeight() > NoteSpriteCache::maxPixels)
    {
        c.direct = true;
        return c;
    }
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics mg (image);
        mg.setOrigin ({ -(ox + area.getX()), -(oy + area.getY()) });
        roll.drawPitchPoints (mg, note, m, soloActive);
    }
    return cutSprite (image, area);
}

// Keeps a note's marker image in its entry.
void keepMarkers (NoteSpriteCache& sc, NoteSpriteCache::Entry& e, std::uint64_t key, SpriteCut&& cut)
{
    e.markersKey = key;
    e.markers = {};
    e.markersDirect = cut.direct;
    if (cut.direct || ! cut.image.isValid())
        return;
    e.markers = std::move (cut.image);
    e.markersOffset = cut.offset;
    sc.grow (e, e.markers.pixels() * sizeof (Pixel));
}

// An image drawn by a helper thread, handed back to the message thread, with the image of the
// note's quiet markers when markersKey is set.
struct HelperSprite
{
    const NoteData* note = nullptr;
    NotePtr owner;
    SpritePlace place;
    juce::Rectangle<int> area;
    bool drawn = false, decorated = false;
    SpriteCut cut;
    std::vector<std::pair<int, float>> lfoTops;
    std::uint64_t markersKey = 0;
    SpriteCut markers;
};

// Notes whose drawing only reads the roll (gradients and ribbon samples go to the helper's
// scratch): no text, as the framework's glyph cache is not shared safely.
bool drawableOnHelper (const PianoRollEditor& roll, const NoteData& note, float x, float w)
{
    return ! note.chop && ! noteLabelShown (roll, note, x, w);
}
} // namespace

std::uint64_t PianoRollEditor::noteSpriteViewKey() const
{
    // Every roll-wide input of drawNoteBody; a note's own fields are covered by its identity.
    const auto& settings = AppSettings::getInstance();
    const auto& theme = getTheme();
    const auto& skin = theme.getCurrentSkin();
    GridKeyHash h;
    h.add (getRowHeight());
    h.add (keyedPixelsPerBeat());
    h.add (settings.getUiScale());
    h.add (static_cast<std::uint64_t> (skin.name.hashCode64()));
    h.add (static_cast<int> (theme.isLightSkin()));
    h.add (static_cast<std::uint64_t> (skin.note));
    h.add (static_cast<std::uint64_t> (skin.accent));
    h.add (static_cast<std::uint64_t> (getDefaultNoteColour().getARGB()));
    h.add (static_cast<std::uint64_t> (getThemeSelectionColour().getARGB()));
    h.add (static_cast<int> (settings.hideGhostsDuringPlayback));
    h.add (settings.assignWidthSource);
    h.add (settings.noteShading);
    h.add (settings.noteShadingDepth);
    h.add (settings.bentNoteShading);
    h.add (static_cast<int> (isPlaying()));
    h.add (static_cast<int> (uiClean));
    h.add (static_cast<std::uint64_t> (linkTint.getARGB()));
    h.add (static_cast<int> (isEdoGridActive()));
    h.add (isEdoGridActive() ? getEdoStepSemitones() : 0.0);
    h.add (noteWidthFactor);
    h.add (static_cast<int> (exprPitchGlobal));
    h.add (exprPitchMin);
    h.add (exprPitchMax);
    h.add (noteDraw.lfoGeneratorNoteId);
    h.add (noteDraw.lfoGeneratorSegment);
    return h.get();
}

float PianoRollEditor::keyedPixelsPerBeat() const
{
    const float ppb = getPixelsPerBeat();
    const auto& alias = noteLayer.scaleAlias;
    return ppb == alias.from ? alias.to : ppb;
}

float PianoRollEditor::keyedBeatZeroX() const
{
    const float ppb = getPixelsPerBeat(), keyed = keyedPixelsPerBeat();
    if (ppb == keyed)
        return beatToX (0.0);
    return static_cast<float> (keyboardWidth) + static_cast<float> (-static_cast<double> (viewStartBeat) * static_cast<double> (keyed));
}

NotePtr PianoRollEditor::findSharedNote (const NoteData* note)
{
    auto& sc = noteSprites;
    const auto view = noteCache.get();
    if (sc.indexStorage != view.storage() || sc.indexSize != view.size() || sc.indexVersion != cacheVersion)
    {
        sc.index.clear();
        sc.index.reserve (view.size());
        for (size_t i = 0; i < view.size(); ++i)
            sc.index.emplace (&view[i], i);
        sc.indexStorage = view.storage();
        sc.indexSize = view.size();
        sc.indexVersion = cacheVersion;
    }
    const auto it = sc.index.find (note);
    if (it == sc.index.end())
        return nullptr;
    auto owner = noteCache.sharedAt (it->second);
    return owner.get() == note ? owner : nullptr;
}

bool PianoRollEditor::drawNoteSprite (juce::Graphics& g, const NoteData& note, bool selected)
{
    auto& sc = noteSprites;
    SpritePlace place;
    if (! placeSprite (*this, g, note, selected, place))
        return false;
    const auto& key = place.key;
    const float x = place.x, y = place.y, w = place.w;
    const int ax = place.ax, ay = place.ay;

    auto* e = sc.find (&note);
    bool shapeSeen = false;
    if (e == nullptr)
        e = adoptMovedImage (*this, note, key, shapeSeen);
    if (e == nullptr || ! (e->key == key))
    {
        auto owner = e != nullptr ? e->note : findSharedNote (&note);
        if (owner == nullptr)
            return false;
        // While the layer is drawn, images are drawn at once until the paint has spent its budget
        // on them (timed from its first image: the notes that already have theirs come first, the
        // ones drawn next follow them), then the note is drawn as a stand-in and the roll
        // repaints. While the cache drops images for memory, notes are drawn in full (the images
        // would not all fit).
        auto& deferral = noteLayer.deferral;
        const bool deferring = deferral.enabled && deferral.active && ! deferral.crowded && sc.evictions == deferral.evictionsAtStart;
        if (deferring && deferral.builtThisPaint > 0 && millisecondsSince (deferral.startTicks) >= deferral.paintBudgetMs())
        {
            if (deferral.waiting.empty())
                deferral.imagesMs = millisecondsSince (deferral.startTicks);
            standInForImage (*this, g, note, selected, x, y, w);
            return true;
        }
        if (deferring && deferral.builtThisPaint++ == 0)
            deferral.startTicks = juce::Time::getHighResolutionTicks();
        // Otherwise a note is drawn into an image the second time it is painted unchanged (or
        // moved), so a paint after a zoom costs no more than drawing directly.
        else if (! shapeSeen && (e == nullptr || ! e->seen || ! (e->seenKey == key)))
        {
            if (e == nullptr)
            {
                e = &sc.insert (&note, std::move (owner));
                sc.account (*e, sizeof (NoteData));
            }
            e->seen = true;
            e->seenKey = key;
            return false;
        }

        const auto area = spriteArea (note, getRowHeight(), w);
        auto& entry = sc.insert (&note, std::move (owner));
        entry.key = key;
        if (area.isEmpty())
        {
            entry.direct = true;
            sc.account (entry, sizeof (NoteData));
            return false;
        }

        for (size_t k = 0; k < note.LFO.size(); ++k)
            noteDraw.lfoBandTop.erase (RollNoteDrawState::lfoBandKey (note.id, static_cast<int> (k)));

        // Handles follow the pointer and the point selection: drawn live after the image.
        sc.rendering = true;
        sc.decorated = false;
        const auto image = drawSpriteImage (*this, note, place, area);
        sc.rendering = false;
        entry.decorated = sc.decorated;
        ++sc.drawn;

        auto cut = cutSprite (image, area);
        if (cut.direct)
        {
            entry.direct = true;
            sc.account (entry, sizeof (NoteData));
            return false;
        }
        entry.image = std::move (cut.image);
        entry.offset = cut.offset;
        for (size_t k = 0; k < note.LFO.size(); ++k)
        {
            const auto it = noteDraw.lfoBandTop.find (RollNoteDrawState::lfoBandKey (note.id, static_cast<int> (k)));
            if (it != noteDraw.lfoBandTop.end())
                entry.lfoTops.emplace_back (static_cast<int> (k), it->second - y);
        }
        sc.account (entry, sizeof (NoteData) + entry.image.pixels() * sizeof (Pixel));
        e = sc.find (&note);
        if (e == nullptr)
            return false;
    }
    else
    {
        for (const auto& [k, top] : e->lfoTops)
        {
            if (noteDraw.lfoBandTop.size() > RollNoteDrawState::maxLfoBandTops)
                noteDraw.lfoBandTop.clear();
            noteDraw.lfoBandTop[RollNoteDrawState::lfoBandKey (note.id, k)] = top + y;
        }
    }
    if (e->direct)
        return false;

    ++sc.blitted;
    noteLayer.blits.draw (g, e->image, ax + e->offset.x, ay + e->offset.y);
    if (e->decorated)
        drawPitchPointHandles (g, note, selected);
    return true;
}

void drawPitchPointsThroughImage (PianoRollEditor& roll, juce::Graphics& g, const NoteData& note,
                                  const NoteMarkerMetrics& m, bool soloActive)
{
    auto& sc = roll.noteSprites;
    const auto direct = [&] { roll.drawPitchPoints (g, note, m, soloActive); };
    if (! sc.enabled || ! roll.noteLayer.deferral.enabled || roll.noteLayer.deferral.crowded || note.PP.empty()
        || roll.rowsFolded || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        return direct();
    const float x = roll.beatToX (note.start), y = roll.pitchToY (note.getExactPitch());
    const float w = m.ppb * static_cast<float> (note.len);
    if (! std::isfinite (x) || ! std::isfinite (y) || ! std::isfinite (w) || ! (std::abs (x) < 1.0e6f)
        || ! (std::abs (y) < 1.0e6f) || x + w < m.content.getX() || x > m.content.getRight())
        return direct();
    if (! noteMarkersQuiet (roll, note))
        return direct();
    // A stand-in's quiet markers wait for its image.
    if (roll.noteLayer.deferral.waiting.count (&note) > 0)
        return;
    // Only beside a current image of the note's body (a note inside the view); the pitch range
    // of a relative-pitch gradient is brought up to date before (a change drops the images).
    if (note.exprCol == 3 && ! roll.exprPitchGlobal)
        roll.makeNoteGradientContext (note);
    auto* e = sc.find (&note);
    if (e == nullptr || e->direct || e->key.view != sc.view || e->markersDirect)
        return direct();

    const auto key = markerImageKey (roll, x, y, m, soloActive);
    const int ox = static_cast<int> (std::floor (x)), oy = static_cast<int> (std::floor (y));
    if (e->markersKey != key)
    {
        keepMarkers (sc, *e, key, drawMarkerImage (roll, note, m, soloActive, w, ox, oy));
        if (e->markersDirect)
            return direct();
    }
    roll.noteLayer.blits.draw (g, e->markers, ox + e->markersOffset.x, oy + e->markersOffset.y);
}

struct NoteSpriteHelpers::Run
{
    static constexpr double kPaceMargin = 1.5;
    // A cold paint's share of the budget, and a stand-in's cost until the paint has measured it.
    static constexpr double kColdShare = 3.5, kStandInMs = 0.003;
    // Stand-in boxes are blended on up to this many threads.
    static constexpr size_t kBoxThreads = 4;
    std::vector<HelperSprite> jobs;
    std::vector<int> jobOf;  // by index of the paint's list; -1: not drawn by the helpers
    NoteMarkerMetrics metrics;
    bool soloActive = false;
    float rowH = 0.0f;
    std::vector<std::unique_ptr<RollNoteDrawState>> scratch;  // made and let go on the message thread
    std::unique_ptr<std::atomic<bool>[]> done;
    std::int64_t start = 0;
    double budget = 0.0;
    // A cold paint: the message thread stands in for every job left as soon as their stand-ins,
    // at their measured cost, and the paint's tail would no longer fit before coldEnd (ms from
    // start); the helpers draw from the back until it meets them.
    bool cold = false;
    double coldEnd = 0.0, tailMs = 0.0;
    double standInTime = 0.0;
    int standInsTimed = 0;
    // When the message thread first stood in for the rest, and what those stand-ins were to cost.
    mutable std::int64_t urgentTicks = 0;
    mutable double urgentStandInsMs = 0.0;
    // The stand-ins' boxes, blended before anything else is drawn (they come before the images).
    StandInBoxes boxes;
    // The jobs not taken yet are [front, back): the message thread takes the front one as a
    // stand-in, a helper the back one to draw.
    std::atomic<std::uint64_t> ends { 0 };
    std::atomic<int> drawnCount { 0 }, working { 0 };
    PianoRollEditor* roll = nullptr;
    std::vector<std::thread> threads;  // helpers past the kept ones
    size_t helpers = 0;
    int built = 0;
    // The kept helper threads; declared last, so they are done before the rest goes.
    std::optional<KeptHelpers> kept;

    static std::uint64_t pack (std::uint64_t front, std::uint64_t back) { return front | (back << 32); }

    // Draws the job's images with the roll only read, on a helper thread.
    void draw (HelperSprite& job, SpriteThreadDrawing& drawing, PianoRollEditor& roll)
    {
        job.drawn = true;
        job.area = spriteArea (*job.note, rowH, job.place.w);
        if (job.area.isEmpty())
            return;
        drawing.decorated = false;
        drawing.scratch->lfoBandTop.clear();
        const auto image = drawSpriteImage (roll, *job.note, job.place, job.area);
        job.decorated = drawing.decorated;
        job.cut = cutSprite (image, job.area);
        for (size_t k = 0; k < job.note->LFO.size(); ++k)
        {
            const auto top = drawing.scratch->lfoBandTop.find (RollNoteDrawState::lfoBandKey (job.note->id, static_cast<int> (k)));
            if (top != drawing.scratch->lfoBandTop.end())
                job.lfoTops.emplace_back (static_cast<int> (k), top->second - job.place.y);
        }
        if (job.markersKey != 0 && ! job.cut.direct)
            job.markers = drawMarkerImage (roll, *job.note, metrics, soloActive, metrics.ppb * static_cast<float> (job.note->len),
                                           static_cast<int> (std::floor (job.place.x)), static_cast<int> (std::floor (job.place.y)));
    }

    // Takes the back job and draws it; false when none is left.
    bool drawBack (SpriteThreadDrawing& drawing, PianoRollEditor& roll)
    {
        auto v = ends.load();
        std::uint64_t front = 0, back = 0;
        do
        {
            front = v & 0xFFFFFFFFu;
            back = v >> 32;
        } while (front < back && ! ends.compare_exchange_weak (v, pack (front, back - 1)));
        if (front >= back)
            return false;
        const auto i = static_cast<size_t> (back - 1);
        spriteThreadDrawing = &drawing;
        draw (jobs[i], drawing, roll);
        spriteThreadDrawing = nullptr;
        done[i].store (true, std::memory_order_release);
        drawnCount.fetch_add (1, std::memory_order_relaxed);
        return true;
    }

    // A helper's loop: the back job while the budget lasts.
    void work (size_t helper, PianoRollEditor& roll)
    {
        SpriteThreadDrawing drawing;
        drawing.scratch = scratch[helper].get();
        while (millisecondsSince (start) < budget && drawBack (drawing, roll))
        {
        }
        working.fetch_sub (1, std::memory_order_release);
    }

    // True when the helpers would not reach job j (the front one, back the first they took)
    // within the budget, or, in a cold paint, before the message thread must stand in for the
    // rest.
    bool beyondHelpers (std::uint64_t j, std::uint64_t back) const
    {
        const double elapsed = millisecondsSince (start);
        if (elapsed >= budget || working.load (std::memory_order_acquire) == 0)
            return true;
        double end = budget;
        if (cold)
        {
            const double standIns = static_cast<double> (back - j) * standInCost();
            end = std::min (end, coldEnd - tailMs - standIns);
            if (elapsed >= end)
            {
                if (urgentTicks == 0)
                {
                    urgentTicks = juce::Time::getHighResolutionTicks();
                    urgentStandInsMs = standIns;
                }
                return true;
            }
        }
        // Their pace is known once each has drawn a few; the ones being drawn count half. It
        // is taken high: a note they would have reached costs a later paint, a stand-in left
        // for the end costs little.
        const int drawn = drawnCount.load (std::memory_order_relaxed);
        if (drawn < 2 * static_cast<int> (helpers))
            return false;
        const double pace = kPaceMargin * (drawn + 0.5 * static_cast<double> (helpers)) / elapsed;
        const double reach = pace * (end - elapsed) + static_cast<double> (helpers);
        return static_cast<double> (back - j) > reach;
    }

    // The message thread's cost of a stand-in: this paint's mean once it has a few, else the last
    // paint's.
    double standInCost() const
    {
        return standInsTimed >= 16 ? standInTime / standInsTimed : kStandInMs;
    }

    // True when the message thread takes job j as a stand-in; false once a helper has it.
    // Until then it draws back jobs itself, as a helper; it draws one before its first stand-in
    // when none is drawn yet, so every paint brings the layer nearer to complete.
    bool takeFront (std::uint64_t j, PianoRollEditor& roll)
    {
        SpriteThreadDrawing drawing;
        drawing.scratch = scratch.back().get();
        for (;;)
        {
            auto v = ends.load();
            const auto back = v >> 32;
            if (j >= back)
                return false;
            if (beyondHelpers (j, back))
            {
                if (drawnCount.load (std::memory_order_relaxed) == 0 && drawBack (drawing, roll))
                    continue;
                if (ends.compare_exchange_strong (v, pack (j + 1, back)))
                    return true;
                continue;
            }
            if (! drawBack (drawing, roll))
                std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    }

    // Keeps a drawn job's images in the cache.
    void keep (PianoRollEditor& roll, HelperSprite& job)
    {
        auto& sc = roll.noteSprites;
        auto& entry = sc.insert (job.note, std::move (job.owner));
        entry.key = job.place.key;
        if (! job.area.isEmpty())
        {
            ++sc.drawn;
            ++built;
        }
        if (job.area.isEmpty() || job.cut.direct)
        {
            entry.direct = true;
            sc.account (entry, sizeof (NoteData));
            return;
        }
        entry.image = std::move (job.cut.image);
        entry.offset = job.cut.offset;
        entry.decorated = job.decorated;
        entry.lfoTops = std::move (job.lfoTops);
        sc.account (entry, sizeof (NoteData) + entry.image.pixels() * sizeof (Pixel));
        if (job.markersKey != 0)
            keepMarkers (sc, entry, job.markersKey, std::move (job.markers));
    }
};

NoteSpriteHelpers::NoteSpriteHelpers (PianoRollEditor& r, const juce::Graphics& g, const std::vector<const NoteData*>& list)
    : roll (r), notes (list)
{
    // Fewer missing images than this are left to the message thread.
    constexpr size_t kFewest = 16, kPerHelper = 8;
    auto& sc = roll.noteSprites;
    auto& deferral = roll.noteLayer.deferral;
    if (! deferral.enabled || ! deferral.active || deferral.crowded || ! (deferral.budgetMs > 0.0) || notes.size() < kFewest)
        return;

    // The notes of the paint that would draw their image now, in paint order; those whose
    // markers the paint stamps from an image get that image too.
    auto r2 = std::make_unique<Run>();
    r2->rowH = roll.getRowHeight();
    const bool markers = ! roll.pointMarks.pointsHidden;
    r2->metrics = roll.getNoteMarkerMetrics();
    r2->soloActive = markers && std::any_of (roll.noteCache.begin(), roll.noteCache.end(), [] (const NoteData& n) { return n.solo; });
    r2->jobOf.assign (notes.size(), -1);
    r2->jobs.reserve (notes.size());
    bool cold = true;  // no note of the paint has its image yet
    for (size_t index = 0; index < notes.size(); ++index)
    {
        const auto* n = notes[index];
        HelperSprite job;
        if (! (n->len > 0.0) || ! placeSprite (roll, g, *n, false, job.place) || ! drawableOnHelper (roll, *n, job.place.x, job.place.w))
            continue;
        auto it = sc.entries.find (n);
        if (it == sc.entries.end())
            if (bool shapeSeen = false; adoptMovedImage (roll, *n, job.place.key, shapeSeen) != nullptr)
                it = sc.entries.find (n);
        if (it != sc.entries.end() && it->second.key == job.place.key)
        {
            cold = false;
            continue;
        }
        job.owner = it != sc.entries.end() ? it->second.note : roll.findSharedNote (n);
        if (job.owner == nullptr)
            continue;
        job.note = n;
        if (markers && ! n->PP.empty() && noteMarkersQuiet (roll, *n))
            job.markersKey = markerImageKey (roll, job.place.x, job.place.y, r2->metrics, r2->soloActive);
        r2->jobOf[index] = static_cast<int> (r2->jobs.size());
        r2->jobs.push_back (std::move (job));
    }
    const size_t count = r2->jobs.size();
    if (count < kFewest)
        return;
    run = std::move (r2);

    const size_t hardware = std::max (1u, std::thread::hardware_concurrency());
    const size_t helpers = std::clamp<size_t> (count / kPerHelper, 1, std::min (kMaxChunks, hardware));
    for (size_t i = 0; i <= helpers; ++i)  // the last one is the message thread's
        run->scratch.push_back (std::make_unique<RollNoteDrawState>());
    run->done = std::make_unique<std::atomic<bool>[]> (count);
    for (size_t i = 0; i < count; ++i)
        run->done[i].store (false, std::memory_order_relaxed);
    run->ends.store (Run::pack (0, count));
    run->start = juce::Time::getHighResolutionTicks();
    // The paint's images share one budget, timed from here: the helpers draw for three times the
    // message thread's own, which is then spent. A cold paint keeps room for what is drawn after
    // its images, as the last one measured it, and for what came before.
    run->budget = 3.0 * deferral.budgetMs;
    // Within the roll's paint the helpers stop by the cold paint's end too (never before one
    // budget), so a paint that completes the layer keeps to the frame a cold one keeps to.
    if (rollPaintStartTicks() != 0)
        run->budget = std::max (deferral.budgetMs, std::min (run->budget, Run::kColdShare * deferral.budgetMs
                                                                             - millisecondsSince (deferral.paintTicks) - deferral.tailMs));
    if (cold)
    {
        run->cold = true;
        run->coldEnd = Run::kColdShare * deferral.budgetMs - millisecondsSince (deferral.paintTicks);
        run->tailMs = deferral.tailMs;
    }
    run->working.store (static_cast<int> (helpers));
    run->roll = &roll;
    run->kept.emplace (helpers, [] (void* r, size_t i) { static_cast<Run*> (r)->work (i, *static_cast<Run*> (r)->roll); }, run.get());
    for (size_t i = run->kept->started(); i < helpers; ++i)
    {
        try
        {
            run->threads.emplace_back ([this, i] { run->work (i, roll); });
        }
        catch (const std::system_error&)
        {
            // No thread to be had: this one draws that helper's share now.
            run->work (i, roll);
        }
    }
    run->helpers = run->kept->started() + run->threads.size();
    // The message thread times its own images from the helpers' start; their images count as
    // the paint's first (one until they are kept).
    deferral.startTicks = run->start;
    deferral.builtThisPaint = 1;
}

size_t noteImageBytesBound (const PianoRollEditor& roll, const std::vector<const NoteData*>& notes)
{
    const float rowH = roll.getRowHeight(), ppb = roll.getPixelsPerBeat();
    size_t bytes = 0;
    for (const auto* n : notes)
    {
        const auto area = spriteArea (*n, rowH, ppb * static_cast<float> (n->len));
        bytes += sizeof (NoteData) + static_cast<size_t> (area.getWidth()) * static_cast<size_t> (area.getHeight()) * sizeof (Pixel);
    }
    return bytes;
}

NoteSpriteHelpers::~NoteSpriteHelpers()
{
    finish();
}

void NoteSpriteHelpers::drawBody (juce::Graphics& g, size_t index)
{
    const auto* note = notes[index];
    const int j = run != nullptr && index < run->jobOf.size() ? run->jobOf[index] : -1;
    if (j < 0)
    {
        if (run != nullptr)
            run->boxes.blend (Run::kBoxThreads);
        return roll.drawNoteBody (g, *note, false);
    }
    auto& job = run->jobs[static_cast<size_t> (j)];
    if (run->takeFront (static_cast<std::uint64_t> (j), roll))
    {
        const auto t0 = juce::Time::getHighResolutionTicks();
        standInForImage (roll, g, *note, false, job.place.x, job.place.y, job.place.w, &run->boxes);
        run->standInTime += millisecondsSince (t0);
        ++run->standInsTimed;
        return;
    }
    while (! run->done[static_cast<size_t> (j)].load (std::memory_order_acquire))
        std::this_thread::sleep_for (std::chrono::microseconds (20));
    run->keep (roll, job);
    job.drawn = false;  // kept
    run->boxes.blend (Run::kBoxThreads);
    roll.drawNoteBody (g, *note, false);
}

int NoteSpriteHelpers::finish()
{
    if (run == nullptr)
        return 0;
    run->boxes.blend (Run::kBoxThreads);
    auto& deferral = roll.noteLayer.deferral;
    // A cold paint's tail is what it draws beyond the stand-ins it had to draw when it stood in
    // for the rest (from the end of its bodies when it never had to).
    if (run->cold)
    {
        const auto standIns = juce::Time::secondsToHighResolutionTicks (run->urgentStandInsMs / 1000.0);
        deferral.imagesEndTicks = run->urgentTicks != 0 ? run->urgentTicks + standIns : juce::Time::getHighResolutionTicks();
    }
    run->kept->wait();
    for (auto& t : run->threads)
        t.join();
    run->threads.clear();
    for (auto& job : run->jobs)
        if (job.drawn)
        {
            run->keep (roll, job);
            job.drawn = false;
        }
    const int built = run->built;
    deferral.builtThisPaint += built - 1;
    run.reset();
    return built;
}

int drawNoteSpritesOnHelpers (PianoRollEditor& roll, const juce::Graphics& g, const std::vector<const NoteData*>& notes)
{
    NoteSpriteHelpers helpers (roll, g, notes);
    return helpers.finish();
}

void drawNoteStandInAt (PianoRollEditor& roll, juce::Graphics& g, const NoteData& note, bool selected, StandInBoxes* boxes)
{
    drawNoteStandIn (roll, g, note, selected, roll.beatToX (note.start), roll.pitchToY (note.getExactPitch()),
                     roll.getPixelsPerBeat() * static_cast<float> (note.len), boxes);
}

} // namespace tq
