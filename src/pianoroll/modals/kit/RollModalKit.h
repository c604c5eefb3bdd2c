#pragma once

// The shared look of the roll's in-canvas settings modals: the dimmed backdrop, the panel
// frame, the close glyph and the row and button routines each modal draws its content with.
// Every routine draws into the graphics context the modal hands it and, where the modal hit-
// tests the control later, returns its rectangle. Lengths are scaled by the kit's s; the fonts
// carry the UI scale themselves.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

// The colour with red, green and blue divided by 1 + a (alpha kept).
juce::Colour modalDarkened (juce::Colour c, float a);
// The colour with red, green and blue multiplied by k (alpha kept).
juce::Colour modalScaled (juce::Colour c, float k);
// The colour with its alpha replaced.
juce::Colour modalWithAlpha (juce::Colour c, juce::uint8 alpha);
// Each channel c becomes 255 - (255 - c) x 0.8696 (the slider thumb's top).
juce::Colour modalLightened (juce::Colour c);
// sqrt (0.241 R^2 + 0.691 G^2 + 0.068 B^2) with channels 0..1.
float modalPerceivedBrightness (juce::Colour c);

// The running values of one modal's column of rows.
struct RollModalKit
{
    juce::Graphics& g;
    float s = 1.0f;                 // the UI scale
    juce::Point<float> mouse;       // roll coordinates
    juce::Colour accent;
    float x = 0.0f, w = 0.0f;       // content left and width
    float y = 0.0f;                 // the running y
    bool measureOnly = false;       // rows advance y without drawing

    bool hovered (const juce::Rectangle<float>& r) const { return r.contains (mouse); }
};

// The frame variants: the outline's width and inset and the highlight strip.
enum class ModalFrame
{
    hairline,  // 1 pixel outline inset by 0.5, highlight one pixel high at y + 1
    scaled     // outline max(s, 1) inset by half its width, highlight max(s, 1) high at y
};

// A rounded black drop shadow under the panel: the panel grown by 1.5 and moved down by 3s.
struct ModalShadow
{
    float corner = 0.0f;
    float alpha = 0.0f;  // 0: no shadow
};
// The backdrop over the roll, the shadow when asked, then the panel with its outline, blended in
// one pass where they overlap.
void drawModalBackdropAndPanel (juce::Graphics& g, juce::Rectangle<float> rollArea, juce::Rectangle<float> panel, float s,
                                float corner, ModalFrame frame, ModalShadow shadow = {});

// The close square of side max(titleHeight, 24s), its right edge at `right`, centred on the
// title row; the U+2715 glyph white while hovered. Returns the square.
juce::Rectangle<float> drawModalCloseGlyph (const RollModalKit& k, float right, float titleTop, float titleHeight);

// A caption in Saira SB 8.5, 0xFF64748B, left.
void drawModalCaption (const RollModalKit& k, juce::Rectangle<float> r, const juce::String& text);

// Rows of the camera form: section caption, checkbox row (returns its hit rectangle) and the
// slider row (hit and track rectangles).
void modalSectionCaptionRow (RollModalKit& k, const juce::String& text, bool first);
juce::Rectangle<float> modalCheckboxRow (RollModalKit& k, const juce::String& label, const juce::String& description, bool on);
struct ModalSliderRects
{
    juce::Rectangle<float> hit, track;
};
ModalSliderRects modalCameraSliderRow (RollModalKit& k, const juce::String& label, float v, const juce::String& valueText,
                                       const juce::String& leftLabel, const juce::String& rightLabel);

// The expression slider row: label and value "43%", the track and thumb; returns the hit
// rectangle (track widened by 6s above and below). Advances y by h + 28s.
juce::Rectangle<float> modalExpressionSliderRow (RollModalKit& k, const juce::String& label, double v, float labelHeight,
                                                 bool dimmed);
// The track rectangle of that row for a row top y (x, y + h + 6s, w, 4s).
juce::Rectangle<float> modalExpressionTrack (float x, float y, float w, float labelHeight, float s);

// A caption row in the font and colour at alpha 0xD9; a divider band 0x16FFFFFF.
void modalCaptionRow (RollModalKit& k, const juce::String& text, const juce::Font& font, juce::Colour colour, float h);
void modalDivider (RollModalKit& k, float h);
// The row height for a font and a minimum m: max (font height, m x s).
float modalRowHeight (const juce::Font& font, float minimum, float s);

// A segment with only the chosen outer corners rounded (corner 3s).
void drawModalSegment (const RollModalKit& k, juce::Rectangle<float> r, bool selected, bool roundLeft, bool roundRight,
                       const juce::String& label);
// The chamfered action button (corner 4, cut 6, unscaled): dark, or `primary` filled with the
// accent (divided by 1.12 unless hovered, to x 0.704 at the bottom) with a white label.
void drawModalActionButton (const RollModalKit& k, juce::Rectangle<float> r, const juce::String& label,
                            bool primary = false);

// A list group header (22s high), drawn only while it lies in the visible list band.
void modalListGroupHeader (RollModalKit& k, const juce::String& text, float listTop, float visibleHeight);
// A list row (26s high) clipped to the list; returns the visible part (empty when none).
struct ModalListRow
{
    juce::String name;
    bool selectedOn = false, selectedOff = false, usable = true;
};
juce::Rectangle<float> modalListRow (RollModalKit& k, const ModalListRow& row, juce::Rectangle<float> clip);

// A path of a rectangle with only the chosen corners rounded.
juce::Path modalSegmentPath (juce::Rectangle<float> r, float corner, bool roundLeft, bool roundRight);

} // namespace tq
