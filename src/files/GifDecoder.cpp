/*
 * Turns GIF bytes into whole-canvas ARGB frames in a single front-to-back walk over the file's
 * blocks. The helpers share one cursor, `pos`, and move it past what they read; an image's
 * sub-blocks are joined, decodeGifLzw turns them into colour indices, and these are painted on one
 * canvas that persists between images and is copied into each frame. A control extension sets
 * delay, transparency and disposal for the next image, after which they return to defaults. Damage
 * ends the walk and keeps the frames already pushed.
 */
#include "files/GifDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tq
{
namespace
{

// Little-endian, so the bytes 0x40 0x01 give 320. The caller must already know that two bytes are
// there.
int read16(const std::uint8_t* p) noexcept { return p[0] | (p[1] << 8); }

struct ColourTable
{
    // Opaque 0xAARRGGBB values; entries at or beyond `size` were not read from the file, and the
    // painting loop skips them.
    std::array<std::uint32_t, 256> colours {};
    int size = 0;
};

// Reads a table of `entries` RGB triples at `pos`; false when it runs past the data.
bool readTable(const std::uint8_t* d, std::size_t size, std::size_t& pos, int entries, ColourTable& out)
{
    const std::size_t bytes = static_cast<std::size_t>(entries) * 3;
    // Compared as a subtraction so nothing can overflow; it needs `pos` to be no greater than
    // `size` on entry.
    if (bytes > size - pos)
        return false;
    for (int i = 0; i < entries; ++i)
    {
        const auto* c = d + pos + static_cast<std::size_t>(i) * 3;
        out.colours[static_cast<std::size_t>(i)] = 0xff000000u | (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | c[2];
    }
    out.size = entries;
    pos += bytes;
    return true;
}

// Skips sub-blocks up to and past their zero terminator; appends their data when `into` is set.
void readSubBlocks(const std::uint8_t* d, std::size_t size, std::size_t& pos, std::vector<std::uint8_t>* into)
{
    while (pos < size)
    {
        const std::size_t len = d[pos++];
        if (len == 0)
            return;
        // A block that claims more than is left gives just the remaining bytes, so a cut-off file
        // still yields part of its last image.
        const std::size_t take = std::min(len, size - pos);
        if (into != nullptr)
            into->insert(into->end(), d + pos, d + pos + take);
        pos += take;
    }
}

// Row order of an interlaced image: rows 0, 8, ..., then 4, 12, ..., then 2, 6, ..., then odd.
std::vector<int> rowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced)
    {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // Ten rows come out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9: each row once, so the result has `height`
    // entries in both modes.
    const int starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.push_back(y);
    return rows;
}

}  // namespace

// Rebuilds the string table while reading: an entry is a link to its prefix string plus one last
// index, with the string's first index and length stored beside it. Bad or missing codes end the
// decoding, and the indices produced so far are returned.
std::vector<std::uint8_t> decodeGifLzw(const std::uint8_t* data, std::size_t size, int minCodeSize,
                                       std::size_t pixelCount)
{
    std::vector<std::uint8_t> out;
    if (minCodeSize < 1 || minCodeSize > 11 || pixelCount == 0)
        return out;
    // Just a starting size: the input's bit count limits it, so tiny data with huge dimensions
    // does not reserve a huge buffer. One code can yield many pixels, so the vector may still
    // grow.
    out.reserve(std::min(pixelCount, size * 8));

    constexpr int kTableSize = 4096;
    std::vector<std::uint16_t> prefix(kTableSize);
    std::vector<std::uint8_t> suffix(kTableSize), first(kTableSize);
    std::vector<std::uint16_t> length(kTableSize);
    std::vector<std::uint8_t> stack(kTableSize);

    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    for (int i = 0; i < clearCode; ++i)
    {
        suffix[static_cast<std::size_t>(i)] = first[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        length[static_cast<std::size_t>(i)] = 1;
    }

    int width = minCodeSize + 1;
    // The two codes after the literals are clear and end, so strings start behind them: a minimum
    // code size of 2 has clear 4, end 5 and first string 6.
    int next = clearCode + 2;
    int prev = -1;
    std::size_t bitPos = 0;
    const std::size_t totalBits = size * 8;

    // The prefix chain runs from last index to first, so the string is filled into `stack`
    // backwards. The copy is cut to the room left, which keeps the output within `pixelCount`.
    auto emit = [&](int code) {
        const std::size_t n = length[static_cast<std::size_t>(code)];
        std::size_t k = n;
        for (int c = code; k > 0; c = prefix[static_cast<std::size_t>(c)])
            stack[--k] = suffix[static_cast<std::size_t>(c)];
        const std::size_t room = pixelCount - out.size();
        out.insert(out.end(), stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(std::min(n, room)));
    };

    while (out.size() < pixelCount)
    {
        // `bitPos` moves only after this check, so the subtraction cannot wrap and the bit loop
        // stays inside the data.
        if (totalBits - bitPos < static_cast<std::size_t>(width))
            break;  // the data ran out: read as an end code
        int code = 0;
        for (int b = 0; b < width; ++b, ++bitPos)
            code |= ((data[bitPos >> 3] >> (bitPos & 7)) & 1) << b;

        if (code == clearCode)
        {
            width = minCodeSize + 1;
            next = clearCode + 2;
            prev = -1;
            continue;
        }
        if (code == endCode || code > next)
            break;
        if (prev < 0)
        {
            if (code >= clearCode)
                break;  // only a literal can follow a clear code
            emit(code);
            prev = code;
            continue;
        }

        // A code equal to `next` names the entry about to be made: the previous string plus its
        // own first index. Its first index is therefore that of `prev`, and the entry must be
        // stored before emit reads it.
        const int firstOfNew = code < next ? first[static_cast<std::size_t>(code)] : first[static_cast<std::size_t>(prev)];
        if (next < kTableSize)
        {
            const auto e = static_cast<std::size_t>(next);
            prefix[e] = static_cast<std::uint16_t>(prev);
            suffix[e] = static_cast<std::uint8_t>(firstOfNew);
            first[e] = first[static_cast<std::size_t>(prev)];
            length[e] = static_cast<std::uint16_t>(length[static_cast<std::size_t>(prev)] + 1);
            ++next;
            // Codes widen as soon as the next entry no longer fits: with 3-bit codes, storing
            // entry 7 makes `next` 8 and the following code is read with 4 bits. At 12 bits the
            // width stays until a clear code.
            if (next == (1 << width) && width < 12)
                ++width;
        }
        else if (code == next)
        {
            break;  // a full table cannot hold the string this code names
        }
        emit(code);
        prev = code;
    }
    return out;
}

// Answers only the size question: null, short or non-GIF data gives false, which does not mean
// that it can be decoded.
bool isGifCanvasTooLarge(const void* data, std::size_t size) noexcept
{
    const auto* d = static_cast<const std::uint8_t*>(data);
    if (d == nullptr || size <= 12 || std::memcmp(d, "GIF", 3) != 0)
        return false;
    return read16(d + 6) > kGifMaxSide || read16(d + 8) > kGifMaxSide;
}

bool decodeDroppedImageForTrace(std::vector<GifFrame>& frames, const void* data, std::size_t size)
{
    const auto* d = static_cast<const std::uint8_t*>(data);
    // The signature and screen fields take 13 bytes. Early exits report whether the caller's
    // vector already held frames, since this function appends and never clears it.
    if (d == nullptr || size <= 12 || std::memcmp(d, "GIF", 3) != 0)
        return !frames.empty();
    const int screenW = read16(d + 6), screenH = read16(d + 8);
    if (screenW == 0 || screenH == 0 || screenW > kGifMaxSide || screenH > kGifMaxSide)
        return !frames.empty();

    std::size_t pos = 13;
    ColourTable global;
    const bool hasGlobal = (d[10] & 0x80) != 0;
    if (hasGlobal && !readTable(d, size, pos, 1 << ((d[10] & 7) + 1), global))
        return !frames.empty();
    const int background = d[11];

    GifCanvas canvas;
    canvas.width = screenW;
    canvas.height = screenH;
    const std::size_t canvasPixels = static_cast<std::size_t>(screenW) * static_cast<std::size_t>(screenH);
    // The canvas starts in the background colour when the global table has that entry, otherwise
    // fully transparent.
    canvas.pixels.assign(canvasPixels, hasGlobal && background < global.size
                                           ? global.colours[static_cast<std::size_t>(background)]
                                           : 0u);
    // Every frame stores a full canvas however small its image is. At 4096 by 4096 that is 64 MiB,
    // so four frames reach the cap and a fifth is not added.
    const std::size_t frameBytes = canvasPixels * 4;
    std::size_t usedBytes = 0;

    int delayMs = 100, transparent = -1, disposal = 0;
    GifCanvas saved;
    std::vector<std::uint8_t> lzw;

    while (pos < size)
    {
        const std::uint8_t block = d[pos];
        if (block == 0x3B)
            break;
        if (block == 0x21)
        {
            if (size - pos >= 2 && d[pos + 1] == 0xF9)
            {
                if (size - pos < 8)
                    break;
                const std::uint8_t packed = d[pos + 3];
                const int delay = read16(d + pos + 4) * 10;
                // File delays are in hundredths of a second: 0 becomes 100 ms, 1 is raised to 20
                // ms, and 5 gives 50 ms.
                delayMs = delay == 0 ? 100 : std::max(delay, 20);
                transparent = (packed & 1) != 0 ? d[pos + 6] : -1;
                disposal = (packed >> 2) & 7;
                // If the terminator is not where it belongs, the cursor stays on that byte and the
                // walk goes on from there.
                pos += d[pos + 7] == 0 ? 8 : 7;
            }
            else
            {
                pos += 2;
                readSubBlocks(d, size, pos, nullptr);
            }
            continue;
        }
        if (block != 0x2C)
        {
            // An unknown byte is stepped over singly until something recognisable follows.
            ++pos;
            continue;
        }

        if (size - pos < 10)
            break;
        const int left = read16(d + pos + 1), top = read16(d + pos + 3);
        const int w = read16(d + pos + 5), h = read16(d + pos + 7);
        const std::uint8_t packed = d[pos + 9];
        pos += 10;
        ColourTable local;
        if ((packed & 0x80) != 0 && !readTable(d, size, pos, 1 << ((packed & 7) + 1), local))
            break;
        const ColourTable& table = (packed & 0x80) != 0 ? local : global;
        if (pos >= size)
            break;
        const int minCodeSize = d[pos++];
        if (minCodeSize < 2 || minCodeSize > 11 || w > kGifMaxSide || h > kGifMaxSide)
            break;
        lzw.clear();
        readSubBlocks(d, size, pos, &lzw);

        if (usedBytes + frameBytes > kGifMaxFrameBytes)
            break;

        // The copy must be taken before painting, because disposal 3 brings back what was there
        // before this image.
        if (disposal == 3)
            saved = canvas;

        const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        const auto indices = decodeGifLzw(lzw.data(), lzw.size(), minCodeSize, count);
        if (w > 0 && h > 0 && !indices.empty())
        {
            const auto rows = rowOrder(h, (packed & 0x40) != 0);
            for (std::size_t i = 0; i < indices.size(); ++i)
            {
                const int index = indices[i];
                // Skipped pixels keep what earlier images left on the canvas. Without a local or
                // global table the size is 0, so nothing is painted.
                if (index == transparent || index >= table.size)
                    continue;
                const int x = left + static_cast<int>(i % static_cast<std::size_t>(w));
                // `i` stays below w * h, so the row lookup is in range; the check below clips
                // images that reach past the right or bottom edge.
                const int y = top + rows[i / static_cast<std::size_t>(w)];
                if (x < screenW && y < screenH)
                    canvas.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(screenW) + static_cast<std::size_t>(x)] =
                        table.colours[static_cast<std::size_t>(index)];
            }
        }

        frames.push_back({ canvas, delayMs });
        usedBytes += frameBytes;

        // Disposal runs after the frame is stored, so it affects only what the next image is
        // painted over. Kind 2 clears the image's rectangle to transparent, not to the background
        // colour.
        if (disposal == 2)
        {
            for (int y = top; y < std::min(top + h, screenH); ++y)
                for (int x = left; x < std::min(left + w, screenW); ++x)
                    canvas.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(screenW) + static_cast<std::size_t>(x)] = 0u;
        }
        else if (disposal == 3 && !saved.pixels.empty())
        {
            canvas = saved;
        }
        delayMs = 100;
        transparent = -1;
        disposal = 0;
    }
    return !frames.empty();
}

}  // namespace tq
