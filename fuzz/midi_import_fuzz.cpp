// Feeds arbitrary bytes to the MIDI file reader and, when they parse, converts them into notes.
// Neither may crash or read past the input.

#include "files/MidiImport.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    juce::MemoryInputStream in(data, size, false);
    const auto read = tq::readMidiFileInSeconds(in);
    if (!read)
        return 0;
    const auto result = tq::importNotesFromMidi(read->file, read->bpm);
    for (const auto& n : result.notes)
        if (!(n.len > 0.0) || n.vel < 1 || n.vel > 127)
            __builtin_trap();
    return 0;
}
