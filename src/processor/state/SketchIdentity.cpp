// A fresh sketch identity for an empty workspace.

#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

void TonquillAudioProcessor::startNewSketchIdentity()
{
    setSketchFile({});
    {
        const juce::ScopedLock lock(preservedMobileLock);
        preservedMobileElements.clear(true);
        preservedMobileElements.minimiseStorageOverheads();
    }
    voiceRoutes.clear();
    // A random UUID starts the new identity, and emptying both the revision id and the parent id
    // leaves no link to the revisions of the sketch that was open before.
    revisions.sketchId = juce::Uuid().toDashedString();
    revisions.revisionId.clear();
    revisions.parentRevisionId.clear();
    revisions.revisionKind.clear();
    revisions.createdAt.clear();
    markNotesSaved();
}

}  // namespace tq
