// Notes of the roll's list drawn once into an image of their own and blitted on later paints,
// while the note and every view input of its drawing stay the same.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "pianoroll/paint/RollGridDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
        const auto* row = reinterpret_cast<const Pixel*> (bd.getLinePointer (y));
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if (row[x].getAlpha() != 0)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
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

juce::Image copyArea (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Image out (juce::Image::ARGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (dst.getLinePointer (y), src.getPixelPointer (area.getX(), area.getY() + y),
                     static_cast<size_t> (area.getWidth()) * sizeof (Pixel));
    return out;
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
} // namespace

std::uint64_t PianoRollEditor::noteSpriteViewKey() const
{
    // Every roll-wide input of drawNoteBody; a note's own fields are covered by its identity.
    const auto& settings = AppSettings::getInstance();
    const auto& theme = getTheme();
    const auto& skin = theme.getCurrentSkin();
    GridKeyHash h;
    h.add (getRowHeight());
    h.add (getPixelsPerBeat());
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

NotePtr PianoRollEditor::findSharedNote (const NoteData* note)
{
    auto& sc = noteSprites;
    const auto view = noteCache.get();
    if (sc.indexStorage != view.storage() || sc.indexSize != view.size() || sc.indexVersion != cacheVersion)
    {
        sc.index.clear();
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
    if (! sc.enabled || sc.rendering || note.chop || rowsFolded)
        return false;
    // Designs read from other notes or from a lane are drawn directly.
    if (note.exprCol == 7 || (note.exprCol == 3 && ! exprPitchGlobal))
        return false;
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        return false;

    const float rowH = getRowHeight(), ppb = getPixelsPerBeat();
    const float x = beatToX (note.start), y = pitchToY (note.getExactPitch());
    const float w = ppb * static_cast<float> (note.len);
    const auto content = getRollContentArea();
    // Only notes the view does not cut: the drawing samples and places labels by the view edges.
    if (! std::isfinite (x) || ! std::isfinite (y) || x < content.getX() || x + w > content.getRight())
        return false;
    if (! (std::abs (x) < 1.0e6f) || ! (std::abs (y) < 1.0e6f))
        return false;

    // The note is drawn at its position rounded to a quarter pixel from an integer anchor.
    const auto anchor = [] (float v, int& pixel, std::uint8_t& quarter) {
        const float f = std::floor (v);
        int q = static_cast<int> (std::lround ((v - f) * 4.0f));
        pixel = static_cast<int> (f) + q / 4;
        quarter = static_cast<std::uint8_t> (q % 4);
    };
    NoteSpriteCache::Key key;
    int ax = 0, ay = 0;
    anchor (x, ax, key.phaseX);
    anchor (y, ay, key.phaseY);

    key.view = noteSpriteViewKey();
    if (key.view != sc.view)
    {
        sc.clear();
        sc.view = key.view;
    }
    key.selected = selected;
    if (selected && note.PP.empty())
        std::tie (key.holdLeft, key.holdRight) = getSelectionHolds (note);
    if (! uiClean)
        key.label = static_cast<std::uint64_t> (
            (isEdoGridActive() ? formatPitchLabel (note.getExactPitch()) : getPitchRowLabel (note.nn)).hashCode64());

    auto* e = sc.find (&note);
    if (e == nullptr || ! (e->key == key))
    {
        auto owner = e != nullptr ? e->note : findSharedNote (&note);
        if (owner == nullptr)
            return false;
        // A note is drawn into an image the second time it is painted unchanged, so a paint after
        // a zoom costs no more than drawing directly.
        if (e == nullptr || ! e->seen || ! (e->seenKey == key))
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

        // Estimated area from the anchor: glow and shadows, and for curves and ribbons their swing and stroke.
        double lo = 0.0, hi = 0.0;
        curveOffsetRange (note, lo, hi);
        const bool plain = note.PP.empty() && ! hasWidthSourceCurve (note, AppSettings::getInstance().assignWidthSource);
        const float pad = plain ? 8.0f : rowH + 8.0f;
        const auto area = juce::Rectangle<float>::leftTopRightBottom (-pad, static_cast<float> (-hi) * rowH - pad,
                                                                      w + pad + 12.0f,
                                                                      rowH + static_cast<float> (-lo) * rowH + pad + 12.0f)
                              .getSmallestIntegerContainer();
        auto& entry = sc.insert (&note, std::move (owner));
        entry.key = key;
        if (area.isEmpty() || static_cast<double> (area.getWidth()) * area.getHeight() > NoteSpriteCache::maxPixels)
        {
            entry.direct = true;
            sc.account (entry, sizeof (NoteData));
            return false;
        }

        for (size_t k = 0; k < note.LFO.size(); ++k)
            noteDraw.lfoBandTop.erase (RollNoteDrawState::lfoBandKey (note.id, static_cast<int> (k)));

        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics sg (image);
            sg.setOrigin ({ -(ax + area.getX()), -(ay + area.getY()) });
            const float dx = static_cast<float> (ax) + key.phaseX * 0.25f - x;
            const float dy = static_cast<float> (ay) + key.phaseY * 0.25f - y;
            if (dx != 0.0f || dy != 0.0f)
                sg.addTransform (juce::AffineTransform::translation (dx, dy));
            // Handles follow the pointer and the point selection: drawn live after the image.
            sc.rendering = true;
            sc.decorated = false;
            drawNoteBody (sg, note, selected);
            sc.rendering = false;
        }
        entry.decorated = sc.decorated;
        ++sc.drawn;

        juce::Rectangle<int> covered;
        if (! coveredBounds (image, covered))
        {
            entry.direct = true;
            sc.account (entry, sizeof (NoteData));
            return false;
        }
        if (! covered.isEmpty())
        {
            entry.image = copyArea (image, covered);
            entry.offset = area.getPosition() + covered.getPosition();
        }
        for (size_t k = 0; k < note.LFO.size(); ++k)
        {
            const auto it = noteDraw.lfoBandTop.find (RollNoteDrawState::lfoBandKey (note.id, static_cast<int> (k)));
            if (it != noteDraw.lfoBandTop.end())
                entry.lfoTops.emplace_back (static_cast<int> (k), it->second - y);
        }
        sc.account (entry, sizeof (NoteData) + static_cast<size_t> (covered.getWidth() * covered.getHeight()) * sizeof (Pixel));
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
    if (e->image.isValid())
    {
        // Images are drawn at the context's opacity: blit at full opacity, then restore.
        juce::Graphics::ScopedSaveState save (g);
        g.setOpacity (1.0f);
        g.drawImageAt (e->image, ax + e->offset.x, ay + e->offset.y);
    }
    if (e->decorated)
        drawPitchPointHandles (g, note, selected);
    return true;
}

} // namespace tq
