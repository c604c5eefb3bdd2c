/*
 * Tracks the mouse over a transparent component, asks the sampler callback for the colour at the
 * matching screen point and shows it in a label beside the pointer. follow() serves moves, drags
 * and presses and keeps the last position, colour and validity that paint() reads. The choice
 * itself is made on release, through onPick.
 */
#include "pianoroll/design/EyedropperOverlay.h"

#include "app/UiStyle.h"

namespace tq
{

EyedropperOverlay::EyedropperOverlay()
{
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    setWantsKeyboardFocus (true);
    setOpaque (false);
}

void EyedropperOverlay::follow (const juce::MouseEvent& e)
{
    if (! sampler)
        return;
    // The old position is kept so that both the label's former place and its new one are
    // repainted; otherwise a trail would remain.
    const auto old = lastMouse;
    lastMouse = e.getPosition();
    juce::Colour read;
    // A failed read hides the label but leaves the last good colour in place.
    colourValid = sampler (localPointToGlobal (e.position), read);
    if (colourValid)
        colour = read;
    repaint (labelBounds (old).expanded (2));
    repaint (labelBounds (lastMouse).expanded (2));
}

void EyedropperOverlay::mouseExit (const juce::MouseEvent&)
{
    colourValid = false;
    repaint();
}

void EyedropperOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (onCancel)
            onCancel();
        return;
    }
    follow (e);
}

void EyedropperOverlay::mouseUp (const juce::MouseEvent& e)
{
    // The right button already cancelled on the press, so its release must not pick.
    if (e.mods.isRightButtonDown() || ! sampler)
        return;
    juce::Colour read;
    // Sampled afresh at the release point, so the pick does not depend on the label.
    if (sampler (localPointToGlobal (e.position), read) && onPick)
        onPick (read);
}

bool EyedropperOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    if (onCancel)
        onCancel();
    return true;
}

void EyedropperOverlay::paint (juce::Graphics& g)
{
    if (! colourValid)
        return;
    const auto box = labelBounds (lastMouse).toFloat();
    g.setColour (juce::Colour (0xE0080C14));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (juce::Colour (0xFF475569));
    g.drawRoundedRectangle (box.reduced (0.5f), 5.0f, 1.0f);
    const juce::Rectangle<float> swatch (static_cast<float> (lastMouse.x + 18), static_cast<float> (lastMouse.y + 18), 22.0f, 22.0f);
    g.setColour (colour);
    g.fillRoundedRectangle (swatch, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xCC)));
    g.drawRoundedRectangle (swatch.reduced (0.5f), 3.0f, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (makeJuraSemiBoldFont (11.0f));
    // For a mouse at x = 100 the swatch ends at 140, and the text runs from 146 to 225.
    const float textX = swatch.getRight() + 6.0f;
    g.drawText ("#" + colour.toDisplayString (false).toUpperCase(),
                juce::Rectangle<float> (textX, swatch.getY(), box.getRight() - 8.0f - textX, swatch.getHeight()),
                juce::Justification::centredLeft, false);
}

} // namespace tq
