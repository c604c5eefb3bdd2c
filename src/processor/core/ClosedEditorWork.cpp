#include "processor/core/ClosedEditorWork.h"

#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <vector>

namespace tq
{

void TonquillAudioProcessor::keepClosedEditorWork(std::unique_ptr<ClosedEditorWork> work)
{
    closedEditorWork.reset();
    closedEditorWork = std::move(work);
}

void TonquillAudioProcessor::keepClosedEditorJob(std::unique_ptr<ClosedEditorWork> job)
{
    dropFinishedClosedEditorJobs();
    closedEditorJobs.push_back(std::move(job));
}

void TonquillAudioProcessor::dropFinishedClosedEditorJobs()
{
    closedEditorJobs.erase(std::remove_if(closedEditorJobs.begin(), closedEditorJobs.end(),
                                          [](const auto& job) { return job->finished(); }),
                           closedEditorJobs.end());
}

std::unique_ptr<ClosedEditorWork> TonquillAudioProcessor::takeClosedEditorWork()
{
    return std::move(closedEditorWork);
}

} // namespace tq
