// GIF pictures decoded into the canvases they show: files whose frames Pillow encoded, checked
// against canvases composed here from the same frame data, and hand-made damaged files.

#include "files/GifDecoder.h"

#include "FileTestSupport.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tq::test
{
namespace
{

// Tests the GIF decoder from two sides. For the first, a Python script writes a GIF and a text
// description of it; readDescription parses the text, compose paints the expected canvases, and
// these are compared pixel by pixel with the decoder's. For the second, GifWriter assembles small
// files byte by byte, with literalLzw coding the pixels, so that interlacing, code widths, cut
// data and size limits can be set exactly. The last test calls the LZW decoder directly.
struct FrameData
{
    // The delay is in hundredths of a second, as GIF stores it. A transparent index of -1 matches
    // no pixel, so each one is painted.
    int left = 0, top = 0, w = 0, h = 0, delayField = 0, disposal = 0, transparent = -1;
    bool hasControl = false;
    std::vector<std::uint32_t> palette;  // empty: the global one
    std::vector<int> indices;            // display order
};

// Reads red, green and blue triples until one cannot be read whole, and makes each an opaque ARGB
// value: "255 128 0" becomes 0xffff8000.
std::vector<std::uint32_t> readPalette(std::istringstream& in)
{
    std::vector<std::uint32_t> out;
    int r, g, b;
    while (in >> r >> g >> b)
        out.push_back(0xff000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b));
    return out;
}

struct Description
{
    int width = 0, height = 0, background = 0;
    std::vector<std::uint32_t> global;
    std::vector<FrameData> frames;
};

// Parses one keyword per line. A "palette" or "indices" line belongs to the latest "frame" line,
// so it must come after one; with no frame yet, back() would have nothing to refer to.
Description readDescription(const juce::File& file)
{
    Description d;
    std::istringstream lines(file.loadFileAsString().toStdString());
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "canvas")
            in >> d.width >> d.height >> d.background;
        else if (key == "global")
            d.global = readPalette(in);
        else if (key == "frame")
        {
            FrameData f;
            int interlaced = 0, control = 0;
            in >> f.left >> f.top >> f.w >> f.h >> f.delayField >> f.disposal >> f.transparent >> interlaced >> control;
            f.hasControl = control != 0;
            d.frames.push_back(f);
        }
        else if (key == "palette")
            d.frames.back().palette = readPalette(in);
        else if (key == "indices")
        {
            int i;
            while (in >> i)
                d.frames.back().indices.push_back(i);
        }
    }
    return d;
}

// The canvases the frames show, composed straight from the frame data.
std::vector<GifFrame> compose(const Description& d)
{
    std::vector<GifFrame> out;
    // The first canvas is filled with the background colour of the global palette. at() throws if
    // the description has no such entry.
    GifCanvas canvas { d.width, d.height, std::vector<std::uint32_t>(static_cast<std::size_t>(d.width * d.height),
                                                                     d.global.at(static_cast<std::size_t>(d.background))) };
    for (const auto& f : d.frames)
    {
        // Copied before the frame is painted, because disposal 3 puts this state back afterwards.
        const GifCanvas before = canvas;
        const auto& palette = f.palette.empty() ? d.global : f.palette;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
            {
                const int index = f.indices[static_cast<std::size_t>(y * f.w + x)];
                const int cx = f.left + x, cy = f.top + y;
                // A transparent pixel leaves what earlier frames painted. Parts of a frame beyond
                // the right or bottom edge are dropped; without that test, x would run on into the
                // next row.
                if (index != f.transparent && cx < d.width && cy < d.height)
                    canvas.pixels[static_cast<std::size_t>(cy * d.width + cx)] = palette.at(static_cast<std::size_t>(index));
            }
        const int ms = f.delayField * 10;
        // The frame is stored before its disposal is applied, so disposal shows only from the next
        // frame on. Delays: 0 becomes 100 ms, 1 (10 ms) is raised to 20 ms, and 7 gives 70 ms.
        out.push_back({ canvas, ms == 0 ? 100 : std::max(ms, 20) });
        // Clears just the frame's own rectangle, clipped to the canvas, to fully transparent.
        if (f.disposal == 2)
            for (int y = f.top; y < std::min(f.top + f.h, d.height); ++y)
                for (int x = f.left; x < std::min(f.left + f.w, d.width); ++x)
                    canvas.pixels[static_cast<std::size_t>(y * d.width + x)] = 0u;
        if (f.disposal == 3)
            canvas = before;
    }
    return out;
}

TEST(GifDecoder, PillowFramesDecodeToTheComposedCanvases)
{
    const auto python = findPythonWith("PIL");
    if (python.isEmpty())
        GTEST_SKIP() << "python3-pil is not installed (scripts/setup.sh installs it)";
    tq::test::ScratchTempFile gif(".gif"), text(".txt");
    ASSERT_TRUE(runCommand({ python, testDataFile("files/make_gif.py").getFullPathName(), gif.getFile().getFullPathName(),
                             text.getFile().getFullPathName() }));
    const auto description = readDescription(text.getFile());
    ASSERT_EQ(description.frames.size(), 5u);
    const auto expected = compose(description);

    juce::MemoryBlock bytes;
    ASSERT_TRUE(gif.getFile().loadFileAsData(bytes));
    std::vector<GifFrame> frames;
    ASSERT_TRUE(decodeDroppedImageForTrace(frames, bytes.getData(), bytes.getSize()));
    ASSERT_EQ(frames.size(), expected.size());
    // Written out as numbers, since compose works out its delays by a rule of its own and a
    // mistake shared with the decoder would not show there.
    const int delays[] = { 50, 20, 100, 70, 1000 };
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ(frames[i].delayMs, delays[i]) << "frame " << i;
        EXPECT_EQ(frames[i].delayMs, expected[i].delayMs) << "frame " << i;
        ASSERT_EQ(frames[i].image.width, 40);
        ASSERT_EQ(frames[i].image.height, 30);
        // Mismatches are counted, so a bad frame gives one failure instead of up to 1,200.
        int wrong = 0;
        for (std::size_t p = 0; p < frames[i].image.pixels.size(); ++p)
            wrong += frames[i].image.pixels[p] != expected[i].image.pixels[p] ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "frame " << i;
    }
    // Disposal 2 left a transparent hole, not the background colour.
    EXPECT_EQ(frames[2].image.at(5, 4) >> 24, 0u);

    // Cut anywhere, the file gives a prefix of the frames and never reads past its end.
    for (std::size_t n = 0; n < bytes.getSize(); ++n)
    {
        // Each cut gets a buffer of exactly n bytes, so a read past the cut leaves the vector,
        // where a memory checker can notice it, instead of landing in the rest of the file.
        std::vector<std::uint8_t> cut(static_cast<const std::uint8_t*>(bytes.getData()),
                                      static_cast<const std::uint8_t*>(bytes.getData()) + n);
        std::vector<GifFrame> partial;
        // The result is not checked, as a cut may fall before or after the first usable frame;
        // what counts is the number of frames and the size of the first.
        decodeDroppedImageForTrace(partial, cut.data(), cut.size());
        ASSERT_LE(partial.size(), frames.size()) << n;
        if (!partial.empty())
        {
            EXPECT_EQ(partial.front().image.width, 40);
        }
    }
}

// --- Hand-made files ---------------------------------------------------------------------

// LZW data of literal codes only, widening exactly as a decoder's table grows.
std::vector<std::uint8_t> literalLzw(const std::vector<int>& indices, int minCodeSize)
{
    // Codes are packed from the lowest bit up: each goes in above the bits still waiting, and full
    // bytes leave from the bottom.
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int bits = 0;
    int width = minCodeSize + 1;
    auto put = [&](int code) {
        acc |= std::uint32_t(code) << bits;
        bits += width;
        while (bits >= 8)
        {
            out.push_back(static_cast<std::uint8_t>(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    };
    // For a code size of 2, clear is 4, end is 5 and the first free table entry is 6, with codes
    // starting 3 bits wide.
    const int clear = 1 << minCodeSize;
    put(clear);
    int next = clear + 2;
    bool firstAfterClear = true;
    for (int index : indices)
    {
        // Starts the table afresh before it is full. The clear code itself must still go out at
        // the old width, so the width is reset after it.
        if (next >= 4094)
        {
            put(clear);
            width = minCodeSize + 1;
            next = clear + 2;
            firstAfterClear = true;
        }
        put(index);
        // A decoder adds no entry for the first code after a clear and one for each code after
        // that. With code size 2, the second literal moves next to 7 and the third to 8, which no
        // longer fits 3 bits, so the fourth literal is written with 4.
        if (!firstAfterClear && next < 4096)
        {
            ++next;
            if (next == (1 << width) && width < 12)
                ++width;
        }
        firstAfterClear = false;
    }
    put(clear + 1);
    // Bits left over after the end code go out as a last byte, padded with zeros.
    if (bits > 0)
        out.push_back(static_cast<std::uint8_t>(acc & 0xff));
    return out;
}

// Appends the blocks of a GIF in call order: header first, a control block just before the image
// it applies to, and end last. Nothing is validated, so tests can write broken files too.
struct GifWriter
{
    std::vector<std::uint8_t> bytes;

    // GIF numbers are little-endian: 300 is written as 0x2C, 0x01.
    void u16(int v)
    {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xff));
        bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    }
    // Two-colour global table: black and white.
    void header(int w, int h, int background = 0)
    {
        for (char c : std::string("GIF89a"))
            bytes.push_back(static_cast<std::uint8_t>(c));
        u16(w);
        u16(h);
        // 0x80 announces a global colour table, and its zero size bits mean two entries, the six
        // bytes that follow.
        bytes.insert(bytes.end(), { 0x80, static_cast<std::uint8_t>(background), 0 });
        bytes.insert(bytes.end(), { 0, 0, 0, 255, 255, 255 });
    }
    void control(int delayField, int disposal, int transparent)
    {
        // The flags byte holds the disposal from bit 2 up and the transparency flag in bit 0:
        // disposal 2 with a transparent index gives 9. A negative index clears the flag, and 0 is
        // written in its place.
        bytes.insert(bytes.end(), { 0x21, 0xF9, 4, static_cast<std::uint8_t>((disposal << 2) | (transparent >= 0 ? 1 : 0)) });
        u16(delayField);
        bytes.insert(bytes.end(), { static_cast<std::uint8_t>(std::max(transparent, 0)), 0 });
    }
    void image(int left, int top, int w, int h, const std::vector<int>& indices, bool interlaced = false,
               int minCodeSize = 2, std::size_t keepData = SIZE_MAX)
    {
        bytes.push_back(0x2C);
        u16(left);
        u16(top);
        u16(w);
        u16(h);
        bytes.push_back(interlaced ? 0x40 : 0);
        bytes.push_back(static_cast<std::uint8_t>(minCodeSize));
        // The code size byte above is written as asked, but the data is built with at most 11,
        // which keeps codes within GIF's 12 bits even when a test claims 12.
        auto data = literalLzw(indices, std::min(minCodeSize, 11));
        // The cut is made before the data is split into blocks, so the block structure stays valid
        // and just the LZW stream ends early.
        data.resize(std::min(data.size(), keepData));
        for (std::size_t i = 0; i < data.size(); i += 255)
        {
            // A block's length is a single byte, so 600 bytes of data go out as 255, 255 and 90;
            // the zero after the loop ends the chain.
            const auto n = std::min<std::size_t>(255, data.size() - i);
            bytes.push_back(static_cast<std::uint8_t>(n));
            bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                         data.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        bytes.push_back(0);
    }
    void end() { bytes.push_back(0x3B); }

    // Drops the decoder's result, so a test sees the frames that were kept even where decoding
    // stopped early.
    std::vector<GifFrame> decode() const
    {
        std::vector<GifFrame> frames;
        decodeDroppedImageForTrace(frames, bytes.data(), bytes.size());
        return frames;
    }
};

constexpr std::uint32_t kBlack = 0xff000000u, kWhite = 0xffffffffu;

TEST(GifDecoder, InterlacedRowsLandInPassOrder)
{
    // Height 2: rows 0 then 1. Height 5: rows 0, 4, 2, 1, 3.
    struct Case
    {
        int height;
        std::vector<int> rowIndex;  // colour of each coded row
        std::vector<int> displayRow;
    };
    // GIF's passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd
    // from 1. At height 5 that gives 0, then 4, then 2, then 1 and 3; at height 2 the middle
    // passes are empty.
    for (const auto& c : { Case { 1, { 1 }, { 0 } }, Case { 2, { 1, 0 }, { 0, 1 } },
                           Case { 5, { 1, 0, 1, 0, 0 }, { 0, 4, 2, 1, 3 } } })
    {
        GifWriter g;
        g.header(1, c.height);
        g.image(0, 0, 1, c.height, c.rowIndex, true);
        g.end();
        const auto frames = g.decode();
        ASSERT_EQ(frames.size(), 1u);
        for (std::size_t i = 0; i < c.rowIndex.size(); ++i)
            EXPECT_EQ(frames[0].image.at(0, c.displayRow[i]), c.rowIndex[i] ? kWhite : kBlack)
                << "height " << c.height << " coded row " << i;
    }
}

TEST(GifDecoder, LongImagesWidenCodesToTwelveBits)
{
    // The 6,400 pixels form a checkerboard. After 4,089 literals the table reaches 4,094 and
    // literalLzw sends a clear, so both the widest codes and a restart within the image are
    // covered.
    std::vector<int> indices;
    for (int i = 0; i < 64 * 100; ++i)
        indices.push_back((i * 7 + i / 64) % 2);
    GifWriter g;
    g.header(64, 100);
    g.image(0, 0, 64, 100, indices);
    g.end();
    const auto frames = g.decode();
    ASSERT_EQ(frames.size(), 1u);
    for (int i = 0; i < 64 * 100; ++i)
        ASSERT_EQ(frames[0].image.at(i % 64, i / 64), indices[static_cast<std::size_t>(i)] ? kWhite : kBlack) << i;
}

TEST(GifDecoder, DamagedFilesKeepWhatWasDecoded)
{
    const std::vector<int> white(4, 1);
    {
        // Data that ends early leaves the rest of the image as the canvas was.
        GifWriter g;
        g.header(2, 2, 0);
        // The one byte kept holds the 3-bit clear code, the first literal and two bits of the
        // second, so exactly one pixel can be decoded.
        g.image(0, 0, 2, 2, white, false, 2, 1);
        g.end();
        const auto frames = g.decode();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].image.at(0, 0), kWhite);
        EXPECT_EQ(frames[0].image.at(1, 1), kBlack);
    }
    {
        // A code size of 12 ends the decoding at that image.
        GifWriter g;
        g.header(2, 2);
        g.control(0, 0, -1);
        g.image(0, 0, 2, 2, white);
        g.image(0, 0, 2, 2, white, false, 12);
        // A sound image after the broken one: a decoder that skipped the bad image and went on
        // would give more than one frame.
        g.image(0, 0, 2, 2, white);
        g.end();
        EXPECT_EQ(g.decode().size(), 1u);
    }
    {
        // Short delays become 20 ms, none 100 ms; transparency keeps the canvas.
        GifWriter g;
        g.header(2, 1, 1);
        // Index 0 is transparent here, so the black pixels of the first image leave the white
        // background showing. The second image has no transparency, and its index 0 paints black.
        g.control(1, 0, 0);
        g.image(0, 0, 2, 1, { 0, 0 });
        g.control(0, 0, -1);
        g.image(0, 0, 1, 1, { 0 });
        g.end();
        const auto frames = g.decode();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].delayMs, 20);
        EXPECT_EQ(frames[0].image.at(0, 0), kWhite);
        EXPECT_EQ(frames[1].delayMs, 100);
        EXPECT_EQ(frames[1].image.at(0, 0), kBlack);
    }

    // Twelve bytes fall one short of the signature and screen descriptor together. In the last
    // entry, 0x87 announces 256 colours, or 768 bytes, and three follow.
    const std::vector<std::vector<std::uint8_t>> refused = {
        {}, { 'G', 'I', 'F' }, std::vector<std::uint8_t>(12, 'G'),
        { 'P', 'N', 'G', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0 },
        { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 1, 0, 0, 0, 0, 0 },                  // no width
        { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x87, 0, 0, 1, 2, 3 },         // table past the end
    };
    for (const auto& bytes : refused)
    {
        std::vector<GifFrame> frames;
        EXPECT_FALSE(decodeDroppedImageForTrace(frames, bytes.data(), bytes.size()));
        EXPECT_TRUE(frames.empty());
    }
}

TEST(GifDecoder, HugeCanvasesAreRefusedAndFramesStopAtTheByteCap)
{
    GifWriter big;
    big.header(kGifMaxSide + 1, 16);
    big.image(0, 0, 1, 1, { 1 });
    big.end();
    EXPECT_TRUE(isGifCanvasTooLarge(big.bytes.data(), big.bytes.size()));
    EXPECT_TRUE(big.decode().empty());

    // Full-size canvases: 64 MiB each, so four fit the cap and the fifth is not added.
    GifWriter g;
    g.header(kGifMaxSide, kGifMaxSide);
    // The images are one pixel each, yet each frame carries a whole canvas, so the cap is reached
    // with a tiny file. Every image paints a column further right, which lets the last check tell
    // that the fourth was drawn.
    for (int i = 0; i < 6; ++i)
        g.image(i, 0, 1, 1, { 1 });
    g.end();
    EXPECT_FALSE(isGifCanvasTooLarge(g.bytes.data(), g.bytes.size()));
    const auto frames = g.decode();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[3].image.at(3, 0), kWhite);

    // An image larger than the cap ends the decoding there.
    GifWriter wide;
    wide.header(8, 8);
    wide.image(0, 0, 1, 1, { 1 });
    wide.image(0, 0, kGifMaxSide + 1, 1, { 1 });
    wide.end();
    EXPECT_EQ(wide.decode().size(), 1u);
}

TEST(GifDecoder, LzwStopsAtBadCodesAndTheRequestedCount)
{
    // Clear and the first three literals take 3 bits each and the rest 4, so even this short run
    // crosses a width change.
    const auto data = literalLzw({ 0, 1, 2, 3, 0, 1 }, 2);
    EXPECT_EQ(decodeGifLzw(data.data(), data.size(), 2, 100), (std::vector<std::uint8_t>{ 0, 1, 2, 3, 0, 1 }));
    EXPECT_EQ(decodeGifLzw(data.data(), data.size(), 2, 3), (std::vector<std::uint8_t>{ 0, 1, 2 }));
    // Clear (4), literal 1, then code 7 while the next free entry is 6.
    const std::vector<std::uint8_t> bad { 0xcc, 0x01 };
    // Code 7 lies beyond the next free entry and names no string, so decoding stops and keeps the
    // literal before it.
    EXPECT_EQ(decodeGifLzw(bad.data(), bad.size(), 2, 100), (std::vector<std::uint8_t>{ 1 }));
    // A repeated string (code equal to the next free entry) expands to prev + its first index.
    // Clear(4) 1 6(=1,1) end(5): 3-bit codes 100 001 110 101.
    const std::vector<std::uint8_t> repeat { 0x8c, 0x0b };
    EXPECT_EQ(decodeGifLzw(repeat.data(), repeat.size(), 2, 100), (std::vector<std::uint8_t>{ 1, 1, 1 }));
}

}  // namespace
}  // namespace tq::test
