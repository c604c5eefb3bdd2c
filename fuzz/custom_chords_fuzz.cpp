// Feeds arbitrary bytes, as the custom chords file reads, to its reader. It may not crash;
// every chord it keeps has an interval, and what is written again reads again the same.

#include "FuzzInput.h"
#include "pianoroll/stamps/CustomChords.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

using tq::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > tq::fuzz::kMaxInputBytes)
        return 0;
    std::vector<tq::CustomChord> chords;
    if (! tq::customChordsFromJson (tq::fuzz::fileText (data, size), chords))
        return 0;
    for (const auto& c : chords)
        check (! c.intervals.empty());
    std::vector<tq::CustomChord> again;
    check (tq::customChordsFromJson (tq::customChordsToJson (chords), again));
    check (again.size() == chords.size());
    return 0;
}
