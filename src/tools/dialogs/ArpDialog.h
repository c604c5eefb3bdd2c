#pragma once

// The Arpeggiate panel: four knobs (Rate, Gate, Glide, Swing) and five painted segment rows
// (TYPE, VEL, PATTERN, EXPR, OCT). Every change runs the arpeggiator on the held notes and
// hands the result to onPreview; Apply and Cancel only call back. Handles no keys.

#include "ui/RollTypes.h"
#include "tools/dialogs/GeneratorWidgets.h"
#include "tools/generators/Arpeggiator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace tq
{

// The knobs' look: halo, dark body, track and value arcs, thumb and cap.
class ArpKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

// Step length in beats of a Rate index (0 "1 Bar" .. 6 "1/64"), and its text.
double arpRateBeats (int index, double barBeats);
juce::String arpRateText (int index);

class ArpDialog : public juce::Component, public FloatingNoteDialog
{
public:
    ArpDialog();
    ~ArpDialog() override;

    // Regenerates the arpeggio from what the panel shows and hands it to onPreview.
    void updatePreview();
    // The engine settings the panel shows.
    ArpSettings currentSettings() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;

    std::function<void (std::vector<NoteData>)> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    double barBeats = 4.0;
    std::vector<NoteData> heldNotes;

    juce::Slider glideKnob, swingKnob;
    juce::Label glideNameLabel, glideValueLabel, swingNameLabel, swingValueLabel;

    // The engine record holds the segment choices (rateType, velocityMode, pattern, octaves,
    // exprMode) and the seed; the knobs give rate, gate, glide and swing.
    ArpSettings settings;

    std::vector<juce::Rectangle<float>> velSegments, exprSegments, octSegments;
    juce::Rectangle<float> velCaption, exprCaption, octCaption;
    int hoveredVel = -1, hoveredExpr = -1, hoveredOct = -1;
    int singleDividerY = 0;

    juce::Slider rateKnob, gateKnob;
    juce::Label rateNameLabel, gateNameLabel, rateValueLabel, gateValueLabel;
    ArpKnobLookAndFeel knobLookAndFeel;
    GlowButton applyButton, cancelButton;

    std::vector<juce::Rectangle<float>> typeSegments, patternSegments;
    juce::Rectangle<float> typeCaption, patternCaption;
    std::array<int, 3> doubleDividerY { -1, -1, -1 };

    juce::ComponentDragger dragger;
    bool dragging = false;

private:
    std::array<juce::Slider*, 4> knobs();
};

} // namespace tq
