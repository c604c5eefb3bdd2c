#pragma once

// The small channels between the message thread and the audio thread that need no lock:
// the transport and loop values behind a sequence counter, the rings that carry the user
// interface's MIDI to the audio thread and the rings that carry recorded notes and
// controller events back, plus the sketch's identity and revision record.

#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace tq
{

// ---- Transport ---------------------------------------------------------------------------

struct TransportValues
{
    double loopWrapStart = 0.0;
    double loopEndEffective = 0.0;
    bool loopOn = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;

    bool operator==(const TransportValues& o) const noexcept
    {
        return loopWrapStart == o.loopWrapStart && loopEndEffective == o.loopEndEffective && loopOn == o.loopOn
               && loopStart == o.loopStart && loopEnd == o.loopEnd;
    }
};

// Five values written together by the message thread and read as one consistent set by the
// audio thread. The writer raises the counter to odd, stores, and raises it to even; the
// reader retries up to four times and falls back to its last consistent copy.
class TransportChannel
{
public:
    static constexpr int kReadAttempts = 4;

    // Message thread. Each returns false (and leaves the counter alone) when nothing changed.
    bool setTransportRange(double wrapStart, double effectiveEnd) noexcept;
    bool setLoopRegion(bool on, double start, double end) noexcept;

    // Audio thread: the five values, or the last consistent copy after four failed attempts.
    TransportValues readSnapshot() noexcept;

    // The region start a block wraps to: max(0, wrap start) when the effective end is above 0
    // and the wrap start lies at least a beat below it, else 0.
    static double regionStart(const TransportValues& v) noexcept;

    std::uint32_t getSequence() const noexcept { return sequence.load(); }

    // The two halves of one write, for writers that store several values (message thread).
    void beginWrite() noexcept;
    void endWrite() noexcept;
    void storeRange(double wrapStart, double effectiveEnd) noexcept;
    void storeLoop(bool on, double start, double end) noexcept;
    TransportValues current() const noexcept;  // writer's view

private:
    std::atomic<std::uint32_t> sequence{ 0 };
    std::atomic<double> loopWrapStart{ 0.0 };
    std::atomic<double> loopEndEffective{ 0.0 };
    std::atomic<bool> loopOn{ false };
    std::atomic<double> loopStart{ 0.0 };
    std::atomic<double> loopEnd{ 0.0 };
    TransportValues lastGoodTransport;  // audio thread only
};

// t + offset before the loop end; past it, the position inside the repeated section
// [loopStart, loopEnd) (the whole [0, loopEnd) when the section is empty), plus offset.
double wrapLoopTime(double t, double offset, double loopEnd, double loopStart) noexcept;

// ---- Note-ending messages that found their ring full ---------------------------------------

// A note-off or an all-notes-off that does not fit its ring is remembered here instead of
// being lost: one bit per channel and note, one per channel for controllers 120 and 123.
// Any thread may set bits; the ring's reader takes them all at once.
class NoteEndOverflow
{
public:
    // True for note-offs (also note-ons of velocity 0) and controllers 120 and 123.
    static bool isNoteEnding(const juce::MidiMessage& m) noexcept;

    // Remembers a note-ending message; false for any other message.
    bool add(const juce::MidiMessage& m) noexcept;

    struct Taken
    {
        std::array<std::uint64_t, 32> notes{};  // bit (channel - 1) x 128 + note
        std::uint32_t controllers = 0;          // bit c - 1: CC 120, bit 16 + c - 1: CC 123
        bool empty() const noexcept;
    };

    bool pending() const noexcept { return anyPending.load(std::memory_order_acquire); }
    Taken take() noexcept;

    // Calls fn(message) for each remembered message: controllers 120 then 123 per channel,
    // then note-offs (velocity 0) by channel and note.
    template <typename Fn>
    static void forEach(const Taken& t, Fn&& fn);

private:
    std::array<std::atomic<std::uint64_t>, 32> notes{};
    std::atomic<std::uint32_t> controllers{ 0 };
    std::atomic<bool> anyPending{ false };
};

template <typename Fn>
void NoteEndOverflow::forEach(const Taken& t, Fn&& fn)
{
    for (int ch = 1; ch <= 16; ++ch)
    {
        if ((t.controllers >> (ch - 1)) & 1u)
            fn(juce::MidiMessage::controllerEvent(ch, 120, 0));
        if ((t.controllers >> (16 + ch - 1)) & 1u)
            fn(juce::MidiMessage::controllerEvent(ch, 123, 0));
    }
    for (int word = 0; word < 32; ++word)
    {
        std::uint64_t bits = t.notes[static_cast<size_t>(word)];
        while (bits != 0)
        {
            const int bit = __builtin_ctzll(bits);
            bits &= bits - 1;
            const int index = word * 64 + bit;
            fn(juce::MidiMessage::noteOff(index / 128 + 1, index % 128, static_cast<juce::uint8>(0)));
        }
    }
}

// ---- User interface MIDI to the audio thread -----------------------------------------------

inline constexpr std::int64_t kUiEventDropped = -1;

// A ring of MIDI messages from the user interface (or the voice input) to the audio thread.
// Writers never wait for the reader; several writers are serialised among themselves by a
// spin flag that the audio thread never touches. The last `Reserve` slots take only
// note-ending messages, and a note-ending message that finds even those full is remembered
// in the overflow bits, so a note-off is never lost; note-ons and controllers that do not fit
// are dropped and the post reports kUiEventDropped.
template <int Capacity, int Reserve>
class UiEventRing
{
    static_assert(Capacity > Reserve + 1 && Reserve >= 0);

public:
    static constexpr int kCapacity = Capacity;
    static constexpr int kReserve = Reserve;

    UiEventRing() = default;
    UiEventRing(const UiEventRing&) = delete;
    UiEventRing& operator=(const UiEventRing&) = delete;

    // Writer side. Returns `stamp` (0 or more) when the message will be delivered,
    // kUiEventDropped when it was dropped.
    std::int64_t post(const juce::MidiMessage& m, std::int64_t stamp = 0) noexcept
    {
        WriterLock lock(writerFlag);
        const int w = writeIndex.load(std::memory_order_relaxed);
        const int r = readIndex.load(std::memory_order_acquire);
        const int used = (w - r + Capacity) % Capacity;
        const bool ending = NoteEndOverflow::isNoteEnding(m);
        const int limit = ending ? Capacity - 1 : Capacity - 1 - Reserve;
        if (used >= limit)
        {
            if (ending && overflow.add(m))
                return stamp;
            return kUiEventDropped;
        }
        slots[static_cast<size_t>(w)] = m;
        stamps[static_cast<size_t>(w)] = stamp;
        writeIndex.store((w + 1) % Capacity, std::memory_order_release);
        return stamp;
    }

    // Reader side (audio thread): fn(message, stamp) for every waiting message in order,
    // then for the note-ending messages that overflowed (stamp -1); the slots are freed.
    template <typename Fn>
    int drain(Fn&& fn) noexcept
    {
        NoteEndOverflow::Taken taken;
        const bool hadOverflow = overflow.pending();
        if (hadOverflow)
            taken = overflow.take();
        const int w = writeIndex.load(std::memory_order_acquire);
        int r = readIndex.load(std::memory_order_relaxed);
        int n = 0;
        for (; r != w; r = (r + 1) % Capacity, ++n)
            fn(static_cast<const juce::MidiMessage&>(slots[static_cast<size_t>(r)]), stamps[static_cast<size_t>(r)]);
        readIndex.store(w, std::memory_order_release);
        if (hadOverflow)
            NoteEndOverflow::forEach(taken, [&](const juce::MidiMessage& m) { fn(m, std::int64_t{ -1 }); ++n; });
        return n;
    }

    // Reader side: fn(message) for the waiting messages without consuming them; stops when
    // fn returns true.
    template <typename Fn>
    void peek(Fn&& fn) const noexcept
    {
        const int w = writeIndex.load(std::memory_order_acquire);
        for (int r = readIndex.load(std::memory_order_relaxed); r != w; r = (r + 1) % Capacity)
            if (fn(static_cast<const juce::MidiMessage&>(slots[static_cast<size_t>(r)])))
                return;
    }

    // Reader side: discards everything waiting.
    void skipAll() noexcept
    {
        if (overflow.pending())
            overflow.take();
        readIndex.store(writeIndex.load(std::memory_order_acquire), std::memory_order_release);
    }

    // Stamp of the oldest waiting message, or -1 when none (reader side).
    std::int64_t oldestStamp() const noexcept
    {
        const int r = readIndex.load(std::memory_order_relaxed);
        return r == writeIndex.load(std::memory_order_acquire) ? -1 : stamps[static_cast<size_t>(r)];
    }

    int numWaiting() const noexcept
    {
        return (writeIndex.load() - readIndex.load() + Capacity) % Capacity;
    }
    bool hasOverflow() const noexcept { return overflow.pending(); }

private:
    struct WriterLock
    {
        explicit WriterLock(std::atomic_flag& f) noexcept : flag(f)
        {
            while (flag.test_and_set(std::memory_order_acquire))
                std::this_thread::yield();
        }
        ~WriterLock() { flag.clear(std::memory_order_release); }
        std::atomic_flag& flag;
    };

    std::array<juce::MidiMessage, Capacity> slots;
    std::array<std::int64_t, Capacity> stamps{};
    std::atomic<int> writeIndex{ 0 };
    std::atomic<int> readIndex{ 0 };
    std::atomic_flag writerFlag = ATOMIC_FLAG_INIT;
    NoteEndOverflow overflow;
};

// ---- Recorded notes and controller events to the editor --------------------------------------

struct RecordedControllerEvent
{
    std::int32_t controller = 0;  // 0..127, -1 pitch bend, -2 channel pressure
    std::int32_t channel = 1;
    double beat = 0.0;
    double value = 0.0;  // 0..1
};
static_assert(sizeof(RecordedControllerEvent) == 24);

// Single producer, single consumer; a full ring drops the new item (at most N - 1 wait).
// Items are moved in and out, so a slot holds no storage once it was read.
template <typename T, int N>
class SpscRing
{
public:
    bool push(T&& item) noexcept
    {
        const int w = writeIndex.load(std::memory_order_relaxed);
        const int next = (w + 1) % N;
        if (next == readIndex.load(std::memory_order_acquire))
            return false;
        slots[static_cast<size_t>(w)] = std::move(item);
        writeIndex.store(next, std::memory_order_release);
        return true;
    }

    bool pop(T& out) noexcept
    {
        const int r = readIndex.load(std::memory_order_relaxed);
        if (r == writeIndex.load(std::memory_order_acquire))
            return false;
        out = std::move(slots[static_cast<size_t>(r)]);
        readIndex.store((r + 1) % N, std::memory_order_release);
        return true;
    }

    int size() const noexcept { return (writeIndex.load() - readIndex.load() + N) % N; }

private:
    std::array<T, N> slots{};
    std::atomic<int> writeIndex{ 0 };
    std::atomic<int> readIndex{ 0 };
};

// ---- Sketch identity and revisions (message thread) ----------------------------------------

struct SketchRevisionRecord
{
    juce::File sketchFile;
    juce::String sketchId;
    juce::String revisionId;
    juce::String parentRevisionId;
    juce::String revisionKind;
    juce::String createdAt;
    std::int64_t savedNotesRevision = 0;
    juce::String pendingRevisionKind;
    juce::String pendingRevisionId;
    juce::String pendingCreatedAt;

    // Starts a revision of the given kind (and gives the sketch its id on the first save).
    void beginRevision(const juce::String& kind);
    // Adopts the pending revision when the save succeeded; always clears the pending values.
    void endRevision(bool success, std::int64_t notesRevision);
    void markNotesSaved(std::int64_t notesRevision) noexcept { savedNotesRevision = notesRevision; }
    bool isPending() const noexcept { return pendingRevisionKind.isNotEmpty(); }
};

}  // namespace tq
