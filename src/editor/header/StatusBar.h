#pragma once

// The editor's status line: a translucent panel at the bottom edge of the strip the editor lays
// over its main area, showing one message (a text, an optional glyph and an optional image).
// Without the glyph it is a one-line panel at the left; with the music glyph it is a two-line
// panel centred on the editor. Messages appear at once and fade out when cleared. The editor's
// timer calls setMessage or clear, then animate, once per tick.

#include "editor/header/HeaderWidget.h"

namespace tq
{

// The one-line text split: a head (before the first "|" at index 1 or later, with ":" added),
// the tail as written and its "|"-separated parts (trimmed, empty ones kept).
struct StatusLineFields
{
    bool hasHead = false;
    juce::String head;  // with ":"
    juce::String tail;
    juce::StringArray parts;
};
StatusLineFields splitStatusLine (const juce::String& text);
// The split as it fits in `room` pixels with these fonts (`headGap` after the head): the whole
// parts that fit (the rest dropped), or for a text without a head its whole words that fit with
// "..." after them. The tail is the kept parts joined as drawn.
StatusLineFields fitStatusLine (const juce::String& text, const juce::Font& body, const juce::Font& head, float headGap, float room);

// The two-line text split: fields starting with "Key" on the key line, the rest on the info
// line, each joined by three spaces; empty fields dropped; an empty key line reads a dash.
struct StatusTwoLines
{
    juce::String keyLine, infoLine;
};
StatusTwoLines splitStatusTwoLines (const juce::String& text);

// The accent, brightened when its perceived brightness is below 0.45.
juce::Colour statusEmphasisColour (juce::Colour accent);

class StatusBar : public CountedRepaintComponent
{
public:
    static constexpr juce::juce_wchar kTwoLineGlyph = 0x266B;

    StatusBar();

    void setMessage (const juce::String& glyph, const juce::String& text, const juce::Image& image);
    void clear();
    void animate();
    bool isTwoLineMode() const { return shownGlyph == juce::String::charToString (kTwoLineGlyph); }

    void paint (juce::Graphics& g) override;

    juce::String shownGlyph, shownText;
    juce::Rectangle<float> panelBounds;  // the panel as last drawn; empty when nothing is drawn
    bool hoverTarget = false;            // written by the owner in two-line mode
    float hover = 0.0f;
    juce::Image shownImage;
    float alpha = 0.0f;
    float centreX = -1.0f;  // centre of the two-line panel; below 0 the bar's middle
    juce::String targetText, targetGlyph;
    juce::Image targetImage;
    float panelWidth = 0.0f;

private:
    void paintOneLine (juce::Graphics& g, float s, juce::Colour emphasis);
    void paintTwoLines (juce::Graphics& g, float s, juce::Colour emphasis);
};

} // namespace tq
