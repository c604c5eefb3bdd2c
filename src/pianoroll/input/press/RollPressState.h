#pragma once

// What a press of the roll leaves for the drag and release handlers, and the press chain
// itself: an ordered list of named entries, each true when it took the press.

#include "model/NoteData.h"
#include "pianoroll/core/RollPointer.h"
#include "pianoroll/paint/RollSelectionBoxes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tq
{

// Where an entry sits: a press with an in-canvas modal open starts at the first modal entry,
// a press in the open help strip at the help strip entry (after the entries drawn over the
// strip); every other press runs them all.
enum class RollPressStage
{
    early,
    helpStrip,
    modal,
    canvas
};

struct RollPressEntry
{
    std::string name;
    RollPressStage stage = RollPressStage::early;
    std::function<bool (const RollPointer&)> run;  // true: took the press
    // Whether it is drawn over the open help strip now (none: never); then it is offered a
    // press in the strip before the strip is.
    std::function<bool()> overHelpStrip;
};

struct RollViewPan
{
    bool active = false;
    juce::Point<float> origin, last;
    float viewStartBeat = 0.0f, scrollRows = 0.0f;
};

struct RollPaintSelect
{
    bool active = false;
    std::set<int> visited;
    bool started = false;
    int pendingNoteId = -1;
};

// The move of the selected notes.
struct RollSelectionMove
{
    bool active = false;
    float pressX = 0.0f, pressY = 0.0f;
    double pressBeat = 0.0;
    int pressRow = 0;
    double pressPitch = 0.0;
    std::map<int, std::pair<int, double>> origins;  // note id -> (note number, start)
    std::map<int, double> finePitch;
    bool shift = false;
    double offset = 0.0;
    std::uint64_t gesture = 0;     // a number of each move's own
    std::uint64_t generation = 0;  // the note cache's at the press
};

// A pitch point just added, dragged on.
struct RollNewPointDrag
{
    bool active = false;
    int noteId = -1;
    double time = 0.0;  // 0..1 of the note
    int index = -1;
};

struct RollScanMove
{
    bool active = false;
    double originBeat = 0.0, originOffset = 0.0, moved = 0.0;
};

struct RollPressState
{
    // the frame
    juce::Point<float> position;
    bool buttonHeld = false;
    float dragDistance = 0.0f;
    bool scrubbing = false;
    float scrubX = 0.0f;
    int hoveredNoteId = -1;
    bool hoveredNoteLookedUp = false;  // this press looked the note under the point up
    bool onUnselectedNote = false;

    // the note whose LFO handles are shown (-1 none)
    int lfoEditNoteId = -1;
    // set by the right press when it just cleared the selection
    bool rightClearedSelection = false;

    // gesture records
    RollViewPan pan;
    RollPaintSelect paintSelect;
    RollSelectionMove selectionMove;
    RollNewPointDrag newPoint;
    RollScanMove scanMove;

    // the last middle click, for the double middle-click
    double lastMiddleClickMs = 0.0;
    juce::Point<float> lastMiddleClickPos;

    // the segment bar's LFO and Chop buttons (empty while not shown)
    juce::Rectangle<float> lfoButtonArea, chopButtonArea;
    // the unlink question of a linked-copy badge
    std::unique_ptr<juce::Component> unlinkDialog;
};

} // namespace tq
