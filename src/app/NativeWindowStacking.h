#pragma once

// Keeps a hosted plug-in's native editor window on top inside its frame: finds the native
// child window that sits at a component's top-left corner, raises it, and asks whether it
// holds the keyboard focus.

#include "platform/NativeWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

// The first native window inside the component's desktop window whose top-left corner lies
// within 4 pixels of the component's; 0 without a desktop window or match.
platform::NativeWindowHandle getNativeWindowForComponent (juce::Component& component);

// Raises that window without activating, moving or resizing it; nothing when there is none.
void bringNativeWindowToTop (juce::Component& component);

// True when that window exists and it, or a window inside it, holds the keyboard focus.
bool hasNativeKeyboardFocus (juce::Component& component);

} // namespace tq
