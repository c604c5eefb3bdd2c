#pragma once

// The Simplify Points panel for expression curves and controller lanes: one "Points" slider
// from 2 to maxCount and two check boxes; every change calls onCountChange with the count.
// "Round to Semitone" has no meaning on 0..1 curves: it is drawn muted and takes no press.

#include "pianoroll/seams/RollSimplifyPanels.h"

namespace tq
{

class SimplifyPointsPanel : public SimplifyDialog
{
public:
    SimplifyPointsPanel();
    ~SimplifyPointsPanel() override;

    void setCountFromX (float x);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    struct Hits
    {
        juce::Rectangle<float> close, slider, removeBeziers, roundToSemitone, apply, cancel;
    } hits;

private:
    bool sliderDrag = false, headerDrag = false;
    juce::Point<int> dragMouseStart, dragTopLeftStart;
    juce::Point<float> mouse { -1.0f, -1.0f };
};

} // namespace tq
