#pragma once

// Key comparisons of the roll's shortcuts: exact modifier sets, letters by key code in any case.

#include "app/ToolRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::keymatch
{

inline constexpr int kShift = juce::ModifierKeys::shiftModifier;
inline constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;
inline constexpr int kAlt = juce::ModifierKeys::altModifier;

// Shift, Ctrl and Alt of the press (mouse buttons and other flags dropped).
inline int flagsOf (const juce::KeyPress& key)
{
    return key.getModifiers().getRawFlags() & (kShift | kCtrl | kAlt | juce::ModifierKeys::commandModifier);
}

inline bool isLetter (const juce::KeyPress& key, int lowerCase)
{
    const int code = key.getKeyCode();
    if (code == lowerCase || (code < 256 && juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (code)) == lowerCase))
        return true;
    const auto c = key.getTextCharacter();
    return c != 0 && juce::CharacterFunctions::toLowerCase (c) == static_cast<juce::juce_wchar> (lowerCase);
}

// The letter with exactly these modifiers.
inline bool is (const juce::KeyPress& key, int lowerCase, int flags) { return flagsOf (key) == flags && isLetter (key, lowerCase); }

// Ctrl and the action's current primary key, no other modifier.
inline bool isCtrlOf (const ToolRegistry& registry, int action, const juce::KeyPress& key)
{
    const int bound = registry.getBinding (action).key;
    return bound != 0 && is (key, bound, kCtrl);
}

inline bool isCode (const juce::KeyPress& key, int code, int flags) { return key.getKeyCode() == code && flagsOf (key) == flags; }

} // namespace tq::keymatch
