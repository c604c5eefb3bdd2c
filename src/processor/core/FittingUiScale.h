#pragma once

// The UI scale in percent at which the plug-in's editor reads comfortably on the main display
// and still fits it: from the display's physical size (millimetres per logical pixel and the
// viewing distance its diagonal suggests) to the nearest quarter, 100 to 200.

namespace tq
{

// userWidth, userHeight: the display's user area in logical pixels; widthMm, heightMm: its
// physical size (0 when unknown); totalWidth: its total width in logical pixels.
int fittingUiScale (int userWidth, int userHeight, double widthMm, double heightMm, int totalWidth) noexcept;

// fittingUiScale for the first display marked main; 100 when there is none (or no message
// loop). The physical size comes from the display's dots per inch; a display that the system
// gives no size for (reported as exactly 96 dpi) counts as unknown. A pinned screen
// (platform/PinnedScreen.h) stands in for the displays.
int queryFittingUiScale();

} // namespace tq
