#include "processor/core/ClosedEditorWork.h"

#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

void TonquillAudioProcessor::keepClosedEditorWork(std::unique_ptr<ClosedEditorWork> work)
{
    closedEditorWork.reset();
    closedEditorWork = std::move(work);
}

std::unique_ptr<ClosedEditorWork> TonquillAudioProcessor::takeClosedEditorWork()
{
    return std::move(closedEditorWork);
}

} // namespace tq
