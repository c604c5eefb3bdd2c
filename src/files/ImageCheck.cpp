/*
 * Decides from structure alone whether PNG, JPEG or GIF bytes are fit for a decoder.
 * isCheckedImage picks a checker by the leading bytes, and each checker tests them again, so it
 * can also be called directly. The PNG check walks the chunks, joins the image data and then
 * inflates it to count rows; the JPEG check walks the marker segments, remembering which tables
 * exist when a scan asks for them, without decoding the coefficients; the GIF check runs the
 * project's decoder and wants at least one frame. The first broken rule ends a PNG or JPEG check
 * with false, and only constant tables outlive a call.
 */
#include "files/ImageCheck.h"

#include "files/GifDecoder.h"

#include <juce_core/juce_core.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tq
{
namespace
{
std::uint32_t readBigEndian32 (const std::uint8_t* p) noexcept
{
    return (static_cast<std::uint32_t> (p[0]) << 24) | (static_cast<std::uint32_t> (p[1]) << 16)
           | (static_cast<std::uint32_t> (p[2]) << 8) | p[3];
}

// The CRC-32 that PNG uses, taken a byte at a time through a table; the register starts as all
// ones and is inverted at the end.
std::uint32_t crc32Of (const std::uint8_t* data, std::size_t size) noexcept
{
    // Built once, on the first call; C++ makes this initialisation safe across threads.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n)
        {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Compares ASCII ranges directly, so the locale has no influence.
bool isChunkLetter (std::uint8_t c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Samples per pixel. Type 3 has one, the palette index. The 0 for unknown types does not reach the
// row arithmetic, because isDepthAllowed has refused them by then.
int channelsOfColourType (int colourType) noexcept
{
    switch (colourType)
    {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 6: return 4;
        default: return 0;
    }
}

// Each colour type permits only some depths: palette indices stop at 8 bits, and the types with
// several channels need 8 or 16.
bool isDepthAllowed (int colourType, int depth) noexcept
{
    switch (colourType)
    {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

// The rows of the image data: (line width in pixels, line count) of each pass that has pixels.
std::vector<std::pair<std::uint32_t, std::uint32_t>> pngPasses (std::uint32_t width, std::uint32_t height, bool interlaced)
{
    if (! interlaced)
        return { { width, height } };
    // Adam7: start column, column step, start row, row step.
    static constexpr std::uint32_t passes[7][4] = { { 0, 8, 0, 8 }, { 4, 8, 0, 8 }, { 0, 4, 4, 8 }, { 2, 4, 0, 4 },
                                                    { 0, 2, 2, 4 }, { 1, 2, 0, 2 }, { 0, 1, 1, 2 } };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> list;
    for (const auto& p : passes)
    {
        // Rounds up the number of columns a pass touches. The second pass starts at column 4 with
        // step 8: width 5 gives (5 - 4 + 7) / 8 = 1, while width 4 gives 0. Empty passes must be
        // dropped, as they have no rows or filter bytes in the stream.
        const std::uint32_t w = width > p[0] ? (width - p[0] + p[1] - 1) / p[1] : 0;
        const std::uint32_t h = height > p[2] ? (height - p[2] + p[3] - 1) / p[3] : 0;
        if (w > 0 && h > 0)
            list.emplace_back (w, h);
    }
    return list;
}

// Inflates the joined image data piece by piece: exactly the expected rows, each led by a filter
// byte of 0..4, a complete zlib stream with its checksum, and nothing after the rows.
bool pngRowsAreSound (const juce::MemoryBlock& compressed, std::uint32_t width, std::uint32_t height, int bitsPerPixel,
                      bool interlaced)
{
    std::vector<std::size_t> rowSizes;
    // Bits are rounded up to whole bytes and one is added for the filter: 10 pixels of 1 bit take
    // 2 + 1 = 3 bytes. The list holds one entry per line, in stream order.
    for (const auto& [w, h] : pngPasses (width, height, interlaced))
        rowSizes.insert (rowSizes.end(), h, (static_cast<std::size_t> (w) * static_cast<std::size_t> (bitsPerPixel) + 7) / 8 + 1);

    z_stream z {};
    if (inflateInit (&z) != Z_OK)
        return false;
    z.next_in = static_cast<Bytef*> (const_cast<void*> (compressed.getData()));
    z.avail_in = static_cast<uInt> (compressed.getSize());
    std::vector<Bytef> out (65536);
    std::size_t row = 0, intoRow = 0;  // the row being filled and how much of it is in
    // Failures set a flag instead of returning, so that inflateEnd below still frees the zlib
    // state.
    bool ended = false, sound = true;
    while (sound && ! ended)
    {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt> (out.size());
        const int rc = inflate (&z, Z_NO_FLUSH);
        // zlib compares the stream's checksum before it reports the end, so a wrong checksum
        // arrives here as an error code.
        if (rc != Z_OK && rc != Z_STREAM_END)
            sound = false;
        ended = rc == Z_STREAM_END;
        const std::size_t produced = out.size() - z.avail_out;
        for (std::size_t i = 0; sound && i < produced;)
        {
            if (row >= rowSizes.size())
            {
                sound = false;  // more data than rows
                break;
            }
            // A row's first byte is its filter type, and only 0 to 4 exist.
            if (intoRow == 0 && out[i] > 4)
                sound = false;
            // Rows may straddle two output pieces, and `intoRow` carries the position over. With
            // rows of 40001 bytes, the first 65536 bytes hold one row and 25535 bytes of the next.
            const std::size_t take = std::min (produced - i, rowSizes[row] - intoRow);
            i += take;
            intoRow += take;
            if (intoRow == rowSizes[row])
            {
                ++row;
                intoRow = 0;
            }
        }
        if (sound && ! ended && produced == 0 && z.avail_in == 0)
            sound = false;  // the stream stops before its end
    }
    inflateEnd (&z);
    // All three are needed: a stream can end properly and still hold too few rows.
    return sound && ended && row == rowSizes.size();
}

// ---- JPEG ----

struct JpegReader
{
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t pos = 0;

    // The subtraction relies on `pos` never passing `size`. The readers below check nothing
    // themselves, so callers must first establish that the bytes are there.
    bool has (std::size_t n) const noexcept { return n <= size - pos; }
    int u8 (std::size_t at) const noexcept { return bytes[at]; }
    // JPEG numbers have the high byte first, unlike those of GIF.
    int u16 (std::size_t at) const noexcept { return (bytes[at] << 8) | bytes[at + 1]; }
};

// `counts` holds 16 numbers, the codes of length 1 to 16. One code of length 1 and one of length 2
// reach 3, below 4, and pass; two codes of length 1 reach 2, which is not below 2, and fail.
bool huffmanTableBuilds (const std::uint8_t* counts, int total) noexcept
{
    // The canonical code of every length must fit, leaving the all-ones code unused.
    std::uint32_t code = 0;
    int assigned = 0;
    for (int length = 1; length <= 16; ++length)
    {
        code += counts[length - 1];
        assigned += counts[length - 1];
        if (code >= (1u << length))
            return false;
        code <<= 1;
    }
    return assigned == total;
}

struct JpegComponent
{
    // The component's id, its horizontal and vertical sampling factors, and the index of its
    // quantisation table.
    int id = 0, h = 0, v = 0, table = 0;
};
}  // namespace

// Looks at the leading bytes only, so a kind says nothing about the rest of the data. Null or too
// few bytes give `none`.
ImageKind sniffImageKind (const void* data, std::size_t size) noexcept
{
    const auto* b = static_cast<const std::uint8_t*> (data);
    if (b == nullptr)
        return ImageKind::none;
    static const std::uint8_t pngSignature[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    if (size >= 8 && std::memcmp (b, pngSignature, 8) == 0)
        return ImageKind::png;
    if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return ImageKind::jpeg;
    if (size >= 6 && (std::memcmp (b, "GIF87a", 6) == 0 || std::memcmp (b, "GIF89a", 6) == 0))
        return ImageKind::gif;
    return ImageKind::none;
}

// Walks the chunks once, checking bounds and checksum before using any field, and leaves the
// inflating until the whole chunk order has been accepted.
bool isIntactPng (const void* pngData, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*> (pngData);
    // The smallest conceivable file: 8 signature bytes, 25 for the IHDR chunk and 12 for an empty
    // IEND. Image data is demanded after the loop.
    if (sniffImageKind (pngData, size) != ImageKind::png || size < 8 + 25 + 12)
        return false;

    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = -1;
    bool interlaced = false, sawPalette = false, sawData = false, dataEnded = false, sawEnd = false;
    juce::MemoryBlock compressed;
    for (std::size_t pos = 8; pos < size;)
    {
        // A chunk has 12 bytes besides its data: length, type and checksum, 4 each. This check
        // also keeps the subtraction in the next one from wrapping.
        if (size - pos < 12)
            return false;
        const auto length = readBigEndian32 (bytes + pos);
        if (length > 0x7FFFFFFFu || length > size - pos - 12)
            return false;
        const auto* type = bytes + pos + 4;
        const auto* data = type + 4;
        if (! (isChunkLetter (type[0]) && isChunkLetter (type[1]) && isChunkLetter (type[2]) && isChunkLetter (type[3])))
            return false;
        // The checksum covers type and data but not the length field, hence `length + 4` starting
        // at the type.
        if (crc32Of (type, length + 4) != readBigEndian32 (data + length))
            return false;
        // Bit 0x20 is what separates lower from upper case in ASCII; a capital first letter marks
        // a chunk that a decoder may not ignore.
        const bool critical = (type[0] & 0x20) == 0;
        const auto is = [type] (const char* name) { return std::memcmp (type, name, 4) == 0; };
        // One comparison refuses both a different first chunk and a second IHDR later on.
        if ((pos == 8) != is ("IHDR"))
            return false;
        // Image data chunks must be consecutive: the first other chunk after them sets this, and
        // any later IDAT is then refused.
        if (sawData && ! is ("IDAT"))
            dataEnded = true;
        if (is ("IHDR"))
        {
            if (length != 13)
                return false;
            width = readBigEndian32 (data);
            height = readBigEndian32 (data + 4);
            bitDepth = data[8];
            colourType = data[9];
            interlaced = data[12] == 1;
            // Deflate, adaptive filters, no or Adam7 interlacing.
            if (data[10] != 0 || data[11] != 0 || data[12] > 1 || ! isDepthAllowed (colourType, bitDepth))
                return false;
            // The side limit also bounds the row list that pngRowsAreSound builds.
            if (width == 0 || height == 0 || width > kMaxCheckedImageSide || height > kMaxCheckedImageSide)
                return false;
        }
        else if (is ("PLTE"))
        {
            const bool colour = colourType == 2 || colourType == 3 || colourType == 6;
            // Entries take 3 bytes each. An indexed picture may not have more than its depth can
            // address: 2 bits allow 4 entries, or 12 bytes.
            if (sawPalette || sawData || ! colour || length == 0 || length % 3 != 0 || length > 3u * 256u
                || (colourType == 3 && length / 3 > (1u << bitDepth)))
                return false;
            sawPalette = true;
        }
        else if (is ("IDAT"))
        {
            if (dataEnded || (colourType == 3 && ! sawPalette))
                return false;
            sawData = true;
            compressed.append (data, length);
        }
        else if (is ("IEND"))
        {
            // Bytes after the end are never read by a decoder.
            sawEnd = length == 0;
            break;
        }
        else if (critical)
        {
            return false;  // a critical chunk no decoder knows
        }
        pos += 12 + length;
    }
    if (! sawEnd || compressed.isEmpty())
        return false;
    return pngRowsAreSound (compressed, width, height, channelsOfColourType (colourType) * bitDepth, interlaced);
}

// Follows the segments from marker to marker. Tables count from the point where they are defined,
// so a scan can rely only on those that precede it.
bool isSaneJpeg (const void* data, std::size_t size)
{
    if (sniffImageKind (data, size) != ImageKind::jpeg)
        return false;
    // Reading starts behind the two bytes of the start marker, which the sniffing has confirmed.
    JpegReader r { static_cast<const std::uint8_t*> (data), size, 2 };
    // One flag for each of the four table slots; table segments with an index above 3 are refused
    // before they get here.
    std::array<bool, 4> quantDefined {}, dcDefined {}, acDefined {};
    std::vector<JpegComponent> components;
    bool sawFrame = false, progressive = false, sawScan = false;
    int maxH = 1, maxV = 1;

    while (true)
    {
        // A marker: one or more 0xFF, then its code.
        if (! r.has (2) || r.u8 (r.pos) != 0xFF)
            return false;
        // Any number of 0xFF bytes may pad a marker, so all are skipped before the code is read.
        while (r.has (1) && r.u8 (r.pos) == 0xFF)
            ++r.pos;
        if (! r.has (1))
            return false;
        const int marker = r.u8 (r.pos++);
        // The end marker counts only after at least one scan; bytes behind it are not looked at.
        if (marker == 0xD9)
            return sawScan;
        // These codes carry no length field or have no place between segments, so reading a length
        // after them would misinterpret the data.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x00)
            return false;
        if (! r.has (2))
            return false;
        const int length = r.u16 (r.pos);
        // The length includes its own two bytes but not the marker, so an empty segment has 2.
        if (length < 2 || ! r.has (static_cast<std::size_t> (length)))
            return false;
        const std::size_t body = r.pos + 2, end = r.pos + static_cast<std::size_t> (length);
        // The cursor moves on before the body is parsed: the branches read through `body` and
        // `end`, and unparsed segments are thereby skipped.
        r.pos = end;

        if (marker == 0xDB)  // quantisation tables
        {
            // One segment may hold several tables, each with a leading byte and 64 values of one
            // or two bytes.
            for (std::size_t p = body; p < end;)
            {
                const int precision = r.u8 (p) >> 4, index = r.u8 (p) & 15;
                const std::size_t tableBytes = precision == 0 ? 64 : 128;
                if (precision > 1 || index > 3 || end - p - 1 < tableBytes)
                    return false;
                quantDefined[static_cast<std::size_t> (index)] = true;
                p += 1 + tableBytes;
            }
        }
        else if (marker == 0xC4)  // Huffman tables
        {
            for (std::size_t p = body; p < end;)
            {
                // A table starts with a class and index byte and 16 code counts; as many symbols
                // as the counts add up to follow.
                if (end - p < 17)
                    return false;
                const int tableClass = r.u8 (p) >> 4, index = r.u8 (p) & 15;
                if (tableClass > 1 || index > 3)
                    return false;
                int total = 0;
                for (int i = 0; i < 16; ++i)
                    total += r.u8 (p + 1 + static_cast<std::size_t> (i));
                if (total > 256 || end - p - 17 < static_cast<std::size_t> (total)
                    || ! huffmanTableBuilds (r.bytes + p + 1, total))
                    return false;
                // A DC symbol is the bit length of a difference, and values above 15 are refused.
                // AC symbols pack two numbers into the byte and may take any value.
                if (tableClass == 0)
                    for (int i = 0; i < total; ++i)
                        if (r.u8 (p + 17 + static_cast<std::size_t> (i)) > 15)
                            return false;
                (tableClass == 0 ? dcDefined : acDefined)[static_cast<std::size_t> (index)] = true;
                p += 17 + static_cast<std::size_t> (total);
            }
        }
        else if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)  // the frame
        {
            // Length 8 covers the fixed fields up to the component count, so they can be read
            // before the exact length is compared. A second frame is refused.
            if (sawFrame || length < 8)
                return false;
            sawFrame = true;
            progressive = marker == 0xC2;
            const int precision = r.u8 (body), height = r.u16 (body + 1), width = r.u16 (body + 3), count = r.u8 (body + 5);
            if (precision != 8 || height < 1 || width < 1 || static_cast<std::uint32_t> (height) > kMaxCheckedImageSide
                || static_cast<std::uint32_t> (width) > kMaxCheckedImageSide || (count != 1 && count != 3)
                || length != 8 + 3 * count)
                return false;
            for (int c = 0; c < count; ++c)
            {
                const std::size_t p = body + 6 + 3 * static_cast<std::size_t> (c);
                // The two factors share a byte: 0x21 means 2 across and 1 down.
                JpegComponent comp { r.u8 (p), r.u8 (p + 1) >> 4, r.u8 (p + 1) & 15, r.u8 (p + 2) };
                if (comp.h < 1 || comp.h > 4 || comp.v < 1 || comp.v > 4 || comp.table > 3)
                    return false;
                for (const auto& other : components)
                    if (other.id == comp.id)
                        return false;
                components.push_back (comp);
                maxH = std::max (maxH, comp.h);
                maxV = std::max (maxV, comp.v);
            }
            // Runs after all components are known, since the maxima are not final before. Factors
            // of 3 and 2 together fail, because 3 % 2 is not 0.
            for (const auto& comp : components)
                if (maxH % comp.h != 0 || maxV % comp.v != 0)
                    return false;
        }
        else if (marker == 0xDA)  // a scan, then its entropy-coded data
        {
            if (! sawFrame || length < 6)
                return false;
            const int count = r.u8 (body);
            // A scan header has 6 bytes plus 2 per component, so the exact length puts the three
            // progression bytes at `tail` inside the segment.
            if (count < 1 || count > static_cast<int> (components.size()) || length != 6 + 2 * count)
                return false;
            const std::size_t tail = body + 1 + 2 * static_cast<std::size_t> (count);
            const int ss = r.u8 (tail), se = r.u8 (tail + 1), ah = r.u8 (tail + 2) >> 4, al = r.u8 (tail + 2) & 15;
            // A progressive scan codes either DC (ss 0) or AC coefficients; a sequential one both.
            const bool needsDc = ! progressive || ss == 0, needsAc = ! progressive || ss > 0;
            int blocks = 0;
            for (int c = 0; c < count; ++c)
            {
                const std::size_t p = body + 1 + 2 * static_cast<std::size_t> (c);
                const JpegComponent* comp = nullptr;
                // Scans name components by id, not by position; an id the frame did not declare
                // leaves the pointer null and is refused below.
                for (const auto& candidate : components)
                    if (candidate.id == r.u8 (p))
                        comp = &candidate;
                const auto dc = static_cast<std::size_t> (r.u8 (p + 1) >> 4), ac = static_cast<std::size_t> (r.u8 (p + 1) & 15);
                if (comp == nullptr || dc > 3 || ac > 3 || ! quantDefined[static_cast<std::size_t> (comp->table)]
                    || (needsDc && ! dcDefined[dc]) || (needsAc && ! acDefined[ac]))
                    return false;
                blocks += comp->h * comp->v;
            }
            // JPEG allows at most 10 blocks in one interleaved unit. Factors of 2x2, 1x1 and 1x1
            // give 4 + 1 + 1 = 6. A scan of a single component is not interleaved and is exempt.
            if (count > 1 && blocks > 10)
                return false;
            if (progressive)
            {
                // A DC scan must have an end of 0; an AC scan covers a band up to 63 for one
                // component. A refinement adds exactly one bit, so `ah` 2 needs `al` 1.
                const bool bad = (ss == 0 ? se != 0 : (ss > se || se > 63 || count != 1)) || (ah != 0 && al != ah - 1) || al > 13;
                if (bad)
                    return false;
            }
            sawScan = true;
            // Entropy-coded bytes run to the next marker other than a stuffed zero or a restart.
            while (true)
            {
                // Two bytes are required on every step, so the look-ahead stays in bounds and data
                // that ends without a marker is refused.
                if (! r.has (2))
                    return false;
                if (r.u8 (r.pos) == 0xFF)
                {
                    const int next = r.u8 (r.pos + 1);
                    // Leaves the cursor on the 0xFF, where the outer loop expects the next marker
                    // to begin.
                    if (next != 0x00 && next != 0xFF && ! (next >= 0xD0 && next <= 0xD7))
                        break;
                    // After a doubled 0xFF only one byte is skipped, as the second may begin the
                    // marker: FF FF D9 still ends at FF D9.
                    r.pos += next == 0xFF ? 1 : 2;
                    continue;
                }
                ++r.pos;
            }
        }
        else if (marker == 0xDD)  // restart interval
        {
            // Two length bytes and the two-byte interval, whose value does not matter here.
            if (length != 4)
                return false;
        }
        else if (! ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC))
        {
            return false;  // a kind of frame or marker the decoder refuses
        }
    }
}

// Decodes the whole file and discards the frames. The list starts empty, so true means that this
// file itself gave at least one frame.
bool isReadableGif (const void* data, std::size_t size)
{
    if (sniffImageKind (data, size) != ImageKind::gif || isGifCanvasTooLarge (data, size))
        return false;
    std::vector<GifFrame> frames;
    return decodeDroppedImageForTrace (frames, data, size);
}

// Data of no known kind is refused without further inspection.
bool isCheckedImage (const void* data, std::size_t size)
{
    switch (sniffImageKind (data, size))
    {
        case ImageKind::png: return isIntactPng (data, size);
        case ImageKind::jpeg: return isSaneJpeg (data, size);
        case ImageKind::gif: return isReadableGif (data, size);
        case ImageKind::none: break;
    }
    return false;
}

}  // namespace tq
