// Note strikes: a snapshot of each struck note pops and fades over it for 240 ms with an accent
// glow around its outline, following the note through scrolling and zooming.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// The area a strike repaints: its rectangle popped by 1.13 and grown by 2 px, whole pixels.
juce::Rectangle<int> strikeRepaintArea (juce::Rectangle<float> r)
{
    // 1.13 lies just above the largest scale noteStrikeLookAt reaches, 1.12 for the glow and 1.05
    // for the pop. Raising either there needs a larger factor here, or the rim of the flash is
    // left unpainted or stale.
    const auto scaled = r.withSizeKeepingCentre (r.getWidth() * 1.13f, r.getHeight() * 1.13f).expanded (2.0f);
    return scaled.withWidth (std::max (0.0f, scaled.getWidth())).withHeight (std::max (0.0f, scaled.getHeight()))
        .getSmallestIntegerContainer();
}
} // namespace

// Draws each struck note once into its own image, so the later frames only scale and fade that
// image. The notes are read from noteCache, which must already hold them as they should flash; ids
// not found there are ignored. More than kMaxStruckIds ids give no flash at all, not a shortened
// one.
void PianoRollEditor::addNoteStrikes (const std::vector<int>& ids)
{
    if (! AppSettings::getInstance().deleteAnimation || ids.empty() || ids.size() > static_cast<size_t> (kMaxStruckIds)
        || ! clock->isShowing (*this))
        return;

    // Pointers into noteCache: they hold only while its storage is left alone, so nothing below
    // may change it.
    std::vector<const NoteData*> notes;
    for (const auto& n : noteCache)
        if (std::find (ids.begin(), ids.end(), n.id) != ids.end())
            notes.push_back (&n);
    // The order decides the stagger further down: the flashes run from left to right, and by nn
    // among notes that start together.
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteData* a, const NoteData* b) {
        return a->start != b->start ? a->start < b->start : a->nn < b->nn;
    });
    if (notes.empty())
        return;

    // Counts the notes found, also those skipped below, so the pixel budget is split before it is
    // known how many strikes result.
    const int count = static_cast<int> (notes.size());
    const auto content = getRollContentArea();
    const float height = getHeightF();
    const float clipTop = std::min (height, content.getY());
    const float rowH = getRowHeight(), ppb = getPixelsPerBeat();
    const bool soloActive = std::any_of (noteCache.begin(), noteCache.end(), [] (const NoteData& n) { return n.solo; });
    const double now = clock->highResolutionMs();
    const auto metrics = getNoteMarkerMetrics();
    const bool showPoints = ! pointMarks.pointsHidden;
    int added = 0;

    for (const auto* note : notes)
    {
        const double pitch = note->getExactPitch();
        const float t = pitchToY (pitch);
        const float x = beatToX (note->start), w = ppb * static_cast<float> (note->len);
        if (! std::isfinite (t) || ! std::isfinite (x) || ! std::isfinite (w))
            continue;

        // Extremes of the curve: its points, the rendered LFO curves and 65 samples.
        double lo = 0.0, hi = 0.0;
        // lo and hi start at 0, the note's own pitch, so the span includes it even when the whole
        // curve lies to one side. Non-finite values are left out, as one would spoil the area.
        const auto include = [&] (double v) {
            if (std::isfinite (v))
            {
                lo = std::min (lo, v);
                hi = std::max (hi, v);
            }
        };
        for (const auto& p : note->PP)
            include (p.p);
        for (const auto& region : note->LFO)
            for (const auto& p : region.GP)
                include (p.v);
        // The samples catch a curve that swings past its points between them.
        if (! note->PP.empty() || ! note->LFO.empty())
            for (int k = 0; k <= 64; ++k)
                include (noteCurveValueAt (*note, k / 64.0));
        const float centre = t + rowH * 0.5f;
        const float yLo = centre + pitchSpanToPixels (pitch, lo), yHi = centre + pitchSpanToPixels (pitch, hi);
        const float top = std::min ({ t, yLo, yHi }), bottom = std::max ({ t + rowH, yLo, yHi });
        // Room above and below for the drawn line: with 20 px rows and a line width of 1 or less
        // it is 0.7 * 20 + 10 = 24 px.
        const float m = 0.7f * rowH * std::max (note->lineW > 0.0f ? note->lineW : 1.0f, 1.0f) + 10.0f;

        // Cut to the visible roll, so only what can be seen costs snapshot pixels. A note wholly
        // outside it gets no positive width or height and is skipped.
        const juce::Rectangle<float> areaF = juce::Rectangle<float>::leftTopRightBottom (
            std::max (content.getX(), x - 10.0f), std::max (clipTop, top - m),
            std::min (content.getRight(), x + w + 20.0f), std::min (height, bottom + m));
        if (! (areaF.getWidth() > 0.0f) || ! (areaF.getHeight() > 0.0f))
            continue;
        const auto area = areaF.getSmallestIntegerContainer();
        if (area.getWidth() < 2 || area.getHeight() < 2)
            continue;

        const double k = noteStrikeResolution (count, area.getWidth(), area.getHeight(), physicalPixelScale);
        if (k < 0.5)
            continue;
        const int iw = std::max (1, static_cast<int> (std::ceil (area.getWidth() * k)));
        const int ih = std::max (1, static_cast<int> (std::ceil (area.getHeight() * k)));

        NoteStrike strike;
        strike.snapshot = juce::Image (juce::Image::ARGB, iw, ih, true, juce::SoftwareImageType());
        {
            juce::Graphics sg (strike.snapshot);
            // The shift comes before the scale: the area's corner lands on the image's origin,
            // then roll pixels grow to image pixels. With the corner at x 200 and k = 2, roll x
            // 210 is drawn at image x 20.
            sg.addTransform (juce::AffineTransform::translation (static_cast<float> (-area.getX()), static_cast<float> (-area.getY()))
                                 .scaled (static_cast<float> (k)));
            const bool selected = note->id == focusedNoteId || selectedNoteIds.count (note->id) > 0;
            drawNoteBody (sg, *note, selected);
            if (showPoints)
            {
                sg.setFont (makeJuraMediumFont (9.0f * uiScale()).withExtraKerningFactor (0.01f));
                drawPitchPoints (sg, *note, metrics, false);
            }
        }
        // The edge is about one roll pixel thick, whatever the resolution: k = 2 gives 2 image
        // pixels.
        strike.outline = noteStrikeOutline (strike.snapshot, std::max (1, static_cast<int> (std::lround (k))));
        strike.startBeat = note->start;
        strike.pitch = pitch;
        // The corner is kept relative to the note's start and row top, together with the zoom of
        // this moment, so getNoteStrikeRect can place the image again under another view.
        strike.offsetX = static_cast<float> (area.getX()) - x;
        strike.offsetY = static_cast<float> (area.getY()) - t;
        strike.width = static_cast<float> (area.getWidth());
        strike.height = static_cast<float> (area.getHeight());
        // getNoteStrikeRect divides by these two, hence the lower bound.
        strike.pixelsPerBeat = std::max (0.001f, ppb);
        strike.rowHeight = std::max (0.001f, rowH);
        strike.intensity = soloActive && ! note->solo ? 0.28f : 1.0f;
        // Only strikes really added count, so a skipped note leaves no gap: the third one starts
        // 24 ms after the first.
        strike.startTime = now + kNoteStrikeStaggerMs * added++;
        strike.lastRect = area;
        noteStrikes.push_back (std::move (strike));
    }

    // New strikes are appended, so the oldest stand in front and go first: 100 running plus 64 new
    // drops 36. Their areas are repainted before the erase, while lastRect is still there to tell
    // where they were.
    if (noteStrikes.size() > static_cast<size_t> (kMaxNoteStrikes))
    {
        const auto surplus = noteStrikes.size() - static_cast<size_t> (kMaxNoteStrikes);
        for (size_t i = 0; i < surplus; ++i)
            repaint (noteStrikes[i].lastRect);
        noteStrikes.erase (noteStrikes.begin(), noteStrikes.begin() + static_cast<std::ptrdiff_t> (surplus));
    }
    // A running timer is left alone, since starting it again would restart its countdown.
    if (! noteStrikes.empty() && ! deleteFxTimer.isTimerRunning())
        deleteFxTimer.startTimer (16);
}

// Places the snapshot in the present view: the anchor follows beat and pitch, while offsets and
// size stretch with the zoom. Captured at 100 px per beat and shown at 200, sx is 2, so an offset
// of -10 becomes -20 and the width doubles.
juce::Rectangle<float> PianoRollEditor::getNoteStrikeRect (const NoteStrike& strike) const
{
    const float sx = getPixelsPerBeat() / strike.pixelsPerBeat;
    const float sy = getRowHeight() / strike.rowHeight;
    return { static_cast<float> (keyboardWidth) + static_cast<float> (strike.startBeat - viewStartBeat) * getPixelsPerBeat()
                 + sx * strike.offsetX,
             pitchToY (strike.pitch) + sy * strike.offsetY, sx * strike.width, sy * strike.height };
}

// One animation step: asks for the repaint of every strike and drops those that are over. The
// union with the last area also covers the place a strike has left through scrolling or zooming.
void PianoRollEditor::tickNoteStrikes()
{
    const double now = clock->highResolutionMs();
    for (auto it = noteStrikes.begin(); it != noteStrikes.end();)
    {
        const auto area = strikeRepaintArea (getNoteStrikeRect (*it));
        if (area.isEmpty())
            repaint (it->lastRect);
        else if (it->lastRect.isEmpty())
            repaint (area);
        else
            repaint (area.getUnion (it->lastRect));
        // The repaint is already asked for, so the last frame gets wiped. The time runs from the
        // strike's own start: the 64th of a batch starts at 756 ms and goes at 996 ms.
        if (now - it->startTime >= kNoteStrikeMs)
        {
            it = noteStrikes.erase (it);
            continue;
        }
        it->lastRect = area;
        ++it;
    }
    if (noteStrikes.empty())
        deleteFxTimer.stopTimer();
}

void PianoRollEditor::clearNoteStrikes()
{
    for (const auto& strike : noteStrikes)
        repaint (strike.lastRect);
    noteStrikes.clear();
    deleteFxTimer.stopTimer();
}

void PianoRollEditor::drawNoteStrikeFlashes (juce::Graphics& g)
{
    if (noteStrikes.empty())
        return;
    const auto content = getRollContentArea();
    const float height = getHeightF();
    const float top = std::min (content.getY(), height);
    // Keeps the flashes off what surrounds the roll content, even where a popped snapshot reaches
    // past it.
    const auto clip = juce::Rectangle<float> (content.getX(), top, content.getWidth(), height - top);
    if (clip.isEmpty())
        return;

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (clip.toNearestIntEdges());
    const double now = clock->highResolutionMs();
    const auto glow = noteStrikeGlowColour (getTheme().getAccentColour());

    for (const auto& strike : noteStrikes)
    {
        const auto r = getNoteStrikeRect (strike);
        // 0.07 on each side makes 1.14 times the size, a little more than the glow's largest
        // scale, so no strike is skipped while part of it could still show.
        if (! r.expanded (0.07f * r.getWidth() + 2.0f, 0.07f * r.getHeight() + 2.0f).intersects (clip) || ! strike.snapshot.isValid())
            continue;
        const auto look = noteStrikeLookAt (now - strike.startTime, strike.intensity);
        // Around one step of an 8-bit channel. At intensity 1 this is reached after about 202 ms,
        // and the glow ends with it.
        if (look.opacity <= 0.004f)
            continue;
        const auto centre = r.getCentre();
        // Fits the image to the strike's rectangle first, then scales about that rectangle's
        // centre. The outline has the snapshot's size, so the same placement serves both.
        const auto placed = [&] (float scale) {
            return juce::AffineTransform::scale (r.getWidth() / static_cast<float> (strike.snapshot.getWidth()),
                                                 r.getHeight() / static_cast<float> (strike.snapshot.getHeight()))
                .translated (r.getX(), r.getY())
                .scaled (scale, scale, centre.x, centre.y);
        };

        g.setOpacity (look.opacity);
        g.drawImageTransformed (strike.snapshot, placed (look.popScale));

        if (now >= strike.startTime && look.glowAlpha > 0.0f && strike.outline.isValid())
        {
            // The outline's alpha becomes the clip, so fillAll colours the edge pixels alone. The
            // saved state must end with each strike, or the clips would add up and the next glow
            // would be cut by this one.
            juce::Graphics::ScopedSaveState glowState (g);
            g.reduceClipRegion (strike.outline, placed (look.glowScale));
            g.setColour (glow.withMultipliedAlpha (look.glowAlpha));
            g.fillAll();
        }
    }
    g.setOpacity (1.0f);
}

} // namespace tq
