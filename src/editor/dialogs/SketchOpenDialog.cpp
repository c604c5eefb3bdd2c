/*
 * Shows a card that asks how to open a sketch and reports the answer as a number through onResult.
 * The get...Bounds methods compute the geometry afresh from the component size, UI scale and
 * unkeptWork, and both painting and mouse handling use them, so what is drawn and what reacts stay
 * together. itemAt turns a point into an item number, kept in hoveredItem and compared by the
 * paint methods. Choices, Cancel, Save first and the keys end in answer, while the two toggles
 * flip a flag and leave the card open.
 */
#include "editor/dialogs/SketchOpenDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{
namespace
{

// Titles, and the toggle descriptions, go to drawText as plain char pointers and must stay ASCII.
// The choice descriptions are read with fromUTF8 and may hold other characters, such as their
// dash.
struct Text
{
    const char* title;
    const char* description;
};

// The order is part of the contract: mouseDown answers a click on row i with i + 1, and row 0
// carries the Enter hint.
const Text choiceTexts[] = {
    { "Everything", "Notes, expression, and the sketch's synth" },
    { "MIDI only", "Notes and expression \xe2\x80\x94 keeps your current synth" },
    { "Synth only", "Synth and its settings \xe2\x80\x94 keeps your current notes" },
};

// Entry 0 describes addToRoll and entry 1 keepLook; paintToggle and mouseDown pick the flag by the
// same index.
const Text toggleTexts[] = {
    { "Add to what's on the roll", "your notes and tempo stay; the sketch's notes land on top" },
    { "Keep my colours & theme", "ignore the sketch's theme, designs, note colours and look" },
};

// The card grows by this much (times the UI scale) for the line and Save first.
constexpr float kUnkeptExtra = 26.0f;

} // namespace

const char* const SketchOpenDialog::unkeptLineText = "This sketch has changes that no file holds.";
const char* const SketchOpenDialog::saveFirstText = "Save first";

SketchOpenDialog::SketchOpenDialog() = default;
SketchOpenDialog::~SketchOpenDialog() = default;

// The factor 0.45 sets the card slightly above the middle. At scale 1 in a component 800 high, the
// 367-high card has 433 to spare and starts at about 195, leaving 238 below. With unkeptWork the
// height is 393.
juce::Rectangle<float> SketchOpenDialog::getCardBounds() const
{
    const float s = dialog::uiScale();
    const float w = 390.0f * s, h = (367.0f + (unkeptWork ? kUnkeptExtra : 0.0f)) * s;
    return { (static_cast<float> (getWidth()) - w) * 0.5f, (static_cast<float> (getHeight()) - h) * 0.45f, w, h };
}

// Rows are 48 high at a pitch of 56, which leaves gaps of 8. At scale 1 they start 65, 121 and 177
// below the card's top, and the last ends at 225, 12 above the first toggle.
juce::Rectangle<float> SketchOpenDialog::getChoiceBounds (int row) const
{
    const float s = dialog::uiScale();
    const auto c = getCardBounds();
    return { c.getX() + 18.0f * s, c.getY() + 65.0f * s + 56.0f * s * static_cast<float> (row), c.getWidth() - 36.0f * s, 48.0f * s };
}

// At scale 1 the toggles cover 237 to 269 and 273 to 305 below the card's top, ending 6 above the
// line about unkept changes.
juce::Rectangle<float> SketchOpenDialog::getToggleBounds (int index) const
{
    const float s = dialog::uiScale();
    const auto c = getCardBounds();
    return { c.getX() + 18.0f * s, c.getY() + 237.0f * s + 36.0f * s * static_cast<float> (index), c.getWidth() - 36.0f * s, 32.0f * s };
}

juce::Rectangle<float> SketchOpenDialog::getCancelBounds() const
{
    const float s = dialog::uiScale();
    const auto c = getCardBounds();
    // Cancel follows Save first: 100 for that button plus a gap of 8 gives the shift of 108.
    // Without unkept work it stands alone, centred.
    if (unkeptWork)
        return getSaveFirstBounds().translated (108.0f * s, 0.0f).withWidth (90.0f * s);
    return { c.getCentreX() - 45.0f * s, c.getY() + 317.0f * s, 90.0f * s, 30.0f * s };
}

// The empty rectangle stands for an item that is not there.
juce::Rectangle<float> SketchOpenDialog::getUnkeptLineBounds() const
{
    if (! unkeptWork)
        return {};
    const float s = dialog::uiScale();
    const auto c = getCardBounds();
    return { c.getX() + 18.0f * s, c.getY() + 311.0f * s, c.getWidth() - 36.0f * s, 17.0f * s };
}

juce::Rectangle<float> SketchOpenDialog::getSaveFirstBounds() const
{
    // An empty rectangle contains no point, so itemAt and mouseDown need no test of unkeptWork for
    // this button.
    if (! unkeptWork)
        return {};
    const float s = dialog::uiScale();
    const auto c = getCardBounds();
    // Save first and Cancel side by side, the pair centred.
    return { c.getCentreX() - 99.0f * s, c.getY() + (317.0f + kUnkeptExtra) * s, 100.0f * s, 30.0f * s };
}

// Numbers the items: 0 to 2 the choices, 3 Cancel, 4 and 5 the toggles, 6 Save first, and -1 for
// none. The paint methods compare hoveredItem with these numbers, so a change here has to be made
// there too. The areas do not overlap, so the order of the tests does not matter.
int SketchOpenDialog::itemAt (juce::Point<float> p) const
{
    int hit = -1;
    for (int i = 0; i < 3; ++i)
        if (getChoiceBounds (i).contains (p))
            hit = i;
    if (getCancelBounds().contains (p))
        hit = 3;
    for (int i = 0; i < 2; ++i)
        if (getToggleBounds (i).contains (p))
            hit = 4 + i;
    if (getSaveFirstBounds().contains (p))
        hit = 6;
    return hit;
}

void SketchOpenDialog::mouseMove (const juce::MouseEvent& e)
{
    const int hit = itemAt (e.position);
    // Moves within one item end here, so the card is repainted just when the highlight changes.
    if (hit == hoveredItem)
        return;
    hoveredItem = hit;
    setMouseCursor (hit >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void SketchOpenDialog::mouseExit (const juce::MouseEvent&)
{
    if (hoveredItem == -1)
        return;
    hoveredItem = -1;
    repaint();
}

void SketchOpenDialog::answer (int value)
{
    // claimAnswer() comes first, so it is called even when onResult is empty, and its false holds
    // the result back.
    if (claimAnswer() && onResult)
        onResult (value);
}

// Acts on the press, not the release. A press on a blank part of the card does nothing, while one
// outside the card cancels.
void SketchOpenDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    for (int i = 0; i < 3; ++i)
        if (getChoiceBounds (i).contains (p))
            return answer (i + 1);
    if (getCancelBounds().contains (p))
        return answer (cancelled);
    if (getSaveFirstBounds().contains (p))
        return answer (saveFirst);
    for (int i = 0; i < 2; ++i)
        if (getToggleBounds (i).contains (p))
        {
            // The flags are not part of the number passed to onResult, so the receiver has to read
            // addToRoll and keepLook from the dialog.
            auto& flag = i == 0 ? addToRoll : keepLook;
            flag = ! flag;
            repaint();
            return;
        }
    if (! getCardBounds().contains (p))
        answer (cancelled);
}

bool SketchOpenDialog::keyPressed (const juce::KeyPress& key)
{
    // The result has three states: empty for other keys, true for everything, false for cancelled.
    // The outer test asks whether there is a value, *a which one it is.
    if (const auto a = dialog::returnOrEscape (key))
        answer (*a ? everything : cancelled);
    // Keys with no meaning here are taken as well, so they do not travel on to parent components.
    return true;
}

void SketchOpenDialog::paintChoice (juce::Graphics& g, int row, float s, juce::Colour accent)
{
    const auto r = getChoiceBounds (row);
    // For the choices the item number equals the row.
    const bool hot = hoveredItem == row;
    g.setGradientFill (juce::ColourGradient (juce::Colour (hot ? 0xE8141C2Cu : 0xE0080C14u), r.getX(), r.getY(),
                                             juce::Colour (hot ? 0xF00A1120u : 0xF0040810u), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (hot ? accent.withAlpha (0.85f) : juce::Colour (dialog::noteArgb));
    g.drawRoundedRectangle (r.reduced (0.5f), 5.0f, hot ? 1.2f : 0.8f);
    g.setColour (juce::Colour (hot ? 0x20FFFFFFu : 0x12FFFFFFu));
    g.fillRect (r.getX() + 5.0f, r.getY(), r.getWidth() - 10.0f, 1.0f);

    g.setFont (makeSairaBoldFont (14.0f));
    g.setColour (hot ? juce::Colours::white : juce::Colour (dialog::labelArgb));
    g.drawText (choiceTexts[row].title, juce::Rectangle<float> (r.getX() + 14.0f * s, r.getY() + 7.0f * s, r.getWidth() - 22.0f * s, 18.0f * s),
                juce::Justification::centredLeft, true);
    g.setFont (makeSairaRegularFont (11.0f));
    g.setColour (juce::Colour (hot ? 0xFFA8B6C8u : 0xFF7C8A9Cu));
    g.drawText (juce::String::fromUTF8 (choiceTexts[row].description),
                juce::Rectangle<float> (r.getX() + 14.0f * s, r.getY() + 25.0f * s, r.getWidth() - 22.0f * s, 15.0f * s),
                juce::Justification::centredLeft, true);
    if (row == 0)
    {
        g.setFont (makeSairaRegularFont (10.0f));
        g.setColour (juce::Colour (hot ? dialog::optionTextArgb : dialog::hintArgb));
        // Right-aligned within the whole row, 12 units from its edge, so it shares the row's
        // middle height and not the title's line.
        g.drawText ("Enter", r.withTrimmedRight (12.0f * s), juce::Justification::centredRight, false);
    }
}

void SketchOpenDialog::paintToggle (juce::Graphics& g, int index, float s, juce::Colour play)
{
    const auto r = getToggleBounds (index);
    const bool on = index == 0 ? addToRoll : keepLook;
    const bool hot = hoveredItem == 4 + index;
    // A 16-unit box, centred by starting 8 above the row's middle.
    const auto box = juce::Rectangle<float> (r.getX(), r.getCentreY() - 8.0f * s, 16.0f * s, 16.0f * s);
    g.setColour (on ? play.withAlpha (0.25f) : juce::Colour (0xFF0F1522));
    g.fillRoundedRectangle (box, 3.0f * s);
    g.setColour (on ? play : juce::Colour (hot ? dialog::optionTextArgb : dialog::noteArgb));
    g.drawRoundedRectangle (box, 3.0f * s, 1.0f);
    if (on)
    {
        juce::Path tick;
        // At scale 1, measured from the box's corner, the tick runs from (4, 8) down to (7, 11.5)
        // and up to (12.5, 4).
        tick.startNewSubPath (box.getX() + 4.0f * s, box.getCentreY());
        tick.lineTo (box.getX() + 7.0f * s, box.getBottom() - 4.5f * s);
        tick.lineTo (box.getRight() - 3.5f * s, box.getY() + 4.0f * s);
        g.setColour (play);
        g.strokePath (tick, juce::PathStrokeType (1.8f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    const float labelX = box.getRight() + 10.0f * s;
    const auto label = juce::Rectangle<float> (labelX, r.getY(), r.getRight() - labelX, 16.0f * s);
    g.setFont (makeSairaBoldFont (12.5f));
    g.setColour (hot || on ? juce::Colours::white : juce::Colour (0xFFCBD5E1));
    g.drawText (toggleTexts[index].title, label, juce::Justification::centredLeft, true);
    g.setFont (makeSairaRegularFont (10.5f));
    g.setColour (juce::Colour (dialog::hintArgb));
    // The title takes 16 units and the description the next 14, so both fit in the 32-unit row.
    g.drawText (toggleTexts[index].description, label.translated (0.0f, 16.0f * s).withHeight (14.0f * s),
                juce::Justification::centredLeft, true);
}

void SketchOpenDialog::paint (juce::Graphics& g)
{
    const float s = dialog::uiScale();
    const auto& theme = getTheme();
    // The dimming covers the whole component and has to come first, as the card and its items are
    // painted over it.
    g.fillAll (juce::Colour (dialog::darkDimArgb));
    const auto card = getCardBounds();
    dialog::drawCard (g, card, juce::Colour (dialog::darkCardTopArgb), juce::Colour (dialog::darkCardBottomArgb),
                      juce::Colour (dialog::borderArgb), juce::Colour (0x12FFFFFFu));

    g.setFont (makeSairaBoldFont (19.0f));
    g.setColour (juce::Colours::white);
    g.drawText ("Open Sketch", juce::Rectangle<float> (card.getX() + 18.0f * s, card.getY() + 14.0f * s, card.getWidth() - 36.0f * s, 24.0f * s),
                juce::Justification::centredLeft, true);
    g.setFont (makeSairaRegularFont (12.5f));
    g.setColour (theme.getAccentColour());
    // The extension is added here, so fileName has to come without it: "Demo" shows as "Demo.tq".
    g.drawText (fileName + ".tq", juce::Rectangle<float> (card.getX() + 18.0f * s, card.getY() + 38.0f * s, card.getWidth() - 36.0f * s, 17.0f * s),
                juce::Justification::centredLeft, true);

    for (int i = 0; i < 3; ++i)
        paintChoice (g, i, s, theme.getAccentColour());
    for (int i = 0; i < 2; ++i)
        paintToggle (g, i, s, theme.getPlayColour());

    g.setFont (makeSairaRegularFont (12.5f));
    g.setColour (hoveredItem == 3 ? juce::Colours::white : juce::Colour (dialog::hintArgb));
    g.drawText ("Cancel", getCancelBounds(), juce::Justification::centred, false);

    if (unkeptWork)
        paintSaveFirst (g, theme.getAccentColour());
}

// Called just while unkeptWork is set; otherwise both of its rectangles would be empty. Cancel is
// painted by the caller and has already moved aside for this button.
void SketchOpenDialog::paintSaveFirst (juce::Graphics& g, juce::Colour accent)
{
    g.setFont (makeSairaRegularFont (12.5f));
    g.setColour (juce::Colour (dialog::warningArgb));
    g.drawText (unkeptLineText, getUnkeptLineBounds(), juce::Justification::centredLeft, true);

    const auto r = getSaveFirstBounds();
    const bool hot = hoveredItem == 6;
    g.setColour (hot ? accent.withAlpha (0.18f) : juce::Colour (0xE0080C14u));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (hot ? accent : accent.withAlpha (0.7f));
    g.drawRoundedRectangle (r.reduced (0.5f), 5.0f, hot ? 1.2f : 1.0f);
    g.setFont (makeSairaBoldFont (12.5f));
    g.setColour (hot ? juce::Colours::white : juce::Colour (dialog::labelArgb));
    g.drawText (saveFirstText, r, juce::Justification::centred, false);
}

} // namespace tq
