#pragma once

// Well-formed UTF-8 as the framework's strings need it: the framework's own check lets
// overlong forms, surrogates and code points past U+10FFFF through, and a string made from
// such bytes is counted and copied at different lengths.

#include <cstddef>

namespace tq
{

// True when the first `size` bytes (or, with size < 0, the bytes up to a NUL) are well-formed
// UTF-8 with no NUL inside.
inline bool isStrictUtf8 (const char* text, std::ptrdiff_t size)
{
    if (text == nullptr)
        return size <= 0;
    const auto* s = reinterpret_cast<const unsigned char*> (text);
    const bool toNul = size < 0;
    std::ptrdiff_t i = 0;
    const auto more = [&] (std::ptrdiff_t at) { return toNul ? s[at] != 0 : at < size; };
    while (more (i))
    {
        const unsigned c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int length = 0;
        unsigned code = 0, least = 0;
        if ((c & 0xe0) == 0xc0)
        {
            length = 2;
            code = c & 0x1f;
            least = 0x80;
        }
        else if ((c & 0xf0) == 0xe0)
        {
            length = 3;
            code = c & 0x0f;
            least = 0x800;
        }
        else if ((c & 0xf8) == 0xf0)
        {
            length = 4;
            code = c & 0x07;
            least = 0x10000;
        }
        else
            return false;
        for (int k = 1; k < length; ++k)
        {
            if (! more (i + k) || (s[i + k] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (s[i + k] & 0x3f);
        }
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

} // namespace tq
