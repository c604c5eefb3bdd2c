/*
 * Draws the pitch-reducer controls and edits the shared options in place. Painting also lays out
 * the hit rectangles, and the mouse handlers test presses against those, so a control can be hit
 * once it has been painted. An edit goes through notifyChange, which asks for a repaint and calls
 * the owner's callback; Apply and Cancel call theirs directly. The time snap is held as gridIndex
 * and reachFraction, and updateTimeSnap derives the options' grid and reach from them, so it has
 * to run before the callback whenever either one changes.
 */
#include "pianoroll/tools/SimplifyPitchPanel.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/tools/PitchPointSimplify.h"
#include "pianoroll/tools/ToolPanelArt.h"

#include <cmath>

namespace tq
{

bool SimplifyPitchPanel::advancedExpanded = false;

namespace
{

float uiScale() { return AppSettings::getInstance().getUiScale(); }

// Strengths in the order of the LEAN, BALANCED and DETAIL segments; presetChoice and mouseDown use
// the same index, so the table and the labels must keep one order.
constexpr std::array<double, 3> kPresets { 0.85, 0.5, 0.2 };
// Pitch steps in semitones for quantize slots 0 to 4. Slot 5, the grid step, has no entry here and
// takes stepSemitones instead.
constexpr std::array<double, 5> kSteps { 0.0, 0.25, 0.5, 1.0, 2.0 };

// The grab band reaches 6 pixels above and below the track, so a 14 pixel slider answers over 26.
// The empty test comes first because an empty rectangle marks a slider that is not on show.
bool hitSlider (const juce::Rectangle<float>& r, juce::Point<float> p)
{
    return ! r.isEmpty() && r.expanded (0.0f, 6.0f).contains (p);
}

// Index of the first slot under the point, or -1. Empty slots are passed over, so a row may use
// fewer slots than its array holds.
template <size_t N>
int hitSlot (const std::array<juce::Rectangle<float>, N>& slots, juce::Point<float> p)
{
    for (size_t i = 0; i < N; ++i)
        if (! slots[i].isEmpty() && slots[i].contains (p))
            return static_cast<int> (i);
    return -1;
}

} // namespace

SimplifyPitchPanel::SimplifyPitchPanel()
{
    // Without keyboard focus the apply, cancel and arrow keys would not reach keyPressed.
    setWantsKeyboardFocus (true);
    // Brings the options in line with the initial gridIndex of 0: grid 0.25 and reach 0.
    updateTimeSnap();
}

SimplifyPitchPanel::~SimplifyPitchPanel()
{
    // The callbacks go first, so nothing that runs during the rest of the teardown can call into
    // the owner through them.
    onOptionsChanged = nullptr;
    onApply = nullptr;
    onCancel = nullptr;
}

int SimplifyPitchPanel::getPreferredHeight() const
{
    // Both heights follow paint's footer: 176 or 268 for its top, 26 for the buttons and 14 of
    // margin give 216 or 308. Rounding up keeps a fractional scale from cutting the last pixel
    // row: at 1.1 the short form is 237.6, so 238.
    return static_cast<int> (std::ceil ((advancedExpanded ? 308.0f : 216.0f) * uiScale()));
}

// With gridIndex 3 and reachFraction 0.5 the grid is 0.5 beats and the reach 0.5 * 0.5 * 0.5 =
// 0.125 beats. The fraction itself is left alone when snap is off, so choosing a grid again brings
// the earlier reach setting back.
void SimplifyPitchPanel::updateTimeSnap()
{
    const double g = kTimeSnapBeats[static_cast<size_t> (juce::jlimit (0, 5, gridIndex))];
    options.grid = g > 0.0 ? g : 0.25;
    options.reach = gridIndex == 0 ? 0.0 : options.grid * reachFraction * 0.5;
}

// The reverse of updateTimeSnap, for options that were set from outside. A grid of 0.25 with a
// reach of 0.05 gives gridIndex 2 and reachFraction 0.05 / 0.125 = 0.4. A reach of 0 or a grid
// that is not in the table leaves gridIndex at 0.
void SimplifyPitchPanel::syncGridSelection()
{
    gridIndex = 0;
    if (options.reach > 0.0)
    {
        for (int i = 5; i >= 1; --i)
            if (std::abs (options.grid - kTimeSnapBeats[static_cast<size_t> (i)]) <= 1e-9)
                gridIndex = i;
        // A reach beyond half a grid step is clamped to fraction 1, and the update below then
        // writes the shortened reach back to the options.
        if (gridIndex > 0)
            reachFraction = juce::jlimit (0.0, 1.0, options.reach / (kTimeSnapBeats[static_cast<size_t> (gridIndex)] * 0.5));
    }
    // Runs in the unmatched case too, where it sets the reach to 0 so the options agree with the
    // OFF segment.
    updateTimeSnap();
}

int SimplifyPitchPanel::quantizeChoice() const
{
    // Written as a negated comparison so that a NaN step counts as off, as zero and negative steps
    // do.
    if (! (options.pitchStep > 0.0))
        return 0;
    for (int i = 1; i <= 4; ++i)
        if (std::abs (options.pitchStep - kSteps[static_cast<size_t> (i)]) <= 1e-9)
            return i;
    // A positive step outside the table, such as 0.75, counts as the grid step.
    return 5;
}

int SimplifyPitchPanel::presetChoice() const
{
    // The 0.01 tolerance still matches 0.505 to the middle preset, while one arrow key step of
    // 0.05 away from a preset clears the highlight.
    for (size_t i = 0; i < kPresets.size(); ++i)
        if (std::abs (options.strength - kPresets[i]) <= 0.01)
            return static_cast<int> (i);
    return -1;
}

// repaint only marks the panel, and the painting comes later from the message loop, so statistics
// that the callback updates can appear in that same paint.
void SimplifyPitchPanel::notifyChange()
{
    repaint();
    if (onOptionsChanged)
        onOptionsChanged();
}

// Relies on sliderDrag being set already, since it picks both the track and the value to change.
void SimplifyPitchPanel::setSliderFromX (float x)
{
    const auto& r = sliderDrag == 2 ? hits.reach : hits.strength;
    // The width floor of 1 avoids a division by zero, and the clamp lets a drag run past either
    // end. On a 200 pixel track starting at 96, x = 146 gives 0.25.
    const double v = juce::jlimit (0.0, 1.0, static_cast<double> ((x - r.getX()) / std::max (r.getWidth(), 1.0f)));
    if (sliderDrag == 2)
    {
        // The fraction is stored rather than the reach, because updateTimeSnap recomputes the
        // reach from it.
        reachFraction = v;
        updateTimeSnap();
    }
    else
    {
        options.strength = v;
    }
    notifyChange();
}

void SimplifyPitchPanel::toggleAdvanced()
{
    advancedExpanded = ! advancedExpanded;
    const int h = getPreferredHeight();
    int top = getY();
    // If the new height would come within 10 pixels of the parent's bottom, the panel moves up.
    // With a parent 600 high, top 400 and height 308, the top becomes 282. It stops at 0 to keep
    // the header in view, and collapsing does not move it back down.
    if (auto* parent = getParentComponent())
        if (top + h > parent->getHeight() - 10)
            top = std::max (0, std::min (top, parent->getHeight() - h - 10));
    setBounds (getX(), top, getWidth(), h);
    repaint();
}

void SimplifyPitchPanel::mouseMove (const juce::MouseEvent& e)
{
    // Kept for paint, which compares it with the hit rectangles to choose hover colours; hence the
    // repaint at the end of each move.
    mouse = e.position;
    const auto p = e.position;
    bool pointing = false;
    for (const auto* r : { &hits.close, &hits.apply, &hits.cancel, &hits.curveFit, &hits.levelsOnly, &hits.advanced })
        pointing = pointing || (! r->isEmpty() && r->contains (p));
    pointing = pointing || hitSlider (hits.strength, p) || hitSlider (hits.reach, p) || hitSlot (hits.mode, p) >= 0
               || hitSlot (hits.preset, p) >= 0 || hitSlot (hits.quantize, p) >= 0 || hitSlot (hits.timeSnap, p) >= 0;
    setMouseCursor (pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void SimplifyPitchPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto in = [p] (const juce::Rectangle<float>& r) { return ! r.isEmpty() && r.contains (p); };
    const auto changed = [this] { notifyChange(); };
    // Close and Cancel share one callback. No member is touched after the call, which matters if
    // the callback takes the panel down.
    if (in (hits.close) || in (hits.cancel))
    {
        if (onCancel)
            onCancel();
        return;
    }
    if (in (hits.apply))
    {
        if (onApply)
            onApply();
        return;
    }
    if (const int i = hitSlot (hits.mode, p); i >= 0)
    {
        options.mode = i;
        return changed();
    }
    if (const int i = hitSlot (hits.preset, p); i >= 0)
    {
        options.strength = kPresets[static_cast<size_t> (i)];
        return changed();
    }
    if (in (hits.curveFit))
    {
        // The flag can change in either mode and is kept when the mode changes; paint lights the
        // pill in mode 0 only.
        options.curveFit = ! options.curveFit;
        return changed();
    }
    if (in (hits.advanced))
        return toggleAdvanced();
    if (const int i = hitSlot (hits.quantize, p); i >= 0)
    {
        // Slot 5 is past the end of kSteps, so it must take the branch with stepSemitones.
        options.pitchStep = i < 5 ? kSteps[static_cast<size_t> (i)] : stepSemitones;
        return changed();
    }
    if (in (hits.levelsOnly))
    {
        options.levelsOnly = ! options.levelsOnly;
        return changed();
    }
    if (const int i = hitSlot (hits.timeSnap, p); i >= 0)
    {
        gridIndex = i;
        // Must come before the callback, or the listener would read the grid and reach of the
        // previous choice.
        updateTimeSnap();
        return changed();
    }
    if (hitSlider (hits.strength, p) || hitSlider (hits.reach, p))
    {
        // Set before setSliderFromX, which reads it. The value jumps to the press position at
        // once, and later drags follow the same slider even when the pointer leaves its band.
        sliderDrag = hitSlider (hits.strength, p) ? 1 : 2;
        setSliderFromX (p.x);
        return;
    }
    // The header is tested last, so the close button inside this strip keeps its own press.
    if (p.y < 36.0f * uiScale())
    {
        headerDrag = true;
        // Measured in the parent's coordinates, because the panel moves during the drag and its
        // own coordinates would move with it.
        dragMouseStart = e.getEventRelativeTo (getParentComponent() != nullptr ? getParentComponent() : this).getPosition();
        dragTopLeftStart = getPosition();
    }
}

void SimplifyPitchPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (sliderDrag != 0)
    {
        setSliderFromX (e.position.x);
    }
    else if (headerDrag)
    {
        const auto now = e.getEventRelativeTo (getParentComponent() != nullptr ? getParentComponent() : this).getPosition();
        // The total offset is added to the starting corner, so rounding does not build up: from
        // (100, 50), a move of (30, 30) gives (130, 80).
        setTopLeftPosition (dragTopLeftStart + (now - dragMouseStart));
    }
}

void SimplifyPitchPanel::mouseUp (const juce::MouseEvent&)
{
    sliderDrag = 0;
    headerDrag = false;
}

bool SimplifyPitchPanel::keyPressed (const juce::KeyPress& key)
{
    if (toolart::applyOrCancelKey (key, onApply, onCancel))
        return true;
    // Arrow keys move the strength by 0.05 and stop at 0 and 1. Other keys return false, so they
    // can travel on to the parent.
    if (key.getKeyCode() == juce::KeyPress::leftKey || key.getKeyCode() == juce::KeyPress::rightKey)
    {
        const double step = key.getKeyCode() == juce::KeyPress::leftKey ? -0.05 : 0.05;
        options.strength = juce::jlimit (0.0, 1.0, options.strength + step);
        notifyChange();
        return true;
    }
    return false;
}

void SimplifyPitchPanel::paint (juce::Graphics& g)
{
    const float s = uiScale();
    const float W = static_cast<float> (getWidth());
    const auto accent = getTheme().getAccentColour();
    const juce::Colour amber (0xfffbbf24), muted (0xff475569);
    toolart::Painter art { g, accent };

    art.body (getLocalBounds().toFloat(), juce::Colour (0xf4141c2c), juce::Colour (0xf40b111c), juce::Colour (0x2affffff), 7.0f);

    art.text ("SIMPLIFY PITCH", makeSairaSemiBoldFont (14.0f), juce::Colours::white, { 18 * s, 12 * s, W - 66 * s, 22 * s });
    g.setColour (juce::Colour (0x40ffffff));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (W / 2 - 9 * s + 8 * s * static_cast<float> (i), (7.0f + 6.0f * static_cast<float> (j)) * s, 3 * s, 3 * s);
    hits.close = { W - 36 * s, 12 * s, 22 * s, 22 * s };
    art.text (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x95")), makeJuraSemiBoldFont (14.0f),
              hits.close.contains (mouse) ? juce::Colours::white : juce::Colour (0xff64748b), hits.close, juce::Justification::centred);

    // statistics
    const juce::String before = juce::String (resultPointsBefore)
                                + (resultNotes > 1 ? " points on " + juce::String (resultNotes) + " notes" : juce::String (" points on 1 note"));
    const auto beforeFont = makeJuraMediumFont (10.5f);
    // The measured width places the arrow and the new count 8 units after the old count, however
    // many digits it has.
    const float beforeW = beforeFont.getStringWidthFloat (before) + 8 * s;
    art.text (before, beforeFont, juce::Colour (0xff94a3b8), { 18 * s, 36 * s, beforeW, 16 * s });
    art.text (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92  ")) + juce::String (resultPointsAfter) + " points",
              makeJuraSemiBoldFont (11.0f), accent, { 18 * s + beforeW, 36 * s, W - 18 * s - (18 * s + beforeW), 16 * s });
    const juce::String cent (juce::CharPointer_UTF8 ("\xc2\xa2"));
    // The error text turns amber once the largest error exceeds 25 cents.
    art.text ("max " + juce::String (resultMaxErrorCents, 1) + cent + "   rms " + juce::String (resultRmsErrorCents, 1) + cent,
              makeJuraMediumFont (10.0f), resultMaxErrorCents > 25.0 ? amber : juce::Colour (0xff94a3b8),
              { 18 * s, 36 * s, W - 36 * s, 16 * s }, juce::Justification::centredRight);

    art.sectionLabel ("MODE", { 18 * s, 58 * s, 78 * s, 24 * s });
    art.segments ({ "MUSICAL", "GEOMETRIC" }, options.mode == 0 ? 0 : 1, { 96 * s, 58 * s, W - 206 * s, 24 * s }, accent, hits.mode);
    hits.curveFit = { W - 102 * s, 58 * s, 84 * s, 24 * s };
    art.pill ("CURVE FIT", options.curveFit && options.mode == 0, hits.curveFit, options.mode == 0 ? accent : muted);

    art.sectionLabel ("PRESET", { 18 * s, 90 * s, 78 * s, 24 * s });
    art.segments ({ "LEAN", "BALANCED", "DETAIL" }, presetChoice(), { 96 * s, 90 * s, W - 114 * s, 24 * s }, accent, hits.preset);

    art.sectionLabel ("STRENGTH", { 18 * s, 124 * s, 78 * s, 16 * s });
    hits.strength = { 96 * s, 126 * s, W - 224 * s, 14 * s };
    art.slider (hits.strength, static_cast<float> (options.strength), accent);
    // The tolerance is in semitones, so the factor 100 shows it in cents: 0.12 would read 12.0.
    art.text (juce::String (100.0 * simplifyTolerance (options.strength), 1) + cent + " tolerance", makeJuraSemiBoldFont (10.5f),
              juce::Colours::white, { W - 118 * s, 124 * s, 100 * s, 16 * s }, juce::Justification::centredRight);

    // The hit area spans the whole row, so a press on the summary at the right also opens the
    // section.
    hits.advanced = { 18 * s, 150 * s, W - 36 * s, 20 * s };
    const bool advHover = hits.advanced.contains (mouse);
    art.text (juce::String (juce::CharPointer_UTF8 (advancedExpanded ? "\xe2\x96\xbe" : "\xe2\x96\xb8")) + "  ADVANCED",
              makeJuraSemiBoldFont (10.0f), advHover || advancedExpanded ? juce::Colours::white : juce::Colour (0xff94a3b8),
              { 18 * s, 150 * s, 118 * s, 20 * s });

    static const char* const quantizeNames[] = { "off", "1/4", "1/2", "semi", "whole", "grid" };
    static const char* const snapNames[] = { "off", "1/32", "1/16", "1/8", "1/4", "1/2" };
    float footer = 176 * s;
    if (! advancedExpanded)
    {
        juce::String summary = "Quantize " + juce::String (quantizeNames[quantizeChoice()]);
        if (options.levelsOnly && options.pitchStep > 0.0)
            summary << " (levels)";
        summary << " " << juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) << " Time snap " << snapNames[juce::jlimit (0, 5, gridIndex)];
        if (gridIndex > 0)
            summary << ", reach " << juce::String (options.reach, 3);
        art.text (summary, makeJuraMediumFont (9.5f), juce::Colour (0xff64748b), { 136 * s, 150 * s, W - 154 * s, 20 * s },
                  juce::Justification::centredRight);
        // Cleared because these rows are not drawn when collapsed. Old rectangles would still take
        // presses: the quantize row starts at 176, the height where the footer now lies.
        hits.quantize = {};
        hits.timeSnap = {};
        hits.levelsOnly = {};
        hits.reach = {};
    }
    else
    {
        art.sectionLabel ("QUANTIZE", { 18 * s, 176 * s, 78 * s, 24 * s });
        std::vector<juce::String> names { "OFF", "1/4", "1/2", "SEMI", "WHOLE" };
        // The sixth segment appears only while edoActive holds, and its index 5 matches the grid
        // choice in quantizeChoice and mouseDown.
        if (edoActive)
            names.push_back ("GRID");
        art.segments (names, quantizeChoice(), { 96 * s, 176 * s, W - 214 * s, 24 * s }, amber, hits.quantize);
        hits.levelsOnly = { W - 110 * s, 176 * s, 92 * s, 24 * s };
        art.pill ("LEVELS ONLY", options.levelsOnly && options.pitchStep > 0.0, hits.levelsOnly, options.pitchStep > 0.0 ? amber : muted);

        art.sectionLabel ("TIME SNAP", { 18 * s, 208 * s, 78 * s, 24 * s });
        art.segments ({ "OFF", "1/32", "1/16", "1/8", "1/4", "1/2" }, gridIndex, { 96 * s, 208 * s, W - 114 * s, 24 * s }, amber, hits.timeSnap);

        art.sectionLabel ("REACH", { 18 * s, 240 * s, 78 * s, 16 * s });
        hits.reach = { 96 * s, 242 * s, W - 224 * s, 14 * s };
        // Shows the stored fraction rather than the reach, so the knob keeps its place, in the
        // muted colour, while time snap is off.
        art.slider (hits.reach, static_cast<float> (reachFraction), gridIndex > 0 ? amber : muted);
        const juce::Rectangle<float> reachText { W - 118 * s, 240 * s, 100 * s, 16 * s };
        if (gridIndex > 0)
            art.text ("up to " + juce::String (options.reach, 3) + " beats", makeJuraSemiBoldFont (10.5f), juce::Colours::white, reachText,
                      juce::Justification::centredRight);
        else
            art.text ("time snap off", makeJuraSemiBoldFont (10.5f), juce::Colour (0xff64748b), reachText, juce::Justification::centredRight);
        footer = 268 * s;
    }

    art.text ("Previews live on the roll", makeJuraMediumFont (9.5f), juce::Colour (0xff64748b), { 18 * s, footer, W - 276 * s, 26 * s });
    hits.cancel = { W - 250 * s, footer, 112 * s, 26 * s };
    hits.apply = { W - 130 * s, footer, 112 * s, 26 * s };
    art.keyHintButton ("CANCEL", "Esc", hits.cancel, false);
    art.keyHintButton ("APPLY", "Enter", hits.apply, true);
}

} // namespace tq
