#pragma once

// The Scale Highlight panel: the key the roll lights up (root, scale, spelling), the roll's four
// scale switches and the wash brightness, and in a 12-tone grid the notes outside the key with
// a fix. Every change goes straight to the opener through onChange; there is no cancel.
// Painted throughout: paint and the mouse handlers share one layout computed from the state.

#include "ui/RollTypes.h"
#include "ui/RollNoteDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq
{

class ScaleHighlightDialog : public RollScaleHighlightPanel,
                             public FloatingNoteDialog
{
public:
    ScaleHighlightDialog();

    // ---- RollScaleHighlightPanel ----
    void setup (const ScalePanelValues& values, bool guessed, bool twelveTone) override;
    ScalePanelValues getValues() const override;
    void clearGuessed() override;

    bool isGuessed() const { return guessed; }
    bool isFixEnabled() const { return fixEnabled; }

    // The root cell's text: letter and accidental of the pitch class in the current spelling.
    juce::String getRootLabel (int pitchClass) const;
    // The text under the switch while the highlight is off.
    juce::String getHintText() const;
    // "100%" for 1.0 (0% .. 300%).
    static juce::String formatBrightness (float brightness);

    // Where everything sits for the current size, scale and state.
    struct Layout
    {
        juce::Rectangle<float> closeBox, done, scaleRow, lockRow, sharp, flat, brightnessTrack, snap, remove;
        juce::Rectangle<float> predictorRow, foldRow, nameRowsRow;
        std::array<juce::Rectangle<float>, 12> roots, scales;
        // The Scale row's label is as wide as its own text: Lock to Scale shares its row.
        float labelWidth = 0.0f, scaleLabelWidth = 0.0f, lockLabelWidth = 0.0f, lockX = 0.0f;
        float titleStripBottom = 0.0f;
    };
    Layout getLayout() const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    void changed();
    void setBrightnessFromX (float x, const Layout& l);
    void paintSwitchRow (juce::Graphics& g, float x, float y, float labelWidth, const juce::String& label,
                         juce::Colour colour, bool on) const;
    void paintOutOfScale (juce::Graphics& g, const Layout& l);

    bool enabled = false;
    int rootNote = 0;
    int scaleIndex = 0;
    bool useFlats = false;
    bool predictor = false, lockToScale = false, foldToScale = false, nameRows = false;
    float brightness = 1.0f;
    bool guessed = false;
    bool twelveTone = true;

    int hoveredRoot = -1, hoveredScale = -1, hoveredFix = -1;
    bool closeHover = false, doneHover = false;
    bool fixEnabled = false;
    bool draggingBrightness = false, draggingPanel = false;
    juce::ComponentDragger dragger;
};

} // namespace tq
