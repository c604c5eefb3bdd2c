#pragma once

// The roll's two help bubbles: the header tip that explains the control under the mouse, and
// the cursor tip that follows the pointer and tells what the held modifier keys will do.
// Times are milliseconds of the roll clock's high-resolution counter.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

struct RollHoverTip
{
    // An explicit position, used only while its width and flipDistance are both above 0.
    struct Placement
    {
        float x = 0.0f, y = 0.0f, width = 0.0f, flipDistance = 0.0f;
        bool isUsed() const { return width > 0.0f && flipDistance > 0.0f; }
    };

    juce::String title, text, extra;  // an empty title means no tip
    juce::Rectangle<float> anchor;    // the control the tip explains
    Placement placement;
    double showAtMs = 0.0;
    bool visible = false;  // the last paint drew the tip

    void clear() { *this = RollHoverTip(); }
};

struct RollCursorTip
{
    juce::String line1, line2;  // an empty line1 means no tip
    bool warning = false;
    juce::Point<float> mousePos;
    double showAtMs = 0.0;
    bool painted = false;             // a paint drew the whole tip into paintedArea
    juce::Rectangle<int> paintedArea;
};

// Modifier bits of the tips: Shift 1, Ctrl 2, Alt 4.
inline int tipModifierBits (const juce::ModifierKeys& m)
{
    return (m.isShiftDown() ? 1 : 0) | (m.isCtrlDown() ? 2 : 0) | (m.isAltDown() ? 4 : 0);
}

// Where the header tip goes and how its bands are laid out.
struct RollHeaderTipLayout
{
    juce::Rectangle<float> bounds;
    juce::Point<float> margin;  // horizontal e, vertical d
    float wrapWidth = 0.0f;
    float titleBand = 0.0f, textBand = 0.0f, extraBand = 0.0f;
    juce::TextLayout text, extra;
};

class PianoRollEditor;

// Polls the modifier keys for the cursor tip (PianoRollEditor::pollModifierTip).
class RollModTipPoll : public juce::Timer
{
public:
    explicit RollModTipPoll (PianoRollEditor& r) : roll (r) {}
    void timerCallback() override;  // pollModifierTip
    PianoRollEditor& roll;
};

} // namespace tq
