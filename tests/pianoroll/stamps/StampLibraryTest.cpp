// The stamp library and its files: saved names, the written keys read back by python3's json
// module, odd files written by python3, folder scans, search, tags and the menu's edits.

#include "pianoroll/stamps/StampFolders.h"
#include "support/PythonWith.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <regex>

namespace tq::test
{
namespace
{

// Runs a python3 program with the file's path as its argument and returns its output.
juce::String runPython (const juce::String& program, const juce::File& file)
{
    const auto python = findPythonWith ("json");
    // The marker text matches no expected output, so a machine without python3 fails the calling
    // check and the marker shows up in its message.
    if (python.isEmpty())
        return "<no python3>";
    juce::ChildProcess p;
    if (! p.start (juce::StringArray { python, "-c", program, file.getFullPathName() }))
        return "<not started>";
    // Reading comes before waiting: the read drains the pipe until python3 closes it, so a long
    // output can't fill the pipe and block the child. The 20 second limit therefore covers only
    // the exit after the output has ended. Error output is captured as well by default, which is
    // how a traceback reaches the caller.
    const auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (20000);
    // Drops the newline that print adds, so callers can compare with a bare "ok".
    return out.trim();
}

// Writes the file with python3: the value is made before the file is opened (a python3 that
// fails leaves no empty file behind) and the file is closed before python3 answers. A failure
// names the file and what python3 said.
::testing::AssertionResult writeWithPython (const juce::File& target, const juce::String& pythonValue)
{
    // The target's folder may not exist yet, and python3's open() doesn't create folders.
    target.getParentDirectory().createDirectory();
    // The value is pasted in as Python source, so it can be a json.dumps call or a plain string
    // literal for text that is not valid JSON.
    const auto out = runPython ("import json, sys\ntext = " + pythonValue
                                    + "\nwith open(sys.argv[1], 'w', encoding='utf-8') as f:\n    f.write(text)\nprint('ok')",
                                target);
    if (out != "ok")
        return ::testing::AssertionFailure() << target.getFileName().toStdString() << ": " << out.toStdString();
    return ::testing::AssertionSuccess();
}

// Each file of the folder with its text, for a failure message.
std::string textsOf (const juce::File& folder)
{
    std::string texts;
    // Not recursive and limited to the stamp extension, so files in subfolders or with other
    // endings don't appear in the message.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.tqkstamp"))
        texts += f.getFileName().toStdString() + " (" + std::to_string (f.getSize()) + " bytes): " + f.loadFileAsString().toStdString() + "\n";
    return texts;
}

StampNote plainNote (double beat, int pitch, double length = 1.0)
{
    StampNote n;
    n.beatOffset = beat;
    n.pitchOffset = pitch;
    n.lengthBeats = length;
    return n;
}

} // namespace

// GoogleTest builds a new fixture for each test, so the folders member redirects the data folder
// and empties the shared library before a test body runs, and clears it again afterwards.
class StampLibraryTest : public ::testing::Test
{
protected:
    StampLibrary& library() { return StampLibrary::getInstance(); }
    StampFolders folders;
};

// The rows run in order against one folder, and the numbered suffixes depend on it: the empty name
// falls back to "stamp" and gets "_2" only because the umlaut row has already taken
// "stamp.tqkstamp". In the path row the dots vanish and each of the three slashes becomes an
// underscore, giving "__etc_passwd", so a name can't lead out of the folder.
TEST_F (StampLibraryTest, SavedFileNamesAreSanitisedAndNeverOverwrite)
{
    struct Row { juce::String name, file; };
    const std::vector<Row> rows {
        { "My Stamp?", "My_Stamp_.tqkstamp" },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\x84\xc3\x96\xc3\x9c")), "stamp.tqkstamp" },
        { "", "stamp_2.tqkstamp" },
        { "../../etc/passwd", "__etc_passwd.tqkstamp" },
        { "Bass", "Bass.tqkstamp" },
        { "Bass", "Bass_2.tqkstamp" },
        { "Bass", "Bass_3.tqkstamp" },
    };
    for (const auto& row : rows)
    {
        // saveStamp writes the chosen path back into the stamp it is given, and the helper returns
        // that stamp, so s.file is the file really used.
        auto s = StampFolders::save (row.name);
        EXPECT_EQ (s.file, folders.user().getChildFile (row.file)) << row.name;
        EXPECT_TRUE (s.file.existsAsFile()) << row.name;
    }
    // A folder of the candidate's name is no file to skip by name, yet it is never replaced.
    folders.user().getChildFile ("Pad.tqkstamp").createDirectory();
    const auto pad = StampFolders::save ("Pad");
    EXPECT_EQ (pad.file.getFileName(), "Pad_2.tqkstamp");
    EXPECT_TRUE (folders.user().getChildFile ("Pad.tqkstamp").isDirectory());
    // Seven rows plus Pad make eight: stamps with the same name stay separate entries.
    EXPECT_EQ (library().size(), static_cast<int> (rows.size()) + 1);
    // Nothing of the temporary files stays.
    EXPECT_EQ (folders.user().findChildFiles (juce::File::findFiles, false, "*tmp*").size(), 0);
}

// Saves one stamp that mixes default and non-default values, has python3 list the keys in the
// file, then rescans and compares the values. Optional keys are written only where they carry
// something, so the second, plain note shows the shortest form.
TEST_F (StampLibraryTest, WrittenKeysFollowTheOmissionRules)
{
    Stamp s;
    s.name = "Keys \"quoted\"";
    s.tags = { "lead", "soft pad" };
    auto a = plainNote (0.0, 0, 2.0);
    a.microPitch = 0.25;
    a.velocity = 90;
    PitchPoint tiny;  // handles below the threshold, broken: neither handles nor "brk"
    tiny.t = 0.1;
    tiny.hix = 0.00005;
    tiny.broken = true;
    // One handle above the threshold is enough for the four handle keys to be written, the zero
    // ones included, and for "brk" to be kept.
    PitchPoint curved;
    curved.t = 0.5;
    curved.p = 1.5;
    curved.hox = 0.2;
    curved.broken = true;
    PitchPoint end;
    end.t = 1.0;
    end.org = 1;
    a.pitchPoints = { tiny, curved, end };
    // The 0.3 is the hox field. With the last field false, the handles are written without "brk".
    a.pressure = { CCPoint { 0.0, 0.7, 0.0, 0.0, 0.3, 0.0, false } };
    s.notes = { a, plainNote (1.0, 7) };
    ASSERT_TRUE (library().saveStamp (s));

    // A Python dict keeps the order of the file, so the joined keys check the written order of the
    // stamp and its notes. Point keys are sorted first, so only their presence is checked. The raw
    // bytes show that there is no byte order mark and that the text is a single line.
    const auto summary = runPython (R"(
import json, sys
raw = open(sys.argv[1], 'rb').read()
d = json.loads(raw.decode('utf-8'))
n0, n1 = d['notes']
print(raw[:3] != b'\xef\xbb\xbf', raw.count(b'\n') == 0)
print(','.join(d.keys()))
print(d['name'], d['version'], d['totalBeats'], d['pitchSpan'], d['tags'])
print(','.join(n0.keys()))
print(','.join(n1.keys()))
print(n0['microPitch'], n0['velocity'])
print([sorted(p.keys()) for p in n0['pitchPoints']])
print(n0['pitchPoints'][1]['hox'], n0['pitchPoints'][1]['brk'], n0['pitchPoints'][2]['org'])
print([sorted(p.keys()) for p in n0['pressure']])
)", s.file);
    // The totals come from the notes: they end at 0 + 2 and 1 + 1, so totalBeats is 2, and pitches
    // 0 and 7 span 7. Python prints 2.0 but 7, which also shows that beats are written as a
    // fraction and the span as an integer.
    const juce::StringArray expected {
        "True True",
        "name,version,totalBeats,pitchSpan,createdDate,tags,notes",
        "Keys \"quoted\" 1 2.0 7 ['lead', 'soft pad']",
        "beatOffset,pitchOffset,microPitch,lengthBeats,velocity,pitchPoints,pressure",
        "beatOffset,pitchOffset,lengthBeats,velocity",
        "0.25 90",
        "[['p', 't'], ['brk', 'hix', 'hiy', 'hox', 'hoy', 'p', 't'], ['org', 'p', 't']]",
        "0.2 True 1",
        "[['hix', 'hiy', 'hox', 'hoy', 't', 'v']]",
    };
    EXPECT_EQ (juce::StringArray::fromLines (summary), expected) << summary;

    // The date: local time with milliseconds and its offset.
    EXPECT_TRUE (std::regex_match (s.createdDate.toStdString(),
                                   std::regex (R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d))")))
        << s.createdDate;

    // Read back: the same values (origin flag kept, the tiny handles not).
    library().loadFolders();
    // Still one entry after the save and the rescan: loading replaces the list instead of adding
    // to it.
    ASSERT_EQ (library().size(), 1);
    const auto& back = library()[0];
    EXPECT_EQ (back.name, s.name);
    EXPECT_EQ (back.createdDate, s.createdDate);
    ASSERT_EQ (back.notes.size(), 2u);
    const auto& p = back.notes[0].pitchPoints;
    ASSERT_EQ (p.size(), 3u);
    EXPECT_EQ (p[0].hix, 0.0);
    EXPECT_FALSE (p[0].broken);
    // Exact comparison on purpose: the written digits must be enough to restore the same double.
    EXPECT_EQ (p[1].hox, 0.2);
    EXPECT_TRUE (p[1].broken);
    EXPECT_EQ (p[2].org, 1);
    EXPECT_EQ (back.notes[0].pressure[0].hox, 0.3);
    EXPECT_EQ (back.notes[0].microPitch, 0.25);
}

// Covers the reader's tolerance: which files are listed at all, and which value stands in for a
// missing, mistyped or out-of-range one. Six of the twelve files are expected in the list.
TEST_F (StampLibraryTest, OddFilesWrittenByPythonReadAsTheTablesSay)
{
    // Each file is written by python3, then the folder is scanned.
    const auto write = [this] (const juce::String& file, const juce::String& pythonValue)
    { return writeWithPython (folders.user().getChildFile (file), pythonValue); };
    // A stamp without notes is not listed.
    ASSERT_TRUE (write ("empty.tqkstamp", "json.dumps({'name': 'Empty', 'notes': []})"));
    // An array element that is not an object still counts as a note, with default values.
    ASSERT_TRUE (write ("five.tqkstamp", "json.dumps({'name': 'Five', 'notes': [5]})"));
    // The stored totals are ignored and worked out again: 3 + 1 gives 4 beats, and a single note
    // spans 0, not 40.
    ASSERT_TRUE (write ("beats.tqkstamp", "json.dumps({'name': 'Beats', 'totalBeats': 99, 'pitchSpan': 40, 'notes': [{'beatOffset': 3, 'lengthBeats': 1}]})"));
    // Without a name key the stamp is called after its file.
    ASSERT_TRUE (write ("Unnamed.tqkstamp", "json.dumps({'notes': [{}]})"));
    // Given as a string literal because json.dumps couldn't produce this cut-off text.
    ASSERT_TRUE (write ("broken.tqkstamp", "'{\"name\": \"Broken\", \"notes\": [{'"));
    ASSERT_TRUE (write ("array.tqkstamp", "json.dumps([{'notes': [{}]}])"));
    ASSERT_TRUE (write ("odd.tqkstamp", "json.dumps({'name': 7, 'tags': [1, ' X ', ''], 'notes': [{'pitchOffset': 2.7, 'velocity': 1e300,"
                             " 'pressure': [{'t': 0.5}], 'pitchPoints': [{'t': 0.9, 'p': 1}, {'t': 0.1, 'p': 2, 'brk': True}]},"
                             " {'pitchOffset': -1e300}], 'extra': {'x': 1}})"));
    // numbers written as strings whose exponents run past what the framework's reader holds
    ASSERT_TRUE (write ("exponents.tqkstamp", "json.dumps({'name': 'Take 7e12345678', 'totalBeats': '4444E4444444444006Z', 'notes': "
                             "[{'beatOffset': '2e12345678901', 'lengthBeats': '5e-00099999999999', 'pitchOffset': '-3E+4000000000'}]})"));
    // Notes that are not an array leave the stamp with none, so it is dropped like the empty one.
    ASSERT_TRUE (write ("notags.tqkstamp", "json.dumps({'name': 'NoTags', 'tags': 'a,b', 'notes': 'x'})"));
    // The doubled backslash leaves the escape to Python, which writes a UTF-8 byte order mark that
    // the reader must skip.
    ASSERT_TRUE (write ("bom.tqkstamp", "'\\ufeff' + json.dumps({'name': 'Bom', 'notes': [{}]})"));
    ASSERT_TRUE (write ("other.txt", "json.dumps({'name': 'Txt', 'notes': [{}]})"));
    folders.user().getChildFile ("Other").createDirectory();
    // The scan doesn't go down into subfolders, so this valid stamp must stay out of the list.
    ASSERT_TRUE (write ("Other/deep.tqkstamp", "json.dumps({'name': 'Deep', 'notes': [{}]})"));

    library().loadFolders();
    // The pointers refer to entries inside the library, so nothing may reload or edit it while
    // they are in use.
    std::map<juce::String, const Stamp*> byName;
    for (int i = 0; i < library().size(); ++i)
        byName[library()[i].name] = &library()[i];
    std::vector<juce::String> names;
    for (const auto& [name, stamp] : byName)
        names.push_back (name);
    std::sort (names.begin(), names.end());
    // Must stop the test on a mismatch: looking up a missing name below would insert a null
    // pointer and then dereference it.
    ASSERT_EQ (names, (std::vector<juce::String> { "7", "Beats", "Bom", "Five", "Take 7e12345678", "Unnamed" })) << textsOf (folders.user());

    const auto& five = *byName["Five"];
    ASSERT_EQ (five.notes.size(), 1u);
    EXPECT_EQ (five.notes[0].beatOffset, 0.0);
    EXPECT_EQ (five.notes[0].lengthBeats, 1.0);
    EXPECT_EQ (five.notes[0].velocity, 100);
    EXPECT_EQ (byName["Beats"]->totalBeats, 4.0);
    EXPECT_EQ (byName["Beats"]->pitchSpan, 0);
    const auto& odd = *byName["7"];
    // Tags read from a file are kept as they stand, blanks and empty ones included; the number
    // just becomes text.
    EXPECT_EQ (odd.tags, (juce::StringArray { "1", " X ", "" }));
    ASSERT_EQ (odd.notes.size(), 2u);
    EXPECT_EQ (odd.notes[0].pitchOffset, 2);
    // 1e300 doesn't fit an int and is held at the largest one instead of wrapping round.
    EXPECT_EQ (odd.notes[0].velocity, INT_MAX);
    EXPECT_EQ (odd.notes[0].pressure[0].v, 0.5);
    ASSERT_EQ (odd.notes[0].pitchPoints.size(), 2u);
    EXPECT_EQ (odd.notes[0].pitchPoints[0].t, 0.9);  // not re-sorted
    EXPECT_TRUE (odd.notes[0].pitchPoints[1].broken);
    // With the second pitch held at the lowest int, the difference from 2 is 2147483650, which is
    // past INT_MAX, so the span is limited too.
    EXPECT_EQ (odd.pitchSpan, INT_MAX);
    EXPECT_EQ (odd.file.getFileName(), "odd.tqkstamp");
    // Past a double's range either way: infinite values read as absent ones, the tiny one as 0;
    // the name keeps its text.
    const auto& exponents = *byName["Take 7e12345678"];
    EXPECT_EQ (exponents.totalBeats, 0.0);
    ASSERT_EQ (exponents.notes.size(), 1u);
    EXPECT_EQ (exponents.notes[0].beatOffset, 0.0);
    EXPECT_EQ (exponents.notes[0].lengthBeats, 0.0);
    EXPECT_EQ (exponents.notes[0].pitchOffset, 0);
    // None of the odd files was touched.
    EXPECT_TRUE (folders.user().getChildFile ("broken.tqkstamp").existsAsFile());
}

TEST_F (StampLibraryTest, RescanListsTheUserFolderThenFactoryAndFindsByNameAndTag)
{
    StampFolders::save ("Warm pad", { "Lead", "lead" });
    StampFolders::save ("Bright", { "pads" });
    StampFolders::save ("Other", { "pads2", "Bass" });
    folders.factory().createDirectory();
    Stamp f;
    f.name = "Factory one";
    f.notes = { plainNote (0.0, 0) };
    f.file = folders.factory().getChildFile ("f.tqkstamp");
    // Writes to the path already set in f.file, which is how a stamp gets into the factory folder.
    // The library knows nothing of it until the next scan.
    ASSERT_TRUE (StampLibrary::writeStampFile (f));

    library().loadFolders();
    ASSERT_EQ (library().size(), 4);
    // Only the grouping is checked, not the order among the three user stamps.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (library()[i].isFactory) << i;
    EXPECT_TRUE (library()[3].isFactory);
    EXPECT_EQ (library()[3].name, "Factory one");
    // The index folds case, so "Lead" and "lead" become one entry, and it is sorted.
    EXPECT_EQ (library().getTagIndex(), (juce::StringArray { "bass", "lead", "pads", "pads2" }));

    // Sorts the names so that the rows below don't depend on the order of the library.
    const auto namesOf = [this] (const std::vector<int>& indices)
    {
        juce::StringArray out;
        for (const int i : indices)
            out.add (library()[i].name);
        out.sort (false);
        return out;
    };
    struct Row { juce::String text, tag; juce::StringArray names; };
    // Text matches part of a name or of a tag, ignoring case: "PAD" finds "Warm pad" by name,
    // "Bright" through "pads" and "Other" through "pads2". A tag must match whole, so "Pads"
    // leaves "pads2" out. Empty text and tag match everything.
    const std::vector<Row> rows {
        { "PAD", "", { "Bright", "Other", "Warm pad" } },
        { "", "Pads", { "Bright" } },
        { "", "LEAD", { "Warm pad" } },
        { "", "", { "Bright", "Factory one", "Other", "Warm pad" } },
        { "zzz", "", {} },
    };
    for (const auto& row : rows)
        EXPECT_EQ (namesOf (library().findMatching (row.text, row.tag)), row.names) << row.text << "/" << row.tag;
}

TEST_F (StampLibraryTest, MenuEditsTouchOnlyTheUsersOwnFiles)
{
    // The file is the key for the edits below. Renaming changes the name inside it but not the
    // file name, so a.file stays valid throughout.
    auto a = StampFolders::save ("A", { "x" });
    StampFolders::save ("B");
    library().loadFolders();

    // Split at commas, trimmed and lower-cased, with blank pieces dropped: the four pieces leave
    // two tags.
    EXPECT_TRUE (library().setStampTags (a.file, " Lead,  , Soft Pad ,"));
    EXPECT_EQ (library().getTagIndex(), (juce::StringArray { "lead", "soft pad" }));
    EXPECT_FALSE (library().renameStamp (a.file, "   "));
    EXPECT_TRUE (library().renameStamp (a.file, "  New name "));
    // Rescanning proves that the edits reached the disk and not just the list in memory.
    library().loadFolders();
    const int ai = library().indexOfFile (a.file);
    ASSERT_GE (ai, 0);
    EXPECT_EQ (library()[ai].name, "New name");
    EXPECT_EQ (library()[ai].tags, (juce::StringArray { "lead", "soft pad" }));

    // A listed file that links outside the folder is neither rewritten nor deleted.
    TempFolder outside ("tq-stamps-outside-");
    const auto victim = outside.child ("victim.tqkstamp");
    // Holds a real stamp so that the scan lists the link; otherwise the refusals below could
    // simply mean an unknown file.
    ASSERT_TRUE (victim.replaceWithText (stampToJson (a)));
    const auto before = victim.loadFileAsString();
    const auto link = folders.user().getChildFile ("link.tqkstamp");
    ASSERT_TRUE (victim.createSymbolicLink (link, true));
    library().loadFolders();
    ASSERT_GE (library().indexOfFile (link), 0);
    EXPECT_FALSE (library().renameStamp (link, "Hijack"));
    EXPECT_FALSE (library().setStampTags (link, "hijack"));
    EXPECT_FALSE (library().deleteStamp (link));
    EXPECT_EQ (victim.loadFileAsString(), before);
    EXPECT_GE (library().indexOfFile (link), 0);

    // Factory stamps are read only.
    folders.factory().createDirectory();
    Stamp f = a;
    f.file = folders.factory().getChildFile ("f.tqkstamp");
    ASSERT_TRUE (StampLibrary::writeStampFile (f));
    // The factory stamp has to be listed first, so that the refusals come from its being read
    // only.
    library().loadFolders();
    EXPECT_FALSE (library().renameStamp (f.file, "Mine"));
    EXPECT_FALSE (library().deleteStamp (f.file));
    EXPECT_TRUE (f.file.existsAsFile());

    // Delete removes the file and the entry; an entry whose file is already gone just goes.
    const int count = library().size();
    EXPECT_TRUE (library().deleteStamp (a.file));
    EXPECT_FALSE (a.file.exists());
    // A copy, not a reference: deleting the entry would leave a reference into the library
    // dangling.
    const auto b = library()[library().indexOfFile (folders.user().getChildFile ("B.tqkstamp"))].file;
    ASSERT_TRUE (b.deleteFile());
    EXPECT_TRUE (library().deleteStamp (b));
    // A and B are gone; the link and the factory stamp remain.
    EXPECT_EQ (library().size(), count - 2);
}

TEST_F (StampLibraryTest, AFailedSaveListsNothingAndSaysSo)
{
    // The Stamps "folder" is a file: nothing can be written under it.
    folders.user().deleteRecursively();
    ASSERT_TRUE (folders.user().replaceWithText ("not a folder"));
    Stamp s;
    s.name = "Lost";
    s.notes = { plainNote (0.0, 0) };
    // The failure must leave no trace: no path in the stamp, no entry in the list, and the
    // blocking file unchanged.
    EXPECT_FALSE (library().saveStamp (s));
    EXPECT_EQ (s.file, juce::File());
    EXPECT_EQ (library().size(), 0);
    EXPECT_EQ (folders.user().loadFileAsString(), "not a folder");
}

} // namespace tq::test
