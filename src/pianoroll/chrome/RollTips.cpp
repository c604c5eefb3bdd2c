// The header tip beside a control and the cursor tip beside the pointer, with the modifier
// poll that keeps the cursor tip in step with the keys.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "pianoroll/core/RollClock.h"

#include <cmath>

namespace tq
{

namespace
{
// Decides when the two tips appear and where they go, and paints them. The mouse and poll methods
// change the tip state and ask for repaints; the draw methods compare the clock with showAtMs and
// record whether the tip was really painted. A mouse move goes through trackTipsOnMouseMove, which
// starts the poll and calls getCutToolHint. Between moves pollModifierTip makes the same call when
// the keys change, and asks for the first paint once the delay has run out. The cursor tip's box
// comes from getHeaderTipBounds both when it is invalidated and when it is drawn, so the two must
// keep sharing it.
constexpr double kHeaderTipDelayMs = 500.0;
constexpr double kCursorTipDelayMs = 450.0;

juce::TextLayout wrappedLayout (const juce::String& text, const juce::Font& font, juce::Colour colour, float width)
{
    juce::AttributedString a;
    a.append (text, font, colour);
    a.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    // The floor of 1 covers a very narrow roll, where the box width less its margins can be
    // negative: at scale 1 a width of 30 gives 10 - 20 = -10.
    layout.createLayout (a, std::max (1.0f, width));
    return layout;
}

// The width the laid-out lines really use.
float usedWidth (const juce::TextLayout& layout)
{
    // A layout without lines gives 0, so it adds nothing to the box width worked out from it.
    float w = 0.0f;
    for (int i = 0; i < layout.getNumLines(); ++i)
        w = std::max (w, layout.getLine (i).getLineBoundsX().getLength());
    return w;
}

void repaintGrown (juce::Component& c, juce::Rectangle<int> area)
{
    // An empty area means nothing has been painted yet, so there is nothing to erase. The 4 pixels
    // on each side take in soft edges that spill over the rounded bounds.
    if (area.getWidth() >= 1 && area.getHeight() >= 1)
        c.repaint (area.expanded (4));
}
} // namespace

// Defined here because the header only forward-declares PianoRollEditor and so cannot call into
// it.
void PianoRollEditor::ModTipPoll::timerCallback() { roll.pollModifierTip(); }

void PianoRollEditor::FoldReleaseWatcher::mouseUp (const juce::MouseEvent&) { roll.refreshFoldedRows(); }

// ---- header tip -----------------------------------------------------------------------------

void PianoRollEditor::setHeaderTip (juce::Rectangle<float> anchor, const juce::String& title, const juce::String& text,
                                    const juce::String& extra)
{
    // Repeated calls with the same words only move the anchor. The delay keeps running and a
    // placement stays in force; restarting here would hold the tip back for as long as the calls
    // keep coming.
    if (title == hoverTip.title && text == hoverTip.text && extra == hoverTip.extra)
    {
        hoverTip.anchor = anchor;
        return;
    }
    // New words start from a blank tip, which also drops the old placement. A caller that wants an
    // explicit position has to set it after this call.
    hoverTip.clear();
    hoverTip.title = title;
    hoverTip.text = text;
    hoverTip.extra = extra;
    hoverTip.anchor = anchor;
    hoverTip.showAtMs = clock->highResolutionMs() + kHeaderTipDelayMs;
}

PianoRollEditor::HeaderTipLayout PianoRollEditor::layoutHeaderTip() const
{
    const float s = uiScale();
    const float wc = static_cast<float> (getWidth());
    const float hc = static_cast<float> (getHeight());
    const auto& tip = hoverTip;
    const bool placed = tip.placement.isUsed();

    // Works in three steps: wrap the text to a trial width, add up the band heights, then shrink
    // an unplaced box to what the lines use. It changes no state, so drawHeaderTip can call it on
    // each paint.
    HeaderTipLayout l;
    l.margin = { 10.0f * s, 8.0f * s };
    const float e = l.margin.x, d = l.margin.y;
    const auto titleFont = makeJuraSemiBoldFont (12.0f);
    const auto textFont = makeJuraMediumFont (11.0f);
    const auto extraFont = makeJuraMediumFont (10.5f);

    float f = placed ? tip.placement.width : std::min (wc - 20.0f, 300.0f * s);
    const float g = f - 2.0f * e;
    l.text = wrappedLayout (tip.text, textFont, juce::Colour (0xFFCBD5E1), g);
    if (tip.extra.isNotEmpty())
        l.extra = wrappedLayout (tip.extra, extraFont, juce::Colour (0xFFEAB308), g);

    l.titleBand = 2.0f * s + titleFont.getHeight();
    l.textBand = std::ceil (l.text.getHeight()) + 2.0f;
    // The 6 scaled pixels are the room around the separator line, 3 above it and 3 below;
    // drawHeaderTip relies on the same split.
    l.extraBand = tip.extra.isNotEmpty() ? std::ceil (l.extra.getHeight()) + 2.0f + 6.0f * s : 0.0f;
    const float h = 2.0f * d + l.titleBand + l.textBand + l.extraBand;

    if (! placed)
    {
        // Shrinks the box to its widest line or title, but not below 170 scaled pixels. At scale 1
        // with a trial width of 300, lines of 200 give 20 + 200 + 2 = 222, while lines of 100 give
        // 122 and the box becomes 170.
        const float q = 2.0f * e
                        + std::max ({ usedWidth (l.text), tip.extra.isNotEmpty() ? usedWidth (l.extra) : 0.0f,
                                      titleFont.getStringWidthFloat (tip.title) })
                        + 2.0f;
        f = 170.0f * s > q ? 170.0f * s : std::min (f, q);
    }
    // Stays the trial width even if the box shrank, because the lines were broken at this width
    // and must be drawn with it.
    l.wrapWidth = g;

    float x = 0.0f, y = 0.0f;
    if (! placed)
    {
        // Lines up the right edges of tip and control and puts the tip 8 scaled pixels above the
        // control.
        x = tip.anchor.getRight() - f;
        y = tip.anchor.getY() - h - 8.0f * s;
    }
    else
    {
        x = tip.placement.x;
        y = tip.placement.y;
        // A placed tip that would run past the bottom flips to the other side: it moves up by its
        // own height and flipDistance.
        if (y + h > hc - 4.0f)
            y = y - tip.placement.flipDistance - h;
    }
    // Keeps 4 pixels free at the sides. The inner max makes the left edge win when the box is
    // wider than the roll.
    x = x < 4.0f ? 4.0f : std::min (x, std::max (wc - f - 4.0f, 4.0f));
    // With no room above, the tip goes below its anchor, also when it was placed explicitly.
    if (y < 4.0f)
        y = tip.anchor.getBottom() + 8.0f * s;
    l.bounds = { x, y, f, h };
    return l;
}

void PianoRollEditor::drawHeaderTip (juce::Graphics& g)
{
    auto& tip = hoverTip;
    // The delay is tested at paint time, so an early repaint draws nothing and marks the tip as
    // not visible.
    if (tip.title.isEmpty() || clock->highResolutionMs() < tip.showAtMs)
    {
        tip.visible = false;
        return;
    }
    tip.visible = true;

    const float s = uiScale();
    const auto l = layoutHeaderTip();
    const auto b = l.bounds;
    const float e = l.margin.x, d = l.margin.y;

    // The minimums keep a shadow at small scales: at 0.4 the offset would be 0.8 and the cast
    // would cut it to 0.
    juce::DropShadow (juce::Colour (0x80000000), static_cast<int> (std::max (8.0f * s, 4.0f)),
                      { 0, static_cast<int> (std::max (2.0f * s, 1.0f)) })
        .drawForRectangle (g, b.toNearestInt());
    // Half a pixel in, so the 1 pixel outline falls on whole pixels.
    const auto body = b.reduced (0.5f);
    juce::Path bodyPath;
    bodyPath.addRoundedRectangle (body, 6.0f * s);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF80E1220), 0.0f, body.getY(), juce::Colour (0xF8060A12), 0.0f,
                                             body.getBottom(), false));
    g.fillPath (bodyPath);
    g.setColour (juce::Colour (0xFF334155));
    g.strokePath (bodyPath, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRect (b.getX() + 6.0f * s, b.getY() + 1.0f, b.getWidth() - 12.0f * s, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeJuraSemiBoldFont (12.0f));
    g.drawText (tip.title, juce::Rectangle<float> (b.getX() + e, b.getY() + d, l.wrapWidth, l.titleBand),
                juce::Justification::centredLeft, true);
    l.text.draw (g, { b.getX() + e, b.getY() + d + l.titleBand, l.wrapWidth, l.textBand });
    if (tip.extra.isNotEmpty())
    {
        const float lineY = b.getY() + d + l.titleBand + l.textBand + 3.0f * s;
        g.setColour (juce::Colour (0xFF262630));
        g.drawHorizontalLine (static_cast<int> (lineY), b.getX() + e, b.getRight() - e);
        l.extra.draw (g, { b.getX() + e, lineY + 3.0f * s, l.wrapWidth, l.extraBand - 6.0f * s });
    }
}

// ---- cursor tip -----------------------------------------------------------------------------

juce::Rectangle<float> PianoRollEditor::getHeaderTipBounds() const
{
    // Box of the cursor tip, computed from cursorTip and the current scale. Its metrics (p, lh and
    // the font) are repeated in drawCursorTip and have to change together.
    const float s = uiScale();
    const auto font = makeJuraMediumFont (11.0f);
    const float p = 7.0f * s;
    const float lh = 3.0f * s + font.getHeight();
    const int n = cursorTip.line2.isNotEmpty() ? 2 : 1;
    const float w = 2.0f * p
                    + std::max (font.getStringWidthFloat (cursorTip.line1), font.getStringWidthFloat (cursorTip.line2))
                    + 2.0f;
    // Each line brings a gap of 3 scaled pixels; the last one is taken off again so that the
    // padding is equal above and below.
    const float h = static_cast<float> (n) * lh + 2.0f * p - 3.0f * s;
    const auto m = cursorTip.mousePos;
    // The tip sits right of the pointer and jumps to its left when it would cross the edge. In a
    // roll 800 wide, a 150 wide tip with the pointer at 700 would end at 874, so it starts at 700
    // - 150 - 6 = 544.
    float x = m.x + 24.0f;
    if (x + w > static_cast<float> (getWidth()) - 4.0f)
        x = m.x - w - 6.0f;
    float y = m.y - 2.0f;
    if (y + h > static_cast<float> (getHeight()) - 4.0f)
        y = m.y - h - 6.0f;
    return { x, std::max (y, 2.0f), w, h };
}

void PianoRollEditor::drawCursorTip (juce::Graphics& g)
{
    auto& tip = cursorTip;
    if (tip.line1.isEmpty() || clock->highResolutionMs() < tip.showAtMs)
    {
        tip.painted = false;
        tip.paintedArea = {};
        return;
    }
    const float s = uiScale();
    const auto font = makeJuraMediumFont (11.0f);
    const float p = 7.0f * s;
    const float lh = 3.0f * s + font.getHeight();
    const auto b = getHeaderTipBounds();

    g.setColour (juce::Colour (0xF20E1220));
    g.fillRoundedRectangle (b, 4.0f * s);
    g.setColour (juce::Colour (tip.warning ? 0xFF7F1D1D : 0xFF334155));
    g.drawRoundedRectangle (b.reduced (0.5f), 4.0f * s, 1.0f);
    g.setFont (font);
    g.setColour (juce::Colour (tip.warning ? 0xFFF87171 : 0xFFE2E8F0));
    const juce::Rectangle<float> band (b.getX() + p, b.getY() + p - 1.5f * s, b.getWidth() - 2.0f * p, lh);
    g.drawText (tip.line1, band, juce::Justification::centredLeft, true);
    if (tip.line2.isNotEmpty())
    {
        g.setColour (juce::Colour (0xFFCBD5E1));
        g.drawText (tip.line2, band.translated (0.0f, lh), juce::Justification::centredLeft, true);
    }
    // Only a paint whose clip holds the whole tip counts as painted. After a partial paint the
    // flag is left as it was, so a tip not yet fully shown is requested again by pollModifierTip.
    const auto whole = b.getSmallestIntegerContainer();
    if (g.getClipBounds().contains (whole))
    {
        tip.painted = true;
        tip.paintedArea = whole;
    }
}

void PianoRollEditor::clearHeaderTip()
{
    auto& tip = cursorTip;
    if (tip.line1.isEmpty())
        return;
    // Taken before the reset, which also empties paintedArea; otherwise the old tip would stay on
    // screen.
    const auto old = tip.paintedArea;
    tip = RollCursorTip();
    repaintGrown (*this, old);
}

// Works out which hint fits the present keys, tool and pointer, then updates cursorTip. During a
// cut drag the hint shows at once; otherwise it waits for the delay. With no hint to give, the tip
// is cleared.
void PianoRollEditor::getCutToolHint (juce::Point<float> mouse)
{
    const auto mods = clock->currentModifiers();
    const double now = clock->highResolutionMs();
    juce::String line1, line2;
    bool warning = false;
    const bool immediate = cutDragActive;

    if (immediate)
    {
        // Ctrl is tested first, so it wins when Shift is held too.
        if (mods.isCtrlDown())
        {
            line1 = "Release: delete the part after the cut";
            warning = true;
        }
        else if (mods.isShiftDown())
        {
            line1 = "Release: delete the part before the cut";
            warning = true;
        }
        else
        {
            line1 = "Ctrl at release: delete after";
            line2 = "Shift at release: delete before";
        }
    }
    else
    {
        const bool offered = ! isOverlayActive() && ! shortcutOverlayOpen && clock->isPointerOver (*this)
                             && ! clock->isAnyMouseButtonDown() && (tool == kToolPencil || tool == kToolPoint);
        if (offered)
        {
            // The key comes from the tool registry, and a binding that is neither Alt nor Shift is
            // read as Ctrl.
            const auto& binding = getToolRegistry().getModifierBinding (highlightSelect);
            const bool held = binding.modifier == modifierAlt     ? mods.isAltDown()
                              : binding.modifier == modifierShift ? mods.isShiftDown()
                                                                  : mods.isCtrlDown();
            // A negative index from findNoteAt means that no note lies under the pointer, so the
            // hint appears over empty grid.
            if (held && ! mods.isShiftDown() && ! mods.isAltDown() && getRollContentArea().contains (mouse)
                && findNoteAt (mouse.x, mouse.y, true, false) < 0)
            {
                const auto name = formatModifierName (binding);
                line1 = name + " + drag: select notes";
                line2 = name + " + right-drag: select points";
            }
        }
    }

    if (line1.isEmpty())
    {
        clearHeaderTip();
        return;
    }

    auto& tip = cursorTip;
    // The delay restarts only when the words change, so moving the mouse does not put it off. A
    // text set at 1000 ms becomes due at 1450 ms.
    if (line1 != tip.line1 || line2 != tip.line2)
    {
        // Makes the poll ask for a paint when the delay ends. A cut-drag hint is due at once and
        // is requested at the end of this method.
        if (! immediate)
            tip.painted = false;
        tip.line1 = line1;
        tip.line2 = line2;
        tip.warning = warning;
        tip.showAtMs = immediate ? now : now + kCursorTipDelayMs;
        repaintGrown (*this, tip.paintedArea);
    }
    // Repaints the old spot to erase the tip there; the new spot is requested below once the tip
    // is due.
    if (mouse != tip.mousePos)
    {
        tip.mousePos = mouse;
        repaintGrown (*this, tip.paintedArea);
    }
    if (now >= tip.showAtMs)
        repaintGrown (*this, getHeaderTipBounds().getSmallestIntegerContainer());
}


void PianoRollEditor::pollModifierTip()
{
    // The poll ends itself once the pointer has left, but goes on through a cut drag that runs
    // outside the roll.
    if (! clock->isPointerOver (*this) && ! cutDragActive)
    {
        modTipPoll.stopTimer();
        clearHeaderTip();
        return;
    }
    // Pressing a key moves no mouse, so a change in these bits is what refreshes the hint here.
    // Shift with Alt, for example, gives 1 + 4 = 5.
    const int m = tipModifierBits (clock->currentModifiers()) & 7;
    if (m != tipModifiers)
    {
        tipModifiers = m;
        getCutToolHint (clock->pointerPosition (*this));
    }
    // Once the tip is fully painted the ticks stop asking for repaints.
    if (cursorTip.line1.isEmpty() || cursorTip.painted)
        return;
    if (clock->highResolutionMs() >= cursorTip.showAtMs)
        repaintGrown (*this, getHeaderTipBounds().getSmallestIntegerContainer());
}

void PianoRollEditor::trackTipsOnMouseMove (juce::Point<float> mouse)
{
    if (hoverTip.title.isNotEmpty() && ! hoverTip.anchor.contains (mouse))
    {
        hoverTip.clear();
        repaint();
    }
    // Started on the first move only, since starting a running timer again would reset its
    // interval, and steady movement could keep it from firing.
    if (! modTipPoll.isTimerRunning())
        modTipPoll.startTimer (33);
    getCutToolHint (mouse);
}

void PianoRollEditor::clearTipsOnMouseExit()
{
    if (hoverTip.title.isNotEmpty())
    {
        hoverTip.clear();
        repaint();
    }
    // The poll is left running; its next tick finds the pointer gone and stops it, unless a cut
    // drag is active.
    clearHeaderTip();
}

} // namespace tq
