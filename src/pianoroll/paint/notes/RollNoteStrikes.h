#pragma once

// Note strikes: the short flash over notes an edit just changed. The records and the pure
// parts of the effect (snapshot resolution, edge outline, the look at a moment).

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq
{

// One flash.
struct NoteStrike
{
    juce::Image snapshot;  // the note as drawn, at the snapshot resolution
    juce::Image outline;   // same size: opaque white on the snapshot's edge pixels
    double startBeat = 0.0;
    double pitch = 0.0;
    float offsetX = 0.0f, offsetY = 0.0f;  // snapshot corner from the note's start x and row top
    float width = 0.0f, height = 0.0f;     // roll pixels at capture
    float pixelsPerBeat = 1.0f, rowHeight = 1.0f;  // view at capture
    float intensity = 1.0f;
    double startTime = 0.0;  // high-resolution milliseconds
    juce::Rectangle<int> lastRect;
};

inline constexpr int kMaxNoteStrikes = 128;
inline constexpr int kMaxStruckIds = 64;
inline constexpr double kNoteStrikeMs = 240.0;
inline constexpr double kNoteStrikeStaggerMs = 12.0;

// Pixels per roll pixel of the snapshot of one of n notes over a w x h area, q the context's
// pixel scale; below 0.5 the note is not struck.
double noteStrikeResolution (int noteCount, int w, int h, float contextScale);

// Opaque white where the image's inside pixels (alpha 128 or more) have an outside pixel or the
// image edge within d pixels left, right, above or below; transparent elsewhere.
juce::Image noteStrikeOutline (const juce::Image& snapshot, int d);

// How a strike looks `elapsed` milliseconds after its start.
struct NoteStrikeLook
{
    float opacity = 0.0f;     // of the snapshot, times the intensity
    float popScale = 1.0f;    // of the snapshot about its centre
    float glowScale = 1.02f;  // of the outline glow
    float glowAlpha = 0.0f;   // times the intensity; 0 before the start
};
NoteStrikeLook noteStrikeLookAt (double elapsedMs, float intensity);

// The glow colour: the accent, brightened by 0.5 when its perceived brightness is under 0.6.
juce::Colour noteStrikeGlowColour (juce::Colour accent);

} // namespace tq
