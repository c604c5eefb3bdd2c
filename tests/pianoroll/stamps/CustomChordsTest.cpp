// The custom chord file: its text as another JSON reader sees it, tolerant reading, and two
// writers on one file.

#include "pianoroll/stamps/CustomChords.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tq
{
namespace
{

// Works on a real file in a scratch folder, which is deleted after each test. Chords go in through
// a store's add, replace and remove, and are checked through a separate store or Python, so the
// test sees what reached the disk and not only what the first store holds in memory. The parsing
// tests skip the file and hand text straight to the JSON reader. Where two stores share the file,
// the order of the calls matters, because each change starts from what the other one last wrote.
struct CustomChordsFile : ::testing::Test
{
    tq::test::ScratchTempFile folderName;
    juce::File folder;
    juce::File file;

    void SetUp() override
    {
        folder = folderName.getFile();
        file = folder.getChildFile ("sub").getChildFile ("custom_chords.json");  // folder made on write
    }
    void TearDown() override { folder.deleteRecursively(); }
};

// Runs python3 on the file and returns what it printed.
juce::String pythonRead (const juce::File& file, const char* expression)
{
    // The path travels as an argument and not inside the script text, so it needs no quoting. If
    // Python cannot start, the placeholder text makes the comparison fail visibly.
    juce::ChildProcess p;
    const juce::String code = juce::String ("import json,sys\nd=json.load(open(sys.argv[1],encoding='utf-8'))\nprint(")
                              + expression + ")";
    if (! p.start (juce::StringArray { "python3", "-c", code, file.getFullPathName() }))
        return "<no python3>";
    // Reads before waiting: a child that fills its output pipe blocks until somebody reads it.
    auto out = p.readAllProcessOutput().trim();
    p.waitForProcessToFinish (10000);
    return out;
}

TEST_F (CustomChordsFile, WritesOneLineArrayThatPythonReadsBack)
{
    CustomChordStore store (file);
    CustomChord a;
    a.name = juce::String (juce::CharPointer_UTF8 ("Wide \"9\" \xc3\xbcn\xc3\xaf"));
    a.intervals = { 0, 14, 7, 7 };  // stored order, duplicates kept
    a.allowInversions = false;
    ASSERT_TRUE (store.add (a));
    CustomChord b;
    b.name = "Low";
    b.intervals = { -12, 0 };
    ASSERT_TRUE (store.add (b));

    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.trim().containsChar ('\n'));
    EXPECT_TRUE (text.startsWith ("["));
    // ascii() turns the accented letters into escapes, so the result does not depend on the
    // encoding Python uses for its output.
    EXPECT_EQ (pythonRead (file, "ascii((len(d), d[0]['name'], d[0]['intervals'], d[0]['allowInversions'], d[1]['family']))"),
               R"((2, 'Wide "9" \xfcn\xef', [0, 14, 7, 7], False, 'Custom'))");
    EXPECT_EQ (pythonRead (file, "list(d[0].keys())"), "['name', 'family', 'allowInversions', 'intervals']");

    // No reload is needed; the constructor reads the file.
    CustomChordStore again (file);
    ASSERT_EQ (again.chords().size(), 2u);
    EXPECT_EQ (again.chords()[0], a);
    EXPECT_EQ (again.family()[1].intervals, b.intervals);
}

TEST_F (CustomChordsFile, ReadingToleratesMissingKeysAndOddElements)
{
    std::vector<CustomChord> chords;
    // Each array element yields a chord, even the bare 5, which becomes a default one, so
    // positions match the file. Fractions are cut, not rounded: 3.7 reads as 3. A missing or empty
    // interval list becomes the root alone.
    ASSERT_TRUE (customChordsFromJson (R"([{"intervals":[0,3.7,7]}, 5, {"name":"N","intervals":[]}, {"name":"M","allowInversions":false}])",
                                       chords));
    ASSERT_EQ (chords.size(), 4u);
    EXPECT_EQ (chords[0].name, "Custom");
    EXPECT_EQ (chords[0].intervals, (std::vector<int> { 0, 3, 7 }));
    EXPECT_EQ (chords[1], CustomChord());
    EXPECT_EQ (chords[2].intervals, (std::vector<int> { 0 }));
    EXPECT_FALSE (chords[3].allowInversions);
    EXPECT_EQ (chords[3].intervals, (std::vector<int> { 0 }));
}

TEST_F (CustomChordsFile, NumbersPastTheIntegersAreHeldAndNonNumbersSkipped)
{
    std::vector<CustomChord> chords;
    ASSERT_TRUE (customChordsFromJson (R"([{"intervals":[0, 4.9, 1e999, -1e999, 3e10, -3e10, 7]}, {"intervals":[1e999]}])", chords));
    ASSERT_EQ (chords.size(), 2u);
    // Of seven elements five remain: the two 1e999 values overflow a double and are dropped, while
    // 3e10 and -3e10 are finite and are held at the limits of int. The lowest int is written as a
    // subtraction because 2147483648 does not fit an int.
    EXPECT_EQ (chords[0].intervals, (std::vector<int> { 0, 4, 2147483647, -2147483647 - 1, 7 }));
    EXPECT_EQ (chords[1].intervals, (std::vector<int> { 0 })) << "nothing left: the root alone, as an empty list reads";
}

TEST_F (CustomChordsFile, AnUnreadableFileKeepsTheList)
{
    CustomChordStore store (file);
    CustomChord a;
    a.name = "Kept";
    a.intervals = { 0, 5 };
    ASSERT_TRUE (store.add (a));
    // Broken text, valid JSON that is not an array, and an empty file all count as unreadable, and
    // reload leaves the chords in memory alone.
    for (const char* bad : { "not json", "{\"name\":\"x\"}", "" })
    {
        ASSERT_TRUE (file.replaceWithText (bad));
        store.reload();
        ASSERT_EQ (store.chords().size(), 1u) << bad;
        EXPECT_EQ (store.chords()[0].name, "Kept");
    }
}

TEST_F (CustomChordsFile, TwoWritersOnOneFileLoseNoChord)
{
    // Both are created before the file exists and start out empty, so an add that wrote only its
    // own list would erase the other's chord.
    CustomChordStore first (file), second (file);
    CustomChord a, b, c;
    a.name = "A";
    b.name = "B";
    c.name = "C";
    ASSERT_TRUE (first.add (a));
    ASSERT_TRUE (second.add (b));  // re-reads A first
    ASSERT_TRUE (first.add (c));   // re-reads B first
    CustomChordStore reader (file);
    ASSERT_EQ (reader.chords().size(), 3u);
    EXPECT_EQ (reader.chords()[0].name, "A");
    EXPECT_EQ (reader.chords()[1].name, "B");
    EXPECT_EQ (reader.chords()[2].name, "C");

    // The second writer removes A while its index is stale: found by value, B and C stay.
    ASSERT_TRUE (first.remove (0, a));
    CustomChord b2 = b;
    b2.intervals = { 0, 2 };
    // This store last saw A, B, hence index 1, but the file now holds B, C. Going by the index
    // alone would overwrite C; passing the old value lets the store find B.
    ASSERT_TRUE (second.replace (1, b, b2));  // B is at 0 now
    CustomChordStore after (file);
    ASSERT_EQ (after.chords().size(), 2u);
    EXPECT_EQ (after.chords()[0], b2);
    EXPECT_EQ (after.chords()[1].name, "C");
}

TEST_F (CustomChordsFile, AFailedWriteIsReported)
{
    // The target is a folder: every attempt fails, the list keeps the change.
    ASSERT_TRUE (file.createDirectory());
    CustomChordStore store (file);
    // False reports the failed write only. The chord is already in the list, so from here on
    // memory and disk differ.
    EXPECT_FALSE (store.add (CustomChord()));
    EXPECT_EQ (store.chords().size(), 1u);
}

} // namespace
} // namespace tq
