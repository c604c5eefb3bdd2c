// The saved-version mark over every pattern of the sketch.

#include "editor/files/UnkeptWork.h"

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "model/CanonicalNotes.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cstdint>

namespace tq
{

namespace
{
juce::String notesDigest (const NoteList& notes) { return notesDocumentSha256Hex (notes, {}); }

// The sequence's revision, or the one it had at the last save when that save stored the notes
// without a tool preview and the sequence holds exactly those notes again; the preview itself,
// while its tool is open, is no change either. Notes that differ from the file at the save's
// revision (a tool applied without writing them again) give a revision no save had.
std::int64_t revisionAsKept (const TonquillAudioProcessorEditor& editor, const NoteSequence& s)
{
    const auto now = s.getRevision();
    auto& kept = editor.sketchFiles.keptUnderPreview;
    if (! kept || kept->sequence != &s)
        return now;
    if (now == kept->revision && openToolPreviewName (editor.roll).isNotEmpty())
        return now;
    if (kept->checkedRevision != now)
    {
        kept->checkedRevision = now;
        kept->same = notesDigest (s.getNotes()) == kept->digest;
    }
    if (kept->same)
        return kept->revision;
    return now == kept->revision ? -1 - now : now;
}

// The patterns that play a sequence of their own, by id and revision, in list order: a pattern
// added, removed or edited gives another value.
std::uint64_t otherPatternsMark (const TonquillAudioProcessorEditor& editor)
{
    const auto& p = *editor.processor;
    std::uint64_t mark = 1469598103934665603ull;
    const auto mix = [&mark] (std::uint64_t v) { mark = (mark ^ v) * 1099511628211ull; };
    for (const auto& pattern : p.patternList.patterns)
        if (pattern != nullptr && pattern->sequence != nullptr && pattern->sequence != &p.mainSequence)
        {
            mix (static_cast<std::uint64_t> (pattern->id));
            mix (static_cast<std::uint64_t> (revisionAsKept (editor, *pattern->sequence)));
        }
    return mark;
}
} // namespace

bool sketchHasNotes (const TonquillAudioProcessor& p)
{
    if (p.mainSequence.getNumNotes() > 0)
        return true;
    for (const auto& pattern : p.patternList.patterns)
        if (pattern != nullptr && pattern->sequence != nullptr && pattern->sequence->getNumNotes() > 0)
            return true;
    return false;
}

void markWorkKept (TonquillAudioProcessorEditor& editor)
{
    auto& state = editor.sketchFiles;
    auto& p = *editor.processor;
    state.keptUnderPreview.reset();
    state.lastSavedVersion = p.mainSequence.getRevision();
    state.lastSavedPatterns = otherPatternsMark (editor);
    if (auto* shown = editor.roll.getSequence())
        if (const auto written = p.notesToWrite (*shown); written.kept != nullptr)
            state.keptUnderPreview = SketchFileState::KeptUnderPreview { shown, shown->getRevision(),
                                                                         notesDigest (written.kept->notes->toList()) };
}

bool workChangedSinceKept (const TonquillAudioProcessorEditor& editor)
{
    const auto& p = *editor.processor;
    const auto& state = editor.sketchFiles;
    return revisionAsKept (editor, p.mainSequence) != state.lastSavedVersion || otherPatternsMark (editor) != state.lastSavedPatterns;
}

bool hasUnkeptWork (const TonquillAudioProcessorEditor& editor)
{
    if (! workChangedSinceKept (editor))
        return false;
    const auto& p = *editor.processor;
    return sketchHasNotes (p) || p.getSketchFile().existsAsFile();
}

void settleKeptUnderPreview (TonquillAudioProcessorEditor& editor)
{
    auto& state = editor.sketchFiles;
    if (! state.keptUnderPreview || openToolPreviewName (editor.roll).isNotEmpty())
        return;
    auto& p = *editor.processor;
    const auto* sequence = static_cast<const NoteSequence*> (state.keptUnderPreview->sequence);
    const bool main = sequence == &p.mainSequence;
    bool held = false;
    for (const auto& pattern : p.patternList.patterns)
        held = held || (pattern != nullptr && pattern->sequence == sequence);
    if (! main && ! held)
    {
        state.keptUnderPreview.reset();
        return;
    }
    if (! workChangedSinceKept (editor))
    {
        state.keptUnderPreview.reset();
        markWorkKept (editor);
        if (main)
            p.markNotesSaved();
    }
    else if (main && p.mainSequence.getRevision() == state.keptUnderPreview->revision)
        p.markNotesUnsaved();  // applied without writing the notes again: the file holds others
}

void markKeptWhenItsFileHoldsIt (TonquillAudioProcessorEditor& editor)
{
    const auto& p = *editor.processor;
    if (p.getSketchFile().existsAsFile() && p.getRevisionRecord().savedNotesRevision == p.mainSequence.getRevision())
        markWorkKept (editor);
}

} // namespace tq
