/*
 * Checks the titles, patterns and start folder of the MIDI choosers, and that blank patterns turn
 * into "*".
 */
#include "app/FileChoosers.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST(FileChoosers, MidiChoosersAndBlankPatterns)
{
    const juce::File start = juce::File::getSpecialLocation(juce::File::tempDirectory);
    const auto import = importMidiChooserSpec(start);
    EXPECT_EQ(import.title, "Import MIDI / MPE File");
    EXPECT_EQ(import.patterns, "*.mid;*.midi;*.mpe");
    EXPECT_EQ(import.start, start);
    const auto merge = mergeMidiChooserSpec(start);
    EXPECT_EQ(merge.title, "Merge MIDI / MPE File");
    EXPECT_EQ(merge.patterns, import.patterns);

    // Whitespace counts as blank, so a space and a tab also give "*", while a real pattern passes
    // through unchanged.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = { { "", "*" }, { "  \t", "*" }, { "*.tqt", "*.tqt" } };
    for (const auto& c : cases)
        EXPECT_EQ(chooserPatterns(c.in), c.out) << "'" << c.in << "'";

    // The choosers are only built, never launched, so no dialog opens.
    EXPECT_NE(makeImportMidiChooser(start), nullptr);
    EXPECT_NE(makeFileChooser("Open", start, " "), nullptr);
}

}  // namespace
}  // namespace tq
