// The one writer and reader of the library files: the bytes on disk, replacing a target,
// failures, and how outside texts are read.

#include "tools/timing/LibraryFile.h"

#include "tools/LibraryFakes.h"
#include "support/HostileInput.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Checks the way from a juce::var to bytes on disk and from arbitrary text back to an object, with
// the naming, listing and removal of the files around it. Written files are compared as raw bytes,
// since loading them as a string could hide a byte order mark. On the reading side nullptr means
// the text was refused; from an accepted object, values are taken by the conversion functions,
// which get a fallback for numbers and flags. Tests on the LibraryFolders fixture keep their files
// in its folders, and those that change HOME put it back.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}

juce::var sampleObject()
{
    // The var returned below shares ownership by reference count, so nothing here has to delete
    // the object.
    auto* o = new juce::DynamicObject();
    // "b" is set before "a" on purpose: the order of insertion must survive, and a writer that
    // sorted names would be caught.
    o->setProperty ("b", 1);
    o->setProperty ("a", juce::Array<juce::var> { 0.5, "x\ny" });
    o->setProperty ("n", juce::var());
    o->setProperty ("name", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")));
    return juce::var (o);
}

// The framework's writer escapes every character past ASCII, so the bytes are ASCII.
TEST_F (LibraryFolders, TextIsCrLfUtf8WithoutBomInWriterOrder)
{
    // The folder "out" has not been made, so the writer has to create it.
    const auto file = root.child ("out").getChildFile ("sample.json");
    ASSERT_TRUE (writeLibraryFile (file, sampleObject()));
    const auto bytes = bytesOf (file);
    // The line feed inside "x\ny" stays an escape and is not turned into CRLF; only the line ends
    // of the layout are.
    const juce::String expected = "{\r\n  \"b\": 1,\r\n  \"a\": [\r\n    0.5,\r\n    \"x\\ny\"\r\n  ],\r\n  \"n\": null,\r\n"
                                  "  \"name\": \"\\u00e9t\\u00e9\"\r\n}";
    EXPECT_EQ (bytes.toString(), expected);
    // Equal sizes show that nothing is left after the last brace, not even a line end.
    EXPECT_EQ (bytes.getSize(), expected.getNumBytesAsUTF8());
    // 0xef would be the first byte of a UTF-8 byte order mark.
    EXPECT_NE (static_cast<unsigned char> (bytes[0]), 0xef);

    const auto python = readWithPythonJson (file);
    // An empty answer means there is nothing to compare, so the check is skipped.
    if (python.isNotEmpty())
    {
        // This text has its names sorted, so "a" comes before "b" here although the file holds
        // them the other way round.
        EXPECT_EQ (python, juce::String (juce::CharPointer_UTF8 ("{\"a\":[0.5,\"x\\ny\"],\"b\":1,\"n\":null,\"name\":\"\\u00e9t\\u00e9\"}")));
    }
}

TEST_F (LibraryFolders, TextWriterKeepsCrLfAndConvertsBareLf)
{
    const auto file = root.child ("t.txt");
    ASSERT_TRUE (writeLibraryText (file, "a\nb\r\nc\rd\n"));
    // Bare line feeds gain a carriage return, the existing CRLF is not doubled, and the lone
    // carriage return between c and d stays as it is.
    EXPECT_EQ (bytesOf (file).toString(), "a\r\nb\r\nc\rd\r\n");
    // a second write replaces the first and leaves no temporary file beside it
    ASSERT_TRUE (writeLibraryText (file, "second"));
    EXPECT_EQ (file.loadFileAsString(), "second");
    EXPECT_EQ (root.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (LibraryFolders, WriteFailsWhenTheParentIsAFileAndLeavesNothing)
{
    const auto blocker = root.child ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    const auto target = blocker.getChildFile ("preset.tqchop");
    EXPECT_FALSE (writeLibraryFile (target, sampleObject()));
    EXPECT_FALSE (target.exists());
    // The file in the way must survive the failed attempt unchanged.
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    EXPECT_FALSE (writeLibraryText (juce::File(), "x"));
}

TEST (LibraryReader, RefusesWhatIsNoObject)
{
    // Besides blank, cut off and non-object texts, this covers numbers: a whole number beyond 64
    // bits and an exponent of ten digits refuse the entire text, while the shorter 1e999 is
    // accepted and handled on conversion.
    const char* refused[] = { "", "   ", "[1, 2]", "5", "\"text\"", "null", "{\"a\": 1", "{\"a\": }",
                              "{\"slices\": 12345678901234567890}", "{\"gap\": 1e1234567890}" };
    for (const auto* text : refused)
        EXPECT_EQ (parseLibraryText (text), nullptr) << text;

    // Nesting this deep has to be refused before parsing it uses up the stack.
    const auto deep = juce::String::repeatedString ("[", 100000);
    EXPECT_EQ (parseLibraryText ("{\"a\": " + deep + "}"), nullptr);

    // the text ends at a NUL: what follows it is never read
    juce::MemoryBlock withNul;
    // The lengths are given by hand because the second piece starts with a NUL, where a length
    // taken from the string would be 0.
    withNul.append ("{\"a\": 1}", 8);
    withNul.append ("\0{\"b\"", 5);
    const auto parsed = parseLibraryText (juce::String::createStringFromData (withNul.getData(), (int) withNul.getSize()));
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (static_cast<int> (parsed->getProperty ("a")), 1);
    EXPECT_FALSE (parsed->hasProperty ("b"));

    // long digit runs inside strings are no numbers
    EXPECT_NE (parseLibraryText ("{\"rhythm\": \"12345678901234567890123\"}"), nullptr);
    EXPECT_EQ (readLibraryFile (juce::File()), nullptr);
}

// Crafted files (deep nesting, malformed UTF-8, random bytes) read as no object; each in a
// child, so a crash fails the case.
TEST_F (LibraryFolders, CraftedFilesReadAsNothing)
{
    for (const auto& text : hostileJsonTexts())
    {
        // The same file is overwritten in each round, so the name printed on failure tells which
        // text caused it.
        const auto file = libraryFolder ("Shapes").getChildFile ("shape.json");
        ASSERT_TRUE (writeBytes (file, text.bytes));
        EXPECT_EQ (runInChild ([&file] { return readLibraryFile (file) == nullptr; }), "finished") << text.name;
    }
}

TEST (LibraryReader, MemberConversionTable)
{
    // Python-style constants do not occur here; 1e999 parses but overflows to infinity, which the
    // conversions below treat like a missing member.
    const auto o = parseLibraryText ("{\"n\": 2.75, \"neg\": -2.75, \"s\": \"7\", \"bad\": \"seven\", \"t\": true, \"nul\": null,"
                                     " \"inf\": 1e999, \"big\": 1e300, \"arr\": [1], \"f\": false}");
    ASSERT_NE (o, nullptr);
    struct Case
    {
        const char* key;
        double number;
        int integer;
        bool flag;
    };
    // The fallback -9 matches no stored value, so it shows where a member counted as absent: null,
    // infinite or missing. Text that is no number gives 0 instead. Integers are cut towards zero
    // (-2.75 gives -2) and 1e300 stops at the largest int.
    const Case cases[] = {
        { "n", 2.75, 2, true },      { "neg", -2.75, -2, true },     { "s", 7.0, 7, true },
        { "bad", 0.0, 0, false },    { "t", 1.0, 1, true },          { "nul", -9.0, -9, false },
        { "inf", -9.0, -9, false },  { "missing", -9.0, -9, false }, { "big", 1e300, std::numeric_limits<int>::max(), true },
        { "f", 0.0, 0, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (libraryNumber (*o, c.key, -9.0), c.number) << c.key;
        EXPECT_EQ (libraryInt (*o, c.key, -9), c.integer) << c.key;
        EXPECT_EQ (libraryBool (*o, c.key, false), c.flag) << c.key;
    }
    // The table uses false as fallback, which looks the same as a converted false; with true the
    // fallback itself is seen.
    EXPECT_TRUE (libraryBool (*o, "missing", true));
    EXPECT_TRUE (libraryBool (*o, "inf", true));
    EXPECT_EQ (libraryString (*o, "s"), "7");
    EXPECT_EQ (libraryString (*o, "n"), "2.75");
    EXPECT_EQ (libraryString (*o, "missing"), "");
}

TEST (LibraryFileNames, ExtensionReplacesEverythingFromTheLastDot)
{
    const juce::File folder ("/tmp/presets");
    struct Case
    {
        const char* chosen;
        const char* expected;
    };
    // An upper-case extension is rewritten in lower case. In ".hidden" the last dot is the first
    // character, so nothing of the name remains.
    const Case cases[] = {
        { "Slow wobble", "Slow wobble.tqlfop" }, { "Slow.old", "Slow.tqlfop" }, { "a.b.c", "a.b.tqlfop" },
        { "x.tqlfop", "x.tqlfop" },             { "X.TQLFOP", "X.tqlfop" },    { ".hidden", ".tqlfop" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (withLibraryExtension (folder.getChildFile (c.chosen), ".tqlfop"), folder.getChildFile (c.expected))
            << c.chosen;
    EXPECT_EQ (withLibraryExtension (juce::File(), ".tqlfop"), juce::File());
}

TEST_F (LibraryFolders, FoldersAreMadeOnDemandAndListingsSortIgnoringCase)
{
    const auto folder = getLibraryFolder ("Shapes");
    EXPECT_EQ (folder, libraryFolder ("Shapes"));
    EXPECT_TRUE (folder.isDirectory());

    for (const char* name : { "b.tqshape", "A.tqshape", "c.tqshape", "d.txt" })
        folder.getChildFile (name).replaceWithText ("{}");
    folder.getChildFile ("sub").createDirectory();
    // A matching file one level down must stay out of the listing, which does not descend into
    // folders.
    folder.getChildFile ("sub").getChildFile ("e.tqshape").replaceWithText ("{}");
    juce::StringArray names;
    for (const auto& f : listLibraryFiles (folder, "*.tqshape", true))
        names.add (f.getFileName());
    EXPECT_EQ (names.joinIntoString (","), "A.tqshape,b.tqshape,c.tqshape");
    EXPECT_EQ (listLibraryFiles (folder, "*.tqshape", false).size(), 3);
    // A folder that does not exist lists as empty.
    EXPECT_TRUE (listLibraryFiles (root.child ("none"), "*", true).isEmpty());
}

TEST_F (LibraryFolders, MoveToTrashUsesTheUsersTrashElseDeletes)
{
    // HOME belongs to the whole process, so its value is kept and restored below, before the
    // results are checked.
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto fakeHome = root.child ("home");
    const auto trash = fakeHome.getChildFile (".local/share/Trash/files");
    ASSERT_TRUE (trash.createDirectory());
    setenv ("HOME", fakeHome.getFullPathName().toRawUTF8(), 1);
    const auto file = root.child ("Shape 01.tqshape");
    file.replaceWithText ("{}");
    const bool trashed = moveLibraryFileToTrash (file);
    EXPECT_EQ (trash.getNumberOfChildFiles (juce::File::findFiles), 1);

    // without any trash folder the file is deleted
    trash.deleteRecursively();
    const auto second = root.child ("Shape 02.tqshape");
    second.replaceWithText ("{}");
    const bool deleted = moveLibraryFileToTrash (second);
    // An unset HOME was read as empty text and has to be unset again, not set to an empty value.
    if (home.isEmpty())
        unsetenv ("HOME");
    else
        setenv ("HOME", home.toRawUTF8(), 1);

    EXPECT_TRUE (trashed);
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (deleted);
    EXPECT_FALSE (second.exists());
}

} // namespace
} // namespace tq::test
