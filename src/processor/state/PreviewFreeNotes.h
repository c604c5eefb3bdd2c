#pragma once

// While a tool of the editor's roll previews its result in the notes of one sequence: those
// notes, lanes and groove as the tool's Cancel would give them back. Every document the
// processor writes (a save, an autosave, the host's state, a template) takes them in place of
// the sequence's own; what plays keeps the preview.

#include "app/GrooveSettings.h"
#include "model/NoteSequence.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tq
{

struct PreviewFreeNotes
{
    const NoteSequence* sequence = nullptr;  // compared, never followed
    std::int64_t revision = 0;               // the sequence's revision they were taken at
    // The newest revision they stand for: each step of the preview carries them on before its
    // notes show (TonquillAudioProcessor::carryPreviewFree).
    std::int64_t lastRevision = 0;
    SharedNoteListPtr notes;
    // All the lanes to write (taken as they stood when a tool opened), or, when not
    // `lanesWhole`, only the lanes a tool previews on, as before it: the others are written as
    // they stand, so that an edit made by hand on them meanwhile is stored.
    CCLaneList lanes;
    bool lanesWhole = true;
    std::optional<GrooveSettings> groove;  // the groove before a Groove preview
};

// What a document writes for one sequence: the notes and lanes without a tool preview (`kept`,
// when one stands for the sequence's revision) or else the sequence's own, read at one moment.
struct NotesToWrite
{
    std::shared_ptr<const PreviewFreeNotes> kept;
    SharedNoteListPtr notes;
    std::optional<CCLaneList> lanes;  // set by every reader: the lanes to write with them
};

} // namespace tq
