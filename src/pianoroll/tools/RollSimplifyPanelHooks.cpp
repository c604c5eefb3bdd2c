#include "pianoroll/tools/RollSimplifyPanelHooks.h"

#include "pianoroll/tools/PitchPointSimplify.h"
#include "pianoroll/tools/SimplifyPitchPanel.h"
#include "pianoroll/tools/SimplifyPointsPanel.h"

namespace tq
{

RollSimplifyHooks makeRollSimplifyHooks()
{
    RollSimplifyHooks hooks;
    hooks.createSimplifyDialog = [] { return std::unique_ptr<SimplifyDialog> (std::make_unique<SimplifyPointsPanel>()); };
    hooks.createPitchSimplifyDialog = [] { return std::unique_ptr<PitchSimplifyDialog> (std::make_unique<SimplifyPitchPanel>()); };
    hooks.simplifyPitchPoints = [] (const NoteData& note, const PitchSimplifyOptions& options)
    {
        PitchSimplifyResult result;
        result.points = simplifyPitchPoints (note, options, &result.stats);
        return result;
    };
    return hooks;
}

} // namespace tq
