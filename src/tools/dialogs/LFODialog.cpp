// The LFO Generator panel: its children, the control actions, the settings it loads and hands
// on, and the preview and readouts. Layout, painting and the painted controls are in
// LFODialogLayout.cpp.

#include "tools/dialogs/LFODialog.h"

#include "app/Theme.h"
#include "tools/library/LibraryPromptsWindow.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"
#include "tools/timing/LfoGeneratorSettings.h"
#include "tools/timing/LfoPresetFile.h"
#include "voice/engine/LfoExpansion.h"

#include <cmath>

namespace tq
{
namespace
{

// The cast drops the fraction, so positive sizes are cut down, not rounded: at a scale of 1.25,
// 430 units give 537.5 and the result is 537.
int scaled (float units)
{
    return static_cast<int> (units * getUiScaleFactor());
}

void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour,
                 juce::Justification justification = juce::Justification::centredLeft)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

// One click opens the editor, and because the last setEditable flag is false, clicking elsewhere
// commits the text instead of discarding it. The commit arrives at the onTextChange handler that
// the constructor sets on each value label.
void styleValueLabel (juce::Label& label)
{
    label.setFont (makeJuraMediumFont (13.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (0xFF4ADE80));
    label.setJustificationType (juce::Justification::centredRight);
    label.setEditable (true, true, false);
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xFF4ADE80));
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xFF1E293B));
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xFF4ADE80));
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF1E293B));
    label.setColour (juce::TextEditor::textColourId, juce::Colour (0xFF4ADE80));
}

// Rounds to one decimal and keeps a trailing zero, so 4 reads "4.0" and 3.96 does too. This
// matches the 0.1 step of both sliders.
juce::String oneDecimal (double v)
{
    return juce::String (v, 1);
}

} // namespace

int getLfoDialogWidth()
{
    return scaled (480.0f);
}

// The fixed rows take their share first and resized gives the canvas what is left: at scale 1 that
// is 194 of these 430 pixels. A new row needs a larger value here or it shrinks the canvas.
int getLfoDialogHeight()
{
    return scaled (430.0f);
}

// A null argument selects the shared prompts window. The pointer is kept but not owned, so an
// object passed in must outlive the panel. The handlers set below capture this, which ties them to
// the panel's lifetime as well.
LFODialog::LFODialog (LibraryPrompts* libraryPrompts)
    : prompts (libraryPrompts != nullptr ? libraryPrompts : &getLibraryPromptsWindow())
{
    const auto accent2 = getTheme().getAccent2Colour();

    presetBox.setTextWhenNothingSelected ("Presets...");
    presetBox.setLookAndFeel (&comboLook);
    presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFF0F0F14));
    presetBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xFFA0AEC0));
    presetBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFF252530));
    presetBox.setColour (juce::ComboBox::buttonColourId, juce::Colour (0xFF0A0F1A));
    presetBox.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xFF555568));
    presetBox.setColour (juce::ComboBox::focusedOutlineColourId, juce::Colour (0xFF3A3A48));
    presetBox.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF0F0F14));
    presetBox.setColour (juce::PopupMenu::textColourId, juce::Colour (0xFFA0AEC0));
    presetBox.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF1E1E28));
    presetBox.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    presetBox.onChange = [this] { applyPreset (presetBox.getSelectedId()); };
    addAndMakeVisible (presetBox);

    const std::pair<GlowButton*, const char*> libraryButtons[] = { { &saveButton, "Save" }, { &savedButton, "Saved" },
                                                                  { &addShapeButton, "+" } };
    for (const auto& [button, text] : libraryButtons)
    {
        button->setText (text);
        button->setAccentColour (juce::Colour (0xFF475569));
        addAndMakeVisible (*button);
    }
    saveButton.onClick = [this] { promptSavePreset(); };
    savedButton.onClick = [this] { showShapeMenu(); };
    addShapeButton.onClick = [this] { saveShape(); };
    refreshPresetList();

    shapeCanvas.tiedEndpoints = true;
    shapeCanvas.gridRows = 4;
    shapeCanvas.onChange = [this] { refreshPreview(); };
    addAndMakeVisible (shapeCanvas);

    // Each handler captures its own index by value, so it still refers to its button after the
    // loop ends. The array holds eight buttons and its index is unchecked, so kLfoShapeCount must
    // not exceed eight; resized also counts on eight.
    for (int i = 0; i < kLfoShapeCount; ++i)
    {
        auto& button = shapeButtons[static_cast<size_t> (i)];
        button.setIconFromCurve (lfoButtonShape (i), false);
        button.onClick = [this, i] {
            shapeCanvas.setPoints (lfoButtonShape (i));
            setSelectedShape (i);
        };
        addAndMakeVisible (button);
    }
    for (int k = 0; k < kLfoEnvelopeCount; ++k)
    {
        auto& button = envelopeButtons[static_cast<size_t> (k)];
        button.setIconFromCurve (lfoButtonEnvelope (k), true);
        // One set of envelope buttons serves two canvases, so the target is chosen at click time
        // from the active tab. On the Shape tab neither branch applies and the click changes
        // nothing.
        button.onClick = [this, k] {
            if (activeTab == 1)
                depthCanvas.setPoints (lfoButtonEnvelope (k));
            else if (activeTab == 2)
                speedCanvas.setPoints (lfoButtonEnvelope (k));
        };
        addAndMakeVisible (button);
    }

    flipVButton.glyph = 'V';
    flipHButton.glyph = 'H';
    nudgeLeftButton.glyph = '<';
    nudgeRightButton.glyph = '>';
    flipVButton.onClick = [this] {
        flipShapeVertically();
        afterShapeEdit();
    };
    flipHButton.onClick = [this] {
        shapeCanvas.flipTime();
        afterShapeEdit();
    };
    // Eight nudges the same way add up to exactly 1.0, since 0.125 has an exact binary form and
    // the steps collect no rounding error.
    nudgeLeftButton.onClick = [this] {
        shapeCanvas.shiftPhase (-0.125);
        afterShapeEdit();
    };
    nudgeRightButton.onClick = [this] {
        shapeCanvas.shiftPhase (0.125);
        afterShapeEdit();
    };
    for (auto* b : { &flipVButton, &flipHButton, &nudgeLeftButton, &nudgeRightButton })
        addAndMakeVisible (*b);

    styleLabel (nudgeLabel, "Nudge:", makeJuraMediumFont (10.0f), juce::Colour (0xFF94A3B8), juce::Justification::centredRight);
    nudgeLabel.setName ("nudgeLabel");
    styleLabel (flipLabel, "Flip:", makeJuraMediumFont (10.0f), juce::Colour (0xFF94A3B8), juce::Justification::centredRight);
    flipLabel.setName ("flipLabel");
    addAndMakeVisible (nudgeLabel);
    addAndMakeVisible (flipLabel);

    for (auto& button : shapeButtons)
        button.selected = false;
    shapeButtons[0].selected = true;
    selectedShape = 0;

    styleLabel (shapeLabel, "Shape", makeJuraSemiBoldFont (16.0f), juce::Colours::white);
    addAndMakeVisible (shapeLabel);

    cyclesSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    cyclesSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    cyclesSlider.setLookAndFeel (&sliderLook);
    cyclesSlider.setRange (0.1, 1000.0, 0.1);
    // This skew puts 8 cycles at the middle of the track: the factor is about 0.143, and half the
    // travel then maps back to 0.1 + 999.9 * 0.0079, which is 8. On a linear track the low counts
    // would share a few pixels.
    cyclesSlider.setSkewFactor (std::log (0.5) / std::log ((8.0 - 0.1) / (1000.0 - 0.1)));
    // The async notice is delivered from the message loop, after the constructor has set
    // onValueChange, so it still reaches onCyclesChanged. That handler reads the slider afresh, so
    // settings loaded in the meantime are kept, not replaced by 4.
    cyclesSlider.setValue (4.0, juce::sendNotificationAsync);
    cyclesSlider.onValueChange = [this] { onCyclesChanged(); };
    // Letting go of the slider ends any wait started by onCyclesChanged and draws the final value
    // at once.
    cyclesSlider.onDragEnd = [this] {
        stopTimer();
        refreshPreview();
    };
    addAndMakeVisible (cyclesSlider);

    styleLabel (cyclesLabel, "Cycles", makeJuraSemiBoldFont (16.0f), juce::Colours::white);
    addAndMakeVisible (cyclesLabel);
    styleValueLabel (cyclesValueLabel);
    cyclesValueLabel.onTextChange = [this] { onCyclesTyped(); };
    addAndMakeVisible (cyclesValueLabel);

    speedCanvas.minValue = 0.0;
    speedCanvas.maxValue = 1.0;
    speedCanvas.topLabel = "1x rate";
    speedCanvas.bottomLabel = "stopped";
    speedCanvas.curveColour = accent2;
    // The flat envelope goes in before onChange is set, so filling the canvas cannot start a
    // preview while the panel is still being built. The depth canvas below keeps the same order.
    speedCanvas.setPoints (flatLfoEnvelope());
    speedCanvas.onChange = [this] {
        updateRateReadout (selectedSpeed());
        refreshPreview();
    };
    // During a drag the readout follows the dragged value passed in, without going through
    // selectedSpeed.
    speedCanvas.onPointDragged = [this] (int, double, double v) { updateRateReadout (v); };
    addAndMakeVisible (speedCanvas);

    styleLabel (speedLabel, "Speed", makeJuraSemiBoldFont (16.0f), accent2);
    addAndMakeVisible (speedLabel);

    styleLabel (rateReadout, {}, makeJuraMediumFont (10.0f), accent2, juce::Justification::centredRight);
    rateReadout.setMinimumHorizontalScale (0.8f);
    // The readout lies on top of the speed canvas, so it has to let clicks through or the points
    // beneath it could not be reached.
    rateReadout.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (rateReadout);

    depthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    depthSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    depthSlider.setLookAndFeel (&sliderLook);
    depthSlider.setRange (0.0, 48.0, 0.1);
    // With a skew of one third the middle of the track is 48 * 0.5^3 = 6 semitones, which leaves
    // half the travel for the small depths.
    depthSlider.setSkewFactor (1.0 / 3.0);
    depthSlider.setValue (2.0, juce::sendNotificationAsync);
    depthSlider.onValueChange = [this] { onDepthChanged(); };
    addAndMakeVisible (depthSlider);

    styleLabel (depthLabel, "Depth (st)", makeJuraSemiBoldFont (16.0f), juce::Colours::white);
    addAndMakeVisible (depthLabel);
    styleValueLabel (depthValueLabel);
    depthValueLabel.setText (oneDecimal (depthSlider.getValue()), juce::dontSendNotification);
    depthValueLabel.onTextChange = [this] { onDepthTyped(); };
    addAndMakeVisible (depthValueLabel);

    depthCanvas.minValue = 0.0;
    depthCanvas.maxValue = 1.0;
    depthCanvas.topLabel = juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) + "1  (full depth)";
    depthCanvas.bottomLabel = juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) + "0";
    depthCanvas.curveColour = juce::Colour (0xFFFBBF24);
    depthCanvas.setPoints (flatLfoEnvelope());
    depthCanvas.onChange = [this] { refreshPreview(); };
    addAndMakeVisible (depthCanvas);

    styleLabel (depthEnvLabel, "Depth Env", makeJuraSemiBoldFont (16.0f), juce::Colour (0xFFFBBF24));
    addAndMakeVisible (depthEnvLabel);

    // Adds each button hidden. Three are shown straight after, while Delete waits for
    // setHasExistingLfo.
    const auto setUpButton = [this] (GlowButton& b, const char* text, juce::uint32 accent, std::function<void()> action) {
        b.setText (text);
        b.setAccentColour (juce::Colour (accent));
        b.onClick = std::move (action);
        addChildComponent (b);
    };
    setUpButton (applyButton, "Apply", 0xFF22C55E, callingWhenSet (onApply));
    applyButton.lit = true;
    setUpButton (bakeButton, "Bake", 0xFFF59E0B, callingWhenSet (onBake));
    setUpButton (deleteButton, "Delete", 0xFF991B1B, callingWhenSet (onDeleteLfo));
    setUpButton (cancelButton, "Cancel", 0xFFEF4444, callingWhenSet (onCancel));
    applyButton.setVisible (true);
    bakeButton.setVisible (true);
    cancelButton.setVisible (true);
}

LFODialog::~LFODialog()
{
    // Stops a pending delayed preview before the members it would use are destroyed.
    stopTimer();
    // sliderLook is declared after both sliders and is therefore destroyed before them. Clearing
    // the pointers here keeps the sliders from referring to a look that no longer exists.
    cyclesSlider.setLookAndFeel (nullptr);
    depthSlider.setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);
}

// ---- the seam --------------------------------------------------------------------------------

void LFODialog::setSpan (double startTime, double startValue, double endTime, double endValue)
{
    setSegment (startTime, startValue, endTime, endValue);
}

// Stores the new ends and previews at once with whatever base curve is held, so a caller that
// changes both should set the base curve first.
void LFODialog::setSegment (double newT0, double newP0, double newT1, double newP1)
{
    t0 = newT0, p0 = newP0, t1 = newT1, p1 = newP1;
    refreshPreview();
}

void LFODialog::setBaseCurveCallback (LfoBaseCurve base)
{
    setBaseCurve (std::move (base));
}

// Only stores the curve; the next refreshPreview uses it. An empty function is allowed and is
// passed on as an empty base.
void LFODialog::setBaseCurve (LfoBaseCurve base)
{
    baseCurve = std::move (base);
}

// Stored for the rate readout and for reading typed cycles. Like setTempo and setEngineCap, it
// does not redraw the readout, which picks the value up at its next update.
void LFODialog::setNoteBeats (double beats)
{
    noteBeats = beats;
}

bool LFODialog::isTied() const
{
    return shapeCanvas.tiedEndpoints;
}

void LFODialog::setNoteCount (int count)
{
    noteCount = count;
    repaint();
}

void LFODialog::setHasExistingLfo (bool existing)
{
    hasExistingLfo = existing;
    deleteButton.setVisible (existing);
    // The button row is centred for three or four buttons, so a change needs a new layout. Before
    // the panel has a size there is nothing to lay out, and the first resized reads the flag
    // anyway.
    if (getWidth() > 0)
        resized();
}

void LFODialog::setTempo (double bpm)
{
    tempoBpm = bpm;
}

void LFODialog::setEngineCap (double hz)
{
    engineCapHz = hz;
}

// Goes back to START and also switches the selector off: it is then neither painted nor clickable,
// and loadSettings turns any stored anchor into 0.
void LFODialog::resetSpeedAnchor()
{
    speedAnchorEnabled = false;
    speedAnchor = 0;
    repaint();
}

// Builds the settings from the controls as they stand, copying the three point lists, so later
// edits do not reach a result already handed out. Cycles and depth come from the sliders, already
// limited to their ranges and 0.1 steps.
NoteLfo LFODialog::getSettings() const
{
    NoteLfo r;
    r.t0 = t0, r.t1 = t1, r.p0 = p0, r.p1 = p1;
    r.ai0 = r.ai1 = -1;
    r.cy = cyclesSlider.getValue();
    r.dp = depthSlider.getValue();
    r.tied = shapeCanvas.tiedEndpoints;
    r.perp = perpMode;
    r.sa = speedAnchor;
    r.xe = false;
    r.SP = shapeCanvas.points;
    r.DP = depthCanvas.points;
    r.EP = speedCanvas.points;
    return r;
}

WaveformCanvas& LFODialog::activeCanvas()
{
    return activeTab == 1 ? depthCanvas : activeTab == 2 ? speedCanvas : shapeCanvas;
}

const WaveformCanvas& LFODialog::activeCanvas() const
{
    // Reuses the choice made by the other overload. That one only picks a member and changes
    // nothing, and the result becomes const again on return.
    return const_cast<LFODialog*> (this)->activeCanvas();
}

WaveformCanvas& LFODialog::canvasFor (LfoCurveTab curve)
{
    return curve == LfoCurveTab::depth ? depthCanvas : curve == LfoCurveTab::speed ? speedCanvas : shapeCanvas;
}

double LFODialog::selectedSpeed() const
{
    const int i = speedCanvas.selectedIndex;
    // The selected index can be -1 or lie past the end of a shorter list, so both bounds are
    // checked before it is used.
    if (i >= 0 && i < static_cast<int> (speedCanvas.points.size()))
        return speedCanvas.points[static_cast<size_t> (i)].v;
    return 1.0;
}

// ---- settings, preview and readouts ------------------------------------------------------

void LFODialog::applyDepthToShapeGrid (double depth)
{
    const int n = lfoDepthSemitones (depth);
    // Once the user has stepped the rows on the Shape tab, depth changes leave the row count
    // alone. The semitone captions below still follow the depth.
    if (! rowsSetByHand)
        shapeCanvas.gridRows = lfoShapeRowsForDepth (depth);
    shapeCanvas.topLabel = "+" + juce::String (n) + " st";
    shapeCanvas.bottomLabel = "-" + juce::String (n) + " st";
    shapeCanvas.repaint();
}

// Sliders and labels are set without notifications and the canvas callbacks are taken off, so the
// preview runs once at the end, on the complete settings, and not on a mixture of old and new
// ones.
void LFODialog::loadSettings (const NoteLfo& r)
{
    t0 = r.t0, t1 = r.t1, p0 = r.p0, p1 = r.p1;
    cyclesSlider.setValue (r.cy, juce::dontSendNotification);
    depthSlider.setValue (r.dp, juce::dontSendNotification);
    cyclesValueLabel.setText (oneDecimal (cyclesSlider.getValue()), juce::dontSendNotification);
    depthValueLabel.setText (oneDecimal (depthSlider.getValue()), juce::dontSendNotification);
    applyDepthToShapeGrid (r.dp);

    auto shapeChange = std::move (shapeCanvas.onChange);
    auto depthChange = std::move (depthCanvas.onChange);
    auto speedChange = std::move (speedCanvas.onChange);
    // A moved-from std::function has no specified content, so each one is cleared explicitly to be
    // sure that it is empty.
    shapeCanvas.onChange = nullptr;
    depthCanvas.onChange = nullptr;
    speedCanvas.onChange = nullptr;

    shapeCanvas.setPoints (r.SP.empty() ? makeDefaultSineShape() : r.SP);
    shapeCanvas.tiedEndpoints = r.tied;
    perpMode = r.perp;
    // Keeps the anchor within the three segments: a stored 5 becomes 2, and -1 becomes 0.
    speedAnchor = speedAnchorEnabled && r.sa >= 0 ? std::min<int> (r.sa, 2) : 0;
    // An empty depth or speed list leaves that canvas as it is, whereas an empty shape list above
    // is replaced by the default sine.
    if (! r.DP.empty())
        depthCanvas.setPoints (r.DP);
    if (! r.EP.empty())
        speedCanvas.setPoints (r.EP);

    // Without these moves later edits on the canvases would no longer reach the preview.
    shapeCanvas.onChange = std::move (shapeChange);
    depthCanvas.onChange = std::move (depthChange);
    speedCanvas.onChange = std::move (speedChange);

    refreshPreview();
    repaint();
}

void LFODialog::refreshPreview()
{
    const double cycles = cyclesSlider.getValue();
    // The speed envelope slows parts of the segment, so the effective count can differ from the
    // slider's. Only the tooltip gets it; the label keeps the slider's number.
    const double effective = integrateSpeedCurve (cycles, speedAnchor, speedCanvas.points).effectiveCycles;
    cyclesValueLabel.setText (oneDecimal (cycles), juce::dontSendNotification);
    cyclesValueLabel.setTooltip (lfoCyclesHint (cycles, effective));

    auto points = expandLfoSegmentToPoints (getSettings(), baseCurve ? baseCurve : LfoBaseCurve {});
    if (onPreview)
        onPreview (std::move (points));
}

void LFODialog::updateRateReadout (double speed)
{
    LfoRateInputs in;
    in.t0 = t0, in.t1 = t1;
    in.noteBeats = noteBeats;
    in.tempoBpm = tempoBpm;
    in.cycles = cyclesSlider.getValue();
    in.speedAnchor = speedAnchor;
    in.speedEnvelope = speedCanvas.points;
    in.engineCapHz = engineCapHz;
    rateReadout.setText (formatLfoRateReadout (in, speed), juce::dontSendNotification);
}

// Any index that matches no button clears the whole row; the callers here use -1 for that. It
// moves the highlight only and leaves the canvas points untouched.
void LFODialog::setSelectedShape (int index)
{
    selectedShape = index;
    for (int i = 0; i < kLfoShapeCount; ++i)
    {
        auto& button = shapeButtons[static_cast<size_t> (i)];
        button.selected = i == index;
        button.repaint();
    }
    repaint();
}

void LFODialog::applyPreset (int id)
{
    // A combo box reports 0 when nothing is selected, for instance after its selection is cleared,
    // and that must not load anything.
    if (id <= 0)
        return;
    loadPreset (id);
    refreshPreview();
}

// ---- control actions ----------------------------------------------------------------------

void LFODialog::afterShapeEdit()
{
    // After a flip or a nudge the canvas need no longer match a stock shape, so no shape button
    // stays lit.
    setSelectedShape (-1);
}

// Negates the values and the vertical handle offsets together, so the bends turn over with their
// points: v 0.6 with hoy 0.2 becomes -0.6 with -0.2. The limit matters if the canvas range is not
// symmetric around zero.
void LFODialog::flipShapeVertically()
{
    for (auto& p : shapeCanvas.points)
    {
        p.v = juce::jlimit (shapeCanvas.minValue, shapeCanvas.maxValue, -p.v);
        p.hiy = -p.hiy;
        p.hoy = -p.hoy;
    }
    shapeCanvas.repaint();
    // The points were edited directly, so the change has to be announced here. Calling an empty
    // std::function would throw, hence the check.
    if (shapeCanvas.onChange)
        shapeCanvas.onChange();
}

void LFODialog::onCyclesChanged()
{
    updateRateReadout (selectedSpeed());
    // Above 150 cycles the preview waits for a pause of 150 ms, because every further change
    // restarts the countdown. At 150 or below it runs on each change, and a wait still pending is
    // dropped first.
    if (cyclesSlider.getValue() > 150.0)
    {
        startTimer (150);
        return;
    }
    stopTimer();
    refreshPreview();
}

void LFODialog::timerCallback()
{
    // JUCE timers repeat until stopped, so this makes the delayed preview fire once.
    stopTimer();
    refreshPreview();
}

void LFODialog::onCyclesTyped()
{
    if (const auto cycles = readTypedCycles (cyclesValueLabel.getText(), t0, t1, noteBeats, tempoBpm))
        cyclesSlider.setValue (*cycles, juce::sendNotificationSync);
    // Runs for accepted and refused text alike, so the label ends on the slider's real value: a
    // reading of 5000 shows as "1000.0", and refused text is replaced by the current count.
    // Staying silent keeps this from calling onCyclesTyped again.
    cyclesValueLabel.setText (oneDecimal (cyclesSlider.getValue()), juce::dontSendNotification);
}

void LFODialog::onDepthChanged()
{
    const double depth = depthSlider.getValue();
    applyDepthToShapeGrid (depth);
    depthValueLabel.setText (oneDecimal (depth), juce::dontSendNotification);
    refreshPreview();
}

// The synchronous notice runs onDepthChanged before setValue returns, and that updates the label,
// the grid captions and the preview when the depth changes.
void LFODialog::onDepthTyped()
{
    // A refused depth keeps its typed text until the next change rewrites it.
    if (const auto depth = readTypedDepth (depthValueLabel.getText()))
        depthSlider.setValue (*depth, juce::sendNotificationSync);
}

} // namespace tq
