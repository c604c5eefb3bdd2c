#pragma once

// The LFO Generator panel: shapes one period of a wave with its depth and speed envelopes, the
// cycles and the depth over one segment of a curve, and hands every preview, Apply, Bake,
// Delete and Cancel to its opener. The roll sees it through RollLfoGenerator; the preset and
// shape library flows through LfoPresetTarget and LfoActiveCurve.

#include "ui/RollTypes.h"
#include "ui/RollLfoGenerator.h"
#include "tools/dialogs/GeneratorWidgets.h"
#include "tools/dialogs/WaveformCanvas.h"
#include "tools/timing/LfoLibraryTargets.h"
#include "tools/timing/LibraryPrompts.h"
#include "tools/timing/SavedShapeFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq
{

int getLfoDialogWidth();
int getLfoDialogHeight();

class LFODialog : public juce::Component,
                  public juce::Timer,
                  public RollLfoGenerator,
                  public LfoPresetTarget,
                  public LfoActiveCurve,
                  public FloatingNoteDialog
{
public:
    // The look of the presets box and of the saved-shape menu.
    class HouseComboLnF : public juce::LookAndFeel_V4
    {
    public:
        HouseComboLnF();
        void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY, int buttonW,
                           int buttonH, juce::ComboBox& box) override;
        juce::Font getComboBoxFont (juce::ComboBox& box) override;
        juce::Font getPopupMenuFont() override;
    };

    // The prompts the library flows show (choosers, questions, warnings); null: the real ones.
    explicit LFODialog (LibraryPrompts* prompts = nullptr);
    ~LFODialog() override;

    // ---- RollLfoGenerator ----
    void setSpan (double startTime, double startValue, double endTime, double endValue) override;
    void setBaseCurveCallback (LfoBaseCurve base) override;
    void refreshPreview() override;
    void loadSettings (const NoteLfo& region) override;
    void setNoteBeats (double beats) override;
    bool isTied() const override;
    NoteLfo getSettings() const override;
    void setNoteCount (int count) override;
    void setHasExistingLfo (bool existing) override;
    void setTempo (double bpm) override;
    void setEngineCap (double hz) override;
    void updateRateReadout (double speed) override;
    void resetSpeedAnchor() override;

    // ---- LfoPresetTarget ----
    LfoPresetValues getPresetValues() const override;
    void setCyclesFromPreset (double cycles) override;
    void setDepthFromPreset (double depth) override;
    void setTiedEndpoints (bool tied) override;
    void setPerpMode (bool perpendicular) override;
    bool isSpeedAnchorAllowed() const override;
    void setSpeedAnchor (int anchor) override;
    void setCurvePoints (LfoCurveTab curve, CCPointList points) override;
    // Fills the presets box from the presets folder (ids from 100 in the listing's order).
    void refreshPresetList() override;

    // ---- LfoActiveCurve ----
    LfoCurveTab getActiveCurveTab() const override;
    CCPointList getActiveCurvePoints() const override;
    CurveValueRange getActiveCurveRange() const override;
    void setActiveCurvePoints (CCPointList points) override;
    void clearSelectedBuiltInShape() override;

    // ---- the library buttons ----
    void loadPreset (int itemId);
    void promptSavePreset();
    // The saved-shape menu, attached to "Saved"; its completion is handleShapeMenuResult.
    void showShapeMenu();
    void handleShapeMenuResult (int result, const std::vector<SavedShapeEntry>& entries, bool reopen);
    void saveShape();

    void setSegment (double newT0, double newP0, double newT1, double newP1);
    void setBaseCurve (LfoBaseCurve base);
    void setSelectedShape (int index);
    void applyPreset (int id);
    void setActiveTab (int tab);
    // The canvas the active tab edits (Shape, Depth or Speed).
    WaveformCanvas& activeCanvas();
    const WaveformCanvas& activeCanvas() const;
    WaveformCanvas& canvasFor (LfoCurveTab curve);

    void drawSeparator (juce::Graphics& g, int y) const;
    void drawGridStepper (juce::Graphics& g, juce::Rectangle<int> r, bool rows, int value) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void timerCallback() override;

    // The title and the shortcut hint as painted.
    juce::String titleText() const;
    juce::String shortcutHintText() const;
    // The Speed canvas's selected value, or 1 when none is selected.
    double selectedSpeed() const;

    // Children, in the order they are declared.
    WaveformCanvas shapeCanvas, depthCanvas, speedCanvas;
    juce::Label shapeLabel, depthEnvLabel, speedLabel, rateReadout;
    std::array<WaveformIconButton, 8> shapeButtons;
    WaveformIconButton flipVButton, flipHButton, nudgeLeftButton, nudgeRightButton;
    std::array<WaveformIconButton, 5> envelopeButtons;
    juce::Label nudgeLabel, flipLabel, cyclesLabel, cyclesValueLabel;
    juce::Slider cyclesSlider;
    juce::Label depthLabel, depthValueLabel;
    juce::Slider depthSlider;
    PitchPointSliderLookAndFeel sliderLook;
    HouseComboLnF comboLook;
    GlowButton applyButton, bakeButton, cancelButton, deleteButton;
    bool hasExistingLfo = false;
    int noteCount = 1;
    GlowButton saveButton, savedButton, addShapeButton;
    juce::ComboBox presetBox;

    int nextPresetId = 100;
    int activeTab = 0;  // 0 SHAPE, 1 DEPTH, 2 SPEED
    int speedAnchor = 0;
    bool speedAnchorEnabled = true;
    bool rowsSetByHand = false;
    int selectedShape = 0;
    bool perpMode = false;
    LfoBaseCurve baseCurve;
    double t0 = 0.0, p0 = 0.0, t1 = 1.0, p1 = 0.0;
    double tempoBpm = 120.0;
    double engineCapHz = 0.0;
    double noteBeats = 4.0;

    // Layout written by resized.
    std::array<juce::Rectangle<int>, 3> tabRects;
    juce::Rectangle<int> rowsStepperRect, columnsStepperRect;
    std::array<juce::Rectangle<int>, 3> speedAnchorRects;
    int separatorY = 0;

    juce::ComponentDragger dragger;
    bool dragging = false;

private:
    LibraryPrompts* prompts;

    void afterShapeEdit();
    void flipShapeVertically();
    void onCyclesChanged();
    void onCyclesTyped();
    void onDepthChanged();
    void onDepthTyped();
    void applyDepthToShapeGrid (double depth);
    void paintTabs (juce::Graphics& g) const;
    void paintSpeedAnchor (juce::Graphics& g) const;
};

} // namespace tq
