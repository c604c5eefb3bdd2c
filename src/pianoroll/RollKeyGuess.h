#pragma once

// The key of a sketch guessed from its notes (Krumhansl-Schmuckler): each pitch class weighed
// by the beats it sounds, correlated with the major and minor key profiles on every tonic.

#include "model/NoteData.h"

#include <optional>

namespace tq
{

struct KeyGuess
{
    int root = 0;        // 0..11
    int scale = 0;       // 0 major, 1 natural minor (scale table indices)
    bool flats = false;  // the key is spelled with flats
};

// Nothing when no note that is not a ghost has a positive length.
std::optional<KeyGuess> guessKeyFromNotes (const NoteList& notes);

} // namespace tq
