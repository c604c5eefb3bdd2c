/*
 * Checks two lookups against tables of expected text: note number to flat or sharp name, and
 * accidental count to symbol.
 */
#include "model/NoteSpelling.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST(NoteSpelling, NamesEveryPitchClassBothWays)
{
    struct Case
    {
        int note;
        const char* flats;
        const char* sharps;
    };
    // Notes outside 0 to 11 reduce to a pitch class, negatives too: 61 - 60 = 1 and -11 + 12 = 1
    // both give Db or C#.
    const Case cases[] = {
        { 0, "C", "C" },   { 1, "Db", "C#" }, { 2, "D", "D" },   { 3, "Eb", "D#" },
        { 4, "E", "E" },   { 5, "F", "F" },   { 6, "Gb", "F#" }, { 7, "G", "G" },
        { 8, "Ab", "G#" }, { 9, "A", "A" },   { 10, "Bb", "A#" }, { 11, "B", "B" },
        { 61, "Db", "C#" }, { -1, "B", "B" }, { -11, "Db", "C#" }, { 127, "G", "G" },
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(spellNoteName(c.note, true), c.flats) << c.note;
        EXPECT_STREQ(spellNoteName(c.note, false), c.sharps) << c.note;
    }
}

TEST(NoteSpelling, AccidentalSymbols)
{
    // Past two either way the text is empty, just as for 0.
    const struct
    {
        int count;
        const char* text;
    } cases[] = { { -3, "" }, { -2, "bb" }, { -1, "b" }, { 0, "" }, { 1, "#" }, { 2, "x" }, { 3, "" } };
    for (const auto& c : cases)
        EXPECT_STREQ(accidentalSymbol(c.count), c.text) << c.count;
}

}  // namespace
}  // namespace tq
