#pragma once

// Records every text the program draws into a box shorter than the text: cut with an ellipsis,
// cut without one, squeezed narrower, or partly outside the clip it is drawn in. The editor's
// test program links the framework's drawText and drawFittedText, and our exactDrawText and
// exactDrawFittedText, through wrappers (tests/CMakeLists.txt) that hand each call to the
// recorder in force before drawing it as before. Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq::test
{

struct TextCut
{
    juce::String text;
    juce::String how;            // "ellipsis", "cut", "squeezed" or "clipped"
    juce::Rectangle<float> box;  // the box the call gave, in the drawing's coordinates
    float needed = 0.0f;         // the text's width at its font
    float drawn = 0.0f;          // the width it was drawn at (or the part inside the clip)
    float fontHeight = 0.0f;
};

// A text as it was drawn: its font's height in the drawing's units and on the target's pixels,
// and the box its lines take (each glyph's advance by the font's height), in the drawing's
// coordinates.
struct DrawnText
{
    juce::String text;
    float fontHeight = 0.0f, pixelHeight = 0.0f;
    juce::Rectangle<float> lines;
};

class TextCutRecorder
{
public:
    TextCutRecorder();
    ~TextCutRecorder();

    std::vector<TextCut> cuts;
    std::vector<DrawnText> drawn;
    int textsSeen = 0;

    // Called by the wrappers for the outermost text call only.
    void drawText (const juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, bool ellipses);
    void drawFittedText (const juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                         juce::Justification justification, int maximumLines, float minimumHorizontalScale);

private:
    void seen (const juce::Graphics& g, const juce::String& text);
    void drawnAt (const juce::GlyphArrangement& glyphs);
    void clipCheck (const juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::GlyphArrangement drawn, const juce::Font& font, float needed);
    TextCutRecorder* previous = nullptr;
};

} // namespace tq::test
