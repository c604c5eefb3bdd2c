#pragma once

// Finds the feature objects that the roll's constructor installs through hooks (which own
// them): each registers itself under its roll and kind while it lives. Message thread only.

namespace tq
{

class PianoRollEditor;

enum class RollFeatureKind
{
    statesPanel,
    strikeLabelTick,
    linkPanel,
    recordingPanels
};

void rememberRollFeature (const PianoRollEditor& roll, RollFeatureKind kind, void* feature);
void forgetRollFeature (const PianoRollEditor& roll, RollFeatureKind kind, const void* feature);
void* findRollFeature (const PianoRollEditor& roll, RollFeatureKind kind);

} // namespace tq
