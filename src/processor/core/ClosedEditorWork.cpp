#include "processor/core/ClosedEditorWork.h"

#include <map>

namespace tq
{

namespace
{
std::map<const void*, std::unique_ptr<ClosedEditorWork>>& keptWork()
{
    static std::map<const void*, std::unique_ptr<ClosedEditorWork>> kept;
    return kept;
}
} // namespace

void keepClosedEditorWork (const void* processor, std::unique_ptr<ClosedEditorWork> work)
{
    auto old = takeClosedEditorWork (processor);
    old.reset();
    if (work != nullptr)
        keptWork()[processor] = std::move (work);
}

std::unique_ptr<ClosedEditorWork> takeClosedEditorWork (const void* processor)
{
    auto& kept = keptWork();
    const auto found = kept.find (processor);
    if (found == kept.end())
        return nullptr;
    auto work = std::move (found->second);
    kept.erase (found);
    return work;
}

} // namespace tq
