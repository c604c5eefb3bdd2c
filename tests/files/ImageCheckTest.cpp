// The checks outside pictures pass before a decoder sees them: sound PNGs (every colour type,
// interlaced too), JPEGs and GIFs pass; cut, mis-checksummed and crafted ones do not.

#include "files/ImageCheck.h"

#include "support/HostileImages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::Bytes;

// Feeds the image checks pictures made by ffmpeg, first untouched and then with one thing broken
// at a time. The kSound table says which pictures to make and which kind each should be recognised
// as; the damage tests pick their starting picture from it by position. Each damaged copy goes
// through the check for its format and through isCheckedImage, and both must refuse it. Where a
// PNG header value is at fault, the chunk's checksum is put right again, so that the value itself
// has to be noticed.
struct Sound
{
    const char* name;
    const char* format;
    juce::StringArray extra;
    ImageKind kind;
};

// The order matters: the tests below use entries 0, 2, 3, 8, 10 and 13 by index, so a new entry
// belongs at the end.
const Sound kSound[] = {
    { "rgb.png", "rgb24", {}, ImageKind::png },
    { "rgba.png", "rgba", {}, ImageKind::png },
    { "palette.png", "pal8", {}, ImageKind::png },
    { "grey.png", "gray", {}, ImageKind::png },
    { "grey16.png", "gray16be", {}, ImageKind::png },
    { "rgba64.png", "rgba64be", {}, ImageKind::png },
    { "mono.png", "monob", {}, ImageKind::png },
    { "paeth.png", "rgb24", { "-pred", "paeth" }, ImageKind::png },
    { "interlaced.png", "rgb24", { "-flags", "+ildct" }, ImageKind::png },
    { "interlacedmono.png", "monob", { "-flags", "+ildct" }, ImageKind::png },
    { "colour.jpg", "yuvj420p", {}, ImageKind::jpeg },
    { "colour444.jpg", "yuvj444p", {}, ImageKind::jpeg },
    { "grey.jpg", "gray", {}, ImageKind::jpeg },
    { "picture.gif", "rgb8", {}, ImageKind::gif },
};

class ImageCheckTest : public ::testing::Test
{
protected:
    test::TempFolder dir { "tq-imagecheck-" };

    Bytes make (const Sound& s) { return test::ffmpegPicture (dir.get(), s.name, s.format, s.extra); }
};

TEST_F (ImageCheckTest, SoundPicturesPass)
{
    for (const auto& s : kSound)
    {
        const auto bytes = make (s);
        // An empty result means that no picture was made, and it stops the test here so that it is
        // not taken for a refusal by the checks.
        ASSERT_FALSE (bytes.empty()) << s.name;
        EXPECT_EQ (sniffImageKind (bytes.data(), bytes.size()), s.kind) << s.name;
        EXPECT_TRUE (isCheckedImage (bytes.data(), bytes.size())) << s.name;
    }
}

TEST_F (ImageCheckTest, DamagedPngsAreRefused)
{
    const auto png = make (kSound[0]);
    const auto palette = make (kSound[2]);
    const auto interlaced = make (kSound[8]);
    // The untouched picture must pass first; otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_TRUE (isIntactPng (png.data(), png.size()));
    // The offset is that of the chunk's length field. Four bytes of type follow it, then the data,
    // then a four-byte checksum.
    const auto idat = test::pngChunkAt (png, "IDAT");
    const auto idatLength = test::bigEndian32 (png.data() + idat);

    Bytes hugeLength = png;
    // A length just under 2^32: added to the chunk's offset in 32 bits it would wrap round to a
    // small number and seem to fit the file.
    test::putBigEndian32 (hugeLength.data() + idat, 0xFFFFFFF0u);
    Bytes afterEnd = png;
    afterEnd.push_back (0);
    Bytes wideHeader = png;  // 65,536 pixels wide, checksum right
    // The width stands at offset 16, after the 8-byte signature and the header chunk's length and
    // type.
    test::putBigEndian32 (wideHeader.data() + 16, 65536u);
    test::fixPngCrc (wideHeader, 8);

    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // IHDR's data is 13 bytes: depth is at index 8, colour type at 9, compression at 10 and
    // interlacing at 12, so index 13 is already the first checksum byte. An end chunk has no data
    // and takes 12 bytes, hence the cut by 12. The second header reuses bytes 16 to 28, the data
    // of the first.
    const Case cases[] = {
        { "signature only", test::cutTo (png, 8) },
        { "cut in the header", test::cutTo (png, 20) },
        { "cut in the image data", test::cutTo (png, idat + 12 + idatLength / 2) },
        { "cut before the end chunk", test::cutTo (png, png.size() - 12) },
        { "cut in the end chunk", test::cutTo (png, png.size() - 1) },
        { "wrong header checksum", test::pngWithChunkByte (png, "IHDR", 13, 0x01, false) },
        { "wrong image data checksum", test::pngWithChunkByte (png, "IDAT", 4, 0x40, false) },
        { "a chunk longer than the file", hugeLength },
        { "too wide", wideHeader },
        { "depth 11", test::pngWithChunkByte (png, "IHDR", 8, 8 ^ 3, true) },
        { "colour type 7", test::pngWithChunkByte (png, "IHDR", 9, 7, true) },
        { "unknown compression", test::pngWithChunkByte (png, "IHDR", 10, 1, true) },
        { "interlace method 2", test::pngWithChunkByte (png, "IHDR", 12, 2, true) },
        { "image data that does not inflate", test::pngWithChunkByte (png, "IDAT", 0, 0xFF, true) },
        { "wrong zlib checksum", test::pngWithChunkByte (png, "IDAT", idatLength - 1, 0x5A, true) },
        { "the interlaced data read as plain", test::pngWithChunkByte (interlaced, "IHDR", 12, 1, true) },
        { "plain data read as interlaced", test::pngWithChunkByte (png, "IHDR", 12, 1, true) },
        { "unknown critical chunk", test::pngWithChunk (png, "ABCD", { 1, 2, 3 }, "IDAT") },
        { "chunk type not letters", test::pngWithChunk (png, "a1cd", { 1 }, "IDAT") },
        { "a second header", test::pngWithChunk (png, "IHDR", Bytes (png.begin() + 16, png.begin() + 29), "IDAT") },
        { "palette image without its palette", test::pngWithoutChunk (palette, "PLTE") },
        { "palette of 2 bytes", test::pngWithChunk (test::pngWithoutChunk (palette, "PLTE"), "PLTE", { 1, 2 }, "IDAT") },
        { "palette in a grey image", test::pngWithChunk (make (kSound[3]), "PLTE", { 1, 2, 3 }, "IDAT") },
        { "no image data", test::pngWithoutChunk (png, "IDAT") },
        { "no end chunk", test::pngWithoutChunk (png, "IEND") },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (isIntactPng (c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_FALSE (isCheckedImage (c.bytes.data(), c.bytes.size())) << c.name;
    }
    // An unknown ancillary chunk is fine, and so are bytes after the end chunk.
    const auto withText = test::pngWithChunk (png, "tEXt", { 'a', 0, 'b' }, "IDAT");
    // The lower-case first letter of "tEXt" marks a chunk that a reader may skip; "ABCD" above
    // starts with a capital and so counts as critical.
    EXPECT_TRUE (isIntactPng (withText.data(), withText.size()));
    EXPECT_TRUE (isIntactPng (afterEnd.data(), afterEnd.size()));
}

TEST_F (ImageCheckTest, DamagedJpegsAreRefused)
{
    const auto jpeg = make (kSound[10]);
    ASSERT_TRUE (isSaneJpeg (jpeg.data(), jpeg.size()));
    // The edits below are made at the Huffman table (0xC4), the baseline frame (0xC0) and the
    // quantisation table (0xDB). Offset 0 belongs to the start marker, so a 0 here cannot be one
    // of these.
    ASSERT_NE (test::jpegMarkerAt (jpeg, 0xC4), 0u);
    ASSERT_NE (test::jpegMarkerAt (jpeg, 0xC0), 0u);
    ASSERT_NE (test::jpegMarkerAt (jpeg, 0xDB), 0u);

    // Indexes count from after the segment's length. In the frame header, 0 is the sample
    // precision, 1 and 2 the height and 5 the number of components; the first component's sampling
    // factors are at 7 and its quantisation table at 8.
    Bytes twelveBit = test::jpegWithByte (jpeg, 0xC0, 0, 12);
    Bytes noHeight = test::jpegWithByte (test::jpegWithByte (jpeg, 0xC0, 1, 0), 0xC0, 2, 0);
    Bytes fourComponents = test::jpegWithByte (jpeg, 0xC0, 5, 4);
    Bytes samplingZero = test::jpegWithByte (jpeg, 0xC0, 7, 0x00);
    Bytes samplingFive = test::jpegWithByte (jpeg, 0xC0, 7, 0x55);
    Bytes quantIndex = test::jpegWithByte (jpeg, 0xC0, 8, 7);
    // Index 1 is the number of one-bit codes. Just two such codes exist, so a count of 3 cannot
    // form a prefix code.
    Bytes huffmanOverfull = test::jpegWithByte (jpeg, 0xC4, 1, 3);  // three codes of one bit
    Bytes huffmanClass = test::jpegWithByte (jpeg, 0xC4, 0, 0x20);
    Bytes quantPrecision = test::jpegWithByte (jpeg, 0xDB, 0, 0x20);
    Bytes lossless = jpeg;
    // A marker is 0xFF followed by its code, so changing the byte at offset 1 turns the segment
    // into another type and leaves its contents alone.
    lossless[test::jpegMarkerAt (jpeg, 0xC0) + 1] = 0xC3;
    Bytes arithmetic = jpeg;
    arithmetic[test::jpegMarkerAt (jpeg, 0xC0) + 1] = 0xC9;
    Bytes unknownMarker = jpeg;
    unknownMarker[test::jpegMarkerAt (jpeg, 0xDB) + 1] = 0x02;
    Bytes shortLength = jpeg;
    // A segment's length counts its own two bytes, so 1 is less than the least possible; a reader
    // that subtracts 2 from it without a check would go below zero.
    shortLength[test::jpegMarkerAt (jpeg, 0xDB) + 2] = 0;
    shortLength[test::jpegMarkerAt (jpeg, 0xDB) + 3] = 1;
    Bytes pngInside = jpeg;
    // Begins at 2 to keep the start marker, so the data still opens like a JPEG and the fault lies
    // in what follows.
    for (std::size_t i = 2; i < 10; ++i)
        pngInside.at (i) = 0;

    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // The last two bytes are the end marker, so the cut by 2 removes exactly that, while the cut
    // by 40 also takes away image data.
    const Case cases[] = {
        { "start marker only", test::cutTo (jpeg, 3) },
        { "cut in the tables", test::cutTo (jpeg, test::jpegMarkerAt (jpeg, 0xC4) + 10) },
        { "cut in the image data", test::cutTo (jpeg, jpeg.size() - 40) },
        { "no end marker", test::cutTo (jpeg, jpeg.size() - 2) },
        { "12-bit samples", twelveBit },
        { "no height", noHeight },
        { "four components in a three-component frame", fourComponents },
        { "sampling factor 0", samplingZero },
        { "sampling factor 5", samplingFive },
        { "quantisation table 7", quantIndex },
        { "Huffman table that does not build", huffmanOverfull },
        { "Huffman table class 2", huffmanClass },
        { "quantisation precision 2", quantPrecision },
        { "lossless frame", lossless },
        { "arithmetic frame", arithmetic },
        { "unknown marker", unknownMarker },
        { "segment length 1", shortLength },
        { "zeros after the start", pngInside },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (isSaneJpeg (c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_FALSE (isCheckedImage (c.bytes.data(), c.bytes.size())) << c.name;
    }
}

TEST_F (ImageCheckTest, OtherBytesAreNoPicture)
{
    const auto gif = make (kSound[13]);
    const char text[] = "not a picture at all";
    // The text includes its terminating zero. The GIF is cut at 13 bytes, the signature plus the
    // screen descriptor, so it still opens like a GIF but has neither a colour table nor an image.
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        { "nothing", {} },
        { "text", Bytes (text, text + sizeof (text)) },
        { "a GIF cut after its header", test::cutTo (gif, 13) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (isCheckedImage (c.bytes.data(), c.bytes.size())) << c.name;
    // A null pointer with a size that is not zero must be refused before any byte is read.
    EXPECT_FALSE (isCheckedImage (nullptr, 100));
}

} // namespace
} // namespace tq
