#pragma once

// The largest UI scale, in per cent, whose smallest window the standalone program's screen
// holds (app/WindowDisplays.h `largestUiScaleFor`); a larger scale chosen acts as this one.
// In memory only, on the message thread; 200 until a screen is known.

namespace tq
{

int& uiScaleScreenLimit();

// The largest UI scale, in per cent, at which the plug-in editor's window shows its header and
// the roll's tool row as it does at 100 % (set by the editor as its window is sized); a larger
// scale chosen acts as this one. In memory only, on the message thread; 200 until a window is
// sized.
int& uiScaleWindowLimit();

// How many times a scale was chosen from a panel in this process (each one sizes the standalone
// window for itself); message thread.
int& uiScaleChoices();

} // namespace tq
