#pragma once

// Opening an outside audio file for decoding with the framework's basic formats. A header is
// outside input: frames wider than any file of ours holds are refused (the framework's readers
// never finish reading such frames), as are samples of widths the readers do not decode, and the
// length is cut to what the file can hold, so a short file never decodes as a long one.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tq
{

// Files with more channels are refused.
inline constexpr int kMaxAudioFileChannels = 64;
// The widest frame the framework's uncompressed readers can read, in bytes.
inline constexpr int kMaxAudioFileFrameBytes = 5760;
// A compressed file holds at most this many frames per byte of the file (long silence in FLAC or
// Ogg Vorbis at the usual block sizes stays below it).
inline constexpr juce::int64 kMaxFramesPerCompressedByte = 2048;
// Rates outside this range are no audio a file of ours holds: a tiny rate would stretch a few
// frames over minutes of output.
inline constexpr double kMinAudioFileRate = 4000.0, kMaxAudioFileRate = 1536000.0;

// The frames a file of `fileBytes` can hold when the reader says `reported`: for WAV and AIFF
// the bytes over the frame size, for compressed formats a bound per byte.
juce::int64 audioFramesTheFileHolds (const juce::AudioFormatReader& reader, juce::int64 fileBytes, juce::int64 reported) noexcept;

// A reader for the file with `lengthInSamples` cut to what the file holds; null with a reason in
// `cause` when no format reads it or its header describes frames or a rate no file of ours holds.
std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (const juce::File& file, juce::String& cause);

} // namespace tq
