// The saved-version mark over every pattern of the sketch.

#include "editor/files/UnkeptWork.h"

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cstdint>

namespace tq
{

namespace
{
// The patterns that play a sequence of their own, by id and revision, in list order: a pattern
// added, removed or edited gives another value.
std::uint64_t otherPatternsMark (const TonquillAudioProcessor& p)
{
    std::uint64_t mark = 1469598103934665603ull;
    const auto mix = [&mark] (std::uint64_t v) { mark = (mark ^ v) * 1099511628211ull; };
    for (const auto& pattern : p.patternList.patterns)
        if (pattern != nullptr && pattern->sequence != nullptr && pattern->sequence != &p.mainSequence)
        {
            mix (static_cast<std::uint64_t> (pattern->id));
            mix (static_cast<std::uint64_t> (pattern->sequence->getRevision()));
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
    state.lastSavedVersion = editor.processor->mainSequence.getRevision();
    state.lastSavedPatterns = otherPatternsMark (*editor.processor);
}

bool workChangedSinceKept (const TonquillAudioProcessorEditor& editor)
{
    const auto& p = *editor.processor;
    const auto& state = editor.sketchFiles;
    return p.mainSequence.getRevision() != state.lastSavedVersion || otherPatternsMark (p) != state.lastSavedPatterns;
}

bool hasUnkeptWork (const TonquillAudioProcessorEditor& editor)
{
    if (! workChangedSinceKept (editor))
        return false;
    const auto& p = *editor.processor;
    return sketchHasNotes (p) || p.getSketchFile().existsAsFile();
}

void markKeptWhenItsFileHoldsIt (TonquillAudioProcessorEditor& editor)
{
    const auto& p = *editor.processor;
    if (p.getSketchFile().existsAsFile() && p.getRevisionRecord().savedNotesRevision == p.mainSequence.getRevision())
        markWorkKept (editor);
}

} // namespace tq
