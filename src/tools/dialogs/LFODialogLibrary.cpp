// The LFO Generator panel's side of the user library: the presets box, "Save", the saved-shape
// menu behind "Saved" and "+", and what the preset and shape flows read and set in the panel.

#include "tools/dialogs/LFODialog.h"
#include "ui/WindowMenuOptions.h"

#include "tools/library/LibraryPopupMenu.h"
#include "tools/library/ShapeThumbnail.h"
#include "tools/timing/LfoPresetFile.h"

#include <memory>

namespace tq
{

// ---- LfoPresetTarget ------------------------------------------------------------------------

LfoPresetValues LFODialog::getPresetValues() const
{
    LfoPresetValues v;
    v.cycles = cyclesSlider.getValue();
    v.depth = depthSlider.getValue();
    v.noteBeats = noteBeats;
    v.tiedEndpoints = shapeCanvas.tiedEndpoints;
    v.perpMode = perpMode;
    v.speedAnchor = speedAnchor;
    v.shape = shapeCanvas.points;
    v.depthEnv = depthCanvas.points;
    v.speedEnv = speedCanvas.points;
    return v;
}

void LFODialog::setCyclesFromPreset (double cycles)
{
    // The synchronous notification runs the slider's listeners before this returns, so a loaded
    // value takes the same path as a drag by hand. JUCE sends it only when the value really
    // changes.
    cyclesSlider.setValue (cycles, juce::sendNotificationSync);
}

void LFODialog::setDepthFromPreset (double depth)
{
    depthSlider.setValue (depth, juce::sendNotificationSync);
}

void LFODialog::setTiedEndpoints (bool tied)
{
    // The flag is a plain field the canvas can't see changing, hence the explicit repaint.
    shapeCanvas.tiedEndpoints = tied;
    shapeCanvas.repaint();
}

void LFODialog::setPerpMode (bool perpendicular)
{
    perpMode = perpendicular;
}

bool LFODialog::isSpeedAnchorAllowed() const
{
    return speedAnchorEnabled;
}

void LFODialog::setSpeedAnchor (int anchor)
{
    speedAnchor = anchor;
    repaint();
}

void LFODialog::setCurvePoints (LfoCurveTab curve, CCPointList points)
{
    canvasFor (curve).setPoints (std::move (points));
}

void LFODialog::refreshPresetList()
{
    // Emptying the box without a notification keeps the rebuild from looking like the user chose
    // something.
    presetBox.clear (juce::dontSendNotification);
    const auto files = listLfoPresetFiles (getLfoPresetsFolder());
    for (const auto& item : assignLfoPresetIds (files))
        presetBox.addItem (item.text, item.id);
    // The next free id follows the last file's: with ids from 100 and three files, it is 103.
    nextPresetId = firstLfoPresetId + files.size();
}

void LFODialog::loadPreset (int itemId)
{
    // The id leads to a row and the row's text to the file, so the text in the box must stay what
    // lfoPresetFileFor expects. An id not in the box gives -1 and loads nothing.
    const int index = presetBox.indexOfItemId (itemId);
    if (index < 0)
        return;
    loadLfoPresetFile (*this, lfoPresetFileFor (presetBox.getItemText (index)));
}

void LFODialog::promptSavePreset()
{
    // The panel is looked up when the prompt asks for it, and comes back as null if it has been
    // closed by then.
    promptSaveLfoPreset (*prompts, [safe = juce::Component::SafePointer<LFODialog> (this)]() -> LfoPresetTarget* {
        return safe.getComponent();
    });
}

// ---- LfoActiveCurve -------------------------------------------------------------------------

LfoCurveTab LFODialog::getActiveCurveTab() const
{
    // Any tab index other than 1 or 2 counts as the shape curve.
    return activeTab == 1 ? LfoCurveTab::depth : activeTab == 2 ? LfoCurveTab::speed : LfoCurveTab::shape;
}

CCPointList LFODialog::getActiveCurvePoints() const
{
    return activeCanvas().points;
}

CurveValueRange LFODialog::getActiveCurveRange() const
{
    const auto& canvas = activeCanvas();
    return { canvas.minValue, canvas.maxValue };
}

void LFODialog::setActiveCurvePoints (CCPointList points)
{
    activeCanvas().setPoints (std::move (points));
}

void LFODialog::clearSelectedBuiltInShape()
{
    setSelectedShape (-1);
}

// ---- saved shapes ---------------------------------------------------------------------------

void LFODialog::saveShape()
{
    // The qualifier is required: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    tq::saveShape (*prompts, *this);
}

void LFODialog::showShapeMenu()
{
    // One showing: its entries and the flag a row's delete sets live as long as the menu.
    auto entries = std::make_shared<std::vector<SavedShapeEntry>> (listSavedShapes (getShapesFolder()));
    auto reopen = std::make_shared<bool> (false);
    // Items whose entry index lies outside the list get no custom row. The others get a thumbnail
    // row whose delete action holds the shared list and its own index.
    const auto makeRow = [entries, reopen] (const LibraryMenuItem& item) -> std::unique_ptr<juce::PopupMenu::CustomComponent> {
        if (item.entry < 0 || item.entry >= static_cast<int> (entries->size()))
            return nullptr;
        const auto& entry = (*entries)[static_cast<size_t> (item.entry)];
        return std::make_unique<SavedShapeRow> (entry.name, renderShapeThumbnail (entry.points, entry.range01),
                                                [entries, reopen, index = item.entry] {
                                                    *reopen = true;
                                                    // Deleting leaves the entry in the list, so the
                                                    // indices held by the other rows still point at the
                                                    // right shapes.
                                                    deleteSavedShape ((*entries)[static_cast<size_t> (index)]);
                                                });
    };
    auto menu = makeLibraryPopupMenu (buildShapeMenu (*entries), makeRow);
    menu.setLookAndFeel (&comboLook);
    showWindowMenu (menu, windowMenuOptions (savedButton),
                    [safe = juce::Component::SafePointer<LFODialog> (this), entries, reopen] (int result) {
                        if (auto* dialog = safe.getComponent())
                            dialog->handleShapeMenuResult (result, *entries, *reopen);
                    });
}

void LFODialog::handleShapeMenuResult (int result, const std::vector<SavedShapeEntry>& entries, bool reopen)
{
    const juce::Component::SafePointer<LFODialog> safe (this);
    tq::handleShapeMenuResult (
        result, entries, reopen, *prompts, [safe]() -> LfoActiveCurve* { return safe.getComponent(); },
        [safe] {
            // Reopening is posted to the message loop, so the current result is fully handled
            // before another menu appears. The panel may close in between, so the pointer is
            // checked again. showShapeMenu reads the folder afresh instead of reusing the old
            // entries.
            juce::MessageManager::callAsync ([safe] {
                if (auto* dialog = safe.getComponent())
                    dialog->showShapeMenu();
            });
        });
}

} // namespace tq
