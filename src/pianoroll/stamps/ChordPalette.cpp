/*
 * Lays out, paints and hit-tests the floating chord palette, and applies clicks on it to the
 * voicing's selection. layoutChordPalette turns a voicing and a context into a ChordPaletteLayout
 * of rectangles, pills and texts, shrinking the scale when the panel is too tall.
 * paintChordPalette draws that layout, and controlAt maps a point in it to a control and value,
 * which applyPaletteControl writes to the selection. Nothing here keeps state between calls, so a
 * changed selection shows once a new layout is built. Some hover colours are chosen during layout
 * and others during painting, so a mouse move affects both.
 */
#include "pianoroll/stamps/ChordPalette.h"

#include "app/UiStyle.h"

namespace tq
{
namespace
{

// Green marks the arpeggio controls and the gate slider, orange the bass controls; other active
// pills take the context's accent.
const juce::Colour kGreen { 0xff22c55e }, kOrange { 0xfff59e0b };
const juce::Colour kIdleFill { 0xff0f0f14 }, kIdleBorder { 0xff252530 }, kIdleText { 0xff94a3b8 };
const juce::Colour kHint { 0xff64748b }, kPanelBorder { 0xff334155 };

// `size` is the unscaled height and `s` the palette scale. Pill widths are measured with the same
// fonts that later draw them, so a font change here moves the layout too.
juce::Font paletteFont (bool semiBold, float size, float s)
{
    return makeFont (FontOptions (semiBold ? getJuraSemiBoldTypeface() : getJuraTypeface())
                         .withHeight (size * s)
                         .withKerningFactor (0.01f));
}

float textWidth (const juce::Font& f, const juce::String& text) { return f.getStringWidthFloat (text); }

// Despite its name, `percent` is a fraction from 0 to 1 (0.2 is 20 % opaque). It replaces the
// colour's alpha instead of multiplying it.
juce::Colour at (juce::Colour c, float percent) { return c.withAlpha (percent); }

PalettePill makePill (juce::Rectangle<float> r, const juce::String& text, PaletteControl control, int value, const juce::Font& font,
                      juce::Colour fill, juce::Colour border, float borderWidth, juce::Colour textColour)
{
    PalettePill p;
    p.r = r;
    p.text = text;
    p.control = control;
    p.value = value;
    p.font = font;
    p.fill = fill;
    p.border = border;
    p.borderWidth = borderWidth;
    p.textColour = textColour;
    return p;
}

// Lays pills left to right from `left`, wrapping at `wrap` with `rowStep` between rows.
struct RowFlow
{
    // All four are already scaled by the caller. `wrap` is a width counted from `left`, not an x
    // position, and `x` and `y` must start at `left` and the first row's top.
    float left, wrap, gap, rowStep;
    float x, y;
    int rows = 1;

    // Returns the next pill's rectangle and moves the cursor past it. With wrap 348 and gap 5,
    // pills of width 100 land at offsets 0, 105 and 210; the fourth would end at 415, so it opens
    // a new row.
    juce::Rectangle<float> place (float width, float height)
    {
        // The `x > left` test keeps a pill wider than the whole row on its current row when it is
        // the first there, so no empty row is left above it.
        if ((x - left) + width > wrap && x > left)
        {
            x = left;
            y += rowStep;
            ++rows;
        }
        juce::Rectangle<float> r (x, y, width, height);
        x += width + gap;
        return r;
    }
};

// Fills the Chords tab from top to bottom. `y` is the running cursor: each row method starts at it
// and leaves it where the next row begins, so their call order is the visual order. It holds
// references, so it must not outlive the voicing, context and layout it was given.
struct Builder
{
    const ChordVoicing& v;
    const ChordPaletteContext& c;
    ChordPaletteLayout& out;
    float s, L, y;
    juce::Colour A;

    // The returned reference points into `out.pills` and is only good until the next pill is
    // added, since the vector may reallocate. `borderWidth` is expected already scaled.
    PalettePill& add (juce::Rectangle<float> r, const juce::String& text, PaletteControl control, int value,
                      juce::Font font, juce::Colour fill, juce::Colour border, float borderWidth, juce::Colour textColour)
    {
        out.pills.push_back (makePill (r, text, control, value, font, fill, border, borderWidth, textColour));
        return out.pills.back();
    }

    // An idle pill in Medium, or an active one in SemiBold with colour k.
    PalettePill& toggle (juce::Rectangle<float> r, const juce::String& text, PaletteControl control, int value, bool on,
                         float size, juce::Colour k, float fillPercent, float onBorder, juce::Colour onText)
    {
        // `onBorder` comes in unscaled and is multiplied by `s` here, unlike the width that add()
        // takes.
        if (on)
            return add (r, text, control, value, paletteFont (true, size, s), at (k, fillPercent), k, onBorder * s, onText);
        // The idle look ignores `k`, `fillPercent`, `onBorder` and `onText`.
        return add (r, text, control, value, paletteFont (false, size, s), kIdleFill, kIdleBorder, 0.5f * s, kIdleText);
    }

    // Places a heading and, right after it, its dimmer shortcut hint; `extra` is the unscaled gap
    // between them. It leaves `y` alone, so callers add the heading's height themselves.
    void label (const juce::String& text, const juce::String& hint, float extra)
    {
        const auto lf = paletteFont (true, 13.0f, s), hf = paletteFont (false, 11.0f, s);
        const float lw = textWidth (lf, text) + extra * s;
        out.texts.push_back ({ { L, y, lw, 16.0f * s }, text, lf, juce::Colours::white });
        out.texts.push_back ({ { L + lw, y, textWidth (hf, hint) + 6.0f * s, 16.0f * s }, hint, hf, kHint });
    }

    void familyRow()
    {
        label ("Family", "Ctrl+Scroll", 8.0f);
        // The gap of 5 and wrap width of 348 are repeated in layoutAtScale, which counts these
        // rows to size the panel. Both places must change together.
        RowFlow f { L, 348.0f * s, 5.0f * s, 26.0f * s, L, y + 18.0f * s };
        for (int i = 0; i < kChordFamilyCount; ++i)
        {
            const auto name = chordFamilyName (i);
            // The custom family gets a brighter accent so it stands apart from the built-in ones.
            const auto k = i == kChordFamilyCustomIndex ? A.brighter (0.15f) : A;
            toggle (f.place (familyPillWidth (name, s), 24.0f * s), name, PaletteControl::family, i,
                    i == v.selection.chordFamilyIndex, 13.0f, k, 0.2f, 1.0f, k.brighter (0.3f));
        }
        // `f.y` is the top of the last row, so adding one pill height gives the bottom of the
        // block however many rows were used. The gap is the same as `p` in layoutAtScale, whose
        // height sum counts on it.
        y = f.y + 24.0f * s + (s > 1.2f ? 10.0f : 6.0f) * s;
    }

    // `reservedRows` is the row count of the family that needs the most rows. Padding up to it
    // keeps the inversion and option rows in place when the user changes family.
    void chordRow (float p, int reservedRows)
    {
        label ("Chord", "Scroll", 4.0f);
        const bool custom = v.selection.chordFamilyIndex == kChordFamilyCustomIndex;
        const auto k = custom ? A.brighter (0.15f) : A;
        const auto& table = v.familyTable (v.selection.chordFamilyIndex);
        RowFlow f { L, 348.0f * s, 5.0f * s, 30.0f * s, L, y + 18.0f * s };
        for (size_t i = 0; i < table.size(); ++i)
        {
            const auto& name = table[i].name;
            // The width is the SemiBold one for idle pills too, so choosing another chord never
            // rewraps the row.
            const auto r = f.place (chordPillWidth (name, s), 26.0f * s);
            if (static_cast<int> (i) == v.selection.chordIndex)
                add (r, name, PaletteControl::chord, static_cast<int> (i), paletteFont (true, 13.0f, s), at (k, 0.25f), k,
                     1.5f * s, juce::Colours::white);
            else
                add (r, name, PaletteControl::chord, static_cast<int> (i), paletteFont (false, 13.0f, s), kIdleFill,
                     kIdleBorder, 0.5f * s, custom ? A.brighter (0.4f) : juce::Colour (0xffe2e8f0));
        }
        const auto K = A.brighter (0.15f);
        // The create pill goes through the same flow as the chords, so it can take a new row of
        // its own; chordPaletteRowCount includes it for that reason.
        out.createPill = f.place (createPillWidth (s), 26.0f * s);
        add (out.createPill, "+ Create", PaletteControl::create, 0, paletteFont (true, 12.0f, s), at (K, 0.15f),
             at (K, 0.6f), s, K);
        // Adds 30 x s for each reserved row that this family did not use: with 4 reserved and 2
        // filled, the cursor drops a further 60 x s. The max keeps a block longer than the reserve
        // from pulling the cursor back up.
        y = f.y + 26.0f * s + p + 30.0f * s * static_cast<float> (std::max (0, reservedRows - f.rows));
    }

    void inversionRow (float p)
    {
        label ("Inversion", "Shift+Scroll", 8.0f);
        static const char* const names[] = { "Root", "1st", "2nd", "3rd" };
        // Offers one inversion per chord note, up to the third: 3 intervals give last = 2 (Root,
        // 1st, 2nd), and 4 or more give 3. The size is cast to int before subtracting, so an empty
        // chord yields -1 rather than a huge unsigned value.
        const int last = std::min (3, static_cast<int> (v.currentChord().intervals.size()) - 1);
        float x = L;
        // The max leaves the Root pill in place even for a chord without intervals.
        for (int i = 0; i <= std::max (0, last); ++i)
        {
            const bool on = i == v.selection.chordInversion;
            // Measured in the font the pill will use, so the pills to the right shift slightly
            // when the active one changes. That is harmless to the height because this row does
            // not wrap.
            const float w = textWidth (paletteFont (on, 12.0f, s), names[i]) + 14.0f * s;
            toggle ({ x, y + 20.0f * s, w, 24.0f * s }, names[i], PaletteControl::inversion, i, on, 12.0f, A, 0.2f, 1.0f,
                    A.brighter (0.3f));
            x += w + 5.0f * s;
        }
        const float divider = y + 52.0f * s;
        out.dividers.push_back ({ L, divider, 344.0f * s, s });
        y = divider + p;
    }

    // Lays out the Arp and Bass switches and whatever they reveal. The extra rows appear under the
    // same conditions that add height in layoutAtScale.
    void optionRows()
    {
        const auto& sel = v.selection;
        const auto pillWidth = [this] (const juce::String& t, bool on, float size, float margin)
        { return textWidth (paletteFont (on, size, s), t) + margin * s; };
        float x = L;
        const float aw = pillWidth ("Arp", sel.chordArpEnabled, 12.0f, 16.0f);
        toggle ({ x, y, aw, 20.0f * s }, "Arp", PaletteControl::arp, 0, sel.chordArpEnabled, 12.0f, kGreen, 0.2f, 1.5f,
                kGreen.brighter (0.3f));
        x += aw + 4.0f * s;
        const float bw = pillWidth ("Bass", sel.chordBassEnabled, 12.0f, 16.0f);
        toggle ({ x, y, bw, 20.0f * s }, "Bass", PaletteControl::bass, 0, sel.chordBassEnabled, 12.0f, kOrange, 0.2f, 1.5f,
                kOrange.brighter (0.3f));
        x += bw + 4.0f * s;
        // The mode pill exists only while the bass is on. Neither mode counts as off, so it has
        // one tinted look and just its text changes.
        if (sel.chordBassEnabled)
        {
            const juce::String mode = sel.chordBassBelow ? "Bass below" : "Root is bass";
            const auto f = paletteFont (false, 11.0f, s);
            add ({ x, y, textWidth (f, mode) + 14.0f * s, 20.0f * s }, mode, PaletteControl::bassMode, 0, f,
                 at (kOrange, 0.1f), at (kOrange, 0.55f), s, kOrange.brighter (0.2f));
        }
        y += 26.0f * s;
        // Asking whether the arpeggio includes the bass only has meaning with both on; otherwise
        // the row is skipped and the arpeggio rows move up.
        if (sel.chordBassEnabled && sel.chordArpEnabled)
        {
            const juce::String t = "Include Bass in Arp";
            toggle ({ L + 4.0f * s, y, pillWidth (t, sel.chordArpIncludesBass, 11.0f, 16.0f), 20.0f * s }, t,
                    PaletteControl::includeBass, 0, sel.chordArpIncludesBass, 11.0f, kGreen, 0.15f, 1.0f,
                    kGreen.brighter (0.3f));
            y += 24.0f * s;
        }
        if (sel.chordArpEnabled)
            arpRows();
    }

    // One arpeggio pill per text from x, 3 x s apart; returns the x after the last gap.
    float arpPills (float x, std::initializer_list<const char*> texts, PaletteControl control, int firstValue, int current)
    {
        // Values count up from `firstValue` in the order of the texts, so reordering the texts
        // changes what each pill selects. If `current` is outside the range, no pill is shown
        // active.
        int value = firstValue;
        for (const char* t : texts)
        {
            const bool on = value == current;
            const float w = textWidth (paletteFont (on, 11.0f, s), t) + 10.0f * s;
            toggle ({ x, y, w, 22.0f * s }, t, control, value, on, 11.0f, kGreen, 0.2f, 1.0f, kGreen);
            x += w + 3.0f * s;
            ++value;
        }
        return x;
    }

    // Three rows of 26 x s each: rate and octaves, rate type and pattern, then the gate slider.
    void arpRows()
    {
        const auto& sel = v.selection;
        const auto lf = paletteFont (false, 11.0f, s);
        // Rate and Gate share one label column, as wide as the longer of the two words plus a
        // margin and at least 32 x s, so the first rate pill and the slider start at the same x.
        const float column = std::max (std::max (textWidth (lf, "Gate"), textWidth (lf, "Rate")) + 6.0f * s, 32.0f * s);
        const auto rowLabel = [&] (float x, float w, const juce::String& t)
        { out.texts.push_back ({ { x, y, w, 22.0f * s }, t, lf, at (kIdleText, 0.6f) }); };

        // Rate values start at 2, so the pills 1/4, 1/8, 1/16 and 1/32 stand for chordArpRateIndex
        // 2, 3, 4 and 5.
        rowLabel (L, column, "Rate");
        float x = arpPills (L + column + 2.0f * s, { "1/4", "1/8", "1/16", "1/32" }, PaletteControl::rate, 2,
                            sel.chordArpRateIndex);
        x += 8.0f * s;
        const float ow = textWidth (lf, "Oct") + 4.0f * s;
        rowLabel (x, ow, "Oct");
        // Octave values start at 1, so the stored number is the one shown on the pill.
        arpPills (x + ow, { "1", "2", "3", "4" }, PaletteControl::octave, 1, sel.chordArpOctaves);
        y += 26.0f * s;

        x = arpPills (L, { "Norm", "Dot", "Trip" }, PaletteControl::rateType, 0, sel.chordArpRateType);
        arpPills (x + 6.0f * s, { "Up", "Dn", "UD", "DU", "Conv", "Rnd" }, PaletteControl::pattern, 0, sel.chordArpPattern);
        y += 26.0f * s;

        rowLabel (L, column, "Gate");
        // Room for the widest readout, "100%", so the slider keeps its width while the gate value
        // changes.
        const float valueWidth = std::max (textWidth (paletteFont (true, 12.0f, s), "100%") + 6.0f * s, 34.0f * s);
        const float sx = L + column + 2.0f * s;
        // The slider takes what the 344 x s content width leaves after the label column, the gaps
        // and the readout, but at least 20 x s. paintChordPalette draws the readout 4 x s to the
        // right of it, matching the gap subtracted here.
        const float sw = std::max (344.0f * s - 2.0f * s - column - 4.0f * s - valueWidth, 20.0f * s);
        // Setting this rectangle is what makes the gate exist: while the arpeggio is off it stays
        // empty, and painting and hit-testing pass over it.
        out.gateSlider = { sx, y, sw, 22.0f * s };
        out.gate = sel.chordArpGate;
        y += 26.0f * s;
    }

    void auditionRow()
    {
        // Placed from the panel's bottom edge, not from `y`, so `out.bounds` must be set before
        // this runs. The height computed in layoutAtScale has to leave space for it below the rows
        // that flow down from the top.
        const float top = out.bounds.getBottom() - 18.0f * s - 22.0f * s;
        out.dividers.push_back ({ L, top - 6.0f * s, 344.0f * s, s });
        const auto hf = paletteFont (false, 11.0f, s);
        const float hw = textWidth (hf, "Hold to hear") + 8.0f * s;
        out.texts.push_back ({ { L, top, hw, 22.0f * s }, "Hold to hear", hf, kIdleText });
        // While the picker waits for a key, the prompt replaces the key's name and the button
        // widens to fit; everything to its right moves along.
        const juce::String keyText = c.pickerOpen ? "Press a key..." : c.keyText;
        const auto kf = paletteFont (true, 11.5f, s);
        out.keyButton = { L + hw, top, textWidth (kf, keyText) + 18.0f * s, 22.0f * s };
        // The button is stored both as a rectangle and as a pill: the pill draws it and answers
        // hits, and the rectangle serves the hover test here.
        if (c.pickerOpen)
            add (out.keyButton, keyText, PaletteControl::auditionKey, 0, kf, at (A, 0.2f), A, 1.5f * s, A.brighter (0.3f));
        else
            add (out.keyButton, keyText, PaletteControl::auditionKey, 0, kf, kIdleFill,
                 out.keyButton.contains (c.mouse) ? at (A, 0.6f) : kIdleBorder, 0.8f * s, at (juce::Colours::white, 0.9f));
        float end = out.keyButton.getRight();
        // Reset is offered only for a custom key, and not while a new one is being picked.
        if (! c.pickerOpen && c.keyIsCustom)
        {
            const auto rf = paletteFont (false, 10.5f, s);
            out.resetButton = { end + 6.0f * s, top, textWidth (rf, "Reset") + 10.0f * s, 22.0f * s };
            // A zero border width makes drawPill skip the outline, so Reset looks like plain text
            // that lights up in the accent when hovered.
            add (out.resetButton, "Reset", PaletteControl::auditionReset, 0, rf, juce::Colours::transparentBlack,
                 juce::Colours::transparentBlack, 0.0f, out.resetButton.contains (c.mouse) ? A : kHint);
            end = out.resetButton.getRight();
        }
        // The last argument is the free width between the last button and the right content edge,
        // less a 10 x s margin; it decides whether the preview label fits.
        previewToggle (L + 344.0f * s, top + 11.0f * s, (L + 344.0f * s) - end - 10.0f * s);
    }

    // Places the speaker icon flush with `rightX` and adds the label to its left only if there is
    // `room`. The clickable area is the icon alone, or the union of icon and label when both show.
    void previewToggle (float rightX, float centreY, float room)
    {
        const float e = 18.0f * s;
        out.previewIcon = { rightX - e, centreY - e / 2.0f, e, e };
        out.previewToggle = out.previewIcon;
        out.previewLabelText = v.selection.chordPreviewEnabled ? "CHORD PREVIEW" : "PREVIEW OFF";
        const float t = textWidth (paletteFont (true, 9.0f, s), out.previewLabelText) + 1.0f;
        out.previewLabel = {};
        // Needs the text, the 18 x s icon and a 3 x s gap. Otherwise the label rectangle stays
        // empty, which tells the painter to leave the text out.
        if (room >= t + e + 3.0f * s)
        {
            out.previewLabel = { rightX - e - t - 3.0f * s, centreY - e / 2.0f, t, e };
            out.previewToggle = out.previewIcon.getUnion (out.previewLabel);
        }
    }
};

void drawPill (juce::Graphics& g, const PalettePill& p, float s)
{
    const float corner = 3.0f * s;
    g.setColour (p.fill);
    g.fillRoundedRectangle (p.r, corner);
    if (p.borderWidth > 0.0f)
    {
        g.setColour (p.border);
        g.drawRoundedRectangle (p.r, corner, p.borderWidth);
    }
    g.setColour (p.textColour);
    g.setFont (p.font);
    g.drawText (p.text, p.r.toNearestInt(), juce::Justification::centred, true);
}

// A button with its top right and bottom left corners cut. When collapsed it shows a hollow
// window, otherwise a bar at the bottom, like restore and minimise signs.
void drawCollapseButton (juce::Graphics& g, juce::Rectangle<float> r, float s, bool collapsed, bool hovered)
{
    juce::Path outline;
    outline.startNewSubPath (r.getX(), r.getY());
    outline.lineTo (r.getRight() - 5.0f * s, r.getY());
    outline.lineTo (r.getRight(), r.getY() + 5.0f * s);
    outline.lineTo (r.getRight(), r.getBottom());
    outline.lineTo (r.getX() + 5.0f * s, r.getBottom());
    outline.lineTo (r.getX(), r.getBottom() - 5.0f * s);
    outline.closeSubPath();
    g.setColour (juce::Colour (hovered ? 0xff1e293b : 0xff111827));
    g.fillPath (outline);
    g.setColour (juce::Colour (hovered ? 0xff64748b : 0xff334155));
    g.strokePath (outline, juce::PathStrokeType (s));
    // Insetting by 30 % of the width on each side leaves the middle 40 % for the sign.
    const float k = 0.3f * r.getWidth();
    const auto inner = r.reduced (k);
    g.setColour (juce::Colour (hovered ? 0xfff1f5f9 : 0xffcbd5e1));
    if (collapsed)
        g.drawRect (juce::Rectangle<float> (inner.getX(), inner.getY() + 0.1f * inner.getHeight(), inner.getWidth(),
                                            0.9f * inner.getHeight()).toNearestInt(),
                    std::max (1, juce::roundToInt (1.2f * s)));
    else
    {
        // Rounded to whole pixels and at least 1, so the bar does not vanish at small scales.
        const float h = static_cast<float> (std::max (1, juce::roundToInt (1.6f * s)));
        g.fillRect (inner.withTop (inner.getBottom() - h));
    }
}

// Draws a speaker, followed by sound waves when on or a cross when off. Shapes are given on an 18
// x 18 grid and scaled by `u`, so the icon follows its rectangle and needs no separate scale.
void drawPreviewIcon (juce::Graphics& g, juce::Rectangle<float> r, bool on, bool hovered, juce::Colour A)
{
    const float u = r.getWidth() / 18.0f;
    const auto pt = [&] (float x, float y) { return juce::Point<float> (r.getX() + x * u, r.getY() + y * u); };
    if (hovered)
    {
        g.setColour (juce::Colour (0x18ffffff));
        g.fillRoundedRectangle (r, 3.0f);
    }
    g.setColour (on ? A : kHint);
    juce::Path speaker;
    speaker.startNewSubPath (pt (3, 7));
    for (auto q : { pt (6, 7), pt (10, 3.5f), pt (10, 14.5f), pt (6, 11), pt (3, 11) })
        speaker.lineTo (q);
    speaker.closeSubPath();
    g.fillPath (speaker);
    juce::Path marks;
    // JUCE measures arc angles clockwise from the top, so 0.22 pi to 0.78 pi is centred on pi / 2
    // and the waves open to the right. Each arc starts its own sub-path, which keeps a line from
    // joining the two.
    const auto centre = pt (10.5f, 9);
    if (on)
        for (float radius : { 3.0f, 6.0f })
            marks.addCentredArc (centre.x, centre.y, radius * u, radius * u, 0.0f, 0.22f * juce::MathConstants<float>::pi,
                                 0.78f * juce::MathConstants<float>::pi, true);
    else
    {
        marks.startNewSubPath (pt (12.5f, 6.5f));
        marks.lineTo (pt (16.5f, 11.5f));
        marks.startNewSubPath (pt (16.5f, 6.5f));
        marks.lineTo (pt (12.5f, 11.5f));
    }
    g.strokePath (marks, juce::PathStrokeType (1.4f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawPanelBackground (juce::Graphics& g, juce::Rectangle<float> b, float s)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf20e1220), 0.0f, b.getY(), juce::Colour (0xf2060a12), 0.0f,
                                             b.getBottom(), false));
    g.fillRoundedRectangle (b, 3.0f * s);
    g.setColour (kPanelBorder);
    g.drawRoundedRectangle (b.reduced (0.5f * s), 3.0f * s, s);
}

// Lays out the single-bar form, sized to its texts. `rightX` is the right edge the open panel
// would have, so collapsing keeps that edge still unless the bar reaches the left limit at 0.
void layoutCollapsed (const ChordVoicing& v, const ChordPaletteContext& c, ChordPaletteLayout& out, float rightX, float topY)
{
    const float s = c.s;
    const auto f = paletteFont (true, 11.0f, s);
    juce::StringArray items;
    if (c.patternsTab)
        items.add ("Patterns");
    else
    {
        items.add (chordFamilyName (v.selection.chordFamilyIndex));
        items.add (v.currentChord().name);
        items.add (inversionName (v.selection.chordInversion));
    }
    // The 74 x s covers everything but the items: 21 for the grip dots, 46 from the end of the
    // items to the collapse button's right edge, and 7 of margin. Moving any of those parts means
    // adjusting this number.
    float width = 74.0f * s;
    for (const auto& t : items)
        width += textWidth (f, t) + 16.0f * s + 4.0f * s;
    out.bounds = { std::max (rightX - width, 0.0f), topY, width, 30.0f * s };
    const float centre = topY + 15.0f * s;
    float x = out.bounds.getX() + 21.0f * s;
    for (int i = 0; i < items.size(); ++i)
    {
        const juce::Rectangle<float> r (x, centre - 10.0f * s, textWidth (f, items[i]) + 16.0f * s, 20.0f * s);
        // The hover colour is fixed at layout time from the context's mouse position, so the bar
        // must be laid out again for it to follow the pointer.
        const bool hovered = r.contains (c.mouse);
        const bool chord = ! c.patternsTab && i == 1;
        const auto fill = chord ? at (c.accent, hovered ? 0.3f : 0.18f) : juce::Colour (hovered ? 0xff1e293b : 0xff111827);
        // On the Patterns tab the lone pill acts as a grip, so the bar can be dragged by it.
        // Otherwise `i` is the pill's value: 0 family, 1 chord, 2 inversion.
        out.pills.push_back (makePill (r, items[i], c.patternsTab ? PaletteControl::grip : PaletteControl::collapsedItem, i, f, fill,
                                       chord ? c.accent : kPanelBorder, s,
                                       chord ? c.accent.brighter (0.4f) : juce::Colour (0xffcbd5e1)));
        if (! c.patternsTab)
            out.collapsedItems[static_cast<size_t> (i)] = r;
        x = r.getRight() + 4.0f * s;
    }
    out.dividers.push_back ({ x + s, centre - 8.0f * s, s, 16.0f * s });
    out.previewIcon = out.previewToggle = { x + 6.0f * s, centre - 9.0f * s, 18.0f * s, 18.0f * s };
    out.collapseButton = { x + 28.0f * s, centre - 9.0f * s, 18.0f * s, 18.0f * s };
}

} // namespace

// Measured in SemiBold, the font of the active state, so selection does not alter the wrapping.
// The 16 pixels of padding are not multiplied by `s`, so widths do not shrink in exact proportion
// to the scale and the row count can differ between scales.
float familyPillWidth (const juce::String& text, float s) { return textWidth (paletteFont (true, 13.0f, s), text) + 16.0f; }
float chordPillWidth (const juce::String& text, float s) { return textWidth (paletteFont (true, 13.0f, s), text) + 18.0f; }
float createPillWidth (float s) { return textWidth (paletteFont (true, 12.0f, s), "+ Create") + 14.0f; }

// Finds the most rows that any family needs at this scale, counting the create pill after its
// chords, and returns at least 1. The gap and wrap width must match those in chordRow, or the
// reserved height and the drawn rows no longer agree.
int chordPaletteRowCount (const ChordVoicing& voicing, float s)
{
    int rows = 1;
    for (int f = 0; f < kChordFamilyCount; ++f)
    {
        std::vector<float> widths;
        for (const auto& chord : voicing.familyTable (f))
            widths.push_back (chordPillWidth (chord.name, s));
        widths.push_back (createPillWidth (s));
        rows = std::max (rows, countWrappedRows (widths, 5.0f * s, 348.0f * s));
    }
    return rows;
}

namespace
{
// Builds the whole layout at exactly `c.s`, without checking that it fits the roll's height;
// layoutChordPalette does that and may call this several times.
ChordPaletteLayout layoutAtScale (const ChordVoicing& v, const ChordPaletteContext& c)
{
    ChordPaletteLayout out;
    const float s = c.s;
    out.s = s;
    const float W = 380.0f * s;
    // The default place leaves 52 x s to the right of the panel, and the user's drag offset is
    // added on top. With rollWidth 1200, scale 1 and no offset, x is 1200 - 380 - 52 = 768.
    float x = c.rollWidth - 380.0f * s - 52.0f * s + c.offset.x;
    float y = c.gridTop + 6.0f * s + c.offset.y;
    // The inner max keeps the upper limit from falling below the lower one when the area is
    // narrower than the panel, as jlimit requires.
    x = juce::jlimit (0.0f, std::max (0.0f, c.sideArea.getRight() - W), x);
    // Keeps the panel's top at least 80 x s above the roll's bottom, so a panel dragged far down
    // can still be grabbed.
    y = juce::jlimit (c.sideArea.getY(), std::max (c.sideArea.getY(), c.rollHeight - 80.0f * s), y);
    out.collapsed = c.collapsed;
    out.patternsTab = c.patternsTab;
    out.previewOn = v.selection.chordPreviewEnabled;
    if (c.collapsed)
    {
        layoutCollapsed (v, c, out, x + W, y);
        out.gripStrip = out.bounds;
        return out;
    }

    const float p = s > 1.2f ? s * 10.0f : s * 6.0f;
    const float h0 = 48.0f * s + p;
    float H;
    const int reserved = chordPaletteRowCount (v, s);
    // The Patterns tab takes the height left below its tabs, within 180 to 440 x s. At scale 1,
    // with y + h0 = 100 in a roll 400 high, it gets 400 - 100 - 6 = 294.
    if (c.patternsTab)
        H = h0 + juce::jlimit (180.0f * s, 440.0f * s, c.rollHeight - (y + h0) - 6.0f * s);
    else
    {
        std::vector<float> familyWidths;
        for (int i = 0; i < kChordFamilyCount; ++i)
            familyWidths.push_back (familyPillWidth (chordFamilyName (i), s));
        const int f = countWrappedRows (familyWidths, 5.0f * s, 348.0f * s);
        // This sum must follow the Builder's row heights, because the audition row hangs from the
        // bottom while the others flow from the top. At scale 1, p is 6; with 2 family rows and 3
        // chord rows, H = 222 + 18 + 52 + 90 = 382. Arp and bass together add 132.
        H = 222.0f * s + 3.0f * p + 26.0f * s * static_cast<float> (f) + 30.0f * s * static_cast<float> (reserved);
        if (v.selection.chordArpEnabled)
            H += 104.0f * s + (v.selection.chordBassEnabled ? 28.0f * s : 0.0f);
    }
    out.bounds = { x, y, W, H };
    out.gripStrip = { x, y, W, 18.0f * s };
    out.collapseButton = { x + W - 26.0f * s, y + 2.0f * s, 16.0f * s, 16.0f * s };

    const float tabWidth = (W - 36.0f * s - 4.0f * s) / 2.0f;
    const juce::Rectangle<float> chordsTab (x + 18.0f * s, y + 18.0f * s, tabWidth, 24.0f * s);
    const auto patternsTab = chordsTab.translated (tabWidth + 4.0f * s, 0.0f);
    const auto A = c.accent;
    const auto tab = [&] (juce::Rectangle<float> r, const juce::String& t, PaletteControl control, bool active)
    {
        if (active)
            out.pills.push_back (makePill (r, t, control, 0, paletteFont (true, 13.0f, s), at (A, 0.2f), A, 1.5f * s, A.brighter (0.3f)));
        else
            out.pills.push_back (makePill (r, t, control, 0, paletteFont (false, 13.0f, s), kIdleFill, kIdleBorder, 0.5f * s, kIdleText));
    };
    tab (chordsTab, "Chords", PaletteControl::tabChords, ! c.patternsTab);
    tab (patternsTab, "Patterns", PaletteControl::tabPatterns, c.patternsTab);
    // Only the frame and tabs are laid out here for Patterns. The gate slider and preview icon
    // stay empty, so the painter skips them.
    if (c.patternsTab)
        return out;

    // The first row starts below the 18 x s grip strip, the 24 x s tabs, the gap `p` and 4 more:
    // 52 below the top at scale 1.
    Builder b { v, c, out, s, x + 18.0f * s, y + 18.0f * s + 24.0f * s + p + 4.0f * s, A };
    b.familyRow();
    b.chordRow (p, reserved);
    b.inversionRow (p);
    b.optionRows();
    b.auditionRow();
    return out;
}
} // namespace

// Lays out at the requested scale, then shrinks until the bottom edge clears the roll by 4 pixels.
// The scale finally used is in the result's `s`, and painting must use that one, not the
// context's.
ChordPaletteLayout layoutChordPalette (const ChordVoicing& v, const ChordPaletteContext& c)
{
    constexpr float margin = 4.0f;
    auto out = layoutAtScale (v, c);
    auto fitted = c;
    // (the rows wrap by the scale: a second pass settles what the first one's rows change)
    for (int pass = 0; pass < 3 && ! c.collapsed && ! c.patternsTab && out.bounds.getBottom() > c.rollHeight - margin; ++pass)
    {
        // With y at 40 in a roll 600 high, the room is 556; a panel 700 high at scale 1 is retried
        // at 556 / 700, about 0.79. Without positive room or height no useful ratio exists, so the
        // last layout is kept.
        const float room = c.rollHeight - margin - out.bounds.getY();
        if (room <= 0.0f || out.bounds.getHeight() <= 0.0f)
            break;
        // The scale does not go below 0.5 here, so in a very low roll the panel may still reach
        // past the bottom after the last pass.
        fitted.s = std::max (0.5f, fitted.s * room / out.bounds.getHeight());
        out = layoutAtScale (v, fitted);
    }
    return out;
}

// Draws from the layout's rectangles and takes only the mouse, accent and patterns switch from the
// context. Scale and positions come from `l`, so what is drawn matches what controlAt tests.
void paintChordPalette (juce::Graphics& g, const ChordPaletteLayout& l, const ChordPaletteContext& c)
{
    const float s = l.s;
    drawPanelBackground (g, l.bounds, s);
    if (l.collapsed)
    {
        const float centre = l.bounds.getY() + 15.0f * s;
        g.setColour (juce::Colour (0x28ffffff));
        for (float gx : { 7.0f, 12.0f })
            for (int j = 0; j < 3; ++j)
                g.fillEllipse (juce::Rectangle<float> (2.5f * s, 2.5f * s)
                                   .withCentre ({ l.bounds.getX() + gx * s, centre - 6.0f * s + 5.0f * s * static_cast<float> (j) }));
        // These pills use a tighter corner and an inset border, so they are drawn here rather than
        // through drawPill.
        for (const auto& pill : l.pills)
        {
            g.setColour (pill.fill);
            g.fillRoundedRectangle (pill.r, 2.0f * s);
            g.setColour (pill.border);
            g.drawRoundedRectangle (pill.r.reduced (0.5f * s), 2.0f * s, s);
            g.setColour (pill.textColour);
            g.setFont (pill.font);
            g.drawText (pill.text, pill.r, juce::Justification::centred, false);
        }
        g.setColour (juce::Colour (0xff2a3442));
        for (const auto& d : l.dividers)
            g.fillRect (d);
        drawPreviewIcon (g, l.previewIcon, l.previewOn, l.previewIcon.contains (c.mouse), c.accent);
        drawCollapseButton (g, l.collapseButton, s, true, l.collapseButton.contains (c.mouse));
        // The bar is complete at this point; the headings, gate slider and preview label belong to
        // the open panel.
        return;
    }
    const auto b = l.bounds;
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (b.getX(), b.getY(), b.getWidth(), s);
    g.setColour (juce::Colour (0x28ffffff));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (b.getCentreX() - 10.0f * s + 8.0f * s * static_cast<float> (i) - 1.25f * s,
                           b.getY() + 4.0f * s + 6.0f * s * static_cast<float> (j) - 1.25f * s, 2.5f * s, 2.5f * s);
    drawCollapseButton (g, l.collapseButton, s, false, l.collapseButton.contains (c.mouse));

    for (const auto& t : l.texts)
    {
        g.setColour (t.colour);
        g.setFont (t.font);
        g.drawText (t.text, t.r, juce::Justification::centredLeft, true);
    }
    g.setColour (at (kIdleBorder, 0.5f));
    for (const auto& d : l.dividers)
        g.fillRect (d);
    for (const auto& pill : l.pills)
    {
        if (pill.control == PaletteControl::tabPatterns && ! l.patternsTab && ! c.patternsEnabled)
        {
            // Without pattern stamps the tab is drawn disabled.
            auto dim = pill;
            // Only the text fades, and on a copy, so the layout stays unchanged. controlAt still
            // reports the tab under the pointer.
            dim.textColour = dim.textColour.withMultipliedAlpha (0.4f);
            drawPill (g, dim, s);
            continue;
        }
        drawPill (g, pill, s);
    }

    if (! l.gateSlider.isEmpty())
    {
        const auto r = l.gateSlider;
        const juce::Rectangle<float> track (r.getX(), r.getCentreY() - 3.0f * s, r.getWidth(), 6.0f * s);
        g.setColour (kIdleFill);
        g.fillRoundedRectangle (track, 3.0f * s);
        g.setColour (kIdleBorder);
        g.drawRoundedRectangle (track, 3.0f * s, 0.5f * s);
        // Limited to the same 0.05 to 1 range as gateForX, so the knob sits where a press would
        // have set that value. A gate of 0.5 on a slider 200 wide fills 100.
        const float fill = static_cast<float> (juce::jlimit (0.05, 1.0, l.gate)) * r.getWidth();
        // The cast picks the overload that counts alpha from 0 to 255, where 0x80 is about half
        // opaque.
        g.setColour (kGreen.withAlpha (static_cast<juce::uint8> (0x80)));
        g.fillRoundedRectangle (track.withWidth (fill), 3.0f * s);
        g.setColour (kGreen);
        g.fillEllipse (juce::Rectangle<float> (10.0f * s, 10.0f * s).withCentre ({ r.getX() + fill, r.getCentreY() }));
        g.setFont (paletteFont (true, 12.0f, s));
        g.drawText (juce::String (static_cast<int> (l.gate * 100.0)) + "%",
                    juce::Rectangle<float> (r.getRight() + 4.0f * s, r.getY(), 60.0f * s, r.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    // Empty on the Patterns tab, where the toggle is not laid out.
    if (! l.previewIcon.isEmpty())
    {
        const bool over = l.previewToggle.contains (c.mouse);
        if (! l.previewLabel.isEmpty())
        {
            g.setColour ((l.previewOn ? c.accent : kHint).withAlpha (over ? 0.95f : 0.7f));
            g.setFont (paletteFont (true, 9.0f, s));
            g.drawText (l.previewLabelText, l.previewLabel, juce::Justification::centredRight, false);
        }
        drawPreviewIcon (g, l.previewIcon, l.previewOn, l.previewIcon.contains (c.mouse), c.accent);
    }
}

// The first match in insertion order wins. The pointer refers into this layout's `pills`, so it is
// lost once the layout is rebuilt or destroyed.
const PalettePill* ChordPaletteLayout::pillAt (juce::Point<float> p) const
{
    for (const auto& pill : pills)
        if (pill.r.contains (p))
            return &pill;
    return nullptr;
}

// Tests from the most specific area to the widest. `value` may be null and is written only when a
// pill is hit, so the caller's number otherwise stays as it was.
PaletteControl ChordPaletteLayout::controlAt (juce::Point<float> p, int* value) const
{
    if (! bounds.contains (p))
        return PaletteControl::none;
    // Must come before the grip test: in the open panel the collapse button lies inside the grip
    // strip, and in the bar the strip covers everything.
    if (collapseButton.contains (p))
        return PaletteControl::collapse;
    if (previewToggle.contains (p))
        return PaletteControl::previewToggle;
    if (const auto* pill = pillAt (p))
    {
        if (value != nullptr)
            *value = pill->value;
        return pill->control;
    }
    if (gateSlider.contains (p))
        return PaletteControl::gate;
    // In the bar, any spot not claimed above drags it; in the open panel only the top strip does,
    // and the rest returns none.
    if (collapsed || gripStrip.contains (p))
        return PaletteControl::grip;
    return PaletteControl::none;
}

// Turns an x position into a gate from 0.05 to 1. For a slider starting at 60 and 200 wide, x =
// 160 gives 0.5, and anything left of the start gives 0.05. Without a slider it returns 0.8 and so
// avoids dividing by zero.
double gateForX (const ChordPaletteLayout& l, float x)
{
    if (l.gateSlider.getWidth() <= 0.0f)
        return 0.8;
    return juce::jlimit (0.05, 1.0, static_cast<double> ((x - l.gateSlider.getX()) / l.gateSlider.getWidth()));
}

// Writes one control's effect into the selection and returns whether it handled the control.
// Switches ignore `value` and flip their flag; `gateX` matters only for the gate, which also needs
// the layout for its slider.
bool applyPaletteControl (ChordVoicing& v, const ChordPaletteLayout& l, PaletteControl control, int value, float gateX)
{
    auto& s = v.selection;
    switch (control)
    {
        case PaletteControl::family:
            // clampSelection runs after the new index is stored, because the chord index carried
            // over from the old family may not exist in the new one's table.
            s.chordFamilyIndex = juce::jlimit (0, kChordFamilyCount - 1, value);
            v.clampSelection();
            s.chordSelectionChanged = true;
            return true;
        case PaletteControl::chord:
            s.chordIndex = value;
            v.clampSelection();
            s.chordSelectionChanged = true;
            return true;
        case PaletteControl::inversion:
            // Stored as given, so callers should pass the value of an inversion pill, which
            // inversionRow limits to the current chord's notes.
            s.chordInversion = value;
            s.chordSelectionChanged = true;
            return true;
        case PaletteControl::arp: s.chordArpEnabled = ! s.chordArpEnabled; return true;
        case PaletteControl::bass: s.chordBassEnabled = ! s.chordBassEnabled; return true;
        case PaletteControl::bassMode:
            s.chordBassBelow = ! s.chordBassBelow;
            s.chordSelectionChanged = true;
            return true;
        case PaletteControl::includeBass: s.chordArpIncludesBass = ! s.chordArpIncludesBass; return true;
        case PaletteControl::rate: s.chordArpRateIndex = value; return true;
        case PaletteControl::octave: s.chordArpOctaves = value; return true;
        case PaletteControl::rateType: s.chordArpRateType = value; return true;
        case PaletteControl::pattern: s.chordArpPattern = value; return true;
        case PaletteControl::gate: s.chordArpGate = gateForX (l, gateX); return true;
        // Tabs, create, the audition buttons, preview, collapse and grip end up here: they leave
        // the selection untouched, and false tells the caller so.
        default: return false;
    }
}

} // namespace tq
