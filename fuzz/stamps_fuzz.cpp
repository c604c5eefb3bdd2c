// Feeds arbitrary bytes, as a stamp file reads, to the stamp reader, then draws its thumbnail.
// Neither may crash; a stamp it reads is written and read again with the same notes.

#include "FuzzInput.h"
#include "pianoroll/stamps/Stamp.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

using tq::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > tq::fuzz::kMaxInputBytes)
        return 0;
    auto stamp = tq::stampFromJson (tq::fuzz::fileText (data, size), "fallback");
    if (stamp.notes.empty())
        return 0;
    stamp.renderThumbnail (64, 32);
    const auto again = tq::stampFromJson (tq::stampToJson (stamp), "other");
    check (again.notes.size() == stamp.notes.size());
    return 0;
}
