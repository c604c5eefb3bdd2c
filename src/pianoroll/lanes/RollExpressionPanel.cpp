// The EXPRESSION panel's frame: value maps, the lane hit tests, the header strip with its
// label tab, tab row and buttons, the ruler bar and the common lane background. The lanes
// themselves are RollExpressionLanes.cpp.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/notes/RollPaintStart.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/RollColours.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// ---- pure rules --------------------------------------------------------------------------

std::vector<std::pair<ExpressionButton, float>> expressionHeaderButtons (int tab)
{
    // The list runs from right to left, because drawVelocityPanel places the first entry at the
    // right end of the header. Widths are in unscaled units and are multiplied by the UI scale
    // there.
    if (tab == kExpressionVelocity)
        return { { ExpressionButton::rec, 52.0f } };
    // A controller tab ends up with SNAP outermost, then LOCK, REC and SIMP towards the left. The
    // other non-velocity tabs get the same row without LOCK.
    std::vector<std::pair<ExpressionButton, float>> buttons { { ExpressionButton::snap, 48.0f } };
    if (tab == kExpressionController)
        buttons.push_back ({ ExpressionButton::lock, 48.0f });
    buttons.push_back ({ ExpressionButton::rec, 52.0f });
    buttons.push_back ({ ExpressionButton::simp, 46.0f });
    return buttons;
}

// Pure geometry for the scrolling tab row. The viewport is given in panel coordinates, while the
// tab positions are in content coordinates that still need viewportX added and the scroll offset
// subtracted.
ExpressionTabRow layoutExpressionTabRow (float s, float labelTabWidth, float buttonsLeft, float widestCcLabel,
                                         int laneCount, bool velocityTab)
{
    ExpressionTabRow row;
    row.viewportX = labelTabWidth + 8.0f * s;
    // Keeps a gap before the buttons of 40% of the free width, at most 190 scaled units. With s =
    // 1, a label tab of 150 and buttons at 750, 40% would be 240, so 190 is used and the viewport
    // runs from 158 to 550. With buttons at 350 the gap is 80 and it ends at 260. The inner max
    // keeps the gap from going negative when the buttons reach into the label tab.
    const float right = buttonsLeft - 10.0f * s - std::min (190.0f * s, std::max (0.0f, 0.4f * (buttonsLeft - labelTabWidth)));
    row.viewportWidth = std::max (0.0f, right - row.viewportX);
    // Controller tabs share one width, set by the widest label, so a tab's position follows from
    // its index alone.
    row.ccWidth = std::max (76.0f * s, widestCcLabel + 12.0f * s);
    // The add tab takes the place the next controller tab would have, so it moves right by itself
    // as lanes are added.
    row.addTabX = row.controllerX (laneCount, s);
    row.contentWidth = row.addTabX + 28.0f * s;
    if (velocityTab)
    {
        // The toggles start 12 units after the 28-unit add tab, hence 40. Release starts at
        // addTabX + 96 and is 66 wide, ending at addTabX + 162, which is also what contentWidth
        // comes to below. Change these numbers together, or the last toggle can't be scrolled
        // fully into view.
        row.strikeX = row.addTabX + 40.0f * s;
        row.releaseX = row.strikeX + 52.0f * s + 4.0f * s;
        row.contentWidth += 12.0f * s + 52.0f * s + 4.0f * s + 66.0f * s;
    }
    // Zero when everything fits, which also makes the caller's clamp pin the scroll to 0.
    row.maxScroll = std::max (0.0f, row.contentWidth - row.viewportWidth);
    return row;
}

// Returns the smallest change of scroll that shows the span from left to right, and leaves it
// alone if the span is already visible. A tab at 300 to 386 in a 200-pixel viewport moves a scroll
// of 0 to 186. The result is not limited to the scroll range; the caller does that.
float scrollTabIntoView (float scroll, float left, float right, float viewportWidth)
{
    if (right - scroll > viewportWidth)
        scroll = right - viewportWidth;
    // Tested second so that the left edge wins when the tab is wider than the viewport.
    if (scroll > left)
        scroll = left;
    return scroll;
}

juce::String controllerLaneLabel (const CCAutomationLane& lane)
{
    // A name stored on the lane takes precedence over whatever its controller number would give.
    if (! lane.name.empty())
        return juce::String (lane.name);
    // Pitch bend and channel pressure are marked by special values in the cc field, so they are
    // picked out before the controller name lookup.
    if (lane.cc == CCAutomationLane::kPitchBend)
        return "Pitch Bend";
    if (lane.cc == CCAutomationLane::kChannelPressure)
        return "Aftertouch";
    return juce::String (ccControllerName (lane.cc));
}

// ---- value maps ------------------------------------------------------------------------------

float PianoRollEditor::expressionValueToY (double v, juce::Rectangle<float> L)
{
    // The lane's height spans 1.1 value units, from -0.1 at the bottom to 1.0 at the top, so a
    // value of 0 sits a little above the bottom edge. In a lane 110 pixels high, 0 is drawn 10
    // pixels up and 0.5 is drawn 60 pixels up. Values outside the span are held at the edges.
    return L.getBottom() - static_cast<float> (juce::jlimit (0.0, 1.0, (v + 0.1) / 1.1)) * L.getHeight();
}

double PianoRollEditor::yToExpressionValue (float y, juce::Rectangle<float> L)
{
    if (L.getHeight() <= 0.0f)
        return 0.0;
    // The inverse of expressionValueToY, but limited to 0..1, so the margin below the zero line
    // reads as 0. In a 110-pixel lane, a point 5 pixels above the bottom works out as -0.05 and
    // returns 0.
    return juce::jlimit (0.0, 1.0, static_cast<double> (L.getBottom() - y) / L.getHeight() * 1.1 - 0.1);
}

float PianoRollEditor::expressionValueToHeight (double v, juce::Rectangle<float> L)
{
    // Converts a distance, not a position, so the 0.1 offset is left out and nothing is clamped.
    // In a 110-pixel lane 0.5 is 50 pixels.
    return static_cast<float> (L.getHeight() * v / 1.1);
}

double PianoRollEditor::expressionPixelsToValue (float dy, juce::Rectangle<float> L)
{
    // The inverse of expressionValueToHeight, for differences such as a drag. The sign of dy is
    // kept, so the caller decides which direction counts as up. A flat lane gives 0 instead of a
    // division by zero.
    return L.getHeight() <= 0.0f ? 0.0 : dy * 1.1 / L.getHeight();
}

int PianoRollEditor::yToVelocity (float y, juce::Rectangle<float> L)
{
    // Velocity has no zero, so a lane without height falls back to 1, the lowest valid value.
    if (L.getHeight() <= 0.0f)
        return 1;
    // The 126 steps from 1 to 127 fill the whole lane with no margin, unlike the expression map.
    // Halfway up gives 0.5 * 126 + 1 = 64. Rounding comes before the clamp, so points above or
    // below the lane still give a valid velocity.
    return juce::jlimit (1, 127, static_cast<int> (std::lround ((L.getBottom() - y) / L.getHeight() * 126.0f + 1.0f)));
}

float PianoRollEditor::velocityToY (double v, juce::Rectangle<float> L)
{
    // Takes a double so that fractional velocities can be placed, and does not clamp: 1 is the
    // bottom edge, 127 the top, and values beyond them land outside the lane.
    return L.getBottom() - static_cast<float> ((v - 1.0) / 126.0) * L.getHeight();
}

// ---- geometry and hit tests ------------------------------------------------------------------

juce::Rectangle<float> PianoRollEditor::getExpressionHeaderBar() const
{
    // The bar is 18 pixels high at every UI scale. The same 18 is added in getExpressionLaneArea
    // and used again as the fill height in drawExpressionRulerBar, so the three must change
    // together.
    const float kb = static_cast<float> (keyboardWidth);
    return { kb, getRollContentArea().getBottom() + static_cast<float> (expressionStripHeight),
             static_cast<float> (getWidth()) - kb, 18.0f };
}

juce::Rectangle<float> PianoRollEditor::getExpressionLaneArea() const
{
    const float kb = static_cast<float> (keyboardWidth);
    return { kb, getRollContentArea().getBottom() + static_cast<float> (expressionStripHeight) + 18.0f,
             static_cast<float> (getWidth()) - kb, static_cast<float> (expressionLaneHeight) };
}

// Stays true while the closing animation runs, so the contents keep being drawn until the progress
// has dropped to almost nothing.
bool PianoRollEditor::isExpressionPanelShown() const { return expressionPanelOpen || expressionPanelProgress > 0.001; }

void PianoRollEditor::toggleExpressionPanel()
{
    // Flips the target state alone. The progress value is not touched here, so a toggle in
    // mid-animation carries on from the current position.
    expressionPanelOpen = ! expressionPanelOpen;
    beginExpressionPanelAnimation();
    repaint();
}

void PianoRollEditor::beginExpressionPanelAnimation()
{
    // A fresh stamp at each start keeps the time the panel stood idle out of the first elapsed
    // time measured against it.
    expr.animLastTime = clock->millisecondCounter();
    noteUserActivity();  // the timer on
}

bool PianoRollEditor::isNoteSelectedForLane (const NoteData& n) const
{
    // The focused note counts as selected even when its id is missing from the selection set.
    return n.id == focusedNoteId || selectedNoteIds.count (n.id) > 0;
}

// Finds a note by the x of its start alone; the height of the pointer plays no part. Returns the
// note id, or -1 when the panel is closed or nothing is near.
int PianoRollEditor::hitTestExpressionLane (float x) const
{
    if (! expressionPanelOpen)
        return -1;
    // The filter depends on the selection set, not on the focused note. With an empty set each
    // note that isn't ghosted can be hit, even while one is focused.
    const bool filter = ! selectedNoteIds.empty();
    for (const auto& n : noteCache)
    {
        if (n.ghosted || (filter && ! isNoteSelectedForLane (n)))
            continue;
        // The first note in cache order within 10 pixels wins, even if a later one starts nearer
        // to x.
        if (std::abs (beatToX (n.start) - x) < 10.0f)
            return n.id;
    }
    return -1;
}

// Looks for a dot in two passes: selected and focused notes first, with a wide reach, then the
// others with a narrower one. Where dots lie close together, a selected note is therefore picked
// before its neighbours.
int PianoRollEditor::hitTestVelocityDot (float x, float y) const
{
    const auto L = getExpressionLaneArea();
    if (! expressionPanelOpen || ! L.contains (x, y))
        return -1;
    // Mode 1 is the Release toggle and puts dots at the release velocity; otherwise the strike
    // velocity is used.
    const auto valueOf = [this] (const NoteData& n) { return expr.velocityEditMode == 1 ? n.relVel : n.vel; };
    const float kb = static_cast<float> (keyboardWidth), W = static_cast<float> (getWidth());
    for (const auto& n : noteCache)
    {
        if (n.ghosted || ! isNoteSelectedForLane (n))
            continue;
        const float nx = beatToX (n.start);
        // Notes that start under the keyboard or beyond the right edge can't be hit, even if the
        // pointer is within reach of them.
        if (nx < kb || nx > W)
            continue;
        if (std::abs (nx - x) < 12.0f && std::abs (velocityToY (valueOf (n), L) - y) < 16.0f)
            return n.id;
    }
    // Among unselected notes with the same start, only the first in cache order can answer. If
    // three unselected notes start at beat 4, the second and third are skipped. The starts are
    // compared exactly, so notes that differ by a tiny amount count as separate.
    std::set<double> seen;
    for (const auto& n : noteCache)
    {
        if (n.ghosted)
            continue;
        const float nx = beatToX (n.start);
        if (nx < kb || nx > W)
            continue;
        const bool selected = isNoteSelectedForLane (n);
        if (! selected && seen.count (n.start) > 0)
            continue;
        // Recorded before the distance test, so a note whose dot is too far away still uses up its
        // start for the unselected notes that follow.
        seen.insert (n.start);
        if (std::abs (nx - x) < 8.0f && std::abs (velocityToY (valueOf (n), L) - y) < 12.0f)
            return n.id;
    }
    return -1;
}

// The pointer refers to an entry inside ccLaneCache, so don't keep it across a refresh of that
// cache. An unknown id, such as the -1 used for no lane, gives null unless a lane carries it.
const CCAutomationLane* PianoRollEditor::findCachedLane (int laneId) const
{
    for (const auto& lane : ccLaneCache)
        if (lane.id == laneId)
            return &lane;
    return nullptr;
}

// ---- drawing ---------------------------------------------------------------------------------

namespace
{
const juce::Colour kTabTop (0xff0b1019u), kTabTopHover (0xff141c28u), kTabBottom (0xff05080eu);
// Indexed by tab number, 0 to 3, in step with kTabLabels below.
const juce::Colour kTabColours[4] = { juce::Colour (0xffeab308u), juce::Colour (0xfff97316u), juce::Colour (0xff8b5cf6u),
                                      juce::Colour (0xff22d3eeu) };
const char* const kTabLabels[4] = { "Velocity", "Pressure (Z)", "Slide (Y)", "Pan (X)" };

// JUCE's brightness is the largest of the three colour channels, not perceived lightness, so a
// saturated blue counts as bright.
bool bright (juce::Colour c) { return c.getBrightness() > 0.5f; }

// Draws up the left side, over two rounded top corners and down the right side. Left open, the
// path has no line along its foot when stroked, so the tab joins what lies below; the closed form
// is for filling. The foot is passed separately because it may lie lower than the rectangle.
juce::Path tabOutline (juce::Rectangle<float> r, float bottom, float radius, bool closed)
{
    juce::Path p;
    p.startNewSubPath (r.getX(), bottom);
    p.lineTo (r.getX(), r.getY() + radius);
    p.quadraticTo (r.getX(), r.getY(), r.getX() + radius, r.getY());
    p.lineTo (r.getRight() - radius, r.getY());
    p.quadraticTo (r.getRight(), r.getY(), r.getRight(), r.getY() + radius);
    p.lineTo (r.getRight(), bottom);
    if (closed)
        p.closeSubPath();
    return p;
}

// Holds a reference to the Graphics object, so it must not outlive the paint call that made it.
// The mouse position is in the same coordinates as the control rectangles.
struct ControlLook
{
    juce::Graphics& g;
    float s;
    juce::Point<float> mouse;
};

void drawTab (const ControlLook& c, juce::Rectangle<float> r, float stripBottom, const juce::String& text, juce::Colour colour,
              float fontSize, bool active)
{
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;
    auto& g = c.g;
    const float s = c.s;
    const bool hovered = ! active && r.contains (c.mouse);
    // Inactive tabs lose 2 scaled units at the top, so the active one stands taller. Hover is
    // still tested against the full rectangle.
    const auto body = active ? r : r.withTrimmedTop (2.0f * s);
    const float bottom = active ? stripBottom + 1.0f : stripBottom + 0.5f;
    const auto fill = tabOutline (body, bottom, 3.0f * s, true);
    if (active)
    {
        g.setGradientFill (juce::ColourGradient (lightenBy (colour, 0.892857f), 0.0f, body.getY(), darkenBy (colour, 0.892857f),
                                                 0.0f, bottom, false));
        g.fillPath (fill);
        // The cast selects withAlpha's 0..255 overload; a plain integer would be ambiguous between
        // that and the 0..1 float one. 64 of 255 is about 25%.
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (64)));
        g.fillRect (body.getX() + 5.0f * s, body.getY() + 1.0f, body.getWidth() - 10.0f * s, s);
        g.setColour (darkenBy (colour, 0.6897f));
        g.strokePath (tabOutline (body, bottom, 3.0f * s, false), juce::PathStrokeType (s));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (hovered ? kTabTopHover : kTabTop, 0.0f, body.getY(), kTabBottom, 0.0f, bottom, false));
        g.fillPath (fill);
        // Lays a thin tint of the tab's own colour over the dark gradient, using the same path, so
        // inactive tabs remain recognisable by colour. Hovering strengthens it from 18% to 30%.
        g.setColour (colour.withAlpha (hovered ? 0.3f : 0.18f));
        g.fillPath (fill);
        g.setColour (colour.withAlpha (hovered ? 0.8f : 0.5f));
        g.strokePath (tabOutline (body, bottom, 3.0f * s, false), juce::PathStrokeType (0.8f * s));
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (89)));
        g.fillRect (body.getX() + 1.0f, body.getBottom() - s, body.getWidth() - 2.0f, s);
    }
    g.setColour (active ? juce::Colours::white : juce::Colour (hovered ? 0xffd8e0eau : 0xffb4bfccu));
    g.setFont (makeJuraSemiBoldFont (fontSize));
    g.drawText (text, body, juce::Justification::centred, true);
}

// A tag outline: top left and bottom right are rounded, while the other two corners are cut off at
// an angle.
juce::Path tagShape (juce::Rectangle<float> r, float s)
{
    const float rad = 3.0f * s, cut = 6.0f * s;
    juce::Path p;
    p.startNewSubPath (r.getX() + rad, r.getY());
    p.lineTo (r.getRight() - cut, r.getY());
    p.lineTo (r.getRight(), r.getY() + cut);
    p.lineTo (r.getRight(), r.getBottom() - rad);
    p.quadraticTo (r.getRight(), r.getBottom(), r.getRight() - rad, r.getBottom());
    p.lineTo (r.getX() + cut, r.getBottom());
    p.lineTo (r.getX(), r.getBottom() - cut);
    p.lineTo (r.getX(), r.getY() + rad);
    p.quadraticTo (r.getX(), r.getY(), r.getX() + rad, r.getY());
    p.closeSubPath();
    return p;
}

void drawHeaderButton (const ControlLook& c, juce::Rectangle<float> r, const juce::String& text, juce::Colour colour,
                       bool active, bool dot)
{
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;
    auto& g = c.g;
    const float s = c.s;
    const bool hovered = ! active && r.contains (c.mouse);
    // Moved in by half a pixel because the outline is stroked centred on the path and would
    // otherwise spill over the button's rectangle.
    const auto shape = tagShape (r.reduced (0.5f), s);
    g.setGradientFill (active ? juce::ColourGradient (darkenBy (colour, 0.952381f), 0.0f, r.getY(), darkenBy (colour, 0.6897f),
                                                      0.0f, r.getBottom(), false)
                              : juce::ColourGradient (hovered ? kTabTopHover : kTabTop, 0.0f, r.getY(), kTabBottom, 0.0f,
                                                      r.getBottom(), false));
    g.fillPath (shape);
    g.setColour (active ? juce::Colours::white.withAlpha (static_cast<juce::uint8> (46)) : juce::Colour (0x15ffffffu));
    // Starts 4 units in and is 10 units short of the full width, so the highlight stops 6 units
    // before the right side, where the cut corner begins.
    g.fillRect (r.getX() + 4.0f * s, r.getY() + 0.5f, r.getWidth() - 10.0f * s, s);
    g.setColour (active ? darkenBy (colour, 0.64516f) : juce::Colour (hovered ? 0xff5b6b82u : 0xff475569u));
    g.strokePath (shape, juce::PathStrokeType (0.8f * s));
    auto textBox = r;
    // The text colour is judged against both ends of the active gradient, so these two factors
    // must match the ones used for the active fill above.
    const auto ink = readableOn (darkenBy (colour, 0.952381f), darkenBy (colour, 0.6897f), juce::Colours::white);
    if (dot)
    {
        g.setColour (active ? ink : colour.withAlpha (static_cast<juce::uint8> (191)));
        g.fillEllipse (r.getX() + 11.0f * s - 3.0f * s, r.getCentreY() - 3.0f * s, 6.0f * s, 6.0f * s);
        // The dot is centred 11 units in with a radius of 3, so it ends at 14, and the label is
        // centred in what remains.
        textBox = textBox.withTrimmedLeft (14.0f * s);
    }
    g.setColour (active ? ink : juce::Colour (hovered ? 0xffd0d8e0u : 0xffb4bfccu));
    g.setFont (makeJuraSemiBoldFont (9.5f));
    g.drawText (text, textBox, juce::Justification::centred, true);
}

void drawToggle (const ControlLook& c, juce::Rectangle<float> r, const juce::String& text, juce::Colour colour, bool active,
                 bool lightSkin)
{
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;
    auto& g = c.g;
    const float s = c.s;
    const bool hovered = ! active && r.contains (c.mouse);
    // The shadow goes down first and is shifted by 1.5 units; the toggle then covers all but its
    // lower rim.
    g.setColour (juce::Colours::black.withAlpha (lightSkin ? 0.14f : 0.3f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.5f * s), 3.0f * s);
    g.setGradientFill (active ? juce::ColourGradient (darkenBy (colour, 0.9091f), 0.0f, r.getY(), darkenBy (colour, 0.7143f), 0.0f,
                                                      r.getBottom(), false)
                              : juce::ColourGradient (hovered ? kTabTopHover : kTabTop, 0.0f, r.getY(), kTabBottom, 0.0f,
                                                      r.getBottom(), false));
    g.fillRoundedRectangle (r, 3.0f * s);
    g.setColour (active ? darkenBy (colour, 0.6667f) : juce::Colour (hovered ? 0xff5b6b82u : 0xff475569u));
    g.drawRoundedRectangle (r, 3.0f * s, 0.8f * s);
    g.setColour (active ? readableOn (darkenBy (colour, 0.9091f), darkenBy (colour, 0.7143f), juce::Colours::white)
                        : juce::Colour (hovered ? 0xffd0d8e0u : 0xffa8b3c2u));
    g.setFont (makeJuraSemiBoldFont (11.0f));
    g.drawText (text, r, juce::Justification::centred, true);
}

// A range over the bar or lane: fill and two 1-pixel edges, clipped to `clip`.
void drawSpan (juce::Graphics& g, float x0, float x1, juce::Rectangle<float> clip, juce::Colour fill, juce::Colour edge)
{
    // The ends may come in either order. They are sorted, then limited to the clip. With a clip of
    // 60 to 800, ends of 100 and 40 become 60 to 100, while 20 and 50 become 60 and 50, which the
    // next test rejects as outside. A span of zero width still gets its edge line.
    const float a = std::max (std::min (x0, x1), clip.getX()), b = std::min (std::max (x0, x1), clip.getRight());
    if (b < a)
        return;
    g.setColour (fill);
    g.fillRect (a, clip.getY(), b - a, clip.getHeight());
    g.setColour (edge);
    g.fillRect (std::floor (a), clip.getY(), 1.0f, clip.getHeight());
    g.fillRect (std::floor (b), clip.getY(), 1.0f, clip.getHeight());
}
} // namespace

juce::Colour PianoRollEditor::getExpressionGridColour() const
{
    const auto& theme = getTheme();
    const auto b = theme.getBackgroundColour();
    // The grid moves away from the background in whichever direction gives contrast: darker on
    // light skins, lighter on dark ones.
    return theme.isLightSkin() ? darkenBy (b, 0.8928571f) : lightenBy (b, 1.0f / 1.1f);
}

void PianoRollEditor::drawExpressionLaneBackground (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto& theme = getTheme();
    const auto& skin = theme.getCurrentSkin();
    const bool light = theme.isLightSkin();
    juce::Colour top, bottom;
    // Zero means the skin sets no lane colour of its own, and the gradient is then derived from
    // the theme background.
    if (skin.laneBg != 0)
    {
        top = juce::Colour (skin.laneBg);
        bottom = darkenBy (top, light ? 0.952381f : 0.7692308f);
    }
    else
    {
        const auto b = theme.getBackgroundColour();
        top = darkenBy (b, light ? 0.9803922f : 0.9090909f);
        bottom = darkenBy (b, light ? 0.9259259f : 0.7246377f);
    }
    // The vertical gradient row by row: whole-pixel rows of one colour fill fastest.
    const int y0 = juce::roundToInt (r.getY()), y1 = juce::roundToInt (r.getBottom());
    const int x0 = juce::roundToInt (r.getX()), x1 = juce::roundToInt (r.getRight());
    for (int y = y0; y < y1; ++y)
    {
        // Each row takes the colour at its centre. For a top of 100 and a height of 200, row 100
        // mixes in 0.25% of the bottom colour and row 299 mixes in 99.75%. A rectangle of zero
        // height has no rows, so the division is not reached.
        g.setColour (top.interpolatedWith (bottom, (static_cast<float> (y) + 0.5f - r.getY()) / r.getHeight()));
        g.fillRect (x0, y, x1 - x0, 1);
    }
    const float kb = static_cast<float> (keyboardWidth);
    // The keyboard column is painted only when the rectangle starts at the component's left edge.
    // Passing a rectangle that starts at the keyboard's right side gives the gradient alone.
    if (r.getX() <= 0.5f && kb > 0.0f)
    {
        const auto c = skinLaneBackground (skin);
        // A bright skin colour is replaced by a fixed dark one here, so the column does not turn
        // light with the skin.
        g.setColour (bright (c) ? juce::Colour (0xff10141fu) : darkenBy (c, 0.7407407f));
        g.fillRect (r.getX(), r.getY(), kb, r.getHeight());
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (89)));
        g.fillRect (r.getX() + kb - 1.0f, r.getY(), 1.0f, r.getHeight());
    }
}

void PianoRollEditor::fillExpressionSlot()
{
    // Despite the slot's name, the callback draws the complete panel: label tab, header, ruler bar
    // and whichever lane is selected.
    paintSlots.fill (PaintSlot::velocityPanel, [this] (juce::Graphics& g) { drawVelocityPanel (g); });
}

float expressionLabelTabWidth (float s)
{
    // The 43 units are 12 before the text, 15 from the text to the chevron's centre and 16 after
    // it. Font size and text must match those in drawVelocityPanel, which places the label and
    // chevron by the same measure.
    return makeJuraSemiBoldFont (12.5f).getStringWidthFloat ("EXPRESSION") + 4.0f + 43.0f * s;
}

// Painting also sets up the layout: it records the rectangles of tabs and buttons in expr, repairs
// a stale lane choice and settles the tab scroll. The header is therefore laid out anew on each
// paint, and the steps depend on their order.
void PianoRollEditor::drawVelocityPanel (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto& theme = getTheme();
    const auto& skin = theme.getCurrentSkin();
    const bool lightSkin = theme.isLightSkin();
    const float s = uiScale();
    const float W = static_cast<float> (getWidth());
    const float H = static_cast<float> (getHeight());
    const float strip = static_cast<float> (expressionStripHeight);
    const float contentBottom = getRollContentArea().getBottom();
    const bool shown = isExpressionPanelShown();
    const ControlLook look { g, s, paintMouseXY (*this).toFloat() };

    // 1 - 4: the label tab
    const auto labelFont = makeJuraSemiBoldFont (12.5f);
    const float textW = labelFont.getStringWidthFloat ("EXPRESSION");
    const float labelTabW = expressionLabelTabWidth (s);
    // Recorded before the exit for a hidden panel, because the label tab is visible in both
    // states.
    expressionToggleRect = { 0.0f, contentBottom, labelTabW, strip };
    const auto laneColour = skinLaneBackground (skin);
    // Uses the lane colour if it is dark, else the skin's button colour if one is set and dark,
    // else a fixed dark tone. The label tab thus stays dark on a light skin too.
    const auto stripColour = ! bright (laneColour) ? laneColour
                             : (skin.button != 0 && juce::Colour (skin.button).getBrightness() < 0.5f) ? juce::Colour (skin.button)
                                                                                                        : juce::Colour (0xff0a0e18u);
    const auto accent = theme.getAccentColour();
    const auto labelColour = ! bright (stripColour) ? accent
                             : (lightSkin && accent.getBrightness() > 0.7f) ? juce::Colour (0xff1b2432u) : accent;
    // Rounds just the top right corner: the left side lies against the component's edge and the
    // foot meets the area below.
    const auto labelShape = [&] (juce::Rectangle<float> r, float radius)
    {
        juce::Path p;
        p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), radius, radius, false, true, false, false);
        return p;
    };
    const juce::Rectangle<float> tabBox (0.0f, contentBottom, labelTabW, strip + 1.0f);
    // The collapsed tab gets a soft shadow made of three growing shapes, the widest being the
    // faintest. Where all three overlap, next to the tab, they add up to about 18% black; the
    // outermost ring has 3.5%. The tab fill that follows hides their inner part.
    if (! shown)
    {
        const float alphas[] = { 0.1f, 0.06f, 0.035f };
        const float grow[] = { 1.0f, 3.0f, 6.0f };
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (juce::Colours::black.withAlpha (alphas[i]));
            g.fillPath (labelShape (tabBox.withLeft (-grow[i]).withRight (labelTabW + grow[i]).withTop (contentBottom - grow[i]),
                                    3.0f * s + grow[i]));
        }
    }
    g.setColour (stripColour);
    g.fillPath (labelShape (tabBox, 3.0f * s));
    g.setColour (juce::Colour (bright (stripColour) ? 0x1a000000u : 0x1effffffu));
    g.fillRect (0.0f, contentBottom, labelTabW - 3.0f * s, 1.0f);
    g.fillRect (labelTabW - 1.0f, contentBottom + 3.0f * s, 1.0f, strip + 1.0f - 3.0f * s);

    // 5 - 7
    // Once fully open the ruler bar and the lane cover this area with opaque fills.
    const bool covered = expressionPanelProgress >= 1.0 && laneColour.isOpaque()
                         && juce::Colour (skin.rulerBg != 0 ? skin.rulerBg : skin.header).isOpaque();
    // While the panel is still moving, or if either fill is translucent, the lane colour has to go
    // down first, or whatever was painted before would show through.
    if (shown && ! covered)
    {
        g.setColour (laneColour);
        g.fillRect (0.0f, contentBottom + strip, W, H - contentBottom - strip);
    }
    g.setFont (labelFont);
    g.setColour (labelColour);
    g.drawText ("EXPRESSION", juce::Rectangle<float> (12.0f * s, contentBottom, textW + 4.0f, strip),
                juce::Justification::centredLeft, true);
    {
        const float cx = 12.0f * s + textW + 4.0f + 15.0f * s, cy = contentBottom + strip / 2.0f;
        const float hw = 3.5f * s, hh = 2.0f * s;
        juce::Path chevron;
        // Points down while the panel is shown and up while it is collapsed.
        if (shown)
            chevron.addTriangle (cx - hw, cy - hh, cx + hw, cy - hh, cx, cy + hh);
        else
            chevron.addTriangle (cx - hw, cy + hh, cx + hw, cy + hh, cx, cy - hh);
        g.setColour ((bright (stripColour) ? juce::Colours::black : juce::Colours::white).withAlpha (0.65f));
        g.fillPath (chevron);
    }

    // 8: hidden
    expr.clearRecorded();
    // Leaves before any tab or button is laid out, so a hidden panel records none of their
    // rectangles in this paint. The header's right end is still set, just past the label tab.
    if (! shown)
    {
        expr.headerContentRight = labelTabW + 12.0f * s;
        updatePanelBounds (getCollapsedPanelStrip());
        return;
    }

    // 9
    g.setColour (juce::Colour (0x2effffffu));
    g.fillRect (labelTabW, contentBottom + 6.0f * s, std::max (s, 1.0f), strip - 12.0f * s);
    refreshCCLaneCache();
    // The chosen lane may be gone after the refresh. Falling back to the velocity tab here, before
    // anything reads the choice, keeps the header and the lane below it in agreement.
    if (expressionLaneTab == kExpressionController && findCachedLane (expressionCcLaneId) == nullptr)
    {
        expressionLaneTab = kExpressionVelocity;
        expressionCcLaneId = -1;
    }
    // Copied after the fallback above, since the buttons, tab row and lane choice below all rely
    // on it.
    const int tab = expressionLaneTab;

    // 10, 11: buttons from the right
    {
        // The position moves left by each button's width plus a gap of 4. With s = 1 and a width
        // of 1000, a controller tab gets SNAP at 944 to 992, LOCK at 892 to 940, REC at 836 to 888
        // and SIMP at 786 to 832.
        float edge = W - 8.0f * s;
        const float bh = std::min (strip - 8.0f * s, 22.0f * s);
        const float top = contentBottom + (strip - bh) / 2.0f;
        // Built-in tabs keep their armed state by tab index, controller lanes by lane id. The
        // count test comes first because at() throws for a lane that has no entry yet.
        const bool recOn = tab < kExpressionController ? expr.recArmed[static_cast<size_t> (tab)]
                                                       : (expr.ccLaneRecArmed.count (expressionCcLaneId) > 0
                                                          && expr.ccLaneRecArmed.at (expressionCcLaneId));
        for (const auto& [button, width] : expressionHeaderButtons (tab))
        {
            const juce::Rectangle<float> r (edge - width * s, top, width * s, bh);
            edge = r.getX() - 4.0f * s;
            switch (button)
            {
                case ExpressionButton::simp:
                    expr.simpRect = r;
                    drawHeaderButton (look, r, "SIMP", accent, false, false);
                    break;
                case ExpressionButton::rec:
                    expr.recRect = r;
                    drawHeaderButton (look, r, "REC", juce::Colour (0xffef4444u), recOn, true);
                    break;
                case ExpressionButton::lock:
                    expr.lockRect = r;
                    drawHeaderButton (look, r, "LOCK", juce::Colour (0xfff59e0bu), expr.lockOn, false);
                    break;
                case ExpressionButton::snap:
                    expr.snapRect = r;
                    drawHeaderButton (look, r, "SNAP", theme.getPlayColour(), expr.snapOn, false);
                    break;
            }
        }
        // Takes back the gap subtracted after the last button, giving that button's true left
        // side.
        const float buttonsLeft = edge + 4.0f * s;

        // 12, 13: the tab row and its scroll
        const auto ccFont = makeJuraSemiBoldFont (9.5f);
        float widest = 0.0f;
        for (const auto& lane : ccLaneCache)
            widest = std::max (widest, ccFont.getStringWidthFloat (controllerLaneLabel (lane)));
        const auto row = layoutExpressionTabRow (s, labelTabW, buttonsLeft, widest, static_cast<int> (ccLaneCache.size()),
                                                 tab == kExpressionVelocity);
        expr.tabViewport = { row.viewportX, contentBottom, row.viewportWidth, strip };
        expr.tabMaxScroll = row.maxScroll;
        // Lane ids are offset by 100000 so that they don't coincide with the built-in tab numbers:
        // lane 2 gives 100002, while tab 2 stays 2.
        const int key = tab == kExpressionController ? 100000 + expressionCcLaneId : tab;
        float activeLeft = 0.0f, activeRight = 0.0f;
        if (tab < kExpressionController)
        {
            activeLeft = row.builtInX (tab, s);
            activeRight = activeLeft + 86.0f * s;
        }
        else
        {
            for (size_t n = 0; n < ccLaneCache.size(); ++n)
                if (ccLaneCache[n].id == expressionCcLaneId)
                {
                    activeLeft = row.controllerX (static_cast<int> (n), s);
                    activeRight = activeLeft + row.ccWidth;
                }
        }
        // The scroll follows the active tab only when the choice changes. Doing this on each paint
        // would pull the row back whenever the user scrolls the active tab out of view.
        if (key != expr.tabScrollKey)
        {
            expr.tabScrollKey = key;
            expr.tabScroll = scrollTabIntoView (expr.tabScroll, activeLeft, activeRight, row.viewportWidth);
        }
        // Limited on each paint, because resizing the panel or removing lanes can shrink the range
        // without a change of tab.
        expr.tabScroll = juce::jlimit (0.0f, row.maxScroll, expr.tabScroll);

        // 14: the tabs
        const float tabTop = contentBottom + 3.0f * s, tabH = strip - 4.0f * s;
        const float stripBottom = contentBottom + strip;
        const auto at = [&] (float content) { return row.viewportX - expr.tabScroll + content; };
        {
            juce::Graphics::ScopedSaveState save (g);
            // Without this clip, scrolled tabs would paint over the label tab and the buttons. The
            // saved state ends the clip with this block, before the fades are drawn.
            g.reduceClipRegion (expr.tabViewport.getSmallestIntegerContainer());
            for (int i = 0; i < 4; ++i)
            {
                const juce::Rectangle<float> r (at (row.builtInX (i, s)), tabTop, 86.0f * s, tabH);
                drawTab (look, r, stripBottom, kTabLabels[i], kTabColours[i], 12.0f, tab == i);
                // The stored rectangle is not cut to the viewport, so code that tests it must also
                // check expr.tabViewport, or a tab scrolled out of sight could still be hit.
                expr.tabRects[static_cast<size_t> (i)] = r.withBottom (stripBottom);
                // This one is cut to the viewport, since the ruler bar uses it to leave a gap in
                // its top line. It is empty when the active tab is scrolled fully out of view.
                if (tab == i)
                    expr.activeTabRect = r.getIntersection (expr.tabViewport);
            }
            for (size_t n = 0; n < ccLaneCache.size(); ++n)
            {
                const auto& lane = ccLaneCache[n];
                const juce::Rectangle<float> r (at (row.controllerX (static_cast<int> (n), s)), tabTop, row.ccWidth, tabH);
                const bool active = tab == kExpressionController && lane.id == expressionCcLaneId;
                // The lane being learned gets a red outline instead of the normal tab look, even
                // if it is the active one. Its rectangle is recorded in the same way.
                if (lane.id == expr.ccLearnLaneId)
                {
                    const auto outline = tabOutline (r.reduced (0.5f), stripBottom, 3.0f * s, true);
                    g.setColour (juce::Colour (0x30ef4444u));
                    g.fillPath (outline);
                    g.setColour (juce::Colour (0xffef4444u));
                    g.strokePath (outline, juce::PathStrokeType (1.5f));
                    g.setFont (ccFont);
                    g.drawText (controllerLaneLabel (lane), r, juce::Justification::centred, true);
                }
                else
                {
                    drawTab (look, r, stripBottom, controllerLaneLabel (lane), juce::Colour (lane.color), 9.5f, active);
                }
                // Added for each lane in cache order, whichever look was drawn, so that entry n
                // belongs to ccLaneCache[n]. This relies on the list being empty when the paint
                // starts.
                expr.ccTabRects.push_back (r.withBottom (stripBottom));
                if (active)
                    expr.activeTabRect = r.getIntersection (expr.tabViewport);
            }
            const juce::Rectangle<float> add (at (row.addTabX), tabTop, 28.0f * s, tabH);
            drawTab (look, add, stripBottom, {}, accent, 9.5f, false);
            g.setColour (accent);
            g.setFont (makeSairaSemiBoldFont (14.0f));
            g.drawText ("+", add, juce::Justification::centred, false);
            expr.ccAddTabRect = add.withBottom (stripBottom);
            // Strike and Release scroll along with the tabs, and layoutExpressionTabRow sets their
            // positions only for the velocity tab.
            if (tab == kExpressionVelocity)
            {
                const float th = std::min (strip - 10.0f * s, 20.0f * s);
                const float ty = contentBottom + (strip - th) / 2.0f;
                expr.strikeRect = { at (row.strikeX), ty, 52.0f * s, th };
                expr.releaseRect = { at (row.releaseX), ty, 66.0f * s, th };
                drawToggle (look, expr.strikeRect, "Strike", theme.getAccent2Colour(), expr.velocityEditMode == 0, lightSkin);
                drawToggle (look, expr.releaseRect, "Release", theme.getAccent2Colour(), expr.velocityEditMode == 1, lightSkin);
            }
        }

        // 15: fades
        if (row.maxScroll > 0.5f)
        {
            // A fade appears on a side only if more than half a pixel of content is hidden there,
            // so rounding leftovers don't cause one.
            const float fw = 18.0f * s;
            const auto& v = expr.tabViewport;
            if (expr.tabScroll > 0.5f)
            {
                g.setGradientFill (juce::ColourGradient (laneColour, v.getX(), 0.0f, laneColour.withAlpha (0.0f), v.getX() + fw, 0.0f, false));
                g.fillRect (v.getX(), contentBottom + 1.0f, fw, strip - 1.0f);
            }
            if (expr.tabScroll < row.maxScroll - 0.5f)
            {
                g.setGradientFill (juce::ColourGradient (laneColour, v.getRight(), 0.0f, laneColour.withAlpha (0.0f),
                                                         v.getRight() - fw, 0.0f, false));
                g.fillRect (v.getRight() - fw, contentBottom + 1.0f, fw, strip - 1.0f);
            }
        }

        // 16
        expr.headerContentRight = std::max (labelTabW + 12.0f * s,
                                            row.viewportX + std::min (row.viewportWidth, row.contentWidth) + 10.0f * s);
        // The open panel reports empty bounds once; after that the test fails, which avoids a
        // repeated call on each paint.
        if (! reportedPanelBounds.isEmpty())
            updatePanelBounds ({});
    }

    // 17
    drawExpressionRulerBar (g);
    if (tab == kExpressionVelocity)
        drawVelocityLane (g);
    else if (tab == kExpressionController)
        drawControllerLane (g);
    else
        drawExpressionLane (g);
}

void PianoRollEditor::drawExpressionRulerBar (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const auto& skin = theme.getCurrentSkin();
    const float s = uiScale();
    const float W = static_cast<float> (getWidth());
    const auto bar = getExpressionHeaderBar();
    const auto fill = juce::Colour (skin.rulerBg != 0 ? skin.rulerBg : skin.header);
    const bool barBright = bright (fill);
    const auto contrast = barBright ? juce::Colours::black : juce::Colours::white;
    g.setColour (fill);
    // Starts at x = 0, not at the bar's own left side, so the strip under the keyboard is filled
    // as well.
    g.fillRect (0.0f, bar.getY(), bar.getRight(), 18.0f);

    g.setColour (barBright ? juce::Colours::black.withAlpha (0.18f) : theme.getAccentColour().withAlpha (0.28f));
    // Leaves the top line open below the active tab, so that tab and bar look joined. This needs
    // the tabs to have been laid out first. For a tab from 300 to 386 the line covers 0 to 301 and
    // 385 to the right edge, with one pixel of overlap at each side.
    if (! expr.activeTabRect.isEmpty())
    {
        g.fillRect (0.0f, bar.getY(), expr.activeTabRect.getX() + 1.0f, 1.0f);
        g.fillRect (expr.activeTabRect.getRight() - 1.0f, bar.getY(), W - expr.activeTabRect.getRight() + 1.0f, 1.0f);
    }
    else
    {
        g.fillRect (0.0f, bar.getY(), W, 1.0f);
    }
    g.setColour (contrast.withAlpha (0.16f));
    g.fillRect (0.0f, bar.getBottom(), W, 1.0f);

    const int numerator = std::max (1, timeSigNumerator);
    const double barLen = getBeatsPerBar();
    const double lastEnd = static_cast<double> (getTimelineLengthBeats());
    const auto numberFont = makeJuraSemiBoldFont (9.5f);
    const float numberW = numberFont.getStringWidthFloat ("0000");
    // Measured with a fixed four-digit sample, so all bars show or hide their numbers together,
    // whatever their digits.
    const bool numbers = barLen * getPixelsPerBeat() >= 6.0f * s + numberW;
    g.setFont (numberFont);
    // Only the bars that can reach the bar rectangle are visited.
    const int firstBar = std::max (0, static_cast<int> (std::floor (xToBeat (bar.getX()) / barLen)) - 1);
    // One spare bar is allowed on each side, and the exact x test in the loop drops what falls
    // outside. With 4-beat bars and beats 10 to 30 visible, bars 1 to 9 are visited, counted from
    // zero, unless the timeline ends sooner.
    const int lastBar = std::min (static_cast<int> (std::floor (lastEnd / barLen)),
                                  static_cast<int> (std::ceil (xToBeat (bar.getRight()) / barLen)) + 1);
    for (int b = firstBar; b <= lastBar; ++b)
        for (int j = 0; j < numerator; ++j)
        {
            // Positions are in quarter notes, so the step depends on the denominator: 1 beat in
            // 4/4, 0.5 in 6/8.
            const double beat = b * barLen + j * 4.0 / timeSigDenominator;
            // The last bar may reach past the end of the timeline; its remaining ticks are left
            // out.
            if (beat > lastEnd)
                continue;
            const float x = beatToX (beat);
            if (x < bar.getX() || x > bar.getRight())
                continue;
            if (j == 0)
            {
                g.setColour (contrast.withAlpha (static_cast<juce::uint8> (82)));
                g.fillRect (std::floor (x), bar.getY() + 1.0f, 1.0f, bar.getBottom() - bar.getY() - 1.0f);
                // Centred on the bar's line, as the roll's ruler numbers its bars above, the line
                // broken behind the digits; a number the bar's right end would cut is left out.
                const juce::String label (numbers ? juce::String (b + 1) : juce::String());
                const float textW = numbers ? numberFont.getStringWidthFloat (label) : 0.0f;
                if (numbers && x + textW / 2.0f + 1.0f <= bar.getRight())
                {
                    const float digitsH = std::ceil (numberFont.getAscent() * 0.75f);
                    const float mid = bar.getY() + 9.0f;
                    g.setColour (fill);
                    // Erases a 3-pixel piece of the bar line in the bar's own colour, so the line
                    // doesn't run through the digits. It must come after the line and before the
                    // number.
                    g.fillRect (std::floor (x) - 1.0f, std::floor (mid - digitsH / 2.0f), 3.0f, digitsH + 1.0f);
                    g.setColour (juce::Colour (barBright ? 0xff0f172au : 0xfff1f5f9u));
                    g.drawText (label, juce::Rectangle<float> (x - textW / 2.0f - 1.0f, bar.getY() + 1.0f, textW + 2.0f, 16.0f),
                                juce::Justification::centred, false);
                }
            }
            else
            {
                g.setColour (contrast.withAlpha (static_cast<juce::uint8> (36)));
                // Beat ticks run from 6 pixels below the top to 3 above the bottom, 9 in all, so
                // they read as weaker than the bar lines.
                g.fillRect (std::floor (x), bar.getY() + 6.0f, 1.0f, bar.getBottom() - 3.0f - bar.getY() - 6.0f);
            }
        }

    // Stays null when no note is focused or the focused one is missing from the cache; the note's
    // span and its range and cursor marks are then skipped.
    const NoteData* primary = nullptr;
    for (const auto& n : noteCache)
        if (n.id == focusedNoteId)
            primary = &n;
    const bool ccTab = expressionLaneTab == kExpressionController;
    if (primary != nullptr)
    {
        const float x0 = beatToX (primary->start), x1 = beatToX (primary->start + primary->len);
        // The span takes the LOCK button's colour only when the lock is on and a controller tab is
        // showing, the tab that has that button.
        if (expr.lockOn && ccTab)
            drawSpan (g, x0, x1, bar, juce::Colour (0x20f59e0bu), juce::Colour (0x88f59e0bu));
        else
            drawSpan (g, x0, x1, bar, juce::Colour (0x1852a0ffu), juce::Colour (0x6652a0ffu));
        // Ranges and cursors of the per-note lanes are stored as fractions of the note's length,
        // so they follow the note through zoom and scroll. For a note drawn from 200 to 400, 0.25
        // lands at 250.
        const auto atFraction = [&] (double f) { return x0 + static_cast<float> (f) * (x1 - x0); };
        // The id check keeps a range that belongs to another note from being drawn on the focused
        // one.
        if (expr.exprLaneRange.on && expr.exprLaneRange.noteId == primary->id)
            drawSpan (g, atFraction (expr.exprLaneRange.from), atFraction (expr.exprLaneRange.to), bar,
                      juce::Colour (0x55ff3333u), juce::Colour (0xccff3333u));
        if (expr.exprLaneCursor.on && expr.exprLaneCursor.noteId == primary->id)
            drawRulerCursor (g, atFraction (expr.exprLaneCursor.at), bar);
    }
    if (ccTab)
    {
        // Controller marks are held in beats on the timeline, so they are drawn without a focused
        // note.
        if (expr.ccLaneRange.on)
            drawSpan (g, beatToX (expr.ccLaneRange.from), beatToX (expr.ccLaneRange.to), bar, juce::Colour (0x55ff3333u),
                      juce::Colour (0xccff3333u));
        if (expr.ccLaneCursor.on)
            drawRulerCursor (g, beatToX (expr.ccLaneCursor.beat), bar);
    }
}

void PianoRollEditor::drawRulerCursor (juce::Graphics& g, float x, juce::Rectangle<float> bar)
{
    const auto accent = getTheme().getAccentColour();
    // A cursor outside the bar is held at its nearest end instead of disappearing.
    x = juce::jlimit (bar.getX(), bar.getRight(), x);
    g.setColour (accent.withAlpha (0.9f));
    g.fillRect (std::floor (x), bar.getY(), 1.0f, bar.getHeight());
    g.setColour (accent.withAlpha (0.45f));
    g.fillRect (std::floor (x), bar.getBottom(), 1.0f, getHeightF() - bar.getBottom());
    juce::Path head;
    head.addTriangle (x - 4.0f, bar.getY(), x + 4.0f, bar.getY(), x, bar.getY() + 6.0f);
    g.setColour (accent);
    g.fillPath (head);
}

// Tells whether points or notes were selected more recently by comparing both with what the
// previous call saw. It changes its own state, so the answer depends on being called after each
// change; several changes between two calls are judged as one.
bool LaneSelectionOrder::pointsChosenLast (const ExpressionPointSelection& exprPoints,
                                           const ExpressionPointSelection& ccPoints, const std::set<int>& notes)
{
    // Folds the note ids into one number, so the set itself need not be copied and kept. A
    // std::set is walked in ascending order, so the order in which notes were selected makes no
    // difference.
    std::uint64_t mix = 1469598103934665603ull;
    for (const int id : notes)
        mix = (mix ^ static_cast<std::uint32_t> (id)) * 1099511628211ull;
    const bool notesChanged = notes.size() != noteCount || mix != noteMix;
    const auto same = [] (const ExpressionPointSelection& a, const ExpressionPointSelection& b)
    { return a.owner == b.owner && a.indices == b.indices; };
    const bool pointsChanged = ! same (exprPoints, expr) || ! same (ccPoints, cc);
    // Point changes are looked at first and win when both kinds changed since the last call.
    // Clearing all points also counts as a change, but sets the answer to false because none are
    // left.
    if (pointsChanged)
    {
        expr = exprPoints;
        cc = ccPoints;
        pointsLast = ! exprPoints.indices.empty() || ! ccPoints.indices.empty();
    }
    else if (notesChanged)
        pointsLast = false;
    // Stored on every call, also when the points decided the answer. Otherwise a note change that
    // came along with a point change would look new next time and wrongly turn the answer to
    // false.
    noteCount = notes.size();
    noteMix = mix;
    return pointsLast;
}

} // namespace tq
