/*
 * Finds shortened texts by laying each one out a second time with JUCE's GlyphArrangement and
 * comparing what fits with the whole text. A wrapper asks recording(), hands the call to the
 * active recorder, then draws through the real function with depth raised, so text calls nested
 * inside it are drawn but not recorded. For each text the recorder logs the font height, then the
 * box of the lines, then at most one cut: missing characters are tested first and clipping last.
 * Recorders form a chain in which the newest is in force until its destructor brings back the one
 * before.
 */
#include "editor/core/TextCutRecorder.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace tq::test
{
namespace
{

// One pointer serves the whole program; the thread test in recording() keeps calls from other
// threads away from the recorder.
TextCutRecorder* active = nullptr;
// Counted per thread, so drawing on another thread cannot make the message thread's outermost call
// look nested.
thread_local int depth = 0;

bool recording()
{
    if (active == nullptr || depth > 0)
        return false;
    // Asking without creating avoids bringing a MessageManager into being as a side effect of
    // drawing; with none there, nothing is recorded.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

// The characters a line shows (whitespace left out) and the widths of their glyphs.
struct Shown
{
    juce::String chars;
    float inkWidth = 0.0f;
};

// Whitespace is left out because breaking or shortening a line can drop spaces without losing any
// text. An ellipsis still shows up: "Pitch bend" drawn as "Pitch..." gives "Pitch..." against
// "Pitchbend".
Shown shownOf (juce::GlyphArrangement a)
{
    Shown s;
    for (int i = 0; i < a.getNumGlyphs(); ++i)
    {
        const auto& glyph = a.getGlyph (i);
        if (glyph.isWhitespace())
            continue;
        s.chars += juce::String::charToString (glyph.getCharacter());
        // Widths are summed glyph by glyph, so a text broken over several lines can be compared
        // with the same text on one line.
        s.inkWidth += glyph.getRight() - glyph.getLeft();
    }
    return s;
}

juce::GlyphArrangement wholeLine (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement a;
    a.addLineOfText (font, text, 0.0f, 0.0f);
    return a;
}

// Measures from the first glyph's left to the last one's right, which is right for a single line
// only. Without glyphs the last index would be -1, hence the early zero.
float lineWidth (juce::GlyphArrangement a)
{
    if (a.getNumGlyphs() == 0)
        return 0.0f;
    return a.getGlyph (a.getNumGlyphs() - 1).getRight() - a.getGlyph (0).getLeft();
}

} // namespace

// Recorders must be destroyed in the reverse order of their making, as local objects are;
// otherwise active could be set back to one that is already gone.
TextCutRecorder::TextCutRecorder() : previous (active) { active = this; }
TextCutRecorder::~TextCutRecorder() { active = previous; }

void TextCutRecorder::seen (const juce::Graphics& g, const juce::String& text)
{
    ++textsSeen;
    const float h = g.getCurrentFont().getHeight();
    // Height times the context's scale gives target pixels: a font of 10 units at a factor of 1.25
    // is 12.5 pixels high. The box stays empty until drawnAt() fills it in.
    drawn.push_back ({ text, h, h * g.getInternalContext().getPhysicalPixelScaleFactor(), {} });
}

// Completes the newest entry, so it has to follow seen() within the same call. A layout without
// glyphs leaves the box empty.
void TextCutRecorder::drawnAt (const juce::GlyphArrangement& glyphs)
{
    if (! drawn.empty() && glyphs.getNumGlyphs() > 0)
        drawn.back().lines = glyphs.getBoundingBox (0, -1, false);
}

void TextCutRecorder::clipCheck (const juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                 juce::GlyphArrangement drawn, const juce::Font& font, float needed)
{
    if (drawn.getNumGlyphs() == 0)
        return;
    const auto ink = drawn.getBoundingBox (0, -1, false);
    const auto clip = g.getClipBounds().toFloat();
    // A text wholly outside the clip shows nothing and is not counted as cut; the check is for
    // texts shown in part.
    if (! clip.intersects (ink))
        return;
    // A pixel of slack across; a quarter of the line's height up and down (the box of a line
    // holds the font's whole ascent and descent, more than its letters' ink).
    const float dy = font.getHeight() * 0.25f;
    // With a clip ending at x = 100, ink that ends at 101 passes and ink that ends at 101.5 is
    // reported. For a font 12 units high, dy allows 3 units above and below.
    const bool across = ink.getX() < clip.getX() - 1.0f || ink.getRight() > clip.getRight() + 1.0f;
    const bool down = ink.getY() < clip.getY() - dy || ink.getBottom() > clip.getBottom() + dy;
    // The width recorded is that of the visible part, so a text cut only at its top or bottom can
    // show a drawn width close to the needed one.
    if (across || down)
        cuts.push_back ({ text, "clipped", area, needed, ink.getIntersection (clip).getWidth(), font.getHeight() });
}

// Lays the text out once without a limit and once within the area's width, then compares the
// visible characters. The entry in drawn is made even if the text turns out to be cut; an empty
// text leaves no trace.
void TextCutRecorder::drawText (const juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                juce::Justification justification, bool ellipses)
{
    if (text.isEmpty())
        return;
    seen (g, text);
    const auto font = g.getCurrentFont();
    const auto whole = wholeLine (font, text);
    const float needed = lineWidth (whole);
    juce::GlyphArrangement drawn;
    drawn.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), ellipses);
    // The line was laid out at the origin. Moving it into the area puts it in the drawing's
    // coordinates, which the box and the clip check depend on.
    drawn.justifyGlyphs (0, drawn.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                         justification);
    drawnAt (drawn);
    // "CUTOFF" in a box that holds four letters gives "CUTO" without an ellipsis, which differs
    // from the whole and is recorded as "cut".
    if (shownOf (drawn).chars != shownOf (whole).chars)
    {
        cuts.push_back ({ text, ellipses ? "ellipsis" : "cut", area, needed, lineWidth (drawn), font.getHeight() });
        return;
    }
    clipCheck (g, text, area, drawn, font, needed);
}

void TextCutRecorder::drawFittedText (const juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                      juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    // An empty area is passed over as well, since no text can be fitted into it.
    if (text.isEmpty() || area.isEmpty())
        return;
    seen (g, text);
    const auto font = g.getCurrentFont();
    const auto box = area.toFloat();
    juce::GlyphArrangement whole;
    // The huge width means lines break only at the text's own newlines and nothing is squeezed,
    // which makes this the reference for characters and ink.
    whole.addJustifiedText (font, text, 0.0f, 0.0f, 1.0e9f, juce::Justification::left);
    float needed = 0.0f;
    juce::StringArray lines;
    lines.addLines (text);
    // The needed width is that of the widest line the text itself contains: "ab\nabcd" needs the
    // width of "abcd", not of both together.
    for (const auto& line : lines)
        needed = std::max (needed, lineWidth (wholeLine (font, line.trim())));
    juce::GlyphArrangement drawn;
    // This layout may wrap to maximumLines, narrow the glyphs down to minimumHorizontalScale and,
    // failing that, end in an ellipsis. Wrapping alone is not a cut.
    drawn.addFittedText (font, text, box.getX(), box.getY(), box.getWidth(), box.getHeight(), justification,
                         maximumLines, minimumHorizontalScale);
    drawnAt (drawn);
    const auto shownWhole = shownOf (whole);
    const auto shownDrawn = shownOf (drawn);
    const float drawnWidth = drawn.getNumGlyphs() > 0 ? drawn.getBoundingBox (0, -1, true).getWidth() : 0.0f;
    // Must come before the width test, because a text that lost characters usually has less ink
    // too and would be reported as squeezed.
    if (shownDrawn.chars != shownWhole.chars)
    {
        cuts.push_back ({ text, "ellipsis", box, needed, drawnWidth, font.getHeight() });
        return;
    }
    // One percent is left for rounding: of 100 units of ink, 99 still pass and 98 count as
    // squeezed.
    if (shownDrawn.inkWidth < shownWhole.inkWidth * 0.99f)
    {
        cuts.push_back ({ text, "squeezed", box, needed, drawnWidth, font.getHeight() });
        return;
    }
    clipCheck (g, text, box, drawn, font, needed);
}

} // namespace tq::test

// The wrappers the linker puts in place of the drawing calls (--wrap); each records the call
// when a recorder is in force and then draws through the real function.
using juce::Graphics;
using juce::Justification;
using juce::Rectangle;
using juce::String;

// The asm label ties this declaration to the symbol that --wrap looks for. The compiler does not
// check the mangled name against the parameters, so both must change together when the wrapped
// signature changes. The member function's hidden this becomes the explicit first argument.
void wrapDrawTextF (const Graphics*, const String&, Rectangle<float>, Justification, bool)
    asm ("__wrap__ZNK4juce8Graphics8drawTextERKNS_6StringENS_9RectangleIfEENS_13JustificationEb");
// Declared but never defined here: the linker resolves the __real_ name to the original function.
void realDrawTextF (const Graphics*, const String&, Rectangle<float>, Justification, bool)
    asm ("__real__ZNK4juce8Graphics8drawTextERKNS_6StringENS_9RectangleIfEENS_13JustificationEb");
void wrapDrawTextI (const Graphics*, const String&, Rectangle<int>, Justification, bool)
    asm ("__wrap__ZNK4juce8Graphics8drawTextERKNS_6StringENS_9RectangleIiEENS_13JustificationEb");
void realDrawTextI (const Graphics*, const String&, Rectangle<int>, Justification, bool)
    asm ("__real__ZNK4juce8Graphics8drawTextERKNS_6StringENS_9RectangleIiEENS_13JustificationEb");
void wrapDrawTextXY (const Graphics*, const String&, int, int, int, int, Justification, bool)
    asm ("__wrap__ZNK4juce8Graphics8drawTextERKNS_6StringEiiiiNS_13JustificationEb");
void realDrawTextXY (const Graphics*, const String&, int, int, int, int, Justification, bool)
    asm ("__real__ZNK4juce8Graphics8drawTextERKNS_6StringEiiiiNS_13JustificationEb");
void wrapFittedI (const Graphics*, const String&, Rectangle<int>, Justification, int, float)
    asm ("__wrap__ZNK4juce8Graphics14drawFittedTextERKNS_6StringENS_9RectangleIiEENS_13JustificationEif");
void realFittedI (const Graphics*, const String&, Rectangle<int>, Justification, int, float)
    asm ("__real__ZNK4juce8Graphics14drawFittedTextERKNS_6StringENS_9RectangleIiEENS_13JustificationEif");
void wrapFittedXY (const Graphics*, const String&, int, int, int, int, Justification, int, float)
    asm ("__wrap__ZNK4juce8Graphics14drawFittedTextERKNS_6StringEiiiiNS_13JustificationEif");
void realFittedXY (const Graphics*, const String&, int, int, int, int, Justification, int, float)
    asm ("__real__ZNK4juce8Graphics14drawFittedTextERKNS_6StringEiiiiNS_13JustificationEif");
// The exact functions are free functions in tq, so their first argument is an ordinary Graphics
// reference instead of this.
void wrapExactF (Graphics&, const String&, Rectangle<float>, Justification, bool)
    asm ("__wrap__ZN2tq13exactDrawTextERN4juce8GraphicsERKNS0_6StringENS0_9RectangleIfEENS0_13JustificationEb");
void realExactF (Graphics&, const String&, Rectangle<float>, Justification, bool)
    asm ("__real__ZN2tq13exactDrawTextERN4juce8GraphicsERKNS0_6StringENS0_9RectangleIfEENS0_13JustificationEb");
void wrapExactI (Graphics&, const String&, Rectangle<int>, Justification, bool)
    asm ("__wrap__ZN2tq13exactDrawTextERN4juce8GraphicsERKNS0_6StringENS0_9RectangleIiEENS0_13JustificationEb");
void realExactI (Graphics&, const String&, Rectangle<int>, Justification, bool)
    asm ("__real__ZN2tq13exactDrawTextERN4juce8GraphicsERKNS0_6StringENS0_9RectangleIiEENS0_13JustificationEb");
void wrapExactFitted (Graphics&, const String&, Rectangle<int>, Justification, int, float)
    asm ("__wrap__ZN2tq19exactDrawFittedTextERN4juce8GraphicsERKNS0_6StringENS0_9RectangleIiEENS0_13JustificationEif");
void realExactFitted (Graphics&, const String&, Rectangle<int>, Justification, int, float)
    asm ("__real__ZN2tq19exactDrawFittedTextERN4juce8GraphicsERKNS0_6StringENS0_9RectangleIiEENS0_13JustificationEif");

namespace
{

// Raises the depth for the length of a scope, and lowers it again even if drawing throws.
struct Nested
{
    Nested() { ++tq::test::depth; }
    ~Nested() { --tq::test::depth; }
};

} // namespace

void wrapDrawTextF (const Graphics* g, const String& t, Rectangle<float> r, Justification j, bool e)
{
    if (tq::test::recording())
        tq::test::active->drawText (*g, t, r, j, e);
    // Made after recording() has been asked, as a raised depth would make it answer false. From
    // here on, text calls the real function makes itself are not recorded a second time.
    Nested n;
    realDrawTextF (g, t, r, j, e);
}

void wrapDrawTextI (const Graphics* g, const String& t, Rectangle<int> r, Justification j, bool e)
{
    // The recorder takes a float box for single lines; the real function still gets the integers
    // it was called with.
    if (tq::test::recording())
        tq::test::active->drawText (*g, t, r.toFloat(), j, e);
    Nested n;
    realDrawTextI (g, t, r, j, e);
}

void wrapDrawTextXY (const Graphics* g, const String& t, int x, int y, int w, int h, Justification j, bool e)
{
    if (tq::test::recording())
        tq::test::active->drawText (*g, t, Rectangle<int> (x, y, w, h).toFloat(), j, e);
    Nested n;
    realDrawTextXY (g, t, x, y, w, h, j, e);
}

void wrapFittedI (const Graphics* g, const String& t, Rectangle<int> r, Justification j, int lines, float scale)
{
    if (tq::test::recording())
        tq::test::active->drawFittedText (*g, t, r, j, lines, scale);
    Nested n;
    realFittedI (g, t, r, j, lines, scale);
}

void wrapFittedXY (const Graphics* g, const String& t, int x, int y, int w, int h, Justification j, int lines,
                                          float scale)
{
    // The four numbers become the integer rectangle the recorder expects, so both fitted overloads
    // are measured alike.
    if (tq::test::recording())
        tq::test::active->drawFittedText (*g, t, { x, y, w, h }, j, lines, scale);
    Nested n;
    realFittedXY (g, t, x, y, w, h, j, lines, scale);
}

void wrapExactF (Graphics& g, const String& t, Rectangle<float> r, Justification j, bool e)
{
    if (tq::test::recording())
        tq::test::active->drawText (g, t, r, j, e);
    Nested n;
    realExactF (g, t, r, j, e);
}

void wrapExactI (Graphics& g, const String& t, Rectangle<int> r, Justification j, bool e)
{
    if (tq::test::recording())
        tq::test::active->drawText (g, t, r.toFloat(), j, e);
    Nested n;
    realExactI (g, t, r, j, e);
}

void wrapExactFitted (Graphics& g, const String& t, Rectangle<int> r, Justification j, int lines, float scale)
{
    // The recorder has no separate path for the exact functions: their texts are measured with the
    // same JUCE layout as the framework's own calls.
    if (tq::test::recording())
        tq::test::active->drawFittedText (g, t, r, j, lines, scale);
    Nested n;
    realExactFitted (g, t, r, j, lines, scale);
}
