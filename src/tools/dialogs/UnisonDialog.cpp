/*
 * Runs a panel that spreads one source note into 2 to 9 detuned voices and hands them to onPreview
 * whenever a setting changes. The sliders and the envelope canvas hold the settings, and the
 * readouts mirror the sliders and feed typed text back into them. The detune slider holds its
 * value in the unit on show, so other code reads it through detuneSemitones(). Painting and input
 * are linked: resized() sets the positions paint() uses, and paint() stores the pill rectangles
 * that mouseDown() tests.
 */
#include "tools/dialogs/UnisonDialog.h"

#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "tools/dialogs/SegmentedPanel.h"
#include "tools/generators/DetunedUnison.h"
#include "model/PointConversion.h"
#include "model/xml/XmlValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tq
{
namespace
{

// Layout units to whole pixels, cutting off the fraction: 3 units at scale 1.5 give 4, not 4.5.
// Sums of converted parts can therefore be smaller than the converted sum.
int units (float u, float s)
{
    return static_cast<int> (u * s);
}

void styleReadout (juce::Label& label, const juce::String& text)
{
    const auto accent = getTheme().getAccentColour();
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeJuraMediumFont (11.0f));
    label.setJustificationType (juce::Justification::centredRight);
    label.setColour (juce::Label::textColourId, accent);
    // A single or double click opens the editor, and losing focus keeps the typed text instead of
    // discarding it.
    label.setEditable (true, true, false);
    label.setColour (juce::Label::outlineWhenEditingColourId, accent);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xFF1E293B));
    label.setColour (juce::Label::textWhenEditingColourId, accent);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF1E293B));
    label.setColour (juce::TextEditor::textColourId, accent);
}

// Moves each channel towards white, keeping the fraction keep of its distance from 255: at 0.5, a
// channel of 55 becomes 255 - 200 * 0.5 = 155. Alpha is unchanged.
juce::Colour lightened (juce::Colour c, float keep)
{
    auto ch = [keep] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - static_cast<float> (v)) * keep); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

juce::String offsetText (double offset, bool cents)
{
    // Only the plus has to be added, as negative numbers bring their own sign. An offset of 0.5
    // reads "+50c" or "+0.50st".
    const juce::String sign = offset >= 0.0 ? "+" : "";
    if (cents)
        return sign + juce::String (juce::roundToInt (offset * 100.0)) + "c";
    return sign + juce::String (offset, 2) + "st";
}

} // namespace

// Picks the voices that get a text under their bar. Offsets must be in ascending order, since the
// gaps are taken between neighbours. With width 300 and detune 2, H is 2.16 and R is 126, so
// voices 0.5 apart stand about 29 pixels apart; labels 50 wide do not fit, and only the first, the
// last and those at offset 0 keep theirs.
std::vector<bool> unisonLabelledVoices (const std::vector<double>& offsets, double detune, float width, float labelWidth)
{
    // H and R must match the scale in paintSpread(), or the gaps measured here are not the ones
    // drawn.
    const double H = std::max (0.1, detune) * 1.08;
    const double R = 0.42 * width;
    // With fewer than two voices this stays at the maximum, and only the width test below decides.
    double smallest = std::numeric_limits<double>::max();
    for (size_t j = 1; j < offsets.size(); ++j)
        smallest = std::min (smallest, (offsets[j] - offsets[j - 1]) / H * R);
    const bool fit = labelWidth <= smallest && labelWidth <= width;
    std::vector<bool> out;
    for (size_t j = 0; j < offsets.size(); ++j)
        out.push_back (std::abs (offsets[j]) < 1e-9 || fit || j == 0 || j + 1 == offsets.size());
    return out;
}

PitchPointList toDepthEnvelope (const CCPointList& points)
{
    return pitchPointsFromCC (points);
}

double UnisonDialog::SemitoneDetentSlider::snapValue (double value, DragMode dragMode)
{
    // Values set outside a drag pass unchanged, so small steps are not pulled back to the detent
    // they start from.
    if (dragMode == notDragging)
        return value;
    // Holding Alt gives free movement through the detents. A spacing of 0 or less turns them off
    // and would otherwise divide by zero.
    if (detentSpacing <= 0.0 || juce::ModifierKeys::currentModifiers.isAltDown())
        return value;
    const double nearest = std::round (value / detentSpacing) * detentSpacing;
    // With spacing 1 and threshold 0.1, 2.93 snaps to 3 while 2.85 stays. The clamp covers a
    // nearest detent that lies outside the range.
    if (std::abs (value - nearest) <= detentThreshold)
        return std::clamp (nearest, getMinimum(), getMaximum());
    return value;
}

UnisonDialog::UnisonDialog()
{
    for (auto* slider : { static_cast<juce::Slider*> (&voicesSlider), static_cast<juce::Slider*> (&detuneSlider) })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setLookAndFeel (&sliderLookAndFeel);
        addAndMakeVisible (*slider);
    }
    voicesSlider.setRange (2.0, 9.0, 1.0);
    // The asynchronous notification arrives after the constructor has returned, when onValueChange
    // is set; a synchronous one would come before the handlers below exist.
    voicesSlider.setValue (3.0, juce::sendNotificationAsync);
    detuneSlider.setRange (0.0, 12.0, 0.01);
    detuneSlider.setValue (2.0, juce::sendNotificationAsync);

    for (auto& [label, text] : { std::pair<juce::Label*, const char*> { &voicesLabel, "Voices" }, { &detuneLabel, "Detune" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (makeJuraMediumFont (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (*label);
    }
    styleReadout (voicesReadout, "3");
    styleReadout (detuneReadout, "2.00 st");
    addAndMakeVisible (voicesReadout);
    addAndMakeVisible (detuneReadout);

    // Two points at value 1 make a flat envelope: full depth from start to end until the user
    // edits it.
    CCPoint a, b;
    a.t = 0.0, a.v = 1.0;
    b.t = 1.0, b.v = 1.0;
    depthEnvelopeCanvas.minValue = 0.0;
    depthEnvelopeCanvas.maxValue = 1.0;
    depthEnvelopeCanvas.curveColour = juce::Colour (0xFFF59E0B);
    depthEnvelopeCanvas.setPoints ({ a, b });
    addAndMakeVisible (depthEnvelopeCanvas);

    caption.setText ("Depth Env", juce::dontSendNotification);
    caption.setFont (makeJuraMediumFont (11.0f));
    caption.setColour (juce::Label::textColourId, juce::Colour (0xFFF59E0B));
    addAndMakeVisible (caption);

    addApplyCancelButtons (*this, applyButton, cancelButton, onApply, onCancel);

    voicesSlider.onValueChange = [this] {
        // Setting the text without a notification stops the loop in which the readout would set
        // the slider again.
        voicesReadout.setText (juce::String (voiceCount()), juce::dontSendNotification);
        updatePreview();
    };
    voicesReadout.onTextChange = [this] { onVoicesTyped(); };
    detuneSlider.onValueChange = [this] {
        updateDetuneReadout();
        updatePreview();
    };
    detuneReadout.onTextChange = [this] { onDetuneTyped(); };
    depthEnvelopeCanvas.onChange = [this] { updatePreview(); };
    // Comes last because it sets the detents, writes the readout and ends in updatePreview(),
    // which reads both sliders and the canvas.
    setCentsMode (false);
}

UnisonDialog::~UnisonDialog()
{
    // The sliders must drop the shared look before it is destroyed with the other members.
    voicesSlider.setLookAndFeel (nullptr);
    detuneSlider.setLookAndFeel (nullptr);
}

int UnisonDialog::voiceCount() const
{
    return static_cast<int> (voicesSlider.getValue());
}

double UnisonDialog::detuneSemitones() const
{
    // 50 cents give 0.5. The generator and the spread drawing both take semitones, whichever unit
    // is on show.
    return centsMode ? detuneSlider.getValue() / 100.0 : detuneSlider.getValue();
}

// The voices are generated afresh from sourceNote on each call, so changes never pile up on
// earlier results. The repaint redraws the spread, and as it follows onPreview, that callback must
// not delete the dialog.
void UnisonDialog::updatePreview()
{
    auto voices = generateUnisonVoices (sourceNote, voiceCount(), detuneSemitones(), toDepthEnvelope (depthEnvelopeCanvas.points));
    if (onPreview)
        onPreview (std::move (voices));
    repaint();
}

void UnisonDialog::setCentsMode (bool cents)
{
    const bool unitChanged = cents != centsMode;
    centsMode = cents;
    // Read before setRange(), which forces the current value into the new range: 250 cents would
    // be cut to 12 before it could become 2.5 semitones.
    double value = detuneSlider.getValue();
    if (cents)
    {
        detuneSlider.setRange (0.0, 1200.0, 1.0);
        detuneSlider.detentSpacing = 100.0;
        // The detents stay on whole semitones in both units: 100 cents with a pull of 10 here
        // equals 1 semitone with 0.1 below.
        detuneSlider.detentThreshold = 10.0;
        // Converts only on a real change of unit; clicking the pill already lit must not multiply
        // the value again.
        if (unitChanged)
            value *= 100.0;
    }
    else
    {
        detuneSlider.setRange (0.0, 12.0, 0.01);
        detuneSlider.detentSpacing = 1.0;
        detuneSlider.detentThreshold = 0.1;
        if (unitChanged)
            value /= 100.0;
    }
    // Silent, because the readout and the preview are refreshed explicitly below; a notification
    // would run both twice.
    detuneSlider.setValue (std::clamp (value, detuneSlider.getMinimum(), detuneSlider.getMaximum()), juce::dontSendNotification);
    updateDetuneReadout();
    repaint();
    updatePreview();
}

void UnisonDialog::updateDetuneReadout()
{
    const double v = detuneSlider.getValue();
    // The cast loses nothing in cents mode, where the slider's step of 1 already keeps the value
    // whole.
    detuneReadout.setText (centsMode ? juce::String (static_cast<int> (v)) + " c" : juce::String (v, 2) + " st",
                           juce::dontSendNotification);
}

void UnisonDialog::onVoicesTyped()
{
    // atoi reads the leading number, so "5 voices" gives 5. Text without one gives 0, which the
    // range test rejects.
    const int typed = std::atoi (voicesReadout.getText().toRawUTF8());
    if (typed >= 2 && typed <= 9)
        voicesSlider.setValue (typed, juce::sendNotificationSync);
}

void UnisonDialog::onDetuneTyped()
{
    auto text = detuneReadout.getText().trim();
    // Strips a unit from the end, one character at a time: "2.5 st" becomes "2.5", and text
    // without a digit or point ends up empty.
    while (text.isNotEmpty())
    {
        const auto last = text.getLastCharacter();
        if (juce::CharacterFunctions::isDigit (last) || last == '.')
            break;
        text = text.dropLastCharacters (1).trim();
    }
    // A lone "." survives the loop, so a digit is required before parsing.
    if (text.containsAnyOf ("0123456789"))
    {
        const double top = centsMode ? 1200.0 : 12.0;
        // Typed numbers are read in the unit on show and limited to its range, so "15 st" gives
        // 12. The synchronous notification refreshes the preview at once.
        detuneSlider.setValue (std::clamp (xmlvalues::parseDouble (text, xmlvalues::NonFinite::kept), 0.0, top), juce::sendNotificationSync);
    }
    // Needed even after setValue(): rejected text, or a number equal to the current value, sends
    // no notification, and the typed text would stay in place of the formatted one.
    updateDetuneReadout();
}

juce::String UnisonDialog::shortcutHintText() const
{
    const auto key = getToolRegistry().getLabelKeyText (actionUnison);
    // Without an assigned key the hint is empty, rather than a bare "Apply: ".
    return key.isEmpty() ? juce::String() : "Apply: " + key;
}

// ---- layout ------------------------------------------------------------------------------

void UnisonDialog::resized()
{
    const float s = getUiScaleFactor();
    const int W = getWidth();
    const int m = units (12, s), labelW = units (72, s), readoutW = units (58, s), rowH = units (28, s);
    // The vertical positions build on each other. At scale 1 the rows start at 48 and 79, the unit
    // switch at 110, the first separator at 136, the canvas at 160, the second separator at 227,
    // the spread at 235 and the buttons at 305.
    const int row1 = units (48, s), row2 = units (3 + 48 + 28, s);
    const int sliderX = m + labelW, sliderRight = W - units (3, s) - readoutW - m;
    for (auto [y, label, slider, readout] : { std::tuple<int, juce::Label*, juce::Slider*, juce::Label*> { row1, &voicesLabel, &voicesSlider, &voicesReadout },
                                              { row2, &detuneLabel, &detuneSlider, &detuneReadout } })
    {
        label->setBounds (m, y, labelW, rowH);
        slider->setBounds (sliderX, y, std::max (0, sliderRight - sliderX), rowH);
        readout->setBounds (W - readoutW - m, y, readoutW, rowH);
    }
    unitSwitchY = units (48 + 2 * 3 + 2 * 28, s);
    separatorY[0] = unitSwitchY + units (26, s);
    caption.setBounds (m, separatorY[0] + units (8, s), W - 2 * m, units (14, s));
    const int canvasTop = separatorY[0] + units (8, s) + units (16, s);
    depthEnvelopeCanvas.setBounds (m, canvasTop, W - 2 * m, units (64, s));
    separatorY[1] = units (3, s) + units (64, s) + canvasTop;
    spreadTop = separatorY[1] + units (8, s);
    spreadHeight = units (64, s);

    const int buttonY = spreadTop + units (64, s) + units (6, s);
    const int bw = units (110, s), bh = units (34, s);
    applyButton.setBounds (W - 2 * bw - units (6, s) - m, buttonY, bw, bh);
    cancelButton.setBounds (W - m - bw, buttonY, bw, bh);

    const int height = buttonY + bh + units (10, s);
    // The panel sets its own height, 349 at scale 1. setBounds() calls resized() again, but the
    // height depends only on the scale, so the second pass finds it equal and stops.
    if (height != getHeight())
        setBounds (getX(), getY(), W, height);
}

// ---- painting ----------------------------------------------------------------------------

void UnisonDialog::paintUnitSwitch (juce::Graphics& g, float s)
{
    const auto font = makeJuraSemiBoldFont (10.0f);
    // Both pills take the width of the wider label plus 12 units on each side, so the halves are
    // equal and the pair is centred.
    const float P = 24.0f * s + std::max (font.getStringWidthFloat ("Cents"), font.getStringWidthFloat ("Semitones"));
    const float h = 20.0f * s;
    const float x = (static_cast<float> (getWidth()) - 2.0f * P) / 2.0f;
    // Kept as members for mouseDown(), so the clickable areas are those of the latest paint.
    semitonesPill = { x, static_cast<float> (unitSwitchY), P, h };
    centsPill = { x + P, static_cast<float> (unitSwitchY), P, h };
    SegmentLook look;
    look.fill = SegmentFill::solid;
    look.corner = std::min (h / 2.0f, 2.5f);
    look.backdrop = false;
    look.plainTopLine = false;
    look.litLineHeight = 1.5f;
    look.separatorAlpha = 0x66;
    look.labelSize = 10.0f;
    look.labelShadowAlpha = static_cast<float> (0x4C) / 255.0f;
    look.semiBoldLabels = true;
    paintSegmentRow (g, { semitonesPill, centsPill }, { "Semitones", "Cents" }, centsMode ? 1 : 0, -1, look,
                     getTheme().getAccentColour());
}

void UnisonDialog::paintSpread (juce::Graphics& g, juce::Rectangle<float> area, float s) const
{
    const float x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (juce::Colour (0xFF0D1119));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (juce::Colour (0xFF252535));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);

    const auto accent = getTheme().getAccentColour();
    const double C = detuneSemitones();
    const auto offsets = unisonVoiceOffsets (voiceCount(), C);
    // The factor 1.08 leaves headroom: an offset equal to the detune lands at 1 / 1.08, about 0.93
    // of R, at any detune from 0.1 up. The 0.1 floor keeps H above zero and lets smaller detunes
    // close in on the centre.
    const double H = std::max (0.1, C) * 1.08;
    const float R = 0.42f * w, cx = x0 + w / 2.0f, yb = y0 + h - 20.0f * s;

    if (C > 0.000001)
    {
        // Half the glow's width: the reach of an offset equal to the detune, plus 10 units. The
        // gradient is clear at both ends and peaks in the middle.
        const float K = R * static_cast<float> (C / H) + 10.0f * s;
        juce::ColourGradient band (accent.withAlpha (0.0f), cx - K, 0.0f, accent.withAlpha (0.0f), cx + K, 0.0f, false);
        band.addColour (0.5, accent.withAlpha (static_cast<juce::uint8> (26)));
        g.setGradientFill (band);
        g.fillRect (cx - K, y0 + 6.0f * s, 2.0f * K, yb - y0 - 6.0f * s);
    }
    g.setColour (juce::Colour (0x18FFFFFF));
    g.fillRect (x0 + 8.0f * s, yb, w - 16.0f * s, 1.0f);
    g.setColour (juce::Colour (0x30FFFFFF));
    g.fillRect (cx - 0.5f, yb - 3.0f * s, 1.0f, 6.0f * s);

    g.setFont (makeSairaSemiBoldFont (9.0f));
    g.setColour (juce::Colour (0xFF64748B));
    const juce::String amount = centsMode ? juce::String (juce::roundToInt (C * 100.0)) + " C" : juce::String (C, 2) + " ST";
    g.drawText (juce::String (static_cast<int> (offsets.size())) + " VOICES   " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + amount,
                juce::Rectangle<float> (x0 + 10.0f * s, y0 + 5.0f * s, w - 20.0f * s, 12.0f * s), juce::Justification::centredLeft,
                true);

    const auto labelFont = makeJuraSemiBoldFont (9.0f);
    // Measures one sample text for both units, so switching between semitones and cents does not
    // change which voices are labelled.
    const auto labelled = unisonLabelledVoices (offsets, C, w, labelFont.getStringWidthFloat ("+00.00st") + 4.0f);
    const double spread = C / H;
    for (size_t j = 0; j < offsets.size(); ++j)
    {
        const double o = offsets[j];
        const float x = cx + static_cast<float> (o / H) * R;
        // Relative distance from the centre, 0 there and 1 at the full detune. It shifts the
        // colour from the accent to amber. At zero detune the spread is 0, so the division is
        // skipped.
        const float p = spread <= 0.000001 ? 0.0f : static_cast<float> (std::abs (o / H) / spread);
        const auto cj = accent.interpolatedWith (juce::Colour (0xFFF59E0B), p);
        // Bars get up to a quarter shorter outwards: in a 64-pixel area at scale 1, 22 pixels at
        // the centre and 16.5 at the full detune.
        const float bh = (yb - y0 - 22.0f * s) * (1.0f - 0.25f * p);
        g.setColour (cj.withAlpha (static_cast<juce::uint8> (46)));
        g.fillRoundedRectangle (x - 4.0f * s, yb - bh - 2.0f * s, 8.0f * s, bh + 2.0f * s, 4.0f * s);
        g.setGradientFill (juce::ColourGradient (cj, 0.0f, yb - bh, scaleColourChannels (cj, 1.0f / 1.55f), 0.0f, yb, false));
        g.fillRoundedRectangle (x - 2.0f * s, yb - bh, 4.0f * s, bh, 2.0f * s);
        const float dot = 4.8f * s;
        g.setColour (lightened (cj, 1.0f / 1.35f));
        g.fillEllipse (x - dot / 2.0f, yb - bh - dot / 2.0f, dot, dot);
        if (labelled[j])
        {
            const bool centre = std::abs (o) < 1e-9;
            g.setFont (labelFont);
            g.setColour ((centre ? juce::Colours::white : cj).withAlpha (static_cast<juce::uint8> (217)));
            g.drawText (offsetText (o, centsMode), juce::Rectangle<float> (x - 30.0f * s, yb + 5.0f * s, 60.0f * s, 12.0f * s),
                        juce::Justification::centred, false);
        }
    }
}

void UnisonDialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const int W = getWidth();
    paintGeneratorPanel (g, getLocalBounds().toFloat(), juce::Colour (0xFF0E1220), juce::Colour (0xFF060A12), false);

    const auto titleFont = makeJuraSemiBoldFont (13.0f);
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText ("Detuned Unison", units (12, s), units (8, s), W - units (24, s), units (20, s), juce::Justification::centredLeft,
                true);
    // The hint starts 10 units after the measured end of the title, and its width is held at 0 or
    // more when the panel is narrow.
    const int hintX = units (12, s) + static_cast<int> (titleFont.getStringWidthFloat ("Detuned Unison")) + units (10, s);
    g.setFont (makeJuraMediumFont (10.0f));
    g.setColour (juce::Colour (0xFF64748B));
    g.drawText (shortcutHintText(), hintX, units (16, s), std::max (0, W - units (12, s) - hintX), units (12, s),
                juce::Justification::centredLeft, true);

    paintDotGrip (g, { W - units (36, s), W - units (28, s), W - units (20, s) }, { units (12, s), units (18, s) },
                  static_cast<float> (units (3, s)));

    g.setFont (makeJuraMediumFont (10.0f));
    g.setColour (juce::Colour (0x66FFFFFF));
    g.drawText ("Click: add  |  Right: del  |  Shift: snap", units (12, s), units (30, s), W - units (24, s), units (14, s),
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0x0FFFFFFF));
    for (const int y : separatorY)
        if (y > 0)
            g.fillRect (units (12, s), y, std::max (0, W - 2 * units (12, s)), 1);

    paintUnitSwitch (g, s);
    paintSpread (g, juce::Rectangle<float> (static_cast<float> (units (12, s)), static_cast<float> (spreadTop),
                                            static_cast<float> (W - 2 * units (12, s)), static_cast<float> (spreadHeight)),
                 s);
}

// ---- mouse -------------------------------------------------------------------------------

void UnisonDialog::mouseDown (const juce::MouseEvent& e)
{
    // The top 44 units act as the drag handle; they end where the mouse hint line does, above the
    // first row at 48. Clicks on the sliders, labels and buttons go to those children, not here.
    if (static_cast<float> (e.y) < 44.0f * getUiScaleFactor())
    {
        dragging = true;
        dragger.startDraggingComponent (this, e);
        return;
    }
    if (semitonesPill.contains (e.position))
        setCentsMode (false);
    else if (centsPill.contains (e.position))
        setCentsMode (true);
}

void UnisonDialog::mouseDrag (const juce::MouseEvent& e)
{
    // The flag keeps a drag that began elsewhere, such as on a unit pill, from moving the panel
    // with a dragger that was never started for it.
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void UnisonDialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

} // namespace tq
