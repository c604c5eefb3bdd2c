#pragma once

// The view and tool values that the processor keeps for the editor between editors, written
// once as a table: the attribute the sketch saves each value under, the roll or editor member
// that holds the live value, and which way the value moves. The editor's constructor restores
// from it, its destructor copies back through it, and the timer reuses both walks.

#include "processor/state/SketchViewState.h"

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

} // namespace tq
