#pragma once

// Spreads the MPE path's member channels over a pool of output channels for instruments that
// are not MPE-aware: each new note takes the next pool channel that is not sounding, and
// a source channel's later messages follow its note. The engine's set-up reaches every pool
// channel (and every channel a note has as its own) beside its own messages; a channel that
// has had no bend sensitivity gets it ahead of its first note: a channel a note is given of its
// own while the sketch plays gets it in the next block, the select on one tick of the host's
// beat grid and the value on a later one, and a note-on that would come before that value (the
// note starts in that very block) follows it by a tick where the block has room; in a block
// shorter than a tick the value goes in a later block and the note-on, with its channel's later
// messages, waits for it in a store of fixed size. Runs on the audio thread after the engine.

#include "model/SharedNotes.h"
#include "processor/engine/PlaybackEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace tq
{

class ChannelRemapper
{
public:
    ChannelRemapper();

    // Sets the pool (low clamped to 1..15, high to low..15) and forgets every assignment.
    void setChannelRange(int low, int high) noexcept;

    // Rewrites the channels of `midi` in place. With a note list, a note whose `och` is 1..15
    // keeps that channel; `engine` supplies the member slots and the note lookup. The block is
    // `blockSamples` long (0: not known) and a tick of the host's grid `tickSamples` (0: none).
    void remapChannels(juce::MidiBuffer& midi, const NoteView* notes, const PlaybackEngine* engine,
                       int bendRange, int blockSamples = 0, int tickSamples = 0) noexcept;
    void remapChannels(juce::MidiBuffer& midi, const NoteList* notes, const PlaybackEngine* engine,
                       int bendRange, int blockSamples = 0, int tickSamples = 0) noexcept
    {
        const NoteView view = notes != nullptr ? NoteView(*notes) : NoteView();
        remapChannels(midi, notes != nullptr ? &view : nullptr, engine, bendRange, blockSamples, tickSamples);
    }
    void remapChannels(juce::MidiBuffer& midi, std::nullptr_t, const PlaybackEngine* engine, int bendRange) noexcept
    {
        remapChannels(midi, static_cast<const NoteView*>(nullptr), engine, bendRange);
    }

    // Reserves the scratch buffer so that blocks up to that many bytes do not allocate.
    void reserveBuffers(int bytes) { scratch.ensureSize(static_cast<size_t>(bytes)); }

    int getLowChannel() const noexcept { return lowChannel; }
    int getHighChannel() const noexcept { return highChannel; }
    int getCursor() const noexcept { return cursor; }
    // Output channel of a source channel 1..16.
    int getOutputChannel(int sourceChannel) const noexcept { return outputChannel[static_cast<size_t>(sourceChannel - 1)]; }
    bool isRangeSent(int channel) const noexcept { return rangeSent[static_cast<size_t>(channel - 1)]; }
    int getBusy(int channel) const noexcept { return busy[static_cast<size_t>(channel - 1)]; }
    int getHeldCount() const noexcept { return heldCount; }

private:
    std::int32_t lowChannel = 1;
    std::int32_t highChannel = 8;
    std::int32_t cursor = 0;
    std::array<std::int32_t, 16> outputChannel{};
    std::array<bool, 16> rangeSent{};
    std::array<std::int32_t, 16> busy{};
    // Channels (bit per channel) whose bend range's select went ahead of their notes and whose
    // value is still due, and the samples since that select.
    std::uint32_t selecting = 0;
    std::int64_t samplesSinceSelect = 0;
    // Messages held back until their output channel's range value has gone out, in order.
    struct Held
    {
        std::uint8_t bytes[3];
        std::uint8_t size, source, out;
    };
    static constexpr int kHeldCapacity = 64;
    std::array<Held, kHeldCapacity> held{};
    std::int32_t heldCount = 0;
    juce::MidiBuffer scratch;
};

}  // namespace tq
