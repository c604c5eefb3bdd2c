#pragma once

// The sketch's state bytes without joining them in memory, for writing them straight to a file,
// and its notes digest worked out ahead.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace tq
{

class TonquillAudioProcessor;

// Takes bytes at an offset; false when they could not be taken.
using StateBytesWriter = std::function<bool(std::size_t offset, const char* data, std::size_t size)>;

// The bytes getStateInformation gives, handed to `write` in the pieces they are made in, each
// byte once: in order from offset 0, but for the pieces up to the notes digest when it is
// worked out while the rest is written, which come last. False as soon as `write` returns false.
bool writeStateInPieces(TonquillAudioProcessor& processor, const StateBytesWriter& write);

// Starts working out the notes digest the next state needs on a thread of its own, as after a
// load, so that the first save does not wait for it; the state takes it only while the notes,
// the bound pattern and the document details are what they were.
void startNotesDigestAhead(TonquillAudioProcessor& processor);
// Lets go of that work, waiting for it to end (as the processor goes).
void dropNotesDigestAhead(const TonquillAudioProcessor& processor);

// While it lives, the states this thread builds are named ("displayName") after `file`: a Save
// As names the sketch after the file it writes, which the sketch adopts only once it is written.
class ScopedSketchName
{
public:
    explicit ScopedSketchName(const juce::File& file);
    ~ScopedSketchName();
    ScopedSketchName(const ScopedSketchName&) = delete;
    ScopedSketchName& operator=(const ScopedSketchName&) = delete;

private:
    const juce::File name;
    const juce::File* const previous;
};

}  // namespace tq
