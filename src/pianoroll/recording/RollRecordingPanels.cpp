// Puts the recording modal, the record-arm panel and the camera modal into the roll.

#include "pianoroll/recording/RollRecordingPanels.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/states/RollFeatureIndex.h"

namespace tq
{

// Registers the object under its kind so that of() can find it from the roll alone.
RollRecordingPanels::RollRecordingPanels (PianoRollEditor& r) : roll (r)
{
    rememberRollFeature (roll, RollFeatureKind::recordingPanels, this);
}

RollRecordingPanels::~RollRecordingPanels() { forgetRollFeature (roll, RollFeatureKind::recordingPanels, this); }

// The cast relies on this kind being registered only with a RollRecordingPanels pointer, as the
// constructor does.
RollRecordingPanels* RollRecordingPanels::of (const PianoRollEditor& roll)
{
    return static_cast<RollRecordingPanels*> (findRollFeature (roll, RollFeatureKind::recordingPanels));
}

// Each callback holds a share of the panels object, which therefore lives until the last of them
// is released. It keeps a reference to the roll, so it must not outlive it.
void RollRecordingPanels::installInto (PianoRollEditor& roll)
{
    auto panels = std::make_shared<RollRecordingPanels> (roll);
    roll.paintSlots.fill (PaintSlot::mpeRecordModal, [panels] (juce::Graphics& g) { panels->drawMpeRecordModal (g); });
    roll.paintSlots.fill (PaintSlot::recArmPanel, [panels] (juce::Graphics& g) { panels->drawRecArmPanel (g); });
    roll.paintSlots.fill (PaintSlot::cameraModal, [panels] (juce::Graphics& g) { panels->drawCameraModal (g); });
    roll.keyCommands.hooks.closeMpeRecordModal = [panels] { panels->closeMpeRecordModal(); };
}

} // namespace tq
