#pragma once

// The Simplify Pitch panel: mode, preset, strength, and (under ADVANCED) quantize, time snap
// and reach for the pitch-point reducer, with the preview's statistics. It reports every
// change, Apply and Cancel through the callbacks the roll installs.

#include "pianoroll/seams/RollSimplifyPanels.h"

#include <array>
#include <memory>

namespace tq
{

struct PitchPreviewSamples;

class SimplifyPitchPanel : public PitchSimplifyDialog
{
public:
    SimplifyPitchPanel();
    ~SimplifyPitchPanel() override;

    void syncGridSelection() override;
    int getPreferredHeight() const override;

    // Time snap from gridIndex and reachFraction: grid from the table (0.25 when off), reach
    // half a grid step at most (0 when off).
    void updateTimeSnap();
    // The highlighted quantize choice: 0 off, 1..4 for 1/4, 1/2, semi, whole, 5 the grid step.
    int quantizeChoice() const;
    // The preset under the strength (0 lean, 1 balanced, 2 detail), -1 none.
    int presetChoice() const;
    void notifyChange();
    void setSliderFromX (float x);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    static constexpr std::array<double, 6> kTimeSnapBeats { 0.0, 0.125, 0.25, 0.5, 1.0, 2.0 };
    // Opens the ADVANCED section in every panel while the process lives.
    static bool advancedExpanded;

    int gridIndex = 0;
    double reachFraction = 0.5;

    struct Hits
    {
        juce::Rectangle<float> close, apply, cancel, curveFit, levelsOnly, advanced, strength, reach;
        std::array<juce::Rectangle<float>, 6> mode {}, preset {}, quantize {}, timeSnap {};
    } hits;

    // What the live preview keeps of the curves it reduces, while the panel is open.
    std::shared_ptr<PitchPreviewSamples> previewSamples;

private:
    void toggleAdvanced();

    int sliderDrag = 0;  // 0 none, 1 strength, 2 reach
    bool headerDrag = false;
    juce::Point<int> dragMouseStart, dragTopLeftStart;
    juce::Point<float> mouse { -1.0f, -1.0f };
};

} // namespace tq
