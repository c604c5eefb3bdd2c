#pragma once

// The Quantize panel: start and end grids (fixed or Auto, the inferred one ringed), the tuplet
// policy, the START and END strengths and the anchor. Every change goes to the opener, which
// quantizes; Apply commits, Cancel restores. Painted in units under k = max(UI scale, 0.5).

#include "ui/RollTypes.h"
#include "tools/dialogs/TimingPanelLook.h"
#include "tools/timing/Quantize.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tq
{

class QuantizeDialog : public juce::Component,
                       public juce::TooltipClient,
                       public FloatingNoteDialog
{
public:
    QuantizeDialog();
    ~QuantizeDialog() override;

    std::function<void (const QuantizeSettings&)> onChange;
    std::function<void()> onApply, onCancel;

    QuantizeSettings settings;
    std::int32_t shownStartDivision = 4, shownEndDivision = 4;
    std::int32_t shownChordNotes = 0;  // notes the last preview kept together as chords
    std::int32_t shownChordRuns = 0, shownSmallestRun = 0, shownLargestRun = 0;
    std::int32_t shownMovedNotes = 0, shownNotes = 0;

    int activeKnob = 0;  // 1 START, 2 END
    float dragStartY = 0.0f, dragStartValue = 0.0f;
    bool windowDragging = false;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;

    // Written by paint, in units.
    juce::Rectangle<float> closeRect, cancelRect, applyRect;
    std::array<juce::Rectangle<float>, 3> anchorPills, tupletPills;
    std::array<juce::Rectangle<float>, 2> knobRects;
    std::array<juce::Rectangle<float>, 5> startPills, endPills;

    // k: pixels per unit.
    static float unitScale();
    // 568 x 300 units.
    static juce::Rectangle<int> designBounds();
    // The ceiling of the widest label in either face at 12.5 units, plus 20.
    static float pillWidthFor (const juce::StringArray& labels);
    // The grid pill of a division: 0 Auto, 1 "1/4", 2 "1/8", 3 "1/16", 4 "1/32" (any other).
    static int gridPillOf (int division);
    // The pills painted as chosen and ringed (-1: none).
    int selectedPill (bool endRow) const;
    int ringedPill (bool endRow) const;
    int selectedAnchor() const;
    // The line shown while the preview moved notes together as chords: how many runs of how
    // many notes kept their smallest shift, and how many of all the notes moved.
    static juce::String chordNotesText (int runs, int smallestRun, int largestRun, int moved, int notes);
    // Takes a preview's divisions and counts; true when anything shown changed.
    bool showResult (const QuantizeResult& result, int notes);

    void notifyChange();
    int knobAt (juce::Point<float> unitsPoint) const;
    // In units.
    juce::String tooltipAt (juce::Point<float> unitsPoint) const;

    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    TimingPanelTips tips { *this };

    static TimingPanelFonts fonts();
    void layoutHitRects();
    juce::Point<float> toUnits (juce::Point<float> pixels) const;
    void drawSectionLabel (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text) const;
    void drawDivider (juce::Graphics& g, float y) const;
    void drawPillRow (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& cells, const juce::StringArray& labels,
                      int selected, int ringed) const;
    void drawKnob (juce::Graphics& g, juce::Rectangle<float> r, float value) const;
    void drawButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool primary) const;
};

} // namespace tq
