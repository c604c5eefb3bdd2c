/*
 * Holds what outlives an editor window: one work object, a list of jobs and the news that came
 * while no window could show it. A closing editor hands its work over and a later one takes it
 * back, while news waits in a list until a show function is set.
 */
#include "processor/core/ClosedEditorWork.h"

#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tq
{

void TonquillAudioProcessor::keepClosedEditorWork(std::unique_ptr<ClosedEditorWork> work)
{
    // Destroys the old work before the member holds the new one; assignment alone would store
    // first.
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

std::unique_ptr<ClosedEditorWork> TonquillAudioProcessor::takeClosedEditorJob(
    const std::function<bool(const ClosedEditorWork&)>& wanted)
{
    const auto found = std::find_if(closedEditorJobs.begin(), closedEditorJobs.end(),
                                    [&](const auto& job) { return wanted(*job); });
    if (found == closedEditorJobs.end())
        return nullptr;
    // The move leaves a null pointer in the list, which the next sweep would dereference, so the
    // entry is erased at once.
    auto job = std::move(*found);
    closedEditorJobs.erase(found);
    return job;
}

void TonquillAudioProcessor::tellClosedEditorNews(const juce::String& title, const juce::String& text)
{
    if (closedEditorNewsShown)
        closedEditorNewsShown(title, text);
    else
        closedEditorNews.emplace_back(title, text);
}

void TonquillAudioProcessor::setClosedEditorNewsShown(std::function<void(const juce::String&, const juce::String&)> show)
{
    closedEditorNewsShown = std::move(show);
    // An empty function detaches the display, and later news queues up again.
    if (!closedEditorNewsShown)
        return;
    // the tip shows one at a time: the latest word is the one left showing
    for (const auto& [title, text] : std::exchange(closedEditorNews, {}))
        closedEditorNewsShown(title, text);
}

std::unique_ptr<ClosedEditorWork> TonquillAudioProcessor::takeClosedEditorWork()
{
    // Leaves the member null, so a second call returns null.
    return std::move(closedEditorWork);
}

} // namespace tq
