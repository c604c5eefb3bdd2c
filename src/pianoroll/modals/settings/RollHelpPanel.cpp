// The Quick Start help panel over the lower right of the roll: title, header buttons, seven
// tabs of hints and a footer with the startup switch, Dark/Light, the UI scale and the
// renderer options. Its presses are in RollHelpStripPresses.cpp.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/RollColours.h"
#include "pianoroll/design/RollColourPicker.h"
#include "pianoroll/lanes/RollExpressionPanelState.h"
#include "pianoroll/modals/kit/RollModalKit.h"
#include "pianoroll/modals/settings/RollHelpStripPlacement.h"
#include "pianoroll/modals/settings/RollQuickStartHints.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace tq
{

namespace
{

// A tab-bar segment: first has a rounded top-left (radius 3) and a 5 px chamfer bottom-left,
// last a 5 px chamfer top-right and a rounded bottom-right; others plain.
juce::Path helpSegment (juce::Rectangle<float> r, bool first, bool last)
{
    // Both shaped variants run clockwise from the top edge. The chamfers and roundings are fixed
    // pixel lengths, so they do not grow with the UI scale.
    const float x = r.getX(), y = r.getY(), R = r.getRight(), B = r.getBottom();
    juce::Path p;
    if (first)
    {
        p.startNewSubPath (x + 3.0f, y);
        p.lineTo (R, y);
        p.lineTo (R, B);
        p.lineTo (x + 5.0f, B);
        p.lineTo (x, B - 5.0f);
        p.lineTo (x, y + 3.0f);
        p.quadraticTo (x, y, x + 3.0f, y);
    }
    else if (last)
    {
        p.startNewSubPath (x, y);
        p.lineTo (R - 5.0f, y);
        p.lineTo (R, y + 5.0f);
        p.lineTo (R, B - 3.0f);
        p.quadraticTo (R, B, R - 3.0f, B);
        p.lineTo (x, B);
    }
    else
    {
        // A rectangle is already a closed sub-path, so this case returns before the closeSubPath
        // the two hand-drawn outlines need for their stroke to join up.
        p.addRectangle (r);
        return p;
    }
    p.closeSubPath();
    return p;
}

// The label of a lit segment: white, unless the accent's fill is too light for it.
juce::Colour litSegmentText (juce::Colour accent)
{
    // The factors 0.909 and 0.714 are the top and bottom of the lit gradient in drawHelpSegment.
    // They have to change together, or the label is judged against a fill that is not the one
    // drawn.
    return readableOn (modalScaled (accent, 0.909f), modalScaled (accent, 0.714f), juce::Colours::white);
}

// Fills the segment with a vertical gradient, then strokes its outline. Either branch leaves its
// outline colour set for the shared stroke at the end, so nothing may set another colour in
// between. The tabs ask for the highlight line; Dark/Light and the scale cells do not.
void drawHelpSegment (juce::Graphics& g, juce::Rectangle<float> r, bool active, bool first, bool last, juce::Colour accent,
                      bool highlightLine)
{
    const auto path = helpSegment (r, first, last);
    if (active)
    {
        g.setGradientFill (juce::ColourGradient (modalScaled (accent, 0.909f), 0.0f, r.getY(), modalScaled (accent, 0.714f), 0.0f,
                                                 r.getBottom(), false));
        g.fillPath (path);
        if (highlightLine)
        {
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            // The lit highlight starts after the 3 px rounding of a first segment and stops before
            // the 5 px chamfer of a last one, since a plain rectangle would stick out past those
            // corners.
            const float from = r.getX() + (first ? 3.0f : 0.0f), to = r.getRight() - (last ? 5.0f : 0.0f);
            g.fillRect (from, r.getY(), to - from, 1.2f);
        }
        g.setColour (modalScaled (accent, 0.667f));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, r.getY(), juce::Colour (0xF0040810), 0.0f,
                                                 r.getBottom(), false));
        g.fillPath (path);
        if (highlightLine)
        {
            g.setColour (juce::Colour (0x15FFFFFF));
            g.fillRect (r.getX(), r.getY(), r.getWidth(), 1.0f);
        }
        g.setColour (juce::Colour (0xFF475569));
    }
    g.strokePath (path, juce::PathStrokeType (0.8f));
}

// A one pixel line centred on x, stopping 2 px short of the bar's top and bottom. Callers draw it
// after the segment it borders, as a segment's fill would cover half of it.
void divider (juce::Graphics& g, float x, juce::Rectangle<float> bar)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (x - 0.5f, bar.getY() + 2.0f, 1.0f, bar.getHeight() - 4.0f);
}

// The tick is always white, so it relies on the accent fill beneath it. An unticked box has the
// same shape in slate, and both states share one outline.
void checkbox (juce::Graphics& g, juce::Rectangle<float> box, bool on, juce::Colour accent, const juce::Font& tickFont)
{
    g.setColour (on ? accent : juce::Colour (0xFF475569));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (box, 3.0f, 0.8f);
    if (on)
    {
        g.setColour (juce::Colours::white);
        g.setFont (tickFont);
        g.drawText (juce::String::charToString (0x2713), box.toNearestInt(), juce::Justification::centred, false);
    }
}

} // namespace

// Records the panel the strip has to work around. The position is worked out afresh from this
// rectangle at each draw, so a change needs a repaint but no layout call. An unchanged rectangle
// returns early, which lets a caller report it repeatedly without causing repaints.
void setHelpStripOwnerPanel (PianoRollEditor& roll, juce::Rectangle<float> area)
{
    auto& placed = roll.bandPress.helpStrip.ownerPanel;
    if (placed == area)
        return;
    placed = area;
    if (roll.helpStripOpen)
        roll.repaint();
}

juce::Rectangle<float> getHelpStripOwnerPanel (const PianoRollEditor& roll) { return roll.bandPress.helpStrip.ownerPanel; }

namespace
{

// The strip's controls from its top left (those under the title row before scrolling), for a
// width: one row of tabs, two columns of hints and one footer row where it is wide enough for
// them, else the tabs, hints and footer in as many rows as the width asks.
struct StripLayout
{
    // The full height of the content, which can exceed the height the strip is given; the
    // difference becomes the scroll range.
    float height = 0.0f;
    // Stays true in the wide layout. False means the two buttons sit below the title row and
    // therefore scroll with the rest.
    bool buttonsInHeader = true;
    juce::Rectangle<float> close, shortcuts, docs;
    std::array<juce::Rectangle<float>, 7> tabs;
    // The dark backing behind the tabs, one bar for each row of them.
    std::vector<juce::Rectangle<float>> tabBars;
    float hintsTop = 0.0f, hintColumn = 0.0f;
    int hintColumns = 2;
    // Heights of the horizontal footer lines, measured from the unscrolled top.
    std::vector<float> separators;
    // laggy stays empty where the wide footer has no space for it, and rendererRow stays empty
    // while the renderer options are closed.
    juce::Rectangle<float> startupBox, startupHit, pair, laggy, rendererRow;
    std::array<juce::Rectangle<float>, kHelpStripScales.size()> scales;
};

constexpr float kTitleRow = 40.0f;  // times the scale: what stays put as the rest scrolls

// The three pieces are measured separately, as drawHelpStrip draws them, and the 2 pixels match
// the slack it adds to a piece's box. If the title's text or font changes there, it has to change
// here too.
float titleWidth()
{
    const auto font = makeJuraSemiBoldFont (20.0f);
    return font.getStringWidthFloat ("Quick Start ") + font.getStringWidthFloat ("// ") + font.getStringWidthFloat ("Help") + 2.0f;
}

// `own`: the strip's width at its place, laid out as it is there however narrow.
StripLayout layOutStrip (float W, float own, float s, int hintCount, bool rendererOpen)
{
    StripLayout L;
    // The compact form is for a width squeezed below what the strip has at its own place. With own
    // = 300 and a narrowest of 400, W = 300 still gets the wide form, as 300 is not below 299.5.
    // The half pixel keeps float rounding from flipping the form.
    const bool compact = W < std::min (own, quickStartStripNarrowest (s)) - 0.5f;
    const auto headerFont = makeSairaSemiBoldFont (9.0f);
    const float bw1 = headerFont.getStringWidthFloat ("ALL SHORTCUTS") + 18.0f * s;
    const float bw2 = headerFont.getStringWidthFloat ("ASK THE DOCS") + 18.0f * s;
    // The header is placed from the right: the close square ends 14s from the edge, ALL SHORTCUTS
    // sits left of it and ASK THE DOCS left of that. The buttons are 4s lower in height than the
    // square and start 2s further down, which centres them on it.
    L.close = { W - 38.0f * s, 8.0f * s, 24.0f * s, 24.0f * s };
    L.shortcuts = { L.close.getX() - 8.0f * s - bw1, L.close.getY() + 2.0f * s, bw1, 20.0f * s };
    L.docs = { L.shortcuts.getX() - 6.0f * s - bw2, L.shortcuts.getY(), bw2, 20.0f * s };
    const float e = rendererOpen ? 30.0f * s : 0.0f;
    if (! compact)
    {
        // Rounded up, so 7 hints take 4 rows. At s = 1 with the renderer row closed the height is
        // then 30 + 45 + 8 + 120 + 8 + 38 = 249.
        const int rows = (hintCount + 1) / 2;
        L.height = 30.0f * s + 45.0f * s + 8.0f * s + static_cast<float> (rows) * 30.0f * s + 8.0f * s + 38.0f * s + e;
        // 434 is seven tabs of 62, centred as one block.
        const float x0 = (W - 434.0f * s) / 2.0f;
        for (size_t j = 0; j < L.tabs.size(); ++j)
            L.tabs[j] = { x0 + static_cast<float> (j) * 62.0f * s, 45.0f * s, 62.0f * s, 26.0f * s };
        L.tabBars = { { x0 + 0.5f, 47.0f * s, 434.0f * s - 1.0f, 26.0f * s } };
        // Equals the 30 + 45 + 8 that open the height sum. Changing one without the other shifts
        // the hints against the footer, which is placed from the bottom.
        L.hintsTop = 83.0f * s;
        L.hintColumn = (W - 48.0f * s) / 2.0f;
        // The footer's top, counted back from the full height past the renderer row when that is
        // open. For 7 hints at s = 1 it is 211, which is 83 + 120 + 8.
        const float f = L.height - 38.0f * s - e;
        L.separators = { f };
        L.startupBox = { 16.0f * s, f + (38.0f * s - 14.0f * s) / 2.0f, 14.0f * s, 14.0f * s };
        L.pair = { W - 16.0f * s - 104.0f * s, f + (38.0f * s - 26.0f * s) / 2.0f, 104.0f * s, 26.0f * s };
        // The footer is filled from the right: Dark/Light, a gap of 10s, then room for six scale
        // cells of 34s.
        const float scaleLeft = L.pair.getX() - 10.0f * s - 6.0f * 34.0f * s;
        for (size_t i = 0; i < L.scales.size(); ++i)
            L.scales[i] = { scaleLeft + static_cast<float> (i) * 34.0f * s, L.pair.getY(), 34.0f * s, 26.0f * s };
        const float laggyLeft = 138.0f * s, laggyRight = scaleLeft - 8.0f * s;
        // What remains between the startup switch and the scales goes to this label. At s = 1, W =
        // 560 leaves 218 - 138 = 80 and it is shown; W = 550 leaves 70 and the rectangle stays
        // empty, which drawHelpStrip takes as absent.
        if (laggyRight - laggyLeft > 76.0f * s)
            L.laggy = { laggyLeft, f, laggyRight - laggyLeft, 38.0f * s };
        if (rendererOpen)
        {
            L.separators.push_back (f + 38.0f * s);
            L.rendererRow = { 16.0f * s, f + 38.0f * s, W - 32.0f * s, 30.0f * s };
        }
    }
    else
    {
        // The header buttons under the title where they would meet it, one under the other
        // where the row holds only one.
        float next = 45.0f * s;
        // The buttons stay in the header while the left one keeps 8s clear of the title's end.
        // Otherwise they move below, and the tabs start after them instead of at 45s.
        L.buttonsInHeader = L.docs.getX() >= 16.0f * s + titleWidth() + 8.0f * s;
        if (! L.buttonsInHeader)
        {
            L.docs.setPosition (16.0f * s, kTitleRow * s);
            L.shortcuts.setPosition (L.docs.getRight() + 6.0f * s, L.docs.getY());
            // ALL SHORTCUTS drops to a second line when it would pass the right margin. The next
            // line reads its bottom, so this has to be settled first.
            if (L.shortcuts.getRight() > W - 16.0f * s)
                L.shortcuts.setPosition (16.0f * s, L.docs.getBottom() + 6.0f * s);
            next = L.shortcuts.getBottom() + 10.0f * s;
        }
        // As many 62s tabs as fit between the margins. At s = 1, W = 300 gives 268 / 62, so 4 in a
        // row and 2 rows of 4 and 3. The lower limit of 1 keeps the division below from having a
        // zero divisor.
        const int perRow = juce::jlimit (1, 7, static_cast<int> ((W - 32.0f * s) / (62.0f * s)));
        const int tabRows = (7 + perRow - 1) / perRow;
        for (int row = 0; row < tabRows; ++row)
        {
            const int count = std::min (perRow, 7 - row * perRow);
            // Each row is centred by its own count, so a shorter last row does not line up with
            // the one above.
            const float x0 = (W - static_cast<float> (count) * 62.0f * s) / 2.0f, top = next + static_cast<float> (row) * 30.0f * s;
            L.tabBars.push_back ({ x0 + 0.5f, top + 2.0f * s, static_cast<float> (count) * 62.0f * s - 1.0f, 26.0f * s });
            for (int k = 0; k < count; ++k)
                L.tabs[static_cast<size_t> (row * perRow + k)] = { x0 + static_cast<float> (k) * 62.0f * s, top, 62.0f * s, 26.0f * s };
        }
        L.hintColumns = 1;
        L.hintColumn = W - 48.0f * s;
        // Rows are 30s apart but tabs are 26s high. Taking off 4s removes the gap after the last
        // row, and the 12s added is the same distance the wide form keeps between tabs and hints.
        L.hintsTop = next + static_cast<float> (tabRows) * 30.0f * s - 4.0f * s + 12.0f * s;
        // From here f runs down the footer: each row is placed at f, then f moves past it. A new
        // row has to advance f as well, or the next row and the total height overlap it.
        float f = L.hintsTop + static_cast<float> (hintCount) * 30.0f * s + 8.0f * s;
        L.separators = { f };
        // Show on Startup, with Dark/Light beside it where the row holds both; the scale row;
        // "Laggy or glitchy?" on a row of its own.
        L.startupBox = { 16.0f * s, f + (38.0f * s - 14.0f * s) / 2.0f, 14.0f * s, 14.0f * s };
        // Margin, startup switch, gap, pair and margin add up to 268s. Below that width the pair
        // is moved to a row of its own after the scales.
        const bool pairBeside = W >= 16.0f * s + 120.0f * s + 12.0f * s + 104.0f * s + 16.0f * s;
        L.pair = { W - 16.0f * s - 104.0f * s, f + (38.0f * s - 26.0f * s) / 2.0f, 104.0f * s, 26.0f * s };
        f += 38.0f * s;
        for (size_t i = 0; i < L.scales.size(); ++i)
            L.scales[i] = { 16.0f * s + static_cast<float> (i) * 34.0f * s, f + 6.0f * s, 34.0f * s, 26.0f * s };
        f += 38.0f * s;
        if (! pairBeside)
        {
            L.pair.setPosition (16.0f * s, f + 6.0f * s);
            f += 38.0f * s;
        }
        const float laggyWidth = makeJuraMediumFont (11.0f).getStringWidthFloat ("Laggy or glitchy?") + 16.0f * s;
        L.laggy = { 16.0f * s, f, std::min (W - 32.0f * s, laggyWidth), 30.0f * s };
        f += 30.0f * s;
        if (rendererOpen)
        {
            L.separators.push_back (f);
            L.rendererRow = { 16.0f * s, f, W - 32.0f * s, 30.0f * s };
            f += 30.0f * s;
        }
        L.height = f + 8.0f * s;
    }
    // The press area covers the label as well as the box and reaches 2 pixels above and below. It
    // is set last because both forms place startupBox first.
    L.startupHit = { L.startupBox.getX(), L.startupBox.getY() - 2.0f, 120.0f * s, 14.0f * s + 4.0f };
    return L;
}

// The largest hint count over the seven tabs under the current shortcuts and right-click mode.
// Placement and drawing both size the strip with it, so they agree on the height.
int quickStartMostHints()
{
    const auto& settings = AppSettings::getInstance();
    size_t most = 0;
    for (int t = 0; t < 7; ++t)
        most = std::max (most, static_cast<size_t> (quickStartHints (t, settings.getRegistry(), settings.rightClickMode).size()));
    return static_cast<int> (most);
}

} // namespace

juce::Rectangle<float> quickStartStripShown (const PianoRollEditor& roll, juce::Rectangle<float> owner, float* ownWidth)
{
    const auto& h = roll.bandPress.helpStrip;
    const float s = roll.uiScale();
    const auto& settings = AppSettings::getInstance();
    const int tab = juce::jlimit (0, 6, RollHelpStripState::currentTab());
    const int hintCount = std::max (quickStartMostHints(), static_cast<int> (quickStartHints (tab, settings.getRegistry(), settings.rightClickMode).size()));
    // Remembers the height found for each width, since the placement may ask for the same one
    // repeatedly and each answer needs a full layout with text measuring.
    std::map<float, float> heights;
    float W = std::min (static_cast<float> (roll.getWidth()) - 40.0f, 560.0f * s);
    // W is captured by reference and passed as the strip's own width, so the answers depend on its
    // value at the time of the call.
    const auto heightAt = [&] (float width) {
        const auto known = heights.find (width);
        if (known != heights.end())
            return known->second;
        return heights[width] = layOutStrip (width, W, s, hintCount, h.rendererOptionsOpen).height;
    };
    // The right edge depends on how high the strip reaches, so the height is taken first at the
    // width before that edge limits it.
    const float H = heightAt (W);
    const auto button = roll.canvas.helpButtonRect;
    const auto content = roll.getRollContentArea();
    // Beside the panels it stays clear of the EXPRESSION tab when it reaches down to it, or
    // lifts above the tab to find the room.
    QuickStartRoom room;
    room.leftmost = room.liftedLeftmost = static_cast<float> (roll.keyboardWidth);
    room.liftedBottom = button.getBottom();
    room.highestTop = content.getY() + 8.0f * s;
    room.narrowest = quickStartStripNarrowest (s);
    // (the scale row and the margins; the title row and one row under it)
    room.smallest = { 16.0f * s + 6.0f * 34.0f * s + 16.0f * s, kTitleRow * s + 38.0f * s };
    // The help button lies below the roll's content here, so a strip standing on its line reaches
    // down beside the EXPRESSION tab. It must then start right of that tab, or be lifted to end 8s
    // above the content's bottom.
    if (button.getBottom() > content.getBottom())
    {
        room.leftmost = std::max (room.leftmost, expressionLabelTabWidth (s) + 8.0f * s);
        room.liftedBottom = content.getBottom() - 8.0f * s;
    }
    // Left of the curve tools when they cannot keep above it, 20 pixels in from the roll's left.
    const float right = quickStartStripRight (roll, button.getRight(), button.getBottom() - H);
    W = std::min (W, right - 20.0f);
    // The remembered heights were laid out with the earlier W as own width. Kept, they could give
    // the height of the wrong form for the new one.
    heights.clear();
    // drawHelpStrip hands this back to layOutStrip, so the drawing chooses the same form, wide or
    // compact, as the placement did.
    if (ownWidth != nullptr)
        *ownWidth = W;
    // Anchored at its right edge and the help button's bottom, so a taller strip grows upwards.
    const juce::Rectangle<float> atItsPlace (right - W, button.getBottom() - heightAt (W), W, heightAt (W));
    // Clear of every panel over the roll; where no room is left, the strip lies over the
    // owner's panel (drawn over it and taking the presses there), its title bar left free where
    // any room is; the roll's own panels and its tool row stay clear as long as any room is.
    auto panels = quickStartStripPanels (roll, false);
    auto withOwner = panels;
    if (! owner.isEmpty())
        withOwner.push_back (owner);
    // The attempts go from strict to lenient, and the first that yields a place wins: clear of the
    // owner's whole panel, then clear of its grip, then clear of the roll's own panels alone.
    // Reordering them would cover the owner's panel while free room was left.
    auto place = quickStartStripPlace (atItsPlace, withOwner, {}, room, s, heightAt);
    if (! place)
    {
        auto withGrip = panels;
        withGrip.push_back (quickStartStripGripOf (owner, s));
        place = quickStartStripPlace (atItsPlace, withGrip, owner, room, s, heightAt);
    }
    if (! place)
        place = quickStartStripPlace (atItsPlace, panels, owner, room, s, heightAt);
    return place ? *place : quickStartStripUnderTheToolRow (atItsPlace, room);
}

float quickStartStripTitleRow (float s) { return kTitleRow * s; }

// Draws the strip and records the rectangle of each control as it goes, so the stored hit areas
// are those of the latest paint. Scrolling, a tab switch or a changed option takes effect on them
// at the next one.
void PianoRollEditor::drawHelpStrip (juce::Graphics& g)
{
    auto& h = bandPress.helpStrip;
    const auto& settings = AppSettings::getInstance();
    const float s = uiScale();
    const auto accent = getTheme().getAccentColour();
    const int tab = juce::jlimit (0, 6, RollHelpStripState::currentTab());
    const auto hints = quickStartHints (tab, settings.getRegistry(), settings.rightClickMode);

    // As tall as the tab with the most hints, whichever is shown: a tab switch moves neither the
    // close button nor the footer from under the pointer.
    const int hintCount = std::max (quickStartMostHints(), static_cast<int> (hints.size()));
    float own = 0.0f;
    const auto shown = quickStartStripShown (*this, getHelpStripOwnerPanel (*this), &own);
    const auto layoutAt = [&] (float width) { return layOutStrip (width, own, s, hintCount, h.rendererOptionsOpen); };
    float W = shown.getWidth();
    const auto L = layoutAt (W);
    // The scroll range is renewed at each paint and the position clamped to it, as a larger strip
    // or a closed renderer row can leave the old position past the end. It is 0 when everything
    // fits.
    h.maxScrollY = std::max (0.0f, L.height - shown.getHeight());
    h.scrollY = juce::jlimit (0.0f, h.maxScrollY, h.scrollY);
    // x and y place what stays put; by is the same top moved up by the scroll and places what
    // scrolls.
    const float x = shown.getX(), y = shown.getY(), by = y - h.scrollY;
    const auto inBody = [&] (juce::Rectangle<float> r) { return r.translated (x, by); };
    // The title row is cut off the body only when there is something to scroll. The min keeps the
    // top from passing the bottom where the strip is lower than a title row.
    const auto body = shown.withTop (std::min (shown.getBottom(), y + (h.maxScrollY > 0.0f ? kTitleRow * s : 0.0f)));
    quickBar.helpStripTop = y;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220), 0.0f, y, juce::Colour (0xF2060A12), 0.0f, y + shown.getHeight(), false));
    g.fillRoundedRectangle (shown, 6.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (shown.reduced (0.5f), 6.0f, 1.0f);
    // Held in an optional so the clip can be swapped midway: the whole strip for the header, then
    // the body, then none for the scroll bar. A clip can only be narrowed, so widening it means
    // restoring the saved state.
    std::optional<juce::Graphics::ScopedSaveState> clipped;
    clipped.emplace (g);
    g.reduceClipRegion (shown.getSmallestIntegerContainer());

    // title: "Quick Start " + "// " + "Help"
    {
        const auto font = makeJuraSemiBoldFont (20.0f);
        g.setFont (font);
        float tx = x + 16.0f * s;
        // The title has to end 6s before the close square. A piece that passes this limit gets a
        // smaller box and is shortened, down to no width at all.
        const float limit = x + W - 44.0f * s;
        const std::pair<const char*, juce::Colour> pieces[] = { { "Quick Start ", juce::Colours::white }, { "// ", accent },
                                                                { "Help", juce::Colours::white } };
        for (const auto& [text, colour] : pieces)
        {
            const float width = std::min (font.getStringWidthFloat (text) + 2.0f, std::max (0.0f, limit - tx));
            g.setColour (colour);
            g.drawText (text, juce::Rectangle<float> (tx, y + 8.0f * s, width, 26.0f * s).toNearestInt(),
                        juce::Justification::centredLeft, true);
            // Advances by the bare text width, without the 2 pixels of slack, so the pieces read
            // as one line.
            tx += font.getStringWidthFloat (text);
        }
    }

    // close and the header buttons
    h.closeRect = L.close.translated (x, y);
    g.setColour (juce::Colour (0xFF64748B));
    g.setFont (makeJuraSemiBoldFont (15.0f));
    g.drawText (juce::String::charToString (0x2715), h.closeRect.toNearestInt(), juce::Justification::centred, false);
    const auto headerFont = makeSairaSemiBoldFont (9.0f);
    const auto headerButton = [&] (juce::Rectangle<float> r, const char* label, bool hovered)
    {
        // The cast picks the withAlpha overload that takes 0 to 255; the float one takes 0 to 1.
        // 0x29 is 41 of 255, about 16 percent.
        g.setColour (hovered ? accent.withAlpha (static_cast<juce::uint8> (0x29)) : juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x0A)));
        g.fillRoundedRectangle (r, 4.0f * s);
        g.setColour (hovered ? accent.withAlpha (static_cast<juce::uint8> (0xCC)) : juce::Colour (0xFF334155));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f * s, 1.0f);
        g.setFont (headerFont);
        g.setColour (hovered ? juce::Colours::white : juce::Colour (0xFF94A3B8));
        g.drawText (label, r.toNearestInt(), juce::Justification::centred, false);
    };
    // Under the title row the rest scrolls where the strip is lower than it.
    if (L.buttonsInHeader)
    {
        // Placed from y, not by, so the buttons do not move with the scroll. The other placement
        // waits until the body's clip is set, so that buttons scrolled under the title are cut
        // off.
        h.shortcutsRect = L.shortcuts.translated (x, y);
        h.docsRect = L.docs.translated (x, y);
        headerButton (h.shortcutsRect, "ALL SHORTCUTS", hover.hoveredHelpButton == 2);
        headerButton (h.docsRect, "ASK THE DOCS", hover.hoveredHelpButton == 1);
    }
    clipped.reset();
    clipped.emplace (g);
    g.reduceClipRegion (body.getSmallestIntegerContainer());
    if (! L.buttonsInHeader)
    {
        h.shortcutsRect = inBody (L.shortcuts);
        h.docsRect = inBody (L.docs);
        headerButton (h.shortcutsRect, "ALL SHORTCUTS", hover.hoveredHelpButton == 2);
        headerButton (h.docsRect, "ASK THE DOCS", hover.hoveredHelpButton == 1);
    }

    // tabs
    g.setColour (juce::Colour (0x40000000));
    for (const auto& bar : L.tabBars)
        g.fillRoundedRectangle (inBody (bar), 4.0f);
    // Refilled in tab order, so an index in this list is the tab's number.
    h.tabRects.clear();
    const auto tabFont = makeSairaSemiBoldFont (13.0f);
    for (int j = 0; j < 7; ++j)
    {
        const auto r = inBody (L.tabs[static_cast<size_t> (j)]);
        h.tabRects.push_back (r);
        // Tabs of one row share the same computed top, so an exact comparison is enough to find
        // the start of a wrapped row, which gets no divider on its left.
        const bool rowStart = j == 0 || L.tabs[static_cast<size_t> (j)].getY() != L.tabs[static_cast<size_t> (j - 1)].getY();
        drawHelpSegment (g, r, j == tab, j == 0, j == 6, accent, true);
        if (! rowStart)
            divider (g, r.getX(), r);
        // The label is drawn twice: first in faint black one pixel lower as a shadow, then in its
        // own colour.
        g.setFont (tabFont);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawText (kQuickStartTabs[static_cast<size_t> (j)], r.translated (0.0f, 1.0f).toNearestInt(), juce::Justification::centred, false);
        g.setColour (j == tab ? litSegmentText (accent) : juce::Colour (0xFF94A3B8));
        g.drawText (kQuickStartTabs[static_cast<size_t> (j)], r.toNearestInt(), juce::Justification::centred, false);
    }

    // hints
    const float c = L.hintColumn;
    g.setFont (makeJuraMediumFont (15.0f));
    for (int i = 0; i < hints.size(); ++i)
    {
        // Hints fill across before down: with two columns, hint 5 lands in column 1 of row 2. A
        // tab with fewer hints than the fullest one leaves its last rows blank.
        const int column = i % L.hintColumns, row = i / L.hintColumns;
        const float cx = x + 24.0f * s + static_cast<float> (column) * c;
        const float ry = by + L.hintsTop + static_cast<float> (row) * 30.0f * s;
        g.setColour (accent.withAlpha (0.65f));
        g.fillEllipse (cx, ry + 15.0f * s - 3.5f, 7.0f, 7.0f);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        // The last hint of an odd count has the row to itself: its text may run on into the empty cell.
        const bool alone = L.hintColumns == 2 && i % 2 == 0 && i + 1 == hints.size();
        // The text starts 14s into its column, so taking 18s off the width leaves 4s before the
        // next column.
        const float width = (alone ? 2.0f * c : c) - 18.0f * s;
        g.drawText (hints[i], juce::Rectangle<float> (cx + 14.0f * s, ry, width, 30.0f * s).toNearestInt(),
                    juce::Justification::centredLeft, true);
    }

    // footer
    g.setColour (juce::Colour (0xFF334155).withAlpha (0.5f));
    for (const float line : L.separators)
        g.fillRect (x + 16.0f * s, by + line, W - 32.0f * s, 1.0f);
    const auto box = inBody (L.startupBox);
    checkbox (g, box, settings.showQuickStartOnOpen, accent, makeSairaSemiBoldFont (11.0f));
    g.setColour (juce::Colour (0xFFCBD5E1));
    g.setFont (makeJuraMediumFont (11.0f));
    g.drawText ("Show on Startup", juce::Rectangle<float> (box.getRight() + 5.0f, box.getY(), 104.0f * s, box.getHeight()).toNearestInt(),
                juce::Justification::centredLeft, false);
    h.showOnStartupRect = inBody (L.startupHit);

    // Dark / Light
    const bool dark = perceivedBrightness (getTheme().getBackgroundColour()) < 0.5f;
    const auto pair = inBody (L.pair);
    // One rectangle covers both halves, so a press on it does not by itself tell Dark from Light.
    h.themeRect = pair;
    const auto pairFont = makeSairaSemiBoldFont (11.0f);
    for (int i = 0; i < 2; ++i)
    {
        const auto r = pair.withWidth (52.0f * s).translated (static_cast<float> (i) * 52.0f * s, 0.0f);
        const bool active = (i == 0) == dark;
        drawHelpSegment (g, r, active, i == 0, i == 1, accent, false);
        g.setFont (pairFont);
        g.setColour (active ? litSegmentText (accent) : juce::Colour (0xFF94A3B8));
        g.drawText (i == 0 ? "Dark" : "Light", r.toNearestInt(), juce::Justification::centred, false);
    }
    divider (g, pair.getX() + 52.0f * s, pair);

    // UI scale
    // The row marks the scale chosen; a window or screen too small for it shows a smaller one
    // and says so in the notice.
    const int chosen = settings.getChosenUiScalePercent();
    const juce::Font scaleFont (getSairaSemiBoldTypeface());
    // This font is built from the bare typeface, so s is multiplied in here.
    const auto labelFont = scaleFont.withHeight (12.54f * s);
    for (size_t i = 0; i < kHelpStripScales.size(); ++i)
    {
        const auto r = inBody (L.scales[i]);
        h.scaleRects[i] = r;
        const bool on = kHelpStripScales[i] == chosen;
        drawHelpSegment (g, r, on, i == 0, i + 1 == kHelpStripScales.size(), accent, false);
        if (i + 1 < kHelpStripScales.size())
            divider (g, r.getRight(), r);
        g.setFont (labelFont);
        g.setColour (on ? litSegmentText (accent) : juce::Colour (0xFF94A3B8));
        g.drawText (juce::String (kHelpStripScales[i]) + "%", r.toNearestInt(), juce::Justification::centred, false);
    }

    // "Laggy or glitchy?" and the renderer row
    h.laggyRect = {};
    h.rendererRect = {};
    if (! L.laggy.isEmpty())
    {
        h.laggyRect = inBody (L.laggy);
        g.setFont (makeJuraMediumFont (11.0f));
        g.setColour (h.rendererOptionsOpen ? accent : juce::Colour (124, 139, 161));
        g.drawText ("Laggy or glitchy?", h.laggyRect.toNearestInt(), juce::Justification::centred, false);
    }
    if (h.rendererOptionsOpen)
    {
        const auto row = inBody (L.rendererRow);
        const juce::Rectangle<float> rbox (row.getX(), row.getY() + (30.0f * s - 14.0f * s) / 2.0f, 14.0f * s, 14.0f * s);
        checkbox (g, rbox, settings.useSoftwareRenderer, accent, makeJuraSemiBoldFont (11.0f));
        g.setColour (juce::Colour (0xFFCBD5E1));
        g.setFont (makeJuraMediumFont (11.0f));
        g.drawText ("Compatibility renderer - slower, fixes rare display glitches",
                    juce::Rectangle<float> (rbox.getRight() + 6.0f * s, row.getY(), W - 32.0f * s - 20.0f * s, 30.0f * s).toNearestInt(),
                    juce::Justification::centredLeft, true);
        // The whole row answers, label included, not just the box.
        h.rendererRect = row;
    }
    clipped.reset();

    // Only what is shown answers; a bar at the right tells how far the rest is scrolled.
    for (auto* r : { &h.docsRect, &h.shortcutsRect, &h.closeRect })
        *r = r->getIntersection (L.buttonsInHeader || r == &h.closeRect ? shown : body);
    for (auto* r : { &h.showOnStartupRect, &h.themeRect, &h.rendererRect, &h.laggyRect })
        *r = r->getIntersection (body);
    for (auto& r : h.tabRects)
        r = r.getIntersection (body);
    for (auto& r : h.scaleRects)
        r = r.getIntersection (body);
    // The condition also guards the division by maxScrollY below.
    if (h.maxScrollY > 0.0f)
    {
        // The thumb takes the visible share of the track, but at least 12s. At s = 1, a body of
        // 200 in a content height of 400 gives a track of 192 and a thumb of 96; scrolled halfway,
        // the thumb sits 48 down.
        const float track = body.getHeight() - 8.0f * s, thumb = std::max (12.0f * s, track * body.getHeight() / L.height);
        const float bx = shown.getRight() - 6.0f * s;
        g.setColour (juce::Colour (0xFF334155));
        g.fillRoundedRectangle (bx, body.getY() + 2.0f * s, 3.0f * s, track, 1.5f * s);
        g.setColour (accent.withAlpha (0.8f));
        g.fillRoundedRectangle (bx, body.getY() + 2.0f * s + (track - thumb) * h.scrollY / h.maxScrollY, 3.0f * s, thumb, 1.5f * s);
    }
    helpStripRect = shown;
    auto& regions = hover.regions;
    regions.helpOverlay = shown;
    // Copied after the cutting above, so hover tests see the same visible parts as presses.
    regions.helpHeaderButtons = { h.docsRect, h.shortcutsRect };
}

} // namespace tq
