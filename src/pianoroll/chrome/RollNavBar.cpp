// The navigation strip under the toolbar and its floating popup: the miniature of the notes,
// the visible region, trigger cues, the stop line and the scroll buttons.

#include "pianoroll/chrome/RollNavBar.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "ui/RollColours.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

namespace
{
// Taken from both ends of the strip. The miniature, cue lines, stop line and viewport in
// drawNavBar share the width between the two buttons, so one beat falls on the same x in all of
// them.
constexpr float kButtonWidth = 18.0f;
// Limits only redraws caused by a new note version. A change of size, rows, length or accent
// redraws the miniature at the next paint.
constexpr double kOverviewThrottleMs = 250.0;

// Under one pixel in either direction counts as nothing to show. A NaN size fails the comparisons
// too.
bool meets (const juce::Rectangle<float>& r) { return r.getWidth() >= 1.0f && r.getHeight() >= 1.0f; }

bool askHook (const std::function<bool()>& f) { return f && f(); }

// In trigger mode, a 1-pixel line over the area for every cue inside it; `tag` draws more at x.
template <typename Tag>
void drawNavCueLines (juce::Graphics& g, const PianoRollEditor& roll, juce::Rectangle<float> area, double length,
                      juce::uint8 alpha, Tag&& tag)
{
    // The negated test also turns away a NaN length, so the division below has a positive divisor.
    // The cue function is called only after trigger mode is confirmed and the function is known to
    // be filled.
    if (! (length > 0.0) || ! askHook (roll.status.triggerMode) || ! roll.nav.triggerCues)
        return;
    for (const auto& cue : roll.nav.triggerCues())
    {
        // Beat 0 lies on the left edge and beat `length` on the right one. With a 400 pixel area
        // and 16 beats, a cue at beat 4 lands 100 pixels in.
        const float x = area.getX() + static_cast<float> (cue.beat * area.getWidth() / length);
        if (x < area.getX() || x > area.getRight())
            continue;
        g.setColour (cue.colour.withAlpha (alpha));
        // Cutting x to a whole number keeps the line on one pixel column instead of blurring it
        // over two. `tag` still gets the uncut x.
        g.fillRect (static_cast<float> (static_cast<int> (x)), area.getY(), 1.0f, area.getHeight());
        tag (cue, x);
    }
}
} // namespace

double navCurveValue (const PitchPointList& points, double u)
{
    // Short lists, the empty one included, go to the full curve evaluation. Everything below can
    // therefore rely on front() and back() existing.
    if (points.size() < 32)
        return evaluatePitchCurve (points, u);
    if (u <= points.front().t)
        return points.front().p;
    // The search takes the first pair around u, so it relies on the points being in order of t. A
    // u exactly on an inner point is answered by the pair that ends there.
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto& a = points[i];
        const auto& b = points[i + 1];
        // Points (0.2, 0) and (0.4, 2) give 1 at u = 0.3. The b.t > a.t test prevents a division
        // by zero when two points share a time.
        if (u >= a.t && u <= b.t)
            return b.t > a.t ? a.p + (b.p - a.p) * (u - a.t) / (b.t - a.t) : b.p;
    }
    return points.back().p;
}

std::pair<int, int> navNotePitchExtent (const NoteData& n)
{
    // Starting both at 0 keeps the note's own row in the range even if every offset lies on one
    // side of it.
    double top = 0.0, bottom = 0.0;
    for (const auto& p : n.PP)
    {
        top = std::max (top, p.p);
        bottom = std::min (bottom, p.p);
    }
    for (const auto& region : n.LFO)
        for (const auto& p : region.GP)
        {
            top = std::max (top, p.v);
            bottom = std::min (bottom, p.v);
        }
    // Note 60 with offsets from -0.2 to 1.3 gives 59 and 62. The result is not held to 0..127;
    // updateNavPitchRange does that.
    return { n.nn + static_cast<int> (std::floor (bottom)), n.nn + static_cast<int> (std::ceil (top)) };
}

bool navOverviewWaitsForMove (const PianoRollEditor& roll)
{
    // A selection move counts by itself, while a single dragged note needs both flags.
    // updateNavPitchRange and drawNavBar both ask this, so the rows and the picture freeze
    // together; a change here affects both.
    return roll.press.selectionMove.active || (roll.noteDragging && roll.pencilPress.noteDrag.active);
}

void PianoRollEditor::fillNavSlots()
{
    // Both drawings rewrite the hit rectangles in `nav`, and each empties those that belong only
    // to the other. The one painted last decides what the mouse can hit.
    paintSlots.fill (PaintSlot::navBar, [this] (juce::Graphics& g) { drawNavBar (g); });
    paintSlots.fill (PaintSlot::navPopup, [this] (juce::Graphics& g) { drawNavPopup (g); });
}

void PianoRollEditor::updateNavPitchRange()
{
    // the rows found before the press stay while the notes are held
    if (nav.rangeVersion == cacheVersion
        || (navOverviewWaitsForMove (*this) && nav.rangeVersion != std::numeric_limits<std::int64_t>::min()))
        return;
    nav.rangeVersion = cacheVersion;

    // Tells the first counted note from the rest. Comparing against the initial zeros instead
    // would pull the lowest row down to 0.
    bool any = false;
    int hi = 0, lo = 0;
    for (const auto& n : noteCache)
    {
        if (n.ghosted)
            continue;
        const auto [l, h] = navNotePitchExtent (n);
        hi = any ? std::max (hi, h) : h;
        lo = any ? std::min (lo, l) : l;
        any = true;
    }

    // With no notes, or only ghosted ones, the range follows the rows on screen with two spare
    // rows on either side, cut at 0 and 127.
    if (! any)
    {
        const float visible = getVisibleRows();
        if (rowsFolded)
        {
            // Folded rows do not map to pitches by simple subtraction, so the top and bottom edges
            // are converted through fractionalRowToPitch and rounded outward.
            const int low = static_cast<int> (std::floor (fractionalRowToPitch (scrollRows + visible)));
            nav.lowestRow = low < 3 ? 0 : low - 2;
            nav.highestRow = std::min (127, static_cast<int> (std::ceil (fractionalRowToPitch (scrollRows))) + 2);
        }
        else
        {
            // Unfolded row r shows pitch 127 - r. Scrolled to row 40 with 30 rows visible, the
            // range is 55 to 89, two beyond the visible 57 to 87.
            nav.lowestRow = std::max (0, 125 - static_cast<int> (scrollRows + visible));
            nav.highestRow = std::min (127, 129 - static_cast<int> (scrollRows));
        }
        return;
    }

    // Clamping one side each lets e fall below m when all notes lie outside 0..127; the full range
    // is shown then.
    const int e = std::min (hi, 127);
    const int m = std::max (lo, 0);
    // Three spare rows go above and below the notes: 60 to 72 becomes 57 to 75. Near the ends the
    // range stops at 127 and 0.
    nav.highestRow = (e + 3 > 126 || e < m) ? 127 : e + 3;
    nav.lowestRow = (e < m || lo < 4) ? 0 : m - 3;
}

// Maps beats b0..b1 across r and pitches r0..r1, both ends included, up from its bottom edge. The
// docked strip calls it on its cached image, the popup directly on the screen.
void PianoRollEditor::renderNavNotes (juce::Graphics& g, juce::Rectangle<float> r, double b0, double b1, int r0, int r1)
{
    // Written as a negated comparison so that a NaN span is refused along with one too short to
    // divide by.
    if (noteCache.empty() || ! (b1 - b0 >= 0.01) || r1 - r0 + 1 < 1 || r.isEmpty())
        return;
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (r.getSmallestIntegerContainer());
    const double px = r.getWidth() / (b1 - b0);
    const double py = r.getHeight() / static_cast<double> (r1 - r0 + 1);
    const auto accent = getTheme().getAccentColour();
    const juce::PathStrokeType stroke (std::max (0.5f * static_cast<float> (py), 1.0f), juce::PathStrokeType::curved,
                                       juce::PathStrokeType::rounded);
    for (const auto& n : noteCache)
    {
        if (n.ghosted)
            continue;
        // A very short note keeps one pixel of width and so stays visible when the timeline is
        // long.
        const float w = std::max (static_cast<float> (n.len * px), 1.0f);
        const float x = r.getX() + static_cast<float> ((n.start - b0) * px);
        if (x > r.getRight() || x + w < r.getX())
            continue;
        g.setColour (n.customCol ? juce::Colour (n.colA).withAlpha (static_cast<juce::uint8> (191))
                                 : accent.withAlpha (static_cast<juce::uint8> (166)));
        if (n.PP.empty())
        {
            // The bar hangs from the top edge of its row and fills 0.7 of it. With r0 = 57 and 4
            // pixels a row, note 60 starts 16 pixels above the bottom and is 2.8 high.
            g.fillRect (x, r.getBottom() - static_cast<float> ((n.nn - r0 + 1) * py), w,
                        std::max (0.7f * static_cast<float> (py), 1.0f));
            continue;
        }
        // About one sample per 3 pixels, never fewer than 4 segments: a 90 pixel note gets 30, a 6
        // pixel one 4. The minimum also keeps the divisor of u above zero.
        int samples = static_cast<int> (w / 3.0f);
        if (samples < 5)
            samples = 4;
        juce::Path line;
        for (int j = 0; j <= samples; ++j)
        {
            const double u = static_cast<double> (j) / samples;
            const double pitch = n.nn + navCurveValue (n.PP, u);
            // The half row puts an offset of 0 on the middle of the note's row, while the flat bar
            // above counts a whole row to find its top edge.
            const juce::Point<float> p (x + static_cast<float> (u) * w,
                                        r.getBottom() - static_cast<float> ((pitch - r0 + 0.5) * py));
            if (j == 0)
                line.startNewSubPath (p);
            else
                line.lineTo (p);
        }
        g.strokePath (line, stroke);
    }
}

void PianoRollEditor::drawNavViewport (juce::Graphics& g, juce::Rectangle<float> r, double b0, double b1, int r0, int r1,
                                       bool popup)
{
    // Emptied before any early return, so a view that cannot be drawn leaves no old rectangle for
    // the mouse handlers.
    nav.viewportRect = {};
    if (! (b1 - b0 >= 0.01) || r1 - r0 + 1 < 1 || r.isEmpty())
        return;
    const double px = r.getWidth() / (b1 - b0);
    const double py = r.getHeight() / static_cast<double> (r1 - r0 + 1);
    const double visibleBeats = getVisibleBeats();
    const double visibleRows = getVisibleRows();

    // The strip marks the visible beats only, at full height. The popup replaces y and height
    // below to mark the visible pitches as well.
    juce::Rectangle<float> view (r.getX() + static_cast<float> ((viewStartBeat - b0) * px), r.getY(),
                                 static_cast<float> (visibleBeats * px), r.getHeight());
    if (popup)
    {
        // Pitch r1 at the top of the area is row 127 - r1 of the roll. With r1 = 89 and the roll
        // scrolled to row 40, the view starts 40 - 38 = 2 rows down.
        double top = scrollRows - (127 - r1), rows = visibleRows;
        if (rowsFolded)
        {
            // When folded, equal numbers of rows can span different numbers of pitches, so the
            // height is the pitch distance between the top and bottom edges. The overview itself
            // is never folded.
            const double pitchTop = fractionalRowToPitch (scrollRows);
            top = r1 - pitchTop;
            rows = pitchTop - fractionalRowToPitch (scrollRows + visibleRows);
        }
        view.setY (r.getY() + static_cast<float> (top * py));
        view.setHeight (static_cast<float> (rows * py));
    }
    // A view reaching past the overview is cut to it, and one wholly outside becomes empty and is
    // dropped by the next test.
    view = view.getIntersection (r);
    if (! meets (view) || ! std::isfinite (view.getX()) || ! std::isfinite (view.getY()))
        return;
    nav.viewportRect = view;

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (r.getSmallestIntegerContainer());
    const auto accent = getTheme().getAccentColour();
    g.setColour (juce::Colour (0x40000000u));
    // Four bands darken what lies outside the view. The side bands span only the view's height, so
    // the translucent shade is not laid twice in the corners. In the strip the upper and lower
    // bands have no height.
    g.fillRect (r.withBottom (view.getY()));
    g.fillRect (r.withTop (view.getBottom()));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (r.getX(), view.getY(), view.getX(), view.getBottom()));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (view.getRight(), view.getY(), r.getRight(), view.getBottom()));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (20)));
    g.fillRect (view);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (178)));
    g.drawRect (view, 1.0f);

    if (popup)
    {
        const double centreBeat = viewStartBeat + visibleBeats / 2.0;
        const double centrePitch = fractionalRowToPitch (scrollRows + visibleRows / 2.0);
        // The cross marks the middle of the uncut view, which can lie outside the overview, so it
        // is held to the edges.
        const float cx = juce::jlimit (r.getX(), r.getRight(), r.getX() + static_cast<float> ((centreBeat - b0) * px));
        const float cy = juce::jlimit (r.getY(), r.getBottom(),
                                       r.getBottom() - static_cast<float> ((centrePitch - r0 + 0.5) * py));
        const float len = std::min (0.3f * r.getHeight(), 5.0f);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (128)));
        // Each arm starts 1.5 pixels from the centre, which leaves a gap in the middle of the
        // cross.
        g.drawLine (cx - 1.5f - len, cy, cx - 1.5f, cy, 1.0f);
        g.drawLine (cx + 1.5f, cy, cx + 1.5f + len, cy, 1.0f);
        g.drawLine (cx, cy - 1.5f - len, cx, cy - 1.5f, 1.0f);
        g.drawLine (cx, cy + 1.5f, cx, cy + 1.5f + len, 1.0f);
    }

    // Read once, so the range test and the line position use the same beat even if the playhead
    // moves meanwhile.
    const double head = playheadBeat.load();
    if (b0 <= head && head <= b1)
    {
        const float x = r.getX() + static_cast<float> ((head - b0) * px);
        g.setColour (juce::Colour (playheadColor).withAlpha (static_cast<juce::uint8> (204)));
        g.drawLine (x, r.getY(), x, r.getBottom(), 1.0f);
    }
}

void PianoRollEditor::drawNavArrowButton (juce::Graphics& g, juce::Rectangle<float> r, bool left, bool highlighted)
{
    const float inset = std::min (0.12f * r.getHeight(), 2.0f);
    const auto button = r.reduced (inset).withWidth (std::max (0.0f, r.getWidth() - 2.0f * inset))
                            .withHeight (std::max (0.0f, r.getHeight() - 2.0f * inset));
    if (button.isEmpty())
        return;
    const float corner = std::min (0.25f * button.getHeight(), 3.0f);
    const auto& theme = getTheme();
    const auto accent = theme.getAccentColour();
    auto top = theme.getCustomColourOr (juce::Colour (0xF00A0E18u), false);
    if (highlighted)
        top = top.brighter (0.12f);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, button.getY(), theme.getDimmedCustomColour (juce::Colour (0xF0050810u)),
                                             0.0f, button.getBottom(), false));
    g.fillRoundedRectangle (button, corner);

    // A custom colour of 0 counts as not set and takes the light hairline. A bright custom button
    // gets a dark one, since white would not show on it.
    const Argb custom = theme.getCurrentSkin().button;
    g.setColour (custom != 0 && juce::Colour (custom).getBrightness() > 0.5f ? juce::Colour (0x10000000u)
                                                                               : juce::Colour (0x15FFFFFFu));
    g.fillRect (button.getX() + corner, button.getY(), button.getWidth() - 2.0f * corner, 1.0f);
    g.setColour (highlighted ? accent : theme.getMutedCustomColour (juce::Colour (0xFF475569u)));
    g.drawRoundedRectangle (button, corner, 0.8f);

    const float c = std::min (0.28f * button.getHeight(), 4.0f);
    // The sign turns the chevron round. A 16 pixel high button gives c = 4, so for left d = -2:
    // the tip sits 2 pixels left of the centre and the open ends 2 pixels right.
    const float d = left ? -c / 2.0f : c / 2.0f;
    const auto centre = button.getCentre();
    juce::Path chevron;
    chevron.startNewSubPath (centre.x - d, centre.y - c);
    chevron.lineTo (centre.x + d, centre.y);
    chevron.lineTo (centre.x - d, centre.y + c);
    g.setColour (highlighted ? accent : juce::Colour (0xFFDBE4F0u));
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void PianoRollEditor::drawNavBar (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth());
    const float kw = static_cast<float> (keyboardWidth);
    const float th = static_cast<float> (toolbarH);
    const float sh = static_cast<float> (stripH);
    // Set before the clip test, so the strip and pop-out areas follow a resize even when this
    // paint does not touch them.
    nav.stripRect = { kw, th, w - kw, sh };
    nav.popOutRect = { 0.0f, th, kw, sh };
    nav.dockRect = {};
    nav.popupContentRect = {};
    if (getWidth() <= 0 || getHeight() <= 0 || stripH <= 0
        || ! g.getClipBounds().toFloat().intersects (juce::Rectangle<float> (kw - 2.0f, th - 2.0f, w - kw + 4.0f, sh + 4.0f)))
        return;

    const auto& theme = getTheme();
    const auto accent = theme.getAccentColour();
    const auto background = skinNavBarColour (theme.getCurrentSkin());
    g.setColour (background);
    g.fillRect (0.0f, th, w, sh);
    g.setColour (background.getBrightness() > 0.5f ? darkenBy (background, 0.8f)
                                                  : lightenBy (background, 0.5263158f).withAlpha (static_cast<juce::uint8> (153)));
    g.fillRect (0.0f, th + sh - 1.0f, w, 1.0f);

    {
        const auto c = nav.popOutRect.getCentre();
        juce::Path icon;
        for (const float sx : { -1.0f, 1.0f })
            for (const float sy : { -1.0f, 1.0f })
            {
                icon.startNewSubPath (c.x + sx * 1.5f, c.y + sy * 1.5f);
                icon.lineTo (c.x + sx * 5.5f, c.y + sy * 5.5f);
            }
        juce::Path lines;
        // Both strokes are turned into outlines and joined in one path, so that a single transform
        // rotates the whole icon and a single fill paints it.
        juce::PathStrokeType (1.2f).createStrokedPath (lines, icon);
        juce::Path square, outline;
        square.addRectangle (c.x - 2.5f, c.y - 2.5f, 5.0f, 5.0f);
        juce::PathStrokeType (0.8f).createStrokedPath (outline, square);
        lines.addPath (outline);
        // A quarter turn per beat about the icon's centre, so it is upright again every 4 beats.
        if (playing.load())
            lines.applyTransform (juce::AffineTransform::rotation (
                static_cast<float> (playheadBeat.load() * juce::MathConstants<double>::halfPi), c.x, c.y));
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (178)));
        g.fillPath (lines);
    }

    nav.leftButtonRect = { kw, th, kButtonWidth, sh };
    nav.rightButtonRect = { w - kButtonWidth, th, kButtonWidth, sh };
    drawNavArrowButton (g, nav.leftButtonRect, true, nav.hoveredScrollButton == -1);
    drawNavArrowButton (g, nav.rightButtonRect, false, nav.hoveredScrollButton == 1);

    const juce::Rectangle<float> area (kw + kButtonWidth, th + 1.0f, w - kw - 2.0f * kButtonWidth, sh - 2.0f);
    // Must come before the key is built, which copies the rows found here.
    updateNavPitchRange();
    // while notes are held in a move the strip keeps the length of its picture
    const bool held = navOverviewWaitsForMove (*this) && nav.overviewValid;
    const double length = held ? nav.overviewKey.length : static_cast<double> (getTimelineLengthBeats());
    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
    {
        RollNavState::OverviewKey key;
        // Rounded up to cover a fractional area, and at least 1 because an image needs a positive
        // size.
        key.width = std::max (1, static_cast<int> (std::ceil (area.getWidth())));
        key.height = std::max (1, static_cast<int> (std::ceil (area.getHeight())));
        key.lowestRow = nav.lowestRow;
        key.highestRow = nav.highestRow;
        key.length = length;
        key.accent = accent.getARGB();
        key.version = cacheVersion;
        // Taking over the cached version makes the comparison cover every other field, so a change
        // of notes can be judged on its own.
        auto sameButVersion = key;
        sameButVersion.version = nav.overviewKey.version;
        const double now = clock->highResolutionMs();
        // Redraws when there is no picture, when something besides the notes changed, or when the
        // notes changed, are not held and 250 ms have passed. A new version 100 ms after the last
        // render still shows the old picture; a paint at 250 ms or later picks it up.
        const bool stale = ! nav.overviewValid || ! (sameButVersion == nav.overviewKey)
                           || (key.version != nav.overviewKey.version && now - nav.overviewRenderedMs >= kOverviewThrottleMs && ! held);
        if (stale)
        {
            if (nav.overview.getWidth() != key.width || nav.overview.getHeight() != key.height)
                nav.overview = juce::Image (juce::Image::ARGB, key.width, key.height, true);
            else
                nav.overview.clear (nav.overview.getBounds());
            juce::Graphics gi (nav.overview);
            // Drawn from the image's own origin; drawImageAt below moves it to the area.
            renderNavNotes (gi, { 0.0f, 0.0f, static_cast<float> (key.width), static_cast<float> (key.height) }, 0.0,
                            length, nav.lowestRow, nav.highestRow);
            nav.overviewKey = key;
            nav.overviewValid = true;
            nav.overviewRenderedMs = now;
            ++nav.overviewRenders;
        }
        g.setOpacity (1.0f);  // an image is drawn at the alpha of the current colour
        g.drawImageAt (nav.overview, static_cast<int> (area.getX()), static_cast<int> (area.getY()));
    }

    // Cues, stop line and viewport go over the image at every paint, so scrolling or playing does
    // not make the miniature stale.
    drawNavCueLines (g, *this, area, length, 153, [] (const RollNavCue&, float) {});

    // The host's stop position, from the first bar shown.
    const double stop = nav.hostStopBeat ? nav.hostStopBeat() : -1.0;
    // Bars count from 1. With 4 beats a bar and loopStartBar 3, a stop at beat 10 gives v = 2. A
    // stop before the first bar shown gives a negative v and is not drawn.
    const double v = stop - getBeatsPerBar() * (loopStartBar - 1.0);
    if (stop >= 0.0 && length > 0.0 && v >= 0.0 && v <= length && ! playing.load()
        && AppSettings::getInstance().showStopLine2 && isPluginBuild())
    {
        const float x = area.getX() + static_cast<float> (v / length) * area.getWidth();
        const float dashes[] = { 3.0f, 3.0f };
        g.setColour (juce::Colour (playheadColor).withAlpha (static_cast<juce::uint8> (140)));
        g.drawDashedLine ({ x, area.getY(), x, area.getBottom() }, dashes, 2, 1.2f);
    }

    drawNavViewport (g, area, 0.0, length, nav.lowestRow, nav.highestRow, false);
}

void PianoRollEditor::drawNavPopup (juce::Graphics& g)
{
    // Everything is emptied before the size test, so a return there leaves nothing to click.
    nav.dockRect = {};
    nav.popupContentRect = {};
    nav.stripRect = nav.popOutRect = nav.leftButtonRect = nav.rightButtonRect = {};
    nav.viewportRect = {};
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const float s = uiScale();
    // A reference, so the clamped position is kept in navPopupBounds and not just used for this
    // paint.
    auto& b = navPopupBounds;
    // Leaves 52 scaled pixels free on the right: in a roll 800 wide at scale 1, a 300 wide popup
    // stops at x = 448. The outer max wins when there is no room, which pins it to the left edge.
    b.setX (std::max (0, std::min (b.getX(), static_cast<int> (getWidth() - b.getWidth() - 52.0f * s))));
    b.setY (std::max (0, std::min (b.getY(), getHeight() - b.getHeight())));
    const auto panel = b.toFloat();
    const float x = panel.getX(), y = panel.getY(), w = panel.getWidth(), h = panel.getHeight();
    const auto accent = getTheme().getAccentColour();

    g.setColour (juce::Colour (0xF0080D18u));
    g.fillRoundedRectangle (panel, 8.0f);
    g.setColour (juce::Colour (0xFF1E293Bu));
    g.drawRoundedRectangle (panel, 8.0f, 1.0f);
    // The line stops 8 pixels short of both sides to clear the rounded corners, so a narrower
    // panel has no room for it.
    if (w > 16.0f)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (76)));
        g.fillRect (x + 8.0f, static_cast<float> (static_cast<int> (y + 1.0f)), w - 16.0f, 1.0f);
    }

    const auto titleFont = makeJuraSemiBoldFont (11.0f);
    g.setColour (juce::Colours::white);
    g.setFont (titleFont);
    g.drawText ("Navigation",
                juce::Rectangle<int> (static_cast<int> (x + 10.0f * s), static_cast<int> (y + 2.0f * s),
                                      static_cast<int> (titleFont.getStringWidthFloat ("Navigation") + 4.0f * s),
                                      static_cast<int> (22.0f * s)),
                juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (0x40FFFFFFu));
    const float dot = 2.5f * s;
    for (const float row : { 7.0f, 12.0f })
        for (const float col : { -1.0f, 0.0f, 1.0f })
            g.fillEllipse (x + w / 2.0f + col * 6.0f * s - dot / 2.0f, y + row * s - dot / 2.0f, dot, dot);

    nav.dockRect = { x + w - 56.0f * s, y + 5.0f * s, 50.0f * s, 16.0f * s };
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (51)));
    g.fillRoundedRectangle (nav.dockRect, 3.0f * s);
    g.setColour (accent);
    g.drawRoundedRectangle (nav.dockRect, 3.0f * s, 0.8f);
    g.setFont (makeJuraSemiBoldFont (9.0f));
    g.drawText ("DOCK", nav.dockRect, juce::Justification::centred, false);

    // 24 scaled pixels go to the title row and 2 stay free below, hence the 26 taken from the
    // height.
    const juce::Rectangle<float> content (x + 6.0f * s, y + 24.0f * s, w - 12.0f * s, h - 26.0f * s);
    nav.popupContentRect = content;
    g.setColour (juce::Colour (0xFF0A0F1Au));
    g.fillRoundedRectangle (content, 4.0f);
    g.setColour (juce::Colour (0xFF1A2438u));
    g.drawRoundedRectangle (content, 4.0f, 0.6f);

    updateNavPitchRange();
    // Two more rows than the strip on either side where 0 and 127 allow: 57 to 75 becomes 55 to
    // 77.
    const int r0 = nav.lowestRow < 3 ? 0 : nav.lowestRow - 2;
    const int r1 = std::min (nav.highestRow + 2, 127);
    const double length = static_cast<double> (getTimelineLengthBeats());
    // No image is cached here, so held notes are drawn as they move, within the rows kept by
    // updateNavPitchRange.
    renderNavNotes (g, content, 0.0, length, r0, r1);

    const auto tagFont = makeJuraSemiBoldFont (8.0f);
    drawNavCueLines (g, *this, content, length, 128, [&] (const RollNavCue& cue, float cx)
    {
        const juce::String text = cue.anyKey ? juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x85"))
                                             : getPitchRowLabel (cue.note);
        const float tagW = tagFont.getStringWidthFloat (text) + 6.0f * s;
        // Centred on the uncut cue position, so the tag of a cue near either end can reach past
        // the content's side.
        const juce::Rectangle<float> tag (cx - tagW / 2.0f, content.getY() + s, tagW, 11.0f * s);
        g.setColour (cue.colour.withAlpha (static_cast<juce::uint8> (178)));
        g.fillRoundedRectangle (tag, 2.5f * s);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (204)));
        g.setFont (tagFont);
        g.drawText (text, tag, juce::Justification::centred, false);
    });

    // Comes after the notes and tags, so the shade outside the view darkens them too.
    drawNavViewport (g, content, 0.0, length, r0, r1, true);

    const float v = std::min (10.0f * s, 12.0f);
    g.setColour (juce::Colour (0x40FFFFFFu));
    // k shortens the lines from both ends equally, so they stay parallel at 45 degrees. At scale 1
    // they span 10, 7 and 4 pixels each way.
    for (const float k : { 0.0f, 0.3f * v, 0.6f * v })
        g.drawLine (x + w - v - 2.0f + k, y + h - 2.0f, x + w - 2.0f, y + h - v - 2.0f + k, 0.8f);
}

} // namespace tq
