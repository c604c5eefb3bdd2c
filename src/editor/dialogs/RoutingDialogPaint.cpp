/*
 * Paints the overlay in one pass: it picks a zoom, lays out the panel and tab strip, lets the
 * active tab fill the column, then measures what was used and puts the Done button and any open
 * bend-range editor on top. A Layout value travels through these steps, and sections stack by
 * moving its y downwards. The panel's height comes from an earlier pass's measurement, so content
 * that outgrows it is corrected by a second repaint. Painting also changes state: zoom, scroll
 * offset, first visible input and content height are settled here, so these methods are not free
 * of side effects.
 */
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/DialogCommon.h"
#include "editor/dialogs/RoutingDialogLayout.h"

#include <algorithm>

namespace tq
{
namespace
{

using juce::Colour;
using juce::Rectangle;
using routing::text;

} // namespace

// ---- shared widgets --------------------------------------------------------------------------

void RoutingDialog::drawSection (juce::Graphics& g, Layout& l, const juce::String& name)
{
    // The 10-unit gap separates a section from the one above it, so the first heading on a tab
    // goes without it and starts right at the cursor the tab strip left.
    if (! l.firstSection)
        l.y += 10.0f * l.s;
    l.firstSection = false;
    text (g, name, { l.x, l.y, l.w, 16.0f * l.s }, makeSairaBoldFont (11.0f), l.accent);
    g.setColour (Colour (dialog::borderArgb));
    g.fillRect (l.x, l.y + 17.0f * l.s, l.w, 1.0f);
    // Leaves the cursor 24 units below the heading's top, which is 6 units under the separator
    // line drawn at 17.
    l.y += 24.0f * l.s;
}

void RoutingDialog::drawSwitch (juce::Graphics& g, Rectangle<float> r, bool on, Colour accent, Colour offTrack)
{
    g.setColour (on ? dialog::atPercent (accent, 40.0f) : offTrack);
    g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
    // The knob is the track height less a margin of one scaled unit above and below. At scale 1 a
    // 34 by 17 track gets a 15 pixel knob, its left edge 1 pixel in from the left when off and 16
    // pixels in from the right when on.
    const float knob = r.getHeight() - 2.0f * dialog::uiScale();
    const float kx = on ? r.getRight() - 1.0f * dialog::uiScale() - knob : r.getX() + 1.0f * dialog::uiScale();
    g.setColour (on ? accent : Colour (0xFF64748B));
    g.fillEllipse (kx, r.getCentreY() - knob * 0.5f, knob, knob);
}

// Draws one card with a label, an explanation and a switch. It does not move l.y, so the caller
// must step past the 34-unit card itself; the usual step of 36 leaves a 2-unit gap. The index is a
// ToggleRow value and must stay within the five entries of hits.toggles.
void RoutingDialog::drawToggleRow (juce::Graphics& g, Layout& l, int index, const juce::String& label,
                                   const juce::String& subLabel, bool on)
{
    const float s = l.s;
    const Rectangle<float> card (l.x, l.y, l.w, 34.0f * s);
    // The whole card is the hit area, not just the switch at its right end.
    hits.toggles[static_cast<size_t> (index)] = card;
    const bool hot = l.hot (card);
    g.setGradientFill (juce::ColourGradient (Colour (hot ? 0xE8101820u : 0xE0080C14u), card.getX(), card.getY(),
                                             Colour (0xF0040810u), card.getX(), card.getBottom(), false));
    g.fillRoundedRectangle (card, 4.0f);
    g.setColour (on ? dialog::atPercent (l.accent, 40.0f) : Colour (dialog::noteArgb));
    g.drawRoundedRectangle (card.reduced (0.5f), 4.0f, 1.0f);

    text (g, label, { card.getX() + 14.0f * s, card.getY(), card.getWidth() * 0.3f, card.getHeight() }, makeSairaBoldFont (13.0f),
          on ? juce::Colours::white : Colour (dialog::optionTextArgb));
    const auto knob = Rectangle<float> (card.getRight() - 10.0f * s - 34.0f * s, card.getCentreY() - 8.5f * s, 34.0f * s, 17.0f * s);
    // The columns are shares of the card width. At scale 1 the card is 452 wide: the label runs
    // from 14 to about 150, the explanation from about 168 to 400, and the switch starts at 408.
    // The explanation may wrap to two lines, so a longer text has to fit that box.
    const float subX = card.getX() + 14.0f * s + card.getWidth() * 0.34f;
    g.setFont (makeSairaRegularFont (11.0f));
    g.setColour (Colour (on ? 0xFFCBD5E1u : dialog::optionTextArgb));
    g.drawFittedText (subLabel, Rectangle<float> (subX, card.getY(), knob.getX() - 8.0f * s - subX, card.getHeight()).toNearestInt(),
                      juce::Justification::centredLeft, 2);
    drawSwitch (g, knob, on, l.accent, Colour (0x33FFFFFF));
}

// ---- frame -----------------------------------------------------------------------------------

void RoutingDialog::paintFrame (juce::Graphics& g, Layout& l)
{
    // Sizes and places the panel, then sets the inner column that the other parts draw in. It
    // divides by fitZoom, so paint must have set that for the current overlay size first.
    const float s = l.s;
    const float width = 500.0f * s;
    const float height = std::max (contentHeight, 430.0f * s);
    // The overlay height converted to panel units, since everything below is drawn through the
    // zoom transform.
    const auto H = static_cast<float> (getHeight()) / fitZoom;
    float top = 0.0f;
    // The 20 is a 10-unit margin above and below the panel, and the half unit absorbs rounding
    // from the division by fitZoom. Because the zoom already shrinks the panel to fit, scrolling
    // starts once the zoom has reached its lower limit.
    scrollable = height + 20.0f - H > 0.5f;
    if (scrollable)
    {
        // Clamped on every pass because the overlay or the content may have changed size since the
        // offset was set. With a height of 430 and H of 360 the offset runs from 0 to 90, which
        // moves the top from 10 to -80 and the bottom to 350, again 10 short of the edge.
        scrollOffset = juce::jlimit (0.0f, height + 20.0f - H, scrollOffset);
        top = 10.0f - scrollOffset;
    }
    else
    {
        scrollOffset = 0.0f;
        top = (H - height) * 0.5f;
    }
    l.panel = { (static_cast<float> (getWidth()) / fitZoom - width) * 0.5f, top, width, height };
    hits.panel = l.panel;
    l.x = l.panel.getX() + 24.0f * s;
    l.w = width - 48.0f * s;

    g.setGradientFill (juce::ColourGradient (Colour (0xF2141418), l.panel.getX(), l.panel.getY(), Colour (0xF20A0A0E),
                                             l.panel.getX(), l.panel.getBottom(), false));
    g.fillRoundedRectangle (l.panel, 8.0f);
    g.setColour (Colour (dialog::borderArgb));
    g.drawRoundedRectangle (l.panel.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (Colour (0x12FFFFFF));
    g.fillRect (l.panel.getX() + 8.0f, l.panel.getY() + 1.0f, l.panel.getWidth() - 16.0f, 1.0f);

    text (g, "MIDI Settings", { l.x, l.panel.getY() + 18.0f * s, l.w, 24.0f * s }, makeSairaBoldFont (18.0f), juce::Colours::white);
    hits.close = { l.panel.getRight() - 40.0f * s, l.panel.getY() + 14.0f * s, 26.0f * s, 26.0f * s };
    drawCloseButton (g, hits.close, l.hot (hits.close));
}

void RoutingDialog::paintTabs (juce::Graphics& g, Layout& l)
{
    // The names are in the order of the Tab values, as the loop index is both compared with
    // activeTab and used as the position in hits.tabs.
    static const char* const names[] = { "MPE & PITCH", "MIDI IN", "MIDI OUT" };
    const float s = l.s;
    const float top = l.panel.getY() + 52.0f * s;
    // Three tabs share the column with two gaps of 3 units between them: at scale 1, (452 - 6) / 3
    // gives about 148.7 each.
    const float tabWidth = (l.w - 6.0f * s) / 3.0f;
    g.setColour (Colour (0xFF2A3446));
    g.fillRect (l.panel.getX(), top + 30.0f * s - 1.0f, l.panel.getWidth(), 1.0f);
    for (int t = 0; t < 3; ++t)
    {
        const Rectangle<float> r (l.x + static_cast<float> (t) * (tabWidth + 3.0f * s), top, tabWidth, 30.0f * s);
        hits.tabs[static_cast<size_t> (t)] = r;
        const bool selected = t == activeTab;
        const bool hot = l.hot (r);
        juce::Path shape;
        shape.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 5.0f * s, 5.0f * s, true, true, false, false);
        g.setColour (Colour (selected ? 0xFF0D1120u : hot ? 0xFF141A2Au : 0xFF0A0D16u));
        g.fillPath (shape);
        if (selected)
        {
            g.setColour (dialog::atPercent (l.accent, 55.0f));
            g.strokePath (shape, juce::PathStrokeType (1.4f * s));
            g.setColour (Colour (0xFF0D1120));
            // Paints over the selected tab's bottom outline and reaches one pixel further down to
            // hide the separator line, so the tab looks open towards the content. It has to come
            // after both of them.
            g.fillRect (r.getX() + 1.4f * s, r.getBottom() - 3.0f * s, r.getWidth() - 2.8f * s, 3.0f * s + 1.0f);
        }
        else
        {
            g.setColour (Colour (hot ? 0xFF3B4A63u : 0xFF222B3Cu));
            g.strokePath (shape, juce::PathStrokeType (0.8f * s));
        }
        text (g, names[t], r, makeJuraBoldFont (12.5f),
              selected ? juce::Colours::white : Colour (hot ? 0xFFC7D2E2u : 0xFF7F8EA6u), juce::Justification::centred);
    }
    l.y = top + 46.0f * s;
}

void RoutingDialog::paintDone (juce::Graphics& g, Layout& l)
{
    // Placed from the panel's bottom edge rather than from the cursor, so the button stays put
    // when switching between tabs of different length.
    const float s = l.s;
    hits.done = { l.panel.getRight() - 24.0f * s - 90.0f * s, l.panel.getBottom() - 22.0f * s - 32.0f * s, 90.0f * s, 32.0f * s };
    const auto& r = hits.done;
    g.setGradientFill (juce::ColourGradient (l.hot (r) ? l.accent : dialog::times (l.accent, 0.909f), r.getX(), r.getY(),
                                             dialog::times (l.accent, 0.714f), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (Colour (0x2EFFFFFF));
    g.fillRect (r.getX() + 4.0f, r.getY() + 1.0f, r.getWidth() - 8.0f, 1.0f);
    text (g, "Done", r, makeSairaBoldFont (14.0f),
          readableOn (l.hot (r) ? l.accent : dialog::times (l.accent, 0.909f), dialog::times (l.accent, 0.714f), juce::Colours::white),
          juce::Justification::centred);
}

void RoutingDialog::growContent (Layout& l)
{
    // The cursor must be at the end of the tab's content here. The 64 units hold the Done button,
    // whose top lies 54 units above the panel's bottom, plus at least about 10 units of space over
    // it.
    const float needed = (l.y - l.panel.getY()) + 64.0f * l.s;
    // The one-unit tolerance keeps rounding differences from requesting repaints without end. The
    // measurement is relative to the panel's top, so moving or enlarging the panel does not alter
    // it and the next pass settles: content needing 500 in a 430 panel raises the height once, and
    // the second pass measures 500 again.
    if (needed > contentHeight + 1.0f)
    {
        contentHeight = needed;
        // This pass has already drawn the panel at the old height, so another one is needed. It is
        // posted instead of being requested from inside paint, and the SafePointer covers a dialog
        // deleted before the message runs.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<RoutingDialog> (this)]
        {
            if (safe != nullptr)
                safe->repaint();
        });
    }
}

void RoutingDialog::paint (juce::Graphics& g)
{
    // Clearing first is required, not just tidy: inputRows is appended to and inputList is
    // extended while painting, so both would otherwise build up from pass to pass, and rectangles
    // of a tab no longer shown would stay clickable.
    hits = HitAreas {};
    Layout l;
    l.s = dialog::uiScale();
    l.accent = getTheme().getAccentColour();
    l.accent2 = getTheme().getAccent2Colour();
    // Compared directly with rectangles in panel units, so mousePos has to be kept in those units
    // too, not in overlay pixels.
    l.mouse = mousePos;

    g.fillAll (Colour (0xCC000000));
    // An overlay too small for the panel at the scale shows it whole at the factor it holds.
    const float wanted = std::max (contentHeight, 430.0f * l.s) + 20.0f;
    // The tighter of the two directions wins. At scale 1 with content up to 430 high, the panel
    // wants 520 by 450, so an overlay of 1000 by 360 gives 0.8. The factor never enlarges the
    // panel, and below 0.25 it stops shrinking and paintFrame scrolls instead.
    fitZoom = std::clamp (std::min (static_cast<float> (getHeight()) / wanted, static_cast<float> (getWidth()) / (500.0f * l.s + 20.0f)),
                          0.25f, 1.0f);
    g.addTransform (juce::AffineTransform::scale (fitZoom));
    paintFrame (g, l);
    paintTabs (g, l);
    // A tab value other than the two tested here falls through to the pitch tab.
    if (activeTab == midiInTab)
        paintMidiInTab (g, l);
    else if (activeTab == midiOutTab)
        paintMidiOutTab (g, l);
    else
        paintPitchTab (g, l);
    // Has to follow the tab's painter, which leaves l.y at the end of its content.
    growContent (l);
    paintDone (g, l);
    // Painted last so that the editor covers the panel; closedEditor is -1 and skips it.
    if (bendEditorKind >= 0)
        paintBendRangeEditor (g, l.accent);
}

// ---- MIDI IN ---------------------------------------------------------------------------------

RoutingDialog::RowStatus RoutingDialog::inputRowStatus (int port, Colour accent) const
{
    // Enabled and busy states are looked up by name while the ages go by index, so two ports with
    // the same name share their on/off state but keep separate activity.
    const auto name = inputPortNames[port];
    const bool enabled = enabledInputs.contains (name);
    const bool busy = inputsInUseElsewhere.contains (name);
    // The age lists may be shorter than the port list; a port without an entry counts as never
    // heard from.
    const auto ageOf = [port] (const std::vector<int>& ages) { return port < static_cast<int> (ages.size()) ? ages[static_cast<size_t> (port)] : -1; };
    const int a = ageOf (channelMessageAge), b = ageOf (anyMessageAge);
    const bool receiving = enabled && a >= 0 && a <= 1199;
    const bool connected = enabled && b >= 0 && b <= 2999;
    const Colour secondary (dialog::secondaryTextArgb), idle (dialog::idleTextArgb);
    // The first match wins, so the order matters. For an enabled port, a channel message 1199 ms
    // old reads "receiving" and one 1200 ms old "1s since last note". With no channel message so
    // far, other traffic up to 2999 ms old reads "connected, idle", and older traffic "on -
    // nothing yet". A busy port shows its error text but still passes on the receiving flag, so
    // the activity halo can appear beside it.
    if (busy)
        return { "in use elsewhere", Colour (dialog::errorArgb), receiving };
    if (receiving)
        return { "receiving", accent, true };
    if (enabled && a >= 0)
        return { juce::String (a / 1000) + "s since last note", secondary, false };
    if (connected)
        return { "connected, idle", secondary, false };
    if (enabled)
        return { "on - nothing yet", idle, false };
    return { "off", idle, false };
}

void RoutingDialog::paintInputRow (juce::Graphics& g, Layout& l, int port, Rectangle<float> row)
{
    const float s = l.s;
    const auto name = inputPortNames[port];
    const bool enabled = enabledInputs.contains (name);
    const bool busy = inputsInUseElsewhere.contains (name);
    const bool hot = l.hot (row);
    const auto status = inputRowStatus (port, l.accent);

    g.setColour (enabled ? dialog::atPercent (l.accent, hot ? 26.0f : 18.0f) : Colour (hot ? 0xE0121620u : 0xE00C1018u));
    g.fillRoundedRectangle (row, 4.0f);
    // flashRow is a port index, not a visible row, so the highlight follows its port while the
    // list scrolls. The unsigned subtraction stays right when the 32-bit clock wraps: a start of
    // 0xFFFFFF00 and a reading of 0x00000100 give 512 ms.
    const bool flashing = port == flashRow && clock() - flashStartTime < 2600u;
    g.setColour (flashing ? l.accent : busy ? Colour (dialog::errorArgb) : enabled ? dialog::atPercent (l.accent, 55.0f) : Colour (0xFF222A36));
    g.drawRoundedRectangle (row.reduced (0.5f), 4.0f, flashing ? 1.4f * s : 0.8f * s);

    const juce::Point<float> dot (row.getX() + 12.0f * s, row.getCentreY());
    g.setColour (busy ? Colour (dialog::errorArgb) : enabled ? l.accent : Colour (0xFF39404D));
    g.fillEllipse (Rectangle<float> (6.0f * s, 6.0f * s).withCentre (dot));
    if (status.receiving)
    {
        g.setColour (dialog::atPercent (l.accent, 35.0f));
        g.fillEllipse (Rectangle<float> (12.0f * s, 12.0f * s).withCentre (dot));
    }
    text (g, name, { row.getX() + 24.0f * s, row.getY(), l.w - 130.0f * s, row.getHeight() },
          enabled ? makeSairaBoldFont (11.5f) : makeSairaRegularFont (11.5f), enabled ? juce::Colours::white : Colour (dialog::secondaryTextArgb));
    text (g, status.text, { row.getRight() - 8.0f * s - 126.0f * s, row.getY(), 126.0f * s, row.getHeight() }, makeSairaRegularFont (10.0f),
          status.colour, juce::Justification::centredRight);
}

void RoutingDialog::paintMidiInTab (juce::Graphics& g, Layout& l)
{
    const float s = l.s;
    drawSection (g, l, "MIDI INPUT");
    const int ports = inputPortNames.size();
    visibleInputRows = std::min (ports, 4);
    // Keeps the window inside the list when ports come or go. With 6 ports the first row can be at
    // most 2; if the list drops to 3, it returns to 0. The inner max keeps the upper limit from
    // going negative with fewer than four ports.
    firstVisibleInput = juce::jlimit (0, std::max (0, ports - 4), firstVisibleInput);
    if (ports == 0)
    {
        text (g, "No MIDI inputs found on this system.", { l.x, l.y, l.w, 22.0f * s }, makeSairaRegularFont (11.0f), Colour (dialog::hintArgb));
        l.y += 24.0f * s;
    }
    for (int r = 0; r < visibleInputRows; ++r)
    {
        const Rectangle<float> row (l.x, l.y + 24.0f * s * static_cast<float> (r), l.w, 22.0f * s);
        // Entry r of inputRows stands for port firstVisibleInput + r, so a click has to add that
        // offset to find the port.
        hits.inputRows.push_back (row);
        // The union also takes in the 2-unit gaps between rows, so inputList is one unbroken area.
        hits.inputList = hits.inputList.isEmpty() ? row : hits.inputList.getUnion (row);
        paintInputRow (g, l, firstVisibleInput + r, row);
    }
    l.y += 24.0f * s * static_cast<float> (visibleInputRows);
    if (ports > 4)
    {
        // Shown as one-based numbers: with 6 ports and the first visible index at 2, the line
        // reads "showing 3-6 of 6".
        const auto line = "showing " + juce::String (firstVisibleInput + 1) + "-" + juce::String (firstVisibleInput + visibleInputRows)
                          + " of " + juce::String (ports) + "  (scroll)";
        text (g, line, { l.x, l.y, l.w, 12.0f * s }, makeSairaRegularFont (10.0f), Colour (dialog::idleTextArgb), juce::Justification::centredRight);
        l.y += 12.0f * s;
    }
    l.y += 4.0f * s;
    // Goes through the ports that are present, so an enabled name whose device is not in the list
    // does not count.
    bool anyEnabled = false;
    for (const auto& name : inputPortNames)
        anyEnabled = anyEnabled || enabledInputs.contains (name);
    if (! anyEnabled)
    {
        text (g, "No ports enabled - host MIDI only", { l.x + 2.0f * s, l.y, l.w * 0.6f, 14.0f * s }, makeSairaRegularFont (10.0f),
              Colour (dialog::idleTextArgb));
        l.y += 20.0f * s;
    }
    else
    {
        l.y += 8.0f * s;
    }
    if (showHostSection)
    {
        drawSection (g, l, "HOST");
        // The switch is the inverse of the stored flag: it is on while the host's notes are let
        // through and off while hostMidiMuted is set.
        drawToggleRow (g, l, hostInputRow, "DAW input (host MIDI)",
                       hostMidiMuted ? "Muted until reopen - notes from the DAW are ignored"
                                     : "Notes routed from the DAW play here - off stops doubled notes",
                       ! hostMidiMuted);
        l.y += 34.0f * s;
    }
    if (hostSuspended)
    {
        text (g, "Host has suspended Tonquill - turn off Smart Disable for this plugin.", { l.x, l.y, l.w, 14.0f * s },
              makeSairaRegularFont (10.0f), Colour (dialog::errorArgb));
    }
    // Added with or without the suspended message, which fits inside these 18 units, so the
    // message appearing does not change the tab's height.
    l.y += 18.0f * s;
}

// ---- MIDI OUT --------------------------------------------------------------------------------

void RoutingDialog::paintOutputPortRow (juce::Graphics& g, Layout& l)
{
    const float s = l.s;
    const Rectangle<float> row (l.x, l.y, l.w, 26.0f * s);
    hits.outputPort = row;
    // A chosen name and a failed open are separate states. When opening fails the name stays
    // visible, while the border, dot and right-hand text switch to the error colour ahead of the
    // normal ones.
    const bool set = outputPortName.isNotEmpty();
    const bool hot = l.hot (row);
    g.setColour (set ? dialog::atPercent (l.accent, hot ? 26.0f : 18.0f) : Colour (hot ? 0xE0121620u : 0xE00C1018u));
    g.fillRoundedRectangle (row, 4.0f);
    const Colour error (dialog::errorArgb);
    g.setColour (outputCouldNotOpen ? error : set ? dialog::atPercent (l.accent, 55.0f) : Colour (0xFF222A36));
    g.drawRoundedRectangle (row.reduced (0.5f), 4.0f, 0.8f * s);
    g.setColour (outputCouldNotOpen ? error : set ? l.accent : Colour (0xFF39404D));
    g.fillEllipse (Rectangle<float> (6.0f * s, 6.0f * s).withCentre ({ row.getX() + 12.0f * s, row.getCentreY() }));
    const auto textArea = Rectangle<float> (row.getX() + 24.0f * s, row.getY(), row.getWidth() - 24.0f * s - 110.0f * s, row.getHeight());
    if (set)
        text (g, outputPortName, textArea, makeSairaBoldFont (11.5f), juce::Colours::white);
    else
        text (g, "None - host only", textArea, makeSairaRegularFont (11.5f), Colour (dialog::secondaryTextArgb));
    text (g, outputCouldNotOpen ? "could not open" : "click to choose", { row.getRight() - 8.0f * s - 102.0f * s, row.getY(), 102.0f * s, row.getHeight() },
          makeSairaRegularFont (10.0f), outputCouldNotOpen ? error : Colour (dialog::idleTextArgb), juce::Justification::centredRight);
    l.y += 38.0f * s;
}

void RoutingDialog::paintMidiOutTab (juce::Graphics& g, Layout& l)
{
    const float s = l.s;
    drawSection (g, l, "WHERE NOTES GO");
    drawToggleRow (g, l, midiOutputRow, "MIDI Output", "Send MPE data to plugin MIDI-out ports", midiOutputEnabled);
    l.y += 36.0f * s;
    drawToggleRow (g, l, internalAudioRow, "Internal Audio", "Render audio from built-in synth or hosted VST", internalAudioEnabled);
    l.y += 36.0f * s;
    text (g, "Both can be on: hear it here and drive another track at the same time.", { l.x, l.y, l.w, 14.0f * s },
          makeSairaRegularFont (10.0f), Colour (dialog::hintArgb));
    l.y += 18.0f * s;

    // Without this section the hit area for perNoteBendsRow stays empty from the reset at the
    // start of paint, so the row cannot be clicked.
    if (isBitwigClap)
    {
        drawSection (g, l, "BITWIG");
        drawToggleRow (g, l, perNoteBendsRow, "Per-note bends", "Polymer and Bitwig's own devices bend each note (CLAP)", clapNoteExpressions);
        l.y += 36.0f * s;
    }

    drawSection (g, l, "HARDWARE PORT");
    paintOutputPortRow (g, l);

    text (g, "Thin dense MPE - bend rate (pressure/CC scale down)", { l.x, l.y - 1.0f * s, l.w, 12.0f * s }, makeSairaRegularFont (10.0f),
          Colour (dialog::secondaryTextArgb));
    l.y += 16.0f * s;
    static const char* const labels[] = { "Off", "32", "64", "128", "256" };
    // Each button takes a fifth of the column less a 3-unit gap: at scale 1, cells of 90.4 hold
    // buttons of 87.4.
    const float buttonWidth = l.w / 5.0f - 3.0f * s;
    for (size_t i = 0; i < 5; ++i)
    {
        const Rectangle<float> r (l.x + static_cast<float> (i) * (l.w / 5.0f), l.y, buttonWidth, 22.0f * s);
        hits.thinning[i] = r;
        // The labels must stay in step with thinningRates, which decides the selection. A rate
        // that is not in that list leaves all five buttons unselected.
        const bool selected = thinningRates[i] == midiOutRate;
        g.setColour (selected ? dialog::atPercent (l.accent, 25.0f) : Colour (0xE00C1018));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (selected ? dialog::atPercent (l.accent, 60.0f) : Colour (0xFF222A36));
        g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
        text (g, labels[i], r, selected ? makeSairaBoldFont (10.5f) : makeSairaRegularFont (10.5f),
              selected ? juce::Colours::white : Colour (dialog::secondaryTextArgb), juce::Justification::centred);
    }
    l.y += 34.0f * s;
    drawToggleRow (g, l, passthroughRow, "Passthrough", "Send the DAW's MIDI out this port too", passthrough);
    l.y += 38.0f * s;
    if (echoBlocked)
    {
        text (g, "Your DAW is routing this port back into Tonquill - echo blocked. Remove it from the DAW's MIDI inputs.",
              { l.x, l.y, l.w, 14.0f * s }, makeSairaRegularFont (10.0f), Colour (dialog::warningArgb));
        // The warning adds 30 units when it appears, which may enlarge the panel; the panel keeps
        // that height after the warning goes, since contentHeight does not shrink.
        l.y += 14.0f * s + 16.0f * s;
    }
}

} // namespace tq
