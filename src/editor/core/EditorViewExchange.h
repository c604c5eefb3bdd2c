#pragma once

// The view and tool values that the processor keeps for the editor between editors, written
// once as a table: the attribute the sketch saves each value under, the roll or editor member
// that holds the live value, and which way the value moves. The editor's constructor restores
// from it, its destructor copies back through it, and the timer reuses both walks.

#include "model/NoteData.h"
#include "processor/recording/RecordingSlots.h"
#include "processor/state/SketchViewState.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tq
{

class PianoRollEditor;
class TonquillAudioProcessor;

// Which way a value moves.
enum class ExchangeDirection
{
    both,         // restored into the roll or editor, copied back into the processor
    restoreOnly,  // restored only
    copyBackOnly  // copied back only
};

// When the constructor restores a value: with the first values before any child is added,
// with the rest after every hook is installed, or both times.
enum ExchangePhase : unsigned
{
    kRestoreFirst = 1u,
    kRestoreRest = 2u,
    kRestoreBoth = 3u
};

// The processor side: its view values (a copy the caller takes and sets back) and the
// processor's own atomics.
struct ProcessorViewSide
{
    SketchViewState& view;
    TonquillAudioProcessor& processor;
};

// The roll and editor side.
struct EditorViewSide
{
    PianoRollEditor& roll;
    std::vector<SavedNoteDesign>& designs;
    std::vector<SavedExprGradient>& exprGradients;
    int& tab;            // 0 roll view, 1 synth view
    bool standalone;     // the standalone build restores no link panel
    int jiRootSource;    // the setting that replaces a negative "tuneRootSrc"
};

struct ViewExchangeEntry
{
    const char* attributes;  // the saved attribute names, "-" when not saved
    const char* liveSide;    // where the live value is held
    ExchangeDirection direction;
    unsigned phases;         // ExchangePhase bits; 0: not restored by the constructor
    bool writtenOnClose;     // the destructor copies it back
    void (*restore) (const ProcessorViewSide&, EditorViewSide&);
    void (*copyBack) (const EditorViewSide&, ProcessorViewSide&);
};

const std::vector<ViewExchangeEntry>& getViewExchangeTable();

// Restores every restorable entry whose phases include the given bits (any phase for 0),
// in table order.
void restoreViewValues (const ProcessorViewSide& from, EditorViewSide& to, unsigned phase);

// Copies back every entry that moves back; with closing set only those written on close.
void copyBackViewValues (const EditorViewSide& from, ProcessorViewSide& to, bool closing);

// ---- the timer's share of the exchange ------------------------------------------------------

// What the timer sends for the loop region: the roll's loop when it is on and at least 1/32
// beat long, else off with the processor's current start and end; nothing during a drag.
struct LoopRegionSend
{
    bool send = false;
    bool on = false;
    double start = 0.0, end = 0.0;
};
LoopRegionSend decideLoopRegion (bool rollLoopOn, bool dragging, double start, double end, double currentStart,
                                 double currentEnd);

// The roll's time and pitch snapping as last written into the settings.
struct SnappingWatch
{
    bool known = false;
    bool time = true, pitch = true;
    // True when either differs from the last values (and stores them); the first call only stores.
    bool changed (bool timeSnapping, bool pitchSnapping);
};

// The roll's lane output map as the exchange reads it: an identity that changes whenever the
// map is replaced, and whether a lane (by id) is marked for output.
struct LaneOutputSource
{
    std::uint64_t identity = 0;
    std::function<bool (int laneId)> marksOutput;
};

// The routing list: {controller, channel, lane id} of every lane marked for output.
std::vector<LaneRoutingEntry> buildLaneRouting (const CCLaneList& lanes, const std::function<bool (int)>& marksOutput);

// The controller revision and map identity the routing list was last built from.
struct LaneRoutingWatch
{
    bool seen = false;
    std::int64_t ccRevision = -1;
    std::uint64_t identity = 0;
    const void* sequence = nullptr;
    // True when any differs (and stores them).
    bool changed (std::int64_t revision, std::uint64_t mapIdentity, const void* lanesOf = nullptr);
};

} // namespace tq
