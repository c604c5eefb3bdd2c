// How far the roll scrolls to the right, the scroll and centring steps, the playhead marker of
// the navigation strip, and the typed-pitch parser.

#include "pianoroll/core/PianoRollEditor.h"
#include "model/xml/XmlValues.h"

#include <algorithm>
#include <cmath>

namespace tq
{

float PianoRollEditor::getContentEndBeats()
{
    // The whole-beat end keeps the sticky floor; a real (non-ghost) note always has four
    // beats of room after it.
    double realEnd = 0.0;
    bool anyReal = false;
    for (const auto& n : noteCache)
        if (! n.ghosted)
        {
            // The first real note replaces the 0.0 instead of being compared with it, so notes
            // that all end before beat 0 keep their negative end.
            realEnd = anyReal ? std::max (realEnd, n.start + n.len) : n.start + n.len;
            anyReal = true;
        }
    // With a timeline of 64 beats and the last real note ending at 62, the result is 66; ending at
    // 50, it stays 64.
    const double end = static_cast<double> (getTimelineLengthBeats());
    return static_cast<float> (anyReal ? std::max (end, realEnd + 4.0) : end);
}

void PianoRollEditor::scrollByBeats (float beats)
{
    // While the view follows the playhead, this and the other manual scroll and centring steps
    // return without a change or a repaint.
    if (isViewFollowingPlayhead())
        return;
    // The first argument is the start at which the content's end meets the view's right edge.
    viewStartBeat = clampViewStartBeat (getContentEndBeats() - getVisibleBeats(), viewStartBeat + beats);
    repaint();
}

void PianoRollEditor::centreViewOnBeat (double beat)
{
    if (isViewFollowingPlayhead())
        return;
    const float visible = getVisibleBeats();
    // Half a view is taken off to get the left edge: beat 32 with 16 beats visible asks for a
    // start of 24, before the clamp.
    viewStartBeat = clampViewStartBeat (getContentEndBeats() - visible, static_cast<float> (beat) - visible / 2.0f);
    repaint();
}

void PianoRollEditor::centreViewOn (double beat, double pitch)
{
    if (isViewFollowingPlayhead())
        return;
    const float visible = getVisibleBeats();
    viewStartBeat = clampViewStartBeat (getContentEndBeats() - visible, static_cast<float> (beat) - visible / 2.0f);
    scrollRows = clampScrollRows (static_cast<float> (pitchToRow (pitch)) - getVisibleRows() / 2.0f);
    repaint();
}

void PianoRollEditor::scrollByRows (int delta)
{
    if (isViewFollowingPlayhead())
        return;
    // `delta` counts tenths of the visible rows, so the step shrinks as the view zooms in: 3 with
    // 40 rows visible moves 12 rows.
    scrollRows = clampScrollRows (scrollRows + 0.1f * getVisibleRows() * static_cast<float> (delta));
    repaint();
}

juce::Rectangle<int> PianoRollEditor::getNavBarPlayheadRect (double beat)
{
    if (! navBarVisible || navFloating)
        return {};
    const double total = std::max (64, getTimelineLengthBeats());
    // Written as a negated range test so that a NaN beat also gives the empty rectangle.
    if (! (beat >= 0.0 && beat <= total))
        return {};
    // The 36 is the 18 pixel inset at both ends of the track. With width 1000 and keyboard 64 the
    // track is 900, so beat 32 of 64 falls on x 532, and the 5 pixel marker starts 2 to its left
    // at 530.
    const double track = static_cast<double> (getWidth() - keyboardWidth - 36);
    const int x = static_cast<int> (beat / total * track + keyboardWidth + 18) - 2;
    return { x, toolbarH, 5, stripH };
}

// The result is semitones with the cents as a fraction: "A3 +25" gives 9 + 36 + 0.25 = 45.25. Text
// that is empty or doesn't begin with A to G gives -1.0.
double PianoRollEditor::parsePitchText (const juce::String& input)
{
    const auto text = input.trim().toUpperCase();
    const int n = text.length();
    if (n == 0)
        return -1.0;

    static constexpr int kLetterClass[] = { 9, 11, 0, 2, 4, 5, 7 };  // A..G
    const auto letter = text[0];
    if (letter < 'A' || letter > 'G')
        return -1.0;
    int pitchClass = kLetterClass[letter - 'A'];

    const auto isDigit = [] (juce::juce_wchar c) { return c >= '0' && c <= '9'; };
    int i = 1;
    if (n > 1 && text[1] == '#')
    {
        ++pitchClass;
        i = 2;
    }
    else if (n > 1 && text[1] == 'B' && letter != 'B')
    {
        // Upper-casing has made a flat sign look like the letter B, so it counts as a flat only
        // before the end, a digit, a sign or a space: "Eb4" gives 3 + 48 = 51.
        const auto third = n > 2 ? text[2] : juce::juce_wchar (0);
        if (n == 2 || isDigit (third) || third == '+' || third == '-' || third == ' ')
        {
            --pitchClass;
            i = 2;
        }
    }

    // A minus directly before a digit is read as the octave's sign when no octave digit came
    // first: "C-1" is octave -1, while "C -20" keeps octave 5 and gives 59.8. The octave is a
    // single digit.
    int octave = 5;
    if (i < n && isDigit (text[i]))
        octave = static_cast<int> (text[i++] - '0');
    else if (i + 1 < n && text[i] == '-' && isDigit (text[i + 1]))
    {
        octave = -static_cast<int> (text[i + 1] - '0');
        i += 2;
    }

    while (i < n && text[i] == ' ')
        ++i;

    double cents = 0.0;
    if (i < n && (text[i] == '+' || text[i] == '-'))
    {
        // The cent sign is removed and the leading plus or minus kept, as it is part of the number
        // read below.
        const auto rest = text.substring (i).removeCharacters (juce::CharPointer_UTF8 ("\xc2\xa2"));
        auto p = rest.getCharPointer();
        p.incrementToEndOfWhitespace();
        // Longest leading run that reads as a decimal number.
        juce::String number;
        for (auto q = p; ! q.isEmpty(); ++q)
        {
            const auto c = *q;
            if (! (isDigit (c) || c == '.' || ((c == '+' || c == '-') && number.isEmpty())))
                break;
            number << juce::String::charToString (c);
        }
        cents = xmlvalues::parseDouble (number, xmlvalues::NonFinite::kept);
    }

    return pitchClass + 12.0 * octave + cents / 100.0;
}

} // namespace tq
