#pragma once

// A property of a panel that lies in the roll but whose owner hides it under the roll's modals
// and shows it again itself (the mixer): the roll leaves its visibility to the owner.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

inline const juce::Identifier kShownByItsOwner { "tqShownByItsOwner" };

inline bool isShownByItsOwner (const juce::Component& c)
{
    return static_cast<bool> (c.getProperties().getWithDefault (kShownByItsOwner, false));
}

} // namespace tq
