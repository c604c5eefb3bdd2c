#pragma once

// The status line's text choice, its chord readout pacing and its visibility, as pure rules.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

namespace tq
{

enum class StatusSource
{
    hoverHelp,     // help text of the header control under the mouse
    liveInput,     // live input or chord readout with the music glyph
    cleared,       // not the roll view: nothing
    chordReadout,  // the chord under the playhead while playing
    toolHint       // the roll's hint for the current tool
};

struct StatusInputs
{
    juce::String hoverHelp;
    juce::String live;  // empty when the live readout is off or silent
    int activeTab = 0;
    bool playing = false;  // host or own transport
    bool showChordReadout = true;
};

// Recomputes the chord name every 15 ticks while playing. Process-wide in the editor, so a
// reopened editor keeps the pace.
struct ChordReadoutPacer
{
    int countdown = 0;
    juce::String text;

    // One playing tick: the text to show (maybe empty).
    const juce::String& tick (const std::function<juce::String()>& computeChord);
};

struct StatusChoice
{
    StatusSource source = StatusSource::toolHint;
    juce::String text;  // for hover help, live input and chord readout
};

// The first match of the precedence: hover help, live input, not the roll view, the chord
// readout while playing (the tool hint when it is off or empty), the tool hint.
StatusChoice chooseStatus (const StatusInputs& in, ChordReadoutPacer& pacer,
                           const std::function<juce::String()>& computeChord);

// The bar shows only with hints on, no modal or overlay, the roll view and a status area.
bool isStatusBarVisible (bool showStatusHints, bool rollModalOpen, bool overlayOpen, int activeTab,
                         bool statusAreaEmpty);

struct StatusBarPlacement
{
    juce::Rectangle<int> bounds;
    float centringOffset = 0.0f;
};

// Where the status bar goes for the status area the roll reports (roll coordinates): centred
// on the area's height and lifted by 20 x s, at least 100 x s wide; none for an empty area.
std::optional<StatusBarPlacement> placeStatusBar (juce::Rectangle<int> area, juce::Point<int> rollTopLeft, float s,
                                                  int editorWidth);

} // namespace tq
