#pragma once

// A time signature packed into one 32-bit integer: numerator in the upper, denominator in the
// lower 16 bits, so that it can travel between threads as one atomic value.

#include <cstdint>

namespace tq
{

struct TimeSignature
{
    int numerator = 4;
    int denominator = 4;
};

constexpr std::int32_t packTimeSignature(int numerator, int denominator) noexcept
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(numerator) << 16)
                                     | (static_cast<std::uint32_t>(denominator) & 0xFFFFu));
}

constexpr TimeSignature unpackTimeSignature(std::int32_t packed) noexcept
{
    const auto bits = static_cast<std::uint32_t>(packed);
    return {static_cast<int>(bits >> 16), static_cast<int>(bits & 0xFFFFu)};
}

// Numerator 1 to 32, denominator 1, 2, 4, 8, 16 or 32.
constexpr bool isValidTimeSignature(int numerator, int denominator) noexcept
{
    if (numerator < 1 || numerator > 32)
        return false;
    switch (denominator)
    {
        case 1: case 2: case 4: case 8: case 16: case 32: return true;
        default: return false;
    }
}

// Bar length in quarter notes.
constexpr double barLengthInQuarters(TimeSignature ts) noexcept
{
    return static_cast<double>(ts.numerator) * 4.0 / static_cast<double>(ts.denominator);
}

// Beat length in quarter notes.
constexpr double beatLengthInQuarters(TimeSignature ts) noexcept
{
    return 4.0 / static_cast<double>(ts.denominator);
}

}  // namespace tq
