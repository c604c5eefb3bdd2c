#pragma once

// The note collection, bend-range messages and channel rules of the MIDI export. Each
// operation appends timed events to the builder's event list, which the builder sorts once
// (stable, by tick) before writing the file.

#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace tq
{

// Export settings, filled by the roll from the preferences, the processor and the roll.
struct MidiExportSettings
{
    int mode = 3;  // 0 "Notes only", 1 "Note steps", 2 "Bend lane", 3 "MPE", 4 "Multi-channel"
    int bendRange = 48;
    bool includePressure = true;
    bool includeSlide = true;
    bool includePan = true;
    int channelLow = 1;
    int channelHigh = 8;
    bool oneTrackPerChannel = false;
    double rangeStartBeat = -1.0;  // the range counts when rangeStartBeat >= 0 and < rangeEndBeat
    double rangeEndBeat = -1.0;    // exclusive
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
    std::string trackName;
    int ticksPerBeat = 480;
    double stepBeats = 0.05;         // "Note steps" and the controller lanes
    double bendStepBeats = 0.0125;   // "Bend lane"
    double curveStepBeats = 0.025;   // per-note curves of "MPE" and "Multi-channel"

    bool hasRange() const noexcept { return rangeStartBeat >= 0.0 && rangeStartBeat < rangeEndBeat; }
};

struct ExportNote
{
    NoteData note;              // a playback note with its curves
    double exportStart = 0.0;   // beats from the range start (or from 0)
    double exportLength = 0.0;  // clipped to the range
    int channel = 1;            // 1..16

    double exportEnd() const noexcept { return exportStart + exportLength; }
};

struct TimedMidiEvent
{
    double ticks = 0.0;  // ticksPerBeat x beats, rounded only when written
    juce::MidiMessage message;
};

using MidiEventList = std::vector<TimedMidiEvent>;

// The playback notes that are not ghosted and have a length, cut to the range when it counts,
// ordered by export start (stable).
std::vector<ExportNote> collectExportNotes(const NoteList& notes, const MidiExportSettings& settings);

// Six controllers at `tick`: 101 = 0, 100 = parameter, 6 = value (0..127), 38 = 0, 101 = 127, 100 = 127.
void addPitchBendRangeRpn(MidiEventList& events, int channel, int parameter, int value, double tick);

// "Notes only": each note on channel 1 from its start to its end, without bends.
void addNotesOnlyEvents(MidiEventList& events, const std::vector<ExportNote>& notes, const MidiExportSettings& settings);

// "MPE": a lower zone (manager channel 1, member channels 2..16 given in rotation, a channel
// shared when all 15 sound); writes the zone's set-up and the note events and returns the
// member channels used, ascending.
std::vector<int> addMpeNoteEvents(MidiEventList& events, std::vector<ExportNote>& notes,
                                  const MidiExportSettings& settings);

// "Note steps": the pitch written as a run of semitone notes on channel 1.
void addPlainNoteEvents(MidiEventList& events, const std::vector<ExportNote>& notes, const MidiExportSettings& settings);

// "Bend lane": every note on channel 1, one pitch wheel following the lead note.
void addSingleChannelNoteEvents(MidiEventList& events, const std::vector<ExportNote>& notes,
                                const MidiExportSettings& settings);

// "Multi-channel": gives each note a channel of the range (or its own output channel), writes
// each used channel's bend range and the note events; returns the used channels, ascending.
std::vector<int> assignExportChannels(MidiEventList& events, std::vector<ExportNote>& notes,
                                      const MidiExportSettings& settings);

// The note events of notes whose channels are set: at each start the bend, slide, pressure and
// pan (as enabled) and the note-on, then the curves sampled every curveStepBeats; at each end
// the note-off with the release velocity and a centred bend. Ends come before starts at equal
// times.
void addMultiChannelNoteEvents(MidiEventList& events, const std::vector<ExportNote>& notes,
                               const MidiExportSettings& settings);

// The on and off edges of the notes in writing order: by time (times within 1e-6 beat equal),
// ends before starts at equal times (a note's own end still follows its start).
struct ExportEdge
{
    double beat = 0.0;
    bool on = false;
    int note = 0;  // index into the export notes
};
std::vector<ExportEdge> sortedExportEdges(const std::vector<ExportNote>& notes);

// Bend (0..16383) of a note at an export beat; halves round to even.
int exportBendValue(const ExportNote& note, double exportBeat, int bendRange) noexcept;

// Sorts by tick (stable) and returns the events as a sequence, each at its nearest tick
// (halves to even), ready for juce::MidiFile.
juce::MidiMessageSequence toMidiSequence(MidiEventList events);

}  // namespace tq
