#pragma once

// The whole MIDI export: tempo, time signature and name, the notes in one of the five modes,
// the controller lanes, optionally one track per channel, and the Standard MIDI File (type 1). Headless; message thread; no state between calls.

#include "files/MidiExport.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq
{

// The names of the modes 0..4, as shown to the user.
const char* midiExportModeName(int mode) noexcept;

// The controller lanes, sampled every stepBeats over their points (cut to the range when it
// counts). Lanes without a channel of their own go to every channel of `usedChannels` in
// "Multi-channel" (channel 1 when it is empty), else to channel 1.
void addControllerLaneEvents(MidiEventList& events, const CCLaneList& lanes, const std::vector<int>& usedChannels,
                             const MidiExportSettings& settings);

// The tracks of the export, each in time order at whole ticks with its note-ons paired; no
// tracks when no note is exportable.
std::vector<MidiEventList> buildMidiExportTracks(const MidiExportSettings& settings, const NoteList& notes,
                                                 const CCLaneList& lanes);

// Writes the tracks as a Standard MIDI File of type 1 with `ticksPerBeat` per quarter note
// (running status, an end of track on each); a partial file is removed on failure.
bool writeMidiStreamToFile(const std::vector<MidiEventList>& tracks, int ticksPerBeat, const juce::File& target);

// Builds the export and writes it to `target`. False (nothing written) when no note was
// exportable or the write failed.
bool writeMidiExportFile(const MidiExportSettings& settings, const NoteList& notes, const CCLaneList& lanes,
                         const juce::File& target);

}  // namespace tq
