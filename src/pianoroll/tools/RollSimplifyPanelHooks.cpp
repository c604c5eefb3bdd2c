#include "pianoroll/tools/RollSimplifyPanelHooks.h"

#include "pianoroll/tools/PitchPointSimplify.h"
#include "pianoroll/tools/SimplifyPitchPanel.h"
#include "pianoroll/tools/SimplifyPointsPanel.h"

#include <algorithm>
#include <map>
#include <memory>

namespace tq
{
namespace
{

struct KeptSamples
{
    PitchPointList points;
    PitchCurveSamples samples;
};

bool samePoints (const PitchPointList& a, const PitchPointList& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const PitchPoint& p, const PitchPoint& q)
    {
        return p.t == q.t && p.p == q.p && p.hix == q.hix && p.hiy == q.hiy && p.hox == q.hox && p.hoy == q.hoy
               && p.broken == q.broken && p.org == q.org;
    });
}

} // namespace

struct PitchPreviewSamples
{
    std::map<int, KeptSamples> byNote;
};

RollSimplifyHooks makeRollSimplifyHooks()
{
    RollSimplifyHooks hooks;
    hooks.createSimplifyDialog = [] { return std::unique_ptr<SimplifyDialog> (std::make_unique<SimplifyPointsPanel>()); };
    // A live preview reduces the same curves under every new option: the open panel keeps their
    // samples per note id, reused while the note's points are the same.
    auto openPanel = std::make_shared<std::weak_ptr<PitchPreviewSamples>>();
    hooks.createPitchSimplifyDialog = [openPanel]
    {
        auto panel = std::make_unique<SimplifyPitchPanel>();
        panel->previewSamples = std::make_shared<PitchPreviewSamples>();
        *openPanel = panel->previewSamples;
        return std::unique_ptr<PitchSimplifyDialog> (std::move (panel));
    };
    hooks.simplifyPitchPoints = [openPanel] (const NoteData& note, const PitchSimplifyOptions& options)
    {
        PitchSimplifyResult result;
        const auto kept = openPanel->lock();
        if (kept == nullptr)
        {
            result.points = simplifyPitchPoints (note, options, &result.stats);
            return result;
        }
        auto found = kept->byNote.find (note.id);
        if (found == kept->byNote.end() || ! samePoints (found->second.points, note.PP))
            found = kept->byNote.insert_or_assign (note.id, KeptSamples { note.PP, samplePitchCurve (note.PP) }).first;
        result.points = simplifyPitchPoints (note, options, &result.stats, found->second.samples);
        return result;
    };
    return hooks;
}

} // namespace tq
