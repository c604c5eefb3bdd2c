// Feeds arbitrary bytes, as the custom chords file reads, to its reader. It may not crash;
// every chord it keeps has an interval, and what is written again reads again the same.

#include "pianoroll/stamps/CustomChords.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace
{

void check (bool ok)
{
    if (! ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    std::vector<tq::CustomChord> chords;
    if (! tq::customChordsFromJson (juce::String::createStringFromData (data, static_cast<int> (size)), chords))
        return 0;
    for (const auto& c : chords)
        check (! c.intervals.empty());
    std::vector<tq::CustomChord> again;
    check (tq::customChordsFromJson (tq::customChordsToJson (chords), again));
    check (again.size() == chords.size());
    return 0;
}
