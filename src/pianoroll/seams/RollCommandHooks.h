#pragma once

// Commands the roll's presses and menus reach that other parts of the program carry out (dialogs,
// transforms, the colour picker, solo, tuning snap, ...). One function per command; an empty one
// means the command is not available here: its menu item is disabled and a press that would start
// it passes on down the press chain.

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

struct RollCommandHooks
{
    // note ids a command works on, in selection order
    using NoteIds = std::vector<int>;

    // --- note and selection menus
    // (members added per command, each with a one-line comment)

    // --- pencil, point and curve presses

    // --- canvas presses before the tool dispatch
};

} // namespace tq
