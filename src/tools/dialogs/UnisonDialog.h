#pragma once

// The Detuned Unison panel: Voices and Detune (semitones or cents, with a detent while
// dragging), a depth envelope and a drawing of the voice spread. Every change runs the unison
// engine on the source note and hands the voices to onPreview; Apply and Cancel only call back.

#include "ui/RollTypes.h"
#include "tools/dialogs/GeneratorWidgets.h"
#include "tools/dialogs/WaveformCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace tq
{

// Which voices of the spread get a value label: the centre voice, the first and the last, and
// all of them when a label of labelWidth fits between every two neighbours and in the width.
std::vector<bool> unisonLabelledVoices (const std::vector<double>& offsets, double detuneSemitones, float width,
                                        float labelWidth);

// The envelope canvas's points as the engine's depth envelope.
PitchPointList toDepthEnvelope (const CCPointList& points);

class UnisonDialog : public juce::Component, public FloatingNoteDialog
{
public:
    // A slider that sticks to multiples of detentSpacing within detentThreshold while dragged,
    // unless Alt is held.
    class SemitoneDetentSlider : public juce::Slider
    {
    public:
        double snapValue (double attemptedValue, DragMode dragMode) override;

        double detentSpacing = 1.0;
        double detentThreshold = 0.1;
    };

    UnisonDialog();
    ~UnisonDialog() override;

    void updatePreview();
    void setCentsMode (bool cents);
    void updateDetuneReadout();
    // The Detune value in semitones, whatever the unit shown.
    double detuneSemitones() const;
    int voiceCount() const;
    juce::String shortcutHintText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void (std::vector<NoteData>)> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    NoteData sourceNote;
    bool centsMode = false;
    std::array<int, 2> separatorY { 0, 0 };
    int spreadTop = 0, spreadHeight = 0;
    int unitSwitchY = 0;
    juce::Rectangle<float> semitonesPill, centsPill;  // written by paint

    juce::Slider voicesSlider;
    SemitoneDetentSlider detuneSlider;
    juce::Label voicesLabel, detuneLabel;
    juce::Label voicesReadout, detuneReadout;
    WaveformCanvas depthEnvelopeCanvas;
    juce::Label caption;
    GlowButton applyButton, cancelButton;
    juce::ComponentDragger dragger;
    bool dragging = false;
    PitchPointSliderLookAndFeel sliderLookAndFeel;

private:
    void onVoicesTyped();
    void onDetuneTyped();
    void paintUnitSwitch (juce::Graphics& g, float s);
    void paintSpread (juce::Graphics& g, juce::Rectangle<float> area, float s) const;
};

} // namespace tq
