// The MIDI trigger dialog's life in the roll: opened docked at the roll's right edge, popped
// out into its own window and docked again, and the cues handed to the processor on every
// change and on closing.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/playback/MidiTriggerDialog.h"
#include "pianoroll/playback/TriggerPopoutWindow.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <limits>

namespace tq
{

namespace
{
// The typed owner handed to the shared deferred delete.
template <typename T>
void deleteLater (juce::Component& parent, std::unique_ptr<T>& owner)
{
    std::unique_ptr<juce::Component> child (owner.release());
    removeAndDeleteChildLater (parent, child);
}
} // namespace

void PianoRollEditor::placeDockedTriggerDialog()
{
    const float s = uiScale();
    auto& d = *triggerDialog;
    const int width = static_cast<int> (492.0f * s);
    d.setBounds (static_cast<int> (static_cast<float> (getWidth()) - 492.0f * s - 52.0f), (getHeight() - d.getHeight()) / 2,
                 width, d.getHeight());
}

void PianoRollEditor::showMidiTriggerDialog()
{
    if (triggerDialog != nullptr)
    {
        closeMidiTriggerDialog();
        return;
    }
    triggerDialog = std::make_unique<MidiTriggerDialog>();
    auto& d = *triggerDialog;
    if (processor != nullptr)
    {
        d.cues = processor->triggerCues;
        d.triggerEnabled = processor->triggerEnabled.load();
        d.triggerLoopWhileHeld = processor->triggerLoopWhileHeld.load();
        d.triggerTieAtLoop = processor->triggerTieAtLoop.load();
        d.playbackEndBeat = getPlaybackEndBeat();
        d.startBarBeat = getBarStartBeat();
        d.processor = processor;
    }
    if (d.cues.empty())
        d.cues.push_back (makeDefaultTriggerCue());
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    d.getSelectionRange = [safe]
    { return safe != nullptr ? safe->getTriggerSelectionRange() : std::pair<double, double> { -1.0, -1.0 }; };
    d.onClose = [safe] { if (safe != nullptr) safe->closeMidiTriggerDialog(); };
    d.onPopOutToggle = [safe] { if (safe != nullptr) safe->toggleTriggerPopOut(); };
    d.onCuesChanged = [safe] { if (safe != nullptr) safe->applyTriggerCues(); };

    d.setVisible (true);
    addAndMakeVisible (d);
    d.setSize (static_cast<int> (492.0f * uiScale()), d.getHeight());
    d.updateSize();
    placeDockedTriggerDialog();
    d.toFront (false);
    repaint();
}

void PianoRollEditor::handTriggerStateToProcessor (bool endLearning)
{
    auto& d = *triggerDialog;
    processor->triggerCues = d.cues;
    processor->triggerEnabled.store (d.triggerEnabled);
    processor->triggerLoopWhileHeld.store (d.triggerLoopWhileHeld);
    processor->triggerTieAtLoop.store (d.triggerTieAtLoop);
    if (endLearning)
        processor->cancelTriggerLearn();  // also drops a learned note not applied yet
    else
        processor->startTriggerLearn (d.learnCueIndex);
    processor->republishTriggerData();
}

void PianoRollEditor::applyTriggerCues()
{
    if (processor == nullptr || triggerDialog == nullptr)
        return;
    handTriggerStateToProcessor (false);
    playbackMode = (triggerDialog->triggerEnabled || triggerDialog->learnCueIndex >= 0) ? 1 : 0;
    processor->block.playbackMode.store (playbackMode);
    repaint();
}

void PianoRollEditor::closeMidiTriggerDialog()
{
    if (triggerDialog == nullptr)
        return;
    if (triggerPopoutWindow != nullptr)
    {
        triggerPopoutWindow->dropContent();
        deleteLater (*this, triggerPopoutWindow);
    }
    if (processor != nullptr)
    {
        handTriggerStateToProcessor (true);
        playbackMode = triggerDialog->triggerEnabled ? 1 : 0;
        processor->block.playbackMode.store (playbackMode);
    }
    deleteLater (*this, triggerDialog);
    repaint();
}

void PianoRollEditor::popOutMidiTriggerDialog()
{
    if (triggerDialog == nullptr || triggerPopoutWindow != nullptr)
        return;
    removeChildComponent (triggerDialog.get());
    triggerDialog->poppedOut = true;
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    triggerPopoutWindow = std::make_unique<TriggerPopoutWindow> ([safe]
    {
        if (safe != nullptr)
            safe->dockMidiTriggerDialog();
    });
    triggerPopoutWindow->showContent (*triggerDialog);
    triggerPopoutWindow->centreWithSize (triggerPopoutWindow->getWidth(), triggerPopoutWindow->getHeight());
    triggerPopoutWindow->setVisible (true);
    triggerPopoutWindow->toFront (false);
    repaint();
}

void PianoRollEditor::dockMidiTriggerDialog()
{
    if (triggerPopoutWindow == nullptr)
        return;
    triggerPopoutWindow->dropContent();
    if (triggerDialog != nullptr)
    {
        triggerDialog->poppedOut = false;
        triggerDialog->setVisible (true);
        addAndMakeVisible (*triggerDialog);
        placeDockedTriggerDialog();
        triggerDialog->toFront (false);
    }
    deleteLater (*this, triggerPopoutWindow);
    repaint();
}

void PianoRollEditor::toggleTriggerPopOut()
{
    if (triggerPopoutWindow != nullptr)
        dockMidiTriggerDialog();
    else
        popOutMidiTriggerDialog();
}

void PianoRollEditor::installTriggerDialogHooks()
{
    triggerDialogCues = [this]
    {
        if (triggerDialog == nullptr)
            return RollTriggerDialogCues {};
        return RollTriggerDialogCues { &triggerDialog->cues, triggerDialog->selectedRow };
    };
    commandHooks.selectTriggerCue = [this] (int cueIndex)
    {
        if (triggerDialog == nullptr || cueIndex < 0 || cueIndex >= static_cast<int> (triggerDialog->cues.size()))
            return;
        triggerDialog->selectedRow = cueIndex;
        triggerDialog->repaint();
    };
}

std::pair<double, double> PianoRollEditor::getTriggerSelectionRange() const
{
    if (timeSelectionActive && timeSelectionStart < timeSelectionEnd)
        return { timeSelectionStart, timeSelectionEnd };
    if (! selectedNoteIds.empty() && processor != nullptr)
    {
        double start = std::numeric_limits<double>::max(), end = -std::numeric_limits<double>::max();
        for (const auto& n : sequence->getNotes())
            if (selectedNoteIds.count (n.id) > 0)
            {
                start = std::min (start, n.start);
                end = std::max (end, n.start + n.len);
            }
        if (start < 1.0e9 && end > start)
            return { start, end };
    }
    return { -1.0, -1.0 };
}

} // namespace tq
