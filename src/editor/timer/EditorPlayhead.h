#pragma once

// Where the transport is and how the roll shows it: the running flag and position per mode,
// loop wrapping, holding against small backward steps, the smoothed (predicted) playhead, and
// the strips that must be repainted when the playhead moves. Pure functions over plain values;
// the editor reads the processor and feeds them (EditorPlayheadFollow.cpp).

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

namespace tq
{

// One trigger-cue voice as the processor publishes it.
struct CueVoice
{
    bool active = false;
    double start = 0.0, offset = 0.0, loopLength = -1.0, loopBack = 0.0;
};

// The processor's transport values of one tick.
struct TransportReading
{
    bool internalPlays = false;
    double internalPosition = 0.0;
    bool hostPlays = false;
    double hostPosition = 0.0;
    bool previewPlays = false, previewLocal = false;
    int playbackMode = 0;  // 1: trigger cue mode
    std::array<CueVoice, 8> cues {};
    double loopStartBar = 1.0;
    double barLength = 4.0;
    bool loopOn = false;
    double loopStart = 0.0, loopEnd = 0.0;
    double loopEndEffective = 0.0, loopWrapStart = 0.0, loopCount = 0.0;
    double tempo = 120.0;
};

struct TransportPosition
{
    bool running = false;
    double position = 0.0;
};

// Running flag and the raw position (before wrapping).
TransportPosition readTransportPosition (const TransportReading& r);

// The position after the host's bar offset and the loop rules (not in trigger cue mode).
double wrapTransportPosition (const TransportReading& r, double position);

// Holding against small backward steps: updates `held` and `wasRunning`; returns the position
// to show. `followRepaint` is set when the transport just stopped (the caller repaints the roll
// when it follows the playhead).
struct HoldState
{
    double held = 0.0;
    bool wasRunning = false;
};
double holdPosition (HoldState& s, bool running, double position, double tempo, bool& justStopped);

// The smoothed playhead handed to the roll.
struct PlayheadPrediction
{
    double shownPlayhead = -1.0;  // -1: no prediction
    double shownAt = 0.0;         // seconds
    double shownRate = 0.0;       // beats per second
    double loopEnd = -1.0;        // a prediction stops just before it; -1 none
};

// The prediction at `nowSeconds`, capped just below the loop end; -1 when there is none.
double predictPlayhead (const PlayheadPrediction& p, double nowSeconds);

// One tick's shown beat from the prediction and the measured position; `rollPlayhead` is the
// roll's current playhead (a prediction that lags it by less than a quarter beat catches up).
double smoothPlayhead (const PlayheadPrediction& p, double nowSeconds, double position, double rate,
                       double rollPlayhead);

// The loop end at which the next prediction stops.
double predictionLoopEnd (const TransportReading& r);

// The strip to repaint when the playhead moves from oldX to newX (half-width h, full height):
// from min(x) - h to max(x) + h. Empty when oldX is negative.
juce::Rectangle<int> playheadStrip (int oldX, int newX, int halfWidth, int height);

// Half the width of the playhead as the roll draws it (glow band or marker, whichever is
// wider, plus the antialiased edge), for a playhead thickness.
int playheadHalfWidth (float thickness);

// The editor's playhead members (message thread).
struct PlayheadFollowState
{
    HoldState hold;
    bool transportRunning = false;
    double playPosition = 0.0;
    PlayheadPrediction prediction;
    int playheadX = -1;
    juce::Rectangle<int> navBarPlayheadRect;
    std::array<int, 8> cueCursorX { -1, -1, -1, -1, -1, -1, -1, -1 };
    std::array<bool, 8> cueCursorShown {};
    int dawCursorX = -1;
    double lastViewStart = 0.0, lastViewRows = 0.0, lastViewZoomX = 0.0;
    double lastMarkerBeat = -1.0e9;
    double tickStartSeconds = 0.0, positionSampledSeconds = 0.0;
};

// ---- the video window's feed ---------------------------------------------------------------------

struct VideoFeedInputs
{
    bool running = false;
    double position = 0.0;
    double markerBeat = 0.0;
    bool playlistPlay = false;           // the pattern playlist plays
    std::optional<double> clipBeat;      // the playing clip's position in playlist play
    bool pluginBuild = false;
    bool hostCursorValid = false;
    double hostCursor = 0.0;             // beats from the host's start
    double loopStartBar = 1.0, barLength = 4.0;
};

// Host cursor change detection (plug-in builds).
struct VideoFeedState
{
    double lastHostCursor = -1.0e9;
    bool hostCursorMoved = false;
};

struct VideoFeed
{
    bool followBeat = false;  // false: the video only keeps its clock
    double beat = 0.0;
    bool playing = false;
    juce::String label;       // the status label handed to the window
};

VideoFeed computeVideoFeed (VideoFeedState& s, const VideoFeedInputs& in);

} // namespace tq
