// The BRUSH panel (simplify slider, snap switch, brush colour and recent colours), its presses,
// and the preview of the stroke being painted.

#include "pianoroll/tools/RollBrushTool.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollNaming.h"
#include "pianoroll/tools/ToolPanelArt.h"

#include <cmath>

namespace tq
{
namespace
{

using toolart::drawText;

// Layout and painting share this factor, so a UI scale below 1 never shrinks the panel's rows
// under their 20 px base height.
float uiScaleAtLeastOne() { return std::max (AppSettings::getInstance().getUiScale(), 1.0f); }

// JUCE's brightness is the largest of the three colour components, so a fully saturated blue also
// counts as bright and gets black text.
juce::Colour contrastFor (juce::Colour c) { return c.getBrightness() > 0.55f ? juce::Colours::black : juce::Colours::white; }

// The dark inner line keeps the white outline readable on a light fill. Selection outranks hover:
// a selected swatch has the same solid, thicker outline whether or not the pointer is over it.
void drawSwatch (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom, bool selected, bool hovered)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colour (0x66000000));
    g.drawRoundedRectangle (r.reduced (1.5f), 2.0f, 1.0f);
    g.setColour (selected ? juce::Colours::white : juce::Colour (hovered ? 0x90FFFFFF : 0x40FFFFFF));
    g.drawRoundedRectangle (r, 3.0f, selected ? 1.5f : 1.0f);
}

// " +12¢" / " -7¢" after a note name, nothing within half a cent of the row.
juce::String centsSuffix (double cents)
{
    if (std::abs (cents) < 0.5)
        return {};
    // A negative number brings its own minus sign, so only the positive case adds one: -7.2 gives
    // " -7¢" and 0.5 gives " +1¢".
    const auto rounded = juce::String (static_cast<int> (std::lround (cents)));
    return (cents > 0.0 ? " +" : " ") + rounded + juce::String (juce::CharPointer_UTF8 ("\xc2\xa2"));
}

} // namespace

// Places the panel from the top right corner and applies the dragged offset. The height is the sum
// of the rows laid out in layoutPanel() and paintPanel(), 222 px at scale 1, so a row added there
// has to be added here too.
juce::Rectangle<float> RollBrushTool::panelBounds (float s, int W, int H, int h0, juce::Point<float> offset)
{
    const float w = 236.0f * s, h = 129.0f * s + 93.0f;
    float x = static_cast<float> (W) - w - 52.0f * s + offset.x;
    float y = static_cast<float> (h0) + 6.0f + offset.y;
    if (x < 0.0f)
        x = 0.0f;
    else
        x = std::min (x, std::max (std::max (static_cast<float> (W) - std::ceil (52.0f * s), 1.0f) - w, 0.0f));
    if (y < static_cast<float> (h0))
        y = static_cast<float> (h0);
    else
        y = std::min (y, static_cast<float> (std::max (H - 60, h0)));
    return { x, y, w, h };
}

// Computes the hit rectangles from the panel's corner alone. paintPanel() repeats several of these
// offsets for its labels, so the two must change together or clicks will miss what is drawn.
BrushPanelLayout RollBrushTool::layoutPanel (juce::Rectangle<float> panel, float s)
{
    BrushPanelLayout L;
    L.panel = panel;
    const float x = panel.getX(), y = panel.getY(), r = 20.0f * s;
    const float cx = x + 14.0f, cw = 236.0f * s - 28.0f;
    const float y0 = y + 18.0f, y1 = y0 + r + 6.0f, y2 = y1 + r + 4.0f, y3 = y2 + 10.0f, y4 = y3 + 10.0f;
    const float y5 = y4 + r + 12.0f, y6 = y5 + r + 6.0f;
    L.grip = { x, y, 236.0f * s, 18.0f };
    L.sliderTrack = { cx, y2, cw, 6.0f };
    // The slider's hit area is 18 px high around a 6 px track and has the same left edge and
    // width, so a press above or below the track still maps to the right value.
    L.slider = { cx, y2 - 5.0f, cw, 18.0f };
    L.snapRow = { cx, y4, cw, r };
    const float S = cx + 52.0f * s, D = cw - 52.0f * s;
    const float half = (D - 6.0f) / 2.0f;
    L.autoButton = { S, y5 + 2.0f, half, r - 4.0f };
    L.swatch = { S + half + 6.0f, y5 + 2.0f, cx + cw - (S + half + 6.0f), r - 4.0f };
    // Six slots share the width D with gaps of at least 4 px. At scale 1, D is 156 and q is 16, so
    // slots start 28 px apart and the sixth ends exactly at the right edge of the controls.
    const float q = std::min ((D - 20.0f) / 6.0f, r - 4.0f);
    const auto& recent = AppSettings::getInstance().brushRecentColours;
    for (size_t i = 0; i < L.recent.size(); ++i)
    {
        const juce::Rectangle<float> slot { S + static_cast<float> (i) * (D - q) / 5.0f, y6 + (r - q) / 2.0f, q, q };
        // A slot without a colour gets an empty rectangle, which keeps it out of both the hover
        // list and the press test.
        L.recent[i] = i < recent.size() ? slot : juce::Rectangle<float>();
    }
    return L;
}

bool RollBrushTool::panelVisible() const
{
    return roll.tool == kToolBrush && ! roll.designModalOpen && ! roll.preferencesOpen && ! roll.cameraModalOpen
           && ! roll.exportModalOpen;
}

// Clears the rectangles that paintPanel() published, so a hidden panel leaves no area behind that
// still reacts. The empty layout is also what makes pressPanel() refuse presses.
void RollBrushTool::hidePanel()
{
    layout = {};
    roll.panelSliders.brushSimplifyRect = {};
    roll.playbackCursor.brushPanelRect = {};
    roll.scrubExclusions.brushPanel = {};
    roll.hover.regions.brushControls.clear();
}

// Painting also refreshes the panel's geometry: pressPanel() tests against the layout stored here,
// so presses follow what was last drawn. When the panel may not show, the stored areas are cleared
// instead.
void RollBrushTool::paintPanel (juce::Graphics& g)
{
    if (! panelVisible())
    {
        hidePanel();
        return;
    }
    auto& settings = AppSettings::getInstance();
    const float s = uiScaleAtLeastOne();
    const auto panel = panelBounds (s, roll.getWidth(), roll.getHeight(), roll.headerHeight, roll.panelSliders.brushPanelPosition);
    layout = layoutPanel (panel, s);
    roll.panelSliders.brushSimplifyRect = layout.sliderTrack;
    roll.playbackCursor.brushPanelRect = panel;
    roll.scrubExclusions.brushPanel = panel;
    auto& controls = roll.hover.regions.brushControls;
    // Rebuilt on each paint, since the swatch takes part only while a colour picker is hooked up
    // and the number of recent colours can change.
    controls = { layout.slider, layout.snapRow, layout.autoButton };
    if (roll.commandHooks.openBrushColourPicker)
        controls.push_back (layout.swatch);
    for (const auto& slot : layout.recent)
        if (! slot.isEmpty())
            controls.push_back (slot);
    controls.push_back (layout.grip);

    const auto accent = getTheme().getAccentColour();
    const auto mouse = roll.clock->pointerPosition (roll).toFloat();
    const float x = panel.getX(), y = panel.getY(), r = 20.0f * s;
    // The same inner margin and width as in layoutPanel().
    const float cx = x + 14.0f, cw = 236.0f * s - 28.0f;

    juce::DropShadow (juce::Colour (0x50000000), 10, { 0, 3 }).drawForPath (g, [&] { juce::Path p; p.addRoundedRectangle (panel, 3.0f); return p; }());
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220), 0.0f, panel.getY(), juce::Colour (0xF2060A12), 0.0f, panel.getBottom(), false));
    g.fillRoundedRectangle (panel, 3.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (panel.reduced (0.5f), 3.0f, 1.0f);
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRect (panel.getX() + 3.0f, panel.getY() + 1.0f, panel.getWidth() - 6.0f, 1.0f);

    // Two rows of three dots around the panel's middle, as 118 is half of 236. The lower row ends
    // at 12.5 px, within the 18 px grip.
    g.setColour (juce::Colour (0x28FFFFFF));
    for (int col = 0; col < 3; ++col)
        for (const float dy : { 4.0f, 10.0f })
            g.fillEllipse (x + 118.0f * s - 10.0f + 8.0f * static_cast<float> (col), y + dy, 2.5f, 2.5f);

    const float y0 = y + 18.0f, y1 = y0 + r + 6.0f;
    drawText (g, "BRUSH", makeJuraSemiBoldFont (12.0f), accent, { cx, y0, cw, r });
    drawText (g, "Simplify", makeJuraSemiBoldFont (11.0f), juce::Colour (0xFFE2E8F0), { cx, y1, 0.6f * cw, r });
    drawText (g, juce::String (settings.brushSimplify, 2), makeJuraMediumFont (11.0f), juce::Colour (0xFF94A3B8),
              { cx + 0.6f * cw, y1, 0.4f * cw, r }, juce::Justification::centredRight);

    const auto& track = layout.sliderTrack;
    // Maps the setting's range 0.05..1 to 0..1, the inverse of the formula in pressPanel(). A
    // value of 0.5 gives about 0.47, which puts the knob near 98 px on a 208 px track.
    const float f = juce::jlimit (0.0f, 1.0f, (settings.brushSimplify - 0.05f) / 0.95f);
    g.setColour (juce::Colour (0xFF1B2130));
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xBF)));
    // The fill is never narrower than 6 px, so its rounded ends keep their shape at the lowest
    // value.
    g.fillRoundedRectangle (track.withWidth (std::max (f * cw, 6.0f)), 3.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xEB)));
    g.fillEllipse (cx + f * cw - 5.0f, track.getY() + 3.0f - 5.0f, 10.0f, 10.0f);

    const float y3 = track.getY() + 10.0f;
    drawText (g, "Detail", makeJuraMediumFont (9.0f), juce::Colour (0xFF64748B), { cx, y3, cw / 2.0f, 12.0f });
    drawText (g, "Smooth", makeJuraMediumFont (9.0f), juce::Colour (0xFF64748B), { cx + cw / 2.0f, y3, cw / 2.0f, 12.0f },
              juce::Justification::centredRight);

    const auto& row = layout.snapRow;
    // Just the drawing of the tick box; a press anywhere in the row toggles the setting.
    const juce::Rectangle<float> box { cx, row.getY() + (r - 13.0f) / 2.0f, 13.0f, 13.0f };
    if (settings.brushSnapStart2)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x47)));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
        juce::Path tick;
        tick.startNewSubPath (box.getX() + 3.0f, box.getY() + 6.5f);
        tick.lineTo (box.getX() + 5.5f, box.getY() + 9.5f);
        tick.lineTo (box.getX() + 10.0f, box.getY() + 3.5f);
        g.strokePath (tick, juce::PathStrokeType (1.8f));
    }
    else
    {
        g.setColour (juce::Colour (0x14FFFFFF));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (juce::Colour (0xFF475569));
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
    }
    drawText (g, "Snap start to grid", makeJuraMediumFont (11.0f), juce::Colour (0xFFE2E8F0), { cx + 21.0f, row.getY(), cw - 21.0f, r });

    // The button sits 2 px below the top of its row, so subtracting 2 gives the row's top for the
    // label and for the rows further down.
    const float y5 = layout.autoButton.getY() - 2.0f;
    drawText (g, "Colour", makeJuraSemiBoldFont (11.0f), juce::Colour (0xFFE2E8F0), { cx, y5, 52.0f * s, r });
    const auto defaultNote = roll.getDefaultNoteColour();
    const auto skinNote = juce::Colour (getTheme().getCurrentSkin().note);
    const Argb chosen = settings.brushColour;
    // A stored colour of 0 means Auto. The gradient runs between the two colours whose midpoint
    // brushColourForNote() uses when the pitch has no colour of its own, and the label's contrast
    // is taken from that midpoint.
    drawSwatch (g, layout.autoButton, defaultNote, skinNote, chosen == 0, layout.autoButton.contains (mouse));
    drawText (g, "Auto", makeJuraSemiBoldFont (10.0f), contrastFor (defaultNote.interpolatedWith (skinNote, 0.5f)), layout.autoButton,
              juce::Justification::centred);
    const auto& recent = settings.brushRecentColours;
    // In Auto mode the swatch still shows a colour, the first recent one or else the skin's note
    // colour, but without the selected outline.
    const auto shown = juce::Colour (chosen != 0 ? chosen : (! recent.empty() ? recent.front() : skinNote.getARGB()));
    const bool pickerOn = static_cast<bool> (roll.commandHooks.openBrushColourPicker);
    {
        juce::Graphics::ScopedSaveState dim (g);
        if (! pickerOn)
            g.setOpacity (0.4f);
        drawSwatch (g, layout.swatch, shown, shown, chosen != 0, pickerOn && layout.swatch.contains (mouse));
        drawText (g, juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")), makeJuraSemiBoldFont (10.0f), contrastFor (shown), layout.swatch,
                  juce::Justification::centred);
    }

    const float y6 = y5 + r + 6.0f;
    drawText (g, "Recent", makeJuraMediumFont (11.0f), juce::Colour (0xFF94A3B8), { cx, y6, 52.0f * s, r });
    const float S = cx + 52.0f * s, D = cw - 52.0f * s;
    const float q = std::min ((D - 20.0f) / 6.0f, r - 4.0f);
    for (size_t i = 0; i < layout.recent.size(); ++i)
    {
        if (i < recent.size())
        {
            const auto c = juce::Colour (recent[i]);
            drawSwatch (g, layout.recent[i], c, c, recent[i] == chosen, layout.recent[i].contains (mouse));
            continue;
        }
        // The layout holds an empty rectangle for an unused slot, so its place is worked out again
        // here with the same formula as in layoutPanel().
        const juce::Rectangle<float> slot { S + static_cast<float> (i) * (D - q) / 5.0f, y6 + (r - q) / 2.0f, q, q };
        g.setColour (juce::Colour (0x14FFFFFF));
        g.fillRoundedRectangle (slot, 3.0f);
        g.setColour (juce::Colour (0x28FFFFFF));
        g.drawRoundedRectangle (slot, 3.0f, 1.0f);
    }

    // The two hint lines below the rule describe behaviour that lives in the stroke code: drag()
    // applies the pitch lock and press() starts the box select.
    const float y7 = y6 + r + 12.0f;
    g.setColour (juce::Colour (0x1AFFFFFF));
    g.fillRect (cx, y7, cw, 1.0f);
    drawText (g, "Hold Shift or Right-click: lock pitch", makeJuraMediumFont (10.0f), juce::Colour (0xFF64748B), { cx, y7 + 9.0f, cw, 14.0f * s });
    drawText (g, "Ctrl+drag: box select", makeJuraMediumFont (10.0f), juce::Colour (0xFF64748B), { cx, y7 + 9.0f + 14.0f * s, cw, 14.0f * s });
}

// Returns true for every press inside the panel, even on its background or on a swatch without a
// picker, so that no stroke starts beneath it. Nothing is claimed before the panel has been
// painted or while it is hidden.
bool RollBrushTool::pressPanel (const RollPointer& p)
{
    if (layout.panel.isEmpty() || ! layout.panel.contains (p.position))
        return false;
    auto& settings = AppSettings::getInstance();
    auto& ps = roll.panelSliders;
    const auto at = p.position;
    if (layout.slider.contains (at))
    {
        const auto& t = layout.sliderTrack;
        // The divisor is kept at 1 or more in case the track has no width. A press in the middle
        // gives v 0.5 and stores 0.525, and a press beyond an end stays within 0.05..1.
        const float v = juce::jlimit (0.0f, 1.0f, (at.x - t.getX()) / std::max (t.getWidth(), 1.0f));
        settings.setBrushSimplify (0.05f + 0.95f * v, false);
        ps.brushSimplifyDrag = true;
    }
    else if (layout.snapRow.contains (at))
    {
        settings.set (&AppSettings::brushSnapStart2, ! settings.brushSnapStart2);
    }
    else if (layout.autoButton.contains (at))
    {
        settings.setBrushColour (0);
    }
    else if (layout.swatch.contains (at))
    {
        if (roll.commandHooks.openBrushColourPicker)
            roll.commandHooks.openBrushColourPicker();
    }
    else if (const auto it = std::find_if (layout.recent.begin(), layout.recent.end(),
                                           [at] (const juce::Rectangle<float>& r) { return ! r.isEmpty() && r.contains (at); });
             it != layout.recent.end())
    {
        const auto i = static_cast<size_t> (it - layout.recent.begin());
        // The rectangles date from the last paint while the colours are read now, so the index is
        // checked again in case the list has become shorter.
        if (i < settings.brushRecentColours.size())
            settings.setBrushColour (settings.brushRecentColours[i]);
    }
    else if (layout.grip.contains (at))
    {
        // Stores the press position as the start of the move. The panel itself follows
        // brushPanelPosition, which panelBounds() limits at the next paint.
        ps.brushPanelMoving = true;
        ps.brushPanelLast = at;
    }
    roll.repaint();
    return true;
}

// Needs two points, the same minimum as commitBrushStroke(), so a plain click shows no line.
void RollBrushTool::paintPreview (juce::Graphics& g)
{
    if (! strokeActive || stroke.size() < 2)
        return;
    const auto content = roll.getRollContentArea();
    juce::Graphics::ScopedSaveState clip (g);
    // Clips from the top of the content area down to the editor's lower edge, so the line and its
    // label stay off the header. Rounding outwards keeps partly covered edge pixels.
    g.reduceClipRegion (juce::Rectangle<float> (content.getX(), content.getY(), content.getWidth(),
                                                static_cast<float> (roll.getHeight()) - content.getY())
                            .getSmallestIntegerContainer());
    const auto pointOf = [this] (const StrokePoint& q)
    {
        // The reverse of pitchUnderPoint(): the nearest row's middle plus the remaining fraction
        // in pixels. Pitch 60.75 is drawn from row 61 with a remainder of -0.25.
        const double row = std::round (q.pitch);
        const float y = roll.noteNumberToY (static_cast<int> (row)) + roll.getRowHeight() / 2.0f
                        + roll.pitchSpanToPixels (row, q.pitch - row);
        return juce::Point<float> (roll.beatToX (q.beat), y);
    };
    juce::Path path;
    path.startNewSubPath (pointOf (stroke.front()));
    for (size_t i = 1; i < stroke.size(); ++i)
        path.lineTo (pointOf (stroke[i]));
    const auto accent = getTheme().getAccentColour();
    // A wide faint line under a narrow strong one gives the stroke a glow.
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x40)));
    g.strokePath (path, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xD9)));
    g.strokePath (path, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto tip = pointOf (stroke.back());
    g.setColour (accent);
    g.fillEllipse (tip.x - 5.0f, tip.y - 5.0f, 10.0f, 10.0f);
    const double pitch = stroke.back().pitch;
    const int row = static_cast<int> (std::round (pitch));
    // Only the name is limited to 0..127; the cents are measured from the unlimited row. A pitch
    // of 59.93 belongs to row 60 and adds " -7¢".
    const auto text = noteNameInKey (roll.keyInfo, juce::jlimit (0, 127, row), 0) + centsSuffix ((pitch - row) * 100.0);
    const auto font = makeJuraSemiBoldFont (13.0f);
    // The text width plus 7 px on either side.
    const float w = font.getStringWidthFloat (text) + 14.0f;
    const juce::Rectangle<float> label { tip.x + 14.0f, tip.y - 10.0f, w, 20.0f };
    g.setColour (juce::Colour (0xDD0A0F1A));
    g.fillRoundedRectangle (label, 5.0f);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x80)));
    g.drawRoundedRectangle (label, 5.0f, 1.0f);
    drawText (g, text, font, juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xF2)), label, juce::Justification::centred);
}

} // namespace tq
