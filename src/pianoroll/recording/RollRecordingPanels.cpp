// Puts the recording modal, the record-arm panel and the camera modal into the roll.

#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{

void PianoRollEditor::installRecordingPanels()
{
    paintSlots.fill (PaintSlot::mpeRecordModal, [this] (juce::Graphics& g) { drawMpeRecordModal (g); });
    paintSlots.fill (PaintSlot::recArmPanel, [this] (juce::Graphics& g) { drawRecArmPanel (g); });
    paintSlots.fill (PaintSlot::cameraModal, [this] (juce::Graphics& g) { drawCameraModal (g); });
    keyCommands.hooks.closeMpeRecordModal = [this] { closeMpeRecordModal(); };
}

} // namespace tq
