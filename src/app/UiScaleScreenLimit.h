#pragma once

// The largest UI scale, in per cent, whose smallest window the standalone program's screen
// holds (app/WindowDisplays.h `largestUiScaleFor`); a larger scale chosen acts as this one.
// In memory only, on the message thread; 200 until a screen is known.

namespace tq
{

int& uiScaleScreenLimit();

// How many times a scale was chosen from a panel in this process (each one sizes the standalone
// window for itself); message thread.
int& uiScaleChoices();

} // namespace tq
