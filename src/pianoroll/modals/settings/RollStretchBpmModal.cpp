// The Stretch MIDI to BPM modal: the tempo the canvas had while a take was recorded and the
// tempo actually performed, handed to the editor's stretch action. Plain pixels: the panel
// keeps its size at every UI scale.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/modals/kit/RollModalKit.h"
#include "pianoroll/modals/settings/RollSettingsText.h"
#include "model/xml/XmlValues.h"

namespace tq
{

// When the slot is already filled, the same field stays in place and only its text is replaced.
// The slot owns the field and the roll merely shows it as a child, so the child has to be removed
// before the slot is reset.
void createInlineNumberEditor (PianoRollEditor& roll, std::unique_ptr<juce::TextEditor>& slot, const juce::String& name,
                               double value)
{
    if (slot == nullptr)
    {
        slot = makeSettingsNumberField (name, 7);
        roll.addAndMakeVisible (*slot);
    }
    // Passing false sets the text without sending a change message.
    slot->setText (juce::String (value, 2), false);
}

// Both fields start with the same tempo, so the user edits only the one that differs. The action
// is replaced at each opening.
void PianoRollEditor::openStretchBpmModal (double tempo, std::function<void (double, double, bool)> stretch)
{
    auto& m = settingsModals.stretch;
    m.stretch = std::move (stretch);
    stretchBpmOpen = true;
    createInlineNumberEditor (*this, m.fromField, "from", tempo);
    createInlineNumberEditor (*this, m.toField, "to", tempo);
    repaint();
}

// Ends the modal for all three buttons: 0 cancels, 1 stretches, 2 stretches and sets the tempo.
// The modal closes in every case, also when the numbers are refused.
void PianoRollEditor::applyStretchBpm (int choice)
{
    auto& m = settingsModals.stretch;
    if (choice != 0 && m.fromField != nullptr && m.toField != nullptr && m.stretch)
    {
        const double from = xmlvalues::parseDouble (m.fromField->getText(), xmlvalues::NonFinite::kept), to = xmlvalues::parseDouble (m.toField->getText(), xmlvalues::NonFinite::kept);
        // Both tempos must be at least 1. An entry read as 0, or as NaN, fails the comparison, so
        // the action is not called and the hint appears for four seconds.
        if (from >= 1.0 && to >= 1.0)
            m.stretch (from, to, choice == 2);
        else
            showHint ("Stretch needs two tempos above 1 BPM", 4000);
    }
    stretchBpmOpen = false;
    for (auto* field : { &m.fromField, &m.toField })
    {
        // The field leaves the roll's children before it is destroyed. The reset also leaves the
        // slot null, which makes the next opening build a new field.
        if (*field != nullptr)
            removeChildComponent (field->get());
        field->reset();
    }
    repaint();
}

// Places the fixed 360 by 300 panel in the middle of the roll and stores each rectangle that
// pressStretchBpmModal tests, so drawing and hit areas come from the same numbers.
void PianoRollEditor::drawStretchBpmModal (juce::Graphics& g)
{
    auto& m = settingsModals.stretch;
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    const float x = (W - 360.0f) / 2.0f, y = (H - 300.0f) / 2.0f;
    m.panel = { x, y, 360.0f, 300.0f };
    const auto accent = getTheme().getAccentColour();
    const RollModalKit k { g, 1.0f, settingsModals.mouse, accent };
    drawModalBackdropAndPanel (g, getLocalBounds().toFloat(), m.panel, 1.0f, 5.0f, ModalFrame::scaled);

    const auto put = [&g] (const juce::String& text, juce::Rectangle<float> r, juce::Justification j, int lines = 1)
    {
        // Text of several lines wraps within its box; the scale of 1.0 forbids squeezing the
        // letters to make it fit.
        if (lines == 1)
            g.drawText (text, r.toNearestInt(), j, true);
        else
            g.drawFittedText (text, r.toNearestInt(), j, lines, 1.0f);
    };
    g.setColour (juce::Colours::white);
    g.setFont (makeJuraSemiBoldFont (18.0f));
    put ("Stretch MIDI to BPM", { x + 24.0f, y + 20.0f, 312.0f, 24.0f }, juce::Justification::centredLeft);
    m.closeRect = { x + 318.0f, y + 18.0f, 24.0f, 24.0f };
    g.setFont (makeJuraSemiBoldFont (16.0f));
    g.setColour (k.hovered (m.closeRect) ? juce::Colours::white : juce::Colour (0xFF64748B));
    put (juce::String::charToString (0x2715), m.closeRect, juce::Justification::centred);

    g.setColour (juce::Colour (0xFF94A3B8));
    g.setFont (makeJuraMediumFont (11.0f));
    put ("For a take transcribed while the canvas sat at the wrong tempo. Changing the BPM alone moves the audio and leaves "
         "the MIDI on the same beats - this moves the MIDI instead. \"+ set BPM\" also drops the project to the performed "
         "tempo, which is usually what you want.",
         { x + 24.0f, y + 54.0f, 312.0f, 46.0f }, juce::Justification::topLeft, 4);

    // cy runs down the panel: 106, then 58 for each field to 222, then 36 for the note to 258. The
    // 32 high buttons end at 290, ten above the panel's bottom, so any added row needs a taller
    // panel.
    float cy = y + 106.0f;
    const auto field = [&] (const char* label, juce::TextEditor* editor, juce::Rectangle<float>& box)
    {
        g.setColour (accent);
        g.setFont (makeJuraSemiBoldFont (13.0f));
        put (label, { x + 24.0f, cy, 312.0f, 18.0f }, juce::Justification::centredLeft);
        box = { x + 24.0f, cy + 20.0f, 312.0f, 30.0f };
        // The text editors are real child components, so each paint moves them onto their boxes;
        // that is how they follow the panel when the roll is resized.
        if (editor != nullptr)
            editor->setBounds (box.toNearestInt());
        cy += 58.0f;
    };
    field ("Recorded while the canvas was at (BPM)", m.fromField.get(), m.fromBox);
    field ("Actually performed at (BPM)", m.toField.get(), m.toBox);

    g.setColour (juce::Colour (0xFF64748B));
    g.setFont (makeJuraMediumFont (10.0f));
    put ("Curves inside a note keep their shape. One undo step.", { x + 24.0f, cy, 312.0f, 14.0f }, juce::Justification::centredLeft);
    cy += 14.0f + 22.0f;

    // Three buttons and two gaps of 8 fill the 312 wide column, which makes each about 98.7 wide.
    const float bw = (312.0f - 16.0f) / 3.0f;
    m.cancelRect = { x + 24.0f, cy, bw, 32.0f };
    m.stretchRect = { x + 24.0f + bw + 8.0f, cy, bw, 32.0f };
    m.stretchSetRect = { x + 24.0f + 2.0f * (bw + 8.0f), cy, bw, 32.0f };
    const auto button = [&] (juce::Rectangle<float> r, const juce::String& label, bool primary)
    {
        const bool hover = k.hovered (r);
        // The two gradient colours are computed for every button because the label colour of a
        // primary one is chosen against them.
        const auto top = hover ? accent : modalDarkened (accent, 0.15f), bottom = modalScaled (accent, 0.714f);
        if (primary)
            g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
        else
            g.setColour (juce::Colour (hover ? 0xFF1E2939u : 0xFF141C28u));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (primary ? modalScaled (accent, 0.667f) : juce::Colour (0xFF334155));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (primary ? readableOn (top, bottom, juce::Colours::white) : juce::Colour (0xFF94A3B8));
        g.setFont (makeJuraSemiBoldFont (12.0f));
        // Two lines are allowed because the last label contains a line break.
        put (label, r, juce::Justification::centred, 2);
    };
    button (m.cancelRect, "Cancel", false);
    button (m.stretchRect, "Stretch", true);
    button (m.stretchSetRect, "Stretch\n+ set BPM", true);
}

// Uses the rectangles of the last paint. A press outside the panel cancels like the close button,
// while one on an empty part of the panel changes nothing. Either way the press is claimed while
// the modal is open.
bool PianoRollEditor::pressStretchBpmModal (const RollPointer& p)
{
    if (! stretchBpmOpen)
        return false;
    const auto& m = settingsModals.stretch;
    const auto at = p.position;
    if (m.stretchRect.contains (at))
        applyStretchBpm (1);
    else if (m.stretchSetRect.contains (at))
        applyStretchBpm (2);
    else if (m.closeRect.contains (at) || m.cancelRect.contains (at) || ! m.panel.contains (at))
        applyStretchBpm (0);
    return true;
}

} // namespace tq
