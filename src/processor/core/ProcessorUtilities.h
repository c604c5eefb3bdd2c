#pragma once

// Small services of the processor's construction and prepare steps: the program's temporary
// folder and the clean-up of stale scan renders, the display queries behind the plug-in's
// default UI scale, and the synthetic metronome clicks.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

// The folder of renders made for the scan (getScanRenderFolder): the temporary folder plus
// "Tonquill" when it is the user's alone, else a private folder in the application data folder;
// created here, empty when none can be had.
juce::File getTempFolder();

// Deletes every "scan-render-*.wav" in the folder (not recursive) last written more than 48
// hours before `now`; returns how many were deleted.
int cleanupScanRenderFiles(const juce::File& folder, juce::Time now);

// The largest of 200, 175, 150, 125 and 100 percent at which the plug-in editor fits a
// display of that size (12.8 x n <= width - 280 and 6.4 x n <= height - 200), else 75.
int displayFitScale(int width, int height) noexcept;

// The user area of the display under the mouse (else the main display); empty when there is
// no display or no message loop.
juce::Rectangle<int> findDisplayAreaUnderMouse();

// The display's recommended UI scale in percent.
int computeFittingUiScale();


}  // namespace tq
