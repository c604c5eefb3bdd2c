#pragma once

// What the generator panels built from painted segment rows share (Arpeggiate, Strum,
// Detuned Unison): the panel body, the dot grip, one row of segments in one of three looks, and
// the Apply and Cancel buttons.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

class GlowButton;

// "Apply" (green) and "Cancel" (red), added to the panel; each calls its callback when it is set.
void addApplyCancelButtons (juce::Component& panel, GlowButton& apply, GlowButton& cancel, std::function<void()>& onApply,
                            std::function<void()>& onCancel);

// How the chosen segment of a row is filled.
enum class SegmentFill
{
    soft,    // accent from alpha 0.1 to 0.4, a white line at 0.18, outline accent at 0.5
    solid,   // accent x 0.909 to x 0.714, a white line at 0x2e, outline accent x 2/3
    tinted,  // accent from alpha 0.2 (0.05 hovered) to 0.55, outline accent x 2/3
};

struct SegmentLook
{
    SegmentFill fill = SegmentFill::soft;
    float corner = 3.0f;           // outer corners of the first and last segment
    bool backdrop = true;          // black at 0x40 behind the group, 2 px lower
    bool plainTopLine = true;      // the 0x15FFFFFF line along unchosen segments
    float litLineHeight = 1.2f;    // the white line along the chosen segment
    juce::uint8 separatorAlpha = 0x80;
    float separatorInset = 2.0f;
    float labelSize = 14.0f;
    float labelShadowAlpha = 0.35f;  // 0: no shadow
    bool semiBoldLabels = false;     // unchosen labels in SemiBold too
};

// The panel body: gradient 0xF20E1220 to 0xF2060A12, corner 5, outline 0xFF334155 and, when
// topHighlight, a 0x12FFFFFF line along the top inset 5 px at both ends.
void paintGeneratorPanel (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour top, juce::Colour bottom,
                          bool topHighlight);

// Six dots, 3 columns x 2 rows, `diameter` across, top-left corners at xs x ys.
void paintDotGrip (juce::Graphics& g, const int (&xs)[3], const int (&ys)[2], float diameter);

// Two 1-px lines 2 px apart from x0 to x1 in the accent at alpha 0x33.
void paintDoubleDivider (juce::Graphics& g, int y, int x0, int x1, juce::Colour accent);

// One row of segments; `selected` and `hovered` are indices (-1 none).
void paintSegmentRow (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& segments, const juce::StringArray& labels,
                      int selected, int hovered, const SegmentLook& look, juce::Colour accent);

// The index of the first segment holding the point (x <= px < right, y <= py < bottom), or -1.
int hitSegment (const std::vector<juce::Rectangle<float>>& segments, juce::Point<float> p);

// `count` segments sharing [x0, x1) equally (each at least 10 px wide), y and h as given.
std::vector<juce::Rectangle<float>> splitSegments (float x0, float x1, float y, float h, int count);

} // namespace tq
