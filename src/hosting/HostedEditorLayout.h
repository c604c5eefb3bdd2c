#pragma once

// The pure rules of the hosted plug-in view and its floating window: where a docked editor
// sits and how far it may be dragged, which chrome pills fit, the floating window's size and
// place, its title strip height, and the guard that stops the window from chasing a plug-in
// that keeps resizing itself.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

namespace tq
{

// ---- docked editor position ------------------------------------------------------------------

struct DockedPlacement
{
    int offsetX = 0, offsetY = 0;
    bool autoCentred = false;
    bool userMoved = false;
    int lastW = -1, lastH = -1, lastEditorW = -1, lastEditorH = -1;
};

// Keeps the offset inside the panel: x in [0, span] (or [span, 0] for a wide editor), y in
// [0, H - 32] (0 for a panel under 33 high).
void clampDockedOffset (DockedPlacement& p, int panelW, int panelH, int editorW);

// Centres the editor unless the user moved it or nothing changed since the last layout, then
// clamps; returns the editor's rectangle in the panel (offset + (5, 32), the editor's size).
// Sizes that are not positive stand for the panel's.
juce::Rectangle<int> computeDockedEditorBounds (DockedPlacement& p, int panelW, int panelH, int editorW, int editorH);

// ---- chrome of a docked editor ---------------------------------------------------------------

struct ChromeLayout
{
    juce::Rectangle<float> frame, titleBar, name, close, detach, badge, checkMpe, space, resetSize;
};

struct ChromeTextWidths
{
    float name = 0, checkMpe = 0, spaceRoll = 0, spaceSynth = 0, resetSize = 0;
};

// The frame, title bar, buttons and pills around an editor at `editor`; a pill that does not
// fit is left empty ("Reset Size" goes first, then the space pill, then "Check MPE").
ChromeLayout layoutChrome (juce::Rectangle<int> editor, const ChromeTextWidths& widths, bool resetSizeOffered);

// The rating badge's colour: 0 green, 1 amber, 2 red, anything else slate.
juce::Colour ratingBadgeColour (int rating);

// The wheel delta a posted wheel message carries for one wheel event.
int wheelDeltaUnits (float deltaY);

// Whether a synth of this name gets its own native window: mode 1 never, 2 always, otherwise
// when the lower-cased name names one of the synths known to draw badly as a child.
bool opensInOwnWindowFor (int hostingMode, const juce::String& name);

// ---- floating window ---------------------------------------------------------------------------

// The strip height (32 x scale) and minimum width (220 x scale), rounded.
int floatTitleHeightFor (float scale);
int floatMinWidthFor (float scale);

// The window size for an editor of editorW x editorH (none: 800 x 600, not resizable).
juce::Point<int> floatWindowSize (std::optional<juce::Point<int>> editorSize, bool resizable, float scale);

// Where the window goes: the remembered bounds' position when there are any (on the display
// that holds their centre, else the panel's), otherwise centred; always inside the user area.
// `displayAt` answers the user area of the display that contains a point (none: no display).
juce::Rectangle<int> placeFloatWindow (juce::Point<int> size, juce::Rectangle<int> remembered,
                                       std::optional<juce::Rectangle<int>> panelDisplayArea,
                                       const std::function<std::optional<juce::Rectangle<int>> (juce::Point<int>)>& displayAt);

// The follow guard: at most 20 follows in a one-second window, then a two-second pause.
struct FollowGuard
{
    juce::uint32 windowStart = 0;
    int count = 0;
    juce::uint32 pausedUntil = 0;

    enum class Verdict
    {
        follow,
        paused,
        stormStarted
    };
    void reset() { windowStart = 0; count = 0; pausedUntil = 0; }
    Verdict next (juce::uint32 now);
};

} // namespace tq
