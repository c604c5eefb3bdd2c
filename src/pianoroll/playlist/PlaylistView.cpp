// The playlist view's state, geometry and drawing.

#include "pianoroll/playlist/PlaylistView.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Draws the arrangement and keeps the mapping between beats and view pixels that the drawing rests
// on. A paint goes from back to front: ruler, track rows with their clips, drop outline, pattern
// column, then the song position. While drawing, it records where clips, pattern rows and arm
// toggles landed, so those rectangles describe the last paint and must be rebuilt with it. Two
// unit systems meet here: the pattern column is drawn in unscaled units under a transform, the
// rest directly in view pixels. Scroll, zoom and column width all feed one beat conversion, which
// the clip previews share.
juce::Colour darker (juce::Colour c, float a) { return c.darker (a); }
juce::Colour brighter (juce::Colour c, float a) { return c.brighter (a); }

juce::String clipLabel (const PatternClip& clip, const Pattern* pattern)
{
    // The clip's own name wins, then the pattern's, then a fixed word when the pattern can't be
    // found. An unnamed clip with a take on a pattern called Bass reads "[T] Bass".
    juce::String text = ! clip.name.empty() ? juce::String (clip.name)
                        : pattern != nullptr ? juce::String (pattern->name)
                                             : juce::String ("Clip");
    return clip.hasTake ? "[T] " + text : text;
}

} // namespace

PlaylistView::PlaylistView()
{
    // Opaque means JUCE paints nothing behind this view, so paint() has to cover the whole area;
    // its fillAll does that before any early return.
    setOpaque (true);
    repaint();
}

PlaylistView::~PlaylistView()
{
    // The field's callbacks capture this view. Resetting here empties the pointer before the field
    // is deleted, so a focus loss during deletion no longer matches the open field, and the other
    // members still exist at that point.
    renameEditor.reset();
}

float PlaylistView::columnScale() const noexcept
{
    return getUiScaleFactor();
}

float PlaylistView::beatToX (double beat) const noexcept
{
    // Beat scrollBeat sits exactly on the right edge of the pattern column. With scrollBeat 4, 24
    // pixels per beat and a 128 pixel column, beat 6 lands at 2 * 24 + 128 = 176.
    return static_cast<float> ((beat - scrollBeat) * pixelsPerBeat + columnWidth());
}

double PlaylistView::xToBeat (float x) const noexcept
{
    // Exact inverse of beatToX, so the two must change together. pixelsPerBeat has to stay above
    // zero. An x left of the column edge gives a beat before scrollBeat, which may be negative.
    return (x - columnWidth()) / pixelsPerBeat + scrollBeat;
}

void PlaylistView::clampScroll()
{
    // The scroll limit follows the end of the last clip on any track, but never less than 16
    // beats, so an empty arrangement can still be scrolled.
    double end = 0.0;
    if (patternList != nullptr)
        for (const auto& track : patternList->tracks)
            for (const auto& clip : track.clips)
                end = std::max (end, clip.start + clip.len);
    end = std::max (end, 16.0);
    // The finite test is needed as well, because a NaN compares false with everything and would
    // slip past the range check.
    if (scrollBeat < 0.0 || ! std::isfinite (scrollBeat))
    {
        scrollBeat = 0.0;
        return;
    }
    const double visible = std::max (getWidth() - static_cast<double> (columnWidth()), 1.0) / pixelsPerBeat;
    // Leaves up to half a view of room past the point 8 beats after the end. With 600 visible
    // pixels at 24 per beat the view spans 25 beats; an end of 16 then allows scrolling to 16 + 8
    // - 12.5 = 11.5. The inner maximum keeps the limit from going negative when the view is wider
    // than the song.
    scrollBeat = std::min (scrollBeat, std::max (end + 8.0 - visible * 0.5, 0.0));
}

void PlaylistView::setPlayheadBeat (double beat)
{
    // Movements too small to see cause no repaint.
    if (std::abs (beat - playheadBeat) < 1.0e-6)
        return;
    // Repaints only a strip 7 pixels wide centred on the line, so a moving song position doesn't
    // redraw the whole arrangement.
    const auto column = [this] (double b)
    { repaint (static_cast<int> (std::floor (beatToX (b))) - 3, 0, 7, getHeight()); };
    // The old strip must be invalidated before playheadBeat is overwritten, or the previous line
    // would stay on screen. A negative beat means no line was drawn.
    if (playheadBeat >= 0.0)
        column (playheadBeat);
    playheadBeat = beat;
    column (playheadBeat);
}

int PlaylistView::openPatternId() const
{
    // -1 stands for no open pattern, also when no callback is set.
    return getOpenPatternId ? getOpenPatternId() : -1;
}

void PlaylistView::paint (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const auto background = theme.getCurrentSkin().getCustomOrBackground();
    // The background's brightness decides between two sets of shades; the flag is handed on to the
    // column and the previews so they all agree.
    const bool light = background.getBrightness() > 0.5f;
    const auto text = juce::Colour (light ? 0xff1b2430 : 0xffcbd5e1);
    const auto faint = text.withAlpha (0.45f);
    const auto grid = light ? darker (background, 0.22f) : brighter (background, 0.55f);
    const auto accent = theme.getAccentColour();
    const auto accent2 = theme.getAccent2Colour();
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());

    g.fillAll (background);
    // Rebuilt from the clips drawn below. A clip scrolled out of view has no entry, so code that
    // looks one up must cope with finding nothing.
    clipRects.clear();

    // ruler
    g.setColour (light ? darker (background, 0.06f) : darker (background, 0.35f));
    g.fillRect (0.0f, 0.0f, w, kRulerHeight);
    g.setColour (grid);
    g.drawHorizontalLine (17, columnWidth(), w);
    {
        // Bars are 4 beats long. The range is one bar wider on either side than the visible part,
        // and the test on x drops what falls outside. At scroll beat 10 it starts at floor(2.5) -
        // 1 = 1.
        const int first = std::max (static_cast<int> (std::floor (xToBeat (columnWidth()) / 4.0)) - 1, 0);
        const int last = static_cast<int> (std::ceil (xToBeat (w) / 4.0)) + 1;
        g.setFont (makeSairaSemiBoldFont (9.5f));
        for (int b = first; b <= last; ++b)
        {
            const float x = beatToX (4.0 * b);
            // Two pixels of slack let a bar line on the column's edge survive rounding; the column
            // is painted later and covers what reaches under it.
            if (x < columnWidth() - 2.0f || x > w)
                continue;
            g.setColour (grid.withMultipliedAlpha (0.85f));
            g.drawVerticalLine (static_cast<int> (x), kRulerHeight, h);
            g.setColour (faint);
            // Bars are counted from 0 here but shown from 1.
            g.drawText (juce::String (b + 1), juce::Rectangle<float> (x + 3.0f, 1.0f, 34.0f, 15.0f),
                        juce::Justification::centredLeft, true);
        }
    }
    if (patternList == nullptr)
        return;

    const int open = openPatternId();
    float top = kRulerHeight;
    for (const auto& track : patternList->tracks)
    {
        // Rows below the bottom edge are neither drawn nor given hit rectangles.
        if (top >= h)
            break;
        g.setColour (light ? darker (background, 0.03f) : brighter (background, 0.06f));
        g.fillRect (columnWidth(), top, w - columnWidth(), kTrackHeight);
        g.setColour (grid.withMultipliedAlpha (0.7f));
        g.drawHorizontalLine (static_cast<int> (top + 43.0f), columnWidth(), w);

        for (const auto& clip : track.clips)
        {
            // A start or length that isn't finite would turn into meaningless coordinates in the
            // rectangles and integer casts below.
            if (! std::isfinite (clip.start) || ! std::isfinite (clip.len))
                continue;
            const float left = beatToX (clip.start), right = beatToX (clip.start + clip.len);
            if (right < columnWidth() || left > w)
                continue;
            // The block is cut at the column's edge and is at least 6 pixels wide, so a very short
            // clip stays visible. With edges 100 and 200 and a column of 128, it starts at 128 and
            // is 72 wide.
            const float bx = std::max (left, columnWidth());
            const juce::Rectangle<float> block (bx, top + 4.0f, std::max (right - bx, 6.0f), 35.0f);
            // The rectangle holds the visible block, while the last two values keep the uncut
            // edges, so a clip that begins under the column can still be told from one that begins
            // at its border.
            clipRects.push_back ({ clip.id, track.id, block.getX(), block.getY(), block.getWidth(), block.getHeight(),
                                   left, right });

            auto* pattern = patternList->findPattern (clip.pat);
            // A colour of 0 means the clip has none of its own; takes and clips of kind 1 then use
            // the second accent.
            auto colour = clip.col != 0 ? juce::Colour (clip.col) : (clip.kind == 1 || clip.hasTake ? accent2 : accent);
            float fillAlpha = 0.34f;
            // Muting changes the colour itself, so the hatch, outline, loop lines and preview that
            // derive from it fade as well.
            if (clip.muted)
            {
                colour = colour.withSaturation (0.15f);
                fillAlpha = 0.2f;
            }
            g.setColour (colour.withAlpha (fillAlpha));
            g.fillRoundedRectangle (block, 3.0f);
            if (clip.hasTake)
            {
                g.setColour (colour.withAlpha (0.5f));
                // The hatch lines slant across the block and would stick out at its right end
                // without the clip region. The restore has to follow, or later drawing would be
                // cut to this block.
                g.saveState();
                g.reduceClipRegion (block.toNearestInt());
                for (float x = block.getX(); x < block.getRight(); x += 7.0f)
                    g.drawLine (x, block.getBottom(), x + 7.0f, block.getY(), 1.0f);
                g.restoreState();
            }
            if (clip.id == selectedClipId)
            {
                g.setColour (juce::Colours::white.withAlpha (0.95f));
                g.drawRoundedRectangle (block, 3.0f, 1.8f);
            }
            else
            {
                g.setColour (colour.withAlpha (0.95f));
                g.drawRoundedRectangle (block, 3.0f, 1.0f);
            }
            if (pattern != nullptr && pattern->len > 0.0)
            {
                const double period = pattern->getLoopPeriod (clip);
                // Periods of a sixteenth of a beat or less get no lines. The test also keeps zero
                // and negative periods out of the division and the open-ended loop below.
                if (period > 0.0625)
                {
                    g.setColour (colour.withAlpha (0.5f));
                    // Only the passes inside the drawn block are visited (a clip may be very long).
                    const double firstVisible = xToBeat (block.getX());
                    // Pass 0 is the clip's own start and needs no line, hence at least 1. For a
                    // clip at beat 0 with period 4 and a block visible from beat 18, k0 is
                    // floor(4.5) = 4; beat 16 is skipped by the x test and beat 20 is the first
                    // line.
                    const double k0 = std::max (1.0, std::floor ((firstVisible - clip.start) / period));
                    for (double k = k0;; k += 1.0)
                    {
                        const double beat = clip.start + k * period;
                        // The small tolerance keeps rounding from adding a line on the clip's very
                        // end.
                        if (beat >= clip.start + clip.len - 1.0e-6)
                            break;
                        const float x = beatToX (beat);
                        if (x >= std::min (block.getRight(), w))
                            break;
                        if (x > block.getX() + 2.0f && x < block.getRight() - 2.0f)
                            g.drawVerticalLine (static_cast<int> (x), block.getY() + 2.0f, block.getBottom() - 2.0f);
                    }
                }
            }
            // Narrow blocks show no label or open-pattern dot, and slightly wider ones are needed
            // for the preview.
            if (block.getWidth() > 26.0f)
            {
                g.setFont (makeSairaSemiBoldFont (10.0f));
                g.setColour (light ? juce::Colour (0xff10161f) : juce::Colours::white);
                g.drawText (clipLabel (clip, pattern), block.reduced (5.0f, 2.0f), juce::Justification::topLeft, false);
                if (clip.pat == open)
                {
                    g.setColour (juce::Colours::white.withAlpha (0.8f));
                    g.fillEllipse (block.getRight() - 9.0f, block.getY() + 4.0f, 4.5f, 4.5f);
                }
            }
            if (pattern != nullptr && block.getWidth() > 34.0f)
            {
                // Of the block's 35 pixels, 29 remain after the inset and 18 after the label
                // strip, which is tall enough for paintClipPreview to draw curves.
                auto area = block.reduced (4.0f, 3.0f);
                area.removeFromTop (11.0f);
                paintClipPreview (g, area, *pattern, clip, colour, light);
            }
        }
        top += kTrackHeight;
    }

    if (dropActive)
    {
        // The outline of a dragged pattern is as long as the pattern plays, or 4 beats when the id
        // isn't found. Its top of 22 is the ruler's 18 plus the 4 pixel inset, so it shows in the
        // first track's row.
        auto* pattern = patternList->findPattern (dragPatternId);
        const double len = pattern != nullptr ? pattern->getPlayLength (4.0) : 4.0;
        const float x = beatToX (dropBeat), right = beatToX (dropBeat + len);
        const float bx = std::max (x, columnWidth());
        const juce::Rectangle<float> block (bx, 22.0f, std::max (right - bx, 6.0f), 35.0f);
        g.setColour (accent.withAlpha (0.25f));
        g.fillRoundedRectangle (block, 3.0f);
        g.setColour (accent.withAlpha (0.95f));
        g.drawRoundedRectangle (block, 3.0f, 1.4f);
    }

    // Painted after the tracks so that it covers anything reaching under it.
    paintPatternColumn (g, background, accent, text, grid, light);

    if (playheadBeat >= 0.0)
    {
        const float x = beatToX (playheadBeat);
        // Last of all, so the line lies over the clips, but it is left out while it would fall
        // inside the pattern column.
        if (x >= columnWidth())
        {
            g.setColour (juce::Colour (0xffef4444));
            g.drawVerticalLine (static_cast<int> (x), 0.0f, h);
        }
    }
}

void PlaylistView::paintPatternColumn (juce::Graphics& g, juce::Colour background, juce::Colour accent,
                                       juce::Colour text, juce::Colour grid, bool light)
{
    // Like clipRects, both lists are valid only until the next paint; each drawn row adds one
    // entry to each of them.
    patternRowRects.clear();
    armRects.clear();
    // Drawn in unscaled units under the column's scale; the fonts, which carry the UI scale
    // already, are brought back to their unscaled height. Hit rectangles are in view pixels.
    const float k = columnScale();
    // Undoes the scale when the method returns; paint() draws the song position afterwards in
    // plain view pixels.
    const juce::Graphics::ScopedSaveState keep (g);
    g.addTransform (juce::AffineTransform::scale (k));
    // At a UI scale of 1.5 an 11.5 font arrives 17.25 high, is set back to 11.5 here, and the
    // transform brings it to 17.25 again. Without this the scale would count twice.
    const auto unscaled = [k] (juce::Font f) { return f.withHeight (f.getHeight() / k); };
    // At a scale of 1.5 the first row, at 20 and 24 high, is stored at 30 and 36 high, which is
    // where a mouse event reports it.
    const auto inView = [k] (int id, juce::Rectangle<float> r) {
        return RowHitRect { id, r.getX() * k, r.getY() * k, r.getWidth() * k, r.getHeight() * k };
    };
    const float h = static_cast<float> (getHeight()) / k;
    // The mouse goes the other way, from view pixels to unscaled units, so it can be compared with
    // the rectangles as drawn.
    const auto mouse = getMouseXYRelative().toFloat() / k;
    // Asking for children too keeps the hover alive while the mouse is over the rename field.
    const bool mouseInside = isMouseOver (true);
    const auto hovered = [&] (juce::Rectangle<float> r) { return mouseInside && r.contains (mouse); };

    const auto topColour = light ? darker (background, 0.07f) : brighter (background, 0.17f);
    const auto bottomColour = light ? darker (background, 0.13f) : brighter (background, 0.09f);
    g.setGradientFill (juce::ColourGradient (topColour, 0.0f, 0.0f, bottomColour, 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, kColumnWidth, h);
    g.setColour (juce::Colour (light ? 0x30ffffffu : 0x14ffffffu));
    g.fillRect (0.0f, 0.0f, kColumnWidth, 1.0f);
    g.setColour (juce::Colour (light ? 0x22000000u : 0x66000000u));
    g.fillRect (127.0f, 0.0f, 1.0f, h);
    // The cast picks the overload that takes 0 to 255; a bare integer would be ambiguous with the
    // one that takes 0.0 to 1.0.
    g.setColour (grid.withAlpha (static_cast<juce::uint8> (0xE6)));
    g.fillRect (128.0f, 0.0f, 1.0f, h);

    {
        const auto font = unscaled (makeSairaSemiBoldFont (8.5f));
        g.setFont (font);
        g.setColour (text.withAlpha (0.55f));
        float x = 7.0f;
        // Drawn letter by letter because each gets 1.1 units of extra spacing.
        for (const auto c : juce::String ("PATTERNS"))
        {
            const juce::String letter = juce::String::charToString (c);
            g.drawText (letter, juce::Rectangle<float> (x, 0.0f, 10.0f, 18.0f), juce::Justification::centredLeft, false);
            x += font.getStringWidthFloat (letter) + 1.1f;
        }
    }
    g.setColour (grid.withAlpha (static_cast<juce::uint8> (0xB2)));
    g.fillRect (4.0f, 17.0f, 120.0f, 1.0f);

    const juce::Rectangle<float> plus (110.0f, 3.0f, 14.0f, 11.0f);
    // Kept in view pixels like the row rectangles, so it follows a change of the UI scale at the
    // next paint.
    newPatternButton = plus * k;
    {
        const bool hot = hovered (plus);
        g.setColour (hot ? accent.withAlpha (static_cast<juce::uint8> (0x4C)) : juce::Colour (0x14ffffffu));
        g.fillRoundedRectangle (plus, 3.0f);
        g.setColour (hot ? accent : text.withAlpha (static_cast<juce::uint8> (0x66)));
        g.drawRoundedRectangle (plus, 3.0f, 0.9f);
        const auto c = plus.getCentre();
        g.setColour (hot ? juce::Colours::white : text.withAlpha (static_cast<juce::uint8> (0xD9)));
        g.drawLine (c.x - 3.4f, c.y, c.x + 3.4f, c.y, 1.4f);
        g.drawLine (c.x, c.y - 3.4f, c.x, c.y + 3.4f, 1.4f);
    }

    if (patternList == nullptr)
        return;
    const int open = openPatternId();
    const auto accent2 = getTheme().getAccent2Colour();
    float top = kRowTop;
    for (const auto& owned : patternList->patterns)
    {
        // Only rows that fit completely are drawn. With a height of 100, rows start at 20, 44 and
        // 68; the next would end at 116 and is left out, and so has no rectangle to click or
        // rename in.
        if (top + kRowHeight > h)
            break;
        const auto& pattern = *owned;
        const juce::Rectangle<float> row (0.0f, top, 127.0f, kRowHeight);
        patternRowRects.push_back (inView (pattern.id, row));
        const auto R = pattern.trig ? accent2 : accent;
        const bool hot = hovered (row);
        const bool hasNotes = pattern.sequence != nullptr && pattern.sequence->getNumNotes() > 0;
        const bool isOpen = pattern.id == open;

        float nameSize = 11.5f;
        // The states are ranked: open beats hovered, and hovered beats the plain mark of a trigger
        // pattern.
        if (isOpen)
        {
            g.setGradientFill (juce::ColourGradient (R.withAlpha (static_cast<juce::uint8> (0x4C)), 0.0f, top,
                                                     R.withAlpha (static_cast<juce::uint8> (0x0F)), 127.0f, top, false));
            g.fillRect (row);
            g.setColour (R);
            g.fillRect (0.0f, top + 1.0f, 2.5f, 22.0f);
            nameSize = 12.0f;
        }
        else if (hot)
        {
            g.setColour (text.withAlpha (static_cast<juce::uint8> (0x12)));
            g.fillRect (row);
            g.setColour (R.withAlpha (static_cast<juce::uint8> (0x73)));
            g.fillRect (0.0f, top + 3.0f, 1.5f, 18.0f);
        }
        else if (pattern.trig)
        {
            g.setColour (R.withAlpha (static_cast<juce::uint8> (0x4C)));
            g.fillRect (0.0f, top + 4.0f, 1.5f, 16.0f);
        }

        g.setFont (unscaled (makeSairaSemiBoldFont (nameSize)));
        g.setColour (isOpen ? (light ? juce::Colour (0xff0d1117) : juce::Colours::white)
                            : text.withAlpha (hasNotes ? 0.82f : 0.42f));
        g.drawText (juce::String (pattern.name), juce::Rectangle<float> (9.0f, top, 103.0f, kRowHeight),
                    juce::Justification::centredLeft, false);

        // The clickable square is 10 units wide around a circle of 7, so the small toggle is
        // easier to hit.
        const juce::Rectangle<float> arm (112.0f, top + 7.0f, 10.0f, 10.0f);
        armRects.push_back (inView (pattern.id, arm));
        if (patternList->armed == pattern.id)
        {
            g.setColour (juce::Colour (0xffef4444));
            g.fillEllipse (113.5f, top + 8.5f, 7.0f, 7.0f);
            g.setColour (juce::Colour (0x73ef4444));
            g.drawEllipse (arm, 1.2f);
        }
        else
        {
            g.setColour (hovered (arm) ? juce::Colour (0xffef4444).withAlpha (static_cast<juce::uint8> (0xD9))
                                       : text.withAlpha (static_cast<juce::uint8> (0x52)));
            g.drawEllipse (113.5f, top + 8.5f, 7.0f, 7.0f, 1.2f);
        }
        if (hasNotes)
        {
            g.setColour (isOpen ? (light ? juce::Colour (0xff0d1117).withAlpha (static_cast<juce::uint8> (0xB2))
                                         : juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xBF)))
                                : text.withAlpha (static_cast<juce::uint8> (0x66)));
            g.fillEllipse (103.0f, top + 10.25f, 3.5f, 3.5f);
        }
        g.setColour (grid.withAlpha (static_cast<juce::uint8> (0x59)));
        g.fillRect (6.0f, std::floor (top + kRowHeight) - 1.0f, 116.0f, 1.0f);
        top += kRowHeight;
    }
}

void PlaylistView::paintClipPreview (juce::Graphics& g, juce::Rectangle<float> area, Pattern& pattern,
                                     const PatternClip& clip, juce::Colour clipColour, bool light)
{
    if (area.getHeight() < 6.0f || pattern.sequence == nullptr)
        return;
    const auto notes = pattern.sequence->shareNotes();
    if (notes == nullptr || notes->size() == 0)
        return;

    // The limits start crossed over, so the first note sets both. Pitch points widen the range,
    // rounded outwards: a note at 60 with points at 0 and 2.5 gives 60 to 63, four rows.
    int lo = 127, hi = 0;
    for (const auto& n : *notes)
    {
        lo = std::min (lo, n.nn);
        hi = std::max (hi, n.nn);
        for (const auto& pt : n.PP)
        {
            lo = std::min (lo, static_cast<int> (std::floor (n.nn + pt.p)));
            hi = std::max (hi, static_cast<int> (std::ceil (n.nn + pt.p)));
        }
    }
    lo = std::clamp (lo, 0, 127);
    hi = std::clamp (hi, 0, 127);
    if (hi < lo)
        return;
    const double rows = std::max (hi - lo + 1, 1);
    const bool curves = area.getHeight() >= 14.0f;
    const auto colour = light ? juce::Colour::fromFloatRGBA (clipColour.getFloatRed() * 2.0f / 3.0f,
                                                             clipColour.getFloatGreen() * 2.0f / 3.0f,
                                                             clipColour.getFloatBlue() * 2.0f / 3.0f, 0xBF / 255.0f)
                              : juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x9E));

    g.saveState();
    g.reduceClipRegion (area.toNearestInt());
    g.setColour (colour);
    const double period = pattern.getLoopPeriod (clip);
    const double clipEnd = clip.start + clip.len;
    // Half a row is added so that a note sits in the middle of its row. With four rows in 18
    // pixels, the lowest note lies 0.5 / 4 * 18 = 2.25 pixels above the bottom.
    const auto yOf = [&] (double pitchAboveLo)
    { return area.getBottom() - static_cast<float> ((pitchAboveLo + 0.5) / rows) * area.getHeight(); };

    // Each turn is one pass of the pattern. The cap of 64 bounds the work for long clips and ends
    // the loop even if the period were zero; later passes get no miniature.
    for (int i = 0; i < 64; ++i)
    {
        const double A = clip.start + i * period;
        // A positive loop count stops the passes early, while 0 or less lets them run to the
        // clip's end.
        if (A >= clipEnd - 1.0e-9 || (clip.loop > 0 && i >= clip.loop))
            break;
        for (const auto& n : *notes)
        {
            // patOff shifts the pattern left inside the clip, and notes that end before the
            // shifted start are dropped. For a clip at 8 with patOff 2, a note at 1 of length 2
            // gives s = -1, then 7, and is drawn from 8 to 9.
            double s = n.start - clip.patOff;
            if (s + n.len <= 1.0e-9)
                continue;
            s += A;
            if (s >= clipEnd)
                continue;
            const double from = std::max (clip.start, s), to = std::min (clipEnd, s + n.len);
            if (from >= to)
                continue;
            const float lx = beatToX (from), rx = beatToX (to);
            if (rx < area.getX() || lx > area.getRight())
                continue;
            // Notes wider than 3 pixels give up one, so repeated notes of the same pitch don't
            // merge into one bar.
            const float gap = rx - lx > 3.0f ? 1.0f : 0.0f;

            bool bent = false;
            if (curves && n.PP.size() > 1)
            {
                // The slower curve drawing is used only when a region exists or a point strays
                // more than 0.05 from the note's pitch; flat notes take the simple bar below.
                bent = ! n.LFO.empty();
                for (const auto& pt : n.PP)
                    bent = bent || std::abs (pt.p) > 0.05;
            }
            if (bent)
            {
                // About one segment for every 2 pixels, between 2 and 96. A note 40 pixels wide
                // loses 1 to the gap and gets floor(39 / 2) = 19 segments.
                const int steps = std::clamp (static_cast<int> (std::floor ((std::max (rx - gap, lx + 1.0f) - lx) / 2.0f)), 2, 96);
                const double span = std::max (to - gap / std::max (pixelsPerBeat, 1.0), from) - from;
                juce::Path path;
                for (int j = 0; j <= steps; ++j)
                {
                    const double beat = from + span * j / steps;
                    // The position is measured from the note's true start, not its visible one, so
                    // a cut note shows the right part of its bend. In the case above, s = 7 and
                    // length 2 put beat 8 at t = 0.5.
                    const double t = std::clamp ((beat - s) / std::max (n.len, 1.0e-9), 0.0, 1.0);
                    double value = 0.0;
                    const NoteLfo* region = nullptr;
                    // The first region that contains t and has points wins, and its curve replaces
                    // the note's own instead of being added to it.
                    for (const auto& lfo : n.LFO)
                        if (t >= lfo.t0 && t <= lfo.t1 && ! lfo.GP.empty())
                        {
                            region = &lfo;
                            break;
                        }
                    value = region != nullptr ? evaluatePitchCurve (region->GP, t) : evaluatePitchCurve (n.PP, t);
                    const juce::Point<float> p (beatToX (beat), yOf (value + n.nn - lo));
                    if (j == 0)
                        path.startNewSubPath (p);
                    else
                        path.lineTo (p);
                }
                g.strokePath (path, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
            else
            {
                g.fillRect (lx, yOf (n.nn - lo) - 0.9f, std::max (rx - gap - lx, 1.4f), 1.8f);
            }
        }
    }
    g.restoreState();
}

} // namespace tq
