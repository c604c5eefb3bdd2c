/*
 * Holds the colour arithmetic, key mapping, focus handling and slot handling that the overlay
 * dialogs build on. showInSlot() puts a dialog over its owner and marks it with a property, the
 * overlay then holds the focus until claimAnswer() succeeds, and dismissSlot() takes it down and
 * deletes it later.
 */
#include "ui/DialogCommon.h"

#include "app/AppSettings.h"
#include "ui/DeferredCalls.h"

namespace tq::dialog
{

float uiScale()
{
    return AppSettings::getInstance().getUiScale();
}

namespace
{
// Clamps before narrowing to 8 bits, so a result above 255 saturates instead of wrapping: 200
// times 1.5 gives 255. The factor is passed as `arg` because a plain function pointer cannot carry
// a capture.
juce::Colour mapChannels (juce::Colour c, float (*f) (float, float), float arg)
{
    const auto ch = [&] (juce::uint8 v)
    { return static_cast<juce::uint8> (juce::jlimit (0, 255, static_cast<int> (f (static_cast<float> (v), arg)))); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}
} // namespace

juce::Colour darkened (juce::Colour c, float a)
{
    return mapChannels (c, [] (float v, float x) { return v / (1.0f + x); }, a);
}

juce::Colour brightened (juce::Colour c, float a)
{
    return mapChannels (c, [] (float v, float x) { return 255.0f - (255.0f - v) / (1.0f + x); }, a);
}

juce::Colour times (juce::Colour c, float f)
{
    return mapChannels (c, [] (float v, float x) { return v * x; }, f);
}

// Expects 0 to 100, as the narrowing does not clamp; 40 gives alpha 102.
juce::Colour atPercent (juce::Colour c, float percent)
{
    return c.withAlpha (static_cast<juce::uint8> (juce::roundToInt (percent * 2.55f)));
}

void drawCard (juce::Graphics& g, juce::Rectangle<float> card, juce::Colour top, juce::Colour bottom,
               juce::Colour border, juce::Colour highlight)
{
    g.setGradientFill (juce::ColourGradient (top, card.getX(), card.getY(), bottom, card.getX(), card.getBottom(), false));
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (border);
    g.drawRoundedRectangle (card.reduced (0.5f), 6.0f, 1.0f);
    // Drawn after the border so that it lies on top, and inset by the corner radius to stay off
    // the rounded corners.
    g.setColour (highlight);
    g.fillRect (card.getX() + 6.0f, card.getY(), card.getWidth() - 12.0f, 1.0f);
}

std::optional<bool> returnOrEscape (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return std::nullopt;
    if (key.getKeyCode() == juce::KeyPress::returnKey)
        return true;
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
        return false;
    return std::nullopt;
}

AnswerOnceOverlay::AnswerOnceOverlay()
{
    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

AnswerOnceOverlay::~AnswerOnceOverlay()
{
    // The desktop keeps a plain pointer to its listeners, so the overlay must leave the list
    // before it is gone.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void AnswerOnceOverlay::globalFocusChanged (juce::Component* focused)
{
    // Focus that leaves the window, or goes into this or another overlay, is left where it went.
    if (resolved || focused == nullptr || focused == this || isParentOf (focused) || ! isShowing())
        return;
    // Two open overlays would otherwise keep taking the focus from each other.
    if (dynamic_cast<AnswerOnceOverlay*> (focused) != nullptr || focused->findParentComponentOfClass<AnswerOnceOverlay>() != nullptr)
        return;
    if (focused->getTopLevelComponent() == getTopLevelComponent())
        grabKeyboardFocus();
}

bool AnswerOnceOverlay::claimAnswer()
{
    if (resolved)
        return false;
    resolved = true;
    return true;
}

void AnswerOnceOverlay::visibilityChanged()
{
    // This also runs when the overlay is hidden, when it must not take the focus.
    if (isShowing())
        grabKeyboardFocus();
}

namespace
{
const juce::Identifier kShownInSlot ("tqShownInSlot");
} // namespace

void showInSlot (juce::Component& owner, std::unique_ptr<juce::Component>& slot, std::unique_ptr<juce::Component> dialog,
                 bool giveFocus)
{
    if (slot != nullptr)
        owner.removeChildComponent (slot.get());
    // Deletes the previous dialog at once, unlike dismissSlot(), so that dialog's own callbacks
    // must not lead here. A null `dialog` just empties the slot.
    slot = std::move (dialog);
    if (slot == nullptr)
        return;
    slot->getProperties().set (kShownInSlot, true);
    owner.addAndMakeVisible (*slot);
    slot->setBounds (owner.getLocalBounds());
    slot->toFront (giveFocus && slot->isShowing());
    if (giveFocus && slot->isShowing())
        slot->grabKeyboardFocus();
}

bool isShownInSlot (const juce::Component& c)
{
    return c.isVisible() && static_cast<bool> (c.getProperties()[kShownInSlot]);
}

void dismissSlot (juce::Component& owner, std::unique_ptr<juce::Component>& slot)
{
    if (slot == nullptr)
        return;
    owner.removeChildComponent (slot.get());
    slot->setVisible (false);
    // The move leaves the slot null, so it can take a new dialog before the posted deletion runs.
    deleteComponentLater (std::move (slot));
}

} // namespace tq::dialog
