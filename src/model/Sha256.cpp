/*
 * Computes SHA-256 digests of one buffer or of several pieces taken in order, with a choice
 * between two implementations made at run time. Both sha256 overloads ask hasHardwarePath, then go
 * to hardware or portable. On x86 the hardware path feeds a HardwareHasher: add compresses full
 * 64-byte blocks and keeps the remainder, and finish pads that remainder and writes out the
 * digest. On other processors hasHardwarePath is false and hardware simply forwards to portable,
 * which uses JUCE.
 */
#include "model/Sha256.h"

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#define TQ_SHA256_X86 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define TQ_SHA256_X86 0
#endif

namespace tq
{
namespace sha256detail
{

#if TQ_SHA256_X86
namespace
{

// Aligned to 16 bytes because the round loop reads four constants at a time with an aligned load,
// which faults on a misaligned address.
alignas(16) constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Runs the compression over whole 64-byte blocks.
__attribute__((target("sha,sse4.1,ssse3"))) void compressBlocks(std::uint32_t state[8], const std::uint8_t* data,
                                                               std::size_t numBlocks) noexcept
{
    // Reverses the bytes within each 32-bit lane: SHA-256 reads message words as big-endian, while
    // x86 loads them as little-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);

    // The instructions keep the working variables as ABEF and CDGH.
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);

    for (; numBlocks > 0; --numBlocks, data += 64)
    {
        // Kept because each block's result is added to the state it started from.
        const __m128i abefBefore = state0;
        const __m128i cdghBefore = state1;
        __m128i w[16];
        // Each pass does four rounds, so 16 passes make the 64 rounds; w[i] holds message words 4i
        // to 4i+3.
        for (int i = 0; i < 16; ++i)
        {
            if (i < 4)
            {
                w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
            }
            else
            {
                // W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16], four words at a time.
                const __m128i partial = _mm_add_epi32(_mm_sha256msg1_epu32(w[i - 4], w[i - 3]),
                                                      _mm_alignr_epi8(w[i - 1], w[i - 2], 4));
                // The last two of the four words depend on the first two through W[t-2]; this
                // instruction resolves that dependency itself, so it must come after the other
                // terms are summed.
                w[i] = _mm_sha256msg2_epu32(partial, w[i - 1]);
            }
            __m128i msg = _mm_add_epi32(w[i], _mm_load_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * i)));
            // Two rounds use the low two words of msg. The result is the new ABEF and the old ABEF
            // becomes CDGH, so the variables swap roles here and swap back in the second call.
            state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
            // Moves the upper two words down, where the next two rounds read them.
            msg = _mm_shuffle_epi32(msg, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
        }
        state0 = _mm_add_epi32(state0, abefBefore);
        state1 = _mm_add_epi32(state1, cdghBefore);
    }

    // Undoes the ABEF/CDGH arrangement, so that state is again a to h in order for the next call
    // and for finish.
    tmp = _mm_shuffle_epi32(state0, 0x1B);
    state1 = _mm_shuffle_epi32(state1, 0xB1);
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);
    state1 = _mm_alignr_epi8(state1, tmp, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), state1);
}

bool detectHardware() noexcept
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        return false;
    // Both flags are taken from c before the leaf 7 query overwrites it.
    const bool ssse3 = (c & (1u << 9)) != 0;
    const bool sse41 = (c & (1u << 19)) != 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0)
        return false;
    const bool sha = (b & (1u << 29)) != 0;
    return ssse3 && sse41 && sha;
}

}  // namespace

bool hasHardwarePath() noexcept
{
    // The processor is queried once, on the first call; initialisation of a local static is
    // thread-safe.
    static const bool available = detectHardware();
    return available;
}

namespace
{

// The running state of one digest taken over pieces of input in order.
class HardwareHasher
{
public:
    // Pieces may be split anywhere without changing the digest. With 10 bytes held and 100 added,
    // 54 complete the block, which is compressed, and the other 46 are held.
    void add(const std::uint8_t* bytes, std::size_t numBytes) noexcept
    {
        total += numBytes;
        if (filled > 0)
        {
            const std::size_t take = std::min<std::size_t>(64 - filled, numBytes);
            std::memcpy(block + filled, bytes, take);
            filled += take;
            bytes += take;
            numBytes -= take;
            // Must return here: going on would reset filled from the exhausted input and lose the
            // held bytes.
            if (filled < 64)
                return;
            compressBlocks(state, block, 1);
            filled = 0;
        }
        const std::size_t whole = numBytes / 64;
        if (whole > 0)
            compressBlocks(state, bytes, whole);
        filled = numBytes % 64;
        if (filled > 0)
            std::memcpy(block, bytes + whole * 64, filled);
    }

    // Ends the digest: state is changed by the padding blocks, so a hasher serves for one digest
    // only.
    Sha256Digest finish() noexcept
    {
        // Padding: a 1 bit, zeros, and the length in bits as a big-endian 64-bit number.
        std::uint8_t tail[128] = {};
        if (filled > 0)
            std::memcpy(tail, block, filled);
        tail[filled] = 0x80;
        // The 0x80 byte and the 8-byte length need 9 bytes. With 55 held they just fit in one
        // block; with 56 a second is needed.
        const std::size_t tailLength = filled < 56 ? 64 : 128;
        const std::uint64_t bits = total * 8u;
        for (int i = 0; i < 8; ++i)
            tail[tailLength - 1 - static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
        compressBlocks(state, tail, tailLength / 64);

        Sha256Digest out{};
        for (std::size_t i = 0; i < 8; ++i)
        {
            // Digest bytes are the state words in big-endian order, whatever the processor's own
            // order.
            out[4 * i] = static_cast<std::uint8_t>(state[i] >> 24);
            out[4 * i + 1] = static_cast<std::uint8_t>(state[i] >> 16);
            out[4 * i + 2] = static_cast<std::uint8_t>(state[i] >> 8);
            out[4 * i + 3] = static_cast<std::uint8_t>(state[i]);
        }
        return out;
    }

private:
    // The initial hash value defined by SHA-256.
    std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t block[64] = {};
    // Stays in 0..63 between calls, since a full block is compressed at once.
    std::size_t filled = 0;
    std::uint64_t total = 0;
};

}  // namespace

Sha256Digest hardware(const void* data, std::size_t numBytes) noexcept
{
    HardwareHasher hasher;
    hasher.add(static_cast<const std::uint8_t*>(data), numBytes);
    return hasher.finish();
}

Sha256Digest hardware(const std::vector<std::string_view>& pieces) noexcept
{
    HardwareHasher hasher;
    for (const auto& p : pieces)
        hasher.add(reinterpret_cast<const std::uint8_t*>(p.data()), p.size());
    return hasher.finish();
}

#else

bool hasHardwarePath() noexcept
{
    return false;
}

Sha256Digest hardware(const void* data, std::size_t numBytes) noexcept
{
    return portable(data, numBytes);
}

Sha256Digest hardware(const std::vector<std::string_view>& pieces) noexcept
{
    return portable(pieces);
}

#endif

Sha256Digest portable(const void* data, std::size_t numBytes) noexcept
{
    const juce::SHA256 hash(data, numBytes);
    const juce::MemoryBlock raw = hash.getRawData();
    Sha256Digest out{};
    std::memcpy(out.data(), raw.getData(), out.size());
    return out;
}

Sha256Digest portable(const std::vector<std::string_view>& pieces) noexcept
{
    std::size_t total = 0;
    for (const auto& p : pieces)
        total += p.size();
    // Joined into one contiguous buffer for the overload above; reserving the sum first avoids
    // reallocation while appending.
    std::string joined;
    joined.reserve(total);
    for (const auto& p : pieces)
        joined.append(p.data(), p.size());
    return portable(joined.data(), joined.size());
}

}  // namespace sha256detail

Sha256Digest sha256(const std::vector<std::string_view>& pieces) noexcept
{
    return sha256detail::hasHardwarePath() ? sha256detail::hardware(pieces) : sha256detail::portable(pieces);
}

Sha256Digest sha256(const void* data, std::size_t numBytes) noexcept
{
    return sha256detail::hasHardwarePath() ? sha256detail::hardware(data, numBytes)
                                           : sha256detail::portable(data, numBytes);
}

}  // namespace tq
