#pragma once

// While a tool of the editor's roll previews its result in the notes of one sequence: those
// notes, lanes and groove as the tool's Cancel would give them back. Every document the
// processor writes (a save, an autosave, the host's state, a template) takes them in place of
// the sequence's own; what plays keeps the preview.

#include "app/GrooveSettings.h"
#include "model/NoteSequence.h"

#include <cstdint>
#include <optional>

namespace tq
{

struct PreviewFreeNotes
{
    const NoteSequence* sequence = nullptr;  // compared, never followed
    std::int64_t revision = 0;               // the sequence's revision they stand for
    SharedNoteListPtr notes;
    CCLaneList lanes;
    std::optional<GrooveSettings> groove;  // the groove before a Groove preview
};

} // namespace tq
