// The one reader of outside JSON texts: crafted texts are refused without a crash (each read in
// a child process), good texts read exactly as the framework's reader reads them.

#include "model/xml/JsonText.h"
#include "model/xml/XmlText.h"

#include "support/HostileInput.h"
#include "support/SpecialFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// A text as a file's bytes arrive: the framework keeps what its own check takes for UTF-8 (an
// overlong form, a surrogate) as it is, and reads other bytes as Windows-1252.
juce::String asLoaded (const std::string& bytes)
{
    return juce::String::createStringFromData (bytes.data(), static_cast<int> (bytes.size()));
}

// A text as a fetched answer arrives: the bytes as they are.
juce::String asFetched (const std::string& bytes)
{
    return juce::MemoryBlock (bytes.data(), bytes.size()).toString();
}

TEST (OutsideJson, CraftedTextsAreRefusedWithoutACrash)
{
    for (const auto& text : test::hostileJsonTexts())
        for (const auto fetched : { false, true })
            for (const auto top : { JsonTop::document, JsonTop::value })
            {
                const auto end = test::runInChild ([&] {
                    const auto read = readOutsideJson (fetched ? asFetched (text.bytes) : asLoaded (text.bytes), top);
                    return read.value.isVoid() && (top == JsonTop::value || ! read.ok());
                });
                EXPECT_EQ (end, "finished") << text.name << (fetched ? ", fetched" : ", from a file")
                                            << (top == JsonTop::value ? ", as a value" : "");
            }
}

TEST (OutsideJson, FaultsAreNamed)
{
    const struct
    {
        const char* what;
        std::string text;
        JsonFault fault;
    } cases[] = {
        { "256 levels", std::string (256, '[') + std::string (256, ']'), JsonFault::none },
        { "257 levels", std::string (257, '[') + std::string (257, ']'), JsonFault::deepNesting },
        { "brackets in single-quoted strings", "['" + std::string (300, '[') + "', \"{\"]", JsonFault::none },
        { "a quote in a single-quoted string", "{\"x\": ['\"', " + std::string (300, '['), JsonFault::deepNesting },
        { "an escaped quote", "[\"\\\"" + std::string (300, '[') + "\"]", JsonFault::none },
        { "an overlong integer", "[1234567890123456789]", JsonFault::overlongNumber },
        { "an overlong sequence", "{\"a\": \"\xc0\x80\"}", JsonFault::notUtf8 },
        { "a surrogate", "{\"a\": \"\xed\xa0\x80\"}", JsonFault::notUtf8 },
        { "a cut sequence at the end", "[\"\xe2\x82", JsonFault::notUtf8 },
        { "a missing bracket", "[1, 2", JsonFault::syntax },
        { "a minus at the end", "[ -", JsonFault::syntax },
        { "a minus and spaces at the end", "{\"a\": -  ", JsonFault::syntax },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readOutsideJson (asFetched (c.text)).fault, c.fault) << c.what;
}

TEST (OutsideJson, GoodTextsReadAsTheFrameworkReadsThem)
{
    const char* const texts[] = {
        "{\"name\": \"Caf\xc3\xa9 \xf0\x9f\x8e\xb9\", \"n\": -12, \"x\": [1.5e3, true, null, 'single']}",
        "[-1, - 2, {\"a\": {\"b\": [[[]]]}}]",
        "\xef\xbb\xbf{\"bom\": 1}",
        "",
        "  ",
        "{\"a\": \"\\u00e9\\n\"}",
    };
    for (const auto* t : texts)
    {
        const auto text = asLoaded (t);
        juce::var expected;
        const bool parses = juce::JSON::parse (text, expected).wasOk();
        const auto read = readOutsideJson (text);
        EXPECT_EQ (read.ok(), parses) << t;
        EXPECT_EQ (juce::JSON::toString (read.value), juce::JSON::toString (expected)) << t;
    }
    // A value is any JSON value, as the framework's value reader takes it.
    for (const auto* t : { "12", "'x'", "\"y\"", "[1]", "nope" })
        EXPECT_EQ (juce::JSON::toString (readOutsideJson (t, JsonTop::value).value),
                   juce::JSON::toString (juce::JSON::fromString (t)))
            << t;
}

TEST (OutsideJson, FilesAreReadWithTheirByteOrderMarks)
{
    test::TempFolder folder;
    const auto file = folder.child ("a.json");
    ASSERT_TRUE (file.replaceWithText (juce::String::fromUTF8 ("{\"a\": \"\xc3\xa9\"}"), true, true, nullptr));  // UTF-16 with a mark
    const auto read = readOutsideJsonFile (file);
    ASSERT_TRUE (read.ok()) << read.error;
    EXPECT_EQ (read.value["a"].toString(), juce::String::fromUTF8 ("\xc3\xa9"));

    const auto missing = readOutsideJsonFile (folder.child ("none.json"));
    EXPECT_TRUE (missing.ok());
    EXPECT_TRUE (missing.value.isVoid());
}

// The file readers of outside JSON and XML on a link to /dev/zero and on a named pipe: nothing,
// at once (each read in a child, where an endless read or a wait for a writer would end).
TEST (OutsideJson, DevicesAndNamedPipesGiveNothingAtOnce)
{
    test::TempFolder folder;
    for (const auto& file : { test::makeLinkToZeroDevice (folder.get(), "zero.json"), test::makeNamedPipe (folder.get(), "fifo.xml") })
    {
        SCOPED_TRACE (file.getFileName());
        ASSERT_NE (file, juce::File());
        EXPECT_EQ (test::runInChild ([&] { return readOutsideJsonFile (file).value.isVoid() && parseXmlFile (file) == nullptr; }, 20),
                   "finished");
        const auto read = readOutsideJsonFile (file);
        EXPECT_TRUE (read.value.isVoid());
        EXPECT_EQ (read.fault, JsonFault::none);
        EXPECT_EQ (parseXmlFile (file), nullptr);
    }
}

// A string written as a literal reads back as it was: quotes, controls, characters past U+FFFF
// and the lone surrogates an escape can put in a name (written as UTF-8 they are bytes the
// reader refuses, so a saved name would be lost).
TEST (OutsideJson, AStringWrittenAsALiteralReadsBackUnchanged)
{
    const struct
    {
        const char* what;
        const char* json;
    } cases[] = {
        { "quotes, a backslash and controls", "\"a \\\" b \\\\ \\n \\u001e\"" },
        { "a character past U+FFFF", "\"\xf0\x9f\x8e\xb9\"" },
        { "a lone low surrogate", "\"{)n\\uDDDD\\u001e05Z\"" },
        { "a lone high surrogate", "\"x\\uD83D\"" },
        { "a surrogate pair as escapes", "\"\\uD83D\\uDE00\"" },
    };
    for (const auto& c : cases)
    {
        const auto first = readOutsideJson (asLoaded (std::string ("{\"name\": ") + c.json + "}"));
        ASSERT_TRUE (first.ok()) << c.what;
        const auto name = first.value["name"].toString();
        ASSERT_TRUE (name.isNotEmpty()) << c.what;
        const auto again = readOutsideJson ("{\"name\": " + jsonStringLiteral (name) + "}");
        EXPECT_TRUE (again.ok()) << c.what;
        EXPECT_EQ (again.value["name"].toString(), name) << c.what;
    }
}

}  // namespace
}  // namespace tq
