// The Ramp Generator panel: children, control actions, layout, painting and the painted
// controls' mouse.

#include "tools/dialogs/RampDialog.h"
#include "tools/dialogs/SegmentedPanel.h"

#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "model/PointConversion.h"
#include "model/xml/XmlValues.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Cuts toward zero, so 28 at scale 1.25 gives 35 and 2 gives 2. A sum of such lengths can
// therefore differ by a few pixels from the scaled sum.
int units (float u, float s)
{
    return static_cast<int> (u * s);
}

// The polylines drawn on the five shape buttons, as for "Start".
const std::array<std::array<juce::Point<float>, 5>, 5>& shapeIcons()
{
    // x runs from 0 to 1 along the ramp and each line ends at y 0. refreshShapeIcons mirrors x for
    // "End", so only one set is kept.
    static const std::array<std::array<juce::Point<float>, 5>, 5> icons { {
        { { { 0.0f, -1.0f }, { 0.25f, -0.75f }, { 0.5f, -0.5f }, { 0.75f, -0.25f }, { 1.0f, 0.0f } } },
        { { { 0.0f, 1.0f }, { 0.25f, 0.75f }, { 0.5f, 0.5f }, { 0.75f, 0.25f }, { 1.0f, 0.0f } } },
        { { { 0.0f, -1.0f }, { 0.25f, -0.95f }, { 0.5f, -0.5f }, { 0.75f, -0.05f }, { 1.0f, 0.0f } } },
        { { { 0.0f, -1.0f }, { 0.25f, -0.9f }, { 0.5f, -0.7f }, { 0.75f, -0.3f }, { 1.0f, 0.0f } } },
        { { { 0.0f, -1.0f }, { 0.25f, -0.3f }, { 0.5f, -0.1f }, { 0.75f, -0.02f }, { 1.0f, 0.0f } } },
    } };
    return icons;
}

// Segment 0 is FREE; segment j above 0 names kTimePresets[j - 1], so the two lists must stay in
// the same order.
const char* const kTimeNames[] = { "FREE", "1/16", "1/8", "1/4", "1/2", "1", "2" };

bool inside (const juce::Rectangle<float>& r, juce::Point<float> p)
{
    // The left and top edges count, the right and bottom do not, so neighbouring segments never
    // both claim a point. An empty rectangle contains nothing, which is what makes a cleared
    // reseedBox dead to clicks.
    return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
}

void styleCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeJuraSemiBoldFont (13.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (0xFF94A3B8));
    label.setJustificationType (juce::Justification::centredLeft);
    // Clicks on a caption go through to the panel beneath.
    label.setInterceptsMouseClicks (false, false);
}

void styleReadout (juce::Label& label, bool editable)
{
    label.setFont (makeJuraMediumFont (14.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (0xFFE2E8F0));
    label.setJustificationType (juce::Justification::centredRight);
    if (editable)
    {
        // One click or a double click opens the editor, and losing focus keeps what was typed
        // instead of dropping it.
        label.setEditable (true, true, false);
        label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xFF3A3A48));
        label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xFF0F0F14));
        label.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xFFA0AEC0));
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0F0F14));
        label.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFA0AEC0));
    }
    else
    {
        label.setInterceptsMouseClicks (false, false);
    }
}

// A rectangle with only the chosen outer corners rounded.
juce::Path segmentPath (juce::Rectangle<float> r, float corner, bool roundLeft, bool roundRight)
{
    juce::Path p;
    // The flags go top left, top right, bottom left, bottom right, so giving the pair twice rounds
    // a whole side.
    p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner, roundLeft, roundRight,
                           roundLeft, roundRight);
    return p;
}

// The DEPTH readout: half the span, one decimal.
juce::String depthText (double depth)
{
    // A depth of 7 reads 3.5 after the sign; onDepthTyped doubles the number to get back.
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String (depth / 2.0, 1);
}

juce::Colour brightened (juce::Colour c)
{
    // Divides each channel's distance from 255 by 1.2: 100 is 155 away, 155 / 1.2 is cut to 129,
    // and the result is 126. A full channel stays at 255.
    const auto up = [] (juce::uint8 v) { return static_cast<juce::uint8> (255 - static_cast<int> ((255 - v) / 1.2f)); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

} // namespace

CCPointList rampShapeToCanvas (const PitchPointList& list)
{
    CCPointList out;
    out.reserve (list.size());
    // The fields are filled by position: time, value, incoming handle, outgoing handle, broken
    // flag. A changed field order in the canvas point would mix them up without an error, as most
    // are plain numbers.
    for (const auto& p : list)
        out.push_back ({ p.t, p.p, p.hix, p.hiy, p.hox, p.hoy, p.broken });
    return out;
}

PitchPointList rampShapeFromCanvas (const CCPointList& list)
{
    return pitchPointsFromCC (list);
}

RampDialog::RampDialog()
{
    // The seed stays in the settings until Reseed replaces it, so successive previews are built
    // from the same seed.
    ramp.randomSeed = juce::Random::getSystemRandom().nextInt();

    shapeCanvas.gridColumns = 8;
    shapeCanvas.gridRows = 4;
    // The first shape is loaded before onChange is set, so loading it sends no preview. Preset 1
    // belongs to button 0, which is marked as selected below.
    shapeCanvas.setPoints (rampShapeToCanvas (rampPresetShape (1)));
    shapeCanvas.onChange = [this] {
        // While a shape is loaded or mirrored by code, changes on the canvas stay quiet; the
        // method doing it sends one preview when it is done.
        if (! loadingShape)
            firePreview();
    };
    addAndMakeVisible (shapeCanvas);

    for (int k = 0; k < 5; ++k)
    {
        auto& button = shapeButtons[static_cast<size_t> (k)];
        button.onClick = [this, k] { selectShape (k); };
        addAndMakeVisible (button);
    }
    shapeButtons[0].selected = true;
    refreshShapeIcons();

    styleCaption (depthCaption, "DEPTH");
    styleCaption (timeCaption, "TIME");
    styleReadout (depthReadout, true);
    styleReadout (timeReadout, false);
    depthReadout.onTextChange = [this] { onDepthTyped(); };
    for (auto* label : { &depthCaption, &depthReadout, &timeCaption, &timeReadout })
        addAndMakeVisible (*label);

    for (auto* slider : { &depthSlider, &timeSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setLookAndFeel (&sliderLook);
        addAndMakeVisible (*slider);
    }
    // The slider holds the full span, 1 to 48 in steps of 0.5, while the readout shows half of it.
    depthSlider.setRange (1.0, 48.0, 0.5);
    depthSlider.onValueChange = [this] { onDepthChanged(); };
    // The notification arrives later from the message loop, after the constructor has returned,
    // and then onDepthChanged sets the grid rows and sends a preview. The readout is filled
    // directly below so that it need not wait.
    depthSlider.setValue (7.0, juce::sendNotificationAsync);
    depthReadout.setText (depthText (depthSlider.getValue()), juce::dontSendNotification);

    timeSlider.setRange (0.0625, 4.0, 0.0625);
    // A turn of the wheel would otherwise run the handler below and switch the time to FREE.
    timeSlider.setScrollWheelEnabled (false);
    // Set silently and before the handler exists, because the handler marks the time as free.
    timeSlider.setValue (ramp.rampTime, juce::dontSendNotification);
    timeSlider.onValueChange = [this] {
        freeTime = true;
        ramp.rampTime = timeSlider.getValue();
        updateTimeLabel();
        firePreview();
    };
    updateTimeLabel();

    addApplyCancelButtons (*this, applyButton, cancelButton, onApply, onCancel);
}

RampDialog::~RampDialog()
{
    // A look-and-feel must outlive the components that use it, so the sliders let go of the shared
    // one here, whatever order the members are destroyed in.
    depthSlider.setLookAndFeel (nullptr);
    timeSlider.setLookAndFeel (nullptr);
}

// ---- settings and preview ----------------------------------------------------------------

RampSettings RampDialog::getSettings() const
{
    // Depth and shape are read from the slider and the canvas at this moment; the other settings
    // come from ramp. Code that needs the current state should call this and not read ramp alone.
    auto settings = ramp;
    settings.depth = depthSlider.getValue();
    settings.shape = rampShapeFromCanvas (shapeCanvas.points);
    return settings;
}

PitchPointList RampDialog::buildRampPoints (double length, double base) const
{
    // The namespace is needed: inside the class the plain name finds this two-argument member and
    // hides the free function.
    return tq::buildRampPoints (getSettings(), length, base);
}

void RampDialog::firePreview()
{
    if (onPreview)
        onPreview (buildRampPoints (noteLength, baseValue));
}

void RampDialog::updateTimeLabel()
{
    // The repaint is for the painted time segments, whose highlight depends on the same time.
    timeReadout.setText (formatRampTime (ramp.rampTime, tempoBpm), juce::dontSendNotification);
    repaint();
}

void RampDialog::onDepthChanged()
{
    const double depth = depthSlider.getValue();
    // Two grid rows per whole step of depth, from 2 to 24. Depth 7 gives 14 rows and 7.5 rounds to
    // 8 and gives 16; from 11.5 up the limit of 24 holds.
    shapeCanvas.gridRows = std::clamp (2 * std::max (1, static_cast<int> (std::lround (depth))), 2, 24);
    shapeCanvas.repaint();
    depthReadout.setText (depthText (depth), juce::dontSendNotification);
    firePreview();
}

void RampDialog::onDepthTyped()
{
    // Dropping everything but digits and dots lets the sign of the readout stay in the typed text.
    // 3.5 becomes a depth of 7; text without digits or dots becomes 0, which the range check turns
    // down. Numbers from 0.5 to 24 pass.
    const auto digits = depthReadout.getText().retainCharacters ("0123456789.");
    const double depth = digits.isEmpty() ? 0.0 : xmlvalues::parseDouble (digits, xmlvalues::NonFinite::kept) * 2.0;
    if (depth < 1.0 || depth > 48.0)
        return;
    // The slider snaps to its step of 0.5. With the slider at 7, a typed 3.6 means 7.2, which
    // snaps back to 7, so onDepthChanged does not run and the field would go on showing 3.6.
    const double before = depthSlider.getValue();
    depthSlider.setValue (depth, juce::sendNotificationSync);
    // an unchanged value notifies nobody, so the readout is rewritten here
    if (depthSlider.getValue() == before)
        depthReadout.setText (depthText (before), juce::dontSendNotification);
}

void RampDialog::selectShape (int k)
{
    // Loading and mirroring may change the canvas twice; with the flag up, one click gives just
    // the one preview at the end.
    loadingShape = true;
    shapeCanvas.setPoints (rampShapeToCanvas (rampPresetShape (k + 1)));
    // Presets are loaded in their "Start" form and have to be mirrored in time when the ramp sits
    // at the end.
    if (ramp.atEnd)
        shapeCanvas.flipTime();
    loadingShape = false;
    for (int i = 0; i < 5; ++i)
    {
        shapeButtons[static_cast<size_t> (i)].selected = i == k;
        shapeButtons[static_cast<size_t> (i)].repaint();
    }
    firePreview();
}

void RampDialog::refreshShapeIcons()
{
    const auto& icons = shapeIcons();
    for (size_t k = 0; k < shapeButtons.size(); ++k)
    {
        auto& icon = shapeButtons[k].icon;
        icon.clear();
        for (const auto& p : icons[k])
            icon.push_back ({ ramp.atEnd ? 1.0f - p.x : p.x, p.y });
        shapeButtons[k].repaint();
    }
}

void RampDialog::setAtEnd (bool end)
{
    ramp.atEnd = end;
    loadingShape = true;
    // Mirrors whatever is on the canvas, so curves edited by hand survive the switch. A call with
    // the side already in use would mirror the curve wrongly, which is why mouseDown checks
    // ramp.atEnd first.
    shapeCanvas.flipTime();
    loadingShape = false;
    refreshShapeIcons();
    firePreview();
    repaint();
}

int RampDialog::selectedTimeSegment() const
{
    // The free flag comes first, so a slider that stops exactly on a preset's time still shows
    // FREE.
    if (freeTime)
        return 0;
    // Finds the preset within 0.001 of the current time and adds 1, as segment 0 is FREE. Without
    // a match the result is -1 and no segment is lit.
    for (size_t j = 0; j < kTimePresets.size(); ++j)
        if (std::abs (kTimePresets[j] - ramp.rampTime) <= 0.001)
            return static_cast<int> (j) + 1;
    return -1;
}

// ---- layout ------------------------------------------------------------------------------

juce::String RampDialog::shortcutHintText() const
{
    return getToolRegistry().quickApplyText (quickRamp);
}

RampDialog::HeaderLayout RampDialog::headerLayout() const
{
    // Both resized and paint call this, so the drag zone and the controls below always fit the
    // text as it is drawn. It depends on the width but not on the height.
    const float s = getUiScaleFactor();
    const float W = static_cast<float> (getWidth());
    const auto titleFont = makeJuraSemiBoldFont (20.0f);
    const auto hintFont = makeJuraMediumFont (11.0f);
    const auto helpFont = makeJuraMediumFont (11.0f);
    // At least one pixel, even while the panel has no width yet.
    const float m = std::max (1.0f, W - 28.0f * s);
    const float th = titleFont.getHeight(), hh = hintFont.getHeight();
    const float titleWidth = titleFont.getStringWidthFloat ("Ramp Generator");

    HeaderLayout h;
    h.title = { 14.0f * s, 8.0f * s, m, th };
    // The room for the hint beside the title, leaving 44 units at the right. At scale 1 with a
    // width of 400 and a title of 150: 400 - 176 - 44 = 180. A wider hint gets a line of its own.
    const float r = W - (titleWidth + 14.0f * s + 12.0f * s) - 44.0f * s;
    float y1 = 0.0f;
    if (hintFont.getStringWidthFloat (shortcutHintText()) <= r && r > 0.0f)
    {
        h.hint = { titleWidth + 26.0f * s, 8.0f * s + (th - hh) / 2.0f, r, hh };
        // The bottom of the title here, the bottom of the hint in the other case; the help line
        // starts 4 units below either.
        y1 = th + 8.0f * s;
    }
    else
    {
        h.hint = { 14.0f * s, th + 12.0f * s, m, hh };
        y1 = h.hint.getBottom();
    }
    h.help = { 14.0f * s, y1 + 4.0f * s, m, helpFont.getHeight() };
    // Dragging ends 2 units below the help line, above the first controls, which start 8 units
    // below it.
    h.dragZoneHeight = h.help.getBottom() + 2.0f * s;
    h.bottom = h.help.getBottom() + 8.0f * s;
    return h;
}

void RampDialog::resized()
{
    const float s = getUiScaleFactor();
    const int W = getWidth();
    const auto header = headerLayout();
    dragZoneHeight = header.dragZoneHeight;
    // Rounded up so the controls never reach into the last fraction of a pixel of the header.
    const int hb = static_cast<int> (std::ceil (header.bottom));
    const int u2 = units (2, s), u6 = units (6, s), u8 = units (8, s), u10 = units (10, s), u12 = units (12, s),
              u24 = units (24, s), u28 = units (28, s), u30 = units (30, s), u60 = units (60, s), u80 = units (80, s),
              u200 = units (200, s);

    const auto segmentFont = makeJuraSemiBoldFont (13.0f);
    const float startW = std::max (segmentFont.getStringWidthFloat ("Start") + 22.0f * s, 55.0f * s);
    const float endW = std::max (segmentFont.getStringWidthFloat ("End") + 22.0f * s, 48.0f * s);
    const float segY = static_cast<float> (hb) + s, segH = static_cast<float> (u28) - 2.0f * s;
    startSegment = { static_cast<float> (u12), segY, startW, segH };
    endSegment = { static_cast<float> (u12) + startW, segY, endW, segH };

    const int x0 = static_cast<int> (std::ceil (static_cast<float> (u12) + startW + endW)) + u12;
    const int g = static_cast<int> (4.0f * s);
    // Five buttons and four gaps fill the row from x0 to the right margin. At scale 1 with W 400
    // and x0 127: (12 + 376 - 16 - 127) / 5 = 49, and the last button ends at 388, 12 from the
    // edge.
    const int bw = (u12 + (W - u24) - 4 * g - x0) / 5;
    for (int k = 0; k < 5; ++k)
        shapeButtons[static_cast<size_t> (k)].setBounds (x0 + k * (bw + g), hb, std::max (0, bw), u28);

    shapeCanvas.setBounds (u12, hb + u28 + u6, W - u24, u200);

    const int depthY = hb + u28 + u200 + u6 + u10;
    const float captionWidth = 10.0f * s + std::max (segmentFont.getStringWidthFloat ("TIME"),
                                                     segmentFont.getStringWidthFloat ("DEPTH"));
    // The wider of the two captions sets one column, so both sliders start at the same x.
    const int D = static_cast<int> (std::ceil (captionWidth));
    // What is left after the margins, the caption, the readout and a gap of 8. At scale 1 with W
    // 400 and D 55: 376 - 8 - 60 - 55 = 253.
    const int sliderW = (W - u24) - u8 - u60 - D;
    depthCaption.setBounds (u12, depthY, D, u28);
    depthSlider.setBounds (u12 + D, depthY, sliderW, u28);
    depthReadout.setBounds (W - u12 - u60, depthY, u60, u28);

    const int timeY = hb + 2 * (u28 + u6) + units (210, s);
    timeCaption.setBounds (u12, timeY, D, u28);
    timeReadout.setBounds (W - u12 - u60, timeY, u60, u28);
    const float segX = static_cast<float> (u12 + D), segW = static_cast<float> (sliderW);
    // FREE takes 19 percent and the six presets share the rest equally: a width of 300 gives 57
    // and six times 40.5.
    const float freeW = segW * 0.19f, presetW = (segW - freeW) / 6.0f;
    const float timeSegY = static_cast<float> (timeY) + 2.0f * s, timeSegH = static_cast<float> (u28) - 4.0f * s;
    timeSegments[0] = { segX, timeSegY, freeW, timeSegH };
    for (int j = 1; j < 7; ++j)
        timeSegments[static_cast<size_t> (j)] = { segX + freeW + static_cast<float> (j - 1) * presetW, timeSegY, presetW, timeSegH };

    const int timeSliderY = timeY + u28 + u2;
    timeSlider.setBounds (u12 + D, timeSliderY, sliderW, u28);
    separatorY = timeSliderY + u28 + u6;

    const int buttonY = separatorY + u10;
    applyButton.setBounds (W - u12 - u80, buttonY, u80, u30);
    const int cancelX = W - u12 - 2 * u80 - u6;
    cancelButton.setBounds (cancelX, buttonY, u80, u30);

    const auto toggleFont = makeJuraMediumFont (12.0f);
    const float boxY = static_cast<float> (buttonY) + 3.0f * s, boxH = static_cast<float> (u30) - 6.0f * s;
    // The 31 units around the text are 7 before the tick box, 11 for the box, 6 after it and 7 at
    // the right end. paintToggle uses the same insets, so both must change together.
    extendBox = { static_cast<float> (u12), boxY, toggleFont.getStringWidthFloat ("Extend MIDI") + 31.0f * s, boxH };
    randomBox = { extendBox.getRight() + 6.0f * s, boxY, toggleFont.getStringWidthFloat ("Rand. depth") + 31.0f * s, boxH };
    // Cleared first, then set only if random depth is on and the box ends at least 6 units before
    // Cancel. An empty box is neither painted nor clickable.
    reseedBox = {};
    if (ramp.randomDepth)
    {
        const juce::Rectangle<float> r { randomBox.getRight() + 6.0f * s, boxY,
                                         toggleFont.getStringWidthFloat ("Reseed") + 14.0f * s, boxH };
        if (r.getRight() <= static_cast<float> (cancelX) - 6.0f * s)
            reseedBox = r;
    }

    const int height = buttonY + u30 + u10;
    // The content decides the height. setSize brings another pass through here, which ends because
    // no position depends on the height, so it computes the same value and finds it already set.
    if (height != getHeight())
        setSize (W, height);
}

// ---- painting ----------------------------------------------------------------------------

void RampDialog::paintSwitch (juce::Graphics& g, float s) const
{
    const auto both = startSegment.getUnion (endSegment);
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x55)));
    g.fillRoundedRectangle (both.getX() + 0.5f, both.getY() + 3.0f, both.getWidth() - 1.0f, both.getHeight(), 3.5f);

    const auto accent = getTheme().getAccentColour();
    const auto font = makeJuraSemiBoldFont (13.0f);
    for (int i = 0; i < 2; ++i)
    {
        const auto r = i == 0 ? startSegment : endSegment;
        // Segment 1 is "End", so exactly one of the two is chosen.
        const bool chosen = (i == 1) == ramp.atEnd;
        const auto path = segmentPath (r, std::min (r.getHeight() / 2.0f, 2.5f), i == 0, i == 1);
        if (chosen)
        {
            // The factors are about 1/1.1 and 1/1.4, the ones used for the time segments, so
            // chosen segments in both rows look alike.
            g.setGradientFill (juce::ColourGradient (scaleColourChannels (accent, 0.909f), 0.0f, r.getY(),
                                                     scaleColourChannels (accent, 0.714f), 0.0f, r.getBottom(), false));
            g.fillPath (path);
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.fillRect (r.getX() + 2.0f, r.getY(), r.getWidth() - 4.0f, 1.5f);
            g.setColour (scaleColourChannels (accent, 2.0f / 3.0f));
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, r.getY(), juce::Colour (0xF0040810), 0.0f,
                                                     r.getBottom(), false));
            g.fillPath (path);
            g.setColour (juce::Colour (0x15FFFFFF));
            g.fillRect (r.getX() + 2.0f, r.getY(), r.getWidth() - 4.0f, 1.0f);
            g.setColour (juce::Colour (0xFF475569));
        }
        g.strokePath (path, juce::PathStrokeType (0.8f * s));
        g.setFont (font);
        const auto text = i == 0 ? "Start" : "End";
        // The text is drawn twice, first dark and one pixel lower as a shadow; in the other order
        // the shadow would cover the letters.
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x66)));
        g.drawText (text, r.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (chosen ? juce::Colours::white : juce::Colour (0xFF94A3B8));
        g.drawText (text, r, juce::Justification::centred, false);
    }
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x80)));
    // Drawn after both segments, so neither outline covers the seam.
    g.drawLine (endSegment.getX(), endSegment.getY() + 2.0f, endSegment.getX(), endSegment.getBottom() - 2.0f, 1.0f);
}

void RampDialog::paintTimeSegments (juce::Graphics& g, float s) const
{
    const auto row = timeSegments[0].getUnion (timeSegments[6]);
    // The row is empty until resized has laid it out.
    if (row.isEmpty())
        return;
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x55)));
    g.fillRoundedRectangle (row.getX() + 0.5f, row.getY() + 3.0f, row.getWidth() - 1.0f, row.getHeight(), 3.5f);

    const auto accent = getTheme().getAccentColour();
    const int chosen = selectedTimeSegment();
    const auto font = makeJuraSemiBoldFont (12.0f);
    // A whole number of pixels and never less than one: a scale of 1.6 gives 2, and 0.4 rounds to
    // 0 and is raised to 1.
    const float shadowDrop = static_cast<float> (std::max (1, static_cast<int> (std::lround (s))));
    for (int j = 0; j < 7; ++j)
    {
        const auto r = timeSegments[static_cast<size_t> (j)];
        const bool on = j == chosen;
        const auto path = segmentPath (r, 2.5f, j == 0, j == 6);
        if (on)
        {
            g.setGradientFill (juce::ColourGradient (scaleColourChannels (accent, 1.0f / 1.1f), 0.0f, r.getY(),
                                                     scaleColourChannels (accent, 1.0f / 1.4f), 0.0f, r.getBottom(), false));
            g.fillPath (path);
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.fillRect (r.getX() + 1.0f, r.getY(), r.getWidth() - 2.0f, 1.5f);
            g.setColour (scaleColourChannels (accent, 1.0f / 1.5f));
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, r.getY(), juce::Colour (0xF0040810), 0.0f,
                                                     r.getBottom(), false));
            g.fillPath (path);
            g.setColour (juce::Colour (0xFF475569));
        }
        g.strokePath (path, juce::PathStrokeType (0.8f * s));
        if (j > 0)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawLine (r.getX(), r.getY() + 2.0f, r.getX(), r.getBottom() - 2.0f, 1.0f);
        }
        g.setFont (font);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x66)));
        g.drawText (kTimeNames[j], r.translated (0.0f, shadowDrop), juce::Justification::centred, false);
        g.setColour (on ? juce::Colours::white : juce::Colour (0xFF94A3B8));
        g.drawText (kTimeNames[j], r, juce::Justification::centred, false);
    }
}

void RampDialog::paintToggle (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool on) const
{
    const auto accent = getTheme().getAccentColour();
    g.setColour (juce::Colour (on ? 0xFF0F1A14 : 0xFF0A0E16));
    g.fillRoundedRectangle (r, 3.0f * getUiScaleFactor());
    g.setColour (on ? accent.withAlpha (static_cast<juce::uint8> (140)) : juce::Colour (0xFF334155));
    const float s = getUiScaleFactor();
    g.drawRoundedRectangle (r.reduced (0.4f * s), 3.0f * s, 0.8f * s);

    const float size = 11.0f * s;
    const juce::Rectangle<float> box { r.getX() + 7.0f * s, r.getCentreY() - size / 2.0f, size, size };
    g.setColour (on ? accent : juce::Colour (0xFF334155));
    g.fillRoundedRectangle (box, 2.0f * s);
    if (on)
    {
        juce::Path tick;
        // The tick's points are fractions of the box, so it grows with the scale.
        tick.startNewSubPath (box.getX() + 0.22f * size, box.getY() + 0.52f * size);
        tick.lineTo (box.getX() + 0.42f * size, box.getY() + 0.72f * size);
        tick.lineTo (box.getX() + 0.78f * size, box.getY() + 0.30f * size);
        // A bright accent gets a dark tick, since a white one would hardly show on it.
        g.setColour (perceivedBrightness (accent) > 0.6f ? juce::Colour (0xFF0F172A) : juce::Colours::white);
        // The line is at least 1.4 pixels thick, which takes over once the box is smaller than 10
        // pixels: at scale 0.8 the box is 8.8 and 0.14 of that is only 1.23.
        g.strokePath (tick, juce::PathStrokeType (std::max (1.4f, 0.14f * size), juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }
    g.setFont (makeJuraMediumFont (12.0f));
    g.setColour (on ? juce::Colours::white : juce::Colour (0xFFA0AEC0));
    // The left inset, the tick box and the gap after it, as counted in the widths in resized.
    const float textX = r.getX() + (7.0f + 11.0f + 6.0f) * s;
    g.drawText (text, juce::Rectangle<float> (textX, r.getY(), std::max (0.0f, r.getRight() - textX), r.getHeight()),
                juce::Justification::centredLeft, false);
}

void RampDialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const float W = static_cast<float> (getWidth());
    const auto b = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220), 0.0f, b.getY(), juce::Colour (0xF2060A12), 0.0f,
                                             b.getBottom(), false));
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (b.reduced (0.5f), 5.0f, s);
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRect (b.getX() + 5.0f, b.getY() + 1.0f, std::max (0.0f, b.getWidth() - 10.0f), 1.0f);

    const auto header = headerLayout();
    g.setFont (makeJuraSemiBoldFont (20.0f));
    g.setColour (juce::Colours::white);
    g.drawText ("Ramp Generator", header.title, juce::Justification::centredLeft, true);
    g.setFont (makeJuraMediumFont (11.0f));
    g.setColour (juce::Colour (0xFF64748B));
    g.drawText (shortcutHintText(), header.hint, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0x40FFFFFF));
    // Six grip dots in three columns and two rows; gx and gy are centres, so half of the 4-unit
    // size comes off each.
    for (const float gx : { W - 44.0f * s, W - 34.0f * s, W - 24.0f * s })
        for (const float gy : { 12.0f * s, 20.0f * s })
            g.fillEllipse (gx - 2.0f * s, gy - 2.0f * s, 4.0f * s, 4.0f * s);

    g.setFont (makeJuraMediumFont (11.0f));
    g.setColour (juce::Colour (0xFF94A3B8));
    g.drawText ("Click: add  |  Right: del  |  Mid: bezier  |  Shift: snap", header.help, juce::Justification::centredLeft,
                true);

    paintSwitch (g, s);
    if (separatorY >= 1)
    {
        g.setColour (juce::Colour (0xFF252530));
        g.fillRect (juce::Rectangle<float> (12.0f * s, static_cast<float> (separatorY), std::max (0.0f, W - 24.0f * s), 1.0f));
    }
    paintTimeSegments (g, s);
    paintToggle (g, extendBox, "Extend MIDI", ramp.extendMidi);
    paintToggle (g, randomBox, "Rand. depth", ramp.randomDepth);

    if (ramp.randomDepth && ! reseedBox.isEmpty())
    {
        const auto accent = getTheme().getAccentColour();
        g.setColour (accent.withAlpha (0.12f));
        g.fillRoundedRectangle (reseedBox, 3.0f);
        g.setColour (accent.withAlpha (0.6f));
        g.drawRoundedRectangle (reseedBox.reduced (0.4f), 3.0f, 0.8f);
        g.setFont (makeJuraMediumFont (12.0f));
        g.setColour (brightened (accent));
        g.drawText ("Reseed", reseedBox, juce::Justification::centred, false);
    }
}

// ---- mouse -------------------------------------------------------------------------------

void RampDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // The header comes first: a press there moves the panel. The canvas, the buttons and the
    // sliders are children and take their own mouse events, so below the header only the painted
    // controls are tested.
    if (p.y < dragZoneHeight)
    {
        dragger.startDraggingComponent (this, e);
        dragging = true;
        return;
    }
    if (! timeSegments[0].isEmpty())
    {
        for (int j = 0; j < 7; ++j)
        {
            if (! inside (timeSegments[static_cast<size_t> (j)], p))
                continue;
            // FREE keeps the current time and only sets the flag; a preset clears the flag and
            // replaces the time.
            freeTime = j == 0;
            if (j > 0)
                ramp.rampTime = kTimePresets[static_cast<size_t> (j - 1)];
            // Silent, because the slider's handler would set freeTime again and turn the chosen
            // preset into FREE.
            timeSlider.setValue (ramp.rampTime, juce::dontSendNotification);
            updateTimeLabel();
            firePreview();
            repaint();
            return;
        }
    }
    if (inside (extendBox, p))
    {
        ramp.extendMidi = ! ramp.extendMidi;
        firePreview();
        repaint();
        return;
    }
    if (inside (randomBox, p))
    {
        ramp.randomDepth = ! ramp.randomDepth;
        // The panel's size may not change, so the layout is run by hand; it adds or clears the
        // Reseed box before the repaint.
        resized();
        firePreview();
        repaint();
        return;
    }
    if (ramp.randomDepth && inside (reseedBox, p))
    {
        // Only the seed changes, so the preview is rebuilt with the shape, depth and time left as
        // they are.
        ramp.randomSeed = juce::Random::getSystemRandom().nextInt();
        firePreview();
        repaint();
        return;
    }
    if (inside (startSegment, p))
    {
        // A press on the side already chosen must do nothing, since setAtEnd mirrors the curve
        // each time it runs.
        if (ramp.atEnd)
            setAtEnd (false);
        return;
    }
    if (inside (endSegment, p) && ! ramp.atEnd)
        setAtEnd (true);
}

void RampDialog::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void RampDialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

} // namespace tq
