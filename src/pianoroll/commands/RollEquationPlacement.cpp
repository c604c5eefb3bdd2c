// The Equation panel inside the roll: its start values, its place, the preview notes drawn in
// the roll and auditioned by the processor while it is open, the pitch snap to the roll's grid
// and scale, and the placing of the notes as one undo step.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/commands/RollDialogFit.h"

#include "pianoroll/core/RollNaming.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// A roll without a window (tests, benchmarks) takes no focus.
void takeFocusIfShowing (juce::Component& c)
{
    if (c.isShowing())
        c.grabKeyboardFocus();
}

} // namespace

EquationGen::Settings PianoRollEditor::makeEquationSettings() const
{
    const auto& d = editDialogs;
    auto settings = d.equationSettings;
    const double bar = timeSigNumerator * 4.0 / timeSigDenominator;
    if (timeSelectionActive && timeSelectionEnd > timeSelectionStart + 1.0e-6)
    {
        settings.startBeat = timeSelectionStart;
        settings.lengthBeats = timeSelectionEnd - timeSelectionStart;
    }
    else
    {
        settings.startBeat = snapBeatNonNegative (getPlayheadBeat(), false);
        if (! d.equationSettingsKept)
            settings.lengthBeats = bar * 4.0;
    }
    if (! d.equationSettingsKept)
    {
        const auto grid = getRollContentArea();
        settings.centrePitch = std::clamp (yToNoteNumber (grid.getCentreY()), 12, 115);
    }
    return settings;
}

double PianoRollEditor::snapEquationPitch (double x) const
{
    if (isEdoGridActive())
    {
        const double step = 12.0 / edoDivisions;
        return std::clamp (60.0 + std::round ((x - 60.0) / step) * step, 0.0, 127.0);
    }
    const int n = std::clamp (static_cast<int> (std::lround (x)), 0, 127);
    if (! scaleHighlight || isPitchClassInScale (n))
        return n;
    const int first = x > n ? 1 : -1;
    for (int i = 1; i <= 11; ++i)
        for (const int direction : { first, -first })
        {
            const int candidate = n + direction * i;
            if (candidate >= 0 && candidate <= 127 && isPitchClassInScale (candidate))
                return candidate;
        }
    return n;
}

bool PianoRollEditor::showEquationDialog()
{
    auto& d = editDialogs;
    if (d.equationDialog != nullptr)
    {
        d.equationDialog->toFront (true);
        return true;
    }
    settleStateSwitchBeforePreview (*this);
    auto dialog = std::make_unique<EquationDialog> (makeEquationSettings());
    dialog->beatsPerBar = timeSigNumerator * 4.0 / timeSigDenominator;
    dialog->formatPitch = [this] (double pitch)
    {
        if (isEdoGridActive())
            return formatPitchLabel (pitch);
        return noteNameInKey (keyInfo, static_cast<int> (std::lround (pitch)), 0);
    };
    dialog->parsePitch = [this] (const juce::String& text) { return readSetPitchText (text); };
    dialog->onSettingsChanged = [this] (const EquationGen::Settings&) { regenerateEquationPreview(); };
    dialog->onPlace = [this] { placeEquationNotes(); };
    dialog->onClose = [this] { closeEquationDialog(); };
    const auto space = [this] { keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)); };
    dialog->onPlayToggle = space;
    dialog->onSpaceKey = space;
    dialog->isPlaying = [this]
    {
        if (processor != nullptr)
            return processor->isHostPlaying() || processor->ownTransportPlaying.load();
        return isPlaying();
    };
    dialog->onLayoutChanged = [this] { layoutEquationDialog(); };
    dialog->onReturnFocus = [this] { takeFocusIfShowing (*this); };
    dialog->syncRangeFields();
    dialog->recompile();
    dialog->repaint();
    d.equationDialog = std::move (dialog);
    d.equationDialog->notifySettingsChanged();
    addAndMakeVisible (*d.equationDialog);
    layoutEquationDialog();
    regenerateEquationPreview();
    takeFocusIfShowing (*this);
    return true;
}

void PianoRollEditor::layoutEquationDialog()
{
    auto* dialog = editDialogs.equationDialog.get();
    if (dialog == nullptr)
        return;
    const float s = uiScale();
    int parameters = 0;
    for (int k = 0; k < 4; ++k)
        parameters += dialog->isSliderShown (k) ? 1 : 0;
    const float units = dialog->getEditorHeight() + dialog->getExamplesHeight() + 22.0f * parameters + 316.0f
                        + (dialog->isMoreOpen() ? 170.0f : 0.0f);
    const int w = static_cast<int> (460 * s);
    const int h = static_cast<int> (std::ceil (s * units));
    const auto grid = getRollContentArea();
    // Where it is shown (a dialog the roll could not hold is drawn shrunk as a whole).
    auto at = getLocalArea (dialog, dialog->getLocalBounds()).getPosition();
    if (dialog->getWidth() <= 0 || dialog->getHeight() <= 0)
        at = { static_cast<int> (grid.getRight() - 460 * s - 70 * s), static_cast<int> (grid.getY() + 20 * s) };
    fitDialogInRoll (*this, *dialog, { at.x, at.y, w, h });
}

void PianoRollEditor::regenerateEquationPreview()
{
    auto& d = editDialogs;
    auto* dialog = d.equationDialog.get();
    if (dialog == nullptr)
        return;
    auto result = equationToNotes (dialog->settings, [this] (double pitch) { return snapEquationPitch (pitch); });
    notePass.equationPreviewNotes = std::move (result.notes);
    d.equationMessage = juce::String (result.message);
    dialog->previewNotes = notePass.equationPreviewNotes;
    dialog->previewMessage = d.equationMessage;
    dialog->repaint();
    if (processor != nullptr)
        processor->republishNotes (notePass.equationPreviewNotes);
    repaint();
}

std::vector<int> PianoRollEditor::placeEquationNotes()
{
    auto& d = editDialogs;
    if (d.equationDialog == nullptr || sequence == nullptr)
        return {};
    regenerateEquationPreview();
    const auto& preview = notePass.equationPreviewNotes;
    if (preview.empty())
    {
        showHint (d.equationMessage.isNotEmpty() ? d.equationMessage : juce::String ("Nothing to place"), 3000);
        return {};
    }
    if (processor != nullptr)
        processor->clearPendingNoteBuffer();
    sequence->pushUndo();
    std::vector<int> ids;
    ids.reserve (preview.size());
    {
        SequenceEditScope scope (*sequence);
        for (const auto& n : preview)
            ids.push_back (sequence->addNoteCopy (n));
    }
    const auto text = juce::String (d.equationDialog->settings.text);
    d.equationSettings = d.equationDialog->settings;
    d.equationSettingsKept = true;

    selectedNoteIds = std::set<int> (ids.begin(), ids.end());
    focusedNoteId = ids.empty() ? -1 : ids.front();
    closeEquationDialog();
    refreshNoteCache();
    const auto count = static_cast<int> (ids.size());
    showHint ("Placed " + juce::String (count) + (count == 1 ? " note" : " notes") + " from y = " + text, 2500);
    return ids;
}

void PianoRollEditor::closeEquationDialog()
{
    auto& d = editDialogs;
    if (d.equationDialog == nullptr)
        return;
    if (processor != nullptr)
        processor->clearPendingNoteBuffer();
    d.equationSettings = d.equationDialog->settings;
    d.equationSettingsKept = true;
    closeOwnedDialog (*this, d.retiredDialogs, d.equationDialog);
    notePass.equationPreviewNotes.clear();
    d.equationMessage.clear();
    takeFocusIfShowing (*this);
    repaint();
}

void PianoRollEditor::drawEquationPreview (juce::Graphics& g)
{
    if (editDialogs.equationDialog == nullptr)
        return;
    for (const auto& n : notePass.equationPreviewNotes)
    {
        const auto path = getNoteOutlinePath (n);
        g.setColour (juce::Colour (0x3822c55e));
        g.fillPath (path);
        g.setColour (juce::Colour (0xe622c55e));
        g.strokePath (path, juce::PathStrokeType (1.2f));
    }
}

} // namespace tq
