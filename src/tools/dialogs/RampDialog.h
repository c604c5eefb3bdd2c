#pragma once

// The Ramp Generator panel: the ramp shape on a canvas or from five presets, Start or End,
// DEPTH and TIME, "Extend MIDI", "Rand. depth" and "Reseed". Every change sends the ramp of the
// reference note to onPreview; Apply and Cancel only call back. The panel handles no keys and
// never closes itself.

#include "ui/RollTypes.h"
#include "tools/dialogs/GeneratorWidgets.h"
#include "tools/dialogs/WaveformCanvas.h"
#include "tools/generators/RampGenerator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tq
{

// The shape between the canvas's points and the ramp's pitch points (same fields).
CCPointList rampShapeToCanvas (const PitchPointList& shape);
PitchPointList rampShapeFromCanvas (const CCPointList& points);

class RampDialog : public juce::Component, public FloatingNoteDialog
{
public:
    // Boxes of the title, the shortcut hint and the help line, and where the header ends.
    struct HeaderLayout
    {
        juce::Rectangle<float> title, hint, help;
        float dragZoneHeight = 0.0f;
        float bottom = 0.0f;
    };

    RampDialog();
    ~RampDialog() override;

    std::function<void (PitchPointList)> onPreview;
    std::function<void()> onApply, onCancel;

    // The ramp settings; `depth` and `shape` are read from the DEPTH slider and the canvas.
    RampSettings ramp;
    bool freeTime = false;  // TIME comes from the slider rather than a preset
    double noteLength = 4.0;
    double baseValue = 0.0;
    double tempoBpm = 120.0;

    WaveformCanvas shapeCanvas;
    std::array<WaveformIconButton, 5> shapeButtons;
    juce::Label depthCaption, depthReadout, timeCaption, timeReadout;
    juce::Slider depthSlider, timeSlider;
    GlowButton applyButton, cancelButton;
    PitchPointSliderLookAndFeel sliderLook;

    // Painted controls, filled by resized.
    std::array<juce::Rectangle<float>, 7> timeSegments;  // "FREE", "1/16", "1/8", "1/4", "1/2", "1", "2"
    juce::Rectangle<float> extendBox, randomBox, reseedBox;  // reseedBox is empty while hidden
    juce::Rectangle<float> startSegment, endSegment;
    int separatorY = 0;
    float dragZoneHeight = 40.0f;

    juce::ComponentDragger dragger;
    bool dragging = false;

    // Every setting as the panel shows it.
    RampSettings getSettings() const;
    PitchPointList buildRampPoints (double length, double base) const;
    void firePreview();
    void updateTimeLabel();
    // Loads preset shape k (0..4), mirrored while "End" is chosen, and selects its button.
    void selectShape (int k);
    void refreshShapeIcons();

    HeaderLayout headerLayout() const;
    juce::String shortcutHintText() const;
    // The TIME segment drawn as chosen: 0 "FREE", 1..6 a preset, -1 none.
    int selectedTimeSegment() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    static constexpr std::array<double, 6> kTimePresets { 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0 };

private:
    bool loadingShape = false;

    void onDepthChanged();
    void onDepthTyped();
    void setAtEnd (bool end);
    void paintSwitch (juce::Graphics& g, float s) const;
    void paintTimeSegments (juce::Graphics& g, float s) const;
    void paintToggle (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool on) const;
};

} // namespace tq
