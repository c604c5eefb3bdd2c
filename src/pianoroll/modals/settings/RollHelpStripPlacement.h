#pragma once

// Where the Quick Start strip opens: beside the panels shown over the roll (the editor's mixer,
// the roll's scan panel and the like) rather than over or under them. Message thread.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <vector>

namespace tq
{

class PianoRollEditor;

// The room the strip may take beside the panels: left edges with the strip at its place and
// lifted, the lifted strip's foot, the highest top, the narrowest width at which its footer and
// tabs keep one row each and the smallest strip laid out narrower (width, height).
struct QuickStartRoom
{
    float leftmost = 0.0f, liftedLeftmost = 0.0f, liftedBottom = 0.0f, highestTop = 0.0f, narrowest = 0.0f;
    juce::Point<float> smallest;
};

// The panels the strip keeps clear of, in roll coordinates: the owner's panel that floats over
// the roll (the editor's mixer) and the roll's own panels shown while the strip is open (scan,
// image overlay, the Stamp and Brush panels, Link, the colour picker); the owner's only
// `withOwners`.
std::vector<juce::Rectangle<float>> quickStartStripPanels (const PianoRollEditor& roll, bool withOwners);

// The strip's place clear of the panels, 8 s apart from them and under `room.highestTop`: at its
// place; else in the rightmost room beside them at its height, narrowed as far as
// `room.narrowest`, or lifted to `room.liftedBottom`; else in the free room where the most of it
// shows (at most its size, at least `room.smallest`), laid out at that width (`heightAt` gives
// its height at a width) and scrolled where lower. None where no such room is left. `over`, where
// not empty, is a panel the strip may lie over (drawn over it, taking the presses there): the
// place is the one where the strip shows the most and covers the least of it, the panel's title
// bar left free first (`quickStartStripRoomScore`).
std::optional<juce::Rectangle<float>> quickStartStripPlace (juce::Rectangle<float> strip, const std::vector<juce::Rectangle<float>>& panels,
                                                            juce::Rectangle<float> over, const QuickStartRoom& room, float s,
                                                            const std::function<float (float)>& heightAt);

// The title bar of a panel the strip lies over (its top 30 s), by which it is moved and closed.
juce::Rectangle<float> quickStartStripGripOf (juce::Rectangle<float> over, float s);
// How well the strip at `strip` fares beside or over `over`: its area less twice the part of the
// panel it covers, far less where it meets the panel's title bar.
double quickStartStripRoomScore (juce::Rectangle<float> strip, juce::Rectangle<float> over, float s);

// The strip where no room is clear of the panels: as it is, its top kept under `room.highestTop`.
juce::Rectangle<float> quickStartStripUnderTheToolRow (juce::Rectangle<float> strip, const QuickStartRoom& room);

// Where the roll's strip shows with `owner` (roll coordinates, empty for none) as the owner's
// panel over the roll, and its width at its place (laid out as it is there however narrow;
// narrower where the panels leave it less); the height of its title row, which stays put as the
// rest scrolls.
juce::Rectangle<float> quickStartStripShown (const PianoRollEditor& roll, juce::Rectangle<float> owner, float* ownWidth = nullptr);
float quickStartStripTitleRow (float s);

// The narrowest strip whose footer and tabs keep apart.
float quickStartStripNarrowest (float s);

// The right edge of the strip whose top is `top`, at its place `right` (the help button's right
// edge): left of the quick action bar, 8 s apart, when the bar cannot keep above the strip even
// at its smallest; else `right`.
float quickStartStripRight (const PianoRollEditor& roll, float right, float top);

// The open strip drawn as the roll's paint drew it (again, over a panel lying over the roll);
// false while it still fades in.
bool drawHelpStripAgain (PianoRollEditor& roll, juce::Graphics& g);

// The owner's panel over the roll, in roll coordinates (empty while none shows); the setter
// repaints an open strip when the place changed.
void setHelpStripOwnerPanel (PianoRollEditor& roll, juce::Rectangle<float> area);
juce::Rectangle<float> getHelpStripOwnerPanel (const PianoRollEditor& roll);

} // namespace tq
