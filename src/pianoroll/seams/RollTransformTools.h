#pragma once

// Free Transform and the Detuned Unison rail as the roll's pointer and key chains reach them.
// The tools keep their own state; the roll only offers events in its chain order and asks
// whether a tool is under way. With none installed (null) neither tool exists.

#include "pianoroll/core/RollPointer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class NoteSequence;

class RollTransformTools
{
public:
    virtual ~RollTransformTools() = default;

    // --- Free Transform (its mesh over the selection)
    virtual bool isFreeTransformActive() const = 0;
    // Whether its own drag mode is idle (the release chain passes on then).
    virtual bool isFreeTransformDragIdle() const = 0;
    virtual bool freeTransformMouseDown (const RollPointer&) { return false; }  // true: took the press
    virtual bool freeTransformMouseDrag (const RollPointer& p) = 0;  // true: took the event
    virtual void freeTransformMouseUp (const RollPointer& p) = 0;
    virtual bool freeTransformHoverHint (const RollPointer& p) = 0;  // true: took the move
    virtual bool freeTransformKeyPressed (const juce::KeyPress& key) = 0;

    // --- Detuned Unison rail (armed on the selected notes)
    virtual bool isDetuneArmed() const = 0;
    virtual bool detuneMouseDown (const RollPointer&) { return false; }  // true: took the press
    virtual bool detuneDragHint (const RollPointer& p) = 0;  // true: took the event
    virtual void detuneMouseUp (const RollPointer& p) = 0;
    virtual bool detuneHover (const RollPointer& p) = 0;     // true: took the move
    virtual bool detuneKeyPressed (const juce::KeyPress& key) = 0;
    // The wheel over the rail or its voices box (or during the pull): true when it took it.
    virtual bool detuneWheel (const RollPointer& p, float deltaY) = 0;

    // Puts the notes of `notes` (a copy of the roll's) back as the running tool's cancel would
    // leave them; nothing while neither runs.
    virtual void restoreNotesBeforePreview (NoteSequence&) const {}
};

} // namespace tq
