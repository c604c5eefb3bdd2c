// The Chop Generator panel: its children, the control actions, the typed values, the rhythm
// list and the preset flows. Layout, painting and the painted controls are in
// ChopDialogLayout.cpp.

#include "tools/dialogs/ChopDialog.h"
#include "ui/WindowMenuOptions.h"

#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "tools/generators/ChopRhythmFile.h"
#include "tools/library/LibraryPopupMenu.h"
#include "tools/library/LibraryPromptsWindow.h"
#include "model/xml/XmlValues.h"

#include <cmath>
#include <cstdlib>

namespace tq
{
namespace
{

void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour,
                 juce::Justification justification = juce::Justification::centredLeft)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

// The trailing x is taken off again by onRateTyped when the text is edited.
juce::String rateText (double rate)
{
    return juce::String (rate, 1) + "x";
}

// Chip lengths in beats, from a quarter to a thirty-second note, and the factors a feel applies to
// them: unchanged, triplet and dotted.
constexpr double kDivisionBeats[] = { 1.0, 0.5, 0.25, 0.125 };
constexpr double kFeelFactors[] = { 1.0, 2.0 / 3.0, 1.5 };

} // namespace

int chopDivisionCount (double noteLengthBeats, int feel, int chip)
{
    // Gives the number of slices of the chosen length that fit the note, rounded to the nearest.
    // For 4 beats, feel 1 and chip 1 a slice lasts 1/3 beat and the count is 12; with feel 2 and
    // chip 0 it is 4 / 1.5, rounded to 3. Out-of-range feel and chip values use the nearest valid
    // one.
    const double f = kFeelFactors[juce::jlimit (0, 2, feel)];
    const double d = kDivisionBeats[juce::jlimit (0, 3, chip)];
    const double n = std::round (noteLengthBeats / (f * d));
    // A result that is infinite or not a number becomes 0, which chopDivisionEnabled turns down.
    if (! std::isfinite (n))
        return 0;
    // Limited before the cast, since converting a double beyond the range of int is undefined.
    return static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, n));
}

// The limits are those of slicesSlider, so an enabled division can be set there unchanged.
bool chopDivisionEnabled (int count)
{
    return count >= 2 && count <= 256;
}

juce::String chopReadoutText (double noteLengthBeats, int slices, double tempoBpm)
{
    // Fewer than 2 slices count as the whole note. With 4 beats, 8 slices and 120 BPM each slice
    // is 0.5 beats, and 0.5 * 60000 / 120 gives 250.0 ms. The tempo is a divisor and must be above
    // zero.
    const double each = noteLengthBeats / (slices < 2 ? 1.0 : static_cast<double> (slices));
    return juce::String (noteLengthBeats, 2) + " beats  |  " + juce::String (slices) + " slices  |  "
           + juce::String (each, 3) + " beats each  |  " + juce::String (each * 60000.0 / tempoBpm, 1) + " ms at "
           + juce::String (tempoBpm, 1) + " BPM";
}

// The panel does not own the prompts object, which has to outlive it. Passing null selects the
// shared prompts window.
ChopDialog::ChopDialog (LibraryPrompts* libraryPrompts)
    : prompts (libraryPrompts != nullptr ? libraryPrompts : &getLibraryPromptsWindow())
{
    const auto& theme = getTheme();
    const auto accent = theme.getAccentColour();

    styleLabel (slicesLabel, "Slices", makeJuraMediumFont (15.0f), juce::Colours::white);
    styleLabel (gapLabel, "Gap", makeJuraMediumFont (15.0f), juce::Colours::white);
    styleLabel (rateLabel, "Rate", makeJuraSemiBoldFont (11.0f), juce::Colour (0xFF94A3B8));
    styleLabel (slicesValue, "4", makeJuraMediumFont (13.0f), accent, juce::Justification::centredRight);
    styleLabel (gapValue, "10%", makeJuraMediumFont (13.0f), accent, juce::Justification::centredRight);
    styleLabel (rateValue, "1.0x", makeJuraSemiBoldFont (11.0f), juce::Colours::white, juce::Justification::centredRight);
    // The slice count opens for editing on a single click, the rate further down only on a double
    // click. In both, losing the focus keeps the typed text.
    slicesValue.setEditable (true, true, false);
    slicesValue.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xFF1E293B));
    slicesValue.setColour (juce::Label::textWhenEditingColourId, accent);
    slicesValue.setColour (juce::Label::outlineWhenEditingColourId, accent);
    slicesValue.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF1E293B));
    slicesValue.setColour (juce::TextEditor::textColourId, accent);
    slicesValue.onTextChange = [this] { onSlicesTyped(); };
    rateValue.setEditable (false, true, false);
    rateValue.onTextChange = [this] { onRateTyped(); };
    for (auto* label : { &slicesLabel, &slicesValue, &gapLabel, &gapValue, &rateLabel, &rateValue })
        addAndMakeVisible (*label);

    for (auto* slider : { &slicesSlider, &gapSlider, &rateSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setLookAndFeel (&sliderLook);
        addAndMakeVisible (*slider);
    }
    slicesSlider.setRange (2.0, 256.0, 1.0);
    // The slider itself is the store for the slice count, read back in getChopSettings, so the
    // callback only refreshes the label and rebuilds the pattern.
    slicesSlider.onValueChange = [this] {
        slicesValue.setText (juce::String (static_cast<int> (slicesSlider.getValue())), juce::dontSendNotification);
        settingsChanged();
    };
    // The initial values are announced asynchronously, so settingsChanged first runs from the
    // message loop, once the whole panel has been built.
    slicesSlider.setValue (4.0, juce::sendNotificationAsync);
    gapSlider.setRange (0.0, 99.0, 1.0);
    gapSlider.onValueChange = [this] {
        gapValue.setText (juce::String (static_cast<int> (gapSlider.getValue())) + "%", juce::dontSendNotification);
        settingsChanged();
    };
    gapSlider.setValue (10.0, juce::sendNotificationAsync);
    rateSlider.setRange (0.1, 8.0, 0.1);
    rateSlider.onValueChange = [this] {
        // Unlike slices and gap, the rate is stored in chop, which can hold a value finer than the
        // slider's step of 0.1.
        chop.rate = rateSlider.getValue();
        rateValue.setText (rateText (chop.rate), juce::dontSendNotification);
        settingsChanged();
    };
    rateSlider.setValue (1.0, juce::sendNotificationAsync);

    const std::pair<WaveformCanvas*, juce::Colour> canvases[] = { { &speedCanvas, accent },
                                                                  { &gapCanvas, theme.getAccent2Colour() },
                                                                  { &velocityCanvas, theme.getPlayColour() } };
    for (const auto& [canvas, colour] : canvases)
    {
        canvas->minValue = 0.0;
        canvas->maxValue = 1.0;
        canvas->curveColour = colour;
        canvas->setPoints (ChopSettings::flatCurve());
        // Assigned after the flat curve is loaded, so that loading it reports nothing. Later
        // silent loads rely on loadingCurve instead.
        canvas->onChange = [this] {
            if (! loadingCurve)
                settingsChanged();
        };
        // All three canvases share one place in the panel and start hidden; setCurveTab shows one
        // at a time.
        addChildComponent (*canvas);
    }
    speedCanvas.setVisible (true);

    const auto setUpButton = [this] (GlowButton& b, const char* text, juce::uint32 colour, std::function<void()> action) {
        b.setText (text);
        b.setAccentColour (juce::Colour (colour));
        b.onClick = std::move (action);
        addAndMakeVisible (b);
    };
    setUpButton (followButton, "Follow Curve", 0xFF6366F1, [this] {
        // The button's lit state mirrors chop.followCurve and has to be updated wherever the flag
        // changes, as setFollowCurve also does.
        chop.followCurve = ! chop.followCurve;
        followButton.lit = chop.followCurve;
        settingsChanged();
        repaint();
    });
    followButton.lit = chop.followCurve;
    setUpButton (saveButton, "Save", 0xFF22C55E, callingWhenSet (onApply));
    setUpButton (bakeButton, "Bake", 0xFFF59E0B, callingWhenSet (onBake));
    setUpButton (cancelButton, "Cancel", 0xFFEF4444, callingWhenSet (onCancel));
    setUpButton (scanButton, "Scan", 0xFF475569, [this] {
        scanUserRhythms();
        // A scan can change the list and the selected index, so the pattern is rebuilt from both.
        settingsChanged();
    });
    setUpButton (openButton, "Open", 0xFF475569, [this] { openRhythmsFolder(); });
    setUpButton (presetSaveButton, "Save", 0xFF475569, [this] { savePreset(); });

    // The viewport does not delete rhythmContent, which is a member of the panel.
    rhythmView.setViewedComponent (&rhythmContent, false);
    rhythmView.setScrollBarsShown (true, false);
    addChildComponent (rhythmView);

    rhythmList.scanUserRhythms (0);
    chop.selectedRhythm = 0;
    // Comes last because it sets visibility and calls resized, which needs the children and the
    // rhythm list in place.
    updateModeControls();
}

ChopDialog::~ChopDialog()
{
    // The sliders drop the shared look before the members are destroyed, so none is left pointing
    // at it.
    for (auto* slider : { &slicesSlider, &gapSlider, &rateSlider })
        slider->setLookAndFeel (nullptr);
}

// ---- settings ----------------------------------------------------------------------------

ChopSettings ChopDialog::getChopSettings() const
{
    // The settings are kept in two places: chop holds the mode, the rate, the follow flag and the
    // selected rhythm, while the slices, the gap and the curves are read from their controls.
    // Reading chop directly would miss the latter. The gap is turned from percent into a fraction,
    // 10 into 0.1.
    auto settings = chop;
    settings.slices = static_cast<std::int32_t> (slicesSlider.getValue());
    settings.gap = gapSlider.getValue() / 100.0;
    settings.speedCurve = speedCanvas.points;
    settings.gapCurve = gapCanvas.points;
    settings.velocityCurve = velocityCanvas.points;
    return settings;
}

void ChopDialog::settingsChanged()
{
    // Every user change ends here. The pattern is stored before onPreview runs, so a callback that
    // looks at the panel finds the new one.
    currentPattern = buildChopPattern (getChopSettings(), rhythmList.getRhythms());
    repaint();
    if (onPreview)
        onPreview (currentPattern);
}

// This setter and those below update the controls without a notification and leave the pattern
// alone. A caller can therefore change several values and then call settingsChanged once.
void ChopDialog::setSlices (int slices)
{
    slicesSlider.setValue (slices, juce::dontSendNotification);
    slicesValue.setText (juce::String (slices), juce::dontSendNotification);
}

void ChopDialog::setGap (double gap)
{
    gapSlider.setValue (gap * 100.0, juce::dontSendNotification);
    gapValue.setText (juce::String (static_cast<int> (gap * 100.0)) + "%", juce::dontSendNotification);
}

void ChopDialog::setRate (double rate)
{
    chop.rate = rate;
    // Must stay silent: the slider moves in steps of 0.1, and its callback would overwrite
    // chop.rate with the rounded position. A rate of 1.25 thus survives in chop.
    rateSlider.setValue (rate, juce::dontSendNotification);
    rateValue.setText (rateText (rate), juce::dontSendNotification);
}

void ChopDialog::setFollowCurve (bool follow)
{
    chop.followCurve = follow;
    followButton.lit = follow;
    followButton.repaint();
}

void ChopDialog::setMode (int mode)
{
    // Mode 0 cuts into equal slices and any other value uses the rhythm list. The pattern is not
    // rebuilt here.
    chop.mode = mode;
    updateModeControls();
}

void ChopDialog::setCurveQuietly (WaveformCanvas& canvas, CCPointList points)
{
    // While the flag is set the canvases' onChange does nothing. It covers only notifications sent
    // during setPoints itself.
    loadingCurve = true;
    canvas.setPoints (std::move (points));
    loadingCurve = false;
}

void ChopDialog::setSpeedCurve (CCPointList points) { setCurveQuietly (speedCanvas, std::move (points)); }
void ChopDialog::setGapCurve (CCPointList points) { setCurveQuietly (gapCanvas, std::move (points)); }
void ChopDialog::setVelocityCurve (CCPointList points) { setCurveQuietly (velocityCanvas, std::move (points)); }

juce::String ChopDialog::getPresetName() const
{
    return presetName;
}

void ChopDialog::setPresetName (const juce::String& name)
{
    presetName = name;
    repaint();
}

void ChopDialog::onSlicesTyped()
{
    // Text without a leading number reads as 0 and fails the range check, while trailing text is
    // ignored, so "12 slices" gives 12. The slider's synchronous callback then updates the label
    // and the pattern.
    const int n = std::atoi (slicesValue.getText().toRawUTF8());
    if (n >= 2 && n <= 256)
        slicesSlider.setValue (n, juce::sendNotificationSync);
}

void ChopDialog::onRateTyped()
{
    auto text = rateValue.getText();
    // Removes the unit and spaces from the end in any order, so "1.5 x" and "1.5x" both leave 1.5.
    while (text.endsWithChar ('x') || text.endsWithChar ('X') || text.endsWithChar (' '))
        text = text.dropLastCharacters (1);
    const double rate = xmlvalues::parseDouble (text, xmlvalues::NonFinite::kept);
    // A value that is not a number fails both comparisons and is rejected like one out of range.
    if (rate >= 0.1 && rate <= 8.0)
    {
        chop.rate = rate;
        rateSlider.setValue (rate, juce::dontSendNotification);
        settingsChanged();
    }
    // Runs for accepted and rejected input alike: it restores the unit, or brings back the last
    // valid rate after an entry such as "9x". Sending no notification keeps it from calling this
    // method again.
    rateValue.setText (rateText (chop.rate), juce::dontSendNotification);
}

void ChopDialog::setCurveTab (int tab)
{
    // An index outside 0 to 2 selects the nearest tab. The choice affects only which curve is
    // shown, not the pattern, since getChopSettings reads all three.
    curveTab = juce::jlimit (0, 2, tab);
    speedCanvas.setVisible (curveTab == 0);
    gapCanvas.setVisible (curveTab == 1);
    velocityCanvas.setVisible (curveTab == 2);
    repaint();
}

WaveformCanvas& ChopDialog::canvasFor (int tab)
{
    // Uses the same numbering as setCurveTab; any index other than 1 or 2 gives the speed curve.
    return tab == 1 ? gapCanvas : tab == 2 ? velocityCanvas : speedCanvas;
}

void ChopDialog::updateModeControls()
{
    const bool slices = chop.mode == 0;
    // The casts give the list one common pointer type, which the differing control classes do not
    // offer by themselves.
    for (juce::Component* c : { static_cast<juce::Component*> (&slicesLabel), static_cast<juce::Component*> (&slicesSlider),
                                static_cast<juce::Component*> (&slicesValue) })
        c->setVisible (slices);
    for (juce::Component* c : { static_cast<juce::Component*> (&rhythmView), static_cast<juce::Component*> (&scanButton),
                                static_cast<juce::Component*> (&openButton), static_cast<juce::Component*> (&rateLabel),
                                static_cast<juce::Component*> (&rateSlider), static_cast<juce::Component*> (&rateValue) })
        c->setVisible (! slices);
    setCurveTab (curveTab);
    // Follows the visibility changes, so that layout sees the controls of the new mode.
    resized();
    repaint();
}

// ---- rhythms -----------------------------------------------------------------------------

juce::String ChopDialog::getSelectedRhythmName() const
{
    return rhythmList.getName (chop.selectedRhythm);
}

int ChopDialog::findRhythmByName (const juce::String& name) const
{
    return rhythmList.findRhythmByName (name);
}

void ChopDialog::scanUserRhythms()
{
    // The list returns the index to select after the scan, which replaces the old one. The rows
    // are then laid out again because their number may have changed. Rebuilding the pattern is
    // left to the caller.
    chop.selectedRhythm = rhythmList.scanUserRhythms (chop.selectedRhythm);
    rhythmContent.layOut (rhythmView.getWidth());
    rhythmContent.repaint();
}

void ChopDialog::refreshRhythmList()
{
    // The name is read before the list is replaced, since an index may mean another rhythm
    // afterwards. If the name is gone, the selection falls back to the first entry.
    const auto name = getSelectedRhythmName();
    rhythmList = ChopRhythmList();
    rhythmList.scanUserRhythms (0);
    const int found = rhythmList.findRhythmByName (name);
    chop.selectedRhythm = found < 0 ? 0 : found;
    rhythmContent.layOut (rhythmView.getWidth());
    rhythmContent.repaint();
}

void ChopDialog::selectRhythm (int index)
{
    // The index is stored as given, without a range check, and the pattern is not rebuilt.
    chop.selectedRhythm = index;
    rhythmContent.repaint();
}

void ChopDialog::openRhythmsFolder()
{
    // An empty path means there is no folder to open. Otherwise the folder is created first, so
    // there is something to reveal even before a rhythm has been saved.
    const auto folder = getChopRhythmsFolder();
    if (folder == juce::File())
        return;
    folder.createDirectory();
    prompts->revealFolder (folder);
}

// ---- presets -----------------------------------------------------------------------------

ChopPresetTargetRef ChopDialog::targetRef()
{
    // A prompt may be answered after the panel is gone. The safe pointer then yields null, so
    // whoever calls the returned function has to test its result.
    return [safe = juce::Component::SafePointer<ChopDialog> (this)]() -> ChopPresetTarget* { return safe.getComponent(); };
}

LibraryMenu ChopDialog::presetsMenu (const juce::Array<juce::File>& files) const
{
    return buildChopPresetMenu (files, presetName);
}

void ChopDialog::showPresetsMenu()
{
    // The same file list builds the menu and is captured by value for the result, so a chosen id
    // refers to the files that were on offer even if the folder changes meanwhile.
    const auto files = listChopPresets (getChopPresetsFolder());
    presetsMenuOpen = true;
    repaint();
    auto menu = makeLibraryPopupMenu (presetsMenu (files));
    showWindowMenu (menu, windowMenuOptions (*this, localAreaToGlobal (presetsButtonRect)),
                    [safe = juce::Component::SafePointer<ChopDialog> (this), files] (int id) {
                        if (auto* dialog = safe.getComponent())
                            dialog->onPresetMenuResult (id, files);
                    });
}

void ChopDialog::onPresetMenuResult (int id, const juce::Array<juce::File>& files)
{
    // Ends the open state set in showPresetsMenu before the choice is handled, so the button is
    // repainted as closed whatever the id leads to.
    presetsMenuOpen = false;
    repaint();
    handleChopPresetMenuResult (id, files, *prompts, targetRef());
}

void ChopDialog::savePreset()
{
    saveChopPreset (*prompts, targetRef());
}

juce::String ChopDialog::shortcutHintText() const
{
    // Asked from the registry on each call, so the hint is not tied to a text fixed in the panel.
    return getToolRegistry().quickApplyText (actionChop);
}

} // namespace tq
