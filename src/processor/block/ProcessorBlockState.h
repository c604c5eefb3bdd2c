#pragma once

// What the processor's audio block keeps between blocks and publishes for the editor: the
// own transport and the preview it plays, the transport values of the last block, the
// state-switch arming, the held preview and input notes, the metronome, the pad samples, the
// test tone, the meters and scope rings and the timing statistics. Atomics are shared with the
// message thread or the editor's timer; plain members belong to the audio thread.

#include "processor/block/BlockThreadMark.h"
#include "processor/block/HostMidiHandOff.h"
#include "processor/engine/ScopeCaptureRing.h"
#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tq
{

// Note numbers 0..127 as a set, ordered by number.
class NoteBitSet
{
public:
    void insert(int note) noexcept
    {
        if (note >= 0 && note < 128)
            bits[static_cast<size_t>(note >> 6)] |= std::uint64_t{ 1 } << (note & 63);
    }
    void erase(int note) noexcept
    {
        if (note >= 0 && note < 128)
            bits[static_cast<size_t>(note >> 6)] &= ~(std::uint64_t{ 1 } << (note & 63));
    }
    bool contains(int note) const noexcept
    {
        return note >= 0 && note < 128 && ((bits[static_cast<size_t>(note >> 6)] >> (note & 63)) & 1u) != 0;
    }
    void clear() noexcept { bits = {}; }
    bool empty() const noexcept { return bits[0] == 0 && bits[1] == 0; }
    template <typename Fn>
    void forEach(Fn&& fn) const
    {
        for (int word = 0; word < 2; ++word)
            for (auto b = bits[static_cast<size_t>(word)]; b != 0; b &= b - 1)
                fn(word * 64 + __builtin_ctzll(b));
    }

private:
    std::array<std::uint64_t, 2> bits{};
};

// Keys channel x 256 + note (channels 1..16), ordered by key.
class ChannelNoteBitSet
{
public:
    void insert(int channel, int note) noexcept
    {
        if (const int i = index(channel, note); i >= 0)
            bits[static_cast<size_t>(i >> 6)] |= std::uint64_t{ 1 } << (i & 63);
    }
    // False when the key was not held.
    bool erase(int channel, int note) noexcept
    {
        const int i = index(channel, note);
        if (i < 0)
            return false;
        auto& word = bits[static_cast<size_t>(i >> 6)];
        const auto mask = std::uint64_t{ 1 } << (i & 63);
        const bool held = (word & mask) != 0;
        word &= ~mask;
        return held;
    }
    void eraseOnAnyChannel(int note) noexcept
    {
        for (int ch = 1; ch <= 16; ++ch)
            erase(ch, note);
    }
    bool contains(int channel, int note) const noexcept
    {
        const int i = index(channel, note);
        return i >= 0 && ((bits[static_cast<size_t>(i >> 6)] >> (i & 63)) & 1u) != 0;
    }
    void clear() noexcept { bits = {}; }
    bool empty() const noexcept
    {
        for (auto w : bits)
            if (w != 0)
                return false;
        return true;
    }
    // fn(channel, note) in key order.
    template <typename Fn>
    void forEach(Fn&& fn) const
    {
        for (int word = 0; word < 32; ++word)
            for (auto b = bits[static_cast<size_t>(word)]; b != 0; b &= b - 1)
            {
                const int i = word * 64 + __builtin_ctzll(b);
                fn(i / 128 + 1, i % 128);
            }
    }

private:
    static int index(int channel, int note) noexcept
    {
        return channel >= 1 && channel <= 16 && note >= 0 && note < 128 ? (channel - 1) * 128 + note : -1;
    }
    std::array<std::uint64_t, 32> bits{};
};

// Transport values of the last block, for the editor and the engine.
struct PublishedTransport
{
    std::atomic<double> lastHostPosition{ 0.0 };
    std::atomic<bool> hostReportedPosition{ false };
    std::atomic<bool> blockPlaying{ false };
    std::atomic<std::int32_t> hostTimeSignature{ 0 };
    std::atomic<bool> wasPlaying{ false };
    std::atomic<bool> blockWrapped{ false };
    std::atomic<bool> nextBlockCrossesBar{ false };
    std::atomic<double> lastBlockStart{ -1.0 };
    std::atomic<int> playTailSamples{ 0 };
};

// One entry of the click ring the editor's beat display reads.
struct ClickRingEntry
{
    double timeMs = 0.0;
    int beatInBar = 0;
    int beatsPerBar = 4;
};

struct MetronomeState
{
    std::atomic<bool> on{ false };
    std::atomic<int> sound{ 0 };  // 2 MIDI click, 1 the second pair, else the first pair
    std::atomic<float> volume{ 1.0f };
    std::atomic<int> midiChannel{ 10 };
    std::atomic<int> midiNote{ 69 };
    std::atomic<double> latencyOffsetMs{ 0.0 };

    // audio thread
    int accentPosition = -1, normalPosition = -1;
    int accentStartOffset = 0, normalStartOffset = 0;
    int lastClickBeat = -1;
    int pendingNoteOffSamples = -1;
    int pendingNoteOffChannel = 1, pendingNoteOffNote = 69;

    std::array<ClickRingEntry, 8> ring{};
    std::atomic<std::uint32_t> ringCounter{ 0 };
};

struct TriggerPads
{
    static constexpr int kNumPads = 9;
    std::array<juce::AudioBuffer<float>, kNumPads> samples;  // empty: no sample on the pad
    juce::SpinLock lock;  // held by the voice panel while it replaces a pad sample
    std::atomic<int> pendingHit{ -1 };
    // Bit i: slot i was replaced; the audio thread frees the voices that played it.
    std::atomic<std::uint32_t> clearedSlots{ 0 };
    // The voice tracker's played-hit count the pads last followed (audio thread).
    std::int32_t lastPlayedHits = 0;
};

struct TestTone
{
    std::atomic<int> samplesRemaining{ 0 };
    double phase = 0.0;
};

struct OscilloscopeChannelRecord
{
    std::atomic<bool> active{ false };
    std::atomic<int> note{ 0 };
    std::atomic<float> bend{ 0.0f };
};

struct MeterFeeds
{
    static constexpr int kScopePoints = 4096;

    std::atomic<float> peak{ 0.0f }, leftPeak{ 0.0f }, rightPeak{ 0.0f };

    std::array<float, kScopePoints> scopeOutput{};
    std::array<float, kScopePoints> scopeVoice{};
    std::atomic<std::uint32_t> scopeCounter{ 0 };
    double outputSum = 0.0, voiceSum = 0.0;
    int outputCount = 0, voiceCount = 0;

    // The scopes' capture, fed only while captureEnabled is set. The right ring repeats the
    // left for a mono output. Per block: the rings, then the block fields; a beat inside the
    // block stores its ring index, then raises the counter (release).
    std::atomic<bool> captureEnabled{ false };
    ScopeCaptureRing scopeRingLeft, scopeRingRight;
    std::atomic<int> scopeBlockStartIndex{ 0 };
    std::atomic<double> scopeBlockStartBeat{ 0.0 };
    std::atomic<bool> scopeTransportPlaying{ false };
    std::atomic<int> scopeBeatRingIndex{ 0 };
    std::atomic<int> scopeBeatCounter{ 0 };
    double lastMarkedBeat = -1.0;  // audio thread only
    bool anyBeatMarked = false;

    // Hz of the latest note-on (following its channel's bend), and of the lowest and highest
    // held notes (0 when none).
    std::atomic<float> latestNoteFrequency{ 0.0f };
    std::atomic<float> lowestHeldNoteFrequency{ 0.0f }, highestHeldNoteFrequency{ 0.0f };
    std::array<OscilloscopeChannelRecord, 16> channels;
    std::atomic<int> lastNoteChannel{ 0 };
};

// Block timing, measured only while performance timing (the processor's trace flag) is on.
struct BlockTimingStats
{
    static constexpr int kMaxClickRecords = 6;
    static constexpr int kMaxLoggedMessages = 12;

    struct LoggedMessage
    {
        int kind = 0;  // 1 note-on, 2 note-off, 3 pitch bend, 4 pressure, 5 controller, 6 other
        int first = 0;
        int second = 0;
    };
    struct ClickRecord
    {
        int blockSize = 0;
        int clickIndex = 0;
        int numMessages = 0;
        bool playing = false;
        std::array<float, 8> samples{};
        std::array<LoggedMessage, kMaxLoggedMessages> messages{};
    };

    std::atomic<int> lastBlockSize{ 0 }, minBlockSize{ 0 };
    std::atomic<std::int64_t> timedBlocks{ 0 };
    std::atomic<double> maxBlockMs{ 0.0 }, decayingMaxBlockMs{ 0.0 };
    std::atomic<std::int64_t> overruns{ 0 }, secondOverruns{ 0 };
    std::atomic<float> load{ 0.0f };
    std::atomic<float> maxOutputPeak{ 0.0f };
    std::atomic<std::int64_t> clickCount{ 0 };
    float carry1 = 0.0f, carry2 = 0.0f;  // last and second-last sample of channel 0
    std::array<ClickRecord, kMaxClickRecords> clickRecords{};
    std::atomic<int> numClickRecords{ 0 };

    // Messages logged while draining the user-interface ring in this block.
    std::array<LoggedMessage, kMaxLoggedMessages> blockMessages{};
    int numBlockMessages = 0;

    std::atomic<float> hostedRenderMs{ 0.0f }, fxChainMs{ 0.0f }, engineToEndMs{ 0.0f }, triggerBuildMs{ 0.0f };
    std::atomic<float> maxNotesBuildMs{ 0.0f };
    std::atomic<std::int64_t> notesBuilds{ 0 };

    // The editor timer's figures: its longest tick of the second (while the trace runs) and
    // a peak of its tick time that decays by 0.995 per tick.
    std::atomic<float> uiTimerMaxMs{ 0.0f };
    std::atomic<float> uiTickPeakMs{ 0.0f };
};

// The last controller, pitch bend (-1) or channel pressure (-2) seen in the block's input.
struct LastControllerSeen
{
    std::atomic<int> number{ 0 };
    std::atomic<int> channel{ 1 };
    std::atomic<std::uint32_t> counter{ 0 };

    // The same three as one value, so that a reader never pairs one message's controller
    // with another's channel: count (bits 32-63), channel 1..16 (bits 16-23), controller code
    // + 128 (bits 0-15; codes -2..127).
    struct Seen
    {
        int number = 0, channel = 1;
        std::uint32_t count = 0;
    };
    std::atomic<std::uint64_t> packed{ pack({}) };

    static constexpr std::uint64_t pack(Seen s) noexcept
    {
        return (static_cast<std::uint64_t>(s.count) << 32) | (static_cast<std::uint64_t>(s.channel & 0xff) << 16)
               | static_cast<std::uint64_t>((s.number + 128) & 0xffff);
    }
    static constexpr Seen unpack(std::uint64_t v) noexcept
    {
        return { static_cast<int>(v & 0xffff) - 128, static_cast<int>((v >> 16) & 0xff), static_cast<std::uint32_t>(v >> 32) };
    }
    Seen read() const noexcept { return unpack(packed.load(std::memory_order_acquire)); }
};

struct BlockState
{
    BlockThreadMark threadMark;  // the last block's thread and the blocks run

    // Requests and settings (message thread writes, the block reads).
    std::atomic<bool> exportRendering{ false };
    std::atomic<bool> panicRequested{ false };
    std::atomic<int> playbackMode{ 0 };  // 0 "AUTO", 1 "TRIGGER"
    std::atomic<int> mpeManagerBendRange{ 2 };
    std::atomic<bool> mpeWheelEnabled{ false };
    std::atomic<double> loopStartBar{ 1.0 };
    std::atomic<double> loopCount{ 0.0 };
    std::atomic<int> stateAutoTiming{ 0 };  // 0 "Instant", 1 "Next bar", 2 "Next loop"
    // Who has a queued state switch: open, held by the editor's roll while a tool previews in
    // the notes (the switch waits until the preview is applied or cancelled), or armed by the
    // block. Each side takes it from open by one exchange, so that a preview opening and a
    // switch landing cannot pass each other: a roll that finds it armed lands the switch first.
    enum : int
    {
        switchGateOpen = 0,
        switchGateHeld = 1,
        switchGateArmed = 2
    };
    std::atomic<int> stateSwitchGate{ switchGateOpen };
    // Moves the gate from `from` to `to` by one exchange; true when it stands at `to` then.
    bool moveStateSwitchGate(int from, int to) noexcept
    {
        return stateSwitchGate.compare_exchange_strong(from, to) || from == to;
    }
    // Message thread: holds a queued switch; false when the block armed it already.
    bool holdStateSwitch() noexcept { return moveStateSwitchGate(switchGateOpen, switchGateHeld); }
    void releaseStateSwitch() noexcept { moveStateSwitchGate(switchGateHeld, switchGateOpen); }
    // Audio thread: takes the switch to arm it; false while the roll holds it.
    bool takeStateSwitch() noexcept { return moveStateSwitchGate(switchGateOpen, switchGateArmed); }
    // Audio thread, once no switch is queued.
    void openStateSwitch() noexcept { moveStateSwitchGate(switchGateArmed, switchGateOpen); }
    std::atomic<bool> midiInIgnoreHost{ false };
    std::atomic<int> triggerPolyMode{ 0 };

    // Published for the editor.
    std::atomic<bool> blockSilenced{ false };

    PublishedTransport published;
    // 1 while a trigger cue started the own transport.
    std::atomic<int> transportStartedByTrigger{ 0 };
    // Revision from which the audition's new notes play from scratch; 0 none.
    std::atomic<std::int64_t> auditionRestartRevision{ 0 };

    // State switching.
    std::atomic<bool> stateSwitchArmed{ false };
    std::atomic<const NoteList*> armedStateNotes{ nullptr };

    // Held notes and per-channel bends (audio thread), published as masks and pitches.
    NoteBitSet heldPreviewNotes;
    ChannelNoteBitSet heldInputNotes;
    std::array<float, 16> perChannelBend{};
    std::array<std::atomic<std::uint64_t>, 2> heldNoteMask{};
    std::atomic<std::uint32_t> heldChannelMask{ 0 };
    std::array<std::atomic<float>, 16> channelPitch{};

    // Voice capture trigger note.
    std::atomic<int> voiceTriggerNote{ -1 };
    std::atomic<bool> voiceTriggerLearn{ false };
    std::atomic<bool> voiceTriggerHeld{ false };
    std::atomic<bool> voiceTriggerLatched{ false };
    std::atomic<int> voiceTriggerToggleMode{ 0 };  // 1: each press flips the tune gate

    LastControllerSeen lastController;
    MetronomeState metronome;
    TriggerPads pads;
    TestTone testTone;
    MeterFeeds meters;
    BlockTimingStats timing;

    // Audio thread, carried between blocks.
    bool silenceLatched = false;
    bool triggerModeBlock = false;  // the last block ran in trigger mode
    std::uint8_t previousBuiltInType = 0;
    const void* previousNotesSource = nullptr;
    std::int64_t playbackNotesRevision = -1;
    bool previousRotation = false;
    int previousRotationLow = 1, previousRotationHigh = 8;
    // This block's channel rotation (multi-channel output) and its pool, read once before the engine.
    bool rotation = false;
    int rotationLow = 1, rotationHigh = 8;
    bool previousOutputEnabled = true;
    bool previousHostMidiOn = true, previousPortOpen = false;  // where the MIDI went last block
    juce::MidiBuffer rotationMidi;  // scratch of the channel rotation's resets
    juce::MidiBuffer hostMidiAfterSetup;  // the host's messages waiting for a set-up's end
    HostMidiHandOff hostMidiHandOff;
    // This block's values, shared by its steps.
    double blockStartBeat = 0.0;
    double blockLengthBeats = 0.0;
    bool blockIsPlaying = false;
    double blockTempo = 120.0;
    bool blockHostPlaying = false;
    juce::AudioPlayHead* blockHostPlayHead = nullptr;
};

}  // namespace tq
