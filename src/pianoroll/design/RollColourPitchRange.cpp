// The shared pitch range of notes coloured by pitch on "Global": the dashed MIN and MAX lines
// over the grid, their drag, the picker boxes' inline field and the typed-pitch reader.

#include "pianoroll/design/RollColourPicker.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollNaming.h"
#include "pianoroll/input/drag/RollDragSteps.h"
#include "model/xml/XmlValues.h"

#include <cmath>

namespace tq
{

// Turns typed text into a MIDI pitch, with plain numbers and note names taken alike. The caller
// here, closeScanMinMaxEditor, treats a negative result as no value and keeps the old bound.
double parsePitchOrFrequencyText (const juce::String& input, bool inHz, double referenceA4Hz)
{
    auto text = input.trim().toLowerCase().removeCharacters (" ");
    if (text.isEmpty())
        return -1.0;
    bool frequency = inHz;
    // The suffix wins over inHz, so "440 Hz" is a frequency even in a field that shows notes. With
    // inHz set, a bare "60" means 60 Hz, while "c5" still goes on to the note reader because of
    // its letter.
    if (text.endsWith ("hz"))
    {
        text = text.dropLastCharacters (2);
        frequency = true;
        if (text.isEmpty())
            return -1.0;
    }
    if (text.containsOnly ("0123456789.-+"))
    {
        // Text made up of signs and dots, such as "-.", passes the test above and has to be
        // refused before it is parsed.
        if (! text.containsAnyOf ("0123456789"))
            return -1.0;
        const double v = xmlvalues::parseDouble (text, xmlvalues::NonFinite::kept);
        if (frequency)
        {
            // Both must be positive for the logarithm; written as negated comparisons, the tests
            // refuse NaN too.
            if (! (v > 0.0) || ! (referenceA4Hz > 0.0))
                return -1.0;
            // Twelve semitones per doubling, counted from A4 at 69: with a 440 Hz reference, 440
            // gives 69 and 880 gives 81.
            const double pitch = 69.0 + 12.0 * std::log2 (v / referenceA4Hz);
            return pitch >= -1.0 && pitch <= 140.0 ? pitch : -1.0;
        }
        return v >= 0.0 && v <= 127.0 ? v : -1.0;
    }
    // Semitones above C, indexed by the letter's distance from 'a', so the table starts with A at
    // 9 and C sits third at 0.
    static constexpr int kLetterClass[] = { 9, 11, 0, 2, 4, 5, 7 };  // a..g
    auto p = text.getCharPointer();
    const auto letter = p.getAndAdvance();
    if (letter < 'a' || letter > 'g')
        return -1.0;
    int pitch = kLetterClass[letter - 'a'];
    // The first letter is already consumed, so a 'b' here is a flat. Accidentals add up: "bb4" is
    // 11 - 1 = 10, plus 4 * 12, which makes 58.
    for (;; ++p)
    {
        const auto c = *p;
        if (c == '#' || c == 0x266F)
            ++pitch;
        else if (c == 'x')  // the double sharp the key spelling writes
            pitch += 2;
        else if (c == 'b' || c == 0x266D)
            --pitch;
        else
            break;
    }
    const juce::String rest (p);
    // A name without an octave lands in octave 5, where C is 60.
    int octave = 5;
    if (rest.isNotEmpty())
    {
        if (! rest.containsOnly ("0123456789-") || ! rest.containsAnyOf ("0123456789"))
            return -1.0;
        octave = rest.getIntValue();
    }
    // Range is checked on the sum, since accidentals can cross an octave: "b#4" is 48 + 12 = 60,
    // "g10" is 127 and accepted, "g#10" is 128 and refused.
    const double result = octave * 12.0 + pitch;
    return result >= 0.0 && result <= 127.0 ? result : -1.0;
}

// Steps half a row from pitchToY, away from the next higher pitch. If 60 maps to y 100 and 61 to y
// 80, the centre is 110.
float pitchRowCentreY (const PianoRollEditor& roll, double pitch)
{
    const float y = roll.pitchToY (pitch);
    return y + (y - roll.pitchToY (pitch + 1.0)) / 2.0f;
}

// Passes the same Hz flag and A4 reference that closeScanMinMaxEditor gives the parser, so a bound
// is shown in the unit in which a bare number is read back.
juce::String RollColourPicker::formatColourPitch (double pitch) const
{
    return formatPitchOrFrequencyText (roll.syncScaleSnapToProcessor(), pitch, roll.exprPitchHz, roll.referenceA4Hz);
}

// Gates both the drawing and the hit test, so a line that is not drawn cannot be grabbed. A target
// note missing from the cache counts as not shown.
bool RollColourPicker::isColourPitchRangeShown() const
{
    if (! roll.colourPickerOpen || ! roll.exprPitchGlobal || roll.colourPickerTarget < 0)
        return false;
    const auto* note = roll.findCachedNote (roll.colourPickerTarget);
    return note != nullptr && note->exprCol == 3;
}

// Returns 0 for MIN, 1 for MAX and -1 for neither. The nearer line wins when both are in reach,
// and a tie goes to MIN: at scale 1, distances of 5 to MIN and 3 to MAX give 1.
int RollColourPicker::hitTestScanMinMaxBox (juce::Point<float> at) const
{
    if (! isColourPitchRangeShown())
        return -1;
    const auto grid = roll.getRollContentArea();
    if (at.x < grid.getX() || at.x > grid.getRight())
        return -1;
    const float reach = 6.0f * scale();
    const float dMin = std::abs (at.y - pitchRowCentreY (roll, roll.exprPitchMin));
    const float dMax = std::abs (at.y - pitchRowCentreY (roll, roll.exprPitchMax));
    if (dMin <= reach && dMin <= dMax)
        return 0;
    return dMax <= reach ? 1 : -1;
}

void RollColourPicker::drawColourPitchRangeLines (juce::Graphics& g)
{
    if (! isColourPitchRangeShown())
        return;
    const float s = scale();
    const auto grid = roll.getRollContentArea();
    const float bottom = roll.getHeightF();
    // A held line stays lit wherever the pointer goes; hover is looked at when nothing is being
    // dragged.
    int lit = colourPitchDrag;
    if (lit < 0 && roll.clock->isPointerOver (roll))
        lit = hitTestScanMinMaxBox (roll.clock->pointerPosition (roll));
    const auto play = getTheme().getPlayColour();
    const auto font = makeJuraSemiBoldFont (10.0f);

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (juce::Rectangle<float> (grid.getX(), grid.getY(), grid.getWidth(), bottom - grid.getY())
                            .getSmallestIntegerContainer());
    for (const int bound : { 0, 1 })
    {
        const double value = bound == 0 ? roll.exprPitchMin : roll.exprPitchMax;
        const float c = pitchRowCentreY (roll, value);
        // The margin keeps a line just outside the view alive, because its label may still reach
        // into it. The clip trims the rest.
        if (c < grid.getY() - 20.0f || c > bottom + 20.0f)
            continue;
        const bool on = lit == bound;
        const float dashes[] = { 6.0f * s, 4.0f * s };
        g.setColour (play.withAlpha (on ? 0.95f : 0.65f));
        g.drawDashedLine ({ grid.getX(), c, grid.getRight(), c }, dashes, 2, on ? 2.0f * s : 1.2f * s);

        const auto text = juce::String (bound == 0 ? "MIN  " : "MAX  ") + formatColourPitch (value);
        const float w = font.getStringWidthFloat (text) + 14.0f * s;
        const float h = std::max (font.getHeight() + 4.0f * s, 16.0f * s);
        // MAX has its label above the line and MIN below, so the labels stay apart when the two
        // bounds are close.
        const float top = bound == 1 ? c - 2.0f * s - h : c + 2.0f * s;
        const juce::Rectangle<float> box (grid.getX() + 6.0f * s, top, w, h);
        g.setColour (juce::Colour (0xEE0E1220));
        g.fillRoundedRectangle (box, 3.0f * s);
        g.setColour (play.withAlpha (on ? 1.0f : 0.8f));
        g.drawRoundedRectangle (box.reduced (0.5f), 3.0f * s, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, true);
    }
}

bool RollColourPicker::pressColourPitchRange (const RollPointer& p)
{
    // The panel may cover a line, and a press on it is left to the panel's own controls.
    if (hits.panel.contains (p.position))
        return false;
    const int line = hitTestScanMinMaxBox (p.position);
    if (line < 0)
        return false;
    colourPitchDrag = line;
    roll.hover.regions.colourPickerPickingPitch = true;
    roll.repaint();
    return true;
}

RollDragResult RollColourPicker::dragColourPitchRange (const RollPointer& p)
{
    if (colourPitchDrag < 0)
        return RollDragResult::pass;
    // The line is drawn half a row below pitchToY, so half a semitone is added back: the centre of
    // row 60 reads 59.5 and becomes 60. Without Ctrl the value then snaps to the nearest semitone.
    double pitch = roll.yToPitch (p.position.y) + 0.5;
    if (! p.modifiers.isCtrlDown())
        pitch = std::floor (pitch + 0.5);
    (colourPitchDrag == 0 ? roll.exprPitchMin : roll.exprPitchMax) = juce::jlimit (0.0, 127.0, pitch);
    roll.refreshNoteCache();
    roll.repaint();
    return RollDragResult::done;
}

// ---- the boxes' inline field ----------------------------------------------------------------

void RollColourPicker::openScanMinMaxEditor (int bound)
{
    // Drops a field that is already open, text included. This must come before rangeBound is set
    // below, because closing resets it to -1.
    closeScanMinMaxEditor (false);
    const auto box = bound == 0 ? hits.rangeMin : hits.rangeMax;
    if (! (box.getWidth() > 0.0f && box.getHeight() > 0.0f))
        return;
    rangeBound = bound;
    rangeEditor = std::make_unique<juce::TextEditor> ("scanMinMax");
    auto& field = *rangeEditor;
    const auto accentColour = accent();
    field.setFont (makeJuraSemiBoldFont (11.0f));
    field.setJustification (juce::Justification::centred);
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0A0F1A));
    field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field.setColour (juce::TextEditor::outlineColourId, accentColour.withAlpha (static_cast<juce::uint8> (0xCC)));
    field.setColour (juce::TextEditor::focusedOutlineColourId, accentColour);
    field.setInputRestrictions (12);
    field.setSelectAllWhenFocused (true);
    field.setText (formatColourPitch (bound == 0 ? roll.exprPitchMin : roll.exprPitchMax), false);
    field.applyFontToAllText (makeJuraSemiBoldFont (11.0f));
    field.onReturnKey = [this] { closeScanMinMaxEditor (true); };
    field.onEscapeKey = [this] { closeScanMinMaxEditor (false); };
    field.onFocusLost = [this] { closeScanMinMaxEditor (true); };
    field.setBounds (box.expanded (4.0f, 3.0f).toNearestInt());
    roll.addAndMakeVisible (field);
    if (field.isShowing())
        field.grabKeyboardFocus();
}

void RollColourPicker::closeScanMinMaxEditor (bool apply)
{
    if (rangeEditor == nullptr)
        return;
    // Ownership leaves rangeEditor first, so a nested call made while closing returns at the null
    // check above.
    std::unique_ptr<juce::Component> closing (rangeEditor.release());
    auto& field = static_cast<juce::TextEditor&> (*closing);
    // Hiding a focused field can fire onFocusLost, which would call back into this method.
    field.onReturnKey = field.onEscapeKey = field.onFocusLost = nullptr;
    if (apply)
    {
        const double pitch = parsePitchOrFrequencyText (field.getText(), roll.exprPitchHz, roll.referenceA4Hz);
        if (pitch >= 0.0 && (rangeBound == 0 || rangeBound == 1))
        {
            (rangeBound == 0 ? roll.exprPitchMin : roll.exprPitchMax) = pitch;
            roll.refreshNoteCache();
        }
    }
    rangeBound = -1;
    field.setVisible (false);
    // Handed over instead of deleted on this line, since the call may come from inside one of the
    // field's own callbacks.
    retire (std::move (closing));
    roll.repaint();
}

} // namespace tq
