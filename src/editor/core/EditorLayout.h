#pragma once

// Where the editor window's children go: the header fit (which header elements show and how
// wide), the header clusters, the rows under the header and the mixer panel. Pure functions of
// the window size, the UI scale and measured text widths, so the rules can be checked without
// a window.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

// k times the UI scale, truncated toward zero.
inline int scaledLength (double k, float s) { return static_cast<int> (k * static_cast<double> (s)); }

// What the header fit decided; written by the layout, read by paint and the output-mode pill.
struct HeaderFit
{
    float brandFullWidth = 0.0f;  // measured by paint
    float logoEnd = 0.0f;         // measured by paint
    bool versionShown = true;
    bool scopeShown = true;
    bool shortStatusLabel = false;
    bool statusShown = true;
    bool compactPill = false;
    bool undoRedoShown = true;
    bool brandShown = true;
    int synthTabWidth = 0;
    int rightClusterStart = 0;
    bool longStatusLabel = false;
    float scopeWidth = 56.0f;
    float brandWidth = 0.0f;
    float statusWidth = 0.0f;
    float scopeLabelOffset = 0.0f;
    float leftBlockWidth = 0.0f;
    bool followRevealShown = true;
};

// The output-mode pill's values.
struct OutputPillValues
{
    bool pitchWheelMode = false;
    int bendRange = 48;        // range of the current mode
    int globalWheelRange = 2;  // the master wheel's range; 0 when it is off
    bool multiChannel = false;
    int firstChannel = 1, lastChannel = 8;
};

// The pill's text: full, or the bend range alone when compact (built in header/OutputModePill.cpp).
juce::String outputPillText (const OutputPillValues& v, bool compact);

// Width of the tempo display for the tempo it shows.
int tempoDisplayWidth (double tempo, float s);

// Everything the header fit reads besides the editor's own fit state.
struct HeaderFitInputs
{
    int width = 0;
    float scale = 1.0f;
    bool fullscreenVisible = false;
    bool scopeSetting = true;          // "headerScopeShown"
    float brandFullWidth = 0.0f;       // measured values carried over
    float logoEnd = 0.0f;
    float longLabelWidth = 0.0f;       // status label widths in its font
    float shortLabelWidth = 0.0f;
    bool longLabelIsTimeline = false;  // the long form measured was "PLAYING TIMELINE"
    double tempo = 120.0;
    float pillTextWidth = 0.0f;        // full and compact pill texts in the pill font
    float compactPillTextWidth = 0.0f;
    bool followOn = false, revealOn = false;
};

struct HeaderFitResult
{
    HeaderFit fit;
    int transportButtonWidth = 0;  // n
    int tempoWidth = 0;
    int pillWidth = 0;
    int transportGroupWidth = 0;
    float centreWidth = 0.0f;      // with the follow and reveal part when shown
    float overflow = 0.0f;         // after the fit; above 0 when even the last step did not help
};

HeaderFitResult fitHeader (const HeaderFitInputs& in);

// The bounds of every header control and of the rows below the header.
struct EditorLayoutInputs
{
    int width = 0, height = 0;
    HeaderFitInputs header;
    bool bannerVisible = false;
    bool playlistVisible = false;
    int playlistPatterns = 0;
    bool stripVisible = false;
    bool sidePanelVisible = false;
    bool sidePanelOpen = false;  // "automationPanelOpen"
};

struct EditorLayout
{
    HeaderFitResult header;
    int headerHeight = 0;
    juce::Rectangle<int> fullscreenButton, settingsButton, synthTab, mixerNav, playlistNav, fileButton, undoButton,
        redoButton;
    juce::Rectangle<int> pill, soundButton, playButton, micButton, recordButton, metronomeButton, loopButton,
        transportGroup, tempo, followButton, revealButton, scope;
    bool followShown = false, revealShown = false;
    juce::Rectangle<int> banner, playlist, roll, statusBar, strip, sidePanel, workArea;
};

EditorLayout layoutEditor (const EditorLayoutInputs& in);

// The playlist row's height for the number of patterns it shows and the height left.
int playlistRowHeight (int patterns, int remaining, float s);

// The inputs with the measured text widths, taken at in.scale, taken at s instead.
HeaderFitInputs headerInputsAtScale (const HeaderFitInputs& in, float s);

// The largest UI scale in per cent, 200 down to 100 in steps of 25, at which a window of the
// inputs' size shows its header and the roll's tool row as it does at 100 %: the header fit
// drops nothing it keeps at 100 % and runs over by no more, the tool row's pieces run into one
// another by no more and the Space pill shows where it shows at 100 %, and the window holds
// 600 x 400 times the scale. The texts are measured at in.header.scale, the tool row's
// "Playback:" label (with its 8 px) included.
int largestUiScaleForWindow (const EditorLayoutInputs& in, float playbackLabelWidth, bool plugin);

// The part of the roll, in its own coordinates, that the playlist row leaves whether it shows or
// not (the whole roll's width, from the row's foot down).
juce::Rectangle<int> steadyRollArea (const EditorLayout& layout, const EditorLayoutInputs& in);

// Where the mixer panel goes: a saved position when both coordinates are 0 or more, else the
// default corner; kept inside the editor.
juce::Point<int> placeMixerPanel (int editorWidth, int editorHeight, int panelWidth, int panelHeight, int savedX,
                                  int savedY, float s);

// Whether a layout at this size is remembered as the next editor's size.
bool shouldRememberEditorSize (bool rollViewActive, int width, int height, bool fullscreen);

} // namespace tq
