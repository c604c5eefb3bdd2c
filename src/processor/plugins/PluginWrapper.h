#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq
{

// Which wrapper runs the shared code. JUCE's wrapper type covers the standalone and VST3 builds;
// the CLAP wrapper is our own and leaves JUCE's type undefined, so it announces itself here.
enum class WrapperKind
{
    standalone,
    vst3,
    clap,
    other
};

// Called by the CLAP wrapper on the main thread before it creates a processor, with the
// host's name from clap_host (may be null).
void markClapWrapper (const char* hostName);

// True once the CLAP wrapper has created a processor in this module.
bool isClapWrapper() noexcept;

// The wrapper that created the given processor.
WrapperKind wrapperKindOf (const juce::AudioProcessor& processor) noexcept;

// Whether the host is Bitwig Studio: under the CLAP wrapper from the host's own name, else
// from JUCE's host detection (worked out once per process).
bool isBitwigHost();

// Whether the host is Ardour, from JUCE's host detection (worked out once per process).
bool isArdourHost();

} // namespace tq
