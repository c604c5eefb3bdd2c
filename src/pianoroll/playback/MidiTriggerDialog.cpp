// The handed-over state of the trigger cues' editor and its placeholder look.

#include "pianoroll/playback/MidiTriggerDialog.h"

#include "app/UiStyle.h"

namespace tq
{

TriggerCue makeDefaultTriggerCue()
{
    TriggerCue cue;
    cue.note = 60;
    cue.beat = 0.0;
    cue.endBeat = -1.0;
    cue.allOctaves = true;
    cue.anyKey = true;
    cue.enabled = true;
    cue.colorIndex = 0;
    cue.loopDur = -1.0;
    cue.loopBack = -1.0;
    cue.sync = 0;
    cue.name = "Trigger 1";
    return cue;
}

MidiTriggerDialog::MidiTriggerDialog()
{
    setWantsKeyboardFocus (false);
    setSize (492, kChromeHeight);
}

void MidiTriggerDialog::updateSize()
{
    setSize (getWidth(), kChromeHeight + kRowHeight * static_cast<int> (cues.size()));
}

void MidiTriggerDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0e1au));
    g.setColour (juce::Colour (0xff1e293bu));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (juce::Colours::white);
    g.setFont (makeJuraSemiBoldFont (13.0f));
    g.drawText ("MIDI Triggers", getLocalBounds().removeFromTop (32).reduced (10, 0), juce::Justification::centredLeft, false);
    g.setFont (makeSairaRegularFont (11.0f));
    auto rows = getLocalBounds().withTrimmedTop (40).reduced (10, 0);
    for (const auto& cue : cues)
        g.drawText (cue.name, rows.removeFromTop (kRowHeight), juce::Justification::centredLeft, true);
}

} // namespace tq
