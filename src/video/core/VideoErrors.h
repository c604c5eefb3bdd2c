/*
 * Turns the codes 1 to 4, which MpvPlayer::errorCodeFor assigns to known failures, into full
 * sentences.
 */
#pragma once

// The user texts of the engine's media error codes.

#include <juce_core/juce_core.h>

namespace tq
{

inline juce::String videoMediaErrorText (int code)
{
    switch (code)
    {
        case 1: return "Loading was aborted.";
        case 2: return "The file could not be read.";
        case 3: return "This video could not be decoded - its codec is missing from the system's FFmpeg libraries. "
                       "Export the clip as H.264.";
        case 4: return "This format cannot be played. H.264 MP4 / MOV always works; HEVC and ProRes need FFmpeg "
                       "libraries built with their decoders.";
        // Raw mpv error numbers that errorCodeFor passes through end here, so -12 reads "Video
        // error -12".
        default: return "Video error " + juce::String (code);
    }
}

} // namespace tq
