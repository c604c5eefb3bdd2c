/*
 * Runs the MPE check on a separate instance in three steps, each handing instance and request to
 * the next by move. Creation completes in onHiddenCopyLoaded, which readies the instance and
 * launches runHiddenCopyMpeCheck on a worker. Both a failed load and a finished test end in
 * reportMpeCheck, which touches the editor and so runs on the message thread.
 */
#include "editor/files/EditorHiddenCopy.h"

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "hosting/Vst3RunLoop.h"

namespace tq
{

namespace
{
// Clears the editor's check-running flag and hands over the result.
void reportMpeCheck (TonquillAudioProcessorEditor& editor, const MpeCheckResult& result, const juce::String& name)
{
    // Cleared before the callback, so evaluateMpeCheck already sees the check as over.
    editor.mpeCheckRunning = false;
    if (editor.evaluateMpeCheck)
        editor.evaluateMpeCheck (result, name);
}
} // namespace

void createHiddenCopy (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description,
                       HiddenCopyRequest request, EditorRef editor)
{
    const double rate = request.sampleRate;
    // Copies of the completion callback share this one request instead of duplicating its state;
    // the callback moves the contents out, so it can deliver them only once.
    auto shared = std::make_shared<HiddenCopyRequest> (std::move (request));
    keepVst3RunLoopForProcess();
    formats.createPluginInstanceAsync (description, rate, kHiddenCopyBlockSize,
                                       [editor, shared] (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error)
                                       { onHiddenCopyLoaded (editor, std::move (instance), error, std::move (*shared)); });
}

void onHiddenCopyLoaded (EditorRef editor, std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                         HiddenCopyRequest request)
{
    if (editor == nullptr)
        return;  // the instance, if any, goes with this scope
    if (instance == nullptr)
    {
        MpeCheckResult failed;
        failed.error = error.isNotEmpty() ? error : juce::String (kNoSecondCopyText);
        reportMpeCheck (*editor.getComponent(), failed, request.name);
        return;
    }
    if (request.state.getSize() > 0)
        instance->setStateInformation (request.state.getData(), static_cast<int> (request.state.getSize()));
    instance->enableAllBuses();
    instance->prepareToPlay (request.sampleRate, kHiddenCopyBlockSize);
    // The thread's callable must be copyable, which a captured unique_ptr would prevent.
    std::shared_ptr<juce::AudioPluginInstance> shared (std::move (instance));
    juce::Thread::launch ([shared, request = std::move (request), editor]() mutable
                          { runHiddenCopyMpeCheck (std::move (shared), std::move (request), editor); });
}

void runHiddenCopyMpeCheck (std::shared_ptr<juce::AudioPluginInstance> instance, HiddenCopyRequest request, EditorRef editor)
{
    MpeCheckResult result;
    // A bendRange of 0 is tested as 1 and 120 as 96; 48 passes unchanged.
    const int sentRange = juce::jlimit (1, 96, request.bendRange);
    if (request.check)
        result = request.check (*instance, request.sampleRate, sentRange);
    else
        result.error = "the MPE check is not available";
    if (result.sentRange <= 0)
        result.sentRange = sentRange;
    // The only reference travels with the message: the instance dies on the message thread.
    juce::MessageManager::callAsync ([instance = std::move (instance), result, editor, name = request.name]() mutable
    {
        // Taken out of the capture so that reset() deletes the instance before the report, not
        // whenever the message is destroyed.
        auto last = std::move (instance);
        last->releaseResources();
        last.reset();
        if (auto* e = editor.getComponent())
            reportMpeCheck (*e, result, name);
    });
}

} // namespace tq
