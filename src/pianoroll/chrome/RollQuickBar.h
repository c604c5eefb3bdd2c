#pragma once

// The quick action bar: a column of command buttons at the right edge of the note area, a
// flip button with a second flip sliding out beside it, a settings gear sliding out beside
// the hovered command, and a chevron that collapses the column. The paint phase stores the
// rectangle of everything it draws and empties the rest; the hover code sets the hover,
// open and closing fields.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tq
{

// A slide-out moving toward its target (0 or 1) over 180 ms on an ease-out cubic curve.
struct FlyoutAnimation
{
    float value = 0.0f;
    double startTime = 0.0;
    float startValue = 0.0f;
    float target = 0.0f;

    // Moves toward `open` at time `now` (ms); returns the progress t (1 when settled).
    float step (bool open, double now);
};

// The bar's scale for the free height `avail` at UI scale s: shrunk to fit between 120 pixels
// and the full column (359 s), never below 0.35 s nor 0.55; otherwise s.
float quickBarScale (float avail, float s);

// The command buttons, top to bottom.
enum QuickAction : int
{
    kQuickRamp, kQuickLfo, kQuickStrum, kQuickJoin, kQuickChop, kQuickDetune, kQuickArp, kQuickQuantize, kQuickActionCount
};

// Hover texts: command i's hint (empty outside 0..7), the suffix added while nothing is
// selected, the hovered gear's text (name + " settings"; the Arp has no gear), the flips and
// the chevron.
juce::String quickActionHint (int index);
inline constexpr const char* kQuickNoSelectionSuffix = "  |  (Select notes first)";
juce::String quickGearHint (int index);
juce::String quickFlipHint (bool vertical);
juce::String quickChevronHint (bool collapsed);

struct RollQuickBarState
{
    std::array<juce::Rectangle<float>, kQuickActionCount> actionRects;
    juce::Rectangle<float> flipRect, flipAltRect, gearRect, chevronRect;

    int hoverIndex = -1;        // hovered command, -1 none
    float hoverAlpha = 0.5f;    // 1 while a command is hovered
    bool chevronHover = false;
    bool flipVerticalFirst = false;  // the main flip is the vertical one

    bool flipOpen = false, flipClosing = false;
    double flipCloseTime = 0.0;
    FlyoutAnimation flipAnim;

    bool gearOpen = false, gearClosing = false;
    double gearCloseTime = 0.0;
    FlyoutAnimation gearAnim;
    int gearTarget = -1;  // -1 means Join

    float barScale = 1.0f;  // the scale of the last paint
    float helpStripTop = 1.0e9f;  // the help strip's top while it is open; it stores it
};

} // namespace tq
