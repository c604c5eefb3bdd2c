#pragma once

// The live audition of the Stamp tool's chord as MPE voices on channels 15 down to 2: the
// chord being built on a note (voices follow its notes and pitch curves), or the palette
// chord under the Stamp cursor (a block chord or an arpeggio). The chord and the MIDI output
// come through two small interfaces that the stamp feature and the processor fill.

#include "model/NoteData.h"

#include <cstdint>
#include <vector>

namespace tq
{

class RollChordSource
{
public:
    virtual ~RollChordSource() = default;
    // The chord being built on a note, with its pitch curves; empty when none.
    virtual std::vector<NoteData> chordNotesForBuild() = 0;
    // The current palette chord's intervals, its inversion applied.
    virtual std::vector<int> chordIntervals() = 0;
    virtual bool arpeggioOn() { return false; }
    // The arpeggio notes of the palette chord on a root (pitch, start, length in beats).
    virtual std::vector<NoteData> buildChordNotes (int root, double start, double length) = 0;
    // The split of the intervals into upper notes and a bass interval (none: false).
    virtual bool splitBass (std::vector<int>& intervals, int& bassInterval) { (void) intervals; (void) bassInterval; return false; }
    virtual int snapToScale (int pitch) { return pitch; }
};

class RollAuditionOutput
{
public:
    virtual ~RollAuditionOutput() = default;
    virtual void noteOn (int channel, int pitch, int velocity) = 0;
    virtual void noteOff (int channel, int pitch) = 0;
    virtual void pitchBend (int channel, int value) = 0;
    virtual void expressionDefaults (int channel) = 0;
};

class RollChordAudition
{
public:
    struct Voice
    {
        int pitch = 0, channel = 0, noteIndex = -1, bend = 8192;
    };

    // One step at position t. With a chord-build note the voices follow `buildNotes`;
    // otherwise the palette chord on `root` sounds while t lies in [chordStart, chordStart + length).
    // unitsPerSemitone 0: pitch bend off.
    void stepBuild (RollChordSource& source, RollAuditionOutput& out, double t, double unitsPerSemitone);
    void stepPalette (RollChordSource& source, RollAuditionOutput& out, double t, int root, double chordStart,
                      double length);
    // Note-off and centred bend for every voice; the lists are cleared.
    void releaseAll (RollAuditionOutput& out);

    bool voicesSounding() const { return ! voices.empty(); }
    const std::vector<Voice>& getVoices() const { return voices; }
    static std::uint64_t hashChord (const std::vector<NoteData>& notes);

private:
    std::vector<Voice> voices;
    std::uint64_t chordHash = 0;
    std::vector<NoteData> arpeggio;
    int arpeggioIndex = -1;
    bool paletteSounding = false;
};

} // namespace tq
