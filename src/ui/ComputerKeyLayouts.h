#pragma once

// The computer keyboard's note layouts (QWERTY, AZERTY, QWERTZ) as one table that the roll
// plays from and the Computer Keyboard panel draws: four rows of ten cells, top to bottom the
// upper black and white rows and the lower black and white rows. A cell's key code is the code
// of its label character (upper case for letters).

#include <array>

namespace tq
{

struct ComputerKeyCell
{
    char label = ' ';    // ' ': no key in this cell
    int semitone = -1;   // above the octave's C; -1: no key
    bool blackRow = false;
};

using ComputerKeyRow = std::array<ComputerKeyCell, 10>;
using ComputerKeyLayout = std::array<ComputerKeyRow, 4>;

// Layout 0 QWERTY, 1 AZERTY, 2 QWERTZ; other values read as QWERTY.
const ComputerKeyLayout& getComputerKeyLayout (int layout);

// The semitone a key plays in the layout (letters in either case), -1 when it plays none.
int computerKeySemitone (int layout, int keyCode);

} // namespace tq
