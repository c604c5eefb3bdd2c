/*
 * Edits the curve and output range that map an input of 0 to 1 onto a modulation target. A route
 * is loaded into a point canvas and two number fields; edits are reported through callbacks, and
 * nothing here writes back to the route. The curve stays normalised to 0 to 1, and the range is
 * applied only when a value is shown. The preset, Apply and Cancel buttons are painted rectangles,
 * not child components, so the layout pass must set their bounds before painting and hit-testing
 * use them. A timer keeps the live marker moving while an input source is set.
 */
#include "tools/dialogs/ModCurveEditor.h"

#include "app/UiStyle.h"
#include "processor/trigger/TriggerCues.h"
#include "model/xml/XmlValues.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Values are matched by position, with the route's p landing in the canvas point's v and hb in
// broken. Reordering the fields of either struct would mix them up without a compile error, here
// and in toRouteCurve.
CCPointList toCanvasPoints (const std::vector<TriggerCurvePoint>& curve)
{
    CCPointList out;
    out.reserve (curve.size());
    for (const auto& p : curve)
        out.push_back ({ p.t, p.p, p.hix, p.hiy, p.hox, p.hoy, p.hb });
    return out;
}

std::vector<TriggerCurvePoint> toRouteCurve (const CCPointList& points)
{
    std::vector<TriggerCurvePoint> out;
    out.reserve (points.size());
    for (const auto& p : points)
        out.push_back ({ p.t, p.v, p.hix, p.hiy, p.hox, p.hoy, p.broken });
    return out;
}

// Whole numbers lose their decimals and others keep one: 12.0 gives "12", 7.26 gives "7.3".
juce::String formatCurveRange (double value)
{
    if (value == std::trunc (value))
        return juce::String (static_cast<long long> (value));
    return juce::String (value, 1);
}

// Kind 1 gets one step per whole unit of range, held between 2 and 48: -12 to 12 gives 24, 0 to
// 0.5 truncates to 0 and becomes 2, -48 to 48 is cut to 48. A reversed range counts the same. The
// grid rows and the Steps preset both use this, so their levels agree.
int curveGridSteps (int targetKind, double outMin, double outMax)
{
    if (targetKind != 1)
        return 8;
    return std::clamp (static_cast<int> (std::abs (outMax - outMin)), 2, 48);
}

namespace
{
juce::Colour brightened (juce::Colour c)
{
    // Each channel moves a sixth of the way to 255, truncated: 34 becomes 70. Alpha is left alone.
    const auto lift = [] (juce::uint8 v) { return static_cast<juce::uint8> (static_cast<int> (255.0 - (255.0 - v) * 0.8333333)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

const char* const kPresetNames[4] = { "Linear", "Invert", "S-Curve", "Steps" };

juce::String axisText (double value, int kind)
{
    return formatCurveRange (value) + (kind == 1 ? " st" : "");
}

int textWidth (const juce::Font& f, const juce::String& text)
{
    // Rounded up, so a fractional width never yields a box narrower than its text.
    return static_cast<int> (std::ceil (f.getStringWidthFloat (text)));
}
} // namespace

ModCurveEditor::ModCurveEditor()
{
    canvas.tiedEndpoints = false;
    // The canvas holds normalised levels; outMin and outMax come in later, in readoutText, so
    // changing the range leaves the points as they are.
    canvas.minValue = 0.0;
    canvas.maxValue = 1.0;
    canvas.gridColumns = 8;
    canvas.gridRows = 8;
    // The onChange inside the lambda is the editor's own callback, not the canvas's. The repaint
    // refreshes what the editor itself draws from the curve.
    canvas.onChange = [this]
    {
        if (onChange)
            onChange();
        repaint();
    };
    addAndMakeVisible (canvas);

    for (auto* field : { &minLabel, &maxLabel })
    {
        field->setFont (makeSairaRegularFont (13.0f));
        field->setJustificationType (juce::Justification::centred);
        field->setColour (juce::Label::textColourId, juce::Colour (0xffa0aec0u));
        field->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff3a3a48u));
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0f0f14u));
        field->setColour (juce::TextEditor::textColourId, juce::Colour (0xffa0aec0u));
        // One click starts editing, and losing focus keeps the typed text instead of discarding
        // it.
        field->setEditable (true, false, false);
        addAndMakeVisible (*field);
    }
    minLabel.onTextChange = [this] { rangeFieldEdited (minLabel, outMin); };
    maxLabel.onTextChange = [this] { rangeFieldEdited (maxLabel, outMax); };
    // About 30 ticks a second.
    startTimer (33);
}

ModCurveEditor::~ModCurveEditor()
{
    stopTimer();
}

void ModCurveEditor::loadRoute (const TriggerModRoute& route, int kind)
{
    targetKind = kind;
    outMin = route.outMin;
    outMax = route.outMax;
    auto points = toCanvasPoints (route.curve);
    // A route without a curve starts as the same straight line the Linear preset gives.
    if (points.empty())
        points = { CCPoint {}, CCPoint { 1.0, 1.0 } };
    canvas.setPoints (std::move (points));
    // Setting the text silently matters: a notification would run rangeFieldEdited, which would
    // replace the exact value with the rounded text and report an edit. A loaded 7.26 shows as 7.3
    // but stays 7.26 until the field is changed.
    minLabel.setText (formatCurveRange (outMin), juce::dontSendNotification);
    maxLabel.setText (formatCurveRange (outMax), juce::dontSendNotification);
    // Runs last because the row count depends on the kind and range stored above.
    updateGridRows();
}

void ModCurveEditor::updateGridRows()
{
    canvas.gridRows = curveGridSteps (targetKind, outMin, outMax);
    canvas.repaint();
}

void ModCurveEditor::rangeFieldEdited (juce::Label& field, double& value)
{
    // The two ends are neither ordered nor limited here. With a minimum of 12 and a maximum of 0
    // the span is -12, so a curve level of 0.25 comes out as 9.
    value = xmlvalues::parseDouble (field.getText().trim(), xmlvalues::NonFinite::kept);
    updateGridRows();
    if (onChange)
        onChange();
    // The axis texts are painted by the editor from outMin and outMax, so repainting the canvas
    // alone would leave them stale.
    repaint();
}

// Replaces the whole curve. The index follows the order of kPresetNames and presetBounds, so all
// three must change together; an unknown index leaves the curve untouched.
void ModCurveEditor::applyPreset (int k)
{
    CCPointList points;
    switch (k)
    {
        case 0: points = { CCPoint {}, CCPoint { 1.0, 1.0 } }; break;
        case 1: points = { CCPoint { 0.0, 1.0 }, CCPoint { 1.0, 0.0 } }; break;
        case 2:
        {
            CCPoint a, b;
            // Handles are offsets from their own point: the first reaches right to 0.25 and the
            // last reaches back from 1 to 0.75, which flattens the curve at both ends.
            a.hox = 0.25;
            b.t = b.v = 1.0;
            b.hix = -0.25;
            points = { a, b };
            break;
        }
        case 3:
        {
            // Builds a staircase of 2n + 1 points. With n = 4 it starts (0, 0), (0.249, 0), (0.25,
            // 0.25), (0.499, 0.25) and ends at (1, 1): each level is held until 0.001 before the
            // next one. As n is at most 48, a step is at least about 0.02 wide, so the points stay
            // in ascending order.
            const int n = curveGridSteps (targetKind, outMin, outMax);
            for (int i = 0; i <= n; ++i)
            {
                const double level = static_cast<double> (i) / n;
                points.push_back ({ level, level });
                if (i < n)
                    points.push_back ({ static_cast<double> (i + 1) / n - 0.001, level });
            }
            break;
        }
        default: return;
    }
    canvas.setPoints (std::move (points));
    repaint();
}

double ModCurveEditor::curveAt (double x) const
{
    // Fewer than two points make no curve, so the result is 0.
    if (canvas.points.size() < 2)
        return 0.0;
    // The clamp holds the level within 0 to 1 even if the evaluated curve overshoots, so the
    // scaled value stays between outMin and outMax.
    return std::clamp (evaluatePointCurveLinear (toRouteCurve (canvas.points), x), 0.0, 1.0);
}

// Shows either the absolute output or its distance from the output at the anchor. On a straight
// curve with a range of -12 to 12, an input of 0.75 gives 24 * 0.75 - 12 = 6. Override mode prints
// "Out: 6.0"; otherwise an anchor of 0.5, whose output is 0, gives "Offset: +6.0". Kind 1 adds "
// st".
juce::String ModCurveEditor::readoutText (double input) const
{
    const double in = std::clamp (input, 0.0, 1.0);
    const double span = outMax - outMin;
    const double value = span * curveAt (in) + outMin;
    const juce::String unit = targetKind == 1 ? " st" : "";
    const juce::String head = "In: " + juce::String (in, 2);
    if (overrideMode)
        return head + "  Out: " + juce::String (value, 1) + unit;
    double offset = value - (span * curveAt (anchor) + outMin);
    if (offset == 0.0)
        offset = 0.0;  // no "-0.0"
    return head + "  Offset: " + (offset >= 0.0 ? "+" : "") + juce::String (offset, 1) + unit;
}

// Lays out from top to bottom, each row placed from the one above, and stores the rectangles that
// paint and mouseDown share. Sizes are scaled and then truncated to whole pixels.
void ModCurveEditor::resized()
{
    const float s = getUiScaleFactor();
    const int W = getWidth(), H = getHeight();
    const int m = static_cast<int> (14.0f * s);
    headerHeight = static_cast<int> (42.0f * s);
    rangeCaptionWidth = textWidth (makeSairaRegularFont (12.0f), "Output Range:") + static_cast<int> (2.0f * s);
    const auto axisFont = makeSairaSemiBoldFont (9.0f);
    axisTextWidth = std::max (textWidth (axisFont, axisText (outMax, targetKind)), textWidth (axisFont, axisText (outMin, targetKind)));
    // The column grows past its minimum when the range texts are long, which moves the canvas
    // right and narrows it.
    axisColumnWidth = std::max (static_cast<int> (28.0f * s), axisTextWidth + static_cast<int> (4.0f * s));

    const int cw = W - 2 * m - axisColumnWidth;
    // The canvas is never taller than it is wide. At scale 1 with a 400 by 500 panel and a 28
    // pixel column, the width is 344 and the height is min(290, 344) = 290. The 210 held back
    // covers the header and the rows below.
    canvas.setBounds (axisColumnWidth + m, headerHeight, cw, std::min (H - static_cast<int> (210.0f * s), cw));

    // The gap of 28 has to fit the input label, 1 to 13 below the canvas, and the live readout, 13
    // to 27 below it.
    rangeRowY = headerHeight + canvas.getHeight() + static_cast<int> (28.0f * s);
    const int fieldW = static_cast<int> (55.0f * s), fieldH = static_cast<int> (24.0f * s);
    const int minX = m + rangeCaptionWidth + static_cast<int> (16.0f * s);
    minLabel.setBounds (minX, rangeRowY, fieldW, fieldH);
    // The 40 between the fields is where paint puts the "st" unit and the word "to".
    maxLabel.setBounds (minX + fieldW + static_cast<int> (40.0f * s), rangeRowY, fieldW, fieldH);

    const int presetY = rangeRowY + static_cast<int> (32.0f * s);
    // Four equal buttons share what the margins and three gaps of 4 leave over, hence the 12.
    const int bw = (W - static_cast<int> (12.0f * s) - 2 * m) / 4;
    for (int k = 0; k < 4; ++k)
        presetBounds[static_cast<size_t> (k)] = { static_cast<float> (m + k * (bw + static_cast<int> (4.0f * s))),
                                                  static_cast<float> (presetY), static_cast<float> (bw), 26.0f * s };

    const int buttonW = static_cast<int> (90.0f * s);
    const float buttonY = static_cast<float> (presetY + static_cast<int> (34.0f * s));
    applyBounds = { static_cast<float> (W - 2 * buttonW - static_cast<int> (8.0f * s) - m), buttonY, static_cast<float> (buttonW), 30.0f * s };
    cancelBounds = { static_cast<float> (W - buttonW - m), buttonY, static_cast<float> (buttonW), 30.0f * s };
}

void ModCurveEditor::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const float W = static_cast<float> (getWidth());
    const int m = static_cast<int> (14.0f * s);
    const auto bounds = getLocalBounds().toFloat();
    const auto mouse = getMouseXYRelative().toFloat();
    // Children count as part of the panel here. The flag gates the hover highlights, so none is
    // drawn once the mouse has left.
    const bool over = isMouseOver (true);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xf20e1220u), 0.0f, juce::Colour (0xf2060a12u), bounds.getBottom()));
    g.fillRoundedRectangle (bounds, 5.0f * s);
    g.setColour (juce::Colour (0xff334155u));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f * s, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (14.0f));
    g.drawText (inputLabel + "  " + juce::String::charToString (0x2192) + "  " + outputLabel,
                juce::Rectangle<int> (m, static_cast<int> (8.0f * s), getWidth() - 2 * m, static_cast<int> (20.0f * s)),
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0x40ffffffu));
    // These grip dots are decoration; mouseDown accepts a drag anywhere in the header strip.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (W - (44.0f - 10.0f * i) * s, (10.0f + 8.0f * j) * s, 4.0f * s, 4.0f * s);

    g.setColour (juce::Colour (0xff94a3b8u));
    g.setFont (makeSairaRegularFont (10.0f));
    g.drawText ("Click: add  |  Right: del  |  Mid: bezier  |  Shift: snap",
                juce::Rectangle<int> (m, static_cast<int> (26.0f * s), getWidth() - 2 * m, m), juce::Justification::centredLeft, true);

    const auto c = canvas.getBounds();
    g.setFont (makeSairaSemiBoldFont (9.0f));
    g.drawText (inputLabel, juce::Rectangle<int> (c.getX(), c.getBottom() + static_cast<int> (s), c.getWidth(), static_cast<int> (12.0f * s)),
                juce::Justification::centred, true);
    {
        const juce::Point<float> pivot (static_cast<float> (c.getX()) - 16.0f * s, static_cast<float> (c.getCentreY()));
        // The saved state undoes the rotation at the end of this block. Without it, everything
        // painted below would be turned a quarter as well.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, pivot.x, pivot.y));
        const float bw = 120.0f * s, bh = static_cast<float> (static_cast<int> (12.0f * s));
        g.drawText (outputLabel, juce::Rectangle<float> (pivot.x - bw / 2.0f, pivot.y - bh / 2.0f, bw, bh), juce::Justification::centred, true);
    }

    g.setColour (juce::Colour (0xffa0aec0u));
    const auto axisFont = makeSairaSemiBoldFont (9.0f);
    const auto topText = axisText (outMax, targetKind), bottomText = axisText (outMin, targetKind);
    // Measured again because an edited range can lengthen the texts without a new layout: going
    // from 9 to 100 needs more than the stored width. The boxes are anchored at their right edge,
    // so extra width extends left, away from the canvas.
    const int k = std::max ({ axisTextWidth, textWidth (axisFont, topText), textWidth (axisFont, bottomText) });
    const int boxH = static_cast<int> (12.0f * s);
    const int right = c.getX() - static_cast<int> (2.0f * s);
    // Each text is centred vertically on the canvas edge it labels.
    g.drawText (topText, juce::Rectangle<int> (right - k, c.getY() - boxH / 2, k, boxH), juce::Justification::centredRight, true);
    g.drawText (bottomText, juce::Rectangle<int> (right - k, c.getBottom() - boxH / 2, k, boxH), juce::Justification::centredRight, true);

    g.setColour (juce::Colour (0xff94a3b8u));
    g.setFont (makeSairaRegularFont (12.0f));
    g.drawText ("Output Range:", juce::Rectangle<int> (m, rangeRowY, rangeCaptionWidth, static_cast<int> (26.0f * s)),
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff64748bu));
    g.setFont (makeSairaRegularFont (11.0f));
    const int unitH = static_cast<int> (26.0f * s), unitW = static_cast<int> (20.0f * s);
    if (targetKind == 1)
        for (const auto* field : { &minLabel, &maxLabel })
            g.drawText ("st", juce::Rectangle<int> (field->getRight() + static_cast<int> (2.0f * s), rangeRowY, unitW, unitH),
                        juce::Justification::centredLeft, false);
    // For kind 1 the "to" starts after the "st" box, which begins at 2 and is 20 wide; otherwise
    // it sits close to the field.
    const int toX = minLabel.getRight() + static_cast<int> ((targetKind == 1 ? 22.0f : 4.0f) * s);
    g.drawText ("to", juce::Rectangle<int> (toX, rangeRowY, unitW, unitH), juce::Justification::centred, false);

    g.setFont (makeSairaSemiBoldFont (11.0f));
    for (size_t i = 0; i < presetBounds.size(); ++i)
    {
        const auto& r = presetBounds[i];
        const bool hot = over && r.contains (mouse);
        g.setColour (juce::Colour (hot ? 0xff1e293bu : 0xff141a26u));
        g.fillRoundedRectangle (r, 3.0f * s);
        g.setColour (juce::Colour (0xff475569u));
        g.drawRoundedRectangle (r, 3.0f * s, 0.6f);
        g.setColour (hot ? juce::Colours::white : juce::Colour (0xff94a3b8u));
        g.drawText (kPresetNames[i], r, juce::Justification::centred, true);
    }

    g.setFont (makeSairaSemiBoldFont (12.0f));
    const auto button = [&] (juce::Rectangle<float> r, juce::Colour base, const char* text)
    {
        const bool hot = over && r.contains (mouse);
        g.setColour (base.withAlpha (hot ? 0.3f : 0.15f));
        g.fillRoundedRectangle (r, 4.0f * s);
        // The cast selects the 0 to 255 overload; a plain int would be ambiguous between that and
        // the float one.
        g.setColour (base.withAlpha (static_cast<juce::uint8> (0x99)));
        g.drawRoundedRectangle (r, 4.0f * s, 0.8f);
        g.setColour (brightened (base));
        g.drawText (text, r, juce::Justification::centred, true);
    };
    button (applyBounds, juce::Colour (0xff22c55eu), "Apply");
    button (cancelBounds, juce::Colour (0xffef4444u), "Cancel");
}

// Runs after the children are painted, so the live marker lies on top of the canvas instead of
// under it.
void ModCurveEditor::paintOverChildren (juce::Graphics& g)
{
    if (! getLiveInput)
        return;
    const float s = getUiScaleFactor();
    const double in = std::clamp (getLiveInput(), 0.0, 1.0);
    const double out = curveAt (in);
    const auto c = canvas.getBounds().toFloat();
    const float x = c.getX() + c.getWidth() * static_cast<float> (in);
    // Leaves a margin of 5% at the top and bottom: on a canvas 200 high, level 0 lands 190 down,
    // 0.5 at 100 and 1 at 10. These factors must match the canvas's own vertical mapping, or the
    // marker leaves the drawn curve.
    const float y = c.getY() + c.getHeight() - 0.9f * c.getHeight() * static_cast<float> (out) - 0.05f * c.getHeight();
    const juce::Colour green (0xff22c55eu);

    g.setColour (juce::Colour (0x5022c55eu));
    g.fillRect (juce::Rectangle<float> (x - 0.5f, c.getY(), 1.0f, c.getHeight()));
    g.fillRect (juce::Rectangle<float> (c.getX(), y - 0.5f, c.getWidth(), 1.0f));
    const auto disc = [x, y] (float d) { return juce::Rectangle<float> (x - d / 2.0f, y - d / 2.0f, d, d); };
    g.setColour (juce::Colour (0x3022c55eu));
    g.fillEllipse (disc (14.0f * s));
    g.setColour (green);
    g.fillEllipse (disc (10.0f * s));
    g.setColour (juce::Colours::white);
    g.drawEllipse (disc (10.0f * s), 1.2f * s);

    g.setColour (green);
    g.setFont (makeSairaSemiBoldFont (11.0f));
    g.drawText (readoutText (in), juce::Rectangle<float> (c.getX(), c.getBottom() + static_cast<float> (static_cast<int> (13.0f * s)),
                                                          c.getWidth(), static_cast<float> (static_cast<int> (14.0f * s))),
                juce::Justification::centred, true);
}

void ModCurveEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // The header is tested first and starts a panel drag. Presets and buttons act on the press,
    // not the release.
    if (p.y < static_cast<float> (headerHeight))
    {
        draggingPanel = true;
        dragger.startDraggingComponent (this, e);
        return;
    }
    for (size_t k = 0; k < presetBounds.size(); ++k)
        if (presetBounds[k].contains (p))
        {
            applyPreset (static_cast<int> (k));
            return;
        }
    if (applyBounds.contains (p))
    {
        if (onApply)
            onApply();
        return;
    }
    if (cancelBounds.contains (p) && onCancel)
        onCancel();
}

void ModCurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    // Only a press that began in the header moves the panel. The null constrainer means the drag
    // itself sets no limits on where it goes.
    if (draggingPanel)
        dragger.dragComponent (this, e, nullptr);
}

void ModCurveEditor::mouseUp (const juce::MouseEvent&)
{
    draggingPanel = false;
}

void ModCurveEditor::mouseMove (const juce::MouseEvent&)
{
    // Hover state isn't stored; paint works it out from the mouse position, so each move has to
    // trigger a repaint.
    repaint();
}

void ModCurveEditor::timerCallback()
{
    // Without a live input nothing moves by itself, so idle ticks cost no repaint.
    if (getLiveInput)
        repaint();
}

} // namespace tq
