#pragma once

// Note names as musicians write them: a letter and one accidental.

namespace tq
{

// "bb", "b", "", "#" or "x" for -2..2; empty for any other count.
const char* accidentalSymbol(int accidental) noexcept;

// The pitch class of `note` (any integer) as a letter and an accidental: black keys as the
// flat of the white key above with `useFlats`, else as the sharp of the one below.
const char* spellNoteName(int note, bool useFlats) noexcept;

}  // namespace tq
