/*
 * Pins down the built-in presets and the storing of user tunings as JSON text in .tqtune files.
 * Writing derives a file name from the tuning's name, and the folder scan turns each readable file
 * back into a Tuning that remembers its file, which deletion then goes by. The combined list is
 * the presets followed by the user tunings. The folder tests share one folder on disk, so their
 * fixture empties it around each test. Much of the rest feeds odd or damaged text to the reader,
 * which must fall back to defaults or give no tuning.
 */
#include "platform/AppFolders.h"
#include "support/HostileInput.h"
#include "tuning/TuningLibrary.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The cents of each degree above the root.
std::vector<double> degreesOf (const Tuning& t)
{
    // A scale tuning already stores cents above the root. Otherwise entry i is an offset from key
    // i, so 100 * i is added back. For equal divisions other than 12 this gives no true degrees,
    // and the preset test uses just the length of the list for those.
    if (! t.scaleCents.empty())
        return t.scaleCents;
    std::vector<double> d;
    for (size_t i = 0; i < t.centOffsets.size(); ++i)
        d.push_back (100.0 * static_cast<double> (i) + t.centOffsets[i]);
    return d;
}

// Each test starts and ends without the folder. It is deleted at the place the library names, so
// the user folders have to be redirected before these tests run, or real tunings would be erased.
class TuningFolderTest : public ::testing::Test
{
protected:
    void SetUp() override { TuningLibrary::getTuningsFolder().deleteRecursively(); }
    void TearDown() override { TuningLibrary::getTuningsFolder().deleteRecursively(); }

    // Builds the path from the application data folder instead of asking the library, so that the
    // two can be compared.
    static juce::File folder() { return platform::getApplicationDataFolder().getChildFile ("tunings"); }
    static void writeRaw (const juce::String& fileName, const juce::String& text)
    {
        // SetUp has removed the folder, so it must exist again before a file can be put in it.
        folder().createDirectory();
        ASSERT_TRUE (folder().getChildFile (fileName).replaceWithText (text, false, false, "\n"));
    }
    // Scans the folder anew on each call, so it sees what is on disk at that moment. It returns a
    // copy, as the scanned list ends with the loop.
    static std::optional<Tuning> loadedNamed (const juce::String& name)
    {
        for (auto& t : TuningLibrary::loadUserTunings())
            if (t.name == name)
                return t;
        return std::nullopt;
    }
};

// One expected preset. The degrees stay empty for the equal divisions, whose steps the test checks
// by formula.
struct PresetCase
{
    const char* name;
    const char* category;
    bool rootDependent;
    std::vector<double> degrees;  // three decimals
    // The names are split at spaces, so an empty one needs a visible mark to hold its place.
    const char* names;            // degree names, "-" for an empty one; nullptr for none
};

TEST (TuningPresets, TheTwentyThreeBuiltInsInOrder)
{
    // The order is part of what is checked, since other tests pick presets by position.
    const std::vector<PresetCase> expected {
        { "5-Limit Major", "Just Intonation", true,
          { 0, 111.731, 203.910, 315.641, 386.314, 498.045, 590.224, 701.955, 813.686, 884.359, 996.090, 1088.269 },
          "1/1 16/15 9/8 6/5 5/4 4/3 45/32 3/2 8/5 5/3 16/9 15/8" },
        { "5-Limit Minor", "Just Intonation", true,
          { 0, 111.731, 203.910, 315.641, 386.314, 498.045, 590.224, 701.955, 813.686, 884.359, 1017.596, 1088.269 },
          "1/1 16/15 9/8 6/5 5/4 4/3 45/32 3/2 8/5 5/3 9/5 15/8" },
        { "7-Limit", "Just Intonation", true,
          { 0, 111.731, 203.910, 315.641, 386.314, 498.045, 582.512, 701.955, 813.686, 884.359, 968.826, 1088.269 },
          "1/1 16/15 9/8 6/5 5/4 4/3 7/5 3/2 8/5 5/3 7/4 15/8" },
        { "11-Limit", "Just Intonation", true,
          { 0, 111.731, 203.910, 315.641, 386.314, 498.045, 551.318, 701.955, 813.686, 884.359, 968.826, 1088.269 },
          "1/1 16/15 9/8 6/5 5/4 4/3 11/8 3/2 8/5 5/3 7/4 15/8" },
        { "13-Limit", "Just Intonation", true,
          { 0, 111.731, 203.910, 315.641, 386.314, 498.045, 551.318, 701.955, 840.528, 884.359, 968.826, 1088.269 },
          "1/1 16/15 9/8 6/5 5/4 4/3 11/8 3/2 13/8 5/3 7/4 15/8" },
        { "12-EDO", "EDO", false, {}, nullptr },
        { "17-EDO", "EDO", false, {}, nullptr },
        { "19-EDO", "EDO", false, {}, nullptr },
        { "22-EDO", "EDO", false, {}, nullptr },
        { "24-EDO", "EDO", false, {}, nullptr },
        { "31-EDO", "EDO", false, {}, nullptr },
        { "53-EDO", "EDO", false, {}, nullptr },
        { "Pythagorean", "Historical", true,
          { 0, 90.225, 203.910, 294.135, 407.820, 498.045, 611.730, 701.955, 792.180, 905.865, 996.090, 1109.775 },
          "1/1 256/243 9/8 32/27 81/64 4/3 729/512 3/2 128/81 27/16 16/9 243/128" },
        { "Meantone (1/4 comma)", "Historical", true,
          { 0, 76.049, 193.157, 310.265, 386.314, 503.422, 579.471, 696.578, 772.627, 889.735, 1006.843, 1082.892 },
          "1/1 - - - 5/4 - - - - - - -" },
        { "Werckmeister III", "Historical", true,
          { 0, 90.225, 192.18, 294.135, 390.225, 498.045, 588.27, 696.09, 792.18, 888.27, 996.09, 1092.18 },
          "1/1 256/243 - 32/27 - 4/3 1024/729 - 128/81 - 16/9 -" },
        { "Kirnberger III", "Historical", true,
          { 0, 90.225, 193.157, 294.135, 386.314, 498.045, 590.224, 696.578, 792.18, 889.735, 996.09, 1088.269 },
          "1/1 256/243 - 32/27 5/4 4/3 45/32 - 128/81 - 16/9 15/8" },
        { "Slendro (Gamelan)", "World", false, { 0, 231, 474, 717, 955 }, nullptr },
        { "Pelog (Gamelan)", "World", false, { 0, 120, 270, 540, 670, 800, 950 }, nullptr },
        { "Maqam Rast", "World", true, { 0, 100, 204, 300, 351, 498, 600, 702, 800, 906, 1000, 1050 },
          "1/1 - 9/8 - - 4/3 - 3/2 - 27/16 - -" },
        { "7-EDO", "EDO", false, {}, nullptr },
        { "Harmonic Series", "Special", true,
          { 0, 104.955, 203.910, 297.513, 386.314, 470.781, 628.274, 701.955, 772.627, 905.865, 968.826, 1088.269 },
          "1/1 17/16 9/8 19/16 5/4 21/16 23/16 3/2 25/16 27/16 7/4 15/8" },
        { "Carlos Harmonic", "Special", true,
          { 0, 104.955, 203.910, 297.513, 386.314, 470.781, 551.318, 701.955, 840.528, 905.865, 968.826, 1088.269 },
          "1/1 17/16 9/8 19/16 5/4 21/16 11/8 3/2 13/8 27/16 7/4 15/8" },
        { "22 Shruti (Indian)", "World", true,
          { 0, 90.225, 111.731, 182.404, 203.910, 294.135, 315.641, 386.314, 407.820, 498.045, 519.551,
            590.224, 611.730, 701.955, 792.180, 813.686, 884.359, 905.865, 996.090, 1017.596, 1088.269, 1109.775 },
          nullptr },
    };

    const auto presets = TuningLibrary::buildPresets();
    // The loop indexes both lists with the same i, so it must not run when their lengths differ.
    ASSERT_EQ (presets.size(), expected.size());
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& t = presets[i];
        const auto& e = expected[i];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (t.name, e.name);
        EXPECT_EQ (t.category, e.category);
        EXPECT_EQ (t.rootDependent, e.rootDependent);
        EXPECT_TRUE (t.isBuiltIn);

        const auto degrees = degreesOf (t);
        EXPECT_EQ (t.numIntervals, static_cast<int> (degrees.size()));
        if (t.category == "EDO")
        {
            // Each step sits on the division, written as an offset from its nearest semitone.
            const int n = t.numIntervals;
            EXPECT_EQ (t.name, juce::String (n) + "-EDO");
            for (int s = 0; s < n; ++s)
            {
                // Step 2 of 19 lies at 126.32 cents and is stored as 26.32 above key 1.
                const double offset = t.centOffsets[static_cast<size_t> (s)];
                EXPECT_GE (offset, -50.0);
                EXPECT_LT (offset, 50.0 + 1e-9);
                // Offset and step may differ only by whole semitones. std::remainder rounds to the
                // nearest multiple, so a small error on either side stays near 0 and does not show
                // up near 100.
                EXPECT_NEAR (std::remainder (offset - 1200.0 * s / n, 100.0), 0.0, 1e-9);
            }
            continue;
        }

        ASSERT_EQ (degrees.size(), e.degrees.size());
        // The expected cents are written to three decimals, so half of the last place is the
        // allowed error.
        for (size_t d = 0; d < degrees.size(); ++d)
            EXPECT_NEAR (degrees[d], e.degrees[d], 0.0005) << "degree " << d;

        if (e.names == nullptr)
        {
            EXPECT_TRUE (t.degreeNames.isEmpty());
        }
        else
        {
            auto names = juce::StringArray::fromTokens (e.names, " ", "");
            // Goes by reference, so the marks are replaced inside the list itself.
            for (auto& n : names)
                if (n == "-")
                    n = {};
            EXPECT_EQ (t.degreeNames, names);
        }
    }
}

TEST (TuningPresets, WholeTuningsGiveTheirExpectedOffsets)
{
    // Positions count from zero in the table of presets above: 5 is 12-EDO, 9 is 24-EDO and 16 is
    // Slendro.
    const auto presets = TuningLibrary::buildPresets();
    for (int n = 0; n < 128; ++n)
        ASSERT_EQ (presets[5].centsOffsetForNote (n, 3, 440.0), 0.0);
    // 24-EDO on the 12-tone keys: every key lies on a step.
    EXPECT_EQ (presets[9].centsOffsetForNote (61, 0, 440.0), 0.0);
    // Slendro fixed to C: D sounds 31 cents high whatever the root.
    EXPECT_NEAR (presets[16].centsOffsetForNote (62, 7, 440.0), 31.0, 1e-9);
}

TEST_F (TuningFolderTest, AMissingFolderGivesTheBuiltInsAndIsCreated)
{
    // Makes sure the folder is really gone, or finding it below would not show that it was
    // created.
    ASSERT_FALSE (folder().exists());
    const auto list = TuningLibrary::buildCombinedList();
    EXPECT_EQ (list.size(), static_cast<size_t> (TuningLibrary::numPresets));
    EXPECT_TRUE (folder().isDirectory());
    EXPECT_EQ (TuningLibrary::getTuningsFolder(), folder());
}

TEST_F (TuningFolderTest, WritesTheSingleLineLayoutByteForByte)
{
    Tuning t = Tuning::fromScale ("My Scale", "Custom", { 0, 200, 450.5 }, 1200, true);
    t.isBuiltIn = false;
    t.sourcePath = "/home/me/scales/my.scl";
    const auto written = TuningLibrary::writeTuningFile (t);
    ASSERT_TRUE (written.written) << written.error;
    // The space in the name becomes an underscore in the file name, while the stored name inside
    // keeps it.
    EXPECT_EQ (written.file, folder().getChildFile ("My_Scale.tqtune"));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (written.file.loadFileAsData (bytes));
    // Optional keys appear only when they are set: this tuning has a source path and a scale but
    // no mapping. Cents always carry a decimal point and the interval count does not, so a change
    // in number formatting shows up here.
    EXPECT_EQ (bytes.toString(),
               "{\"name\": \"My Scale\", \"category\": \"Custom\", \"rootDependent\": true, \"numIntervals\": 3, "
               "\"centOffsets\": [], \"sourcePath\": \"/home/me/scales/my.scl\", \"scaleCents\": [0.0, 200.0, 450.5], "
               "\"periodCents\": 1200.0}");

    Tuning mapped = Tuning::fromRatios ("Mapped", "Custom", juce::StringArray::fromTokens ("1/1 9/8", " ", ""));
    mapped.kbmMiddleNote = 62;
    mapped.kbmShiftCents = -3.5;
    mapped.kbmName = "map";
    // The other layout: offsets and a mapping are written, while the source path, scale and period
    // keys are left out. 9/8 is 203.91 cents, stored in place 1 as 103.91.
    EXPECT_EQ (TuningLibrary::toFileText (mapped),
               "{\"name\": \"Mapped\", \"category\": \"Custom\", \"rootDependent\": true, \"numIntervals\": 12, "
               "\"centOffsets\": [0.0, 103.9100017307748], \"kbmMiddleNote\": 62, \"kbmShiftCents\": -3.5, "
               "\"kbmName\": \"map\"}");
}

TEST_F (TuningFolderTest, AScalaTuningReadsBackWithItsFileRemembered)
{
    // The accent and the quotes in the name have to survive both the JSON escaping and the making
    // of a file name.
    Tuning t = Tuning::fromScale (juce::String::fromUTF8 ("Pélog \"alt\""), "World", { 0, 120.5, 270, 540 }, 1199.5, true);
    t.isBuiltIn = false;
    t.sourcePath = "/x/y.scl";
    t.kbmMiddleNote = 57;
    t.kbmShiftCents = 12.25;
    t.kbmName = "a4";
    // Set against the true given to fromScale, so reading back false shows that the stored flag
    // was used and not the default.
    t.rootDependent = false;
    // Degree names are not part of the file, so they are expected to be gone after reading. The
    // category is not kept either: World comes back as Custom.
    t.degreeNames = juce::StringArray { "1/1", "", "", "" };
    const auto written = TuningLibrary::writeTuningFile (t);
    ASSERT_TRUE (written.written);

    const auto users = TuningLibrary::loadUserTunings();
    ASSERT_EQ (users.size(), 1u);
    const auto& r = users[0];
    EXPECT_EQ (r.name, t.name);
    EXPECT_EQ (r.category, "Custom");
    EXPECT_FALSE (r.isBuiltIn);
    EXPECT_FALSE (r.rootDependent);
    EXPECT_EQ (r.scaleCents, t.scaleCents);
    EXPECT_EQ (r.periodCents, 1199.5);
    EXPECT_EQ (r.numIntervals, 4);
    EXPECT_EQ (r.sourcePath, "/x/y.scl");
    EXPECT_EQ (r.kbmMiddleNote, 57);
    EXPECT_EQ (r.kbmShiftCents, 12.25);
    EXPECT_EQ (r.kbmName, "a4");
    EXPECT_TRUE (r.degreeNames.isEmpty());
    // The scan records which file a tuning came from, and deleting depends on it.
    EXPECT_EQ (r.userFile, written.file);

    const auto combined = TuningLibrary::buildCombinedList();
    ASSERT_EQ (combined.size(), static_cast<size_t> (TuningLibrary::numPresets + 1));
    // User tunings follow the presets, so the positions of the built-ins do not move.
    EXPECT_EQ (combined.back().name, t.name);
}

TEST_F (TuningFolderTest, ReadsOddFilesWithDefaultsAndSkipsInvalidOnes)
{
    writeRaw ("array.tqtune", "[1, 2, 3]");
    writeRaw ("number.tqtune", "42");
    writeRaw ("broken.tqtune", "{\"name\": \"Broken\", ");
    writeRaw ("notjson.tqtune", "hello");
    // The stored interval count contradicts the scale here and in the next file. The scale wins:
    // two pitches and the added root make 3, and an empty list makes 0.
    writeRaw ("scale.tqtune", "{\"name\": \"Scale\", \"numIntervals\": 7, \"scaleCents\": [100, 200]}");
    writeRaw ("empty.tqtune", "{\"name\": \"Empty\", \"numIntervals\": 7, \"scaleCents\": []}");
    // The middle note overrides the stored flag, so this tuning is expected not to depend on the
    // root.
    writeRaw ("mapped.tqtune", "{\"name\": \"Mapped\", \"rootDependent\": true, \"kbmMiddleNote\": 60}");
    // Each value has the wrong type: the number becomes the name "5", the text in place of a list
    // gives no offsets, and the word in place of a count gives 0.
    writeRaw ("typed.tqtune", "{\"name\": 5, \"centOffsets\": \"no\", \"numIntervals\": \"x\"}");
    writeRaw ("huge.tqtune", "{\"name\": \"Huge\", \"numIntervals\": 1e20, \"kbmMiddleNote\": -1e20}");
    // A whole number of 20 digits makes the file unreadable, while 1e20 above is read and held to
    // the range of int. Digits inside a string or after a decimal point, as in digits.tqtune, do
    // no harm.
    writeRaw ("overlong.tqtune", "{\"name\": \"Overlong\", \"numIntervals\": 98765432109876543210}");
    writeRaw ("exponent.tqtune", "{\"name\": \"Exponent\", \"periodCents\": 1e66792140173}");
    writeRaw ("digits.tqtune", "{\"name\": \"1234567890123456789012345\", \"periodCents\": 0.1234567890123456789012}");
    writeRaw ("other.txt", "{\"name\": \"Other\"}");

    const auto users = TuningLibrary::loadUserTunings();
    // Twelve files have the right extension. Four give no tuning: broken, notjson, overlong and
    // exponent. The .txt file is not looked at.
    EXPECT_EQ (users.size(), 8u);
    EXPECT_FALSE (loadedNamed ("Overlong").has_value());
    EXPECT_FALSE (loadedNamed ("Exponent").has_value());
    EXPECT_TRUE (loadedNamed ("1234567890123456789012345").has_value());
    int customs = 0;
    for (const auto& t : users)
    {
        EXPECT_EQ (t.category, "Custom");
        EXPECT_FALSE (t.isBuiltIn);
        if (t.name == "Custom")
        {
            ++customs;
            EXPECT_TRUE (t.rootDependent);
            EXPECT_EQ (t.numIntervals, 12);
            EXPECT_TRUE (t.centOffsets.empty());
            EXPECT_EQ (t.kbmMiddleNote, -1);
        }
    }
    // The array and the bare number are valid JSON without any fields, so both load with every
    // default, the name Custom among them.
    EXPECT_EQ (customs, 2);

    const auto scale = loadedNamed ("Scale");
    ASSERT_TRUE (scale.has_value());
    EXPECT_EQ (scale->scaleCents, (std::vector<double> { 0, 100, 200 }));
    EXPECT_EQ (scale->numIntervals, 3);
    EXPECT_EQ (scale->periodCents, 1200.0);

    const auto empty = loadedNamed ("Empty");
    ASSERT_TRUE (empty.has_value());
    EXPECT_TRUE (empty->scaleCents.empty());
    EXPECT_EQ (empty->numIntervals, 0);

    const auto mapped = loadedNamed ("Mapped");
    ASSERT_TRUE (mapped.has_value());
    EXPECT_FALSE (mapped->rootDependent);

    const auto huge = loadedNamed ("Huge");
    ASSERT_TRUE (huge.has_value());
    EXPECT_EQ (huge->numIntervals, 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int, so its negation would
    // have a wider type.
    EXPECT_EQ (huge->kbmMiddleNote, -2147483647 - 1);

    const auto typed = loadedNamed ("5");
    ASSERT_TRUE (typed.has_value());
    EXPECT_TRUE (typed->centOffsets.empty());
    EXPECT_EQ (typed->numIntervals, 0);
}

// Crafted files in the folder (deep nesting, malformed UTF-8, random bytes) are skipped and the
// good one beside them loads; each scan runs in a child, so a crash fails the case.
TEST_F (TuningFolderTest, CraftedFilesAreSkippedByTheFolderScan)
{
    writeRaw ("good.tqtune", "{\"name\": \"Good\", \"numIntervals\": 7}");
    for (const auto& text : test::hostileJsonTexts())
    {
        // Each text overwrites the same file, so the folder holds just the good file and one bad
        // one at a time.
        const auto bad = folder().getChildFile ("bad.tqtune");
        ASSERT_TRUE (test::writeBytes (bad, text.bytes));
        const auto end = test::runInChild ([] {
            const auto users = TuningLibrary::loadUserTunings();
            // Exactly one tuning means the bad file was neither loaded nor allowed to end the scan
            // early.
            return users.size() == 1 && users.front().name == "Good";
        });
        EXPECT_EQ (end, "finished") << text.name;
        // The scan must not delete or rewrite what it cannot read.
        EXPECT_EQ (bad.getSize(), static_cast<juce::int64> (text.bytes.size())) << "the file is left as it is";
    }
}

TEST (TuningFileText, TextEndsAtANulCharacter)
{
    // Built from parts and passed on with its length, because a plain literal would be cut at the
    // NUL before it reached the code under test.
    const std::string bytes = std::string ("{\"name\": \"A\"}") + '\0' + std::string (30, '8');
    const auto t = TuningLibrary::fromFileText (juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size())));
    ASSERT_TRUE (t.has_value());
    EXPECT_EQ (t->name, "A");

    for (const char* overlong : { "{\"a\": -.53444444444444444444444}", "{\"a\": -x5555555555555555555555}",
                                  "{\"a\": 1e1234567890}", "[12345678901234567890.5]" })
        EXPECT_FALSE (TuningLibrary::fromFileText (overlong).has_value()) << overlong;
    // Nesting deep enough to exhaust the reader's stack is unreadable; 256 levels still read.
    EXPECT_FALSE (TuningLibrary::fromFileText ("{\"a\": " + juce::String::repeatedString ("[", 100000) + "}").has_value());
    // 255 brackets inside the outer object make the 256 levels.
    EXPECT_TRUE (TuningLibrary::fromFileText ("{\"a\": " + juce::String::repeatedString ("[", 255)
                                              + juce::String::repeatedString ("]", 255) + "}").has_value());
    // Close to the refused texts but readable: a long fraction after a whole digit, a run of
    // digits inside a string, and an exponent of nine digits where ten were too many.
    for (const char* fine : { "{\"a\": 1.53444444444444444444444}", "{\"a\": \"1234567890123456789012\"}",
                              "{\"a\": 1e123456789}" })
        EXPECT_TRUE (TuningLibrary::fromFileText (fine).has_value()) << fine;

    // The reader takes any character after a minus as a first digit worth its code less '0'.
    for (const std::string& worth : { std::string ("-\xc2\xb4") + std::string (17, '2') + "c",
                                      std::string ("{\"a\": - \xf4\x8f\xbf\xbf") + std::string (13, '1') + "}",
                                      std::string ("[-!") + std::string (18, '9') + "]" })
        EXPECT_FALSE (TuningLibrary::fromFileText (juce::String::fromUTF8 (worth.data(), static_cast<int> (worth.size())))
                          .has_value())
            << worth;
    // The same characters are harmless inside a string, and a short number may follow a minus and
    // a space. In the refused texts above, U+00B4 is worth 180 - 48 = 132; with 17 more digits
    // that is about 1.3e19, past the 9.2e18 that a signed 64-bit integer holds.
    EXPECT_TRUE (TuningLibrary::fromFileText ("{\"a\": - 12, \"b\": \"-\\u00b4222222222222222222\"}").has_value());

    // Cut at the NUL, only a minus sign is left, and that is no value.
    const std::string number = std::string ("-") + '\0' + std::string (40, '8');
    EXPECT_FALSE (TuningLibrary::fromFileText (juce::String::fromUTF8 (number.data(), static_cast<int> (number.size())))
                      .has_value());
}

TEST (TuningFileNames, OutsideNamesStayPlainFileNamesInTheFolder)
{
    struct Case
    {
        const char* name;
        const char* file;
    };
    // Separators, spaces and wildcards become underscores, while control characters, semicolons
    // and hash signs are dropped. A leading dot is replaced too, so "../../etc/passwd" first
    // becomes ".._.._etc_passwd" and then "_._.._etc_passwd", a single name that cannot climb out
    // of the folder. If nothing is left, the name is Custom.
    const Case cases[] = {
        { "a/b c", "a_b_c" },
        { "x\\y:z*?\"<>|", "x_y_z______" },
        { "../../etc/passwd", "_._.._etc_passwd" },
        { "..", "_." },
        { "", "Custom" },
        { "\x01\x02\t", "Custom" },
        { "line\nbreak", "linebreak" },
        { "semi;colon#hash", "semicolonhash" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TuningLibrary::fileNameForName (c.name), c.file) << c.name;

    // Capped at 100 bytes, never inside a character.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 80);
    const auto capped = TuningLibrary::fileNameForName (longName);
    // 80 characters of two bytes each are 160 bytes, so 50 of them fill the limit exactly.
    EXPECT_EQ (capped, juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 50));
    EXPECT_EQ (capped.getNumBytesAsUTF8(), 100u);
}

TEST_F (TuningFolderTest, ANameClashKeepsBothTuningsAndTheSameNameReplaces)
{
    // Both names turn into a_b, so the second needs a file of its own.
    auto first = Tuning::fromScale ("a/b", "Custom", { 0, 100 }, 1200, true);
    auto second = Tuning::fromScale ("a b", "Custom", { 0, 300 }, 1200, true);
    const auto w1 = TuningLibrary::writeTuningFile (first);
    const auto w2 = TuningLibrary::writeTuningFile (second);
    ASSERT_TRUE (w1.written && w2.written);
    EXPECT_EQ (w1.file.getFileName(), "a_b.tqtune");
    EXPECT_EQ (w2.file.getFileName(), "a_b (2).tqtune");

    // A changed tuning goes back to the file that holds its name. The file name alone cannot
    // decide this, as a_b.tqtune belongs to the other tuning.
    second.scaleCents = { 0, 400 };
    const auto again = TuningLibrary::writeTuningFile (second);
    EXPECT_EQ (again.file, w2.file);
    first.scaleCents = { 0, 500 };
    EXPECT_EQ (TuningLibrary::writeTuningFile (first).file, w1.file);

    ASSERT_EQ (TuningLibrary::loadUserTunings().size(), 2u);
    EXPECT_EQ (loadedNamed ("a b")->scaleCents[1], 400.0);
    EXPECT_EQ (loadedNamed ("a/b")->scaleCents[1], 500.0);

    // A file that holds no tuning is never overwritten.
    writeRaw ("c.tqtune", "not a tuning");
    // The file c.tqtune has no readable name to match, so it counts as taken and the next free
    // number is used.
    const auto w3 = TuningLibrary::writeTuningFile (Tuning::fromScale ("c", "Custom", { 0 }, 1200, true));
    EXPECT_EQ (w3.file.getFileName(), "c (2).tqtune");
    EXPECT_EQ (folder().getChildFile ("c.tqtune").loadFileAsString(), "not a tuning");
}

TEST_F (TuningFolderTest, DeletingRemovesTheRememberedFileOnly)
{
    const auto w1 = TuningLibrary::writeTuningFile (Tuning::fromScale ("a/b", "Custom", { 0, 100 }, 1200, true));
    const auto w2 = TuningLibrary::writeTuningFile (Tuning::fromScale ("a b", "Custom", { 0, 300 }, 1200, true));
    ASSERT_TRUE (w1.written && w2.written);

    // Loaded back from disk because the scan fills in userFile, which tells deletion the file to
    // remove. Going by name alone could hit the other a_b file.
    const auto target = loadedNamed ("a b");
    ASSERT_TRUE (target.has_value());
    EXPECT_TRUE (TuningLibrary::deleteUserTuning (*target).wasOk());
    EXPECT_TRUE (w1.file.existsAsFile());
    EXPECT_FALSE (w2.file.existsAsFile());
    // The file is gone by now, and a second deletion reports that as a failure.
    EXPECT_TRUE (TuningLibrary::deleteUserTuning (*target).failed());

    EXPECT_TRUE (TuningLibrary::deleteUserTuning (TuningLibrary::buildPresets()[0]).failed());
    auto outside = *loadedNamed ("a/b");
    // A path beside the tunings folder must be refused even though the file exists and the tuning
    // is a user's own.
    outside.userFile = folder().getParentDirectory().getChildFile ("elsewhere.tqtune");
    outside.userFile.replaceWithText ("{}");
    EXPECT_TRUE (TuningLibrary::deleteUserTuning (outside).failed());
    EXPECT_TRUE (outside.userFile.existsAsFile());
    // TearDown clears only the tunings folder, so this file has to be removed here.
    outside.userFile.deleteFile();
}

TEST (TuningFolderUnknown, WritingWithoutAFolderReportsFailure)
{
    // With an empty path the application data folder is unknown for as long as this object lives,
    // so it needs a name to last until the end of the test.
    const platform::ScopedFolderOverride none (platform::UserFolder::applicationData, juce::File());
    const auto w = TuningLibrary::writeTuningFile (Tuning::equalDivision (19));
    EXPECT_FALSE (w.written);
    EXPECT_TRUE (w.error.isNotEmpty());
    // Reading without a folder is no error; it gives an empty list.
    EXPECT_TRUE (TuningLibrary::loadUserTunings().empty());
}

}  // namespace
}  // namespace tq
