#pragma once

// The voice expression routes as the editor keeps and prints them: their display order and
// print spacing (with the two texts the sketch carries), the print densities a tempo gives,
// the per-route value mappers and the printing of a take's frames into controller lanes.
// Message thread; a mapper runs on the thread that prints or transcribes.

#include "voice/engine/PitchTrackTranscription.h"
#include "voice/engine/VoiceTracker.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace tq
{

using VoiceRouteSpacing = std::array<int, kNumVoiceRoutes>;

// Milliseconds between printed points, per route (0: the global spacing applies) and global.
struct VoiceRouteSpacings
{
    VoiceRouteSpacing routeSpacingMs {};
    int exprSpacingMs = 30;
};

// A comma list: integer pieces outside 0..10 and repeats are skipped.
std::vector<int> parseVoiceRouteOrder (const juce::String& text);
juce::String joinVoiceRouteOrder (const std::vector<int>& slots);
juce::String joinVoiceRouteSpacing (const VoiceRouteSpacing& spacing);
// The first (at most 11) pieces replace the entries from index 0 on, unclamped; an empty text
// changes nothing.
void readVoiceRouteSpacing (const juce::String& text, VoiceRouteSpacing& spacing);

// "Voice LOUD" ... "Voice PUNCH"; indices from 10 upward read route 10.
juce::String voiceRouteLaneName (int route);
// The route's destination (-1 channel pressure, 74 slide, 10 pan, else a controller) and switch.
int getVoiceRouteCc (VoiceTracker& tracker, int route);
bool isVoiceRouteOn (VoiceTracker& tracker, int route);

// Print densities in points per beat.
struct VoiceTimingWindows
{
    int defaultPerBeat = 16;
    int pressurePerBeat = 0, slidePerBeat = 0, panPerBeat = 0;  // 0: the default applies
    double smoothingSeconds = 0.06;
};

// Tempo 120 when not positive, else clamped to 20..400.
double voiceTimingTempo (double bpm) noexcept;
// Points per beat for a spacing: 0 when the spacing is not positive, else beat / spacing
// clamped to 4..512, truncated.
int voiceWindowForSpacing (double bpm, int spacingMs) noexcept;
VoiceTimingWindows computeVoiceTimingWindows (double bpm, const VoiceRouteSpacings& lists, VoiceTracker& tracker);
// Writes the densities into the transcription's print settings.
void applyVoiceTimingWindows (const VoiceTimingWindows& windows, VoicePrintSettings& print) noexcept;

// The value 0..1 of one route for each frame (frame beats are positions in beats); the
// mapper keeps two values from frame to frame.
TrackPointMapper makeRouteMapper (VoiceTracker& tracker, int route, double tempoBpm);
// The mapper of the first switched-on route (in index order) with that destination; empty when
// there is none.
TrackPointMapper makeVoiceRouteMapper (VoiceTracker& tracker, int controller, double tempoBpm);

// One route's decimated points over the frames (fewer than two frames: none).
CCPointList decimateVoiceRoute (const std::vector<TrackPoint>& frames, const TrackPointMapper& mapper,
                                int pointsPerBeat);

// Prints every switched-on route with a controller destination (not 10 or 74) into its lane:
// points inside the frames' span are replaced, the rest of the lane is kept; a missing lane is
// added, and the lane becomes global (channel 0). No undo snapshot. Returns the routes printed.
int printVoiceToLanes (NoteSequence& sequence, const std::vector<TrackPoint>& frames, VoiceTracker& tracker,
                       const VoiceRouteSpacings& lists, int defaultPerBeat, double tempoBpm);

} // namespace tq
