#pragma once

// Drawing pieces of the roll's top bar and loop flags that need no roll.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// The rectangles the top bar drew last; empty before the first paint. spaceTarget is empty
// whenever the pill is hidden.
struct RollTransportRects
{
    juce::Rectangle<float> gridSettings, tuning, snap, groove, scale;
    juce::Rectangle<float> autoMode, triggerMode, offMode, playbackGear, spaceTarget;
};

// One loop flag: a small triangle hanging from `top` at x.
struct LoopFlagLook
{
    float x = 0.0f, top = 0.0f;
    bool pointsRight = true;
    float alpha = 1.0f;
    bool emphasised = false;  // the body at full alpha instead of 0.9
    juce::Colour fill;
    juce::Colour outline {};
    float outlineWidth = 0.0f;  // 0: no outline
};

void drawLoopFlag (juce::Graphics& g, const LoopFlagLook& flag);

// Appends to `path` a circular arc of radius r from its current point to `to` as one cubic
// Bezier; `sweep` picks the side of the centre and the direction.
void appendArcSegment (juce::Path& path, juce::Point<float> to, float r, bool sweep);

// The loop bar under a point of the ruler.
struct RollLoopBar
{
    double start = 0.0, length = 4.0;
    int number = 1;  // 1-based
};

// The playback-mode group of the top bar.
struct RollPlaybackGroupLayout
{
    float labelWidth = 0.0f;  // "Playback:" + 8
    float x0 = 0.0f;          // where the group starts
    bool spaceShown = false;  // the plug-in builds' Space pill fits
};

} // namespace tq
