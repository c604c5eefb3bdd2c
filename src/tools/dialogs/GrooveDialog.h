#pragma once

// The Groove panel: swing grid, the SWING, TIGHTEN, ACCENT and TAIL knobs, the whole track or
// the selection, and Keep live, Bake or Cancel. Every change goes to the opener at once; the
// panel owns no notes.

#include "app/GrooveSettings.h"
#include "ui/RollTypes.h"
#include "tools/dialogs/TimingPanelLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tq
{

class GrooveDialog : public juce::Component,
                     public juce::TooltipClient,
                     public FloatingNoteDialog
{
public:
    enum Knob
    {
        noKnob = 0,
        swingKnob = 1,
        tightenKnob = 2,
        accentKnob = 3,
        tailKnob = 4
    };

    GrooveDialog();
    ~GrooveDialog() override;

    std::function<void (const GrooveSettings&)> onChange;
    std::function<void()> onKeepLive, onBake, onCancel;
    std::function<void (bool toSelection)> onApplyToChanged;

    bool hasSelection = false;
    bool hasChops = false;
    bool applyToSelection = false;
    juce::String selectionLabel;
    std::array<juce::Rectangle<int>, 2> applyToPills;
    GrooveSettings settings;

    int activeKnob = noKnob;
    float dragStartY = 0.0f, dragStartValue = 0.0f;
    bool windowDragging = false;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;

    bool hasNotes = true;

    // Written by paint.
    juce::Rectangle<int> closeRect, cancelRect, bakeRect, keepRect;
    std::array<juce::Rectangle<int>, 4> knobRects;
    std::array<juce::Rectangle<int>, 2> gridPills;

    void notifyChange();
    // The knob's setting value, and the knob's 0..1 position and zero point.
    float knobValue (int knob) const;
    void setKnobValue (int knob, float value);
    static float knobPosition (int knob, const GrooveSettings& g);
    static float knobZero (int knob);
    // "+40%", "0%", "-40%"; TIGHTEN without a sign.
    static juce::String readoutText (int knob, float value);
    static juce::String mpcText (float swing);
    static juce::String rangeTooltip (const juce::String& description, const juce::String& lowest,
                                      const juce::String& highest, const juce::String& note);
    // The knob whose zone (grown by 8 units) holds the point.
    int knobAt (juce::Point<int> p) const;
    juce::String tooltipAt (juce::Point<int> p) const;

    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    TimingPanelTips tips { *this };

    static TimingPanelFonts fonts();
    void layoutHitRects();
    void drawSectionLabel (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text) const;
    void drawDivider (juce::Graphics& g, int y) const;
    void drawPillRow (juce::Graphics& g, juce::Rectangle<int> r, const juce::StringArray& labels, int selected,
                      std::array<juce::Rectangle<int>, 2>& cells) const;
    void drawKnob (juce::Graphics& g, juce::Rectangle<int> r, int knob) const;
    void drawButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, bool primary, bool enabled) const;
};

} // namespace tq
