#pragma once

// Carries the MIDI that each block produces to one hardware MIDI output port without letting
// the audio thread touch the port: the audio thread copies the block's messages into a ring
// and signals; the thread "Tonquill MIDI out" drains the ring to the port. Continuous
// controllers can be paced to a rate per controller, a waiting value being replaced by the
// newest one; MIDI that merely passed through the block is held back (echo suppression).
//
// A nearly full ring drops pacable controllers first; a note-ending message that finds the
// ring full is remembered in overflow bits and sent after the ring's messages, so a note-off
// is never lost.
//
// Threads: the audio thread is the ring's only writer (push); the bridge thread is its only
// reader and the only user of the park table and of the port; the message thread opens and
// closes the port (stopping the thread first) and changes the rate and passthrough flag.

#include "processor/engine/SharedChannels.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace tq
{

class MidiBridgeOut : public juce::Thread
{
public:
    static constexpr int kCapacity = 8192;
    static constexpr int kControllerReserve = 1024;  // free slots below which pacable controllers are dropped
    static constexpr int kKeysPerChannel = 131;
    static constexpr int kNumKeys = 16 * kKeysPerChannel;

    // Where sent messages go: the hardware port, or a test's recorder.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void send(const juce::MidiMessage& m) = 0;
        virtual void discardPending() {}
    };

    using Clock = std::function<std::uint32_t()>;

    // A sink that sends to an opened hardware port.
    static std::unique_ptr<Sink> makePortSink(std::unique_ptr<juce::MidiOutput> port);

    MidiBridgeOut();
    ~MidiBridgeOut() override;

    // Message thread. Closes the current port; an empty name leaves the bridge closed and
    // gives true; a name no output device has, or a port that does not open, gives false.
    bool openPort(const juce::String& deviceName);
    void closePort();
    // Opens on the given sink (the port path and tests); starts the thread when asked.
    void openSink(std::unique_ptr<Sink> sink, const juce::String& deviceName, bool startBridgeThread = true);
    juce::String getPortName() const;
    bool isOpen() const noexcept { return outputOpen.load(); }

    // Audio thread: `out` holds the block's messages for the port, `incoming` the MIDI that
    // came into the block.
    void push(const juce::MidiBuffer& out, const juce::MidiBuffer& incoming) noexcept;

    // One pass of the bridge thread at time `nowMs`: sends or parks every waiting message,
    // then sends the parked messages whose interval has passed.
    void servicePass(std::uint32_t nowMs);

    // Pacing rate per controller in messages per second; 0 or less: no pacing.
    std::atomic<int> rate{ 0 };
    // False: MIDI that came into the block is not sent back out.
    std::atomic<bool> passthrough{ false };
    std::atomic<int> echoCount{ 0 };
    std::atomic<int> droppedCount{ 0 };

    void setClock(Clock c) { clock = std::move(c); }

    // The coalescing key of a channel message: channel x 131 + controller number (0..127),
    // 128 pitch bend, 129 channel pressure; -1 for every other message.
    static int coalesceKey(const juce::MidiMessage& m) noexcept;
    // Messages that are never paced.
    static bool isImmediate(const juce::MidiMessage& m) noexcept;
    // Minimum interval of a paced message at `base` = 1000 / rate milliseconds.
    static std::uint32_t minIntervalFor(const juce::MidiMessage& m, std::uint32_t base) noexcept;

    int numWaiting() const noexcept;

private:
    void run() override;
    void pushMessage(const juce::MidiMessage& m, std::uint32_t nowMs, bool pacing, std::uint32_t base);
    void resetRing() noexcept;

    juce::AbstractFifo fifo{ kCapacity };
    std::array<juce::MidiMessage, kCapacity> ring;
    NoteEndOverflow overflow;

    std::unique_ptr<Sink> output;
    std::atomic<bool> outputOpen{ false };
    std::atomic_flag pushGuard = ATOMIC_FLAG_INIT;  // held by push, taken by the ring reset
    mutable juce::SpinLock nameLock;
    juce::String deviceName;
    juce::WaitableEvent wake;
    juce::CriticalSection startLock;
    Clock clock;

    std::array<juce::MidiMessage, kNumKeys> parked;
    std::array<std::uint8_t, kNumKeys> parkedFlags{};
    std::array<std::uint32_t, kNumKeys> lastSent{};
};

}  // namespace tq
