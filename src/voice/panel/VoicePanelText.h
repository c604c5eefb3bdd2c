#pragma once

// Texts and small geometry rules of the voice panel's drawing.

#include "voice/panel/VoicePanelHost.h"

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// 65.3 s reads "1:05.3", 59.96 s "1:00.0".
juce::String formatMinutesSeconds (double seconds);
// "12.5 ms".
juce::String formatMilliseconds (double ms);

// Note name with sharps and the program's octave (sharpNoteName): note 60 is "C5".
juce::String voiceNoteName (int note);

// The PITCH card's value: the output pitch, else the target pitch, as "A5 +12c"; "--" without one.
juce::String pitchHeaderText (float outputPitch, float targetPitch);

// The AUDIO card's value: "-23 dB", or "--" when not attached or at -99 dB and below.
juce::String audioLevelText (float rms, bool attached);

// 'A' + bus index, 'A' below 0 and 'H' above 7.
juce::juce_wchar voiceBusLetterFor (int busIndex);

struct VoiceStatusLine
{
    juce::Colour dot, text;
    juce::String message;
};

// The bus status line: the first condition that holds decides the text.
VoiceStatusLine voiceStatusLine (const VoiceInputFeed& feed, bool feedbackSuppressed, int busIndex,
                                 double hostSampleRate, const juce::String& routingHint);

// Segment `index` of `count` equal segments of the area; the last takes the remainder.
juce::Rectangle<int> segmentArea (juce::Rectangle<int> area, int index, int count);

// The OUT page's box state: "Both", "Monitor", "Record" or "Off".
juce::String captureStateText (bool monitor, bool record);

// The colour of route 0..10 in the route rows.
juce::Colour voiceRouteColour (int route);

// The TUNE page's line while listening for the key.
juce::String keyListeningText (int notesHeard);

} // namespace tq
