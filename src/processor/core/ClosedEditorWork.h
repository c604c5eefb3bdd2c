#pragma once

// What an editor leaves running when the host deletes it as its window closes (the voice input
// and a take under way go on without a window); the processor keeps it
// (`TonquillAudioProcessor::keepClosedEditorWork`) and its next editor takes it back. Jobs that
// end by themselves (a file print still analysing) stay with the processor until they finish
// (`keepClosedEditorJob`). The processor's destructor lets them go before anything they read.
// Message thread only.

namespace tq
{

class ClosedEditorWork
{
public:
    virtual ~ClosedEditorWork() = default;
    // A job that ends by itself (a print finishing) says so; the processor then lets it go.
    virtual bool finished() const { return false; }
};

} // namespace tq
