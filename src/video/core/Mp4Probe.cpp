/*
 * Finds a film's frame rate by walking the nested boxes of an MP4 file, and tells film containers
 * from other files by their first bytes. probeMp4FrameRate opens the file and starts walkMp4Boxes
 * at depth 0; the walk recurses into container boxes, gives each trak a fresh Mp4TrackInfo and
 * lets readLeaf fill it from the boxes inside. The shared fps reference is both result and stop
 * signal: once it is above zero, each level of the recursion ends.
 */
#include "video/core/Mp4Probe.h"

#include "video/core/VideoFiles.h"

#include <algorithm>
#include <initializer_list>

namespace tq
{

namespace
{
// Big-endian reads; bytes past the end of the stream read as zeros.
std::uint64_t readBig (juce::InputStream& in, int bytes)
{
    std::uint8_t b[8] = {};
    in.read (b, bytes);
    std::uint64_t v = 0;
    // Each byte goes in below the earlier ones: 00 00 03 E9 gives 1001. At most 8 bytes fit the
    // buffer and the result.
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | b[i];
    return v;
}

std::uint32_t read32 (juce::InputStream& in) { return static_cast<std::uint32_t> (readBig (in, 4)); }

bool isType (const char* t, const char* name) { return std::memcmp (t, name, 4) == 0; }

void readLeaf (juce::InputStream& in, const char* type, std::int64_t body, Mp4TrackInfo& track)
{
    in.setPosition (body);
    if (isType (type, "hdlr"))
    {
        readBig (in, 8);
        char handler[4] = {};
        in.read (handler, 4);
        if (isType (handler, "vide"))
            track.isVideo = true;
    }
    else if (isType (type, "mdhd"))
    {
        const auto version = readBig (in, 1);
        // Version 1 stores two 8-byte times after the 4 bytes of version and flags (4 + 16 = 20);
        // version 0 stores two 4-byte ones (4 + 8 = 12).
        in.setPosition (body + (version == 1 ? 20 : 12));
        track.timescale = read32 (in);
    }
    else if (isType (type, "stts"))
    {
        readBig (in, 4);
        if (read32 (in) != 0)
        {
            // Skips the first entry's sample count and takes its sample duration; later entries
            // are not read, so a film with a varying rate is judged by its first run.
            read32 (in);
            track.sampleDelta = read32 (in);
        }
    }
    else if (isType (type, "elst"))
    {
        const auto version = readBig (in, 1);
        readBig (in, 3);
        if (read32 (in) != 0)
        {
            if (version == 1)
            {
                readBig (in, 8);
                track.mediaTime = static_cast<std::int64_t> (readBig (in, 8));
            }
            else
            {
                read32 (in);
                // The signed cast turns an empty edit's 0xFFFFFFFF into -1, which the offset test
                // in walkMp4Boxes then passes over.
                track.mediaTime = static_cast<std::int32_t> (read32 (in));
            }
        }
    }
}
} // namespace

void walkMp4Boxes (juce::InputStream& in, std::int64_t start, std::int64_t end, int depth, double& fps,
                   Mp4TrackInfo* track, double* offsetOut)
{
    // Bounds the recursion on deeply nested input, and asks for room for at least one 8-byte
    // header.
    if (depth > 8 || start + 8 > end)
        return;
    while (fps <= 0.0)
    {
        in.setPosition (start);
        std::uint64_t size = read32 (in);
        char type[4] = {};
        in.read (type, 4);
        std::int64_t header = 8;
        if (size == 1)
        {
            size = readBig (in, 8);
            header = 16;
        }
        else if (size == 0)
        {
            size = static_cast<std::uint64_t> (end - start);
        }
        // A size smaller than its own header would put the children's start past the box's end,
        // and a size of 0 here would never advance.
        if (size < static_cast<std::uint64_t> (header))
            return;
        // A size past the parent's end is cut to it (and ends this level below).
        const auto room = static_cast<std::uint64_t> (end - start);
        const bool overruns = size > room;
        // end + 1 makes the exit test below succeed and keeps a huge 64-bit size out of the signed
        // addition.
        const std::int64_t boxEnd = overruns ? end + 1 : start + static_cast<std::int64_t> (size);
        const std::int64_t childStart = start + header;
        const std::int64_t childEnd = std::min (end, boxEnd);

        if (isType (type, "moov") || isType (type, "mdia") || isType (type, "minf") || isType (type, "stbl")
            || isType (type, "edts"))
        {
            walkMp4Boxes (in, childStart, childEnd, depth + 1, fps, track, offsetOut);
        }
        else if (isType (type, "trak"))
        {
            Mp4TrackInfo t;
            walkMp4Boxes (in, childStart, childEnd, depth + 1, fps, &t, offsetOut);
            // A track that is not video or lacks its timing leaves fps at 0, so the walk goes on
            // to the next trak.
            if (fps <= 0.0 && t.isVideo && t.timescale != 0 && t.sampleDelta != 0)
            {
                // A timescale of 24000 with a delta of 1001 gives 23.976 frames per second; a
                // media time of 2002 would then be an offset of 0.083 s.
                fps = static_cast<double> (t.timescale) / static_cast<double> (t.sampleDelta);
                if (offsetOut != nullptr && t.mediaTime > 0)
                    *offsetOut = static_cast<double> (t.mediaTime) / static_cast<double> (t.timescale);
            }
        }
        else if (track != nullptr)
        {
            readLeaf (in, type, childStart, *track);
        }

        if (boxEnd <= start || boxEnd + 8 > end)
            return;
        start = boxEnd;
    }
}

double probeMp4FrameRate (const juce::File& file, double* offsetOut)
{
    if (! isOpenableVideoFile (file.getFullPathName()))
        return 0.0;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return 0.0;
    double fps = 0.0;
    double offset = 0.0;
    walkMp4Boxes (in, 0, in.getTotalLength(), 0, fps, nullptr, &offset);
    if (offsetOut != nullptr)
        *offsetOut = offset;
    return fps;
}

bool startsLikeFilm (const juce::File& file)
{
    juce::FileInputStream in (file);
    std::uint8_t b[12] = {};
    // Fewer than 8 bytes cannot hold a box header; a file of 8 to 11 bytes leaves the rest of b at
    // zero.
    if (! in.openedOk() || in.read (b, sizeof (b)) < 8)
        return false;
    // A negative entry accepts whatever byte stands there, as for the four size bytes inside the
    // AVI signature.
    const auto starts = [&b] (std::initializer_list<int> bytes) {
        int i = 0;
        for (const int x : bytes)
            if (x >= 0 && b[i++] != x)
                return false;
            else if (x < 0)
                ++i;
        return true;
    };
    // A box: a size of 0 (to the end), 1 (64-bit size follows) or at least its header, and a
    // type of four printable characters.
    const std::uint32_t size = (std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | b[3];
    // The bytes 00 00 00 18 followed by "ftyp" give a size of 24 and pass.
    const bool box = (size == 0 || size == 1 || size >= 8)
                     && std::all_of (b + 4, b + 8, [] (std::uint8_t c) { return c >= 0x20 && c < 0x7f; });
    return box || starts ({ 0x1A, 0x45, 0xDF, 0xA3 })                                  // Matroska, WebM
           || starts ({ 'R', 'I', 'F', 'F', -1, -1, -1, -1, 'A', 'V', 'I', ' ' })       // AVI
           || starts ({ 0, 0, 1, 0xBA }) || starts ({ 0, 0, 1, 0xB3 }) || b[0] == 0x47  // MPEG program, video, transport
           || starts ({ 'F', 'L', 'V' }) || starts ({ 'O', 'g', 'g', 'S' })
           || starts ({ 0x30, 0x26, 0xB2, 0x75 });                                      // ASF
}

} // namespace tq
