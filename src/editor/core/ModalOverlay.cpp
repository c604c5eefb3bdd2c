/*
 * Turns mouse events on the overlay into calls on its target, with positions first converted to
 * the target window's coordinates. Moves run the hit test, which drives both the cursor and the
 * hover state, while a press goes to the click callback without a hit test.
 */
#include "editor/core/ModalOverlay.h"

namespace tq
{

ModalOverlay::ModalOverlay (Target t) : target (std::move (t))
{
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, false);
}

juce::Point<int> ModalOverlay::inWindow (const juce::MouseEvent& e) const
{
    return (target.window != nullptr ? e.getEventRelativeTo (target.window) : e).getPosition();
}

void ModalOverlay::setHovered (bool hit)
{
    // Repaints only when the state flips, not on every move.
    if (hit == hovered)
        return;
    hovered = hit;
    if (target.repaintWindow)
        target.repaintWindow();
}

void ModalOverlay::mouseMove (const juce::MouseEvent& e)
{
    const auto at = inWindow (e);
    const bool hit = target.hitTest && target.hitTest (at.x, at.y);
    setMouseCursor (hit ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setHovered (hit);
}

void ModalOverlay::mouseExit (const juce::MouseEvent&)
{
    setHovered (false);
}

void ModalOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Computed before the callback; no member may be used after it returns.
    const auto at = inWindow (e);
    if (target.click)
        target.click (at.x, at.y);  // may delete this overlay
}

} // namespace tq
