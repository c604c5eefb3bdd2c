// The note design picker's Style tab (line width, point colour) and Expression tab (source,
// pitch mapping, followed lane, presets, the note's own stops, saved gradients). Every change
// goes straight to the focused note and the selected notes.

#include "pianoroll/design/RollColourPicker.h"
#include "ui/WindowMenuOptions.h"
#include "pianoroll/design/RollColourPickerLook.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

using namespace pickerLook;

namespace
{
// Slate grey handed to the hint lines of both tabs, so they share one muted look.
constexpr juce::uint32 kHintColour = 0xFF64748B;

juce::String widthLabel (float w)
{
    if (w < 0.0f)
        return "Global";
    const float percent = w * 100.0f;
    if (w < 0.1f)
        return juce::String (percent, 1) + "%";
    return juce::String (static_cast<int> (percent)) + "%";
}

} // namespace

// Picks the gradient that the editor bar shows and edits. The note's own stops win; without them
// the preset named by exprGrad is used, provided the index lies in 0 to 7. An empty result means
// there is nothing to edit, and the editor section is then left out. The caller gets a copy, so a
// change reaches the notes only through setNoteGradientStops.
std::vector<GradientStop> RollColourPicker::workingStops() const
{
    const auto* note = roll.findCachedNote (roll.colourPickerTarget);
    if (note == nullptr)
        return {};
    if (! note->ExprGS.empty())
        return note->ExprGS;
    if (note->exprGrad >= 0 && note->exprGrad < 8)
        return roll.getGradientPreset (note->exprGrad).stops;
    return {};
}

// Maps a pointer x on the slider track to a width and writes it to the target notes. It pushes no
// undo state itself: pressStyleTab does that once before the first call, so further calls during a
// drag need not add steps.
void RollColourPicker::setLineWidthFromX (float x)
{
    const auto& track = hits.widthTrack;
    // The position is a fraction of the track, held to 0 to 1 so that a pointer beyond either end
    // gives the end value. With a track starting at 20 and 200 wide, x = 70 gives 0.25. The lower
    // bound of 1 on the width avoids a division by zero before the track has been laid out.
    const float t = juce::jlimit (0.0f, 1.0f, (x - track.getX()) / std::max (1.0f, track.getWidth()));
    const float w = pickerLineWidthAt (t);
    applyToTargets ([this, w] (int id) { roll.sequence->setNoteLineWidth (id, w); });
}

// ---- Style ----------------------------------------------------------------------------------

float RollColourPicker::drawStyleTab (juce::Graphics& g, float y)
{
    const float s = scale();
    const float J = hits.panel.getX() + 18.0f * s, K = hits.panel.getWidth() - 36.0f * s;
    const auto acc = accent();
    const auto* note = roll.findCachedNote (roll.colourPickerTarget);
    // With no cached target note the tab still draws, as for a note that follows the global width
    // and has no point colour.
    const float lineW = note != nullptr ? note->lineW : -1.0f;
    const bool hasPoint = note != nullptr && note->ptColSet;
    const Argb point = note != nullptr ? note->ptCol : 0xFFFBBF24;

    // 1 .. 3 line thickness
    const float labelH = 24.0f * s;
    sectionLabel (g, { J, y, K, labelH }, "LINE THICKNESS", s);
    g.setColour (acc);
    g.setFont (makeJuraSemiBoldFont (11.0f));
    g.drawText (widthLabel (lineW), juce::Rectangle<float> (J, y, K, labelH), juce::Justification::centredRight, false);
    y += labelH + 4.0f * s;
    hits.widthTrack = { J, y, K, 18.0f * s };
    const auto line = hits.widthTrack.withSizeKeepingCentre (K, 6.0f * s);
    // A note without its own width puts the knob at the global width, so the slider shows the
    // thickness that applies to it.
    const float knob = pickerSliderPositionOf (lineW < 0.0f ? roll.noteWidthFactor : lineW);
    g.setColour (juce::Colour (0xFF0E1220));
    g.fillRoundedRectangle (line, 3.0f * s);
    g.setColour (acc);
    g.fillRoundedRectangle (line.withWidth (K * knob), 3.0f * s);
    const juce::Point<float> k (J + K * knob, line.getCentreY());
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    // Dark disc one unit larger in radius than the knob and centred one unit lower, which reads as
    // a soft shadow beneath it.
    g.fillEllipse (k.x - 7.0f * s, k.y - 6.0f * s, 14.0f * s, 14.0f * s);
    g.setColour (juce::Colour (0xFFE2E8F0));
    g.fillEllipse (k.x - 6.0f * s, k.y - 6.0f * s, 12.0f * s, 12.0f * s);
    g.setColour (juce::Colours::white);
    g.drawEllipse (k.x - 7.0f * s, k.y - 7.0f * s, 14.0f * s, 14.0f * s, 1.0f);
    y += 18.0f * s + 8.0f * s;
    const float bh = buttonHeight (s);
    // The toggle is 76 units wide at the right edge. The hint beside it gets the width less 84,
    // which leaves a gap of 8 between them.
    hits.widthToggle = { J + K - 76.0f * s, y, 76.0f * s, bh };
    drawButton (g, hits.widthToggle, lineW < 0.0f ? "Global" : "Custom", lineW < 0.0f, acc, makeJuraSemiBoldFont (11.0f), s);
    hint (g, { J, y, K - 84.0f * s, bh }, lineW < 0.0f ? "Follows the global note width." : "This note keeps its own width.",
          juce::Colour (kHintColour));
    y += bh + 14.0f * s;

    // 4 point colour
    hits.pointAuto = { J + K - 116.0f * s, y, 58.0f * s, labelH };
    hits.pointCustom = { J + K - 58.0f * s, y, 58.0f * s, labelH };
    sectionLabel (g, { J, y, K - 120.0f * s, labelH }, "POINT COLOUR", s);
    drawButton (g, hits.pointAuto, "Auto", ! hasPoint, acc, makeJuraSemiBoldFont (11.0f), s);
    drawButton (g, hits.pointCustom, "Custom", hasPoint, acc, makeJuraSemiBoldFont (11.0f), s);
    y += labelH + 8.0f * s;
    // The swatches are laid out only for a note that has its own point colour. The other branch
    // shows a hint of nearly the same height, so y advances by 32 or 28 units.
    if (hasPoint)
    {
        const float w = K / 8.0f;
        for (size_t i = 0; i < 8; ++i)
        {
            auto& r = hits.pointSwatches[i];
            // Eight equal cells with 2 units trimmed from both sides: with K = 320 and s = 1, a
            // cell is 40 wide, its swatch 36, and neighbours stand 4 apart.
            r = { J + static_cast<float> (i) * w + 2.0f * s, y, w - 4.0f * s, 24.0f * s };
            drawPair (g, r, pickerPointColours()[i], pickerPointColours()[i], true, pickerPointColours()[i] == point, s);
        }
        y += 24.0f * s + 8.0f * s;
    }
    else
    {
        hint (g, { J, y, K, 20.0f * s }, "Pitch points use the selection colour.", juce::Colour (kHintColour));
        y += 20.0f * s + 8.0f * s;
    }
    return y;
}

// Handles a press by testing it against the rectangles drawStyleTab stored. True means the press
// was used, false that it hit nothing here. Each branch pushes one undo state before it touches
// the notes, so a change to many selected notes is undone in one step.
bool RollColourPicker::pressStyleTab (const RollPointer& p)
{
    const auto at = p.position;
    auto& seq = *roll.sequence;
    if (inContent (hits.widthTrack, at))
    {
        seq.pushUndo();
        // The width jumps to the pressed point at once; widthDrag then marks the slider as held.
        setLineWidthFromX (at.x);
        widthDrag = true;
        return true;
    }
    if (inContent (hits.widthToggle, at))
    {
        seq.pushUndo();
        const auto* note = roll.findCachedNote (roll.colourPickerTarget);
        // The toggle goes both ways. A note that follows the global width gets the present global
        // value as its own, so its thickness does not jump; a note with its own width gets -1, the
        // mark for following the global one.
        const float w = note == nullptr || note->lineW < 0.0f ? roll.noteWidthFactor : -1.0f;
        applyToTargets ([&] (int id) { seq.setNoteLineWidth (id, w); });
        return true;
    }
    if (inContent (hits.pointAuto, at))
    {
        seq.pushUndo();
        applyToTargets ([&] (int id) { seq.clearNotePointColour (id); });
        return true;
    }
    if (inContent (hits.pointCustom, at))
    {
        seq.pushUndo();
        // Custom starts with the same amber that drawStyleTab assumes when there is no note; the
        // swatches then appear for a finer choice.
        applyToTargets ([&] (int id) { seq.setNotePointColour (id, 0xFFFBBF24); });
        return true;
    }
    for (size_t i = 0; i < hits.pointSwatches.size(); ++i)
        if (inContent (hits.pointSwatches[i], at))
        {
            seq.pushUndo();
            const Argb c = pickerPointColours()[i];
            applyToTargets ([&] (int id) { seq.setNotePointColour (id, c); });
            return true;
        }
    return false;
}

// ---- Expression -----------------------------------------------------------------------------

float RollColourPicker::drawExpressionTab (juce::Graphics& g, float y)
{
    const float s = scale();
    const float J = hits.panel.getX() + 18.0f * s, K = hits.panel.getWidth() - 36.0f * s;
    const auto acc = accent();
    const auto* note = roll.findCachedNote (roll.colourPickerTarget);
    // Source 0 means expression colouring is off, which is also what a missing note gives.
    const int source = note != nullptr ? note->exprCol : 0;
    const int preset = note != nullptr ? note->exprGrad : 0;
    const int lane = note != nullptr ? note->exprCCLane : -1;
    const float labelH = 24.0f * s, bh = buttonHeight (s);
    const auto small = makeJuraSemiBoldFont (11.0f);

    // 1 on and off
    hits.exprOff = { J + K - 88.0f * s, y, 44.0f * s, labelH };
    hits.exprOn = { J + K - 44.0f * s, y, 44.0f * s, labelH };
    sectionLabel (g, { J, y, K - 92.0f * s, labelH }, "EXPRESSION COLOUR", s);
    drawButton (g, hits.exprOff, "Off", source == 0, acc, small, s);
    drawButton (g, hits.exprOn, "On", source != 0, acc, small, s);
    y += labelH + 8.0f * s;
    if (source == 0)
    {
        hint (g, { J, y, K, 20.0f * s }, "Colour the note by an expression value instead of a fixed colour.",
              juce::Colour (kHintColour));
        // With colouring off nothing below applies, so the tab ends here: 20 units of hint and 8
        // of spacing.
        return y + 28.0f * s;
    }
    // 2 sources
    for (size_t i = 0; i < 6; ++i)
    {
        auto& r = hits.sources[i];
        r = { J + K / 6.0f * static_cast<float> (i), y, K / 6.0f, bh };
        // Only the drawing is narrowed by one pixel on each side. The stored cells still touch, so
        // a press in the thin gap between two buttons counts for one of them.
        drawButton (g, r.reduced (1.0f, 0.0f), pickerExpressionSources()[i].first, pickerExpressionSources()[i].second == source,
                    acc, small, s);
    }
    y += bh + 8.0f * s;
    // 3 pitch mapping
    if (source == 3)
    {
        hits.relative = { J + K - 124.0f * s, y, 62.0f * s, labelH };
        hits.global = { J + K - 62.0f * s, y, 62.0f * s, labelH };
        g.setColour (juce::Colour (0xFF94A3B8));
        g.setFont (makeJuraMediumFont (11.0f));
        g.drawText ("Pitch mapping", juce::Rectangle<float> (J, y, K - 128.0f * s, labelH), juce::Justification::centredLeft, true);
        drawButton (g, hits.relative, "Relative", ! roll.exprPitchGlobal, acc, small, s);
        drawButton (g, hits.global, "Global", roll.exprPitchGlobal, acc, small, s);
        y += labelH + 6.0f * s;
        // The range boxes and the Note and Hz units belong to the Global mapping; Relative needs
        // no fixed bounds.
        if (roll.exprPitchGlobal)
        {
            g.setColour (juce::Colour (0xFF94A3B8));
            g.drawText ("Range", juce::Rectangle<float> (J, y, 50.0f * s, labelH), juce::Justification::centredLeft, true);
            hits.rangeMin = { J + 50.0f * s, y, 66.0f * s, labelH };
            hits.rangeMax = { hits.rangeMin.getRight() + 6.0f * s, y, 66.0f * s, labelH };
            hits.unitNote = { J + K - 68.0f * s, y, 34.0f * s, labelH };
            hits.unitHz = { J + K - 34.0f * s, y, 34.0f * s, labelH };
            // Bound 0 is the minimum and 1 the maximum, the same numbers pressExpressionTab passes
            // to openScanMinMaxEditor.
            for (const int bound : { 0, 1 })
            {
                const auto r = bound == 0 ? hits.rangeMin : hits.rangeMax;
                g.setColour (juce::Colour (0xFF1E293B));
                g.fillRoundedRectangle (r, 3.0f * s);
                g.setColour (juce::Colour (0xFF475569));
                g.drawRoundedRectangle (r.reduced (0.5f), 3.0f * s, 1.0f);
                g.setColour (juce::Colour (0xFFE2E8F0));
                g.setFont (makeJuraMediumFont (11.0f));
                g.drawText (formatColourPitch (bound == 0 ? roll.exprPitchMin : roll.exprPitchMax), r, juce::Justification::centred, true);
            }
            drawButton (g, hits.unitNote, "Note", ! roll.exprPitchHz, acc, small, s);
            drawButton (g, hits.unitHz, "Hz", roll.exprPitchHz, acc, small, s);
            y += labelH + 6.0f * s;
        }
    }
    // 4 the followed lane
    if (source == 7)
    {
        juce::String name = "(no lanes)";
        const auto lanes = roll.sequence->getCCLanes();
        // The label tells two cases apart: no lanes exist at all, or lanes exist but the note's
        // lane id matches none of them, as with -1.
        if (! lanes.empty())
        {
            name = "(none)";
            for (const auto& l : lanes)
                if (l.id == lane)
                    name = juce::String (l.name);
        }
        hits.laneBox = { J, y, K, bh };
        drawButton (g, hits.laneBox, "CC Lane: " + name + "  " + juce::String::charToString (static_cast<juce::juce_wchar> (0x25BE)),
                    false, acc, small, s);
        y += bh + 8.0f * s;
    }
    // 5 presets
    y += sectionLabel (g, { J, y, K, labelH }, "GRADIENT PRESETS", s);
    // Four cells share the width with three gaps of 3 units: with K = 320 and s = 1, each cell is
    // (320 - 9) / 4 = 77.75 wide.
    const float cellW = (K - 9.0f * s) / 4.0f, cellH = 26.0f * s;
    for (size_t i = 0; i < 8; ++i)
    {
        auto& r = hits.presets[i];
        // The remainder gives the column and the quotient the row, so preset 5 sits in the second
        // column of the second row.
        r = { J + static_cast<float> (i % 4) * (cellW + 3.0f * s), y + static_cast<float> (i / 4) * (cellH + 3.0f * s), cellW, cellH };
        const auto& p = roll.getGradientPreset (static_cast<int> (i));
        // A gradient needs two stops to run between, so a preset with fewer is passed on as an
        // empty list.
        drawStops (g, r, p.stops.size() < 2 ? std::vector<GradientStop> {} : p.stops, 3.0f * s);
        const bool current = static_cast<int> (i) == preset;
        g.setColour (current ? juce::Colours::white : juce::Colour (0x50FFFFFF));
        g.drawRoundedRectangle (r.reduced (0.5f), 3.0f * s, current ? std::max (1.5f, 1.5f * s) : 1.0f);
        g.setFont (makeJuraSemiBoldFont (9.0f));
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // The name is drawn twice, first in black one pixel lower, so that it stays legible on
        // light and dark gradients alike.
        g.drawText (p.name, r.translated (0.0f, 1.0f), juce::Justification::centred, true);
        g.setColour (juce::Colours::white.withAlpha (0.95f));
        g.drawText (p.name, r, juce::Justification::centred, true);
    }
    y += 2.0f * (cellH + 3.0f * s) + 8.0f * s;
    // 6 the gradient editor
    const auto stops = workingStops();
    // The editor appears for the note's own stops and also for those of a preset. An edit made
    // from a preset is stored as the note's own stops.
    if (! stops.empty())
    {
        hits.reset = { J + K - 52.0f * s, y, 52.0f * s, labelH };
        g.setColour (juce::Colour (0xFF94A3B8));
        g.setFont (makeJuraMediumFont (11.0f));
        g.drawText ("Gradient editor", juce::Rectangle<float> (J, y, K - 56.0f * s, labelH), juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xEF4444).withAlpha (0.27f));
        g.fillRoundedRectangle (hits.reset, 4.0f * s);
        g.setColour (juce::Colour (0xFFEF4444));
        g.setFont (small);
        g.drawText ("Reset", hits.reset, juce::Justification::centred, false);
        y += labelH + 6.0f * s;
        hits.bar = { J, y, K, 22.0f * s };
        drawStops (g, hits.bar, stops, 3.0f * s);
        g.setColour (juce::Colour (0xFF334155));
        g.drawRoundedRectangle (hits.bar.reduced (0.5f), 3.0f * s, 1.0f);
        for (size_t i = 0; i < stops.size(); ++i)
        {
            // A stop's p is a fraction of the bar, so p = 0.25 on a bar 300 wide puts the marker
            // 75 from its left end.
            const float x = hits.bar.getX() + hits.bar.getWidth() * stops[i].p;
            const float apex = hits.bar.getBottom() + 2.0f * s;
            juce::Path tri;
            tri.addTriangle (x, apex, x - 7.0f * s, apex + 10.0f * s, x + 7.0f * s, apex + 10.0f * s);
            // Stops hold their colour as a signed 32-bit number; the cast keeps the bits and gives
            // the unsigned ARGB value that juce::Colour takes.
            g.setColour (juce::Colour (static_cast<juce::uint32> (stops[i].c)));
            g.fillPath (tri);
            const bool selected = static_cast<int> (i) == selectedStop;
            g.setColour (selected ? juce::Colours::white : juce::Colour (0xFF475569));
            g.strokePath (tri, juce::PathStrokeType (selected ? std::max (1.5f, 1.5f * s) : 1.0f));
            // Markers are added in stop order, so marker i belongs to stop i. The press code
            // relies on this pairing. The box is the bounding rectangle of the triangle, so its
            // corners can be clicked as well.
            hits.stopMarkers.push_back ({ x - 7.0f * s, apex, 14.0f * s, 10.0f * s });
        }
        // The 16 units cover the 2 between bar and marker, the marker's 10 and 4 of space.
        y = hits.bar.getBottom() + 16.0f * s;
        hint (g, { J, y, K, 30.0f * s },
              "Click the bar to add a stop.  Right-click a stop to remove it.  Select a stop, then pick its colour above.",
              juce::Colour (kHintColour));
        y += 34.0f * s;
    }
    // 7 saved gradients
    return drawSavedList (g, y, true);
}

bool RollColourPicker::pressExpressionTab (const RollPointer& p)
{
    const auto at = p.position;
    auto& seq = *roll.sequence;
    const auto* note = roll.findCachedNote (roll.colourPickerTarget);
    const int source = note != nullptr ? note->exprCol : 0;
    const int preset = note != nullptr ? note->exprGrad : 0;
    // Shared by Off, On and the source buttons. It writes source and preset together, so a caller
    // that changes just the source has to hand the present preset back in.
    const auto setSource = [&] (int src, int presetIndex)
    {
        seq.pushUndo();
        applyToTargets ([&] (int id) { seq.setNoteExprColour (id, src, presetIndex); });
        roll.autoColor = false;
        return true;
    };
    // 1 .. 3
    if (inContent (hits.exprOff, at))
        return setSource (0, 0);
    // On selects source 1 and keeps the preset, whereas Off also sets the preset back to 0.
    if (inContent (hits.exprOn, at))
        return setSource (1, preset);
    for (size_t i = 0; i < hits.sources.size(); ++i)
        if (inContent (hits.sources[i], at))
            return setSource (pickerExpressionSources()[i].second, preset);
    // 4 the pitch mapping changes no note
    if (inContent (hits.relative, at) || inContent (hits.global, at))
    {
        // Either button leads here, and the single test tells which: a press on Global gives true,
        // one on Relative false.
        roll.exprPitchGlobal = inContent (hits.global, at);
        return true;
    }
    if (inContent (hits.unitNote, at) || inContent (hits.unitHz, at))
    {
        roll.exprPitchHz = inContent (hits.unitHz, at);
        return true;
    }
    if (inContent (hits.rangeMin, at) || inContent (hits.rangeMax, at))
    {
        openScanMinMaxEditor (inContent (hits.rangeMin, at) ? 0 : 1);
        return true;
    }
    // 5 the lane menu
    if (inContent (hits.laneBox, at))
    {
        // The cache is brought up to date before the menu is filled from it, so that it lists the
        // lanes as they now are.
        roll.refreshCCLaneCache();
        juce::PopupMenu menu;
        const int lane = note != nullptr ? note->exprCCLane : -1;
        for (const auto& l : roll.ccLaneCache)
            menu.addItem (l.id + 1, juce::String (l.name), true, l.id == lane);
        if (roll.ccLaneCache.empty())
            menu.addItem (-1, "(No CC lanes)", false);
        auto choose = [safe = juce::Component::SafePointer<PianoRollEditor> (&roll), target = roll.colourPickerTarget,
                       ids = std::vector<int> (roll.selectedNoteIds.begin(), roll.selectedNoteIds.end()), this] (int result)
        {
            // The answer can arrive long after the press. The editor is checked first, since
            // everything after that reads from it; a choice is then dropped if the menu was
            // dismissed or the picker has moved on to another note.
            if (safe == nullptr || result <= 0 || roll.colourPickerTarget != target)
                return;
            juce::ignoreUnused (ids);
            handleExprCCLaneChoice (result);
        };
        // When showLaneMenu is set, it receives the menu and the callback in place of the window
        // menu.
        if (showLaneMenu)
            showLaneMenu (menu, std::move (choose));
        else
            showWindowMenu (menu, windowMenuOptions (roll, juce::Rectangle<int> (1, 1).withPosition (roll.localPointToGlobal (at).roundToInt())),
                            std::move (choose));
        return true;
    }
    // 6 a preset
    for (size_t i = 0; i < hits.presets.size(); ++i)
        if (inContent (hits.presets[i], at))
        {
            seq.pushUndo();
            const auto stops = roll.getGradientPreset (static_cast<int> (i)).stops;
            // Both values are stored: the index, which marks the preset in the grid, and a copy of
            // its stops, which become the note's own and can be edited without touching the
            // preset.
            applyToTargets ([&] (int id)
                            {
                                seq.setNoteExprColour (id, source, static_cast<int> (i));
                                seq.setNoteGradientStops (id, stops);
                            });
            // selectedStop is an index into the previous list, so it must not survive a change of
            // gradient.
            selectedStop = -1;
            roll.autoColor = false;
            return true;
        }
    // 7 Reset
    if (inContent (hits.reset, at))
    {
        seq.pushUndo();
        applyToTargets ([&] (int id)
                        {
                            // With its own stops gone and the preset back at 0, workingStops falls
                            // back to the stops of preset 0. The source stays as it was.
                            seq.setNoteGradientStops (id, {});
                            seq.setNoteExprColour (id, source, 0);
                        });
        selectedStop = -1;
        roll.autoColor = false;
        return true;
    }
    // 8 stop markers
    auto stops = workingStops();
    // The marker drawn last lies on top.
    for (size_t i = std::min (stops.size(), hits.stopMarkers.size()); i-- > 0;)
        if (inContent (hits.stopMarkers[i], at))
        {
            if (p.modifiers.isRightButtonDown())
            {
                // Two stops are the least the editor leaves. A right-click on a marker counts as
                // used even when nothing is removed, so it does not fall through to the bar.
                if (stops.size() > 2)
                {
                    seq.pushUndo();
                    stops.erase (stops.begin() + static_cast<std::ptrdiff_t> (i));
                    applyToTargets ([&] (int id) { seq.setNoteGradientStops (id, stops); });
                    selectedStop = -1;
                    roll.autoColor = false;
                }
                return true;
            }
            selectedStop = static_cast<int> (i);
            stopDrag = true;
            // The picker takes on the stop's colour, so that adjusting it starts from what the
            // stop shows now.
            setPickerHsvFromColour (juce::Colour (static_cast<juce::uint32> (stops[i].c)));
            roll.autoColor = false;
            return true;
        }
    // 9 the bar adds a stop
    if (! stops.empty() && inContent (hits.bar, at))
    {
        // A new stop stays between 0.01 and 0.99, off the very ends of the bar. On a bar 300 wide,
        // a click 75 from the left gives 0.25.
        const float pos = juce::jlimit (0.01f, 0.99f, (at.x - hits.bar.getX()) / std::max (1.0f, hits.bar.getWidth()));
        // The colour is read from the gradient before the stop joins it, so the new stop starts
        // with the colour already found at that place.
        const Argb c = interpolateStopColour (stops, pos);
        seq.pushUndo();
        stops.push_back ({ pos, static_cast<std::int32_t> (c) });
        std::stable_sort (stops.begin(), stops.end(), [] (const GradientStop& a, const GradientStop& b) { return a.p < b.p; });
        applyToTargets ([&] (int id) { seq.setNoteGradientStops (id, stops); });
        selectedStop = -1;
        // Sorting may have moved the new stop, so it is found again by position: adding 0.25 to
        // stops at 0 and 1 selects index 1. The small tolerance avoids an exact comparison of
        // floats.
        for (size_t i = 0; i < stops.size(); ++i)
            if (std::abs (stops[i].p - pos) <= 0.001f)
            {
                selectedStop = static_cast<int> (i);
                break;
            }
        roll.autoColor = false;
        return true;
    }
    // 10 saving
    if (pressSaving (at, true))
        return true;
    // 11 saved gradients
    const size_t rows = std::min (hits.gradientRows.size(), roll.savedExprGradients.size());
    for (size_t i = 0; i < rows; ++i)
    {
        // The delete box is tested before its row, so a press where the two overlap deletes the
        // entry and does not load it.
        if (inContent (hits.gradientDeletes[i], at))
        {
            roll.savedExprGradients.erase (roll.savedExprGradients.begin() + static_cast<std::ptrdiff_t> (i));
            return true;
        }
        if (inContent (hits.gradientRows[i], at))
        {
            seq.pushUndo();
            const auto saved = roll.savedExprGradients[i].stops;
            // Loading replaces only the stops; the note keeps its source and preset index.
            applyToTargets ([&] (int id) { seq.setNoteGradientStops (id, saved); });
            selectedStop = -1;
            roll.autoColor = false;
            return true;
        }
    }
    return false;
}

// Stores the lane chosen in the menu. Zero or less means nothing was chosen and leaves the notes
// and the undo history alone; otherwise the lane id is one less than the result, so 3 means lane
// 2.
void RollColourPicker::handleExprCCLaneChoice (int result)
{
    if (result <= 0)
        return;
    roll.sequence->pushUndo();
    applyToTargets ([this, result] (int id) { roll.sequence->setNoteExprCCLane (id, result - 1); });
    roll.autoColor = false;
}

// Moves the held stop with the pointer. It returns pass when no stop is held, so that other drag
// handling gets its turn, and done while one is held, even if nothing could be moved.
RollDragResult RollColourPicker::dragStop (const RollPointer& p)
{
    if (! roll.colourPickerOpen || ! stopDrag)
        return RollDragResult::pass;
    const auto* note = roll.findCachedNote (roll.colourPickerTarget);
    // The index is checked against the note's own stops on every move, as the note or its list may
    // have changed since the press.
    if (note == nullptr || selectedStop < 0 || selectedStop >= static_cast<int> (note->ExprGS.size()))
        return RollDragResult::done;
    auto stops = note->ExprGS;
    // Unlike a newly added stop, a dragged one may reach the very ends, 0 and 1.
    const float pos = juce::jlimit (0.0f, 1.0f, (p.position.x - hits.bar.getX()) / std::max (1.0f, hits.bar.getWidth()));
    const auto colour = stops[static_cast<size_t> (selectedStop)].c;
    stops[static_cast<size_t> (selectedStop)].p = pos;
    std::stable_sort (stops.begin(), stops.end(), [] (const GradientStop& a, const GradientStop& b) { return a.p < b.p; });
    // A stop dragged past its neighbour changes its index, and the selection must follow it. With
    // stops at 0, 0.3, 0.6 and 1, dragging the second to 0.8 makes it the third, so selectedStop
    // goes from 1 to 2. Comparing the colour too helps tell it from another stop at the same
    // place.
    for (size_t i = 0; i < stops.size(); ++i)
        if (std::abs (stops[i].p - pos) <= 0.001f && stops[i].c == colour)
        {
            selectedStop = static_cast<int> (i);
            break;
        }
    applyToTargets ([&] (int id) { roll.sequence->setNoteGradientStops (id, stops); });
    return RollDragResult::done;
}

} // namespace tq
