#pragma once

// What an editor leaves running when the host deletes it as its window closes (the voice input
// and a take under way go on without a window); the processor keeps it
// (`TonquillAudioProcessor::keepClosedEditorWork`) and its next editor takes it back. The
// processor's destructor lets it go before anything it reads. Message thread only.

namespace tq
{

class ClosedEditorWork
{
public:
    virtual ~ClosedEditorWork() = default;
};

} // namespace tq
