#pragma once

// The Chop Generator panel: slices or a rhythm with its rate, the gap, the speed, gap and
// velocity curves, the division and feel chips, the rhythm list and the chop presets. Every
// change rebuilds the cut pattern and hands it to onPreview; Save, Bake and Cancel only call
// back. The panel handles no keys and never closes itself.

#include "ui/RollTypes.h"
#include "tools/dialogs/GeneratorWidgets.h"
#include "tools/dialogs/WaveformCanvas.h"
#include "tools/generators/ChopPattern.h"
#include "tools/generators/ChopPresetFile.h"
#include "tools/generators/ChopRhythmList.h"
#include "tools/timing/LibraryPrompts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace tq
{

// The slice count a division chip (0 "1/4" .. 3 "1/32") stands for in a feel (0 "Norm",
// 1 "Trip", 2 "Dot"); chips outside 2..256 are disabled.
int chopDivisionCount (double noteLengthBeats, int feel, int chip);
bool chopDivisionEnabled (int count);
// "4.00 beats  |  4 slices  |  1.000 beats each  |  500.0 ms at 120.0 BPM"
juce::String chopReadoutText (double noteLengthBeats, int slices, double tempoBpm);

class ChopDialog : public juce::Component, public ChopPresetTarget, public FloatingNoteDialog
{
public:
    // The rows of the rhythm list: built-in rhythms, then the user's under a "USER" header.
    class RhythmListContent : public juce::Component
    {
    public:
        explicit RhythmListContent (ChopDialog& owner);

        // Top of row i, with the header above the first user row when both kinds are listed.
        int rowTop (int row) const;
        // The row under y, or -1.
        int rowAt (int y) const;
        void layOut (int viewWidth);

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;

        ChopDialog* dialog;
        int hoveredRow = -1;

        static constexpr int kRowHeight = 30, kHeaderHeight = 20;

    private:
        bool hasUserHeader() const;
    };

    // The prompts the preset flows show; null: the real ones.
    explicit ChopDialog (LibraryPrompts* prompts = nullptr);
    ~ChopDialog() override;

    std::function<void (std::vector<double>)> onPreview;
    std::function<void()> onApply, onBake, onCancel;

    // mode, followCurve, rate and selectedRhythm; slices, gap and the curves are read from the
    // sliders and canvases (getChopSettings).
    ChopSettings chop;
    ChopRhythmList rhythmList;
    double noteLengthBeats = 4.0;
    double tempoBpm = 120.0;
    int curveTab = 0;      // 0 SPEED, 1 GAP, 2 VELOCITY
    int divisionFeel = 0;  // 0 Norm, 1 Trip, 2 Dot
    int hoveredDivision = -1, hoveredFeel = -1;
    juce::String presetName;
    bool presetsMenuOpen = false;
    std::vector<double> currentPattern;

    juce::Label slicesLabel, slicesValue, gapLabel, gapValue, rateLabel, rateValue;
    juce::Slider slicesSlider, gapSlider, rateSlider;
    WaveformCanvas speedCanvas, gapCanvas, velocityCanvas;
    GlowButton followButton, saveButton, bakeButton, cancelButton, scanButton, openButton, presetSaveButton;
    juce::Viewport rhythmView;
    RhythmListContent rhythmContent { *this };
    PitchPointSliderLookAndFeel sliderLook;

    // Painted controls, filled by resized (the chips only in slice mode).
    juce::Rectangle<int> presetsButtonRect;
    std::array<juce::Rectangle<int>, 2> modeTabRects;
    std::array<juce::Rectangle<int>, 3> curveTabRects;
    std::array<juce::Rectangle<float>, 4> divisionChipRects;
    std::array<juce::Rectangle<float>, 3> feelChipRects;
    juce::Rectangle<int> readoutRect;
    std::array<int, 3> separatorRows {};

    juce::ComponentDragger dragger;
    bool dragging = false;

    // ---- ChopPresetTarget ----
    ChopSettings getChopSettings() const override;
    juce::String getSelectedRhythmName() const override;
    int findRhythmByName (const juce::String& name) const override;
    void scanUserRhythms() override;
    void selectRhythm (int index) override;
    void setSlices (int slices) override;
    void setGap (double gap) override;
    void setFollowCurve (bool follow) override;
    void setRate (double rate) override;
    void setMode (int mode) override;
    void setSpeedCurve (CCPointList points) override;
    void setGapCurve (CCPointList points) override;
    void setVelocityCurve (CCPointList points) override;
    juce::String getPresetName() const override;
    void setPresetName (const juce::String& name) override;
    void settingsChanged() override;

    void updateModeControls();
    // Rebuilds the rhythm list (built-ins and a scan), keeping the selection by name.
    void refreshRhythmList();
    void setCurveTab (int tab);
    WaveformCanvas& canvasFor (int tab);

    // The presets menu and its completion (with the files listed when it opened).
    void showPresetsMenu();
    LibraryMenu presetsMenu (const juce::Array<juce::File>& files) const;
    void onPresetMenuResult (int id, const juce::Array<juce::File>& files);
    void savePreset();
    void openRhythmsFolder();

    // The division chip drawn as chosen: the last enabled chip whose count is the Slices value.
    int activeDivisionChip() const;
    juce::String shortcutHintText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    LibraryPrompts* prompts;
    bool loadingCurve = false;

    ChopPresetTargetRef targetRef();
    void onSlicesTyped();
    void onRateTyped();
    void setCurveQuietly (WaveformCanvas& canvas, CCPointList points);
    void paintSliceRow (juce::Graphics& g) const;
};

} // namespace tq
