#pragma once

// The scan panel's widget painters: each draws one control at the layout cursor, records its
// hit rectangle and moves the cursor on. Lengths are units times the UI scale `s`.

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace tq
{

struct ScanWidgetPainter
{
    ScanWidgetPainter (juce::Graphics& graphics, float scale, juce::Colour accentColour)
        : g (graphics), s (scale), accent (accentColour)
    {
    }

    juce::Graphics& g;
    float s = 1.0f;
    juce::Colour accent;
    float x = 0.0f, y = 0.0f, width = 0.0f;
    float advance = 0.0f;  // the step after a row
    float stepperX = 0.0f;

    // accent x k on the colour channels, alpha kept; accent brightened by a
    static juce::Colour scaled (juce::Colour c, float k);
    static juce::Colour brightened (juce::Colour c, float a);
    float rowHeight (float minimumUnits, const juce::Font& font) const;
    // A row's label across the content column; returns the row's height.
    float drawRowLabel (const juce::String& label, float minimumUnits, juce::Colour colour);

    juce::Rectangle<float> drawScanButton (juce::Rectangle<float> r, const juce::String& label, bool active);
    void drawScanChip (juce::Rectangle<float>& hit, const juce::String& label, float widthUnits, bool active);
    void drawScanActionButton (const juce::String& label, bool enabled, bool primary, juce::Rectangle<float>& hit);
    void drawScanChoiceRow (const juce::String& label, std::initializer_list<juce::String> choices, int selected,
                            std::initializer_list<juce::Rectangle<float>*> hits);
    void drawScanStepperRow (const juce::String& label, const juce::String& value, float boxUnits,
                             juce::Rectangle<float>& minus, juce::Rectangle<float>& plus);
    void drawScanSmallButton (juce::Rectangle<float>& hit, const juce::String& label, float rowTop, float rowHeight);
    void drawScanValueRow (const juce::String& label, const juce::String& value, float boxUnits, juce::Rectangle<float>& hit);
    void drawScanToggleRow (const juce::String& label, bool on, juce::Rectangle<float>& hit);
    juce::Rectangle<float> drawScanSwitch (float left, float top, bool on);
    void drawScanSliderRow (const juce::String& label, float fraction, const juce::String& value, juce::Rectangle<float>& hit);
    static void hiddenRow (juce::Rectangle<float>& hit) { hit = {}; }
};

} // namespace tq
