/*
 * Checks how Scala scale text becomes a Tuning, along two paths: files on disk through
 * Tuning::fromScalaFile and text in memory through Tuning::parseScala. A ScalaReport handed along
 * carries the problem text, the skipped lines and the refusal flag, so a test can tell why a scale
 * came out empty. Expected degrees are cents above the root: the root is added as degree 0, and
 * the last pitch line read is the period, not a degree. The closing tests cover the step from raw
 * bytes to text, which is taken as UTF-8 or, failing that, as Latin-1.
 */
#include "support/HostileInput.h"
#include "support/SpecialFiles.h"
#include "support/TestSupport.h"
#include "tuning/ScalaReport.h"
#include "tuning/Tuning.h"
#include "tuning/TuningLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tq
{
namespace
{

// Works expected values out from the ratio itself, apart from the importer's own conversion: 3/2
// gives 1200 * log2 (1.5) = 701.955.
double cents (double ratio)
{
    return 1200.0 * std::log2 (ratio);
}

// Fixes the fallback name to a known word, so a test can see when a blank description made the
// parser use it.
Tuning parse (const char* text, ScalaReport* report = nullptr)
{
    return Tuning::parseScala (juce::String::fromUTF8 (text), "fallback", "/scales/x.scl", report);
}

void expectDegrees (const Tuning& t, const std::vector<double>& expected, double tolerance = 1e-6)
{
    // Stops before the loop indexes past a short scale. ASSERT leaves only this helper, so the
    // calling test still runs on.
    ASSERT_EQ (t.scaleCents.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (t.scaleCents[i], expected[i], tolerance) << "degree " << i;
    // The interval count includes the root but not the period, so it equals the number of degrees.
    EXPECT_EQ (t.numIntervals, static_cast<int> (expected.size()));
}

TEST (ScalaFiles, JustChromaticScaleInRatios)
{
    const auto file = test::testDataFile ("tuning/just_chromatic.scl");
    ScalaReport report;
    const auto t = Tuning::fromScalaFile (file, &report);
    EXPECT_FALSE (report.hasProblem());
    EXPECT_TRUE (report.skippedLines.isEmpty());
    EXPECT_EQ (t.name, "5-limit just chromatic scale on C");
    EXPECT_EQ (t.category, "Custom");
    EXPECT_TRUE (t.rootDependent);
    EXPECT_FALSE (t.isBuiltIn);
    EXPECT_EQ (t.sourcePath, file.getFullPathName());
    // An imported scale keeps its pitches in scaleCents alone; the offsets from equal temperament
    // stay empty.
    EXPECT_TRUE (t.centOffsets.empty());
    EXPECT_TRUE (t.degreeNames.isEmpty());
    // -1 means that no middle note is mapped; 0 could not serve, being a MIDI note itself.
    EXPECT_EQ (t.kbmMiddleNote, -1);
    expectDegrees (t, { 0, cents (16.0 / 15), cents (9.0 / 8), cents (6.0 / 5), cents (5.0 / 4), cents (4.0 / 3),
                        cents (45.0 / 32), cents (3.0 / 2), cents (8.0 / 5), cents (5.0 / 3), cents (9.0 / 5),
                        cents (15.0 / 8) });
    EXPECT_NEAR (t.periodCents, 1200.0, 1e-9);
    // Its degrees lie on named ratios, so it can label pitches.
    EXPECT_TRUE (t.canLabelWithRatios());
}

TEST (ScalaFiles, GamelanScaleWithCentsWordsAndAStretchedPeriod)
{
    const auto t = Tuning::fromScalaFile (test::testDataFile ("tuning/slendro_stretched.scl"));
    EXPECT_EQ (t.name, "Slendro as measured on one village set, stretched octave");
    expectDegrees (t, { 0, 231, 474, 717, 955 });
    // The period comes from the file and is not rounded to an octave. The snap below tells the two
    // apart: a period of 1200 would put degree 1 at 1431, not 1437.
    EXPECT_DOUBLE_EQ (t.periodCents, 1206.0);
    // Repeats at its own period: one period above the root, degree 1 lies 1206 + 231 up.
    EXPECT_DOUBLE_EQ (t.snapCents (1430.0), 1437.0);
}

TEST (ScalaFiles, EqualDivisionInCents)
{
    const auto t = Tuning::fromScalaFile (test::testDataFile ("tuning/edo17.scl"));
    EXPECT_EQ (t.name, "17 equal divisions of the octave");
    std::vector<double> expected;
    // Runs from 0 to 16 * 1200 / 17 = 1129.41; the seventeenth step is the period and is checked
    // by itself. The wider tolerance leaves room for cents rounded in the file's text.
    for (int i = 0; i < 17; ++i)
        expected.push_back (1200.0 * i / 17);
    expectDegrees (t, expected, 1e-5);
    EXPECT_DOUBLE_EQ (t.periodCents, 1200.0);
    // The scale fills a 17-row grid because its count matches and its period is a true octave.
    EXPECT_EQ (t.degreeCents (17).size(), 17u);
}

TEST (ScalaFiles, LatinOneDescriptionAndCrLfLines)
{
    const auto file = test::testDataFile ("tuning/rast_latin1.scl");
    ScalaReport report;
    const auto t = Tuning::fromScalaFile (file, &report);
    EXPECT_FALSE (report.hasProblem());
    // The literal is split after \x89 because a hex escape swallows each hex digit that follows
    // it, and the next letter, c, is one.
    EXPECT_EQ (t.name, juce::String::fromUTF8 ("\xc3\x89" "chelle arabe Rast \xc3\xa0 quarts de ton, d'apr\xc3\xa8s le Caire"));
    expectDegrees (t, { 0, 200, 350, 500, 700, 900, 1050 });
    EXPECT_DOUBLE_EQ (t.periodCents, 1200.0);
}

TEST (ScalaFiles, MalformedFilesGiveTheirProblemAndNoScale)
{
    // The name is expected even where the scale fails: a description read before the fault is
    // kept, while a path that cannot be opened as a file leaves the name empty.
    struct Case
    {
        const char* file;
        const char* problem;
        const char* name;
    };
    const Case cases[] = {
        { "tuning/only_comments.scl", "No description line", "" },
        { "tuning/no_count.scl", "No count line", "A description and nothing else" },
        { "tuning/zero_count.scl", "The count is 0 or less", "Empty scale" },
        { "tuning/unreadable_pitches.scl", "No readable pitch line", "Three lines, none readable" },
        { "tuning/missing.scl", "File not found: missing.scl", "" },
        { "tuning", "Not a file: tuning", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        ScalaReport report;
        const auto t = Tuning::fromScalaFile (test::testDataFile (c.file), &report);
        EXPECT_EQ (report.problem, c.problem);
        EXPECT_EQ (t.name, c.name);
        // Empty means not even the root is present, unlike a scale whose only pitch line is its
        // period, which keeps degree 0.
        EXPECT_TRUE (t.scaleCents.empty());
        EXPECT_EQ (t.numIntervals, 0);
    }

    // The reports in the loop end with their cases, so this file is read again to see its skipped
    // lines. They are kept word for word in file order.
    ScalaReport report;
    Tuning::fromScalaFile (test::testDataFile ("tuning/unreadable_pitches.scl"), &report);
    EXPECT_EQ (report.skippedLines, juce::StringArray ({ "major third", "3/0", "-5" }));
}

TEST (ScalaText, PitchLines)
{
    struct Case
    {
        const char* pitch;
        double cents;  // NaN: the line is skipped
    };
    // NaN can mark a skipped line because no readable pitch has that value. It is unequal even to
    // itself, so the loop has to test it with std::isnan.
    const double skipped = std::nan ("");
    // A decimal point makes a pitch cents; without one it is a ratio. So "100" is 100/1, about
    // 7972.6 cents, while "100." is 100 cents. Likewise -5.0 is a valid pitch below the root, but
    // -5 is a negative ratio, which has no logarithm. An exponent too large for a double gets the
    // line skipped, while one too small gives 0.
    const Case cases[] = {
        { "100", cents (100.0) },
        { "100.", 100.0 },
        { "-5.0", -5.0 },
        { "701.955 ! fifth", 701.955 },
        { "701.955!fifth", 701.955 },
        { "3/2\tfifth", cents (1.5) },
        { "1.5e2", 150.0 },
        { "3/0", skipped },
        { "0/2", skipped },
        { "-5", skipped },
        { "0", skipped },
        { "5x", skipped },
        { "1e999.", skipped },
        { "1e66792140173.", skipped },
        { "1e-66792140173.", 0.0 },
        { "inf.", 0.0 },
        { "+2.5", 2.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pitch);
        ScalaReport report;
        // The line under test comes first and 2/1 follows as the period, so a readable pitch lands
        // at degree 1. If it is skipped, 2/1 is still the period and only the root is left.
        const auto text = juce::String ("d\n 2\n ") + c.pitch + "\n 2/1\n";
        const auto t = Tuning::parseScala (text, "f", "", &report);
        if (std::isnan (c.cents))
        {
            EXPECT_EQ (t.scaleCents, std::vector<double> { 0.0 });
            EXPECT_EQ (report.skippedLines.size(), 1);
        }
        else
        {
            ASSERT_EQ (t.scaleCents.size(), 2u);
            EXPECT_NEAR (t.scaleCents[1], c.cents, 1e-9);
        }
    }
}

TEST (ScalaText, CountsDescriptionsAndPeriods)
{
    // Count 1 with the octave alone.
    auto t = parse ("one\n1\n2/1\n");
    // The single pitch line is used up as the period, which leaves the root as the one degree.
    EXPECT_EQ (t.scaleCents, std::vector<double> { 0.0 });
    EXPECT_DOUBLE_EQ (t.periodCents, 1200.0);
    EXPECT_EQ (t.numIntervals, 1);

    // A blank line before the description is the description: the fallback name is used and
    // the real description becomes a count line reading 0.
    ScalaReport report;
    t = parse ("! c\n\nMy scale\n2\n100.0\n2/1\n", &report);
    EXPECT_EQ (t.name, "fallback");
    EXPECT_TRUE (t.scaleCents.empty());
    EXPECT_EQ (report.problem, "The count is 0 or less");

    // A count line with a word after it; blank lines before the count are skipped.
    t = parse ("d\n\n7 notes\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n2/1\n");
    // Six pitches and the root make seven; the seventh line, 2/1, is the period.
    EXPECT_EQ (t.numIntervals, 7);

    // Periods of 1 or less count as the octave.
    EXPECT_DOUBLE_EQ (parse ("d\n2\n100.0\n1\n").periodCents, 1200.0);
    EXPECT_DOUBLE_EQ (parse ("d\n2\n100.0\n0.5\n").periodCents, 1200.0);

    // The count limits the pitches; an unreadable line does not count.
    juce::String twelve ("d\n12\n");
    // Writes one line more than the count. If the thirteenth were read, the period would be 1300
    // instead of 1200.
    for (int i = 1; i <= 13; ++i)
        twelve << juce::String (i * 100) << ".0\n";
    t = parse (twelve.toRawUTF8());
    EXPECT_EQ (t.numIntervals, 12);
    EXPECT_DOUBLE_EQ (t.periodCents, 1200.0);

    juce::String withBad ("d\n12\n");
    for (int i = 1; i <= 12; ++i)
        withBad << (i == 5 ? juce::String ("x") : juce::String (i * 100) + ".0") << "\n";
    // This report still holds the problem from the blank-description case, so finding none
    // afterwards also shows that each parse starts the report afresh.
    t = parse (withBad.toRawUTF8(), &report);
    // Eleven of the twelve lines are readable. The last, 1200.0, is the period, and the other ten
    // with the root make 11. The skipped line raises no problem, so it still weighs as listed when
    // the count is checked against the lines.
    EXPECT_EQ (t.numIntervals, 11);
    EXPECT_DOUBLE_EQ (t.periodCents, 1200.0);
    EXPECT_NEAR (t.scaleCents.back(), 1100.0, 1e-9);
    EXPECT_FALSE (report.hasProblem());

    // Pitches are kept in file order, unsorted; lone CR line ends work too.
    t = parse ("d\r3\r300.0\r100.0\r2/1\r");
    // The period is the last line read, not the highest pitch, so it has to be taken before
    // anything could reorder the list.
    EXPECT_EQ (t.scaleCents, (std::vector<double> { 0, 300, 100 }));
}

// A scale of `listed` pitch lines (100 cents apart) under a count line of `count`.
juce::String scaleOf (long long count, int listed)
{
    juce::String text ("big\n");
    // The count is a long long so that a number beyond the range of int can be written into the
    // text.
    text << juce::String (count) << "\n";
    for (int i = 1; i <= listed; ++i)
        text << juce::String (i * 100) << ".0\n";
    return text;
}

TEST (ScalaText, ACountPastItsLinesOrTheLimitIsRefused)
{
    struct Case
    {
        juce::String text;
        juce::String problem;  // empty: read
        int notes;
    };
    // The limit is checked before the lines are compared, so 1000000 over three lines reports the
    // limit and not the shortage. A count too big for an int is held at 2147483647, which is the
    // number the message shows. Exactly kMaxScalaNotes passes and one more is refused, even with
    // every line present. The messages spell out 4096 and 4097, so they must change along with the
    // constant.
    const Case cases[] = {
        { scaleOf (2147483647, 2), "declares 2147483647 notes, more than 4096", 0 },
        { scaleOf (99999999999, 2), "declares 2147483647 notes, more than 4096", 0 },
        { scaleOf (12, 11), "declares 12 notes but lists 11", 0 },
        { scaleOf (3, 0), "declares 3 notes but lists 0", 0 },
        { scaleOf (kMaxScalaNotes + 1, kMaxScalaNotes + 1), "declares 4097 notes, more than 4096", 0 },
        { scaleOf (1000000, 3), "declares 1000000 notes, more than 4096", 0 },
        { scaleOf (kMaxScalaNotes, kMaxScalaNotes), "", kMaxScalaNotes },
        // Lines past the count, and blank lines and comments among the pitches, are no fault.
        { scaleOf (12, 13), "", 12 },
        { "d\n3\n100.0\n\n! a comment\n200.0\n2/1\n", "", 3 },
    };
    for (const auto& c : cases)
    {
        // Some of these texts run to thousands of lines, so only their start goes into the trace.
        SCOPED_TRACE (c.text.substring (0, 40));
        ScalaReport report;
        const auto t = Tuning::parseScala (c.text, "f", "", &report);
        EXPECT_EQ (report.problem, c.problem);
        EXPECT_EQ (report.refused, c.problem.isNotEmpty());
        EXPECT_EQ (t.numIntervals, c.notes);
        EXPECT_EQ (t.scaleCents.size(), static_cast<size_t> (c.notes));
    }
}

TEST (ScalaFiles, SpecialAndOversizedFilesAreRefusedAtOnce)
{
    test::TempFolder folder;
    // A read from this device never reaches an end, so a reader that waits for one would not
    // return.
    const auto zero = test::makeLinkToZeroDevice (folder.get(), "zero.scl");
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // here does.
    const auto pipe = test::makeNamedPipe (folder.get(), "fifo.scl");
    ASSERT_NE (zero, juce::File());
    ASSERT_NE (pipe, juce::File());
    const auto large = folder.child ("large.scl");
    // 110000 lines of 10 bytes come to 1100000, over 1 MB whether that is counted as 1000000 or
    // 1048576. The scale at the top is valid, so size is the only ground for refusal.
    ASSERT_TRUE (large.replaceWithText ("large\n1\n2/1\n" + juce::String::repeatedString ("! padding\n", 110000)));
    const auto linked = folder.child ("linked.scl");
    ASSERT_EQ (::symlink (test::testDataFile ("tuning/edo17.scl").getFullPathName().toRawUTF8(),
                          linked.getFullPathName().toRawUTF8()),
               0);

    struct Case
    {
        juce::File file;
        juce::String problem;
    };
    const Case cases[] = {
        { zero, "not a regular file" },
        { pipe, "not a regular file" },
        { large, "larger than 1 MB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // In a child first: an import that read the device or waited on the pipe ends there.
        EXPECT_EQ (test::runInChild ([&] { return Tuning::fromScalaFile (c.file).scaleCents.empty(); }, 20), "finished");
        // The child tells only how it ended, so the import is repeated here to look at the report.
        ScalaReport report;
        const auto t = Tuning::fromScalaFile (c.file, &report);
        EXPECT_EQ (report.problem, c.problem);
        EXPECT_TRUE (report.refused);
        EXPECT_TRUE (t.scaleCents.empty());
    }
    // A link the user made to a scale is read as the scale.
    ScalaReport report;
    // What the link leads to decides the matter: zero.scl is a link too, but to a device.
    EXPECT_EQ (Tuning::fromScalaFile (linked, &report).numIntervals, 17);
    EXPECT_FALSE (report.hasProblem());
}

TEST (ScalaFiles, FallbackNameIsTheFileNameWithoutItsLastExtension)
{
    test::TempFolder folder;
    // Both files open with a blank line, which is an empty description, so the name has to come
    // from the file.
    const auto withDots = folder.child ("my.scale.scl");
    withDots.replaceWithText ("\n1\n2/1\n");
    EXPECT_EQ (Tuning::fromScalaFile (withDots).name, "my.scale");
    const auto bare = folder.child ("plain");
    bare.replaceWithText ("\n1\n2/1\n");
    EXPECT_EQ (Tuning::fromScalaFile (bare).name, "plain");
}

TEST (ScalaFiles, TextIsUtf8WhenValidElseLatinOne)
{
    EXPECT_EQ (decodeOutsideText ("caf\xc3\xa9", 5), juce::String::fromUTF8 ("caf\xc3\xa9"));
    EXPECT_EQ (decodeOutsideText ("\xef\xbb\xbf" "abc", 6), "abc");
    // A lone 0xE9 at the end is no complete UTF-8 sequence, so the whole text is read as Latin-1,
    // where that byte is U+00E9.
    EXPECT_EQ (decodeOutsideText ("caf\xe9", 4), juce::String::fromUTF8 ("caf\xc3\xa9"));
    EXPECT_EQ (decodeOutsideText ("\xff\xfe", 2), juce::String::fromUTF8 ("\xc3\xbf\xc3\xbe"));
    EXPECT_EQ (decodeOutsideText (nullptr, 0), "");
    // The text stops at the NUL, so the 0xFF behind it leaves no trace in the result.
    EXPECT_EQ (decodeOutsideText ("ab\0\xff", 4), "ab");
}

// Byte runs the framework's own check passes but its strings count and copy at different lengths:
// an overlong form, a surrogate and a code point past U+10FFFF are Latin-1 text.
TEST (ScalaFiles, IllFormedUtf8IsLatinOne)
{
    struct Case
    {
        const char* bytes;
        const char* utf8;
    };
    // In the first four cases each byte outside ASCII becomes a character of its own. E0 9C 97
    // would decode to U+0717, which fits in two bytes and is therefore overlong, so it turns into
    // three characters of two bytes each. The last two cases are well formed and must come through
    // unchanged.
    const Case cases[] = {
        { "a\xe0\x9c\x97", "a\xc3\xa0\xc2\x9c\xc2\x97" },
        { "\xc0\xaf", "\xc3\x80\xc2\xaf" },
        { "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80" },
        { "\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80" },
        { "\xe2\x82\xac", "\xe2\x82\xac" },
        { "\xf0\x9f\x8e\xb5", "\xf0\x9f\x8e\xb5" },
    };
    for (const auto& c : cases)
    {
        const auto text = decodeOutsideText (c.bytes, std::strlen (c.bytes));
        EXPECT_EQ (text, juce::String::fromUTF8 (c.utf8)) << c.bytes;
        // A copy through the character pointer is as long as the text.
        EXPECT_EQ (juce::String (text.getCharPointer()).getNumBytesAsUTF8(), text.getNumBytesAsUTF8());
    }
    // The fuzz input that overflowed a copy of the stored-tuning text.
    const char* const found = "{\":\"ea%n\"m ,ate4], t\xe0\x9c\x97y S/cale\"N\"";
    EXPECT_FALSE (TuningLibrary::fromFileText (decodeOutsideText (found, std::strlen (found))).has_value());
}

}  // namespace
}  // namespace tq
