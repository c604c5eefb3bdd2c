#pragma once

// The Simplify panels the roll holds open, what they were opened on and the backups their
// previews are computed from, so that previews never compound.

#include "model/NoteData.h"
#include "pianoroll/seams/RollSimplifyPanels.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace tq
{

struct RollSimplifyState
{
    RollSimplifyHooks hooks;

    // lane and expression panel (one at a time)
    std::unique_ptr<SimplifyDialog> dialog;
    int lastTarget = -1;
    bool lastRemoveBeziers = false;
    bool lastRoundToSemitone = false;
    std::optional<CCAutomationLane> laneBackup;  // points and LFO regions
    int laneId = -1;
    std::map<int, CCPointList> expressionBackup;
    int expressionKind = 0;  // 1 pressure, 2 slide, 3 pan while the expression panel is open

    // pitch panel
    std::unique_ptr<PitchSimplifyDialog> pitchDialog;
    PitchSimplifyOptions lastPitchOptions;
    bool hasLastPitchOptions = false;
    std::map<int, PitchPointList> pitchBackup;
    // The options of the preview the sequence holds and the revision it left: the same options
    // again find it there and compute nothing.
    std::optional<PitchSimplifyOptions> previewedPitchOptions;
    std::int64_t previewedPitchRevision = -1;
};

} // namespace tq
