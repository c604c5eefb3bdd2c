/*
 * Carries float samples between processes through a ring in shared memory, with atomic loads and
 * stores in place of locks. Opening a bus maps the block and either joins it, stamps it fresh or
 * marks it foreign; while it is foreign, reading and writing do nothing. The writer stores samples
 * and then publishes its write position with release order; the reader loads that position with
 * acquire order before it touches the ring. Both positions run freely and wrap at 32 bits, so
 * distances are unsigned differences and ring indices are masked. checkForeign must be called
 * repeatedly for a foreign block to be taken over.
 */
#include "platform/VoiceBus.h"

#include <cmath>
#include <cstring>

namespace tq
{
namespace voicebus
{

juce::juce_wchar busLetter (int index)
{
    return static_cast<juce::juce_wchar> ('A' + juce::jlimit (0, 7, index));
}

juce::String busName (int index)
{
    return juce::String ("TonquillVoiceBus_") + juce::String::charToString (busLetter (index));
}

} // namespace voicebus

namespace
{

using namespace voicebus;

template <typename T>
T* fieldAt (unsigned char* block, size_t offset) noexcept
{
    return reinterpret_cast<T*> (block + offset);
}

std::uint32_t* ringAt (unsigned char* block) noexcept
{
    return fieldAt<std::uint32_t> (block, headerBytes);
}

// A closed bus reads as 0, which is what the header getters rely on. The store helpers have no
// such check, so their callers must rule out a null block first.
std::uint32_t load32 (unsigned char* block, size_t offset, int order = __ATOMIC_RELAXED) noexcept
{
    return block == nullptr ? 0u : __atomic_load_n (fieldAt<std::uint32_t> (block, offset), order);
}

std::uint64_t load64 (unsigned char* block, size_t offset) noexcept
{
    return block == nullptr ? 0u : __atomic_load_n (fieldAt<std::uint64_t> (block, offset), __ATOMIC_RELAXED);
}

void store32 (unsigned char* block, size_t offset, std::uint32_t value, int order = __ATOMIC_RELAXED) noexcept
{
    __atomic_store_n (fieldAt<std::uint32_t> (block, offset), value, order);
}

void store64 (unsigned char* block, size_t offset, std::uint64_t value) noexcept
{
    __atomic_store_n (fieldAt<std::uint64_t> (block, offset), value, __ATOMIC_RELAXED);
}

// The atomics work on integers, so samples travel as their bit patterns; memcpy converts without
// breaking aliasing rules.
std::uint32_t floatBits (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

float bitsToFloat (std::uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

// A reader can never be more than 2^31 positions behind a working writer; a larger gap
// means the read position is ahead of the write position.
bool readerAhead (std::uint32_t gap) noexcept
{
    return gap >= 0x80000000u;
}

} // namespace

VoiceBus::VoiceBus() : VoiceBus (makeOwnId()) {}

// The forced low bit keeps the id from being 0, which in the header means that nobody has claimed
// the field.
VoiceBus::VoiceBus (std::uint64_t id) : ownId (id | 1u) {}

VoiceBus::~VoiceBus()
{
    close();
}

std::uint64_t VoiceBus::makeOwnId()
{
    return static_cast<std::uint64_t> (juce::Random::getSystemRandom().nextInt64()) | 1u;
}

double VoiceBus::nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

bool VoiceBus::open (int index)
{
    return openNamed (voicebus::busName (index), index);
}

bool VoiceBus::openNamed (const juce::String& name, int index)
{
    // Closing first also clears the foreign mark, so a failed open leaves the bus plainly closed.
    close();

    if (! memory.open (name, blockBytes))
        return false;

    block = static_cast<unsigned char*> (memory.getData());

    // Acquire pairs with the exchange in stampFresh: whoever sees the magic also sees the zeroing
    // before it.
    const auto currentMagic = load32 (block, magicOffset, __ATOMIC_ACQUIRE);
    if (! memory.existedBefore() || currentMagic == 0)
    {
        stampFresh();
    }
    else if (currentMagic != magic)
    {
        foreign.store (true, std::memory_order_release);
        // The all-ones sum makes the first checkForeign call see a change and start the waiting
        // time from its own clock value. Starting from 0.0 alone could let the takeover happen at
        // once.
        lastCounterSum = ~std::uint64_t {};
        lastChangeMs = 0.0;
    }

    busIndex = index;
    return true;
}

// Needs a mapped block. Ids, counters and ring are wiped too, and both positions restart at 0.
void VoiceBus::stampFresh() noexcept
{
    // The magic goes last, so a peer that sees it sees a zeroed header.
    std::memset (block, 0, blockBytes);
    __atomic_exchange_n (fieldAt<std::uint32_t> (block, magicOffset), magic, __ATOMIC_ACQ_REL);
}

// The pointer refers into the mapping, so it must not outlive it. It is a plain member: no other
// thread may be using this object during open or close.
void VoiceBus::close()
{
    memory.close();
    block = nullptr;
    busIndex = -1;
    foreign.store (false, std::memory_order_release);
}

void VoiceBus::writeBlock (const float* samples, int count, double sampleRate) noexcept
{
    if (block == nullptr || isForeign() || samples == nullptr || count < 1)
        return;

    const auto sender = load64 (block, senderIdOffset);
    // A collision is only counted, not prevented: the own id replaces the other one below, so two
    // active writers keep finding each other's id.
    if (sender != 0 && sender != ownId)
        collisions.fetch_add (1, std::memory_order_relaxed);

    store64 (block, senderIdOffset, ownId);

    std::uint64_t rateBits;
    std::memcpy (&rateBits, &sampleRate, sizeof rateBits);
    store64 (block, sampleRateOffset, rateBits);

    // Counts calls, not samples, which lets the other side tell a running writer from a stopped
    // one.
    __atomic_fetch_add (fieldAt<std::uint64_t> (block, writerCounterOffset), 1u, __ATOMIC_ACQ_REL);

    const auto w = load32 (block, writePositionOffset);
    auto* ring = ringAt (block);
    // With w = 32766 and four samples, the ring indices are 32766, 32767, 0 and 1.
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t> (count); ++i)
        __atomic_store_n (ring + ((w + i) & ringMask), floatBits (samples[i]), __ATOMIC_RELAXED);

    // Release order keeps the sample stores ahead of the new position; without it a reader could
    // take old ring contents for new samples.
    store32 (block, writePositionOffset, w + static_cast<std::uint32_t> (count), __ATOMIC_RELEASE);
}

bool VoiceBus::checkForeign (double now)
{
    if (! isForeign())
        return false;

    if (block == nullptr)
        return true;

    const auto sum = load64 (block, readerCounterOffset) + load64 (block, writerCounterOffset);
    // Any movement of either counter restarts the wait, as someone is still using the block. If
    // the last change was seen at 5000 ms, a call at 6999 still returns true and one at 7000 takes
    // over.
    if (sum != lastCounterSum)
    {
        lastCounterSum = sum;
        lastChangeMs = now;
        return true;
    }

    if (now - lastChangeMs < foreignTakeoverMs)
        return true;

    // The block is stamped before the mark is cleared, so a thread that sees it as no longer
    // foreign finds a valid header.
    stampFresh();
    foreign.store (false, std::memory_order_release);
    return false;
}

int VoiceBus::available() const noexcept
{
    return block != nullptr ? availableFrom (load32 (block, readPositionOffset)) : 0;
}

int VoiceBus::availableFrom (std::uint32_t cursor) const noexcept
{
    if (block == nullptr || isForeign())
        return 0;

    // Unsigned subtraction survives the wrap: write position 5 and cursor 0xFFFFFFFE give a gap of
    // 7.
    const auto gap = load32 (block, writePositionOffset, __ATOMIC_ACQUIRE) - cursor;
    if (readerAhead (gap))
        return 0;

    return static_cast<int> (juce::jmin (gap, ringSamples));
}

int VoiceBus::read (float* destination, int count) noexcept
{
    if (block == nullptr || isForeign() || destination == nullptr || count < 1)
        return 0;

    const auto reader = load64 (block, readerIdOffset);
    if (reader != 0 && reader != ownId)
        collisions.fetch_add (1, std::memory_order_relaxed);

    store64 (block, readerIdOffset, ownId);
    // Counted even when no samples are waiting, so an idle reader still shows as present.
    __atomic_fetch_add (fieldAt<std::uint64_t> (block, readerCounterOffset), 1u, __ATOMIC_ACQ_REL);

    // look works on this local copy. It is stored back even when nothing was read, because look
    // may have moved a position that was ahead.
    auto r = load32 (block, readPositionOffset);
    const int n = look (destination, count, r);
    store32 (block, readPositionOffset, r, __ATOMIC_RELEASE);
    return n;
}

void VoiceBus::countReaderCall() noexcept
{
    if (block != nullptr && ! isForeign())
        __atomic_fetch_add (fieldAt<std::uint64_t> (block, readerCounterOffset), 1u, __ATOMIC_ACQ_REL);
}

int VoiceBus::look (float* destination, int count, std::uint32_t& cursor) const noexcept
{
    if (block == nullptr || isForeign() || destination == nullptr || count < 1)
        return 0;

    // Loaded once, so samples published during the copy wait for the next call.
    const auto w = load32 (block, writePositionOffset, __ATOMIC_ACQUIRE);
    auto waiting = w - cursor;

    if (readerAhead (waiting))
    {
        cursor = w;
        return 0;
    }

    if (waiting > ringSamples)
    {
        // With w = 100000 and cursor = 50000, 50000 samples would be waiting. The cursor jumps to
        // 67232, leaving the 32768 still in the ring; reading 512 then ends at 67744.
        cursor = w - ringSamples;
        waiting = ringSamples;
    }

    const auto n = juce::jmin (static_cast<std::uint32_t> (count), waiting);
    const auto* ring = ringAt (block);
    for (std::uint32_t i = 0; i < n; ++i)
        destination[i] = bitsToFloat (__atomic_load_n (ring + ((cursor + i) & ringMask), __ATOMIC_RELAXED));

    cursor += n;
    return static_cast<int> (n);
}

void VoiceBus::resync() noexcept
{
    if (block == nullptr || isForeign())
        return;

    store32 (block, readPositionOffset, load32 (block, writePositionOffset, __ATOMIC_ACQUIRE), __ATOMIC_RELEASE);
}

std::uint32_t VoiceBus::getMagic() const noexcept { return load32 (block, magicOffset, __ATOMIC_ACQUIRE); }
std::uint32_t VoiceBus::getWritePosition() const noexcept { return load32 (block, writePositionOffset, __ATOMIC_ACQUIRE); }
std::uint32_t VoiceBus::getReadPosition() const noexcept { return load32 (block, readPositionOffset, __ATOMIC_ACQUIRE); }
std::uint64_t VoiceBus::getWriterCounter() const noexcept { return load64 (block, writerCounterOffset); }
std::uint64_t VoiceBus::getReaderCounter() const noexcept { return load64 (block, readerCounterOffset); }
std::uint64_t VoiceBus::getSenderId() const noexcept { return load64 (block, senderIdOffset); }
std::uint64_t VoiceBus::getReaderId() const noexcept { return load64 (block, readerIdOffset); }

double VoiceBus::getSenderSampleRate() const noexcept
{
    const auto bits = load64 (block, sampleRateOffset);
    double rate;
    std::memcpy (&rate, &bits, sizeof rate);
    // The value comes from another process and may be any bit pattern, so NaN, infinity, negative
    // and oversized rates all become 0.
    return std::isfinite (rate) && rate >= 0.0 && rate <= 1.0e7 ? rate : 0.0;
}

} // namespace tq
