/*
 * Draws and drives a floating panel that turns scale highlighting on the roll on or off and picks
 * its root, scale, switches and brightness. The owner loads the state with setup and reads it back
 * with getValues, while mouse clicks edit the fields directly and report through onChange.
 * Painting and mouse handling both take their boxes from getLayout, which is recomputed on every
 * call from the current size, UI scale and on/off state. Painting is not purely visual: it also
 * decides whether the out-of-scale buttons respond to the next click.
 */
#include "tools/dialogs/ScaleHighlightDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/NoteSpelling.h"
#include "model/ScaleTable.h"
#include "tools/dialogs/GeneratorWidgets.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Indexed by the letter number that majorScaleDegree yields, so the order must stay C to B.
// Accidentals are appended separately.
const char* const kLetters[] = { "C", "D", "E", "F", "G", "A", "B" };

const juce::Colour kLockColour { 0xfffbbf24 };
const juce::Colour kPredictorColour { 0xffef4444 };
const juce::Colour kFoldColour { 0xffa78bfa };
const juce::Colour kNameRowsColour { 0xff38bdf8 };
const juce::Colour kSecondaryText { 0xff94a3b8 };
const juce::Colour kFaintText { 0xff64748b };
const juce::Colour kLabelText { 0xffe2e8f0 };

juce::Colour darkened (juce::Colour c, float k)
{
    return scaleColourChannels (c, 1.0f / (1.0f + k));
}

// Looked up on each call instead of cached, so a theme change shows at the next paint.
juce::Colour accent()
{
    return getTheme().getAccentColour();
}

float textWidth (const juce::Font& f, const juce::String& text)
{
    return f.getStringWidthFloat (text);
}

// The clamp keeps a bad index from reading outside ScaleTable; -1 uses the first entry.
std::uint16_t scaleMask (int index)
{
    return pitchClassMaskFromFlags (ScaleTable[static_cast<size_t> (std::clamp (index, 0, kNumScaleTypes - 1))]);
}

void fillVertical (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom, float corner)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
}

enum class CellLook
{
    plain,
    hovered,
    selected
};

// Each look sets the font and text colour last, because the label drawn after the branches relies
// on whatever the branch left in g. Only the inset of the highlight line follows the UI scale;
// corner radii and font sizes are passed unscaled.
void paintCell (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, CellLook look, float s)
{
    const auto a = accent();
    if (look == CellLook::selected)
    {
        fillVertical (g, r, darkened (a, 0.1f), darkened (a, 0.4f), 4.0f);
        g.setColour (a.withAlpha (0.85f));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.fillRect (r.getX() + 3.0f * s, r.getY() + 1.0f, r.getWidth() - 6.0f * s, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (makeJuraSemiBoldFont (10.0f));
    }
    else if (look == CellLook::hovered)
    {
        fillVertical (g, r, juce::Colour (0xe0101828), juce::Colour (0xf0081018), 4.0f);
        g.setColour (juce::Colour (0xff475569));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (r.getX() + 3.0f * s, r.getY() + 1.0f, r.getWidth() - 6.0f * s, 1.0f);
        g.setColour (juce::Colour (0xffcbd5e1));
        g.setFont (makeJuraMediumFont (10.0f));
    }
    else
    {
        fillVertical (g, r, juce::Colour (0xe0080c14), juce::Colour (0xf0040810), 4.0f);
        g.setColour (juce::Colour (0xff334155));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (kSecondaryText);
        g.setFont (makeJuraMediumFont (10.0f));
    }
    g.drawFittedText (label, r.toNearestInt(), juce::Justification::centred, 1);
}

void paintSectionHead (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text)
{
    g.setColour (accent().withAlpha (0.85f));
    g.setFont (makeSairaSemiBoldFont (10.0f));
    g.drawText (text, r, juce::Justification::centredLeft, false);
}

void paintDivider (juce::Graphics& g, float y, float width, float s)
{
    const float x0 = 14.0f * s, x1 = width - 14.0f * s;
    // A panel no wider than the two 14-unit margins would give a zero or negative width, so
    // nothing is drawn.
    if (x1 - x0 <= 0.0f)
        return;
    // The cast selects the 0 to 255 overload of withAlpha; 0x2e is 46 of 255, about 18% opacity. A
    // float argument would be read on a 0 to 1 range instead.
    g.setColour (accent().withAlpha (static_cast<juce::uint8> (0x2e)));
    g.fillRect (x0, y, x1 - x0, 1.0f);
}

// The top right and bottom left corners are cut by 6 pixels, and the other two are rounded by 3.
// These sizes do not follow the UI scale. The outline is only for drawing, as clicks are tested
// against the full rectangle.
juce::Path doneOutline (juce::Rectangle<float> r)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    juce::Path p;
    p.startNewSubPath (x + 3.0f, y);
    p.lineTo (x + w - 6.0f, y);
    p.lineTo (x + w, y + 6.0f);
    p.lineTo (x + w, y + h - 3.0f);
    p.quadraticTo (x + w, y + h, x + w - 3.0f, y + h);
    p.lineTo (x + 6.0f, y + h);
    p.lineTo (x, y + h - 6.0f);
    p.lineTo (x, y + 3.0f);
    p.quadraticTo (x, y, x + 3.0f, y);
    p.closeSubPath();
    return p;
}

} // namespace

ScaleHighlightDialog::ScaleHighlightDialog()
{
    setName ("Scale Highlight");
}

// Loads state without calling onChange, so the owner can push values in without getting an echo.
// Root, scale and brightness are brought into range here, which lets the painting code use them as
// indices and ratios directly. The spelling is taken as given, not derived from the root as it is
// after a click on a cell.
void ScaleHighlightDialog::setup (const ScalePanelValues& v, bool isGuess, bool isTwelveTone)
{
    enabled = v.on;
    rootNote = reducePitchClass (v.root);
    scaleIndex = std::clamp (v.scale, 0, kNumScaleTypes - 1);
    useFlats = v.flats;
    predictor = v.predictor;
    lockToScale = v.lock;
    foldToScale = v.fold;
    nameRows = v.nameRows;
    brightness = std::clamp (v.brightness, 0.0f, 3.0f);
    guessed = isGuess;
    twelveTone = isTwelveTone;
    repaint();
}

ScalePanelValues ScaleHighlightDialog::getValues() const
{
    ScalePanelValues v;
    v.on = enabled;
    v.root = rootNote;
    v.flats = useFlats;
    v.scale = scaleIndex;
    v.predictor = predictor;
    v.lock = lockToScale;
    v.fold = foldToScale;
    v.nameRows = nameRows;
    v.brightness = brightness;
    return v;
}

// The flag controls both the caption beside the root heading and the first sentence of the hint.
// No mouse handler here resets it, so it stays set until this call or the next setup.
void ScaleHighlightDialog::clearGuessed()
{
    guessed = false;
    repaint();
}

juce::String ScaleHighlightDialog::getRootLabel (int pitchClass) const
{
    int letter = 0, accidental = 0;
    // Fills letter and accidental for the current flat or sharp preference, so every root cell
    // changes its spelling when that preference flips. The clamp below guards the seven-entry
    // letter table.
    majorScaleDegree (pitchClass, useFlats, letter, accidental);
    return juce::String (kLetters[std::clamp (letter, 0, 6)]) + accidentalSymbol (accidental);
}

// Shown only while the highlight is off. The guess sentence names the key as minor for scale index
// 1 and as major for any other index.
juce::String ScaleHighlightDialog::getHintText() const
{
    juce::String text;
    if (guessed)
        text << "Your notes look like " << spellNoteName (rootNote, useFlats)
             << (scaleIndex == 1 ? " minor. " : " major. ");
    return text + "Turn it on to light up a key on the roll, lock notes to it, or fold away the rows outside it.";
}

juce::String ScaleHighlightDialog::formatBrightness (float value)
{
    // Rounds to the nearest whole percent instead of truncating: 0.756 becomes "76%", and the
    // upper limit of 3.0 becomes "300%".
    return juce::String (static_cast<int> (std::lround (value * 100.0f))) + "%";
}

// Computes boxes for all the controls, even those hidden while the highlight is off or the tuning
// is not twelve-tone. Callers must therefore check enabled and twelveTone before using them. The
// exception is lockRow, which stays empty while off and so contains no point. Vertical positions
// are repeated as literals in paint, so moving a row means changing both places.
ScaleHighlightDialog::Layout ScaleHighlightDialog::getLayout() const
{
    const float s = getUiScaleFactor();
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float L = 18.0f * s, IW = w - 36.0f * s, right = L + IW;
    Layout l;

    const auto labelFont = makeJuraMediumFont (14.0f);
    float widest = 0.0f;
    // The widest of these labels sets one shared column, so the switches below the scale grid line
    // up. Rounding up and adding 8 units keeps the text from touching its box edge.
    for (const char* t : { "Scale", "Predictor", "Fold to Scale", "Name rows 1-7" })
        widest = std::max (widest, textWidth (labelFont, t));
    l.labelWidth = std::ceil (widest) + 8.0f * s;
    l.scaleLabelWidth = std::ceil (textWidth (labelFont, "Scale")) + 8.0f * s;
    l.lockLabelWidth = std::ceil (textWidth (labelFont, "Lock to Scale")) + 8.0f * s;
    // Works back from the right margin using the same parts as paintSwitchRow: a 10 gap, 44 pill,
    // 8 gap and 30 for "On"/"Off", 92 in total. At scale 1 with a width of 400, the right margin
    // is at 382, so an 88-wide label puts lockX at 202.
    l.lockX = right - (l.lockLabelWidth + 10.0f * s + 44.0f * s + 8.0f * s + 30.0f * s);
    l.titleStripBottom = 42.0f * s;

    l.closeBox = { w - 34.0f * s, 8.0f * s, 24.0f * s, 24.0f * s };
    // Anchored to the bottom edge, unlike the other rows, which count down from the top. It
    // therefore moves when the panel's height changes with the on/off state.
    l.done = { L + (IW - 96.0f * s) * 0.5f, h - 12.0f * s - 30.0f * s, 96.0f * s, 30.0f * s };

    const float rowH = 28.0f * s;
    // Clickable rows begin after the label, so clicking the label text does nothing. A row whose
    // end lies before its start gets zero width instead of a negative one.
    const auto rowFrom = [&] (float x, float y, float end) { return juce::Rectangle<float> (x, y, std::max (0.0f, end - x), rowH); };
    // While on, the row stops 4 units short of the lock label, so a click on the lock switch
    // cannot also hit this one. While off, it runs to the right margin.
    l.scaleRow = rowFrom (L + l.scaleLabelWidth, 50.0f * s, enabled ? l.lockX - 4.0f * s : right);
    if (enabled)
        l.lockRow = rowFrom (l.lockX + l.lockLabelWidth, 50.0f * s, right);

    l.flat = { right - 24.0f * s, 85.0f * s, 24.0f * s, 15.0f * s };
    l.sharp = l.flat.translated (-(24.0f * s + 3.0f * s), 0.0f);
    for (int i = 0; i < 12; ++i)
    {
        // Roots form a single row of twelve, while scales wrap after six. Scale 7 falls in column
        // 1 of the second row, at y = 154 + 28 = 182 units. Cells are 2 units narrower than their
        // pitch, and a click in that gap selects nothing.
        l.roots[(size_t) i] = { L + static_cast<float> (i) * IW / 12.0f, 104.0f * s, IW / 12.0f - 2.0f * s, 26.0f * s };
        l.scales[(size_t) i] = { L + static_cast<float> (i % 6) * IW / 6.0f, 154.0f * s + static_cast<float> (i / 6) * 28.0f * s,
                                 IW / 6.0f - 2.0f * s, 24.0f * s };
    }
    l.predictorRow = rowFrom (L + l.labelWidth, 216.0f * s, right);
    l.foldRow = rowFrom (L + l.labelWidth, 248.0f * s, right);
    l.nameRowsRow = rowFrom (L + l.labelWidth, 280.0f * s, right);
    l.brightnessTrack = { L + l.labelWidth + 6.0f * s, 312.0f * s, IW - l.labelWidth - 56.0f * s, 28.0f * s };
    // Two equal buttons and a 6-unit gap fill the content width: 364 units give 179 each.
    const float fixW = (IW - 6.0f * s) * 0.5f;
    l.snap = { L, 366.0f * s, fixW, 26.0f * s };
    l.remove = { L + fixW + 6.0f * s, 366.0f * s, fixW, 26.0f * s };
    return l;
}

// The pill and text offsets here must match the widths that getLayout reserves, or the drawn
// switch and its clickable row drift apart.
void ScaleHighlightDialog::paintSwitchRow (juce::Graphics& g, float x, float y, float labelWidth, const juce::String& label,
                                           juce::Colour c, bool on) const
{
    const float s = getUiScaleFactor();
    g.setColour (kLabelText);
    g.setFont (makeJuraMediumFont (14.0f));
    g.drawText (label, juce::Rectangle<float> (x, y, labelWidth, 26.0f * s), juce::Justification::centredLeft, false);

    const juce::Rectangle<float> pill (x + labelWidth + 10.0f * s, y + 2.0f * s, 44.0f * s, 22.0f * s);
    g.setColour (on ? c.withAlpha (static_cast<juce::uint8> (0x4c)) : juce::Colour (0xff1e293b));
    g.fillRoundedRectangle (pill, 11.0f * s);
    g.setColour (on ? c : juce::Colour (0xff475569));
    g.drawRoundedRectangle (pill.reduced (0.5f), 11.0f * s, 1.0f);
    const float knob = 16.0f * s;
    // The knob keeps a 3-unit margin at either end: it starts 3 units into the pill when off, and
    // 44 - 16 - 3 = 25 units in when on.
    const float kx = on ? pill.getX() + 44.0f * s - knob - 3.0f * s : pill.getX() + 3.0f * s;
    const float ky = pill.getCentreY() - knob * 0.5f;
    g.setColour (on ? c : kSecondaryText);
    g.fillEllipse (kx, ky, knob, knob);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x40)));
    g.fillEllipse (kx + 3.0f * s, ky + 2.0f * s, 0.45f * knob, 0.45f * knob);

    g.setColour (on ? c : kFaintText);
    g.setFont (makeJuraSemiBoldFont (11.0f));
    g.drawText (on ? "On" : "Off", juce::Rectangle<float> (pill.getRight() + 8.0f * s, y + 2.0f * s, 30.0f * s, 22.0f * s),
                juce::Justification::centredLeft, false);
}

// Asks the owner for a fresh count on every paint and stores the result in fixEnabled, which is
// why this method is not const. mouseDown and mouseMove then use the value from the latest paint,
// so they agree with what is on screen.
void ScaleHighlightDialog::paintOutOfScale (juce::Graphics& g, const Layout& l)
{
    const float s = getUiScaleFactor();
    const float L = 18.0f * s, IW = static_cast<float> (getWidth()) - 36.0f * s;
    paintDivider (g, 342.0f * s, static_cast<float> (getWidth()), s);
    const juce::Rectangle<float> head (L, 348.0f * s, IW, 14.0f * s);
    paintSectionHead (g, head, "OUT-OF-SCALE NOTES");

    // Cleared first, so without a countOutOfScale callback both buttons stay grey and ignore
    // clicks.
    fixEnabled = false;
    if (countOutOfScale)
    {
        bool hasSelection = false;
        const int n = countOutOfScale (rootNote, scaleIndex, hasSelection);
        fixEnabled = n > 0;
        g.setColour (n >= 1 ? kLabelText : kFaintText);
        g.setFont (makeJuraMediumFont (11.0f));
        // The count covers either the selection or the whole pattern, and the suffix says which. A
        // count of zero is still shown, but in the faint colour.
        g.drawText (juce::String (n) + (hasSelection ? " of selection" : " in pattern"), head,
                    juce::Justification::centredRight, false);
    }

    const auto fixButton = [&] (juce::Rectangle<float> r, const juce::String& label, bool hovered)
    {
        if (hovered)
            fillVertical (g, r, juce::Colour (0xe0101828), juce::Colour (0xf0081018), 4.0f);
        else
            fillVertical (g, r, juce::Colour (0xe0080c14), juce::Colour (0xf0040810), 4.0f);
        g.setColour (juce::Colour (hovered ? 0xff475569 : 0xff334155));
        g.drawRoundedRectangle (r.reduced (0.4f), 4.0f, 0.8f);
        if (hovered)
        {
            g.setColour (accent().withAlpha (static_cast<juce::uint8> (0x0f)));
            g.fillRect (r.getX() + 3.0f * s, r.getY() + 1.0f, r.getWidth() - 6.0f * s, 1.0f);
        }
        g.setColour (! fixEnabled ? juce::Colour (0xff475569) : hovered ? juce::Colour (0xffcbd5e1) : kSecondaryText);
        g.setFont (makeJuraMediumFont (11.0f));
        g.drawText (label, r, juce::Justification::centred, false);
    };
    // Hover is passed on only while the buttons are enabled, so a greyed button never lights up.
    // Index 0 is snap and 1 is delete, matching the values mouseMove stores.
    fixButton (l.snap, "Snap to scale", fixEnabled && hoveredFix == 0);
    fixButton (l.remove, "Delete", fixEnabled && hoveredFix == 1);
}

void ScaleHighlightDialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float L = 18.0f * s, IW = w - 36.0f * s;
    const auto l = getLayout();
    const auto a = accent();
    const auto bounds = getLocalBounds().toFloat();

    // Panel.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf20e1220), 0.0f, 0.0f, juce::Colour (0xf2060a12), 0.0f, h, false));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (5.0f, 0.0f, std::max (0.0f, w - 10.0f), 1.0f);

    // Title strip.
    g.setColour (juce::Colours::white);
    g.setFont (makeJuraSemiBoldFont (20.0f));
    g.drawText ("Scale Highlight", juce::Rectangle<float> (L, 8.0f * s, IW, 24.0f * s), juce::Justification::centredLeft, false);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x40)));
    for (float dx : { -11.0f, -3.0f, 5.0f })
        for (float top : { 8.0f, 14.0f })
            g.fillEllipse (w * 0.5f + dx * s, top * s, 3.0f * s, 3.0f * s);
    g.setColour (closeHover ? juce::Colours::white : kFaintText);
    g.setFont (makeJuraSemiBoldFont (14.0f));
    g.drawText (juce::String::charToString (static_cast<juce::juce_wchar> (0x2715)), l.closeBox, juce::Justification::centred, false);
    g.setColour (a);
    g.setFont (makeJuraMediumFont (10.5f));
    g.drawText ("Live preview on the roll", juce::Rectangle<float> (L, 32.0f * s, IW, 13.0f * s), juce::Justification::centredLeft,
                false);

    paintSwitchRow (g, L, 50.0f * s, l.scaleLabelWidth, "Scale", a, enabled);
    // While off, only the hint is drawn between the scale switch and Done; the mouse handlers
    // ignore the hidden controls in the same way.
    if (! enabled)
    {
        g.setColour (kSecondaryText);
        g.setFont (makeJuraMediumFont (12.0f));
        g.drawFittedText (getHintText(), juce::Rectangle<float> (L, 82.0f * s, IW, 34.0f * s).toNearestInt(),
                          juce::Justification::topLeft, 2, 1.0f);
    }
    else
    {
        paintSwitchRow (g, l.lockX, 50.0f * s, l.lockLabelWidth, "Lock to Scale", kLockColour, lockToScale);
        paintDivider (g, 80.0f * s, w, s);

        const juce::Rectangle<float> rootHead (L, 86.0f * s, IW, 14.0f * s);
        paintSectionHead (g, rootHead, "ROOT NOTE");
        if (guessed)
        {
            // Measured with the same font that paintSectionHead uses, so the caption starts 8
            // units after the heading. Changing one font requires changing the other.
            const float x = L + textWidth (makeSairaSemiBoldFont (10.0f), "ROOT NOTE") + 8.0f * s;
            g.setColour (kFaintText);
            g.setFont (makeJuraMediumFont (10.0f));
            g.drawText ("guessed from your notes", juce::Rectangle<float> (x, 86.0f * s, 0.6f * IW, 14.0f * s),
                        juce::Justification::centredLeft, false);
        }
        const auto accidentalButton = [&] (juce::Rectangle<float> r, juce::juce_wchar glyph, bool active)
        {
            if (active)
            {
                g.setColour (a.withAlpha (static_cast<juce::uint8> (0xd9)));
                g.fillRoundedRectangle (r, 3.0f * s);
            }
            else
            {
                g.setColour (juce::Colour (0xe0080c14));
                g.fillRoundedRectangle (r, 3.0f * s);
                g.setColour (juce::Colour (0xff334155));
                g.drawRoundedRectangle (r.reduced (0.4f), 3.0f * s, 0.8f);
            }
            g.setColour (active ? juce::Colours::white : kSecondaryText);
            g.setFont (makeJuraSemiBoldFont (11.0f));
            g.drawText (juce::String::charToString (glyph), r, juce::Justification::centred, false);
        };
        accidentalButton (l.sharp, 0x266F, ! useFlats);
        accidentalButton (l.flat, 0x266D, useFlats);

        // Selected is tested before hovered, so pointing at the current root or scale does not
        // change its look.
        for (int i = 0; i < 12; ++i)
            paintCell (g, l.roots[(size_t) i], getRootLabel (i),
                       i == rootNote ? CellLook::selected : i == hoveredRoot ? CellLook::hovered : CellLook::plain, s);
        paintSectionHead (g, { L, 136.0f * s, IW, 14.0f * s }, "SCALE");
        for (int j = 0; j < 12; ++j)
            paintCell (g, l.scales[(size_t) j], ScaleTable[(size_t) j].shortName,
                       j == scaleIndex ? CellLook::selected : j == hoveredScale ? CellLook::hovered : CellLook::plain, s);

        paintDivider (g, 210.0f * s, w, s);
        paintSwitchRow (g, L, 216.0f * s, l.labelWidth, "Predictor", kPredictorColour, predictor);
        paintSwitchRow (g, L, 248.0f * s, l.labelWidth, "Fold to Scale", kFoldColour, foldToScale);
        paintSwitchRow (g, L, 280.0f * s, l.labelWidth, "Name rows 1-7", kNameRowsColour, nameRows);

        g.setColour (kSecondaryText);
        g.setFont (makeJuraMediumFont (11.0f));
        g.drawText ("Brightness", juce::Rectangle<float> (L, 312.0f * s, l.labelWidth, 28.0f * s), juce::Justification::centredLeft,
                    false);
        const auto& t = l.brightnessTrack;
        const juce::Rectangle<float> bar (t.getX(), t.getY() + 14.0f * s - 2.0f * s, std::max (0.0f, t.getWidth()), 4.0f * s);
        g.setColour (juce::Colour (0xff1e293b));
        g.fillRoundedRectangle (bar, 2.0f * s);
        // Brightness runs from 0 to 3, so the fill is a third of the bar at "100%" and the whole
        // bar at "300%". The knob is centred on the end of the fill.
        const float fillW = bar.getWidth() * brightness / 3.0f;
        g.setColour (a.withAlpha (0.8f));
        g.fillRoundedRectangle (bar.withWidth (fillW), 2.0f * s);
        g.setColour (a);
        g.fillEllipse (bar.getX() + fillW - 6.0f * s, bar.getCentreY() - 6.0f * s, 12.0f * s, 12.0f * s);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.setFont (makeJuraSemiBoldFont (10.0f));
        g.drawText (formatBrightness (brightness), juce::Rectangle<float> (t.getRight() + 8.0f * s, t.getY(), 44.0f * s, t.getHeight()),
                    juce::Justification::centredLeft, false);

        // When this is skipped, fixEnabled keeps its previous value. The mouse handlers therefore
        // test enabled and twelveTone before relying on it.
        if (twelveTone)
            paintOutOfScale (g, l);
    }

    // Done.
    const auto path = doneOutline (l.done);
    g.setGradientFill (juce::ColourGradient (doneHover ? a : darkened (a, 0.1f), 0.0f, l.done.getY(),
                                             darkened (a, doneHover ? 0.2f : 0.4f), 0.0f, l.done.getBottom(), false));
    g.fillPath (path);
    g.setColour (darkened (a, 0.5f));
    g.strokePath (path, juce::PathStrokeType (0.8f));
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.fillRect (l.done.getX() + 4.0f * s, l.done.getY(), 96.0f * s - 11.0f, 1.2f);
    g.setColour (juce::Colours::white);
    g.setFont (makeJuraSemiBoldFont (14.0f));
    g.drawText ("Done", l.done, juce::Justification::centred, false);
}

// The callback runs after the field has been updated, so a listener calling getValues sees the new
// state.
void ScaleHighlightDialog::changed()
{
    if (onChange)
        onChange();
    repaint();
}

void ScaleHighlightDialog::setBrightnessFromX (float x, const Layout& l)
{
    const auto& t = l.brightnessTrack;
    brightness = std::clamp ((x - t.getX()) / std::max (t.getWidth(), 1.0f), 0.0f, 1.0f) * 3.0f;
    changed();
}

// The tests run in priority order, and each hit returns before the next test.
void ScaleHighlightDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto l = getLayout();
    // The close box lies inside the title strip, so it must be tested before the drag below or it
    // could never be clicked. Done counts only below the strip, which leaves the strip for
    // dragging even if a short panel makes them overlap. The panel does not hide itself here; that
    // is up to onDone.
    if (l.closeBox.contains (p) || (p.y >= l.titleStripBottom && l.done.contains (p)))
    {
        if (onDone)
            onDone();
        return;
    }
    if (p.y < l.titleStripBottom)
    {
        draggingPanel = true;
        dragger.startDraggingComponent (this, e);
        return;
    }
    if (l.scaleRow.contains (p))
    {
        // Does not go through changed, because onResize has to run between the notification and
        // the repaint. Listeners get the new on/off state first, then the request for the matching
        // size.
        enabled = ! enabled;
        if (onChange)
            onChange();
        if (onResize)
            onResize (enabled);
        repaint();
        return;
    }
    // getLayout still returns the root, scale and button boxes while off, so without this return
    // hidden controls would react.
    if (! enabled)
        return;

    // Evaluated when called, not when defined, so the scale branch below gets the mask of the
    // scale it has just stored.
    const auto mask = [this] { return scaleMask (scaleIndex); };
    if (l.sharp.contains (p) || l.flat.contains (p))
    {
        // A manual choice of spelling lasts only until the next root or scale click, since both of
        // those pick the spelling again.
        useFlats = l.flat.contains (p);
        changed();
        return;
    }
    for (int i = 0; i < 12; ++i)
        if (l.roots[(size_t) i].contains (p))
        {
            rootNote = i;
            useFlats = prefersFlatSpelling (rootNote, mask());
            changed();
            return;
        }
    for (int j = 0; j < 12; ++j)
        if (l.scales[(size_t) j].contains (p))
        {
            scaleIndex = j;
            useFlats = prefersFlatSpelling (rootNote, mask());
            changed();
            return;
        }
    // Pairs each row with the address of its flag so that one loop handles all four switches. The
    // rows do not overlap, so their order here does not matter.
    for (auto [row, flag] : { std::pair { l.predictorRow, &predictor }, std::pair { l.nameRowsRow, &nameRows },
                              std::pair { l.lockRow, &lockToScale }, std::pair { l.foldRow, &foldToScale } })
        if (row.contains (p))
        {
            *flag = ! *flag;
            changed();
            return;
        }
    if (twelveTone && (l.snap.contains (p) || l.remove.contains (p)))
    {
        // The argument tells the two buttons apart: true for delete, false for snap. The click is
        // consumed even when the buttons are disabled.
        if (fixEnabled && onSnap)
            onSnap (l.remove.contains (p));
        // Painting recounts the notes, so the number and the enabled state catch up after the
        // action.
        repaint();
        return;
    }
    if (l.brightnessTrack.contains (p))
    {
        // Only a press inside the track starts the drag. After that the pointer may leave it, and
        // the clamp holds the value at either end.
        draggingBrightness = true;
        setBrightnessFromX (p.x, l);
    }
}

// Each brightness step fires onChange, so listeners are called repeatedly during a drag. At most
// one drag flag is set by a press, because mouseDown returns as soon as a panel drag begins. The
// null constrainer means no limits are applied to the panel's position.
void ScaleHighlightDialog::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingBrightness)
        setBrightnessFromX (e.position.x, getLayout());
    else if (draggingPanel)
        dragger.dragComponent (this, e, nullptr);
}

// Both flags must be cleared here, or the next drag would continue the old action wherever it
// started.
void ScaleHighlightDialog::mouseUp (const juce::MouseEvent&)
{
    draggingBrightness = false;
    draggingPanel = false;
}

void ScaleHighlightDialog::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto l = getLayout();
    const auto indexIn = [&p] (const std::array<juce::Rectangle<float>, 12>& cells)
    {
        for (int i = 0; i < 12; ++i)
            if (cells[(size_t) i].contains (p))
                return i;
        return -1;
    };
    // The boxes exist even while off, so hover is forced to -1 to avoid highlighting hidden cells.
    const int root = enabled ? indexIn (l.roots) : -1;
    const int scale = enabled ? indexIn (l.scales) : -1;
    const bool fixShown = enabled && twelveTone;
    const int fix = fixShown && l.snap.contains (p) ? 0 : fixShown && l.remove.contains (p) ? 1 : -1;
    const bool close = l.closeBox.contains (p);
    const bool done = l.done.contains (p);
    // Repaints only when a highlight really changes. Mouse moves arrive often, and each paint may
    // also trigger a note count through the owner.
    if (root != hoveredRoot || scale != hoveredScale || fix != hoveredFix || close != closeHover || done != doneHover)
    {
        hoveredRoot = root;
        hoveredScale = scale;
        hoveredFix = fix;
        closeHover = close;
        doneHover = done;
        repaint();
    }

    // Worked out on every move, outside the change check, because some rows give a hand cursor
    // without having any hover state of their own.
    bool hand = close || done || l.scaleRow.contains (p);
    if (enabled)
        hand = hand || root >= 0 || scale >= 0 || l.predictorRow.contains (p) || l.lockRow.contains (p)
               || l.foldRow.contains (p) || (fix >= 0 && fixEnabled);
    setMouseCursor (hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

// The notes may have changed while the pointer was elsewhere, so entering forces a recount before
// the user can press a fix button.
void ScaleHighlightDialog::mouseEnter (const juce::MouseEvent&)
{
    if (enabled && twelveTone)
        repaint();
}

void ScaleHighlightDialog::mouseExit (const juce::MouseEvent&)
{
    // Must be read before the resets below, as it decides whether anything was highlighted and
    // needs redrawing.
    const bool any = hoveredRoot >= 0 || hoveredScale >= 0 || hoveredFix >= 0 || closeHover || doneHover;
    hoveredRoot = hoveredScale = hoveredFix = -1;
    closeHover = doneHover = false;
    if (any)
        repaint();
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

} // namespace tq
