/*
 * Lets the user shape a strum: direction, timing curve, amount and end mode. The curve, shape
 * buttons, slider and Apply/Cancel are child components, while the direction, preset and end mode
 * rows are only painted. resized therefore stores the rectangles of those rows, and paint and
 * mouseDown both read them. The amount lives in amountBeats and can come from the slider or a
 * preset cell; customAmount records which. Edits end in changed(), which asks the owner for a new
 * preview.
 */
#include "tools/dialogs/StrumDialog.h"

#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "tools/dialogs/SegmentedPanel.h"
#include "tools/generators/RampGenerator.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

int units (float u, float s)
{
    // The cast drops the fraction, so 15 units at scale 1.5 give 22 pixels, not 23.
    return static_cast<int> (u * s);
}

CCPoint point (double t, double v)
{
    CCPoint p;
    p.t = t;
    p.v = v;
    return p;
}

SegmentLook strumLook (SegmentFill fill, float labelSize)
{
    SegmentLook look;
    look.fill = fill;
    look.labelSize = labelSize;
    return look;
}

} // namespace

// Time runs from 0 to 1 and value from -1 up to 0. Curve 1 starts slowly, with only a quarter of
// the rise done at half time; curve 2 starts fast, with 65% done at 0.2. Any other k gives the
// straight line.
CCPointList StrumDialog::presetCurve (int k)
{
    switch (k)
    {
        case 1: return { point (0, -1), point (0.5, -0.75), point (0.8, -0.35), point (1, 0) };
        case 2: return { point (0, -1), point (0.2, -0.35), point (0.5, -0.1), point (1, 0) };
        default: return { point (0, -1), point (1, 0) };
    }
}

// The icons are drawn from their own points, not from presetCurve, so a changed curve needs its
// icon changed here too.
std::vector<juce::Point<float>> StrumDialog::presetIcon (int k)
{
    switch (k)
    {
        case 1: return { { 0.0f, -1.0f }, { 0.25f, -0.9f }, { 0.5f, -0.7f }, { 0.75f, -0.3f }, { 1.0f, 0.0f } };
        case 2: return { { 0.0f, -1.0f }, { 0.25f, -0.3f }, { 0.5f, -0.1f }, { 0.75f, -0.02f }, { 1.0f, 0.0f } };
        default: return { { 0.0f, -1.0f }, { 1.0f, 0.0f } };
    }
}

StrumDialog::StrumDialog()
{
    curveCanvas.gridColumns = 8;
    curveCanvas.gridRows = 4;
    // The presets use only the lower half of this range, -1 to 0.
    curveCanvas.minValue = -1.0;
    curveCanvas.maxValue = 1.0;
    curveCanvas.tiedEndpoints = false;
    curveCanvas.setPoints (presetCurve (0));
    // Connected after the first setPoints, so loading the initial curve cannot ask for a preview.
    curveCanvas.onChange = [this] { changed(); };
    addAndMakeVisible (curveCanvas);

    for (int k = 0; k < 3; ++k)
    {
        auto& button = shapeButtons[static_cast<size_t> (k)];
        button.icon = presetIcon (k);
        button.selected = k == 0;
        // k is captured by value because the loop variable is gone by the time of a click. All
        // three flags are rewritten so that exactly one button stays selected, and each button is
        // repainted to show it.
        button.onClick = [this, k] {
            curveCanvas.setPoints (presetCurve (k));
            for (int j = 0; j < 3; ++j)
            {
                shapeButtons[static_cast<size_t> (j)].selected = j == k;
                shapeButtons[static_cast<size_t> (j)].repaint();
            }
        };
        addAndMakeVisible (button);
    }

    amountLabel.setText ("Amount", juce::dontSendNotification);
    amountLabel.setFont (makeJuraMediumFont (15.0f));
    amountLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    amountLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (amountLabel);
    amountReadout.setFont (makeJuraMediumFont (15.0f));
    amountReadout.setColour (juce::Label::textColourId, getTheme().getAccentColour());
    amountReadout.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (amountReadout);

    amountSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    amountSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    amountSlider.setLookAndFeel (&sliderLookAndFeel);
    amountSlider.setRange (1.0 / 32.0, 2.0, 1.0 / 32.0);
    amountSlider.setValue (0.125, juce::sendNotificationAsync);
    amountSlider.onValueChange = [this] {
        // amountBeats has to be updated before updateAmountLabel, which formats it. Setting
        // customAmount takes the mark off the preset row.
        amountBeats = amountSlider.getValue();
        customAmount = true;
        updateAmountLabel();
        changed();
    };
    addAndMakeVisible (amountSlider);

    addApplyCancelButtons (*this, applyButton, cancelButton, onApply, onCancel);
    updateAmountLabel();
}

StrumDialog::~StrumDialog()
{
    // The slider must let go of the look-and-feel before that object is destroyed, as JUCE
    // requires.
    amountSlider.setLookAndFeel (nullptr);
}

void StrumDialog::changed()
{
    if (onPreview)
        onPreview();
}

void StrumDialog::updateAmountLabel()
{
    // The readout is a child label, but the preset row is painted by this panel, hence the extra
    // repaint.
    amountReadout.setText (formatRampTime (amountBeats, tempoBpm), juce::dontSendNotification);
    repaint();
}

juce::String StrumDialog::shortcutHintText() const
{
    return getToolRegistry().quickApplyText (actionStrum);
}

std::vector<juce::Rectangle<float>> StrumDialog::presetCells() const
{
    // Before the first layout the row has no size. The empty list makes paintSegmentRow draw
    // nothing and hitSegment return -1.
    if (presetRow.getWidth() <= 0.0f || presetRow.getHeight() <= 0.0f)
        return {};
    std::vector<juce::Rectangle<float>> cells;
    const float w = presetRow.getWidth() / 6.0f;
    for (int i = 0; i < 6; ++i)
    {
        const float left = presetRow.getX() + w * static_cast<float> (i), right = presetRow.getX() + w * static_cast<float> (i + 1);
        cells.emplace_back (left, presetRow.getY(), right - left, presetRow.getHeight());
    }
    return cells;
}

// ---- layout ------------------------------------------------------------------------------

void StrumDialog::resized()
{
    const float s = getUiScaleFactor();
    const int W = getWidth();
    const int M = units (12, s), R = units (32, s);
    const auto fM = static_cast<float> (M), fR = static_cast<float> (R);

    // Each row is placed from the one above, so a changed height moves everything below it. At
    // scale 1 the direction row is at 64, the curve at 102, the amount at 228, the presets at 274,
    // the end mode at 316 and the buttons at 356.
    directionRowY = units (64, s);
    const auto y = static_cast<float> (directionRowY);
    directionCaption = { fM, y, static_cast<float> (units (86, s)), fR };
    const float upX = 92.0f * s + fM;
    // Each segment has to start where the previous one ends (0, 58, 116), since separators and hit
    // testing rely on shared edges.
    directionSegments = { { upX, y + s, 58.0f * s, fR - 2.0f * s },
                          { upX + 58.0f * s, y + s, 58.0f * s, fR - 2.0f * s },
                          { upX + 116.0f * s, y + s, 72.0f * s, fR - 2.0f * s } };

    const int bw = units (30, s), bgap = units (4, s);
    // Counted back from the right margin: at scale 1 and width 420 the buttons start at 310, 344
    // and 378, and the last ends at 408.
    const int firstX = W - 3 * bw - 2 * bgap - M;
    for (int k = 0; k < 3; ++k)
        shapeButtons[static_cast<size_t> (k)].setBounds (firstX + k * (bw + bgap), directionRowY, bw, R);

    curveCanvas.setBounds (M, directionRowY + R + units (6, s), W - 2 * M, units (110, s));
    dividerY[0] = curveCanvas.getBottom() + units (6, s);

    const int amountY = dividerY[0] + units (10, s);
    // The measured text can win over the fixed width, so a wide font pushes the slider right
    // instead of being cut off.
    const int A = std::max (units (95, s), static_cast<int> (makeJuraMediumFont (15.0f).getStringWidthFloat ("Amount") + 10.0f * s));
    amountLabel.setBounds (M, amountY, A, R);
    const int readoutW = units (65, s);
    // The slider takes what the label and readout leave, 230 px at width 420 and scale 1 with the
    // 95 px label. The clamp stops a narrow panel from giving a negative width.
    amountSlider.setBounds (M + A, amountY, std::max (0, W - (units (6, s) + readoutW + M) - (M + A)), R);
    amountReadout.setBounds (W - readoutW - M, amountY, readoutW, R);
    dividerY[1] = amountY + R + units (4, s);

    const int presetY = dividerY[1] + units (10, s);
    presetRow = { fM, static_cast<float> (presetY), static_cast<float> (W - 2 * M), fR - 4.0f * s };
    dividerY[2] = static_cast<int> (presetRow.getBottom()) + units (4, s);

    const int endY = dividerY[2] + units (10, s);
    const float E = std::max (makeJuraMediumFont (15.0f).getStringWidthFloat ("End Mode") + 10.0f * s, 100.0f * s);
    endModeCaption = { fM, static_cast<float> (endY), E, fR };
    const float maintainX = fM + E + 8.0f * s;
    endModeSegments = { { maintainX, endY + 3.0f * s, 84.0f * s, fR - 6.0f * s },
                        { maintainX + 84.0f * s, endY + 3.0f * s, 72.0f * s, fR - 6.0f * s } };

    const int buttonY = endY + R + units (8, s);
    const int bW = units (110, s), bH = units (36, s);
    applyButton.setBounds (W - 2 * bW - units (16, s), buttonY, bW, bH);
    cancelButton.setBounds (W - units (6, s) - bW, buttonY, bW, bH);
}

// ---- painting ----------------------------------------------------------------------------

void StrumDialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const int W = getWidth();
    const auto accent = getTheme().getAccentColour();
    paintGeneratorPanel (g, getLocalBounds().toFloat(), juce::Colour (0xF20E1220), juce::Colour (0xF2060A12), true);

    const auto titleFont = makeJuraSemiBoldFont (20.0f);
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText ("Strum Generator", 14, units (6, s), W - 28, units (26, s), juce::Justification::centredLeft, true);
    // The hint follows the measured title: its 14 px left margin plus a 12 px gap make the 26.
    const int hintX = static_cast<int> (titleFont.getStringWidthFloat ("Strum Generator")) + 26;
    g.setFont (makeJuraMediumFont (11.0f));
    g.setColour (juce::Colour (0xFF64748B));
    g.drawText (shortcutHintText(), hintX, units (15, s), W - hintX - 14, units (14, s), juce::Justification::centredLeft, true);

    paintDotGrip (g, { W - units (44, s), W - units (34, s), W - units (24, s) }, { units (14, s), units (22, s) },
                  static_cast<float> (units (4, s)));

    g.setFont (makeJuraMediumFont (13.0f));
    g.setColour (accent);
    g.drawText ("Click: add  |  Right: del  |  Mid: bezier  |  Shift: snap", 14, units (36, s), W - 28, units (18, s),
                juce::Justification::centredLeft, true);

    const int M = units (12, s);
    for (const int y : dividerY)
        paintDoubleDivider (g, y, M, W - M, accent);

    g.setFont (makeJuraMediumFont (15.0f));
    g.setColour (juce::Colours::white);
    g.drawText ("Direction", directionCaption, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xFF94A3B8));
    g.drawText ("End Mode", endModeCaption, juce::Justification::centredLeft, true);

    paintSegmentRow (g, directionSegments, { "Up", "Down", "Random" }, direction, -1, strumLook (SegmentFill::soft, 15.0f), accent);
    int chosenPreset = -1;
    // A custom amount stops the loop before its first pass, so no cell is marked even if the
    // slider rests on a preset's value. The tolerance avoids comparing doubles for equality.
    for (int i = 0; i < 6 && ! customAmount; ++i)
        if (std::abs (amountBeats - kPresetBeats[static_cast<size_t> (i)]) < 0.001)
            chosenPreset = i;
    paintSegmentRow (g, presetCells(), { "1/32", "1/16", "1/8", "1/4", "1/2", "1" }, chosenPreset, -1,
                     strumLook (SegmentFill::soft, 14.0f), accent);
    paintSegmentRow (g, endModeSegments, { "Maintain", "Extend" }, endMode, -1, strumLook (SegmentFill::solid, 14.0f), accent);
}

// ---- mouse -------------------------------------------------------------------------------

void StrumDialog::mouseDown (const juce::MouseEvent& e)
{
    // The top strip moves the panel and returns early, so a press there never changes a setting.
    if (static_cast<float> (e.y) < 40.0f * getUiScaleFactor())
    {
        dragging = true;
        dragger.startDraggingComponent (this, e);
        return;
    }
    const auto p = e.position;
    if (const int d = hitSegment (directionSegments, p); d >= 0)
    {
        direction = d;
        // Every press on Random draws a new seed, even when Random is already chosen; Up and Down
        // leave the seed alone.
        if (d == 2)
            seed = juce::Random::getSystemRandom().nextInt();
    }
    else if (const int c = hitSegment (presetCells(), p); c >= 0)
    {
        amountBeats = kPresetBeats[static_cast<size_t> (c)];
        // Without dontSendNotification the slider's handler would run, mark the amount as custom
        // and ask for a second preview.
        amountSlider.setValue (amountBeats, juce::dontSendNotification);
        customAmount = false;
        updateAmountLabel();
    }
    else if (const int m = hitSegment (endModeSegments, p); m >= 0)
        endMode = m;
    else
        return;
    // Reached only when a segment was hit; a press elsewhere has already returned, so it causes no
    // preview.
    changed();
    repaint();
}

void StrumDialog::mouseDrag (const juce::MouseEvent& e)
{
    // Only a press that began in the top strip moves the panel; dragging from a segment does
    // nothing.
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void StrumDialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

} // namespace tq
