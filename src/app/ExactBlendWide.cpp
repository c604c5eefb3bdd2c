/*
 * Blends one or two constant colours over a run of four-byte pixels, using vector kernels of eight
 * (AVX2) or sixteen (AVX-512BW) pixels a step. The processor is asked once, during static
 * initialisation, and the two public functions switch on that stored answer. A kernel handles
 * whole groups from the start of the run and returns how many pixels it wrote, so the caller must
 * finish the tail from that index. Where no kernel can run the result is 0 and the pixels are
 * untouched.
 */
#include "app/ExactBlendWide.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The target attributes and processor checks are GCC and Clang extensions; other compilers get the
// stubs at the end.
#define TQ_WIDE_BLENDS 1
#include <immintrin.h>
#endif

namespace tq
{

#if TQ_WIDE_BLENDS

namespace
{

enum class Width { none, avx2, avx512 };

Width widthHere()
{
    // This runs before main, so the feature data is set up explicitly before it is queried.
    __builtin_cpu_init();
    // Widest first: a processor with AVX-512BW also reports AVX2, so the opposite order would
    // never choose sixteen pixels.
    if (__builtin_cpu_supports ("avx512bw"))
        return Width::avx512;
    if (__builtin_cpu_supports ("avx2"))
        return Width::avx2;
    return Width::none;
}

// Until this initialiser has run the value is zero, which is Width::none, so a call from another
// file's static initialiser just gets 0.
const Width width = widthHere();

// The operations below work within each 128-bit lane, as the four-pixel loop does on its one lane.

__attribute__ ((target ("avx2"))) int oneAvx2 (juce::uint8* p, int n, juce::uint32 colour, int alpha, bool rgb)
{
    const __m256i zero = _mm256_setzero_si256();
    // Widens the channels to 16 bits. All pixels hold the same colour, so this low half serves
    // both lo and hi.
    const __m256i source = _mm256_unpacklo_epi8 (_mm256_set1_epi32 (static_cast<int> (colour)), zero);
    // Ranges from 256 down to 1, so a product is at most 255 * 256 = 65280 and fits 16 unsigned
    // bits; hence the logical shift. With d = 200, alpha = 128 and s = 64: (200 * 128) >> 8 = 100,
    // giving 164.
    const __m256i a = _mm256_set1_epi16 (static_cast<short> (256 - alpha));
    const __m256i keep = rgb ? _mm256_set1_epi32 (static_cast<int> (0xFF000000u)) : zero;
    int i = 0;
    // Whole groups only: n = 19 blends 16 and leaves 3, and n below 8 returns 0.
    for (; i + 8 <= n; i += 8)
    {
        void* at = p + 4 * i;
        const __m256i d = _mm256_loadu_si256 (static_cast<const __m256i*> (at));
        const __m256i lo = _mm256_add_epi16 (source, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (d, zero), a), 8));
        const __m256i hi = _mm256_add_epi16 (source, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (d, zero), a), 8));
        // Sums reach at most 510, and the pack clamps them to 255. It undoes the unpacking lane by
        // lane, so pixel order is kept.
        const __m256i out = _mm256_packus_epi16 (lo, hi);
        _mm256_storeu_si256 (static_cast<__m256i*> (at), _mm256_or_si256 (_mm256_and_si256 (d, keep), _mm256_andnot_si256 (keep, out)));
    }
    return i;
}

__attribute__ ((target ("avx512bw"))) int oneAvx512 (juce::uint8* p, int n, juce::uint32 colour, int alpha, bool rgb)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i source = _mm512_unpacklo_epi8 (_mm512_set1_epi32 (static_cast<int> (colour)), zero);
    const __m512i a = _mm512_set1_epi16 (static_cast<short> (256 - alpha));
    // One bit per byte; a set bit takes the old byte from d at the store.
    const __mmask64 keep = rgb ? 0x8888888888888888ull : 0;  // each pixel's fourth byte
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        void* at = p + 4 * i;
        const __m512i d = _mm512_loadu_si512 (at);
        const __m512i lo = _mm512_add_epi16 (source, _mm512_srli_epi16 (_mm512_mullo_epi16 (_mm512_unpacklo_epi8 (d, zero), a), 8));
        const __m512i hi = _mm512_add_epi16 (source, _mm512_srli_epi16 (_mm512_mullo_epi16 (_mm512_unpackhi_epi8 (d, zero), a), 8));
        const __m512i out = _mm512_packus_epi16 (lo, hi);
        _mm512_storeu_si512 (at, _mm512_mask_mov_epi8 (out, keep, d));
    }
    return i;
}

__attribute__ ((target ("avx2"))) int twoAvx2 (juce::uint8* p, int n, juce::uint32 first, int firstAlpha, juce::uint32 second,
                                               int secondAlpha, bool rgb)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s1 = _mm256_unpacklo_epi8 (_mm256_set1_epi32 (static_cast<int> (first)), zero);
    const __m256i a1 = _mm256_set1_epi16 (static_cast<short> (256 - firstAlpha));
    const __m256i s2 = _mm256_unpacklo_epi8 (_mm256_set1_epi32 (static_cast<int> (second)), zero);
    const __m256i a2 = _mm256_set1_epi16 (static_cast<short> (256 - secondAlpha));
    const __m256i top = _mm256_set1_epi16 (255);
    const __m256i keep = rgb ? _mm256_set1_epi32 (static_cast<int> (0xFF000000u)) : zero;
    // A lambda is a function of its own, so it needs the target attribute for the intrinsics to
    // compile.
    const auto twice = [&] (__m256i d16) __attribute__ ((target ("avx2")))
    {
        // Nothing is packed between the blends, so the clamp is explicit. Unclamped, 300 * 256 =
        // 76800 would wrap to 11264 and give 44 instead of 255.
        const __m256i once = _mm256_min_epi16 (_mm256_add_epi16 (s1, _mm256_srli_epi16 (_mm256_mullo_epi16 (d16, a1), 8)), top);
        return _mm256_add_epi16 (s2, _mm256_srli_epi16 (_mm256_mullo_epi16 (once, a2), 8));
    };
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        void* at = p + 4 * i;
        const __m256i d = _mm256_loadu_si256 (static_cast<const __m256i*> (at));
        // The second blend is clamped here, by the pack.
        const __m256i out = _mm256_packus_epi16 (twice (_mm256_unpacklo_epi8 (d, zero)), twice (_mm256_unpackhi_epi8 (d, zero)));
        _mm256_storeu_si256 (static_cast<__m256i*> (at), _mm256_or_si256 (_mm256_and_si256 (d, keep), _mm256_andnot_si256 (keep, out)));
    }
    return i;
}

__attribute__ ((target ("avx512bw"))) int twoAvx512 (juce::uint8* p, int n, juce::uint32 first, int firstAlpha,
                                                     juce::uint32 second, int secondAlpha, bool rgb)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i s1 = _mm512_unpacklo_epi8 (_mm512_set1_epi32 (static_cast<int> (first)), zero);
    const __m512i a1 = _mm512_set1_epi16 (static_cast<short> (256 - firstAlpha));
    const __m512i s2 = _mm512_unpacklo_epi8 (_mm512_set1_epi32 (static_cast<int> (second)), zero);
    const __m512i a2 = _mm512_set1_epi16 (static_cast<short> (256 - secondAlpha));
    const __m512i top = _mm512_set1_epi16 (255);
    const __mmask64 keep = rgb ? 0x8888888888888888ull : 0;  // each pixel's fourth byte
    const auto twice = [&] (__m512i d16) __attribute__ ((target ("avx512bw")))
    {
        // The same clamp between blends as in twoAvx2, keeping the next product within 16 bits.
        const __m512i once = _mm512_min_epi16 (_mm512_add_epi16 (s1, _mm512_srli_epi16 (_mm512_mullo_epi16 (d16, a1), 8)), top);
        return _mm512_add_epi16 (s2, _mm512_srli_epi16 (_mm512_mullo_epi16 (once, a2), 8));
    };
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        void* at = p + 4 * i;
        const __m512i d = _mm512_loadu_si512 (at);
        const __m512i out = _mm512_packus_epi16 (twice (_mm512_unpacklo_epi8 (d, zero)), twice (_mm512_unpackhi_epi8 (d, zero)));
        _mm512_storeu_si512 (at, _mm512_mask_mov_epi8 (out, keep, d));
    }
    return i;
}

} // namespace

int blendColourRunWide (juce::uint8* p, int n, juce::uint32 colour, int alpha, bool rgb)
{
    switch (width)
    {
        case Width::avx512: return oneAvx512 (p, n, colour, alpha, rgb);
        case Width::avx2: return oneAvx2 (p, n, colour, alpha, rgb);
        case Width::none: break;
    }
    // No pixel done: the caller blends the whole run.
    return 0;
}

int blendTwoColourRunWide (juce::uint8* p, int n, juce::uint32 first, int firstAlpha, juce::uint32 second,
                           int secondAlpha, bool rgb)
{
    switch (width)
    {
        case Width::avx512: return twoAvx512 (p, n, first, firstAlpha, second, secondAlpha, rgb);
        case Width::avx2: return twoAvx2 (p, n, first, firstAlpha, second, secondAlpha, rgb);
        case Width::none: break;
    }
    return 0;
}

#else

// Same signatures and a result of 0, so callers need no condition of their own.
int blendColourRunWide (juce::uint8*, int, juce::uint32, int, bool) { return 0; }
int blendTwoColourRunWide (juce::uint8*, int, juce::uint32, int, juce::uint32, int, bool) { return 0; }

#endif

} // namespace tq
