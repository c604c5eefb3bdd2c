// The roll's mouse press: the prelude every press runs (press state, paint probe, Alt + right
// scrub), then the ordered chain of named entries; the first entry that takes the press ends it.

#include "pianoroll/core/PianoRollEditor.h"

#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

void PianoRollEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = RollPointer::pressed (e, *clock);
    pressEvent = &e;
    pressAt (p);
    pressEvent = nullptr;
}

void PianoRollEditor::grabPressFocusAndTimer()
{
    if (! hasKeyboardFocus (true) && (isShowing() || isOnDesktop()))
        grabKeyboardFocus();
    if (! isTimerRunning())
        startTimer (33);
}

namespace
{

size_t firstEntryOf (const std::vector<RollPressEntry>& chain, RollPressStage stage)
{
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i].stage >= stage)
            return i;
    return chain.size();
}

} // namespace

void PianoRollEditor::pressAt (const RollPointer& p)
{
    // Whatever the press chose, the order of lane points and notes notes it.
    const juce::ScopeGuard lookAtSelections { [this]
    { expr.selectionOrder.pointsChosenLast (expr.exprPointSelection, expr.ccPointSelection, selectedNoteIds); } };
    const float x = p.position.x, y = p.position.y;
    const auto& mods = p.modifiers;

    // 1. the press state
    press.position = p.position;
    press.buttonHeld = true;
    clearHeaderTip();
    if (auditionKeyPickerOpen && ! rectHolds (auditionKeyPickerRect, x, y))
    {
        auditionKeyPickerOpen = false;
        repaint();
    }
    press.dragDistance = 0.0f;
    press.hoveredNoteLookedUp = false;
    editFlashKind = 0;
    editFlashVisible = false;

    // 2. the paint probe
    if (mods.isLeftButtonDown() && mods.isCtrlDown() && mods.isShiftDown() && mods.isAltDown())
    {
        runPaintProbe (juce::roundToInt (x), juce::roundToInt (y));
        return;
    }

    // 3. Alt + right button scrubs the notes under the pointer
    if (mods.isAltDown() && mods.isPopupMenu() && ! isOverlayActive() && getRollContentArea().contains (p.position))
    {
        press.scrubbing = true;
        press.scrubX = x;
        auditionNotesAtBeat (std::max (0.0, xToBeat (x)));
        if (tool == kToolStamp)
            previewStampAtHover();
        setMouseCursor (getScrubCursor (! audition.sweepNotes.empty()).get());
        repaint();
        return;
    }

    if (pressChain.empty())
        pressChain = makePressChain (*this);

    // A modal drawn over the help strip or an early overlay takes the press before them; in the
    // strip, what is drawn over it (the floating navigator, the record-arm chip and panel) first.
    size_t start = 0;
    bool inHelpStrip = false;
    if (isOverlayActive() || scanConfirmOpen || linkSwap.open)
        start = firstEntryOf (pressChain, RollPressStage::modal);
    else if (helpStripOpen && rectHolds (helpStripRect, x, y))
    {
        start = firstEntryOf (pressChain, RollPressStage::helpStrip);
        inHelpStrip = true;
    }
    if (start > 0)
    {
        grabPressFocusAndTimer();
        press.hoveredNoteId = -1;
    }
    if (inHelpStrip)
        for (size_t i = 0; i < start; ++i)
            if (pressChain[i].overHelpStrip && pressChain[i].overHelpStrip() && pressChain[i].run && pressChain[i].run (p))
                return;

    for (size_t i = start; i < pressChain.size(); ++i)
    {
        const auto& entry = pressChain[i];
        if (entry.run && entry.run (p))
            return;
    }
}

void PianoRollEditor::previewPressedNote (const NoteData& note, int bend)
{
    auditionPressedNote (note.nn, std::clamp (bend, 0, 16383), [this] { sendExpressionDefaultsPreviewCh16(); });
}

void PianoRollEditor::auditionPressedNote (int noteNumber, int bend, const std::function<void()>& expression)
{
    if (processor == nullptr)
        return;
    auto& sounding = keysInput.previewNote;
    if (sounding >= 0)
        sendRollMidi (juce::MidiMessage::noteOff (16, sounding, static_cast<juce::uint8> (0)));
    sounding = noteNumber;
    sendRollMidi (juce::MidiMessage::pitchWheel (16, bend));
    if (expression)
        expression();
    sendRollMidi (juce::MidiMessage::noteOn (16, noteNumber, static_cast<juce::uint8> (80)));
}

} // namespace tq
