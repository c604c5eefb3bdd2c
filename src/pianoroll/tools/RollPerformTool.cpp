// The Perform tool's press: the Reduction card, and the start of a take (transport playing) or
// an audition (stopped), both sounding on channel 16.

#include "pianoroll/tools/RollPerformTool.h"

#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <cmath>

namespace tq
{

// Turns a press into either a change on the open card or the start of a sounding note. press()
// offers the event to pressCard() first, which hit-tests it against the rectangles in layout; a
// left press the card does not take becomes a note at the pitch pitchAt() gives. The take's
// samples and flags live in roll.timerState, and the roll's timer is started once they are set.
RollPerformTool::RollPerformTool (PianoRollEditor& r) : roll (r) {}

void RollPerformTool::install()
{
    roll.paintSlots.fill (PaintSlot::performOverlay, [this] (juce::Graphics& g) { paintOverlay (g); });
}

double RollPerformTool::pitchAt (juce::Point<float> at, bool ctrlDown) const
{
    double p = roll.pitchUnderPoint (at.y);
    // Snapping works on whole notes, so the pitch is rounded first: 60.6 goes in as 61. Without
    // the snap the fraction is kept.
    if (roll.scaleHighlight && roll.scaleLock && ! roll.isEdoGridActive() && ! ctrlDown)
        p = roll.snapNoteToScale (static_cast<int> (std::lround (p)));
    return p;
}

bool RollPerformTool::pressCard (const RollPointer& p)
{
    const auto at = p.position;
    if (! layout.button.isEmpty() && layout.button.contains (at))
    {
        cardOpen = ! cardOpen;
        roll.repaint();
        return true;
    }
    if (! cardOpen)
        return false;
    // A press outside closes the card but is reported as not taken, so the same press can still
    // start a take.
    if (layout.card.isEmpty() || ! layout.card.contains (at))
    {
        cardOpen = false;
        roll.repaint();
        return false;
    }
    auto& settings = AppSettings::getInstance();
    for (size_t i = 0; i < layout.modes.size(); ++i)
        if (layout.modes[i].contains (at))
        {
            settings.set (&AppSettings::recordSimplifyMode, static_cast<int> (i));
            roll.repaint();
            return true;
        }
    if (layout.lfoRow.contains (at))
    {
        settings.set (&AppSettings::recordCaptureLFOs, ! settings.recordCaptureLFOs);
    }
    else if (layout.sliderTrack.expanded (2.0f, 4.0f).contains (at) || layout.slider.contains (at))
    {
        auto& ps = roll.panelSliders;
        ps.recordSimplifySlider = 0;
        ps.recordSimplifyRect = layout.sliderTrack;
        const auto& t = layout.sliderTrack;
        // Track position becomes strength: with a track from x 100, 200 wide, x 150 gives 0.25.
        // Presses beside the track clamp to 0 or 1, and the width floor avoids dividing by zero.
        settings.setRecordSimplifyStrength (juce::jlimit (0.0f, 1.0f, (at.x - t.getX()) / std::max (t.getWidth(), 1.0f)), false);
    }
    roll.repaint();
    return true;
}

bool RollPerformTool::press (const RollPointer& p)
{
    if (roll.tool != kToolPerform)
        return false;
    if (pressCard (p))
        return true;
    // Comes after the card, which therefore takes presses of any button.
    if (! p.modifiers.isLeftButtonDown() || p.modifiers.isPopupMenu())
        return false;
    auto& take = roll.timerState.take;
    const double pitch = pitchAt (p.position, p.modifiers.isCtrlDown());
    if (roll.isPlaying())
    {
        take.samples.clear();
        take.samples.push_back ({ roll.getPlayheadBeat(), pitch, take.expressionValue });
        take.recording = true;
    }
    else
    {
        take.pending = true;
    }
    if (roll.processor != nullptr)
    {
        // clamped while playing too: a take above the keyboard still sounds its top note
        const int note = juce::jlimit (0, 127, static_cast<int> (std::lround (pitch)));
        roll.sendRollMidi (juce::MidiMessage::noteOn (16, note, static_cast<juce::uint8> (100)));
        roll.keysInput.previewNote = note;
    }
    roll.startTimer (33);
    roll.repaint();
    return true;
}

} // namespace tq
