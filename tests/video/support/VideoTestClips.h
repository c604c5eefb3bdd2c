#pragma once

// Test films and tones made on the spot with the ffmpeg and sox command-line tools, kept in one
// temporary folder per test process.

#include <juce_core/juce_core.h>

namespace tq::videotest
{

juce::File clipFolder();
// Runs a program (no shell) and returns its standard output; empty with ok false on failure.
juce::String runTool (const juce::StringArray& args, bool* ok = nullptr);
// Makes name in the clip folder by running ffmpeg with the arguments before the output path.
juce::File makeClip (const juce::String& name, const juce::StringArray& ffmpegArgs);

// 2 s of H.264 at 25 fps, 25-frame GOPs, lossless, the luma of frame N being 16 + 4 N.
juce::File lumaClip();
// The RGB value that a frame of lumaClip shows (limited-range luma to full-range RGB).
int lumaClipValue (int frame);
// The frame of lumaClip that a grey value belongs to, -1 when none is near.
int lumaClipFrameOf (int grey);

} // namespace tq::videotest
