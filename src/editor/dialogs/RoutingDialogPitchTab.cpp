/*
 * Paints the pitch tab of the routing dialog and the small bend-range editor that lies over the
 * dialog's panel. As a control is drawn, its rectangle goes into hits, so the stored areas follow
 * the layout of the latest paint. In the tab, l.y is a running cursor that sections, rows and
 * hints push downwards, which makes the order of the drawing calls the layout itself. Both mode
 * branches use the same range chooser, built from the segments that also form the mode cards. The
 * editor instead places its rows from the top of its own box.
 */
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/DialogCommon.h"
#include "editor/dialogs/RoutingDialogLayout.h"

namespace tq
{
namespace
{

using juce::Colour;
using juce::Rectangle;
using routing::text;

// Both fills are partly transparent (alpha 0xE0 and 0xF0 of 0xFF, about 88% and 94%), so a little
// of what lies behind an unselected segment shows through.
const Colour unselectedTop (0xE0080C14), unselectedBottom (0xF0040810), unselectedOutline (dialog::noteArgb);

// One segment of a segmented control: selected in the colour's gradient, else dark.
void drawSegment (juce::Graphics& g, Rectangle<float> r, bool selected, Colour colour, bool roundLeft, bool roundRight)
{
    juce::Path shape;
    // The four flags are the corners in the order top left, top right, bottom left, bottom right,
    // hence the repeated pair. With both false, as for the middle presets, the segment is a plain
    // rectangle that meets its neighbours without a gap.
    shape.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 3.0f, 3.0f, roundLeft, roundRight, roundLeft, roundRight);
    if (selected)
        g.setGradientFill (juce::ColourGradient (dialog::times (colour, 0.909f), r.getX(), r.getY(), dialog::times (colour, 0.714f),
                                                 r.getX(), r.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (unselectedTop, r.getX(), r.getY(), unselectedBottom, r.getX(), r.getBottom(), false));
    g.fillPath (shape);
    g.setColour (selected ? dialog::times (colour, 0.667f) : unselectedOutline);
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

float widthOf (const juce::Font& f, const juce::String& t)
{
    return f.getStringWidthFloat (t);
}

} // namespace

// Draws four preset segments and a fifth for any other value, and stores their areas under kind: 0
// to 3 are the presets, 4 is the fifth. kind indexes hits.choosers unchecked, so it must be a
// valid index there. If value is 7 and no preset equals it, the fifth lights up and shows the 7;
// otherwise it reads Custom and stays dark.
void RoutingDialog::drawBendRangeChooser (juce::Graphics& g, Layout& l, int kind, float x, float rowTop, int value, Colour colour)
{
    const float s = l.s;
    const auto& presets = presetsFor (kind);
    auto& areas = hits.choosers[static_cast<size_t> (kind)];
    // Row labels are 20 units high, so their middle is at 10. Lifting the 28-unit segments by 3
    // puts their middle at 11, level with the text to within a unit.
    const float top = rowTop - 3.0f * s;
    // fromUTF8 is needed because the sign is not ASCII, which is what juce::String's plain char
    // constructor expects.
    const auto plusMinus = juce::String::fromUTF8 ("\xc2\xb1");
    bool isPreset = false;
    for (size_t i = 0; i < 4; ++i)
    {
        const Rectangle<float> r (x + 50.0f * s * static_cast<float> (i), top, 50.0f * s, 28.0f * s);
        areas[i] = r;
        const bool selected = presets[i] == value;
        isPreset = isPreset || selected;
        drawSegment (g, r, selected, colour, i == 0, false);
        text (g, plusMinus + juce::String (presets[i]), r, selected ? makeSairaBoldFont (11.0f) : makeSairaRegularFont (11.0f),
              selected ? juce::Colours::white : Colour (dialog::optionTextArgb), juce::Justification::centred);
        // A divider sits on the left edge of its own segment, so the fill of the next one does not
        // cover it. The first segment has no neighbour on its left.
        if (i > 0)
        {
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            g.fillRect (r.getX(), r.getY() + 1.0f, 1.0f, r.getHeight() - 2.0f);
        }
    }
    const auto label = isPreset ? juce::String ("Custom") : plusMinus + juce::String (value);
    const auto font = isPreset ? makeSairaRegularFont (11.0f) : makeSairaBoldFont (11.0f);
    // Starts where the four 50-unit presets end and grows with its label, down to a minimum of 52
    // units. At scale 1 a label 30 wide gives max(44, 52) = 52, one 45 wide gives 59. The font is
    // chosen first because bold and regular text differ in width.
    const Rectangle<float> fifth (x + 200.0f * s, top, std::max (widthOf (font, label) + 14.0f * s, 52.0f * s), 28.0f * s);
    areas[4] = fifth;
    drawSegment (g, fifth, ! isPreset, colour, false, true);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRect (fifth.getX(), fifth.getY() + 1.0f, 1.0f, fifth.getHeight() - 2.0f);
    text (g, label, fifth, font, isPreset ? Colour (dialog::optionTextArgb) : juce::Colours::white, juce::Justification::centred);
}

// midiOutputMode picks the branch: 1 draws one chooser with two lines of help and returns, 0 goes
// on to the MPE rows and the compatibility section, and any other value ends after the PITCH BEND
// heading. Areas in hits are written just for the controls that are drawn.
void RoutingDialog::paintPitchTab (juce::Graphics& g, Layout& l)
{
    const float s = l.s;
    const Colour label (dialog::labelArgb), dim (0xFF5B6675), hint (dialog::hintArgb), note (dialog::noteArgb);

    drawSection (g, l, "MODE");
    static const char* const modes[] = { "MPE (Polyphonic)", "Pitch Wheel" };
    // m is both the card's index in hits and the midiOutputMode value it stands for, so the order
    // of the names above must match the mode numbers.
    for (int m = 0; m < 2; ++m)
    {
        const Rectangle<float> r (l.x + static_cast<float> (m) * l.w * 0.5f, l.y, l.w * 0.5f, 28.0f * s);
        hits.modeCards[static_cast<size_t> (m)] = r;
        const bool selected = midiOutputMode == m;
        drawSegment (g, r, selected, l.accent, m == 0, m == 1);
        text (g, modes[m], r, makeSairaBoldFont (12.0f), selected ? juce::Colours::white : Colour (dialog::optionTextArgb),
              juce::Justification::centred);
    }
    // Drawn after the loop because it lies on the second card's left edge, where that card's fill
    // would cover it.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (l.x + l.w * 0.5f, l.y + 1.0f, 1.0f, 28.0f * s - 2.0f);
    l.y += 32.0f * s;

    drawSection (g, l, "PITCH BEND");
    l.y += 6.0f * s;
    const auto labelFont = makeSairaRegularFont (12.0f);
    if (midiOutputMode == 1)
    {
        text (g, "Bend Range", { l.x, l.y, l.w, 20.0f * s }, labelFont, label);
        // A label wider than 108 units pushes the chooser to the right instead of running under
        // it.
        drawBendRangeChooser (g, l, pitchWheelRange, l.x + std::max (widthOf (labelFont, "Bend Range") + 12.0f * s, 120.0f * s), l.y,
                              monoBendRange, l.accent2);
        l.y += 34.0f * s;
        const auto n = juce::String (monoBendRange);
        text (g, "Set your synth's bend range to " + n + " up / " + n + " down to match.", { l.x, l.y, l.w, 16.0f * s },
              makeSairaBoldFont (11.0f), Colour (dialog::warningArgb));
        l.y += 20.0f * s;
        text (g, "All notes on ch1. Pitch wheel follows the active bend curve.", { l.x, l.y, l.w, 14.0f * s }, makeSairaRegularFont (10.5f),
              juce::Colours::white.withAlpha (0.4f));
        l.y += 18.0f * s;
        return;
    }
    if (midiOutputMode != 0)
        return;

    // G is the label column of the wheel row and C the shared left edge of both choosers, so they
    // line up. The switch starts at G + 4 and is 30 wide, so G + 42 leaves 8 units before the
    // chooser. At scale 1 with labels 70 and 90 wide, G = max(78, 100) = 100 and C = max(102, 150,
    // 142) = 150.
    const float G = std::max (widthOf (labelFont, "Global Wheel") + 8.0f * s, 100.0f * s);
    const float C = std::max ({ widthOf (labelFont, "MPE Bend Range") + 12.0f * s, 150.0f * s, G + 42.0f * s });
    text (g, "MPE Bend Range", { l.x, l.y, l.w, 20.0f * s }, labelFont, label);
    drawBendRangeChooser (g, l, mpeRange, l.x + C, l.y, mpePitchBendRange, l.accent);
    l.y += 32.0f * s;

    text (g, "Global Wheel", { l.x, l.y, G, 20.0f * s }, labelFont, mpeWheelEnabled ? label : dim);
    hits.wheelSwitch = { l.x + G + 4.0f * s, l.y + 2.0f * s, 30.0f * s, 15.0f * s };
    drawSwitch (g, hits.wheelSwitch, mpeWheelEnabled, l.accent, Colour (0x33FFFFFF));
    // Shares the switch's row, so leaving it out changes no heights.
    if (mpeWheelEnabled)
        drawBendRangeChooser (g, l, globalWheelRange, l.x + C, l.y, mpeManagerBendRange, l.accent);
    // A switch's row is followed by its hint and, while it is on, a note.
    const auto hintAndNote = [&] (bool on, const char* onHint, const char* offHint, const char* onNote, float noteStep)
    {
        const auto hintFont = makeSairaRegularFont (10.0f);
        // l is captured by reference, so these steps move the tab's own cursor. noteStep is added
        // as given and must already be scaled. At scale 1 with a noteStep of 20, a call moves l.y
        // by 26 + 14 + 20 = 60 when on and by 40 when off.
        l.y += 26.0f * s;
        text (g, on ? onHint : offHint, { l.x, l.y, l.w - 20.0f * s, 16.0f * s }, hintFont, hint);
        l.y += 14.0f * s;
        if (on)
        {
            text (g, onNote, { l.x, l.y, l.w - 20.0f * s, 14.0f * s }, hintFont, note);
            l.y += noteStep;
        }
    };
    hintAndNote (mpeWheelEnabled, "Ch1 pitch wheel - bends every sounding note together (MPE convention: 2)",
                 "Off - per-note bend only. Turn on to also bend every sounding note with the wheel.",
                 "Always recorded and correct on playback; live preview needs synth master-bend support.", 20.0f * s);
    if (! mpeWheelEnabled)
        l.y += 4.0f * s;

    drawSection (g, l, "SYNTH COMPATIBILITY");
    l.y += 4.0f * s;
    const float multiWidth = widthOf (labelFont, "Multi-channel");
    text (g, "Multi-channel", { l.x, l.y, multiWidth + 2.0f, 20.0f * s }, labelFont, multiChannelOut ? label : dim);
    hits.multiSwitch = { l.x + multiWidth + 10.0f * s, l.y + 2.0f * s, 30.0f * s, 15.0f * s };
    drawSwitch (g, hits.multiSwitch, multiChannelOut, l.accent, Colour (0xFF1E293B));
    if (multiChannelOut)
    {
        // x runs along the row. The two lambdas below capture it by reference and advance it past
        // what they draw, so the order of their calls sets the positions. At scale 1 the row takes
        // 22 + 18 + 24 + 18 + 24 + 18 + 24 + 18 = 166 units.
        float x = hits.multiSwitch.getRight() + 16.0f * s;
        const auto small = makeSairaRegularFont (11.0f);
        text (g, "Ch", { x, l.y, 22.0f * s, 20.0f * s }, small, Colour (dialog::optionTextArgb));
        x += 22.0f * s;
        const auto stepButton = [&] (size_t index, const char* sign)
        {
            const Rectangle<float> r (x, l.y + 1.0f * s, 18.0f * s, 18.0f * s);
            hits.steps[index] = r;
            g.setColour (Colour (0xFF0D1320));
            g.fillRoundedRectangle (r, 3.0f * s);
            g.setColour (Colour (dialog::borderArgb));
            g.drawRoundedRectangle (r.reduced (0.5f), 3.0f * s, 1.0f);
            text (g, sign, r, makeSairaBoldFont (12.0f), label, juce::Justification::centred);
            x += 18.0f * s;
        };
        const auto value = [&] (int v)
        {
            text (g, juce::String (v), { x, l.y, 24.0f * s, 20.0f * s }, makeSairaBoldFont (12.0f), juce::Colours::white, juce::Justification::centred);
            x += 24.0f * s;
        };
        // Areas 0 and 1 are the minus and plus around multiChLo, 2 and 3 those around multiChHi.
        // Code that reads hits.steps has to use the same numbering.
        stepButton (0, "-");
        value (multiChLo);
        stepButton (1, "+");
        text (g, "to", { x, l.y, 24.0f * s, 20.0f * s }, small, Colour (dialog::optionTextArgb), juce::Justification::centred);
        x += 24.0f * s;
        stepButton (2, "-");
        value (multiChHi);
        stepButton (3, "+");
    }
    hintAndNote (multiChannelOut, "Experimental. For multitimbral synths that are not MPE: one part per channel, bend range matched.",
                 "Experimental. Off = standard MPE. Turn on to play a non-MPE multitimbral synth, one note per channel.",
                 "Notes set to a channel (right-click a note > Channel) go out on exactly that channel.", 14.0f * s);
    l.y += 8.0f * s;
}

// ---- the bend-range editor over the panel ------------------------------------------------------

void RoutingDialog::paintBendRangeEditor (juce::Graphics& g, Colour accent)
{
    // Both tables are indexed by bendEditorKind, so their entries must stay in the same order.
    static const char* const titles[] = { "Pitch Wheel Range", "MPE Per-Note Range", "Global Wheel Range" };
    static const char* const descriptions[] = { "How far the wheel bends. Match your synth's setting.",
                                                "How far a single note can slide on its own channel.",
                                                "How far the wheel bends every sounding note at once." };
    const float s = dialog::uiScale();
    const auto panel = hits.panel;
    // Keeps an out-of-range kind from reading past the tables: -1 shows the first title, 5 the
    // last.
    const int kind = juce::jlimit (0, 2, bendEditorKind);
    g.setColour (Colour (0xB0000000));
    g.fillRoundedRectangle (panel, 8.0f);

    // Leaves 24 units on either side in a narrow panel and stops growing at 320. At scale 1 a
    // panel 340 wide gives a box of 292, one 500 wide gives 320.
    const auto box = Rectangle<float> (std::min (panel.getWidth() - 48.0f * s, 320.0f * s), 176.0f * s).withCentre (panel.getCentre());
    hits.editorBox = box;
    g.setColour (Colour (0xF51A1A20));
    g.fillRoundedRectangle (box, 6.0f);
    // The cast picks the overload that takes 0 to 255, where 97 is about 38%; the float overload
    // expects 0 to 1.
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (97)));
    g.drawRoundedRectangle (box, 6.0f, 1.0f);
    g.setColour (Colour (0x1AFFFFFF));
    g.fillRect (box.getX() + 6.0f * s, box.getY() + 1.0f, box.getWidth() - 12.0f * s, 1.0f);

    const float titleTop = box.getY() + 16.0f * s;
    text (g, titles[kind], { box.getX(), titleTop, box.getWidth(), 18.0f * s }, makeSairaBoldFont (13.0f), Colour (dialog::labelArgb),
          juce::Justification::centred);
    const float descTop = titleTop + 20.0f * s;
    text (g, descriptions[kind], { box.getX() + 14.0f * s, descTop, box.getWidth() - 28.0f * s, 14.0f * s }, makeSairaRegularFont (10.5f),
          Colour (dialog::hintArgb), juce::Justification::centred);

    const Rectangle<float> field (box.getX() + 40.0f * s, descTop + 24.0f * s, box.getWidth() - 80.0f * s, 44.0f * s);
    g.setColour (Colour (0xFF0D0D11));
    g.fillRoundedRectangle (field, 4.0f);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (140)));
    g.drawRoundedRectangle (field, 4.0f, 1.0f);
    const auto digitsFont = makeSairaBoldFont (24.0f);
    const auto unitFont = makeSairaRegularFont (12.0f);
    const float digitsWidth = widthOf (digitsFont, bendEditorText);
    const float unitWidth = widthOf (unitFont, " st");
    // Digits, a gap of 2 units and the unit are centred as one block, so the text shifts as digits
    // are typed. Widths of 30 and 14 at scale 1 make 46, starting 23 left of the centre. The caret
    // fills the gap, so its blinking moves nothing.
    const float start = field.getCentreX() - (digitsWidth + 2.0f * s + unitWidth) * 0.5f;
    text (g, bendEditorText, { start, field.getY(), digitsWidth + 1.0f, field.getHeight() }, digitsFont, juce::Colours::white);
    text (g, " st", { start + digitsWidth + 2.0f * s, field.getY(), unitWidth + 1.0f, field.getHeight() }, unitFont, Colour (dialog::hintArgb));
    // Shown while the count of 500-steps is even: 1200 / 500 = 2 shows the caret, 1700 / 500 = 3
    // hides it. The blink needs repaints to be seen.
    if ((clock() / 500u) % 2u == 0u)
    {
        g.setColour (accent);
        g.fillRect (start + digitsWidth, field.getY() + 12.0f * s, 2.0f * s, 20.0f * s);
    }
    // Text without a leading number reads as 0 and gets the warning, as do 0 and 97. An empty
    // field reads as 0 too but is left out, so clearing it to type a new value does not warn.
    const int value = bendEditorText.getIntValue();
    if (bendEditorText.isNotEmpty() && (value < 1 || value > 96))
        text (g, "1-96 semitones", { box.getX(), field.getY() + 38.0f * s, box.getWidth(), 12.0f * s }, makeSairaRegularFont (10.0f),
              Colour (dialog::warningArgb), juce::Justification::centred);

    // The 40 units are 14 at either side and 12 between the buttons. At scale 1 a box 320 wide
    // gives buttons of 140, at 14 to 154 and 166 to 306.
    const float buttonWidth = (box.getWidth() - 40.0f * s) / 2.0f;
    const float buttonTop = field.getY() + 54.0f * s;
    // Both areas are set before the buttons are drawn because the hover tests below read them in
    // the same paint.
    hits.cancel = { box.getX() + 14.0f * s, buttonTop, buttonWidth, 28.0f * s };
    hits.apply = { box.getRight() - 14.0f * s - buttonWidth, buttonTop, buttonWidth, 28.0f * s };
    g.setColour (Colour (0x18FFFFFF));
    g.fillRoundedRectangle (hits.cancel, 4.0f);
    text (g, "Cancel", hits.cancel, makeSairaBoldFont (12.0f), Colour (hits.cancel.contains (mousePos) ? dialog::labelArgb : dialog::optionTextArgb),
          juce::Justification::centred);
    const auto& apply = hits.apply;
    g.setGradientFill (juce::ColourGradient (apply.contains (mousePos) ? accent : dialog::times (accent, 0.909f), apply.getX(), apply.getY(),
                                             dialog::times (accent, 0.714f), apply.getX(), apply.getBottom(), false));
    g.fillRoundedRectangle (apply, 4.0f);
    g.setColour (Colour (0x2EFFFFFF));
    g.fillRect (apply.getX() + 4.0f * s, apply.getY() + 1.0f, apply.getWidth() - 8.0f * s, 1.2f);
    // readableOn gets the two colours of the button's gradient, hover included, so a change to the
    // fill above has to be repeated here.
    text (g, "Apply", apply, makeSairaBoldFont (12.0f),
          readableOn (apply.contains (mousePos) ? accent : dialog::times (accent, 0.909f), dialog::times (accent, 0.714f),
                      juce::Colours::white),
          juce::Justification::centred);
}

} // namespace tq
