/*
 * These tests check probeMp4FrameRate, which returns a film's frame rate and writes its edit
 * offset in seconds through a pointer. The first group of helpers assembles MP4 boxes as byte
 * strings, innermost first, so a case can hold exactly the boxes it needs, including malformed
 * ones. ProbeFile puts such a string on disk while it is probed. The last test takes real clips
 * made by ffmpeg instead and compares the probe's two results with what ffprobe reports for the
 * same file.
 */
#include "video/core/Mp4Probe.h"
#include "video/support/VideoTestClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tq
{
namespace
{

using Bytes = std::string;

// Big-endian, as MP4 stores its integers: the low n bytes of v, highest first, so be (1001, 4)
// gives 00 00 03 e9. Higher bytes are dropped, and n may be at most 8 or the shift would exceed
// the width of v.
Bytes be (std::uint64_t v, int n)
{
    Bytes b;
    for (int i = n - 1; i >= 0; --i)
        b.push_back (static_cast<char> ((v >> (8 * i)) & 0xff));
    return b;
}

// The size field counts its own 8 header bytes, so an empty body gives 8. The type must have
// exactly four characters, or everything after it shifts.
Bytes box (const char* type, const Bytes& body) { return be (8 + body.size(), 4) + type + body; }
// A 32-bit size of 1 announces that the real size follows the type as 64 bits, which makes the
// header 16 bytes long.
Bytes box64 (const char* type, const Bytes& body) { return be (1, 4) + type + be (16 + body.size(), 8) + body; }

Bytes hdlr (const char* handler) { return box ("hdlr", be (0, 4) + be (0, 4) + handler + Bytes (12, '\0')); }
// Version 1 widens the two dates and the duration to 64 bits, which moves the timescale from byte
// 12 of the body to byte 20.
Bytes mdhd (std::uint32_t timescale, int version = 0)
{
    if (version == 1)
        return box ("mdhd", be (0x01000000, 4) + be (0, 8) + be (0, 8) + be (timescale, 4) + be (0, 8) + be (0, 4));
    return box ("mdhd", be (0, 4) + be (0, 4) + be (0, 4) + be (timescale, 4) + be (0, 4) + be (0, 4));
}
// One run of 100 samples, each lasting delta units of the track's timescale, so the frame rate is
// timescale / delta: 12800 / 512 = 25.
Bytes stts (std::uint32_t delta) { return box ("stts", be (0, 4) + be (1, 4) + be (100, 4) + be (delta, 4)); }
Bytes sttsEmpty() { return box ("stts", be (0, 4) + be (0, 4)); }
// A single edit at normal speed (0x00010000 is 1.0 in 16.16 fixed point). The media time is in
// units of the track's timescale; -1 marks an empty edit and is written as all one bits.
Bytes elst (std::int64_t mediaTime, int version = 0)
{
    if (version == 1)
        return box ("edts", box ("elst", be (0x01000000, 4) + be (1, 4) + be (1000, 8)
                                             + be (static_cast<std::uint64_t> (mediaTime), 8) + be (0x00010000, 4)));
    return box ("edts", box ("elst", be (0, 4) + be (1, 4) + be (1000, 4)
                                         + be (static_cast<std::uint32_t> (mediaTime), 4) + be (0x00010000, 4)));
}
// The timescale given here governs both the stts delta and the media time in edts, so 1024 at
// 12800 means 0.08 s.
Bytes trak (const char* handler, std::uint32_t timescale, const Bytes& sttsBox, const Bytes& edts = {}, int mdhdVersion = 0)
{
    return box ("trak", edts + box ("mdia", mdhd (timescale, mdhdVersion) + hdlr (handler)
                                                + box ("minf", box ("stbl", sttsBox))));
}
Bytes ftyp() { return box ("ftyp", Bytes ("isom") + be (512, 4) + "isomiso2avc1mp41"); }

struct ProbeFile
{
    juce::File file;
    explicit ProbeFile (const Bytes& bytes)
        : file (juce::File::createTempFile (".mp4"))
    {
        file.replaceWithData (bytes.data(), bytes.size());
    }
    ~ProbeFile() { file.deleteFile(); }
};

// Adds depth only. In a trak the stts already lies inside trak, mdia, minf and stbl, so nested (4,
// ...) puts it inside 8 boxes and nested (5, ...) inside 9, one on each side of the limit.
Bytes nested (int levels, const Bytes& inner)
{
    Bytes b = inner;
    for (int i = 0; i < levels; ++i)
        b = box ("moov", b);
    return b;
}

TEST (Mp4Probe, BoxFilesGiveTheFirstVideoTracksRateAndOffset)
{
    struct Case
    {
        const char* name;
        Bytes file;
        double fps, offset;
    };
    const Bytes bigMdat = box64 ("mdat", Bytes (70000, '\0'));
    // The malformed cases pin down how the walk ends. A size of 4 is less than a header, so the
    // intact moov after it must not be reached. A moov claiming 0x7fffffff bytes is still read up
    // to the end of the file. The cut at 60 bytes falls just after mdhd, 4 bytes into hdlr, so
    // neither the handler nor stts is there. The near-maximum 64-bit size would wrap round if
    // simply added to a position.
    const std::vector<Case> cases = {
        { "30000 / 1001", ftyp() + box ("moov", trak ("vide", 30000, stts (1001))), 30000.0 / 1001.0, 0.0 },
        { "moov after a 64-bit media box", ftyp() + bigMdat + box ("moov", trak ("vide", 12800, stts (512))), 25.0, 0.0 },
        { "audio track first is ignored",
          box ("moov", trak ("soun", 44100, stts (1024), elst (2048)) + trak ("vide", 24, stts (1))), 24.0, 0.0 },
        { "a video track without stts gives way to the next",
          box ("moov", trak ("vide", 600, sttsEmpty(), elst (300)) + trak ("vide", 50, stts (1), elst (25))), 50.0, 0.5 },
        { "empty edit: offset 0", box ("moov", trak ("vide", 12800, stts (512), elst (-1))), 25.0, 0.0 },
        { "media time 1024 at 12800", box ("moov", trak ("vide", 12800, stts (512), elst (1024))), 25.0, 0.08 },
        { "version 1 mdhd and elst", box ("moov", trak ("vide", 90000, stts (3750), elst (9000, 1), 1)), 24.0, 0.1 },
        { "stts deeper than 8 levels is ignored", nested (5, trak ("vide", 25, stts (1))), 0.0, 0.0 },
        { "stts 8 levels deep is read", nested (4, trak ("vide", 25, stts (1))), 25.0, 0.0 },
        { "a box smaller than its header ends the walk", be (4, 4) + "moov" + box ("moov", trak ("vide", 25, stts (1))), 0.0, 0.0 },
        { "a truncated moov", box ("moov", trak ("vide", 25, stts (1))).substr (0, 60), 0.0, 0.0 },
        { "a text file named .mp4", Bytes ("this is not a film at all, only some words\n"), 0.0, 0.0 },
        { "a size running past the file", be (0x7fffffff, 4) + "moov" + trak ("vide", 25, stts (1)), 25.0, 0.0 },
        { "a 64-bit size near the maximum", be (1, 4) + "mdat" + be (0xffffffffffffff00ull, 8) + box ("moov", trak ("vide", 25, stts (1))), 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProbeFile f (c.file);
        // A value no case expects, so the comparison with 0 also proves that the probe writes the
        // offset when it can read a file but finds no rate.
        double offset = -7.0;
        EXPECT_NEAR (probeMp4FrameRate (f.file, &offset), c.fps, 1e-9);
        EXPECT_NEAR (offset, c.offset, 1e-12);
    }
}

// Unlike a readable file without a video track, a path that can't be read as a file, here a
// missing one and then a directory, must give 0 and leave the caller's offset as it was.
TEST (Mp4Probe, AMissingFileLeavesTheOffsetAlone)
{
    double offset = 3.25;
    EXPECT_EQ (probeMp4FrameRate (juce::File ("/nonexistent/tq/film.mp4"), &offset), 0.0);
    EXPECT_EQ (offset, 3.25);
    EXPECT_EQ (probeMp4FrameRate (juce::File::getSpecialLocation (juce::File::tempDirectory), &offset), 0.0);
    EXPECT_EQ (offset, 3.25);
}

// The frame rate and edit offset that ffprobe reports for a file.
struct FfprobeAnswer
{
    double fps = 0, offset = 0;
};

// Turns "30000/1001" into 29.97. Text without a slash has an empty denominator, which reads as 0
// and gives 0, as does "0/0".
double ratio (const juce::String& r)
{
    const double num = r.upToFirstOccurrenceOf ("/", false, false).getDoubleValue();
    const double den = r.fromFirstOccurrenceOf ("/", false, false).getDoubleValue();
    return den != 0 ? num / den : 0;
}

// Takes two runs: the first prints the rate and time base as key=value lines, the second supplies
// the edit, which is found only in the log. Anything not found stays 0.
FfprobeAnswer ffprobe (const juce::File& f)
{
    FfprobeAnswer a;
    const auto stream = videotest::runTool ({ "ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                              "stream=r_frame_rate,time_base", "-of", "default=nw=1", f.getFullPathName() });
    juce::StringArray lines;
    lines.addLines (stream);
    double timeBase = 0;
    for (auto& l : lines)
    {
        if (l.startsWith ("r_frame_rate="))
            a.fps = ratio (l.fromFirstOccurrenceOf ("=", false, false));
        if (l.startsWith ("time_base="))
            timeBase = ratio (l.fromFirstOccurrenceOf ("=", false, false));
    }
    // The demuxer's debug log names the first edit of each track: "duration=.. time=.. rate=..".
    juce::ChildProcess p;
    p.start (juce::StringArray { "ffprobe", "-v", "trace", "-select_streams", "v:0", f.getFullPathName() },
             juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut);
    juce::StringArray log;
    // Reading comes before waiting because the trace log is long: a child blocked on a full pipe
    // would never exit.
    log.addLines (p.readAllProcessOutput());
    p.waitForProcessToFinish (60000);
    for (auto& l : log)
        if (l.contains ("duration=") && l.contains (" time=") && l.contains ("rate="))
        {
            const auto t = l.fromFirstOccurrenceOf (" time=", false, false).upToFirstOccurrenceOf (" ", false, false);
            // The log gives the time in time base units, hence the product. An empty edit's -1
            // becomes 0, matching what the probe is expected to report for it.
            a.offset = std::max (0.0, t.getDoubleValue() * timeBase);
            break;  // the first track in the file is the video
        }
    return a;
}

TEST (Mp4Probe, AgreesWithFfprobeOnClipsMadeByFfmpeg)
{
    struct Case
    {
        const char* name;
        juce::StringArray args;
    };
    const std::vector<Case> cases = {
        { "ntsc24.mp4", { "-f", "lavfi", "-i", "testsrc=s=64x48:r=24000/1001:d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p" } },
        { "pal25bframes.mov", { "-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=1", "-c:v", "libx264", "-bf", "2", "-pix_fmt", "yuv420p" } },
        { "ntsc30mpeg4.m4v", { "-f", "lavfi", "-i", "testsrc=s=64x48:r=30000/1001:d=1", "-c:v", "mpeg4", "-f", "mp4" } },
        { "late60.mp4", { "-f", "lavfi", "-i", "testsrc=s=64x48:r=60:d=1", "-c:v", "libx264", "-bf", "3", "-pix_fmt", "yuv420p",
                          "-movflags", "+faststart" } },
    };
    // Counts clips with a non-zero offset. Without it the offset comparison could pass on nothing
    // but zeros.
    int withOffset = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto f = videotest::makeClip (c.name, c.args);
        ASSERT_TRUE (f.existsAsFile());
        const auto expected = ffprobe (f);
        // If ffprobe failed to run, its rate would be 0 and a probe that also found nothing would
        // seem to agree.
        ASSERT_GT (expected.fps, 0.0);
        double offset = -1;
        EXPECT_NEAR (probeMp4FrameRate (f, &offset), expected.fps, 1e-6);
        EXPECT_NEAR (offset, expected.offset, 1e-9);
        withOffset += expected.offset > 0 ? 1 : 0;
    }
    EXPECT_GT (withOffset, 0) << "no clip carried an edit offset";
}

} // namespace
} // namespace tq
