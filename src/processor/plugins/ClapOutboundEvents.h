#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

struct clap_output_events;

namespace tq
{

// The pitch-bend ranges and output mode of the outgoing stream, copied at the start of each
// converting call. Output mode 0 is MPE, 1 the mono bend mode.
struct ClapOutputRanges
{
    double memberBend = 48.0;
    double managerBend = 2.0;
    double monoBend = 12.0;
    int32_t outputMode = 0;
    bool multiChannel = false;
};

// Hands a block's outgoing MIDI to a CLAP host: as plain MIDI events, or, in note mode, as CLAP
// note events with per-note tuning, pressure, brightness and pan expressions, so that a device
// after the instrument receives per-note expression. Runs on the audio thread only; the caller
// passes in the flags that other threads set.
class ClapOutboundEvents
{
public:
    static constexpr int numChannels = 16;
    static constexpr int maxNotesPerChannel = 16;

    struct NoteEntry
    {
        uint32_t id = 0;
        int16_t key = 0;
    };

    struct ChannelState
    {
        double bend = 0.0; // semitones
        double pressure = 0.0;
        double brightness = 0.5;
        double pan = 0.5;
        bool pressureSet = false;
        bool brightnessSet = false;
        bool panSet = false;
        std::array<NoteEntry, maxNotesPerChannel> notes {};
        int32_t noteCount = 0;
    };

    struct BlockFlags
    {
        bool noteOutput = false;     // the user wants CLAP note events
        bool resetRequested = false; // prepare or release ran since the last block
        bool suspended = false;      // the processor is suspended
    };

    // Pushes the events of one block. Every event goes to the queue's try_push.
    void addToQueue (const clap_output_events* queue, const juce::MidiBuffer& midi, int sampleOffset,
                     BlockFlags flags, const ClapOutputRanges& ranges);

    // Whether the output currently uses CLAP note events.
    bool isNoteMode() const noexcept { return noteMode; }

    const ChannelState& channel (int index) const { return channels[static_cast<size_t> (index)]; }
    const ClapOutputRanges& lastRanges() const noexcept { return ranges; }
    int32_t nextNoteId() const noexcept { return nextId; }
    void setNextNoteId (int32_t id) noexcept { nextId = id < 0 ? 0 : id; }

    // Note-ons (velocity above 0) of the converted blocks so far; read by other threads.
    int32_t notesOut() const noexcept { return notesOutCounter.load(); }

private:
    struct Pusher;

    void endAllNotes (Pusher& push, uint32_t time);
    void convert (Pusher& push, const juce::MidiBuffer& midi, int sampleOffset);
    void convertMessage (Pusher& push, const uint8_t* data, int size, uint32_t time);
    bool isMemberChannel (int channelIndex) const noexcept;
    bool mpeWithoutMultiChannel() const noexcept;
    double tuningFor (int channelIndex) const noexcept;

    std::array<ChannelState, numChannels> channels {};
    ClapOutputRanges ranges;
    int32_t nextId = 0;
    bool noteMode = false;
    std::atomic<int32_t> notesOutCounter { 0 };
};

} // namespace tq
