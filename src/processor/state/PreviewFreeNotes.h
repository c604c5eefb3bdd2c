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
    CCLaneList lanes;
    std::optional<GrooveSettings> groove;  // the groove before a Groove preview
};

// What a document writes for one sequence: the notes without a tool preview (`kept`, when one
// stands for the sequence's revision) or else the sequence's own, both read at one moment.
struct NotesToWrite
{
    std::shared_ptr<const PreviewFreeNotes> kept;
    SharedNoteListPtr notes;
};

} // namespace tq
