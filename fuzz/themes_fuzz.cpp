// Feeds arbitrary bytes, as a saved theme file reads, to the theme reader. It may not crash,
// and a theme it reads is written and read again with the same name and colours.

#include "FuzzInput.h"
#include "pianoroll/design/ThemeLibrary.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

using tq::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > tq::fuzz::kMaxInputBytes)
        return 0;
    const auto theme = tq::ThemeLibrary::readThemeText (tq::fuzz::fileText (data, size), "fallback");
    if (theme.name.isEmpty())
        return 0;
    const auto again = tq::ThemeLibrary::readThemeText (tq::ThemeLibrary::toJson (theme), "other");
    check (again.name == theme.name);
    check (again.colours == theme.colours);
    return 0;
}
