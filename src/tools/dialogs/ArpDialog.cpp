/*
 * Turns four rotary knobs and five rows of painted segments into an ArpSettings record and
 * regenerates the arpeggio whenever one of them changes. Segment clicks are written straight into
 * settings, while the knob values stay in the sliders until currentSettings merges the two. Both
 * routes end in updatePreview, which refreshes the value labels and passes the generated notes to
 * onPreview. The rectangles computed in resized are shared by paint and the mouse handlers, so
 * layout has to run before a segment can be drawn or hit.
 */
#include "tools/dialogs/ArpDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "tools/dialogs/SegmentedPanel.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Scales a design size to whole pixels, dropping the fraction: 26 at a scale of 1.25 is 32.5 and
// gives 32.
int units (float u, float s)
{
    return static_cast<int> (u * s);
}

// The position of a label is the value mouseDown stores in settings, so the order in these lists
// must stay in step with the engine's constants. The octave row is the exception, where position 0
// stands for 1 octave.
const juce::StringArray& typeLabels()
{
    static const juce::StringArray labels { "Note", "Dot", "Trip" };
    return labels;
}
const juce::StringArray& velLabels()
{
    static const juce::StringArray labels { "Source", "Fixed", "Accent" };
    return labels;
}
const juce::StringArray& patternLabels()
{
    static const juce::StringArray labels { "Up", "Down", "U/D", "D/U", "Conv", "Rand" };
    return labels;
}
const juce::StringArray& exprLabels()
{
    static const juce::StringArray labels { "Off", "Slice", "Hold", "Glide" };
    return labels;
}
const juce::StringArray& octLabels()
{
    static const juce::StringArray labels { "1", "2", "3", "4" };
    return labels;
}

// Look of the TYPE and PATTERN rows, which differ only in their fill.
SegmentLook upperLook (SegmentFill fill)
{
    SegmentLook look;
    look.fill = fill;
    look.separatorAlpha = 0x80;
    return look;
}

// Look shared by the VEL, EXPR and OCT rows, the ones that also show a hovered segment.
SegmentLook lowerLook()
{
    SegmentLook look;
    look.fill = SegmentFill::tinted;
    look.corner = 5.0f;
    look.backdrop = false;
    look.plainTopLine = false;
    look.labelSize = 13.0f;
    look.labelShadowAlpha = 0.0f;
    return look;
}

// The cast drops no fraction here because the knobs move in steps of 1.
juce::String percentText (const juce::Slider& knob)
{
    return juce::String (static_cast<int> (knob.getValue())) + "%";
}

} // namespace

double arpRateBeats (int index, double barBeats)
{
    // Entry 0 is only a placeholder, since a bar's length depends on the metre: index 0 returns
    // barBeats, for example 3.0 in 3/4, while index 3 returns 0.5 for an eighth note.
    static const double beats[] = { 0.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625 };
    index = std::clamp (index, 0, 6);
    return index == 0 ? barBeats : beats[index];
}

juce::String arpRateText (int index)
{
    static const char* const texts[] = { "1 Bar", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
    return texts[std::clamp (index, 0, 6)];
}

void ArpKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                           float startAngle, float endAngle, juce::Slider&)
{
    // The radius follows the smaller side, so the knob stays round in any bounds. The pos argument
    // runs from 0 to 1 and is mapped linearly between the two end angles.
    const auto accent = getTheme().getAccentColour();
    const float cx = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    const float cy = static_cast<float> (y) + static_cast<float> (height) * 0.5f;
    const float r = 0.42f * static_cast<float> (std::min (width, height));
    const float angle = startAngle + pos * (endAngle - startAngle);

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x0F)));
    g.fillEllipse (cx - r - 6.0f, cy - r - 6.0f, 2.0f * (r + 6.0f), 2.0f * (r + 6.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0E1220), 0.0f, cy - r, juce::Colour (0xFF060A12), 0.0f, cy + r, false));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    g.setColour (juce::Colour (0xFF334155));
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.0f);

    // The arcs run 4 pixels inside the body's rim, and the 4-pixel stroke therefore covers r - 6
    // to r - 2. The lower limit of 0 keeps a very small knob from getting a negative radius.
    const float tr = std::max (0.0f, r - 4.0f);
    const juce::PathStrokeType stroke (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path track;
    track.addCentredArc (cx, cy, tr, tr, 0.0f, startAngle, endAngle, true);
    g.setColour (juce::Colour (0xFF1E293B));
    g.strokePath (track, stroke);

    // At the minimum there is no value arc; with rounded caps even a near-zero length would paint
    // a blob at the start.
    if (angle - startAngle > 0.01f)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, tr, tr, 0.0f, startAngle, angle, true);
        // Moves each channel about 9 percent of the way to white: a channel of 100 becomes 255 -
        // 155 * 0.909, which is 114.
        const auto lighter = juce::Colour (static_cast<juce::uint8> (255.0f - (255.0f - accent.getRed()) * 0.909f),
                                           static_cast<juce::uint8> (255.0f - (255.0f - accent.getGreen()) * 0.909f),
                                           static_cast<juce::uint8> (255.0f - (255.0f - accent.getBlue()) * 0.909f), accent.getAlpha());
        g.setGradientFill (juce::ColourGradient (scaleColourChannels (accent, 0.833f), 0.0f, cy - tr, lighter, 0.0f, cy + tr, false));
        g.strokePath (value, stroke);
    }

    // Angles are measured clockwise from twelve o'clock, as in addCentredArc, so x takes the sine
    // and y the negated cosine. This keeps the thumb on the end of the value arc.
    const float tx = cx + tr * std::sin (angle), ty = cy - tr * std::cos (angle);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x4C)));
    g.fillEllipse (tx - 8.0f, ty - 8.0f, 16.0f, 16.0f);
    g.setColour (accent);
    g.fillEllipse (tx - 4.0f, ty - 4.0f, 8.0f, 8.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x99)));
    g.fillEllipse (tx - 2.0f, ty - 2.0f, 4.0f, 4.0f);

    const float cr = 0.52f * r;
    g.setColour (juce::Colour (0xFF080C14));
    g.fillEllipse (cx - cr, cy - cr, 2.0f * cr, 2.0f * cr);
    g.setColour (juce::Colour (0xFF1E293B));
    g.drawEllipse (cx - cr, cy - cr, 2.0f * cr, 2.0f * cr, 0.8f);
}

std::array<juce::Slider*, 4> ArpDialog::knobs()
{
    return { &rateKnob, &gateKnob, &glideKnob, &swingKnob };
}

ArpDialog::ArpDialog()
{
    // These choices have no child component holding them, so settings is their only store. The
    // fixed seed gives a new panel the same starting point for the random pattern.
    settings.exprMode = ArpExprSlice;
    settings.velocityMode = ArpVelocitySource;
    settings.octaves = 1;
    settings.rateType = ArpRateStraight;
    settings.pattern = ArpPatternUp;
    settings.seed = 42;

    struct KnobSetup
    {
        juce::Slider* knob;
        double min, max, initial;
    };
    // The rate knob holds an index, not a length, and 3 is the eighth note. The other three are
    // percentages. The initial values must match the texts given to the value labels below, which
    // are not refreshed until the first updatePreview.
    const KnobSetup knobSetups[] = { { &rateKnob, 0, 6, 3 }, { &gateKnob, 5, 100, 80 }, { &glideKnob, 0, 100, 35 }, { &swingKnob, 0, 66, 0 } };
    for (const auto& setup : knobSetups)
    {
        auto& k = *setup.knob;
        k.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        k.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        k.setLookAndFeel (&knobLookAndFeel);
        k.setRange (setup.min, setup.max, 1.0);
        // The asynchronous notification arrives from the message loop, after onValueChange is
        // assigned and the constructor has finished. An owner that fills heldNotes and onPreview
        // straight after construction therefore gets a first preview from them.
        k.setValue (setup.initial, juce::sendNotificationAsync);
        k.onValueChange = [this] { updatePreview(); };
        addAndMakeVisible (k);
    }

    const std::pair<juce::Label*, const char*> names[] = {
        { &rateNameLabel, "Rate" }, { &gateNameLabel, "Gate" }, { &glideNameLabel, "Glide" }, { &swingNameLabel, "Swing" }
    };
    for (const auto& [label, text] : names)
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (makeJuraMediumFont (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (0xFF94A3B8));
        label->setJustificationType (juce::Justification::centred);
        // The labels let clicks through to the panel beneath them.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    const std::pair<juce::Label*, const char*> values[] = {
        { &rateValueLabel, "1/8" }, { &gateValueLabel, "80%" }, { &glideValueLabel, "35%" }, { &swingValueLabel, "0%" }
    };
    for (const auto& [label, text] : values)
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (makeJuraSemiBoldFont (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    addApplyCancelButtons (*this, applyButton, cancelButton, onApply, onCancel);
}

ArpDialog::~ArpDialog()
{
    // The knobs are declared before knobLookAndFeel, apart from nothing else using it, so it is
    // destroyed while they still exist. They have to let go of it first.
    for (auto* k : knobs())
        k->setLookAndFeel (nullptr);
}

ArpSettings ArpDialog::currentSettings() const
{
    // Starting from a copy of settings carries the segment choices and the seed along; only the
    // four knob values are filled in. The percentages become fractions, so a gate of 80 gives 0.8
    // and the swing ends at 0.66. The rate is the plain step length, and rateType travels beside
    // it unapplied.
    const int rateIndex = std::clamp (static_cast<int> (rateKnob.getValue()), 0, 6);
    ArpSettings out = settings;
    out.rateBeats = arpRateBeats (rateIndex, barBeats);
    out.gate = gateKnob.getValue() / 100.0;
    out.glide = glideKnob.getValue() / 100.0;
    out.swing = swingKnob.getValue() / 100.0;
    return out;
}

void ArpDialog::updatePreview()
{
    const int rateIndex = std::clamp (static_cast<int> (rateKnob.getValue()), 0, 6);
    // The labels are set silently because they only mirror the knobs.
    rateValueLabel.setText (arpRateText (rateIndex), juce::dontSendNotification);
    gateValueLabel.setText (percentText (gateKnob), juce::dontSendNotification);
    glideValueLabel.setText (percentText (glideKnob), juce::dontSendNotification);
    swingValueLabel.setText (percentText (swingKnob), juce::dontSendNotification);

    // The arpeggio is always generated from heldNotes and never from an earlier result, so
    // repeated changes do not build on each other.
    auto notes = generateArpeggio (heldNotes, currentSettings());
    if (onPreview)
        onPreview (std::move (notes));
}

// ---- layout ------------------------------------------------------------------------------

void ArpDialog::resized()
{
    // Everything is stacked from the top by adding up scaled heights, and the panel's own height
    // comes out at the end. At scale 1 the dividers fall at 158, 200, 242 and 286, the buttons
    // start at 296 and the height is 342.
    const float s = getUiScaleFactor();
    const int W = getWidth();
    const int K = units (68, s), top = units (54, s);
    auto allKnobs = knobs();
    juce::Label* nameLabels[] = { &rateNameLabel, &gateNameLabel, &glideNameLabel, &swingNameLabel };
    juce::Label* valueLabels[] = { &rateValueLabel, &gateValueLabel, &glideValueLabel, &swingValueLabel };
    for (int i = 0; i < 4; ++i)
    {
        // Each knob is centred in its quarter of the width: at 400 wide the second centre is 50 +
        // 100 = 150, and a 68-pixel knob starts at 116.
        const int x = W / 8 + i * (W / 4) - K / 2;
        allKnobs[static_cast<size_t> (i)]->setBounds (x, top, K, K);
        nameLabels[i]->setBounds (x - 10, top + K + 2, K + 20, units (16, s));
        valueLabels[i]->setBounds (x - 10, top + K + units (16, s), K + 20, units (14, s));
    }

    const int rowH = units (26, s), captionW = units (55, s), margin = units (12, s), gap = units (10, s);
    const int leftX0 = margin, leftX1 = W / 2 - gap / 2, rightX0 = W / 2 + gap / 2, rightX1 = W - margin;
    // Places one row: stores the caption's rectangle and splits the rest, up to x1, into count
    // segments. The rectangles it returns are the ones used for both painting and hit testing.
    auto row = [&] (int x0, int x1, int y, int count, juce::Rectangle<float>& caption) {
        caption = { static_cast<float> (x0), static_cast<float> (y), static_cast<float> (captionW), static_cast<float> (rowH) };
        return splitSegments (static_cast<float> (x0 + captionW) + 4.0f * s, static_cast<float> (x1), static_cast<float> (y),
                              static_cast<float> (rowH), count);
    };

    doubleDividerY[0] = K + top + units (36, s);
    int y = doubleDividerY[0] + units (8, s);
    typeSegments = row (leftX0, leftX1, y, 3, typeCaption);
    velSegments = row (rightX0, rightX1, y, 3, velCaption);
    doubleDividerY[1] = y + rowH + units (8, s);
    y = doubleDividerY[1] + units (8, s);
    patternSegments = row (leftX0, rightX1, y, 6, patternCaption);
    singleDividerY = y + rowH + units (8, s);
    y = singleDividerY + units (8, s);
    exprSegments = row (leftX0, leftX1, y, 4, exprCaption);
    octSegments = row (rightX0, rightX1, y, 4, octCaption);
    doubleDividerY[2] = y + rowH + units (10, s);

    const int buttonY = doubleDividerY[2] + units (10, s);
    const int bw = units (100, s), bh = units (34, s);
    // The buttons are placed from the right edge: at scale 1 Apply starts at W - 218 and Cancel at
    // W - 112, leaving 6 pixels between them.
    applyButton.setBounds (W - units (6, s) - 2 * bw - margin, buttonY, bw, bh);
    cancelButton.setBounds (W - bw - margin, buttonY, bw, bh);

    const int height = buttonY + bh + units (12, s);
    // Setting the bounds calls resized again. The computed height depends on the scale and not on
    // the current height, so the second pass finds them equal and the recursion ends.
    if (height != getHeight())
        setBounds (getX(), getY(), W, height);
}

// ---- painting ----------------------------------------------------------------------------

void ArpDialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const int W = getWidth();
    const auto accent = getTheme().getAccentColour();
    paintGeneratorPanel (g, getLocalBounds().toFloat(), juce::Colour (0xF20E1220), juce::Colour (0xF2060A12), true);

    g.setFont (makeJuraSemiBoldFont (20.0f));
    g.setColour (juce::Colours::white);
    g.drawText ("Arpeggiate", 12, units (4, s), W - 24, units (26, s), juce::Justification::centredLeft, true);
    paintDotGrip (g, { W - units (36, s), W - units (28, s), W - units (20, s) }, { units (12, s), units (18, s) },
                  static_cast<float> (units (3, s)));
    g.setFont (makeJuraMediumFont (11.0f));
    g.setColour (accent);
    g.drawText ("Select notes to arpeggiate  |  Live preview", 12, units (32, s), W - 24, units (14, s),
                juce::Justification::centredLeft, true);

    const int x0 = units (12, s), x1 = W - units (12, s);
    // A divider still at -1 has not been laid out yet and is skipped.
    for (const int y : doubleDividerY)
        if (y >= 0)
            paintDoubleDivider (g, y, x0, x1, accent);
    // A panel of 24 pixels or less has no room between the margins for the line.
    if (W - 12 > 12)
    {
        g.setColour (juce::Colour (0x1AFFFFFF));
        g.fillRect (12, singleDividerY, W - 24, 1);
    }

    g.setFont (makeJuraMediumFont (13.0f));
    g.setColour (accent);
    g.drawText ("TYPE", typeCaption, juce::Justification::centredLeft, true);
    g.drawText ("PATTERN", patternCaption, juce::Justification::centredLeft, true);
    g.setFont (makeJuraSemiBoldFont (10.5f));
    g.setColour (juce::Colour (0xFF64748B));
    g.drawText ("VEL", velCaption, juce::Justification::centredLeft, true);
    g.drawText ("EXPR", exprCaption, juce::Justification::centredLeft, true);
    g.drawText ("OCT", octCaption, juce::Justification::centredLeft, true);

    // These two rows pass -1 as the hovered index because mouseMove does not track them.
    paintSegmentRow (g, typeSegments, typeLabels(), settings.rateType, -1, upperLook (SegmentFill::soft), accent);
    paintSegmentRow (g, patternSegments, patternLabels(), settings.pattern, -1, upperLook (SegmentFill::solid), accent);
    const auto lower = lowerLook();
    paintSegmentRow (g, velSegments, velLabels(), settings.velocityMode, hoveredVel, lower, accent);
    paintSegmentRow (g, exprSegments, exprLabels(), settings.exprMode, hoveredExpr, lower, accent);
    // Octaves count from 1 and segments from 0, hence the subtraction here and the matching
    // addition in mouseDown.
    paintSegmentRow (g, octSegments, octLabels(), settings.octaves - 1, hoveredOct, lower, accent);
}

// ---- mouse -------------------------------------------------------------------------------

void ArpDialog::mouseDown (const juce::MouseEvent& e)
{
    // The top strip acts as the title bar. The limit must agree with the one in mouseMove, so that
    // the hand cursor shows exactly where a drag can begin.
    if (e.y < 34)
    {
        dragging = true;
        dragger.startDraggingComponent (this, e);
    }
    const auto p = e.position;
    // The choice is stored before updatePreview runs, because currentSettings reads it from there.
    auto choose = [this] (std::int32_t& member, int value) {
        member = value;
        repaint();
        updatePreview();
    };
    if (const int i = hitSegment (typeSegments, p); i >= 0)
        choose (settings.rateType, i);
    else if (const int j = hitSegment (patternSegments, p); j >= 0)
    {
        // Each press on Rand draws a new seed, even if that pattern is already selected, so
        // pressing again asks for another variation. Knob and other segment changes keep the seed.
        // It has to be set before choose, which generates the notes.
        if (j == ArpPatternRandom)
            settings.seed = static_cast<std::uint32_t> (juce::Random::getSystemRandom().nextInt());
        choose (settings.pattern, j);
    }
    else if (const int k = hitSegment (velSegments, p); k >= 0)
        choose (settings.velocityMode, k);
    else if (const int m = hitSegment (exprSegments, p); m >= 0)
        choose (settings.exprMode, m);
    else if (const int o = hitSegment (octSegments, p); o >= 0)
        choose (settings.octaves, o + 1);
}

void ArpDialog::mouseDrag (const juce::MouseEvent& e)
{
    // Only a press in the top strip sets the flag, so dragging from a segment does not move the
    // panel. No constrainer is given, so the movement is not limited here.
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void ArpDialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void ArpDialog::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (e.y <= 33 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    const int vel = hitSegment (velSegments, e.position), expr = hitSegment (exprSegments, e.position),
              oct = hitSegment (octSegments, e.position);
    // Repainting only when the hovered segment changes keeps ordinary mouse movement from
    // redrawing the whole panel.
    if (vel != hoveredVel || expr != hoveredExpr || oct != hoveredOct)
    {
        hoveredVel = vel, hoveredExpr = expr, hoveredOct = oct;
        repaint();
    }
}

} // namespace tq
