/*
 * Holds three computer keyboard layouts as tables built at compile time and finds the semitone a
 * key plays by scanning the rows of the chosen one. Drawing code and key handling can share the
 * same cells, since each carries its label, semitone and colour.
 */
#include "ui/ComputerKeyLayouts.h"

#include <cstddef>

namespace tq
{
namespace
{

constexpr ComputerKeyCell none {};
constexpr ComputerKeyCell black (char c, int semitone) { return { c, semitone, true }; }
constexpr ComputerKeyCell white (char c, int semitone) { return { c, semitone, false }; }

constexpr ComputerKeyRow upperBlack { none, black ('2', 13), black ('3', 15), none, black ('5', 18),
                                      black ('6', 20), black ('7', 22), none, black ('9', 25), black ('0', 27) };

// The parameters are the keys that differ between layouts, each named after its place in the first
// one. The lower rows reach semitone 16 and the upper ones start at 12, so some semitones have two
// keys.
constexpr ComputerKeyLayout makeLayout (char q, char w, char y, char lowZ, char m, char comma, char stop, char slash,
                                        char semicolon)
{
    return { upperBlack,
             ComputerKeyRow { white (q, 12), white (w, 14), white ('E', 16), white ('R', 17), white ('T', 19), white (y, 21),
                              white ('U', 23), white ('I', 24), white ('O', 26), white ('P', 28) },
             ComputerKeyRow { black ('S', 1), black ('D', 3), none, black ('G', 6), black ('H', 8), black ('J', 10), none,
                              black ('L', 13), black (semicolon, 15), none },
             ComputerKeyRow { white (lowZ, 0), white ('X', 2), white ('C', 4), white ('V', 5), white ('B', 7), white ('N', 9),
                              white (m, 11), white (comma, 12), white (stop, 14), white (slash, 16) } };
}

// The order is the layout number that getComputerKeyLayout takes.
constexpr std::array<ComputerKeyLayout, 3> kLayouts {
    makeLayout ('Q', 'W', 'Y', 'Z', 'M', ',', '.', '/', ';'),
    makeLayout ('A', 'Z', 'Y', 'W', ',', ';', ':', '!', 'M'),
    makeLayout ('Q', 'W', 'Z', 'Y', 'M', ',', '.', '/', ';'),
};

} // namespace

const ComputerKeyLayout& getComputerKeyLayout (int layout)
{
    // An unknown number falls back to layout 0, so the index stays in range.
    return kLayouts[static_cast<std::size_t> (layout == 1 || layout == 2 ? layout : 0)];
}

int computerKeySemitone (int layout, int keyCode)
{
    // Labels are capitals, so 'm' is looked up as 'M': 11 in layout 0, 15 in layout 1.
    if (keyCode >= 'a' && keyCode <= 'z')
        keyCode -= 'a' - 'A';
    for (const auto& row : getComputerKeyLayout (layout))
        for (const auto& cell : row)
            if (cell.semitone >= 0 && cell.label == keyCode)
                return cell.semitone;
    return -1;
}

} // namespace tq
