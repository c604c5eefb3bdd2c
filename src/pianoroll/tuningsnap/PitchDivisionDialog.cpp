/*
 * Runs a modal card in which a number is typed. One function, computeLayout(), gives the geometry
 * to resized() for the child controls, to paint() for the text around them and to mouseDown() for
 * telling the card from the dimmed area, so they agree without a stored layout. The text field
 * alone holds the entered value, and an edit just repaints the hint and badge derived from it.
 * Return, Escape, both buttons and an outside press lead to closeWithResult(), which reports the
 * first and posts the deletion. The dialog must therefore be made with new and owned by nobody
 * else.
 */
#include "pianoroll/tuningsnap/PitchDivisionDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{
namespace
{

constexpr const char* kTitle = "Custom Pitch Division";
constexpr const char* kPrompt = "Enter the number of equal divisions per octave:";
constexpr const char* kCaption = "DIVISIONS PER OCTAVE";
constexpr const char* kHintOk = "2 to 128 divisions. 12 is standard 12-TET.";
constexpr const char* kHintBad = "Outside 2-128 - the division will not change.";

float textWidth (const juce::Font& f, const juce::String& text) { return f.getStringWidthFloat (text); }

// Steers the hint and the badge in paint() and nothing else here: closeWithResult() gets the typed
// number as it is, so 0 or 999 reaches onResult too.
bool inRange (int v) { return v >= 2 && v <= 128; }

} // namespace

PitchDivisionDialog::PitchDivisionDialog (int initialDivisions)
{
    const auto accent = getTheme().getAccentColour();
    divisionsField.setFont (makeSairaRegularFont (14.0f));
    divisionsField.setJustification (juce::Justification::centredLeft);
    // Three digits at most: 128 fits, and no minus sign can be typed, so -1 stays free to mean a
    // cancelled dialog.
    divisionsField.setInputRestrictions (3, "0123456789");
    divisionsField.setTextToShowWhenEmpty ("Divisions (2-128)", juce::Colour (0xff64748b));
    divisionsField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0f172a));
    divisionsField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    divisionsField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff334155));
    divisionsField.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    divisionsField.setColour (juce::TextEditor::highlightColourId, accent.withAlpha (static_cast<juce::uint8> (0x4c)));
    divisionsField.setColour (juce::CaretComponent::caretColourId, accent);
    divisionsField.setSelectAllWhenFocused (true);
    // The false suppresses the change message, so presetting the number does not run onTextChange.
    divisionsField.setText (juce::String (initialDivisions), false);
    divisionsField.onTextChange = [this] { repaint(); };
    divisionsField.onReturnKey = [this] { closeWithResult (getEnteredValue()); };
    divisionsField.onEscapeKey = [this] { closeWithResult (-1); };

    applyButton.setText ("Apply");
    applyButton.setAccentColour (juce::Colour (0xff22c55e));
    applyButton.lit = true;
    applyButton.onClick = [this] { closeWithResult (getEnteredValue()); };
    cancelButton.setText ("Cancel");
    cancelButton.setAccentColour (juce::Colour (0xffef4444));
    cancelButton.onClick = [this] { closeWithResult (-1); };

    addAndMakeVisible (divisionsField);
    addAndMakeVisible (applyButton);
    addAndMakeVisible (cancelButton);
    setWantsKeyboardFocus (true);
}

// Stacks the rows from the top of the card down, each y being the previous y plus its height and a
// gap, so a changed row shifts what follows it. The y values are offsets within the card, while
// cardX and cardY are in the dialog's coordinates.
PitchDivisionLayout PitchDivisionDialog::computeLayout() const
{
    PitchDivisionLayout l;
    const float s = getUiScaleFactor();
    const auto title = makeSairaSemiBoldFont (18.0f), prompt = makeSairaRegularFont (12.5f);
    const auto small = makeSairaRegularFont (11.0f), edo = makeSairaSemiBoldFont (11.0f);
    const auto caption = makeJuraSemiBoldFont (10.0f), field = makeSairaRegularFont (14.0f);
    const auto button = makeSairaSemiBoldFont (12.5f);
    l.scale = s;
    l.margin = 18.0f * s;
    l.titleY = 16.0f * s;
    l.titleHeight = title.getHeight();
    l.promptY = l.titleY + l.titleHeight + 6.0f * s;
    l.promptHeight = prompt.getHeight();
    l.captionY = l.promptY + l.promptHeight + 16.0f * s;
    l.captionHeight = std::max (edo.getHeight(), caption.getHeight());
    l.fieldY = l.captionY + l.captionHeight + 5.0f * s;
    l.fieldHeight = 12.0f * s + field.getHeight();
    l.hintY = l.fieldY + l.fieldHeight + 8.0f * s;
    l.hintHeight = small.getHeight();
    l.buttonsY = l.hintY + l.hintHeight + 18.0f * s;
    l.buttonsHeight = std::max (14.0f * s + button.getHeight(), 30.0f * s);
    l.buttonWidth = std::max ({ textWidth (button, "Cancel") + 34.0f * s, textWidth (button, "Apply") + 34.0f * s, 96.0f * s });
    l.buttonGap = 8.0f * s;
    l.cardHeight = l.buttonsY + l.buttonsHeight + 16.0f * s;
    // Both hints and the widest accepted badge are measured, whichever is showing, so the card
    // keeps its width while the user types.
    const float content = std::max ({ textWidth (title, kTitle), textWidth (prompt, kPrompt), textWidth (small, kHintOk),
                                      textWidth (small, kHintBad),
                                      textWidth (edo, "128-EDO") + textWidth (caption, kCaption) + 16.0f * s,
                                      2.0f * l.buttonWidth + l.buttonGap });
    l.cardWidth = std::max (380.0f * s, 2.0f * l.margin + content);
    l.cardX = std::max (0.0f, (static_cast<float> (getWidth()) - l.cardWidth) * 0.5f);
    // The 0.45 puts the card a little above the middle: a 300 px card in a 600 px dialog starts at
    // 135, not 150. The bound of 0 keeps the top left corner in view when the card is larger than
    // the dialog.
    l.cardY = std::max (0.0f, (static_cast<float> (getHeight()) - l.cardHeight) * 0.45f);
    return l;
}

// An empty field reads as 0, which is out of range and shows the warning hint.
int PitchDivisionDialog::getEnteredValue() const { return divisionsField.getText().getIntValue(); }

void PitchDivisionDialog::focusEditor()
{
    divisionsField.grabKeyboardFocus();
    divisionsField.selectAll();
}

// The closing flag is raised first because hiding the dialog can call back into it, and a second
// pass would report and delete twice. The result goes out while the object is still whole.
// Deletion waits for a posted message, whose captured pointer destroys the dialog: the call can
// come from a callback of the field or a button, which are members and must return first.
void PitchDivisionDialog::closeWithResult (int result)
{
    if (closing)
        return;
    closing = true;
    setVisible (false);
    if (onResult)
        onResult (result);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    juce::MessageManager::callAsync ([gone = std::shared_ptr<PitchDivisionDialog> (this)] {});
}

void PitchDivisionDialog::mouseDown (const juce::MouseEvent& e)
{
    if (! computeLayout().card().contains (e.position))
        closeWithResult (-1);
}

void PitchDivisionDialog::visibilityChanged()
{
    if (isVisible() && ! closing)
        focusEditor();
}

// Sees the keys the field did not consume. Returning true for all of them, handled or not, keeps
// them from travelling up to the parent beneath the dialog.
bool PitchDivisionDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
        closeWithResult (-1);
    else if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
        closeWithResult (getEnteredValue());
    return true;
}

void PitchDivisionDialog::resized()
{
    const auto l = computeLayout();
    divisionsField.setBounds (juce::Rectangle<float> (l.cardX + l.margin, l.cardY + l.fieldY, l.cardWidth - 2.0f * l.margin,
                                                      l.fieldHeight)
                                  .toNearestInt());
    // The editor's setFont() applies to text added later, so the number already in the field is
    // given the font separately.
    divisionsField.applyFontToAllText (makeSairaRegularFont (14.0f));
    const juce::Rectangle<float> cancel (l.cardX + l.cardWidth - l.margin - l.buttonWidth, l.cardY + l.buttonsY,
                                         l.buttonWidth, l.buttonsHeight);
    cancelButton.setBounds (cancel.toNearestInt());
    applyButton.setBounds (cancel.translated (-(l.buttonWidth + l.buttonGap), 0.0f).toNearestInt());
}

// Keeps the overlay as large as its parent; a new size runs resized(), which moves the field and
// buttons with the recentred card.
void PitchDivisionDialog::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

void PitchDivisionDialog::paint (juce::Graphics& g)
{
    const auto l = computeLayout();
    const float s = l.scale, t = std::max (s, 1.0f);
    const auto accent = getTheme().getAccentColour();
    g.fillAll (juce::Colour (0xb8060a12));
    const auto card = l.card();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf20e1220), 0.0f, card.getY(), juce::Colour (0xf2060a12), 0.0f,
                                             card.getBottom(), false));
    g.fillRoundedRectangle (card, 6.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (card.reduced (t / 2.0f), 6.0f * s, t);
    g.setColour (juce::Colour (0x12ffffff));
    // Inset by the corner radius at both ends, so the highlight stays on the straight part of the
    // top edge.
    g.fillRect (juce::Rectangle<float> (card.getX() + 6.0f * s, card.getY(), card.getWidth() - 12.0f * s, t));

    const float x = card.getX() + l.margin, w = card.getWidth() - 2.0f * l.margin;
    const auto row = [&] (float y, float h) { return juce::Rectangle<float> (x, card.getY() + y, w, h).toNearestInt(); };
    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (18.0f));
    g.drawText (kTitle, row (l.titleY, l.titleHeight), juce::Justification::centredLeft, false);
    g.setColour (accent);
    g.setFont (makeSairaRegularFont (12.5f));
    g.drawText (kPrompt, row (l.promptY, l.promptHeight), juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0xff94a3b8));
    g.setFont (makeJuraSemiBoldFont (10.0f));
    g.drawText (kCaption, row (l.captionY, l.captionHeight), juce::Justification::centredLeft, false);
    const int v = getEnteredValue();
    if (inRange (v))
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xd9)));
        g.setFont (makeSairaSemiBoldFont (11.0f));
        g.drawText (juce::String (v) + "-EDO", row (l.captionY, l.captionHeight), juce::Justification::centredRight, false);
    }
    g.setColour (juce::Colour (inRange (v) ? 0xff64748bu : 0xffef4444u));
    g.setFont (makeSairaRegularFont (11.0f));
    g.drawText (inRange (v) ? kHintOk : kHintBad, row (l.hintY, l.hintHeight), juce::Justification::centredLeft, false);
}

} // namespace tq
