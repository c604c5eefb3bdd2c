#pragma once

// The voice bus: one mono stream from an Audio Send to the instrument's voice input through
// a named shared-memory block, a 120-byte header followed by a ring of 32768 float samples.
// One writer and one reader work on it without any lock; neither ever waits for the other.
//
// Header (little-endian, reserved bytes zero):
//    0 u32 magic 0x53564232          16 f64 sender sample rate     40 u64 sender id
//    4 u32 write position            24 u64 writer block counter   48 u64 reader id
//    8 u32 read position             32 u64 reader counter         56..119 reserved
// The sample at position p lives at ring index p & 0x7fff. Positions are free-running 32-bit
// counters; their differences are taken as unsigned 32-bit values.
//
// Everything read from the block comes from another process and is treated as untrusted:
// ring indices are always masked and no count read from it is used unbounded.

#include "platform/SharedMemory.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tq
{

namespace voicebus
{
inline constexpr std::uint32_t magic = 0x53564232u;
inline constexpr size_t headerBytes = 120;
inline constexpr std::uint32_t ringSamples = 32768;
inline constexpr std::uint32_t ringMask = ringSamples - 1;
inline constexpr size_t blockBytes = headerBytes + ringSamples * sizeof (float);  // 131192

inline constexpr size_t magicOffset = 0;
inline constexpr size_t writePositionOffset = 4;
inline constexpr size_t readPositionOffset = 8;
inline constexpr size_t sampleRateOffset = 16;
inline constexpr size_t writerCounterOffset = 24;
inline constexpr size_t readerCounterOffset = 32;
inline constexpr size_t senderIdOffset = 40;
inline constexpr size_t readerIdOffset = 48;

// A foreign block is taken over after its counters stood still this long.
inline constexpr double foreignTakeoverMs = 2000.0;

// "A" for 0 to 7 (and below), "H" above.
juce::juce_wchar busLetter (int index);
// "TonquillVoiceBus_" followed by the bus letter.
juce::String busName (int index);
} // namespace voicebus

// The per-instance handle of one voice-bus mapping, used by the writer (Audio Send) and the
// reader (the instrument's voice input) alike.
class VoiceBus
{
public:
    // A random id with its lowest bit set, so never zero.
    VoiceBus();
    explicit VoiceBus (std::uint64_t ownId);
    ~VoiceBus();

    VoiceBus (const VoiceBus&) = delete;
    VoiceBus& operator= (const VoiceBus&) = delete;

    // Maps the bus of that index (0 to 7), replacing any open one. A block in this format is
    // joined; a new or zero-magic block is zeroed and stamped; a block with another magic is
    // kept as it is and marked foreign (open still succeeds).
    bool open (int busIndex);
    // As open, under another shared-memory name (tests keep their buses apart with it).
    bool openNamed (const juce::String& name, int busIndex);
    // Unmaps; the header keeps its ids and counters for any other party.
    void close();

    bool isOpen() const noexcept { return block != nullptr; }
    bool isForeign() const noexcept { return foreign.load (std::memory_order_acquire); }
    int getBusIndex() const noexcept { return busIndex; }
    std::uint64_t getOwnId() const noexcept { return ownId; }
    // How often this side found another party's id in its id field.
    int getCollisionCount() const noexcept { return collisions.load (std::memory_order_relaxed); }

    // ---- writer -------------------------------------------------------------------------

    // One block of the sender: nothing while closed or foreign. Counts a collision when the
    // sender id is another party's, stamps the own id and the rate, counts the block and
    // stores the samples before publishing the new write position. No lock, no allocation,
    // no system call.
    void writeBlock (const float* samples, int count, double sampleRate) noexcept;

    // The status display's foreign-block check (message thread): true while the block stays
    // foreign. After the two counters stood still for 2000 ms the block is zeroed, stamped
    // with this format's magic and no longer foreign.
    bool checkForeign (double nowMs);

    // ---- reader -------------------------------------------------------------------------

    // Samples waiting: write - read, at most 32768; 0 while closed or foreign and when the
    // read position is ahead of the write position.
    int available() const noexcept;
    // Copies up to count samples, skipping to the newest 32768 when the writer lapped the
    // reader. A read position ahead of the write position cannot come from a working writer:
    // it is moved to the write position and nothing is read.
    int read (float* destination, int count) noexcept;
    // Drops the backlog: read position := write position.
    void resync() noexcept;
    // As available and read, from a cursor of the caller's own instead of the shared read
    // position: nothing in the block is written, so another reader loses nothing to it.
    int availableFrom (std::uint32_t cursor) const noexcept;
    int look (float* destination, int count, std::uint32_t& cursor) const noexcept;
    // Advances the reader counter alone (an instrument that follows the bus without claiming
    // it): the sender sees a reader there, the read position and reader id stay as they are.
    void countReaderCall() noexcept;
    // The writer block counter; 0 while closed.
    std::uint64_t writerHeartbeat() const noexcept { return getWriterCounter(); }

    // ---- header fields (0 while closed) ---------------------------------------------------

    std::uint32_t getMagic() const noexcept;
    std::uint32_t getWritePosition() const noexcept;
    std::uint32_t getReadPosition() const noexcept;
    std::uint64_t getWriterCounter() const noexcept;
    std::uint64_t getReaderCounter() const noexcept;
    std::uint64_t getSenderId() const noexcept;
    std::uint64_t getReaderId() const noexcept;
    // The sender's rate; 0 when it is not a finite value from 0 to 10 MHz.
    double getSenderSampleRate() const noexcept;

    // Milliseconds from the high-resolution counter, the clock of checkForeign.
    static double nowMs();
    static std::uint64_t makeOwnId();

private:
    void stampFresh() noexcept;

    platform::SharedMemory memory;
    unsigned char* block = nullptr;
    int busIndex = -1;
    std::uint64_t ownId;
    std::atomic<int> collisions { 0 };
    std::atomic<bool> foreign { false };
    std::uint64_t lastCounterSum = ~std::uint64_t {};
    double lastChangeMs = 0.0;
};

// The instrument's side of the bus: a bus handle used through its reader operations. The
// per-block rules (liveness, resync, backlog) belong to the processor's voice input stage.
class VoiceBusReader
{
public:
    VoiceBusReader() = default;
    explicit VoiceBusReader (std::uint64_t ownId) : bus (ownId) {}

    bool open (int busIndex) { return bus.open (busIndex); }
    bool openNamed (const juce::String& name, int busIndex) { return bus.openNamed (name, busIndex); }
    void close() { bus.close(); }
    bool isOpen() const noexcept { return bus.isOpen(); }

    // Claimed (the default), it reads the bus as its reader. Not claimed it only follows the bus,
    // behind a cursor of its own: an instrument whose voice input is off takes nothing from the
    // one whose input is on.
    void setClaimed (bool on) noexcept
    {
        if (claimed.exchange (on) != on)
            claimChanged.store (true);
    }
    bool isClaimed() const noexcept { return claimed.load(); }
    // True once after the claim changed (audio thread): the shared read position and the own
    // cursor stand apart, so the reader starts again from the newest sample.
    bool takeClaimChange() noexcept { return claimChanged.exchange (false); }

    int available() const noexcept { return claimed.load() ? bus.available() : bus.availableFrom (lookCursor.load()); }
    int read (float* destination, int count) noexcept
    {
        if (claimed.load())
            return bus.read (destination, count);
        auto cursor = lookCursor.load();
        const int n = bus.look (destination, count, cursor);
        lookCursor.store (cursor);
        // Still an instrument on this bus: the sender's presence check counts its calls too.
        bus.countReaderCall();
        return n;
    }
    void resync() noexcept
    {
        if (claimed.load())
            bus.resync();
        else
            lookCursor.store (bus.getWritePosition());
    }
    std::uint64_t writerHeartbeat() const noexcept { return bus.writerHeartbeat(); }

    VoiceBus& getBus() noexcept { return bus; }
    const VoiceBus& getBus() const noexcept { return bus; }

private:
    VoiceBus bus;
    std::atomic<bool> claimed { true }, claimChanged { false };
    std::atomic<std::uint32_t> lookCursor { 0 };
};

} // namespace tq
