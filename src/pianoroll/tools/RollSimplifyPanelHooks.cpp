#include "pianoroll/tools/RollSimplifyPanelHooks.h"

#include "model/ParallelChunks.h"
#include "pianoroll/tools/PitchPointSimplify.h"
#include "pianoroll/tools/SimplifyPitchPanel.h"
#include "pianoroll/tools/SimplifyPointsPanel.h"

#include <algorithm>
#include <atomic>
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
    bool pending = false;  // samples not taken yet
};

// Below this many notes a thread is not worth starting.
constexpr size_t kNotesPerThread = 8;

void takeSamples (KeptSamples& entry)
{
    entry.samples = samplePitchCurve (entry.points);
    entry.pending = false;
}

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

namespace
{

// The note's entry, made anew (samples pending) when its points differ from the kept ones. The
// map's entries stay where they are while others are added.
KeptSamples& keptSamplesOf (PitchPreviewSamples& kept, const NoteData& note)
{
    auto found = kept.byNote.find (note.id);
    if (found == kept.byNote.end() || ! samePoints (found->second.points, note.PP))
        found = kept.byNote.insert_or_assign (note.id, KeptSamples { note.PP, {}, true }).first;
    return found->second;
}

} // namespace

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
        auto& entry = keptSamplesOf (*kept, note);
        if (entry.pending)
            takeSamples (entry);
        result.points = simplifyPitchPoints (note, options, &result.stats, entry.samples);
        return result;
    };
    // The notes are independent: their reductions (and the samples of new curves) run on a few
    // threads, each note's result in its own slot. Notes differ in cost, so each thread takes
    // the next note not taken yet.
    hooks.simplifyPitchPointsOfNotes = [openPanel] (const std::vector<NoteData>& notes, const PitchSimplifyOptions& options)
    {
        std::vector<PitchSimplifyResult> results (notes.size());
        std::vector<KeptSamples*> entries (notes.size(), nullptr);
        if (const auto kept = openPanel->lock(); kept != nullptr)
            for (size_t i = 0; i < notes.size(); ++i)
                entries[i] = &keptSamplesOf (*kept, notes[i]);
        std::atomic<size_t> next { 0 };
        runInChunks (notes.size(), kNotesPerThread, [&] (size_t, size_t, size_t)
        {
            for (size_t i; (i = next.fetch_add (1, std::memory_order_relaxed)) < notes.size();)
            {
                auto& r = results[i];
                if (entries[i] == nullptr)
                {
                    r.points = simplifyPitchPoints (notes[i], options, &r.stats);
                    continue;
                }
                if (entries[i]->pending)
                    takeSamples (*entries[i]);
                r.points = simplifyPitchPoints (notes[i], options, &r.stats, entries[i]->samples);
            }
        });
        return results;
    };
    return hooks;
}

} // namespace tq
