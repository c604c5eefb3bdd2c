#pragma once

// What an editor leaves running when the host deletes it as its window closes (the voice input
// and a take under way go on without a window); the next editor of the processor takes it back.
// Kept per processor; the processor's destructor lets it go before anything it reads. Message
// thread only.

#include <memory>

namespace tq
{

class ClosedEditorWork
{
public:
    virtual ~ClosedEditorWork() = default;
};

// Keeps `work` for `processor` (replacing what was kept).
void keepClosedEditorWork (const void* processor, std::unique_ptr<ClosedEditorWork> work);
// What is kept for `processor`, handed over (null when nothing).
std::unique_ptr<ClosedEditorWork> takeClosedEditorWork (const void* processor);

} // namespace tq
