#pragma once

// A text prompt as a framework alert window without an icon: one named field, "OK" (1, Return)
// and "Cancel" (0, Escape), shown modally and asynchronously and deleted when dismissed; `done`
// gets the button's result and the field's text.

#include "pianoroll/input/press/RollRightPressState.h"

namespace tq
{

void showTextPromptWindow (juce::Component* associated, const RollTextPrompt& prompt,
                           std::function<void (int result, const juce::String& text)> done);

} // namespace tq
