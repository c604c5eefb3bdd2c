#pragma once

// The Strum Generator panel: direction, a timing curve with three preset shapes, the amount in
// beats (slider and preset cells) and the end mode. It computes nothing: every change calls
// onPreview and the opener strums its notes with what the panel holds.

#include "ui/RollTypes.h"
#include "tools/dialogs/GeneratorWidgets.h"
#include "tools/dialogs/WaveformCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq
{

class StrumDialog : public juce::Component, public FloatingNoteDialog
{
public:
    StrumDialog();
    ~StrumDialog() override;

    // The amount as time at tempoBpm, as the readout shows it.
    void updateAmountLabel();

    // The curve of preset shape k (0 linear, 1 slow start, 2 fast start) and its icon.
    static CCPointList presetCurve (int k);
    static std::vector<juce::Point<float>> presetIcon (int k);
    // The preset cells' amounts in beats and their texts.
    static constexpr std::array<double, 6> kPresetBeats { 0.03125, 0.0625, 0.125, 0.25, 0.5, 1.0 };
    // The cells of the preset row.
    std::vector<juce::Rectangle<float>> presetCells() const;
    juce::String shortcutHintText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    int direction = 0;  // 0 "Up", 1 "Down", 2 "Random"
    int endMode = 0;    // 0 "Maintain", 1 "Extend"
    double amountBeats = 0.125;
    bool customAmount = false;  // last set by the slider rather than a preset cell
    double tempoBpm = 120.0;
    int seed = 42;

    WaveformCanvas curveCanvas;
    std::array<WaveformIconButton, 3> shapeButtons;
    juce::Label amountLabel, amountReadout;
    juce::Slider amountSlider;
    GlowButton applyButton, cancelButton;
    PitchPointSliderLookAndFeel sliderLookAndFeel;

    std::vector<juce::Rectangle<float>> directionSegments;  // "Up", "Down", "Random"
    std::vector<juce::Rectangle<float>> endModeSegments;    // "Maintain", "Extend"
    juce::Rectangle<float> endModeCaption, presetRow, directionCaption;
    int directionRowY = 0;
    std::array<int, 3> dividerY { 0, 0, 0 };

    juce::ComponentDragger dragger;
    bool dragging = false;

private:
    void changed();
};

} // namespace tq
