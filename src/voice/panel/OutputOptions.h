#pragma once

// The OUT page's options and the live and transport switches: print detail, the vowel knobs,
// monitor and record choices, live trace and polish, the notes output (pitch output, Switch at,
// legato, Timing, velocity), the spectrogram overlay and the record filter menu of the header
// chips. Each control writes one value outside the panel. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class VoicePanelHost;
class VoiceSettingsComponent;

// The print-rate table: milliseconds of all-routes id 1..4 (clamped).
int printRateMsForId (int id);
// The Print detail id of a spacing: 30 ms or more 1, 15..29 2, 8..14 3, below 8 4.
int printDetailIdForMs (int ms);
// Timing box: the beats of an id (1 or none: 0), and the id of a value (1 when none matches).
double switchTimingBeats (int id);
int switchTimingIdFor (double beats);

class OutputOptions
{
public:
    OutputOptions (VoiceSettingsComponent& panel, VoicePanelHost& host);

    // The record filter menu of a header chip: Monitor (true) or Record choices.
    juce::PopupMenu makeRecordFilterMenu (bool monitor) const;
    void showRecordFilterMenu (bool monitor, juce::Rectangle<int> screenArea);
    void onRecordFilterMenuResult (bool monitor, int id);
    void pitchOutputChanged();

private:
    VoiceSettingsComponent& panel;
    VoicePanelHost& host;

    void bindPrintDetail();
    void bindVowelKnobs();
    void bindSwitches();
    void bindCapture();
    void bindNotesOutput();
    void refreshRecordToggles();
};

} // namespace tq
