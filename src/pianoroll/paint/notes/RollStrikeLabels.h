#pragma once

// Floating pitch labels of the notes struck during playback, and the pitches sounding now.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// One label above a struck note. The roll keeps them oldest first in noteStrikeLabels.
struct NoteStrikeLabel
{
    int noteId = -1;
    double start = 0.0, end = 0.0;  // the note's span in beats
    int noteNumber = 60;            // when it struck
    juce::String name;              // its name when it struck (the drawing names it anew)
    double born = 0.0;              // high-resolution milliseconds
    double fadeStart = 0.0;         // 0: not fading
    double pitch = 60.0;            // note number plus the pitch-curve value
    juce::Rectangle<float> bounds;  // where it was last placed
};

// A label's place and opacity at one moment.
struct NoteStrikeLabelPlacement
{
    juce::Rectangle<float> bounds;
    float opacity = 1.0f;
};

// How far a label has risen (pixels at UI scale s) and its opacity, `ageMs` after its birth
// and `fadeMs` after its fade began (negative: not fading).
struct NoteStrikeLabelMotion
{
    float rise = 0.0f;
    float opacity = 1.0f;
};
NoteStrikeLabelMotion noteStrikeLabelMotion (double ageMs, double fadeMs, float s);

// The name and cent text of a label's pitch: the rounded note (0..127) and the cents from it,
// "+25¢" or "-20¢", empty when 0.
int noteStrikeLabelNote (double pitch);
juce::String noteStrikeCentText (double pitch);

// One pitch sounding now (collectSoundingPitches).
struct SoundingPitch
{
    double pitch = 0.0;
    int noteId = -1;  // -1: a live input note
    int reserved = 0;
    double beat = 0.0;
    bool fromSelection = false;
};

} // namespace tq
