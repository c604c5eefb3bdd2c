#pragma once

// The Brush tool: a painted stroke becomes notes with fitted curves (one undo step), heard on
// channel 16 while painting, set up in the floating BRUSH panel. Fills the roll's brush seams:
// the release's stroke commit, the brush colour, the stroke flag, the press chain's "brush"
// entry, the stroke drag and the paint slots of the panel and the stroke preview.

#include "pianoroll/seams/RollBrushColour.h"
#include "pianoroll/seams/RollReleaseSeams.h"
#include "pianoroll/tools/BrushStroke.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq
{

class PianoRollEditor;
struct RollPointer;
enum class RollDragResult;

// The BRUSH panel's rectangles, recomputed by each paint and emptied while it is hidden.
struct BrushPanelLayout
{
    juce::Rectangle<float> panel, grip, slider, sliderTrack, snapRow, autoButton, swatch;
    std::array<juce::Rectangle<float>, 6> recent {};
};

class RollBrushTool : public RollBrushSeam, public RollBrushColour
{
public:
    explicit RollBrushTool (PianoRollEditor& roll);

    // Fills the roll's seams and slots with this tool.
    void install();

    // The press chain's entry: true when the press was the panel's or started a stroke.
    bool press (const RollPointer& p);
    RollDragResult drag (const RollPointer& p);
    void commitStroke() override;
    Argb brushColourForNote (int noteNumber) const override;

    // The panel's place for the roll's size (offset and clamp applied); s = max(UI scale, 1).
    static juce::Rectangle<float> panelBounds (float s, int width, int height, int headerHeight, juce::Point<float> offset);
    // The panel's controls inside its bounds.
    static BrushPanelLayout layoutPanel (juce::Rectangle<float> panel, float s);

    void paintPanel (juce::Graphics& g);
    void paintPreview (juce::Graphics& g);

    StrokePoints stroke;
    bool strokeActive = false;
    BrushPanelLayout layout;
    // The stroke start's trace branch (the trace feature's; empty: none).
    std::function<bool (const RollPointer&)> tracePress;

private:
    bool pressPanel (const RollPointer& p);
    bool panelVisible() const;
    void hidePanel();

    PianoRollEditor& roll;
};

} // namespace tq
