// Feeds arbitrary bytes to the checks that outside pictures pass before any decoder sees them
// (the input is copied into a buffer of exactly its size, so any read past it is caught).

#include "files/ImageCheck.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes (data, data + size);
    const bool png = tq::isIntactPng (bytes.data(), bytes.size());
    const bool jpeg = tq::isSaneJpeg (bytes.data(), bytes.size());
    const bool any = tq::isCheckedImage (bytes.data(), bytes.size());
    if ((png && jpeg) || ((png || jpeg) && ! any))
        __builtin_trap();
    return 0;
}
