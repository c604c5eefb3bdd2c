#pragma once

// Reads a film's frame rate and edit offset from the boxes of an MP4 / MOV / M4V file: only box
// headers and the hdlr, mdhd, stts and elst boxes of the first video track; no media is decoded.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tq
{

struct Mp4TrackInfo
{
    bool isVideo = false;
    std::uint32_t timescale = 0;
    std::uint32_t sampleDelta = 0;
    std::int64_t mediaTime = -1;
};

// Frames per second, 0 when unknown. When the file opens and offsetOut is given, it receives the
// first video track's edit offset in seconds (0 when none); a file that cannot be opened leaves
// it unchanged.
double probeMp4FrameRate (const juce::File& file, double* offsetOut);

// Whether the file starts as a film container does: MP4 / MOV boxes, Matroska or WebM, AVI,
// an MPEG stream, FLV, Ogg or ASF. False for a file that cannot be opened.
bool startsLikeFilm (const juce::File& file);

// The recursive walk over [start, end) of an open stream.
void walkMp4Boxes (juce::InputStream& in, std::int64_t start, std::int64_t end, int depth, double& fps,
                   Mp4TrackInfo* track, double* offsetOut);

} // namespace tq
